// Small lists of the sheet model: a copyable range list, the per-index text
// lists a sheet keeps for its rows and columns, the two listener
// multicasters, and the row/column property runs the painter's lists and the
// readers build.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/base/xlsCollection.h"

// A collection of ranges (xlsRange elements); a copy is a list of the same
// class filled through the collection's copy.
class xlsRangeList : public xlsOwningList {
 public:
  const char* getClassName() const override { return "xlsRangeList"; }
  xlsObj* clone(void* context) const override;
};

// Texts by row or column index; missing entries read as empty text.
class xlsIndexTextList {
 public:
  // The most entries a list holds (one per grid row).
  static constexpr int32_t kMaxEntries = 1048576;
  int32_t count() const { return static_cast<int32_t>(entries_.size()); }
  // An empty text removes entry `index` (the later entries move down);
  // otherwise the list grows to index + 1 entries and the entry takes the
  // text. False for an index outside the grid.
  bool setText(int32_t index, const KrString& text);
  KrString getText(int32_t index) const;
  // Fills entries first..last from `count` entries of `source` from `start`
  // on, repeating them (count -1: entry `start` throughout).
  void fillTexts(int32_t first, int32_t last, const xlsIndexTextList& source, int32_t start,
                 int32_t count);

 private:
  std::vector<KrString> entries_;
};

// A listener of the multicasters: three callbacks.
class xlsMulticastListener {
 public:
  virtual ~xlsMulticastListener() = default;
  virtual void onEvent(int32_t a) = 0;
  virtual void onEvent2(int32_t a, int32_t b) = 0;
  virtual void onNotify() = 0;
};

// Listeners in order of adding; not owned.
class xlsMulticastBase {
 public:
  virtual ~xlsMulticastBase() = default;
  void add(xlsMulticastListener* listener);
  // The first entry equal to `listener` goes; absent, nothing changes.
  void remove(xlsMulticastListener* listener);
  int32_t count() const { return static_cast<int32_t>(listeners_.size()); }

 protected:
  std::vector<xlsMulticastListener*> listeners_;
};

// Forwards the one- and two-argument callbacks; the third is not passed on.
class xlsMulticastA : public xlsMulticastBase {
 public:
  void onEvent(int32_t a);
  void onEvent2(int32_t a, int32_t b);
  void onNotify() {}
};

// Forwards only the argument-less callback.
class xlsMulticastB : public xlsMulticastBase {
 public:
  void onEvent(int32_t) {}
  void onEvent2(int32_t, int32_t) {}
  void onNotify();
};

// Translates cell format indexes of one workbook into another's.
class xlsStyleMap {
 public:
  virtual ~xlsStyleMap() = default;
  virtual bool translates() const = 0;
  virtual int32_t map(int32_t format) const = 0;
};

// One run of rows or columns sharing their properties, a node of a doubly
// linked list covering the whole axis.
class xlsRCInfoRun : public xlsObj {
 public:
  // A run 0..last of `size`, format 15, opt1 1, opt2 `option`.
  xlsRCInfoRun(int32_t last, int32_t size, uint8_t option);
  // The value fields of `other`; no links.
  explicit xlsRCInfoRun(const xlsRCInfoRun& other);
  ~xlsRCInfoRun() override;
  const char* getClassName() const override { return "xlsRCInfoRun"; }
  // opt1 and opt2 from the arguments; a positive size is stored, size 0
  // keeps the old one and sets opt4 (cleared otherwise).
  void setSize(int32_t size, uint8_t o1, uint8_t o2);
  void copyValues(const xlsRCInfoRun& other);
  // The range, size, format or an option byte differ (the flags do not count).
  bool differs(const xlsRCInfoRun& other) const;
  // A new run with the values of `other`, its format translated when the
  // map translates.
  static xlsRCInfoRun* cloneMapped(const xlsRCInfoRun& other, const xlsStyleMap* styleMap);

  int32_t first = 0;
  int32_t last = 0;
  int32_t size = 0;
  int32_t flags = 0;
  int32_t format = 15;
  uint8_t opt1 = 1, opt2 = 0, opt3 = 0, opt4 = 0, opt5 = 0;
  xlsRCInfoRun* prev = nullptr;
  xlsRCInfoRun* next = nullptr;
};

// Small classes of the sheet engine: the collating comparison of two texts,
// the value matrix of the formula engine, the CSS font-string cache through
// which the host measures and draws sheet text, a rectangle holder that asks
// its owner to repaint, a string list and a value triple.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/base/xlsCollection.h"
#include "sheet/base/xlsRect.h"
#include "sheet/values/xlsValue.h"

// The collator: four passes over both texts; with its character ranges at
// U+0000 every character compares by its code.
class xlsCollator : public xlsObj {
 public:
  xlsCollator() { reset(); }
  void reset();
  // Negative, 0 or positive; caseless (the flag) lower-cases units below
  // U+0100 first and skips the fourth pass. A "*" in b: at its start the rest
  // of b is matched against the end of a; later it ends the comparison as equal.
  int32_t compare(const uint16_t* a, int32_t na, const uint16_t* b, int32_t nb, bool caseless) const;
  static const xlsCollator* instance();

 private:
  int32_t passes_ = 4;
  uint16_t ranges_[2][2] = {{0, 0}, {0, 0}};
};

// xlsTextBuffer's collate: the collating comparison of two buffers.
int32_t xlsCollate(const xlsTextBuffer* a, const xlsTextBuffer* b, int32_t mode);

// The comparison formulas make of two texts: -1, 0 or 1 by three levels,
// each deciding only where the ones before tie: the letters without case
// and accents, then the accents, then the case (a small letter before its
// capital). Flag bit 0 skips the case level, the one marked optional, so
// "Ab" equals "aB" but "e" stays before "é". Letters fold for Latin-1,
// Latin Extended-A, Greek and Cyrillic; other units compare by code.
// Null texts count as empty.
int32_t CompareTextCollated(const uint16_t* a, int32_t na, const uint16_t* b, int32_t nb,
                            int32_t flag);

class xlsValueMatrix : public xlsObj {
 public:
  ~xlsValueMatrix() override;
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  int32_t compareTo(const xlsObj* other) const override;
  // Keeps every value; new rows and short rows get empty values.
  void resize(int32_t rows, int32_t cols);
  int32_t rowCount() const { return rows_; }
  int32_t colCount() const { return cols_; }
  // No bounds checks: callers stay below the counts.
  xlsValue* at(int32_t row, int32_t col) const { return data_[static_cast<size_t>(row)][static_cast<size_t>(col)]; }

 private:
  int32_t rows_ = 0;
  int32_t cols_ = 0;
  std::vector<std::vector<xlsValue*>> data_;
};

// The CSS font texts of (face, size, bold, italic), made once each.
class xlsFontStringCache {
 public:
  const char* fontText(const KrString& face, int32_t sizePx, bool bold, bool italic);
  int32_t size() const { return static_cast<int32_t>(entries_.size()); }

 private:
  struct Entry {
    std::string text;
    KrString face;
    int32_t size;
    bool bold, italic;
  };
  std::vector<Entry> entries_;
};

// What a rectangle holder asks its owner to repaint.
class xlsRepaintTarget {
 public:
  virtual ~xlsRepaintTarget() = default;
  virtual void repaint(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
};

class xlsRectNotifier : public xlsObj {
 public:
  static constexpr int32_t kClassId = 4;
  explicit xlsRectNotifier(xlsRepaintTarget* owner, int32_t value = 0) : owner_(owner), value_(value) {}
  ~xlsRectNotifier() override { delete rect_; }
  bool isKindOf(int32_t id) const override { return id == kClassId || id == xlsObj::kClassId; }
  void setRect(int32_t x, int32_t y, int32_t w, int32_t h);
  const xlsRect* getRect() const { return rect_; }
  int32_t value() const { return value_; }

 private:
  xlsRepaintTarget* owner_;  // borrowed
  int32_t value_;
  xlsRect* rect_ = nullptr;
};

class xlsStringEntry : public xlsObj {
 public:
  explicit xlsStringEntry(const KrString& s) : text(s) {}
  KrString text;
};

// An owning list of strings, destroyed last entry first.
class xlsStringList : public xlsCollection {
 public:
  static constexpr int32_t kClassId = 4;
  ~xlsStringList() override;
  bool isKindOf(int32_t id) const override { return id == kClassId || id == xlsObj::kClassId; }
  void addString(const KrString& s) { add(new xlsStringEntry(s)); }
  KrString stringAt(int32_t i) const;
};

// An empty marker object.
class xlsMarker : public xlsObj {};

class xlsValueTriple : public xlsObj {
 public:
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  int32_t compareTo(const xlsObj* other) const override;
  int32_t first = 1;
  int32_t second = 0;
  uint8_t flag = 0;
};

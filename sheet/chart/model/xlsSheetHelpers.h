// Small pieces of the spreadsheet engine kept with the chart classes: the
// pointer items a frame hands press and release events to (the items of a
// selected chart, of other drawing objects), the record holding a sheet
// object's display name, a word-and-two-bytes value of a cell-format class,
// and the element destructor of the frame's buffer lists.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/base/xlsObj.h"

// A pointer event as the items see it.
struct MouserEvent {
  int32_t x = 0, y = 0;
  int32_t button = 0;
};

// One pointer item: whether it takes an event, what press and release do.
class MouserItem {
 public:
  virtual ~MouserItem() = default;
  virtual bool accepts(const MouserEvent& event) const = 0;
  virtual int32_t press(const MouserEvent&) {
    pressed = 1;
    return 1;
  }
  virtual int32_t release(const MouserEvent&) {
    pressed = 0;
    return 1;
  }
  uint8_t active = 0;
  int32_t pressed = 0;
};

// A named set of pointer items ("ChartMouserItems", "ObjectMouserItems"):
// each event goes to the items that accept it, in order; at most one item
// is active at a time.
class MouserItemSet {
 public:
  explicit MouserItemSet(const char* name) : name_(name) {}
  virtual ~MouserItemSet() = default;
  const char* name() const { return name_; }
  // The item (borrowed) with its active byte.
  void add(MouserItem* item);
  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  MouserItem* at(int32_t i) const { return items_[static_cast<size_t>(i)]; }

  // The accepting items get the press in order and each becomes the active
  // one; the first non-zero answer ends the walk and is answered (0 when
  // none handled it).
  int32_t dispatchPress(const MouserEvent& event);
  // The accepting items get the release in order and become inactive; the
  // first non-zero answer ends the walk, onReleased runs with its index
  // and the answer is given (0, without onReleased, when none answered).
  int32_t dispatchRelease(const MouserEvent& event);
  // Every accepting item becomes active (the last stays so); 1 when one did.
  int32_t markAccepting(const MouserEvent& event);
  // Only item `index` active (with `value`); an index out of range changes nothing.
  void setActive(int32_t index, uint8_t value);

 protected:
  virtual void onReleased(const std::vector<MouserItem*>& items, int32_t index) = 0;

 private:
  const char* name_;
  std::vector<MouserItem*> items_;     // borrowed
  std::vector<uint8_t*> activeFlags_;  // each item's active byte
};

// The display name of a sheet object.
class SheetObjNameRecord : public xlsObj {
 public:
  void setText(const KrString& t) { text = t; }
  void copyFrom(const xlsObj* source, void* context) override;
  const char* getClassName() const override { return "SheetObjNameRecord"; }
  KrString text;
};

// A signed word and two bytes of a cell-format class.
struct xlsWordBytePair {
  int32_t word = 0;
  uint8_t first = 0, second = 0;
  void clear() { word = 0, first = second = 0; }
  void assign(const xlsWordBytePair& o) { word = o.word, first = o.first, second = o.second; }
  // The two bytes compared together, as one unit.
  bool equals(const xlsWordBytePair& o) const {
    return word == o.word && ((first << 8) | second) == ((o.first << 8) | o.second);
  }
};

// A buffer of the frame's buffer lists: heap bytes and their count.
struct xlsFrameBuffer {
  void* buffer = nullptr;  // engine heap, owned
  int32_t count = 0;
};

struct xlsFrameBufferList {
  // Frees the record's buffer and empties it; answers the record.
  static xlsFrameBuffer* destroyEntry(xlsFrameBuffer* record);
  // Destroys the entries from the last to the first.
  static void destroyAll(std::vector<xlsFrameBuffer>* list);
};

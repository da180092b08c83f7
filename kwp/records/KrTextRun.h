// KrTextRun: a run of a text line: UTF-16 units in one font (an index into
// the viewer document's font table), with what the viewer keeps beside the
// text: the character boxes its layout fills (used by the selection), one
// mark byte per unit (search matches and the selection), the run's box and
// the per-unit widths of the reflow. Owned by its KrRunList.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "common/arrays/KrTypedArray.h"
#include "kwp/records/KrViewerHeapNew.h"

class KrRecordReader;
class KrRecordWriter;
class KrTextBox;  // an embedded equation (equation/KrTextBoxSeam.h)

// One character box, 16 bytes.
struct KrCharBox {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
static_assert(sizeof(KrCharBox) == 16, "character boxes are 16-byte records");

// Mark bytes of a character.
constexpr uint8_t kTextMarkNone = 0;
constexpr uint8_t kTextMarkHit = 1;      // a match of the current search
constexpr uint8_t kTextMarkCurrent = 2;  // the current match or the selection

class KrTextRun {
 public:
  KR_VIEWER_HEAP_NEW

  KrTextRun() = default;
  virtual ~KrTextRun() = default;
  KrTextRun(const KrTextRun&) = delete;
  KrTextRun& operator=(const KrTextRun&) = delete;

  int32_t unitCount() const { return static_cast<int32_t>(units.count()); }
  uint16_t unitAt(int32_t i) const { return *units.elementAt(static_cast<uint32_t>(i)); }
  // False when the units cannot be stored.
  bool setUnits(const uint16_t* text, int32_t count) {
    if (count < 0 || !units.resize(static_cast<uint32_t>(count) * 2)) return false;
    for (int32_t i = 0; i < count; ++i) *units.elementAt(static_cast<uint32_t>(i)) = text[i];
    return true;
  }
  // The run's text; empty when it has no units.
  KrString text() const;
  // Sizes the mark bytes and the character boxes to the units (new entries
  // 0); false when memory is short.
  bool syncArrays();
  // The mark byte of unit i (0 when the marks do not reach it).
  uint8_t markAt(int32_t i) const {
    return i >= 0 && static_cast<uint32_t>(i) < marks.count() ? *marks.elementAt(static_cast<uint32_t>(i)) : 0;
  }
  void setMark(int32_t i, uint8_t mark) {
    if (i >= 0 && static_cast<uint32_t>(i) < marks.count()) *marks.elementAt(static_cast<uint32_t>(i)) = mark;
  }
  void clearMarks();

  // The body inside a text line: font index, unit count n, value, flag, n
  // units; no unit is marked afterwards. Answer 7 + 2n.
  int32_t read(KrRecordReader& body);
  int32_t write(KrRecordWriter& body) const;
  virtual int64_t serialSize() const { return 7 + 2 * static_cast<int64_t>(unitCount()); }

  uint16_t fontIndex = 0;
  uint16_t value = 65535;
  uint8_t flag = 0;
  KrTypedArray<uint16_t> units;

  // The viewer's; not serialised.
  KrTypedArray<KrCharBox> charBoxes;
  KrTypedArray<uint8_t> marks;
  KrRect box = KrRect(-1, -1, -1, -1);
  KrTypedArray<int32_t> widths;  // per unit; the reflow's justified widths
  KrTextBox* equation = nullptr;  // borrowed; null for plain text
};

// KrGlyphText (record type 94): a glyph text block: lines of characters that
// each carry two coordinate pairs and a 16-bit value of their own. Owns its
// lines; keeps an alternate rectangle.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "common/arrays/KrTypedArray.h"
#include "kwp/records/KrDrawRecord.h"

class KrRecordReader;
class KrRecordWriter;

// One glyph line: n units with, per unit, two pairs of 16-bit values and one
// 16-bit value; 6 + 12n bytes in the stream. The mark bytes (one per unit)
// are the search's and the selection's, not serialised.
class KrGlyphLine {
 public:
  KR_VIEWER_HEAP_NEW

  struct Pair {
    uint16_t a;
    uint16_t b;
  };

  int32_t unitCount() const { return static_cast<int32_t>(units.count()); }
  int32_t read(KrRecordReader& body);
  void write(KrRecordWriter& body) const;
  int64_t serialSize() const { return 6 + 12 * static_cast<int64_t>(unitCount()); }
  uint8_t markAt(int32_t i) const {
    return i >= 0 && static_cast<uint32_t>(i) < marks.count() ? *marks.elementAt(static_cast<uint32_t>(i)) : 0;
  }
  void setMark(int32_t i, uint8_t mark) {
    if (i >= 0 && static_cast<uint32_t>(i) < marks.count()) *marks.elementAt(static_cast<uint32_t>(i)) = mark;
  }
  void clearMarks();
  KrString text() const;

  uint32_t value = 0;
  KrTypedArray<uint16_t> units;
  KrTypedArray<Pair> first;
  KrTypedArray<Pair> second;
  KrTypedArray<uint16_t> values;
  KrTypedArray<uint8_t> marks;
};

class KrGlyphText : public KrAltRectRecord {
 public:
  static constexpr int32_t kType = 94;
  static constexpr int32_t kMaxLines = 127;

  KrGlyphText() = default;
  ~KrGlyphText() override { resize(0); }

  int32_t typeId() const override { return kType; }
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  int32_t count() const { return static_cast<int32_t>(lines.count()); }
  KrGlyphLine* lineAt(int32_t i) const {
    return i >= 0 && i < count() ? *lines.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  // Sets the line count: lines beyond n are deleted, new ones are empty.
  bool resize(int32_t n);
  int32_t unitCount() const;
  void clearMarks();

  uint16_t values[2] = {65535, 0};
  KrTypedArray<KrGlyphLine*> lines;  // owned
};

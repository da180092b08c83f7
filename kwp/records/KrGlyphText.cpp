/*
 * Carries a block of glyph lines between the record stream and memory. The block's read and write
 * handle the rectangle, the line count and the two closing values, and hand the middle of the body
 * to the lines in turn. Lines are made and deleted in the block's resize alone, so reading,
 * growing and destruction share one ownership path.
 */
#include "kwp/records/KrGlyphText.h"

#include <cstring>

#include "common/streams/KrRecordStream.h"

int32_t KrGlyphLine::read(KrRecordReader& body) {
  uint16_t n = 0;
  body.u16(&n);
  body.u32(&value);
  units.resize(0);
  first.resize(0);
  second.resize(0);
  values.resize(0);
  // A unit takes 12 bytes: 2 for its code, 4 for each of the two pairs and 2 for its value, so 3
  // units need 36. When the body holds fewer, the line stays empty and the rest of the body is
  // skipped.
  if (n > 0 && body.has(12 * static_cast<uint64_t>(n))) {
    body.units(&units, n);
    if (first.resize(4u * n) && second.resize(4u * n)) {
      for (uint32_t i = 0; i < n; ++i) {
        body.u16(&first.elementAt(i)->a);
        body.u16(&first.elementAt(i)->b);
      }
      for (uint32_t i = 0; i < n; ++i) {
        body.u16(&second.elementAt(i)->a);
        body.u16(&second.elementAt(i)->b);
      }
    }
    body.units(&values, n);
  } else if (n > 0) {
    body.skip(body.left());
  }
  if (marks.resize(units.count())) clearMarks();
  return 6 + 12 * static_cast<int32_t>(n);
}

void KrGlyphLine::write(KrRecordWriter& body) const {
  const uint32_t n = units.count() > 0xFFFF ? 0xFFFF : units.count();
  body.u16(static_cast<uint16_t>(n));
  body.u32(value);
  body.units(units, n);
  for (int pass = 0; pass < 2; ++pass) {
    const KrTypedArray<Pair>& pairs = pass == 0 ? first : second;
    for (uint32_t i = 0; i < n; ++i) {
      const bool have = i < pairs.count();
      body.u16(have ? pairs.elementAt(i)->a : 0);
      body.u16(have ? pairs.elementAt(i)->b : 0);
    }
  }
  body.units(values, n);
}

void KrGlyphLine::clearMarks() {
  if (marks.count() > 0) std::memset(marks.elementAt(0), 0, marks.count());
}

KrString KrGlyphLine::text() const {
  KrString s;
  if (unitCount() > 0) s.setUnicodeCodes(units.elementAt(0), unitCount());
  return s;
}

bool KrGlyphText::resize(int32_t n) {
  if (n < 0 || n > kMaxLines) return false;
  while (count() > n) {
    delete *lines.elementAt(static_cast<uint32_t>(count() - 1));
    // The array's resize counts bytes, not elements, hence the factor. The line is deleted first
    // because the shrink drops its pointer.
    lines.resize(static_cast<uint32_t>(count() - 1) * sizeof(KrGlyphLine*));
  }
  while (count() < n) {
    KrGlyphLine* line = new KrGlyphLine();
    if (line == nullptr) return false;
    if (!lines.append(line)) {
      delete line;
      return false;
    }
  }
  return true;
}

int32_t KrGlyphText::unitCount() const {
  int32_t n = 0;
  for (int32_t i = 0; i < count(); ++i) n += lineAt(i)->unitCount();
  return n;
}

void KrGlyphText::clearMarks() {
  for (int32_t i = 0; i < count(); ++i) lineAt(i)->clearMarks();
}

int32_t KrGlyphText::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  readRect(body);
  // The count is a signed byte: 128 and above come out negative and no line is read, which agrees
  // with the limit of 127 lines.
  int8_t k = 0;
  body.i8(&k);
  resize(0);
  for (int32_t i = 0; i < k && !body.failed(); ++i) {
    if (!resize(i + 1)) break;
    lineAt(i)->read(body);
  }
  body.u16(&values[0]);
  body.u16(&values[1]);
  return body.finish();
}

int32_t KrGlyphText::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  writeRect(body);
  const int32_t k = count() > kMaxLines ? kMaxLines : count();
  body.u8(static_cast<uint8_t>(k));
  for (int32_t i = 0; i < k; ++i) lineAt(i)->write(body);
  body.u16(values[0]);
  body.u16(values[1]);
  return body.finish();
}

void KrGlyphText::serialSize(int64_t* total) const {
  if (total == nullptr) return;
  // 16 bytes of rectangle, 1 of count and 4 for the two values; lines of 3 and 0 units add 42 and
  // 6, giving 69.
  int64_t bytes = 21;
  const int32_t k = count() > kMaxLines ? kMaxLines : count();
  for (int32_t i = 0; i < k; ++i) bytes += lineAt(i)->serialSize();
  *total += kKrRecordHeaderSize + bytes;
}

/*
 * Reads, writes and measures the drawing records of a page list. A read takes the fields in the
 * order the write puts them, and serialSize adds the byte count of that layout plus the header, so
 * a new field has to go into all three. Several trailing fields are read only if the body is long
 * enough, yet written every time. Records made of figures share ReadFigures, WriteFigures and
 * PointTotal, where the point counts decide how many points follow.
 */
#include "kwp/records/KrDrawRecords.h"

#include "common/streams/KrRecordStream.h"

namespace {

void Add(int64_t* total, int64_t bytes) {
  if (total != nullptr) *total += kKrRecordHeaderSize + bytes;
}

// Point counts, then the points, bounded by what the body holds: a count that
// promises more than the body has stops the reading (the set keeps what was
// read before).
bool ReadFigures(KrRecordReader& body, uint16_t k, KrTypedArray<uint16_t>* counts,
                 KrTypedArray<KrPoint>* points) {
  if (k == 0) return true;
  if (!body.units(counts, k)) return false;
  // The sum is kept in 64 bits because 65535 figures of 65535 points come to about 34 billion
  // bytes at 8 a point.
  uint64_t total = 0;
  for (uint32_t i = 0; i < k; ++i) total += *counts->elementAt(i);
  if (!body.has(8 * total) || !points->resize(static_cast<uint32_t>(8 * total))) {
    // Emptying the counts keeps them from promising points that were not read, and skipping the
    // rest leaves nothing for the caller to mistake for a trailing field.
    counts->resize(0);
    body.skip(body.left());
    return false;
  }
  for (uint32_t i = 0; i < total; ++i) {
    KrPoint* p = points->elementAt(i);
    body.i32(&p->x);
    body.i32(&p->y);
  }
  return !body.failed();
}

// Answers through written, which may be null, the total the counts promise and not points.count():
// counts of 3 and 4 with only 5 points held write 7 points and answer 7.
void WriteFigures(KrRecordWriter& body, const KrTypedArray<uint16_t>& counts,
                  const KrTypedArray<KrPoint>& points, uint32_t* written) {
  body.units(counts, counts.count());
  uint64_t total = 0;
  for (uint32_t i = 0; i < counts.count(); ++i) total += *counts.elementAt(i);
  // The counts promise the points: missing ones are written as (0, 0).
  for (uint64_t i = 0; i < total; ++i) {
    const bool have = i < points.count();
    body.i32(have ? points.elementAt(static_cast<uint32_t>(i))->x : 0);
    body.i32(have ? points.elementAt(static_cast<uint32_t>(i))->y : 0);
  }
  if (written != nullptr) *written = static_cast<uint32_t>(total);
}

uint64_t PointTotal(const KrTypedArray<uint16_t>& counts) {
  uint64_t total = 0;
  for (uint32_t i = 0; i < counts.count(); ++i) total += *counts.elementAt(i);
  return total;
}

}  // namespace

// ---- 56 and 98

int32_t KrStyledBox::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  readRect(body);
  body.u16(&index);
  if (body.longerThan(18)) body.u16(&secondIndex);
  if (length >= 21) {
    body.u8(&bytes[0]);
    body.u8(&bytes[1]);
  }
  return body.finish();
}

int32_t KrStyledBox::write(KrIODevice* device) const {
  // The type comes from the virtual typeId(), so a derived record that inherits this write puts
  // its own type in the header.
  KrRecordWriter body(device, static_cast<uint8_t>(typeId()));
  writeRect(body);
  body.u16(index);
  body.u16(secondIndex);
  body.u8(bytes[0]);
  body.u8(bytes[1]);
  return body.finish();
}

void KrStyledBox::serialSize(int64_t* total) const { Add(total, 22); }

int32_t KrIndexedBox::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  writeRect(body);
  body.u16(index);
  body.u16(secondIndex);
  return body.finish();
}

void KrIndexedBox::serialSize(int64_t* total) const { Add(total, 20); }

// ---- 96

int32_t KrValueBox::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  readRect(body);
  body.u16(&values[0]);
  body.u16(&values[1]);
  body.u16(&index);
  if (length >= 23) body.u16(&secondIndex);
  return body.finish();
}

int32_t KrValueBox::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  writeRect(body);
  body.u16(values[0]);
  body.u16(values[1]);
  body.u16(index);
  body.u16(secondIndex);
  return body.finish();
}

void KrValueBox::serialSize(int64_t* total) const { Add(total, 24); }

// ---- 79

int32_t KrBox::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  readRect(body);
  body.u16(&index);
  return body.finish();
}

int32_t KrBox::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  writeRect(body);
  body.u16(index);
  return body.finish();
}

void KrBox::serialSize(int64_t* total) const { Add(total, 18); }

// ---- 57

int32_t KrBasicShape::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  readRect(body);
  body.u16(&index);
  body.u8(&shapeKind);
  // Rectangle, index and shapeKind make 19 bytes and value takes it to 21, so a 19-byte body
  // changes neither value nor opacity.
  if (body.longerThan(19)) body.u16(&value);
  if (body.longerThan(21)) body.u8(&opacity);
  return body.finish();
}

int32_t KrBasicShape::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  writeRect(body);
  body.u16(index);
  body.u8(shapeKind);
  body.u16(value);
  body.u8(opacity);
  return body.finish();
}

void KrBasicShape::serialSize(int64_t* total) const { Add(total, 22); }

// ---- 64

int32_t KrPolygonSet::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  readRect(body);
  body.u16(&index);
  body.u8(&operation);
  body.u8(&value);
  uint16_t k = 0;
  body.u16(&k);
  ReadFigures(body, k, &counts, &points);
  // The figures vary in length, so no fixed limit fits: opacity is there only if the body goes on
  // past what has been consumed. When ReadFigures has skipped the rest, opacity stays as it was.
  if (!body.failed() && body.longerThan(body.consumed())) body.u8(&opacity);
  return body.finish();
}

int32_t KrPolygonSet::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  writeRect(body);
  body.u16(index);
  body.u8(operation);
  body.u8(value);
  body.u16(static_cast<uint16_t>(counts.count()));
  WriteFigures(body, counts, points, nullptr);
  body.u8(opacity);
  return body.finish();
}

void KrPolygonSet::serialSize(int64_t* total) const {
  // The fixed part is 16 + 2 + 1 + 1 + 2 + 1 = 23. Points are totalled from the counts, as
  // WriteFigures does: figures of 3 and 4 points give 23 + 4 + 56 = 83 bytes besides the header.
  Add(total, 23 + 2 * static_cast<int64_t>(counts.count()) + 8 * static_cast<int64_t>(PointTotal(counts)));
}

// ---- 104

int32_t KrPathSet::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  readRect(body);
  body.u16(&index);
  body.u8(&bytes[0]);
  body.u8(&bytes[1]);
  uint16_t k = 0, m = 0;
  body.u16(&k);
  body.u16(&m);
  // Both counts come before any list. An m of 0 or 1 has no list behind it; write and serialSize
  // apply the same test.
  if (m > 1) body.units(&subValues, m);
  if (k > 0 && ReadFigures(body, k, &counts, &points)) {
    if (!body.units(&pointValues, points.count())) pointValues.resize(0);
  }
  if (!body.failed() && body.longerThan(body.consumed())) body.u8(&lastByte);
  return body.finish();
}

int32_t KrPathSet::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  writeRect(body);
  body.u16(index);
  body.u8(bytes[0]);
  body.u8(bytes[1]);
  const uint32_t k = counts.count();
  const uint32_t m = subValues.count();
  body.u16(static_cast<uint16_t>(k));
  body.u16(static_cast<uint16_t>(m));
  if (m > 1) body.units(subValues, m);
  if (k > 0) {
    uint32_t n = 0;
    WriteFigures(body, counts, points, &n);
    body.units(pointValues, n);
  }
  body.u8(lastByte);
  return body.finish();
}

void KrPathSet::serialSize(int64_t* total) const {
  const int64_t m = subValues.count();
  const int64_t k = counts.count();
  const int64_t n = k > 0 ? static_cast<int64_t>(PointTotal(counts)) : 0;
  // Each point costs 10 bytes, 8 for its coordinates and 2 for its value. Figures of 3 and 4
  // points without subValues give 25 + 4 + 70 = 99.
  Add(total, 25 + 2 * k + 10 * n + (m > 1 ? 2 * m : 0));
}

// ---- 78

int32_t KrPointText::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  body.i32(&x);
  body.i32(&y);
  body.text16(&text);
  return body.finish();
}

int32_t KrPointText::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  body.i32(x);
  body.i32(y);
  body.text16(text);
  return body.finish();
}

void KrPointText::serialSize(int64_t* total) const {
  // The length in front of the text has 16 bits, so at most 65535 units are counted, which gives
  // 10 + 131070 = 131080 bytes.
  const int64_t n = text.length() > 0xFFFF ? 0xFFFF : text.length();
  Add(total, 10 + 2 * n);
}

// ---- 105

int32_t KrValueRecord::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  body.u32(&value);
  return body.finish();
}

int32_t KrValueRecord::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  body.u32(value);
  return body.finish();
}

void KrValueRecord::serialSize(int64_t* total) const { Add(total, 4); }

// ---- 108

bool KrKindBox::setFormat(const KrTextBoxFormat& value) {
  if (format == nullptr) format = new Extension();
  if (format == nullptr) return false;
  static_cast<KrTextBoxFormat&>(*format) = value;
  // read looks for the extension only when kind is kTextBoxOpen and flag is not 0, while write
  // goes by format alone. Both must stay set as long as format exists, or the 34 bytes written
  // would not be read back.
  kind = kTextBoxOpen;
  flag = 1;
  return true;
}

int32_t KrKindBox::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  readRect(body);
  body.i32(&kind);
  body.u8(&flag);
  // The extension takes 5 x 4 + 1 + 3 x 4 + 1 = 34 bytes and is read whole or not at all. A format
  // already present is reused and overwritten.
  if (kind == kTextBoxOpen && flag != 0 && body.has(34)) {
    Extension* e = format != nullptr ? format : new Extension();
    if (e != nullptr) {
      body.i32(&e->indent);
      body.i32(&e->leftInset);
      body.i32(&e->topInset);
      body.i32(&e->rightInset);
      body.i32(&e->bottomInset);
      body.u8(&e->alignment);
      body.i32(&e->lineSpacing);
      body.i32(&e->spaceBefore);
      body.i32(&e->spaceAfter);
      body.u8(&e->spacingRule);
      format = e;
    }
  }
  return body.finish();
}

int32_t KrKindBox::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  writeRect(body);
  body.i32(kind);
  body.u8(flag);
  if (format != nullptr) {
    body.i32(format->indent);
    body.i32(format->leftInset);
    body.i32(format->topInset);
    body.i32(format->rightInset);
    body.i32(format->bottomInset);
    body.u8(format->alignment);
    body.i32(format->lineSpacing);
    body.i32(format->spaceBefore);
    body.i32(format->spaceAfter);
    body.u8(format->spacingRule);
  }
  return body.finish();
}

// 16 + 4 + 1 = 21, and the extension's 34 make 55; the choice must follow the same test as write.
void KrKindBox::serialSize(int64_t* total) const { Add(total, format != nullptr ? 55 : 21); }

// ---- 109

int32_t KrTextBoxRecord::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  readRect(body);
  body.u8(&value);
  body.text32(&text);
  return body.finish();
}

int32_t KrTextBoxRecord::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  writeRect(body);
  body.u8(value);
  body.text32(text);
  return body.finish();
}

void KrTextBoxRecord::serialSize(int64_t* total) const {
  // 16 + 1 + 4 = 21: the text has a 32-bit length in front, so its size is not capped as in
  // KrPointText.
  Add(total, 21 + 2 * static_cast<int64_t>(text.length()));
}

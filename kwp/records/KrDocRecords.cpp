/*
 * Serialises the document's table entries, one record at a time. A read wraps the device in a
 * KrRecordReader for the given body length, takes the fields in a fixed order and returns what
 * finish() answers; the matching write puts the same fields in the same order behind a header with
 * the type. Nothing in the stream names a field, so the two sides must change together. Font
 * entries and cell formats also accept shorter bodies, but are written in full.
 */
#include "kwp/records/KrDocRecords.h"

#include <cstring>

#include "common/context/KrHeap.h"
#include "common/streams/KrRecordStream.h"

int32_t KrDocInfo::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  body.u8(&kind);
  for (uint16_t& v : values) body.u16(&v);
  body.text16(&title);
  return body.finish();
}

int32_t KrDocInfo::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  body.u8(kind);
  for (uint16_t v : values) body.u16(v);
  body.text16(title);
  return body.finish();
}

int32_t KrStyleEntry::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  body.i16(&lineWidth);
  body.u8(&compound);
  body.u32(&lineColour);
  body.u32(&fillColour);
  body.u16(&value);
  body.u8(&lineStyle);
  return body.finish();
}

int32_t KrStyleEntry::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  // The signed width goes out as its 16-bit pattern: -1 is written as 0xFFFF, which the i16 in
  // read turns back into -1.
  body.u16(static_cast<uint16_t>(lineWidth));
  body.u8(compound);
  body.u32(lineColour);
  body.u32(fillColour);
  body.u16(value);
  body.u8(lineStyle);
  return body.finish();
}

int32_t KrTextItem::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  body.u8(&value8);
  body.text16(&text);
  body.u16(&value16);
  return body.finish();
}

int32_t KrTextItem::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  body.u8(value8);
  body.text16(text);
  body.u16(value16);
  return body.finish();
}

int32_t KrIndexPair::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  body.u16(&values[0]);
  body.u16(&values[1]);
  return body.finish();
}

int32_t KrIndexPair::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  body.u16(values[0]);
  body.u16(values[1]);
  return body.finish();
}

KrDataItem::~KrDataItem() { KrFree(bytes); }

// The old bytes are freed before the new ones are copied, so data must not point into this item's
// own buffer. Null data or a count of 0 or less empties the item and still answers true. After a
// failed allocation the item is empty too. As size has 16 bits, 70000 bytes are cut to the first
// 65535.
bool KrDataItem::setBytes(const uint8_t* data, int32_t n) {
  KrFree(bytes);
  bytes = nullptr;
  size = 0;
  if (n <= 0 || data == nullptr) return true;
  if (n > 0xFFFF) n = 0xFFFF;
  bytes = static_cast<uint8_t*>(KrMalloc(n));
  if (bytes == nullptr) return false;
  std::memcpy(bytes, data, static_cast<size_t>(n));
  size = static_cast<uint16_t>(n);
  return true;
}

int32_t KrDataItem::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  body.u16(&values[0]);
  body.u16(&values[1]);
  uint16_t n = 0;
  body.u16(&n);
  KrFree(bytes);
  bytes = nullptr;
  size = 0;
  // The count is checked against what is left of the body before anything is allocated, and size
  // is set only once the bytes are in, so a failed read leaves no size without a buffer.
  if (n > 0 && body.has(n)) {
    // A buffer that cannot be had leaves the item without bytes.
    bytes = static_cast<uint8_t*>(KrMalloc(n));
    if (bytes != nullptr && body.bytes(bytes, n)) {
      size = n;
    } else {
      KrFree(bytes);
      bytes = nullptr;
    }
  }
  return body.finish();
}

int32_t KrDataItem::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  body.u16(values[0]);
  body.u16(values[1]);
  body.u16(bytes != nullptr ? size : 0);
  if (bytes != nullptr && size > 0) body.bytes(bytes, size);
  return body.finish();
}

KrFontEntry KrFontEntryDefault() {
  KrFontEntry e;
  std::memset(&e, 0, sizeof e);
  e.colour = 0xFFFFFFFFu;
  e.scale = 100;
  e.backColour = 0xFFFFFFFFu;
  return e;
}

int32_t KrReadFontEntry(KrIODevice* device, uint32_t length, KrFontEntry* out) {
  KrRecordReader body(device, length);
  // Fields that a short body lacks keep what *out held, so the caller presets *out if it wants the
  // defaults. With a null out the body is still consumed and the result dropped.
  KrFontEntry e = out != nullptr ? *out : KrFontEntryDefault();
  body.name(e.faceName);
  body.i16(&e.size);
  body.u8(&e.styleBits);
  body.u8(&e.charset);
  body.u8(&e.weight);
  body.u8(&e.underlineStrike);
  body.i32(&e.value);
  // Each limit is the byte total of the fields before it: a 64-byte name and 10 bytes of numbers
  // make 74, then 1 + 4 + 2 gives 81 and 2 + 4 gives 87. An 81-byte body thus sets colour but not
  // scale or backColour.
  if (body.longerThan(74)) {
    body.u8(&e.value8);
    body.u32(&e.colour);
    body.u8(&e.bytes[0]);
    body.u8(&e.bytes[1]);
  }
  if (body.longerThan(81)) {
    body.i16(&e.scale);
    body.u32(&e.backColour);
  }
  if (body.longerThan(87)) body.u8(&e.lastByte);
  if (out != nullptr) *out = e;
  return body.finish();
}

int32_t KrWriteFontEntry(KrIODevice* device, const KrFontEntry& e) {
  KrRecordWriter body(device, 51);
  body.name(e.faceName);
  body.u16(static_cast<uint16_t>(e.size));
  body.u8(e.styleBits);
  body.u8(e.charset);
  body.u8(e.weight);
  body.u8(e.underlineStrike);
  body.i32(e.value);
  body.u8(e.value8);
  body.u32(e.colour);
  body.u8(e.bytes[0]);
  body.u8(e.bytes[1]);
  body.u16(static_cast<uint16_t>(e.scale));
  body.u32(e.backColour);
  body.u8(e.lastByte);
  return body.finish();
}

int32_t KrReadCellFormat(KrIODevice* device, uint32_t length, KrCellFormat* out) {
  KrRecordReader body(device, length);
  KrCellFormat f = out != nullptr ? *out : KrCellFormat();
  body.u8(&f.hAlign);
  body.u8(&f.vAlign);
  body.u16(&f.numberFormat);
  body.u16(&f.fontIndex);
  body.u8(&f.indent);
  body.u8(&f.rotation);
  body.u32(&f.colour);
  for (uint8_t& b : f.borderStyles) body.u8(&b);
  for (int32_t i = 0; i < 4; ++i) body.u32(&f.borderColours[i]);
  // The fourth border colour ends at 33 bytes and the fifth at 37; wrap, pattern and backColour
  // take it to 43. A 33-byte body leaves the fifth colour as it started.
  if (body.longerThan(33)) body.u32(&f.borderColours[4]);
  if (body.longerThan(37)) {
    body.u8(&f.wrap);
    body.u8(&f.pattern);
    body.u32(&f.backColour);
  }
  if (body.longerThan(43)) {
    body.u16(&f.value16);
    body.u8(&f.value8);
  }
  if (out != nullptr) *out = f;
  return body.finish();
}

int32_t KrWriteCellFormat(KrIODevice* device, const KrCellFormat& f) {
  KrRecordWriter body(device, KrCellFormat::kType);
  body.u8(f.hAlign);
  body.u8(f.vAlign);
  body.u16(f.numberFormat);
  body.u16(f.fontIndex);
  body.u8(f.indent);
  body.u8(f.rotation);
  body.u32(f.colour);
  for (uint8_t b : f.borderStyles) body.u8(b);
  for (uint32_t c : f.borderColours) body.u32(c);
  body.u8(f.wrap);
  body.u8(f.pattern);
  body.u32(f.backColour);
  body.u16(f.value16);
  body.u8(f.value8);
  return body.finish();
}

// The record framing of the record stream (page lists, their drawing records
// and the document tables of .kmv viewer files).
//
//   offset  size  field
//   0       4     header: bits 24-31 the record type, bits 0-23 the body length
//   4       L     body: fields one after another, unaligned, little-endian
//
// A writer puts a zero placeholder where the header goes, writes the body,
// then goes back and writes the real header. A reader is handed the body
// length by whoever read the header; fields that later versions appended are
// read only while the body still holds them, so a short body leaves them at
// their defaults and a long one is passed over to its end.
#pragma once

#include <cstdint>

#include "common/streams/KrIODevice.h"
#include "common/streams/KrStreamIO.h"
#include "common/text/KrString.h"
#include "common/arrays/KrTypedArray.h"

constexpr int32_t kKrRecordHeaderSize = 4;
constexpr uint32_t kKrMaxRecordBody = 0xFFFFFF;
// Units of a name field (a face name): exactly 32, zero-padded.
constexpr int32_t kKrNameFieldUnits = 32;

// Reads one record body. Every field read is bounded twice: by the body
// length and by what the device still holds. A field that does not fit
// whole is not read at all and its target keeps the value it had (the
// record's default); every read after it fails as well, so no field is
// taken from the wrong offset.
class KrRecordReader {
 public:
  // The device stands just after the header of a body of `length` bytes.
  KrRecordReader(KrIODevice* device, uint32_t length);
  KrRecordReader(const KrRecordReader&) = delete;
  KrRecordReader& operator=(const KrRecordReader&) = delete;

  uint32_t length() const { return m_nLength; }
  uint32_t consumed() const { return m_nRead; }
  // The thresholds of the appended fields: the body is longer than n bytes.
  bool longerThan(uint32_t n) const { return m_nLength > n; }
  // Bytes of the body that are still to be read and that the device holds.
  uint32_t left() const;
  // Whether n more bytes can be read (tested before allocating for them).
  bool has(uint64_t n) const { return !m_bFailed && n <= left(); }
  bool failed() const { return m_bFailed; }

  bool u8(uint8_t* out);
  bool i8(int8_t* out);
  bool u16(uint16_t* out);
  bool i16(int16_t* out);
  bool u32(uint32_t* out);
  bool i32(int32_t* out);
  // n UTF-16 units (little-endian) into `out`, which is resized to n.
  bool units(KrTypedArray<uint16_t>* out, uint32_t n);
  bool units(uint16_t* out, uint32_t n);
  // A 16-bit count then the units; a 32-bit count then the units.
  bool text16(KrString* out);
  bool text32(KrString* out);
  // Exactly 32 units.
  bool name(uint16_t out[kKrNameFieldUnits]);
  bool bytes(void* out, uint32_t n);
  bool skip(uint32_t n);

  // Positions the device at the body's end; answers the bytes understood.
  int32_t finish();

 private:
  bool take(void* out, uint32_t n);

  KrIODevice* m_pDevice;  // borrowed
  int32_t m_nStart;
  uint32_t m_nLength;
  uint32_t m_nRead = 0;
  bool m_bFailed = false;
};

// Writes one record at the device's position.
class KrRecordWriter {
 public:
  KrRecordWriter(KrIODevice* device, uint8_t type);
  KrRecordWriter(const KrRecordWriter&) = delete;
  KrRecordWriter& operator=(const KrRecordWriter&) = delete;

  void u8(uint8_t value);
  void u16(uint16_t value);
  void u32(uint32_t value);
  void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
  void units(const uint16_t* units, uint32_t n);
  void units(const KrTypedArray<uint16_t>& units, uint32_t n);
  // n units of the text; units past its end are written as 0.
  void text(const KrString& text, uint32_t n);
  void text16(const KrString& text);
  void text32(const KrString& text);
  void name(const uint16_t units[kKrNameFieldUnits]);
  void bytes(const void* data, uint32_t n);
  // A nested record or block written by someone else: its bytes count in
  // the body (the caller has written them at the position).
  void nested(int32_t written);

  uint32_t bodyLength() const { return m_nBody; }
  // Writes the real header and positions after the body; answers 4 + the
  // body length. A body that does not fit 24 bits, or a write that failed,
  // leaves an absent record instead (a zero header, 4 bytes) and answers 4.
  int32_t finish();

 private:
  void put(const void* data, uint32_t n);

  KrIODevice* m_pDevice;  // borrowed
  int32_t m_nStart;
  uint8_t m_nType;
  uint32_t m_nBody = 0;
  bool m_bFailed = false;
};

// Walks a region of `regionLength` bytes made of records. For each record
// whose header length is not 0, `visit(type, length)` is called with the
// device just after the header and a length cut to what the region still
// holds; the device is then positioned after that body whatever `visit` did.
// A zero-length header (an absent record) costs its 4 bytes; with
// `visitEmpty` it is visited too (the parts of a cell grid, where an empty
// part holds a place). The walk ends at the region's end, or when a header
// cannot be read; the device is left at the region's end.
template <typename Visit>
void KrReadRecords(KrIODevice* device, uint32_t regionLength, Visit visit, bool visitEmpty = false) {
  if (device == nullptr) return;
  const int32_t start = device->tell();
  uint64_t consumed = 0;
  while (consumed + kKrRecordHeaderSize <= regionLength) {
    const int32_t at = device->tell();
    uint8_t type = 0;
    uint32_t length = 0;
    if (KrReadRecordHeader(device, &type, &length) != kKrRecordHeaderSize) break;
    consumed += kKrRecordHeaderSize;
    if (length == 0) {
      if (visitEmpty) visit(type, 0u);
      device->seek(at + kKrRecordHeaderSize);
      continue;
    }
    const uint64_t room = regionLength - consumed;
    const uint32_t body = length > room ? static_cast<uint32_t>(room) : length;
    visit(type, body);
    device->seek(static_cast<int32_t>(at + kKrRecordHeaderSize + static_cast<int64_t>(body)));
    consumed += length;
  }
  device->seek(static_cast<int32_t>(start + static_cast<int64_t>(regionLength)));
}

/*
 * Converts between device bytes and integers, texts, unit arrays and the record and block headers.
 * The only state is in the device: its position, its byte order and its scratch bytes. Readers and
 * writers answer the bytes they moved, so a caller finds a short transfer by comparing that with
 * the expected size; an integer read that falls short also stores 0. Multi-byte writes meet in
 * WriteValue(), which follows m_nByteOrder.
 */
#include "common/streams/KrStreamIO.h"

#include <cstring>

int64_t KrDeviceRemaining(KrIODevice* device) {
  if (device == nullptr) return 0;
  const int32_t size = device->size();
  // A size of 0 is what a device without a known size answers, so it means "no bound" (-1) rather
  // than "nothing left". Callers have to test the sign before using the result as a limit.
  if (size <= 0) return -1;
  const int32_t position = device->tell();
  if (position < 0) return 0;
  return position >= size ? 0 : static_cast<int64_t>(size) - position;
}

namespace {

// n units capped by what the device still holds.
int32_t CapUnits(KrIODevice* device, int32_t n) {
  if (n <= 0) return 0;
  const int64_t remaining = KrDeviceRemaining(device);
  // Keeps a count taken from the stream from asking for more than exists: with 7 bytes left, a
  // request for 10 units becomes 3. With an unknown size n passes unchanged, and the read loops
  // stop at the first short read.
  if (remaining >= 0 && n > remaining / 2) return static_cast<int32_t>(remaining / 2);
  return n;
}

int32_t WriteValue(KrIODevice* device, uint32_t value, int bytes) {
  if (device == nullptr) return 0;
  uint8_t out[4];
  for (int i = 0; i < bytes; ++i) {
    // For 0x1234 in 2 bytes, order 1 shifts by 0 then 8 and writes 34 12; order 0 shifts by 8 then
    // 0 and writes 12 34.
    const int shift = device->m_nByteOrder ? 8 * i : 8 * (bytes - 1 - i);
    out[i] = static_cast<uint8_t>(value >> shift);
  }
  return device->writeBlock(out, bytes);
}

}  // namespace

int32_t KrReadU8(KrIODevice* device, uint8_t* out) {
  uint8_t b = 0;
  int32_t n = device != nullptr ? device->readBlock(&b, 1) : 0;
  if (out != nullptr) *out = n == 1 ? b : 0;
  return n;
}

int32_t KrReadU16(KrIODevice* device, uint16_t* out) {
  uint8_t b[2] = {};
  int32_t n = device != nullptr ? device->readBlock(b, 2) : 0;
  if (out != nullptr) *out = n == 2 ? static_cast<uint16_t>(b[0] | (b[1] << 8)) : 0;
  return n;
}

int32_t KrReadU32(KrIODevice* device, uint32_t* out) {
  uint8_t b[4] = {};
  int32_t n = device != nullptr ? device->readBlock(b, 4) : 0;
  if (out != nullptr) {
    *out = n == 4 ? static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                        (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24)
                  : 0;
  }
  return n;
}

int32_t KrReadUnit(KrIODevice* device, uint16_t* out) {
  if (device == nullptr) {
    if (out != nullptr) *out = 0;
    return 0;
  }
  // The scratch bytes stay with the device, so they are allocated on the first unit and reused for
  // the following ones.
  if (device->m_scratch.size() < 2) device->m_scratch.resize(2);
  uint8_t* scratch = device->m_scratch.data();
  int32_t n = scratch != nullptr ? device->readBlock(scratch, 2) : 0;
  uint16_t unit = 0;
  // Copied in machine order, which matches the little-endian stream on the target; the integer
  // readers assemble their bytes by shifts instead.
  if (n == 2) std::memcpy(&unit, scratch, 2);
  if (out != nullptr) *out = unit;
  return n;
}

int32_t KrReadChars(KrIODevice* device, KrString& out, int32_t n) {
  n = CapUnits(device, n);
  int32_t units = 0;
  // Units are appended, so text already in `out` stays in front of them.
  for (; units < n; ++units) {
    uint16_t unit;
    if (KrReadUnit(device, &unit) != 2) break;
    out += KrChar(unit);
  }
  return 2 * units;
}

int32_t KrReadU16Array(KrIODevice* device, KrArray& out, int32_t n) {
  n = CapUnits(device, n);
  if (!out.resize(static_cast<uint32_t>(2 * n))) return 0;
  int32_t units = 0;
  for (; units < n; ++units) {
    uint16_t value;
    if (KrReadU16(device, &value) != 2) break;
    std::memcpy(out.at(static_cast<uint32_t>(2 * units)), &value, 2);
  }
  // Trims the array to what arrived: if 10 units were asked for and 6 came, it ends at 12 bytes,
  // with no unread tail.
  if (units < n) out.resize(static_cast<uint32_t>(2 * units));
  return 2 * units;
}

int32_t KrReadText32(KrIODevice* device, KrString& out) {
  uint32_t count = 0;
  if (KrReadU32(device, &count) != 4) return 0;
  // Clamped so that a count above the signed range does not become negative, which CapUnits()
  // would take as no text at all.
  const int32_t n = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(count);
  return 4 + KrReadChars(device, out, n);
}

int32_t KrReadRecordHeader(KrIODevice* device, uint8_t* type, uint32_t* length) {
  uint32_t word = 0;
  int32_t n = KrReadU32(device, &word);
  // The word 0x05000010 gives type 5 and length 16. After a short read the word is 0, which looks
  // like an absent record, so only the returned count tells the two apart.
  if (type != nullptr) *type = static_cast<uint8_t>(word >> 24);
  if (length != nullptr) *length = word & 0xFFFFFF;
  return n;
}

int32_t KrReadBlockHeader(KrIODevice* device, KrBlockHeader* header) {
  KrBlockHeader h = {};
  int32_t n = KrReadU8(device, &h.kind);
  n += KrReadU8(device, &h.flag);
  n += KrReadU32(device, &h.id);
  n += KrReadU32(device, &h.stored);
  n += KrReadU32(device, &h.raw);
  // The field sizes add up to 1 + 1 + 4 + 4 + 4 = 14. With any other sum the whole header is
  // cleared, so a caller never sees one that is half filled.
  if (n != kKrBlockHeaderSize) h = KrBlockHeader{};
  if (header != nullptr) *header = h;
  return n;
}

int32_t KrWriteU8(KrIODevice* device, uint8_t value) {
  return device != nullptr ? device->writeBlock(&value, 1) : 0;
}

int32_t KrWriteU16(KrIODevice* device, uint16_t value) { return WriteValue(device, value, 2); }

int32_t KrWriteU32(KrIODevice* device, uint32_t value) { return WriteValue(device, value, 4); }

int32_t KrWriteChars(KrIODevice* device, const KrString& text, int32_t n) {
  int32_t written = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t w = KrWriteU16(device, text.at(i).unicode());
    written += w;
    if (w != 2) break;
  }
  return written;
}

int32_t KrWriteU16Array(KrIODevice* device, const KrArray& values, int32_t n) {
  int32_t written = 0;
  for (int32_t i = 0; i < n; ++i) {
    uint16_t value = 0;
    const uint32_t offset = 2 * static_cast<uint32_t>(i);
    // Offsets and size are in bytes. Values past the array's end go out as 0: 6 bytes with n = 5
    // give three values and two zeros.
    if (offset + 2 <= values.size()) std::memcpy(&value, values.at(offset), 2);
    const int32_t w = KrWriteU16(device, value);
    written += w;
    if (w != 2) break;
  }
  return written;
}

int32_t KrWriteRecordHeader(KrIODevice* device, uint8_t type, uint32_t length) {
  // The mask keeps an oversized length out of the type byte but cuts the length itself: 0x1000001
  // would be written as 1. KrRecordWriter therefore limits the body before it gets here.
  return KrWriteU32(device, (static_cast<uint32_t>(type) << 24) | (length & 0xFFFFFF));
}

int32_t KrWriteBlockHeader(KrIODevice* device, const KrBlockHeader& header) {
  // Written field by field in the order KrReadBlockHeader() reads them, so padding inside the
  // struct does not reach the stream. A complete header answers 14.
  int32_t n = KrWriteU8(device, header.kind);
  n += KrWriteU8(device, header.flag);
  n += KrWriteU32(device, header.id);
  n += KrWriteU32(device, header.stored);
  n += KrWriteU32(device, header.raw);
  return n;
}

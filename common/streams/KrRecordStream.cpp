/*
 * Decodes and encodes the fields of one record on a borrowed device, with a running byte count and
 * a failure flag that stays set. On the reading side data passes through take(), which tests has()
 * before touching the device. On the writing side body bytes pass through put(), except that
 * nested() only counts bytes already written. finish() comes last on both sides: the reader's
 * moves the device to the body's end, and the writer's replaces the placeholder that its
 * constructor wrote.
 */
#include "common/streams/KrRecordStream.h"

#include <cstring>

#include "common/streams/KrStreamIO.h"

KrRecordReader::KrRecordReader(KrIODevice* device, uint32_t length)
    : m_pDevice(device), m_nStart(device != nullptr ? device->tell() : 0), m_nLength(length) {
  if (device == nullptr) m_bFailed = true;
}

uint32_t KrRecordReader::left() const {
  if (m_bFailed || m_nRead >= m_nLength) return 0;
  uint32_t n = m_nLength - m_nRead;
  const int64_t device = KrDeviceRemaining(m_pDevice);
  // A negative value means the device reports no size, and then the body length is the only bound.
  // With a body of 100, 40 read and 25 bytes left in the device, the answer is 25 rather than 60.
  if (device >= 0 && device < n) n = static_cast<uint32_t>(device);
  return n;
}

bool KrRecordReader::take(void* out, uint32_t n) {
  if (!has(n)) {
    m_bFailed = true;
    return false;
  }
  if (n == 0) return true;
  // A short read may have moved the device without being counted in m_nRead. That does not disturb
  // finish(), which seeks from m_nStart.
  if (m_pDevice->readBlock(out, static_cast<int32_t>(n)) != static_cast<int32_t>(n)) {
    m_bFailed = true;
    return false;
  }
  m_nRead += n;
  return true;
}

bool KrRecordReader::u8(uint8_t* out) {
  uint8_t b = 0;
  if (!take(&b, 1)) return false;
  *out = b;
  return true;
}

bool KrRecordReader::i8(int8_t* out) {
  uint8_t b = 0;
  if (!u8(&b)) return false;
  *out = static_cast<int8_t>(b);
  return true;
}

bool KrRecordReader::u16(uint16_t* out) {
  // Read into a local first, so a short read cannot leave half a value in the target. The bytes 34
  // 12 (hex) give 0x1234 on any machine.
  uint8_t b[2];
  if (!take(b, 2)) return false;
  *out = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return true;
}

bool KrRecordReader::i16(int16_t* out) {
  uint16_t v = 0;
  if (!u16(&v)) return false;
  *out = static_cast<int16_t>(v);
  return true;
}

bool KrRecordReader::u32(uint32_t* out) {
  uint8_t b[4];
  if (!take(b, 4)) return false;
  *out = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

bool KrRecordReader::i32(int32_t* out) {
  uint32_t v = 0;
  if (!u32(&v)) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

bool KrRecordReader::units(uint16_t* out, uint32_t n) {
  // Doubled in 64 bits, because a count of 0x80000000 would wrap to 0 in 32 bits and pass the
  // test. Once it has passed, the 32-bit 2 * n below is exact.
  if (!has(2 * static_cast<uint64_t>(n))) {
    m_bFailed = true;
    return false;
  }
  // One read for all of them, then the bytes put in order little-endian.
  if (n > 0 && !take(out, 2 * n)) return false;
  auto* bytes = reinterpret_cast<uint8_t*>(out);
  // Converting in place works because out[i] covers exactly the two bytes read for it, and both
  // are read before it is stored.
  for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return true;
}

bool KrRecordReader::units(KrTypedArray<uint16_t>* out, uint32_t n) {
  // The count comes from the stream: it is checked before anything is
  // allocated for it.
  if (!has(2 * static_cast<uint64_t>(n))) {
    m_bFailed = true;
    return false;
  }
  if (!out->resize(2 * n)) {
    // Failing to get room does not fail the record: the units are passed over, so later fields are
    // still read from their right offsets although this call answers false.
    skip(2 * n);
    return false;
  }
  if (n > 0 && !units(out->elementAt(0), n)) {
    out->resize(0);
    return false;
  }
  return true;
}

bool KrRecordReader::text16(KrString* out) {
  uint16_t n = 0;
  if (!u16(&n)) return false;
  KrTypedArray<uint16_t> read;
  if (!units(&read, n)) return false;
  // A count of 0 is a valid field and replaces the target's default with an empty text.
  KrString text;
  if (n > 0) text.setUnicodeCodes(read.elementAt(0), n);
  *out = text;
  return true;
}

bool KrRecordReader::text32(KrString* out) {
  uint32_t n = 0;
  if (!u32(&n)) return false;
  if (!has(2 * static_cast<uint64_t>(n))) {
    m_bFailed = true;
    return false;
  }
  KrTypedArray<uint16_t> read;
  if (!units(&read, n)) return false;
  KrString text;
  // The cast cannot turn negative: 2 * n has passed has(), whose bound is a 32-bit byte count, so
  // n is at most 0x7FFFFFFF.
  if (n > 0) text.setUnicodeCodes(read.elementAt(0), static_cast<int32_t>(n));
  *out = text;
  return true;
}

bool KrRecordReader::name(uint16_t out[kKrNameFieldUnits]) {
  uint16_t read[kKrNameFieldUnits];
  if (!units(read, kKrNameFieldUnits)) return false;
  std::memcpy(out, read, sizeof read);
  return true;
}

bool KrRecordReader::bytes(void* out, uint32_t n) { return take(out, n); }

bool KrRecordReader::skip(uint32_t n) {
  if (!has(n)) {
    m_bFailed = true;
    return false;
  }
  m_pDevice->skip(static_cast<int32_t>(n));
  m_nRead += n;
  return true;
}

int32_t KrRecordReader::finish() {
  // An absolute seek, independent of how far the fields got: a body of 100 bytes starting at 50
  // ends at 150 even when only 20 bytes were taken, and the answer is then 20.
  if (m_pDevice != nullptr) m_pDevice->seek(static_cast<int32_t>(m_nStart + static_cast<int64_t>(m_nLength)));
  return static_cast<int32_t>(m_nRead);
}

KrRecordWriter::KrRecordWriter(KrIODevice* device, uint8_t type)
    : m_pDevice(device), m_nStart(device != nullptr ? device->tell() : 0), m_nType(type) {
  // These 4 placeholder bytes are not part of m_nBody, which counts the body alone.
  if (device == nullptr || KrWriteU32(device, 0) != 4) m_bFailed = true;
}

void KrRecordWriter::put(const void* data, uint32_t n) {
  if (m_bFailed || n == 0) return;
  // Tested before writing, so a field that would overflow the 24-bit length is not written at all.
  // At 0xFFFFF0 bytes another 15 still fit, while 16 fail the record.
  if (static_cast<uint64_t>(m_nBody) + n > kKrMaxRecordBody ||
      m_pDevice->writeBlock(data, static_cast<int32_t>(n)) != static_cast<int32_t>(n)) {
    m_bFailed = true;
    return;
  }
  m_nBody += n;
}

void KrRecordWriter::u8(uint8_t value) { put(&value, 1); }

void KrRecordWriter::u16(uint16_t value) {
  // The bytes are laid out by hand, so the device's m_nByteOrder has no effect on body fields.
  const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  put(b, 2);
}

void KrRecordWriter::u32(uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  put(b, 4);
}

void KrRecordWriter::units(const uint16_t* units, uint32_t n) {
  // In chunks of little-endian bytes rather than a write a unit.
  uint8_t chunk[512];
  uint32_t done = 0;
  while (done < n && !m_bFailed) {
    // At most 256 units fill the 512-byte chunk; 600 units go out as 256, 256 and 88.
    const uint32_t k = n - done < 256 ? n - done : 256;
    for (uint32_t i = 0; i < k; ++i) {
      // A null source stands for zeros; the array overload pads with it.
      const uint16_t v = units != nullptr ? units[done + i] : 0;
      chunk[2 * i] = static_cast<uint8_t>(v);
      chunk[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    put(chunk, 2 * k);
    done += k;
  }
}

void KrRecordWriter::units(const KrTypedArray<uint16_t>& units, uint32_t n) {
  // An array of 20 units written with n = 32 gives its 20 units and then 12 zeros, so the field
  // keeps its fixed width.
  const uint32_t have = units.count() < n ? units.count() : n;
  if (have > 0) this->units(units.elementAt(0), have);
  if (have < n) this->units(nullptr, n - have);
}

void KrRecordWriter::text(const KrString& text, uint32_t n) {
  const uint32_t have = static_cast<uint32_t>(text.length());
  for (uint32_t i = 0; i < n && !m_bFailed; ++i) {
    u16(i < have ? text.at(static_cast<int32_t>(i)).unicode() : 0);
  }
}

void KrRecordWriter::text16(const KrString& value) {
  // The count and the units use the same clamped n, so a text of 70000 units is stored as a
  // consistent field of 65535.
  const uint32_t n = value.length() > 0xFFFF ? 0xFFFF : static_cast<uint32_t>(value.length());
  u16(static_cast<uint16_t>(n));
  text(value, n);
}

void KrRecordWriter::text32(const KrString& value) {
  const uint32_t n = static_cast<uint32_t>(value.length());
  u32(n);
  text(value, n);
}

void KrRecordWriter::name(const uint16_t units[kKrNameFieldUnits]) {
  this->units(units, kKrNameFieldUnits);
}

void KrRecordWriter::bytes(const void* data, uint32_t n) { put(data, n); }

void KrRecordWriter::nested(int32_t written) {
  // A negative result from the nested writer fails this record too. The limit is tested here as
  // well because these bytes did not pass through put().
  if (written < 0 || static_cast<uint64_t>(m_nBody) + static_cast<uint32_t>(written) > kKrMaxRecordBody) {
    m_bFailed = true;
    return;
  }
  m_nBody += static_cast<uint32_t>(written);
}

// The answer includes the header, which is the amount an enclosing writer's nested() has to count:
// a body of 10 bytes answers 14.
int32_t KrRecordWriter::finish() {
  if (m_pDevice == nullptr) return 0;
  if (m_bFailed) {
    // What was written of the body is given up: the next record overwrites it.
    m_pDevice->seek(m_nStart);
    KrWriteU32(m_pDevice, 0);
    m_pDevice->seek(m_nStart + kKrRecordHeaderSize);
    return kKrRecordHeaderSize;
  }
  m_pDevice->seek(m_nStart);
  KrWriteRecordHeader(m_pDevice, m_nType, m_nBody);
  m_pDevice->seek(static_cast<int32_t>(m_nStart + kKrRecordHeaderSize + static_cast<int64_t>(m_nBody)));
  return static_cast<int32_t>(kKrRecordHeaderSize + m_nBody);
}

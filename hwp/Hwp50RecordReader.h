// Hwp50RecordReader: the record layer over one HWP 5.0 content stream (the
// "DocInfo" stream or a "Section%d" stream of "BodyText"), held whole in
// memory after inflating. It pulls bytes, little-endian values and record
// headers, and knows nothing of what a record means.
//
// Record header: one little-endian 32-bit word W, maybe a second word.
//
//   bits of W  field
//   0-9        tag    (0..1023)
//   10-19      level  (0..1023)
//   20-31      size   (0..4095; 4095: the true size follows as a 32-bit word)
//
// Every length is bounded by the bytes left in the window: a read or a skip
// that would pass the end delivers nothing and fails, so a caller's failure
// value applies and the next header read fails cleanly. The first failure
// is recorded and kept.
#pragma once

#include <cstdint>

struct Hwp50RecordHeader {
  uint32_t tag = 0;
  uint32_t level = 0;
  uint32_t size = 0;
};

class Hwp50RecordReader {
 public:
  static constexpr uint32_t kSkipLimit = 0x100000;            // 1 MiB
  static constexpr uint32_t kExtendedSizeLimit = 0x10000000;  // 256 MiB
  static constexpr uint32_t kTagParaText = 67;
  static constexpr uint32_t kTagCtrlHeader = 71;

  // The window is borrowed; it must outlive the reader.
  Hwp50RecordReader(const uint8_t* window, uint32_t size) : m_window(window), m_size(size) {}

  // n on success; -1 when fewer than n bytes are left (nothing is delivered).
  int32_t readBytes(void* dst, uint32_t n);
  // Reads and drops n bytes; false, reading nothing, when n is 0, above
  // kSkipLimit or more than what is left.
  bool skipbytes(uint32_t n);
  void skipIfAny(uint32_t n) {
    if (n != 0) skipbytes(n);
  }
  // Skips the data of a record of any size; false when the window ends first.
  bool skipRecordData(uint32_t n);

  // Values; on a short read the failure value (-1, 255, 65535, 0xFFFFFFFF).
  int32_t readS8();
  uint32_t readU8();
  int32_t readS16();
  uint32_t readU16();
  uint32_t readU32();
  int32_t readS32();

  // True when a valid header was read; its data must still fit the window.
  bool readRecordHeader(Hwp50RecordHeader* header);
  // Reads the next header and steps back before it: the caller sees what
  // comes next without taking it. False at the end or on a bad header.
  bool peekRecordHeader(Hwp50RecordHeader* header);
  // True when the header is acceptable; false after recording -4.
  bool ValidateRecordHeader(uint32_t tag, uint32_t level, uint32_t size);

  uint32_t position() const { return m_pos; }
  // The window's bytes from `pos` on (pos at most the window's size).
  const uint8_t* windowAt(uint32_t pos) const { return m_window + pos; }
  uint32_t remaining() const { return m_size - m_pos; }
  bool atEnd() const { return m_pos >= m_size; }
  // 0, or the first failure recorded (-4), with where it happened.
  int32_t error() const { return m_error; }
  uint32_t errorPosition() const { return m_errorPosition; }
  const char* errorText() const { return m_errorText; }

 private:
  bool fail(const char* text);

  const uint8_t* m_window;  // borrowed
  uint32_t m_size;
  uint32_t m_pos = 0;
  int32_t m_error = 0;
  uint32_t m_errorPosition = 0;
  const char* m_errorText = "";
};

// HWPUNIT (1/7,200 inch) to twips, rounded half away from zero.
int32_t HwpUnitToTwips(int32_t value);

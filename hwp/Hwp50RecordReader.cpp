/*
 * Walks a byte window with one cursor, m_pos, that the reads, skips and header parsing share. The
 * value readers go through readBytes, which moves the cursor only when the full count is there. A
 * header is split into its fields, checked by ValidateRecordHeader and measured against the
 * remaining bytes, which leaves the cursor on the record's first data byte. The caller then takes
 * or skips exactly header->size bytes to reach the next header. Corruption noted through fail()
 * stays in the reader for its whole life.
 */
#include "hwp/Hwp50RecordReader.h"

#include <cmath>
#include <cstring>

#include "hwp/Hwp50FileHeader.h"

namespace {

// The acceptance table: tags whose 12-bit size field has an upper bound,
// with the text recorded when a header passes it. Tags 18-31, 67-90, 92-95
// and 115 are otherwise unbounded; every other tag is undefined.
struct SizeRule {
  uint16_t tag;
  uint16_t bound;
  const char* text;
};

// Each bound is below 4095, so a tag listed here can never use the extended size word.
constexpr SizeRule kSizeRules[] = {
    {16, 32, "ValidateRecordHeader HWPTAG_DOCUMENT_PROPERTIES nSize Data Corrupt"},
    {17, 128, "ValidateRecordHeader HWPTAG_ID_MAPPINGS nSize Data Corrupt"},
    {20, 128, "ValidateRecordHeader HWPTAG_BORDER_FILL nSize Data Corrupt"},
    {21, 256, "ValidateRecordHeader HWPTAG_CHAR_SHAPE nSize Data Corrupt"},
    {25, 64, "ValidateRecordHeader HWPTAG_PARA_SHAPE nSize Data Corrupt"},
    {66, 64, "ValidateRecordHeader HWPTAG_PARA_HEADER nSize Data Corrupt"},
    // An extended size is refused for a control header.
    {71, 4094, "ValidateRecordHeader HWPTAG_CTRL_HEADER nSize Data Corrupt"},
    {73, 64, "ValidateRecordHeader HWPTAG_PAGE_DEF nSize Data Corrupt"},
    {74, 128, "ValidateRecordHeader HWPTAG_FOOTNOTE_SHAPE nSize Data Corrupt"},
    {75, 128, "ValidateRecordHeader HWPTAG_PAGE_BORDER_FILL nSize Data Corrupt"},
    {78, 128, "ValidateRecordHeader HWPTAG_SHAPE_COMPONENT_LINE nSize Data Corrupt"},
    {79, 128, "ValidateRecordHeader HWPTAG_SHAPE_COMPONENT_RECTANGLE nSize Data Corrupt"},
    {80, 128, "ValidateRecordHeader HWPTAG_SHAPE_COMPONENT_ELLIPSE nSize Data Corrupt"},
    {81, 128, "ValidateRecordHeader HWPTAG_SHAPE_COMPONENT_ARC nSize Data Corrupt"},
    {85, 512, "ValidateRecordHeader HWPTAG_SHAPE_COMPONENT_PICTURE nSize Data Corrupt"},
};

bool IsDefinedTag(uint32_t tag) {
  return (tag >= 16 && tag <= 31) || (tag >= 66 && tag <= 90) || (tag >= 92 && tag <= 95) ||
         tag == 115;
}

}  // namespace

// Returns false so that a check can end with `return fail(...)`. Only the pointer to the text is
// kept, so pass a string literal.
bool Hwp50RecordReader::fail(const char* text) {
  if (m_error == 0) {
    m_error = kHwpCorrupt;
    m_errorPosition = m_pos;
    m_errorText = text;
  }
  return false;
}

int32_t Hwp50RecordReader::readBytes(void* dst, uint32_t n) {
  // Comparing with remaining() avoids the wrap that m_pos + n could have for a large n.
  if (n > remaining()) return -1;
  if (n != 0) std::memcpy(dst, m_window + m_pos, n);
  m_pos += n;
  return static_cast<int32_t>(n);
}

bool Hwp50RecordReader::skipbytes(uint32_t n) {
  if (n == 0 || n > kSkipLimit || n > remaining()) return false;
  m_pos += n;
  return true;
}

// Unlike skipbytes, this accepts 0 and has no 1 MiB cap, since an extended record may be larger
// than that.
bool Hwp50RecordReader::skipRecordData(uint32_t n) {
  if (n > remaining()) return false;
  m_pos += n;
  return true;
}

int32_t Hwp50RecordReader::readS8() {
  uint8_t b[1] = {0};
  // A stored 0xFF also gives -1, so a caller that must tell it from a short read checks
  // remaining() first.
  return readBytes(b, 1) == 1 ? static_cast<int8_t>(b[0]) : -1;
}

uint32_t Hwp50RecordReader::readU8() {
  uint8_t b[1] = {0};
  return readBytes(b, 1) == 1 ? b[0] : 255u;
}

int32_t Hwp50RecordReader::readS16() {
  uint8_t b[2] = {0, 0};
  if (readBytes(b, 2) != 2) return -1;
  // The step through uint16_t keeps the sign: bytes FE FF make 0xFFFE, which becomes -2.
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

uint32_t Hwp50RecordReader::readU16() {
  uint8_t b[2] = {0, 0};
  if (readBytes(b, 2) != 2) return 65535u;
  return static_cast<uint32_t>(b[0] | (b[1] << 8));
}

uint32_t Hwp50RecordReader::readU32() {
  uint8_t b[4] = {0, 0, 0, 0};
  if (readBytes(b, 4) != 4) return 0xFFFFFFFFu;
  // Widened before shifting, because a top byte of 0x80 or more shifted by 24 would overflow int.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

int32_t Hwp50RecordReader::readS32() {
  uint8_t b[4] = {0, 0, 0, 0};
  if (readBytes(b, 4) != 4) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                              (static_cast<uint32_t>(b[2]) << 16) |
                              (static_cast<uint32_t>(b[3]) << 24));
}

bool Hwp50RecordReader::ValidateRecordHeader(uint32_t tag, uint32_t level, uint32_t size) {
  if (tag == 0) return fail("ValidateRecordHeader nTag Data Corrupt");
  if (level > 1024) return fail("ValidateRecordHeader nLevel Data Corrupt");
  // Takes the raw 12-bit field, so 4095 passes here as the mark of an extended size.
  if (size == 0) return fail("ValidateRecordHeader nSize Data Corrupt");
  if (!IsDefinedTag(tag)) return fail("ValidateRecordHeader UnDefined Tag Data Corrupt");
  for (const SizeRule& rule : kSizeRules) {
    if (rule.tag == tag) return size <= rule.bound ? true : fail(rule.text);
  }
  return true;
}

bool Hwp50RecordReader::readRecordHeader(Hwp50RecordHeader* header) {
  const uint32_t start = m_pos;
  const uint32_t word = readU32();
  if (word == 0xFFFFFFFFu) return false;
  // For example, 0x01800443 gives tag 67, level 1 and size 24.
  const uint32_t tag = word & 0x3FFu;
  const uint32_t level = (word >> 10) & 0x3FFu;
  uint32_t size = word >> 20;
  if (!ValidateRecordHeader(tag, level, size)) return false;
  if (size == 0xFFFu) {
    size = readU32();
    if (size == 0xFFFFFFFFu || size >= kExtendedSizeLimit) {
      m_pos = start;
      return false;
    }
  }
  // The record's data must fit what is left: a size past the end is a cut
  // or corrupt stream, never a reason to read on.
  if (size > remaining()) {
    // Rewound before fail(), which records m_pos, so the error position is the header's start.
    m_pos = start;
    return fail("record data runs past the end of the stream");
  }
  // Written only on success; a refused header leaves the caller's struct as it was.
  header->tag = tag;
  header->level = level;
  header->size = size;
  return true;
}

bool Hwp50RecordReader::peekRecordHeader(Hwp50RecordHeader* header) {
  if (atEnd()) return false;
  const uint32_t start = m_pos;
  const bool ok = readRecordHeader(header);
  // Only the position is restored: a failure recorded while peeking stays in error().
  m_pos = start;
  return ok;
}

int32_t HwpUnitToTwips(int32_t value) {
  // The product is formed in double because it can exceed 32 bits. The ratio is one fifth: 1380
  // gives 276, 8 gives 1.6 and so 2, and -8 gives -2.
  return static_cast<int32_t>(std::round(static_cast<double>(value) * 1440.0 / 7200.0));
}

#include "hwp/Hwp50RecordReader.h"

#include <cmath>
#include <cstring>

#include "hwp/Hwp50FileHeader.h"

namespace {

// The acceptance table: the upper bound of the 12-bit size field per tag
// (0: undefined tag, refused; kAny: no bound).
constexpr uint16_t kAny = 0xFFFF;

uint16_t SizeBound(uint32_t tag) {
  switch (tag) {
    case 16: return 32;    // document properties
    case 17: return 128;   // id mappings
    case 20: return 128;   // border fill
    case 21: return 256;   // character shape
    case 25: return 64;    // paragraph shape
    case 66: return 64;    // paragraph header
    case 71: return 4094;  // control header: an extended size is refused
    case 73: return 64;    // page definition
    case 74: return 128;   // footnote shape
    case 75: return 128;   // page border fill
    case 78: case 79: case 80: case 81: return 128;  // line, rectangle, ellipse, arc
    case 85: return 512;   // picture
    default: break;
  }
  if (tag >= 18 && tag <= 31) return kAny;
  if (tag >= 67 && tag <= 90) return kAny;
  if (tag >= 92 && tag <= 95) return kAny;
  if (tag == 115) return kAny;
  return 0;
}

const char* SizeText(uint32_t tag) {
  switch (tag) {
    case 16: return "ValidateRecordHeader HWPTAG_DOCUMENT_PROPERTIES nSize Data Corrupt";
    case 17: return "ValidateRecordHeader HWPTAG_ID_MAPPINGS nSize Data Corrupt";
    case 20: return "ValidateRecordHeader HWPTAG_BORDER_FILL nSize Data Corrupt";
    case 21: return "ValidateRecordHeader HWPTAG_CHAR_SHAPE nSize Data Corrupt";
    case 25: return "ValidateRecordHeader HWPTAG_PARA_SHAPE nSize Data Corrupt";
    case 66: return "ValidateRecordHeader HWPTAG_PARA_HEADER nSize Data Corrupt";
    case 71: return "ValidateRecordHeader HWPTAG_CTRL_HEADER nSize Data Corrupt";
    case 73: return "ValidateRecordHeader HWPTAG_PAGE_DEF nSize Data Corrupt";
    case 74: return "ValidateRecordHeader HWPTAG_FOOTNOTE_SHAPE nSize Data Corrupt";
    case 75: return "ValidateRecordHeader HWPTAG_PAGE_BORDER_FILL nSize Data Corrupt";
    case 78: return "ValidateRecordHeader HWPTAG_SHAPE_COMPONENT_LINE nSize Data Corrupt";
    case 79: return "ValidateRecordHeader HWPTAG_SHAPE_COMPONENT_RECTANGLE nSize Data Corrupt";
    case 80: return "ValidateRecordHeader HWPTAG_SHAPE_COMPONENT_ELLIPSE nSize Data Corrupt";
    case 81: return "ValidateRecordHeader HWPTAG_SHAPE_COMPONENT_ARC nSize Data Corrupt";
    case 85: return "ValidateRecordHeader HWPTAG_SHAPE_COMPONENT_PICTURE nSize Data Corrupt";
    default: return "ValidateRecordHeader nSize Data Corrupt";
  }
}

}  // namespace

bool Hwp50RecordReader::fail(const char* text) {
  if (m_error == 0) {
    m_error = kHwpCorrupt;
    m_errorPosition = m_pos;
    m_errorText = text;
  }
  return false;
}

int32_t Hwp50RecordReader::readBytes(void* dst, uint32_t n) {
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

bool Hwp50RecordReader::skipRecordData(uint32_t n) {
  if (n > remaining()) return false;
  m_pos += n;
  return true;
}

int32_t Hwp50RecordReader::readS8() {
  uint8_t b[1] = {0};
  return readBytes(b, 1) == 1 ? static_cast<int8_t>(b[0]) : -1;
}

uint32_t Hwp50RecordReader::readU8() {
  uint8_t b[1] = {0};
  return readBytes(b, 1) == 1 ? b[0] : 255u;
}

int32_t Hwp50RecordReader::readS16() {
  uint8_t b[2] = {0, 0};
  if (readBytes(b, 2) != 2) return -1;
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
  if (size == 0) return fail("ValidateRecordHeader nSize Data Corrupt");
  const uint16_t bound = SizeBound(tag);
  if (bound == 0) return fail("ValidateRecordHeader UnDefined Tag Data Corrupt");
  if (bound != kAny && size > bound) return fail(SizeText(tag));
  return true;
}

bool Hwp50RecordReader::readRecordHeader(Hwp50RecordHeader* header) {
  const uint32_t start = m_pos;
  const uint32_t word = readU32();
  if (word == 0xFFFFFFFFu) return false;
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
    m_pos = start;
    return fail("record data runs past the end of the stream");
  }
  header->tag = tag;
  header->level = level;
  header->size = size;
  return true;
}

int32_t HwpUnitToTwips(int32_t value) {
  return static_cast<int32_t>(std::round(static_cast<double>(value) * 1440.0 / 7200.0));
}

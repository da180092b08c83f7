#include "sheet/import/XlsOleFile.h"

#include <cstring>

XlsOleFile::XlsOleFile(FileStream* file) : file_(file) {}

XlsOleFile::~XlsOleFile() { close(); }

bool XlsOleFile::hasSignature(const uint8_t* bytes, int32_t n) {
  static const uint8_t kStandard[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  static const uint8_t kOlder[8] = {0x0E, 0x11, 0xFC, 0x0D, 0xD0, 0xCF, 0x11, 0xE0};
  if (bytes == nullptr || n <= 0) return false;
  if (n > 8) n = 8;
  return std::memcmp(bytes, kStandard, static_cast<size_t>(n)) == 0 ||
         std::memcmp(bytes, kOlder, static_cast<size_t>(n)) == 0;
}

void XlsOleFile::close() { file_ = nullptr; }

int32_t builtInFormatForPattern(int32_t pattern) {
  // By the text parser's pattern kind: currency (whole, with decimals, a
  // dollar sign), percent, fraction, exponent, the date and time patterns,
  // percent with decimals.
  static const uint8_t kFormats[23] = {
      0,  5, 7, 0,  0,  9,  12, 11, 14, 18, 15, 16,  // 0-11
      17, 19, 20, 21, 22, 15, 16, 17, 0,  10, 23,    // 12-22
  };
  return pattern >= 1 && pattern <= 22 ? kFormats[pattern] : 0;
}

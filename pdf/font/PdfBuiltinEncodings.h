// The built-in single-byte encodings by position, as the font code and the
// document-information readers take them: 1 MacRoman, 2 MacExpert,
// 3 WinAnsi, 4 Standard, 5 Expert, 6 Symbol, 7 ZapfDingbats, 8 PDFDoc.
// Each table gives the glyph name of a code, null for an unassigned code.
#pragma once

#include <cstdint>

extern const char* const kPdfMacExpertEncoding[256];
extern const char* const kPdfPdfDocEncoding[256];

namespace PdfBuiltinEncodings {
enum : int32_t {
  kMacRoman = 1,
  kMacExpert = 2,
  kWinAnsi = 3,
  kStandard = 4,
  kExpert = 5,
  kSymbol = 6,
  kZapfDingbats = 7,
  kPdfDoc = 8,
};
// The table at a position (1 to 8); null for any other position.
const char* const* table(int32_t position);
// The glyph name of a code in the table at a position; null when the code
// is unassigned or position or code are out of range.
const char* name(int32_t position, int32_t code);
}  // namespace PdfBuiltinEncodings

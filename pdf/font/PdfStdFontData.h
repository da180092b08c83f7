// Constant tables of the built-in encodings and of the 14 standard fonts'
// metrics (PdfStdFontData.cpp, generated from the AFM files of the URW base
// 35 fonts, metric-compatible with the standard 14).
#pragma once

#include <cstdint>

struct PdfStdWidth {
  const char* name;
  int16_t width;  // glyph units
};

struct PdfStdFontMetrics {
  const char* name;      // the PDF name, "Helvetica-Bold"
  const char* fileBase;  // the URW program's file name without extension
  int16_t ascent, descent;
  int16_t bbox[4];
  const PdfStdWidth* widths;  // sorted by name bytes
  int32_t widthCount;
};

extern const char* const kPdfMacRomanEncoding[256];
extern const char* const kPdfWinAnsiEncoding[256];
extern const char* const kPdfStandardEncoding[256];
extern const char* const kPdfSymbolEncoding[256];
extern const char* const kPdfZapfDingbatsEncoding[256];
extern const PdfStdFontMetrics kPdfStdFontMetrics[14];

// The built-in glyph list: (Unicode value, glyph name) pairs from the Adobe
// Glyph List and the list for new fonts, with the engine's additions. The
// table is constant data (PdfGlyphListData.cpp, generated); the lookups are
// binary searches over two generated orders and never allocate.
#pragma once

#include <cstdint>

struct PdfGlyphListEntry {
  uint32_t unicode;
  const char* name;  // null in the terminating record
};

extern const PdfGlyphListEntry kPdfGlyphListEntries[];
extern const int32_t kPdfGlyphListCount;
extern const uint16_t kPdfGlyphNameOrder[];
extern const int32_t kPdfGlyphNameOrderCount;
extern const uint16_t kPdfGlyphValueOrder[];
extern const int32_t kPdfGlyphValueOrderCount;

class PdfBuiltinGlyphList {
 public:
  // The entries in list order, ending with {0, null}.
  static const PdfGlyphListEntry* entries() { return kPdfGlyphListEntries; }
  // The Unicode value of a glyph name; 0 when the list lacks the name.
  static uint32_t lookupUnicode(const char* name);
  // The first name of a value in list order, or null (U+FE8D answers null).
  static const char* lookupName(uint32_t unicode);
  // Arabic letter <-> isolated presentation form; other values unchanged.
  static uint32_t toggleArabicForm(uint32_t value);
};

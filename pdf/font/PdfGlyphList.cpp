/*
 * Translates glyph names to Unicode values and back, and Arabic letters to their isolated forms
 * and back. The two list lookups halve a range of an order table whose elements index the shared
 * entry table, so the entries need not be sorted themselves. The Arabic conversion scans a small
 * table of its own.
 */
#include "pdf/font/PdfGlyphList.h"

#include <cstring>

uint32_t PdfBuiltinGlyphList::lookupUnicode(const char* name) {
  if (name == nullptr) return 0;
  int32_t lo = 0, hi = kPdfGlyphNameOrderCount - 1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) / 2;
    const PdfGlyphListEntry& e = kPdfGlyphListEntries[kPdfGlyphNameOrder[mid]];
    // The name order must follow strcmp, byte by byte and case-sensitive, or the halving would
    // miss names.
    int c = std::strcmp(e.name, name);
    if (c == 0) return e.unicode;
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return 0;
}

const char* PdfBuiltinGlyphList::lookupName(uint32_t unicode) {
  int32_t lo = 0, hi = kPdfGlyphValueOrderCount - 1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) / 2;
    const PdfGlyphListEntry& e = kPdfGlyphListEntries[kPdfGlyphValueOrder[mid]];
    // The search ends at whichever match it meets first, so the order table decides which name a
    // value gets.
    if (e.unicode == unicode) return e.name;
    if (e.unicode < unicode) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return nullptr;
}

namespace {

// (isolated presentation form, letter).
const uint16_t kArabicPairs[][2] = {
    {0xFE80, 0x0621}, {0xFE81, 0x0622}, {0xFE83, 0x0623}, {0xFE85, 0x0624}, {0xFE87, 0x0625},
    {0xFE89, 0x0626}, {0xFE8D, 0x0627}, {0xFE8F, 0x0628}, {0xFE93, 0x0629}, {0xFE95, 0x062A},
    {0xFE99, 0x062B}, {0xFE9D, 0x062C}, {0xFEA1, 0x062D}, {0xFEA5, 0x062E}, {0xFEA9, 0x062F},
    {0xFEAB, 0x0630}, {0xFEAD, 0x0631}, {0xFEAF, 0x0632}, {0xFEB1, 0x0633}, {0xFEB5, 0x0634},
    {0xFEB9, 0x0635}, {0xFEBD, 0x0636}, {0xFEC1, 0x0637}, {0xFEC5, 0x0638}, {0xFEC9, 0x0639},
    {0xFECD, 0x063A}, {0xFED1, 0x0641}, {0xFED5, 0x0642}, {0xFED9, 0x0643}, {0xFEDD, 0x0644},
    {0xFEE1, 0x0645}, {0xFEE5, 0x0646}, {0xFEE9, 0x0647}, {0xFEED, 0x0648}, {0xFEEF, 0x0649},
    {0xFEF1, 0x064A}, {0xFB66, 0x0679}, {0xFB56, 0x067E}, {0xFB7A, 0x0686}, {0xFB88, 0x0688},
    {0xFB8C, 0x0691}, {0xFB8A, 0x0698}, {0xFB8E, 0x06A9}, {0xFB92, 0x06AF}, {0xFB9E, 0x06BA},
    {0xFBAA, 0x06BE}, {0xFBA4, 0x06C0}, {0xFBA6, 0x06C1}, {0x06C2, 0x06C2}, {0x06C3, 0x06C3},
    {0xFBFC, 0x06CC}, {0xFBAE, 0x06D2}, {0xFBB0, 0x06D3},
};

}  // namespace

uint32_t PdfBuiltinGlyphList::toggleArabicForm(uint32_t value) {
  // Picks the column to search: 0x0628 is found among the letters and gives 0xFE8F, which lies
  // above 0x7000 and converts back.
  int col = value > 0x7000 ? 0 : 1;
  for (const auto& p : kArabicPairs) {
    if (p[col] == value) return p[1 - col];
  }
  return value;
}

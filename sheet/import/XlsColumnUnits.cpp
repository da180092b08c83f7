#include "sheet/import/XlsColumnUnits.h"

#include <algorithm>
#include <cmath>

#include "font/KrFontContext.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"

namespace {
constexpr double kMaxCharacters = 255;
// Digits are measured this many times larger than the font's size, so the
// advance keeps its fraction of a twip.
constexpr int32_t kMeasureScale = 16;
}  // namespace

XlsColumnUnits::XlsColumnUnits(const xlsBook* book, bool fontFromFile) {
  const xlsFont* font = book != nullptr && fontFromFile ? book->getDefaultFont() : nullptr;
  if (font == nullptr || font->height <= 0 || font->height > 8192) return;
  KrFontContext context;
  if (font->faceName.length() > 0)
    context.setFaceName(reinterpret_cast<const uint16_t*>(font->faceName.unicode()), font->faceName.length());
  context.setFont(font->height * kMeasureScale, font->bold ? 1 : 0, 0, 0, font->italic ? 1 : 0, -1, 0, 0);
  int32_t widest = 0;
  for (uint32_t c = '0'; c <= '9'; ++c) widest = std::max(widest, context.charWidth(c));
  // A font engine that answers nothing, or nonsense, leaves the common digit.
  const double digit = static_cast<double>(widest) / kMeasureScale;
  if (digit >= font->height / 8.0 && digit <= font->height * 2.0) digitTwips_ = digit;
}

int32_t XlsColumnUnits::paddingTwips() const {
  const int32_t digitPixels = std::max(1, static_cast<int32_t>(std::lround(digitTwips_ / 15)));
  return (2 * ((digitPixels + 3) / 4) + 1) * 15;
}

int32_t XlsColumnUnits::charsToTwips(double characters) const {
  if (!(characters > 0)) return 0;
  // Whole pixels at 96 dpi, as the cells are drawn.
  return static_cast<int32_t>(std::min(characters, kMaxCharacters) * digitTwips_ / 15 + 0.5) * 15;
}

int32_t XlsColumnUnits::unitsToTwips(int32_t units) const {
  if (units <= 0) return 0;
  return charsToTwips(units / 256.0);
}

int32_t XlsColumnUnits::digitsToTwips(double characters) const {
  if (!(characters > 0)) return 0;
  return charsToTwips(characters) + paddingTwips();
}

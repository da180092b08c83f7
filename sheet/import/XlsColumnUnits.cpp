#include "sheet/import/XlsColumnUnits.h"

#include <algorithm>
#include <cmath>
#include <string>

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
  if (!(digit >= font->height / 8.0 && digit <= font->height * 2.0)) return;
  digitTwips_ = digit;
  if (takesWholeDigits(reinterpret_cast<const uint16_t*>(font->faceName.unicode()), font->faceName.length())) {
    // The "0" in twips at 96 dpi as pixels at 100 dpi, rounded.
    const double zero = static_cast<double>(context.charWidth('0')) / kMeasureScale;
    wholeDigit_ = std::max(1, static_cast<int32_t>(std::lround(zero * 10000.0 * 100.0 / 14400000.0)));
  }
}

bool XlsColumnUnits::takesWholeDigits(const uint16_t* name, int32_t length) {
  if (name == nullptr || length <= 0) return false;
  std::u16string face(reinterpret_cast<const char16_t*>(name), static_cast<size_t>(length));
  // The two families whose advances came nearer their files.
  static const char16_t* const kOwnAdvance[] = {u"DengXian", u"\u7B49\u7EBF", u"PMingLiU", u"\u65B0\u7D30\u660E\u9AD4",
                                                u"MingLiU", u"\u7D30\u660E\u9AD4"};
  for (const char16_t* f : kOwnAdvance)
    if (face == f) return false;
  static const char16_t* const kLatinNames[] = {u"Gulim", u"GulimChe", u"Dotum", u"DotumChe", u"Batang",
                                                u"BatangChe", u"Gungsuh", u"Malgun Gothic", u"MS Gothic",
                                                u"MS PGothic", u"MS UI Gothic", u"MS Mincho", u"MS PMincho",
                                                u"Meiryo", u"Meiryo UI", u"Yu Gothic", u"Yu Mincho", u"SimSun",
                                                u"NSimSun", u"SimHei", u"Microsoft YaHei", u"KaiTi", u"FangSong"};
  for (const char16_t* f : kLatinNames)
    if (face == f) return true;
  // A name written in the families' own scripts: Hangul, kana, ideographs
  // or full-width forms.
  for (char16_t c : face)
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
        (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF))
      return true;
  return false;
}

int32_t XlsColumnUnits::paddingTwips() const {
  const int32_t digitPixels = std::max(1, static_cast<int32_t>(std::lround(digitTwips_ / 15)));
  return (2 * ((digitPixels + 3) / 4) + 1) * 15;
}

int32_t XlsColumnUnits::charsToTwips(double characters) const {
  if (!(characters > 0)) return 0;
  if (wholeDigit_ > 0) {
    const double d = wholeDigit_;
    return static_cast<int32_t>((256.0 * std::min(characters, kMaxCharacters) + std::trunc(128.0 / d)) / 256.0 * d) * 15;
  }
  // Whole pixels at 96 dpi, as the cells are drawn.
  return static_cast<int32_t>(std::min(characters, kMaxCharacters) * digitTwips_ / 15 + 0.5) * 15;
}

int32_t XlsColumnUnits::unitsToTwips(int32_t units) const {
  if (units <= 0) return 0;
  // Whole-pixel digits: the units' share of them at 96 dpi, in twips.
  if (wholeDigit_ > 0) return static_cast<int32_t>(std::min<double>(units, kMaxCharacters * 256) * wholeDigit_ * 15 / 256 + 0.5);
  return charsToTwips(units / 256.0);
}

int32_t XlsColumnUnits::digitsToTwips(double characters) const {
  if (!(characters > 0)) return 0;
  return charsToTwips(characters) + paddingTwips();
}

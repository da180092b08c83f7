// xlsExactAdvances: where the glyphs of a cell's text stand on a printed
// page. The painter's font is a whole number of pixels at the page's
// resolution, and the font engine cuts each advance down to a whole pixel:
// at a page's scale a line came out 5 to 7 % narrower than its font sets
// it, more numbers fitted their columns and word spaces vanished. Here each
// character's advance is taken in twips at the font's own height, and a
// glyph stands at the rounded pixel of the sum of the advances before it
// at the page's exact scale, so a line is as long as the font makes it.
#pragma once

#include <cstdint>
#include <vector>

#include "font/KrFontContext.h"

class xlsExactAdvances {
 public:
  // Measures as `font` (its face and style), `twips` high, for a page at
  // `dpi` and `zoom` (10000 = 100 %).
  void bind(const KrFontContext& font, int32_t twips, int32_t dpi, int32_t zoom);
  bool bound() const { return m_bound; }
  // Forgets the sums of the text measured last: the next width measures
  // the text it is given.
  void reset();
  // The pixel width of units [start, start + count) of a text: the rounded
  // sum of the advances up to its end less the one up to its start, so
  // glyph positions summed from single characters fall where the whole
  // line's sums put them.
  int32_t width(const uint16_t* units, int32_t start, int32_t count);

 private:
  int32_t pixelAt(const uint16_t* units, int32_t end);
  KrFontContext m_twips;
  bool m_bound = false;
  double m_pxPerTwip = 1.0 / 15.0;
  const uint16_t* m_units = nullptr;
  int32_t m_base = 0;
  std::vector<int64_t> m_sums;  // m_sums[i]: the twips from unit m_base to unit m_base + i
};

#include "sheet/paint/xlsExactAdvances.h"

#include <algorithm>
#include <cmath>

#include "common/KrSurrogates.h"

void xlsExactAdvances::bind(const KrFontContext& font, int32_t twips, int32_t dpi, int32_t zoom) {
  m_twips = font;
  m_twips.selection = KrFontContext::Selection();
  m_twips.setListener(nullptr);
  // Logical units are twips at the page's dpi and zoom: the reference
  // widths come at the font's own height, the others from the glyphs drawn
  // at the page's size.
  m_twips.setDeviceScale(2, std::max(1, zoom), std::max(1, dpi), std::max(1, dpi));
  m_twips.setSize(std::max(1, twips), m_twips.sizeUnit);
  m_pxPerTwip = static_cast<double>(std::max(1, dpi)) * std::max(1, zoom) / (1440.0 * 10000.0);
  m_bound = true;
  reset();
}

void xlsExactAdvances::reset() {
  m_units = nullptr;
  m_sums.clear();
}

int32_t xlsExactAdvances::pixelAt(const uint16_t* units, int32_t end) {
  while (static_cast<int32_t>(m_sums.size()) <= end - m_base) {
    const int32_t i = m_base + static_cast<int32_t>(m_sums.size()) - 1;
    // A surrogate pair's character counts at its second unit (the first
    // alone would be a box): a range holds it once it holds both.
    const uint32_t c = units[i];
    int32_t w = 0;
    if (KrIsLowSurrogate(c) && i > m_base && KrIsHighSurrogate(units[i - 1])) {
      w = m_twips.charWidth(KrCombineSurrogates(units[i - 1], c));
    } else if (!KrIsHighSurrogate(c) || (i + 1 < end && !KrIsLowSurrogate(units[i + 1]))) {
      w = m_twips.charWidth(c);
    }
    m_sums.push_back(m_sums.back() + std::max(0, w));
  }
  return static_cast<int32_t>(
      std::lround(static_cast<double>(m_sums[static_cast<size_t>(end - m_base)]) * m_pxPerTwip));
}

int32_t xlsExactAdvances::width(const uint16_t* units, int32_t start, int32_t count) {
  if (units == nullptr || count <= 0 || start < 0) return 0;
  // The sums run from the first unit measured (a rich run's start).
  if (units != m_units || start < m_base) {
    m_units = units;
    m_base = start;
    m_sums.assign(1, 0);
  }
  return pixelAt(units, start + count) - pixelAt(units, start);
}

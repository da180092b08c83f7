/*
 * Runs are clipped to a byte plane, then either set to 255 or accumulated onto the coverage
 * already there; the colour arguments play no part.
 */
#include "graphics/raster/KrMaskWriter8.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

void KrMaskWriter8::blendHLine(int x1, int y, int x2, const agg::rgba8&, uint8_t, uint8_t*) {
  if (x1 > x2) std::swap(x1, x2);
  if (y < 0 || y >= m_nHeight || x2 < 0 || x1 >= m_nWidth) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, m_nWidth - 1);
  std::memset(m_pPlane + static_cast<ptrdiff_t>(y) * m_nWidth + x1, 255,
              static_cast<size_t>(x2 - x1 + 1));
}

void KrMaskWriter8::blendSolidHSpan(int x, int y, int len, const agg::rgba8&, uint8_t* covers) {
  if (y < 0 || y >= m_nHeight || len <= 0) return;
  if (x < 0) {
    // At x = -3 the length drops by 3 and `covers` moves on by 3, keeping covers and pixels
    // aligned.
    len += x;
    covers -= x;
    x = 0;
  }
  // A length of 0 or less after clipping simply skips the loop.
  len = std::min(len, m_nWidth - x);
  uint8_t* m = m_pPlane + static_cast<ptrdiff_t>(y) * m_nWidth + x;
  for (int i = 0; i < len; ++i) {
    uint32_t a = ((covers[i] + 1u) * 255u) >> 8;
    // Cover 127 gives a = 127; over an existing 128 the result is (32768 + 127 * 127) >> 8 = 191.
    if (a < 255) a = ((static_cast<uint32_t>(m[i]) << 8) + a * (255u - m[i])) >> 8;
    m[i] = static_cast<uint8_t>(a);
  }
}

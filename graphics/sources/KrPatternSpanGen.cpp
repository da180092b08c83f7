/*
 * Fills a span from an RGB565 pattern by wrapping the row and the first column into the view once,
 * then stepping along the row. At most one pattern width is converted; the remainder is copied
 * from the colours already written. Other depths and empty views return false with the colours
 * untouched.
 */
#include "graphics/sources/KrPatternSpanGen.h"

#include "graphics/sources/KrImageAccessor.h"

bool KrPatternSpanGen::generate(agg::rgba8* c, int x, int y, unsigned n) {
  const KrImageView& v = *m_pView;
  if (v.bitsPerPixel != 16 || v.pixels == nullptr || v.width < 1 || v.height < 1) return false;
  const int32_t row = KrImageAccessor::wrap(
      static_cast<int32_t>((static_cast<int64_t>(y) - m_nOriginY) % v.height), v.height);
  int32_t col = KrImageAccessor::wrap(
      static_cast<int32_t>((static_cast<int64_t>(x) - m_nOriginX) % v.width), v.width);
  const uint16_t* src = v.row16(row);
  const uint8_t* alpha = v.alphaPlane ? v.alphaRow(row) : nullptr;
  // One period is generated; the rest of a longer span repeats it.
  const unsigned period = n > static_cast<unsigned>(v.width) ? static_cast<unsigned>(v.width) : n;
  for (unsigned i = 0; i < period; ++i) {
    const uint32_t p = src[col];
    c[i].r = static_cast<uint8_t>((p >> 8) & 0xF8);
    c[i].g = static_cast<uint8_t>(((p >> 5) & 0x3F) << 2);
    c[i].b = static_cast<uint8_t>((p << 3) & 0xFF);
    if (alpha != nullptr) {
      const uint32_t a = alpha[col];
      c[i].a = (a == 0 || m_nAlpha == 0) ? 0 : static_cast<uint8_t>(m_nAlpha * a / 255);
    } else if (v.keyMode != 0 && v.keyValue >= 0 && p == static_cast<uint32_t>(v.keyValue)) {
      c[i].a = 0;
    } else {
      c[i].a = m_nAlpha;
    }
    if (++col == v.width) col = 0;
  }
  // Going upwards lets later periods copy earlier copies: with width 8, c[16] takes c[8], which
  // took c[0].
  for (unsigned i = period; i < n; ++i) c[i] = c[i - period];
  return true;
}

// KrPenPatternSource: the pattern source of image-pen lines for AGG's
// line_image_pattern. A pixel of the pen's RGB565 view becomes red, green,
// blue without widening of the low bits; the first and last rows are
// transparent so that the line's edges fade out, the others take the alpha
// view's plane (or 255).
#pragma once

#include <agg_color_rgba.h>

#include <cstddef>
#include <cstdint>

#include "graphics/raster/KrImageView.h"

class KrPenPatternSource {
 public:
  KrPenPatternSource(const KrImageView* alphaView, const KrImageView* colourView)
      : m_pAlpha(alphaView), m_pColour(colourView) {}

  double width() const { return m_pColour->width; }
  double height() const { return m_pColour->height; }

  agg::rgba8 pixel(int x, int y) const {
    const KrImageView& v = *m_pColour;
    const uint16_t p = v.row16(y)[x];
    uint8_t a = 255;
    if (y == 0 || y == v.height - 1) {
      a = 0;
    } else if (m_pAlpha != nullptr && m_pAlpha->alphaPlane != nullptr) {
      a = m_pAlpha->alphaPlane[static_cast<ptrdiff_t>(y) * m_pAlpha->alphaStride + x];
    }
    return agg::rgba8(static_cast<uint8_t>((p >> 8) & 0xF8), static_cast<uint8_t>((p >> 3) & 0xFC),
                      static_cast<uint8_t>((p << 3) & 0xF8), a);
  }

 private:
  const KrImageView* m_pAlpha;   // borrowed: only its alpha plane is read
  const KrImageView* m_pColour;  // borrowed
};

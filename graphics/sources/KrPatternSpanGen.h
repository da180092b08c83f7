// KrPatternSpanGen: an RGB565 pattern repeated in x and y from the pattern
// origin (pattern brushes and pattern pens). Colour key or alpha plane as
// the image generators; alpha = global alpha (scaled by the plane's byte).
#pragma once

#include <agg_color_rgba.h>

#include <cstdint>

#include "graphics/raster/KrImageView.h"

class KrPatternSpanGen {
 public:
  KrPatternSpanGen(const KrImageView* view, int32_t originX, int32_t originY, uint8_t alpha)
      : m_pView(view), m_nOriginX(originX), m_nOriginY(originY), m_nAlpha(alpha) {}
  bool generate(agg::rgba8* colours, int x, int y, unsigned n);

 private:
  const KrImageView* m_pView;  // borrowed
  int32_t m_nOriginX;
  int32_t m_nOriginY;
  uint8_t m_nAlpha;
};

// KrMaskWriter8: the renderer that draws clip-region shapes into an 8-bit
// coverage plane (stride = width) through the fill pipeline's render loops.
// Spans with their own coverages blend into the plane; a run sharing one
// coverage writes 255 over its length. Runs are clipped to the plane.
#pragma once

#include <agg_color_rgba.h>

#include <cstdint>

class KrMaskWriter8 {
 public:
  KrMaskWriter8(uint8_t* plane, int32_t width, int32_t height)
      : m_pPlane(plane), m_nWidth(width), m_nHeight(height) {}

  bool hasMask() const { return false; }
  void blendHLine(int x1, int y, int x2, const agg::rgba8& c, uint8_t cover, uint8_t* maskBuffer);
  void blendSolidHSpan(int x, int y, int len, const agg::rgba8& c, uint8_t* covers);

 private:
  uint8_t* m_pPlane;  // borrowed
  int32_t m_nWidth;
  int32_t m_nHeight;
};

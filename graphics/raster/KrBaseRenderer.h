// KrBaseRenderer: clips every run to the inclusive clip box (rows outside it
// dropped, runs cut at x1 and x2, covers and colours advanced with the cut)
// and applies the optional 8-bit coverage mask (the clip region) before
// handing the run to the pixel writer. The clip box never reaches outside
// the surface, so no run can write outside the target.
#pragma once

#include <cstdint>

#include "graphics/raster/KrPixelWriter565.h"

class KrBaseRenderer {
 public:
  using color_type = agg::rgba8;

  // Widest target the raster back end draws into: the scan converter's
  // edges and the packed scanline's 16-bit spans stay exact below it.
  static constexpr int32_t kMaxTargetWidth = 16383;

  // True when the view can be drawn into: 16-bit pixels, 1..16,383 pixels
  // wide, at least one row.
  static bool acceptsSurface(const KrImageView& view);

  KrBaseRenderer() = default;
  // Clip box = the whole surface, no mask. False (and detached) when the
  // writer's surface is not accepted.
  bool attach(KrPixelWriter565* writer);
  void detach();
  KrPixelWriter565* writer() const { return m_pWriter; }

  // Inclusive box, intersected with the surface; an empty intersection
  // leaves a box that admits nothing.
  void setClipBox(int x1, int y1, int x2, int y2);
  void resetClipping() { setClipBox(0, 0, width() - 1, height() - 1); }
  int xmin() const { return m_nX1; }
  int ymin() const { return m_nY1; }
  int xmax() const { return m_nX2; }
  int ymax() const { return m_nY2; }
  int width() const { return m_pWriter ? m_pWriter->width() : 0; }
  int height() const { return m_pWriter ? m_pWriter->height() : 0; }

  // Coverage mask of width x height bytes (the surface size), borrowed;
  // null removes it. False when the size does not match the surface.
  bool setMask(const uint8_t* mask, int32_t width, int32_t height);
  const uint8_t* mask() const { return m_pMask; }
  bool hasMask() const { return m_pMask != nullptr; }

  // x1 and x2 in either order. With a mask the run becomes a span whose
  // covers are written into maskBuffer (or a stack buffer when it is null).
  void blendHLine(int x1, int y, int x2, const color_type& c, uint8_t cover, uint8_t* maskBuffer);
  // Covers are multiplied by the mask in place.
  void blendSolidHSpan(int x, int y, int len, const color_type& c, uint8_t* covers);
  // With a mask and covers: covers multiplied in place when coversValid,
  // else covers is the caller's mask buffer and receives the masked single
  // cover. Without a mask, covers are used only when coversValid.
  void blendColorHSpan(int x, int y, int len, const color_type* colors, uint8_t* covers,
                       uint8_t cover, bool coversValid);
  void blendColorVSpan(int x, int y, int len, const color_type* colors, const uint8_t* covers,
                       uint8_t cover);

 private:
  uint8_t maskAt(int x, int y) const {
    return m_pMask[static_cast<ptrdiff_t>(y) * m_nMaskWidth + x];
  }

  KrPixelWriter565* m_pWriter = nullptr;  // borrowed
  int m_nX1 = 0;
  int m_nY1 = 0;
  int m_nX2 = -1;
  int m_nY2 = -1;
  const uint8_t* m_pMask = nullptr;  // borrowed from the clip region
  int32_t m_nMaskWidth = 0;
};

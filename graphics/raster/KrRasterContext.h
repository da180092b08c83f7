// KrRasterContext: the painter's raster back end, one per painter: the pixel
// view of the attached target, the pixel writer, the base renderer, the scan
// converter, and the painter fields that the fill, pen and glyph drivers read
// and the painter keeps current (constant alpha, mix mode, raster operation,
// fill mode, coverage-map mode, draft quality, flags, updated area).
//
// Attaching refuses targets the back end cannot draw into: no pixels, not 16
// bits per pixel, or wider than KrBaseRenderer::kMaxTargetWidth.
#pragma once

#include <cstdint>

#include "graphics/raster/KrBaseRenderer.h"
#include "graphics/raster/KrCellRasterizer.h"
#include "graphics/raster/KrImageView.h"
#include "graphics/raster/KrPixelWriter565.h"

class KrDib;

class KrRasterContext {
 public:
  // Painter flags read here.
  static constexpr uint16_t kFlagAlphaMode = 0x0001;
  static constexpr uint16_t kFlagLayer = 0x0002;
  static constexpr uint16_t kFlagAntiAliasOff = 0x0004;
  static constexpr uint16_t kFlagAlphaKeep = 0x0008;
  static constexpr uint16_t kFlagMergeBounds = 0x0100;
  static constexpr uint16_t kFlagBoundsOnly = 0x0200;

  KrRasterContext();
  KrRasterContext(const KrRasterContext&) = delete;
  KrRasterContext& operator=(const KrRasterContext&) = delete;

  // View over the target's pixels (16 bits, its own stride), a fresh writer
  // and base renderer (whole-target clip box, no mask), the scan converter's
  // clip box (0, 0, width, height) and an empty updated area. False, and
  // detached, for a target that is refused.
  bool attach(KrDib* target);
  void detach();
  bool attached() const { return m_bAttached; }
  KrDib* target() const { return m_pTarget; }
  int32_t width() const { return m_view.width; }
  int32_t height() const { return m_view.height; }

  // Before a fill: fill rule, raster operation or mix mode and coverage mode,
  // aliased flag (anti-aliasing off).
  void prepareWriter(bool ropPath, const KrImageView* source);
  // After a fill: bounds merged (flag 0x0100), writer back to SRCCOPY and
  // mix mode 13, scan converter reset.
  void resetShapeState(bool ropPath);
  // Grows the updated area by the scan converter's float bounds.
  void mergeBounds();
  void resetUpdatedArea();
  // False and a zero rectangle when nothing was drawn since the reset.
  bool updatedArea(float out[4]) const;

  KrImageView m_view;
  KrPixelWriter565 m_writer;
  KrBaseRenderer m_renderer;
  KrCellRasterizer m_rasterizer;

  uint8_t m_nConstantAlpha = 255;
  int32_t m_nMixMode = KrPixelWriter565::kMixCopy;
  uint8_t m_nPolygonFillMode = 0;  // 0 even-odd, 1 non-zero winding
  uint32_t m_nRasterOp = KrPixelWriter565::kSrcCopy;
  uint8_t m_nCoverageMapMode = KrCellRasterizer::kCoverageSquare;
  uint8_t m_bDraftQuality = 0;
  uint16_t m_nFlags = 0;
  float m_updated[4];  // min x, min y, max x, max y

 private:
  KrDib* m_pTarget = nullptr;  // borrowed
  bool m_bAttached = false;
};

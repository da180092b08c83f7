// Where display items draw: the canvas, the zoom (numerator / denominator,
// page pixels to view pixels), the view origin in zoomed pixels, the visible
// window in view pixels and an optional background colour (0xRRGGBB).
#pragma once

#include <cstdint>

#include "skia/SkiaCanvas.h"

struct PdfRenderContext {
  krskia::SkiaCanvas* canvas = nullptr;  // borrowed
  int32_t zoomNum = 1, zoomDen = 1;
  int32_t originX = 0, originY = 0;
  krskia::SkiaIRect window;
  bool hasBackground = false;
  uint32_t background = 0xFFFFFF;
  double zoom() const { return zoomDen > 0 ? double(zoomNum) / zoomDen : 1.0; }
};

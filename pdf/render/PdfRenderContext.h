// Where display items draw: the canvas, the zoom (numerator / denominator,
// page pixels to view pixels), the view origin in zoomed pixels, the visible
// window in view pixels, an optional clip, an optional background colour
// (0xRRGGBB) with the default ink, and the generation: a key of zoom and
// origin that tells items to recompute their device bounds.
#pragma once

#include <cstdint>

#include "skia/SkiaCanvas.h"

struct SkiaClipRecord;

struct PdfRenderContext {
  krskia::SkiaCanvas* canvas = nullptr;  // borrowed
  krskia::SkiaBitmap* bitmap = nullptr;  // borrowed, may be null
  int32_t zoomNum = 1, zoomDen = 1;
  int32_t originX = 0, originY = 0;
  uint32_t generation = 0;
  krskia::SkiaIRect window;
  int32_t clip[4] = {0, 0, 0, 0};  // x, y, w, h; all zero: none
  bool hasBackground = false;
  uint32_t background = 0xFFFFFF;
  uint32_t ink = 0xFF000000u;
  bool inSoftMask = false;  // drawing off screen for a soft mask: masks are not applied again
  bool inBlend = false;     // drawing off screen for a blend mode: items draw as normal
  bool noGlyphBitmaps = false;  // small glyphs drawn as outlines too (no glyph bitmaps)
  // The clip paths that a run of items shares, made once on `sharedClipCanvas`
  // by the loop drawing them (PdfSharedClipRun): those items leave them be.
  mutable const SkiaClipRecord* sharedClip = nullptr;
  mutable krskia::SkiaCanvas* sharedClipCanvas = nullptr;
  // True when `record`'s paths are already made on the canvas.
  bool clipMade(const SkiaClipRecord* record) const;
  double zoom() const { return zoomDen > 0 ? double(zoomNum) / zoomDen : 1.0; }

  // Stores everything and recomputes the generation: the CRC-32 of the
  // zoom numerator, zoom denominator, origin x and origin y, each as an
  // integer's low and second byte. `background` is 0xAARRGGBB, or -1 for
  // none; `clip` may be null.
  void setup(double numerator, double denominator, int32_t x, int32_t y,
             const krskia::SkiaIRect& visible, uint32_t backgroundArgb, uint32_t inkArgb,
             const int32_t* clipRect);
};

// The generation key of a zoom and an origin.
uint32_t PdfRenderGeneration(double numerator, double denominator, int32_t x, int32_t y);

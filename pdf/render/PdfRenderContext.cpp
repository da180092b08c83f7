/*
 * Fills a render context with the zoom, origin, window, colours and clip to draw with, and derives
 * a checksum key from the zoom and origin.
 */
#include "pdf/render/PdfRenderContext.h"

#include <zlib.h>

#include <cmath>

uint32_t PdfRenderGeneration(double numerator, double denominator, int32_t x, int32_t y) {
  const int32_t words[4] = {static_cast<int32_t>(numerator), static_cast<int32_t>(denominator), x,
                            y};
  uint8_t bytes[8];
  for (int k = 0; k < 4; ++k) {
    // Low byte first on any machine: 300 gives 44, 1 and -1 gives 255, 255.
    bytes[2 * k] = static_cast<uint8_t>(words[k] & 0xFF);
    bytes[2 * k + 1] = static_cast<uint8_t>((words[k] >> 8) & 0xFF);
  }
  return static_cast<uint32_t>(crc32(0L, bytes, sizeof bytes));
}

void PdfRenderContext::setup(double numerator, double denominator, int32_t x, int32_t y,
                             const krskia::SkiaIRect& visible, uint32_t backgroundArgb,
                             uint32_t inkArgb, const int32_t* clipRect) {
  // Kept as a fraction over 65536 so that any ratio of floats fits.
  const double z = denominator > 0 ? numerator / denominator : 1.0;
  // A ratio of 1.5 is stored as 98304, which zoom() divides back to 1.5.
  zoomNum = static_cast<int32_t>(std::lround(z * 65536.0));
  zoomDen = 65536;
  originX = x;
  originY = y;
  window = visible;
  // Opaque white is the same value as none, so it too leaves hasBackground false.
  hasBackground = backgroundArgb != 0xFFFFFFFFu;
  background = backgroundArgb & 0xFFFFFF;
  ink = inkArgb;
  for (int k = 0; k < 4; ++k) clip[k] = clipRect != nullptr ? clipRect[k] : 0;
  // Takes the caller's own ratio, not zoomNum and zoomDen, so a direct call with the same
  // arguments gives an equal key.
  generation = PdfRenderGeneration(numerator, denominator, x, y);
}

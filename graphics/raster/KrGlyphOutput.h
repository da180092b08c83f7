// KrGlyphOutput: blends glyph bitmaps from the font engine into the painter's
// RGB565 target (and its alpha plane in alpha mode), and paints the
// background cell of a text run. Both honour the clip rule of KrClipRects:
// once per set secondary rectangle (B, then A), else once in the clip
// rectangle, else in the whole target; nothing is ever written outside the
// target.
//
// Glyph alpha of a pixel with coverage c at constant alpha a is
// floor(c x a / 255), blended through blendPixel: a different rule from the
// fill pipeline's colour alpha x (coverage + 1) >> 8, kept apart on purpose.
#pragma once

#include <cstdint>

#include "graphics/geometry/KrClipRects.h"
#include "graphics/raster/KrGlyphBitmap.h"

class KrRasterContext;

class KrGlyphOutput {
 public:
  // The glyph with its pen position at (x, y). colour is a COLORREF; when
  // rgb565 is given its value is used instead. A positive bottom inset
  // raises the bottom of a clip rectangle in force.
  static void drawGlyph(KrRasterContext& ctx, const KrClipRects& clips, int32_t x, int32_t y,
                        int32_t bottomInset, const KrGlyphBitmap* glyph, uint32_t colour,
                        const uint16_t* rgb565);
  // clip: the rectangle to clip to, or null for the whole target.
  static void drawGlyphClipped(KrRasterContext& ctx, const KrClipRects::Rect* clip, int32_t x,
                               int32_t y, int32_t bottomInset, const KrGlyphBitmap* glyph,
                               uint32_t colour, const uint16_t* rgb565);

  // Paints x..x + advance, y..y + height in the cell colour (COLORREF).
  static void fillTextCell(KrRasterContext& ctx, const KrClipRects& clips, int32_t x, int32_t y,
                           const KrGlyphBitmap* cell, uint32_t textColour, uint32_t cellColour,
                           int32_t advance, int32_t height);
  static void fillTextCellClipped(KrRasterContext& ctx, const KrClipRects::Rect* clip, int32_t x,
                                  int32_t y, const KrGlyphBitmap* cell, uint32_t textColour,
                                  uint32_t cellColour, int32_t advance, int32_t height);

  // The single-pixel blend: channels widened (a channel at its maximum
  // becomes 255), then weights 255 - alpha and alpha, divided by 256.
  static uint16_t blendPixel(uint16_t pixel, uint32_t red, uint32_t green, uint32_t blue,
                             uint32_t alpha);
};

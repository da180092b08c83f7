// The blend modes of PDF pages (1 Multiply ... 11 Exclusion separable, 12
// Hue, 13 Saturation, 14 Color, 15 Luminosity), laid from an off-screen
// ARGB_8888 layer (premultiplied) onto an opaque page bitmap.
#pragma once

#include <cstdint>

namespace krskia {
class SkiaBitmap;
}

// One source colour (unpremultiplied, 0..255 channels) blended with one
// backdrop colour: the blend result B(cb, cs) per channel.
void PdfBlendPixel(int32_t mode, const uint8_t backdrop[3], const uint8_t source[3], uint8_t out[3]);

// Lays `layer` at (x, y) of `target` (RGB_565 or ARGB_8888) with `mode`:
// each target pixel becomes (1 - as) cb + as B(cb, cs). False when the
// target's format is not one of those.
bool PdfBlendLayer(krskia::SkiaBitmap* target, const krskia::SkiaBitmap& layer, int32_t x, int32_t y,
                   int32_t mode);

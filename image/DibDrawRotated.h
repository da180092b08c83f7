// Drawing a 16-bit picture turned by a free angle about a centre point into
// a 16-bit surface (nearest source pixel, no filtering), and the square that
// holds a rectangle at every angle. The floating image of a drag uses both:
// the square is what a turned picture may touch, the draw puts it there.
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "common/geometry/KrRect.h"

// The square of side d = round(sqrt(w^2 + h^2)) centred on the rectangle
// (x, y, w, h): left = x + w / 2 - d / 2, top likewise, right = left + d,
// bottom = top + d (plain edges, integer halves toward zero). The sum of
// squares is 64-bit and the edges saturate to the 32-bit range.
void RotatedBoundsSquare(KrRect* out, int32_t x, int32_t y, int32_t width, int32_t height);

// Draws `source` turned by `angle` degrees (clockwise on the screen) so that
// the centre of its turned box lands on (centreX, centreY) of `target`.
// With `halfBlend` each pixel becomes the even mix of target and source
// (the low bit of each field dropped) and the mask is not read; otherwise a
// mask (8-bit, the source's size) gives each pixel's opacity. Positions of
// the box that no source pixel maps to keep the target as it was. Both
// pictures must be 16-bit; anything else, or a null picture, draws nothing.
void DibDrawRotated(KrBitmapInfoHeader* target, int32_t centreX, int32_t centreY,
                    const KrBitmapInfoHeader* source, int32_t angle,
                    const KrBitmapInfoHeader* mask, uint8_t halfBlend);

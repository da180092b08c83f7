// Pixel operations on 16-bit (RGB565) engine images that the tile grid
// needs and the image class does not offer: copying and stretching a source
// rectangle onto a target, turning an image in place by a right angle, the
// total byte size, and a rectangle fill. Rectangles here are half-open
// (right and bottom exclusive). Every operation clips to both images and
// answers false, writing nothing, for images that are empty or not 16 bits
// per pixel.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class KrDib;

// Header, masks and pixels of the image; 0 for an empty image.
int32_t ViewerDibByteSize(const KrDib* image);
// Copies `src` (source pixels) so that its top-left lands at (x, y).
bool ViewerDibDrawTo(KrDib* target, int32_t x, int32_t y, const KrDib* source, const KrRect& src);
// Stretches `src` onto `dst` (nearest pixel); the parts of `dst` outside the
// target (and outside `clip` when given, target pixels) are cut together
// with the matching source pixels.
bool ViewerDibDrawScaled(KrDib* target, const KrRect& dst, const KrDib* source, const KrRect& src,
                         const KrRect* clip = nullptr);
// Turns the image clockwise by 90, 180 or 270 degrees (other multiples of 90
// are reduced; 0 does nothing and answers true). Width and height exchange
// for 90 and 270; the pixel block is reused, so the image keeps its memory.
// `scratch`, when it has at least as many pixel bytes, holds the copy of the
// pixels; otherwise a temporary block is taken from the engine heap (false,
// the image unchanged, when that fails).
bool ViewerDibRotate(KrDib* image, int32_t degrees, KrDib* scratch);
// Fills the rectangle (clipped) with the COLORREF 0x00BBGGRR.
bool ViewerDibFillRect(KrDib* image, const KrRect& rect, uint32_t color);

// Packed-DIB allocators, fills and pixel conversions the operations of this
// folder build on.
#pragma once

#include <cstdint>

#include "common/KrBitmapInfoHeader.h"

// A new packed DIB (engine heap; DibAllocHost: host heap, flag 8); palette
// and pixels not initialised, the 16-bit colour masks zeroed. Null for a
// zero size or a block beyond 31 bits. Bit count 0 means 16.
KrBitmapInfoHeader* DibAlloc(int32_t width, int32_t height, int32_t bitCount);
KrBitmapInfoHeader* DibAllocHost(int32_t width, int32_t height, int32_t bitCount);
// An 8-bit level plane (biClrImportant 1), every byte 255 (fill not 0) or 0.
KrBitmapInfoHeader* DibAllocLevelPlane(int32_t width, int32_t height, int32_t fill);
// The rectangle [left, right) x [top, bottom) as a new block of the same bit
// count and palette; null when it does not lie inside the DIB.
KrBitmapInfoHeader* DibCrop(const KrBitmapInfoHeader* dib, int32_t left, int32_t top,
                            int32_t right, int32_t bottom);
// Makes the DIB its own top-left width x height part without reallocating.
void DibShrinkInPlace(KrBitmapInfoHeader* dib, int32_t width, int32_t height);
// tableBytes / 2 RGB565 values from 4-byte palette entries (blue, green, red).
void PaletteTo565(uint16_t* table, const uint8_t* palette, int32_t tableBytes);

// Clipped rectangle fills: 8 to 15 bits set bytes to index (alpha for the
// blend), 16 bits and more set RGB565 pixels; the blend mixes at alpha.
void DibFillRect(KrBitmapInfoHeader* dib, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t color, int32_t index);
void DibFillRectBlend(KrBitmapInfoHeader* dib, int32_t x, int32_t y, int32_t width,
                      int32_t height, uint32_t color, int32_t alpha);

// Single pixels: 3 bytes (red-first or blue-first) <-> RGB565.
void Rgb888ToRgb565(uint16_t* dst, const uint8_t* src);
void Bgr888ToRgb565(uint16_t* dst, const uint8_t* src);
void Rgb565ToBgr888(uint8_t* dst, uint16_t src);
void Rgb565ToRgb888(uint8_t* dst, uint16_t src);
// Blends colour into the pixel at opacity a (0-255).
void Rgb565Blend(uint16_t* pixel, uint16_t color, int32_t a);

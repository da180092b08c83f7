// Packed-DIB allocators, level planes, crops and in-place shrinking.
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"

// A new packed DIB (engine heap / host heap with flag 8), or null. Bit count
// 0 means 16; the 16-bit colour masks are zeroed, palette and pixels are not
// initialised. Sizes are computed in 64 bits and refused above 31 bits.
KrBitmapInfoHeader* DibAlloc(int32_t width, int32_t height, int32_t bitCount);
KrBitmapInfoHeader* DibAllocHost(int32_t width, int32_t height, int32_t bitCount);
// A new 8-bit level plane (flag 1), every pixel 255 (fill set) or 0.
KrBitmapInfoHeader* DibAllocLevelPlane(int32_t width, int32_t height, int32_t fill);
KrBitmapInfoHeader* DibAllocLevelPlaneHost(int32_t width, int32_t height, int32_t fill);
// The rectangle [left, right) x [top, bottom) of dib (clipped to it) in a new
// packed DIB with the same bit count and palette; null when nothing is left.
KrBitmapInfoHeader* DibCrop(const KrBitmapInfoHeader* dib, int32_t left, int32_t top,
                            int32_t right, int32_t bottom);
// Makes dib its own top-left width x height part without reallocating.
void DibShrinkInPlace(KrBitmapInfoHeader* dib, int32_t width, int32_t height);
// Copies count bytes of a bit row starting `shift` bits into source[0]; the
// byte after the last source byte counts as 0.
void DibShiftRowCopy(uint8_t* destination, const uint8_t* source, int32_t count, int32_t shift);
// tableBytes / 2 RGB565 values from 4-byte (blue, green, red, reserved) entries.
void PaletteTo565(uint16_t* table, const uint8_t* palette, int32_t tableBytes);
// A 40-byte header for raw top-down rows without a palette: the size, one
// plane, the bit count and biSizeImage = height x byte-packed stride.
KrBitmapInfoHeader DibHeaderForRows(int32_t width, int32_t height, int32_t bitCount);
// Palette entries of a packed DIB (0 above 8 bits).
int32_t DibPaletteEntries(const KrBitmapInfoHeader* dib);

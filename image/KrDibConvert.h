// Conversion of palette and RGB565 pictures to 24- and 32-bit pixels for the
// host and the encoders. The order flag picks the byte order:
//   Dib565To24, DibPaletteTo24: set blue-green-red, clear red-green-blue
//   Dib565To32:                 set blue-green-red-A, clear red-green-blue-A
//   DibPaletteTo32:             set red-green-blue-A, clear blue-green-red-A
// A is the mask byte when a mask is given, else 255. Each row goes to the
// row of the same index of a destination of the source's size.
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"

// With a mask the 16-bit pixels are composited over what the destination
// holds. 1, or 0 for a null or mismatched argument.
int32_t Dib565To24(const KrBitmapInfoHeader* src, const KrBitmapInfoHeader* mask,
                   KrBitmapInfoHeader* dst, int32_t orderFlag);
int32_t DibPaletteTo24(const KrBitmapInfoHeader* src, KrBitmapInfoHeader* dst, int32_t orderFlag);
// With a mask a fully transparent pixel is four zero bytes.
int32_t Dib565To32(const KrBitmapInfoHeader* src, const KrBitmapInfoHeader* mask,
                   KrBitmapInfoHeader* dst, int32_t orderFlag);
int32_t DibPaletteTo32(const KrBitmapInfoHeader* src, const KrBitmapInfoHeader* mask,
                       KrBitmapInfoHeader* dst, int32_t orderFlag);

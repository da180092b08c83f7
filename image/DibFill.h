// Rectangle fills of packed DIBs and the pixel-budget fit of picture sizes.
// (DibFill16, the whole-image fill, is declared with KrDib.)
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"

struct KrSize32 {
  int32_t width;
  int32_t height;
};

// Clipped rectangle: 8-15 bits set bytes to index, 16 bits and more set the
// 565 form of colour. Nothing below 8 bits.
void DibFillRect(KrBitmapInfoHeader* dib, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t color, uint8_t index);
// The same at an opacity: 8-15 bits set bytes to alpha (masks); deeper
// images blend the colour at alpha.
void DibFillRectBlend(KrBitmapInfoHeader* dib, int32_t x, int32_t y, int32_t width,
                      int32_t height, uint32_t color, uint8_t alpha);
// (maxWidth, maxWidth x height / width) when width x height exceeds
// maxWidth x maxHeight, else (width, height). Products in 64 bits.
KrSize32* FitSizeKeepAspect(KrSize32* out, int32_t width, int32_t height, int32_t maxWidth,
                            int32_t maxHeight);

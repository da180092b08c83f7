// The pixel work of picture effects: stack blur of 8-bit planes and 16-bit
// pictures, a top-to-bottom fade of a mask, and a coloured shadow band along
// the inside of a picture's edges.
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "common/context/WorkerThread.h"

// Stack blur along columns [first, end) or rows [first, end); the radius is
// capped at 254. 1, or 0 for radius 0 or no memory. The 565 forms blur the
// mask's bytes along with the colours when a mask is given.
int32_t DibStackBlurColumns8(KrBitmapInfoHeader* plane, int32_t radius, int32_t first,
                             int32_t end);
int32_t DibStackBlurRows8(KrBitmapInfoHeader* plane, int32_t radius, int32_t first, int32_t end);
int32_t DibStackBlurColumns565(KrBitmapInfoHeader* dib, int32_t radius, int32_t first,
                               int32_t end, KrBitmapInfoHeader* mask);
int32_t DibStackBlurRows565(KrBitmapInfoHeader* dib, int32_t radius, int32_t first, int32_t end,
                            KrBitmapInfoHeader* mask);
// Scales the non-zero bytes of an 8-bit plane by a level running from
// topLevel on the first row to bottomLevel on the last (dithered). 1, or 0
// when the plane is not 8-bit; fewer than 3 rows stay as they are.
int32_t DibMaskVerticalFade(KrBitmapInfoHeader* plane, int32_t topLevel, int32_t bottomLevel);
// The shadow band (colour 0x00BBGGRR, transparency in percent, blur width,
// angle in degrees, distance) painted into a 16-bit picture.
void DibEdgeShadow(KrBitmapInfoHeader* dib, uint32_t color, int32_t transparency, int32_t blur,
                   int32_t angle, int32_t distance);
// w (0-255) is the share of the existing pixel; blue, green, red are the
// colour's fields in their RGB565 positions.
uint16_t Rgb565BlendColor(uint16_t pixel, int32_t w, uint32_t blue, uint32_t green, uint32_t red);

// The fills of the shadow (kinds: 9 left, 10 right, 11 top, 12 bottom ramps;
// 13-16 corners top-left, top-right, bottom-left, bottom-right; 0 flat).
struct DibEdgeFillJob {
  KrWorkerRange range;  // kind 8, mode = fill kind; columns for 9 and 10, rows else
  KrBitmapInfoHeader* dib;
  int32_t left, top, right, bottom;
  int32_t weight;
  uint16_t blue, green, red;
  WorkerThread* worker;
};
int32_t DibEdgeFillJobRun(void* job);
void DibFillColorFlat(KrBitmapInfoHeader* dib, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t weight, uint32_t color);

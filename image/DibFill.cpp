/*
 * Fills rectangles in packed DIBs, solid or at an opacity, and fits a picture size to a pixel
 * budget. Both fills first clip the rectangle, then step row by row at the byte-packed stride. The
 * blending fill hands masks and full opacity over to the solid one and blends the rest pixel by
 * pixel in 565 form.
 */
#include "image/DibFill.h"

#include <algorithm>
#include <cstring>

#include "common/geometry/KrFill.h"
#include "image/KrDib.h"
#include "image/KrPixelFormat.h"

namespace {

// Clips in place; false when nothing is left.
bool Clip(const KrBitmapInfoHeader* dib, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
  *x = std::max(*x, 0);
  // The sum is taken in 64 bits so that a large width cannot wrap. In a 100-pixel row, x 90 with
  // width 20 leaves 10, and an x past the edge leaves 0.
  if (static_cast<int64_t>(*x) + *w > dib->biWidth) *w = std::max(dib->biWidth - *x, 0);
  *y = std::max(*y, 0);
  if (static_cast<int64_t>(*y) + *h > dib->biHeight) *h = std::max(dib->biHeight - *y, 0);
  return *w > 0 && *h > 0;
}

// Rows are addressed at the DIB's real stride so deeper images are never
// written past their rows.
uint8_t* RowAt(KrBitmapInfoHeader* dib, int32_t x, int32_t y) {
  const int64_t stride = (static_cast<int64_t>(dib->biBitCount) * dib->biWidth + 7) / 8;
  const int32_t pixelBytes = dib->biBitCount >= 16 ? dib->biBitCount / 8 : 1;
  return reinterpret_cast<uint8_t*>(dib) + KrDibPixelOffset(dib) + y * stride +
         static_cast<int64_t>(x) * pixelBytes;
}

int64_t StrideOf(const KrBitmapInfoHeader* dib) {
  return (static_cast<int64_t>(dib->biBitCount) * dib->biWidth + 7) / 8;
}

}  // namespace

void DibFillRect(KrBitmapInfoHeader* dib, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t color, uint8_t index) {
  // Clip runs after the null and depth tests and changes the parameters themselves; the code below
  // relies on the clipped values.
  if (!dib || dib->biBitCount < 8 || !Clip(dib, &x, &y, &width, &height)) return;
  const int64_t stride = StrideOf(dib);
  uint8_t* row = RowAt(dib, x, y);
  const uint16_t value = ColorRefToRgb565(color);
  for (int32_t r = 0; r < height; ++r, row += stride) {
    if (dib->biBitCount < 16) {
      std::memset(row, index, static_cast<size_t>(width));
    } else if (dib->biBitCount == 16) {
      kr_memset16_arm(row, value, width);
    } else {
      // One 16-bit word per pixel at the pixel's position, as the fills do.
      const int32_t step = dib->biBitCount / 8;
      for (int32_t i = 0; i < width; ++i) std::memcpy(row + i * step, &value, 2);
    }
  }
}

void DibFillRectBlend(KrBitmapInfoHeader* dib, int32_t x, int32_t y, int32_t width,
                      int32_t height, uint32_t color, uint8_t alpha) {
  if (!dib || dib->biBitCount < 8 || !Clip(dib, &x, &y, &width, &height)) return;
  if (dib->biBitCount < 16) {
    // At these depths alpha itself is the byte written, and color plays no part.
    DibFillRect(dib, x, y, width, height, color, alpha);
    return;
  }
  if (alpha == 255) {
    DibFillRect(dib, x, y, width, height, color, 0);
    return;
  }
  // Red is the low byte of color. The products hold for the whole rectangle, so they are formed
  // once, outside the loops.
  const uint32_t r = (color & 0xFF) * alpha, g = ((color >> 8) & 0xFF) * alpha,
                 b = ((color >> 16) & 0xFF) * alpha, inv = 255u - alpha;
  const int64_t stride = StrideOf(dib);
  const int32_t step = dib->biBitCount / 8;
  uint8_t* row = RowAt(dib, x, y);
  for (int32_t j = 0; j < height; ++j, row += stride) {
    for (int32_t i = 0; i < width; ++i) {
      uint16_t p;
      std::memcpy(&p, row + i * step, 2);
      Rgb565BlendPremul(&p, r, g, b, inv);
      std::memcpy(row + i * step, &p, 2);
    }
  }
}

KrSize32* FitSizeKeepAspect(KrSize32* out, int32_t width, int32_t height, int32_t maxWidth,
                            int32_t maxHeight) {
  // Areas are compared, not sides: 400 x 100 stays as it is against 200 x 200, since 40000 does
  // not exceed 40000, while 800 x 600 becomes 200 x 150.
  if (static_cast<int64_t>(width) * height > static_cast<int64_t>(maxWidth) * maxHeight &&
      width != 0) {
    out->width = maxWidth;
    out->height = static_cast<int32_t>(static_cast<int64_t>(maxWidth) * height / width);
  } else {
    out->width = width;
    out->height = height;
  }
  return out;
}

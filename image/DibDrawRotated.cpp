/*
 * Draws a turned 16-bit picture by walking the target pixels of its bounding box and turning each
 * position back into the source, so the turned picture gets no gaps. The box comes from the four
 * turned corners, is centred on the given point and then clipped to the target.
 * RotatedBoundsSquare stands apart and needs no angle: the side of its square is the rectangle's
 * diagonal.
 */
#include "image/DibDrawRotated.h"

#include <algorithm>
#include <cmath>

#include "common/geometry/KrMath.h"
#include "image/KrDibPixels_p.h"
#include "image/KrPixelFormat.h"

namespace {

int32_t saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Truncation toward zero of a product that may exceed 32 bits.
int64_t trunc64(double v) {
  // Converting a NaN or an out-of-range double to an integer is undefined, so both are dealt with
  // first.
  if (!std::isfinite(v)) return 0;
  return static_cast<int64_t>(std::clamp(v, -9.0e15, 9.0e15));
}

}  // namespace

void RotatedBoundsSquare(KrRect* out, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (out == nullptr) return;
  const int64_t w = width, h = height;
  // A 3 x 4 rectangle at (10, 10) gives d 5 and half 2, so left 9, top 10, right 14 and bottom 15.
  const int64_t d = trunc64(KrSqrt(static_cast<double>(w * w + h * h)) + 0.5);
  const int64_t half = d / 2;
  const int64_t left = x + w / 2 - half;
  const int64_t top = y + h / 2 - half;
  out->left = saturate(left);
  out->top = saturate(top);
  out->right = saturate(left + d);
  out->bottom = saturate(top + d);
}

void DibDrawRotated(KrBitmapInfoHeader* target, int32_t centreX, int32_t centreY,
                    const KrBitmapInfoHeader* source, int32_t angle,
                    const KrBitmapInfoHeader* mask, uint8_t halfBlend) {
  if (target == nullptr || source == nullptr) return;
  if (source->biBitCount != 16 || target->biBitCount != 16) return;
  const int32_t W = source->biWidth, H = source->biHeight;
  if (W < 1 || H < 1 || target->biWidth < 1 || target->biHeight < 1) return;
  // A mask of another depth or size is ignored and the picture is drawn opaque. The size match
  // also lets W serve as the mask's row stride below.
  if (mask != nullptr && (mask->biBitCount != 8 || mask->biWidth != W || mask->biHeight != H)) {
    mask = nullptr;
  }
  const double radians = KrDegToRad(angle);
  const double c = KrCos(radians);
  const double s = std::sin(radians);

  // The source's corners turned about its top-left corner.
  const int64_t xs[4] = {0, trunc64(W * c), trunc64(-H * s), trunc64(W * c - H * s)};
  const int64_t ys[4] = {0, trunc64(W * s), trunc64(H * c), trunc64(W * s + H * c)};
  const int64_t minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
  const int64_t minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
  const int64_t bw = maxX - minX, bh = maxY - minY;
  const int64_t left = centreX - bw / 2, top = centreY - bh / 2;

  // Only the box's overlap with the target is visited.
  const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(top + bh, target->biHeight);
  const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(left + bw, target->biWidth);
  if (y0 >= y1 || x0 >= x1) return;

  const uint8_t* maskBits = mask != nullptr ? DibPixels(mask) : nullptr;
  const double w = W, h = H;
  for (int64_t y = y0; y < y1; ++y) {
    uint16_t* t = reinterpret_cast<uint16_t*>(DibRow(target, static_cast<int32_t>(y)));
    // u and v are measured from the source's turned top-left corner, the origin in which the box
    // limits were computed; the inverse turn below depends on that.
    const double v = static_cast<double>(minY + (y - top));
    double u = static_cast<double>(minX + (x0 - left));  // whole numbers: exact steps
    for (int64_t x = x0; x < x1; ++x, u += 1.0) {
      // trunc(f) lies in [0, W) exactly when f lies in (-1, W).
      const double fx = c * u + s * v;
      const double fy = c * v - s * u;
      if (!(fx > -1.0 && fx < w && fy > -1.0 && fy < h)) continue;
      const int64_t sx = static_cast<int64_t>(fx), sy = static_cast<int64_t>(fy);
      const uint16_t p =
          reinterpret_cast<const uint16_t*>(DibRow(source, static_cast<int32_t>(sy)))[sx];
      uint16_t& px = t[x];
      if (halfBlend != 0) {
        // 0xF7DE clears the low bit of the three fields, so halving cannot push a bit into the
        // field below. White over black gives 0x7BEF.
        px = static_cast<uint16_t>(((px & 0xF7DE) >> 1) + ((p & 0xF7DE) >> 1));
      } else if (maskBits != nullptr) {
        const uint32_t a = maskBits[sy * static_cast<int64_t>(W) + sx];
        if (a == 0) continue;
        if (a == 255) {
          px = p;
        } else {
          Rgb565Blend(&px, p, a);
        }
      } else {
        px = p;
      }
    }
  }
}

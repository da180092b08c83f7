/*
 * Composites a premultiplied 32-bit layer onto a page bitmap, pixel by pixel. PdfBlendLayer clips
 * the layer to the target, turns its colours back to unpremultiplied bytes, has PdfBlendPixel work
 * out the mode's result and mixes that with the backdrop by the layer's alpha. PdfBlendPixel works
 * in floats from 0 to 1: modes 12 to 15 go through the luminosity and saturation helpers, other
 * numbers go channel by channel through Separable. Nothing is kept between calls.
 */
#include "pdf/render/PdfBlend.h"

#include <algorithm>
#include <cmath>

#include "skia/SkiaBitmap.h"

using krskia::SkiaBitmap;
using krskia::SkiaConfig;

namespace {

float Separable(int32_t mode, float b, float s) {
  switch (mode) {
    case 1:
      return b * s;
    case 2:
      return b + s - b * s;
    case 3:  // Overlay: hard light with the layers exchanged
      return b <= 0.5f ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s);
    case 4:
      return std::min(b, s);
    case 5:
      return std::max(b, s);
    case 6:
      // A black backdrop stays black even where s is 1, so this test must come before the one that
      // returns 1.
      if (b == 0) return 0;
      return s >= 1 ? 1 : std::min(1.0f, b / (1 - s));
    case 7:
      if (b >= 1) return 1;
      return s <= 0 ? 0 : 1 - std::min(1.0f, (1 - b) / s);
    case 8:
      return s <= 0.5f ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s);
    case 9: {
      if (s <= 0.5f) return b - (1 - 2 * s) * b * (1 - b);
      const float d = b <= 0.25f ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
      return b + (2 * s - 1) * (d - b);
    }
    case 10:
      return std::fabs(b - s);
    case 11:
      return b + s - 2 * b * s;
    default:
      // Mode 0 and unknown numbers end here and give the plain source colour.
      return s;
  }
}

float Lum(const float c[3]) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }

// Pulls an out-of-range colour toward the grey of its own luminosity. Red (1, 0, 0) set to
// luminosity 0.8 arrives as (1.5, 0.5, 0.5) and leaves as about (1, 0.71, 0.71), still 0.8.
void ClipColor(float c[3]) {
  const float l = Lum(c);
  const float n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
  for (int32_t i = 0; i < 3; ++i) {
    if (n < 0 && l - n != 0) c[i] = l + (c[i] - l) * l / (l - n);
    if (x > 1 && x - l != 0) c[i] = l + (c[i] - l) * (1 - l) / (x - l);
  }
}

void SetLum(const float c[3], float l, float out[3]) {
  const float d = l - Lum(c);
  for (int32_t i = 0; i < 3; ++i) out[i] = c[i] + d;
  ClipColor(out);
}

float Sat(const float c[3]) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

void SetSat(const float c[3], float s, float out[3]) {
  int32_t mx = 0, mn = 0;
  for (int32_t i = 1; i < 3; ++i) {
    if (c[i] > c[mx]) mx = i;
    if (c[i] < c[mn]) mn = i;
  }
  // The indices agree only when all three channels are equal; a grey has no hue to stretch, and
  // the division below would be by zero.
  if (mx == mn) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  // The three indices sum to 3, so this is the remaining one. For (0.2, 0.6, 1.0) and s = 0.4 the
  // middle channel becomes 0.4 * 0.4 / 0.8 = 0.2.
  const int32_t md = 3 - mx - mn;
  out[md] = (c[md] - c[mn]) * s / (c[mx] - c[mn]);
  out[mx] = s;
  out[mn] = 0;
}

uint8_t Byte(float v) { return uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : int32_t(v * 255.0f + 0.5f)); }

}  // namespace

void PdfBlendPixel(int32_t mode, const uint8_t backdrop[3], const uint8_t source[3], uint8_t out[3]) {
  float b[3], s[3], r[3];
  for (int32_t i = 0; i < 3; ++i) b[i] = backdrop[i] / 255.0f, s[i] = source[i] / 255.0f;
  if (mode >= 12 && mode <= 15) {
    float t[3];
    switch (mode) {
      case 12:
        SetSat(s, Sat(b), t);
        SetLum(t, Lum(b), r);
        break;
      case 13:
        SetSat(b, Sat(s), t);
        SetLum(t, Lum(b), r);
        break;
      case 14:
        SetLum(s, Lum(b), r);
        break;
      default:
        SetLum(b, Lum(s), r);
        break;
    }
  } else {
    for (int32_t i = 0; i < 3; ++i) r[i] = Separable(mode, b[i], s[i]);
  }
  for (int32_t i = 0; i < 3; ++i) out[i] = Byte(r[i]);
}

bool PdfBlendLayer(SkiaBitmap* target, const SkiaBitmap& layer, int32_t x, int32_t y, int32_t mode) {
  if (target == nullptr || layer.config() != SkiaConfig::argb8888) return false;
  const bool rgb565 = target->config() == SkiaConfig::rgb565;
  if (!rgb565 && target->config() != SkiaConfig::argb8888) return false;
  // The clip is in target coordinates, so a negative x or y starts part-way into the layer. A
  // layer wholly outside leaves the loops empty, and the result is still true.
  const int32_t x0 = std::max(0, x), y0 = std::max(0, y);
  const int32_t x1 = std::min(target->width(), x + layer.width());
  const int32_t y1 = std::min(target->height(), y + layer.height());
  for (int32_t ty = y0; ty < y1; ++ty) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(layer.row(ty - y));
    uint8_t* row = target->row(ty);
    for (int32_t tx = x0; tx < x1; ++tx) {
      const uint32_t p = src[tx - x];
      const uint32_t a = p >> 24;
      // Besides saving work, this keeps a zero alpha out of the divisions below.
      if (a == 0) continue;
      // The source unpremultiplied; the backdrop as it stands.
      uint8_t cs[3] = {uint8_t(std::min<uint32_t>(255, ((p >> 16) & 0xFF) * 255 / a)),
                       uint8_t(std::min<uint32_t>(255, ((p >> 8) & 0xFF) * 255 / a)),
                       uint8_t(std::min<uint32_t>(255, (p & 0xFF) * 255 / a))};
      uint8_t cb[3];
      uint32_t* d32 = nullptr;
      uint16_t* d16 = nullptr;
      if (rgb565) {
        d16 = reinterpret_cast<uint16_t*>(row) + tx;
        const uint16_t v = *d16;
        // Widening by 255 / 31 and 255 / 63 lets an unchanged channel survive the shifts on the
        // way back: 30 becomes 246, and 246 >> 3 is 30 again.
        cb[0] = uint8_t(((v >> 11) & 31) * 255 / 31);
        cb[1] = uint8_t(((v >> 5) & 63) * 255 / 63);
        cb[2] = uint8_t((v & 31) * 255 / 31);
      } else {
        d32 = reinterpret_cast<uint32_t*>(row) + tx;
        const uint32_t v = *d32, da = v >> 24;
        if (da != 255) {
          // A translucent backdrop: the layer covers it as usual.
          uint32_t out = 0;
          // Both pixels are premultiplied, so one formula serves alpha and colour: alpha 128 over
          // 128 gives 128 + 128 * 127 / 255 = 191. The mode plays no part here.
          for (int32_t k = 0; k < 32; k += 8) {
            const uint32_t c = ((p >> k) & 0xFF) + ((v >> k) & 0xFF) * (255 - a) / 255;
            out |= std::min<uint32_t>(c, 255) << k;
          }
          *d32 = out;
          continue;
        }
        cb[0] = uint8_t((v >> 16) & 0xFF), cb[1] = uint8_t((v >> 8) & 0xFF), cb[2] = uint8_t(v & 0xFF);
      }
      uint8_t blended[3];
      PdfBlendPixel(mode, cb, cs, blended);
      uint8_t res[3];
      // Adding 127 rounds to nearest: backdrop 200, blended 100 and alpha 128 give 38327 / 255 =
      // 150.
      for (int32_t i = 0; i < 3; ++i) res[i] = uint8_t((cb[i] * (255 - a) + blended[i] * a + 127) / 255);
      if (rgb565) {
        *d16 = uint16_t(((res[0] >> 3) << 11) | ((res[1] >> 2) << 5) | (res[2] >> 3));
      } else {
        *d32 = 0xFF000000u | uint32_t(res[0]) << 16 | uint32_t(res[1]) << 8 | res[2];
      }
    }
  }
  return true;
}

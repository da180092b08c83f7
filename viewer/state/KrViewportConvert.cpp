/*
 * Scales a rectangle's edges from twips to pixels by the viewport's dpi and zoom, then shifts
 * them. KrViewportRectToDevice forms one factor per axis, dpi x zoom, and sends the edges through
 * KrViewportMulDiv before the scroll origin comes off. At 96 dpi and zoom 10000 an edge of 1440
 * gives 1440 x 960000 / 14400000 = 96 pixels before the shift.
 */
#include "viewer/state/KrViewportConvert.h"

#include <cmath>

#include "kwp/records/KrViewport.h"

namespace {
constexpr int32_t kTwipsAtFullZoom = 14400000;  // 1440 twips per inch x zoom 10000

// The products wrap as 32-bit integers do on the device.
int32_t wrappingProduct(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
}  // namespace

int32_t KrViewportMulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  // The float step drops low digits of large results: 16777217 becomes 16777216.
  float q =
      static_cast<float>(static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c));
  double v = q;
  if (std::isnan(v)) return 0;
  // Truncating the magnitude keeps both signs alike: 2.5 gives 3, -2.5 gives -3.
  double r = v > 0 ? std::trunc(v + 0.5) : -std::trunc(-v + 0.5);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

void KrViewportRectToDevice(const KrViewport* vp, KrRect* rect, int32_t withOffset) {
  if (vp == nullptr || rect == nullptr) return;
  const int32_t sx = wrappingProduct(vp->dpiX, vp->zoom);
  const int32_t sy = wrappingProduct(vp->dpiY, vp->zoom);
  const int32_t ox = withOffset != 0 ? vp->offsetX : 0;
  const int32_t oy = withOffset != 0 ? vp->offsetY : 0;
  // Origins in plain 32-bit arithmetic after rounding (wrapping, as on the device).
  auto place = [](int32_t scaled, int32_t offset, int32_t scroll) {
    return static_cast<int32_t>(static_cast<uint32_t>(scaled) + static_cast<uint32_t>(offset) -
                                static_cast<uint32_t>(scroll));
  };
  rect->left = place(KrViewportMulDiv(rect->left, sx, kTwipsAtFullZoom), ox, vp->scrollX);
  rect->top = place(KrViewportMulDiv(rect->top, sy, kTwipsAtFullZoom), oy, vp->scrollY);
  rect->right = place(KrViewportMulDiv(rect->right, sx, kTwipsAtFullZoom), ox, vp->scrollX);
  rect->bottom = place(KrViewportMulDiv(rect->bottom, sy, kTwipsAtFullZoom), oy, vp->scrollY);
}

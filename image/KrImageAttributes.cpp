/*
 * Works out the quadrilateral a picture is placed on and applies a picture's colour adjustments to
 * its bitmap.
 */
#include "image/KrImageAttributes.h"

#include <algorithm>
#include <cmath>

#include "image/KrDib.h"

bool KrImageQuad::isFinite() const {
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return false;
  }
  return true;
}

const KrImageQuad* KrImageAttributes::quadForRect(double x1, double y1, double x2, double y2) {
  if ((flags & kQuadSet) != 0) return &destQuad;
  const double w = x2 - x1, h = y2 - y1;
  const double cx = x1 + w / 2, cy = y1 + h / 2;
  const double xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
  const double a = std::isfinite(rotation) ? rotation * 3.141592653589793 / 180.0 : 0.0;
  const double c = std::cos(a), s = std::sin(a);
  for (int i = 0; i < 4; ++i) {
    // Corners are measured from the centre so that the turn leaves the centre fixed. In a
    // rectangle 200 wide, a cornerMoveX of 0.1 shifts that corner by 20 before the turn.
    const double px = xs[i] + cornerMoveX[i] * w - cx, py = ys[i] + cornerMoveY[i] * h - cy;
    destQuad.x[i] = cx + c * px - s * py;
    destQuad.y[i] = cy + s * px + c * py;
  }
  return &destQuad;
}

int KrPictureAdjustments::apply(KrDib* image) const {
  if (image == nullptr || image->dib() == nullptr) return 0;
  const int32_t b = std::clamp(brightness, -100, 100), c = std::clamp(contrast, -100, 100);
  if (b != 0 || c != 0) image->brightnessContrast(c, b, 0);
  if (bilevel != 0) {
    // The threshold is unsigned, so only its upper end needs a limit.
    image->blackAndWhite(std::min<int32_t>(threshold, 100));
  } else if (grey != 0) {
    image->greyscale();
  }
  return 1;
}

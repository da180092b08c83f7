/*
 * Scales and turns points and rectangles about a centre, working on the offset from the centre and
 * adding the centre back at the end. Scaling rounds that offset while turning truncates it, so the
 * two do not agree on fractions. ViewerTurnRect stands apart: it uses integer sums only and turns
 * a rectangle within its frame.
 */
#include "viewer/screen/cache/ViewerGeometry.h"

#include <cmath>

namespace {

// Half away from zero, then truncated; saturated to 32 bits.
int32_t roundAway(double v) { return KrPoint::truncate(v > 0 ? v + 0.5 : v - 0.5); }

// Callers pass 32-bit values, so the 64-bit sum itself cannot overflow before it is limited.
int32_t addSaturated(int64_t a, int64_t b) {
  int64_t v = a + b;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

KrPoint ScalePointAbout(const KrPoint& centre, const KrPoint& point, double factorX,
                        double factorY) {
  // The difference is taken in 64 bits because two 32-bit coordinates can lie further apart than
  // 32 bits can hold.
  const double dx = static_cast<double>(static_cast<int64_t>(point.x) - centre.x) * factorX;
  const double dy = static_cast<double>(static_cast<int64_t>(point.y) - centre.y) * factorY;
  // Rounding the offset instead of the final position keeps results symmetric: about centre 10
  // with factor 0.5, points 7 and 13 have offsets -1.5 and 1.5 and become 8 and 12.
  return KrPoint(addSaturated(roundAway(dx), centre.x), addSaturated(roundAway(dy), centre.y));
}

KrPoint ScalePointAboutUniform(const KrPoint& centre, const KrPoint& point, double factor) {
  return ScalePointAbout(centre, point, factor, factor);
}

// The corners are not put in order again, so a negative factor gives exchanged edges.
KrRect ScaleRectAbout(const KrPoint& centre, const KrRect& rect, double factorX, double factorY) {
  const KrPoint a = ScalePointAbout(centre, KrPoint(rect.left, rect.top), factorX, factorY);
  const KrPoint b = ScalePointAbout(centre, KrPoint(rect.right, rect.bottom), factorX, factorY);
  return KrRect(a.x, a.y, b.x, b.y);
}

KrRect ScaleRectAboutUniform(const KrPoint& centre, const KrRect& rect, double factor) {
  return ScaleRectAbout(centre, rect, factor, factor);
}

KrPoint RotatePointDegInt(const KrPoint& centre, const KrPoint& point, int32_t degrees) {
  // The angle is formed in single precision (as stored files were computed),
  // so right angles lose their last unit under the truncation below.
  const float product = static_cast<float>(degrees) * 3.1415927f;
  const double r = static_cast<double>(product) / 180.0;
  const double c = std::cos(r);
  const double s = std::sin(r);
  const double dx = static_cast<double>(static_cast<int64_t>(point.x) - centre.x);
  const double dy = static_cast<double>(static_cast<int64_t>(point.y) - centre.y);
  const int32_t x = KrPoint::truncate(dx * c - dy * s);
  const int32_t y = KrPoint::truncate(dx * s + dy * c);
  return KrPoint(addSaturated(x, centre.x), addSaturated(y, centre.y));
}

void RotatePointsDegInt(const KrPoint& centre, KrPoint* points, int32_t count, int32_t degrees) {
  if (points == nullptr) return;
  for (int32_t i = 0; i < count; ++i) points[i] = RotatePointDegInt(centre, points[i], degrees);
}

KrRect ViewerTurnRect(const KrRect& r, int32_t angle, int32_t w, int32_t h) {
  int32_t a = angle % 360;
  if (a < 0) a += 360;
  switch (a) {
    case 90:
      // In a 100 x 200 frame, (10, 20, 30, 50) becomes (150, 10, 180, 30): the old height of 30 is
      // now the width.
      return KrRect(h - r.bottom, r.left, h - r.top, r.right);
    case 180:
      return KrRect(w - r.right, h - r.bottom, w - r.left, h - r.top);
    case 270:
      return KrRect(r.top, w - r.right, r.bottom, w - r.left);
    default:
      return r;
  }
}

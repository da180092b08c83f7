/*
 * Grows rectangles to take in points and finds the upright bounds of rectangles turned about their
 * centre. The integer and double rotations follow the same plan: put the edges in order, reduce
 * the angle to 0 up to 360, answer quarter and half turns directly, and leave other angles to
 * rotateCorners. The KrRect and KrPoint overloads at the end pass their fields to the versions on
 * loose coordinates.
 */
#include "common/geometry/KrGeometryHelpers.h"

#include <algorithm>
#include <cmath>

#include "common/geometry/KrMath.h"

void KrRectIncludePoint(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom, int32_t x,
                        int32_t y) {
  // Left and right are tested independently, so one point can set both sides of a box whose edges
  // start out reversed.
  if (x < left) left = x;
  if (x > right) right = x;
  if (y < top) top = y;
  if (y > bottom) bottom = y;
}

void KrRectFIncludePoint(float& left, float& top, float& right, float& bottom, float x, float y) {
  // A NaN coordinate fails these comparisons and leaves the bounds unchanged.
  if (x < left) left = x;
  if (x > right) right = x;
  if (y < top) top = y;
  if (y > bottom) bottom = y;
}

void KrBoundsOfPoints(const int32_t* xy, int32_t n, int32_t& left, int32_t& top, int32_t& right,
                      int32_t& bottom) {
  // With no points the four outputs keep their old values, so the caller must have set them. xy
  // holds n pairs, or 2 * n integers.
  if (!xy || n < 1) return;
  left = right = xy[0];
  top = bottom = xy[1];
  for (int32_t i = 1; i < n; ++i) {
    KrRectIncludePoint(left, top, right, bottom, xy[2 * i], xy[2 * i + 1]);
  }
}

namespace {
// Rotates the corners about the centre and takes their bounds.
void rotateCorners(double& l, double& t, double& r, double& b, double degrees) {
  double cx = (l + r) / 2;
  double cy = (t + b) / 2;
  double rad = KrDegToRad(degrees);
  double c = std::cos(rad);
  double s = std::sin(rad);
  const double xs[4] = {l, r, r, l};
  const double ys[4] = {t, t, b, b};
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    double dx = xs[i] - cx;
    double dy = ys[i] - cy;
    // Each corner is rounded before the comparison, so the bounds come out as whole numbers.
    double x = std::round(cx + dx * c - dy * s);
    double y = std::round(cy + dx * s + dy * c);
    if (i == 0 || x < minX) minX = x;
    if (i == 0 || x > maxX) maxX = x;
    if (i == 0 || y < minY) minY = y;
    if (i == 0 || y > maxY) maxY = y;
  }
  l = minX;
  t = minY;
  r = maxX;
  b = maxY;
}
}  // namespace

void KrRectRotateBounds(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom,
                        int32_t degrees) {
  KrNormalizeCoords(left, top, right, bottom);
  // The remainder keeps the sign of the angle: -90 stays -90 and becomes 270 on the next line.
  int32_t a = degrees % 360;
  if (a < 0) a += 360;
  if (a == 0 || a == 180) return;
  int64_t w = static_cast<int64_t>(right) - left;
  int64_t h = static_cast<int64_t>(bottom) - top;
  int64_t cx = (static_cast<int64_t>(left) + right) / 2;
  int64_t cy = (static_cast<int64_t>(top) + bottom) / 2;
  // Quarter turns only swap width and height, which avoids the rounding of sine and cosine. (0, 0,
  // 100, 50) has its centre at (50, 25) and becomes (25, -25, 75, 75).
  if (a == 90 || a == 270) {
    left = KrClampToInt32(static_cast<double>(cx - h / 2));
    right = KrClampToInt32(static_cast<double>(cx - h / 2 + h));
    top = KrClampToInt32(static_cast<double>(cy - w / 2));
    bottom = KrClampToInt32(static_cast<double>(cy - w / 2 + w));
    return;
  }
  double l = left, t = top, r = right, b = bottom;
  rotateCorners(l, t, r, b, a);
  left = KrClampToInt32(l);
  top = KrClampToInt32(t);
  right = KrClampToInt32(r);
  bottom = KrClampToInt32(b);
}

void KrRectDRotateBounds(double& left, double& top, double& right, double& bottom, double degrees) {
  KrNormalizeCoordsD(left, top, right, bottom);
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  if (a == 0 || a == 180) {
    // Rounded even though nothing turns, so that this path returns whole numbers like the others.
    left = std::round(left);
    top = std::round(top);
    right = std::round(right);
    bottom = std::round(bottom);
    return;
  }
  if (a == 90 || a == 270) {
    double w = right - left;
    double h = bottom - top;
    double cx = (left + right) / 2;
    double cy = (top + bottom) / 2;
    left = std::round(cx - h / 2);
    // The size is rounded by itself and added to the rounded edge, so it does not depend on where
    // the centre falls.
    right = left + std::round(h);
    top = std::round(cy - w / 2);
    bottom = top + std::round(w);
    return;
  }
  rotateCorners(left, top, right, bottom, a);
}

void KrRectIncludePoint(KrRect& rect, int32_t x, int32_t y) {
  KrRectIncludePoint(rect.left, rect.top, rect.right, rect.bottom, x, y);
}

void KrRectRotateBounds(KrRect& rect, int32_t degrees) {
  KrRectRotateBounds(rect.left, rect.top, rect.right, rect.bottom, degrees);
}

KrRect KrBoundsOfPoints(const KrPoint* points, int32_t n) {
  KrRect r;
  // Without points the result is a default-constructed KrRect, unlike the array version, which
  // leaves its outputs alone.
  if (!points || n < 1) return r;
  r = KrRect(points[0].x, points[0].y, points[0].x, points[0].y);
  for (int32_t i = 1; i < n; ++i) KrRectIncludePoint(r, points[i].x, points[i].y);
  return r;
}

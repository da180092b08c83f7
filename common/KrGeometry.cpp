/*
 * Turns, mirrors and measures integer points and rectangles, working in floating point or 64-bit
 * integers and narrowing to 32 bits at the end. Mirroring is two point rotations with a reflection
 * between them, and the segment functions share one dot product and the point distance. No state
 * is kept between calls.
 */
#include "common/KrGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds half away from zero and saturates to the 32-bit range.
int32_t roundToInt(double v) {
  // NaN fails both range tests below and would reach the cast, where its conversion is undefined.
  if (std::isnan(v)) return 0;
  double r = std::round(v);
  // The limits are tested before the cast because converting an out-of-range double to an integer
  // is undefined.
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

// Single-precision truncation, saturated like KrPoint::truncate.
int32_t truncToInt(float v) { return KrPoint::truncate(static_cast<double>(v)); }

// Dot product of the line's direction and the vector from its start to (px, py). Divided by the
// line's length it gives how far along the line the point projects. Coordinates are widened before
// subtracting so that the differences cannot overflow.
int64_t dot(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px, int32_t py) {
  return (static_cast<int64_t>(y1) - y0) * (static_cast<int64_t>(py) - y0) +
         (static_cast<int64_t>(x1) - x0) * (static_cast<int64_t>(px) - x0);
}

}  // namespace

void RotatePointDeg(int32_t angle, int32_t cx, int32_t cy, int32_t px, int32_t py, int32_t* outX,
                    int32_t* outY) {
  // The short pi shows at 90 degrees: the cosine is about 0.0000013 instead of 0, so a point
  // 1,000,000 to the right of the centre lands at cx + 1, not cx.
  double a = angle * 3.14159 / 180.0;
  double c = std::cos(a);
  double s = std::sin(a);
  double dx = static_cast<double>(px) - cx;
  double dy = static_cast<double>(py) - cy;
  if (outX != nullptr) *outX = roundToInt(cx + c * dx - s * dy);
  if (outY != nullptr) *outY = roundToInt(cy + s * dx + c * dy);
}

KrRect KrGeometry::rotate(const KrRect& rect, int32_t angle) {
  if (angle == 0) return rect;
  double a = angle * kPi / 180.0;
  double c = std::cos(a);
  double s = std::sin(a);
  double w = static_cast<double>(rect.right) - rect.left;
  double h = static_cast<double>(rect.bottom) - rect.top;
  // The four corners are turned about the top-left one, not the centre, because the extents are
  // the same about either. A 100 x 50 rectangle at 90 degrees spans -50 to 0 in x and 0 to 100 in
  // y, giving 50 x 100.
  const int64_t xs[4] = {KrPoint::truncate(w * c - h * s), KrPoint::truncate(w * c),
                         KrPoint::truncate(-h * s), 0};
  const int64_t ys[4] = {KrPoint::truncate(w * s + h * c), KrPoint::truncate(w * s),
                         KrPoint::truncate(h * c), 0};
  int64_t bw = *std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4);
  int64_t bh = *std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4);
  KrPoint mid = rect.center();
  KrRect out;
  // The far edges are derived from the near ones, not from the centre, so an odd extent survives
  // the halving: a width of 51 gives mid.x - 25 and mid.x + 26.
  out.left = KrPoint::wrap(mid.x - bw / 2);
  out.right = KrPoint::wrap(static_cast<int64_t>(out.left) + bw);
  out.top = KrPoint::wrap(mid.y - bh / 2);
  out.bottom = KrPoint::wrap(static_cast<int64_t>(out.top) + bh);
  return out;
}

void KrGeometry::rotateBy(KrRect rect, int32_t angle, KrRect* out) {
  if (out != nullptr) *out = rotate(rect, angle);
}

void KrGeometry::rotatePointOffset(int32_t x, int32_t y, int32_t w, int32_t h, int32_t angle,
                                   int32_t* outX, int32_t* outY) {
  RotatePointDeg(angle, x, y, KrPoint::wrap(static_cast<int64_t>(x) + w),
                 KrPoint::wrap(static_cast<int64_t>(y) + h), outX, outY);
}

void KrGeometry::mirrorX(int32_t cx, int32_t cy, int32_t angle, int32_t x, int32_t y,
                         KrPoint* out) {
  if (out == nullptr) return;
  int32_t tx, ty;
  // Turns the point back into the upright frame, reflects x about cx, then turns it forward again.
  // With centre (100, 100) and angle 90, (130, 110) goes back to (110, 70), reflects to (90, 70)
  // and ends at (130, 90). Each turn rounds, so the result may differ slightly from an exact
  // reflection.
  RotatePointDeg(KrPoint::wrap(-static_cast<int64_t>(angle)), cx, cy, x, y, &tx, &ty);
  tx = KrPoint::wrap(2 * static_cast<int64_t>(cx) - tx);
  RotatePointDeg(angle, cx, cy, tx, ty, &out->x, &out->y);
}

void KrGeometry::mirrorY(int32_t cx, int32_t cy, int32_t angle, int32_t x, int32_t y,
                         KrPoint* out) {
  if (out == nullptr) return;
  int32_t tx, ty;
  // Same three steps as mirrorX, with y reflected about cy: at angle 0 and cy = 100, y = 130
  // becomes 70.
  RotatePointDeg(KrPoint::wrap(-static_cast<int64_t>(angle)), cx, cy, x, y, &tx, &ty);
  ty = KrPoint::wrap(2 * static_cast<int64_t>(cy) - ty);
  RotatePointDeg(angle, cx, cy, tx, ty, &out->x, &out->y);
}

float KrGeometry::distancePoints(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // 64-bit sum: squares of differences beyond 46,340 would wrap in 32 bits.
  int64_t dx = static_cast<int64_t>(x1) - x0;
  int64_t dy = static_cast<int64_t>(y1) - y0;
  return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

float KrGeometry::distanceToLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px,
                                 int32_t py) {
  // A vertical line has no slope and would divide by zero below, so the horizontal gap is the
  // answer.
  if (x0 == x1) return static_cast<float>(std::fabs(static_cast<double>(x0) - px));
  float m = static_cast<float>(static_cast<int64_t>(y0) - y1) /
            static_cast<float>(static_cast<int64_t>(x0) - x1);
  float v = m * static_cast<float>(px) - static_cast<float>(py) +
            (static_cast<float>(y0) - m * static_cast<float>(x0));
  // The numerator loses its fraction before the division, so small offsets vanish: for the line
  // (0, 0) to (2, 1) and the point (1, 0), v is 0.5 and the distance comes out as 0.
  int32_t iv = truncToInt(v);
  float magnitude = std::fabs(static_cast<float>(iv));
  return magnitude / std::sqrt(1.0f + m * m);
}

float KrGeometry::distanceToSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px,
                                    int32_t py) {
  float len = distancePoints(x0, y0, x1, y1);
  // A segment of no length is a single point; this also keeps the division below from using zero.
  if (len == 0.0f) return distancePoints(x0, y0, px, py);
  // t is the position along the segment in coordinate units, not a 0..1 fraction, hence the
  // comparison with len. Outside that range the nearer end point decides: for (0, 0) to (10, 0),
  // the point (13, 4) has t = 13 and distance 5.
  float t = static_cast<float>(dot(x0, y0, x1, y1, px, py)) / len;
  if (t < 0.0f) return distancePoints(x0, y0, px, py);
  if (t > len) return distancePoints(x1, y1, px, py);
  // The cross product over the length is the perpendicular height: for (0, 0) to (10, 0) and the
  // point (4, 3) it is 30 / 10 = 3.
  int64_t cross = (static_cast<int64_t>(py) - y0) * (static_cast<int64_t>(x1) - x0) +
                  (static_cast<int64_t>(x0) - px) * (static_cast<int64_t>(y1) - y0);
  return static_cast<float>(std::fabs(static_cast<double>(cross))) / len;
}

bool KrGeometry::projectsOntoSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px,
                                     int32_t py) {
  float len = distancePoints(x0, y0, x1, y1);
  if (len == 0.0f) return true;
  float t = static_cast<float>(dot(x0, y0, x1, y1, px, py)) / len;
  // Both ends count as on the segment.
  return t >= 0.0f && t <= len;
}

double KrGeometry::angleOf(const KrPoint& from, const KrPoint& to) {
  double dx = static_cast<double>(to.x) - from.x;
  // Subtracted the other way round from dx, so that upward on the screen is positive.
  double dy = static_cast<double>(from.y) - to.y;
  if (dx == 0) {
    if (dy == 0) return 0;
    return dy > 0 ? 90 : 270;
  }
  if (dy == 0) return dx > 0 ? 0 : 180;
  // The arctangent only covers -90 to 90 degrees, so the signs of dx and dy pick the quadrant.
  // From (0, 0), the target (1, 1) gives -45 + 360 = 315 and (-1, -1) gives -45 + 180 = 135.
  double a = std::atan(dy / dx) * 57.29577951308;
  if (dx > 0 && dy < 0) a += 360;
  if (dx < 0) a += 180;
  return a;
}

/*
 * Turns, mirrors, measures and flattens shapes given as integer or float coordinates. Most of the
 * integer helpers go through RotatePointDeg: hit tests turn the point back into the upright frame,
 * and mirroring turns back, reflects and turns forward again. KrGeometry::rotate does its own
 * trigonometry with a finer pi, so its results need not match the point helpers to the unit. Curve
 * flattening is recursive and uses pointOrder to decide when a piece is straight. Nothing here
 * keeps state between calls.
 */
#include "common/geometry/KrGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds half away from zero and saturates to the 32-bit range.
int32_t roundToInt(double v) {
  // NaN fails both range tests below and would reach the cast, which is undefined for it. The
  // range tests guard the cast in the same way.
  if (std::isnan(v)) return 0;
  double r = std::round(v);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

// Single-precision truncation, saturated like KrPoint::truncate.
int32_t truncToInt(float v) { return KrPoint::truncate(static_cast<double>(v)); }

// Dot product of the segment's direction with the vector from its start to (px, py). Divided by
// the segment's length, it is the distance along the segment at which the point projects.
int64_t dot(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px, int32_t py) {
  return (static_cast<int64_t>(y1) - y0) * (static_cast<int64_t>(py) - y0) +
         (static_cast<int64_t>(x1) - x0) * (static_cast<int64_t>(px) - x0);
}

}  // namespace

// With y pointing down, a positive angle turns clockwise on the screen: (10, 0) about (0, 0) by 90
// gives (0, 10). The inputs are copies, so the outputs may point at the caller's own px and py
// variables, as KrMapPointInShape does.
void RotatePointDeg(int32_t angle, int32_t cx, int32_t cy, int32_t px, int32_t py, int32_t* outX,
                    int32_t* outY) {
  double a = angle * 3.14159 / 180.0;
  double c = std::cos(a);
  double s = std::sin(a);
  double dx = static_cast<double>(px) - cx;
  double dy = static_cast<double>(py) - cy;
  if (outX != nullptr) *outX = roundToInt(cx + c * dx - s * dy);
  if (outY != nullptr) *outY = roundToInt(cy + s * dx + c * dy);
}

void RotatePointDegF(int32_t angle, float cx, float cy, float px, float py, float* outX,
                     float* outY) {
  const double a = angle * 3.14159 / 180.0;
  const double c = std::cos(a);
  const double s = std::sin(a);
  const double dx = static_cast<double>(px) - cx;
  const double dy = static_cast<double>(py) - cy;
  auto away = [](double v) -> float {
    // NaN must leave before the clamp: std::min(kMax, NaN) returns kMax, so it would come out as
    // the largest float.
    if (std::isnan(v)) return static_cast<float>(v);
    // This shifts and does not round: 2.25 becomes 2.75, and -2.25 becomes -2.75.
    v = v >= 0 ? v + 0.5 : v - 0.5;
    constexpr double kMax = 3.4028234663852886e38;
    return static_cast<float>(std::max(-kMax, std::min(kMax, v)));
  };
  if (outX != nullptr) *outX = away(cx + c * dx - s * dy);
  if (outY != nullptr) *outY = away(cy + s * dx + c * dy);
}

void RotateRectCorners(int32_t angle, int32_t cx, int32_t cy, int32_t left, int32_t top,
                       int32_t right, int32_t bottom, KrPoint out[4]) {
  if (out == nullptr) return;
  // The corners run in two rows, not round the outline. A caller drawing the outline has to visit
  // 0, 1, 3, 2.
  RotatePointDeg(angle, cx, cy, left, top, &out[0].x, &out[0].y);
  RotatePointDeg(angle, cx, cy, right, top, &out[1].x, &out[1].y);
  RotatePointDeg(angle, cx, cy, left, bottom, &out[2].x, &out[2].y);
  RotatePointDeg(angle, cx, cy, right, bottom, &out[3].x, &out[3].y);
}

void KrRotateOffsetPoint(int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle,
                         int32_t* outX, int32_t* outY) {
  RotatePointDeg(angle, cx, cy, KrPoint::wrap(static_cast<int64_t>(cx) - dx),
                 KrPoint::wrap(static_cast<int64_t>(cy) - dy), outX, outY);
}

// The order of steps matters: the mirror lines are those of the upright box, so angle1 is undone
// first and angle2 applied last. For the box (0, 0, 100, 50), whose centre is (50, 25), the point
// (10, 10) with angle1 0, mirrorX 1 and angle2 90 is mirrored to (90, 10) and then turned to (65,
// 65).
KrPoint KrMapPointInShape(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, int32_t angle1, int32_t mirrorX, int32_t mirrorY,
                          int32_t angle2) {
  // 64-bit sums: boxes near the ends of the range have centres inside it.
  const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(left) + right) / 2);
  const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(top) + bottom) / 2);
  KrPoint p(x, y);
  if (angle1 != 0) {
    // The angle is negated in 64 bits because -INT32_MIN overflows an int32_t. The other helpers
    // that turn back do the same.
    RotatePointDeg(KrPoint::wrap(-static_cast<int64_t>(angle1)), cx, cy, p.x, p.y, &p.x, &p.y);
  }
  auto reflect = [](int32_t c, int32_t v) {
    // Computed in double so that doubling a large centre cannot overflow; roundToInt then
    // saturates the result.
    return roundToInt(2.0 * static_cast<double>(c) - static_cast<double>(v));
  };
  if (mirrorX == 1) p.x = reflect(cx, p.x);
  if (mirrorY == 1) p.y = reflect(cy, p.y);
  if (angle2 != 0) RotatePointDeg(angle2, cx, cy, p.x, p.y, &p.x, &p.y);
  return p;
}

// Turning the point back lets an upright rectangle stand for the turned one. The edges must be in
// order: with left > right or top > bottom no point is inside.
bool KrPtInRotatedRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, int32_t angle, int32_t cx, int32_t cy) {
  if (angle != 0) RotatePointDeg(KrPoint::wrap(-static_cast<int64_t>(angle)), cx, cy, x, y, &x, &y);
  return left <= x && x <= right && top <= y && y <= bottom;
}

bool KrPtInRotatedRect(int32_t x, int32_t y, KrRect rect, int32_t angle, int32_t cx, int32_t cy) {
  return KrPtInRotatedRect(x, y, rect.left, rect.top, rect.right, rect.bottom, angle, cx, cy);
}

bool KrPtNearPointRotated(int32_t x, int32_t y, int32_t px, int32_t py, int32_t tolerance,
                          int32_t angle, int32_t cx, int32_t cy) {
  // The handle's square saturates instead of wrapping past the range.
  auto edge = [](int64_t v) {
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
  };
  // A tolerance of 3 around px 10 accepts x from 7 to 13. A negative tolerance puts the edges out
  // of order and so normally matches nothing.
  return KrPtInRotatedRect(x, y, edge(int64_t(px) - tolerance), edge(int64_t(py) - tolerance),
                           edge(int64_t(px) + tolerance), edge(int64_t(py) + tolerance), angle,
                           cx, cy);
}

namespace {

void rotatedExtentCorners(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t angle,
                          int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
  const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(left) + top) / 2);
  const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(right) + bottom) / 2);
  const int32_t back = KrPoint::wrap(-static_cast<int64_t>(angle));
  RotatePointDeg(back, cx, cy, left, top, x0, y0);
  RotatePointDeg(back, cx, cy, right, bottom, x1, y1);
}

// Two 32-bit values can differ by up to 4294967295, so the difference is taken in 64 bits and
// capped at INT32_MAX.
int32_t absDifference(int32_t a, int32_t b) {
  const int64_t d = std::llabs(static_cast<int64_t>(a) - b);
  return static_cast<int32_t>(std::min<int64_t>(d, INT32_MAX));
}

}  // namespace

int32_t KrRotatedExtentX(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t angle) {
  int32_t x0, y0, x1, y1;
  rotatedExtentCorners(left, top, right, bottom, angle, &x0, &y0, &x1, &y1);
  return absDifference(x0, x1);
}

int32_t KrRotatedExtentY(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t angle) {
  int32_t x0, y0, x1, y1;
  rotatedExtentCorners(left, top, right, bottom, angle, &x0, &y0, &x1, &y1);
  return absDifference(y0, y1);
}

// Turns the corners as offsets from one corner, which stays at 0, takes only the size of their
// bounds, and centres a box of that size on the old centre. A 100 by 50 rectangle centred on (50,
// 25) and turned by 90 becomes 50 by 100: left 25, right 75, top -25, bottom 75.
KrRect KrGeometry::rotate(const KrRect& rect, int32_t angle) {
  if (angle == 0) return rect;
  double a = angle * kPi / 180.0;
  double c = std::cos(a);
  double s = std::sin(a);
  double w = static_cast<double>(rect.right) - rect.left;
  double h = static_cast<double>(rect.bottom) - rect.top;
  const int64_t xs[4] = {KrPoint::truncate(w * c - h * s), KrPoint::truncate(w * c),
                         KrPoint::truncate(-h * s), 0};
  const int64_t ys[4] = {KrPoint::truncate(w * s + h * c), KrPoint::truncate(w * s),
                         KrPoint::truncate(h * c), 0};
  int64_t bw = *std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4);
  int64_t bh = *std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4);
  KrPoint mid = rect.center();
  KrRect out;
  out.left = KrPoint::wrap(mid.x - bw / 2);
  // Adding the full size to the left edge keeps odd widths whole: 51 puts left 25 before the
  // middle and right 26 after it.
  out.right = KrPoint::wrap(static_cast<int64_t>(out.left) + bw);
  out.top = KrPoint::wrap(mid.y - bh / 2);
  out.bottom = KrPoint::wrap(static_cast<int64_t>(out.top) + bh);
  return out;
}

// The rectangle is taken by value, so out may point at the caller's original.
void KrGeometry::rotateBy(KrRect rect, int32_t angle, KrRect* out) {
  if (out != nullptr) *out = rotate(rect, angle);
}

void KrGeometry::rotatePointOffset(int32_t x, int32_t y, int32_t w, int32_t h, int32_t angle,
                                   int32_t* outX, int32_t* outY) {
  RotatePointDeg(angle, x, y, KrPoint::wrap(static_cast<int64_t>(x) + w),
                 KrPoint::wrap(static_cast<int64_t>(y) + h), outX, outY);
}

// The reflection is done in the upright frame. About (0, 0) at angle 90, (10, 4) turns back to (4,
// -10), mirrors to (-4, -10) and turns forward to (10, -4). Both turns round, so the result can be
// slightly off the exact mirror image.
void KrGeometry::mirrorX(int32_t cx, int32_t cy, int32_t angle, int32_t x, int32_t y,
                         KrPoint* out) {
  if (out == nullptr) return;
  int32_t tx, ty;
  RotatePointDeg(KrPoint::wrap(-static_cast<int64_t>(angle)), cx, cy, x, y, &tx, &ty);
  tx = KrPoint::wrap(2 * static_cast<int64_t>(cx) - tx);
  RotatePointDeg(angle, cx, cy, tx, ty, &out->x, &out->y);
}

// Same path as mirrorX with y reflected: at angle 90 about (0, 0), (10, 4) goes through (4, -10)
// and (4, 10) to (-10, 4).
void KrGeometry::mirrorY(int32_t cx, int32_t cy, int32_t angle, int32_t x, int32_t y,
                         KrPoint* out) {
  if (out == nullptr) return;
  int32_t tx, ty;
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
  // A vertical line has no slope, and the division below would be by zero.
  if (x0 == x1) return static_cast<float>(std::fabs(static_cast<double>(x0) - px));
  float m = static_cast<float>(static_cast<int64_t>(y0) - y1) /
            static_cast<float>(static_cast<int64_t>(x0) - x1);
  float v = m * static_cast<float>(px) - static_cast<float>(py) +
            (static_cast<float>(y0) - m * static_cast<float>(x0));
  // The vertical gap between line and point loses its fraction before it is scaled to a
  // perpendicular distance. For the line (0, 0) to (4, 3) and the point (2, 0) the gap 1.5 becomes
  // 1, so the result is 1 / 1.25 = 0.8 and not 1.2.
  int32_t iv = truncToInt(v);
  float magnitude = std::fabs(static_cast<float>(iv));
  return magnitude / std::sqrt(1.0f + m * m);
}

float KrGeometry::distanceToSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px,
                                    int32_t py) {
  float len = distancePoints(x0, y0, x1, y1);
  if (len == 0.0f) return distancePoints(x0, y0, px, py);
  // t is the distance along the segment in units, not a 0 to 1 fraction, hence the comparison with
  // len. For (0, 0) to (10, 0) and the point (4, 3), t is 40 / 10 = 4, which lies inside, and the
  // cross product 30 / 10 gives the distance 3.
  float t = static_cast<float>(dot(x0, y0, x1, y1, px, py)) / len;
  if (t < 0.0f) return distancePoints(x0, y0, px, py);
  if (t > len) return distancePoints(x1, y1, px, py);
  int64_t cross = (static_cast<int64_t>(py) - y0) * (static_cast<int64_t>(x1) - x0) +
                  (static_cast<int64_t>(x0) - px) * (static_cast<int64_t>(y1) - y0);
  return static_cast<float>(std::fabs(static_cast<double>(cross))) / len;
}

bool KrGeometry::projectsOntoSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px,
                                     int32_t py) {
  float len = distancePoints(x0, y0, x1, y1);
  // A segment of no length would divide by zero below.
  if (len == 0.0f) return true;
  float t = static_cast<float>(dot(x0, y0, x1, y1, px, py)) / len;
  return t >= 0.0f && t <= len;
}

double KrGeometry::angleOf(const KrPoint& from, const KrPoint& to) {
  double dx = static_cast<double>(to.x) - from.x;
  // Subtracted the other way round from dx so that up on the screen counts as positive.
  double dy = static_cast<double>(from.y) - to.y;
  if (dx == 0) {
    if (dy == 0) return 0;
    return dy > 0 ? 90 : 270;
  }
  if (dy == 0) return dx > 0 ? 0 : 180;
  // atan covers only -90 to 90, so the quadrant is restored afterwards. From (0, 0) to (-10, 10),
  // dx and dy are both -10: atan gives 45, and adding 180 makes 225.
  double a = std::atan(dy / dx) * 57.29577951308;
  if (dx > 0 && dy < 0) a += 360;
  if (dx < 0) a += 180;
  return a;
}

int32_t pointOrder(const KrPoint& a, const KrPoint& b, const KrPoint& c) {
  // When a and b coincide there is no line, and c counts as on it only if it is the same point. A
  // c with another x gets 0 from the distance test, where both sides are 0.
  if (a.x == b.x && a.y == b.y && c.x == b.x) return c.y == b.y ? 2 : 0;
  const int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
  // Products of 33-bit differences do not fit 64 bits: twice the area in
  // double, exact for every curve of device size.
  const double d = std::fabs(double(ax - bx) * double(cy - ay) + double(cx - ax) * double(by - ay));
  // d is base times height, and the longer axis extent stands in for the base length. With a (0,
  // 0) and b (10, 0), c (5, 1) gives 10 >= 10 and is off the line, while c (5, 0) gives 0 and ends
  // as 2.
  if (d >= double(std::max(std::llabs(bx - ax), std::llabs(by - ay)))) return 0;
  auto between = [](int64_t lo, int64_t v, int64_t hi) {
    return (lo < v && v < hi) || (hi < v && v < lo);
  };
  if (between(bx, ax, cx) || between(by, ay, cy)) return 1;
  // The x test settles lines that are not vertical. The y tests here and below find c beyond b
  // when x does not change.
  if (between(ax, bx, cx) || (ay < by && by < cy)) return 3;
  if (cy < by) return by < ay ? 3 : 2;
  return 2;
}

namespace {

// Far more halvings than a curve within the 32-bit range needs to reach one
// unit; a piece still split at this depth is taken as it is.
constexpr int32_t kMaxFlattenDepth = 64;

// Handles one piece of the curve: it either stores a start point or halves the piece and recurses.
// count is shared by the whole recursion, so every call sees the room already used.
void flattenPiece(float* out, int32_t* count, const float p[8], int32_t capacity,
                  int32_t depth) {
  auto put = [&](float x, float y) {
    // A pair is stored whole or not at all, and a negative count stores nothing.
    if (*count < 0 || *count > capacity - 2) return;
    out[*count] = x;
    out[*count + 1] = y;
    *count += 2;
  };
  // Past half full, halving stops and each remaining piece becomes a straight chord. With capacity
  // 100, a count of 94 still stores both ends and reaches 98; from 96 on, pieces are dropped.
  if (*count > capacity / 2) {
    if (*count < capacity - 4) {
      put(p[0], p[1]);
      put(p[6], p[7]);
    }
    return;
  }
  float l[8], r[8];
  {
    // De Casteljau halving: repeated midpoints give the control points of both halves, which share
    // (mx, my), so no gap opens between them.
    const float m01x = (p[0] + p[2]) / 2, m01y = (p[1] + p[3]) / 2;
    const float m12x = (p[2] + p[4]) / 2, m12y = (p[3] + p[5]) / 2;
    const float m23x = (p[4] + p[6]) / 2, m23y = (p[5] + p[7]) / 2;
    const float m012x = (m01x + m12x) / 2, m012y = (m01y + m12y) / 2;
    const float m123x = (m12x + m23x) / 2, m123y = (m12y + m23y) / 2;
    const float mx = (m012x + m123x) / 2, my = (m012y + m123y) / 2;
    const float left[8] = {p[0], p[1], m01x, m01y, m012x, m012y, mx, my};
    const float right[8] = {mx, my, m123x, m123y, m23x, m23y, p[6], p[7]};
    std::copy(left, left + 8, l);
    std::copy(right, right + 8, r);
  }
  KrPoint q[4];
  for (int i = 0; i < 4; ++i) q[i] = KrPoint(double(p[2 * i]), double(p[2 * i + 1]));
  auto near = [](int32_t u, int32_t v) { return std::llabs(int64_t(u) - v) <= 1; };
  const bool small = near(q[1].x, q[0].x) && near(q[1].y, q[0].y) && near(q[2].x, q[0].x) &&
                     near(q[2].y, q[0].y) && near(q[3].y, q[0].y) && near(q[3].x, q[1].x);
  // The straight test needs both inner control points on the chord between the ends, since one
  // alone would miss a bend at the other. The depth limit bounds the recursion whatever the
  // coordinates are.
  if (small || depth >= kMaxFlattenDepth ||
      (pointOrder(q[0], q[3], q[1]) == 2 && pointOrder(q[0], q[3], q[2]) == 2)) {
    // Only the start is stored because the next piece starts at this one's end. For the straight
    // control points (0, 0), (10, 0), (20, 0), (30, 0) and an empty buffer, just (0, 0) is written
    // and count becomes 2.
    put(p[0], p[1]);
    return;
  }
  // The left half must go first so that the points come out in curve order.
  flattenPiece(out, count, l, capacity, depth + 1);
  flattenPiece(out, count, r, capacity, depth + 1);
}

}  // namespace

void flattenCubic(float* out, int32_t* count, const float control[8], int32_t capacity) {
  if (out == nullptr || count == nullptr || control == nullptr || capacity < 2) return;
  flattenPiece(out, count, control, capacity, 0);
}

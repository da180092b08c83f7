/*
 * Draws a line's end shapes by scaling a small outline, turning it to the line's direction and
 * moving it to the end point. drawEnds finds each direction with segmentAngle, and drawOne gets
 * its size from scales.
 */
#include "sheet/base/xlsLineEnds.h"

#include <cmath>

namespace {
// The row is the size code: code 5 gives 5 along and 10 across the line.
const int32_t kFactors[9][2] = {{3, 3}, {3, 5}, {3, 10}, {5, 3}, {5, 5}, {5, 10}, {10, 3}, {10, 5}, {10, 10}};
constexpr double kPi = 3.1415927f;

struct Shape {
  int32_t count;
  int32_t x[5];
  int32_t y[5];
};
// Outlines lie along positive x in units where 200 is one full scale. The first three have their
// tip at the origin, the last two are centred on it, and each polygon repeats its first point to
// close.
const Shape kShapes[5] = {
    {4, {0, 200, 200, 0}, {0, -100, 100, 0}},
    {5, {0, 200, 150, 200, 0}, {0, -100, 0, 100, 0}},
    {5, {0, 200, 100, 200, 0}, {0, -100, 0, 100, 0}},
    {5, {0, 100, 0, -100, 0}, {-100, 0, 100, 0, -100}},
    {2, {-100, 100}, {-100, 100}},
};
}  // namespace

void xlsLineEnds::copyFrom(const xlsLineEnds& o) {
  startKind = o.startKind, endKind = o.endKind, startSize = o.startSize, endSize = o.endSize;
  bytes[0] = o.bytes[0];
}

double xlsLineEnds::segmentAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Equal points also end here and give 180.
  if (y1 == y2) return x1 < x2 ? 0 : 180;
  if (x1 == x2) return y1 > y2 ? 90 : 270;
  // Screen y grows downward, so y1 - y2 makes upward positive: (0,0) to (10,10) gives -45, then
  // 315.
  double a = std::atan2(static_cast<double>(y1 - y2), static_cast<double>(x2 - x1)) * 180.0 / kPi;
  while (a < 0) a += 360;
  while (a >= 360) a -= 360;
  return a;
}

void xlsLineEnds::scales(int32_t size, int32_t width, int32_t extra, int32_t* scaleX, int32_t* scaleY) {
  if (size < 0 || size > 8) size = 0;
  // Below 100 the division would give 0 and flatten the shape, so 1 is the floor. Code 5 at width
  // 40 gives 200 and 400, hence scales 2 and 4 before extra.
  int32_t a = kFactors[size][0] * width, b = kFactors[size][1] * width;
  *scaleX = (a <= 99 ? 1 : a / 100) + extra;
  *scaleY = (b > 99 ? b / 100 : 1) + extra;
}

void xlsLineEnds::drawOne(xlsLinePainterContext* painter, int32_t kind, int32_t size, int32_t extra, int32_t px,
                          int32_t py, double angle) const {
  if (kind < 1 || kind > 5) return;
  int32_t sx, sy;
  scales(size, painter->lineWidthPixels(), extra, &sx, &sy);
  const Shape& shape = kShapes[kind - 1];
  if (kind == 5) {
    painter->ellipse(px + shape.x[0] * sx / 200, py + shape.y[0] * sy / 200, px + shape.x[1] * sx / 200,
                     py + shape.y[1] * sy / 200);
    return;
  }
  double a = std::fmod(angle, 360.0) * kPi / 180.0;
  double c = std::cos(a), s = std::sin(a);
  int32_t xs[5], ys[5];
  for (int32_t i = 0; i < shape.count; ++i) {
    double x = static_cast<double>(shape.x[i] * sx) / 200, y = static_cast<double>(shape.y[i] * sy) / 200;
    xs[i] = static_cast<int32_t>(std::trunc(x * c - y * s)) + px;
    // The turned y is subtracted because the angle counts upward while screen y counts downward.
    ys[i] = py - static_cast<int32_t>(std::trunc(y * c + x * s));
  }
  painter->fillPolygon(xs, ys, shape.count);
}

void xlsLineEnds::drawEnds(xlsLinePainterContext* painter, int32_t extra, const int32_t* xs, const int32_t* ys,
                           int32_t n) const {
  if (painter == nullptr || xs == nullptr || ys == nullptr || n < 2) return;
  if (startKind != 0) drawOne(painter, startKind, startSize, extra, xs[0], ys[0], segmentAngle(xs[0], ys[0], xs[1], ys[1]));
  if (endKind != 0) {
    // Adding 180 points the shape back into the line; the sum may pass 360, which drawOne reduces.
    double a = segmentAngle(xs[n - 2], ys[n - 2], xs[n - 1], ys[n - 1]) + 180;
    drawOne(painter, endKind, endSize, extra, xs[n - 1], ys[n - 1], a);
  }
}

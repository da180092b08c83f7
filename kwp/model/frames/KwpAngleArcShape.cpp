/*
 * Draws and hit-tests a pie sector kept as two angles in degrees, counter-clockwise from the
 * right. setFromPoints derives the angles from three points, and the flips rewrite them. The
 * rectangle is not stored here: drawing and outlinePoints take it from the caller, hitTest from
 * the frame.
 */
#include "kwp/model/frames/KwpAngleArcShape.h"

#include <cmath>
#include <new>

#include "common/context/KrHeap.h"
#include "graphics/shape/KrDrawingFigures.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrLineFormat.h"
#include "kwp/model/frames/KwpFrame.h"

double KwpAngleArcShape::angleOf(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Axis directions are answered exactly, ahead of the rounded pi below. Two equal points give
  // 180. From (0, 0) to (10, -10) the result is about 45, as y grows downward.
  if (y0 == y1) return x0 < x1 ? 0 : 180;
  if (x0 == x1) return y1 < y0 ? 90 : 270;
  double a = std::atan2(double(y0) - y1, double(x1) - x0) * 180 / 3.141592;
  if (a < 0) a += 360;
  if (a > 360) a -= 360;
  return a;
}

void KwpAngleArcShape::setFromPoints(KrRect* outRect, const KrPoint& start, const KrPoint& end,
                                     const KrPoint& centre) {
  m_dStartAngle = angleOf(centre.x, centre.y, start.x, start.y);
  m_dEndAngle = angleOf(centre.x, centre.y, end.x, end.y);
  if (outRect == nullptr) return;
  double dx = double(start.x) - centre.x, dy = double(start.y) - centre.y;
  // The end point sets only an angle; the radius is the distance from centre to start, cut to a
  // whole number. A start 30 across and 40 down gives 50, so a box 100 wide. The cap keeps the
  // cast within int32.
  double radius = std::trunc(std::sqrt(dx * dx + dy * dy));
  int32_t r = radius < 1e9 ? static_cast<int32_t>(radius) : 1000000000;
  *outRect = KrRect(centre.x - r, centre.y - r, centre.x + r, centre.y + r);
}

KrPoint KwpAngleArcShape::pointAt(const KrRect& rect, double angle) {
  int32_t cx = rect.left + (rect.right - rect.left) / 2;
  int32_t cy = rect.top + (rect.bottom - rect.top) / 2;
  float a = static_cast<float>(angle / 360 * 6.2831854);
  int32_t x = cx + static_cast<int32_t>(static_cast<float>(rect.right - rect.left) * 0.5f *
                                        static_cast<float>(std::cos(a)));
  int32_t y = cy - static_cast<int32_t>(static_cast<float>(rect.bottom - rect.top) * 0.5f *
                                        static_cast<float>(std::sin(a)));
  return KrPoint(x, y);
}

KrPoint* KwpAngleArcShape::outlinePoints(const KrRect& rect, const KrPoint& origin,
                                         int32_t* outCount) const {
  if (outCount != nullptr) *outCount = 3;
  KrPoint* out = static_cast<KrPoint*>(KrMalloc(3 * static_cast<int32_t>(sizeof(KrPoint))));
  if (out == nullptr) return nullptr;
  KrPoint s = pointAt(rect, m_dStartAngle), e = pointAt(rect, m_dEndAngle);
  KrPoint c(rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2);
  out[0] = KrPoint(s.x - origin.x, s.y - origin.y);
  out[1] = KrPoint(c.x - origin.x, c.y - origin.y);
  out[2] = KrPoint(e.x - origin.x, e.y - origin.y);
  return out;
}

// Mirroring turns angle a into 360 - a and reverses the direction, so the ends also swap: 30 to 90
// becomes 270 to 330.
void KwpAngleArcShape::flipVertical() {
  double s = m_dStartAngle;
  m_dStartAngle = 360 - m_dEndAngle;
  m_dEndAngle = 360 - s;
}

void KwpAngleArcShape::flipHorizontal() {
  // Computes 180 - a with a full turn added, which keeps angles up to 540 from going negative: 30
  // gives 510, then 150. Fractions of a degree are dropped.
  auto turn = [](double a) {
    double v = std::trunc(540 - a);
    int64_t i = std::fabs(v) < 1e15 ? static_cast<int64_t>(v) : 0;
    return static_cast<double>(i % 360);
  };
  double s = m_dStartAngle;
  m_dStartAngle = turn(m_dEndAngle);
  m_dEndAngle = turn(s);
}

void KwpAngleArcShape::fillStep(const KrFillFormat& fill, KrPainter* painter,
                                const KrRect& device, const KrRect&, const KrViewport*) {
  FigureFillPie(fill, painter, device, m_dStartAngle, m_dEndAngle);
}

void KwpAngleArcShape::outlineStep(const KrLineFormat& line, KrPainter* painter,
                                   const KrRect& device, const KrRect&, const KrViewport*) {
  DrawingFigureParams params;
  params.startAngle = m_dStartAngle;
  params.endAngle = m_dEndAngle;
  FigureOutline(line, painter, kFigurePie, device, params);
}

bool KwpAngleArcShape::hitTest(int32_t x, int32_t y, const KwpFrame* frame) const {
  if (frame == nullptr) return false;
  const KrRect& r = frame->m_rect;
  if (!hitTestBounds(x, y, r)) return false;
  if (fillPresent() || isPictureFrame(frame)) return true;
  double sweep = m_dEndAngle - m_dStartAngle;
  // An arc that passes 0 degrees ends below its start: 300 to 60 gives -240, then 120.
  if (sweep < 0) sweep += 360;
  KrPoint points[kArcSteps + 1];
  KrDrawShapeArcPoints(r, m_dStartAngle, sweep, kArcSteps, points);
  return hitPath(points, kArcSteps + 1, x, y, hitTolerance());
}

KrShape* KwpAngleArcShape::clone() const {
  KwpAngleArcShape* copy = new (std::nothrow) KwpAngleArcShape();
  if (copy == nullptr) return nullptr;
  if (!copyShapeTo(copy)) {
    delete copy;
    return nullptr;
  }
  copy->m_dStartAngle = m_dStartAngle;
  copy->m_dEndAngle = m_dEndAngle;
  return copy;
}

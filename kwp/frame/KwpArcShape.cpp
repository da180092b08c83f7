/*
 * Paints, hit-tests and copies a quarter ellipse whose one piece of state here is the quadrant
 * number. setQuadrant derives it from two points, and the fill, outline and hit-test paths each
 * read it afresh, so a change needs no other update in this class. Painting works on the device
 * rectangle, hitTest on the frame's own m_rect.
 */
#include "kwp/frame/KwpArcShape.h"

#include <new>

#include "graphics/shape/KrDrawingFigures.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrLineFormat.h"
#include "graphics/shape/KrShapeMath.h"
#include "kwp/model/frames/KwpFrame.h"

void KwpArcShape::setQuadrant(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  m_nQuadrant = PointQuadrant(x1, y1, x2, y2);
}

void KwpArcShape::clearFill() { m_fill.setColor(0xFFFFFFFFu); }

void KwpArcShape::arcPoints(const KrRect& rect, KrPoint* out) const {
  // The quadrant's ellipse has its centre on a corner of the rectangle; the
  // painter's angles turn with y downward, the arc points with y upward.
  KrRect ellipse = ArcEllipseFromQuadrant(rect, m_nQuadrant);
  // Start and sweep change sign together, which mirrors the arc top to bottom and keeps its
  // extent: 90 and 90 go on as -90 and -90.
  int32_t start = 0, sweep = 0;
  AnglesForQuadrant(m_nQuadrant & 3, &start, &sweep);
  KrDrawShapeArcPoints(ellipse, -start, -sweep, kArcSteps, out);
}

void KwpArcShape::fillStep(const KrFillFormat& fill, KrPainter* painter, const KrRect& device,
                           const KrRect&, const KrViewport*) {
  FigureFillArc(fill, painter, device, m_nQuadrant);
}

void KwpArcShape::outlineStep(const KrLineFormat& line, KrPainter* painter, const KrRect& device,
                              const KrRect&, const KrViewport*) {
  // The outline names its quarter by two corners of the rectangle.
  DrawingFigureParams params;
  params.quadrant = m_nQuadrant;
  const int32_t l = device.left, t = device.top, r = device.right, b = device.bottom;
  // Quadrants 0 and 2 share a diagonal and differ in its direction, as do 1 and 3. For a device
  // rectangle from (0,0) to (100,50), quadrant 0 runs from (0,50) to (100,0).
  switch (m_nQuadrant & 3) {
    case 0:
      params.p0 = KrPoint(l, b), params.p1 = KrPoint(r, t);
      break;
    case 1:
      params.p0 = KrPoint(l, t), params.p1 = KrPoint(r, b);
      break;
    case 2:
      params.p0 = KrPoint(r, t), params.p1 = KrPoint(l, b);
      break;
    default:
      params.p0 = KrPoint(r, b), params.p1 = KrPoint(l, t);
      break;
  }
  FigureOutline(line, painter, kFigureArc, device, params);
}

bool KwpArcShape::hitTest(int32_t x, int32_t y, const KwpFrame* frame) const {
  if (frame == nullptr) return false;
  const KrRect& r = frame->m_rect;
  if (!hitTestBounds(x, y, r)) return false;
  // With a fill or a picture, a point that passes the bounds test is a hit even outside the
  // quarter.
  if (fillPresent() || isPictureFrame(frame)) return true;
  KrPoint points[kArcSteps + 1];
  arcPoints(r, points);
  return hitPath(points, kArcSteps + 1, x, y, hitTolerance());
}

KrShape* KwpArcShape::clone() const {
  KwpArcShape* copy = new (std::nothrow) KwpArcShape();
  if (copy == nullptr) return nullptr;
  if (!copyShapeTo(copy)) {
    delete copy;
    return nullptr;
  }
  // The quadrant belongs to this class, not to the base; without this line the copy would keep the
  // default 0.
  copy->m_nQuadrant = m_nQuadrant;
  return copy;
}

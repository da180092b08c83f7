/*
 * Paints, hit-tests and copies an ellipse that is fully given by its rectangle, so the class adds
 * no state of its own and clone needs nothing beyond copyShapeTo. Painting uses the device
 * rectangle, hitTest the frame's m_rect.
 */
#include "kwp/frame/KwpEllipseShape.h"

#include <new>

#include "graphics/shape/KrDrawingFigures.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrLineFormat.h"
#include "kwp/model/frames/KwpFrame.h"

namespace {

constexpr int32_t kEllipseSteps = 64;

}  // namespace

void KwpEllipseShape::fillStep(const KrFillFormat& fill, KrPainter* painter,
                               const KrRect& device, const KrRect&, const KrViewport*) {
  FigureFillEllipse(fill, painter, device);
}

void KwpEllipseShape::outlineStep(const KrLineFormat& line, KrPainter* painter,
                                  const KrRect& device, const KrRect&, const KrViewport*) {
  FigureOutline(line, painter, kFigureEllipse, device, DrawingFigureParams());
}

bool KwpEllipseShape::hitTest(int32_t x, int32_t y, const KwpFrame* frame) const {
  if (frame == nullptr) return false;
  const KrRect& r = frame->m_rect;
  if (!hitTestBounds(x, y, r)) return false;
  if (!fillPresent() && !isPictureFrame(frame)) {
    KrPoint points[kEllipseSteps + 1];
    KrDrawShapeArcPoints(r, 0, 360, kEllipseSteps, points);
    return hitPath(points, kEllipseSteps + 1, x, y, hitTolerance());
  }
  double rx = (double(r.right) - r.left) / 2, ry = (double(r.bottom) - r.top) / 2;
  // A flat rectangle has no inside, and the divisions below need radii above zero.
  if (rx <= 0 || ry <= 0) return false;
  // Offsets are scaled to a unit circle. In a rectangle from (0,0) to (100,50), the point (90,25)
  // gives 0.8 and 0, a hit; (95,45) gives 0.9 and 0.8, sum 1.45, a miss.
  double dx = (x - (double(r.left) + rx)) / rx, dy = (y - (double(r.top) + ry)) / ry;
  return dx * dx + dy * dy <= 1.0;
}

KrShape* KwpEllipseShape::clone() const {
  KwpEllipseShape* copy = new (std::nothrow) KwpEllipseShape();
  if (copy == nullptr) return nullptr;
  if (!copyShapeTo(copy)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

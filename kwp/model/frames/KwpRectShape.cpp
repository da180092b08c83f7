/*
 * Draws and hit-tests a rectangle whose corners may be rounded by a percentage of its size.
 * cornerBox turns the percentage into corner radii, which outlineStep uses for the painted border
 * and outline uses for the point list that hitTest checks. The radii are derived anew from the
 * rectangle at hand, so the rounding follows the frame when it is resized.
 */
#include "kwp/model/frames/KwpRectShape.h"

#include <algorithm>
#include <new>

#include "graphics/shape/KrDrawingFigures.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrLineFormat.h"
#include "kwp/model/frames/KwpFrame.h"

KrPoint KwpRectShape::cornerBox(int32_t width, int32_t height, int32_t roundX, int32_t roundY) {
  if (roundX < 1 || roundY < 1) return KrPoint(0, 0);
  // The cap of 99 keeps two opposite corners from meeting, and 64 bits keep the product from
  // overflowing. A 201 x 101 box with rounding 50 gives 200 * 50 / 200 = 50 by 100 * 50 / 200 =
  // 25.
  int64_t rx = (int64_t(width) - 1) * std::min(roundX, 99) / 200;
  int64_t ry = (int64_t(height) - 1) * std::min(roundY, 99) / 200;
  return KrPoint(static_cast<int32_t>(rx), static_cast<int32_t>(ry));
}

int32_t KwpRectShape::outline(int32_t x, int32_t y, int32_t width, int32_t height, int32_t roundX,
                              int32_t roundY, KrPoint* out) {
  if (out == nullptr) return 0;
  int32_t r = x + width, b = y + height;
  // Both forms run top-left, bottom-left, bottom-right, top-right, and the closing side back to
  // the first point is not written out.
  if (roundX < 1 || roundY < 1) {
    out[0] = KrPoint(x, y);
    out[1] = KrPoint(x, b);
    out[2] = KrPoint(r, b);
    out[3] = KrPoint(r, y);
    return 4;
  }
  KrPoint box = cornerBox(width, height, roundX, roundY);
  int32_t rx = box.x, ry = box.y;
  // Each corner arc belongs to the ellipse of radii (rx, ry) centred inside
  // the corner.
  const KrRect corners[4] = {
      KrRect(x, y, x + 2 * rx, y + 2 * ry),  // top-left, from 90
      KrRect(x, b - 2 * ry, x + 2 * rx, b),  // bottom-left, from 180
      KrRect(r - 2 * rx, b - 2 * ry, r, b),  // bottom-right, from 270
      KrRect(r - 2 * rx, y, r, y + 2 * ry),  // top-right, from 0
  };
  const double starts[4] = {90, 180, 270, 0};
  for (int i = 0; i < 4; ++i) {
    // Each arc takes 9 points, so the four start at slots 0, 9, 18 and 27; the straight sides are
    // the gaps between one arc's last point and the next arc's first.
    KrDrawShapeArcPoints(corners[i], starts[i], 90, kArcSteps, out + i * (kArcSteps + 1));
  }
  return kMaxOutline;
}

void KwpRectShape::fillStep(const KrFillFormat& fill, KrPainter* painter, const KrRect& device,
                            const KrRect&, const KrViewport*) {
  FigureFillRect(fill, painter, device, std::max(m_nRounding, 0));
}

void KwpRectShape::outlineStep(const KrLineFormat& line, KrPainter* painter,
                               const KrRect& device, const KrRect&, const KrViewport*) {
  DrawingFigureParams params;
  if (m_nRounding > 0) {
    KrPoint box = cornerBox(device.right - device.left, device.bottom - device.top, m_nRounding,
                            m_nRounding);
    // The filler takes the percentage itself, but the outline wants the full width and height of
    // the corner ellipse, hence twice the radii: (100, 50) for the 201 x 101 box at 50.
    params.radii = KrPoint(2 * box.x, 2 * box.y);
  }
  FigureOutline(line, painter, kFigureRoundRect, device, params);
}

bool KwpRectShape::hitTest(int32_t x, int32_t y, const KwpFrame* frame) const {
  if (frame == nullptr) return false;
  const KrRect& r = frame->m_rect;
  if (!hitTestBounds(x, y, r)) return false;
  // A filled box needs no corner test, so a click in the cut-off part of a rounded corner counts
  // as a hit too.
  if (fillPresent() || isPictureFrame(frame)) return true;
  KrPoint points[kMaxOutline];
  int32_t n = outline(r.left, r.top, r.right - r.left, r.bottom - r.top, m_nRounding, m_nRounding,
                      points);
  return hitPath(points, n, x, y, hitTolerance());
}

KrShape* KwpRectShape::clone() const {
  KwpRectShape* copy = new (std::nothrow) KwpRectShape();
  if (copy == nullptr) return nullptr;
  if (!copyShapeTo(copy)) {
    delete copy;
    return nullptr;
  }
  copy->m_nRounding = m_nRounding;
  copy->m_nShapeKind = m_nShapeKind;
  return copy;
}

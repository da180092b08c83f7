/*
 * Keeps a line as two points local to its frame and draws, hit-tests and copies it from them. draw
 * checks that there is an outline and hands over to outlineStep, which adds the frame's corner
 * before converting to device units. drawPlain adds no corner and overwrites its points with the
 * device result.
 */
#include "kwp/model/frames/KwpLineShape.h"

#include <algorithm>
#include <new>

#include "graphics/shape/KrDrawingFigures.h"
#include "graphics/shape/KrLineFormat.h"
#include "kwp/model/frames/KwpFrame.h"

// The two axes are settled separately, so the slant survives: with start (30, 50), end (10, 20)
// and a rect 100 wide and 40 high, start becomes (100, 40) and end (0, 0).
void KwpLineShape::fitToRect(const KrRect& rect) {
  int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (h != 0) {
    bool startFirst = m_start.y <= m_end.y;
    m_start.y = startFirst ? 0 : h;
    m_end.y = startFirst ? h : 0;
  }
  if (w != 0) {
    bool startFirst = m_start.x <= m_end.x;
    m_start.x = startFirst ? 0 : w;
    m_end.x = startFirst ? w : 0;
  }
}

void KwpLineShape::flipVertical() { std::swap(m_start.y, m_end.y); }

void KwpLineShape::flipHorizontal() { std::swap(m_start.x, m_end.x); }

void KwpLineShape::draw(KrPainter* painter, const KwpFrame* /*frame*/, const KrRect& rect,
                        const KrViewport* viewport, bool /*suppressFill*/) {
  // A line has no fill and no shadow.
  if (painter == nullptr || !outlinePresent()) return;
  outlineStep(deviceLine(viewport), painter, KrDrawShapeRectToDevice(viewport, rect), rect,
              viewport);
}

void KwpLineShape::outlineStep(const KrLineFormat& line, KrPainter* painter,
                               const KrRect& device, const KrRect& rect,
                               const KrViewport* viewport) {
  DrawingFigureParams params;
  params.p0 = KrDrawShapeToDevice(viewport, rect.left + m_start.x, rect.top + m_start.y);
  params.p1 = KrDrawShapeToDevice(viewport, rect.left + m_end.x, rect.top + m_end.y);
  FigureOutline(line, painter, kFigureLine, device, params);
}

void KwpLineShape::drawPlain(KrPainter* painter, const KrViewport* viewport) {
  if (painter == nullptr) return;
  // The converted points replace the stored ones, so a second call without new points would
  // convert device units again.
  m_start = KrDrawShapeToDevice(viewport, m_start.x, m_start.y);
  m_end = KrDrawShapeToDevice(viewport, m_end.x, m_end.y);
  KrLineFormat line = deviceLine(viewport);
  // Plain borders carry no arrowheads.
  line.setEndKinds(0, 0);
  DrawingFigureParams params;
  params.p0 = m_start;
  params.p1 = m_end;
  FigureOutline(line, painter, kFigureLine, KrRect(m_start, m_end), params);
}

bool KwpLineShape::hitTest(int32_t x, int32_t y, const KwpFrame* frame) const {
  if (frame == nullptr) return false;
  // The stored points are relative to the frame, so its corner is added before they are compared
  // with x and y.
  KrPoint a(frame->m_rect.left + m_start.x, frame->m_rect.top + m_start.y);
  KrPoint b(frame->m_rect.left + m_end.x, frame->m_rect.top + m_end.y);
  KrPoint pts[2] = {a, b};
  // One segment: the path test with two points tests it once each way.
  return hitPath(pts, 2, x, y, 2 * hitTolerance());
}

KrShape* KwpLineShape::clone() const {
  KwpLineShape* copy = new (std::nothrow) KwpLineShape();
  if (copy == nullptr) return nullptr;
  // When the shared shape part cannot be copied, the half-filled clone is dropped and the caller
  // gets null.
  if (!copyShapeTo(copy)) {
    delete copy;
    return nullptr;
  }
  copy->m_start = m_start;
  copy->m_end = m_end;
  return copy;
}

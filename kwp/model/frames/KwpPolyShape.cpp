/*
 * Keeps one owned array of points in shape-local coordinates and, for drawing and hit testing,
 * scales a fresh copy into the target rectangle. fillStep and outlineStep map into the device
 * rectangle, hitTest into the frame's own, and PointsHolder releases the temporary array when they
 * return. setPoints and setDrawnCurve build the new array completely before releasing the old one,
 * so a failure leaves the shape as it was. The curve flag decides whether the array is read as
 * polygon corners or as Bezier control points.
 */
#include "kwp/model/frames/KwpPolyShape.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "graphics/shape/KrDrawingFigures.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrLineFormat.h"
#include "kwp/model/frames/KwpFrame.h"

namespace {

// The limit is one above kMaxPoints because mapPoints asks for an extra slot; up to there the byte
// size still fits int32_t and the multiplication cannot overflow.
KrPoint* newPoints(int32_t count) {
  if (count < 0 || count > KwpPolyShape::kMaxPoints + 1) return nullptr;
  return static_cast<KrPoint*>(KrMalloc(count * static_cast<int32_t>(sizeof(KrPoint))));
}

// Frees a point array on every exit.
struct PointsHolder {
  // Whoever keeps the array must set p to null first, as setDrawnCurve does, or it is freed under
  // its new owner.
  KrPoint* p;
  ~PointsHolder() { KrFree(p); }
};

// The Bezier chain flattened into a polygon (eight steps per segment).
std::vector<KrPoint> flattenCurve(const KrPoint* pts, int32_t count) {
  std::vector<KrPoint> out;
  if (pts == nullptr || count < 1) return out;
  out.push_back(pts[0]);
  constexpr int kSteps = 8;
  // Neighbouring segments share an end point, so i moves by 3 and s starts at 1 to avoid writing
  // the joint twice: 7 control points make 2 segments and 1 + 2 * 8 = 17 points. Points that do
  // not complete a segment are ignored.
  for (int32_t i = 0; i + 3 < count; i += 3) {
    const KrPoint &a = pts[i], &b = pts[i + 1], &c = pts[i + 2], &d = pts[i + 3];
    for (int s = 1; s <= kSteps; ++s) {
      double t = double(s) / kSteps, u = 1 - t;
      double x = u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x;
      double y = u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y;
      out.emplace_back(x, y);
    }
  }
  return out;
}

}  // namespace

KwpPolyShape::~KwpPolyShape() { KrFree(m_pPoints); }

bool KwpPolyShape::setPoints(const KrPoint* points, int32_t count) {
  if (count < 0 || count > kMaxPoints || (points == nullptr && count > 0)) return false;
  KrPoint* copy = nullptr;
  if (count > 0) {
    copy = newPoints(count);
    if (copy == nullptr) return false;
    std::memcpy(copy, points, static_cast<size_t>(count) * sizeof(KrPoint));
  }
  // Freed only after the copy is made, so points may refer to this shape's own array. The two
  // flags and m_drawnRect keep their values.
  KrFree(m_pPoints);
  m_pPoints = copy;
  m_nCount = count;
  return true;
}

KrPoint* KwpPolyShape::mapPoints(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  if (m_pPoints == nullptr || m_nCount < 1) return nullptr;
  KrPoint* out = newPoints(m_nCount + 1);
  if (out == nullptr) return nullptr;
  KrRect box = pointsBounds(m_pPoints, m_nCount);
  int32_t bw = box.right - box.left, bh = box.bottom - box.top;
  for (int32_t i = 0; i < m_nCount; ++i) {
    // The box supplies only its size and its corner is not subtracted, so the result starts at
    // left and top only if the stored minimum is 0. With bw 200 and a target from 100 to 500, x =
    // 50 lands at 100 + 50 * 400 / 200 = 200.
    out[i] = KrPoint(left + KrMulDivF(m_pPoints[i].x, right - left, bw),
                     top + KrMulDivF(m_pPoints[i].y, bottom - top, bh));
  }
  if (m_bClosed) {
    out[m_nCount] = out[0];
  } else if (m_nCount == 3) {
    out[m_nCount] = out[m_nCount - 1];
  } else {
    out[m_nCount] = KrPoint(0, 0);
  }
  return out;
}

KrPoint* KwpPolyShape::copyPoints(int32_t* outCount) const {
  // Written before the allocation, so the returned pointer, not the count, tells whether there is
  // a copy.
  if (outCount != nullptr) *outCount = m_nCount;
  if (m_pPoints == nullptr || m_nCount < 1) return nullptr;
  KrPoint* copy = newPoints(m_nCount);
  if (copy != nullptr)
    std::memcpy(copy, m_pPoints, static_cast<size_t>(m_nCount) * sizeof(KrPoint));
  return copy;
}

void KwpPolyShape::mirrorY(int32_t extent) {
  // The minimum stays 0 only when extent equals the largest y: with extent 100, y = 100 becomes 0
  // and y = 30 becomes 70.
  for (int32_t i = 0; i < m_nCount; ++i) m_pPoints[i].y = extent - m_pPoints[i].y;
}

void KwpPolyShape::mirrorX(int32_t extent) {
  for (int32_t i = 0; i < m_nCount; ++i) m_pPoints[i].x = extent - m_pPoints[i].x;
}

void KwpPolyShape::clearOpenFill() {
  if (m_bClosed == 0) m_fill.setColor(0xFFFFFFFFu);
}

KrPoint KwpPolyShape::midpoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2 && y1 == y2) return KrPoint(x1, y1);
  // Working in double keeps the difference of two far-apart coordinates from overflowing; 0 and 5
  // give 2.5, cut to 2.
  return KrPoint(static_cast<int32_t>(x2 + (double(x1) - x2) / 2),
                 static_cast<int32_t>(y2 + (double(y1) - y2) / 2));
}

void KwpPolyShape::controlPoints(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                                 int32_t y2, KrPoint* out, bool withStart) {
  if (out == nullptr) return;
  // On one axis, p0 = 0, p1 = 30 and p2 = 60 give the controls 20 and 40, and a start point of 10.
  KrPoint c1(x0 + (double(x1) - x0) * 2 / 3, y0 + (double(y1) - y0) * 2 / 3);
  KrPoint c2(x2 + (double(x1) - x2) * 2 / 3, y2 + (double(y1) - y2) * 2 / 3);
  if (!withStart) {
    out[0] = c1;
    out[1] = c2;
    return;
  }
  KrPoint start = midpoint(c1.x, c1.y, x0, y0);
  if (start.x == 0) start.x = c1.x;
  if (start.y == 0) start.y = c1.y;
  out[0] = start;
  out[1] = c1;
  out[2] = c2;
}

KrPoint* KwpPolyShape::curveFromDrawn(const KrPoint* drawn, int32_t n, int32_t* outCount) {
  if (outCount != nullptr) *outCount = 0;
  if (drawn == nullptr || n < 3) return nullptr;
  // Counted in 64 bits so that a huge n is rejected by the limit instead of wrapping around.
  const int64_t total = 3 * (int64_t{n} - 1) + 1;
  if (total > kMaxPoints) return nullptr;
  KrPoint* out = newPoints(static_cast<int32_t>(total));
  if (out == nullptr) return nullptr;
  int32_t at = 0;
  KrPoint from = drawn[0];
  for (int32_t k = 0; k + 1 < n; ++k) {
    // For k = 0 from and through are both drawn[0], so the start point and first control fall on
    // it and the first segment is a straight run to the first midpoint. It writes 4 points and
    // each later one 3, so n = 4 gives 4 + 3 + 3 = 10.
    const KrPoint& through = drawn[k];
    const KrPoint to = midpoint(drawn[k].x, drawn[k].y, drawn[k + 1].x, drawn[k + 1].y);
    controlPoints(from.x, from.y, through.x, through.y, to.x, to.y, out + at, k == 0);
    at += k == 0 ? 3 : 2;
    out[at++] = to;
    from = to;
  }
  if (outCount != nullptr) *outCount = at;
  return out;
}

bool KwpPolyShape::setDrawnCurve(const KrPoint* drawn, int32_t n) {
  int32_t count = 0;
  PointsHolder chain{curveFromDrawn(drawn, n, &count)};
  if (chain.p == nullptr) return false;
  const KrRect box = pointsBounds(chain.p, count);
  for (int32_t i = 0; i < count; ++i) {
    chain.p[i] = KrPoint(chain.p[i].x - box.left, chain.p[i].y - box.top);
  }
  KrFree(m_pPoints);
  m_pPoints = chain.p;
  // Ownership has passed to m_pPoints; without this the holder would free the array the shape now
  // uses.
  chain.p = nullptr;
  m_nCount = count;
  m_drawnRect = box;
  m_bCurve = 1;
  return true;
}

void KwpPolyShape::fillStep(const KrFillFormat& fill, KrPainter* painter, const KrRect& device,
                            const KrRect&, const KrViewport*) {
  PointsHolder mapped{mapPoints(device.left, device.top, device.right, device.bottom)};
  if (mapped.p == nullptr) return;
  if (m_bCurve) {
    // The polygon filler gets corners, so a curve is flattened after mapping, in device
    // coordinates; outlineStep passes the control points on with the curve flag instead.
    std::vector<KrPoint> flat = flattenCurve(mapped.p, m_nCount);
    FigureFillPolygon(fill, painter, flat.data(), static_cast<int32_t>(flat.size()));
  } else {
    FigureFillPolygon(fill, painter, mapped.p, m_nCount);
  }
}

void KwpPolyShape::outlineStep(const KrLineFormat& line, KrPainter* painter, const KrRect& device,
                               const KrRect&, const KrViewport*) {
  PointsHolder mapped{mapPoints(device.left, device.top, device.right, device.bottom)};
  if (mapped.p == nullptr) return;
  DrawingFigureParams params;
  params.points = mapped.p;
  params.count = m_nCount;
  params.closed = m_bClosed != 0;
  params.curve = m_bCurve != 0;
  FigureOutline(line, painter, kFigureFreeform, device, params);
}

bool KwpPolyShape::hitTest(int32_t x, int32_t y, const KwpFrame* frame) const {
  if (frame == nullptr) return false;
  const KrRect& r = frame->m_rect;
  if (!hitTestBounds(x, y, r)) return false;
  bool solid = fillPresent() || isPictureFrame(frame);
  if (m_bCurve && solid) return false;
  PointsHolder mapped{mapPoints(r.left, r.top, r.right, r.bottom)};
  if (mapped.p == nullptr) return false;
  int32_t tol = hitTolerance();
  // A filled shape of two points encloses no area and is tested as a line below.
  if (m_bCurve || (solid && m_nCount > 2)) return hitPath(mapped.p, m_nCount, x, y, tol);
  KrPoint pt(x, y);
  for (int32_t i = 0; i + 1 < m_nCount; ++i) {
    if (segmentHit(mapped.p[i], mapped.p[i + 1], pt, tol)) return true;
  }
  return m_nCount >= 2 && segmentHit(mapped.p[0], mapped.p[m_nCount - 1], pt, tol);
}

KrShape* KwpPolyShape::clone() const {
  KwpPolyShape* copy = new (std::nothrow) KwpPolyShape();
  if (copy == nullptr) return nullptr;
  // setPoints gives the clone its own array, so both destructors can free theirs; a shape without
  // points passes as well, as null with count 0 is accepted.
  if (!copyShapeTo(copy) || !copy->setPoints(m_pPoints, m_nCount)) {
    delete copy;
    return nullptr;
  }
  copy->m_bClosed = m_bClosed;
  copy->m_bCurve = m_bCurve;
  copy->m_drawnRect = m_drawnRect;
  return copy;
}

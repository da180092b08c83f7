// KwpPolyShape: the content of a polygon frame (type 8): an open polyline,
// a closed polygon or, with the curve flag, a cubic Bezier chain (3 (n - 1)
// + 1 control points for n placed points). The points are stored relative
// to the top-left corner of drawnRect (their minimum x and y are 0) and are
// scaled into the frame's rectangle when drawn or hit-tested.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "kwp/model/frames/KrDrawShape.h"

class KwpPolyShape : public KrDrawShape {
 public:
  // Largest point count: (count + 1) points must fit the heap's 32-bit sizes.
  static constexpr int32_t kMaxPoints = (INT32_MAX / static_cast<int32_t>(sizeof(KrPoint))) - 2;

  KwpPolyShape() = default;
  ~KwpPolyShape() override;

  // Copies count points; false (nothing changed) for a negative count, a
  // count beyond kMaxPoints, null points with a count, or no memory.
  bool setPoints(const KrPoint* points, int32_t count);
  const KrPoint* points() const { return m_pPoints; }
  int32_t count() const { return m_nCount; }

  // A new array of count + 1 points mapped into the rectangle; the extra
  // slot repeats the first point of a closed shape, or the last point of an
  // open shape of exactly three points, and is (0, 0) otherwise. Null for no
  // points or no memory. The caller frees it with KrFree.
  KrPoint* mapPoints(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  // A copy of the stored points (KrFree); outCount receives the count.
  KrPoint* copyPoints(int32_t* outCount) const;
  void mirrorY(int32_t extent);
  void mirrorX(int32_t extent);
  // An open shape loses its fill (fill colour -1).
  void clearOpenFill();

  // The point halfway from (x2, y2) toward (x1, y1), truncated; (x1, y1) when
  // the points coincide.
  static KrPoint midpoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // The two inner control points of the cubic equal to the quadratic
  // through p0, p1, p2 (c = p + (q - p) * 2 / 3 on both sides of p1): out[0],
  // out[1]; with withStart also the start point halfway from p0 to the first
  // control point first (out[0] start, out[1], out[2] controls); a start
  // coordinate that comes out as 0 takes the first control point's.
  static void controlPoints(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            KrPoint* out, bool withStart);
  // The Bezier chain of a curve drawn through n >= 3 points: one cubic
  // segment per drawn point but the last, 3 (n - 1) + 1 points in a new array
  // (KrFree), the count to outCount. Segment k is the quadratic from the
  // previous segment's end (the first drawn point for k = 0) through drawn
  // point k to the midpoint of drawn points k and k + 1, made cubic by
  // controlPoints (the first with its start point); so the last segment ends
  // at the midpoint of the last two drawn points. Null (count 0) for fewer
  // than three points, a count whose chain passes kMaxPoints, or no memory.
  static KrPoint* curveFromDrawn(const KrPoint* drawn, int32_t n, int32_t* outCount);
  // The shape becomes that curve: drawnRect the bounding box of its points,
  // the points relative to drawnRect's top-left corner, the curve flag set.
  // False, nothing changed, when there is no chain.
  bool setDrawnCurve(const KrPoint* drawn, int32_t n);

  bool hitTest(int32_t x, int32_t y, const KwpFrame* frame) const override;
  KrShape* clone() const override;

  uint8_t m_bClosed = 0;
  uint8_t m_bCurve = 0;
  KrRect m_drawnRect{0, 0, 0, 0};  // page twips the points were drawn in

 protected:
  void fillStep(const KrFillFormat& fill, KrPainter* painter, const KrRect& device,
                const KrRect& rect, const KrViewport* viewport) override;
  void outlineStep(const KrLineFormat& line, KrPainter* painter, const KrRect& device,
                   const KrRect& rect, const KrViewport* viewport) override;

 private:
  KrPoint* m_pPoints = nullptr;  // owned, KrFree
  int32_t m_nCount = 0;
};

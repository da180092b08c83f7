// KwpAngleArcShape: the content of an angle-arc frame (type 10): the arc of
// the ellipse inscribed in the frame's rectangle between two angles
// (degrees, counter-clockwise from the positive x axis with y upward); the
// centre is the third handle. The constructor leaves the angles at 0 until
// setFromPoints or a copy sets them.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "kwp/model/frames/KrDrawShape.h"

class KwpAngleArcShape : public KrDrawShape {
 public:
  static constexpr int32_t kArcSteps = 32;

  KwpAngleArcShape() = default;

  // The angles from the centre to the start and to the end point; outRect =
  // centre +- the distance to the start (truncated).
  void setFromPoints(KrRect* outRect, const KrPoint& start, const KrPoint& end,
                     const KrPoint& centre);
  // The direction from (x0, y0) to (x1, y1) in degrees 0..360, counter-
  // clockwise with y upward: 0 or 180 on a level line, 90 or 270 on an
  // upright one.
  static double angleOf(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // The point of the ellipse inscribed in rect at the angle (single
  // precision, truncated as the drawing code does).
  static KrPoint pointAt(const KrRect& rect, double angle);
  // Start point, centre and end point of rect relative to origin (KrFree);
  // outCount = 3. Null without memory.
  KrPoint* outlinePoints(const KrRect& rect, const KrPoint& origin, int32_t* outCount) const;
  // (start, end) := (360 - end, 360 - start).
  void flipVertical();
  // (start, end) := ((540 - end) mod 360, (540 - start) mod 360), integers.
  void flipHorizontal();
  bool hitTest(int32_t x, int32_t y, const KwpFrame* frame) const override;
  KrShape* clone() const override;

  double m_dStartAngle = 0;
  double m_dEndAngle = 0;

 protected:
  void fillStep(const KrFillFormat& fill, KrPainter* painter, const KrRect& device,
                const KrRect& rect, const KrViewport* viewport) override;
  void outlineStep(const KrLineFormat& line, KrPainter* painter, const KrRect& device,
                   const KrRect& rect, const KrViewport* viewport) override;
};

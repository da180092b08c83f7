// KwpArcShape: the content of an arc frame (type 9): the quarter of an
// ellipse that fills the frame's rectangle; the quadrant says which quarter
// (0 to 3, as PointQuadrant answers for the drag that drew it).
#pragma once

#include <cstdint>

#include "kwp/model/frames/KrDrawShape.h"

class KwpArcShape : public KrDrawShape {
 public:
  static constexpr int32_t kArcSteps = 16;

  KwpArcShape() = default;

  void setQuadrant(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void clearFill();
  // The quarter arc in a rectangle: kArcSteps + 1 points into out.
  void arcPoints(const KrRect& rect, KrPoint* out) const;
  bool hitTest(int32_t x, int32_t y, const KwpFrame* frame) const override;
  KrShape* clone() const override;

  int32_t m_nQuadrant = 0;

 protected:
  void fillStep(const KrFillFormat& fill, KrPainter* painter, const KrRect& device,
                const KrRect& rect, const KrViewport* viewport) override;
  void outlineStep(const KrLineFormat& line, KrPainter* painter, const KrRect& device,
                   const KrRect& rect, const KrViewport* viewport) override;
};

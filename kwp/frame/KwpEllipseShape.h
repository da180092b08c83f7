// KwpEllipseShape: the content of an ellipse frame (type 7): the ellipse
// inscribed in the frame's rectangle.
#pragma once

#include <cstdint>

#include "kwp/model/frames/KrDrawShape.h"

class KwpEllipseShape : public KrDrawShape {
 public:
  KwpEllipseShape() = default;

  // Unfilled (and no picture frame): near the outline only; otherwise
  // inside the ellipse.
  bool hitTest(int32_t x, int32_t y, const KwpFrame* frame) const override;
  KrShape* clone() const override;

 protected:
  void fillStep(const KrFillFormat& fill, KrPainter* painter, const KrRect& device,
                const KrRect& rect, const KrViewport* viewport) override;
  void outlineStep(const KrLineFormat& line, KrPainter* painter, const KrRect& device,
                   const KrRect& rect, const KrViewport* viewport) override;
};

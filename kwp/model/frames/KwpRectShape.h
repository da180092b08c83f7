// KwpRectShape: the content of a rectangle frame (type 6): square corners,
// or rounded ones when the rounding percentage is above 0.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "kwp/model/frames/KrDrawShape.h"

class KwpRectShape : public KrDrawShape {
 public:
  KwpRectShape() = default;

  // Outside the widened bounds false; a present fill or a picture frame hits
  // anywhere inside them; otherwise only near the outline.
  bool hitTest(int32_t x, int32_t y, const KwpFrame* frame) const override;
  KrShape* clone() const override;

  // The corner boxes of a rounding on a w x h rectangle: (w - 1) *
  // min(round, 99) / 200 by (h - 1) * min(round, 99) / 200; (0, 0) when
  // either percentage is below 1.
  static KrPoint cornerBox(int32_t width, int32_t height, int32_t roundX, int32_t roundY);
  // The outline: the four corners, or four quarter arcs (top-left from 90
  // degrees, bottom-left from 180, bottom-right from 270, top-right from 0,
  // each sweeping 90) when both percentages are at least 1. Answers the
  // number of points written to out (room for kMaxOutline).
  static constexpr int32_t kArcSteps = 8;
  static constexpr int32_t kMaxOutline = 4 * (kArcSteps + 1);
  static int32_t outline(int32_t x, int32_t y, int32_t width, int32_t height, int32_t roundX,
                         int32_t roundY, KrPoint* out);

  int32_t m_nRounding = 0;  // percent; 0 square corners
  // The drawing tools' shape kind the box was drawn with; 0 a plain box.
  int32_t m_nShapeKind = 0;

 protected:
  void fillStep(const KrFillFormat& fill, KrPainter* painter, const KrRect& device,
                const KrRect& rect, const KrViewport* viewport) override;
  void outlineStep(const KrLineFormat& line, KrPainter* painter, const KrRect& device,
                   const KrRect& rect, const KrViewport* viewport) override;
};

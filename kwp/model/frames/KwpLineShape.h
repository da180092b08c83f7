// KwpLineShape: the content of a line frame (type 4): a start and an end
// point local to the frame's rectangle (twips), drawn as a straight line
// with the line format's arrowheads. The environment's line shape draws
// table borders through drawPlain with points set before each segment.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "kwp/model/frames/KrDrawShape.h"

class KwpLineShape : public KrDrawShape {
 public:
  KwpLineShape() = default;

  void setPoints(const KrPoint& start, const KrPoint& end) {
    m_start = start;
    m_end = end;
  }
  // Moves the points into (0, 0, width, height) of rect, keeping the
  // direction: the point with the smaller y gets 0 and the other the height
  // (the start wins a tie), the same for x with the width; a zero extent
  // leaves that axis alone.
  void fitToRect(const KrRect& rect);
  void flipVertical();
  void flipHorizontal();

  void draw(KrPainter* painter, const KwpFrame* frame, const KrRect& rect,
            const KrViewport* viewport, bool suppressFill) override;
  // The stored points become device coordinates (in place) and the line is
  // drawn between them: no rotation, no arrowheads.
  void drawPlain(KrPainter* painter, const KrViewport* viewport);
  // Within twice the tolerance of the segment moved to the frame's corner.
  bool hitTest(int32_t x, int32_t y, const KwpFrame* frame) const override;
  KrShape* clone() const override;

  KrPoint m_start{0, 0};
  KrPoint m_end{0, 0};

 protected:
  void fillStep(const KrFillFormat&, KrPainter*, const KrRect&, const KrRect&,
                const KrViewport*) override {}
  void outlineStep(const KrLineFormat& line, KrPainter* painter, const KrRect& device,
                   const KrRect& rect, const KrViewport* viewport) override;
};

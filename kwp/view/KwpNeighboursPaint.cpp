// The neighbours' default calls that paint through the view: ink strokes and
// the lines of a text frame. They live with the view's painters; the rest of
// KwpNeighbours is the model's.
#include "kwp/model/document/KwpNeighbours.h"

#include <cstdint>

#include "kwp/base/KwpPaintViewport_p.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/view/KwpInkContent.h"
#include "kwp/view/KwpTextFramePainter.h"

void KwpNeighbours::inkDraw(KwpFrame* frame, KwpView* /*view*/, KrPainter* painter,
                            const KrRect* /*clip*/, int32_t showFlag) {
  if (frame == nullptr || frame->m_nType != kKwpFrameInk || frame->content() == nullptr) return;
  static_cast<KwpInkContent*>(frame->content())
      ->drawStroke(painter, frame->m_rect, KwpPaintViewport(), showFlag != 0);
}

void KwpNeighbours::layoutDrawTextLines(KwpView* view, KrPainter* painter, KwpFrame* frame,
                                        const KrRect* /*clip*/) {
  // The painter's own clip bounds the lines drawn.
  KwpLayout::paintTextFrame(view, painter, KwpPaintViewport(), frame, true);
}

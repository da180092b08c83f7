// The smallest bodies of the calls into code that has not landed yet; see
// KwpNeighbours.h. Each neighbour replaces its own bodies here when it lands.
#include "kwp/KwpNeighbours.h"

#include "common/KrString.h"
#include "graphics/KrPainter.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpPaintViewport_p.h"
#include "kwp/KwpView.h"
#include "kwp/view/KwpTextFramePainter.h"

namespace {

KwpNeighbours* g_pInstalled = nullptr;

}  // namespace

KwpNeighbours& KwpNeighbours::current() {
  // The default holds no state; one per process is enough.
  static KwpNeighbours fallback;
  return g_pInstalled != nullptr ? *g_pInstalled : fallback;
}

void KwpNeighbours::install(KwpNeighbours* neighbours) { g_pInstalled = neighbours; }

int32_t KwpNeighbours::viewMode(KwpView* view) { return view != nullptr ? view->mode() : 0; }

void KwpNeighbours::viewVisibleRange(KwpView*, int32_t* first, int32_t* last) {
  if (first != nullptr) *first = 1;
  if (last != nullptr) *last = 0;
}

bool KwpNeighbours::hasShapeFormat(const KwpFrame* frame) {
  if (frame == nullptr) return false;
  uint8_t t = frame->m_nType;
  // The content of a drawing frame is its shape.
  if (t == 4 || (t >= 6 && t <= 10)) return frame->content() != nullptr;
  return frame->shapeFormat() != nullptr;
}

void KwpNeighbours::drawWithEffects(KwpFrame* frame, KwpView* view, KrPainter* painter,
                                    const KrRect* clip) {
  if (frame != nullptr) frame->draw(view, painter, clip);
}

void KwpNeighbours::drawCentredText(KrPainter* painter, const KrRect& rect, const KrString& text,
                                    int32_t /*size*/) {
  if (painter == nullptr) return;
  // Without text measuring the text starts at the centre.
  painter->drawText(&text, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, 0);
}

void KwpNeighbours::layoutDrawTextLines(KwpView* view, KrPainter* painter, KwpFrame* frame,
                                        const KrRect* /*clip*/) {
  // The painter's own clip bounds the lines drawn.
  KwpLayout::paintTextFrame(view, painter, KwpPaintViewport(), frame, true);
}

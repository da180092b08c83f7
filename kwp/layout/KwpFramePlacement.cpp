// Frames put in place: an anchored object at the position its anchor line
// gives it, and a frame moved to a point of a page with a redraw of where
// it was and where it went.
#include <cstdint>

#include "common/geometry/KrRect.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpRedrawRegions.h"

namespace KwpLayout {

void placeAnchoredFrame(KwpDoc* doc, KwpPage* page, KwpFrame* frame) {
  KwpLine* line = frame != nullptr ? frame->m_pAnchorLine : nullptr;
  if (line == nullptr) return;
  if (page != nullptr && frame->m_pPage != page) frame->setPage(page, 0);
  const KwpFrame* holder = line->ownerFrame();
  const bool followsLine = frame->m_nVAnchor == 2 || frame->m_nVAnchor == 3;
  const bool followsCell = holder != nullptr && holder->m_nType == kKwpFrameCell &&
                           (frame->m_nFlags5 & 0x20) != 0;
  if (!followsLine && !followsCell) return;
  KrRect at;
  line->computeObjectRect(&at, frame, false, false);
  if (at.isEmpty()) return;
  moveFrameBy(doc, page, frame, at.left - frame->m_rect.left, at.top - frame->m_rect.top);
}

void moveFrameTo(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t x, int32_t y, bool redraw) {
  if (doc == nullptr || frame == nullptr) return;
  const int32_t dx = x - frame->m_rect.left, dy = y - frame->m_rect.top;
  if (frame->m_pPage == page && dx == 0 && dy == 0) return;
  // While the view shows a drop caret the drag's own painting covers the
  // frame: no redraw of its own then.
  const bool repaint = redraw && doc->m_view.dropCaretLine == nullptr;
  if (repaint) invalidateFrame(doc, frame);
  if (page != nullptr && frame->m_pPage != page) frame->setPage(page, 0);
  moveFrameBy(doc, page, frame, dx, dy);
  if (repaint) invalidateFrame(doc, frame);
}

void offsetFrameContent(KwpDoc* doc, KwpFrame* frame, int32_t dx, int32_t dy, bool moveLines) {
  KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  if (doc == nullptr || text == nullptr || (dx == 0 && dy == 0)) return;
  for (KwpLine* l = text->first(); l != nullptr && l->m_nTop != kKwpLineUnplaced;
       l = text->nextInList(l)) {
    checkTimeSlice(0);
    if (l->needsLayout() || l->getCount() == 0) continue;
    if (moveLines) {
      l->m_nTop += dy;
      if (dx != 0) l->m_cellX.shift(dx, static_cast<uint32_t>(l->getCount()) + 1);
    }
    if (l->getFlag(kKwpLineHasObjects) == 0) continue;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (!moveLines) checkTimeSlice(0);
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      KwpFrame* f = doc->findFrameById(c->code);
      if (f == nullptr || f == frame) continue;
      if (f->isInline()) {
        moveFrameBy(doc, nullptr, f, dx, dy);
      } else {
        placeAnchoredFrame(doc, nullptr, f);
      }
    }
  }
}

}  // namespace KwpLayout

// Frames the pointer makes or places: the cascade of a pasted frame over
// the frames of its page.
#include <cstdint>

#include "common/KrRect.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpFrameList.h"
#include "kwp/KwpPage.h"
#include "kwp/view/KwpView.h"

namespace {

constexpr int32_t kPasteStep = 255;  // twips

}  // namespace

void KwpView::placePastedFrame(KwpFrame* frame) {
  if (m_pDoc == nullptr || frame == nullptr) return;
  KwpPage* page = frame->getPage();
  KwpFrameList* list = page != nullptr ? page->getFloatingRing() : &m_pDoc->m_floatFrames;
  if (list == nullptr) return;
  KrRect c = frame->m_rect;
  bool moved = false;
  // The frame moves one way only, so each other frame can stop it twice at
  // most (its top-left, its centre): the walk ends.
  const int32_t limit = 2 * list->getCount() + 1;
  for (int32_t steps = 0; steps < limit; ++steps) {
    bool clash = false;
    for (KwpFrame* o = list->last(); o != nullptr && !clash; o = list->prev(o)) {
      if (o == frame || o->getPage() != page) continue;
      const KrRect& r = o->m_rect;
      const KrPoint a = r.center(), b = c.center();
      clash = (r.left == c.left && r.top == c.top) || (a.x == b.x && a.y == b.y);
    }
    if (!clash) break;
    c.offset(kPasteStep, kPasteStep);
    moved = true;
  }
  if (!moved) return;
  if (page != nullptr) {
    const int32_t w = page->getWidth(), h = page->getHeight();
    if (c.right >= w) c.offset(w - c.right, 0);
    if (c.bottom >= h) c.offset(0, h - c.bottom);
  }
  frame->setRect(c.left, c.top, c.right, c.bottom, true);
}

// The paint passes over a frame list: which frames of the ring a pass draws,
// and how (through the frame's draw slot, on a layer, or with effects).
#include <algorithm>
#include <vector>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/arrays/KrTypedArray.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"

namespace {

// Walks the ring of a frame list and decides, frame by frame, whether a paint pass draws it and by
// which route. The full pass, draw, filters by page, visibility, inline state and layer; it relies
// on isOnPage, which may move a frame to the painted page, so it puts the page back before going
// on. drawGuarded takes no page and contains failures, while drawInk picks ink frames by their
// stored page alone.
bool behind(const KwpFrame* f) { return (f->m_nFlags0 & 0x02) != 0; }
bool hidden(const KwpFrame* f) { return (f->m_nFlags2 & 0x08) != 0; }

}  // namespace

// A true result can come with a side effect: an object anchored in the header or footer that this
// page uses is moved to the page, so a caller must read getPage first if it needs the old value.
bool KwpFrameList::isOnPage(KwpPage* page, KwpFrame* frame) {
  if (frame == nullptr) return false;
  bool own = frame->getPage() == page;
  KwpDoc* doc = KwpDoc::current();
  if (doc != nullptr && doc->m_nViewKind == 3) return own;
  KwpLine* line = frame->m_pAnchorLine;
  KwpFrame* text = line != nullptr ? line->ownerFrame() : nullptr;
  // Text in a cell counts as being where its table is anchored. Only one level is climbed: for a
  // table inside another table's cell, the result is again a cell and the stored page decides.
  if (text != nullptr && text->m_nType == kKwpFrameCell) {
    KwpFrame* table = KwpLinkCellTableFrame(text);
    text = table != nullptr && table->m_pAnchorLine != nullptr ? table->m_pAnchorLine->ownerFrame()
                                                               : nullptr;
  }
  if (text == nullptr || page == nullptr) return own;
  if (text->m_nType == kKwpFrameHeader || text->m_nType == kKwpFrameFooter) {
    KwpFrame* applies =
        text->m_nType == kKwpFrameHeader ? page->getHeaderFrame() : page->getFooterFrame();
    // A different header or footer applies here, so the object is refused even if its stored page
    // is this one.
    if (applies != text) return false;
    frame->setPage(page, 7);
    return true;
  }
  return own;
}

void KwpFrameList::draw(KwpView* view, KrPainter* painter, KwpPage* page, const KrRect* clip,
                        int32_t layer, bool progressive, int32_t /*spare*/, bool excludeSet,
                        bool effects) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || painter == nullptr) return;
  KwpNeighbours& nb = KwpNeighbours::current();
  KrTypedArray<int32_t> excluded;
  if (excludeSet) {
    for (KwpObjNode* n = doc->m_selFrames.firstNode(); n != nullptr;
         n = doc->m_selFrames.nextNode(n)) {
      if (n->item != nullptr) excluded.append(n->item->m_nId);
    }
  }
  for (KwpFrame* f = first(); f != nullptr; f = next(f)) {
    KwpPage* own = f->getPage();
    bool on = isOnPage(page, f);
    // Layer 1 takes frames with the behind bit and layer 0 the others; -1 matches none here,
    // unlike in drawGuarded.
    bool skip = !on || hidden(f) || f->isInline() || static_cast<int32_t>(behind(f)) != layer;
    if (!skip && f->m_nType != kKwpFrameInk && f->m_pAnchorLine != nullptr &&
        f->m_pAnchorLine->m_nTop == kKwpLineUnplaced) {
      skip = true;
    }
    if (!skip) {
      // Progressive drawing comes first, so the excluded ids, the effects and the clip play no
      // part in it.
      if (progressive) {
        nb.checkTimeSlice();
        f->drawOnLayer(view, painter, nullptr);
      } else if (!excludeSet) {
        if (!(f->m_nType == kKwpFrameInk && (doc->m_state[3] & 0x08) != 0)) {
          if (effects) {
            nb.drawWithEffects(f, view, painter, clip);
          } else {
            f->draw(view, painter, clip);
          }
        }
      } else {
        bool listed = false;
        for (uint32_t i = 0; i < excluded.count(); ++i) {
          if (*excluded.elementAt(i) == f->m_nId) listed = true;
        }
        if (!listed) f->draw(view, painter, clip);
      }
    }
    // isOnPage hands header and footer objects the painted page: give them
    // their own page back.
    if (on && doc->m_nViewKind != 3) f->setPage(own, 7);
  }
}

void KwpFrameList::drawGuarded(KwpView* view, KrPainter* painter, const KrRect* clip, int32_t layer,
                               bool progressive) {
  if (painter == nullptr) return;
  KwpNeighbours& nb = KwpNeighbours::current();
  KIB_TRY(KrGetContext()) {
    for (KwpFrame* f = first(); f != nullptr; f = next(f)) {
      if (hidden(f)) continue;
      // Here -1 means both layers.
      if (layer != -1 && static_cast<int32_t>(behind(f)) != layer) continue;
      if (progressive) {
        nb.checkTimeSlice();
        f->drawOnLayer(view, painter, nullptr);
      } else {
        f->draw(view, painter, clip);
      }
    }
  }
  KIB_CATCH(failure) {
    // The pass ends; the enclosing frame decides.
    failure.release();
  }
}

void KwpFrameList::drawInk(KwpView* view, KrPainter* painter, KwpPage* page, const KrRect* clip) {
  for (KwpFrame* f = first(); f != nullptr; f = next(f)) {
    // No page is changed here, so none has to be restored.
    if (f->m_nType == kKwpFrameInk && f->getPage() == page) f->draw(view, painter, clip);
  }
}

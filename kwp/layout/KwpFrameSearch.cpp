/*
 * Answers questions about frames and lines by walking the document model, with no index or cache
 * of its own. Containment tests meet in containsLine, which descends through groups, table cells
 * and anchored frames until it finds the list that owns the line. Document-wide searches go page
 * by page, from whichever end makes the first hit the answer. The copy check walks the text flow
 * and sums range markers. Most of the code only reads; offsetFrames, nextLinkedFrame and
 * buildPageColumns can change the model.
 */
#include "kwp/layout/KwpFrameSearch.h"

#include <cstdlib>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/layout/KwpAnchorSearch.h"
#include "kwp/layout/KwpFrameRings_p.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpTableCode.h"
#include "kwp/layout/KwpWrap.h"

namespace KwpLayout {

namespace {

using KwpFrameRings::kMaxNesting;

// Groups and tables are left out because callers descend into their members or cells before asking
// this.
bool isTextFrameType(uint8_t type) {
  return type == kKwpFrameBody || type == kKwpFrameTextBox || type == kKwpFrameCell ||
         type == kKwpFrameNotes || type == kKwpFrameHeader || type == kKwpFrameFooter;
}

// Depth-first search. The depth limit ends the recursion even if anchors lead back to a frame
// already on the path.
bool containsLine(KwpDoc* doc, const KwpFrame* frame, const KwpLine* line, int32_t depth) {
  if (frame == nullptr || depth > kMaxNesting) return false;
  if (frame->isGroup()) {
    KwpFrameList* members = frame->memberList();
    if (members == nullptr) return false;
    for (KwpFrame* f = members->first(); f != nullptr; f = members->next(f)) {
      if (containsLine(doc, f, line, depth + 1)) return true;
    }
    return false;
  }
  if (frame->m_nType == kKwpFrameTable) {
    KwpTableCode& tables = KwpTableCode::current();
    int32_t guard = 0;
    // The guard bounds the walk at 1 << 20 cells should the cell chain never end.
    for (KwpFrame* cell = tables.firstCellFrame(const_cast<KwpFrame*>(frame));
         cell != nullptr && guard < (1 << 20); cell = tables.nextCellFrame(cell), ++guard) {
      if (containsLine(doc, cell, line, depth + 1)) return true;
    }
    return false;
  }
  if (!isTextFrameType(frame->m_nType)) return false;
  KwpLinkedText* list = frame->linkedText();
  if (list == nullptr) return false;
  // Comparing the owning list settles direct membership without walking the list's lines.
  if (line->m_pOwner == list) return true;
  // Anchors are found through the document's character records and frame ids, so without a
  // document only direct text counts.
  if (doc == nullptr) return false;
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    if (!KwpLineState::holdsAnchor(l)) continue;
    int32_t n = l->getCount();
    for (int32_t i = 0; i < n; ++i) {
      const KwpChar* c = l->getAt(i);
      // An object character carries the id of its frame in its code; in other characters the code
      // must not be read as an id.
      if (KwpChar::recordIn(&doc->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
      KwpFrame* f = doc->findFrameById(c->code);
      // An id that finds no frame, or the frame being searched, is passed over and the scan goes
      // on.
      if (f != nullptr && f != frame && containsLine(doc, f, line, depth + 1)) return true;
    }
  }
  return false;
}

}  // namespace

KwpFrame* prevFrameInRing(const KwpFrame* frame) {
  return frame != nullptr && frame->m_pOwner != nullptr ? frame->m_pOwner->prev(frame) : nullptr;
}

KwpFrame* nextFrameInRing(const KwpFrame* frame) {
  return frame != nullptr && frame->m_pOwner != nullptr ? frame->m_pOwner->next(frame) : nullptr;
}

// Both edges of each axis move by the same amount, so sizes stay as they were.
void offsetFrames(KwpFrameList* list, int32_t dx, int32_t dy) {
  if (list == nullptr) return;
  for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
    f->m_rect.left += dx;
    f->m_rect.right += dx;
    f->m_rect.top += dy;
    f->m_rect.bottom += dy;
  }
}

// The frame's own mode comes first; a group without one is then decided by the modes of its direct
// members.
int32_t frameHasWrap(const KwpFrame* frame) {
  if (frame == nullptr) return 0;
  if (frameWrapMode(frame) != 0) return 1;
  if (!frame->isGroup()) return 0;
  KwpFrameList* members = frame->memberList();
  if (members == nullptr) return 0;
  for (KwpFrame* f = members->first(); f != nullptr; f = members->next(f)) {
    if (frameWrapMode(f) != 0) return 1;
  }
  return 0;
}

KwpFrame* nextLinkedFrame(const KwpFrame* frame) {
  if (frame == nullptr) return nullptr;
  if (frame->m_nType == kKwpFrameCell) {
    KwpTableCode& tables = KwpTableCode::current();
    KwpFrame* cell = const_cast<KwpFrame*>(frame);
    int32_t continuation = tables.cellContinuation(cell);
    // Only states 1 and 2 are followed to another cell; with any other the flow ends here.
    if (continuation != 1 && continuation != 2) return nullptr;
    KwpFrame* next = tables.continuingCell(cell);
    // The page is assigned before the cell is returned, because callers may read its stored page.
    if (next != nullptr && next->storedPage() == nullptr) {
      assignFramePage(KwpFrameRings::docOf(next), next);
    }
    return next;
  }
  if (frame->m_nType != kKwpFrameBody && frame->m_nType != kKwpFrameNotes) return nullptr;
  KwpFrame* next = KwpFrame::nextInFlow(frame);
  // A note area found on a later page is given that page.
  if (next != nullptr && next->m_nType == kKwpFrameNotes && next->storedPage() == nullptr &&
      next->m_pOwner != nullptr) {
    KwpDoc* doc = KwpFrameRings::docOf(frame);
    KwpPageArray* pages = doc != nullptr ? doc->getPageSet() : nullptr;
    for (int32_t n = 1; pages != nullptr && n <= pages->getCount(); ++n) {
      KwpPage* p = pages->getAt(n);
      // The owning page is recognised by its second ring being the very list that holds the note
      // area.
      if (p != nullptr && p->secondRing() == next->m_pOwner) {
        next->setPage(p, 0);
        break;
      }
    }
  }
  return next;
}

// containsLine reads the line's owner unchecked, so a null line must be stopped here.
int32_t frameContainsLine(KwpDoc* doc, const KwpFrame* frame, const KwpLine* line) {
  if (line == nullptr) return 0;
  return containsLine(doc, frame, line, 0) ? 1 : 0;
}

int32_t pageContainsLine(KwpDoc* doc, KwpPage* page, const KwpLine* line) {
  if (page == nullptr || line == nullptr) return 0;
  for (KwpFrameList* ring : {page->bodyRing(), page->secondRing()}) {
    if (ring == nullptr) continue;
    for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
      if (containsLine(doc, f, line, 0)) return 1;
    }
  }
  // Header and footer frames are fetched from the page separately and searched after both rings.
  for (KwpFrame* band : {page->getHeaderFrame(), page->getFooterFrame()}) {
    if (band != nullptr && containsLine(doc, band, line, 0)) return 1;
  }
  return 0;
}

KwpLine* lastTextLineOf(KwpFrame* frame) {
  for (int32_t depth = 0; frame != nullptr && depth <= kMaxNesting; ++depth) {
    if (frame->isGroup()) {
      KwpFrameList* members = frame->memberList();
      if (members == nullptr) return nullptr;
      // The last member that holds text.
      for (KwpFrame* f = members->last(); f != nullptr; f = members->prev(f)) {
        if (KwpLine* l = lastTextLineOf(f)) return l;
      }
      return nullptr;
    }
    if (frame->m_nType == kKwpFrameTable) {
      // A table is answered by its last cell alone: if that has no text line, earlier cells are
      // not tried.
      frame = KwpTableCode::current().lastCellFrame(frame);
      continue;
    }
    return isTextFrameType(frame->m_nType) ? KwpFrame::lastLine(frame) : nullptr;
  }
  return nullptr;
}

KwpPage* currentPageAt(KwpDoc* doc, int32_t pageNumber) {
  return doc != nullptr ? doc->getPageSet()->getAt(pageNumber) : nullptr;
}

KwpLine* firstTextLine(KwpDoc* doc) {
  if (doc == nullptr) return nullptr;
  KwpPageArray* pages = doc->getPageSet();
  for (int32_t n = 1; n <= pages->getCount(); ++n) {
    KwpPage* p = pages->getAt(n);
    if (KwpLine* l = p != nullptr ? p->getFirstTextLine() : nullptr) return l;
  }
  return nullptr;
}

KwpLine* lastTextLine(KwpDoc* doc) {
  if (doc == nullptr) return nullptr;
  KwpPageArray* pages = doc->getPageSet();
  // Counting down from the last page makes the first hit the last text; pages are numbered from 1.
  for (int32_t n = pages->getCount(); n >= 1; --n) {
    KwpPage* p = pages->getAt(n);
    if (KwpLine* l = p != nullptr ? p->getLastTextLine() : nullptr) return l;
  }
  return nullptr;
}

KwpFrame* lastBodyFrame(KwpDoc* doc) {
  if (doc == nullptr) return nullptr;
  KwpPageArray* pages = doc->getPageSet();
  for (int32_t n = pages->getCount(); n >= 1; --n) {
    KwpPage* p = pages->getAt(n);
    KwpFrameList* ring = p != nullptr ? p->bodyRing() : nullptr;
    for (KwpFrame* f = ring != nullptr ? ring->last() : nullptr; f != nullptr; f = ring->prev(f)) {
      if (f->m_nType == kKwpFrameBody) return f;
    }
  }
  return nullptr;
}

namespace {

constexpr int32_t kMaxCopyPages = 29;

// A line without a page counts as page 0. Pages 1 and 29 span 29 and pass; 1 and 30 span 30 and
// are refused.
int32_t pageNumberOf(const KwpLine* line) {
  KwpPage* page = line->getPage();
  return page != nullptr ? page->m_nPageNumber : 0;
}

// Opening minus closing range markers from (line, offset) to (endLine,
// endOffset); false when the end is not reached walking forward.
bool markerBalance(KwpDoc* doc, KwpLine* line, int32_t offset, KwpLine* endLine, int32_t endOffset,
                   int32_t* balance) {
  int32_t b = 0;
  int32_t guard = 0;
  for (KwpLine* l = line; l != nullptr && guard < (1 << 22); l = l->nextInFlow(), ++guard) {
    int32_t from = l == line ? offset : 0;
    // The end offset is exclusive: with an opening marker at 3 and a closing one at 7, offsets 2
    // to 7 give 1, and 2 to 8 give 0.
    int32_t to = l == endLine ? endOffset : l->getCount();
    for (int32_t i = from < 0 ? 0 : from; i < to && i < l->getCount(); ++i) {
      const KwpCharProps& r = KwpChar::recordIn(&doc->m_charProps, l->getAt(i)->propIndex);
      if (r.kind != kKwpCharField) continue;
      if ((r.kindFlags & 0x01) != 0) ++b;
      if ((r.kindFlags & 0x02) != 0) --b;
    }
    // Tested after the line is scanned, so a range within one line is counted too. The result is
    // written only on success.
    if (l == endLine) {
      *balance = b;
      return true;
    }
  }
  return false;
}

}  // namespace

int32_t checkCopyRange(KwpCaret* caret) {
  if (caret == nullptr || !caret->hasSelection()) return 1;
  KwpLine* a = caret->anchorLine;
  KwpLine* c = caret->caretLine;
  if (a == nullptr || c == nullptr) return 1;
  // The pages the selection spans, both ends counted.
  if (std::abs(pageNumberOf(a) - pageNumberOf(c)) + 1 > kMaxCopyPages) return -1;
  // The page span was checked first, so an oversized selection costs no walk through the text.
  KwpDoc* doc = a->getDoc();
  if (doc == nullptr) doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  int32_t balance = 0;
  // The anchor may lie after the caret. On different lines the order is found by walking: reaching
  // the caret from the anchor proves the anchor comes first.
  bool anchorFirst =
      a != c ? markerBalance(doc, a, caret->anchorOffset, c, caret->caretOffset, &balance)
             : caret->anchorOffset <= caret->caretOffset;
  if (a == c) {
    // On one line the offsets give the order, and the smaller must be the start or the scan would
    // cover nothing.
    int32_t lo = anchorFirst ? caret->anchorOffset : caret->caretOffset;
    int32_t hi = anchorFirst ? caret->caretOffset : caret->anchorOffset;
    markerBalance(doc, a, lo, a, hi, &balance);
  } else if (!anchorFirst &&
             !markerBalance(doc, c, caret->caretOffset, a, caret->anchorOffset, &balance)) {
    // Neither end was reached from the other, so there is no range to count.
    return 0;
  }
  return balance == 0 ? 1 : 0;
}

// The result says that a rebuild was requested, not what it produced.
int32_t buildPageColumns(KwpDoc* doc, KwpPage* page) {
  if (page == nullptr || page->bodyRing() == nullptr) return 0;
  KwpPage::rebuildBodyFrames(page, doc);
  return 1;
}

}  // namespace KwpLayout

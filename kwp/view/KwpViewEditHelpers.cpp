// Small editing helpers of the view: continuing a pending layout, the page
// of the caret, clearing the caret, range tests and key forwarding.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/geometry/KrGeometry.h"
#include "kwp/model/caret/KwpViewState.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/model/frames/KwpLineShape.h"

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/base/KwpLayoutCalls_p.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/text/KwpChar.h"

namespace {

// Step limit for the line walk and the group member walk below: 4,194,304 steps, so a chain that
// loops back on itself ends instead of hanging the view.
constexpr int32_t kMaxLines = 1 << 22;

using FeedbackRecord = KwpObjectFeedback::Record;

// Record words.
constexpr int kLeft = 0, kAngle = 4, kKind = 9, kFbLeft = 11, kFbTop = 12, kFbRight = 13, kFbBottom = 14,
              kFbAngle = 15, kId = 16, kStartGlued = 34, kEndGlued = 35;

// The sign of the scale is dropped, since a negative factor means mirroring and a length stays
// positive: 101 at -0.5 gives 50.5, cut to 50.
int32_t truncScaled(int32_t length, float scale) {
  const double v = static_cast<double>(length) * std::fabs(static_cast<double>(scale));
  // The clamp has to come before the cast, because converting a double outside the int32_t range
  // is undefined behaviour.
  return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// One record per selected object, in ring order: a record already kept
// for a frame stays as it was, a new one starts with the frame's id and
// angle.
void keepOneRecordPerObject(KwpObjectFeedback* fb, KwpObjRing& ring) {
  // The new list is built beside the old one, which is still searched for records to carry over.
  // After the swap, records of objects no longer selected are gone.
  std::vector<FeedbackRecord> next;
  for (KwpObjNode* n = ring.firstNode(); n != nullptr && next.size() < KwpObjectFeedback::kMaxRecords;
       n = ring.nextNode(n)) {
    if (KwpFrame* f = n->item) {
      const int32_t id = f->m_nId;
      auto kept = std::find_if(fb->records.begin(), fb->records.end(),
                               [id](const FeedbackRecord& r) { return r.w[kId] == id; });
      FeedbackRecord r = kept != fb->records.end() ? *kept : FeedbackRecord();
      if (kept == fb->records.end()) {
        r.w[kId] = id;
        // This angle is the base for the whole gesture. Later calls find the record by its id and
        // leave the angle alone, so updateObjectFeedback can add the gesture's rotation to it
        // without accumulating.
        r.w[kAngle] = NormalizeAngle360(f);
      }
      next.push_back(r);
    }
    if (n == ring.lastNode()) break;
  }
  fb->records.swap(next);
}

}  // namespace

// Returns 1 when some layout work was done and 0 when nothing was found to do, so a caller can
// call again until it gets 0. Work recorded as pending by an edit goes first; the search for
// unplaced lines runs only when there is none.
int32_t KwpView::continuePendingLayout(int32_t targetPage) {
  if (m_pDoc == nullptr) return 0;
  KwpPageArray* pages = shownPages();
  const int32_t count = pages != nullptr ? pages->getCount() : 0;
  // Pages an edit left pending go on from their first page.
  if (KwpLayout::pendingPage(m_pDoc) != 0) {
    KwpLayout::layoutPendingPages(m_pDoc, targetPage);
    // A full redraw is requested only when the layout changed the number of pages, which is why
    // the count is taken before the layout runs.
    if (pages != nullptr && pages->getCount() != count) m_pDoc->requestRedraw(nullptr, false);
    return 1;
  }
  // The first page holding a line that was never placed.
  int32_t p = 0;
  // The search starts at the current page, or at page 1 if none is set, and stops at the first
  // hit. Only the first text line of a page is tested. With no page array the count is 0, so the
  // loop never touches the null pointer.
  for (int32_t i = std::max(currentPage, 1); i <= count && p == 0; ++i) {
    KwpPage* page = pages->getAt(i);
    KwpLine* first = page != nullptr ? page->getFirstTextLine() : nullptr;
    if (first != nullptr && KwpLineState::unplaced(first)) p = i;
  }
  if (p < 1 || p > count) return 0;
  KwpPage* page = pages->getAt(p);
  KwpLine* first = page != nullptr ? page->getFirstTextLine() : nullptr;
  if (first == nullptr) return 0;
  KwpLayout::layoutText(m_pDoc, first, nullptr, false, targetPage, false, false);
  if (pages->getCount() != count) m_pDoc->requestRedraw(nullptr, false);
  return 1;
}

// Returns the caret's page and makes it the current one. On a null return currentPage keeps its
// old value.
KwpPage* KwpView::syncCurrentPageToCaret() {
  if (caret == nullptr || caret->caretLine == nullptr) return nullptr;
  KwpFrame* f = caret->caretLine->ownerFrame();
  if (f == nullptr) return nullptr;
  if (caret->mode == kKwpCaretText) {
    // A text selection counts only when both its ends lie in the same frame; one that spans two
    // frames has no single page to report.
    if (caret->anchorLine == nullptr || caret->anchorLine->ownerFrame() != f) return nullptr;
  } else if (caret->mode != kKwpCaretInsert) {
    return nullptr;
  }
  KwpPage* page = f->getPage();
  if (page != nullptr) currentPage = page->m_nPageNumber;
  return page;
}

void KwpView::clearCaret() {
  if (caret == nullptr) return;
  // Mark and selection are dropped while the mode still tells which of them is in use, so both
  // tests must stay ahead of setMode.
  if (caret->mode == kKwpCaretInsert) caret->clearMark();
  if (caret->mode == kKwpCaretText) caret->invalidateSelection();
  caret->setMode(kKwpCaretNone);
  caret->pendingItem = nullptr;
}

void KwpView::clearCaretIfAny() {
  if (caret != nullptr && caret->mode != kKwpCaretNone) clearCaret();
}

// Returns 1 if the position lies outside the range and 0 if inside. Null arguments and an empty
// range also give 0, so 0 alone doesn't prove that the position is inside.
int32_t KwpView::isPositionOutsideRange(KwpLine* startLine, KwpLine* endLine, int32_t startOffset,
                                        int32_t endOffset, KwpLine* line, int32_t offset,
                                        bool edgesOutside) {
  if (startLine == nullptr || endLine == nullptr || line == nullptr || m_pDoc == nullptr) return 0;
  if (startLine == endLine && startOffset == endOffset) return 0;
  // Tested on the ends as given, before they are put in order, so it works for a range selected
  // backwards too. For offsets 5 to 9 in one line, offset 5 is outside with edgesOutside set and
  // inside without it.
  if (edgesOutside && ((line == startLine && offset == startOffset) || (line == endLine && offset == endOffset))) {
    return 1;
  }
  int32_t si = -1, ei = -1;
  KwpLayoutCalls::orderPositions(&startLine, &startOffset, &si, &endLine, &endOffset, &ei);
  int32_t guard = 0;
  for (KwpLine* l = startLine; l != nullptr && guard < kMaxLines; l = l->nextInFlow(), ++guard) {
    const int32_t from = l == startLine ? startOffset : 0;
    // The first line counts from the start offset, the last up to the end offset, and lines
    // between in full. From offset 3 of line A to offset 2 of line C, that is A from 3, all of B,
    // and C from 0 to 2.
    const int32_t to = l == endLine ? endOffset : l->getCount();
    if (l == line && offset >= from && offset <= to) return 0;
    // A position in a frame anchored inside the range lies inside it.
    for (int32_t i = from; i < to; ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      const KwpFrame* f = m_pDoc->findFrameById(c->code);
      // Only the frame that directly owns the line is compared; a frame nested inside that object
      // isn't searched for.
      if (f != nullptr && line->ownerFrame() == f) return 0;
    }
    if (l == endLine) break;
  }
  return 1;
}

int32_t KwpView::framesInSameTable(const KwpFrame* a, const KwpFrame* b) const {
  if (a == nullptr || b == nullptr) return 0;
  // Two different body frames count as being together even though no table is involved, so a
  // result of 1 doesn't mean that either frame is a cell.
  if (a == b || (a->m_nType == kKwpFrameBody && b->m_nType == kKwpFrameBody)) return 1;
  if (a->m_nType != kKwpFrameCell || b->m_nType != kKwpFrameCell || a->m_pCell == nullptr ||
      b->m_pCell == nullptr) {
    return 0;
  }
  return a->m_pCell->getTable() == b->m_pCell->getTable() ? 1 : 0;
}

int32_t KwpView::hasLockedSelection() const {
  if (m_pDoc == nullptr) return 0;
  for (KwpObjNode* n = m_pDoc->m_selFrames.firstNode(); n != nullptr; n = m_pDoc->m_selFrames.nextNode(n)) {
    const KwpFrame* f = n->item;
    // Either of the two bits 0x10 and 0x20 is enough to count as locked.
    if (f != nullptr && (f->m_nAnchorLock & 0x30) != 0) return 1;
    // A locked member locks the group it belongs to.
    KwpFrameList* members = f != nullptr && f->isGroup() ? f->memberList() : nullptr;
    int32_t walked = 0;
    for (KwpFrame* m = members != nullptr ? members->first() : nullptr; m != nullptr && walked < kMaxLines;
         m = members->next(m), ++walked) {
      if ((m->m_nAnchorLock & 0x30) != 0) return 1;
    }
    // Stopping at the last node ends the walk even if the ring leads on from there to its first
    // node.
    if (n == m_pDoc->m_selFrames.lastNode()) break;
  }
  return 0;
}

// Returns 1 for equal and -1 for different, never 0, so the result must be compared with a value
// and not used as a condition.
int32_t KwpView::compareParaProps(const KwpParaProps& a, const KwpParaProps& b,
                                  bool ignoreSpacing) {
  // Only the low four bits of align and the lowest bit of paraFlags take part: align 0x13 equals
  // 0x03. ignoreSpacing leaves out lineValue and defaultTab only; lineRule and the space before
  // and after still have to match.
  const bool same =
      (a.align & 0x0F) == (b.align & 0x0F) && a.lineRule == b.lineRule &&
      (ignoreSpacing || a.lineValue == b.lineValue) && a.spaceBefore == b.spaceBefore &&
      a.spaceAfter == b.spaceAfter && a.firstIndent == b.firstIndent &&
      a.leftIndent == b.leftIndent && a.rightIndent == b.rightIndent && a.paraAttr == b.paraAttr &&
      (ignoreSpacing || a.defaultTab == b.defaultTab) && (a.paraFlags & 1) == (b.paraFlags & 1);
  if (!same) return -1;
  for (int i = 0; i < 10; ++i) {
    if (a.tabPos[i] != b.tabPos[i] || a.tabLeader[i] != b.tabLeader[i] ||
        a.tabKind[i] != b.tabKind[i])
      return -1;
  }
  return 1;
}

void KwpView::forwardKey(int32_t key, bool shift, bool ctrl) {
  if (caret == nullptr || m_pDoc == nullptr) return;
  (void)ctrl;
  // The table editor gets the key first: a tab goes to the next cell (the
  // previous one with shift), any other key steps a cell block.
  KwpTableSelection& table = m_pDoc->m_tableSel;
  table.setView(this);
  // The conditional covers the whole test: a tab is judged by tabToCell, other keys by handleKey.
  // A key the table took must not reach the caret as well, or it would act twice.
  if (key == kKwpKeyTab ? table.tabToCell(shift) : table.handleKey(key) != 0) return;
  if (caret->mode == kKwpCaretInsert || caret->mode == kKwpCaretText) caret->keyChar(key, true);
}

// ---- list and selection helpers ----

namespace {

// The list entry of a paragraph: its list's definition, when the
// paragraph starts with its number text.
const KwpNumbering* listEntryOf(KwpDoc* doc, KwpLine* line) {
  KwpLine* start = line != nullptr ? line->getParaStart() : nullptr;
  if (start == nullptr || start->m_nNumberingId == 0) return nullptr;
  const KwpChar* label = start->firstLabelCell();
  if (label == nullptr || label->getKind() != kKwpCharText || label->getFlags() != 8) return nullptr;
  // Numbering ids count from 1, with 0 for no list, while the table is indexed from 0.
  return doc->m_numbering.getAt(start->m_nNumberingId - 1);
}

bool isBulletFormat(const KwpNumbering* n) {
  const KwpNumberLevel* l = n != nullptr ? n->getLevel(0) : nullptr;
  return l != nullptr && (l->format == kKwpNumberFormatNone || l->format == kKwpNumberFormatBullet);
}

}  // namespace

// Returns the numbering id, or -1 when the caret isn't in a list paragraph. Both outputs are set
// before the first early return, so they're defined either way: kind -1 for none, 0 for bullets, 1
// for numbers.
int32_t KwpView::getCaretListInfo(int32_t* kind, int32_t* level) {
  if (kind != nullptr) *kind = -1;
  if (level != nullptr) *level = 0;
  if (m_pDoc == nullptr || caret == nullptr) return -1;
  KwpLine* line = caret->mode == kKwpCaretInsert ? caret->caretLine
                  : caret->mode == kKwpCaretText ? caret->anchorLine
                                                 : nullptr;
  const KwpNumbering* n = listEntryOf(m_pDoc, line);
  if (n == nullptr) return -1;
  KwpLine* start = line->getParaStart();
  // The level sits in bits 4 to 7 of the flags: 0x35 gives level 3. Valid levels run from 0 to 8,
  // so 9 to 15 are reported as 0.
  const int32_t lineLevel = (start->m_nFlags2 >> 4) & 15;
  if (kind != nullptr) *kind = isBulletFormat(n) ? 0 : 1;
  if (level != nullptr) *level = lineLevel > 8 ? 0 : lineLevel;
  return start->m_nNumberingId;
}

// A list whose definition has no level 0 counts as numbered.
int32_t KwpView::isNumberedList(KwpLine* line) {
  if (m_pDoc == nullptr) return 0;
  const KwpNumbering* n = listEntryOf(m_pDoc, line);
  if (n == nullptr) return 0;
  return n->getLevel(0) == nullptr || !isBulletFormat(n) ? 1 : 0;
}

void KwpView::endCellSelection(int32_t) {
  if (m_pDoc == nullptr) return;
  KwpTableSelection& cells = m_pDoc->m_tableSel;
  if (!cells.hasBlock()) return;
  cells.endBlock(true);
  if (caret != nullptr) {
    caret->setMode(kKwpCaretInsert);
    caret->clearMark();
  }
  redrawKind = 1;
  m_pDoc->requestRedraw(nullptr, false);
}

// Only the first selected object is remembered; the rest of a multiple selection isn't restored by
// releaseSelection.
void KwpView::holdSelection() {
  selectionHeld = 1;
  heldObject = m_pDoc != nullptr ? m_pDoc->m_selFrames.firstItem() : nullptr;
}

void KwpView::releaseSelection() {
  selectionHeld = 0;
  if (heldObject != nullptr && m_pDoc != nullptr) {
    // Given back once: an object still selected is not listed twice.
    if (m_pDoc->m_selFrames.findNode(heldObject) == nullptr) m_pDoc->m_selFrames.append(heldObject);
  }
  heldObject = nullptr;
}

namespace {

// Whether frame is still one of the document's frames: the pointer is only
// compared, never followed, since the object may have gone with its slide.
bool listHolds(const KwpFrameList* list, const KwpFrame* frame) {
  if (list == nullptr) return false;
  for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f))
    if (f == frame) return true;
  return false;
}

bool documentHolds(const KwpDoc* doc, const KwpFrame* frame) {
  if (listHolds(&doc->m_floatFrames, frame) || listHolds(&doc->m_extraFrames, frame) ||
      listHolds(&doc->m_masterFrames, frame))
    return true;
  const int32_t count = doc->getPageCount();
  for (int32_t n = 1; n <= count; ++n) {
    const KwpPage* page = doc->getPageAt(n);
    if (page != nullptr && (listHolds(page->bodyRing(), frame) || listHolds(page->secondRing(), frame)))
      return true;
  }
  return false;
}

}  // namespace

void KwpView::saveSelection() {
  savedSelObject = m_pDoc != nullptr ? m_pDoc->m_selFrames.firstItem() : nullptr;
}

void KwpView::restoreSelection() {
  KwpFrame* frame = savedSelObject;
  // The slot is emptied before the checks, so a saved object is offered for restoring once, even
  // when it turns out to be gone.
  savedSelObject = nullptr;
  if (frame == nullptr || m_pDoc == nullptr || !documentHolds(m_pDoc, frame)) return;
  if (m_pDoc->m_selFrames.findNode(frame) == nullptr) m_pDoc->m_selFrames.append(frame);
}

void KwpView::flushPendingRects() {
  // While cropping, the rectangles stay queued and the published ones stay untouched until a later
  // call.
  if (cropMode != 0) return;
  KwpPendingRects* out = KwpCurrentPendingRects();
  // The count is limited by the size of both arrays, so neither the read nor the write can run
  // past its end.
  const int32_t n = std::clamp(pendingRectCount, 0, std::min<int32_t>(kMaxGuides, KwpPendingRects::kMax));
  out->count = static_cast<uint8_t>(n);
  for (int32_t i = 0; i < n; ++i) {
    const KwpGuide& g = pendingRects[i];
    const int32_t words[5] = {g.centre, g.x1, g.y1, g.x2, g.y2};
    std::copy(words, words + 5, out->records[i]);
  }
  for (KwpGuide& g : pendingRects) g = KwpGuide{};
  pendingRectCount = 0;
}

// Refreshes the feedback records from one frame and the gesture's offset, angle and scale. An id
// of -1 writes that frame's figures into every record; otherwise only the record with the id
// changes.
void KwpView::updateObjectFeedback(KwpFrame* frame, int32_t kind, int32_t id, int32_t dx, int32_t dy,
                                   int32_t angle, float scaleX, float scaleY) {
  KwpObjectFeedback* fb = KwpCurrentObjectFeedback();
  if (m_pDoc != nullptr) keepOneRecordPerObject(fb, m_pDoc->m_selFrames);
  const bool rotates = frame != nullptr && frame->isRotatable();
  const int32_t applied = rotates ? angle : 0;
  const bool changes = dx != 0 || dy != 0 || applied != 0 || scaleX != 1.0f || scaleY != 1.0f;
  KwpPage* page = frame != nullptr ? frame->getPage() : nullptr;
  FeedbackRecord* last = nullptr;
  for (FeedbackRecord& r : fb->records) {
    if (id != -1 && r.w[kId] != id) continue;
    int32_t* w = r.w;
    // A gesture that changes nothing is published as kind 0, except kind 3 on a frame that can't
    // rotate, which stays 3 although its angle was forced to 0.
    w[kKind] = changes ? kind : (kind == 3 && !rotates ? 3 : 0);
    int32_t width = 0, height = 0;
    if (frame == nullptr) {
      std::fill(w + kLeft, w + kLeft + 4, 0);
    } else {
      KrRect s = frame->m_rect;
      docToScreenRect(page, &s);
      w[0] = s.left, w[1] = s.top, w[2] = s.right, w[3] = s.bottom;
      // The scaled size is converted as a rectangle of its own and only the differences of its
      // edges are used, so a page offset added by the conversion cancels out.
      KrRect size(0, 0, truncScaled(frame->m_rect.width(), scaleX), truncScaled(frame->m_rect.height(), scaleY));
      docToScreenRect(page, &size);
      width = size.right - size.left;
      height = size.bottom - size.top;
    }
    w[kFbLeft] = w[0] + dx;
    w[kFbTop] = w[1] + dy;
    w[kFbRight] = w[kFbLeft] + width;
    w[kFbBottom] = w[kFbTop] + height;
    auto* line = frame != nullptr && frame->isLine() ? dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(frame))
                                                     : nullptr;
    if (line != nullptr) {
      w[kStartGlued] = frame->isStartGlued() ? 1 : 0;
      w[kEndGlued] = frame->isEndGlued() ? 1 : 0;
      // The shape's points are kept relative to the frame, so the shape's
      // rectangle is the frame's and no centre shift applies.
      KrPoint a(frame->m_rect.left + line->m_start.x, frame->m_rect.top + line->m_start.y);
      KrPoint b(frame->m_rect.left + line->m_end.x, frame->m_rect.top + line->m_end.y);
      docToScreenPoint(page, &a);
      docToScreenPoint(page, &b);
      if (applied != 0) {
        const int32_t cx = w[0] + (w[2] - w[0]) / 2, cy = w[1] + (w[3] - w[1]) / 2;
        RotatePointDeg(applied, cx, cy, a.x, a.y, &a.x, &a.y);
        RotatePointDeg(applied, cx, cy, b.x, b.y, &b.x, &b.y);
      }
      // For a line these four words hold its start and end points instead of sorted corners, so
      // left may be greater than right. The offset is added after the rotation, which turns about
      // the centre of the unmoved frame.
      w[kFbLeft] = a.x + dx, w[kFbTop] = a.y + dy, w[kFbRight] = b.x + dx, w[kFbBottom] = b.y + dy;
      // Exchanging the two y values mirrors the segment left to right: (0,0)-(10,5) becomes
      // (0,5)-(10,0). Exchanging the x values mirrors it top to bottom in the same way.
      if (scaleX < 0) std::swap(w[kFbTop], w[kFbBottom]);
      if (scaleY < 0) std::swap(w[kFbLeft], w[kFbRight]);
    }
    // The sum isn't brought back into one turn: a base of 350 and a rotation of 20 give 370.
    w[kFbAngle] = w[kAngle] + applied;
    last = &r;
  }
  // The last record written becomes the current one, except while kind 2 drags an end of a line;
  // then current keeps its earlier content.
  if (last != nullptr && !(kind == 2 && (dragLineStart != 0 || dragLineEnd != 0))) fb->current = *last;
  fb->handleWords[0] = fb->handleWords[1] = -1;
}

// The caret's moves between the cells of a table: to the previous and next
// cell (over rows and parts), to the ends of a row, to the top and bottom of
// a column, and up and down a row keeping the caret's horizontal place. The
// neighbours are searched over the whole chain of parts.
#include <algorithm>

#include "kwp/base/KwpLayoutCalls_p.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/model/caret/KwpView.h"

namespace {

constexpr int32_t kMaxParts = 1 << 20;

bool rowAboveExists(const KwpCell* c) {
  const KwpRow* r = c->m_pRow;
  return r != nullptr &&
         (r->m_pPrev != nullptr || (r->m_pTable != nullptr && r->m_pTable->m_pPrevPart != nullptr));
}

bool rowBelowExists(const KwpCell* c) {
  const KwpRow* r = c->m_pRow;
  return r != nullptr &&
         (r->m_pNext != nullptr || (r->m_pTable != nullptr && r->m_pTable->m_pNextPart != nullptr));
}

// The row before (after) `row`, continuing in the previous (next) part.
KwpRow* rowBefore(const KwpRow* row) { return KwpTableSelection::prevRow(row); }
KwpRow* rowAfter(const KwpRow* row) { return KwpTableSelection::nextRow(row); }

KwpCell* lastFramed(const KwpRow* row) {
  KwpCell* found = nullptr;
  for (KwpCell* c = row != nullptr ? row->m_pFirstCell : nullptr; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame != nullptr) found = c;
  }
  return found;
}

KwpCell* firstFramed(const KwpRow* row) {
  for (KwpCell* c = row != nullptr ? row->m_pFirstCell : nullptr; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame != nullptr) return c;
  }
  return nullptr;
}

KwpDoc* docOf(const KwpTableSelection& sel, const KwpCell* c) {
  KwpDoc* doc = sel.document();
  if (doc == nullptr && c != nullptr && c->m_pFrame != nullptr) doc = c->m_pFrame->getDoc();
  return doc != nullptr ? doc : KwpDoc::current();
}

// Puts the caret at the start (or end) of the target's first (or last) line;
// false when the target has no line.
bool placeCaret(KwpDoc* doc, KwpCell* target, bool atEnd) {
  if (doc == nullptr || target == nullptr) return false;
  KwpLine* line =
      atEnd ? KwpFrame::lastLine(target->m_pFrame) : KwpFrame::firstLine(target->m_pFrame);
  if (line == nullptr) return false;
  doc->m_caret.setLine(line, atEnd ? line->getCount() : 0, kKwpCaretInsert, false, false);
  return true;
}

// Every move that reached its cell shows the caret there.
KwpCell* restoredBy(KwpTableSelection& sel, KwpCell* target) {
  if (target != nullptr) sel.restoreCaret();
  return target;
}

}  // namespace

bool KwpTableSelection::canMove(const KwpCell* cell, int32_t direction) {
  if (cell == nullptr) return false;
  switch (direction) {
    case 2:
      return cell->m_pPrev != nullptr || rowAboveExists(cell);
    case 3:
      return cell->m_pNext != nullptr || rowBelowExists(cell);
    case 4:
    case 8:
      return rowAboveExists(cell);
    case 5:
    case 9:
      return rowBelowExists(cell);
    case 6:
      return cell->m_pPrev != nullptr;
    case 7:
      return cell->m_pNext != nullptr;
    default:
      return false;
  }
}

KwpCell* KwpTableSelection::cellAbove(KwpRow* row, const KwpCell* cell) {
  if (cell == nullptr) return nullptr;
  // Each step moves one row back; the chain walk is bounded by its parts.
  for (int32_t n = 0; row != nullptr && n < (1 << 24); row = rowBefore(row), ++n) {
    if (KwpCell* c = KwpRow::cellAtX(row, cell)) return c;
  }
  return nullptr;
}

KwpCell* KwpTableSelection::cellBelow(KwpRow* row, const KwpCell* cell) {
  if (cell == nullptr) return nullptr;
  for (int32_t n = 0; row != nullptr && n < (1 << 24); row = rowAfter(row), ++n) {
    if (KwpCell* c = KwpRow::cellAtX(row, cell)) return c;
  }
  return nullptr;
}

KwpCell* KwpTableSelection::moveToPrevCell(KwpCell* cell, bool allowLeave) {
  if (cell == nullptr || cell->m_pRow == nullptr) return nullptr;
  KwpCell* target = cell->m_pPrev != nullptr ? cell->m_pPrev : lastFramed(rowBefore(cell->m_pRow));
  KwpDoc* doc = docOf(*this, cell);
  if (target != nullptr || !allowLeave) return placeCaret(doc, target, true) ? restoredBy(*this, target) : nullptr;
  KwpTable* t = cell->getTable();
  if (doc == nullptr || t == nullptr || !t->flowsWithText()) return nullptr;
  KwpCaret& caret = doc->m_caret;
  if (m_pView != nullptr && m_pView->stepBackwardAcrossFrame(caret.caretLine, caret.caretOffset) != 0)
    return nullptr;
  // A table opening the first page's body text: the caret goes to its
  // anchor, before it.
  KwpPage* page = cell->m_pFrame != nullptr ? cell->m_pFrame->storedPage() : nullptr;
  KwpTable* first = t->firstPart();
  KwpFrame* tf = first != nullptr ? first->m_pFrame : nullptr;
  KwpLine* anchor = tf != nullptr ? tf->m_pAnchorLine : nullptr;
  KwpFrame* holder = anchor != nullptr ? anchor->ownerFrame() : nullptr;
  if (page == nullptr || page->m_nPageNumber != 1 || holder == nullptr ||
      holder->m_nType != kKwpFrameBody || KwpFrame::firstLine(holder) != anchor) {
    return nullptr;
  }
  caret.setLine(anchor, tf->m_nAnchorIndex, kKwpCaretInsert, false, false);
  return nullptr;
}

KwpCell* KwpTableSelection::moveToNextCell(KwpCell* cell, bool allowLeave) {
  if (cell == nullptr || cell->m_pRow == nullptr) return nullptr;
  KwpCell* target = cell->m_pNext != nullptr ? cell->m_pNext : firstFramed(rowAfter(cell->m_pRow));
  KwpDoc* doc = docOf(*this, cell);
  if (target != nullptr || !allowLeave) return placeCaret(doc, target, false) ? restoredBy(*this, target) : nullptr;
  KwpTable* t = cell->getTable();
  if (m_pView == nullptr || t == nullptr || !t->flowsWithText()) return nullptr;
  KwpLine* last = KwpFrame::lastLine(cell->m_pFrame);
  if (last != nullptr) m_pView->stepForwardAcrossFrame(last, std::max(last->getCount() - 1, 0));
  return nullptr;
}

KwpCell* KwpTableSelection::moveToRowStart(KwpCell* cell) {
  if (cell == nullptr || cell->m_pPrev == nullptr) return nullptr;
  KwpCell* target = firstFramed(cell->m_pRow);
  return placeCaret(docOf(*this, cell), target, false) ? restoredBy(*this, target) : nullptr;
}

KwpCell* KwpTableSelection::moveToRowEnd(KwpCell* cell) {
  if (cell == nullptr || cell->m_pNext == nullptr) return nullptr;
  // The start of the last cell's text, not its end.
  KwpCell* target = lastFramed(cell->m_pRow);
  return placeCaret(docOf(*this, cell), target, false) ? restoredBy(*this, target) : nullptr;
}

KwpCell* KwpTableSelection::moveToColumnTop(KwpCell* cell) {
  if (cell == nullptr || !rowAboveExists(cell)) return nullptr;
  KwpTable* first = cell->getTable() != nullptr ? cell->getTable()->firstPart() : nullptr;
  KwpCell* target = first != nullptr ? KwpRow::cellAtX(first->m_pFirstRow, cell) : nullptr;
  KwpDoc* doc = docOf(*this, cell);
  if (target == nullptr || doc == nullptr) return nullptr;
  if (doc->m_caret.caretLine == KwpFrame::firstLine(target->m_pFrame)) return nullptr;
  return placeCaret(doc, target, false) ? restoredBy(*this, target) : nullptr;
}

KwpCell* KwpTableSelection::moveToColumnBottom(KwpCell* cell) {
  if (cell == nullptr || !rowBelowExists(cell)) return nullptr;
  KwpTable* last = cell->getTable() != nullptr ? cell->getTable()->lastPart() : nullptr;
  KwpCell* target = last != nullptr ? KwpRow::cellAtX(last->lastRow(), cell) : nullptr;
  KwpDoc* doc = docOf(*this, cell);
  if (target == nullptr || doc == nullptr) return nullptr;
  if (doc->m_caret.caretLine == KwpFrame::firstLine(target->m_pFrame)) return nullptr;
  return placeCaret(doc, target, false) ? restoredBy(*this, target) : nullptr;
}

namespace {

// The view's remembered caret column: x from the left of the caret's frame.
// Without a view there is nothing to remember and the caret's own x serves.
int32_t caretColumn(KwpDoc* doc, bool fromCaret) {
  KwpCaret& caret = doc->m_caret;
  int32_t goal = caret.view != nullptr ? caret.view->caretGoalX : -1;
  if (fromCaret || goal == -1) {
    goal = KwpLayoutCalls::offsetX(doc, caret.caretLine, caret.caretOffset);
    if (caret.view != nullptr) caret.view->caretGoalX = goal;
  }
  return goal;
}

// Up or down into the target cell: vertical text at the end of its last
// line; other text at the offset nearest the remembered column, which a
// caret standing in a cell sets first. The column is kept from the left of
// the frame, so it carries over into a cell of another width unchanged.
KwpCell* moveVertically(KwpDoc* doc, KwpCell* target, bool up) {
  if (doc == nullptr || target == nullptr || target->m_pFrame == nullptr) return nullptr;
  KwpFrame* tf = target->m_pFrame;
  KwpLine* line = up ? KwpFrame::lastLine(tf) : KwpFrame::firstLine(tf);
  if (line == nullptr) return nullptr;
  KwpCaret& caret = doc->m_caret;
  if (tf->m_nVertical != 0) {
    caret.setLine(KwpFrame::lastLine(tf), KwpFrame::lastLine(tf)->getCount(), kKwpCaretInsert,
                  false, false);
    return target;
  }
  const int32_t column = caretColumn(doc, caret.mode != kKwpCaretNone);
  caret.setLine(line, caret.hitTestOffset(line, column), kKwpCaretInsert, false, false);
  return target;
}

// Out of a flowing table: the caret goes to the line before (after) the
// table's anchor line, nearest the remembered column carried from the cell
// frame's left to that line's frame, and the view follows it as it follows
// an up (down) key.
void leaveTableVertically(KwpDoc* doc, KwpCell* cell, bool up) {
  KwpTable* t = cell->getTable();
  if (doc == nullptr || t == nullptr || !t->flowsWithText() || cell->m_pFrame == nullptr) return;
  KwpTable* part = up ? t->firstPart() : t->lastPart();
  KwpLine* anchor = part != nullptr && part->m_pFrame != nullptr ? part->m_pFrame->m_pAnchorLine
                                                                : nullptr;
  if (anchor == nullptr || anchor->ownerFrame() == nullptr) return;
  KwpLine* line = up ? anchor->prevInFlow() : anchor->nextInFlow();
  KwpFrame* lf = line != nullptr ? line->ownerFrame() : nullptr;
  if (lf == nullptr) return;
  KwpCaret& caret = doc->m_caret;
  int32_t column = caretColumn(doc, false) + cell->m_pFrame->m_rect.left - lf->m_rect.left;
  if (caret.view != nullptr) caret.view->caretGoalX = column;
  caret.clearMark();
  KwpTextPos pos;
  if (caret.hitTestLine(line, column, &pos, !up)) {
    caret.setLine(pos.line, pos.offset, kKwpCaretInsert, false, false);
  } else {
    caret.setLine(line, 0, kKwpCaretInsert, false, false);
  }
  if (caret.view != nullptr) caret.view->scrollToCaret(caret.caretLine, caret.caretOffset, up ? 38 : 40, false);
  caret.syncToView();
}

}  // namespace

KwpCell* KwpTableSelection::moveUp(KwpCell* cell, bool allowLeave) {
  if (cell == nullptr || cell->m_pRow == nullptr) return nullptr;
  if (!rowAboveExists(cell)) {
    if (allowLeave) leaveTableVertically(docOf(*this, cell), cell, true);
    return nullptr;
  }
  KwpRow* from = rowBefore(cell->m_pRow);
  return restoredBy(*this, moveVertically(docOf(*this, cell), cellAbove(from, cell), true));
}

KwpCell* KwpTableSelection::moveDown(KwpCell* cell, bool allowLeave) {
  if (cell == nullptr || cell->m_pRow == nullptr) return nullptr;
  if (!rowBelowExists(cell)) {
    if (allowLeave) leaveTableVertically(docOf(*this, cell), cell, false);
    return nullptr;
  }
  KwpRow* from = rowAfter(cell->m_pRow);
  return restoredBy(*this, moveVertically(docOf(*this, cell), cellBelow(from, cell), false));
}

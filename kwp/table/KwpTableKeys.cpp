// Keys and pointer gestures over the cells of a table: the keys the view
// hands the table first (moving a one-cell block, leaving a block, moving
// the caret between cells at the edges of a cell's text), shift-arrow
// extension of a block, Tab between cells, and the press, move and extend
// steps of a pointer gesture that builds a block.
#include <algorithm>
#include <utility>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// The edge tests ask the same prevRow() and nextRow() that the cell steps below use, so a row is
// an edge row exactly when a step cannot leave it in that direction.
bool isFirstRowOfChain(const KwpRow* row) { return KwpTableSelection::prevRow(row) == nullptr; }
bool isLastRowOfChain(const KwpRow* row) { return KwpTableSelection::nextRow(row) == nullptr; }

// Steps back in reading order: the cell before in the row, then the last cell of the row before.
// Null means no row comes before. The cell itself must not be null.
KwpCell* prevCellOver(const KwpCell* c) {
  if (c->m_pPrev != nullptr) return c->m_pPrev;
  KwpRow* r = KwpTableSelection::prevRow(c->m_pRow);
  return r != nullptr ? r->lastCell() : nullptr;
}

KwpCell* nextCellOver(const KwpCell* c) {
  if (c->m_pNext != nullptr) return c->m_pNext;
  KwpRow* r = KwpTableSelection::nextRow(c->m_pRow);
  return r != nullptr ? r->m_pFirstCell : nullptr;
}

// A missing frame counts as horizontal text.
bool verticalText(const KwpFrame* f) { return f != nullptr && f->m_nVertical != 0; }

}  // namespace

// Completes a block whose moving end is the given cell. It works only in drag state 3, so callers
// set that state just before the call. On success and refusal alike the state goes back to 0,
// which lets pointerDown() start a new gesture; a refused call leaves the focus cell as it was.
int32_t KwpTableSelection::extendTo(bool rebuild, KwpCell* cell, bool fromKeys) {
  KwpDoc* doc = document();
  if (m_nDragState != 3 || cell == nullptr || cell->m_pFrame == nullptr) {
    m_nDragState = 0;
    return 0;
  }
  m_pFocusCell = cell;
  if (rebuild) rebuildBlock(true);
  clearRings();
  buildRings(3);
  if (!m_rings.empty()) setBlockFlag(1);
  // Only a pointer gesture sets the caret's edit target: 2 when both ends are the same cell, 3
  // otherwise.
  if (!fromKeys && !m_rings.empty() && doc != nullptr)
    doc->m_caret.editTarget = static_cast<uint8_t>(m_pAnchorCell == m_pFocusCell ? 2 : 3);
  // The ends are saved before normalize() works on them. Key steps skip this, because
  // extendByKey() keeps the saved focus itself.
  if (!fromKeys) saveEnds();
  normalize();
  m_nDragState = 0;
  return 1;
}

// States 4 and 5 need their column or row area computed before the rings are built; other states
// go straight to buildRings(). The old rings are cleared first.
void KwpTableSelection::rebuildBlock(bool flag) {
  if (!flag) return;
  clearRings();
  if (m_nDragState == 4) {
    computeColumnArea();
  } else if (m_nDragState == 5) {
    computeRowArea();
  }
  buildRings(m_nDragState);
  setBlockFlag(1);
}

// Answers 1 once an arrow key meets a block, even if the block cannot grow, so the key is used up
// at the table's edge. With no block, or for another key, the answer is 0.
int32_t KwpTableSelection::extendByKey(int32_t key) {
  if (m_nBlock == 0) return 0;
  // The walk goes on from the saved focus when there is one, since extendTo() normalizes the
  // working ends after each step.
  KwpCell* from = m_pSavedFocus != nullptr ? m_pSavedFocus : m_pFocusCell;
  if (from == nullptr || from->m_pRow == nullptr) return 0;
  KwpCell* to = nullptr;
  switch (key) {
    case 37:
      to = prevCellOver(from);
      break;
    case 39:
      to = nextCellOver(from);
      break;
    case 38: {
      KwpRow* r = prevRow(from->m_pRow);
      to = r != nullptr ? cellAbove(r, from) : nullptr;
      break;
    }
    case 40: {
      KwpRow* r = nextRow(from->m_pRow);
      to = r != nullptr ? cellBelow(r, from) : nullptr;
      break;
    }
    default:
      return 0;
  }
  if (to == nullptr || to->m_pFrame == nullptr) return 1;
  m_pSavedFocus = to;
  m_nDragState = 3;
  // The fixed end is put back before each step. With the anchor saved at cell 1, two presses of 39
  // take the saved focus from 1 to 2 to 3 while the anchor stays at 1.
  if (m_pSavedAnchor != nullptr) m_pAnchorCell = m_pSavedAnchor;
  extendTo(false, to, true);
  return 1;
}

KwpCell* KwpTableSelection::moveByKey(int32_t key) {
  if (m_pCurrentTable == nullptr) return nullptr;
  if (key == 115) {
    selectCell(nullptr);
    return nullptr;
  }
  KwpCell* cell = endCaretCellMode();
  if (cell == nullptr) cell = m_pFocusCell;
  if (cell == nullptr) return nullptr;
  // Without a block the cell becomes both ends first. pointerDown() accepts it because the state
  // is cleared here; with a block, the existing anchor is kept.
  if (m_nBlock == 0) {
    m_nDragState = 0;
    pointerDown(cell);
  }
  KwpCell* target = nullptr;
  switch (key) {
    case 33:
      target = moveToColumnTop(cell);
      break;
    case 34:
      target = moveToColumnBottom(cell);
      break;
    case 35:
      target = moveToRowEnd(cell);
      break;
    case 36:
      target = moveToRowStart(cell);
      break;
    case 37:
      target = moveToPrevCell(cell);
      break;
    case 38:
      target = moveUp(cell);
      break;
    case 39:
      target = moveToNextCell(cell);
      break;
    case 40:
      target = moveDown(cell);
      break;
    default:
      return nullptr;
  }
  if (target == nullptr) return nullptr;
  m_nDragState = 3;
  extendTo(false, target, true);
  return target;
}

// Answers 1 when the table has used the key and 0 when the caller is to handle it. A block with an
// anchor is served first; otherwise the caret must be in insert mode inside a cell.
int32_t KwpTableSelection::handleKey(int32_t key) {
  KwpDoc* doc = document();
  if (doc == nullptr) return 0;
  if (m_nBlock == 1 && m_pAnchorCell != nullptr) {
    KwpCell* a = m_pAnchorCell;
    // These keys are handed back before the switch, whose default branch would end the block.
    if (key == 16 || key == 17 || key == 46) return 0;
    KwpCell* to = nullptr;
    switch (key) {
      case 33:
      case 38:
        // At an edge the key is used up and the block stays, because endBlock() runs only after
        // the switch.
        if (isFirstRowOfChain(a->m_pRow)) return 1;
        to = cellAbove(prevRow(a->m_pRow), a);
        break;
      case 34:
      case 40:
        if (isLastRowOfChain(a->m_pRow)) return 1;
        to = cellBelow(nextRow(a->m_pRow), a);
        break;
      case 35:
        if (a->m_pNext == nullptr) return 1;
        to = a->m_pRow->lastCell();
        break;
      case 36:
        if (a->m_pPrev == nullptr) return 1;
        to = a->m_pRow->m_pFirstCell;
        break;
      case 37:
        if (a->m_pPrev == nullptr && prevRow(a->m_pRow) == nullptr) return 1;
        to = prevCellOver(a);
        break;
      case 39:
        if (a->m_pNext == nullptr && nextRow(a->m_pRow) == nullptr) return 1;
        to = nextCellOver(a);
        break;
      default: {
        // Other keys end the block: the caret at the end of its first cell.
        endBlock(true);
        KwpLine* last = KwpFrame::lastLine(a->m_pFrame);
        if (last != nullptr) {
          const int32_t n = last->getCount();
          // On a line that ends a paragraph the caret goes before the last counted character: with
          // 6 characters it stands at 5, on another line at 6, and on an empty line at 0.
          doc->m_caret.setLine(last, n > 0 && last->isParaEnd() ? n - 1 : n, kKwpCaretInsert, true,
                               true);
        }
        restoreCaret();
        return 1;
      }
    }
    endBlock(true);
    if (to != nullptr) selectCell(to);
    return 1;
  }
  KwpCaret& caret = doc->m_caret;
  if (caret.mode != kKwpCaretInsert) return 0;
  KwpCell* cell = caretCell();
  if (cell == nullptr || cell->m_pFrame == nullptr) return 0;
  KwpFrame* F = cell->m_pFrame;
  KwpLine* L1 = KwpFrame::firstLine(F);
  KwpLine* Ln = KwpFrame::lastLine(F);
  KwpLine* line = caret.caretLine;
  const int32_t n = line != nullptr ? line->getCount() : 0;
  const int32_t off = caret.caretOffset;
  const bool vertical = verticalText(F);
  KwpView* view = m_pView;
  // Forgets the remembered column. The moves that run from line to line keep it: up and down in
  // horizontal text, left and right in vertical text.
  auto resetColumn = [view]() {
    if (view != nullptr) view->caretGoalX = -1;
  };
  switch (key) {
    case 33:
      if (line == L1 && off == 0) {
        resetColumn();
        return moveToColumnTop(cell) != nullptr ? 1 : 0;
      }
      return 0;
    case 34:
      // In a last line holding one character, offset 0 is already the end. When no cell is found
      // the answer is 0 and the key stays with the caller.
      if (line == Ln && off == n - 1) {
        resetColumn();
        return moveToColumnBottom(cell) != nullptr ? 1 : 0;
      }
      return 0;
    case 35: {
      const bool paraFirst = line != nullptr && line->isParaStart();
      const bool paraLast = line != nullptr && line->isParaEnd();
      if ((paraFirst && off == n) || (paraLast && off == n - 1)) {
        resetColumn();
        moveToRowEnd(cell);
        return 1;
      }
      return 0;
    }
    case 36:
      if (off == 0) {
        resetColumn();
        moveToRowStart(cell);
        return 1;
      }
      return 0;
    case 37:
      // Vertical lines follow each other from right to left, so left leaves the cell from any
      // offset in the last line, and right from any offset in the first. In horizontal text left
      // needs the very start of the text.
      if (vertical ? line == Ln : (line == L1 && off == 0)) {
        if (!vertical) resetColumn();
        moveToPrevCell(cell, true);
        return 1;
      }
      return 0;
    case 38:
      if (vertical ? (line == L1 && off == 0) : line == L1) {
        if (vertical) resetColumn();
        moveUp(cell, true);
        return 1;
      }
      return 0;
    case 39:
      // In horizontal text with 8 characters in the last line, right leaves the cell at offset 7,
      // while down leaves it from any offset in that line.
      if (vertical ? line == L1 : (line == Ln && off == n - 1)) {
        if (!vertical) resetColumn();
        moveToNextCell(cell, true);
        return 1;
      }
      return 0;
    case 40:
      if (vertical ? (line == Ln && off == n - 1) : line == Ln) {
        if (vertical) resetColumn();
        moveDown(cell, true);
        return 1;
      }
      return 0;
    case 46:
      // The test is for offset n, not n - 1 as for the other keys. The answer is 0 even after the
      // move, so the caller still acts on the key.
      if (!vertical && (cell->m_nPieceState == 1 || cell->m_nPieceState == 2) && line == Ln &&
          off == n) {
        moveToNextCell(cell, true);
      }
      return 0;
    default:
      return 0;
  }
}

// Starts from the anchor of a block, which is ended, or else from the caret's cell.
bool KwpTableSelection::tabToCell(bool back) {
  KwpDoc* doc = document();
  if (doc == nullptr) return false;
  KwpCell* cell = nullptr;
  if (m_nBlock != 0 && m_pAnchorCell != nullptr) {
    cell = m_pAnchorCell;
    endBlock(true);
  } else {
    KwpCaret& caret = doc->m_caret;
    if (caret.mode != kKwpCaretInsert && caret.mode != kKwpCaretText) return false;
    cell = caretCell();
  }
  if (cell == nullptr) return false;
  KwpCell* target = back ? prevCellOver(cell) : nextCellOver(cell);
  // Piece states from 2 up are passed over, so a cell split over pages is one stop. If the states
  // in walking order are 0, 1, 2, 3, 0, Tab from the 1 reaches the last 0, and going back from
  // there reaches the 1.
  while (target != nullptr && (target->m_pFrame == nullptr || target->m_nPieceState >= 2))
    target = back ? prevCellOver(target) : nextCellOver(target);
  if (target == nullptr) {
    // Past the last cell the caret stays; no row is added.
    return true;
  }
  KwpLine* first = target->firstTextLine();
  if (first == nullptr) first = KwpFrame::firstLine(target->m_pFrame);
  if (first == nullptr) return false;
  doc->m_caret.setLine(first, 0, kKwpCaretInsert, true, true);
  restoreCaret();
  if (m_pView != nullptr) m_pView->scrollToCaret(first, 0, 0, false);
  return true;
}

// ---- pointer gestures ----

int32_t KwpTableSelection::pointerDown(KwpCell* cell) {
  if (cell == nullptr) return 0;
  // A press marks both ends but makes no block yet; state 2 waits for pointerMove().
  if (m_nDragState == 0) {
    m_pAnchorCell = m_pFocusCell = cell;
    setBlockFlag(0);
    m_nDragState = 2;
    return 1;
  }
  // In state 6 the press builds its block at once and the state is kept.
  if (m_nDragState == 6) {
    m_pAnchorCell = m_pFocusCell = cell;
    setBlockFlag(0);
    rebuildBlock(true);
    return 1;
  }
  return 0;
}

int32_t KwpTableSelection::beginCornerDrag(KwpCell* grabbed) {
  if (grabbed == nullptr || m_nBlock == 0 || m_pAnchorCell == nullptr || m_pFocusCell == nullptr) return 0;
  if (grabbed != m_pAnchorCell && grabbed != m_pFocusCell) return 0;
  // The grabbed end must be the focus, the end that moves. Grabbing anchor A of a block from A to
  // D makes D the anchor and A the focus.
  if (grabbed == m_pAnchorCell && grabbed != m_pFocusCell) std::swap(m_pAnchorCell, m_pFocusCell);
  m_nDragState = 3;
  return 1;
}

int32_t KwpTableSelection::pointerMove(KwpCell* cell, bool end) {
  if (m_nDragState == 0) {
    m_nDragState = 2;
    return 1;
  }
  if (m_nDragState < 2 || m_nDragState > 6) return 0;
  // This comes before the test of end, so a press that finishes here is already in state 3, the
  // one extendTo() accepts.
  if (m_nDragState == 2 || m_nDragState == 6) m_nDragState = 3;
  if (end || m_nDragState == 4 || m_nDragState == 5) return 1;
  // While the pointer stays in the pressed cell no block appears. Once there is one, coming back
  // to the anchor shrinks it to that cell.
  if (cell == m_pAnchorCell && m_nBlock == 0) return 1;
  if (cell == nullptr || cell->m_pFrame == nullptr) return 1;
  m_pFocusCell = cell;
  rebuildBlock(true);
  if (m_pView != nullptr) m_pView->selectionChanged = 1;
  return 1;
}

int32_t KwpTableSelection::pointerExtend(KwpFrame* frame) {
  KwpDoc* doc = document();
  if (doc == nullptr || frame == nullptr || frame->m_nType != kKwpFrameCell || frame->m_pCell == nullptr)
    return 0;
  KwpCell* anchor = m_pAnchorCell;
  // Without a block, the cell holding the caret becomes the anchor; if the caret is not in a cell,
  // the earlier anchor is used.
  if (m_nBlock == 0) {
    KwpFrame* cf = doc->m_caret.currentFrame();
    if (cf != nullptr && cf->m_nType == kKwpFrameCell) anchor = cf->m_pCell;
  }
  // Table ids are compared, not pointers, so two table objects with the same id count as one
  // table. A refusal here leaves the anchor, caret mode and drag state untouched.
  if (anchor == nullptr || anchor->getTable() == nullptr || frame->m_pCell->getTable() == nullptr ||
      anchor->getTable()->m_nTableId != frame->m_pCell->getTable()->m_nTableId) {
    return 0;
  }
  m_pAnchorCell = anchor;
  doc->m_caret.setMode(kKwpCaretNone);
  m_nDragState = 3;
  return extendTo(false, frame->m_pCell, false);
}

// The caret and the table editing state: a caret in a cell makes its table
// the current one; the edit targets of the host choose between text, one
// cell, a block of cells and the table frame as an object.
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"

int32_t KwpTableSelection::selectCell(KwpCell* cell) {
  KwpDoc* doc = document();
  if (m_nBlock != 0) {
    endBlock(true);
    if (cell == nullptr) cell = m_pAnchorCell;
  } else if (doc != nullptr && doc->m_caret.mode != kKwpCaretNone) {
    KwpCell* caret = endCaretCellMode();
    if (cell == nullptr) cell = caret;
  }
  if (cell == nullptr) {
    endCaretCellMode();
    return 0;
  }
  KwpTable* table = cell->getTable();
  if (table == nullptr || cell->m_pFrame == nullptr || table->m_pFrame == nullptr) return 0;
  const bool sameId = m_pCurrentTable != nullptr && table->m_nTableId == m_nCurrentTableId;
  m_pCurrentTable = table;
  if (!sameId) {
    m_nCurrentTableId = table->m_nTableId;
    buildGridLines(true);
  }
  // The saved ends too: a shift-arrow goes on from this cell, not from the
  // end of an earlier block.
  m_pAnchorCell = m_pFocusCell = m_pSavedAnchor = m_pSavedFocus = cell;
  m_pFirstPart = m_pLastPart = table;
  buildRings(0);
  setBlockFlag(m_rings.empty() ? 0 : 1);
  m_nDragState = 0;
  normalize();
  if (doc != nullptr) doc->m_caret.setMode(kKwpCaretNone);
  return m_nBlock != 0 ? 1 : 0;
}

int32_t KwpTableSelection::toggleCellSelection() {
  if (m_nBlock != 0) return endBlockToCaret() ? 1 : 0;
  return selectCell(nullptr);
}

void KwpCaret::syncCellSelection() {
  if (m_pDoc == nullptr) return;
  KwpTableSelection& sel = m_pDoc->m_tableSel;
  KwpFrame* f = caretLine != nullptr ? caretLine->ownerFrame() : nullptr;
  setFrame(f);
  KwpTable* table = mode != kKwpCaretNone && f != nullptr && f->m_nType == kKwpFrameCell &&
                            f->m_pCell != nullptr
                        ? f->m_pCell->getTable()
                        : nullptr;
  if (table != nullptr && table->m_pFrame != nullptr && table->m_nTableId >= 0) {
    if (sel.currentTable() != table) sel.selectTable(table);
  } else {
    sel.leaveTable();
  }
}

void KwpCaret::setEditTarget(int32_t target, int32_t op) {
  if (m_pDoc == nullptr) return;
  KwpTableSelection& sel = m_pDoc->m_tableSel;
  switch (target) {
    case 0:
    case 1:
      ensureCaret();
      break;
    case 2:
      if (sel.toggleCellSelection() == 0) return;
      break;
    case 3: {
      KwpTable* table = sel.currentTable();
      if (table == nullptr) return;
      KwpCell* first = nullptr;
      KwpCell* last = nullptr;
      if (sel.hasBlock()) {
        first = sel.anchorCell();
        last = sel.focusCell();
      } else if (mode != kKwpCaretNone) {
        first = last = sel.caretCell();
      }
      if (first == nullptr) return;
      switch (op) {
        case 0: {
          // The table frame as the selected object; a table split over
          // pages is selected whole as cells instead.
          KwpTable* part = first->getTable();
          KwpFrame* frame = part != nullptr ? part->m_pFrame : nullptr;
          if (frame == nullptr) return;
          if (frame->isInline() && part->firstPart() != part->lastPart()) {
            if (sel.selectWholeTable()) sel.normalize();
            return;
          }
          sel.endBlock(true);
          // The view leaves text editing; the table frame is then the
          // selected object.
          if (view != nullptr) {
            view->leaveEditMode();
          } else {
            setMode(kKwpCaretNone);
          }
          if (mode != kKwpCaretNone) setMode(kKwpCaretNone);
          m_pDoc->m_selFrames.prepend(frame);
          return;
        }
        case 1:
          if (sel.selectRows(first, last)) sel.normalize();
          return;
        case 2:
          if (sel.selectColumns(first, last)) sel.normalize();
          return;
        case 3:
          if (sel.selectCell(first) != 0) sel.normalize();
          return;
        case 4:
          if (sel.selectWholeTable()) sel.normalize();
          return;
        default:
          return;
      }
    }
    case 4:
      if (sel.currentTable() != nullptr && !sel.hasBlock()) return;
      break;
    default:
      break;
  }
  editTarget = static_cast<uint8_t>(target);
}

// Copies of tables: a new table made of the selected cells (rectangular,
// gaps filled with empty cells), a table content for a frame made from a
// table record, and the removal of a borderless table the pen erased.
#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpAnchorSearch.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/model/text/KwpLineState.h"

namespace {

KwpRow* newRow(KwpTable* table) {
  KwpRow* row = nullptr;
  try {
    row = new KwpRow();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  row->m_pTable = table;
  return row;
}

void appendCell(KwpRow* row, KwpCell* cell) {
  cell->m_pRow = row;
  if (row->m_pFirstCell == nullptr) {
    row->setCellList(cell);
  } else {
    row->lastCell()->insertAfter(cell);
  }
  cell->m_pRow = row;
}

// An empty cell like `like` (its borders, its first character's format)
// over the rectangle; null without memory.
KwpCell* fillerCell(const KwpCell* like, KwpRow* row, const KrRect& rect) {
  KwpCell* cell = nullptr;
  try {
    cell = new KwpCell(row);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!cell->cloneFrom(like, true) || cell->m_pFrame == nullptr) {
    delete cell;
    return nullptr;
  }
  cell->m_pRow = row;
  cell->m_nPieceState = 0;
  cell->m_pFrame->m_pCell = cell;
  cell->m_pFrame->m_rect = rect;
  cell->m_nSpecHeight = rect.bottom - rect.top;
  return cell;
}

// Whether a cell of the table other than `self` covers any of the area.
bool covered(const KwpTable* t, const KwpCell* self, const KrRect& area) {
  if (area.right <= area.left || area.bottom <= area.top) return true;
  for (const KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (const KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c == self || c->m_pFrame == nullptr) continue;
      const KrRect& b = c->m_pFrame->m_rect;
      if (b.left < area.right && area.left < b.right && b.top < area.bottom && area.top < b.bottom)
        return true;
    }
  }
  return false;
}

}  // namespace

KwpTable* KwpTableSelection::copySelectionAsTable(KwpDoc* doc, KrRect* bounds) {
  if (doc == nullptr || m_nBlock == 0 || m_rings.empty() || m_pCurrentTable == nullptr)
    return nullptr;
  KwpTable* first =
      m_pFirstPart != nullptr ? m_pFirstPart->firstPart() : m_pCurrentTable->firstPart();
  if (m_pFirstPart != m_pLastPart || first->m_pNextPart != nullptr) {
    // The selected rows come together in one part before they are copied;
    // the document is laid out again from that part afterwards.
    if (KwpTable::joinForEdit(this, doc, first, nullptr) == 0) return nullptr;
    KwpTable::redrawOrRepaginate(doc, m_pCurrentTable->firstPart());
    if (m_nBlock == 0 || m_rings.empty()) return nullptr;
  }
  KwpTable* table = nullptr;
  try {
    table = new KwpTable();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  const KwpTable* source = m_pCurrentTable->firstPart();
  table->m_nFlags = source->m_nFlags & 0x13;
  table->m_borders.copyFrom(source->m_borders);
  KrRect box;
  bool any = false;
  KwpRow* last = nullptr;
  for (KwpObjRing* ring : m_rings) {
    KwpRow* row = newRow(table);
    if (row == nullptr) {
      delete table;
      return nullptr;
    }
    if (last == nullptr) {
      table->setFirstRow(row);
    } else {
      last->insertAfter(row);
    }
    last = row;
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      const KwpCell* c = n->item != nullptr ? n->item->m_pCell : nullptr;
      if (c == nullptr || c->m_pFrame == nullptr) continue;
      KwpCell* copy = KwpTable::copyCell(doc, c, row);
      if (copy == nullptr) {
        delete table;
        return nullptr;
      }
      copy->m_nPieceState = 0;
      appendCell(row, copy);
      const KrRect& r = c->m_pFrame->m_rect;
      if (!any) {
        box = r;
        any = true;
      } else {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
      }
    }
  }
  if (!any) {
    delete table;
    return nullptr;
  }
  // Rectangular: a cell's bottom that stops short of the next row (or the
  // box) reaches it unless another cell lies between; gaps at a row's ends
  // and between its cells get empty cells.
  for (KwpRow* row = table->m_pFirstRow; row != nullptr; row = row->m_pNext) {
    const int32_t below = row->m_pNext != nullptr && row->m_pNext->m_pFirstCell != nullptr
                              ? row->m_pNext->m_pFirstCell->getTop()
                              : box.bottom;
    for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KrRect& r = c->m_pFrame->m_rect;
      if (r.bottom < below && !covered(table, c, KrRect(r.left, r.bottom, r.right, below)))
        r.bottom = below;
    }
    KwpCell* head = row->m_pFirstCell;
    if (head == nullptr) continue;
    const KrRect h = head->m_pFrame->m_rect;
    if (h.left > box.left && !covered(table, head, KrRect(box.left, h.top, h.left, h.bottom))) {
      KwpCell* f = fillerCell(head, row, KrRect(box.left, h.top, h.left, h.bottom));
      if (f == nullptr) {
        delete table;
        return nullptr;
      }
      f->m_pRow = row;
      head->insertBefore(f);
      row->m_pFirstCell = f;
      f->m_pRow = row;
    }
    for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      const KrRect r = c->m_pFrame->m_rect;
      const int32_t next = c->m_pNext != nullptr ? c->m_pNext->getLeft() : box.right;
      if (next <= r.right || covered(table, c, KrRect(r.right, r.top, next, r.bottom))) continue;
      KwpCell* f = fillerCell(c, row, KrRect(r.right, r.top, next, r.bottom));
      if (f == nullptr) {
        delete table;
        return nullptr;
      }
      c->insertAfter(f);
      f->m_pRow = row;
      c = f;
    }
  }
  table->m_outerRect = box;
  if (bounds != nullptr) *bounds = box;
  return table;
}

KwpTable* KwpTable::createFromTemplate(KwpDoc* doc, KwpFrame* frame, const KwpTable* templ,
                                       bool newId) {
  if (doc == nullptr || frame == nullptr || templ == nullptr || frame->m_nType != kKwpFrameTable)
    return nullptr;
  KwpTable* t = templ->clone(doc);
  if (t == nullptr) return nullptr;
  t->m_nTableId = newId ? doc->m_tableSel.nextNumber() : templ->m_nTableId;
  t->m_outerRect = templ->m_outerRect;
  t->m_nFlags = (templ->m_nFlags & 0x03) | (t->m_nFlags & ~0x03);
  // The cells stand where the frame stands, on its page.
  const KrRect from = templ->m_pFrame != nullptr ? templ->m_pFrame->m_rect : frame->m_rect;
  moveCells(frame->storedPage(), t->m_pFirstRow, frame->m_rect.left - from.left,
            frame->m_rect.top - from.top);
  t->m_pFrame = frame;
  frame->setContent(t);
  return t;
}

int32_t KwpTable::eraseInvisibleTable(KwpDoc* doc, KwpTable* table) {
  if (doc == nullptr || table == nullptr || doc->m_nViewKind != 1) return 0;
  table = table->firstPart();
  KwpCell* cell = table->firstCell();
  if (cell == nullptr) return 0;
  // Any line type shows a line (a dash kind of 0 is drawn solid): only a
  // border without one is invisible.
  for (const KwpBorder& b : cell->m_borders.m_sides) {
    if (b.lineType != 0) return 0;
  }
  if (cell->m_pDiagonals != nullptr && cell->m_pDiagonals->mask != 0) return 0;
  KwpFrame* f = table->m_pFrame;
  KwpTextPos at;
  if (f == nullptr || KwpLayout::findFrameAnchor(doc, f->m_nId, &at, KwpLayout::kScopeAll) == 0 ||
      at.line == nullptr) {
    return 0;
  }
  // A paragraph mark that is the line's only other character goes with it.
  // (The document's last paragraph mark stays.)
  int32_t end = at.offset + 1;
  if (at.offset == 0 && at.line->getCount() == 2 && at.line->isParaEnd() &&
      at.line->nextInFlow() != nullptr)
    ++end;
  KwpLine* previous = at.line->prevInFlow();
  KwpFrame* owner = at.line->ownerFrame();
  KwpTableSelection& sel = doc->m_tableSel;
  sel.leaveTable();
  sel.clearRefit();
  KwpCaret& caret = doc->m_caret;
  caret.clearMark();
  caret.caretLine = caret.anchorLine = nullptr;
  caret.mode = kKwpCaretNone;
  if (doc->m_undo.deleteRangeRecorded(doc, at.line, at.line, at.offset, end) == 0) return 0;
  KwpLine* from =
      previous != nullptr ? previous : (owner != nullptr ? KwpFrame::firstLine(owner) : nullptr);
  if (from != nullptr) {
    KwpLineState::setPending(from, true);
    caret.setLine(from, 0, kKwpCaretInsert, true, true);
    KwpLayout::relayoutFrom(doc, from);
  }
  doc->setModified(true);
  doc->requestRedraw(nullptr, false);
  return 1;
}

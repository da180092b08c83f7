// Table measuring and walking for layout and pagination: where a table may
// be cut at a page bottom, its dimensions, row removal and the mirroring of
// right-to-left tables. Positions are document units in the coordinates of
// the cell and frame rectangles.
#include "kwp/KwpFrame.h"
#include "kwp/KwpLine.h"
#include "kwp/KwpLinkedText.h"
#include "kwp/KwpTable.h"

namespace {

constexpr int32_t kLineNotLaidOut = -9999;

// The lowest line bottom of the cell's text that does not reach beyond y;
// the frame top when none fits.
int32_t cellCut(const KwpCell* cell, int32_t y) {
  const KwpFrame* f = cell->m_pFrame;
  int32_t top = f->m_rect.top;
  int32_t b = top;
  KwpLinkedText* text = f->linkedText();
  if (text == nullptr) return b;
  // A ring holds at most 32767 lines; the count bounds a corrupt ring.
  int32_t budget = 32768;
  for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
    if (l->m_nTop == kLineNotLaidOut) break;
    int64_t bottom = static_cast<int64_t>(top) + l->m_nTop + l->getHeight() + f->m_textInsets[3];
    if (bottom > y) break;
    b = static_cast<int32_t>(bottom);
  }
  return b;
}

}  // namespace

bool KwpTable::canCellGrow(const KwpTable* table, const KwpCell* cell) {
  if (cell == nullptr) return false;
  if (table != nullptr && (table->m_nFlags & 0x08) != 0) return false;
  return !cell->exactHeight();
}

bool KwpTable::isFloating(const KwpTable* table) {
  return table != nullptr && !table->flowsWithText();
}

void KwpTable::findBreakPosition(KwpTable* table, KwpDoc* doc, int32_t* y, int32_t lowest,
                                 bool onlyInsideFrame) {
  if (table == nullptr || doc == nullptr || y == nullptr || table->m_pFrame == nullptr) return;
  const int32_t limit = *y;
  if (onlyInsideFrame && limit >= table->m_pFrame->m_rect.bottom) return;

  // The cut candidate: the largest cell bottom in [lowest, y].
  int32_t c = lowest;
  for (KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* cell = r->m_pFirstCell; cell != nullptr; cell = cell->m_pNext) {
      if (cell->m_pFrame == nullptr) continue;
      int32_t b = cell->getBottom();
      if (b >= lowest && b <= limit && b > c) c = b;
    }
  }

  int32_t best = 0;
  bool stop = false;
  for (KwpRow* r = table->m_pFirstRow; r != nullptr && !stop; r = r->m_pNext) {
    KwpCell* examined = nullptr;
    for (KwpCell* cell = r->m_pFirstCell; cell != nullptr && !stop; cell = cell->m_pNext) {
      if (cell->m_pFrame == nullptr) continue;
      examined = cell;
      if (!(cell->getTop() <= c && c < cell->getBottom())) continue;
      // A row held open by its minimum height is not cut: it moves whole.
      if (cell->m_nSpecHeight > 0 && cell->heightIsMinimum() &&
          static_cast<int64_t>(cell->getTop()) + cell->m_nSpecHeight > limit) {
        *y = c;
        return;
      }
      int32_t b = cellCut(cell, limit);
      if (b > best) {
        best = b;
        if (cell->m_nSpecHeight > 0 && !cell->heightIsMinimum()) {
          int32_t t = b;
          int32_t h = cell->m_nSpecHeight;
          if (t < h) {
            best = limit;
            if (static_cast<int64_t>(h) < static_cast<int64_t>(t - b) + limit) best = h - (t - b);
          }
        }
      }
      if (best == limit) stop = true;
    }
    if (examined != nullptr && examined->getTop() >= c) break;
  }
  if (stop) {
    *y = limit;
    return;
  }
  if (best != 0) *y = best < lowest ? lowest : best;
}

KwpRow* KwpTable::removeRow(KwpTable* table, KwpRow* row) {
  if (table == nullptr || row == nullptr || row->m_pTable != table) return nullptr;
  KwpRow* next = row->m_pNext;
  table->unlinkRow(row);
  return next;
}

bool KwpTable::getDimensions(const KwpTable* table, int32_t* rows, int32_t* columns) {
  int32_t nr = 0;
  int32_t nc = 0;
  if (table != nullptr) {
    for (const KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      ++nr;
      int32_t n = r->getCellCount();
      if (n > nc) nc = n;
    }
  }
  if (rows != nullptr) *rows = nr;
  if (columns != nullptr) *columns = nc;
  return nr != 0 && nc != 0;
}

bool KwpTable::mirrorColumns(KwpTable* table) {
  if (table == nullptr || table->m_pFrame == nullptr || (table->m_nFlags & 0x10) == 0) return false;
  KwpCell* first = table->firstCell();
  if (first == nullptr || first->m_pFrame == nullptr) return false;
  const KrRect frame = table->m_pFrame->m_rect;
  if (first->getLeft() != frame.left) return false;
  for (KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KrRect* rc = c->getRect();
      if (rc == nullptr) continue;
      int32_t l = rc->left;
      int32_t rt = rc->right;
      rc->left = frame.left + (frame.right - rt);
      rc->right = frame.left + (frame.right - l);
    }
  }
  return true;
}

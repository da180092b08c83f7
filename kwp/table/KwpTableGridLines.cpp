// The row and column lines of the current table: the distinct row tops and
// cell left edges over the whole chain of parts, y running on from part to
// part (a later part's copy of the header rows not counted), each list
// sorted ascending and closed by the chain's height and the table's width.
// Resizing and snapping work on these lines.
#include <algorithm>
#include <vector>

#include "kwp/model/text/KwpChar.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"

namespace {

constexpr int32_t kMaxParts = 1 << 20;

void insertSorted(std::vector<int32_t>* lines, int32_t v) {
  auto at = std::lower_bound(lines->begin(), lines->end(), v);
  if (at == lines->end() || *at != v) lines->insert(at, v);
}

int32_t frameHeight(const KwpTable* part) {
  return part->m_pFrame != nullptr ? part->m_pFrame->m_rect.bottom - part->m_pFrame->m_rect.top
                                   : 0;
}

// How much of a later part's top is the copy of the header rows: the
// header height when the part has header rows and its frame starts above
// its first cell.
int32_t headerCopy(const KwpTable* part, int32_t header) {
  if (part->m_pPrevPart == nullptr || header <= 0 || part->m_pFrame == nullptr) return 0;
  const KwpCell* first = part->firstCell();
  return first != nullptr && first->m_pFrame != nullptr &&
                 part->m_pFrame->m_rect.top < first->getTop()
             ? header
             : 0;
}

// Whether a cell's text holds nothing but paragraph marks.
bool textIsEmpty(const KwpCell* c) {
  KwpLinkedText* text = c->m_pFrame != nullptr ? c->m_pFrame->linkedText() : nullptr;
  if (text == nullptr) return true;
  int32_t budget = 32768;
  for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* ch = l->getAt(i);
      if (ch != nullptr && !(ch->code == 10 && ch->getKind() == kKwpCharText)) return false;
    }
  }
  return budget > 0;
}

bool onlyContinuations(const KwpRow* row) {
  for (const KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_nPieceState != 2 && c->m_nPieceState != 3) return false;
  }
  return row->m_pFirstCell != nullptr;
}

}  // namespace

void KwpTableSelection::cleanGridPart(KwpTable* part) {
  if (part == nullptr) return;
  for (KwpRow* r = part->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr;) {
      KwpCell* next = c->m_pNext;
      if (c->m_pFrame != nullptr && c->getWidth() == 0 && textIsEmpty(c)) {
        // A cell without width is left over from an edit: it goes (one
        // holding text stays, so that no text is lost).
        forgetCell(c);
        r->unlinkCell(c);
        delete c;
      } else if (c->m_pFrame != nullptr && c->m_nPieceState == 0 && c->m_nSpecHeight > 0 &&
                 c->m_nSpecHeight > c->getHeight()) {
        c->m_nSpecHeight = c->getHeight();
      }
      c = next;
    }
  }
}

void KwpTableSelection::buildGridLines(bool clean) {
  if (clean) {
    KwpTable* first = m_pCurrentTable != nullptr ? m_pCurrentTable->firstPart() : nullptr;
    int32_t n = 0;
    for (KwpTable* part = first; part != nullptr && n < kMaxParts; part = part->m_pNextPart, ++n)
      cleanGridPart(part);
  }
  computeGridLines();
}

void KwpTableSelection::refreshGridLinesAfterEdit(KwpTable* part) {
  cleanGridPart(part);
  m_rowLines.clear();
  m_columnLines.clear();
  m_bGridLinesStale = true;
}

void KwpTableSelection::computeGridLines() const {
  m_bGridLinesStale = false;
  m_rowLines.clear();
  m_columnLines.clear();
  KwpTable* first = m_pCurrentTable != nullptr ? m_pCurrentTable->firstPart() : nullptr;
  if (first == nullptr || first->m_pFrame == nullptr) return;
  const int32_t width = first->m_pFrame->m_rect.right - first->m_pFrame->m_rect.left;
  const int32_t header = first->m_nHeaderRow > 0 ? first->getHeaderHeight() : 0;
  int64_t y0 = 0;
  int32_t n = 0;
  for (KwpTable* part = first; part != nullptr && n < kMaxParts; part = part->m_pNextPart, ++n) {
    if (part->m_pFrame == nullptr) continue;
    const KrRect& frame = part->m_pFrame->m_rect;
    const int32_t copy = headerCopy(part, header);
    for (KwpRow* r = part->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      KwpCell* firstCell = r->m_pFirstCell;
      if (firstCell == nullptr || firstCell->m_pFrame == nullptr) continue;
      if (r == part->m_pFirstRow && onlyContinuations(r)) continue;
      insertSorted(&m_rowLines,
                   static_cast<int32_t>(y0 + firstCell->getTop() - frame.top - copy));
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame != nullptr) insertSorted(&m_columnLines, c->getLeft() - frame.left);
      }
    }
    y0 += frameHeight(part) - copy;
  }
  insertSorted(&m_rowLines, static_cast<int32_t>(y0));
  insertSorted(&m_columnLines, width);
}

int32_t KwpTableSelection::chainOffset(const KwpTable* part) const {
  KwpTable* first = m_pCurrentTable != nullptr ? m_pCurrentTable->firstPart() : nullptr;
  if (first == nullptr || part == nullptr) return -1;
  const int32_t header = first->m_nHeaderRow > 0 ? first->getHeaderHeight() : 0;
  int64_t y0 = 0;
  int32_t n = 0;
  for (KwpTable* p = first; p != nullptr && n < kMaxParts; p = p->m_pNextPart, ++n) {
    if (p == part) return static_cast<int32_t>(y0 - headerCopy(p, header));
    y0 += frameHeight(p) - headerCopy(p, header);
  }
  return -1;
}

bool KwpTableSelection::cellRowLineSpan(KwpCell* cell, int32_t* topIndex,
                                        int32_t* bottomIndex) const {
  if (topIndex != nullptr) *topIndex = -1;
  if (bottomIndex != nullptr) *bottomIndex = -1;
  if (cell == nullptr || m_pCurrentTable == nullptr) return false;
  ensureGridLines();
  if (cell->m_nPieceState == 2 || cell->m_nPieceState == 3) cell = cell->findMasterPiece();
  KwpTable* part = cell != nullptr ? cell->getTable() : nullptr;
  if (part == nullptr || part->m_pFrame == nullptr ||
      part->firstPart() != m_pCurrentTable->firstPart()) {
    return false;
  }
  const int32_t offset = chainOffset(part);
  if (offset < 0 && part != m_pCurrentTable->firstPart()) return false;
  const int64_t top = int64_t(offset) + cell->getTop() - part->m_pFrame->m_rect.top;
  int64_t bottom = top + cell->getHeight();
  if (cell->m_nPieceState == 1) {
    // The later pieces continue the cell over the following parts.
    int32_t n = 0;
    for (KwpCell* p = cell->findNextPiece(); p != nullptr && n < kMaxParts;
         p = p->m_nPieceState == 2 ? p->findNextPiece() : nullptr, ++n) {
      bottom += p->getHeight();
    }
  }
  auto indexOf = [this](int64_t v) {
    auto at = std::lower_bound(m_rowLines.begin(), m_rowLines.end(), v);
    return at != m_rowLines.end() && *at == v ? static_cast<int32_t>(at - m_rowLines.begin()) : -1;
  };
  const int32_t t = indexOf(top);
  const int32_t b = indexOf(bottom);
  if (topIndex != nullptr) *topIndex = t;
  if (bottomIndex != nullptr) *bottomIndex = b;
  return t >= 0 && b >= 0;
}

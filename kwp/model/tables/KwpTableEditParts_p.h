// Small pieces the table-editing files share: the cell a ring node's frame
// holds, a row's place in its part, a cell put into a row by its left
// edge, a new ring and a cell copied with its text.
#pragma once

#include <cstdint>
#include <new>

#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/tables/KwpTable.h"

class KwpDoc;

// The table laid out again after an edit inside `part`: from the anchor of
// that part when it is a later part of a table flowing with the text (the
// parts before it stay as they are), else from the table's anchor; a
// floating table is redrawn. The document is marked modified.
void KwpRelayoutFromPart(KwpDoc* doc, KwpTable* part);

// The cell of the node's frame, or null.
inline KwpCell* KwpCellOfNode(const KwpObjNode* n) {
  return n != nullptr && n->item != nullptr ? n->item->m_pCell : nullptr;
}

// The row's index within its table part (0 for the first).
inline int32_t KwpRowIndexInPart(const KwpRow* row) {
  int32_t i = 0;
  for (const KwpRow* r = row; r != nullptr && r->m_pPrev != nullptr; r = r->m_pPrev) ++i;
  return i;
}

// Puts `cell` into the row's cell list after the last cell that starts
// left of `left` (first when none does).
inline void KwpInsertCellByLeft(KwpRow* row, KwpCell* cell, int32_t left) {
  KwpCell* after = nullptr;
  for (KwpCell* o = row->m_pFirstCell; o != nullptr; o = o->m_pNext) {
    if (o->getLeft() < left) after = o;
  }
  if (after != nullptr) {
    after->insertAfter(cell);
  } else if (row->m_pFirstCell != nullptr) {
    row->m_pFirstCell->insertBefore(cell);
  } else {
    row->setCellList(cell);
  }
}

// A new empty ring, or null when memory runs out.
inline KwpObjRing* KwpNewObjRing() {
  try {
    return new KwpObjRing();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// A copy of `source` with its text, unlinked, no piece state, at the
// source's rectangle; null when memory runs out.
inline KwpCell* KwpCloneCellWithText(const KwpCell* source) {
  KwpCell* c = nullptr;
  try {
    c = new KwpCell();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!c->cloneFrom(source, true)) {
    delete c;
    return nullptr;
  }
  c->m_pNext = c->m_pPrev = nullptr;
  c->m_nPieceState = 0;
  c->m_pFrame->m_rect = source->m_pFrame->m_rect;
  return c;
}

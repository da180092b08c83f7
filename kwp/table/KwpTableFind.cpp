// Tables, rows and blocks found again by number: the table frame of a table
// id through the pages' text, whole rows counted over the parts of a
// table, a block kept as row and cell numbers, the caret put into a cell by
// number; and small queries on tables and cells the commands share.
#include <algorithm>
#include <new>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/tables/KwpTableEditParts_p.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// Caps the walks along a chain of parts or cell pieces, so that a chain linked back into itself
// still ends.
constexpr int32_t kMaxParts = 1 << 20;
// Each group, table cell or text frame entered counts as one level; content deeper than 16 levels
// is not searched, which also ends the recursion if frames contain one another.
constexpr int32_t kMaxNesting = 16;

// Frame types whose own text can be searched or take the caret. A table frame is not among them:
// its text lies in its cells, so inFrame handles it in a branch of its own.
bool isTextType(uint8_t t) {
  return t == kKwpFrameBody || t == kKwpFrameTextBox || t == kKwpFrameCell || t == kKwpFrameNotes ||
         t == kKwpFrameHeader || t == kKwpFrameFooter;
}

// The search of KwpDoc::findTableFrame through frames and their text.
struct TableSearch {
  // The search runs depth first and stops at the first table frame bearing the id. pos may be
  // null; it is written only when the table is reached through an anchor character in a line, so a
  // hit from a frame list leaves it as it was.
  KwpDoc* doc;
  int32_t id;
  KwpTextPos* pos;

  KwpFrame* inList(KwpFrameList* list, int32_t depth) {
    if (list == nullptr || depth > kMaxNesting) return nullptr;
    for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
      // No line is passed, because a frame met in a list has no known anchor.
      if (KwpFrame* hit = inFrame(f, nullptr, 0, depth)) return hit;
    }
    return nullptr;
  }

  // A frame met in a list, or through the anchor at (line, index).
  KwpFrame* inFrame(KwpFrame* f, KwpLine* line, int32_t index, int32_t depth) {
    if (f == nullptr || depth > kMaxNesting) return nullptr;
    // Members of a group are searched as a list, so a table inside a group is found without
    // setting pos, even when the group itself was reached through an anchor.
    if (f->isGroup()) return inList(f->memberList(), depth + 1);
    if (f->m_nType == kKwpFrameTable) {
      KwpTable* t = f->table();
      if (t == nullptr) return nullptr;
      // The table's own id is compared before its cells are entered, so an outer table wins over
      // those nested in it.
      if (t->m_nTableId == id) {
        if (line != nullptr && pos != nullptr) pos->setWithIndex(line, index, -1);
        return f;
      }
      // Not the wanted table, but one of its cells may hold it: each cell's text is searched one
      // level deeper.
      for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
        for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
          if (KwpFrame* hit = inText(c->m_pFrame, depth + 1)) return hit;
        }
      }
      return nullptr;
    }
    if (isTextType(f->m_nType)) return inText(f, depth + 1);
    return nullptr;
  }

  KwpFrame* inText(KwpFrame* f, int32_t depth) {
    KwpLinkedText* text = f != nullptr ? f->linkedText() : nullptr;
    if (text == nullptr || depth > kMaxNesting) return nullptr;
    // About four million lines (4194304); a bound for a line list that does not end.
    int32_t budget = 1 << 22;
    for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
      // Spares the character loop for lines that cannot hold an object.
      if (!l->mayHoldObjects()) continue;
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        // The character's property record tells whether it stands for an object; if so, its code
        // is the id of the anchored frame, looked up among the floating frames first and then the
        // extra ones.
        if (KwpChar::recordIn(&doc->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
        KwpFrame* g = doc->m_floatFrames.findById(c->code);
        if (g == nullptr) g = doc->m_extraFrames.findById(c->code);
        // The depth stays the same here, since inFrame adds the level when it goes into the frame.
        // An id found in neither list arrives as null and is passed over.
        if (KwpFrame* hit = inFrame(g, l, i, depth)) return hit;
      }
    }
    return nullptr;
  }

  // The low bits of flags choose what is searched: 0x02 the body ring of each page, any bit of
  // 0x38 the second ring, and 0x04 a whole frame list of the document, the last only in view kind
  // 3.
  KwpFrame* inPages(KwpPageArray* set, int32_t flags) {
    if (set == nullptr) return nullptr;
    const int32_t count = set->getCount();
    // Pages are numbered from 1, so the count itself is a valid index.
    for (int32_t p = 1; p <= count; ++p) {
      KwpPage* page = set->getAt(p);
      if (page == nullptr) continue;
      if ((flags & 0x02) != 0) {
        if (KwpFrame* hit = inList(page->bodyRing(), 0)) return hit;
      }
      if ((flags & 0x38) != 0) {
        if (KwpFrame* hit = inList(page->secondRing(), 0)) return hit;
      }
    }
    // Reached only when no page gave a hit. The list goes with the page set: the floating frames
    // for m_pages, the master frames for the other sets.
    if (doc->m_nViewKind == 3 && (flags & 0x04) != 0)
      return inList(set == &doc->m_pages ? &doc->m_floatFrames : &doc->m_masterFrames, 0);
    return nullptr;
  }
};

}  // namespace

// The high bits of flags choose the page sets: 0x800 searches a single set and ends there, 0x400
// tries the print pages first, and 0x200 then searches the current set. With none of the three
// nothing is found.
KwpFrame* KwpDoc::findTableFrame(int32_t id, KwpTextPos* pos, int32_t flags) {
  if (id < 0) return nullptr;
  TableSearch s{this, id, pos};
  // Clears the low byte and sets 0x04 alone, so 0x7FF becomes 0x704. The page rings are then
  // skipped and the print pages can yield a table only from the master frames, in view kind 3.
  const int32_t masterFlags = (flags & ~0xFF) | 0x04;
  if ((flags & 0x800) != 0) {
    if ((m_flags[0] & 0x02) != 0) return s.inPages(&m_printPages, masterFlags);
    return s.inPages((m_flags[3] & 0x40) != 0 ? &m_flowPages : &m_pages, flags);
  }
  if ((flags & 0x400) != 0) {
    if (KwpFrame* hit = s.inPages(&m_printPages, masterFlags)) return hit;
  }
  if ((flags & 0x200) == 0) return nullptr;
  // The flow pages win when both the flow bit and the print bit are set.
  KwpPageArray* current = (m_flags[3] & 0x40) != 0   ? &m_flowPages
                          : (m_flags[0] & 0x02) != 0 ? &m_printPages
                                                     : &m_pages;
  return s.inPages(current, flags);
}

// The anchor position is gathered into a scratch object and dropped. The page search returns
// whichever part it meets first, while the fallback through the frame lists returns the frame of
// the first part.
KwpFrame* KwpDoc::findTableFrameById(int32_t id, int32_t flags) {
  KwpTextPos scratch;
  if (KwpFrame* f = findTableFrame(id, &scratch, flags)) return f;
  // A table whose anchor is not on a page yet (its text not laid out):
  // the first part among the document's frames.
  if (id < 0) return nullptr;
  for (KwpFrameList* list : {&m_floatFrames, &m_extraFrames}) {
    for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
      if (f->m_nType == kKwpFrameTable && f->table() != nullptr && f->table()->m_nTableId == id)
        return f->table()->firstPart()->m_pFrame;
    }
  }
  return nullptr;
}

// ---- whole rows ----

bool KwpTableSelection::isWholeRow(const KwpRow* row) {
  // Piece state 0 is an unsplit cell, 1 the first piece of a split one, and 2 and 3 its later
  // pieces. One cell that starts in the row is enough; a row made only of later pieces continues a
  // row already counted, and a row without cells does not count either.
  if (row == nullptr) return false;
  for (const KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_nPieceState < 2) return true;
  }
  return false;
}

// Counts the whole rows before the row, from the first part on. A continuation row gets the number
// of the next whole row: with whole rows A and B, B's continuation and then C, both the
// continuation and C give 2.
int32_t KwpTableSelection::wholeRowIndex(const KwpRow* row) {
  if (row == nullptr || row->m_pTable == nullptr) return -1;
  int32_t n = 0, parts = 0;
  for (KwpTable* t = row->m_pTable->firstPart(); t != nullptr && parts < kMaxParts;
       t = t->m_pNextPart, ++parts) {
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      if (r == row) return n;
      if (isWholeRow(r)) ++n;
    }
  }
  return -1;
}

// The inverse of wholeRowIndex for whole rows: continuation rows are passed over without using up
// the index, so the row returned is one that starts in its part.
KwpRow* KwpTableSelection::wholeRowAt(KwpTable* table, int32_t index) {
  if (table == nullptr || index < 0) return nullptr;
  int32_t parts = 0;
  for (KwpTable* t = table->firstPart(); t != nullptr && parts < kMaxParts;
       t = t->m_pNextPart, ++parts) {
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      if (!isWholeRow(r)) continue;
      if (index-- == 0) return r;
    }
  }
  return nullptr;
}

int32_t KwpTableSelection::wholeRowCount(KwpTable* table) {
  if (table == nullptr) return 0;
  int32_t n = 0, parts = 0;
  for (KwpTable* t = table->firstPart(); t != nullptr && parts < kMaxParts;
       t = t->m_pNextPart, ++parts) {
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) n += isWholeRow(r) ? 1 : 0;
  }
  return n;
}

// Counts every row, continuations included, so from the first split row on its numbers run ahead
// of those of wholeRowAt; the two kinds of index must not be mixed.
KwpRow* KwpTableSelection::rowAt(KwpTable* table, int32_t index) {
  if (table == nullptr || index < 0) return nullptr;
  int32_t parts = 0;
  for (KwpTable* t = table->firstPart(); t != nullptr && parts < kMaxParts;
       t = t->m_pNextPart, ++parts) {
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      if (index-- == 0) return r;
    }
  }
  return nullptr;
}

// ---- blocks by number ----

KwpTableSelectionSnapshot KwpTableSelection::snapshotBlock() const {
  return snapshotBlock(nullptr, 0);
}

// A caller that already knows how many whole rows precede `part` passes that number as partBase,
// which saves counting from the first part for each ring. Rings outside `part` are still counted
// over the whole chain.
KwpTableSelectionSnapshot KwpTableSelection::snapshotBlock(const KwpTable* part,
                                                           int32_t partBase) const {
  KwpTableSelectionSnapshot s;
  s.blockFlag = m_nBlock;
  // Without a block the snapshot has no rings, and restoreBlock turns it down.
  if (m_nBlock == 0) return s;
  // The whole-row index of a row of `part`: its base and the whole rows
  // before it in the part.
  auto inPart = [part, partBase](const KwpRow* row) {
    int32_t n = partBase;
    for (const KwpRow* r = part->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      if (r == row) return n;
      if (isWholeRow(r)) ++n;
    }
    return -1;
  };
  for (KwpObjRing* ring : m_rings) {
    // A ring is kept as its first cell's row and index plus a count, which relies on the ring
    // holding neighbouring cells of one row.
    KwpCell* head = KwpCellOfNode(ring->firstNode());
    if (head == nullptr) continue;
    KwpTableSelectionSnapshot::Ring r;
    r.row = part != nullptr && head->m_pRow != nullptr && head->m_pRow->m_pTable == part
                ? inPart(head->m_pRow)
                : wholeRowIndex(head->m_pRow);
    r.cell = head->getIndex();
    r.count = ring->getCount();
    if (r.row < 0) continue;
    try {
      s.rings.push_back(r);
    } catch (const std::bad_alloc&) {
      // When memory runs out the rings gathered so far are still returned.
      break;
    }
  }
  return s;
}

// Rebuilds the rings by counting rows and cells afresh in the current table, so no pointer from
// the time of the snapshot is used. A snapshot without rings is refused before anything changes;
// later failures come after the old block has been cleared.
bool KwpTableSelection::restoreBlock(const KwpTableSelectionSnapshot& snapshot) {
  KwpDoc* doc = document();
  if (m_pCurrentTable == nullptr || snapshot.rings.empty() || doc == nullptr) return false;
  KwpCaret& caret = doc->m_caret;
  // Each caret mode ends its own kind of selection, and this has to happen before the mode is set
  // to none, since the mode decides which kind it is.
  if (caret.mode == kKwpCaretText) {
    caret.invalidateSelection();
  } else if (caret.mode == kKwpCaretInsert) {
    caret.clearMark();
  } else {
    endBlock(false);
  }
  caret.setMode(kKwpCaretNone);
  clearRings();
  KwpRow* row = wholeRowAt(m_pCurrentTable, snapshot.rings.front().row);
  if (row == nullptr) return false;
  m_pFirstPart = row->m_pTable;
  m_pAnchorCell = m_pFocusCell = nullptr;
  KrRect box;
  bool any = false;
  const size_t n = snapshot.rings.size();
  for (size_t i = 0; i < n && row != nullptr; ++i) {
    const KwpTableSelectionSnapshot::Ring& e = snapshot.rings[i];
    KwpObjRing* ring = nullptr;
    try {
      // The ring belongs to this function until m_rings takes it, hence the deletes for an empty
      // ring and for a failed push.
      ring = new KwpObjRing();
    } catch (const std::bad_alloc&) {
      break;
    }
    KwpCell* c = row->getCellAt(e.cell);
    for (int32_t k = 0; k < e.count && c != nullptr; ++k, c = c->m_pNext) {
      // A cell without a frame still uses up one of the count, so the ring does not reach past the
      // cells it covered before.
      if (c->m_pFrame == nullptr) continue;
      ring->append(c->m_pFrame);
      // The anchor is the first cell taken over all rings, the focus the last.
      if (m_pAnchorCell == nullptr) m_pAnchorCell = c;
      m_pFocusCell = c;
    }
    if (ring->getCount() == 0) {
      delete ring;
    } else {
      try {
        m_rings.push_back(ring);
      } catch (const std::bad_alloc&) {
        delete ring;
        break;
      }
    }
    // Moves on by the difference of the row numbers, one whole row a turn: from row 1 to row 3
    // takes two turns, and continuation rows in between do not count. An equal number stays on the
    // same row, and running out of rows ends the loop with the rings built so far.
    if (i + 1 < n && snapshot.rings[i + 1].row > e.row) {
      for (int32_t step = snapshot.rings[i + 1].row - e.row; step > 0 && row != nullptr; --step) {
        do {
          row = nextRow(row);
        } while (row != nullptr && !isWholeRow(row));
      }
    }
  }
  if (m_pFocusCell == nullptr) return false;
  m_pLastPart = m_pFocusCell->getTable();
  // The rectangle of the selected frames, each from its part; the top from
  // the first part, the bottom from the last.
  for (KwpObjRing* ring : m_rings) {
    for (KwpObjNode* node = ring->firstNode(); node != nullptr; node = ring->nextNode(node)) {
      KwpCell* c = KwpCellOfNode(node);
      if (c == nullptr || c->getTable() == nullptr || c->getTable()->m_pFrame == nullptr) continue;
      const KrRect& fr = c->getTable()->m_pFrame->m_rect;
      KrRect r = c->m_pFrame->m_rect;
      // Brings cells of different parts into one coordinate system: a cell top of 1500 in a part
      // whose frame starts at 1000 and whose offset is 4000 becomes 4500.
      r.offset(-fr.left, partOffset(c->getTable()) - fr.top);
      if (!any) {
        box = r;
        any = true;
      } else {
        box.left = std::min(box.left, r.left);
        box.right = std::max(box.right, r.right);
        if (c->getTable() == m_pFirstPart) box.top = std::min(box.top, r.top);
        if (c->getTable() == m_pLastPart) box.bottom = std::max(box.bottom, r.bottom);
      }
    }
  }
  m_rect = box;
  m_nRectangular = -1;
  setBlockFlag(snapshot.blockFlag);
  if (snapshot.blockFlag == 1) caret.editTarget = 3;
  return true;
}

// ---- tables by id ----

int32_t KwpTableSelection::selectTable(int32_t tableId, KwpFrame* tableFrame) {
  KwpDoc* doc = document();
  if (doc == nullptr || tableFrame == nullptr || tableFrame->m_nType != kKwpFrameTable ||
      tableId < 0 || tableFrame->table() == nullptr || tableFrame->table()->m_nTableId != tableId) {
    return 0;
  }
  // The old block goes first, with its anchor and focus, so that no cell of another table stays
  // referenced once the new table is selected.
  setBlockFlag(0);
  clearRings();
  m_pAnchorCell = m_pFocusCell = nullptr;
  selectTable(tableFrame->table());
  return 1;
}

int32_t KwpTableSelection::selectTableOfCellFrame(KwpFrame* frame) {
  if (frame == nullptr || frame->m_nType != kKwpFrameCell || frame->m_pCell == nullptr) return 0;
  KwpTable* t = frame->m_pCell->getTable();
  if (t == nullptr || t->m_pFrame == nullptr) return 0;
  return selectTable(t->m_nTableId, t->m_pFrame);
}

bool KwpTableSelection::selectTableById(int32_t tableId) {
  KwpDoc* doc = document();
  if (doc == nullptr) return false;
  // While text is edited the caret's mark or range ends first: the table
  // found may be the one the range ran through.
  if (m_pView != nullptr && m_pView->pointerMode == 1) {
    KwpCaret& caret = doc->m_caret;
    if (caret.mode == kKwpCaretText) {
      caret.invalidateSelection();
      caret.setMode(kKwpCaretInsert);
    } else if (caret.mode == kKwpCaretInsert) {
      caret.clearMark();
    }
  }
  // 0x7FF lacks 0x800, so the print pages and then the current pages are searched, and after them
  // the document's frame lists.
  KwpFrame* f = doc->findTableFrameById(tableId, 0x7FF);
  return f != nullptr && selectTable(tableId, f) == 1;
}

// ---- the caret into a cell ----

bool KwpTableSelection::putCaretInCell(KwpCell* cell) {
  KwpDoc* doc = document();
  if (doc == nullptr || cell == nullptr || cell->m_pFrame == nullptr) return false;
  // The line is found before the block is ended, so a cell without text leaves the selection
  // untouched.
  KwpLine* first = cell->firstTextLine();
  if (first == nullptr) first = KwpFrame::firstLine(cell->m_pFrame);
  if (first == nullptr) return false;
  endBlock(true);
  doc->m_caret.setLine(first, 0, kKwpCaretInsert, true, true);
  doc->m_caret.syncToView();
  selectTableOfCellFrame(cell->m_pFrame);
  return true;
}

// The row is a whole-row number, as in a snapshot. Returns the id of the cell's frame, or -1; once
// there is a current table the block is ended even if the cell is then not found.
int32_t KwpTableSelection::putCaretInCellAt(int32_t row, int32_t cell) {
  KwpDoc* doc = document();
  if (m_pCurrentTable == nullptr || doc == nullptr) return -1;
  endBlock(false);
  KwpRow* r = wholeRowAt(m_pCurrentTable, row);
  KwpCell* c = r != nullptr ? r->getCellAt(cell) : nullptr;
  KwpFrame* f = c != nullptr ? c->m_pFrame : nullptr;
  if (f == nullptr || !isTextType(f->m_nType)) return -1;
  KwpLine* line = KwpFrame::firstLine(f);
  if (line == nullptr) return -1;
  doc->m_caret.setLine(line, 0, kKwpCaretInsert, true, true);
  doc->m_caret.syncToView();
  return f->m_nId;
}

// ---- small queries ----

bool KwpTableSelection::hasExactHeightCell() const {
  if (m_nBlock != 1) return false;
  for (KwpObjRing* ring : m_rings) {
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      const KwpCell* c = KwpCellOfNode(n);
      if (c != nullptr && c->exactHeight()) return true;
    }
  }
  return false;
}

// Looks at the given rings, or at the block's own when none are given.
bool KwpTableSelection::hasSplitPieces(const std::vector<KwpObjRing*>* rings) const {
  const std::vector<KwpObjRing*>& list = rings != nullptr ? *rings : m_rings;
  for (KwpObjRing* ring : list) {
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      const KwpCell* c = KwpCellOfNode(n);
      if (c != nullptr && c->isSplitPiece()) return true;
    }
  }
  return false;
}

// The list is emptied first, so a null table leaves it empty. Cells of every part are added, later
// pieces of split cells included.
void KwpTableSelection::listAllCellsForRefit(KwpTable* table) {
  clearRefit();
  if (table == nullptr) return;
  int32_t parts = 0;
  for (KwpTable* t = table->firstPart(); t != nullptr && parts < kMaxParts;
       t = t->m_pNextPart, ++parts) {
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) addToRefit(c);
    }
  }
}

bool KwpTableSelection::selectedBounds(KrRect* out) const {
  // Frame rectangles are compared as they stand, without the part offsets restoreBlock applies, so
  // a block reaching over several parts is refused. On false, out is not written.
  if (out == nullptr || m_rings.empty() || m_pFirstPart != m_pLastPart) return false;
  bool any = false;
  for (KwpObjRing* ring : m_rings) {
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      const KwpCell* c = KwpCellOfNode(n);
      if (c == nullptr || c->m_pFrame == nullptr) continue;
      const KrRect& r = c->m_pFrame->m_rect;
      if (!any) {
        *out = r;
        any = true;
      } else {
        out->left = std::min(out->left, r.left);
        out->top = std::min(out->top, r.top);
        out->right = std::max(out->right, r.right);
        out->bottom = std::max(out->bottom, r.bottom);
      }
    }
  }
  return any;
}

bool KwpTableSelection::cellGridAddress(KwpCell* cell, KwpCellAddr* out) const {
  if (cell == nullptr || out == nullptr || m_pCurrentTable == nullptr) return false;
  // A piece of a split cell is addressed by its master piece, so all pieces of a cell share one
  // address.
  KwpCell* c = cell->isSplitPiece() ? cell->findMasterPiece() : cell;
  if (c == nullptr || c->getTable() == nullptr ||
      c->getTable()->firstPart() != m_pCurrentTable->firstPart()) {
    return false;
  }
  const KwpFrame* tf = c->getTable()->m_pFrame;
  const int32_t off = chainOffset(c->getTable());
  if (tf == nullptr || off < 0) return false;
  // Measured from the top of the cell's own part plus that part's offset in the chain, so that
  // rows of later parts do not coincide with those of the first.
  const int32_t y = c->getTop() - tf->m_rect.top + off;
  const int32_t x = c->getLeft() - tf->m_rect.left;
  auto lineIndex = [](const std::vector<int32_t>& lines, int32_t v) {
    if (lines.empty()) return -1;
    auto it = std::upper_bound(lines.begin(), lines.end(), v);
    if (it == lines.begin()) return 0;
    return static_cast<int32_t>(it - lines.begin()) - 1;
  };
  // The line lists are brought up to date here, so this must come before they are read.
  ensureGridLines();
  out->row = lineIndex(m_rowLines, y);
  out->cell = lineIndex(m_columnLines, x);
  return true;
}

// Reflects the cell within the table frame, for tables with flag 0x10: in a frame from 100 to 1100
// a cell from 100 to 400 comes out as 800 to 1100. The width is kept because left and right change
// places. On false the outputs are not written.
bool KwpTable::mirroredCellEdges(const KwpCell* cell, int32_t* left, int32_t* right) const {
  if ((m_nFlags & 0x10) == 0 || cell == nullptr || m_pFrame == nullptr || left == nullptr ||
      right == nullptr) {
    return false;
  }
  const KrRect& f = m_pFrame->m_rect;
  *left = f.right - (cell->getRight() - f.left);
  *right = f.right - (cell->getLeft() - f.left);
  return true;
}

// An unsplit cell has no last piece and gives null, so callers must handle state 0 themselves, as
// lastTextLine does.
KwpCell* KwpCell::findLastPiece() const {
  if (m_nPieceState == 3) return const_cast<KwpCell*>(this);
  if (m_nPieceState == 0) return nullptr;
  KwpCell* c = const_cast<KwpCell*>(this);
  for (int32_t n = 0; c != nullptr && n < kMaxParts; ++n) {
    if (c->m_nPieceState == 3) return c;
    c = c->findNextPiece();
  }
  return nullptr;
}

KwpLine* KwpCell::lastTextLine() const {
  if (m_nPieceState == 0) return KwpFrame::lastLine(m_pFrame);
  // The last piece may hold no line, so the search goes back piece by piece until one has text,
  // and ends at the first piece.
  for (const KwpCell* c = findLastPiece(); c != nullptr; c = c->findPrevPiece()) {
    if (KwpLine* l = KwpFrame::lastLine(c->m_pFrame)) return l;
    if (c->m_nPieceState <= 1) break;
  }
  return nullptr;
}

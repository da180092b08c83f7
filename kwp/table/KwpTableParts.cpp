// The part chain of a table cut over pages: the pieces of one cell in the
// parts it spans, the header rows measured on the first part, and moving the
// cell frames of rows. Walks over the chain are bounded: a corrupt chain that
// loops ends the walk instead of hanging it.
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/tables/KwpTable.h"

namespace {

// Walks give up after 1048576 parts and then report no piece, just as when the chain ends without
// a match.
constexpr int32_t kMaxParts = 1 << 20;

// The first cell of `table` that is a piece in one of the states of `mask`
// (bit n for state n) with the given identity.
KwpCell* pieceIn(const KwpTable* table, int32_t key, int32_t mask) {
  for (KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr) continue;
      // States outside 0 to 3 are dropped before the shift below, because shifting by a negative
      // count is undefined.
      if (c->m_nPieceState < 0 || c->m_nPieceState > 3) continue;
      // Example: findNextPiece passes 4 | 8 = 12. A cell in state 3 gives bit 8 and stays a
      // candidate; one in state 1 gives bit 2 and is passed over.
      if ((mask & (1 << c->m_nPieceState)) == 0) continue;
      if (c->pieceKey() == key) return c;
    }
  }
  return nullptr;
}

}  // namespace

// Pieces of one cell share this key. A piece with link 0 answers with its own frame id, so a first
// piece with id 40 matches later pieces whose link is 40. A cell without a frame answers 0.
int32_t KwpCell::pieceKey() const {
  if (m_pFrame == nullptr) return 0;
  return m_pFrame->m_nPieceLink != 0 ? m_pFrame->m_nPieceLink : m_pFrame->m_nId;
}

namespace {

// The first piece of `cell` in the states of `mask`, walking the earlier
// (back) or later parts.
KwpCell* walkPieces(const KwpCell* cell, bool back, int32_t mask) {
  const KwpTable* t = cell->getTable();
  const int32_t key = cell->pieceKey();
  int32_t n = 0;
  // The search starts at the neighbouring part, so the part holding `cell` is not searched on the
  // first step.
  for (t = t == nullptr ? nullptr
           : back       ? t->m_pPrevPart
                        : t->m_pNextPart;
       t != nullptr && n < kMaxParts; t = back ? t->m_pPrevPart : t->m_pNextPart, ++n) {
    if (KwpCell* c = pieceIn(t, key, mask)) return c;
  }
  return nullptr;
}

}  // namespace

KwpCell* KwpCell::findPrevPiece() const {
  // The state tells which way a cell goes on: 0 stands alone, 1 has only later pieces, 2 has both,
  // 3 has only earlier ones. The mask leaves out state 3, which ends a cell and so can't precede
  // another piece.
  if (m_nPieceState != 2 && m_nPieceState != 3) return nullptr;
  return walkPieces(this, true, (1 << 1) | (1 << 2));
}

KwpCell* KwpCell::findNextPiece() const {
  if (m_nPieceState != 1 && m_nPieceState != 2) return nullptr;
  return walkPieces(this, false, (1 << 2) | (1 << 3));
}

KwpCell* KwpCell::findMasterPiece() const {
  // A cell that is whole or starts the chain is its own master. For the others the mask holds
  // state 1 alone, so middle pieces are passed over; the result is null when no earlier part has
  // the starting piece.
  if (m_nPieceState == 0 || m_nPieceState == 1) return const_cast<KwpCell*>(this);
  return walkPieces(this, true, 1 << 1);
}

// Measured on the first part, so every part of the chain gets the same height. The lowest cell
// bottom counts, not the last row's: with the first cell's top at 100 and header cells ending at
// 130 and 160, the result is 60.
int32_t KwpTable::getHeaderHeight() {
  KwpTable* first = firstPart();
  const int32_t n = first->m_nHeaderRow;
  if (n <= 0) return 0;
  KwpCell* head = first->firstCell();
  if (head == nullptr || head->m_pFrame == nullptr) return 0;
  int32_t lowest = head->getTop();
  int32_t i = 0;
  for (KwpRow* r = first->m_pFirstRow; r != nullptr && i < n; r = r->m_pNext, ++i) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame != nullptr && c->getBottom() > lowest) lowest = c->getBottom();
    }
  }
  return lowest - head->getTop();
}

namespace {

constexpr int32_t kMaxNesting = 64;

// Declared ahead because moving is recursive: a row's cells move their anchored objects, and a
// nested table among those moves its own rows through here again.
void moveRowCellsAt(KwpPage* page, KwpRow* row, int32_t dx, int32_t dy, int32_t depth,
                    bool moveAnchored = true);

// A nested table follows its cell: its frame and all its cells.
void moveNestedTable(KwpFrame* tf, KwpPage* page, int32_t dx, int32_t dy, int32_t depth) {
  tf->m_rect.offset(dx, dy);
  if (page != nullptr) tf->m_pPage = page;
  KwpTable* t = tf->table();
  for (KwpRow* r = t != nullptr ? t->m_pFirstRow : nullptr; r != nullptr; r = r->m_pNext)
    moveRowCellsAt(page, r, dx, dy, depth);
}

}  // namespace

void KwpTable::moveAnchoredObjects(KwpFrame* frame, KwpPage* page, int32_t dx, int32_t dy,
                                   int32_t depth) {
  KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  // The depth cap also ends the recursion when tables anchor each other in a loop.
  if (text == nullptr || depth >= kMaxNesting || (dx == 0 && dy == 0 && page == nullptr)) return;
  KwpDoc* doc = nullptr;
  int32_t budget = 32768;
  for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
    if (l->getFlag(kKwpLineHasObjects) == 0) continue;
    // The document is looked up only once a line with objects turns up, so plain text costs no
    // lookup.
    if (doc == nullptr) doc = frame->getDoc() != nullptr ? frame->getDoc() : KwpDoc::current();
    if (doc == nullptr) return;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      KwpFrame* a = doc->findFrameById(c->code);
      if (a == nullptr || a == frame) continue;
      if (a->m_nType == kKwpFrameTable) {
        // Depth grows only here, so it counts levels of table nesting, not objects.
        moveNestedTable(a, page, dx, dy, depth + 1);
      } else {
        if (dx != 0 || dy != 0)
          a->moveTo(a->m_rect.left + dx, a->m_rect.top + dy, a->m_rect.right + dx,
                    a->m_rect.bottom + dy);
        if (page != nullptr) a->setPage(page, 0);
      }
    }
  }
}

namespace {

void moveRowCellsAt(KwpPage* page, KwpRow* row, int32_t dx, int32_t dy, int32_t depth,
                    bool moveAnchored) {
  if (row == nullptr) return;
  // A row without a table can't be asked for the cached answer, so its text is scanned.
  const bool anchors =
      moveAnchored && (row->m_pTable == nullptr || row->m_pTable->cellsAnchorObjects());
  for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    KwpFrame* f = c->m_pFrame;
    if (f == nullptr) continue;
    if (dx != 0 || dy != 0) {
      f->m_rect.left += dx;
      f->m_rect.right += dx;
      f->m_rect.top += dy;
      f->m_rect.bottom += dy;
    }
    // Must be worked out before the next line overwrites the page; otherwise a move with dx and dy
    // 0 to another page would leave the anchored objects behind.
    const bool pageChanges = page != nullptr && f->m_pPage != page;
    if (page != nullptr) f->m_pPage = page;
    // Objects anchored in the cell's text (nested tables among them) follow.
    if (anchors && (dx != 0 || dy != 0 || pageChanges))
      KwpTable::moveAnchoredObjects(f, page, dx, dy, depth);
  }
}

}  // namespace

bool KwpTable::textAnchorsObjects(const KwpFrame* f) {
  KwpLinkedText* text = f != nullptr ? f->linkedText() : nullptr;
  if (text == nullptr) return false;
  // A ring holds at most 32767 lines; the count bounds a corrupt ring.
  int32_t budget = 32768;
  for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
    if (l->getFlag(kKwpLineHasObjects) != 0) return true;
  }
  return false;
}

bool KwpTable::cellsAnchorObjects() {
  // Negative means not yet known, 0 none, 1 some. The scan result is kept, and a stored 0 makes
  // row moves skip anchored objects, so the field must become 1 or negative when a cell's text
  // gains one.
  if (m_nAnchorsInCells < 0) {
    m_nAnchorsInCells = 0;
    for (KwpRow* r = m_pFirstRow; r != nullptr && m_nAnchorsInCells == 0; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr && m_nAnchorsInCells == 0; c = c->m_pNext) {
        if (textAnchorsObjects(c->m_pFrame)) m_nAnchorsInCells = 1;
      }
    }
  }
  return m_nAnchorsInCells != 0;
}

// Merges what is known when cells come from another table: 1 wins, and an unknown source makes a
// known 0 unknown again, forcing a new scan. A source of 0 changes nothing, so an unknown value
// here stays unknown.
void KwpTable::takeAnchorHint(const KwpTable* from) {
  if (from == nullptr || m_nAnchorsInCells == 1) return;
  if (from->m_nAnchorsInCells == 1) {
    m_nAnchorsInCells = 1;
  } else if (from->m_nAnchorsInCells < 0) {
    m_nAnchorsInCells = -1;
  }
}

void KwpTable::moveRowCells(KwpPage* page, KwpRow* row, int32_t dx, int32_t dy,
                            bool moveAnchored) {
  moveRowCellsAt(page, row, dx, dy, 0, moveAnchored);
}

void KwpTable::moveCells(KwpPage* page, KwpRow* firstRow, int32_t dx, int32_t dy) {
  // Goes on to the last row, so passing a middle row moves the whole tail of the table from there.
  for (KwpRow* r = firstRow; r != nullptr; r = r->m_pNext) moveRowCells(page, r, dx, dy);
}

void KwpTable::moveTableFrame(KwpPage* page, KwpFrame* frame, int32_t dx, int32_t dy) {
  KwpTable* t = frame != nullptr && frame->m_nType == kKwpFrameTable ? frame->table() : nullptr;
  if (t == nullptr) return;
  moveCells(page, t->m_pFirstRow, dx, dy);
  if (page != nullptr) frame->setPage(page, 1);
}

std::vector<KwpCell*> KwpTable::cellsAtY(const KwpTable* table, int32_t y, int32_t mode) {
  std::vector<KwpCell*> out;
  // A bottom equal to y passes, since modes other than 0 count a cell's bottom edge as inside.
  if (table == nullptr || (table->m_pFrame != nullptr && table->m_pFrame->m_rect.bottom < y))
    return out;
  // Rows are walked from the last up, so lower rows' cells come first in the result.
  for (KwpRow* r = table->lastRow(); r != nullptr; r = r->m_pPrev) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr) continue;
      const KrRect& rc = c->m_pFrame->m_rect;
      // The mode decides who owns a shared edge. With cells at 100 to 200 and 200 to 300 and y =
      // 200, mode 0 takes the lower cell and other modes the upper, so neither lists both.
      const bool holds = mode == 0 ? rc.top <= y && y < rc.bottom : rc.top < y && y <= rc.bottom;
      if (holds) out.push_back(c);
    }
  }
  return out;
}

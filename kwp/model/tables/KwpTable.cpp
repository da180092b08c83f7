/*
 * Models a table as a doubly linked list of rows, each with a doubly linked list of cells; a cell
 * keeps its geometry and text in a frame it owns. The insert methods also set the back pointers to
 * row and table. A table cut into parts is a chain of tables, and joinPiece puts the pieces of a
 * cut cell together again. clone copies top down through rows, cells, frames and lines and
 * discards the partial copy when an allocation fails. renumberMarks visits rows and cells in order
 * with one running counter.
 */
#include "kwp/model/tables/KwpTable.h"

#include <cstring>
#include <new>
#include <utility>

#include "common/context/KrHeap.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpModelLinks_p.h"

namespace {

// Part chains are followed at most this far: a corrupt chain must not loop.
constexpr int32_t kMaxParts = 1 << 20;

}  // namespace

// ---- cell ----

KwpCell::KwpCell(KwpRow* row)
    : m_pNext(nullptr),
      m_pPrev(nullptr),
      m_pFrame(nullptr),
      m_nPieceState(0),
      m_nSpecHeight(0),
      m_borders(),
      m_pDiagonals(nullptr),
      m_pAux(nullptr),
      m_pRow(row),
      m_nHeightFlags(0),
      m_nStateFlags(0) {}

// Both blocks are released with KrFree to match KrMalloc, which setDiagonals uses; the frame is a
// C++ object and is deleted.
KwpCell::~KwpCell() {
  if (m_pDiagonals != nullptr) KrFree(m_pDiagonals);
  if (m_pAux != nullptr) KrFree(m_pAux);
  if (m_pFrame != nullptr) {
    // The link back is cut first, so that nothing run while the frame is destroyed can reach this
    // half-destroyed cell through it.
    if (m_pFrame->m_pCell == this) m_pFrame->m_pCell = nullptr;
    delete m_pFrame;
  }
}

// newCell must not be linked elsewhere: its old neighbours and old row are not updated.
void KwpCell::insertAfter(KwpCell* newCell) {
  if (newCell == nullptr || newCell == this) return;
  newCell->m_pPrev = this;
  newCell->m_pNext = m_pNext;
  if (m_pNext != nullptr) m_pNext->m_pPrev = newCell;
  m_pNext = newCell;
  newCell->m_pRow = m_pRow;
}

void KwpCell::insertBefore(KwpCell* newCell) {
  if (newCell == nullptr || newCell == this) return;
  newCell->m_pNext = this;
  newCell->m_pPrev = m_pPrev;
  if (m_pPrev != nullptr) m_pPrev->m_pNext = newCell;
  m_pPrev = newCell;
  newCell->m_pRow = m_pRow;
  // A cell put before the first one becomes the row's head; otherwise a walk from the row would
  // miss it.
  if (m_pRow != nullptr && m_pRow->m_pFirstCell == this) m_pRow->m_pFirstCell = newCell;
}

KwpCell* KwpCell::nextCell(bool wrap) const {
  if (m_pNext != nullptr || !wrap) return m_pNext;
  // Wrapping skips rows without cells, so null means that no cell follows in the table.
  for (KwpRow* r = m_pRow != nullptr ? m_pRow->m_pNext : nullptr; r != nullptr; r = r->m_pNext) {
    if (r->m_pFirstCell != nullptr) return r->m_pFirstCell;
  }
  return nullptr;
}

KwpCell* KwpCell::prevCell(KwpRow* row, bool wrap) const {
  if (m_pPrev != nullptr || !wrap) return m_pPrev;
  // Wrapping goes by the row passed in, not by m_pRow, and looks at just the one row before it.
  KwpRow* before = row != nullptr ? row->m_pPrev : nullptr;
  return before != nullptr ? before->lastCell() : nullptr;
}

int32_t KwpCell::getIndex() const {
  int32_t n = 0;
  for (const KwpCell* c = m_pPrev; c != nullptr; c = c->m_pPrev) ++n;
  return n;
}

KwpTable* KwpCell::getTable() const { return m_pRow != nullptr ? m_pRow->m_pTable : nullptr; }

KwpFrame* KwpCell::getTableFrame() const {
  KwpTable* t = getTable();
  return t != nullptr ? t->m_pFrame : nullptr;
}

// Points into the frame, so the result is invalid once createFrame has replaced that frame or the
// cell is deleted.
KrRect* KwpCell::getRect() const { return m_pFrame != nullptr ? &m_pFrame->m_rect : nullptr; }

// These four answer 0 for a cell without a frame, which callers cannot tell from a real edge at 0;
// getRect can tell them apart.
int32_t KwpCell::getLeft() const { return m_pFrame != nullptr ? m_pFrame->m_rect.left : 0; }
int32_t KwpCell::getTop() const { return m_pFrame != nullptr ? m_pFrame->m_rect.top : 0; }
int32_t KwpCell::getRight() const { return m_pFrame != nullptr ? m_pFrame->m_rect.right : 0; }
int32_t KwpCell::getBottom() const { return m_pFrame != nullptr ? m_pFrame->m_rect.bottom : 0; }

// The setters move one edge and leave the others, so they change the size and do not order the
// edges: left 500 with right 300 makes getWidth answer -200.
void KwpCell::setLeft(int32_t v) {
  if (m_pFrame != nullptr) m_pFrame->m_rect.left = v;
}
void KwpCell::setRight(int32_t v) {
  if (m_pFrame != nullptr) m_pFrame->m_rect.right = v;
}
void KwpCell::setBottom(int32_t v) {
  if (m_pFrame != nullptr) m_pFrame->m_rect.bottom = v;
}

int32_t KwpCell::getHeight() const {
  return m_pFrame != nullptr ? m_pFrame->m_rect.bottom - m_pFrame->m_rect.top : 0;
}

int32_t KwpCell::getWidth() const {
  return m_pFrame != nullptr ? m_pFrame->m_rect.right - m_pFrame->m_rect.left : 0;
}

void KwpCell::setHighlight(bool on) {
  // Bit 0x04 is the highlight; copyCell leaves it out of copies.
  m_nStateFlags = static_cast<uint8_t>(on ? (m_nStateFlags | 0x04) : (m_nStateFlags & ~0x04));
  // The table's frame shows the highlight of its cells.
  KwpTable* table = m_pRow != nullptr ? m_pRow->m_pTable : nullptr;
  if (table != nullptr && table->m_pFrame != nullptr) table->m_pFrame->setHighlight(on);
}

// A null argument leaves existing diagonals as they are. The values are copied, so the caller
// keeps its own object.
bool KwpCell::setDiagonals(const KwpCellDiagonals* d) {
  if (d == nullptr) return false;
  if (m_pDiagonals == nullptr) {
    m_pDiagonals = static_cast<KwpCellDiagonals*>(KrMalloc(sizeof(KwpCellDiagonals)));
    if (m_pDiagonals == nullptr) return false;
    // No constructor runs on a KrMalloc block, so init has to set it up before copyFrom writes to
    // it.
    m_pDiagonals->init();
  }
  m_pDiagonals->copyFrom(*d);
  return true;
}

KwpFrame* KwpCell::createFrame(KwpDoc* doc, KwpPage* page, const KrRect* rect,
                               const KwpFrame* source) {
  // The old frame is replaced only at the very end, so a failure leaves the cell with the frame it
  // had. On success the cell owns the result and pointers to the former frame are invalid.
  if (doc == nullptr) return nullptr;
  KwpFrame* f = nullptr;
  try {
    f = doc->createFrame(kKwpFrameCell);
    // If this throws, f already holds the new frame and the handler deletes it; if createFrame
    // threw, f is still null.
    f->setContent(f->createContent(kKwpFrameCell));
  } catch (const std::bad_alloc&) {
    delete f;
    return nullptr;
  }
  // A source frame's page takes precedence over the page argument.
  f->m_pPage = source != nullptr ? source->storedPage() : page;
  if (rect != nullptr) {
    KrRect r = *rect;
    // Edges given the wrong way round are put in order: left 900 and right 300 become 300 and 900.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    f->m_rect = r;
  } else if (source != nullptr) {
    // With a source but no rectangle the frame starts empty, to be placed later; with neither, it
    // keeps the rectangle it was created with.
    f->m_rect = KrRect(0, 0, 0, 0);
  }
  if (source != nullptr) {
    // Vertical alignment (bits 2-3) and floating bits (4-5) go on; bit 0 is
    // the new frame's own.
    constexpr uint8_t kCopied = 0x0C | 0x30;
    // Bit 0 ends up clear whatever either frame had. Own flags 0x43 and source flags 0x2D give
    // 0x42 | 0x2C = 0x6E.
    f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~(kCopied | 0x01)) |
                                        (source->m_nFlags0 & kCopied));
    f->m_nVertical = source->m_nVertical;
    f->m_nDirection2 = source->m_nDirection2;
    std::memcpy(f->m_outerMargins, source->m_outerMargins, sizeof(f->m_outerMargins));
    std::memcpy(f->m_textInsets, source->m_textInsets, sizeof(f->m_textInsets));
  }
  f->m_pCell = this;
  if (m_pFrame != nullptr) delete m_pFrame;
  m_pFrame = f;
  return f;
}

bool KwpCell::joinPiece(KwpCell* nextPiece) {
  if (nextPiece == nullptr || nextPiece == this) return false;
  // State 0 is an uncut cell, 1 the first piece, 3 the last, and 2 a piece between them. Uncut
  // cells are refused before anything changes.
  if (m_nPieceState == 0 || nextPiece->m_nPieceState == 0) return false;
  // First plus last makes a whole cell (1 and 3 give 0). First plus middle stays 1, since the last
  // piece is still to come, and a middle piece takes the state of what it absorbs: 2 and 3 give 3.
  if (m_nPieceState == 1 && nextPiece->m_nPieceState == 3) {
    m_nPieceState = 0;
  } else if (m_nPieceState >= 2) {
    m_nPieceState = nextPiece->m_nPieceState;
  }
  KwpFrame* mine = m_pFrame;
  KwpFrame* theirs = nextPiece->m_pFrame;
  if (mine != nullptr && theirs != nullptr) {
    KwpLinkedText* from = theirs->linkedText();
    KwpLinkedText* to = mine->linkedText();
    if (from != nullptr) {
      if (to == nullptr) {
        // Adopt the next piece's ring whole.
        mine->setContent(theirs->releaseContent());
        // The text keeps a link to its owner frame, which must now be this cell's and not that of
        // the piece given up.
        from->setOwnerFrame(mine);
      } else {
        // Lines go to the end, so the text keeps its reading order; only then is the other frame's
        // content dropped.
        to->moveAllToEnd(from);
        theirs->setContent(nullptr);
      }
    }
    // Adds the next piece's height wherever that piece lies: bottom 400 and a piece from 100 to
    // 250 give 550.
    mine->m_rect.bottom += theirs->m_rect.bottom - theirs->m_rect.top;
  }
  // A cut shared the cell's specified height out between its pieces.
  if (nextPiece->m_nSpecHeight > 0) m_nSpecHeight += nextPiece->m_nSpecHeight;
  // The next piece is still linked in its row; removing and deleting it is left to the caller.
  return true;
}

// ---- row ----

void KwpRow::init() {
  m_pPrev = nullptr;
  m_pNext = nullptr;
  m_pTable = nullptr;
  m_pFirstCell = nullptr;
}

// Creates n linked cells; n of 0 or less gives an empty row. Remembering the last cell spares a
// walk through the row for each insertion.
KwpRow::KwpRow(KwpTable* table, int32_t n) {
  init();
  m_pTable = table;
  try {
    KwpCell* last = nullptr;
    for (int32_t i = 0; i < n; ++i) {
      KwpCell* c = new KwpCell(this);
      if (last == nullptr) {
        setCellList(c);
      } else {
        last->insertAfter(c);
      }
      last = c;
    }
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the cells made so far are
    // freed here.
    deleteCells();
    throw;
  }
}

// Sets the head and the row of that one cell. It neither frees a former list nor touches further
// cells, which get their row from insertAfter.
void KwpRow::setCellList(KwpCell* cell) {
  m_pFirstCell = cell;
  if (cell != nullptr) cell->m_pRow = this;
}

// As with cells, newRow must not be linked elsewhere; it takes this row's table.
void KwpRow::insertAfter(KwpRow* newRow) {
  if (newRow == nullptr || newRow == this) return;
  newRow->m_pPrev = this;
  newRow->m_pNext = m_pNext;
  if (m_pNext != nullptr) m_pNext->m_pPrev = newRow;
  m_pNext = newRow;
  newRow->m_pTable = m_pTable;
}

// Hands the cell to the caller, which must delete or relink it. m_pRow keeps its value, so it does
// not show whether the cell is still linked. Cells of other rows are ignored.
void KwpRow::unlinkCell(KwpCell* cell) {
  if (cell == nullptr || cell->m_pRow != this) return;
  if (m_pFirstCell == cell) m_pFirstCell = cell->m_pNext;
  if (cell->m_pPrev != nullptr) cell->m_pPrev->m_pNext = cell->m_pNext;
  if (cell->m_pNext != nullptr) cell->m_pNext->m_pPrev = cell->m_pPrev;
  cell->m_pPrev = nullptr;
  cell->m_pNext = nullptr;
}

void KwpRow::deleteCells() {
  KwpCell* c = m_pFirstCell;
  m_pFirstCell = nullptr;
  while (c != nullptr) {
    // Read before the delete, after which c may no longer be used.
    KwpCell* next = c->m_pNext;
    delete c;
    c = next;
  }
}

int32_t KwpRow::getCellCount() const {
  int32_t n = 0;
  for (const KwpCell* c = m_pFirstCell; c != nullptr; c = c->m_pNext) ++n;
  return n;
}

KwpCell* KwpRow::getCellAt(int32_t i) const {
  if (i < 0) return nullptr;
  KwpCell* c = m_pFirstCell;
  // Runs off the end to null when i is too large: with three cells, index 3 gives null.
  for (; c != nullptr && i > 0; --i) c = c->m_pNext;
  return c;
}

KwpCell* KwpRow::lastCell() const {
  KwpCell* c = m_pFirstCell;
  while (c != nullptr && c->m_pNext != nullptr) c = c->m_pNext;
  return c;
}

int32_t KwpRow::getMinCellHeight() const {
  int32_t best = 0;
  // Lets the first measured height in: heights 300 and 200 give 200, where a plain comparison with
  // the starting 0 would keep 0. The answer is 0 when no cell has a frame.
  bool any = false;
  for (const KwpCell* c = m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame == nullptr) continue;
    int32_t h = c->getHeight();
    if (!any || h < best) best = h;
    any = true;
  }
  return best;
}

// ---- table ----

KwpTable::KwpTable()
    : m_pPrevPart(nullptr),
      m_pNextPart(nullptr),
      m_pFirstRow(nullptr),
      m_pFrame(nullptr),
      m_nTableId(-1),
      m_nStyleId(1),
      m_nStyleOptions(0),
      m_nFlags(0),
      m_nHeaderRow(0),
      m_outerRect(0, 0, 0, 0),
      m_nCellSpacing(0),
      m_borders(),
      m_nAnchorsInCells(-1) {}

// Frees the rows but not m_pFrame. Neighbouring parts lose their link to this one and are not
// joined to each other, so deleting a middle part splits the chain in two.
KwpTable::~KwpTable() {
  KwpRow* r = m_pFirstRow;
  m_pFirstRow = nullptr;
  while (r != nullptr) {
    KwpRow* next = r->m_pNext;
    delete r;
    r = next;
  }
  if (m_pPrevPart != nullptr && m_pPrevPart->m_pNextPart == this)
    m_pPrevPart->m_pNextPart = nullptr;
  if (m_pNextPart != nullptr && m_pNextPart->m_pPrevPart == this)
    m_pNextPart->m_pPrevPart = nullptr;
}

// Table ids come from the same sequence as frame ids. Without a document the id stays as it was.
void KwpTable::assignId(KwpDoc* doc) {
  if (doc != nullptr) m_nTableId = doc->issueFrameId();
}

void KwpTable::setFirstRow(KwpRow* row) {
  m_pFirstRow = row;
  if (row != nullptr) row->m_pTable = this;
}

// Each entry must be non-null, linked in a row of this table and listed once, because it is
// deleted here.
void KwpTable::removeMergedCells(const std::vector<KwpCell*>& cells) {
  for (KwpCell* c : cells) {
    // Kept because the row is still needed after its cell is gone.
    KwpRow* row = c->m_pRow;
    row->unlinkCell(c);
    delete c;
    // A row that lost its last cell goes too, so the merge leaves no empty row behind.
    if (row->m_pFirstCell == nullptr) {
      unlinkRow(row);
      delete row;
    }
  }
}

// Ownership passes to the caller, and the row keeps its m_pTable. Rows of another table are
// ignored.
void KwpTable::unlinkRow(KwpRow* row) {
  if (row == nullptr || row->m_pTable != this) return;
  if (m_pFirstRow == row) m_pFirstRow = row->m_pNext;
  if (row->m_pPrev != nullptr) row->m_pPrev->m_pNext = row->m_pNext;
  if (row->m_pNext != nullptr) row->m_pNext->m_pPrev = row->m_pPrev;
  row->m_pPrev = nullptr;
  row->m_pNext = nullptr;
}

int32_t KwpTable::getRowCount() const {
  int32_t n = 0;
  for (const KwpRow* r = m_pFirstRow; r != nullptr; r = r->m_pNext) ++n;
  return n;
}

KwpRow* KwpTable::getRowAt(int32_t i) const {
  if (i < 0) return nullptr;
  KwpRow* r = m_pFirstRow;
  for (; r != nullptr && i > 0; --i) r = r->m_pNext;
  return r;
}

KwpRow* KwpTable::lastRow() const {
  KwpRow* r = m_pFirstRow;
  while (r != nullptr && r->m_pNext != nullptr) r = r->m_pNext;
  return r;
}

KwpCell* KwpTable::firstCell() const {
  // Looks at the first row alone: null when that row is empty, even if later rows have cells.
  return m_pFirstRow != nullptr ? m_pFirstRow->m_pFirstCell : nullptr;
}

KwpCell* KwpTable::lastCell() const {
  KwpRow* r = lastRow();
  return r != nullptr ? r->lastCell() : nullptr;
}

KrRect KwpTable::getFrameRect() const {
  return m_pFrame != nullptr ? m_pFrame->m_rect : KrRect(0, 0, 0, 0);
}

void KwpTable::setFrameRect(const KrRect& r) {
  if (m_pFrame != nullptr) m_pFrame->setRect(r.left, r.top, r.right, r.bottom, true);
}

KwpPage* KwpTable::getPage() const { return m_pFrame != nullptr ? m_pFrame->m_pPage : nullptr; }

bool KwpTable::flowsWithText() const { return m_pFrame != nullptr && m_pFrame->isInline(); }

KwpTable* KwpTable::firstPart() {
  // A table that does not flow with the text counts as its own first and last part, whatever its
  // links say.
  if (!flowsWithText()) return this;
  KwpTable* t = this;
  // The comparison with this ends a ring that returns to the start; kMaxParts ends one that never
  // does.
  for (int32_t n = 0; t->m_pPrevPart != nullptr && t->m_pPrevPart != this && n < kMaxParts; ++n) {
    t = t->m_pPrevPart;
  }
  return t;
}

KwpTable* KwpTable::lastPart() {
  if (!flowsWithText()) return this;
  KwpTable* t = this;
  for (int32_t n = 0; t->m_pNextPart != nullptr && t->m_pNextPart != this && n < kMaxParts; ++n) {
    t = t->m_pNextPart;
  }
  return t;
}

KwpCell* KwpTable::cellAtPoint(int32_t x, int32_t y, KwpCellAddr& out) const {
  int32_t ri = 0;
  for (KwpRow* r = m_pFirstRow; r != nullptr; r = r->m_pNext, ++ri) {
    int32_t ci = 0;
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext, ++ci) {
      const KrRect* rc = c->getRect();
      // A cell without a frame cannot be hit but still counts, so out.cell remains a valid index
      // for getCellAt.
      if (rc == nullptr) continue;
      // Left and top edges belong to the cell, right and bottom ones do not. With cells from 0 to
      // 100 and 100 to 200, x = 100 hits the second and no point hits both. On a miss out is left
      // untouched.
      if (rc->left <= x && x < rc->right && rc->top <= y && y < rc->bottom) {
        out.row = ri;
        out.cell = ci;
        return c;
      }
    }
  }
  return nullptr;
}

// ---- copying ----

// A copy of a cell frame with its own copy of the text; null without memory.
KwpFrame* KwpTable::copyCellFrame(KwpDoc* doc, const KwpFrame* source) {
  KwpFrame* copy = nullptr;
  try {
    // Geometry, properties and the shape format copied; the text is its own.
    copy = const_cast<KwpFrame*>(source)->duplicate();
    // Gives the copy fresh content, so that the lines appended below do not go into the source's
    // text.
    copy->setContent(copy->createContent(kKwpFrameCell));
    // A new id keeps findFrameById able to tell the copy from its source.
    if (doc != nullptr) copy->setId(doc->issueFrameId(), 0);
    KwpLinkedText* from = const_cast<KwpFrame*>(source)->linkedText();
    KwpLinkedText* to = copy->linkedText();
    // Bounds the walk should the line links be corrupt; copying ends after 32768 lines.
    int32_t budget = 32768;
    for (KwpLine* l = from != nullptr ? from->first() : nullptr;
         l != nullptr && to != nullptr && budget-- > 0; l = from->nextInList(l)) {
      KwpLine* line = new KwpLine(*l);
      // Appended before its items are allocated, so the line already belongs to the copied text if
      // that allocation throws.
      to->append(line);
      KwpItemList* items = new KwpItemList();
      line->setCells(items);
      // A source line without items still gets an empty item list in the copy.
      if (l->cells() != nullptr) items->copyRange(l->cells(), 0, l->getCount(), true);
    }
  } catch (const std::bad_alloc&) {
    delete copy;
    return nullptr;
  }
  return copy;
}

KwpCell* KwpTable::copyCell(KwpDoc* doc, const KwpCell* c, KwpRow* row) {
  KwpCell* cell = nullptr;
  try {
    cell = new KwpCell(row);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  cell->m_nPieceState = c->m_nPieceState;
  cell->m_nSpecHeight = c->m_nSpecHeight;
  cell->m_borders.copyFrom(c->m_borders);
  cell->m_nHeightFlags = c->m_nHeightFlags;
  // The copy starts without highlight. m_pAux is not copied either and stays null from the
  // constructor.
  cell->m_nStateFlags = static_cast<uint8_t>(c->m_nStateFlags & ~0x04);
  bool ok = c->m_pDiagonals == nullptr || cell->setDiagonals(c->m_pDiagonals);
  if (ok && c->m_pFrame != nullptr) {
    cell->m_pFrame = copyCellFrame(doc, c->m_pFrame);
    ok = cell->m_pFrame != nullptr;
    // The copied frame must name the new cell as its owner, which is also what ~KwpCell compares
    // against.
    if (ok) cell->m_pFrame->m_pCell = cell;
  }
  if (!ok) {
    delete cell;
    return nullptr;
  }
  return cell;
}

// The returned row has no table yet; clone sets it through setFirstRow or insertAfter.
KwpRow* KwpTable::copyRow(KwpDoc* doc, const KwpRow* r) {
  KwpRow* row = nullptr;
  try {
    row = new KwpRow();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  KwpCell* lastCell = nullptr;
  for (const KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    KwpCell* cell = copyCell(doc, c, row);
    if (cell == nullptr) {
      delete row;
      return nullptr;
    }
    if (lastCell == nullptr) {
      row->setCellList(cell);
    } else {
      lastCell->insertAfter(cell);
    }
    lastCell = cell;
  }
  return row;
}

KwpTable* KwpTable::clone(KwpDoc* doc) const {
  KwpTable* t = nullptr;
  try {
    t = new KwpTable();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  t->m_nTableId = m_nTableId;
  // Only positive ids are replaced: -1 stays -1, and without a document the copy shares the
  // source's id.
  if (m_nTableId > 0 && doc != nullptr) t->assignId(doc);  // a copy is another table
  t->m_nStyleId = m_nStyleId;
  t->m_nStyleOptions = m_nStyleOptions;
  t->m_nFlags = m_nFlags;
  t->m_nHeaderRow = m_nHeaderRow;
  t->m_outerRect = m_outerRect;
  t->m_nCellSpacing = m_nCellSpacing;
  // Frame, part links and m_nAnchorsInCells are not copied, so the clone starts unplaced, as a
  // single part.
  t->m_borders.copyFrom(m_borders);
  KwpRow* lastRow = nullptr;
  for (const KwpRow* r = m_pFirstRow; r != nullptr; r = r->m_pNext) {
    KwpRow* row = copyRow(doc, r);
    if (row == nullptr) {
      // The rows linked so far go with t.
      delete t;
      return nullptr;
    }
    if (lastRow == nullptr) {
      t->setFirstRow(row);
    } else {
      lastRow->insertAfter(row);
    }
    lastRow = row;
  }
  return t;
}

// ---- marks ----

namespace {

// Nested tables anchored in cells renumber through their frames; the depth
// bound ends a table anchored (directly or not) in its own cells.
int32_t g_renumberDepth = 0;
constexpr int32_t kMaxNesting = 64;

}  // namespace

KwpLine* KwpCell::renumberMarks(KwpDoc* doc, int32_t kind, int32_t* counter) {
  // Pieces with a state above 1 are passed over; only uncut cells and first pieces are numbered.
  if (doc == nullptr || counter == nullptr || m_pFrame == nullptr || m_nPieceState > 1) {
    return nullptr;
  }
  KwpLinkedText* text = m_pFrame->linkedText();
  int32_t budget = 32768;
  KwpLine* l = text != nullptr ? text->first() : nullptr;
  for (; l != nullptr && budget > 0; l = text->nextInList(l), --budget) {
    // A line's summary bits tell which marks it holds once layout measured
    // it: a line measured since its last change, without objects (whose
    // own text may hold marks) and without marks of this kind is passed.
    const bool read = l->needsLayout() || l->getFlag(kKwpLineHasObjects) != 0 ||
                      (kind == 1 && l->getFlag(kKwpLineHasNoteRefs) != 0) ||
                      (kind == 2 && l->getFlag(kKwpLineHasMarks2) != 0) ||
                      (kind == 4 && l->getFlag(kKwpLineHasMarks4) != 0) ||
                      (kind == 8 && l->getFlag(kKwpLineHasMarks8) != 0);
    if (!read) continue;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      KwpChar* c = l->getAt(i);
      const KwpCharProps& p = KwpChar::recordIn(&doc->m_charProps, c->propIndex);
      if (p.kind == kKwpCharMark && p.kindFlags == kind) {
        // The counter is the next number to give: starting at 5, two marks get 5 and 6 and the
        // caller finds 7. Codes hold 16 bits, so 65536 would be stored as 0 while the counter runs
        // on.
        c->code = static_cast<uint16_t>((*counter)++);
        // The new number may take a different width, so the line has to be measured again.
        l->setFlag(kKwpLineNeedsLayout, 1);
      } else if (p.kind == kKwpCharObject) {
        KwpFrame* f = doc->findFrameById(c->code);
        // Marks inside an inline object are numbered at the point where it stands in the text;
        // objects that are not inline are passed over.
        if (f != nullptr && f->isInline()) f->renumberCellMarks(doc, kind, counter);
      }
    }
  }
  // Null when the text was walked to its end, otherwise the line at which the budget of 32768 ran
  // out.
  return l;
}

void KwpTable::renumberMarks(KwpDoc* doc, int32_t kind, int32_t* counter) {
  // Checked before the increment, so each increment has its decrement below and the depth returns
  // to its former value.
  if (g_renumberDepth >= kMaxNesting) return;
  ++g_renumberDepth;
  for (KwpRow* r = m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      c->renumberMarks(doc, kind, counter);
    }
  }
  --g_renumberDepth;
}

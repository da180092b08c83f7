// The current table and block of the table editing state: which part is
// being edited and which parts the selected block spans. Parts that leave
// the chain are forgotten here before they are destroyed, so that no
// pointer of the state outlives its part.
#include "kwp/model/tables/KwpTableSelection.h"

#include <new>

#include <algorithm>
#include <utility>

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
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableStyle.h"
#include "kwp/model/tables/KwpTableEditParts_p.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// Limit for the walks along m_pNextPart, 1,048,576 steps, so that a chain whose links run in a
// circle still comes to an end.
constexpr int32_t kMaxParts = 1 << 20;

// A missing part or one without a frame counts as 0 high, so the sums over a chain can take in
// such parts without a test of their own.
int32_t frameHeight(const KwpTable* t) {
  return t != nullptr && t->m_pFrame != nullptr
             ? t->m_pFrame->m_rect.bottom - t->m_pFrame->m_rect.top
             : 0;
}

int32_t frameWidth(const KwpTable* t) {
  return t != nullptr && t->m_pFrame != nullptr
             ? t->m_pFrame->m_rect.right - t->m_pFrame->m_rect.left
             : 0;
}

// Whether part `a` comes before part `b` in the chain.
bool partBefore(const KwpTable* a, const KwpTable* b) {
  // The walk begins at the part after `a`, so a part does not come before itself, and a null `a`
  // gives false.
  int32_t n = 0;
  for (const KwpTable* t = a != nullptr ? a->m_pNextPart : nullptr; t != nullptr && n < kMaxParts;
       t = t->m_pNextPart, ++n) {
    if (t == b) return true;
  }
  return false;
}

}  // namespace

// The pen stroke, the rings and the styles belong to this object and go with it. The parts and
// cells it names are not deleted here.
KwpTableSelection::~KwpTableSelection() {
  setPenStroke(nullptr);
  clearRings();
  delete m_pStyles;
}

// Back to the state without a table: no block, no drag, no waiting work. The view and the styles
// stay, so the object can be used again at once.
void KwpTableSelection::clear() {
  m_rowLines.clear();
  m_columnLines.clear();
  m_bGridLinesStale = false;
  m_refit.clear();
  m_nRefitNext = 0;
  m_pCurrentTable = nullptr;
  m_nCurrentTableId = -1;
  m_nBlock = 0;
  m_nBlockMode = 0;
  m_pFirstPart = nullptr;
  m_pLastPart = nullptr;
  m_pAnchorCell = nullptr;
  m_pFocusCell = nullptr;
  m_nCounter = 0;
  // -1 stands for "not worked out yet"; isRectangular() then fills in 0 or 1. Whatever changes the
  // rings or m_rect has to put -1 back, or the old answer would go on being used.
  m_nRectangular = -1;
  m_rect = KrRect();
  m_drag = Drag();
  m_pSavedAnchor = m_pSavedFocus = nullptr;
  m_pending = PendingSize();
  m_nPendingRedraw = 0;
  m_pRedrawDoc = nullptr;
  setPenStroke(nullptr);
  clearRings();
}

// The stroke is made at the first request. The result is null when memory runs out, so callers
// have to test it.
KwpTablePenStroke* KwpTableSelection::penStroke() {
  if (m_pPenStroke == nullptr) m_pPenStroke = new (std::nothrow) KwpTablePenStroke();
  return m_pPenStroke;
}

// Takes over `stroke` and deletes the one held before. Without the early return, handing in the
// stroke already held would delete it and then keep the dead pointer.
void KwpTableSelection::setPenStroke(KwpTablePenStroke* stroke) {
  if (stroke == m_pPenStroke) return;
  delete m_pPenStroke;
  m_pPenStroke = stroke;
}

// The cell frame under the point, searched over the whole chain from its first part, or null. With
// a null `page` the parts of every page are tried. `pos` is cleared first, so a miss does not
// leave an earlier position in it.
KwpFrame* KwpTableSelection::cellFrameHit(const KwpPage* page, int32_t x, int32_t y,
                                          KwpTextPos* pos) const {
  if (pos != nullptr) pos->clear();
  if (m_pView == nullptr || m_pCurrentTable == nullptr) return nullptr;
  int32_t parts = 1 << 20;  // a chain is far shorter; the count ends a corrupt one
  for (KwpTable* t = m_pCurrentTable->firstPart(); t != nullptr && parts-- > 0; t = t->m_pNextPart) {
    if (t->m_pFrame == nullptr || (page != nullptr && t->m_pFrame->storedPage() != page)) continue;
    // A part whose own frame is missed is skipped as a whole, which spares the test of its cells.
    if (!m_pView->hitTestFrame(t->m_pFrame, x, y)) continue;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        KwpFrame* f = c->m_pFrame;
        if (f == nullptr || !m_pView->hitTestFrame(f, x, y)) continue;
        // The text position is an extra: the cell's frame is returned whatever the text test
        // finds.
        m_pView->hitTestFrameText(f, x, y, pos);
        return f;
      }
    }
  }
  return nullptr;
}

KwpDoc* KwpTableSelection::document() const {
  return m_pView != nullptr ? m_pView->doc() : nullptr;
}

// Turning the block off also resets its mode; turning it on leaves the mode as it was.
void KwpTableSelection::setBlockFlag(int32_t value) {
  m_nBlock = value;
  if (value == 0) m_nBlockMode = 0;
}

// Hands out the counter's value before the step and remembers it as the current number: after
// clear() the first call gives 0, the next 1.
int32_t KwpTableSelection::nextNumber() {
  m_nCurrentNumber = m_nCounter;
  return m_nCounter++;
}

// The list holds plain pointers that it owns, so the rings are deleted first and the list is
// emptied after, leaving no dead pointer in it.
void KwpTableSelection::clearRings() {
  for (KwpObjRing* r : m_rings) delete r;
  m_rings.clear();
}

// Ends the block and returns 1 when it had rings, else 0. Without a view nothing happens unless
// `keepView` is set. The anchor, the focus, the part range and m_rect keep their values; a caller
// whose cells are about to go has to clear the ends itself, as dropCells does.
int32_t KwpTableSelection::endBlock(bool keepView) {
  if (!keepView && m_pView == nullptr) return 0;
  setBlockFlag(0);
  const bool had = !m_rings.empty();
  clearRings();
  m_nRectangular = -1;
  return had ? 1 : 0;
}

// Ends a block that is on and then lets go of the table. The id goes back to -1 together with the
// pointer, as the two are kept in step.
void KwpTableSelection::leaveTable() {
  if (m_pCurrentTable != nullptr && m_nBlock != 0) {
    m_nBlockMode = 0;
    endBlock(true);
  }
  m_pCurrentTable = nullptr;
  m_nCurrentTableId = -1;
}

// Pointer and id are set before the grid lines are built, so the build already sees the new table.
// Null is allowed and gives the id -1.
void KwpTableSelection::selectTable(KwpTable* table) {
  m_pCurrentTable = table;
  m_nCurrentTableId = table != nullptr ? table->m_nTableId : -1;
  buildGridLines(true);
}

// To be called while the part is still linked and its cells are alive: the previous part is read
// from it, and the cells are matched by the table they name.
void KwpTableSelection::forgetPart(KwpTable* part) {
  if (part == nullptr) return;
  KwpTable* prev = part->m_pPrevPart;
  // The state falls back to the previous part: when the third part goes, the second becomes the
  // current one. The first part has none before it, so the pointer turns null and the id is reset
  // below.
  if (m_pCurrentTable == part) m_pCurrentTable = prev;
  if (m_pFirstPart == part) m_pFirstPart = prev;
  if (m_pLastPart == part) m_pLastPart = prev;
  if (m_pCurrentTable == nullptr) m_nCurrentTableId = -1;
  dropCells([part](const KwpCell* c) { return c != nullptr && c->getTable() == part; });
}

// Cells are matched by the row they name, so this has to run before the rows and their cells are
// destroyed or the cells move to other rows.
void KwpTableSelection::forgetRows(const std::vector<KwpRow*>& rows) {
  if (rows.empty()) return;
  dropCells([&rows](const KwpCell* c) {
    return c != nullptr && std::find(rows.begin(), rows.end(), c->m_pRow) != rows.end();
  });
}

// Matches by pointer alone, without reading the listed cells.
void KwpTableSelection::forgetCellsOf(const std::vector<KwpCell*>& cells) {
  if (cells.empty()) return;
  dropCells([&cells](const KwpCell* c) {
    return c != nullptr && std::find(cells.begin(), cells.end(), c) != cells.end();
  });
}

void KwpTableSelection::forgetCell(KwpCell* cell) {
  if (cell != nullptr) dropCells([cell](const KwpCell* c) { return c == cell; });
}

// Removes from the state each cell for which `gone` answers true. The test is also called with
// null pointers and has to answer false for them, as the tests passed in above do. It may read the
// cell, so the cells must still exist.
template <typename Pred>
void KwpTableSelection::dropCells(Pred gone) {
  bool inRings = false;
  for (KwpObjRing* ring : m_rings) {
    for (KwpObjNode* n = ring->firstNode(); n != nullptr && !inRings; n = ring->nextNode(n))
      inRings = n->item != nullptr && gone(n->item->m_pCell);
  }
  // One lost cell ends the whole block, even when its other cells stay: the rings, the ends and
  // the rectangle belong together and would no longer agree.
  if (inRings || gone(m_pAnchorCell) || gone(m_pFocusCell)) {
    // The block would name frames that are about to go.
    endBlock(true);
    m_pAnchorCell = nullptr;
    m_pFocusCell = nullptr;
  }
  // Listed cells that go leave the refit list; the resume point follows.
  size_t removedBefore = 0;
  // Counts the removed entries that lie before the resume point. With the point at 5 and entries
  // 1, 3 and 7 going, two lie before it, so work resumes at 3, on the same cell as before. The
  // count has to be taken before the erase, which shifts the entries.
  for (size_t i = 0; i < m_nRefitNext && i < m_refit.size(); ++i) {
    if (gone(m_refit[i])) ++removedBefore;
  }
  m_refit.erase(std::remove_if(m_refit.begin(), m_refit.end(), gone), m_refit.end());
  // The difference cannot fall below 0, as at most m_nRefitNext entries were counted; the minimum
  // keeps the point within the shortened list.
  m_nRefitNext = std::min(m_nRefitNext - removedBefore, m_refit.size());
  // Nothing else keeps naming a cell that goes.
  if (gone(m_drag.cell)) m_drag.cell = nullptr;
  if (gone(m_drag.second)) m_drag.second = nullptr;
  if (gone(m_pSavedAnchor)) m_pSavedAnchor = nullptr;
  if (gone(m_pSavedFocus)) m_pSavedFocus = nullptr;
  // Read directly and not through penStroke(), which would create a stroke just to clean it.
  if (m_pPenStroke != nullptr) {
    if (gone(m_pPenStroke->startCell)) m_pPenStroke->startCell = nullptr;
    if (gone(m_pPenStroke->currentCell)) m_pPenStroke->currentCell = nullptr;
    std::vector<KwpCell*>& r = m_pPenStroke->removed;
    r.erase(std::remove_if(r.begin(), r.end(), gone), r.end());
  }
}

// ---- blocks ----

int32_t KwpTableSelection::partOffset(const KwpTable* part) const {
  // Adds up the heights of the parts from m_pFirstPart up to `part`. With parts 500 and 300 high
  // before it, the third part starts at 800. The result depends on m_pFirstPart, so that has to be
  // set before anything is measured.
  int32_t y = 0;
  int32_t n = 0;
  for (const KwpTable* t = m_pFirstPart; t != nullptr && n < kMaxParts; t = t->m_pNextPart, ++n) {
    if (t == part) return y;
    y += frameHeight(t);
  }
  // A part that is not reached from m_pFirstPart gets 0, the same value as the first part itself.
  return 0;
}

namespace {

// A frame's rectangle in the selection's coordinates: x from its part's
// frame left, y from the first part's top continuing over the parts.
KrRect relativeRect(const KwpTableSelection& sel, const KwpCell* c) {
  // The cell must have a frame; the callers test this before they ask.
  KrRect r = c->m_pFrame->m_rect;
  const KwpTable* t = c->getTable();
  const KwpFrame* tf = t != nullptr ? t->m_pFrame : nullptr;
  // A cell at left 260, top 1050 in a part whose frame is at left 200, top 1000 and whose offset
  // is 700 lands at left 60, top 750. This lets cells of parts on different pages be compared.
  if (tf != nullptr) r.offset(-tf->m_rect.left, sel.partOffset(t) - tf->m_rect.top);
  return r;
}

// The edges are compared as they are, with no exception for an empty rectangle, so a union has to
// start from a real cell and not from a default one.
KrRect unionOf(const KrRect& a, const KrRect& b) {
  return KrRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

}  // namespace

// Builds one ring for each row with selected cells, in the order of parts and rows. For columns,
// rows and the whole table the caller must have set the part range and m_rect; for other states
// both are worked out here from the anchor and the focus, and without both cells the rings stay
// empty.
void KwpTableSelection::buildRings(int32_t state) {
  clearRings();
  m_nRectangular = -1;
  if (state != kBlockColumns && state != kBlockRows && state != kBlockTable) {
    KwpCell* a = m_pAnchorCell;
    KwpCell* f = m_pFocusCell;
    if (a == nullptr || f == nullptr || a->m_pFrame == nullptr || f->m_pFrame == nullptr) return;
    KwpTable* ta = a->getTable();
    KwpTable* tf = f->getTable();
    // The earlier part comes first; anchor and focus keep their roles.
    const bool focusFirst = ta != tf && partBefore(tf, ta);
    // The range has to be set before the rectangle below, since relativeRect() measures from
    // m_pFirstPart.
    m_pFirstPart = focusFirst ? tf : ta;
    m_pLastPart = focusFirst ? ta : tf;
    m_rect = unionOf(relativeRect(*this, a), relativeRect(*this, f));
  }
  int32_t n = 0;
  for (KwpTable* t = m_pFirstPart; t != nullptr && n < kMaxParts; t = t->m_pNextPart, ++n) {
    KwpFrame* tf = t->m_pFrame;
    if (tf != nullptr) {
      // This part's share of the rectangle, made absolute.
      const int32_t off = partOffset(t);
      // Cuts the block down to this part. With two parts each 500 high and a block from 300 to
      // 700, the first part gets 300 to 500 and the second 500 to 700, which the offset below
      // turns into the top 200 of its frame.
      KrRect r(m_rect.left, std::max(m_rect.top, off), m_rect.right,
               std::min(m_rect.bottom, off + frameHeight(t)));
      r.offset(tf->m_rect.left, tf->m_rect.top - off);
      for (KwpRow* row = t->m_pFirstRow; row != nullptr; row = row->m_pNext) {
        KwpObjRing* ring = nullptr;
        for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
          if (c->m_pFrame == nullptr) continue;
          const KrRect& cr = c->m_pFrame->m_rect;
          // Sideways an overlap is enough, but the cell's top must lie inside the share: a tall
          // cell that starts above the block is not taken. Cells that only touch an edge are left
          // out. For the whole table the position does not matter.
          const bool take = state == kBlockTable ||
                            (cr.left < r.right && r.left < cr.right && cr.top < r.bottom &&
                             r.top < cr.bottom && cr.top >= r.top && cr.top < r.bottom);
          if (!take) continue;
          // The ring is made at the first cell taken, so a row without one leaves no empty ring
          // behind.
          if (ring == nullptr) {
            ring = new KwpObjRing();
            m_rings.push_back(ring);
          }
          ring->append(c->m_pFrame);
        }
      }
    }
    // Tested at the end of the round, so the last part is still included; the chain itself may go
    // on after it.
    if (t == m_pLastPart) break;
  }
}

// Expects the anchor's part in m_pFirstPart and finds the last part from the focus. The left edge
// is left to the caller, which sets it to 0.
void KwpTableSelection::computeRowArea() {
  if (m_pAnchorCell == nullptr || m_pFocusCell == nullptr) return;
  m_pLastPart = m_pFocusCell->getTable();
  // When the focus lies in an earlier part the range is turned round, before the rectangle is
  // measured from its first part.
  if (m_pFirstPart != nullptr && partBefore(m_pLastPart, m_pFirstPart))
    std::swap(m_pFirstPart, m_pLastPart);
  m_rect = unionOf(relativeRect(*this, m_pAnchorCell), relativeRect(*this, m_pFocusCell));
  m_rect.right = frameWidth(m_pLastPart);
}

// Expects the range to cover the whole chain already. The bottom is moved to the end of the last
// part: parts 500 and 300 high give 800. The caller sets the top to 0.
void KwpTableSelection::computeColumnArea() {
  if (m_pAnchorCell == nullptr || m_pFocusCell == nullptr) return;
  m_rect = unionOf(relativeRect(*this, m_pAnchorCell), relativeRect(*this, m_pFocusCell));
  m_rect.bottom = partOffset(m_pLastPart) + frameHeight(m_pLastPart);
}

// Selects all parts of the current table, whichever of them is being edited. The result is true
// when at least one cell was taken.
bool KwpTableSelection::selectWholeTable() {
  if (m_pCurrentTable == nullptr) return false;
  // The block replaces the caret: it leaves its cell and stops showing.
  if (m_nBlock != 0) {
    endBlock(true);
  } else {
    endCaretCellMode();
  }
  if (KwpDoc* doc = document()) doc->m_caret.setMode(kKwpCaretNone);
  m_pFirstPart = m_pCurrentTable->firstPart();
  m_pLastPart = m_pCurrentTable->lastPart();
  // Must follow the two part pointers, because partOffset() counts from m_pFirstPart.
  m_rect =
      KrRect(0, 0, frameWidth(m_pLastPart), partOffset(m_pLastPart) + frameHeight(m_pLastPart));
  m_pAnchorCell = m_pFirstPart->firstCell();
  m_pFocusCell = m_pAnchorCell;
  // The cell in the far corner: its outer edge and its bottom are the frame's.
  const KwpFrame* lf = m_pLastPart->m_pFrame;
  // With this flag set the outer edge of the part is its left one, so the corner cell is looked
  // for there.
  const bool rtl = (m_pLastPart->m_nFlags & 0x10) != 0;
  bool found = false;
  // The search goes up from the last row, since a corner cell that spans several rows is listed in
  // the row where it starts. When no cell fits, the focus stays on the first cell.
  for (KwpRow* r = m_pLastPart->lastRow(); r != nullptr && !found && lf != nullptr;
       r = r->m_pPrev) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr) continue;
      const bool edge = rtl ? c->getLeft() == lf->m_rect.left : c->getRight() == lf->m_rect.right;
      if (edge && c->getBottom() == lf->m_rect.bottom) {
        m_pFocusCell = c;
        found = true;
        break;
      }
    }
  }
  buildRings(kBlockTable);
  // The block is on only when there is something in it, so an on flag goes with a ring list that
  // is not empty.
  setBlockFlag(m_rings.empty() ? 0 : 1);
  return m_nBlock != 0;
}

// Common part of row and column selection. An unusable `cell` is refused before any state changes,
// so the old block then stays as it is.
bool KwpTableSelection::selectRowsOrColumns(KwpCell* cell, KwpCell* other, bool rows) {
  if (cell == nullptr || cell->m_pFrame == nullptr || cell->getTable() == nullptr) return false;
  KwpDoc* doc = document();
  if (m_nBlock != 0) {
    endBlock(true);
  } else if (doc != nullptr && doc->m_caret.mode != kKwpCaretNone) {
    endCaretCellMode();
  }
  selectTable(cell->getTable());
  // For rows only the first part is set here, and computeRowArea() finds the last one from the
  // focus. Columns run through the whole chain, so both ends are set at once.
  if (rows) {
    m_pFirstPart = cell->getTable();
  } else {
    m_pFirstPart = cell->getTable()->firstPart();
    m_pLastPart = cell->getTable()->lastPart();
  }
  m_pAnchorCell = cell;
  // Without a usable second cell the block is just the rows or columns of `cell`.
  m_pFocusCell = other != nullptr && other->m_pFrame != nullptr ? other : cell;
  if (rows) {
    computeRowArea();
    m_rect.left = 0;
  } else {
    computeColumnArea();
    m_rect.top = 0;
  }
  buildRings(rows ? kBlockRows : kBlockColumns);
  setBlockFlag(m_rings.empty() ? 0 : 1);
  // The strip used for picking cells is replaced by the bounds of the cells really taken, and the
  // ends move to the first and last of them. This needs the block flag, so it comes after
  // setBlockFlag().
  recomputeBounds();
  return m_nBlock != 0;
}

bool KwpTableSelection::selectRows(KwpCell* cell, KwpCell* other) {
  return selectRowsOrColumns(cell, other, true);
}

bool KwpTableSelection::selectColumns(KwpCell* cell, KwpCell* other) {
  return selectRowsOrColumns(cell, other, false);
}

// Derives m_rect, anchor and focus from the rings. False means that nothing was changed: no block,
// no rings or no cell in them. The part range is used for measuring and has to be right already.
bool KwpTableSelection::recomputeBounds() {
  if (m_nBlock == 0 || m_rings.empty()) return false;
  KrRect box;
  KwpCell* first = nullptr;
  KwpCell* last = nullptr;
  for (KwpObjRing* ring : m_rings) {
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      KwpFrame* f = n->item;
      if (f == nullptr || f->m_pCell == nullptr) continue;
      const KrRect r = relativeRect(*this, f->m_pCell);
      // The first cell starts the box; a union with the empty default would mix that one's edges
      // in.
      box = first == nullptr ? r : unionOf(box, r);
      if (first == nullptr) first = f->m_pCell;
      last = f->m_pCell;
    }
  }
  if (first == nullptr) return false;
  m_rect = box;
  m_pAnchorCell = first;
  m_pFocusCell = last;
  m_nRectangular = -1;
  return true;
}

// Sets the part range again from the two end cells, earlier part first. The ends and m_rect are
// not touched, and when an end has no table the range stays as it was.
void KwpTableSelection::followBlockEnds() {
  KwpTable* ta = m_pAnchorCell != nullptr ? m_pAnchorCell->getTable() : nullptr;
  KwpTable* tf = m_pFocusCell != nullptr ? m_pFocusCell->getTable() : nullptr;
  if (ta == nullptr || tf == nullptr) return;
  const bool focusFirst = ta != tf && partBefore(tf, ta);
  m_pFirstPart = focusFirst ? tf : ta;
  m_pLastPart = focusFirst ? ta : tf;
}

// Takes cells with piece state 2 or 3 out of the block of an inline table; unsplit cells (0) and
// first pieces (1) stay. Other tables keep all their cells.
void KwpTableSelection::dropContinuedPieces() {
  if (m_nBlock == 0 || m_pCurrentTable == nullptr || m_pCurrentTable->m_pFrame == nullptr ||
      !m_pCurrentTable->m_pFrame->isInline()) {
    return;
  }
  bool dropped = false;
  for (auto it = m_rings.begin(); it != m_rings.end();) {
    KwpObjRing* ring = *it;
    for (KwpObjNode* n = ring->firstNode(); n != nullptr;) {
      // The next node is fetched before the removal, because the current one may not be used after
      // it.
      KwpObjNode* next = ring->nextNode(n);
      const KwpCell* c = n->item != nullptr ? n->item->m_pCell : nullptr;
      if (c != nullptr && (c->m_nPieceState == 2 || c->m_nPieceState == 3)) {
        ring->remove(n->item);
        dropped = true;
      }
      n = next;
    }
    if (ring->getCount() == 0) {
      // An emptied ring is deleted and taken off the list, so the code that reads the first node
      // of a ring finds one.
      delete ring;
      it = m_rings.erase(it);
    } else {
      ++it;
    }
  }
  if (dropped) recomputeBounds();
}

// Answers from the stored result when there is one. The case without a block, rings or area gives
// false without storing it, so a later block is still measured.
bool KwpTableSelection::isRectangular() {
  if (m_nRectangular != -1) return m_nRectangular == 1;
  if (m_nBlock == 0 || m_rings.empty() || m_rect.isEmpty()) return false;
  int64_t left = 0, right = 0, top = 0, bottom = 0;
  for (KwpObjRing* ring : m_rings) {
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      KwpFrame* f = n->item;
      if (f == nullptr || f->m_pCell == nullptr) continue;
      const KrRect r = relativeRect(*this, f->m_pCell);
      // A cell that sticks out of the bounds settles the question at once, for example one that
      // spans rows past the block's bottom.
      if (r.left < m_rect.left || r.top < m_rect.top || r.right > m_rect.right ||
          r.bottom > m_rect.bottom) {
        m_nRectangular = 0;
        return false;
      }
      // Adds up how much of each side of m_rect is covered by cells lying on it. For a block of
      // 200 by 200 made of cells of 100 by 100 with the lower right one missing, left and top
      // reach 200 but right and bottom only 100, so it is not rectangular.
      if (r.left == m_rect.left) left += r.bottom - r.top;
      if (r.right == m_rect.right) right += r.bottom - r.top;
      if (r.top == m_rect.top) top += r.right - r.left;
      if (r.bottom == m_rect.bottom) bottom += r.right - r.left;
    }
  }
  const int64_t h = m_rect.bottom - m_rect.top;
  const int64_t w = m_rect.right - m_rect.left;
  m_nRectangular = left == h && right == h && top == w && bottom == w ? 1 : 0;
  return m_nRectangular == 1;
}

// Compares the part range and the bounds only; the rings are not looked at.
bool KwpTableSelection::isWholeTable() const {
  if (m_rect.isEmpty() || m_pCurrentTable == nullptr || m_pFirstPart == nullptr) return false;
  if (m_pFirstPart != m_pCurrentTable->firstPart() || m_pLastPart != m_pCurrentTable->lastPart())
    return false;
  return m_rect.left == 0 && m_rect.top == 0 && m_rect.right == frameWidth(m_pLastPart) &&
         m_rect.bottom == partOffset(m_pLastPart) + frameHeight(m_pLastPart);
}

// Columns count as whole when they run from the first part's top to the last part's bottom. The
// width may be less than the table's, which is why the shape has to be tested as well.
bool KwpTableSelection::isWholeColumns() {
  if (m_rect.isEmpty() || m_pCurrentTable == nullptr || m_pFirstPart == nullptr) return false;
  if (m_pFirstPart != m_pCurrentTable->firstPart() || m_pLastPart != m_pCurrentTable->lastPart())
    return false;
  return m_rect.top == 0 && m_rect.bottom == partOffset(m_pLastPart) + frameHeight(m_pLastPart) &&
         isRectangular();
}

// Rows may begin and end in any part, so unlike the column test this one does not ask for the
// whole chain.
bool KwpTableSelection::isWholeRows() {
  if (m_rect.isEmpty() || m_pLastPart == nullptr) return false;
  return m_rect.left == 0 && m_rect.right == frameWidth(m_pLastPart) && isRectangular();
}

// 1 no table, 2 no block, 3 some cells, 4 whole rows, 5 whole columns, 6 the whole table. The
// order matters: a fully selected table can pass the row and column tests too, so it is tested
// first.
int32_t KwpTableSelection::getShape() {
  if (m_pCurrentTable == nullptr) return 1;
  if (m_nBlock == 0) return 2;
  if (isWholeTable()) return 6;
  if (isWholeRows()) return 4;
  if (isWholeColumns()) return 5;
  return 3;
}

// The two end cells count as selected even when no ring holds them.
bool KwpTableSelection::findInSelection(const KwpFrame* frame) const {
  if (m_nBlock == 0 || frame == nullptr) return false;
  if ((m_pAnchorCell != nullptr && m_pAnchorCell->m_pFrame == frame) ||
      (m_pFocusCell != nullptr && m_pFocusCell->m_pFrame == frame)) {
    return true;
  }
  for (KwpObjRing* ring : m_rings) {
    if (ring->findNode(frame) != nullptr) return true;
  }
  return false;
}

// `row` counts on over the parts: with 3 rows in the first part, row 4 is the second row of the
// second part. Negative numbers and rows past the end give null.
KwpCell* KwpTableSelection::cellAt(int32_t row, int32_t cell) const {
  if (m_pCurrentTable == nullptr || row < 0 || cell < 0) return nullptr;
  int32_t n = 0;
  for (KwpTable* t = m_pCurrentTable->firstPart(); t != nullptr && n < kMaxParts;
       t = t->m_pNextPart, ++n) {
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      // The number is lowered for each row passed, so it is 0 exactly at the wanted one.
      if (row-- == 0) return r->getCellAt(cell);
    }
  }
  return nullptr;
}

// Null for a cell that is not split. A first piece gives itself; a later piece gives its master,
// or null when the search finds none or comes back with the cell itself.
KwpCell* KwpTableSelection::findFirstPiece(KwpCell* cell) const {
  if (cell == nullptr || cell->m_nPieceState == 0) return nullptr;
  if (cell->m_nPieceState == 1) return cell;
  KwpCell* m = cell->findMasterPiece();
  return m != nullptr && m != cell ? m : nullptr;
}

bool KwpTableSelection::isCellOfTableFrame(const KwpFrame* tableFrame, const KwpFrame* cellFrame) {
  return tableFrame != nullptr && cellFrame != nullptr && cellFrame->m_pCell != nullptr &&
         cellFrame->m_pCell->getTableFrame() == tableFrame;
}

// ---- after a drag, row and column tests ----

void KwpTableSelection::normalize() {
  // The anchor is put before the focus, the bounds are measured from the two, and then both ends
  // move to the outer cells of the rings. The stored shape is dropped first, so that
  // isRectangular() judges the new bounds.
  m_nRectangular = -1;
  if (m_nBlock == 0 || m_pAnchorCell == nullptr || m_pFocusCell == nullptr ||
      m_pAnchorCell->m_pFrame == nullptr || m_pFocusCell->m_pFrame == nullptr) {
    return;
  }
  KwpTable* ta = m_pAnchorCell->getTable();
  KwpTable* tf = m_pFocusCell->getTable();
  bool swap = false;
  // Within one part the higher cell comes first, and at equal height the one further left. Across
  // parts the anchor has to be in m_pFirstPart, so the range must already be in chain order.
  if (ta == tf) {
    const int32_t at = m_pAnchorCell->getTop();
    const int32_t ft = m_pFocusCell->getTop();
    swap = ft < at || (ft == at && m_pFocusCell->getLeft() < m_pAnchorCell->getLeft());
  } else {
    swap = ta != m_pFirstPart;
  }
  if (swap) std::swap(m_pAnchorCell, m_pFocusCell);
  m_rect = unionOf(relativeRect(*this, m_pAnchorCell), relativeRect(*this, m_pFocusCell));
  const bool rectangular = isRectangular();
  if (m_rings.empty()) return;
  KwpObjNode* head = m_rings.front()->firstNode();
  if (head != nullptr && head->item != nullptr && head->item->m_pCell != nullptr)
    m_pAnchorCell = head->item->m_pCell;
  const KwpFrame* lastFrame = m_pLastPart != nullptr ? m_pLastPart->m_pFrame : nullptr;
  const bool rtl = m_pLastPart != nullptr && (m_pLastPart->m_nFlags & 0x10) != 0;
  // The focus already reaches the right side of a full rectangle and can stay.
  if (rectangular && relativeRect(*this, m_pFocusCell).right == m_rect.right) return;
  // The lowest selected cell of the last part, then the outermost.
  KwpCell* best = nullptr;
  // The rings lie in part order, so the walk from the back may stop at the first ring that belongs
  // to an earlier part.
  for (auto it = m_rings.rbegin(); it != m_rings.rend(); ++it) {
    KwpObjNode* first = (*it)->firstNode();
    if (first == nullptr || first->item == nullptr || first->item->m_pCell == nullptr ||
        first->item->m_pCell->getTable() != m_pLastPart) {
      break;
    }
    for (KwpObjNode* n = first; n != nullptr; n = (*it)->nextNode(n)) {
      KwpCell* c = n->item != nullptr ? n->item->m_pCell : nullptr;
      if (c == nullptr || lastFrame == nullptr || c->getBottom() <= lastFrame->m_rect.top) continue;
      // A lower bottom wins; at equal bottoms the cell further out wins, to the left or to the
      // right depending on the table's direction.
      if (best == nullptr || c->getBottom() > best->getBottom() ||
          (c->getBottom() == best->getBottom() &&
           (rtl ? c->getLeft() < best->getLeft() : c->getRight() > best->getRight()))) {
        best = c;
      }
    }
  }
  if (best != nullptr) m_pFocusCell = best;
}

namespace {

// Adds the widths of the row's own cells. A cell that reaches in from a row above is not in the
// list, so the sum then falls short of the frame: 200 instead of 300 when a cell 100 wide hangs
// down into the row. spansFullRows() relies on this.
int32_t rowWidth(const KwpRow* row) {
  int32_t w = 0;
  for (const KwpCell* c = row != nullptr ? row->m_pFirstCell : nullptr; c != nullptr;
       c = c->m_pNext) {
    if (c->m_pFrame != nullptr) w += c->getWidth();
  }
  return w;
}

}  // namespace

bool KwpTableSelection::spansFullRows() const {
  // No block counts as true, while a block with fewer than two rows gives false.
  if (m_nBlock == 0) return true;
  if (m_rings.size() < 2) return false;
  KwpCell* first = KwpCellOfNode(m_rings.front()->firstNode());
  KwpCell* last = KwpCellOfNode(m_rings.back()->firstNode());
  if (first == nullptr || last == nullptr) return false;
  // A first row narrower than its part means that a cell from above reaches into it, so the
  // block's upper edge would cut that cell.
  if (rowWidth(first->m_pRow) != frameWidth(first->getTable())) return false;
  KwpTable* lt = last->getTable();
  const KwpFrame* lf = lt != nullptr ? lt->m_pFrame : nullptr;
  int32_t bottom = INT32_MIN;
  for (KwpObjNode* n = m_rings.back()->firstNode(); n != nullptr; n = m_rings.back()->nextNode(n)) {
    if (KwpCell* c = KwpCellOfNode(n)) bottom = std::max(bottom, c->getBottom());
  }
  // At the bottom of the part no row follows that a cell could reach into.
  if (lf == nullptr || bottom == lf->m_rect.bottom) return true;
  for (KwpRow* r = lt->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    // The row that starts at the block's lower edge must be full as well; if it is narrower, a
    // cell crosses that edge.
    if (KwpTable::rowTop(r) == bottom) return rowWidth(r) == frameWidth(lt);
  }
  return true;
}

bool KwpTableSelection::sameColumnAsFirstRing(const KwpCell* cell) const {
  // Both edges are compared relative to the cell's own table frame, so parts that stand at
  // different left positions still match. Both must be equal; an overlap is not enough.
  if (cell == nullptr || m_rings.empty() || cell->getTableFrame() == nullptr) return false;
  auto relLeft = [](const KwpCell* c) { return c->getLeft() - c->getTableFrame()->m_rect.left; };
  auto relRight = [](const KwpCell* c) { return c->getRight() - c->getTableFrame()->m_rect.left; };
  for (KwpObjNode* k = m_rings[0]->firstNode(); k != nullptr; k = m_rings[0]->nextNode(k)) {
    KwpCell* y = KwpCellOfNode(k);
    if (y != nullptr && y->getTableFrame() != nullptr && relLeft(y) == relLeft(cell) &&
        relRight(y) == relRight(cell)) {
      return true;
    }
  }
  return false;
}

bool KwpTableSelection::isColumnAligned() {
  // Besides the result this leaves m_nRowSpans at 1 when an aligned block holds a cell that spans
  // rows, so it has to be read after the call.
  m_nRowSpans = 0;
  if (m_nBlock == 0) return true;
  // A block with at most one cell in each row is refused at once.
  bool single = true;
  for (KwpObjRing* ring : m_rings) single = single && ring->getCount() <= 1;
  if (single) return false;
  for (KwpObjRing* ring : m_rings) {
    KwpCell* head = KwpCellOfNode(ring->firstNode());
    if (head == nullptr || head->m_pRow == nullptr) continue;
    // The lower end of the row: the top of the next row, or for the last row the bottom of its
    // first selected cell. With a limit of 400, a cell ending at 450 spans into the next row.
    const int32_t limit = head->m_pRow->m_pNext != nullptr ? KwpTable::rowTop(head->m_pRow->m_pNext)
                                                           : head->getBottom();
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      KwpCell* c = KwpCellOfNode(n);
      if (c == nullptr || c->getBottom() <= limit) continue;
      m_nRowSpans = 1;
      // The first spanning cell found decides for the whole block, since the test that follows
      // covers all its rings; the search does not go on after it.
      if (m_rings.size() > 1) {
        // Every later cell has one of the first row's cells over it.
        for (size_t i = 1; i < m_rings.size(); ++i) {
          for (KwpObjNode* m = m_rings[i]->firstNode(); m != nullptr; m = m_rings[i]->nextNode(m)) {
            KwpCell* x = KwpCellOfNode(m);
            if (x != nullptr && !sameColumnAsFirstRing(x)) return false;
          }
        }
      } else {
        // One row: its cells touch and end level.
        KwpCell* prev = nullptr;
        for (KwpObjNode* m = ring->firstNode(); m != nullptr; m = ring->nextNode(m)) {
          KwpCell* x = KwpCellOfNode(m);
          if (x == nullptr) continue;
          if (prev != nullptr &&
              (prev->getRight() != x->getLeft() || prev->getBottom() != x->getBottom()))
            return false;
          prev = x;
        }
        // All cells of the one row end level, so they act like a plain row and the spanning flag
        // is taken back.
        m_nRowSpans = 0;
      }
      return true;
    }
  }
  return true;
}

// ---- the caret in cells ----

KwpCell* KwpTableSelection::caretCell() const {
  KwpDoc* doc = document();
  if (doc == nullptr || doc->m_caret.mode == kKwpCaretNone) return nullptr;
  KwpFrame* f = doc->m_caret.currentFrame();
  return f != nullptr && f->m_nType == kKwpFrameCell ? f->m_pCell : nullptr;
}

// Narrower than caretCell(): the caret must also be in insert mode, so a text or object selection
// in a cell gives null.
KwpCell* KwpTableSelection::editedCell() const {
  KwpDoc* doc = document();
  return doc != nullptr && doc->m_caret.mode == kKwpCaretInsert ? caretCell() : nullptr;
}

// Takes the caret out of its cell and returns that cell, or null when there is no document, no
// current table or the caret is not in a cell. In modes other than the three handled here the
// caret stays as it is, but the cell is still returned.
KwpCell* KwpTableSelection::endCaretCellMode() {
  KwpDoc* doc = document();
  if (doc == nullptr || m_pCurrentTable == nullptr) return nullptr;
  KwpCaret& caret = doc->m_caret;
  KwpFrame* f = caret.currentFrame();
  if (f == nullptr || f->m_nType != kKwpFrameCell) return nullptr;
  if (caret.mode == kKwpCaretText) {
    doc->requestRedraw(nullptr, true);  // the range's marks go
    caret.mode = kKwpCaretNone;
  } else if (caret.mode == kKwpCaretObjects || caret.mode == kKwpCaretInsert) {
    caret.clearMark();
    caret.mode = kKwpCaretNone;
  }
  return f->m_pCell;
}

bool KwpTableSelection::endBlockToCaret() {
  KwpDoc* doc = document();
  if (m_nBlock == 0 || m_pAnchorCell == nullptr || doc == nullptr) return false;
  // The flag has to be off before restoreCaret() runs, which would otherwise hide the caret again.
  setBlockFlag(0);
  clearRings();
  KwpLine* last = KwpFrame::lastLine(m_pAnchorCell->m_pFrame);
  // The caret goes behind the last character of the anchor cell's last line. Without a line it
  // stays where it was.
  if (last != nullptr) doc->m_caret.setLine(last, last->getCount(), kKwpCaretInsert, false, false);
  restoreCaret();
  return true;
}

void KwpTableSelection::restoreCaret() {
  KwpDoc* doc = document();
  if (doc == nullptr) return;
  KwpCaret& caret = doc->m_caret;
  // While a block is on, the caret must not show, so it loses its mark and its mode instead of
  // being placed.
  if (m_nBlock != 0) {
    caret.clearMark();
    caret.mode = kKwpCaretNone;
    return;
  }
  if (caret.caretLine == nullptr) return;
  // The caret is placed, shown and scrolled to where it now stands.
  caret.updatePosition();
  caret.syncToView();
  if (m_pView != nullptr) m_pView->scrollToCaret(caret.caretLine, caret.caretOffset, 0, false);
}

// Commands 8 and 9 are the ones let through, and just while the caret is inserting in a cell and
// the document has an edit target. 8 needs a block as well.
bool KwpTableSelection::allowsCommand(int32_t command) const {
  KwpDoc* doc = document();
  if (doc == nullptr || doc->m_caret.editTarget == 0 || editedCell() == nullptr) return false;
  if (command == 8) return m_nBlock != 0;
  return command == 9;
}

namespace {

// The id of the first table anchored in the body text of the frame's page
// whose frame holds the cell; 0 when none does.
int32_t tableIdOnPage(KwpDoc* doc, const KwpFrame* cellFrame) {
  KwpPage* page = cellFrame->storedPage();
  KwpFrameList* ring = page != nullptr ? page->bodyRing() : nullptr;
  const KwpFrame* tf =
      cellFrame->m_pCell != nullptr ? cellFrame->m_pCell->getTableFrame() : nullptr;
  if (ring == nullptr || tf == nullptr) return 0;
  for (KwpFrame* body = ring->first(); body != nullptr; body = ring->next(body)) {
    KwpLinkedText* text = body->linkedText();
    // A limit on the lines read, counted anew for each body frame, so that a line list running in
    // a circle ends.
    int32_t budget = 32768;
    for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr && budget-- > 0;
         l = text->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        // The code of an object character is the id of the frame anchored there, which leads from
        // the text to the table.
        if (c->getKind() != kKwpCharObject) continue;
        if (doc->findFrameById(c->code) == tf && tf->table() != nullptr)
          return tf->table()->m_nTableId;
      }
    }
  }
  return 0;
}

}  // namespace

bool KwpTableSelection::sameTableOnPages(const KwpFrame* a, const KwpFrame* b) const {
  KwpDoc* doc = document();
  if (doc == nullptr || a == nullptr || b == nullptr || a->m_nType != kKwpFrameCell ||
      b->m_nType != kKwpFrameCell) {
    return false;
  }
  // 0 means that no table was found, so two cells without one do not count as being in the same
  // table.
  const int32_t id = tableIdOnPage(doc, a);
  return id != 0 && tableIdOnPage(doc, b) == id;
}

// ---- cells next to the block ----

namespace {

using EdgeRun = KwpEdgeRun;

// The selected cells without repeats (one per part and rectangle).
std::vector<KwpCell*> selectedCells(const std::vector<KwpObjRing*>& rings) {
  // The first of several equal cells is kept, so the result follows the order of the rings.
  std::vector<KwpCell*> out;
  for (KwpObjRing* ring : rings) {
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      KwpCell* c = n->item != nullptr ? n->item->m_pCell : nullptr;
      if (c == nullptr || c->m_pFrame == nullptr) continue;
      bool seen = false;
      for (KwpCell* o : out)
        seen =
            seen || (o->getTable() == c->getTable() && o->m_pFrame->m_rect == c->m_pFrame->m_rect);
      if (!seen) out.push_back(c);
    }
  }
  return out;
}

std::vector<EdgeRun> mergeRuns(std::vector<EdgeRun> edges) { return KwpMergeEdgeRuns(std::move(edges)); }

// Adds the cell unless it is selected or already listed, so a cell that several runs reach appears
// once, and a list that was not empty before is carried on.
void appendUnlisted(std::vector<KwpCell*>* out, const std::vector<KwpCell*>& selected, KwpCell* c) {
  if (std::find(selected.begin(), selected.end(), c) != selected.end()) return;
  if (std::find(out->begin(), out->end(), c) != out->end()) return;
  out->push_back(c);
}

}  // namespace

// Adds to `out` the cells directly under the block, found by the lower edges of the selected
// cells. An edge inside the block does no harm: the cells under it are selected and so are not
// added.
void KwpTableSelection::collectCellsBelowRings(std::vector<KwpCell*>* out) const {
  if (out == nullptr || m_nBlock == 0) return;
  const std::vector<KwpCell*> selected = selectedCells(m_rings);
  std::vector<EdgeRun> edges;
  for (KwpCell* c : selected)
    edges.push_back({c->getTable(), c->getBottom(), c->getLeft(), c->getRight()});
  // The edges are joined first so that a wide cell below can be found: under selected cells from 0
  // to 100 and 100 to 200, a cell from 0 to 200 fits the joined run but neither single edge.
  for (const EdgeRun& run : mergeRuns(edges)) {
    const KwpTable* part = run.part;
    if (part == nullptr || part->m_pFrame == nullptr) continue;
    int32_t y = run.at;
    int32_t dx = 0;
    if (y >= part->m_pFrame->m_rect.bottom) {
      // The block reaches the part's bottom: the cells below start the next
      // part.
      const KwpTable* next = part->m_pNextPart;
      if (next == nullptr || next->m_pFrame == nullptr || next->m_pFirstRow == nullptr) continue;
      // The next part may stand further left or right. With the parts at 200 and 250, a run from
      // 300 to 400 is looked for at 350 to 450.
      dx = next->m_pFrame->m_rect.left - part->m_pFrame->m_rect.left;
      y = KwpTable::rowTop(next->m_pFirstRow);
      part = next;
    }
    for (KwpRow* r = part->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        // The cell has to lie within the run; one that sticks out on either side is not listed.
        if (c->m_pFrame != nullptr && c->getTop() == y && c->getLeft() >= run.from + dx &&
            c->getRight() <= run.to + dx) {
          appendUnlisted(out, selected, c);
        }
      }
    }
  }
}

// The same search along the right edges, with the run now going from top to bottom. It stays
// within the run's own part, as the cells to the right are in the same part.
void KwpTableSelection::collectCellsRightOfRings(std::vector<KwpCell*>* out) const {
  if (out == nullptr || m_nBlock == 0) return;
  const std::vector<KwpCell*> selected = selectedCells(m_rings);
  std::vector<EdgeRun> edges;
  for (KwpCell* c : selected)
    edges.push_back({c->getTable(), c->getRight(), c->getTop(), c->getBottom()});
  for (const EdgeRun& run : mergeRuns(edges)) {
    if (run.part == nullptr) continue;
    for (KwpRow* r = run.part->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame != nullptr && c->getLeft() == run.at && c->getTop() >= run.from &&
            c->getBottom() <= run.to) {
          appendUnlisted(out, selected, c);
        }
      }
    }
  }
}

// Joins edges on the same line of the same part where they touch or overlap: 0 to 100, 100 to 200
// and 250 to 300 become 0 to 200 and 250 to 300.
std::vector<KwpEdgeRun> KwpMergeEdgeRuns(std::vector<KwpEdgeRun> edges) {
  std::sort(edges.begin(), edges.end(), [](const KwpEdgeRun& a, const KwpEdgeRun& b) {
    // Sorting by pointer just brings the edges of a part together; the runs do not come out in
    // chain order, so callers must not rely on that. The order by `from` lets one pass do the
    // joining.
    if (a.part != b.part) return a.part < b.part;
    if (a.at != b.at) return a.at < b.at;
    return a.from < b.from;
  });
  std::vector<KwpEdgeRun> runs;
  for (const KwpEdgeRun& e : edges) {
    if (!runs.empty() && runs.back().part == e.part && runs.back().at == e.at &&
        e.from <= runs.back().to) {
      // The larger end is kept, since an edge may lie inside the run: 50 to 100 after 0 to 300
      // must not shorten it.
      runs.back().to = std::max(runs.back().to, e.to);
    } else {
      runs.push_back(e);
    }
  }
  return runs;
}

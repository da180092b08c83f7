// Merging a block of cells into one, splitting cells into a grid of new
// cells, inserting a new table at the caret, and the two template
// commands that fill a prepared table with given texts.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "common/text/KrCodePage.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/table/KwpTableBorderSettings.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/undo/KwpTableUndo.h"
#include "kwp/model/tables/KwpTableEditParts_p.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/text/KwpLineState.h"

namespace {

constexpr int32_t kMaxParts = 1 << 20;
// Narrower results make splitCells widen the table first.
constexpr int32_t kMinCellWidth = 120;
// Counts the cells after the split, over the whole selection.
constexpr int64_t kMaxSplitCells = 50;

// A text that is one empty paragraph (one line of one character) or none.
bool isEmptyText(const KwpLinkedText* t) {
  // A cell without text is treated like a blank one, so a merge takes nothing from it.
  if (t == nullptr || t->first() == nullptr) return true;
  return t->first() == t->last() && t->first()->getCount() <= 1;
}

}  // namespace

// ---- merge ----

KwpCell* KwpTableSelection::mergeCellsOfRings(KwpDoc* doc) {
  // Works inside a single table part; mergeSelectedCells joins the parts beforehand when the block
  // spans several. These tests come before the first change, so a null result from them leaves the
  // table as it was.
  if (doc == nullptr || m_rings.empty() || m_pFirstPart == nullptr ||
      m_pFirstPart != m_pLastPart || m_pFirstPart->m_pFrame == nullptr) {
    return nullptr;
  }
  // The first cell of the first ring survives the merge and takes over the bounds and the text of
  // the others.
  KwpCell* target = KwpCellOfNode(m_rings.front()->firstNode());
  if (target == nullptr || target->m_pFrame == nullptr) return nullptr;
  KwpTable* t = target->getTable();
  // The rows must be captured before any rectangle or text changes. The range runs from the
  // smallest to the largest row index found among the rings; with no cell found b stays -1 and the
  // band is null.
  if (KwpTableUndo::enabled()) {
    int32_t a = INT32_MAX, b = -1;
    for (KwpObjRing* ring : m_rings) {
      KwpCell* c = KwpCellOfNode(ring->firstNode());
      if (c == nullptr) continue;
      a = std::min(a, KwpRowIndexInPart(c->m_pRow));
      b = std::max(b, KwpRowIndexInPart(c->m_pRow));
    }
    // A table over parts merged inside one part settles within it.
    const bool local = t != nullptr && (t->m_pPrevPart != nullptr || t->m_pNextPart != nullptr);
    KwpUndoTableBand* band = b < 0     ? nullptr
                             : local ? KwpUndoTableBand::captureInPart(doc, t, a, b)
                                     : KwpUndoTableBand::capture(doc, t, a, b);
    // Kept in a member because the new state can be settled just after the merge is done, which
    // mergeSelectedCells does.
    m_pMergeBand = KwpTableUndo::record(doc, kKwpUndoTableRowSet, band);
  }
  // The block's bounds are relative to the table frame, so the frame's position is added to get
  // the merged cell's page rectangle.
  KrRect r = m_rect;
  r.offset(m_pFirstPart->m_pFrame->m_rect.left, m_pFirstPart->m_pFrame->m_rect.top);
  target->m_pFrame->m_rect = r;
  target->m_nSpecHeight = r.bottom - r.top;
  KwpLinkedText* into = target->m_pFrame->linkedText();
  bool moved = false;
  std::vector<KwpCell*> gone;
  for (KwpObjRing* ring : m_rings) {
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      KwpCell* c = KwpCellOfNode(n);
      // A cell met twice is passed over, or it would be deleted twice further down.
      if (c == nullptr || c == target || std::find(gone.begin(), gone.end(), c) != gone.end())
        continue;
      KwpLinkedText* text = c->m_pFrame != nullptr ? c->m_pFrame->linkedText() : nullptr;
      if (text != nullptr && into != nullptr && !isEmptyText(text)) {
        // A blank target gives up its lone line before the first text arrives, so the merged text
        // does not open with an empty paragraph. The moved flag limits this to the first text
        // taken over.
        if (!moved && isEmptyText(into) && into->first() != nullptr) {
          // The merged text starts with the first cell that has text.
          KwpLine* empty = into->first();
          // The caret and the selection anchor let go of the line before it leaves the text, so
          // neither goes on pointing at it.
          if (doc->m_caret.caretLine == empty) doc->m_caret.caretLine = nullptr;
          if (doc->m_caret.anchorLine == empty) doc->m_caret.anchorLine = nullptr;
          into->remove(empty);
        }
        // The lines are marked while the source text still lists them, since the loop follows that
        // list. They need placing again because the merged cell has other bounds.
        for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
          l->m_nTop = kKwpLineUnplaced;
          KwpLineState::setPending(l, true);
        }
        into->moveAllToEnd(text);
        moved = true;
      }
      try {
        gone.push_back(c);
      } catch (const std::bad_alloc&) {
        break;
      }
    }
  }
  // The bottom-right cell's outer borders go on with the merged cell.
  KwpCell* last = KwpCellOfNode(m_rings.back()->lastNode());
  if (last != nullptr && last != target) {
    // Copied at this point because the last cell is among those deleted below.
    target->m_borders.right() = last->m_borders.right();
    target->m_borders.bottom() = last->m_borders.bottom();
  }
  // The block and the selection's other references to these cells have to go before the cells do,
  // or they would point at freed memory.
  endBlock(true);
  forgetCellsOf(gone);
  for (KwpCell* c : gone) {
    KwpRow* row = c->m_pRow;
    doc->m_caret.forgetFrame(c->m_pFrame);
    row->unlinkCell(c);
    delete c;
    // A row goes once its last cell is gone: a block over three full rows leaves one row. The
    // target's row still holds the target, so it stays.
    if (row->m_pFirstCell == nullptr) {
      t->unlinkRow(row);
      delete row;
    }
  }
  if (into != nullptr) {
    // This also reaches the lines the target had from the start, whose cell has just changed its
    // size.
    for (KwpLine* l = into->first(); l != nullptr; l = into->nextInList(l)) KwpLineState::setPending(l, true);
  }
  // Comes after endBlock and forgetCellsOf, and queues the cell for the refitCells call in
  // mergeSelectedCells.
  addToRefit(target);
  return target;
}

bool KwpTableSelection::mergeSelectedCells() {
  // The steps depend on their order: join the parts if needed, merge, settle the undo record,
  // select the result, refit it, then rebuild the grid lines, the marks and the layout.
  KwpDoc* doc = document();
  if (doc == nullptr || m_pCurrentTable == nullptr || m_nBlock == 0 || m_rings.empty() ||
      !isRectangular() || m_pFocusCell == nullptr || m_pFocusCell->m_nPieceState > 0) {
    return false;
  }
  // A one-cell block has nothing to merge.
  if (m_rings.size() == 1 && m_rings.front()->getCount() == 1) return false;
  KwpTable* first = m_pCurrentTable->firstPart();
  // A block inside one part of a table over pages merges there and the
  // layout runs from that part; one over parts joins them first.
  const bool local = m_pFirstPart == m_pLastPart && first->m_pNextPart != nullptr;
  if (m_pFirstPart != m_pLastPart && first->m_pNextPart != nullptr) {
    // A failed join ends the command before a cell is merged.
    if (KwpTable::joinForEdit(this, doc, first, nullptr) == 0) return false;
  }
  // Emptied first, so that a band found after the merge is sure to come from this merge.
  m_pMergeBand = nullptr;
  KwpCell* merged = mergeCellsOfRings(doc);
  if (merged == nullptr) return false;
  if (m_pMergeBand != nullptr) {
    // The way of settling has to match the way mergeCellsOfRings captured the rows: within the
    // part for a table still in several parts, over the table otherwise.
    if (local) {
      m_pMergeBand->settleInPart(doc);
    } else {
      m_pMergeBand->settle(doc);
    }
  }
  m_pMergeBand = nullptr;
  // The merge ended the old block, so the surviving cell is selected anew before the marks are
  // published.
  selectCell(merged);
  refitCells(false, true);
  KwpTable* t = merged->getTable();
  if (local && t != nullptr) {
    refreshGridLinesAfterEdit(t);
  } else {
    buildGridLines(true);
  }
  publishMarks();
  if (merged->m_pFrame != nullptr) merged->m_pFrame->setViewBit5(true);
  t = merged->getTable();
  if (local && t != nullptr) {
    KwpRelayoutFromPart(doc, t);
  } else {
    KwpTable::redrawOrRepaginate(doc, t != nullptr ? t->firstPart() : nullptr);
  }
  doc->setModified(true);
  return true;
}

// ---- split ----

bool KwpTableSelection::splitCells(int32_t rows, int32_t columns) {
  // Splits each selected cell, or the caret's cell when there is no block, into a grid. It works
  // in passes: enlarge cells that are too small, stack the rows, cut each of those into columns,
  // then rebuild the selection rings from the result.
  KwpDoc* doc = document();
  if (doc == nullptr || m_pCurrentTable == nullptr) return false;
  // Both 0 and -1 stand for one row or column; other negative counts are refused below.
  if (rows == 0 || rows == -1) rows = 1;
  if (columns == 0 || columns == -1) columns = 1;
  if (rows < 1 || columns < 1) return false;
  int64_t selected = 0;
  for (KwpObjRing* ring : m_rings) selected += ring->getCount();
  if (m_nBlock == 0 || selected == 0) selected = 1;
  // Multiplied in 64 bits so that large arguments cannot overflow past the limit. Two cells split
  // 5 by 5 make 50 and pass; three make 75 and are refused.
  if (int64_t(rows) * columns * selected > kMaxSplitCells) return false;
  KwpTable* head = m_pCurrentTable->firstPart();
  if (head->m_pNextPart != nullptr) {
    if (KwpTable::joinForEdit(this, doc, head, nullptr) == 0) return false;
  }
  // The caret's cell is turned into a one-cell block, so that the passes below can work from the
  // rings in both cases.
  if (m_nBlock == 0 || m_rings.empty()) {
    KwpCell* c = endCaretCellMode();
    if (c == nullptr || c->m_pFrame == nullptr) return false;
    doc->m_caret.setMode(kKwpCaretNone);
    // Created before the old rings are cleared, so a failure here leaves them in place.
    KwpObjRing* ring = KwpNewObjRing();
    if (ring == nullptr) return false;
    clearRings();
    ring->append(c->m_pFrame);
    m_rings.push_back(ring);
    m_pAnchorCell = m_pFocusCell = c;
    m_pFirstPart = m_pLastPart = c->getTable();
    setBlockFlag(1);
  }
  KwpCell* any = KwpCellOfNode(m_rings.front()->firstNode());
  KwpTable* t = any != nullptr ? any->getTable() : nullptr;
  if (t == nullptr || t->m_pFrame == nullptr) return false;
  KwpFrame* tf = t->m_pFrame;
  KwpPage* page = tf->storedPage();
  // The cells are copied out because the rings are cleared and filled again during the column
  // pass. Cells of another table are left out.
  std::vector<KwpCell*> cells;
  for (KwpObjRing* ring : m_rings) {
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      KwpCell* c = KwpCellOfNode(n);
      if (c != nullptr && c->m_pFrame != nullptr && c->getTable() == t) cells.push_back(c);
    }
  }
  if (cells.empty()) return false;
  // Captured before the enlarging below, so that the record holds the sizes from before the
  // command.
  if (KwpTableUndo::enabled()) {
    int32_t a = INT32_MAX, b = -1;
    for (KwpCell* c : cells) {
      a = std::min(a, KwpRowIndexInPart(c->m_pRow));
      b = std::max(b, KwpRowIndexInPart(c->m_pRow));
    }
    KwpTableUndo::record(doc, kKwpUndoTableSplit, KwpUndoTableBand::capture(doc, t, a, b));
  }
  KwpUndoEntry* top = doc->m_undo.topUndo();
  KwpUndoTableBand* band =
      top != nullptr && top->kind == kKwpUndoTableSplit ? static_cast<KwpUndoTableBand*>(top->record)
                                                        : nullptr;
  // Minimum sizes: each new cell at least 120 wide and one text line high.
  for (KwpCell* c : cells) {
    const int32_t w = c->getWidth();
    // A cell 200 wide cut into 3 columns would give 66 each, so it grows by 3 * 120 - 200 = 160 to
    // 360.
    if (w / columns < kMinCellWidth) {
      const int32_t grow = columns * kMinCellWidth - w;
      const int32_t x = c->getRight();
      for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
        for (KwpCell* o = r->m_pFirstCell; o != nullptr; o = o->m_pNext) {
          if (o->m_pFrame == nullptr) continue;
          // Cells that reach the grown edge or cross it are widened, the split cell among them;
          // cells that start at or beyond it move right with the objects anchored in them. This
          // keeps the columns of the other rows in line.
          if (o->getLeft() < x && x <= o->getRight()) {
            o->m_pFrame->m_rect.right += grow;
          } else if (o->getLeft() >= x) {
            o->m_pFrame->m_rect.offset(grow, 0);
            KwpTable::moveAnchoredObjects(o->m_pFrame, page, grow, 0);
          }
        }
      }
      tf->m_rect.right += grow;
    }
    KwpLine* line = KwpFrame::firstLine(c->m_pFrame);
    const int32_t h = c->getHeight();
    if (line != nullptr) {
      const int32_t lineHeight = std::max<int32_t>(line->m_nExtentA + line->m_nExtentB, 0);
      // The least height covers the first line's top, its height and the top and bottom insets.
      const int32_t least =
          std::max(line->m_nTop, 0) + lineHeight + c->m_pFrame->m_textInsets[1] + c->m_pFrame->m_textInsets[3];
      // With a least height of 300 and 3 rows, a cell 600 high gives 200 each and so grows by 300
      // to 900.
      if (least > 0 && h / rows < least) {
        const int32_t grow = least * rows - h;
        const int32_t y = c->getBottom();
        for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
          for (KwpCell* o = r->m_pFirstCell; o != nullptr; o = o->m_pNext) {
            if (o->m_pFrame == nullptr) continue;
            // The same rule as for the width, turned downwards: cells below the grown edge move,
            // cells that reach or cross it get taller.
            if (o->getTop() >= y) {
              o->m_pFrame->m_rect.offset(0, grow);
              KwpTable::moveAnchoredObjects(o->m_pFrame, page, 0, grow);
            } else if (o->getTop() < y && y <= o->getBottom()) {
              o->m_pFrame->m_rect.bottom += grow;
            }
          }
        }
        tf->m_rect.bottom += grow;
      }
    }
  }
  // Entries left from before are dropped, so the refit at the end works on the cells this split
  // changes or creates.
  clearRefit();
  // Rows: each cell over rows cells stacked in its place.
  std::vector<KwpCell*> stacked;
  for (KwpCell* c : cells) {
    // Both edges are read before the cell is cut down to its first slice, since the clones are
    // placed from the old ones.
    const int32_t top = c->getTop(), bottom = c->getBottom();
    const int32_t h = (bottom - top) / rows;
    c->m_pFrame->m_rect.bottom = top + h;
    c->m_nSpecHeight = h;
    addToRefit(c);
    stacked.push_back(c);
    for (int32_t i = 1; i < rows; ++i) {
      KwpCell* clone = KwpCloneCellWithText(c);
      if (clone == nullptr) break;
      KrRect& cr = clone->m_pFrame->m_rect;
      cr.top = top + i * h;
      // The last slice ends at the old bottom: a height of 100 in 3 rows gives 33, 33 and 34.
      cr.bottom = i == rows - 1 ? bottom : cr.top + h;
      // The last row keeps the remainder of the division: specified at h it
      // would give it back to the refit that follows.
      clone->m_nSpecHeight = cr.bottom - cr.top;
      clone->m_pFrame->m_pPage = page;
      // Into the row that starts at its top, by its left edge; a new row
      // in row order when none does.
      KwpRow* row = nullptr;
      for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
        // When two cells of one row and equal height are split, the clone of the second finds the
        // row that was made for the first and joins it.
        if (KwpTable::rowTop(r) == cr.top) {
          row = r;
          break;
        }
      }
      if (row == nullptr) {
        try {
          row = new KwpRow();
        } catch (const std::bad_alloc&) {
          delete clone;
          break;
        }
        KwpRow* before = nullptr;
        for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
          // The loop runs to the end, so the last row that starts above the clone is the one the
          // new row follows.
          if (KwpTable::rowTop(r) < cr.top) before = r;
        }
        if (before != nullptr) {
          before->insertAfter(row);
        } else {
          row->m_pNext = t->m_pFirstRow;
          if (t->m_pFirstRow != nullptr) t->m_pFirstRow->m_pPrev = row;
          t->setFirstRow(row);
        }
        row->setCellList(clone);
      } else {
        KwpInsertCellByLeft(row, clone, cr.left);
      }
      // Set on both paths; the column pass groups its cells by this pointer.
      clone->m_pRow = row;
      addToRefit(clone);
      stacked.push_back(clone);
    }
  }
  // Brings the slices into order from top to bottom. The sort is stable, so slices at the same
  // height keep the order in which their cells were selected.
  std::stable_sort(stacked.begin(), stacked.end(),
                   [](const KwpCell* a, const KwpCell* b) { return a->getTop() < b->getTop(); });
  // Columns: each cell of that list over columns cells side by side.
  const bool mirrored = (t->m_nFlags & 0x10) != 0;
  // The rings are filled again below from the split cells, one ring to a row.
  clearRings();
  for (KwpCell* c : stacked) {
    const int32_t left = c->getLeft(), right = c->getRight();
    // A width of 100 in 3 columns gives slices at 0 to 33, 33 to 66 and 66 to 100. Mirrored, the
    // original keeps 67 to 100 and the clones take 34 to 67 and 0 to 34. The outermost slice takes
    // the remainder in both cases.
    const int32_t w = (right - left) / columns;
    if (mirrored) {
      c->m_pFrame->m_rect.left = right - w;
    } else {
      c->m_pFrame->m_rect.right = left + w;
    }
    KwpCell* at = c;
    std::vector<KwpCell*> rowCells{c};
    for (int32_t j = 1; j < columns; ++j) {
      KwpCell* clone = KwpCloneCellWithText(c);
      if (clone == nullptr) break;
      KrRect& cr = clone->m_pFrame->m_rect;
      if (mirrored) {
        cr.right = right - j * w;
        cr.left = j == columns - 1 ? left : cr.right - w;
      } else {
        cr.left = left + j * w;
        cr.right = j == columns - 1 ? right : cr.left + w;
      }
      clone->m_pFrame->m_pPage = page;
      at->insertAfter(clone);
      // Each clone follows the one before it, so the row's list runs in reading order, from right
      // to left in a mirrored table.
      at = clone;
      addToRefit(clone);
      rowCells.push_back(clone);
    }
    // Each frame joins the ring of its row.
    KwpObjRing* ring = nullptr;
    for (KwpObjRing* r : m_rings) {
      KwpCell* h = KwpCellOfNode(r->firstNode());
      if (h != nullptr && h->m_pRow == c->m_pRow) ring = r;
    }
    if (ring == nullptr) {
      ring = KwpNewObjRing();
      // These cells are split all the same; they are just missing from the new selection.
      if (ring == nullptr) continue;
      m_rings.push_back(ring);
    }
    for (KwpCell* rc : rowCells) ring->append(rc->m_pFrame);
  }
  // Rings in row order, cells in each by position.
  std::sort(m_rings.begin(), m_rings.end(), [](KwpObjRing* a, KwpObjRing* b) {
    const KwpCell* ca = KwpCellOfNode(a->firstNode());
    const KwpCell* cb = KwpCellOfNode(b->firstNode());
    return ca != nullptr && cb != nullptr && ca->getTop() < cb->getTop();
  });
  for (KwpObjRing* ring : m_rings) {
    // The frames are held in a vector while the ring is emptied and refilled. In a mirrored table
    // the rightmost frame goes first, so the last node is the cell at the block's end, where
    // hitTestEdgeHandles looks for its handles.
    std::vector<KwpFrame*> frames;
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) frames.push_back(n->item);
    std::sort(frames.begin(), frames.end(), [mirrored](const KwpFrame* a, const KwpFrame* b) {
      return mirrored ? a->m_rect.left > b->m_rect.left : a->m_rect.left < b->m_rect.left;
    });
    ring->clear(false);
    for (KwpFrame* f : frames) ring->append(f);
  }
  // Settled once the new cells stand in their rows and before the refit, as in mergeSelectedCells.
  if (band != nullptr) band->settle(doc);
  setBlockFlag(m_rings.empty() ? 0 : 1);
  m_pFirstPart = m_pLastPart = t;
  // The bounds come first because publishMarks places the side and bottom handles from them.
  recomputeBounds();
  publishMarks();
  refitCells(false, true);
  tf->setViewBit5(true);
  KwpTable::redrawOrRepaginate(doc, t->firstPart());
  normalize();
  buildGridLines(true);
  doc->setModified(true);
  return true;
}

// ---- a new table at the caret ----

int32_t KwpTableSelection::insertTableAtCaret(KwpDoc* doc, int32_t tableId, int32_t rows,
                                              int32_t columns, int32_t widthMode,
                                              int32_t heightMode, int32_t width,
                                              int32_t minHeight, const KwpTextPos& at,
                                              int32_t* paraMark, int32_t styleId) {
  // Returns 0 on success and 2 on failure. An offset equal to the line's character count is
  // accepted and means the end of the line.
  if (doc == nullptr || rows < 1 || columns < 1 || at.line == nullptr || at.offset < 0 ||
      at.offset > at.line->getCount()) {
    return 2;
  }
  KwpLine* L = at.line;
  const int32_t i = at.offset;
  KwpFrame* F = L->ownerFrame();
  KwpPage* page = F != nullptr ? F->getPage() : nullptr;
  if (F == nullptr || page == nullptr) return 2;
  const KwpParaProps& para = doc->m_paraProps.getAt(L->m_nParaIndex);
  const uint16_t charIndex = doc->m_caret.currentPropsIndex();
  const KwpCharProps& chars = KwpChar::recordIn(&doc->m_charProps, charIndex);
  KrRect rect = F->m_rect;
  const int32_t pageWidth = page->getWidth();
  // Word-compatible layout: the body's table reaches as far right of the
  // page as the body starts left of it.
  const bool wordCompatible = (doc->m_flags[2] & 0x40) != 0;
  if (wordCompatible && F->m_nType == kKwpFrameBody) rect.right = pageWidth - 2 * F->m_rect.left;
  // A negative line top counts as zero, so the table does not start above its frame.
  rect.top = F->m_rect.top + std::max(L->m_nTop, 0);
  rect.left = F->m_rect.left + para.leftIndent + F->m_textInsets[0];
  // Mode 1 takes the frame's full width, counted from the indented left edge. Mode 2 takes the
  // given width, at least 1. Other modes run to the paragraph's right indent and the frame's right
  // inset.
  if (widthMode == 1) {
    rect.right = rect.left + (F->m_rect.right - F->m_rect.left);
  } else if (widthMode == 2) {
    rect.right = rect.left + std::max(width, 1);
  } else {
    // An inline frame holding nothing but an empty paragraph measures the
    // table against the page.
    const KwpLinkedText* text = F->linkedText();
    const KwpChar* first = L->getAt(0);
    const bool emptyParagraph =
        first != nullptr && first->code == 10 &&
        (first->getKind() == kKwpCharText ||
         (first->getKind() == kKwpCharField && (first->getFlags() & 0x04) != 0));
    const bool onlyLine = text != nullptr && text->first() == L && text->last() == L;
    const int32_t right = F->isInline() && onlyLine && emptyParagraph ? pageWidth : rect.right;
    rect.right = right - para.rightIndent - F->m_textInsets[2];
    if (wordCompatible) {
      // No wider than the first page's text column.
      if (const KwpPage* firstPage = doc->getPageAt(1)) {
        // With a left edge at 1700, a page 12000 wide and margins of 1500 each, the right edge is
        // held at 10700.
        const int64_t column = int64_t{rect.left} + firstPage->m_size.width -
                               firstPage->m_props.leftMargin - firstPage->m_props.rightMargin;
        if (rect.right > column) rect.right = static_cast<int32_t>(column);
      }
    }
  }
  KwpTableBorderSettings defaults;
  defaults.initFromDefaults();
  // One line of text with its spacing and the default insets, at least 1. No paragraph spacing,
  // insets of 50 and 50, a size of 200 and no extra line spacing give 300.
  const int32_t rowHeight = std::max(
      1, para.spaceBefore + para.spaceAfter + defaults.insets.top + defaults.insets.bottom +
             static_cast<int32_t>(chars.size) + std::max(para.lineSpacingExtra(L, false, false), 0));
  // Computed in 64 bits and capped afterwards, so a large row count cannot overflow. In height
  // mode 1 the given minimum can raise the result: 3 rows of 300 make 900, and a minimum of 1200
  // makes it 1200.
  int64_t bottom = int64_t(rect.top) + int64_t(rows) * rowHeight;
  if (heightMode == 1 && rect.top + minHeight > bottom) bottom = rect.top + minHeight;
  rect.bottom = static_cast<int32_t>(std::min<int64_t>(bottom, INT32_MAX / 2));
  // A frame with no room left to the right still gets one unit for each column.
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.right - rect.left < columns) rect.right = rect.left + columns;
  // The table is built before the text is touched, so a failure here has nothing to take out of
  // the text.
  KwpFrame* tf = createTableFrame(doc, page, tableId, rect, rows, columns);
  KwpTable* t = tf != nullptr ? tf->table() : nullptr;
  if (t == nullptr) return 2;
  // The new cells' paragraphs take the caret's character format and the
  // caret paragraph's format without indents.
  KwpParaProps cellPara = para;
  cellPara.firstIndent = cellPara.leftIndent = cellPara.rightIndent = 0;
  const int32_t cellParaIndex = doc->m_paraProps.findOrAdd(cellPara);
  KwpChar plain;
  plain.set(10, charIndex, kKwpCharText, 0);
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KwpLine* line = KwpFrame::firstLine(c->m_pFrame);
      if (line == nullptr) continue;
      if (KwpChar* mark = line->getAt(0)) mark->propIndex = plain.propIndex;
      if (cellParaIndex >= 0) line->m_nParaIndex = cellParaIndex;
      c->m_pFrame->m_textInsets[0] = defaults.insets.left;
      c->m_pFrame->m_textInsets[1] = defaults.insets.top;
      c->m_pFrame->m_textInsets[2] = defaults.insets.right;
      c->m_pFrame->m_textInsets[3] = defaults.insets.bottom;
    }
  }
  // Any other id, 0 included, gets the default borders and is stored as style 0.
  if (styleId >= 1 && styleId <= 36) {
    applyTableStyle(t, styleId);
  } else {
    KwpTableBorders::applyToTable(t, defaults);
    t->m_nStyleId = 0;
    t->m_nStyleOptions = 25;
  }
  // Flows with the text, anchored at the position.
  KwpUndoItem start;
  const bool undo = KwpTableUndo::enabled();
  // The start has to be noted before the anchor character goes in; the finished range is recorded
  // against it further down.
  if (undo) start.init(doc, F, L, i);
  // The two low bits become 01 and the others are kept: 0x07 turns into 0x05.
  tf->m_nFlags1 = static_cast<uint8_t>((tf->m_nFlags1 & ~0x03) | 0x01);
  doc->m_floatFrames.insertByOrder(tf, kKwpOrderAppend);
  KwpChar anchor;
  // The anchor is an object character that carries the low 16 bits of the frame's id as its code.
  // The frame joins the floating frames before the character is inserted and is taken out again if
  // the insertion fails.
  anchor.set(static_cast<uint16_t>(tf->m_nId), charIndex, kKwpCharObject, 0);
  if (KwpLayout::insertChar(doc, L, i, anchor, false) == 0) {
    doc->m_floatFrames.remove(tf);
    return 2;
  }
  int32_t end = i + 1;
  int32_t flag = paraMark != nullptr ? *paraMark : 0;
  const KwpChar* after = L->getAt(i + 1);
  if (flag != 0 && after != nullptr && after->code == 10 && after->getKind() == kKwpCharText) {
    // Copied by value, because the pointer leads into the very line that the insertion changes.
    // With offset 0 in an empty paragraph the line then holds the anchor, the copy and the old
    // mark, and the range ends at 2.
    KwpChar mark = *after;
    if (KwpLayout::insertChar(doc, L, i + 1, mark, false) != 0) end = i + 2;
  } else {
    flag = 0;
  }
  // Tells the caller whether the position met the conditions for an extra paragraph mark; the flag
  // becomes 0 when it did not.
  if (paraMark != nullptr) *paraMark = flag;
  L->setFlag(kKwpLineHasObjects, 1);
  L->setFlag(kKwpLineTables, 1);
  tf->m_pAnchorLine = L;
  tf->m_nAnchorIndex = static_cast<uint16_t>(i);
  if (undo) {
    // Recorded before the line is split, while the offsets still refer to L. If the range cannot
    // be recorded the undo data is reset, since older entries would no longer fit the changed
    // text.
    if (!start.isSet() ||
        !doc->m_undo.recordInsertedRange(doc, start, L, end, kKwpUndoTableInserted)) {
      doc->m_undo.resetUndoData();
    }
  }
  // The anchor is to stand first on its line. At offset 5 the characters 0 to 4 stay on L and the
  // anchor moves to index 0 of the new line, so the frame's anchor line and index are changed with
  // it. Without a new line they keep pointing at L.
  if (i == 0) {
    KwpLineState::setPending(L, true);
  } else {
    KwpLine* split = KwpLayout::splitLine(L, i, nullptr, &doc->m_caret);
    if (split != nullptr) {
      split->setFlag(kKwpLineHasObjects, 1);
      split->setFlag(kKwpLineTables, 1);
      KwpLineState::setPending(split, true);
      tf->m_pAnchorLine = split;
      tf->m_nAnchorIndex = 0;
    }
    KwpLineState::setPending(L, true);
  }
  // Bit 0 of the paragraph's flags asks for a mirrored table. Bit 0x10 is what rtlOf and
  // splitCells test later.
  if ((para.paraFlags & 0x01) != 0) {
    t->m_nFlags |= 0x10;
    KwpTable::mirrorColumns(t);
  }
  selectTable(t);
  return 0;
}

int32_t KwpTableSelection::insertPendingTable(KwpDoc* doc, int32_t mode, int32_t paraMark,
                                              int32_t styleId) {
  // A result of 0 does not prove that a table was inserted: another mode or an absent caret also
  // ends with 0, and the document is left alone.
  if (doc == nullptr) return 2;
  KwpCaret& caret = doc->m_caret;
  if (mode != 0 || caret.mode == kKwpCaretNone) return 0;
  if (caret.caretLine == nullptr) return 2;
  KwpTextPos at;
  // The position is copied out before the caret is changed by the calls below.
  at.set(caret.caretLine, caret.caretOffset);
  caret.clearMark();
  if (caret.mode == kKwpCaretText) caret.setLine(caret.caretLine, caret.caretOffset, kKwpCaretInsert, false, false);
  // The table's id comes from the document's frame-id counter, as the
  // importers' ids do: no two tables share one.
  nextNumber();
  const int32_t id = doc->issueFrameId();
  int32_t flag = paraMark;
  const int32_t r =
      insertTableAtCaret(doc, id, m_nNextRows, m_nNextColumns, m_pending.widthMode, m_pending.heightMode,
                         m_pending.width, m_pending.minHeight, at, &flag, styleId);
  if (r != 0) return r;
  // insertTableAtCaret returns just a status, so the new table is found again by its id.
  KwpFrame* tf = doc->findTableFrameById(id, 0x9FF);
  KwpLine* line = tf != nullptr ? tf->m_pAnchorLine : nullptr;
  // The layout starts at the frame's present anchor line, which is the split-off line when the
  // insertion divided the caret's line.
  if (line != nullptr) KwpLayout::relayoutFrom(doc, line);
  KwpTable* t = tf != nullptr ? tf->table() : nullptr;
  if (t != nullptr && t->firstCell() != nullptr) {
    // Typing goes into the first cell, also while the table's line waits
    // for its layout.
    if (!putCaretInCell(t->firstCell())) caret.setMode(kKwpCaretNone);
    if (tf != nullptr) tf->setViewBit3(true, true);
  }
  doc->setModified(true);
  return 0;
}

// ---- templates ----

namespace {

constexpr int32_t kFieldUnits = 15;

// The UTF-8 text cut at commas into at most `fields` fields of at most 15
// units; the last field takes the rest of the text (cut to 15 units too).
std::vector<std::vector<uint16_t>> splitFields(const char* text, int32_t fields, int32_t bufferUnits) {
  // A null text gives no fields at all. Both callers resize the result to their full count, so
  // missing fields become empty ones.
  std::vector<std::vector<uint16_t>> out;
  if (text == nullptr) return out;
  std::vector<uint16_t> units(static_cast<size_t>(bufferUnits) + 1, 0);
  // At most 4096 bytes are looked at, even when no terminator comes before that.
  const int32_t length = static_cast<int32_t>(strnlen(text, 4096));
  const int32_t n = KrMultiByteToWideChar(65001, text, length, units.data(), bufferUnits);
  std::vector<uint16_t> field;
  for (int32_t i = 0; i < std::max(n, 0); ++i) {
    const uint16_t u = units[static_cast<size_t>(i)];
    // Once the last field is reached commas are ordinary text: "a,b,c" cut into 2 fields gives "a"
    // and "b,c".
    if (u == ',' && static_cast<int32_t>(out.size()) < fields - 1) {
      out.push_back(field);
      field.clear();
      continue;
    }
    if (static_cast<int32_t>(field.size()) < kFieldUnits) field.push_back(u);
  }
  out.push_back(field);
  return out;
}

// Replaces the characters of the cell's first text line with the field.
void writeField(KwpDoc* doc, KwpCell* cell, const std::vector<uint16_t>& field, uint16_t props) {
  // A missing cell or line is passed over, so the callers can hand in the result of a lookup
  // without testing it.
  KwpLine* line = cell != nullptr ? KwpFrame::firstLine(cell->m_pFrame) : nullptr;
  if (line == nullptr) return;
  const int32_t count = line->getCount();
  // The closing paragraph mark is spared: of 6 characters with the mark last, the first 5 are
  // deleted. The field then goes in ahead of the mark.
  const bool mark = count > 0 && line->getAt(count - 1)->code == 10;
  const int32_t keep = mark ? count - 1 : count;
  if (keep > 0) KwpLayout::deleteChars(doc, line, 0, keep, false, false);
  KwpChar c;
  for (size_t k = 0; k < field.size(); ++k) {
    c.set(field[k], props, kKwpCharText, 0);
    KwpLayout::insertChar(doc, line, static_cast<int32_t>(k), c, false);
  }
  // The mark takes the format as well, so a cell left empty still carries it on its one character.
  if (KwpChar* m = line->getAt(line->getCount() - 1)) {
    if (m->code == 10) m->propIndex = props;
  }
  // Sends the line through the layout again, as its old position belongs to the replaced text.
  line->m_nTop = kKwpLineUnplaced;
  KwpLineState::setPending(line, true);
}

uint16_t formatted(KwpDoc* doc, uint16_t base, bool bold, bool italic, int32_t size, int32_t colour) {
  // Works on a copy, since text elsewhere may use the same pool record.
  KwpCharProps p = KwpChar::recordIn(&doc->m_charProps, base);
  p.kind = kKwpCharText;
  p.kindFlags = 0;
  // Bold and italic are set or removed as asked and the other style bits survive. A size of 0 and
  // a colour of -1 leave those values alone, but a size that is still 0 becomes 200.
  p.style = static_cast<uint16_t>((p.style & ~(kKwpStyleBold | kKwpStyleItalic)) |
                                  (bold ? kKwpStyleBold : 0) | (italic ? kKwpStyleItalic : 0));
  if (size > 0) p.size = p.altSize = static_cast<uint16_t>(size);
  if (p.size == 0) p.size = 200;
  if (p.altSize == 0) p.altSize = 200;
  if (colour >= 0) p.textColour = static_cast<uint32_t>(colour);
  const int32_t index = doc->m_charProps.findOrAdd(p);
  // If the pool cannot supply the record, the text falls back on the unchanged format.
  return static_cast<uint16_t>(index >= 0 ? index : base);
}

uint16_t firstCharProps(KwpTable* t) {
  KwpCell* c = t->firstCell();
  KwpLine* l = c != nullptr ? KwpFrame::firstLine(c->m_pFrame) : nullptr;
  return l != nullptr && l->getAt(0) != nullptr ? l->getAt(0)->propIndex : 0;
}

// The counts are minimums: a larger table passes too. Rows beyond the required number are still
// checked, and one short row or one cell without a line refuses the table.
bool hasGrid(KwpTable* t, int32_t rows, int32_t columns) {
  int32_t n = 0;
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    if (r->getCellCount() < columns) return false;
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (KwpFrame::firstLine(c->m_pFrame) == nullptr) return false;
    }
    ++n;
  }
  return n >= rows;
}

}  // namespace

bool KwpTableSelection::fillCalendarTable(const char* text) {
  KwpDoc* doc = document();
  // Needs a table in a single part with at least 7 rows of 7 cells: one for the title, one for the
  // field headings and five for the days.
  KwpTable* t = m_pCurrentTable != nullptr ? m_pCurrentTable->firstPart() : nullptr;
  if (doc == nullptr || t == nullptr || text == nullptr || t->m_pNextPart != nullptr ||
      !hasGrid(t, 7, 7)) {
    return false;
  }
  // Field 0 is the title and 1 to 7 fill the second row. The 128 units equal 8 fields of 15 with
  // one more unit for each comma.
  std::vector<std::vector<uint16_t>> f = splitFields(text, 8, 128);
  f.resize(8);
  const uint16_t base = firstCharProps(t);
  KwpUndoManager& history = doc->m_undo;
  const bool undo = KwpTableUndo::enabled();
  // Grouping lets the merge and the filling be undone together. The earlier setting is kept and
  // put back at the end, and no return lies in between.
  const bool previous = undo ? history.setGrouping(true) : history.grouping();
  // The title row merged into one cell.
  doc->m_caret.editTarget = 3;
  if (selectRows(t->firstCell(), nullptr)) mergeSelectedCells();
  // Fetched again after the merge; the old pointer serves if there is no current table.
  t = m_pCurrentTable != nullptr ? m_pCurrentTable->firstPart() : t;
  // Captured after the merge, which makes its own record, and before the first cell is written.
  if (KwpTableUndo::enabled()) KwpTableUndo::record(doc, kKwpUndoTableTree, KwpUndoTableBand::captureAll(doc, t));
  writeField(doc, t->firstCell(), f[0], formatted(doc, base, true, false, 300, 0xFF));
  KwpRow* second = t->getRowAt(1);
  if (second != nullptr) {
    if (selectRows(second->m_pFirstCell, nullptr)) {
      int32_t colours[8] = {0};
      applyBorderStatus(0x100, 0, 0, colours, 0xA6A7DF);
    }
    int32_t k = 1;
    const uint16_t plain = formatted(doc, base, false, false, 0, -1);
    // Extra cells beyond the seventh keep their content.
    for (KwpCell* c = second->m_pFirstCell; c != nullptr && k <= 7; c = c->m_pNext, ++k)
      writeField(doc, c, f[static_cast<size_t>(k)], plain);
  }
  const uint16_t plain = formatted(doc, base, false, false, 0, -1);
  int32_t day = 1;
  KwpRow* row = second != nullptr ? second->m_pNext : nullptr;
  for (int32_t r = 0; r < 5 && row != nullptr; ++r, row = row->m_pNext) {
    int32_t col = 0;
    for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext, ++col) {
      // The first cell of the first week stays free. With 7 columns the weeks hold 1 to 6, 7 to
      // 13, 14 to 20, 21 to 27 and 28 to 31, and the cells after 31 are left as they are.
      if ((r == 0 && col == 0) || day > 31) continue;
      char number[8];
      std::snprintf(number, sizeof number, "%d", day++);
      std::vector<uint16_t> units;
      for (const char* p = number; *p != 0; ++p) units.push_back(static_cast<uint8_t>(*p));
      writeField(doc, c, units, plain);
    }
  }
  if (undo) history.setGrouping(previous);
  // Text changed all over the table, so every cell is listed before the refit.
  listAllCellsForRefit(t);
  refitCells(false);
  putCaretInCell(t->firstCell());
  KwpTable::redrawOrRepaginate(doc, t);
  return true;
}

bool KwpTableSelection::fillSampleTable(const char* text) {
  KwpDoc* doc = document();
  // Needs a table in a single part with at least 14 rows of 4 cells, as rows 0 to 13 are addressed
  // below.
  KwpTable* t = m_pCurrentTable != nullptr ? m_pCurrentTable->firstPart() : nullptr;
  if (doc == nullptr || t == nullptr || text == nullptr || t->m_pNextPart != nullptr ||
      !hasGrid(t, 14, 4)) {
    return false;
  }
  // The 720 units equal 45 fields of 15 with one more unit for each comma. Resizing then makes
  // every index used below valid, even for a short text.
  std::vector<std::vector<uint16_t>> f = splitFields(text, 45, 720);
  f.resize(45);
  // One record made before the first write covers the whole filling, as no merge takes place here.
  if (KwpTableUndo::enabled()) KwpTableUndo::record(doc, kKwpUndoTableTree, KwpUndoTableBand::captureAll(doc, t));
  const uint16_t base = firstCharProps(t);
  const uint16_t bold = formatted(doc, base, true, false, 0, -1);
  const uint16_t boldItalic = formatted(doc, base, true, true, 0, -1);
  const uint16_t plain = formatted(doc, base, false, false, 0, -1);
  // Gives null for a missing row, which writeField ignores.
  auto cell = [&](int32_t r, int32_t c) {
    KwpRow* row = t->getRowAt(r);
    return row != nullptr ? row->getCellAt(c) : nullptr;
  };
  // Fields 0 to 3 form the heading row; 4 and 10 head the two groups of five rows.
  for (int32_t c = 0; c < 4; ++c) writeField(doc, cell(0, c), f[static_cast<size_t>(c)], bold);
  writeField(doc, cell(1, 1), f[4], boldItalic);
  for (int32_t r = 0; r < 5; ++r) {
    // Fields 5 to 9 label the rows here and again in the second group. The values of this group
    // are fields 12 to 26: its last cell is 12 + 4 * 3 + 2 = 26.
    writeField(doc, cell(2 + r, 0), f[static_cast<size_t>(5 + r)], plain);
    for (int32_t c = 1; c < 4; ++c)
      writeField(doc, cell(2 + r, c), f[static_cast<size_t>(12 + r * 3 + c - 1)], plain);
  }
  writeField(doc, cell(7, 1), f[10], boldItalic);
  // The second group fills rows 8 to 12 and takes its values from fields 27 to 41.
  for (int32_t r = 0; r < 5; ++r) {
    writeField(doc, cell(8 + r, 0), f[static_cast<size_t>(5 + r)], plain);
    for (int32_t c = 1; c < 4; ++c)
      writeField(doc, cell(8 + r, c), f[static_cast<size_t>(27 + r * 3 + c - 1)], plain);
  }
  // The closing row uses field 11 as its label and fields 42 to 44 as its values.
  writeField(doc, cell(13, 0), f[11], bold);
  for (int32_t c = 1; c < 4; ++c) writeField(doc, cell(13, c), f[static_cast<size_t>(42 + c - 1)], bold);
  listAllCellsForRefit(t);
  refitCells(false);
  putCaretInCell(t->firstCell());
  KwpTable::redrawOrRepaginate(doc, t);
  return true;
}

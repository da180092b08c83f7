// Equal row heights and column widths over a block of cells, and the
// spacing of a table's cells. A table broken over pages is joined before
// its rows change and laid out over the pages again after.
#include <algorithm>
#include <climits>
#include <vector>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/undo/KwpTableUndo.h"
#include "kwp/model/tables/KwpTableEditParts_p.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/layout/KwpFieldText.h"
#include "kwp/layout/KwpTextPositions.h"

namespace {

// The largest height the text of the row's lowest cells needs.
int32_t neededMinHeight(KwpDoc* doc, const KwpRow* row) {
  // Only the row's lowest cells count. A taller cell, such as one merged down over several rows,
  // has the room of the other rows too, so its text must not set the height of this one.
  const int32_t least = row->getMinCellHeight();
  int32_t best = 0;
  for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame == nullptr || c->getHeight() != least) continue;
    best = std::max(best, KwpTable::cellContentHeight(doc, c->m_pFrame, true));
  }
  return best;
}

// Cells from the first along the row up to the last (or the row's end):
// their mean width and number.
int32_t averageWidth(const KwpCell* first, const KwpCell* last, int32_t* count) {
  int64_t sum = 0;
  int32_t n = 0;
  for (const KwpCell* c = first; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame != nullptr) {
      // The sum is 64-bit so that a long row of wide cells can't overflow it. Cells without a
      // frame are left out of both the sum and the count.
      sum += c->getWidth();
      ++n;
    }
    // Tested after the cell is added, so the last cell counts. With a null last the walk runs to
    // the row's end.
    if (c == last) break;
  }
  *count = n;
  // The division rounds down: widths of 90, 110 and 101 sum to 301 and give 100. Callers that
  // place edges by this mean have to put the leftover unit somewhere.
  return n > 0 ? static_cast<int32_t>(sum / n) : 0;
}

}  // namespace

// The mode is a set of bits, as applyEqualize reads it: 1 for heights, 2 for widths, 3 for both.
// The result is 1 only when the sizes were set, and 0 when a check, the join, the undo capture or
// applyEqualize turned the call down.
int32_t KwpTableSelection::equalizeCells(int32_t mode) {
  KwpDoc* doc = document();
  if (doc == nullptr || m_pCurrentTable == nullptr) return 0;
  bool go = false;
  if (mode == 2 || mode == 3) {
    const bool widthsPossible = !hasEqualWidths() && isColumnAligned();
    if (mode == 2 && !widthsPossible) return 0;
    go = widthsPossible;
  }
  // For mode 3 one possible direction is enough: the heights are asked about only when the widths
  // have nothing to even out or their columns don't line up.
  if (!go && (mode == 1 || mode == 3)) {
    if (hasEqualHeights() || !spansFullRows()) return 0;
  }
  if (m_nBlock == 0 || m_rings.empty()) return 0;
  KwpTable* first = m_pCurrentTable->firstPart();
  if (first->m_pNextPart != nullptr) {
    // The rows of a broken table are set in one piece.
    if (KwpTable::joinForEdit(this, doc, first, nullptr) == 0) return 0;
    // The join rebuilds the chain, so the first part is looked up anew instead of being kept from
    // before it.
    first = m_pCurrentTable->firstPart();
  }
  KwpUndoTableBand* band = nullptr;
  if (KwpTableUndo::enabled()) {
    // The snapshot has to be taken before a frame changes size. With undo on and no snapshot to be
    // had, the sizes stay as they are, so no sizing goes through that can't be undone.
    band = KwpUndoTableBand::captureAll(doc, first);
    if (band == nullptr) return 0;
  }
  if (applyEqualize(mode) == 0) {
    // Until it is recorded the snapshot belongs to this method. With undo off the pointer is null
    // and the delete does nothing.
    delete band;
    return 0;
  }
  if (band != nullptr) KwpTableUndo::record(doc, kKwpUndoTableSnapshot, band);
  // The cells were queued by addToRefit while their edges were being set. They are refitted first,
  // since text may still change heights; the grid lines and the pages then follow from the final
  // frames.
  refitCells(false, true);
  buildGridLines(true);
  KwpTable::redrawOrRepaginate(doc, m_pCurrentTable->firstPart());
  publishMarks();
  doc->setModified(true);
  return 1;
}

int32_t KwpTableSelection::applyEqualize(int32_t mode) {
  if (m_nBlock == 0 || m_rings.empty()) return 0;
  const int32_t shape = getShape();
  if (shape < 3 || shape > 6) return 0;
  // The first cells of the first and last ring give the rows at which the range of heights begins
  // and ends.
  KwpCell* a = KwpCellOfNode(m_rings.front()->firstNode());
  KwpCell* b = KwpCellOfNode(m_rings.back()->firstNode());
  if (a == nullptr || b == nullptr) return 0;
  if ((mode & 1) != 0) {
    KwpRow* firstRow = a->m_pRow;
    KwpRow* lastRow = b->m_pRow;
    if (firstRow == lastRow) return 0;
    // The range takes in the rows the last row's first cell covers.
    KwpCell* lead = lastRow->m_pFirstCell;
    // If the next row doesn't start where the last row's first cell ends, that cell reaches
    // further down. With a cell from 0 to 300 and rows starting at 0, 100, 200 and 300, the range
    // is extended to the row at 200. Without this the range would close inside the cell.
    if (lead != nullptr && lastRow->m_pNext != nullptr && lastRow->m_pNext->m_pFirstCell != nullptr &&
        lastRow->m_pNext->m_pFirstCell->getTop() != lead->getBottom()) {
      KwpRow* r = lastRow->m_pNext;
      while (r != nullptr && (r->m_pFirstCell == nullptr || r->m_pFirstCell->getTop() != lead->getBottom())) {
        lastRow = r;
        r = r->m_pNext;
      }
    }
    // The heights go first and the widths after, both on the same rings. The final true also
    // stores the new height as the specified height of the cells that are resized.
    setRowHeights(firstRow, lastRow, equalRowHeight(firstRow, lastRow), true);
  }
  if ((mode & 2) != 0) equalizeWidths();
  return 1;
}

int32_t KwpTableSelection::equalRowHeight(KwpRow* first, KwpRow* last) {
  KwpDoc* doc = document();
  int64_t sum = 0;
  int32_t rows = 0;
  int32_t needed = 0;
  for (KwpRow* r = first; r != nullptr; r = nextRow(r)) {
    // A row counts with its lowest cell, so a merged cell doesn't raise the mean.
    sum += r->getMinCellHeight();
    ++rows;
    needed = std::max(needed, neededMinHeight(doc, r));
    if (r == last) break;
  }
  const int32_t mean = rows > 0 ? static_cast<int32_t>(sum / rows) : 0;
  // The mean gives way to the text. Rows of 200, 300 and 400 have a mean of 300, but if one of
  // them needs 350, all three become 350 and the block grows by 150.
  return std::max(mean, needed);
}

void KwpTableSelection::setRowHeights(KwpRow* first, KwpRow* last, int32_t height,
                                      bool setSpecified) {
  // All checks come before the first frame is touched: a bad argument, a row without cells or
  // table frame, or a range that doesn't end at the last row leaves the table unchanged.
  if (first == nullptr || last == nullptr || height <= 0) return;
  // The range in the order of the chain, cut into the runs of each part.
  std::vector<std::vector<KwpRow*>> runs;
  int32_t guard = 0;
  for (KwpRow* r = first; r != nullptr && guard < (1 << 20); r = nextRow(r), ++guard) {
    if (r->m_pFirstCell == nullptr || r->m_pTable == nullptr || r->m_pTable->m_pFrame == nullptr) return;
    // Each part has its own frame and its own coordinates, so a new run starts where the row's
    // table changes. Each run is then laid out from its own top.
    if (runs.empty() || runs.back().front()->m_pTable != r->m_pTable) runs.emplace_back();
    runs.back().push_back(r);
    if (r == last) break;
  }
  if (runs.empty() || runs.back().back() != last) return;
  for (const std::vector<KwpRow*>& rows : runs) {
    KwpTable* part = rows.front()->m_pTable;
    KwpFrame* frame = part->m_pFrame;
    const bool holdsLast = rows.back() == last;
    // The old row lines: each row's top, then the closing line: the top of
    // the row after the range, the bottom of the last row's first cell, or,
    // where the range goes on in the next part, this part's bottom.
    std::vector<int32_t> old;
    for (KwpRow* r : rows) old.push_back(r->m_pFirstCell->getTop());
    KwpRow* after = holdsLast ? last->m_pNext : nullptr;
    const int32_t oldClose = !holdsLast ? frame->m_rect.bottom
                             : after != nullptr && after->m_pFirstCell != nullptr
                                 ? after->m_pFirstCell->getTop()
                                 : last->m_pFirstCell->getBottom();
    // With the closing line added there is one more line than rows, so the bottom edges of the
    // run's last row can be looked up like all the others.
    old.push_back(oldClose);
    const int32_t y0 = old.front();
    auto newLine = [&](int32_t y, int32_t* out) {
      for (size_t i = 0; i < old.size(); ++i) {
        if (old[i] == y) {
          *out = y0 + static_cast<int32_t>(i) * height;
          return true;
        }
      }
      return false;
    };
    for (KwpRow* r : rows) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr) continue;
        KrRect rc = c->m_pFrame->m_rect;
        int32_t y = 0;
        if (newLine(rc.top, &y)) rc.top = y;
        // A cell that reaches below the range has its bottom on none of these lines. It keeps that
        // bottom and isn't queued for refitting here.
        if (newLine(rc.bottom, &y)) {
          rc.bottom = y;
          if (setSpecified) c->m_nSpecHeight = height;
          addToRefit(c);
        }
        c->m_pFrame->m_rect = rc;
      }
    }
    const int32_t newClose = y0 + static_cast<int32_t>(rows.size()) * height;
    const int32_t dy = newClose - oldClose;
    // Rows below the range in the same part keep their heights and move by the change: in the
    // example above the closing line goes from 1400 to 1600, so they move down 200. With no row
    // after, the part simply ends at the new closing line.
    if (after != nullptr) {
      if (dy != 0) KwpTable::moveCells(frame->storedPage(), after, 0, dy);
      frame->m_rect.bottom += dy;
    } else {
      frame->m_rect.bottom = newClose;
    }
  }
}

void KwpTableSelection::equalizeWidths() {
  if (m_nBlock == 0 || m_rings.empty()) return;
  // Without row spans each ring is evened out by itself, with its own mean, so the rings need not
  // share column lines.
  if (m_nRowSpans == 0) {
    for (KwpObjRing* ring : m_rings) {
      KwpObjNode* firstNode = ring->firstNode();
      KwpObjNode* lastNode = ring->lastNode();
      KwpCell* c0 = KwpCellOfNode(firstNode);
      if (c0 == nullptr) continue;
      int32_t count = 0;
      const int32_t w = averageWidth(c0, KwpCellOfNode(lastNode), &count);
      int32_t x = c0->getLeft();
      for (KwpObjNode* n = firstNode; n != nullptr; n = ring->nextNode(n)) {
        KwpCell* c = KwpCellOfNode(n);
        if (c == nullptr || c->m_pFrame == nullptr) continue;
        addToRefit(c);
        c->m_pFrame->m_rect.left = x;
        x += w;
        // The last cell keeps its right edge, so the block's outer edge doesn't move and the
        // rounding goes into that cell. Widths of 90, 110 and 101 from 0 become 0 to 100, 100 to
        // 200 and 200 to 301.
        if (n != lastNode) c->m_pFrame->m_rect.right = x;
      }
    }
    return;
  }
  if (m_rings.size() < 2) return;
  // The first ring defines the columns.
  KwpObjRing* ring = m_rings.front();
  KwpCell* c0 = KwpCellOfNode(ring->firstNode());
  if (c0 == nullptr) return;
  int32_t count = 0;
  const int32_t w = averageWidth(c0, KwpCellOfNode(ring->lastNode()), &count);
  std::vector<int32_t> lines;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    // The lines are the old left edges and aren't changed below, so the order in which cells are
    // visited doesn't matter.
    if (KwpCell* c = KwpCellOfNode(n)) lines.push_back(c->getLeft());
  }
  if (lines.empty()) return;
  const int32_t x0 = lines.front();
  int32_t outerRight = INT32_MIN;
  for (KwpObjRing* r : m_rings) {
    for (KwpObjNode* n = r->firstNode(); n != nullptr; n = r->nextNode(n)) {
      // Found over all rings before an edge moves, because the loop below compares old right edges
      // with it.
      if (KwpCell* c = KwpCellOfNode(n)) outerRight = std::max(outerRight, c->getRight());
    }
  }
  // Old left edges 0, 120 and 200 with a mean of 100 map to 0, 100 and 200. An edge that matches
  // no line of the first ring is left where it is.
  auto moved = [&](int32_t x, int32_t* out) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == x) {
        *out = x0 + static_cast<int32_t>(i) * w;
        return true;
      }
    }
    return false;
  };
  for (KwpObjRing* r : m_rings) {
    for (KwpObjNode* n = r->firstNode(); n != nullptr; n = r->nextNode(n)) {
      KwpCell* c = KwpCellOfNode(n);
      if (c == nullptr || c->m_pFrame == nullptr) continue;
      addToRefit(c);
      KrRect& rc = c->m_pFrame->m_rect;
      int32_t x = 0;
      if (moved(rc.left, &x)) rc.left = x;
      // A cell's right edge is the left line of the next column, so the same map serves both and a
      // cell over several columns stays in step. The block's outer edge is exempt and keeps its
      // place.
      if (rc.right != outerRight && moved(rc.right, &x)) rc.right = x;
    }
  }
}

bool KwpTableSelection::hasEqualHeights() {
  if (m_nBlock == 0) return false;
  // This is more than a query: it clears m_nRowSpans, by which equalizeWidths picks its branch.
  // Moving or adding a call can change how widths are set.
  m_nRowSpans = 0;
  if (m_rings.size() < 2) return false;
  const KwpCell* ref = KwpCellOfNode(m_rings.front()->firstNode());
  if (ref == nullptr) return false;
  const int32_t h = ref->getHeight();
  for (KwpObjRing* r : m_rings) {
    for (KwpObjNode* n = r->firstNode(); n != nullptr; n = r->nextNode(n)) {
      const KwpCell* c = KwpCellOfNode(n);
      if (c != nullptr && c->getHeight() != h) return false;
    }
  }
  return true;
}

bool KwpTableSelection::hasEqualWidths() const {
  if (m_nBlock == 0 || m_rings.size() < 2) return false;
  bool wide = false;
  for (KwpObjRing* r : m_rings) wide = wide || r->getCount() > 1;
  // False here means there is nothing to compare: with a single cell in each ring, no widths can
  // be evened out.
  if (!wide) return false;
  const KwpCell* ref = KwpCellOfNode(m_rings.front()->firstNode());
  if (ref == nullptr) return false;
  const int32_t w = ref->getWidth();
  for (KwpObjRing* r : m_rings) {
    KwpObjNode* n = r->firstNode();
    for (n = n != nullptr ? r->nextNode(n) : nullptr; n != nullptr; n = r->nextNode(n)) {
      const KwpCell* c = KwpCellOfNode(n);
      if (c != nullptr && c->getWidth() != w) return false;
    }
  }
  return true;
}

bool KwpTableSelection::setCellSpacing(int32_t spacing) {
  KwpDoc* doc = document();
  if (doc == nullptr || m_pCurrentTable == nullptr || spacing < 0) return false;
  KwpTable* t = m_pCurrentTable->firstPart();
  if (t->m_pNextPart != nullptr) {
    if (KwpTable::joinForEdit(this, doc, t, nullptr) == 0) return false;
    t = m_pCurrentTable->firstPart();
  }
  if (t->m_pFrame == nullptr) return false;
  buildGridLines(true);
  // These are copies, because the members are rebuilt at the end while the old lines are still
  // needed to look up each cell's edges.
  const std::vector<int32_t> rowsOld = m_rowLines;
  const std::vector<int32_t> colsOld = m_columnLines;
  // respace writes element 0 without a test, so neither list may be empty.
  if (rowsOld.empty() || colsOld.empty()) return false;
  auto respace = [spacing](const std::vector<int32_t>& old) {
    std::vector<int32_t> v(old.size());
    v[0] = spacing;
    for (size_t i = 0; i + 1 < old.size(); ++i) v[i + 1] = v[i] + (old[i + 1] - old[i]) + spacing;
    return v;
  };
  const std::vector<int32_t> rowsNew = respace(rowsOld);
  const std::vector<int32_t> colsNew = respace(colsOld);
  auto map = [](const std::vector<int32_t>& old, const std::vector<int32_t>& now, int32_t v,
                int32_t* out) {
    // The binary search needs the lines in ascending order. A value that lies on no line is
    // reported as not found, and the caller keeps the edge it had.
    auto it = std::lower_bound(old.begin(), old.end(), v);
    if (it == old.end() || *it != v) return false;
    *out = now[static_cast<size_t>(it - old.begin())];
    return true;
  };
  const KrRect frame = t->m_pFrame->m_rect;
  for (KwpRow* row = t->m_pFirstRow; row != nullptr; row = row->m_pNext) {
    for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr) continue;
      KrRect& rc = c->m_pFrame->m_rect;
      const int32_t w = rc.right - rc.left, h = rc.bottom - rc.top;
      int32_t v = 0;
      int32_t left = rc.left - frame.left, top = rc.top - frame.top;
      if (map(colsOld, colsNew, left, &v)) left = v;
      if (map(rowsOld, rowsNew, top, &v)) top = v;
      // A cell over several rows or columns also takes the gaps it spans.
      int32_t right = left + w, bottom = top + h;
      // The new line lies after the gap, so the gap is taken off again. In the example a cell over
      // both columns, 0 to 250, gets 20 to 290: its width grows from 250 to 270 by the gap between
      // them.
      if (map(colsOld, colsNew, rc.right - frame.left, &v)) right = v - spacing;
      if (map(rowsOld, rowsNew, rc.bottom - frame.top, &v)) bottom = v - spacing;
      rc.left = frame.left + left;
      rc.top = frame.top + top;
      rc.right = frame.left + std::max(right, left);
      rc.bottom = frame.top + std::max(bottom, top);
    }
  }
  // The last new line already holds the closing gap, so it is the frame's new extent as it stands.
  t->m_pFrame->m_rect.right = frame.left + colsNew.back();
  t->m_pFrame->m_rect.bottom = frame.top + rowsNew.back();
  t->m_nCellSpacing = spacing;
  // The stored row and column lines still describe the old spacing until they are rebuilt.
  buildGridLines(true);
  return true;
}

// ---- column widths from the content ----

namespace {

// The frame of an object cell that flows with the text, or null.
const KwpFrame* inlineObjectOf(KwpDoc* doc, const KwpChar* c) {
  // For an object the character's code is the id of its frame, which is how the frame is found.
  if (doc == nullptr || c == nullptr || c->getKind() != kKwpCharObject) return nullptr;
  const KwpFrame* f = doc->findFrameById(c->code);
  return f != nullptr && f->isInline() ? f : nullptr;
}

}  // namespace

// Works in two steps: the widest laid-out line, and only if that exceeds the limit, the widest
// piece that can't be wrapped. A negative limit asks for the first step alone. A cell without text
// gives 0, insets left out.
int32_t KwpCell::contentWidth(int32_t limit) const {
  KwpLinkedText* text = m_pFrame != nullptr ? m_pFrame->linkedText() : nullptr;
  if (text == nullptr || text->first() == nullptr) return 0;
  KwpDoc* doc = m_pFrame->getDoc();
  if (doc == nullptr) doc = KwpDoc::current();
  const int32_t inset2 = 2 * m_pFrame->m_textInsets[0];
  int32_t widest = 0;
  int32_t budget = 1 << 16;
  for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
    const int32_t n = l->getCount();
    if (n == 0 || l->m_cellX.count() == 0) continue;
    // The end of the last character is the entry at index n, if there is one. Five characters with
    // six positions use index 5; with only five positions the index is held at 4.
    const int32_t last = std::min<int32_t>(n, static_cast<int32_t>(l->m_cellX.count()) - 1);
    int64_t extent = int64_t{l->m_cellX.at(static_cast<uint32_t>(last))} - l->m_cellX.at(0);
    if (doc != nullptr) {
      const KwpParaProps& p = doc->m_paraProps.getAt(l->m_nParaIndex);
      extent += int64_t{p.leftIndent} + p.rightIndent;
    }
    if (extent > 99999) extent = 60;
    widest = std::max<int32_t>(widest, static_cast<int32_t>(std::max<int64_t>(extent, 0)));
  }
  if (limit < 0 || widest + inset2 <= limit) return widest + inset2;
  // The widest run that cannot be broken.
  int32_t longest = 0;
  budget = 1 << 16;
  for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
    int32_t run = 0;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (const KwpFrame* f = inlineObjectOf(doc, c)) {
        if (f->m_nType == kKwpFrameRect || f->m_nType == kKwpFrameTable) {
          // A frame of these types can't be broken and stands by itself: the run before it ends,
          // its own width competes as a piece, and a new run starts after it.
          longest = std::max(longest, run);
          longest = std::max(longest, f->m_rect.right - f->m_rect.left);
          run = 0;
          continue;
        }
      }
      if (!KwpLayout::isTextCell(c)) continue;
      if (c->code == 11 || c->code == 12) {
        if (c->code == 12) run = std::max(run, 60);
        longest = std::max(longest, run);
        run = 0;
        continue;
      }
      const KwpCharProps& p = KwpChar::recordIn(&doc->m_charProps, c->propIndex);
      run += KwpLayout::measureCharIfAny(doc, &p, c->code, l->cells(), i, 0);
      // The space was measured into the run just before, so its width counts with the word it
      // follows.
      if (c->code == 32) {
        longest = std::max(longest, run);
        run = 0;
      }
    }
    // The end of a line ends the run as well; widths aren't carried from one line to the next.
    longest = std::max(longest, run);
  }
  return longest + inset2 >= limit - inset2 ? longest + inset2 : longest;
}

// Mode 0 moves the edge and refits at once. Mode 1 takes the larger of the asked width and the
// content, mode 2 the content alone, and other modes the asked width; these leave the refitting to
// the caller. The result is the width used, or 0 if the cell has no frame or table or already has
// that width.
int32_t KwpTableSelection::setCellWidth(KwpCell* cell, int32_t width, int32_t mode) {
  if (cell == nullptr || cell->m_pFrame == nullptr || cell->getWidth() == width) return 0;
  // moveColumnEdge is handed only a distance, so the edge and the table are put in the selection's
  // fields before it is called.
  m_drag.start = cell->getRight();
  m_pCurrentTable = cell->getTable();
  if (m_pCurrentTable == nullptr) return 0;
  if (mode == 0) {
    moveColumnEdge(width - cell->getWidth());
    refitCells(true, true);
    return width;
  }
  // The widest content of the cells that end on this column's line.
  const int32_t line = cell->getRight();
  int32_t content = 0;
  for (KwpTable* part = m_pCurrentTable->firstPart(); part != nullptr; part = part->m_pNextPart) {
    for (KwpRow* row = part->m_pFirstRow; row != nullptr; row = row->m_pNext) {
      for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr || c->getRight() != line) continue;
        // Mode 1 passes the width as a limit, so text that can wrap within it asks for no more.
        // The other modes pass -1 and get the widest line as laid out.
        int32_t w = c->contentWidth(mode == 1 ? width : -1);
        // A cell that starts further left has the columns before this one as well. With left edges
        // at 100 and 300 and a content of 450, this column has to provide only 250.
        if (c->getLeft() < cell->getLeft()) w -= cell->getLeft() - c->getLeft();
        content = std::max(content, w);
        break;
      }
    }
  }
  const int32_t used = mode == 2 ? content : mode == 1 ? std::max(width, content) : width;
  if (used != cell->getWidth()) moveColumnEdge(used - cell->getWidth());
  return used;
}

void KwpTableSelection::widenCellToFit(KwpCell* cell, int32_t width) {
  if (cell == nullptr || cell->m_pFrame == nullptr || cell->getWidth() == width) return;
  // The asked width is a least one: content that can't wrap within it raises it before the edges
  // move.
  width = std::max(width, cell->contentWidth(width));
  m_drag.start = cell->getRight();
  m_pCurrentTable = cell->getTable();
  if (m_pCurrentTable == nullptr) return;
  shiftColumnEdges(width - cell->getWidth());
  refitCells(true, true);
}

void KwpTableSelection::fitObjectInCell(KwpCell* cell, const KrRect& object) {
  if (cell == nullptr || cell->m_pFrame == nullptr) return;
  const int32_t insets = cell->m_pFrame->m_textInsets[0] + cell->m_pFrame->m_textInsets[2];
  const int32_t objectWidth = object.right - object.left;
  // Insets take room from the object. A cell 500 wide with insets of 50 on both sides leaves 400,
  // so an object of 450 asks for 550. An object that fits changes nothing.
  if (cell->getWidth() - insets < objectWidth) widenCellToFit(cell, objectWidth + insets);
}


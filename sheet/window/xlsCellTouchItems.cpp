/*
 * Turns presses, drags and releases on the painted sheet into selections, fills and row heights. A
 * press records an anchor or source and the touch's offset, and sets active_; move and end do
 * nothing unless it is set. Hit tests, and most presses, go through ScreenFrame, which rebuilds
 * the overlay whose rectangles are then compared with the point. Selection drags share dragTo,
 * which recomputes the dragged range from the fixed cell each time, while a fill drag always
 * starts again from its saved source range.
 */
#include "sheet/window/xlsCellTouchItems.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsSelectionOverlay.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"

namespace {

using O = xlsSelectionOverlay;

// A range over the whole sheet counts as neither rows nor columns, so it gets the plain cell menu.
bool WholeRows(const xlsRange& r) { return r.coversWholeRows() && !r.coversWholeColumns(); }
bool WholeColumns(const xlsRange& r) { return r.coversWholeColumns() && !r.coversWholeRows(); }

// The frame whose screen the items touch, with its overlay made again.
xlsFrame* ScreenFrame() {
  // Callers use the current sheet and the selection without testing them again, because a null in
  // either already gives a null frame here.
  xlsFrame* frame = GetSheetFrame();
  if (frame == nullptr || frame->getCurrentSheet() == nullptr || frame->getSelection() == nullptr) return nullptr;
  return frame->rebuildOverlay().laidOut ? frame : nullptr;
}

}  // namespace

const char* xlsTouchMenuName(const xlsSelection* selection) {
  const int32_t n = selection != nullptr ? selection->getRangeCount() : 0;
  // An empty selection starts with both false and ends at "CellMouserItems"; so does a mix of
  // whole rows and whole columns, as each kind clears the other's flag.
  bool rows = n > 0, cols = n > 0;
  for (int32_t i = 0; i < n; ++i) {
    const xlsRange r = xlsRangeHeldToGrid(*selection->getRangeAt(i));
    rows = rows && WholeRows(r);
    cols = cols && WholeColumns(r);
  }
  return rows ? "WholeRowCellMouserItems" : cols ? "WholeColCellMouserItems" : "CellMouserItems";
}

// ---- Cells.

bool xlsCellItem::cellAt(int32_t x, int32_t y, int32_t* row, int32_t* col, bool orNext) const {
  xlsFrame* frame = GetSheetFrame();
  if (frame == nullptr) return false;
  // The overlay is read as last built, not rebuilt, so callers go through ScreenFrame first.
  const O& o = frame->getOverlay();
  const xlsPainter* painter = frame->screenPainter();
  const rclist* rows = painter->layoutOf(true);
  const rclist* cols = painter->layoutOf(false);
  if (!o.laidOut || rows == nullptr || cols == nullptr) return false;
  // The bands are half-open: the pixel at rowHeadingRight already belongs to the cells. A right
  // edge of 0 or less means there is no band.
  const bool rowBand = o.rowHeadingRight > 0 && x >= o.rowHeadingLeft && x < o.rowHeadingRight;
  const bool colBand = o.columnHeadingBottom > 0 && y >= o.columnHeadingTop && y < o.columnHeadingBottom;
  xlsCellPosition cell;
  if (rowBand) {
    *col = -1;
  } else if (cols->indexAtPixel(x, &cell, orNext)) {
    *col = cell.col;
  } else {
    return false;
  }
  if (colBand) {
    *row = -1;
  } else if (rows->indexAtPixel(y, &cell, orNext)) {
    *row = cell.row;
  } else {
    // *col has already been written here, so the outputs count only when the result is true.
    return false;
  }
  return true;
}

namespace {
// Shared by all cell items, and by the handle items that inherit dragTo; each pointer is tested
// for null before its call.
xlsCellItem::DataRangeSender g_sendDataRange = nullptr;
xlsCellItem::DataRangeEnd g_endDataRange = nullptr;
}  // namespace

void xlsCellItem::setDataRangeSenders(DataRangeSender send, DataRangeEnd end) {
  g_sendDataRange = send;
  g_endDataRange = end;
}

bool xlsCellItem::hitTest(int32_t x, int32_t y) {
  // Runs before any test of the point, so the host is told even when the hit test then fails.
  if (g_endDataRange != nullptr) g_endDataRange();
  if (ScreenFrame() == nullptr) return false;
  int32_t row = 0, col = 0;
  // The corner where both heading bands meet gives -1 for both and is not a hit.
  return cellAt(x, y, &row, &col, false) && !(row < 0 && col < 0);
}

// Returns true even when nothing was selected; active_ then stays false, and the move and end that
// follow return false.
bool xlsCellItem::press(int32_t x, int32_t y) {
  active_ = false;
  xlsFrame* frame = ScreenFrame();
  if (frame == nullptr) return true;
  xlsSheet* sheet = frame->getCurrentSheet();
  xlsSelection* selection = frame->getSelection();
  int32_t row = 0, col = 0;
  if (!cellAt(x, y, &row, &col, false) || (row < 0 && col < 0)) return true;
  // Comes after the point test, so a press that hits no cell or heading leaves a running edit
  // alone.
  if (frame->isCellEditing()) frame->leaveEditing(true);
  // A column of -1 means the point lay in the row heading band. Pressing the heading of row 4
  // gives (4, -1), the range (4, 0) to (4, last column) and the start cell (4, 0).
  rows_ = col < 0;
  cols_ = row < 0;
  // Whole rows do not follow the columns, whole columns not the rows.
  setFlagA(rows_ ? 0 : 1);
  setFlagB(cols_ ? 0 : 1);
  mode_ = 1;
  offsetX_ = offsetY_ = 0;
  xlsRange range = rows_ ? xlsRange(row, 0, row, xlsLastColumn())
                   : cols_ ? xlsRange(0, col, xlsLastRow(), col)
                           : xlsRange(row, col, row, col);
  // The cell the range starts from (the first of a row or column).
  xlsCellPosition cell{cols_ ? 0 : row, rows_ ? 0 : col};
  if (!rows_ && !cols_) {
    // A press anywhere in a merged range takes all of it, with its top left cell as the start.
    if (const xlsRange* merged = sheet->getMergedRange(row, col)) {
      range = *merged;
      cell = xlsCellPosition{merged->row1, merged->col1};
    }
  }
  // The two modifiers cancel each other: with both bits set (24) neither branch below applies, and
  // the press replaces the selection like a plain one.
  const bool extend = (modifier_ & kExtend) != 0, add = (modifier_ & kAdd) != 0;
  if (extend && !add && selection->getRangeCount() > 0) {
    // From the active cell to the range, as one range.
    const xlsCellPosition a = selection->getActiveCell();
    // The active cell becomes the anchor, so a drag after the press extends from it too. With (5,
    // 5) active, a press on (2, 7) selects rows 2-5 and columns 5-7, and (5, 5) stays active.
    fixed_ = a;
    const xlsRange to(std::min(a.row, range.row1), std::min(a.col, range.col1), std::max(a.row, range.row2),
                      std::max(a.col, range.col2));
    selection->select(to.row1, to.col1, to.row2, to.col2, a.row, a.col);
  } else if (add && !extend && selection->getRangeCount() > 0) {
    fixed_ = cell;
    // dragTo changes only the last range, so the drag that follows is meant for this one.
    selection->addRange(range.row1, range.col1, range.row2, range.col2, cell.row, cell.col);
  } else {
    fixed_ = cell;
    selection->clearObjects();  // a tap on the cells lets the drawing objects go
    selection->select(range.row1, range.col1, range.row2, range.col2, cell.row, cell.col);
  }
  active_ = true;
  frame->publishSelection();
  return true;
}

void xlsCellItem::dragTo(int32_t x, int32_t y) {
  xlsFrame* frame = ScreenFrame();
  if (frame == nullptr) return;
  xlsSelection* selection = frame->getSelection();
  if (selection->getRangeCount() == 0) return;
  int32_t row = 0, col = 0;
  if (!cellAt(x - offsetX_, y - offsetY_, &row, &col, true)) return;
  // A row (column) press follows rows (columns) only.
  if (rows_) col = -1;
  // A -1 makes the axis fall back to the anchor below, before it is widened to the full sheet.
  if (cols_) row = -1;
  const int32_t last = selection->getRangeCount() - 1;
  const xlsCellPosition active = selection->getActiveCell();
  // Taking the smaller and larger of anchor and point lets the drag cross the anchor. From (5, 2)
  // to (3, 4) the range is rows 3-5, columns 2-4. A point in a heading band counts as the anchor's
  // own row or column.
  int32_t r1 = std::min(fixed_.row, row < 0 ? fixed_.row : row), r2 = std::max(fixed_.row, row < 0 ? fixed_.row : row);
  int32_t c1 = std::min(fixed_.col, col < 0 ? fixed_.col : col), c2 = std::max(fixed_.col, col < 0 ? fixed_.col : col);
  if (rows_) c1 = 0, c2 = xlsLastColumn();
  if (cols_) r1 = 0, r2 = xlsLastRow();
  // The last range is the one being dragged; the others stay.
  std::vector<xlsRange> keep;
  for (int32_t i = 0; i < last; ++i) keep.push_back(*selection->getRangeAt(i));
  // The kept ranges go back first and the dragged one after them, so that it is again the last
  // range at the next call.
  selection->clear();
  for (const xlsRange& r : keep) selection->addRangeFrom(r);
  // The active cell stays while the new range still holds it; otherwise the anchor takes its
  // place.
  const bool activeInside = active.row >= r1 && active.row <= r2 && active.col >= c1 && active.col <= c2;
  selection->addRange(r1, c1, r2, c2, activeInside ? active.row : fixed_.row, activeInside ? active.col : fixed_.col);
  frame->publishSelection();
  if (g_sendDataRange != nullptr) {
    // From the cell that stays to the corner that followed the point.
    const int32_t range[4] = {fixed_.row, fixed_.col, fixed_.row == r1 ? r2 : r1, fixed_.col == c1 ? c2 : c1};
    g_sendDataRange(range);
  }
}

bool xlsCellItem::move(int32_t x, int32_t y) {
  if (!active_) return false;
  dragTo(x, y);
  return true;
}

bool xlsCellItem::end(int32_t x, int32_t y) {
  if (!active_) return false;
  // The release point counts as a last move, so the selection ends where the touch was lifted.
  dragTo(x, y);
  active_ = false;
  if (xlsFrame* frame = GetSheetFrame()) {
    frame->redraw(false);
    frame->publishSelection();
  }
  return true;
}

// ---- Corner handles.

bool xlsHandleItem::hitTest(int32_t x, int32_t y) {
  xlsFrame* frame = ScreenFrame();
  // xlsFillItem asks for fill mode and this item refuses it, so the two do not compete for the end
  // handle.
  if (frame == nullptr || frame->isFillMode()) return false;
  const O& o = frame->getOverlay();
  return (o.hasEndHandle && O::contains(o.endHandle, x, y)) || (o.hasStartHandle && O::contains(o.startHandle, x, y));
}

// Only the anchor and offset are set here; the selection changes in the move and end inherited
// from xlsCellItem.
bool xlsHandleItem::press(int32_t x, int32_t y) {
  active_ = false;
  xlsFrame* frame = ScreenFrame();
  if (frame == nullptr) return true;
  const O& o = frame->getOverlay();
  xlsSelection* selection = frame->getSelection();
  // With several ranges the press is taken but starts no drag, since active_ stays false.
  if (selection->getRangeCount() != 1) return true;
  const xlsRange r = o.selectionUnion;
  rows_ = cols_ = false;
  // The touch keeps its distance from the corner it took, so the corner
  // does not jump under the finger.
  if (o.hasEndHandle && O::contains(o.endHandle, x, y)) {
    mode_ = 1;
    // The corner opposite the handle is held. For rows 2-6 and columns 1-3, the end handle holds
    // (2, 1) and the start handle (6, 3).
    fixed_ = xlsCellPosition{r.row1, r.col1};
    // dragTo subtracts the offset, which maps the press to the pixel just before the right edge:
    // with right at 200 and a press at 205, the offset is 6 and the point used is 199.
    offsetX_ = x - o.selection.right + 1;
    offsetY_ = y - o.selection.bottom + 1;
    // In a mirrored layout the end corner lies on the left, so the offset is measured from there.
    if (frame->screenPainter()->layoutOf(false)->isMirrored()) offsetX_ = x - o.selection.left;
  } else {
    mode_ = 0;
    fixed_ = xlsCellPosition{r.row2, r.col2};
    offsetX_ = x - o.selection.left;
    offsetY_ = y - o.selection.top;
    if (frame->screenPainter()->layoutOf(false)->isMirrored()) offsetX_ = x - o.selection.right + 1;
  }
  if (frame->isCellEditing()) frame->leaveEditing(true);
  active_ = true;
  return true;
}

// ---- The fill handle.

bool xlsFillItem::hitTest(int32_t x, int32_t y) {
  xlsFrame* frame = ScreenFrame();
  if (frame == nullptr || !frame->isFillMode() || frame->isCellEditing()) return false;
  const O& o = frame->getOverlay();
  // A fill has a single source rectangle, so several ranges rule it out.
  if (frame->getSelection()->getRangeCount() != 1 || !o.hasSelection) return false;
  return (o.hasEndHandle && O::contains(o.endHandle, x, y)) || O::contains(o.selection, x, y);
}

bool xlsFillItem::press(int32_t x, int32_t y) {
  active_ = false;
  xlsFrame* frame = ScreenFrame();
  if (frame == nullptr || frame->getSelection()->getRangeCount() != 1) return true;
  const O& o = frame->getOverlay();
  // move overwrites the selection, so this copy is the only record of the source until the
  // release.
  source_ = xlsRangeHeldToGrid(*frame->getSelection()->getRangeAt(0));
  setFlags(1);
  offsetX_ = offsetY_ = 0;
  if (o.hasEndHandle && O::contains(o.endHandle, x, y)) {
    // Taken on the handle, the touch is mapped to the last pixel inside the selection; taken
    // inside the selection, it is used as it is.
    offsetX_ = x - o.selection.right + 1;
    offsetY_ = y - o.selection.bottom + 1;
  }
  active_ = true;
  return true;
}

xlsRange xlsFillItem::targetOf(const xlsRange& s, int32_t row, int32_t col) {
  if (row >= s.row1 && row <= s.row2 && col >= s.col1 && col <= s.col2) return s;
  // Distances count from the nearest edge of the source, in 64 bits so the subtraction cannot
  // overflow. For a source of rows 2-4 in column 1, the cell (7, 3) is 3 rows and 2 columns away
  // and gives rows 2-7 in column 1; (6, 3) is 2 away on both and leaves the source unchanged.
  const int64_t dRow = row < s.row1 ? int64_t{s.row1} - row : row > s.row2 ? int64_t{row} - s.row2 : 0;
  const int64_t dCol = col < s.col1 ? int64_t{s.col1} - col : col > s.col2 ? int64_t{col} - s.col2 : 0;
  if (dRow == dCol) return s;  // no axis wins
  if (dRow > dCol) return xlsRange(std::min(s.row1, row), s.col1, std::max(s.row2, row), s.col2);
  return xlsRange(s.row1, std::min(s.col1, col), s.row2, std::max(s.col2, col));
}

bool xlsFillItem::move(int32_t x, int32_t y) {
  xlsFrame* frame = GetSheetFrame();
  if (!active_ || frame == nullptr) return false;
  xlsCellPosition cell;
  const xlsPainter* painter = frame->screenPainter();
  if (!painter->cellAtPixel(x - offsetX_, y - offsetY_, &cell, true, true)) return true;
  // Worked out from source_ and not from the current selection, so dragging back narrows the range
  // again, down to the source.
  const xlsRange t = targetOf(source_, cell.row, cell.col);
  const xlsCellPosition a = frame->getSelection()->getActiveCell();
  frame->getSelection()->select(t.row1, t.col1, t.row2, t.col2, a.row, a.col);
  frame->publishSelection();
  return true;
}

bool xlsFillItem::end(int32_t x, int32_t y) {
  xlsFrame* frame = GetSheetFrame();
  if (!active_ || frame == nullptr) return false;
  // Has to run while active_ is still true, as move returns early otherwise.
  move(x, y);
  active_ = false;
  const xlsRange t = xlsRangeHeldToGrid(*frame->getSelection()->getRangeAt(0));
  frame->setFillMode(false);
  // Widened on one axis only: the new cells are filled from the source.
  const bool rowsKept = t.getRowCount() == source_.getRowCount(), colsKept = t.getColCount() == source_.getColCount();
  // Equal counts on both axes mean nothing was widened, and only fill mode ends. A fill needs
  // exactly one axis to have changed.
  if (!(rowsKept && colsKept) && (rowsKept || colsKept)) frame->fillByTouch(source_, t);
  frame->publishSelection();
  return true;
}

// ---- Row heights.

bool xlsRowHeightItem::hitTest(int32_t x, int32_t y) {
  xlsFrame* frame = ScreenFrame();
  if (frame == nullptr || frame->isCellEditing()) return false;
  const O& o = frame->getOverlay();
  const xlsSelection* selection = frame->getSelection();
  if (o.rowHeadingRight <= 0 || selection->getRangeCount() == 0) return false;
  const xlsRange r = xlsRangeHeldToGrid(*selection->getRangeAt(selection->getRangeCount() - 1));
  if (!WholeRows(r)) return false;
  if (x < O::kCornerHandleHalf || x > o.rowHeadingRight + O::kFrameGap + O::kFillHandleSize) return false;
  const rclist* rows = frame->screenPainter()->layoutOf(true);
  // Looks up the bottom row of the last selected range; a row the layout does not find has no edge
  // to take.
  const int32_t at = rows != nullptr ? rows->find(r.row2) : -1;
  if (at < 0) return false;
  const rcitem& item = rows->at(at);
  if (std::abs(y - item.endPx) > kGrab) return false;
  // press, move and end work from the values stored here, so a press has to follow a hit test that
  // returned true.
  row_ = r.row2;
  boundary_ = item.endPx;
  height_ = item.endPx - item.startPx;
  offset_ = y - item.endPx;
  return true;
}

bool xlsRowHeightItem::press(int32_t, int32_t y) {
  xlsFrame* frame = GetSheetFrame();
  if (frame == nullptr) return true;
  // Taking off the offset keeps the guide from jumping to the finger. With the edge at 100 and a
  // touch at 108, the guide starts at 100; a drag to 120 puts it at 112.
  guide_ = y - offset_;
  active_ = true;
  frame->setResizeGuide(2, guide_);
  frame->publishSelection();
  return true;
}

bool xlsRowHeightItem::move(int32_t, int32_t y) {
  xlsFrame* frame = GetSheetFrame();
  if (!active_ || frame == nullptr) return false;
  // An unchanged guide is not published again.
  if (y - offset_ == guide_) return true;
  guide_ = y - offset_;
  frame->setResizeGuide(2, guide_);
  frame->publishSelection();
  return true;
}

int32_t xlsRowHeightItem::heightAt(int32_t guide, int32_t dpi) const {
  if (dpi <= 0) return 0;
  // The guide's distance from the old edge is added to the old height. With the edge at 100, a
  // height of 30 and the guide at 112, this is 42 pixels, or 630 twips at 96 dpi.
  const int64_t pixels = int64_t{guide} - boundary_ + height_;
  const int64_t twips = (pixels * 1440 + dpi / 2) / dpi;
  // A guide dragged above the row's top gives a negative height, which becomes 0.
  return static_cast<int32_t>(std::clamp<int64_t>(twips, 0, kMaxTwips));
}

bool xlsRowHeightItem::end(int32_t, int32_t y) {
  xlsFrame* frame = GetSheetFrame();
  if (!active_ || frame == nullptr) return false;
  active_ = false;
  frame->setResizeGuide(0, 0);
  const int32_t guide = y - offset_;
  // A release with the guide back on the old edge leaves the height untouched, so a tap does not
  // rewrite it with a rounded value.
  if (guide != boundary_) {
    // The painter's pixels are at its resolution and zoom: the height in
    // twips is taken back at 100 %.
    const xlsPainter* painter = frame->screenPainter();
    // A zoom of 10000 stands for 100 %. At 96 dpi and a zoom of 15000 this gives 144, and 42
    // screen pixels become 420 twips.
    const int64_t dpi = painter->getZoom() > 0 ? int64_t{painter->getDpiY()} * painter->getZoom() / 10000 : 0;
    frame->setRowHeightTwips(row_, heightAt(guide, static_cast<int32_t>(std::min<int64_t>(dpi, INT32_MAX))));
  }
  frame->publishSelection();
  return true;
}

bool xlsCellItem::heldRange(xlsRange* out) const {
  // Gives only the anchor cell, not the range dragged so far; when no drag is on, the output is
  // not written.
  if (!active_ || out == nullptr) return false;
  *out = xlsRange(fixed_.row, fixed_.col, fixed_.row, fixed_.col);
  return true;
}

bool xlsFillItem::heldRange(xlsRange* out) const {
  // During the drag the caller gets the source as it was at the press, not the widened selection.
  if (!active_ || out == nullptr) return false;
  *out = source_;
  return true;
}

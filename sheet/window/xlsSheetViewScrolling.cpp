// The sheet view moved by lines, by pages and to keep a cell in sight, on
// its settings' first row and column (the pixel offsets into them start
// again at 0), measured in the view's bounds at its scroll resolution.
#include <algorithm>

#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/window/xlsViewItem.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"

// A hidden line takes 0 pixels, so the loops that add up sizes pass over it without using any
// room. The cap at a quarter of INT32_MAX keeps a huge height or width inside the 32-bit result.
int32_t xlsSheetView::lineSizePx(bool rows, int32_t index) const {
  if (m_pSheet == nullptr) return 0;
  const bool hidden = rows ? m_pSheet->isRowHidden(index) : m_pSheet->isColumnHidden(index);
  if (hidden) return 0;
  // Slot 1 holds the vertical resolution, used for rows, and slot 0 the horizontal one, used for
  // columns. A resolution of 0 or less is replaced by 96.
  const int32_t res = m_nScrollRes[rows ? 1 : 0] > 0 ? m_nScrollRes[rows ? 1 : 0] : 96;
  const int32_t twips = rows ? m_pSheet->getRowHeight(index) : m_pSheet->getColumnWidth(index);
  return static_cast<int32_t>(std::min<int64_t>(rclist::twipsToPx(twips, res), INT32_MAX / 4));
}

// The columns' extent needs this area to know how wide the row numbers are. It asks only for the
// last visible row, and the rows' extent uses the column heading's height alone, so the calls
// cannot run in a circle.
xlsRange xlsSheetView::rowBandArea() {
  // The row band holds the number of the last row the view shows.
  const xlsSheetWindow* settings = getSettings();
  const int32_t first = settings != nullptr ? std::max(settings->getFirstRow(), 0) : 0;
  return xlsRange(0, 0, lastVisibleIndex(true, first), 0);
}

// Gives the pixels left for the lines that scroll, after the heading band and the frozen lines.
// The result is never negative: bounds 100 high, a band of 20 and three frozen rows of 30 leave
// -10, which becomes 0.
int32_t xlsSheetView::scrollExtentPx(bool rows) {
  xlsSheetWindow* settings = m_pSheet != nullptr ? getSettings() : nullptr;
  if (settings == nullptr) return 0;
  int64_t extent = rows ? int64_t{m_bounds.bottom} - m_bounds.top : int64_t{m_bounds.right} - m_bounds.left;
  const int32_t res = m_nScrollRes[rows ? 1 : 0] > 0 ? m_nScrollRes[rows ? 1 : 0] : 96;
  // The heading band and the frozen lines take their part first.
  if (rows && settings->isShowColHeadings())
    extent -= rclist::twipsToPx(xlsPainter::headingBandHeightTwips(m_pSheet), res);
  if (!rows && settings->isShowRowHeadings())
    extent -= rclist::twipsToPx(xlsPainter::headingBandWidthTwips(m_pSheet, rowBandArea()), res);
  const int32_t frozenFirst = rows ? settings->getFrozenFirstRow() : settings->getFrozenFirstCol();
  const int32_t frozen = rows ? settings->getFrozenRows() : settings->getFrozenCols();
  // The walk ends as soon as no room is left, so a large frozen count costs no more than the lines
  // that fit.
  for (int32_t i = frozenFirst; i < frozenFirst + frozen && i <= (rows ? xlsLastRow() : xlsLastColumn()) && extent > 0; ++i)
    extent -= lineSizePx(rows, i);
  return static_cast<int32_t>(std::clamp<int64_t>(extent, 0, INT32_MAX / 2));
}

// Adds up line sizes from first on until the next one would pass the extent. With an extent of 100
// and lines of 40 from index 5, the sums are 40, 80 and 120, so the answer is 6. It never answers
// less than first, even when that line alone is too large or there are no scroll limits; paging
// relies on this.
int32_t xlsSheetView::lastVisibleIndex(bool rows, int32_t first) {
  int32_t low = 0, high = 0;
  if (!scrollLimits(rows, &low, &high)) return first;
  const int64_t extent = scrollExtentPx(rows);
  int64_t sum = 0;
  int32_t last = first;
  for (int32_t i = first; i <= high; ++i) {
    sum += lineSizePx(rows, i);
    // A line that ends exactly at the extent still counts as shown.
    if (sum > extent) break;
    last = i;
  }
  return last;
}

// The one place here where the first line is stored. It reports whether the view moved and leaves
// the repaint to the caller, marking the scroll bars for a later refresh.
bool xlsSheetView::setFirstIndex(bool rows, int32_t index) {
  xlsSheetWindow* settings = getSettings();
  if (settings == nullptr) return false;
  const int32_t was = rows ? settings->getFirstRow() : settings->getFirstCol();
  // The offset is read before it is cleared, because dropping it shifts the picture even when the
  // index stays the same, and that must count as a move.
  const bool offset = m_nScrollOffset[rows ? 1 : 0] != 0;
  m_nScrollOffset[rows ? 1 : 0] = 0;
  if (index == was && !offset) return false;
  if (rows)
    settings->setFirstRow(index);
  else
    settings->setFirstCol(index);
  m_bChangedSincePaint = true;
  m_bScrollBarsDirty = true;
  return true;
}

// Any orientation but 0 means rows. Codes 1 and 2 step one line forward or back, 3 and 4 a page
// back or forward, and 5 and 601 go to the given position. Another code keeps the first line but
// still runs through setFirstIndex, so a pixel offset is dropped.
int32_t xlsSheetView::scrollLine(int32_t orientation, int32_t code, int32_t position) {
  const bool rows = orientation != 0;
  int32_t low = 0, high = 0;
  xlsSheetWindow* settings = m_pSheet != nullptr ? getSettings() : nullptr;
  if (settings == nullptr || !scrollLimits(rows, &low, &high)) return 0;
  // The stored first line may lie outside the present limits, so each step is counted from its
  // clamped value.
  const int32_t first = std::clamp(rows ? settings->getFirstRow() : settings->getFirstCol(), low, high);
  int32_t target = first;
  switch (code) {
    case 1: target = first + 1; break;
    case 2: target = first - 1; break;
    case 3: {
      // A page back: the line before the first becomes the last shown.
      const int64_t extent = scrollExtentPx(rows);
      int64_t sum = 0;
      target = first;
      // With first 20, an extent of 100 and lines of 30, rows 19, 18 and 17 add up to 90 and row
      // 16 would make 120, so the page starts at 17 and ends with 19.
      for (int32_t i = first - 1; i >= low; --i) {
        sum += lineSizePx(rows, i);
        if (sum > extent) break;
        target = i;
      }
      // When the previous line alone is larger than the extent, the walk finds nothing. One line
      // back is taken then, so that paging does not get stuck.
      if (target == first && first > low) target = first - 1;
      break;
    }
    // As lastVisibleIndex gives at least first, a page forward advances by one line or more until
    // the upper limit holds it.
    case 4: target = lastVisibleIndex(rows, first) + 1; break;
    case 5:
    case 601: target = position; break;
    default: break;
  }
  target = std::clamp(target, low, high);
  return setFirstIndex(rows, target) ? 1 : 0;
}

// Bar 0 scrolls the rows and bar 1 the columns, the reverse of scrollLine's orientation. Nothing
// happens while the view is busy.
int32_t xlsSheetView::onScrollBar(int32_t bar, int32_t code, int32_t position) {
  if (m_bBusy || (bar != 0 && bar != 1)) return 0;
  const int32_t moved = scrollLine(bar == 0 ? 1 : 0, code, position);
  if (moved != 0) {
    m_bDirty = true;
    invalidate();
  }
  // Done even without a move, since an earlier scroll may have left the bars marked.
  refreshScrollBars();
  return moved;
}

// Positive amounts move towards the start of the sheet. With the absolute flag the amount is
// subtracted from the first line, so 3 from row 10 gives 7; without it only the sign counts and
// the view moves a single line.
int32_t xlsSheetView::scrollBy(int32_t dCols, int32_t dRows, bool rowsAbsolute, bool colsAbsolute) {
  int32_t moved = 0;
  xlsSheetWindow* settings = m_pSheet != nullptr ? getSettings() : nullptr;
  if (settings == nullptr) return 0;
  if (dCols != 0) {
    if (colsAbsolute) {
      // The subtraction is done in 64 bits, as an extreme amount would overflow 32; scrollLine
      // then clamps the result to the scroll limits.
      moved |= scrollLine(0, 601, static_cast<int32_t>(std::clamp<int64_t>(int64_t{settings->getFirstCol()} - dCols,
                                                                            INT32_MIN, INT32_MAX)));
    } else {
      moved |= scrollLine(0, dCols <= 0 ? 1 : 2, 0);
    }
  }
  if (dRows != 0) {
    if (rowsAbsolute) {
      moved |= scrollLine(1, 601, static_cast<int32_t>(std::clamp<int64_t>(int64_t{settings->getFirstRow()} - dRows,
                                                                            INT32_MIN, INT32_MAX)));
    } else {
      moved |= scrollLine(1, dRows <= 0 ? 1 : 2, 0);
    }
  }
  return moved;
}

// Moves each axis by as little as brings the cell into sight, columns first, and tells whether
// either moved. An axis without scroll limits is passed over.
bool xlsSheetView::ensureVisible(int32_t row, int32_t col) {
  xlsSheetWindow* settings = m_pSheet != nullptr ? getSettings() : nullptr;
  if (settings == nullptr) return false;
  bool moved = false;
  for (bool rows : {false, true}) {
    int32_t low = 0, high = 0;
    if (!scrollLimits(rows, &low, &high)) continue;
    const int32_t index = rows ? row : col;
    // A frozen line is always in sight.
    const int32_t frozenFirst = rows ? settings->getFrozenFirstRow() : settings->getFrozenFirstCol();
    const int32_t frozen = rows ? settings->getFrozenRows() : settings->getFrozenCols();
    if (frozen > 0 && index >= frozenFirst && index < frozenFirst + frozen) continue;
    const int32_t first = std::clamp(rows ? settings->getFirstRow() : settings->getFirstCol(), low, high);
    const bool offset = m_nScrollOffset[rows ? 1 : 0] != 0;
    int32_t target = first;
    // A line before the first one, or a first line partly scrolled away by its offset, becomes the
    // first line.
    if (index < first || (index == first && offset)) {
      target = index;
    } else if (index > lastVisibleIndex(rows, first)) {
      // The line becomes the last one wholly shown.
      const int64_t extent = scrollExtentPx(rows);
      int64_t sum = 0;
      target = index;
      // Walks back from the wanted line while the sum still fits. With an extent of 100 and lines
      // of 30, index 20 gives 20, 19 and 18, so 18 becomes first. A line larger than the extent
      // becomes the first line itself.
      for (int32_t i = index; i >= low; --i) {
        sum += lineSizePx(rows, i);
        if (sum > extent) break;
        target = i;
      }
    }
    target = std::clamp(target, low, high);
    // The second condition covers a target equal to first where only the offset has to go.
    // setFirstIndex stands before moved, so a move of the columns does not skip that of the rows.
    if (target != first || (offset && index <= first)) moved = setFirstIndex(rows, target) || moved;
  }
  return moved;
}

// True when some part of the range is in sight on both axes, not the whole of it. The corners may
// come in either order.
bool xlsSheetView::isRangeVisible(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  xlsSheetWindow* settings = m_pSheet != nullptr ? getSettings() : nullptr;
  if (settings == nullptr) return false;
  auto axis = [&](bool rows, int32_t a, int32_t b) {
    int32_t low = 0, high = 0;
    if (!scrollLimits(rows, &low, &high)) return false;
    const int32_t frozenFirst = rows ? settings->getFrozenFirstRow() : settings->getFrozenFirstCol();
    const int32_t frozen = rows ? settings->getFrozenRows() : settings->getFrozenCols();
    // Touching one frozen line is enough for this axis, wherever the rest is scrolled.
    if (frozen > 0 && b >= frozenFirst && a < frozenFirst + frozen) return true;
    const int32_t first = std::clamp(rows ? settings->getFirstRow() : settings->getFirstCol(), low, high);
    // An overlap test: rows 8 to 12 count as visible when the view shows 10 to 20.
    return b >= first && a <= lastVisibleIndex(rows, first);
  };
  return axis(true, std::min(row1, row2), std::max(row1, row2)) && axis(false, std::min(col1, col2), std::max(col1, col2));
}

// Answers 0 only when there is no selection object. With keepView the active cell may stay out of
// sight; the selection is marked for redrawing either way.
int32_t xlsSheetView::setSelection(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t activeRow,
                                   int32_t activeCol, bool keepView) {
  xlsSelection* selection = getSelection();
  if (selection == nullptr) return 0;
  selection->select(row1, col1, row2, col2, activeRow, activeCol);
  if (!keepView) ensureVisible(activeRow, activeCol);
  m_bSelDirty = true;
  return 1;
}

// ---- Auto-scroll and the scroll-bar ranges.

int64_t xlsSheetView::scrolledStartPx(bool rows) {
  // Gives the pixel where the scrolling lines begin: the bounds' near edge plus the heading band
  // and the frozen lines. With top 0, a band of 20 and two frozen rows of 30 it is 80.
  xlsSheetWindow* settings = getSettings();
  int64_t start = rows ? m_bounds.top : m_bounds.left;
  if (settings == nullptr) return start;
  const int32_t res = m_nScrollRes[rows ? 1 : 0] > 0 ? m_nScrollRes[rows ? 1 : 0] : 96;
  if (rows && settings->isShowColHeadings()) start += rclist::twipsToPx(xlsPainter::headingBandHeightTwips(m_pSheet), res);
  if (!rows && settings->isShowRowHeadings())
    start += rclist::twipsToPx(xlsPainter::headingBandWidthTwips(m_pSheet, rowBandArea()), res);
  const int32_t frozenFirst = rows ? settings->getFrozenFirstRow() : settings->getFrozenFirstCol();
  const int32_t frozen = rows ? settings->getFrozenRows() : settings->getFrozenCols();
  const int32_t last = rows ? xlsLastRow() : xlsLastColumn();
  // Past the view's far edge the rest of the frozen lines does not matter.
  const int64_t edge = rows ? m_bounds.bottom : m_bounds.right;
  for (int32_t i = std::max(frozenFirst, 0); i < frozenFirst + frozen && i <= last && start <= edge; ++i)
    start += lineSizePx(rows, i);
  return start;
}

bool xlsSheetView::isFrozenIndex(bool rows, int32_t index) {
  const xlsSheetWindow* settings = getSettings();
  if (settings == nullptr) return false;
  const int32_t frozenFirst = rows ? settings->getFrozenFirstRow() : settings->getFrozenFirstCol();
  const int32_t frozen = rows ? settings->getFrozenRows() : settings->getFrozenCols();
  // The end is exclusive: two frozen lines from 0 are 0 and 1.
  return frozen > 0 && index >= frozenFirst && index < frozenFirst + frozen;
}

// Scrolls at most once per axis for each call, so a drag held at the edge needs repeated calls to
// keep moving.
void xlsSheetView::autoScroll(xlsViewItem* item, int32_t x, int32_t y) {
  if (item == nullptr) return;
  // While this state bit is set, only items that answer kind 140 may scroll the view.
  if ((m_nState & 4) != 0 && !item->isKindOf(140)) return;
  xlsSheetWindow* settings = m_pSheet != nullptr ? getSettings() : nullptr;
  if (settings == nullptr) return;
  xlsSelection* selection = getSelection();
  // A single selected shape of type 8 keeps the view where it is.
  if (selection != nullptr && selection->getObjectCount() == 1 && selection->objectAt(0) != nullptr &&
      selection->objectAt(0)->getShapeType() == 8)
    return;
  // The anchor of the drag: the item's own range, else the selection's.
  xlsRange held;
  // Without a held range or a selection the anchor stays -1.
  int32_t anchorRow = -1, anchorCol = -1;
  if (item->heldRange(&held)) {
    anchorRow = held.row1, anchorCol = held.col1;
  } else if (selection != nullptr && selection->getRangeCount() > 0) {
    const xlsRange first = xlsRangeHeldToGrid(*selection->getRangeAt(0));
    anchorRow = first.row1, anchorCol = first.col1;
  }
  // Picks the scroll from the pointer's place on one axis. With start 80, end 500 and a margin of
  // 10, 495 steps forward and 60 steps back; a pointer exactly at start does nothing.
  auto step = [&](bool rows, int64_t at) {
    const int64_t start = scrolledStartPx(rows);
    const int64_t end = rows ? m_bounds.bottom : m_bounds.right;
    const int32_t margin = rows ? kAutoScrollMarginY : kAutoScrollMarginX;
    const bool frozen = isFrozenIndex(rows, rows ? anchorRow : anchorCol);
    int32_t code = 0;
    if (at > start) {
      // A drag that began in the frozen lines and is now over the scrolling part goes to position
      // 0, which scrollLine clamps to the lowest line, so the lines next to the frozen ones come
      // into sight.
      if (at < end && frozen)
        code = 601;
      else if (at >= end - margin)
        code = 1;
    } else if (at < start && !frozen) {
      code = 2;
    }
    if (code != 0) scrollLine(rows ? 1 : 0, code, 0);
    return code;
  };
  if (item->tracksColumns()) {
    const int32_t code = step(false, x);
    // The item hears the code even when the view was already at its limit and did not move.
    if (code != 0) item->autoScrolled(code, 0);
  }
  if (item->tracksRows()) {
    const int32_t code = step(true, y);
    if (code != 0) item->autoScrolled(0, code);
  }
  refreshScrollBars();
}

void xlsSheetView::updateScrollBars() {
  if (m_bMaxFirstStale) {
    // The flag is lowered before the painter is called, and the painter's update runs before the
    // limits are read below.
    m_bMaxFirstStale = false;
    if (xlsPainter* painter = m_pSheet != nullptr ? getPainter() : nullptr) painter->updateMaxFirst();
  }
  xlsSheetWindow* settings = m_pSheet != nullptr ? getSettings() : nullptr;
  // Empty bounds leave the bars marked, so the next refresh tries again.
  if (settings == nullptr || m_bounds.right <= m_bounds.left || m_bounds.bottom <= m_bounds.top) return;
  for (bool rows : {true, false}) {
    int32_t low = 0, high = 0;
    if (!scrollLimits(rows, &low, &high)) continue;
    // Slot 0 is the rows' bar and slot 1 the columns', numbered as in onScrollBar.
    ScrollBarRange& bar = m_scrollBars[rows ? 0 : 1];
    const int32_t first = std::clamp(rows ? settings->getFirstRow() : settings->getFirstCol(), low, high);
    const int32_t last = lastVisibleIndex(rows, first);
    const int32_t used = std::max(rows ? m_pSheet->getLastUsedRow() : m_pSheet->getLastUsedColumn(), 0);
    bar.position = first;
    // With first 10, last 29, last used row 50 and an upper limit of 999, the bar gets position
    // 10, visible 20, end 70 and count 1000. The end is the used part plus one page, held to the
    // sheet's last line.
    bar.visible = last - first + 1;
    bar.end = static_cast<int32_t>(std::min<int64_t>(int64_t{used} + bar.visible, rows ? xlsLastRow() : xlsLastColumn()));
    bar.count = high + 1;
  }
  m_bScrollBarsDirty = false;
}

void xlsSheetView::refreshScrollBars() {
  if (m_bScrollBarsDirty) updateScrollBars();
}

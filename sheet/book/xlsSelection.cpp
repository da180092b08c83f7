/*
 * Keeps one sheet's selection consistent while commands, keys and the mouse change it. The anchor
 * and extent corners are the working state: a change sets them first, then refresh() writes the
 * rectangle they span into the current range and tells the layout. Cell ranges and drawing objects
 * displace each other, so adding a range drops the objects and adding an object drops the ranges.
 * Moving the active cell goes through setActiveCell(), which falls back to selecting the cell
 * alone when no range holds it.
 */
#include "sheet/book/xlsSelection.h"

#include <algorithm>
#include <cstdint>

#include "sheet/book/xlsSheet.h"

void xlsSelectionLayout::getRowSpan(int32_t* first, int32_t* last) const {
  *first = 0;
  *last = xlsLastRow();
}

void xlsSelectionLayout::getColumnSpan(int32_t* first, int32_t* last) const {
  *first = 0;
  *last = xlsLastColumn();
}

namespace {

// The corners may come in any order: anchor (5,3) and extent (2,7) give rows 2 to 5, columns 3 to
// 7.
xlsRange Spanned(const xlsCellPosition& a, const xlsCellPosition& b) {
  return xlsRange(std::min(a.row, b.row), std::min(a.col, b.col), std::max(a.row, b.row),
                  std::max(a.col, b.col));
}

int32_t Direction(int32_t from, int32_t to) { return to < from ? -1 : (to > from ? 1 : 0); }

}  // namespace

// The active cell alone does not count: it keeps its position even when nothing is selected.
bool xlsSelection::isNonTrivial() const {
  return !ranges_.empty() || !objects_.empty() || modeFlags[0] != 0 || modeFlags[1] != 0 ||
         modeFlags[2] != 0;
}

void xlsSelection::notify() {
  if (layout_ != nullptr) layout_->notifyChange(xlsSelectionLayout::kChangeSelection, nullptr);
}

void xlsSelection::refresh() {
  // The index can outlive its range, since clear() empties the list without resetting it; the
  // listener is told either way.
  if (current_ >= 0 && current_ < getRangeCount())
    ranges_[static_cast<size_t>(current_)] = Spanned(anchor_, extent_);
  notify();
}

// Takes the range as given, without the widening to whole rows that select() and addRange() apply.
// The top left corner becomes both anchor and active cell.
void xlsSelection::setSingleRange(const xlsRange& range) {
  clear();
  ranges_.push_back(range);
  current_ = 0;
  anchor_ = activeCell_ = {range.row1, range.col1};
  extent_ = {range.row2, range.col2};
  refresh();
}

void xlsSelection::extendTo(int32_t row, int32_t col) {
  const bool wholeRows = anchor_.col == 0 && extent_.col == xlsLastColumn();
  // An anchor in row 0 may also mean the whole sheet, so it is left to the tests below: there a
  // whole sheet keeps both corners, while row 0 alone still grows by rows.
  if (wholeRows && anchor_.row != 0) {
    // Whole rows stay whole rows: only the row moves.
    if (extent_.row != row) {
      extent_.row = row;
      refresh();
    }
    return;
  }
  bool changed = false;
  if (!wholeRows && extent_.col != col) {
    extent_.col = col;
    changed = true;
  }
  // From row 0, whole columns keep their rows.
  const bool wholeColumns = anchor_.row == 0 && extent_.row == xlsLastRow();
  if (!wholeColumns && extent_.row != row) {
    extent_.row = row;
    changed = true;
  }
  if (changed) refresh();
}

void xlsSelection::addRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                            int32_t activeRow, int32_t activeCol) {
  objects_.clear();
  activeCell_ = {activeRow, activeCol};
  anchor_ = {row1, col1};
  extent_ = {row2, col2};
  // In row selection mode (4,2)-(4,5) becomes row 4 from column 0 to the last; the active cell
  // stays where the caller put it.
  if (layout_ != nullptr && layout_->isRowSelectionMode() && anchor_.row == extent_.row) {
    anchor_.col = 0;
    extent_.col = xlsLastColumn();
  }
  ranges_.push_back(Spanned(anchor_, extent_));
  current_ = getRangeCount() - 1;
  refresh();
}

void xlsSelection::select(int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                          int32_t activeRow, int32_t activeCol) {
  if (layout_ != nullptr) layout_->resetPendingViewOption();
  // A lone range is overwritten in place through refresh(); with none or several the list is
  // rebuilt.
  if (getRangeCount() != 1) {
    clear();
    modeFlags[0] = modeFlags[1] = modeFlags[2] = 0;
    addRange(row1, col1, row2, col2, activeRow, activeCol);
    return;
  }
  // Remembered before the clearing below, because a repeated selection is announced only if flags
  // or objects went.
  const bool hadFlags = modeFlags[0] != 0 || modeFlags[1] != 0 || modeFlags[2] != 0;
  modeFlags[0] = modeFlags[1] = modeFlags[2] = 0;
  const bool hadObjects = !objects_.empty();
  objects_.clear();
  if (layout_ != nullptr && layout_->isRowSelectionMode() && row1 == row2) {
    col1 = 0;
    col2 = xlsLastColumn();
  }
  const xlsCellPosition anchor{row1, col1}, extent{row2, col2}, active{activeRow, activeCol};
  // Must come before refresh(), which writes to the range this index names.
  current_ = 0;
  if (anchor == anchor_ && extent == extent_ && active == activeCell_) {
    // The same selection again: the view hears of it only when something went.
    if (hadFlags || hadObjects) refresh();
    return;
  }
  anchor_ = anchor;
  extent_ = extent;
  activeCell_ = active;
  refresh();
}

void xlsSelection::copyFrom(const xlsSelection& other) {
  if (&other == this) return;
  ranges_ = other.ranges_;
  rangeTag = other.rangeTag;
  std::copy(other.modeFlags, other.modeFlags + 3, modeFlags);
  current_ = other.current_;
  activeCell_ = other.activeCell_;
  anchor_ = other.anchor_;
  extent_ = other.extent_;
  const xlsSheet* mine = layout_ != nullptr ? layout_->getSheet() : nullptr;
  const xlsSheet* theirs = other.layout_ != nullptr ? other.layout_->getSheet() : nullptr;
  // Objects belong to a sheet, so they are taken over only when both selections report the same
  // one; otherwise this selection keeps its own.
  if (mine == theirs) objects_ = other.objects_;
  // A copy never ends up empty: with nothing taken over or kept, the top left cell is selected.
  if (!isNonTrivial()) selectCell(0, 0);
}

std::unique_ptr<xlsSelection> xlsSelection::clone(xlsSelectionLayout* layout) const {
  auto copy = std::make_unique<xlsSelection>(layout);
  copy->copyFrom(*this);
  return copy;
}

int32_t xlsSelection::findRange(int32_t row, int32_t col) const {
  for (int32_t i = 0; i < getRangeCount(); ++i) {
    if (ranges_[static_cast<size_t>(i)].contains(row, col)) return i;
  }
  return -1;
}

void xlsSelection::setActiveCell(int32_t row, int32_t col, int32_t rangeIndex) {
  // Hidden lines are skipped before the range search, so the search sees the final cell. The
  // direction follows the move: from row 10 to row 7 it is -1.
  if (layout_ != nullptr && layout_->skipsHidden()) {
    row = layout_->nearestVisibleRow(row, Direction(activeCell_.row, row));
    col = layout_->nearestVisibleColumn(col, Direction(activeCell_.col, col));
  }
  // An index that names no range is searched for like -1.
  if (rangeIndex < 0 || rangeIndex >= getRangeCount()) rangeIndex = findRange(row, col);
  if (rangeIndex < 0) {
    // Outside every range the whole selection collapses to this cell.
    selectCell(row, col);
    return;
  }
  // Set before the early return, so the active range can change even if the cell does not.
  current_ = rangeIndex;
  if (activeCell_ == xlsCellPosition{row, col}) return;
  activeCell_ = {row, col};
  notify();
}

// Steps inside a local copy of the active range and hands the result to setActiveCell(). In rows
// 2-4, columns 1-3, Tab from (2,3) goes to (3,1), and from the end corner (4,3) back to (2,1).
void xlsSelection::moveActiveCell(bool alongRow, bool backward) {
  if (ranges_.empty()) {
    selectCell(activeCell_.row, activeCell_.col);
    return;
  }
  const int32_t lastRow = xlsLastRow(), lastCol = xlsLastColumn();
  xlsRange r = *getActiveRange();
  int32_t row = activeCell_.row, col = activeCell_.col;
  const bool several = getRangeCount() > 1;
  // Tab from a single cell walks the grid; Enter does so only in full grid mode and otherwise
  // wraps onto the same cell.
  if (r.isSingleCell() && !several &&
      (alongRow || (layout_ != nullptr && layout_->isFullGridMode())))
    r.set(0, 0, lastRow, lastCol);
  if (layout_ != nullptr) {
    int32_t first = 0, last = 0;
    // With a sheet area of rows 0-99, Enter at row 99 of a whole column continues in the next
    // column. The outer maximum keeps the last row from falling below the first.
    if (r.row1 == 0 && r.row2 == lastRow) {
      layout_->getRowSpan(&first, &last);
      r.setRows(std::max(r.row1, first), std::max(std::max(r.row1, first), std::min(r.row2, last)));
    }
    if (r.col1 == 0 && r.col2 == lastCol) {
      layout_->getColumnSpan(&first, &last);
      r.setCols(std::max(r.col1, first), std::max(std::max(r.col1, first), std::min(r.col2, last)));
    }
  }
  // The active cell may lie outside the narrowed range, and the corner tests below need it inside.
  row = std::min(std::max(row, r.row1), r.row2);
  col = std::min(std::max(col, r.col1), r.col2);
  xlsSheet* sheet = layout_ != nullptr ? layout_->getSheet() : nullptr;
  if (sheet != nullptr && sheet->isProtected()) return;
  const xlsRange* merged = sheet != nullptr ? sheet->getMergedRange(row, col) : nullptr;
  // When the range is exactly one merged block, wrapping would never leave it, so the steps below
  // may go past its edge.
  const bool mergedIsRange = merged != nullptr && merged->equals(r);
  if (backward) {
    if (merged != nullptr) {
      if (alongRow)
        col = merged->col1;
      else
        row = merged->row1;
    }
    if (row == r.row1 && col == r.col1) {
      if (several) {
        // Ranges form a ring: backward from the first leads to the last range's end corner.
        current_ = current_ == 0 ? getRangeCount() - 1 : current_ - 1;
        row = ranges_[static_cast<size_t>(current_)].row2;
        col = ranges_[static_cast<size_t>(current_)].col2;
      } else if (mergedIsRange) {
        if (alongRow) {
          row = r.row1;
          --col;
        } else {
          row = r.row1 - 1;
        }
      } else {
        row = r.row2;
        col = r.col2;
      }
    } else if (alongRow) {
      if (--col < r.col1 && !mergedIsRange) {
        --row;
        col = r.col2;
      }
    } else if (--row < r.row1 && !mergedIsRange) {
      --col;
      row = r.row2;
    }
  } else {
    // Steps start from the block's far edge: with columns 1-3 merged, Tab goes on to column 4.
    if (merged != nullptr) {
      if (alongRow)
        col = merged->col2;
      else
        row = merged->row2;
    }
    if (row == r.row2 && col == r.col2) {
      if (several) {
        current_ = (current_ + 1) % getRangeCount();
        row = ranges_[static_cast<size_t>(current_)].row1;
        col = ranges_[static_cast<size_t>(current_)].col1;
      } else if (mergedIsRange) {
        if (alongRow) {
          if (col >= lastCol) {
            ++row;
            col = 0;
          } else {
            ++col;
          }
        } else if (row >= lastRow) {
          ++col;
          row = 0;
        } else {
          ++row;
        }
      } else {
        row = r.row1;
        col = r.col1;
      }
    } else if (alongRow) {
      if (++col > r.col2 && !mergedIsRange) {
        ++row;
        col = r.col1;
      }
    } else if (++row > r.row2 && !mergedIsRange) {
      ++col;
      row = r.row1;
    }
  }
  // Past the grid's edges the movement wraps within the range.
  if (row < 0) row = r.row2;
  if (row > lastRow) row = r.row1;
  if (col < 0) col = r.col2;
  if (col > lastCol) col = r.col1;
  // Read again because the current range may have changed above. Passing its index keeps the walk
  // in it where ranges overlap; -1 starts a search.
  const xlsRange* active = getActiveRange();
  setActiveCell(row, col, active != nullptr && active->contains(row, col) ? current_ : -1);
}

void xlsSelection::addObject(xlsSheetObj* object) {
  if (object == nullptr || containsObject(object)) return;
  modeFlags[0] = modeFlags[1] = modeFlags[2] = 0;
  ranges_.clear();
  objects_.push_back(object);
  notify();
}

// Clearing first means addObject() finds nothing listed, so the listener hears even when the same
// object is selected again. Null leaves the selection empty and unannounced.
void xlsSelection::selectObject(xlsSheetObj* object) {
  clear();
  modeFlags[0] = modeFlags[1] = modeFlags[2] = 0;
  objects_.clear();
  addObject(object);
}

// The listener is not told; an object not listed changes nothing.
void xlsSelection::removeObject(const xlsSheetObj* object) {
  auto it = std::find(objects_.begin(), objects_.end(), object);
  if (it != objects_.end()) objects_.erase(it);
}

bool xlsSelection::containsObject(const xlsSheetObj* object) const {
  return object != nullptr && std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

void xlsSelection::setModes(bool wholeSheet, bool wholeRows, bool wholeCols) {
  if (layout_ != nullptr) layout_->resetPendingViewOption();
  const uint8_t wanted[3] = {static_cast<uint8_t>(wholeSheet ? 1 : 0), static_cast<uint8_t>(wholeRows ? 1 : 0),
                             static_cast<uint8_t>(wholeCols ? 1 : 0)};
  // Unchanged modes must return here, or the ranges would be cleared for nothing.
  if (std::equal(wanted, wanted + 3, modeFlags)) return;
  if (wholeSheet || wholeRows || wholeCols) ranges_.clear();
  std::copy(wanted, wanted + 3, modeFlags);
  notify();
}

// Judged by the active range's extent, not by the mode flags; false without a range.
bool xlsSelection::isCurrentWholeColumns() const {
  const xlsRange* r = getActiveRange();
  return r != nullptr && r->row1 == 0 && r->row2 >= xlsLastRow();
}

bool xlsSelection::isCurrentWholeRows() const {
  const xlsRange* r = getActiveRange();
  return r != nullptr && r->col1 == 0 && r->col2 >= xlsLastColumn();
}

namespace {

// Lines along one axis the ranges cover, a later range with the same first
// and last line as an earlier one counted once.
template <typename First, typename Last>
int32_t CountLines(const std::vector<xlsRange>& ranges, First first, Last last) {
  if (ranges.empty()) return 0;
  const xlsRange& r0 = ranges.front();
  int64_t n = (r0.row1 == r0.row2 && r0.col1 == r0.col2) ? 1 : int64_t{last(r0)} - first(r0) + 1;
  for (size_t i = 1; i < ranges.size(); ++i) {
    bool seen = false;
    // Only identical spans are merged: rows 2-4 twice count 3, but rows 2-4 and 3-5 count 6.
    for (size_t j = 0; j < i && !seen; ++j)
      seen = first(ranges[j]) == first(ranges[i]) && last(ranges[j]) == last(ranges[i]);
    if (!seen) n += int64_t{last(ranges[i])} - first(ranges[i]) + 1;
  }
  // Summed in 64 bits and capped, since many large ranges could exceed the result type.
  return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

}  // namespace

int32_t xlsSelection::countRows() const {
  return CountLines(ranges_, [](const xlsRange& r) { return r.row1; }, [](const xlsRange& r) { return r.row2; });
}

int32_t xlsSelection::countCols() const {
  return CountLines(ranges_, [](const xlsRange& r) { return r.col1; }, [](const xlsRange& r) { return r.col2; });
}

void xlsSelection::extendRowSelect(xlsCellPosition* a, xlsCellPosition* b) const {
  if (a == nullptr || b == nullptr || layout_ == nullptr || !layout_->isRowSelectionMode() || a->row != b->row)
    return;
  // The first position always gets column 0 and the second the last column, whichever was further
  // left.
  a->col = 0;
  b->col = xlsLastColumn();
}

KrRect xlsSelection::getSelectedObjectsBounds(bool rotated, bool useCropRect) const {
  KrRect out;
  bool first = true;
  for (const xlsSheetObj* object : objects_) {
    KrRect r;
    if (layout_ == nullptr || !layout_->objectFrame(object, rotated, useCropRect, &r)) continue;
    // Corners are put in order first, since the union relies on it: left 30, right 10 become 10
    // and 30.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    // The first known frame starts the union, so the default rectangle takes no part in it.
    if (first) {
      out = r;
      first = false;
      continue;
    }
    out.left = std::min(out.left, r.left);
    out.top = std::min(out.top, r.top);
    out.right = std::max(out.right, r.right);
    out.bottom = std::max(out.bottom, r.bottom);
  }
  return out;
}

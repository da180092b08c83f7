/*
 * Walks the filled cells of a block by keeping a current row object and column. first() narrows
 * the block to rows the sheet holds and must run before next(), which finishes the current row and
 * then leaves the search to nextRow(). A null rowObject_ marks the end.
 */
#include "sheet/book/xlsCellIterator.h"

#include <algorithm>

#include "sheet/book/xlsSheet.h"

xlsCellIterator::xlsCellIterator(xlsSheet* sheet, const xlsRange& range)
    : firstCol_(range.col1), firstRow_(range.row1), lastRow_(range.row2), lastCol_(range.col2), sheet_(sheet) {}

xlsCellIterator::xlsCellIterator(xlsSheet* sheet)
    : firstCol_(0), firstRow_(0), lastRow_(xlsLastRow()), lastCol_(xlsLastColumn()), sheet_(sheet) {}

int32_t xlsCellIterator::first() {
  cell_ = nullptr;
  if (sheet_ == nullptr) return 0;
  lastRow_ = std::min(lastRow_, sheet_->getCount() - 1);
  int32_t used = sheet_->firstUsedIndex();
  if (used > firstRow_) firstRow_ = used;
  if (firstCol_ < 0) firstCol_ = 0;
  // One row before the start, because nextRow() steps forward before it reads: a block starting at
  // row 5 sets 4 here and reads row 5 first.
  row_ = firstRow_ - 1;
  return nextRow();
}

int32_t xlsCellIterator::scanFrom(int32_t col) {
  for (int32_t c = col; c <= rowLastCol_; ++c) {
    xlsCellRecord* cell = rowObject_->cellAt(c);
    if (cell != nullptr && !cell->isEmpty()) {
      cell_ = cell;
      col_ = c;
      return 1;
    }
  }
  return 0;
}

int32_t xlsCellIterator::nextRow() {
  cell_ = nullptr;
  while (++row_ <= lastRow_) {
    rowObject_ = sheet_->getRow(row_);
    if (rowObject_ == nullptr || rowObject_->getCount() == 0) continue;
    rowFirstCol_ = firstCol_;
    rowLastCol_ = std::min(lastCol_, rowObject_->getCount() - 1);
    if (rowLastCol_ < rowFirstCol_) continue;
    if (scanFrom(rowFirstCol_)) return 1;
  }
  rowObject_ = nullptr;
  return 0;
}

int32_t xlsCellIterator::next() {
  if (rowObject_ == nullptr) return 0;
  if (scanFrom(col_ + 1)) return 1;
  return nextRow();
}

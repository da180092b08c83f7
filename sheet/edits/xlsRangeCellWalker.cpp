/*
 * Steps through a sheet range row by row, creating absent cells on demand. start must succeed
 * first, because current and next do nothing until it sets valid_. next only moves the position,
 * so a cell is made just when current is called there.
 */
#include "sheet/edits/xlsRangeCellWalker.h"

#include <algorithm>

#include "sheet/book/xlsCellRecord.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"

// For a range wholly below the grid only row2 is cut, leaving row1 > row2, which start refuses as
// empty.
xlsRangeCellWalker::xlsRangeCellWalker(xlsSheet* sheet, const xlsRange& r)
    : sheet_(sheet),
      range_(std::max(0, std::min(r.row1, r.row2)), std::max(0, std::min(r.col1, r.col2)),
             std::min(xlsLastRow(), std::max(r.row1, r.row2)), std::min(xlsLastColumn(), std::max(r.col1, r.col2))) {}

bool xlsRangeCellWalker::start() {
  valid_ = sheet_ != nullptr && range_.row1 <= range_.row2 && range_.col1 <= range_.col2;
  if (!valid_) return false;
  if (sheet_->getCount() <= range_.row2) sheet_->setCount(range_.row2 + 1, false);
  row_ = range_.row1;
  col_ = range_.col1;
  return true;
}

xlsCellRecord* xlsRangeCellWalker::current() {
  if (!valid_) return nullptr;
  if (xlsCellRecord* cell = sheet_->getCell(row_, col_)) return cell;
  // A column format other than the default wins over the row's; existing cells return earlier and
  // keep theirs.
  uint16_t format = xlsCellRecord::kDefaultFormat;
  const xlsRowColInfo* ci = sheet_->getColumnInfo(col_);
  const xlsRowColInfo* ri = sheet_->getRowInfo(row_);
  if (ci != nullptr && ci->formatIndex != xlsCellRecord::kDefaultFormat)
    format = static_cast<uint16_t>(ci->formatIndex);
  else if (ri != nullptr && ri->formatIndex != xlsCellRecord::kDefaultFormat)
    format = static_cast<uint16_t>(ri->formatIndex);
  sheet_->ensureCells(row_, col_, row_, col_, format);
  return sheet_->getCell(row_, col_);
}

bool xlsRangeCellWalker::next() {
  if (!valid_) return false;
  if (++col_ > range_.col2) {
    col_ = range_.col1;
    if (++row_ > range_.row2) {
      valid_ = false;
      return false;
    }
  }
  return true;
}

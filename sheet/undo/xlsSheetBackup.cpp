#include "sheet/undo/xlsSheetBackup.h"

#include <algorithm>

#include "sheet/xlsCellRecord.h"
#include "sheet/xlsComment.h"
#include "sheet/xlsHyperlink.h"
#include "sheet/xlsRowColInfoList.h"
#include "sheet/xlsSheet.h"

xlsSheetBackup::xlsSheetBackup() = default;

xlsSheetBackup::~xlsSheetBackup() { release(); }

void xlsSheetBackup::release() {
  for (xlsRow* r : rows_) delete r;
  rows_.clear();
  delete rowInfo_;
  delete colInfo_;
  rowInfo_ = colInfo_ = nullptr;
  merges_.reset();
  comments_.reset();
  links_.reset();
  cells_ = 0;
}

void xlsSheetBackup::capture(xlsSheet* sheet, uint32_t parts, int32_t row1, int32_t row2) {
  release();
  parts_ = parts;
  if (sheet == nullptr) return;
  sheetIndex_ = sheet->getSheetIndex();
  if (parts & kWhole) {
    row1 = 0;
    row2 = sheet->getCount() - 1;
    rowCount_ = sheet->getCount();
    parts_ |= kRows | kRowInfo | kColInfo | kMerges | kComments | kLinks;
  }
  if (parts_ & kRows) {
    row1_ = std::max(row1, 0);
    row2_ = std::max(row2, row1_ - 1);
    // Rows the sheet does not hold yet are kept as absent: only the rows
    // up to its count are walked.
    keptEnd_ = std::min(row2_, sheet->getCount() - 1);
    if (keptEnd_ >= row1_) rows_.reserve(static_cast<size_t>(keptEnd_ - row1_ + 1));
    for (int32_t r = row1_; r <= keptEnd_; ++r) {
      const xlsRow* source = sheet->getRow(r);
      if (source == nullptr) {
        rows_.push_back(nullptr);
        continue;
      }
      auto* copy = new xlsRow(sheet);
      rows_.push_back(copy);
      copy->copyFrom(source, nullptr);
      cells_ += copy->getCount();
    }
  }
  if ((parts_ & kRowInfo) && sheet->getRowInfoList() != nullptr) rowInfo_ = sheet->getRowInfoList()->clone(nullptr);
  if ((parts_ & kColInfo) && sheet->getColumnInfoList() != nullptr)
    colInfo_ = sheet->getColumnInfoList()->clone(nullptr);
  if (parts_ & kMerges) {
    merges_ = std::make_unique<xlsMergedCells>();
    merges_->copyFrom(sheet->mergedCells());
  }
  if ((parts_ & kComments) && sheet->peekComments() != nullptr)
    comments_ = std::make_unique<xlsCommentList>(*sheet->peekComments());
  if ((parts_ & kLinks) && sheet->peekHyperlinks() != nullptr)
    links_ = std::make_unique<xlsHyperlinkList>(*sheet->peekHyperlinks());
}

void xlsSheetBackup::captureLike(const xlsSheetBackup& other, xlsSheet* sheet) {
  if (other.parts_ & kWhole)
    capture(sheet, kWhole, 0, 0);
  else
    capture(sheet, other.parts_, other.row1_, other.row2_);
}

void xlsSheetBackup::restore(xlsSheet* sheet) const {
  if (sheet == nullptr) return;
  if (parts_ & kWhole) {
    for (int32_t r = rowCount_; r < sheet->getCount(); ++r) sheet->deleteRow(r);
  }
  if (parts_ & kRows) {
    const int32_t end = std::min(row2_, sheet->getCount() - 1);
    for (int32_t r = std::max(row1_, keptEnd_ + 1); r <= end; ++r) sheet->deleteRow(r);
    for (int32_t r = row1_; r <= keptEnd_; ++r) {
      const xlsRow* kept = rows_[static_cast<size_t>(r - row1_)];
      if (kept == nullptr) {
        sheet->deleteRow(r);
        continue;
      }
      xlsRow* live = sheet->getOrCreateRow(r);
      if (live != nullptr) live->copyFrom(kept, nullptr);
    }
  }
  if (rowInfo_ != nullptr && sheet->getRowInfoList() != nullptr) sheet->getRowInfoList()->copyFrom(rowInfo_, nullptr);
  if (colInfo_ != nullptr && sheet->getColumnInfoList() != nullptr)
    sheet->getColumnInfoList()->copyFrom(colInfo_, nullptr);
  if (merges_ != nullptr) {
    sheet->mergedCells().copyFrom(*merges_);
    sheet->rebuildMergedCells();
  }
  if (parts_ & kComments) *sheet->getComments() = comments_ != nullptr ? *comments_ : xlsCommentList();
  if (parts_ & kLinks) *sheet->getHyperlinks() = links_ != nullptr ? *links_ : xlsHyperlinkList();
}

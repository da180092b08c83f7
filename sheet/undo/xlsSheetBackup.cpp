/*
 * Copies the parts of a sheet named by a bit mask and puts them back later. capture drops what the
 * backup held and fills it anew; captureLike does so with the extent of another backup. Row copies
 * exist just up to keptEnd_, within the band row1_ to row2_, and restore uses the difference to
 * remove rows that appeared since. restore is const and copies outwards, so one backup can serve
 * repeated undo or redo steps.
 */
#include "sheet/undo/xlsSheetBackup.h"

#include <algorithm>
#include <new>
#include <string>

#include "sheet/book/xlsCellRecord.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/notes/xlsHyperlink.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetOperations.h"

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
  objects_.reset();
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
    // An empty band is stored as row2_ = row1_ - 1, so the loops over it run zero times.
    row2_ = std::max(row2, row1_ - 1);
    // Rows the sheet does not hold yet are kept as absent: only the rows
    // up to its count are walked.
    keptEnd_ = std::min(row2_, sheet->getCount() - 1);
    // Band 5..20 on a sheet of 10 rows gives keptEnd_ 9 and five entries. A band wholly past the
    // end puts keptEnd_ below row1_, and the test keeps a negative size out of the unsigned cast.
    if (keptEnd_ >= row1_) rows_.reserve(static_cast<size_t>(keptEnd_ - row1_ + 1));
    for (int32_t r = row1_; r <= keptEnd_; ++r) {
      const xlsRow* source = sheet->getRow(r);
      if (source == nullptr) {
        rows_.push_back(nullptr);
        continue;
      }
      auto* copy = new xlsRow(sheet);
      // Stored before it is filled, so rows_ already owns the copy and frees it if copyFrom
      // throws.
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
  // A sheet without comments leaves comments_ null; the part bit still makes restore write an
  // empty list. Links work alike.
  if ((parts_ & kComments) && sheet->peekComments() != nullptr)
    comments_ = std::make_unique<xlsCommentList>(*sheet->peekComments());
  if ((parts_ & kLinks) && sheet->peekHyperlinks() != nullptr)
    links_ = std::make_unique<xlsHyperlinkList>(*sheet->peekHyperlinks());
  if (parts_ & kObjects) {
    // Made even for a sheet without objects: restoreObjects reads an empty list as none kept, but
    // does nothing on null.
    objects_ = std::make_unique<xlsSheetObjList>();
    if (sheet->peekObjects() != nullptr && !objects_->copyFrom(*sheet->peekObjects(), sheet, nullptr))
      throw std::bad_alloc();
  }
}

void xlsSheetBackup::captureLike(const xlsSheetBackup& other, xlsSheet* sheet) {
  // The whole-sheet case lets capture read the row count afresh, as the command may have added
  // rows; a band reuses the other's limits so that both cover the same rows.
  if (other.parts_ & kWhole)
    capture(sheet, kWhole, 0, 0);
  else
    capture(sheet, other.parts_, other.row1_, other.row2_);
}

void xlsSheetBackup::restore(xlsSheet* sheet) const {
  if (sheet == nullptr) return;
  if (parts_ & kWhole) {
    // The kept band ends at rowCount_ - 1, so rows added later need this loop.
    for (int32_t r = rowCount_; r < sheet->getCount(); ++r) sheet->deleteRow(r);
  }
  if (parts_ & kRows) {
    const int32_t end = std::min(row2_, sheet->getCount() - 1);

    // Band 5..20 with keptEnd_ 9 on a sheet now 16 rows long: 10 to 15 are deleted, 5 to 9 copied
    // back.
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
    // The band's cells are the kept ones again: the formula context hears
    // of them as a whole.
    sheet->announceRowsReplaced(row1_, (parts_ & kWhole) ? xlsLastRow() : std::max(row2_, end));
    // Without their kept sizes the rows' automatic heights follow the
    // kept contents.
    if (rowInfo_ == nullptr)
      sheet->markRowHeightsPending(row1_, (parts_ & kWhole) ? xlsLastRow() : std::max(row2_, end));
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
  if (parts_ & kObjects) restoreObjects(sheet);
}

// The kept objects come back in their order. An object the sheet still
// has (same identifier and class) takes the kept state in place, so that
// what points at it (the selection, the painter's items) stays good; the
// others are copies of the kept ones. Objects the kept list lacks leave the
// sheet and its selection.
void xlsSheetBackup::restoreObjects(xlsSheet* sheet) const {
  if (objects_ == nullptr) return;
  xlsSheetObjList* live = sheet->getObjects();
  if (live == nullptr) return;
  // Each old object is now either matched to a kept one or deleted at the end. With kept ids 1 and
  // 2 against live 2 and 3, classes equal, 1 is cloned, 2 reused and 3 deleted.
  std::vector<xlsSheetObj*> old = live->detachAll();
  std::vector<bool> used(old.size(), false);
  for (int32_t i = 0; i < objects_->count(); ++i) {
    const xlsSheetObj* kept = objects_->at(i);
    xlsSheetObj* target = nullptr;
    for (size_t j = 0; j < old.size() && target == nullptr; ++j) {
      if (used[j] || old[j]->getId() != kept->getId()) continue;
      if (std::string(old[j]->getClassName()) != kept->getClassName()) continue;
      used[j] = true;
      target = old[j];
      target->copyFrom(kept, nullptr);
    }
    if (target == nullptr) {
      target = static_cast<xlsSheetObj*>(kept->clone(nullptr));
      if (target == nullptr) continue;
      target->setSheet(sheet);
      // Carrying the identifier over lets a later restore match this copy instead of cloning
      // again.
      target->setId(kept->getId());
    }
    target->imageCached = 0;
    target->geometryChanged = 1;
    if (live->add(target)) xlsNotifyObjectChanged(sheet, target, 1, 0);
  }
  xlsSelection* selection = sheet->getWindow() != nullptr ? sheet->getWindow()->getSelection() : nullptr;
  for (size_t j = 0; j < old.size(); ++j) {
    if (used[j]) continue;
    // Deselected before the delete, or the selection could keep a dangling pointer.
    if (selection != nullptr) selection->removeObject(old[j]);
    delete old[j];
  }
}

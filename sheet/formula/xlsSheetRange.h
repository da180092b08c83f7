// The sheets a 3-D reference spans: a workbook entry (the formula's own
// workbook or another one) and a first and a last sheet index. -2 as the
// first index means the workbook itself (a book-level reference); another
// negative index a sheet that no longer exists; 65535 (both) a span whose
// sheets were all deleted.
#pragma once

#include <cstdint>

#include "sheet/base/xlsObj.h"

class xlsSupBook;

class xlsSheetRange : public xlsObj {
 public:
  xlsSheetRange() = default;
  xlsSheetRange(xlsSupBook* link, int16_t first, int16_t last)
      : link_(link), firstSheet_(first), lastSheet_(last) {}
  const char* getClassName() const override { return "xlsSheetRange"; }
  // A clone names the same workbook entry (never a deep copy).
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  // 0 for the same workbook entry and the same two indexes, else 1.
  int32_t compareTo(const xlsObj* other) const override;
  int32_t compareTo(const xlsObj* other, int32_t) const override { return compareTo(other); }

  // Marks the span in use, and the workbook entry (a book-level span), the
  // entry's missing-sheet flag (a lost sheet) or the first and last sheets.
  void markUsed();

  xlsSupBook* getLink() const { return link_; }
  int16_t getFirstSheet() const { return firstSheet_; }
  int16_t getLastSheet() const { return lastSheet_; }
  void setSheets(int16_t first, int16_t last) {
    firstSheet_ = first;
    lastSheet_ = last;
  }

  // The mark word of the manager's bookkeeping (-1 unmarked, -2 in use, or
  // the span's number).
  int32_t mark = -1;

 private:
  xlsSupBook* link_ = nullptr;  // borrowed: the manager owns the entries
  int16_t firstSheet_ = -1;
  int16_t lastSheet_ = -1;
};

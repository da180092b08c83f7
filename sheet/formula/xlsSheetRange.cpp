/*
 * Holds a span of sheets in a workbook entry, copies and compares it, and marks in that entry what
 * the span uses.
 */
#include "sheet/formula/xlsSheetRange.h"

#include "sheet/formula/xlsSupBook.h"

xlsObj* xlsSheetRange::clone(void*) const { return new xlsSheetRange(link_, firstSheet_, lastSheet_); }

void xlsSheetRange::copyFrom(const xlsObj* source, void*) {
  const xlsSheetRange* o = static_cast<const xlsSheetRange*>(source);
  if (o == nullptr) return;
  link_ = o->link_;
  firstSheet_ = o->firstSheet_;
  lastSheet_ = o->lastSheet_;
}

// Tells only equal from different, so it cannot order spans; mark is not compared.
int32_t xlsSheetRange::compareTo(const xlsObj* other) const {
  const xlsSheetRange* o = static_cast<const xlsSheetRange*>(other);
  return o != nullptr && o->link_ == link_ && o->firstSheet_ == firstSheet_ &&
                 o->lastSheet_ == lastSheet_
             ? 0
             : 1;
}

void xlsSheetRange::markUsed() {
  if (mark == -1) mark = -2;
  if (link_ == nullptr) return;
  if (firstSheet_ < 0) {
    if (firstSheet_ == -2) {
      if (link_->mark == -1) link_->mark = -2;
    } else {
      // The 65535 of a fully deleted span is -1 in an int16_t, so it lands here too.
      link_->missingSheet = true;
    }
    return;
  }
  if (xlsSupBook::SheetItem* item = link_->getSheetItem(firstSheet_)) item->used = true;
  if (lastSheet_ > firstSheet_) {
    if (xlsSupBook::SheetItem* item = link_->getSheetItem(lastSheet_)) item->used = true;
  }
}

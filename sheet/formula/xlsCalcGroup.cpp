/*
 * Merging tests membership before each add, so a shared workbook is listed once.
 */
#include "sheet/formula/xlsCalcGroup.h"

bool xlsCalcGroup::contains(const xlsBook* book) const { return books_.contains(book); }

void xlsCalcGroup::merge(const xlsCalcGroup& other) {
  if (&other == this) return;
  for (xlsBook* b : other.books_) {
    if (!contains(b)) books_.add(b);
  }
}

#include "sheet/formula/xlsCalcGroup.h"

#include <algorithm>

bool xlsCalcGroup::contains(const xlsBook* book) const {
  return std::find(books_.begin(), books_.end(), book) != books_.end();
}

void xlsCalcGroup::merge(const xlsCalcGroup& other) {
  for (xlsBook* b : other.books_) {
    if (!contains(b)) books_.push_back(b);
  }
}

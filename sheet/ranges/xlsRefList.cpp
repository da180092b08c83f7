#include "sheet/ranges/xlsRefList.h"

#include <cstring>

#include "sheet/ranges/xlsA1Reference.h"

bool xlsRefList::parse(const char* text, xlsRange* block) const {
  if (text == nullptr || block == nullptr) return false;
  // A sheet name ends at the last "!" (a quoted name may hold one).
  const char* bang = std::strrchr(text, '!');
  const char* ref = bang != nullptr ? bang + 1 : text;
  const size_t length = std::strlen(ref);
  xlsRangeRef r;
  if (length == 0 || readA1Reference(ref, length, &r) != length) return false;
  block->set(r.row1, r.col1, r.row2, r.col2);
  block->normalise();
  return true;
}

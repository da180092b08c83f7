/*
 * Clones a header text by filling a new entry through copyFrom, which ignores null and the entry
 * itself.
 */
#include "sheet/base/xlsHeaderTextEntry.h"

xlsObj* xlsHeaderTextEntry::clone(void* context) const {
  auto* e = new xlsHeaderTextEntry();
  e->copyFrom(this, context);
  return e;
}

void xlsHeaderTextEntry::copyFrom(const xlsObj* source, void*) {
  const auto* s = static_cast<const xlsHeaderTextEntry*>(source);
  if (s != nullptr && s != this) text = s->text;
}

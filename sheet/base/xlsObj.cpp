#include "sheet/base/xlsObj.h"

xlsObj* xlsObj::clone(void*) const { return nullptr; }

void xlsObj::copyFrom(const xlsObj*, void*) {}

// The two comparisons call each other by default; a class that is compared
// overrides at least one of them. The guard keeps a class that overrides
// neither from recursing without end: it then answers "different".
namespace {
thread_local int gCompareDepth = 0;
}

int32_t xlsObj::compareTo(const xlsObj* other, int32_t) const {
  if (gCompareDepth > 0) return 1;
  ++gCompareDepth;
  int32_t r = compareTo(other);
  --gCompareDepth;
  return r;
}

int32_t xlsObj::compareTo(const xlsObj* other) const {
  if (gCompareDepth > 0) return 1;
  ++gCompareDepth;
  int32_t r = compareTo(other, 0);
  --gCompareDepth;
  return r;
}

int32_t xlsNoOp(int32_t code) { return code; }

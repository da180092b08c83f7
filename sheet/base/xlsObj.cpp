#include "sheet/base/xlsObj.h"

xlsObj* xlsObj::clone(void*) const { return nullptr; }

void xlsObj::copyFrom(const xlsObj*, void*) {}

// The two comparisons call each other by default; a class that is compared
// overrides at least one of them. A class that overrides neither would
// recurse without end: when the default form of one pair of objects is
// entered again for the same pair, it answers "different". Other objects
// compared meanwhile (the parts of an overriding class) answer for themselves.
namespace {
struct DefaultCompare {
  const xlsObj* self;
  const xlsObj* other;
  const DefaultCompare* outer;
};
thread_local const DefaultCompare* gDefaultCompare = nullptr;

bool Reentered(const xlsObj* self, const xlsObj* other) {
  for (const DefaultCompare* d = gDefaultCompare; d != nullptr; d = d->outer)
    if (d->self == self && d->other == other) return true;
  return false;
}

class DefaultScope {
 public:
  DefaultScope(const xlsObj* self, const xlsObj* other) : entry_{self, other, gDefaultCompare} {
    gDefaultCompare = &entry_;
  }
  ~DefaultScope() { gDefaultCompare = entry_.outer; }
  DefaultScope(const DefaultScope&) = delete;
  DefaultScope& operator=(const DefaultScope&) = delete;

 private:
  DefaultCompare entry_;
};
}  // namespace

int32_t xlsObj::compareTo(const xlsObj* other, int32_t) const {
  if (Reentered(this, other)) return 1;
  DefaultScope scope(this, other);
  return compareTo(other);
}

int32_t xlsObj::compareTo(const xlsObj* other) const {
  if (Reentered(this, other)) return 1;
  DefaultScope scope(this, other);
  return compareTo(other, 0);
}

int32_t xlsNoOp(int32_t code) { return code; }

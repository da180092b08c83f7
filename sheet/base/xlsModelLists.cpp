/*
 * Implements the model's small lists and the values of row and column runs. Index texts are
 * changed through setText, where an empty text removes its entry and shifts the later ones, and
 * fillTexts builds on that. The multicasters call borrowed listeners in order of adding. Run
 * copies carry values only, so linking runs is left to the code that holds them.
 */
#include "sheet/base/xlsModelLists.h"

#include <algorithm>

xlsObj* xlsRangeList::clone(void* context) const {
  auto* copy = new xlsRangeList();
  copy->copyFrom(this, context);
  return copy;
}

bool xlsIndexTextList::setText(int32_t index, const KrString& text) {
  if (index < 0 || index >= kMaxEntries) return false;
  if (text.isEmpty()) {
    // Removing past the end changes nothing and still succeeds.
    if (static_cast<size_t>(index) < entries_.size()) entries_.erase(entries_.begin() + index);
    return true;
  }
  if (static_cast<size_t>(index) >= entries_.size())
    entries_.resize(static_cast<size_t>(index) + 1);
  entries_[static_cast<size_t>(index)] = text;
  return true;
}

KrString xlsIndexTextList::getText(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return KrString("");
  const KrString& t = entries_[static_cast<size_t>(index)];
  return t.isNull() ? KrString("") : t;
}

void xlsIndexTextList::fillTexts(int32_t first, int32_t last, const xlsIndexTextList& source,
                                 int32_t start, int32_t count) {
  // Refusing a count of 0 here also keeps the modulo in textFor from dividing by zero.
  if (first < 0 || last < first || last >= kMaxEntries || start < 0 || count == 0 || count < -1)
    return;
  const int32_t n = last - first + 1;
  const int32_t sourceCount = source.count();
  if (sourceCount <= start) {
    // Nothing to repeat: the target entries go.
    for (int32_t i = 0; i < n; ++i) setText(first, KrString(""));
    return;
  }
  // A pattern reaching past the source's end is cut to it, and the target with it.
  if (n == count && static_cast<int64_t>(start) + count - sourceCount > 0) {
    // With 5 source entries, start 3 and count 4, cut is 2: the last two target entries are
    // removed and two are left to fill.
    const int32_t cut = start + count - sourceCount;
    for (int32_t i = 0; i < cut && last >= first; ++i) setText(last--, KrString(""));
    count -= cut;
    if (last < first || count <= 0) return;
  }
  // Copies first: the source may be this list.
  const int32_t span = count == -1 ? 1 : count;
  std::vector<KrString> pattern;
  pattern.reserve(static_cast<size_t>(span));
  for (int32_t i = 0; i < span; ++i) pattern.push_back(source.getText(start + i));
  auto textFor = [&](int32_t offset) -> const KrString& {
    // With count 2 and targets 4 to 8, the offsets 0 to 4 pick pattern entries 0, 1, 0, 1, 0.
    return count == -1 ? pattern[0] : pattern[static_cast<size_t>(offset % count)];
  };
  if (first < start && &source == this && last >= start) {
    for (int32_t j = first; j <= last; ++j) setText(j, textFor(j - first));
  } else {
    // Going down, an empty text at j shifts only entries above j, so the places still to be filled
    // keep their index.
    for (int32_t j = last; j >= first; --j) setText(j, textFor(j - first));
  }
}

// Duplicates and null are accepted: a listener added twice is called twice and needs two removals,
// and the forwarding loops skip null.
void xlsMulticastBase::add(xlsMulticastListener* listener) { listeners_.push_back(listener); }

void xlsMulticastBase::remove(xlsMulticastListener* listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

// A callback must not add or remove listeners here, because the loop is walking the vector they
// would change.
void xlsMulticastA::onEvent(int32_t a) {
  for (xlsMulticastListener* l : listeners_)
    if (l != nullptr) l->onEvent(a);
}

void xlsMulticastA::onEvent2(int32_t a, int32_t b) {
  for (xlsMulticastListener* l : listeners_)
    if (l != nullptr) l->onEvent2(a, b);
}

void xlsMulticastB::onNotify() {
  for (xlsMulticastListener* l : listeners_)
    if (l != nullptr) l->onNotify();
}

xlsRCInfoRun::xlsRCInfoRun(int32_t lastIndex, int32_t runSize, uint8_t option)
    : last(lastIndex), size(runSize), opt2(option) {}

// The base is built with its default constructor because its copy constructor is deleted; prev and
// next stay null from their initializers.
xlsRCInfoRun::xlsRCInfoRun(const xlsRCInfoRun& other) : xlsObj() { copyValues(other); }

// Neither deletes nor relinks the neighbours, so whoever deletes a run must mend their links.
xlsRCInfoRun::~xlsRCInfoRun() {
  prev = nullptr;
  next = nullptr;
}

void xlsRCInfoRun::setSize(int32_t newSize, uint8_t o1, uint8_t o2) {
  opt1 = o1;
  if (newSize > 0) size = newSize;
  // From size 20, a new size of 0 leaves 20 and sets opt4 to 1; a negative one also leaves 20 but
  // sets opt4 to 0.
  opt4 = newSize == 0 ? 1 : 0;
  opt2 = o2;
}

// The links are left out, so a run can be overwritten while it stays in its list.
void xlsRCInfoRun::copyValues(const xlsRCInfoRun& other) {
  first = other.first;
  last = other.last;
  size = other.size;
  flags = other.flags;
  format = other.format;
  opt1 = other.opt1;
  opt2 = other.opt2;
  opt3 = other.opt3;
  opt4 = other.opt4;
  opt5 = other.opt5;
}

bool xlsRCInfoRun::differs(const xlsRCInfoRun& o) const {
  return first != o.first || last != o.last || size != o.size || format != o.format ||
         opt1 != o.opt1 || opt2 != o.opt2 || opt3 != o.opt3 || opt4 != o.opt4 || opt5 != o.opt5;
}

xlsRCInfoRun* xlsRCInfoRun::cloneMapped(const xlsRCInfoRun& other, const xlsStyleMap* styleMap) {
  // The zeros are overwritten at once by copyValues; the caller owns the new run.
  auto* run = new xlsRCInfoRun(0, 0, 0);
  run->copyValues(other);
  if (styleMap != nullptr && styleMap->translates()) run->format = styleMap->map(other.format);
  return run;
}

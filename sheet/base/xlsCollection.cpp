/*
 * Keeps a growable array of xlsObj pointers in which a null slot is a hole. Entries in use lie
 * below count_ while the array may be larger; setCount works out a new capacity and resize swaps
 * the array. Freeing the array leaves the objects alone, so the deleting calls and the destructor
 * of xlsOwningList free them one by one. The pool operations search by equals and record an
 * entry's index as its position.
 */
#include "sheet/base/xlsCollection.h"

#include <algorithm>
#include <cstring>
#include <vector>

// A negative size counts as 0, and size 0 allocates nothing. The empty parentheses zero the new
// slots, so untouched ones read as holes.
xlsSlotArray::xlsSlotArray(int32_t size) : size_(size < 0 ? 0 : size), slots_(nullptr) {
  if (size_ > 0) slots_ = new xlsObj*[size_]();
}

xlsSlotArray::~xlsSlotArray() { delete[] slots_; }

xlsCollection::~xlsCollection() { delete storage_; }

void xlsCollection::clear() {
  count_ = 0;
  setStorage(nullptr);
}

xlsObj* xlsCollection::clone(void* context) const {
  xlsCollection* copy = new xlsCollection();
  copy->copyFrom(this, context);
  return copy;
}

void xlsCollection::copyFrom(const xlsObj* sourceObj, void* context) {
  const xlsCollection* source = static_cast<const xlsCollection*>(sourceObj);
  if (source == nullptr || source == this) return;
  if (source->count_ == 0) {
    clear();
    return;
  }
  // Elements already held keep their place when their class matches; the
  // old array is read before the new one is installed.
  xlsSlotArray* old = storage_;
  int32_t oldCount = count_;
  // Assigned directly, because setStorage would free the old array while prev still reads from it.
  storage_ = newStorage(source->capacity());
  count_ = 0;
  xlsObj** dst = storage_->slots();
  xlsObj** src = source->slots();
  xlsObj** prev = old == nullptr ? nullptr : old->slots();
  for (int32_t i = 0; i < source->count_; ++i) {
    xlsObj* element = src[i];
    xlsObj* mine = (prev != nullptr && i < oldCount) ? prev[i] : nullptr;
    if (element == nullptr) {
      dst[i] = nullptr;
      delete mine;
    } else if (mine != nullptr && std::strcmp(mine->getClassName(), element->getClassName()) == 0) {
      mine->copyFrom(element, context);
      dst[i] = mine;
    } else {
      delete mine;
      dst[i] = element->clone(context);
    }
    if (prev != nullptr && i < oldCount) prev[i] = nullptr;
    ++count_;
  }
  if (prev != nullptr) {
    // With 5 elements held and 3 in the source, slots 3 and 4 are deleted here.
    for (int32_t i = source->count_; i < oldCount && i < old->size(); ++i) {
      delete prev[i];
      prev[i] = nullptr;
    }
  }
  delete old;
}

void xlsCollection::trim() {
  int32_t last = lastUsedIndex();
  if (last + 1 < count_) setCount(last + 1, true);
}

int32_t xlsCollection::add(xlsObj* object) {
  int32_t index = count_;
  setCount(count_ + 1);
  slots()[index] = object;
  return index;
}

// Leaves a hole and keeps the count, so later indexes do not shift; removeRange closes the gap.
void xlsCollection::deleteAt(int32_t index) {
  if (index < 0 || index >= count_) return;
  xlsObj** s = slots();
  if (s[index] != nullptr) {
    delete s[index];
    s[index] = nullptr;
  }
}

void xlsCollection::deleteRange(int32_t from, int32_t n) { clearRange(from, n, false); }

// A negative start is clipped: from -2 with n 5 becomes from 0 with n 3. With keep the slots are
// emptied but the objects are not deleted.
void xlsCollection::clearRange(int32_t from, int32_t n, bool keep) {
  if (from < 0) {
    n += from;
    from = 0;
  }
  if (n <= 0 || from >= count_) return;
  if (from + n > count_) n = count_ - from;
  xlsObj** s = slots();
  for (int32_t i = from + n - 1; i >= from; --i) {
    if (s[i] != nullptr) {
      if (!keep) delete s[i];
      s[i] = nullptr;
    }
  }
}

// A negative start is refused, not clipped. Of 6 entries, removeRange(1, 2) deletes slots 1 and 2,
// moves slots 3 to 5 down by two and leaves a count of 4.
void xlsCollection::removeRange(int32_t from, int32_t n) {
  if (from < 0 || n <= 0 || from >= count_) return;
  if (from + n > count_) n = count_ - from;
  xlsObj** s = slots();
  for (int32_t i = from; i < from + n; ++i) {
    delete s[i];
    s[i] = nullptr;
  }
  for (int32_t i = from + n; i < count_; ++i) {
    s[i - n] = s[i];
    s[i] = nullptr;
  }
  setCount(count_ - n, true);
}

int32_t xlsCollection::indexOf(const xlsObj* object) const {
  xlsObj** s = slots();
  for (int32_t i = 0; i < count_; ++i) {
    if (s[i] == object) return i;
  }
  return -1;
}

int32_t xlsCollection::firstUsedIndex() const {
  xlsObj** s = slots();
  for (int32_t i = 0; i < count_; ++i) {
    if (s[i] != nullptr) return i;
  }
  return count_ - 1;
}

int32_t xlsCollection::lastUsedIndex() const {
  xlsObj** s = slots();
  for (int32_t i = count_ - 1; i >= 0; --i) {
    if (s[i] != nullptr) return i;
  }
  return -1;
}

void xlsCollection::ensureCount(int32_t n) {
  if (count_ < n) setCount(n, false);
}

// With 5 entries, insertSpace(2, 3) moves slots 2 to 4 up to 5 to 7 and the count becomes 8. At or
// past the end the count just grows to index + n.
void xlsCollection::insertSpace(int32_t index, int32_t n) {
  if (n <= 0 || index < 0) return;
  if (index < count_) {
    moveBlock(index + n, index, count_ - index);
  } else {
    setCount(index + n, false);
  }
}

// Deletes what the moved entries replace and leaves holes where they came from. Each direction
// starts at the end where an overlapping entry is moved on before its slot is written.
void xlsCollection::moveBlock(int32_t destination, int32_t source, int32_t n) {
  if (n <= 0 || source < 0 || destination < 0) return;
  int32_t last = std::min(source + n - 1, count_ - 1);
  if (last < source || destination == source) return;
  int32_t moved = last - source + 1;
  if (destination < source) {
    xlsObj** s = slots();
    for (int32_t i = source; i <= last; ++i) {
      int32_t d = destination + (i - source);
      if (s[d] != nullptr && s[d] != s[i]) delete s[d];
      s[d] = s[i];
      s[i] = nullptr;
    }
  } else {
    // Growing may replace the array, so the slots are fetched only afterwards.
    ensureCount(last + (destination - source) + 1);
    xlsObj** s = slots();
    for (int32_t i = last; i >= source; --i) {
      int32_t d = destination + (i - source);
      if (s[d] != nullptr && s[d] != s[i]) delete s[d];
      s[d] = s[i];
      s[i] = nullptr;
    }
  }
  if (moved < n) deleteRange(destination + moved, n - moved);
}

// Reorders without deleting: the entries between the two places shift by n to fill the gap, and
// destination is where the range starts afterwards. For a b c d e, moveRange(1, 3, 2) gives a d e
// b c.
void xlsCollection::moveRange(int32_t destination, int32_t source, int32_t n) {
  // The range is cut at the count and at the room behind the destination, so
  // a range that reaches past the end moves only the entries that exist.
  if (source < 0 || destination < 0 || source >= count_ || n <= 0) return;
  n = std::min(n, count_ - source);
  n = std::min(n, count_ - destination);
  if (n <= 0 || destination == source) return;
  xlsObj** s = slots();
  std::vector<xlsObj*> saved(s + source, s + source + n);
  if (destination < source) {
    for (int32_t i = source - 1; i >= destination; --i) s[i + n] = s[i];
  } else {
    for (int32_t i = source + n; i < destination + n; ++i) s[i - n] = s[i];
  }
  for (int32_t i = 0; i < n; ++i) s[destination + i] = saved[static_cast<size_t>(i)];
}

xlsObj* xlsCollection::removeLast() {
  if (count_ <= 0) return nullptr;
  --count_;
  xlsObj** s = slots();
  xlsObj* last = s[count_];
  // Cleared because a later setCount that is not exact can bring this slot back into the count.
  s[count_] = nullptr;
  return last;
}

void xlsCollection::removeElement(const xlsObj* object) {
  int32_t index = indexOf(object);
  if (index < 0) return;  // not held: the collection stays as it is
  removeRange(index, 1);
}

// The previous entry is overwritten but not deleted; replaceAt deletes it unless keep is set.
void xlsCollection::setAt(int32_t index, xlsObj* object) {
  if (index < 0 || index >= count_) return;
  slots()[index] = object;
}

void xlsCollection::replaceAt(int32_t index, xlsObj* object, bool keep) {
  if (index < 0 || index >= count_) return;
  xlsObj** s = slots();
  if (!keep && s[index] != nullptr && s[index] != object) delete s[index];
  s[index] = object;
}

void xlsCollection::setCount(int32_t n, bool exact) { setCount(n, exact, false); }

// Without exact the array never shrinks. Growth adds a sixth of the count, at least 4 and at most
// 1024, or goes straight to n when that is more: a full array of 60 asked for 61 gets 70 slots.
void xlsCollection::setCount(int32_t n, bool exact, bool keep) {
  if (n < 0) n = 0;
  int32_t c = capacity();
  int32_t newCapacity;
  if (!exact) {
    if (c >= n) {
      count_ = n;
      return;
    }
    newCapacity = c + std::min(1024, std::max(4, count_ / 6));
    if (n > newCapacity) newCapacity = n;
  } else {
    newCapacity = n;
  }
  if (newCapacity == c) {
    count_ = n;
    return;
  }
  if (newCapacity < c) {
    // Has to run while count_ is still the old value, because clearRange stops at the count.
    if (count_ > newCapacity) clearRange(newCapacity, count_ - newCapacity, keep);
    // Slots beyond the count may still hold pointers the collection does
    // not see; they are dropped with the array, as the count says.
    resize(newCapacity, true);
  } else {
    resize(newCapacity, true);
  }
  count_ = n;
}

void xlsCollection::resize(int32_t newCapacity, bool keep) {
  if (newCapacity <= 0) {
    setStorage(nullptr);
    return;
  }
  xlsSlotArray* fresh = newStorage(newCapacity);
  if (keep && storage_ != nullptr) {
    int32_t n = std::min(newCapacity, storage_->size());
    std::memcpy(fresh->slots(), storage_->slots(), sizeof(xlsObj*) * static_cast<size_t>(n));
  }
  setStorage(fresh);
}

void xlsCollection::pruneAt(int32_t index) {
  xlsObj* element = getAt(index);
  if (element == nullptr) return;
  element->trim();
  if (element->isEmpty()) {
    delete element;
    slots()[index] = nullptr;
  }
}

void xlsCollection::prune() {
  for (int32_t i = count_ - 1; i >= 0; --i) pruneAt(i);
  trim();
}

void xlsCollection::setStorage(xlsSlotArray* array) {
  if (storage_ != nullptr && storage_ != array) delete storage_;
  storage_ = array;
}

xlsSlotArray* xlsCollection::newStorage(int32_t n) const { return new xlsSlotArray(n); }

xlsObj* xlsCollection::getAt(int32_t index) const {
  if (index < 0 || index >= count_) return nullptr;
  return slots()[index];
}

// ---- pool operations ----

int32_t xlsCollection::intern(xlsCellValue* item, int32_t mode) {
  // A miss stores a clone, so the item stays the caller's either way; its position is set to the
  // index answered.
  if (item == nullptr) return -1;
  for (int32_t i = count_ - 1; i >= 0; --i) {
    xlsObj* e = slots()[i];
    if (e != nullptr && e->equals(item, mode)) {
      item->setPosition(i);
      return i;
    }
  }
  // The mode travels in the context pointer as a plain number, not as an address.
  int32_t index = add(item->clone(reinterpret_cast<void*>(static_cast<intptr_t>(mode))));
  item->setPosition(index);
  return index;
}

int32_t xlsCollection::internIfDetached(xlsCollection* list, int32_t index, int32_t mode) {
  xlsCellValue* item = list == nullptr ? nullptr : static_cast<xlsCellValue*>(list->getAt(index));
  if (item == nullptr) return -1;
  if (item->isDetached()) return intern(item, mode);
  return item->getPosition();
}

int32_t xlsCollection::internInto(xlsCellValue* item, bool deleteDuplicate) {
  if (item == nullptr) return -1;
  int32_t lowestHole = -1;
  for (int32_t i = count_ - 1; i >= 0; --i) {
    xlsObj* e = slots()[i];
    if (e == nullptr) {
      lowestHole = i;
      continue;
    }
    if (e->equals(item)) {
      if (deleteDuplicate && e != item) delete item;
      return i;
    }
  }
  // Unlike intern, this stores the item itself. The whole list was searched downwards first, so
  // the hole is the lowest one: in A, hole, B, hole a new C goes to 1.
  if (lowestHole >= 0) {
    slots()[lowestHole] = item;
    return lowestHole;
  }
  return add(item);
}

// A miss answers the count, not -1.
int32_t xlsCollection::findEqual(const xlsObj* item) const {
  for (int32_t i = 0; i < count_; ++i) {
    xlsObj* e = slots()[i];
    if (e != nullptr && e->equals(item, 0)) return i;
  }
  return count_;
}

void xlsCollection::compactFrom(int32_t start) {
  if (start < 0) start = 0;
  xlsObj** s = slots();
  int32_t out = start;
  for (int32_t i = start; i < count_; ++i) {
    xlsObj* e = s[i];
    // Nulled before the write below, because out may equal i when the entry stays where it is.
    s[i] = nullptr;
    if (e != nullptr && !static_cast<xlsCellValue*>(e)->isDetached()) s[out++] = e;
  }
  if (out < count_) count_ = out;
  trim();
}

// Moves nothing, but numbers the entries from n on in the order compactFrom(n) packs them. With n
// 2 and A, B, a detached C, D, E, the positions of A, B, D and E become 0, 1, 2 and 3, and 4 is
// returned.
int32_t xlsCollection::renumber(int32_t n) {
  int32_t next = n;
  for (int32_t i = 0; i < count_; ++i) {
    xlsCellValue* e = static_cast<xlsCellValue*>(slots()[i]);
    if (e == nullptr) continue;
    if (i < n) {
      e->setPosition(i);
    } else if (!e->isDetached()) {
      e->setPosition(next++);
    }
  }
  return next;
}

// The range excludes to and is clipped to the list. The cast is unchecked, so the entries must be
// xlsCellValue objects.
void xlsCollection::detachRange(int32_t from, int32_t to) {
  for (int32_t i = std::max(0, from); i < std::min(to, count_); ++i) {
    xlsCellValue* e = static_cast<xlsCellValue*>(slots()[i]);
    if (e != nullptr) e->setPosition(-1);
  }
}

void xlsCollection::placeRange(int32_t from, int32_t to) {
  for (int32_t i = std::max(0, from); i < std::min(to, count_); ++i) {
    xlsCellValue* e = static_cast<xlsCellValue*>(slots()[i]);
    if (e != nullptr) e->setPosition(i);
  }
}

void xlsCollection::placeFirst(int32_t n) {
  placeRange(0, n);
  detachRange(n, count_);
}

// ---- owning list ----

xlsOwningList::~xlsOwningList() {
  // Has to happen here, since the base destructor that runs next frees only the array.
  for (int32_t i = 0; i < getCount(); ++i) deleteAt(i);
}

// The inherited clone would make a plain xlsCollection, whose destructor does not delete the
// copied elements.
xlsObj* xlsOwningList::clone(void* context) const {
  xlsOwningList* copy = new xlsOwningList();
  copy->copyFrom(this, context);
  return copy;
}

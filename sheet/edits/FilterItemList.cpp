/*
 * Stores filter entries in arrays that grow on demand, with owned texts and nested lists that move
 * rather than copy. Access by index goes through a bounds check and then a resize, which builds a
 * new array, carries the kept elements over and only then drops the old one. Capacity and count
 * are separate: growing makes slots reachable, while the count tells how many are in use. A
 * pointer to an element is good only until the next resize of its array.
 */
#include "sheet/edits/FilterItemList.h"

#include <algorithm>
#include <cstring>

// ---- FilterText

void FilterText::assign(const char* text) {
  if (text == nullptr) {
    m_bytes.reset();
    m_length = 0;
    return;
  }
  const size_t n = std::strlen(text);
  // The copy is complete before the old buffer is freed, so `text` may point into this object's
  // own buffer.
  std::unique_ptr<char[]> copy(new char[n + 1]);
  std::memcpy(copy.get(), text, n + 1);
  m_bytes = std::move(copy);
  m_length = static_cast<int32_t>(n);
}

void FilterText::assign(const FilterText& other) { assign(other.c_str()); }

bool FilterText::equals(const char* text) const {
  // With either side null, the result is true only when both are; strcmp below must not see a
  // null.
  if (m_bytes == nullptr || text == nullptr) return m_bytes == nullptr && text == nullptr;
  return std::strcmp(m_bytes.get(), text) == 0;
}

// ---- FilterItem

FilterItem::FilterItem() = default;
FilterItem::~FilterItem() = default;

void FilterItem::reset() {
  text.assign("");
  state = 1;
  mark = 0;
  children.reset();
}

void FilterItem::copyValues(const FilterItem& other) {
  if (this == &other) return;
  text = other.text;
  state = other.state;
  mark = other.mark;
  kind = other.kind;
}

void FilterItem::assign(FilterItem& other) {
  if (this == &other) return;
  // `other` keeps its text, state, mark and kind; only the sub-entries change owner.
  copyValues(other);
  children = std::move(other.children);
}

// ---- FilterItemList

FilterItemList::FilterItemList(int32_t capacity, int32_t growth) : m_growth(growth > 0 ? growth : kFilterGrowthStep) {
  if (capacity > 0) resize(capacity, m_default);
}

FilterItemList::~FilterItemList() = default;

bool FilterItemList::resize(int32_t capacity, const FilterItem& fill) {
  // The limit leaves room for the growth past the last index: with step 10, index 1048575 asks for
  // 1048586 slots, exactly the largest capacity allowed.
  if (capacity < 0 || capacity > kFilterMaxIndex + m_growth) return false;
  if (capacity == 0) {
    m_items.reset();
    m_capacity = 0;
    m_count = 0;
    return true;
  }
  std::unique_ptr<FilterItem[]> items(new FilterItem[static_cast<size_t>(capacity)]);
  const int32_t kept = std::min(m_capacity, capacity);
  for (int32_t i = 0; i < kept; ++i) items[i].assign(m_items[i]);
  // A copy of the fill item (its values; its sub-entries stay with it) in
  // every new slot. The fill may be one of the old slots: copy before the
  // old array goes.
  for (int32_t i = m_capacity; i < capacity; ++i) items[i].copyValues(fill);
  m_items = std::move(items);
  m_capacity = capacity;
  // Shrinking drops the items past the new capacity, so the count must come down with it; growing
  // leaves it alone.
  m_count = std::min(m_count, capacity);
  return true;
}

bool FilterItemList::grow(int32_t index) {
  if (index < m_capacity) return true;
  // Copied first: resize replaces the array the fill is read from.
  FilterItem fill;
  fill.copyValues(m_default);
  // With capacity 10 and step 10, asking for index 10 makes 21 slots, so the next ten indexes need
  // no new array.
  return resize(index + 1 + m_growth, fill);
}

FilterItem* FilterItemList::slot(int32_t index) {
  // The index test comes first, so a refused index never causes an allocation. The count is not
  // raised here, even for a slot past it.
  if (index < 0 || index >= kFilterMaxIndex || !grow(index)) return nullptr;
  return &m_items[index];
}

FilterItem* FilterItemList::at(int32_t index) {
  if (index < 0 || index >= m_count) return nullptr;
  // An index below the count is also below the capacity, so this call does not grow the array.
  return slot(index);
}

void FilterItemList::clear() {
  for (int32_t i = 0; i < m_count && i < m_capacity; ++i) m_items[i].reset();
  m_count = 0;
}

FilterItem* FilterItemList::append(FilterItem& item, int32_t state) {
  // A full array has count equal to capacity, and that index is what makes grow enlarge it.
  if (m_count >= kFilterMaxIndex || !grow(m_count)) return nullptr;
  FilterItem& target = m_items[m_count];
  target.assign(item);
  // Set after the assign, which would otherwise leave the state copied from `item`.
  target.state = state;
  ++m_count;
  return &target;
}

int32_t FilterItemList::find(const char* text) const {
  for (int32_t i = 0; i < m_count && i < m_capacity; ++i)
    if (m_items[i].text.equals(text)) return i;
  return -1;
}

int32_t FilterItemList::find(const char* text, uint8_t kind) const {
  for (int32_t i = 0; i < m_count && i < m_capacity; ++i)
    if (m_items[i].kind == kind && m_items[i].text.equals(text)) return i;
  return -1;
}

void FilterItemList::assign(FilterItemList& other) {
  if (this == &other) return;
  // Old items beyond the new count must not keep their texts or sub-entries.
  clear();
  for (int32_t i = 0; i < other.m_count && i < other.m_capacity; ++i) {
    FilterItem* target = slot(i);
    if (target == nullptr) break;
    target->assign(other.m_items[i]);
    // Raised item by item, so if a slot is refused the count covers just the items taken over.
    m_count = i + 1;
  }
}

// ---- Groups and sets

void FilterItemGroup::assign(FilterItemGroup& other) {
  if (this == &other) return;
  range = other.range;
  items.assign(other.items);
}

FilterListSet::FilterListSet() {
  // Ten groups to start with, each holding a list of ten slots, and ten ranges of -1.
  resizeGroups(kFilterGrowthStep);
  resizeRanges(kFilterGrowthStep, m_defaultRange);
}

FilterListSet::~FilterListSet() {
  // The ranges go first, then the groups.
  m_ranges.reset();
  m_groups.reset();
}

bool FilterListSet::resizeGroups(int32_t capacity) {
  if (capacity < 0 || capacity > kFilterMaxIndex + kFilterGrowthStep) return false;
  if (capacity == 0) {
    m_groups.reset();
    m_groupCapacity = 0;
    groupCount = 0;
    return true;
  }
  std::unique_ptr<FilterItemGroup[]> groups(new FilterItemGroup[static_cast<size_t>(capacity)]);
  const int32_t kept = std::min(m_groupCapacity, capacity);
  // Kept groups hand over their sub-entries; slots past them stay as the group's constructor made
  // them, so no fill is needed.
  for (int32_t i = 0; i < kept; ++i) groups[i].assign(m_groups[i]);
  m_groups = std::move(groups);
  m_groupCapacity = capacity;
  groupCount = std::min(groupCount, capacity);
  return true;
}

bool FilterListSet::resizeRanges(int32_t capacity, const FilterRange& fill) {
  if (capacity < 0 || capacity > kFilterMaxIndex + kFilterGrowthStep) return false;
  const FilterRange filler = fill;  // `fill` may live in the old array
  if (capacity == 0) {
    m_ranges.reset();
    m_rangeCapacity = 0;
    rangeCount = 0;
    return true;
  }
  std::unique_ptr<FilterRange[]> ranges(new FilterRange[static_cast<size_t>(capacity)]);
  const int32_t kept = std::min(m_rangeCapacity, capacity);
  for (int32_t i = 0; i < kept; ++i) ranges[i] = m_ranges[i];
  for (int32_t i = m_rangeCapacity; i < capacity; ++i) ranges[i] = filler;
  m_ranges = std::move(ranges);
  m_rangeCapacity = capacity;
  rangeCount = std::min(rangeCount, capacity);
  return true;
}

FilterItemGroup* FilterListSet::group(int32_t index) {
  if (index < 0 || index >= kFilterMaxIndex) return nullptr;
  // Growth works as in the lists: index 10 with capacity 10 gives 21 groups. groupCount stays as
  // it was.
  if (index >= m_groupCapacity && !resizeGroups(index + 1 + kFilterGrowthStep)) return nullptr;
  return &m_groups[index];
}

FilterRange* FilterListSet::rangeAt(int32_t index) {
  if (index < 0 || index >= kFilterMaxIndex) return nullptr;
  if (index >= m_rangeCapacity && !resizeRanges(index + 1 + kFilterGrowthStep, m_defaultRange)) return nullptr;
  return &m_ranges[index];
}

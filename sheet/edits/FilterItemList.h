// The value containers of the autofilter and sort menus: per filtered
// column a list of entries (its distinct texts, each with a check state and,
// for grouped entries, a nested list), the group of a column (a list with
// the cell range it belongs to) and the set of groups and ranges of one
// filtered range. They are plain values owned by their container; nothing
// in them knows about sheets.
//
// Lists grow only when an index at or past their capacity is asked for, and
// then to exactly index + 1 + the growth step (10); a resize always makes a
// new array and moves the kept items into it. Indexes come from the host
// and from files: an index at or past kFilterMaxIndex (the large grid's
// rows) is refused, never grown to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The largest index a list grows to, plus one: the large grid's row count
// (columns, 16,384, are fewer).
constexpr int32_t kFilterMaxIndex = 1048576;
constexpr int32_t kFilterGrowthStep = 10;

// An owned 8-bit text: its length (bytes, terminator not counted) and a heap
// copy with a terminating NUL. An empty text owns a one-byte buffer; a text
// assigned a null C string owns none.
class FilterText {
 public:
  FilterText() : FilterText("") {}
  explicit FilterText(const char* text) { assign(text); }
  FilterText(const FilterText& other) { assign(other); }
  FilterText& operator=(const FilterText& other) {
    if (this != &other) assign(other);
    return *this;
  }
  ~FilterText() = default;

  void assign(const char* text);
  void assign(const FilterText& other);
  int32_t length() const { return m_length; }
  // The text, or null for a text without buffer.
  const char* c_str() const { return m_bytes.get(); }
  bool isNull() const { return m_bytes == nullptr; }
  // Two null texts are equal, a null and a non-null text are not, others
  // compare their bytes up to the terminator.
  bool equals(const char* text) const;

 private:
  int32_t m_length = 0;
  std::unique_ptr<char[]> m_bytes;
};

class FilterItemList;

// One entry: its text, state (1 when made or reset), mark (0), kind and its
// owned list of sub-entries (null without).
class FilterItem {
 public:
  FilterItem();
  ~FilterItem();
  FilterItem(const FilterItem&) = delete;
  FilterItem& operator=(const FilterItem&) = delete;

  // Text "", state 1, mark 0, sub-entries deleted; the kind stays.
  void reset();
  // Copies text, state, mark and kind; deletes its own sub-entries and
  // takes over `other`'s, which is left without any.
  void assign(FilterItem& other);
  // The same without the sub-entries (they stay where they are).
  void copyValues(const FilterItem& other);

  FilterText text;
  int32_t state = 1;
  uint8_t mark = 0;
  uint8_t kind = 0;
  std::unique_ptr<FilterItemList> children;
};

// The array part of a list: its slots (every slot an initialised item), the
// item new slots copy and the capacity.
class FilterItemList {
 public:
  explicit FilterItemList(int32_t capacity = 0, int32_t growth = kFilterGrowthStep);
  ~FilterItemList();
  FilterItemList(const FilterItemList&) = delete;
  FilterItemList& operator=(const FilterItemList&) = delete;

  int32_t count() const { return m_count; }
  int32_t capacity() const { return m_capacity; }
  // The autofilter's column menus: where the column's button lies on
  // screen (left, top, right, bottom; all -1 until it was drawn).
  int32_t buttonRect[4] = {-1, -1, -1, -1};
  int32_t growth() const { return m_growth; }
  FilterItem& defaultItem() { return m_default; }

  // A new array of `capacity` slots: the first min(old, new) items are moved
  // in order, the rest are copies of `fill`; 0 frees the array. The count
  // stays within the new capacity. False (nothing changed) for a capacity
  // below 0 or past kFilterMaxIndex + the growth step.
  bool resize(int32_t capacity, const FilterItem& fill);
  // The slot at `index` when it is below the count (bounded) or anywhere
  // below kFilterMaxIndex (unbounded), growing the array to index + 1 + the
  // growth step when the index reaches the capacity; null otherwise.
  FilterItem* at(int32_t index);
  FilterItem* slot(int32_t index);
  // Resets every item below the count; the count becomes 0.
  void clear();
  // Moves `item` (assign) into the slot at the count with the given state and
  // counts it; null when the list is full.
  FilterItem* append(FilterItem& item, int32_t state);
  // The index of the first item below the count whose text equals `text`
  // (and whose kind equals `kind`), or -1.
  int32_t find(const char* text) const;
  int32_t find(const char* text, uint8_t kind) const;
  // Count and items taken over from `other` item by item (sub-entries
  // move); its items are left reset.
  void assign(FilterItemList& other);

 private:
  bool grow(int32_t index);

  int32_t m_count = 0;
  std::unique_ptr<FilterItem[]> m_items;
  FilterItem m_default;
  int32_t m_capacity = 0;
  int32_t m_growth = kFilterGrowthStep;
};

// A cell range of four integers (all -1: none).
struct FilterRange {
  int32_t row1 = -1, col1 = -1, row2 = -1, col2 = -1;
};

// The list of one column with the range it belongs to.
class FilterItemGroup {
 public:
  FilterItemGroup() : items(kFilterGrowthStep, kFilterGrowthStep) {}
  // Copies the count and the range and moves the items one by one.
  void assign(FilterItemGroup& other);

  FilterItemList items;
  FilterRange range;
};

// The groups and ranges of one filtered range.
class FilterListSet {
 public:
  FilterListSet();
  ~FilterListSet();
  FilterListSet(const FilterListSet&) = delete;
  FilterListSet& operator=(const FilterListSet&) = delete;

  // The group list's array resized as FilterItemList::resize does (groups
  // kept move over); false for a capacity outside 0..kFilterMaxIndex.
  bool resizeGroups(int32_t capacity);
  // The range list resized, new slots copies of `fill`.
  bool resizeRanges(int32_t capacity, const FilterRange& fill);
  // The group (range) at `index`, growing as the lists do; null at or past
  // kFilterMaxIndex.
  FilterItemGroup* group(int32_t index);
  FilterRange* rangeAt(int32_t index);

  int32_t value = -1;
  FilterRange area;
  int32_t flag = 0;
  int32_t groupCount = 0;
  int32_t rangeCount = 0;
  int32_t groupCapacity() const { return m_groupCapacity; }
  int32_t rangeCapacity() const { return m_rangeCapacity; }

 private:
  std::unique_ptr<FilterItemGroup[]> m_groups;
  int32_t m_groupCapacity = 0;
  std::unique_ptr<FilterRange[]> m_ranges;
  FilterRange m_defaultRange;
  int32_t m_rangeCapacity = 0;
};

/*
 * Holds what is selected on a sheet: a capped list of owned ranges, whole-sheet, whole-row and
 * whole-column flags, and a list of drawing objects that are pointed to but not owned. Ranges and
 * objects displace each other: adding an object drops ranges and flags, and switching a flag on
 * drops ranges and objects. Mode changes and added objects end in notifyChanged, while the plain
 * clearing calls stay silent. Copies duplicate the ranges but do not take the objects or the
 * window.
 */
#include "sheet/paint/xlsSelection.h"

#include <algorithm>

#include "sheet/paint/xlsSheetWindow.h"

xlsPtrOwnerArray::xlsPtrOwnerArray(const xlsPtrOwnerArray& other) {
  assign(other);
  // Must follow assign, which brings over the other list's active index; assignment with = keeps
  // that index.
  m_nActive = 0;
}

xlsPtrOwnerArray& xlsPtrOwnerArray::operator=(const xlsPtrOwnerArray& other) {
  if (this != &other) assign(other);
  return *this;
}

void xlsPtrOwnerArray::clear() { m_ranges.clear(); }

xlsRange* xlsPtrOwnerArray::getAt(int32_t i) const {
  return i >= 0 && i < count() ? m_ranges[static_cast<size_t>(i)].get() : nullptr;
}

void xlsPtrOwnerArray::appendCopies(int32_t n, const xlsPtrOwnerArray& source) {
  const int32_t take = std::min(n, source.count());
  // Stops silently at kMaxRanges, so fewer than n copies may be added.
  for (int32_t i = 0; i < take && count() < kMaxRanges; ++i) {
    m_ranges.push_back(std::make_unique<xlsRange>(*source.getAt(i)));
  }
}

void xlsPtrOwnerArray::assign(const xlsPtrOwnerArray& other) {
  if (this == &other) return;
  // Qualified so that only the ranges go; xlsSelection::clear would also reset the modes and
  // objects.
  xlsPtrOwnerArray::clear();
  m_nActive = other.m_nActive;
  appendCopies(other.count(), other);
}

// Null once the list is full. Ranges are allocated singly, so the pointer survives later growth of
// the list, until the range is removed.
xlsRange* xlsPtrOwnerArray::addRange() {
  if (count() >= kMaxRanges) return nullptr;
  m_ranges.push_back(std::make_unique<xlsRange>());
  return m_ranges.back().get();
}

void xlsPtrOwnerArray::setSingle(int32_t active, int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  // A lone range is reused, so pointers to it stay valid and see the new cells.
  if (count() != 1) {
    clear();
    addRange();
  }
  m_ranges[0]->set(row1, col1, row2, col2);
  m_nActive = active;
}

namespace {
// Sums span lengths on one axis, skipping a span whose two ends equal an earlier one's: rows 0..2,
// 0..2 and 5..6 give 3 + 2 = 5. Spans that merely overlap add in full. The 64-bit sum is clamped
// to 0..INT32_MAX.
template <typename First, typename Last>
int32_t CountCovered(const std::vector<std::unique_ptr<xlsRange>>& ranges, First first, Last last) {
  if (ranges.empty()) return 0;
  const xlsRange& r0 = *ranges[0];
  int64_t n = r0.row1 == r0.row2 && r0.col1 == r0.col2 ? 1 : int64_t{last(r0)} - first(r0) + 1;
  for (size_t i = 1; i < ranges.size(); ++i) {
    bool seen = false;
    for (size_t j = 0; j < i && !seen; ++j) {
      seen = first(*ranges[j]) == first(*ranges[i]) && last(*ranges[j]) == last(*ranges[i]);
    }
    if (!seen) n += int64_t{last(*ranges[i])} - first(*ranges[i]) + 1;
  }
  return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(n, INT32_MAX)));
}
}  // namespace

int32_t xlsPtrOwnerArray::countRows() const {
  return CountCovered(
      m_ranges, [](const xlsRange& r) { return r.row1; }, [](const xlsRange& r) { return r.row2; });
}

int32_t xlsPtrOwnerArray::countCols() const {
  return CountCovered(
      m_ranges, [](const xlsRange& r) { return r.col1; }, [](const xlsRange& r) { return r.col2; });
}

xlsSelection::xlsSelection(const xlsSelection& other) : xlsPtrOwnerArray(other), m_pWindow(nullptr) {
  m_bWholeSheet = other.m_bWholeSheet;
  m_bWholeRows = other.m_bWholeRows;
  m_bWholeCols = other.m_bWholeCols;
  m_nCurrent = other.m_nCurrent;
  m_anchor = other.m_anchor;
  m_active = other.m_active;
  m_extent = other.m_extent;
}

// Unlike the copy constructor, keeps this selection's own window and takes the other's active
// index.
xlsSelection& xlsSelection::operator=(const xlsSelection& other) {
  if (this == &other) return *this;
  assign(other);
  m_bWholeSheet = other.m_bWholeSheet;
  m_bWholeRows = other.m_bWholeRows;
  m_bWholeCols = other.m_bWholeCols;
  m_nCurrent = other.m_nCurrent;
  m_anchor = other.m_anchor;
  m_active = other.m_active;
  m_extent = other.m_extent;
  m_objects.clear();
  m_nObjCursor = 0;
  return *this;
}

void xlsSelection::clear() {
  xlsPtrOwnerArray::clear();
  m_bWholeSheet = m_bWholeRows = m_bWholeCols = 0;
  clearObjects();
}

bool xlsSelection::isCurrentWholeColumns() const {
  const xlsRange* r = getCurrent();
  return r != nullptr && r->row1 == 0 && r->row2 >= xlsLastRow();
}

bool xlsSelection::isCurrentWholeRows() const {
  const xlsRange* r = getCurrent();
  return r != nullptr && r->col1 == 0 && r->col2 >= xlsLastColumn();
}

// Ranges for a new mode must be added after this call, since switching one on empties the list.
// Switching all off keeps the ranges.
void xlsSelection::setModes(bool wholeSheet, bool wholeRows, bool wholeCols) {
  if ((m_bWholeSheet != 0) == wholeSheet && (m_bWholeRows != 0) == wholeRows && (m_bWholeCols != 0) == wholeCols) {
    return;
  }
  if (wholeSheet || wholeRows || wholeCols) {
    xlsPtrOwnerArray::clear();
    clearObjects();
  }
  m_bWholeSheet = wholeSheet ? 1 : 0;
  m_bWholeRows = wholeRows ? 1 : 0;
  m_bWholeCols = wholeCols ? 1 : 0;
  notifyChanged();
}

void xlsSelection::addObject(xlsSheetObj* object) {
  // A repeated object returns before anything is cleared or notified.
  if (object == nullptr || containsObject(object)) return;
  m_bWholeSheet = m_bWholeRows = m_bWholeCols = 0;
  xlsPtrOwnerArray::clear();
  m_objects.push_back(object);
  notifyChanged();
}

void xlsSelection::selectObject(xlsSheetObj* object) {
  // Emptying first means addObject's duplicate check cannot stop a reselect.
  clear();
  addObject(object);
}

bool xlsSelection::clearObjects() {
  const bool had = !m_objects.empty();
  m_objects.clear();
  m_nObjCursor = 0;
  return had;
}

void xlsSelection::removeObject(xlsSheetObj* object) {
  auto it = std::find(m_objects.begin(), m_objects.end(), object);
  if (it != m_objects.end()) m_objects.erase(it);
}

xlsSheetObj* xlsSelection::firstObject() {
  m_nObjCursor = 0;
  return nextObject();
}

// The cursor is shared, so only one walk can run at a time; firstObject restarts it.
xlsSheetObj* xlsSelection::nextObject() {
  if (m_nObjCursor >= m_objects.size()) return nullptr;
  return m_objects[m_nObjCursor++];
}

xlsSheetObj* xlsSelection::objectAt(int32_t i) const {
  return i >= 0 && i < objectCount() ? m_objects[static_cast<size_t>(i)] : nullptr;
}

bool xlsSelection::containsObject(const xlsSheetObj* object) const {
  return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

bool xlsSelection::hasSelection() const {
  // Flags count by themselves, because setModes leaves the range list empty.
  return count() > 0 || !m_objects.empty() || m_bWholeSheet != 0 || m_bWholeRows != 0 || m_bWholeCols != 0;
}

// Widens a same-row pair to the full row; without a window, as in a fresh copy, cells stay
// unchanged.
void xlsSelection::extendRowSelect(Cell* a, Cell* b) const {
  if (a == nullptr || b == nullptr || m_pWindow == nullptr || !m_pWindow->isRowSelect() || a->row != b->row) return;
  a->col = 0;
  b->col = xlsLastColumn();
}

// Tests one axis only: a range of rows 2..4 covers row 3 whatever its columns. The mode flags are
// not consulted.
bool xlsSelection::coversIndex(int32_t index, bool isRow) const {
  for (const auto& r : m_ranges) {
    if (isRow ? (index >= r->row1 && index <= r->row2) : (index >= r->col1 && index <= r->col2)) return true;
  }
  return false;
}

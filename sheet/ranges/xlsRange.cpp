/*
 * Does the arithmetic of cell ranges whose bounds are inclusive, and holds the grid size they are
 * checked against. intersection is the base of subtract, which in turn feeds subtractToList; its
 * result counts as valid only if isInvalid accepts it in the current grid. xlsNamedObjectRef, at
 * the end, pairs a name with an object it owns and clones when copied.
 */
#include "sheet/ranges/xlsRange.h"

#include <algorithm>

namespace {
// One setting for all ranges: after a switch to the small grid, a range at row 70000 that was
// valid becomes invalid.
bool gLargeGrid = false;
}

void xlsSetLargeGrid(bool large) { gLargeGrid = large; }
bool xlsIsLargeGrid() { return gLargeGrid; }
int32_t xlsRowCount() { return gLargeGrid ? 1048576 : 65536; }
int32_t xlsColumnCount() { return gLargeGrid ? 16384 : 256; }

xlsObj* xlsRange::clone(void*) const { return new xlsRange(*this); }

void xlsRange::copyFrom(const xlsObj* source, void*) {
  // The cast is unchecked, so `source` has to be an xlsRange; null leaves this range unchanged.
  if (source != nullptr) assign(*static_cast<const xlsRange*>(source));
}

bool xlsRange::intersects(int32_t r1, int32_t c1, int32_t r2, int32_t c2) const {
  // Sharing one row or column is enough: rows 1-3 and 3-5 give 3 - 3 = 0, which passes. The grid
  // isn't considered here.
  return std::min(row2, r2) - std::max(row1, r1) >= 0 &&
         std::min(col2, c2) - std::max(col1, c1) >= 0;
}

bool xlsRange::isInvalid() const {
  return row1 < 0 || row1 > row2 || row2 > xlsLastRow() || col1 < 0 || col1 > col2 ||
         col2 > xlsLastColumn();
}

xlsRange& xlsRange::normalise() {
  if (row1 > row2) swapRows();
  if (col1 > col2) swapCols();
  return *this;
}

// Each bound is moved on its own, so a range wholly beyond the grid collapses onto its edge, and
// reversed bounds aren't swapped.
void xlsRange::clampToGrid() {
  auto clamp = [](int32_t v, int32_t last) { return v < 0 ? 0 : (v > last ? last : v); };
  row1 = clamp(row1, xlsLastRow());
  row2 = clamp(row2, xlsLastRow());
  col1 = clamp(col1, xlsLastColumn());
  col2 = clamp(col2, xlsLastColumn());
}

void xlsRange::offset(int32_t dRow, int32_t dCol) {
  // Both answers are taken before anything moves, as a shift could change them. The result may
  // leave the grid.
  bool wholeColumns = coversWholeColumns();
  bool wholeRows = coversWholeRows();
  if (!wholeColumns) row1 += dRow, row2 += dRow;
  if (!wholeRows) col1 += dCol, col2 += dCol;
}

bool xlsRange::intersection(const xlsRange& a, const xlsRange& b) {
  // Locals come first so that `a` or `b` may be this range itself. On false the fields still hold
  // the computed bounds, possibly reversed.
  int32_t c1 = std::max(a.col1, b.col1), r1 = std::max(a.row1, b.row1);
  int32_t c2 = std::min(a.col2, b.col2), r2 = std::min(a.row2, b.row2);
  col1 = c1, row1 = r1, col2 = c2, row2 = r2;
  return !isInvalid();
}

void xlsRange::boundingBox(const xlsRange& a, const xlsRange& b) {
  int32_t c1 = std::min(a.col1, b.col1), r1 = std::min(a.row1, b.row1);
  int32_t c2 = std::max(a.col2, b.col2), r2 = std::max(a.row2, b.row2);
  col1 = c1, row1 = r1, col2 = c2, row2 = r2;
}

int32_t xlsRange::subtract(const xlsRange& other, xlsRange out[4]) const {
  xlsRange inter;
  if (!inter.intersection(*this, other)) {
    out[0].assign(*this);
    return 1;
  }
  int32_t n = 0;
  // The strips above and below take the full width, those at the sides only the shared rows, so no
  // pieces overlap. Taking rows and columns 3-5 from 0-9 leaves 30 + 9 + 12 + 40 = 91 cells. If
  // `other` covers everything, the count is 0.
  if (row1 < inter.row1) out[n++].set(row1, col1, inter.row1 - 1, col2);
  if (col1 < inter.col1) out[n++].set(inter.row1, col1, inter.row2, inter.col1 - 1);
  if (col2 > inter.col2) out[n++].set(inter.row1, inter.col2 + 1, inter.row2, col2);
  if (row2 > inter.row2) out[n++].set(inter.row2 + 1, col1, row2, col2);
  return n;
}

xlsCollection* xlsRange::subtractToList(const xlsRange& other) const {
  xlsRange pieces[4];
  int32_t n = subtract(other, pieces);
  xlsCollection* list = new xlsCollection();
  for (int32_t i = 0; i < n; ++i) list->add(new xlsRange(pieces[i]));
  return list;
}

xlsCollection* xlsRange::tile(const xlsRange& block) const {
  xlsCollection* list = new xlsCollection();
  int32_t h = block.getRowCount(), w = block.getColCount();
  if (h <= 0 || w <= 0) return list;
  // Tiles keep the block's full size, so the last may reach past this range: rows 0-4 in steps of
  // 2 give 0-1, 2-3 and 4-5. The 64-bit counters keep the step from overflowing.
  for (int64_t r = row1; r <= row2; r += h) {
    for (int64_t c = col1; c <= col2; c += w) {
      list->add(new xlsRange(static_cast<int32_t>(r), static_cast<int32_t>(c),
                             static_cast<int32_t>(r + h - 1), static_cast<int32_t>(c + w - 1)));
    }
  }
  return list;
}

xlsNamedObjectRef::~xlsNamedObjectRef() { delete object_; }

xlsObj* xlsNamedObjectRef::clone(void* context) const {
  xlsNamedObjectRef* copy = new xlsNamedObjectRef();
  copy->copyFrom(this, context);
  return copy;
}

void xlsNamedObjectRef::copyFrom(const xlsObj* source, void* context) {
  const xlsNamedObjectRef* s = static_cast<const xlsNamedObjectRef*>(source);
  // Without the self test, the object would be deleted before being cloned.
  if (s == nullptr || s == this) return;
  name_ = s->name_;
  delete object_;
  object_ = s->object_ == nullptr ? nullptr : s->object_->clone(context);
}

int32_t xlsNamedObjectRef::compareTo(const xlsObj* other) const {
  const xlsNamedObjectRef* o = static_cast<const xlsNamedObjectRef*>(other);
  // Objects are compared by address, so a copy with its own clone differs from its source. The
  // result says only same (0) or different (1), not an order.
  if (o == nullptr || o->object_ != object_) return 1;
  if (name_.isNull() && o->name_.isNull()) return 0;
  if (name_.isNull() != o->name_.isNull()) return 1;
  return KrString::compare(name_, o->name_) == 0 ? 0 : 1;
}

xlsRange xlsRangeHeldToGrid(const xlsRange& in) {
  xlsRange r = in;
  r.normalise();
  if (r.row1 < 0) r.row1 = 0;
  if (r.col1 < 0) r.col1 = 0;
  // After the swap, a negative end means both bounds were negative; rows -1 to -1 thus become the
  // whole height, where clampToGrid would give row 0.
  if (r.row2 < 0 || r.row2 > xlsLastRow()) r.row2 = xlsLastRow();
  if (r.col2 < 0 || r.col2 > xlsLastColumn()) r.col2 = xlsLastColumn();
  // A start beyond the grid is pulled back to the last row.
  if (r.row1 > r.row2) r.row1 = r.row2;
  if (r.col1 > r.col2) r.col1 = r.col2;
  return r;
}

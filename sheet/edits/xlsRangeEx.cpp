/*
 * Converts a range's corners between three forms: index with offset, 64-bit fixed-point position,
 * and fractional columns and rows. The position setters all go through split, which undoes pos.
 * Apart from setFromFractions, nothing here orders the corners or holds them to the grid.
 */
#include "sheet/edits/xlsRangeEx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

void xlsRangeEx::assign(const xlsRangeEx& other) {
  xlsRange::assign(other);
  dyTop = other.dyTop;
  dxLeft = other.dxLeft;
  dyBottom = other.dyBottom;
  dxRight = other.dxRight;
}

void xlsRangeEx::set(int32_t r1, int16_t top, int32_t c1, int16_t left, int32_t r2, int16_t bottom, int32_t c2,
                     int16_t right) {
  xlsRange::set(r1, c1, r2, c2);
  dyTop = top;
  dxLeft = left;
  dyBottom = bottom;
  dxRight = right;
}

void xlsRangeEx::getPosRect(int64_t* left, int64_t* top, int64_t* right, int64_t* bottom) const {
  if (left != nullptr) *left = getLeftPos();
  if (top != nullptr) *top = getTopPos();
  if (right != nullptr) *right = getRightPos();
  if (bottom != nullptr) *bottom = getBottomPos();
}

// Offsets from 0 to 32767 come back as they went in: index 3 with offset 512 is position 197120,
// which splits into 3 and 512 again.
void xlsRangeEx::split(int64_t p, int32_t* index, int16_t* offset) {
  // The high part by an arithmetic shift; indexes beyond 32 bits saturate.
  const int64_t i = p >> 16;
  *index = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(i, INT32_MAX)));
  *offset = static_cast<int16_t>(static_cast<uint16_t>(p & 0xFFFF));
}

void xlsRangeEx::setPosRect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  setLeftPos(left);
  setTopPos(top);
  setRightPos(right);
  setBottomPos(bottom);
}

// A whole row or column is 65536 in a position, so the low 16 bits, and with them the offsets,
// stay as they are. The sums are made in 64 bits, so a large move saturates in split instead of
// overflowing.
void xlsRangeEx::offsetPos(int32_t dRow, int32_t dCol) {
  setTopPos(getTopPos() + static_cast<int64_t>(dRow) * 65536);
  setBottomPos(getBottomPos() + static_cast<int64_t>(dRow) * 65536);
  setLeftPos(getLeftPos() + static_cast<int64_t>(dCol) * 65536);
  setRightPos(getRightPos() + static_cast<int64_t>(dCol) * 65536);
}

void xlsRangeEx::setFromFractions(double c1, double r1, double c2, double r2, bool largeGrid) {
  // NaN would pass the grid test below, since its comparisons are false, and then reach the
  // integer casts.
  if (!std::isfinite(c1) || !std::isfinite(r1) || !std::isfinite(c2) || !std::isfinite(r2)) return;
  const double colLo = std::min(c1, c2), colHi = std::max(c1, c2);
  const double rowLo = std::min(r1, r2), rowHi = std::max(r1, r2);
  const double cols = largeGrid ? 16384.0 : 256.0, rows = largeGrid ? 1048576.0 : 65536.0;
  if (colLo < 0 || colHi >= cols || rowLo < 0 || rowHi >= rows) return;
  auto whole = [](double v) { return static_cast<int32_t>(v); };
  // Column 2.75 becomes index 2 with offset 768, row 5.5 index 5 with offset 128; finer fractions
  // are cut off.
  auto part = [](double v, double scale) { return static_cast<int16_t>((v - std::floor(v)) * scale); };
  set(whole(rowLo), part(rowLo, 256), whole(colLo), part(colLo, 1024), whole(rowHi), part(rowHi, 256), whole(colHi),
      part(colHi, 1024));
}

xlsRectF* xlsRangeEx::toRectF() const {
  auto* r = new (std::nothrow) xlsRectF();
  if (r == nullptr) return nullptr;
  r->left = col1 + dxLeft / 1024.0;
  r->top = row1 + dyTop / 256.0;
  r->right = col2 + dxRight / 1024.0;
  r->bottom = row2 + dyBottom / 256.0;
  return r;
}

xlsAnchor xlsRangeEx::toAnchor() const {
  xlsAnchor a;
  a.col1 = col1;
  a.dx1 = dxLeft;
  a.row1 = row1;
  a.dy1 = dyTop;
  a.col2 = col2;
  a.dx2 = dxRight;
  a.row2 = row2;
  a.dy2 = dyBottom;
  return a;
}

// set takes rows before columns, unlike the anchor's own order; a swapped pair would still
// compile.
void xlsRangeEx::setFromAnchor(const xlsAnchor& a) { set(a.row1, a.dy1, a.col1, a.dx1, a.row2, a.dy2, a.col2, a.dx2); }

/*
 * Sums the number cells of a rectangle, reusing the sum of an earlier area with the same start.
 * The area is clipped first, then its shape picks the map; a kept total is extended by the missing
 * cells, a large enough new area is summed and kept, and otherwise the caller is told to walk the
 * cells.
 */
#include "sheet/formula/xlsRangeTotals.h"

#include <algorithm>

#include "sheet/formula/xlsOperand.h"
#include "sheet/ranges/xlsA1Reference.h"

void xlsRangeTotals::add(const xlsCellSource& cells, int32_t sheet, int32_t r1, int32_t c1, int32_t r2,
                         int32_t c2, Total* total) {
  // An error is final: extending such a total reads no more cells, so the first code stays.
  if (total->error != 0) return;
  xlsOperand cell;
  for (int32_t r = r1; r <= r2; ++r) {
    for (int32_t c = c1; c <= c2; ++c) {
      cells.readCell(sheet, r, c, &cell);
      if (cell.type == xlsOperand::kNumber) {
        total->sum += cell.number;
      } else if (cell.type == xlsOperand::kError) {
        total->error = static_cast<int32_t>(cell.number);
        return;
      }
    }
  }
}

bool xlsRangeTotals::total(const xlsCellSource& cells, int32_t sheet, int32_t row1, int32_t col1,
                           int32_t row2, int32_t col2, Total* out) {
  if (sheet < 0 || sheet > 0xFFFF || row1 < 0 || col1 < 0) return false;
  int32_t lastRow = kA1MaxRows - 1, lastCol = kA1MaxColumns - 1;
  cells.getUsedArea(sheet, &lastRow, &lastCol);
  const int32_t r2 = std::min(std::min(row2, lastRow), kA1MaxRows - 1);
  const int32_t c2 = std::min(std::min(col2, lastCol), kA1MaxColumns - 1);
  *out = Total();
  if (r2 < row1 || c2 < col1) return true;  // nothing in use: the walk adds nothing
  const bool oneRow = row1 == row2;
  // The reach is left out of the key, so A1:A20 and A1:A30 share an entry. An area of several rows
  // includes its clipped last column, since a different width is a different sum.
  const uint64_t key = oneRow ? (static_cast<uint64_t>(sheet) << 48) | (static_cast<uint64_t>(row1) << 16) |
                                    static_cast<uint64_t>(col1)
                              : (static_cast<uint64_t>(sheet) << 48) | (static_cast<uint64_t>(row1) << 28) |
                                    (static_cast<uint64_t>(col1) << 14) | static_cast<uint64_t>(c2);
  auto& kept = oneRow ? byColumns_ : byRows_;
  const int32_t reach = oneRow ? c2 : r2;
  auto it = kept.find(key);
  if (it != kept.end()) {
    Kept& k = it->second;
    // Only an area that reaches as far or further extends the total.
    if (k.reached > reach) return false;
    // With A1:A20 kept, reached is 19, and A1:A30 adds only rows 20 to 29. An equal reach adds
    // nothing.
    if (oneRow)
      add(cells, sheet, row1, k.reached + 1, row1, c2, &k.total);
    else
      add(cells, sheet, k.reached + 1, col1, r2, c2, &k.total);
    k.reached = reach;
    *out = k.total;
    return true;
  }
  // Each map may fill half the limit, so both together stay within it.
  if (int64_t{r2 - row1 + 1} * (c2 - col1 + 1) < kSmallestKept || kept.size() + 1 > kMostKept / 2) return false;
  Kept k{reach, Total()};
  add(cells, sheet, row1, col1, r2, c2, &k.total);
  *out = k.total;
  kept.emplace(key, k);
  return true;
}

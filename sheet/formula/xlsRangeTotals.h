// Running totals of the areas the SUMs of one recalculation pass read. A
// column of growing ranges (SUM(A$1:A2), SUM(A$1:A3), ...) or many SUMs of
// one range would walk the same cells again for every formula; here the
// total of an area is kept and a later area that only reaches further
// (more rows, or more columns of a single row) adds the cells past it.
//
// The cells are added in the order the calculator's own walk takes them
// (rows first, each row left to right), from a total that starts at 0, so
// every total is the very number the walk makes. The first error cell met
// ends a total as the walk's first error ends a SUM.
//
// A total is only good while the cells it covers keep their values. The
// recalculation shares its totals only within one pass in dependency order
// (each cell computed once, after the cells its own references name) and
// only for areas named by the formula's own references: a total made for a
// formula was made after every cell of its area was computed, and none of
// them is computed again in the pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class xlsCellSource;

class xlsRangeTotals {
 public:
  // What a total gives.
  struct Total {
    double sum = 0;
    int32_t error = 0;  // the code of the first error cell, 0 none
  };
  // Forgets every total (a new pass).
  void clear() {
    byRows_.clear();
    byColumns_.clear();
  }
  // The total of the rectangle of one sheet (corners ordered, inside the
  // grid), clipped to the sheet's used area as the walk clips it. False
  // when no kept total helps and the rectangle is too small to keep one:
  // the caller walks it itself.
  bool total(const xlsCellSource& cells, int32_t sheet, int32_t row1, int32_t col1, int32_t row2,
             int32_t col2, Total* out);
  size_t size() const { return byRows_.size() + byColumns_.size(); }

 private:
  struct Kept {
    int32_t reached;  // the last row (or column) added
    Total total;
  };
  // Totals of fewer cells are not kept: walking them costs no more.
  static constexpr int64_t kSmallestKept = 16;
  // At most this many totals a pass (each formula makes one at most).
  static constexpr size_t kMostKept = size_t{1} << 20;
  // Adds the cells of rows r1..r2, columns c1..c2 to the total (rows first).
  static void add(const xlsCellSource& cells, int32_t sheet, int32_t r1, int32_t c1, int32_t r2,
                  int32_t c2, Total* total);
  // Areas of several rows by (sheet, first row, first column, last
  // column), reaching further down; areas of one row by (sheet, row, first
  // column), reaching further right.
  std::unordered_map<uint64_t, Kept> byRows_;
  std::unordered_map<uint64_t, Kept> byColumns_;
};

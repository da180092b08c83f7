// The recalculation order of a workbook's formula cells: every formula cell
// comes after the formula cells it reads (through cell, area, 3-D and name
// references), and a walk that meets a cell still being walked marks the
// order circular. The walk is depth first over an explicit stack, so chains
// of any length need no deep recursion; it computes nothing. The order is
// taken from the workbook's dependency graph (xlsDependencyGraph), which
// also reads the formulas through this walker.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class xlsBook;
class xlsFormula;
class xlsFormulaCell;

// A rectangle a formula reads: sheets sheet1..sheet2 of the book.
struct xlsRecalcArea {
  int32_t sheet1, sheet2;
  int32_t row1, col1, row2, col2;
  bool isCell() const { return sheet1 == sheet2 && row1 == row2 && col1 == col2; }
};

// One formula cell of the order.
struct xlsRecalcEntry {
  xlsFormulaCell* cell;  // borrowed: the sheet owns it
  int32_t sheet;
  int32_t row, col;
  bool always;  // volatile, or reads through a name: computed on every pass
  // The circle the cell belongs to (cells that read each other, directly or
  // through others, share a number; a cell reading itself has its own), or -1.
  int32_t cycle = -1;
};

class xlsRecalcWalker {
 public:
  // Names nest at most this deep when their references are followed.
  static constexpr int32_t kMaxNameDepth = 64;

  // Orders the formula cells of the book's sheets (sheet by sheet, row by
  // row as the cells are met) into out; true when a circle was found. The
  // entries borrow the cells: the order is good until the sheets change.
  bool order(xlsBook* book, std::vector<xlsRecalcEntry>* out);

  // Every formula cell of the book's sheets, sheet by sheet, row by row.
  static void visitFormulaCells(
      xlsBook* book, const std::function<void(xlsFormulaCell*, int32_t, int32_t, int32_t)>& visit);

  // The areas a formula reads at (row, col) of a sheet, names expanded.
  static void collectReads(xlsBook* book, int32_t sheet, const xlsFormula& formula, int32_t row,
                           int32_t col, std::vector<xlsRecalcArea>* out, bool* throughName);
  // The areas the formula cell at (row, col) of a sheet reads: the cells
  // of an array block read what the block's formula reads at its first
  // cell, and that first cell.
  static void readsOfCell(xlsBook* book, const xlsFormulaCell* cell, int32_t sheet, int32_t row,
                          int32_t col, std::vector<xlsRecalcArea>* out, bool* throughName);
};

// XlsAutoSum: one AutoSum command. It suggests the block of numbers next to
// the active cell (above it first, else to its left) and builds the formula
// over it, or applies the function to the whole selection: a total below a
// column, right of a row, or row totals, column totals and their corner
// for a block whose last row or column is free. Cells are read and written
// through the sheet's document window.
#pragma once

#include <cstdint>
#include <string>

class xlsCellEditor;
class xlsDocWindow;

// The last multi-cell AutoSum of a workbook's frame: what it wrote (0 row
// totals, 1 column totals, 2 both; -1 nothing yet) over which selection.
// AutoSum over the same selection again writes those totals once more.
struct XlsAutoSumMemory {
  int32_t mode = -1;
  int32_t row1 = -1, col1 = -1, row2 = -1, col2 = -1;
  bool holds(int32_t r1, int32_t c1, int32_t r2, int32_t c2) const {
    return mode >= 0 && row1 == r1 && col1 == c1 && row2 == r2 && col2 == c2;
  }
  void set(int32_t m, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    mode = m, row1 = r1, col1 = c1, row2 = r2, col2 = c2;
  }
};

class XlsAutoSum {
 public:
  // Function codes 3 SUM, 4 MAX, 5 MIN, 6 AVERAGE, 7 COUNT; another code
  // gives an empty name. `applyMode` 0 builds a suggestion only.
  XlsAutoSum(xlsDocWindow* window, uint8_t applyMode, int32_t functionCode);

  // 0 empty or other, 1 a number (or a formula with a number result),
  // 2 a text or a truth value, 3 a SUBTOTAL formula with a number result.
  int32_t classifyCell(int32_t row, int32_t col) const;
  // The suggested block for the active cell: true when one was found; the
  // formula text and range are then kept (and written in apply mode).
  bool suggestRange();
  // The memory of the last multi-cell AutoSum, read and updated by
  // applyToSelection (may be null: no memory).
  void setMemory(XlsAutoSumMemory* memory) { memory_ = memory; }
  // In apply mode with an editor, a suggestion is typed into the editor
  // ("=" name "(" reference ")", the caret before ")") instead of being
  // written into the cell.
  void setEditor(xlsCellEditor* editor) { editor_ = editor; }
  // The function applied to the selection: the number of totals written.
  int32_t applyToSelection();
  // name "(" reference ")", relative references.
  std::string formulaFor(int32_t row1, int32_t col1, int32_t row2, int32_t col2) const;
  // The formula over the range written into the target cell: 1 when the
  // cell took it.
  int32_t writeFormula(int32_t row, int32_t col, int32_t row1, int32_t col1, int32_t row2,
                       int32_t col2);

  const std::string& formulaText() const { return formulaText_; }
  const std::string& functionName() const { return functionName_; }
  int32_t firstRow() const { return row1_; }
  int32_t firstCol() const { return col1_; }
  int32_t lastRow() const { return row2_; }
  int32_t lastCol() const { return col2_; }

 private:
  // The block scanned from (row, col) one step at a time by (dr, dc):
  // its far end in *from, false when no cell was taken.
  bool scanBlock(int32_t row, int32_t col, int32_t dr, int32_t dc, int32_t* from) const;
  bool isValueCell(int32_t row, int32_t col) const {
    const int32_t k = classifyCell(row, col);
    return k == 1 || k == 2;
  }

  // Row totals of rows r1..r2 into column `col`, each from the first
  // column of the block of numbers left of it.
  void writeRowTotals(int32_t r1, int32_t r2, int32_t col, int32_t* written);

  XlsAutoSumMemory* memory_ = nullptr;  // borrowed
  xlsCellEditor* editor_ = nullptr;     // borrowed
  uint8_t applyMode_;
  int32_t row1_ = -1, col1_ = -1, row2_ = -1, col2_ = -1;
  std::string formulaText_;
  std::string functionName_;
  xlsDocWindow* window_;  // borrowed
};

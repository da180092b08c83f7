// The cell record of a cell that holds a formula: its position, the formula
// (owned by the formula manager, not by the cell) and its link in the
// recalculation chain. The formula attribute bit marks it for the model.
#pragma once

#include <cstdint>

#include "sheet/book/xlsCellRecord.h"

class xlsFormula;
struct xlsOperand;

class xlsFormulaCell : public xlsCellRecord {
 public:
  explicit xlsFormulaCell(xlsSheet* sheet) : xlsFormulaCell(sheet, 0, 0) {}
  xlsFormulaCell(xlsSheet* sheet, int32_t row, int32_t column);

  const char* getClassName() const override { return "xlsFormulaCell"; }
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;

  xlsObj* getFormula() const override;
  void setFormula(xlsObj* formula) override;
  // The formula (borrowed from the manager) or null.
  const xlsFormula* formula() const { return formula_; }
  // Stores a new formula; the previous one.
  const xlsFormula* swapFormula(const xlsFormula* formula);
  bool hasSubtotal() const;

  int32_t getRow() const { return row_; }
  int32_t getColumn() const { return column_; }
  void setPosition(int32_t row, int32_t column) {
    row_ = row;
    column_ = static_cast<int16_t>(column);
  }
  // A cell of an array formula: the block the formula fills (each of its
  // cells takes its place of the formula's matrix, computed at the first).
  void setArrayRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
    arrayRange_[0] = row1, arrayRange_[1] = col1, arrayRange_[2] = row2, arrayRange_[3] = col2;
  }
  bool isArrayCell() const { return arrayRange_[0] >= 0; }
  const int32_t* getArrayRange() const { return arrayRange_; }
  xlsFormulaCell* nextInChain() const { return next_; }
  void setNextInChain(xlsFormulaCell* next) { next_ = next; }

  // A result of the calculator (a plain value): a number into a number cell
  // sets only the number, anything else replaces the value.
  void storeResult(const xlsOperand& result);

 private:
  int32_t row_ = 0;
  int16_t column_ = 0;
  int32_t arrayRange_[4] = {-1, -1, -1, -1};
  const xlsFormula* formula_ = nullptr;  // borrowed: the formula manager owns it
  xlsFormulaCell* next_ = nullptr;       // borrowed
};

// The calculator's cells read from a sheet of the model.
#pragma once

#include "sheet/formula/xlsOperand.h"

class xlsSheet;

class xlsSheetCellSource : public xlsCellSource {
 public:
  explicit xlsSheetCellSource(xlsSheet* sheet) : sheet_(sheet) {}
  void readCell(int32_t row, int32_t col, xlsOperand* out) const override;
  void getUsedArea(int32_t* lastRow, int32_t* lastCol) const override;

 private:
  xlsSheet* sheet_;  // borrowed
};

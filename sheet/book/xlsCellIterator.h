// xlsCellIterator: walks the non-empty cells of a block of a sheet, row by
// row and left to right, visiting only rows and cells the store holds.
#pragma once

#include <cstdint>

#include "sheet/ranges/xlsRange.h"

class xlsSheet;
class xlsRow;
class xlsCellRecord;

class xlsCellIterator : public xlsObj {
 public:
  xlsCellIterator(xlsSheet* sheet, const xlsRange& range);
  explicit xlsCellIterator(xlsSheet* sheet);  // the whole grid
  // 1 when a cell was found (cell(), row(), column() tell it), 0 at the end.
  int32_t first();
  int32_t next();
  int32_t nextRow();
  xlsCellRecord* cell() const { return cell_; }
  int32_t row() const { return row_; }
  int32_t column() const { return col_; }

 private:
  int32_t scanFrom(int32_t col);

  xlsCellRecord* cell_ = nullptr;
  int32_t col_ = 0;
  int32_t rowFirstCol_ = 0;
  int32_t rowLastCol_ = 0;
  int32_t firstCol_, firstRow_, lastRow_, lastCol_;
  int32_t row_ = 0;
  xlsRow* rowObject_ = nullptr;
  xlsSheet* sheet_;  // borrowed
};

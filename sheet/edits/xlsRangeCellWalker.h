// Visits every cell of a range of a sheet, row by row and left to right,
// making the rows and cells that are missing (find and replace walk ranges
// this way). A made cell takes the format its column or row gives; an
// existing cell is handed out as it is.
#pragma once

#include <cstdint>

#include "sheet/ranges/xlsRange.h"

class xlsCellRecord;
class xlsSheet;

class xlsRangeCellWalker {
 public:
  // The range is cut to the grid.
  xlsRangeCellWalker(xlsSheet* sheet, const xlsRange& range);
  // Makes room for the range's rows and goes to its first cell; false for
  // an empty range or no sheet.
  bool start();
  // The cell at the walker's position (made when missing), or null.
  xlsCellRecord* current();
  // The next position; false past the last cell.
  bool next();
  int32_t row() const { return row_; }
  int32_t column() const { return col_; }

 private:
  xlsSheet* sheet_;  // borrowed
  xlsRange range_;
  int32_t row_ = 0, col_ = 0;
  bool valid_ = false;
};

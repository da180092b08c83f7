// xlsAutoFillLists: the continuation of custom-list items by the fill
// handle (the next item of the list the source cells follow). The list logic
// is not part of this engine yet: no list matches, so the fill handle copies
// such texts.
#pragma once

#include <cstdint>

class xlsSheet;

class xlsAutoFillLists {
 public:
  // True when a list matches the source cell at (row, col) for a fill of
  // extents dRows, dCols; none does yet.
  bool findMatch(xlsSheet* sheet, int32_t row, int32_t col, int32_t* list, int32_t* nextIndex, int32_t* run,
                 int32_t dRows, int32_t dCols) const;
  // Writes the list's continuation after the source cell; the number of
  // cells written (0: no list, nothing written).
  int32_t fill(xlsSheet* sheet, int32_t row, int32_t col, int32_t rowsToFill, int32_t colsToFill, int32_t dRows,
               int32_t dCols, int32_t minRun) const;
};

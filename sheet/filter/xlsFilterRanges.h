// Where a sheet's filter range comes from when no filter runs: the hidden
// filter name a binary workbook keeps, or the block of filled cells around
// a cell.
#pragma once

#include <cstdint>

#include "sheet/ranges/xlsRange.h"

class xlsBook;
class xlsSheet;

// The range the sheet's _FilterDatabase name holds (sheetIndex 0-based).
bool xlsFilterDatabaseRange(xlsBook* book, int32_t sheetIndex, xlsRange* out);
// The current region around (row, col): false when that cell is empty.
bool xlsFilterCurrentRegion(xlsSheet* sheet, int32_t row, int32_t col, xlsRange* out);

// Operations on a sheet as a whole: the change notices that tell views what
// to redraw, protection, the line comparison and sort of the sort driver,
// the reversal of numbers, the Ctrl+arrow movement to the edge of the data,
// and the loaded flag the memory manager watches.
#pragma once

#include <cstdint>
#include <vector>

#include "sheet/xlsRange.h"

class xlsBook;
class xlsSheet;

// A change notice: code 32 rows changed (subcode 19 or 3), 4 the sheet
// changed (subcode 0), 12 the sheet changed with its structure (subcode
// 128), 16 an object changed; the area from (row1, col1) to (row2, col2)
// of the sheet.
struct xlsSheetChange {
  static constexpr int32_t kRowsChanged = 32;
  static constexpr int32_t kSheetChanged = 4;
  static constexpr int32_t kStructureChanged = 12;
  int32_t code = 0;
  int32_t subcode = 0;
  int32_t sheet = -1;
  int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
};
// Where the notices go (the view installs it; null: nowhere).
using xlsSheetChangeHook = void (*)(xlsBook* book, const xlsSheetChange& change);
void xlsSetSheetChangeHook(xlsSheetChangeHook hook);

// Rows first..last changed (remember: they become the sheet's dirty rows);
// subcode 19 with flag, else 3. The workbook counts a modification.
void xlsNotifyRowsChanged(xlsSheet* sheet, int32_t first, int32_t last, bool flag, bool remember);
// The sheet changed (code 12/128 when structural, else 4/0); the dirty
// rows become the used rows when asked; countChange counts a modification.
void xlsNotifySheetChanged(xlsSheet* sheet, bool structural, bool recomputeDirtyRows,
                           bool countChange);

// Protects the sheet (its objects and scenarios too when it holds a
// visible drawing object); the workbook counts a modification.
void xlsSetSheetProtected(xlsSheet* sheet, bool flag, bool redraw);

// What the sort driver sorts: the block, rows (byColumns: the keys are
// column offsets from 1) or columns (keys are row offsets), negative keys
// descending.
struct xlsSortState {
  xlsRange range;
  bool byColumns = true;
  std::vector<int16_t> keys;
};
// Lines a and b (rows or columns) by the keys: empty cells last in either
// direction, lines equal on every key in their own order. -1, 0 or 1.
int32_t xlsCompareLines(const xlsSheet* sheet, const xlsSortState& state, int32_t a, int32_t b);
// Sorts lines[lo..hi] in place by xlsCompareLines.
void xlsSortIndexes(const xlsSheet* sheet, const xlsSortState& state, int16_t* lines, int32_t lo,
                    int32_t hi);
// Reverses the numbers after (row, col) up to the range's last row
// (vertical) or last column; pairs with a missing cell are skipped.
void xlsReverseValues(xlsSheet* sheet, const xlsRange& range, bool vertical, int32_t row,
                      int32_t col);

// The Ctrl+arrow movement: direction 0 left, 1 right, 2 up, 3 down; the
// position moves to the edge of the data block (or the grid).
void xlsFindDataEdge(const xlsSheet* sheet, int32_t direction, int32_t* row, int32_t* col);

// The number of a cell for arithmetic: a missing or empty cell is 0 (true),
// a number cell its number (true), anything else false (value unchanged).
bool xlsTakeNumberFromCell(const xlsSheet* sheet, int32_t row, int32_t col, double* value);

// Sets the loaded flag; loading the sheet completes for the memory manager.
void xlsSetSheetLoaded(xlsSheet* sheet, bool loaded);
// Reading is suspended by the workbook's memory manager.
bool xlsIsLoadingStateBusy(const xlsSheet* sheet);

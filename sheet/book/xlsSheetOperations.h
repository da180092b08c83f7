// Operations on a sheet as a whole: the change notices that tell views what
// to redraw, protection, the line comparison and sort of the sort driver,
// the reversal of numbers, the Ctrl+arrow movement to the edge of the data,
// the sheet's drawing objects, comments and conditional formats, and the
// loaded flag the memory manager watches.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sheet/ranges/xlsRange.h"

class xlsBook;
class xlsCommentList;
class xlsCondFormatList;
class xlsSheet;
class xlsSheetObj;
class xlsSheetObjIterator;
class xlsSheetWindow;

// A change notice: code 32 rows changed (subcode 19 or 3), 4 the sheet
// changed (subcode 0), 12 the sheet changed with its structure (subcode
// 128), 64 a formula typed into a cell (subcode 10); the area from (row1,
// col1) to (row2, col2) of the sheet.
struct xlsSheetChange {
  static constexpr int32_t kRowsChanged = 32;
  static constexpr int32_t kSheetChanged = 4;
  static constexpr int32_t kStructureChanged = 12;
  // A formula was typed into a cell (subcode 10, the cell as the area); a
  // sheet was renamed (code 4, subcode 32).
  static constexpr int32_t kCellEntered = 64;
  static constexpr int32_t kSubcodeRenamed = 32;
  int32_t code = 0;
  int32_t subcode = 0;
  int32_t sheet = -1;
  int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
};
// Where the notices go (the view installs it; null: nowhere).
using xlsSheetChangeHook = void (*)(xlsBook* book, const xlsSheetChange& change);
void xlsSetSheetChangeHook(xlsSheetChangeHook hook);
// Sends a notice about the sheet to the hook.
void xlsSendSheetChange(xlsSheet* sheet, int32_t code, int32_t subcode, int32_t row1, int32_t col1,
                        int32_t row2, int32_t col2);
// Where a changed drawing object is told (with the two words of the
// change), and where a sheet operation that moved cells is told (the sheet,
// 1, 0); null: nowhere.
using xlsObjectChangeHook = void (*)(xlsBook* book, xlsSheetObj* object, int32_t a, int32_t b);
void xlsSetObjectChangeHook(xlsObjectChangeHook hook);
using xlsSheetOperationHook = void (*)(xlsBook* book, xlsSheet* sheet, int32_t a, int32_t b);
void xlsSetSheetOperationHook(xlsSheetOperationHook hook);

// Rows first..last changed (remember: they become the sheet's dirty rows);
// subcode 19 with flag, else 3. The workbook counts a modification.
void xlsNotifyRowsChanged(xlsSheet* sheet, int32_t first, int32_t last, bool flag, bool remember);
// The sheet changed (code 12/128 when structural, else 4/0); the dirty
// rows become the used rows when asked; countChange counts a modification.
void xlsNotifySheetChanged(xlsSheet* sheet, bool structural, bool recomputeDirtyRows,
                           bool countChange);
void xlsSetDirtyRows(xlsSheet* sheet, int32_t first, int32_t last);
// A drawing object changed: the workbook counts a modification, the whole
// sheet is redrawn (a code 4 notice), then the object hook hears (object, a, b).
void xlsNotifyObjectChanged(xlsSheet* sheet, xlsSheetObj* object, int32_t a, int32_t b);
// A sheet operation moved cells: the operation hook hears (sheet, 1, 0).
void xlsNotifySheetOperation(xlsSheet* sheet);

// Protects the sheet (its objects and scenarios too when it holds a
// visible drawing object); the workbook counts a modification.
void xlsSetSheetProtected(xlsSheet* sheet, bool flag, bool redraw);
// The first drawing object of the sheet that is not hidden, or null.
xlsSheetObj* xlsFirstVisibleObject(const xlsSheet* sheet);
// Whether a block may be edited: with bit 0 of mode, none of its cells (or,
// where there is no cell, of its row or column formats) is locked on a
// protected sheet; with bit 1, no array formula reaches over its border.
bool xlsCheckBlockProtection(xlsSheet* sheet, const xlsRange& range, int32_t mode);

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
// Sorts lines[lo..hi] in place by xlsCompareLines (lines are row or column
// numbers, which take more than 16 bits).
void xlsSortIndexes(const xlsSheet* sheet, const xlsSortState& state, int32_t* lines, int32_t lo,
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

// Drawing objects. A new object: a chart frame for kind 5, a form control
// of the kind (isControl; a kind no control has makes none), a picture
// (isPicture) or an object of the binary object kind; null when the sheet
// holds the most objects it numbers or the kind makes none. With mode 0
// the object gets the list's next identifier and is added (the sheet owns
// it); with mode 1 it is only made (the caller owns it).
xlsSheetObj* xlsCreateSheetObject(xlsSheet* sheet, int32_t kind, bool isControl, bool isPicture,
                                  int32_t mode);
// The object (owned from here on) takes the place of the placeholder: its
// anchor, the next identifier, and its position after the placeholder in
// the drawing order (at the end when the placeholder is not listed). False
// (object deleted) when the list is full.
bool xlsAddObjectWithId(xlsSheet* sheet, const xlsSheetObj* placeholder, xlsSheetObj* object);
// Takes the object off the sheet, telling the views before (1, 1) and after
// (1, 0); the caller owns it then (null when the sheet does not list it).
std::unique_ptr<xlsSheetObj> xlsRemoveSheetObject(xlsSheet* sheet, xlsSheetObj* object);
// Drawing order: one place up or down, to the top or to the bottom, told as
// an object change (1, 0) first.
enum class xlsObjectOrder { kForward, kBackward, kToFront, kToBack };
void xlsReorderSheetObject(xlsSheet* sheet, xlsSheetObj* object, xlsObjectOrder order);
xlsSheetObj* xlsGetSheetObjectById(const xlsSheet* sheet, uint32_t id);
// The objects that show cells (charts) read them again: all of them, or
// those whose anchor block meets the range. The number refreshed.
int32_t xlsRefreshObjects(xlsSheet* sheet);
int32_t xlsRefreshObjectsTouching(xlsSheet* sheet, const xlsRange& range);
bool xlsHasObjectTouching(const xlsSheet* sheet, const xlsRange& range);

// The frame's reference items follow an insertion or deletion (the
// arguments as xlsShiftComments takes them); nothing without a list.
void xlsShiftReferences(xlsSheet* sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                        int32_t rows, int32_t cols, bool insert, bool byRows);
// Every reference item whose text names a block that meets the range is
// marked for update; the number marked.
int32_t xlsRefreshReferencesTouching(xlsSheet* sheet, const xlsRange& range);
// The workbook's object cursor, pointed at this sheet's drawing objects
// (the formula engine walks a sheet's objects with it); null without a
// workbook.
xlsSheetObjIterator* xlsBindObjectList(xlsSheet* sheet);

// The sheet's window (its row and column layout and selection) is made when
// missing and takes the source's settings and a copy of its selection;
// the sheet's own window. Null without a sheet.
xlsSheetWindow* xlsCopyLayout(xlsSheet* sheet, const xlsSheetWindow* source);

// The sheet's "Dimension" property: the area declared for its cells.
void xlsSetDimension(xlsSheet* sheet, const char* value);

// Comments. The sheet's comments become a copy of the source's (false, and
// nothing changes, without a source or when the filter range holds none of
// its comments).
bool xlsSetComments(xlsSheet* sheet, const xlsCommentList* source, const xlsRange* filterRange);
// The comments follow an insertion or deletion (see xlsCommentList::adjust).
void xlsShiftComments(xlsSheet* sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                      int32_t rows, int32_t cols, bool insert, bool byRows);
// Removes the comments inside the range; the number removed.
int32_t xlsRemoveCommentsIn(xlsSheet* sheet, const xlsRange& range);
// The sheet's conditional formats take the source's (all of them without a
// range, else those whose first range meets it).
void xlsSetConditionalFormats(xlsSheet* sheet, const xlsCondFormatList* source,
                              const xlsRange* range);

// Sets the loaded flag; loading the sheet completes for the memory manager.
void xlsSetSheetLoaded(xlsSheet* sheet, bool loaded);
// Reading is suspended by the workbook's memory manager.
bool xlsIsLoadingStateBusy(const xlsSheet* sheet);

// xlsAutoFillLists: the continuation of list items by the fill handle. The
// workbook's series lists (the built-in day and month names and any list
// the workbook adds) are searched for the list the source cells follow;
// the cells after them receive its next items, round again after the last,
// in the letter case of the source text (all capitals, a capital first, or
// small letters).
#pragma once

#include <cstdint>

class KrString;
class xlsBook;
class xlsSheet;

class xlsAutoFillLists {
 public:
  // The source block runs dRows cells down (dCols right) to the cell at
  // (row, col), which is the one nearest the target cells; negative counts
  // fill up (left), and the fill runs along rows when dRows is not 0. True
  // when a list holds the cell's text: the list (an index of the
  // workbook's series lists), the next item's index and how many source
  // cells, walked back from (row, col), follow the list in order (the run;
  // may be null). Nothing matched: -1, 0 and 0.
  bool findMatch(xlsSheet* sheet, int32_t row, int32_t col, int32_t* list, int32_t* nextIndex,
                 int32_t* run, int32_t dRows, int32_t dCols) const;
  // Writes rowsToFill + colsToFill cells after (row, col) with the list's
  // next items when every one of the minRun source cells follows the list:
  // the number of cells written (0: no list, nothing written).
  int32_t fill(xlsSheet* sheet, int32_t row, int32_t col, int32_t rowsToFill, int32_t colsToFill,
               int32_t dRows, int32_t dCols, int32_t minRun) const;
  // A text is an item of one of the workbook's lists (letter case ignored).
  static bool contains(xlsBook* book, const KrString& text);
  // A list of the workbook's own after the built-in ones: its items
  // separated by ";" (empty items dropped). Its index, or -1 for a list
  // with fewer than one item or without a workbook.
  static int32_t addList(xlsBook* book, const KrString& items);
};

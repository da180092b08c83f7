// Test helpers for the layout and geometry tests: a workbook whose first
// sheet has rows and columns of one size, and the records of a layout list
// written out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sheet/paint/rclist.h"
#include "sheet/book/xlsBook.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheet.h"

// A new workbook whose first sheet (`*sheet`) has every row `rowTwips`
// high and, unless `colTwips` is 0, every column `colTwips` wide.
inline std::unique_ptr<xlsBook> MakeUniformSheet(int32_t rowTwips, int32_t colTwips, xlsSheet** sheet) {
  auto book = std::make_unique<xlsBook>(nullptr, false, false);
  book->reset(true);
  *sheet = book->getSheet(0);
  (*sheet)->setRowHeights(0, xlsLastRow(), rowTwips, 1);
  if (colTwips != 0) (*sheet)->setColumnWidths(0, xlsLastColumn(), colTwips, 1);
  return book;
}

// The records' indexes, "*" after one marked as a section end.
inline std::string DumpRecords(const rclist& list) {
  std::string out;
  for (int32_t i = 0; i < list.count(); ++i) {
    if (!out.empty()) out += ' ';
    out += std::to_string(list.at(i).index);
    if (list.at(i).bLast != 0) out += '*';
  }
  return out;
}

// The formula cells of a rectangle of a workbook's sheets, sheet by sheet
// and row by row, each handed to a visitor the compiler sees (the walks
// over every formula of a large workbook call it once a cell).
#pragma once

#include <algorithm>
#include <cstdint>

#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsRecalcWalker.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"

// Asks for every cache line of a cell record ahead of its use: a formula
// cell spans two or three, and its flags and its formula lie in different
// ones.
inline void xlsPrefetchCell(const xlsCellRecord* cell) {
  const char* at = reinterpret_cast<const char*>(cell);
  if (at == nullptr) return;
  constexpr size_t kLine = 64;
  for (size_t k = 0; k < sizeof(xlsFormulaCell); k += kLine) __builtin_prefetch(at + k);
  __builtin_prefetch(at + sizeof(xlsFormulaCell) - 1);
}

template <typename Visit>
void xlsForEachFormulaCell(xlsBook* book, const xlsRecalcArea& a, Visit&& visit) {
  // Each cell record is a block of its own: the walk asks for the cells a
  // few rows ahead before it reads them, so that their loads overlap.
  constexpr int32_t kAhead = 8;
  for (int32_t s = std::max(a.sheet1, 0); s <= a.sheet2 && s < book->getCount(); ++s) {
    xlsSheet* sheet = book->getSheet(s);
    if (sheet == nullptr) continue;
    const int32_t lastRow = std::min(a.row2, sheet->getCount() - 1);
    for (int32_t r = a.row1; r <= lastRow; ++r) {
      if (r + kAhead <= lastRow) {
        if (const xlsRow* ahead = sheet->getRow(r + kAhead)) {
          const int32_t lastAhead = std::min(a.col2, ahead->getCount() - 1);
          for (int32_t c = a.col1; c <= lastAhead; ++c) xlsPrefetchCell(ahead->cellAt(c));
        }
      }
      xlsRow* row = sheet->getRow(r);
      if (row == nullptr) continue;
      const int32_t lastCol = std::min(a.col2, row->getCount() - 1);
      for (int32_t c = a.col1; c <= lastCol; ++c) {
        xlsCellRecord* cell = row->cellAt(c);
        if (cell != nullptr && cell->isFormula()) visit(static_cast<xlsFormulaCell*>(cell), s, r, c);
      }
    }
  }
}

// Every formula cell of the book's sheets.
template <typename Visit>
void xlsForEachFormulaCell(xlsBook* book, Visit&& visit) {
  if (book == nullptr) return;
  const xlsRecalcArea everything{0, book->getCount() - 1, 0, 0, 1048575, 16383};
  xlsForEachFormulaCell(book, everything, visit);
}

/*
 * Forces a sheet's formulas to be computed again, gives a block of cells another number format,
 * and hands out the formula behind a cell. The functions do not call one another and keep no state
 * between calls. The two that change something need a sheet that belongs to a book, since the
 * formula context and the format tables are reached through it. Rows and cells may be null
 * throughout and are skipped.
 */
#include "sheet/edits/xlsSheetFormulaOperations.h"

#include <algorithm>
#include <unordered_map>

#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetOperations.h"

bool xlsInvalidateFormulas(xlsSheet* sheet) {
  if (sheet == nullptr || sheet->getBook() == nullptr) return false;
  // The charts read their cells again whatever the cells hold.
  xlsRefreshObjects(sheet);
  bool any = false;
  // One formula cell is enough, because the context is told about the whole book, so the search
  // stops at the first.
  for (int32_t r = 0; r < sheet->getCount() && !any; ++r) {
    const xlsRow* row = sheet->getRow(r);
    for (int32_t c = 0; row != nullptr && c < row->getCount(); ++c) {
      const xlsCellRecord* cell = row->cellAt(c);
      if (cell != nullptr && cell->isFormula()) {
        any = true;
        break;
      }
    }
  }
  if (!any) return false;
  if (xlsFormulaContext* context = sheet->getBook()->getFormulaContext())
    context->workbookChanged(sheet->getBook());
  return true;
}

int32_t xlsApplyNumberFormat(xlsSheet* sheet, const xlsRange& range, int32_t numberFormatIndex) {
  if (sheet == nullptr || sheet->getBook() == nullptr) return -1;
  xlsBook* book = sheet->getBook();
  if (numberFormatIndex < 0 || numberFormatIndex >= book->getNumberFormatCount() ||
      book->getNumberFormatAt(numberFormatIndex) == nullptr)
    return -1;
  // The range's corners may come in either order. A range wholly below the stored rows leaves row2
  // less than row1, and the result is 0.
  const int32_t row1 = std::max(0, std::min(range.row1, range.row2));
  const int32_t row2 = std::min(sheet->getCount() - 1, std::max(range.row1, range.row2));
  const int32_t col1 = std::max(0, std::min(range.col1, range.col2));
  const int32_t col2 = std::max(range.col1, range.col2);
  int32_t changed = 0;
  // From a cell's old format index to the one made for it here: a hundred cells of format 5 lead
  // to one registered copy, and the other 99 take its index from the map.
  std::unordered_map<uint16_t, uint16_t> made;
  for (int32_t r = row1; r <= row2; ++r) {
    const xlsRow* row = sheet->getRow(r);
    if (row == nullptr) continue;
    for (int32_t c = col1; c <= std::min(col2, row->getCount() - 1); ++c) {
      xlsCellRecord* cell = row->cellAt(c);
      if (cell == nullptr) continue;
      // Cells of one format share the new one.
      const uint16_t old = cell->getFormatIndex();
      auto known = made.find(old);
      if (known != made.end()) {
        cell->setFormatIndex(known->second);
        ++changed;
        continue;
      }
      const xlsCellFormat* current = book->getCellFormatOf(cell);
      if (current == nullptr) continue;
      // The format is copied, not edited in place, because cells outside the range may use the
      // same one.
      xlsCellFormat* copy = static_cast<xlsCellFormat*>(current->clone(nullptr));
      copy->formatIndex = static_cast<uint16_t>(numberFormatIndex);
      copy->numberUsed = 1;
      const int32_t index = book->registerCellFormat(copy);
      // The cell keeps its old format and is not counted. Nothing enters the map, so the next cell
      // of that format tries again.
      if (index < 0) continue;
      made[old] = static_cast<uint16_t>(index);
      cell->setFormatIndex(static_cast<uint16_t>(index));
      ++changed;
    }
  }
  if (changed > 0) xlsNotifyRowsChanged(sheet, row1, row2, false, true);
  return changed;
}

const xlsFormula* xlsGetFormulaTokens(const xlsSheet* sheet, int32_t row, int32_t col,
                                      const xlsCellRecord* cell) {
  if (cell == nullptr && sheet != nullptr) cell = sheet->getCell(row, col);
  if (cell == nullptr || !cell->isFormula()) return nullptr;
  // The cast relies on the isFormula test above.
  return static_cast<const xlsFormulaCell*>(cell)->formula();
}

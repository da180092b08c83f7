/*
 * Moves an area's format indexes to converted ones through a single mapping, mapFormat.
 * applyToRange runs it over the row runs, the column runs and then the existing cells. m_converted
 * is shared by these passes, so a format that converts is copied and registered once however many
 * cells use it. Both apply methods set the workbook and empty the map before they convert.
 */
#include "sheet/edits/xlsRangeFormatter.h"

#include <algorithm>
#include <memory>

#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCacheManager.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"

namespace {

// Formats are addressed by 16-bit indexes in the cells.
constexpr int32_t kMaxFormats = 65535;

// Converts the run formats of first..last run by run.
template <typename Map>
void ConvertRuns(xlsRowColInfoList* list, int32_t first, int32_t last, Map map) {
  if (list == nullptr) return;
  // Each step handles the part of a run inside the area: for 3..10 and a run ending at 6, it sets
  // 3..6 and goes on at 7. The end is worked out before setFormat can change the list.
  for (int32_t i = first; i <= last;) {
    const xlsRowColInfo* run = list->lookup(i);
    if (run == nullptr) break;
    const int32_t end = std::min(run->last, last);
    const int32_t converted = map(run->formatIndex);
    if (converted != run->formatIndex) list->setFormat(i, end, converted);
    i = end + 1;
  }
}

}  // namespace

int32_t xlsRangeFormatter::mapFormat(int32_t index) {
  // A direct index skips the copy, the workbook and change altogether.
  if (m_nDirect >= 0) return m_nDirect;
  if (m_pBook == nullptr) return index;
  auto found = m_converted.find(index);
  if (found != m_converted.end()) return found->second;
  const xlsCellFormat* source = m_pBook->getCellFormatAt(index);
  // A failure returns the old index and is not remembered, so the next use tries again. At the
  // limit, even a format whose converted equal already exists stays unconverted.
  if (source == nullptr || m_pBook->getCellFormatCount() >= kMaxFormats) return index;
  std::unique_ptr<xlsCellFormat> copy(static_cast<xlsCellFormat*>(source->clone(nullptr)));
  if (!copy) return index;
  change(copy.get());
  const int32_t converted = m_pBook->registerCellFormat(copy.release());
  // A larger index would be truncated by the uint16_t cast in applyToRange.
  if (converted < 0 || converted > kMaxFormats) return index;
  m_converted[index] = converted;
  return converted;
}

bool xlsRangeFormatter::applyToRange(xlsSheet* sheet, int32_t row1, int32_t col1, int32_t row2,
                                     int32_t col2) {
  if (sheet == nullptr || sheet->getBook() == nullptr) return false;
  const int32_t lastRow = xlsRowCount() - 1, lastCol = xlsColumnCount() - 1;
  if (row1 < 0 || col1 < 0 || row2 < row1 || col2 < col1 || row1 > lastRow || col1 > lastCol)
    return false;
  row2 = std::min(row2, lastRow);
  col2 = std::min(col2, lastCol);
  m_pSheet = sheet;
  m_pBook = sheet->getBook();
  // Remembered indexes hold for one workbook and one change only, so none may carry over from an
  // earlier run.
  m_converted.clear();
  auto map = [this](int32_t f) { return mapFormat(f); };
  // Tested after clipping, so a col2 beyond the grid still counts as whole rows.
  if (col1 == 0 && col2 == lastCol) ConvertRuns(sheet->getRowInfoList(), row1, row2, map);
  if (row1 == 0 && row2 == lastRow) ConvertRuns(sheet->getColumnInfoList(), col1, col2, map);
  // Every existing cell of the area, each with a record of its own first.
  if (sheet->getCacheManager() != nullptr) sheet->getCacheManager()->unshareRange(xlsRange(row1, col1, row2, col2));
  const int32_t rowEnd = std::min(row2, sheet->getCount() - 1);
  for (int32_t r = std::max(row1, 0); r <= rowEnd; ++r) {
    xlsRow* row = sheet->getRow(r);
    if (row == nullptr) continue;
    const int32_t colEnd = std::min(col2, row->getCount() - 1);
    for (int32_t c = col1; c <= colEnd; ++c) {
      xlsCellRecord* cell = row->cellAt(c);
      if (cell == nullptr) continue;
      cell->setFormatIndex(static_cast<uint16_t>(mapFormat(cell->getFormatIndex())));
    }
  }
  // The rows' automatic heights are measured again.
  sheet->markRowHeightsPending(row1, row2);
  ++m_pBook->modificationCounter;
  return true;
}

int32_t xlsRangeFormatter::applyToFormat(xlsSheet* sheet, int32_t index) {
  if (sheet == nullptr || sheet->getBook() == nullptr) return -1;
  m_pSheet = sheet;
  m_pBook = sheet->getBook();
  m_converted.clear();
  const int32_t converted = mapFormat(index);
  m_converted.clear();
  return converted;
}

/*
 * Walks the filled cells of a frame's current sheet and gives each one's displayed text and page
 * rectangle. The constructor fixes the sheet and its used range once, and the other methods work
 * within them, so a later change of sheet or range needs a new object.
 */
#include "viewer/sheet/ViewerReadingSheet.h"

#include <algorithm>

#include "common/text/KrString.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsTextBuffer.h"
#include "sheet/values/xlsValue.h"

SheetReadingCells::SheetReadingCells(xlsFrame* frame) : m_frame(frame) {
  m_sheet = frame != nullptr ? frame->getCurrentSheet() : nullptr;
  if (m_sheet == nullptr) return;
  xlsRange used;
  m_sheet->getUsedRange(&used);
  // An empty or inverted range leaves the bounds at their initial values.
  if (used.row1 < 0 || used.col1 < 0 || used.row2 < used.row1 || used.col2 < used.col1) return;
  m_firstRow = used.row1;
  m_lastRow = std::min(used.row2, xlsLastRow());
  m_firstCol = used.col1;
  m_lastCol = std::min(used.col2, xlsLastColumn());
}

// Finds the first cell at or after col, or -1: with cells in columns 2 and 5, asking from 3 gives
// 5.
int32_t SheetReadingCells::nextCell(int32_t row, int32_t col) const {
  if (m_sheet == nullptr || row < m_firstRow || row > m_lastRow) return -1;
  const xlsRow* line = m_sheet->getRow(row);
  if (line == nullptr) return -1;
  // The row's own cells: a wide used area costs nothing on short rows.
  const int32_t end = std::min(line->getCount() - 1, m_lastCol);
  for (int32_t c = std::max(col, m_firstCol); c <= end; ++c) {
    if (line->cellAt(c) != nullptr) return c;
  }
  return -1;
}

void SheetReadingCells::shownText(int32_t row, int32_t col, std::vector<uint16_t>* out) const {
  out->clear();
  // Getting the same column back means that the cell exists; otherwise the text stays empty.
  if (nextCell(row, col) != col) return;
  xlsFormattedText formatted;
  m_sheet->getFormattedText(row, col, &formatted);
  xlsTextBuffer shown;
  formatted.toDisplayText(&shown);
  const KrString s = shown.toString();
  out->reserve(static_cast<size_t>(s.length()));
  for (int32_t i = 0; i < s.length(); ++i) {
    const uint16_t unit = s.unicode()[i].unicode();
    if (unit != 0) out->push_back(unit);
  }
}

bool SheetReadingCells::cellRect(int32_t row, int32_t col, int32_t resX, int32_t resY, int32_t zoom,
                                 KrRect* out) const {
  return m_frame != nullptr && m_sheet != nullptr && m_frame->getCellPageRect(row, col, resX, resY, zoom, out) == 1;
}

// The print layout bridge: the sheet view brought into line with the page
// the painter is about to print, and the extent of one screen page counted
// back from the end of the sheet.
#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrMath.h"
#include "common/services/KrUnits.h"
#include "platform/BTrace.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsPrintRCRecord.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"

namespace {

// Screen pages while printing a preview of long sheets stop at 700 rows
// (engine mode 0x400 without 0x100).
constexpr int32_t kPreviewRowCap = 700;
constexpr int32_t kLargeGridRows = 1048576;
constexpr int32_t kLargeGridCols = 16384;

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

// A row's (column's) size in twips: 0 when hidden, the default without a
// record of its own.
int64_t SizeOf(const xlsSheet* sheet, bool rows, int32_t index) {
  if (rows ? sheet->isRowHidden(index) : sheet->isColumnHidden(index)) return 0;
  const xlsRowColInfo* info = rows ? sheet->getRowInfo(index) : sheet->getColumnInfo(index);
  if (info != nullptr) return info->hidden != 0 ? 0 : info->size;
  return rows ? sheet->getDefaultRowHeight() : sheet->getDefaultColumnWidth();
}

// Walks an axis from its last index down to 0: the total and the first
// index (in this walk) at which the total reaches `page`, -1 when none does.
int32_t WalkBack(const xlsSheet* sheet, bool rows, int32_t count, int64_t start, int64_t page,
                 int64_t factor, int64_t* total) {
  int64_t sum = start;
  int32_t reached = -1;
  for (int32_t i = count - 1; i >= 0; --i) {
    sum += SizeOf(sheet, rows, i) * factor;
    if (reached < 0 && sum >= page) reached = i;
  }
  *total = sum;
  return reached;
}

}  // namespace

int32_t xlsFrame::setRCInfoFromPainter(const xlsPrintRCRecord* record) {
  xlsSheetView* view = getSheetView();
  xlsPainter* painter = view != nullptr ? view->getPainter() : nullptr;
  if (record == nullptr || painter == nullptr) return 0;
  painter->listOf(true)->setFirstIndex(std::max(record->startRow, 0));
  painter->listOf(false)->setFirstIndex(std::max(record->startCol, 0));
  BTrace("ozla print currow %d, curcol %d", record->startRow, record->startCol);
  if (record->printMode != 0) {
    BTrace("ozla print setRCInfoFromPainter layoutstart row %d", record->startRow);
    BTrace("ozla print setRCInfoFromPainter layoutstart col %d", record->startCol);
    view->resetPrintBreaks();
    // The page ends where the painter said: a break after its last row
    // and column.
    if (record->endRow >= 0 && record->endRow < INT32_MAX)
      view->printRowBreaks().insert(record->endRow + 1);
    BTrace("ozla print setRCInfoFromPainter layoutend row %d", record->endRow);
    if (record->endCol >= 0 && record->endCol < INT32_MAX)
      view->printColBreaks().insert(record->endCol + 1);
    BTrace("ozla print setRCInfoFromPainter layoutend col %d", record->endCol);
  }
  view->invalidate();
  return 1;
}

void xlsFrame::computePageExtent(xlsPrintRCRecord* record) {
  xlsSheet* sheet = getCurrentSheet();
  if (sheet == nullptr || record == nullptr) return;
  // A zoom of 0 or less counts as 100 %.
  const int32_t zoomX = record->zoomX > 0 ? record->zoomX : 10000;
  const int32_t zoomY = record->zoomY > 0 ? record->zoomY : 10000;
  const int64_t pageH = KrMulDiv(KrGetScreenHeightPx(), 10000, zoomY);
  const int64_t pageW = KrMulDiv(KrGetScreenWidthPx(), 10000, zoomX);
  const bool print = record->printMode != 0;
  int32_t rows = std::max(0, std::min(record->rowCount, kLargeGridRows));
  if (print && KrHasModeFlags(0x400) && !KrHasModeFlags(0x100))
    rows = std::min(rows, kPreviewRowCap);
  const int32_t cols = std::max(0, std::min(record->colCount, kLargeGridCols));

  int64_t height = 0, width = 0;
  const int32_t row =
      WalkBack(sheet, true, rows, print ? 0 : sheet->getColumnHeaderHeight(), pageH, 1, &height);
  record->lastPageFirstRow = row >= 0 ? row + 1 : 1;
  // Formulas shown in place of values take twice the width.
  const xlsSheetWindow* window = sheet->peekWindow();
  const int64_t factor = window != nullptr && window->isShowFormulas() ? 2 : 1;
  const int32_t col =
      WalkBack(sheet, false, cols, print ? 0 : sheet->getRowHeaderWidth(), pageW, factor, &width);
  record->lastPageFirstCol = col >= 0 ? col + 1 : 1;
  record->totalWidth = Saturate(width);
  record->totalHeight = Saturate(height);
}

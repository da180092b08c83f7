// The used extent of the sheet on view: how many rows and columns the
// viewer scrolls over (cells with values, and drawing objects reaching past
// them).
#include <algorithm>
#include <memory>
#include <new>

#include "common/geometry/KrRect.h"
#include "common/services/KrUnits.h"
#include "kwp/records/KrObjectList.h"
#include "platform/BTrace.h"
#include "sheet/frame/xlsAnchorExtent.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/import/SheetTimeSlice.h"
#include "sheet/paint/xlsCellAlign.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/window/xlsWindow.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/values/xlsTextBuffer.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/objects/xlsObjectAnchor.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetObjIterator.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

// A format that shows on an empty cell: a fill pattern or a border line.
bool formatShows(const xlsBook* book, uint16_t formatIndex) {
  const xlsCellFormat* format = book->getCellFormatAt(formatIndex);
  if (format == nullptr) return false;
  const xlsCellFill* fill = book->getFillAt(format->fillIndex);
  if (fill != nullptr && fill->pattern != 0) return true;
  const xlsCellBorder* border = book->getBorderAt(format->borderIndex);
  if (border == nullptr) return false;
  for (uint8_t style : border->styles) {
    if (style != 0) return true;
  }
  return border->diagStyle != 0;
}

// The workbook's last row and column.
void GridEnds(const xlsBook* book, int32_t* lastRow, int32_t* lastCol) {
  const bool large = book->isLargeGrid();
  *lastRow = large ? 1048575 : 65535;
  *lastCol = large ? 16383 : 255;
}

}  // namespace

int32_t xlsFrame::rowHasVisibleContent(xlsSheet* sheet, int32_t rowIndex) const {
  const xlsBook* book = getBook();
  const xlsRow* row = sheet != nullptr ? sheet->getRow(rowIndex) : nullptr;
  if (book == nullptr || row == nullptr) return 0;
  int32_t lastRow = 0, lastCol = 0;
  GridEnds(book, &lastRow, &lastCol);
  for (int32_t c = row->getCount() - 1; c >= 0; --c) {
    const xlsCellRecord* cell = row->cellAt(c);
    if (cell == nullptr || GetRowColSize(sheet, c, false, true) == 0) continue;
    if (!cell->isEmpty() || formatShows(book, cell->getFormatIndex())) return 1;
    // A merged area shows unless it runs over whole rows or columns.
    const xlsRange* merged = sheet->getMergedRange(rowIndex, c);
    if (merged != nullptr && merged->getRow2() < lastRow && merged->getCol2() < lastCol) return 1;
  }
  return 0;
}

int32_t xlsFrame::rowContentEnd(xlsSheet* sheet, int32_t rowIndex) const {
  const xlsBook* book = getBook();
  const xlsRow* row = sheet != nullptr ? sheet->getRow(rowIndex) : nullptr;
  if (book == nullptr || row == nullptr) return 0;
  int32_t lastRow = 0, lastCol = 0;
  GridEnds(book, &lastRow, &lastCol);
  for (int32_t c = row->getCount() - 1; c >= 0; --c) {
    const xlsRange* merged = sheet->getMergedRange(rowIndex, c);
    if (merged != nullptr && (merged->getRow2() >= lastRow || merged->getCol2() >= lastCol)) {
      // Over whole rows or columns: the scan goes on before the area.
      c = std::min(c, merged->getCol1());
      continue;
    }
    if (merged != nullptr) return c + 1;
    const xlsCellRecord* cell = row->cellAt(c);
    if (cell != nullptr && (!cell->isEmpty() || formatShows(book, cell->getFormatIndex()))) return c + 1;
  }
  return 0;
}

int32_t xlsFrame::textOverflowEnd(xlsSheet* sheet, int32_t rowIndex, xlsGraphics* gfx) const {
  xlsBook* book = getBook();
  const xlsRow* row = sheet != nullptr ? sheet->getRow(rowIndex) : nullptr;
  if (book == nullptr || row == nullptr || gfx == nullptr) return -1;
  const int32_t lastCol = book->isLargeGrid() ? 16383 : 255;
  xlsFormattedText formatted;
  xlsTextBuffer display;
  for (int32_t c = std::min(row->getCount() - 1, lastCol); c >= 0; --c) {
    const xlsCellRecord* cell = row->cellAt(c);
    // Only texts spill: a number too wide for its cell shows shortened or as "#".
    if (cell == nullptr || !cell->isString()) continue;
    const xlsCellFormat* format = book->getCellFormatOf(cell);
    if (format != nullptr && (format->wrap != 0 || format->hAlign == kAlignRight)) continue;
    sheet->getFormattedText(rowIndex, c, &formatted);
    formatted.toDisplayText(&display);
    if (display.getLength() == 0) continue;
    const xlsFont* before = gfx->currentFont();
    gfx->setFont(book->getFontOf(format));
    const int64_t textPx = gfx->textWidth(display.toString());
    gfx->setFont(before);
    // Pixels at the context's scale are twips x zoom x dpi / (1440 x 10000):
    // the text needs this many twips of columns from its own (hidden ones
    // count 0). The first column whose end holds them is found by halving.
    const int64_t scale = std::max<int64_t>(1, int64_t{gfx->getZoom()} * gfx->getResolution());
    const int64_t needTwips = (textPx * 14400000 + scale - 1) / scale;
    const xlsRowColInfoList* widths = sheet->getColumnInfoList();
    if (widths == nullptr) return c;
    const int64_t from = widths->positionOf(c);
    int32_t lo = c, hi = lastCol;
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (widths->positionOf(mid + 1) - from >= needTwips) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  }
  return -1;
}

int32_t xlsFrame::checkMaxRC2Doc(int32_t* rows, int32_t* cols) {
  xlsSheet* sheet = getCurrentSheet();
  if (getBook() == nullptr || sheet == nullptr || rows == nullptr || cols == nullptr) return 0;
  int32_t nRows = sheet->getCount();
  int32_t nCols = 0;
  bool lastFound = false;
  KrContainerTimeCheck();
  // Long sheets hand the engine over now and then, ever less often.
  SheetTimeSlicePeriod slice(50);
  int64_t walked = 0;
  // Spilled texts are measured with the painter's context while it paints,
  // else with the frame's shared one when no window holds it (taking it
  // for another workbook would build it anew under the holder), else with
  // one of this check's own.
  xlsGraphics* gfx = m_painter.getDevice();
  std::unique_ptr<xlsGraphics> own;
  if (gfx == nullptr && m_pGraphicsHolder != nullptr && m_pGraphicsHolder->boundContainer() == nullptr &&
      m_pGraphicsHolder->boundEvent() == nullptr) {
    gfx = m_pGraphicsHolder->take(getBook(), m_pGraphicsHolder->boundOwner(), nullptr, nullptr);
  }
  if (gfx == nullptr) {
    own.reset(new (std::nothrow) xlsGraphics(getBook(), nullptr, 96, 10000));
    gfx = own.get();
  }
  for (int32_t r = sheet->getCount() - 1; r >= 0; --r) {
    if (slice.checkBefore(++walked)) KrContainerTimeCheck();
    const xlsRow* row = sheet->getRow(r);
    if (row == nullptr || row->getCount() == 0 || GetRowColSize(sheet, r, true, true) == 0) continue;
    // The row's cells, down to the last one with content, and on to
    // where its spilled text ends.
    int32_t candidate = row->getCount();
    if (const int32_t end = rowContentEnd(sheet, r); end > 0) candidate = end;
    if (const int32_t reach = textOverflowEnd(sheet, r, gfx); reach + 1 > candidate) candidate = reach + 1;
    nCols = std::max(nCols, candidate);
    if (!lastFound && rowHasVisibleContent(sheet, r) == 1) {
      nRows = r + 1;
      lastFound = true;
    }
  }
  extendExtentByObjects(&nRows, &nCols);
  const bool large = getBook()->isLargeGrid();
  *rows = std::min(nRows, large ? 0xFFFFF : 65535);
  *cols = std::min(nCols, large ? 16383 : 255);
  BTrace("ozla print checkMaxRC2Doc nMaxRow %d nMaxCol %d", *rows, *cols);
  return 1;
}

int32_t xlsFrame::checkMaxRC2Doc(xlsViewerPageState* document, int32_t* rows, int32_t* cols) {
  if (document == nullptr || getBook() == nullptr || getCurrentSheet() == nullptr) return 0;
  if (document->preparePrint != nullptr) {
    const int32_t ready = document->preparePrint(document);
    if (ready != 1) return ready;
  }
  return checkMaxRC2Doc(rows, cols);
}

int32_t xlsFrame::extendExtentByObjects(int32_t* rows, int32_t* cols) {
  xlsSheet* sheet = getCurrentSheet();
  if (sheet == nullptr || rows == nullptr || cols == nullptr) return 1;
  if (sheet->peekObjects() == nullptr) return 1;
  // The walk the page export makes: objects kept out of walks stay out.
  xlsSheetObjIterator walk(sheet->getObjects());
  SheetTimeSlicePeriod slice(50);
  int64_t n = 0;
  for (int32_t more = walk.first(); more != 0; more = walk.next(), ++n) {
    if (n == 0 || slice.checkBefore(n)) KrContainerTimeCheck();
    const xlsSheetObj* o = walk.current();
    if (o == nullptr) break;
    // Objects starting beyond the limits found so far stay out.
    if (*rows > 0 && o->anchor.row1 >= *rows) continue;
    if (*cols > 0 && o->anchor.col1 >= *cols) continue;
    KrRect rect;
    if (!GetObjectAnchorRect(sheet, o, &rect, KrGetEngineSetting() > 0 ? KrGetEngineSetting() : 96)) continue;
    const int32_t least = o->isChart() ? 1 : o->commentFlag != 0 ? 2 : 1;
    if (rect.right - rect.left < least || rect.bottom - rect.top < least) continue;
    int32_t lastRow = 0, lastCol = 0;
    GetObjectCoveredEnd(sheet, o, &lastRow, &lastCol);
    *rows = std::max(*rows, lastRow + 1);
    *cols = std::max(*cols, lastCol + 1);
  }
  return 1;
}

int32_t xlsFrame::updateViewerPageState(xlsViewerPageState* document, bool withExtent) {
  const rclist* rowLayout = m_painter.layoutOf(true);
  const rclist* colLayout = m_painter.layoutOf(false);
  if (document == nullptr || rowLayout == nullptr || colLayout == nullptr || rowLayout->count() == 0 ||
      colLayout->count() == 0)
    return 0;
  document->firstRow = getLayoutIndex(1, 1);
  document->lastRow = getLayoutIndex(1, 0);
  document->firstCol = getLayoutIndex(0, 1);
  document->lastCol = getLayoutIndex(0, 0);
  document->frozenRows = rowLayout->getFrozenCount();
  document->frozenCols = colLayout->getFrozenCount();
  if (withExtent && document->pageList != nullptr) {
    int32_t rows = 0, cols = 0;
    if (checkMaxRC2Doc(document, &rows, &cols) == 1) {
      document->pageList->width = cols;
      document->pageList->height = rows;
    }
    document->usedCols = document->pageList->width;
    document->usedRows = document->pageList->height;
    if (document->refreshPageState != nullptr) document->refreshPageState(document);
  }
  return 1;
}

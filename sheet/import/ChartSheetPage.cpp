/*
 * Prepares a chart sheet's page and stretches the chart frame over it. The defaults must be set
 * before the file's own settings, or they would overwrite them. The frame is placed last, because
 * its size is worked out from the paper and margins the setup holds at that moment.
 */
#include "sheet/import/ChartSheetPage.h"

#include <algorithm>
#include <cstdint>

#include "sheet/paint/xlsPageSetup.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

void ChartSheetPageDefaults(xlsPageSetup* setup) {
  if (setup == nullptr) return;
  setup->m_bPrintGrid = 0;
  setup->m_bFitToPage = 1;
  setup->m_nFitWidth = setup->m_nFitHeight = 1;
  setup->m_sHeader = KrString();
  setup->m_sFooter = KrString();
}

void SheetUnrotatePaper(xlsPageSetup* setup) {
  if (setup == nullptr) return;
  // 75 Letter, 76 A3, 77 A4 and 78 A5, each turned a quarter.
  static const int16_t kUpright[] = {1, 8, 9, 11};
  // Code 77 gives index 2, paper 9, and flips the orientation. A second call changes nothing, as
  // the new code is outside the range.
  if (setup->m_nPaper < 75 || setup->m_nPaper > 78) return;
  setup->m_nPaper = kUpright[setup->m_nPaper - 75];
  setup->m_bLandscape = setup->m_bLandscape != 0 ? 0 : 1;
}

void ChartSheetFillPage(xlsSheet* sheet, xlsSheetObj* frame) {
  if (sheet == nullptr || frame == nullptr) return;
  const xlsPageSetup* setup = sheet->getPageSetup();
  int32_t pageW = 0, pageH = 0;
  setup->pageSize(&pageW, &pageH);
  // Margins wider than the paper would give a negative extent, so 1440 is the least.
  const int64_t width = std::max<int64_t>(1440, pageW - static_cast<int64_t>(setup->m_dLeft + setup->m_dRight) - 30);
  const int64_t height = std::max<int64_t>(1440, pageH - static_cast<int64_t>(setup->m_dTop + setup->m_dBottom) - 30);
  const xlsRowColInfoList* cols = sheet->getColumnInfoList();
  const xlsRowColInfoList* rows = sheet->getRowInfoList();
  const int64_t colW = cols != nullptr && cols->defaultSize > 0 ? cols->defaultSize : 1080;
  const int64_t rowH = rows != nullptr && rows->defaultSize > 0 ? rows->defaultSize : 300;
  frame->ooxmlOffsets = true;
  frame->anchorKind = 2;
  frame->anchor.col1 = frame->anchor.row1 = 0;
  frame->anchor.dx1 = frame->anchor.dy1 = 0;
  // The quotient is the cell and the remainder the offset in it: width 10050 with columns of 1080
  // ends in column 9 at 330.
  frame->anchor.col2 = static_cast<int32_t>(width / colW);
  frame->anchor.dx2 = static_cast<int16_t>(width % colW);
  frame->anchor.row2 = static_cast<int32_t>(height / rowH);
  frame->anchor.dy2 = static_cast<int16_t>(height % rowH);
}

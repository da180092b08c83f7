// The style of the sheet's pivot tables laid over their cells: band fills
// and lines here, bold text and text colours when the text is drawn.
#include "graphics/painter/KrPainter.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsPivotTable.h"
#include "sheet/book/xlsSheet.h"

bool xlsPainter::paintPivotLook(KrPainter* painter, int32_t row, int32_t col, int32_t left, int32_t top, int32_t right,
                                int32_t bottom) {
  if (m_pSheet == nullptr || m_pSheet->peekPivotTables() == nullptr) return false;
  PivotCellLook look;
  if (!shPivotTableEventProcessor::lookAt(m_pSheet, row, col, &look)) return false;
  if (look.fillSet) painter->fillSolidRect(left, top, right, bottom, look.fill);
  if (look.lineSet[0]) painter->fillSolidRect(left - 1, top - 1, right, top, look.line[0]);
  if (look.lineSet[1]) painter->fillSolidRect(left - 1, bottom - 1, right, bottom, look.line[1]);
  if (look.lineSet[2]) painter->fillSolidRect(left - 1, top - 1, left, bottom, look.line[2]);
  if (look.lineSet[3]) painter->fillSolidRect(right - 1, top - 1, right, bottom, look.line[3]);
  return true;
}

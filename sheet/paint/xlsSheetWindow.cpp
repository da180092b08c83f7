#include "sheet/paint/xlsSheetWindow.h"

#include "sheet/ranges/xlsRange.h"

xlsSheetWindow::xlsSheetWindow(xlsSheet* sheet)
    : m_nMaxCol(xlsLastColumn()), m_nMaxRow(xlsLastRow()), m_pSheet(sheet) {}

void xlsSheetWindow::reset() { *this = xlsSheetWindow(m_pSheet); }

void xlsSheetWindow::copyFrom(const xlsSheetWindow* other) {
  if (other == nullptr || other == this) return;
  xlsSheet* sheet = m_pSheet;
  *this = *other;
  m_pSheet = sheet;
}

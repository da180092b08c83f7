/*
 * Resets and copies a window's settings through the defaulted assignment, which also overwrites
 * the borrowed pointers, so each caller saves the ones it keeps and puts them back.
 */
#include "sheet/paint/xlsSheetWindow.h"

#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"

#include "sheet/ranges/xlsRange.h"

xlsSheetWindow::xlsSheetWindow(xlsSheet* sheet, xlsWindowListener* listener)
    : m_nMaxCol(xlsLastColumn()), m_nMaxRow(xlsLastRow()), m_pSheet(sheet), m_pListener(listener) {}

void xlsSheetWindow::reset() {
  // The temporary has no listener, and the assignment would copy that null.
  xlsWindowListener* listener = m_pListener;
  *this = xlsSheetWindow(m_pSheet);
  m_pListener = listener;
}

void xlsSheetWindow::copyFrom(const xlsSheetWindow* other) {
  if (other == nullptr || other == this) return;
  xlsSheet* sheet = m_pSheet;
  xlsWindowListener* listener = m_pListener;
  *this = *other;
  m_pSheet = sheet;
  m_pListener = listener;
}

void xlsSheetWindow::notify() {
  if (m_pListener == nullptr) return;
  if (m_pSheet != nullptr) {
    // Raised before the call below, so the listener finds the new count.
    if (xlsBook* book = m_pSheet->getBook()) ++book->modificationCounter;
  }
  m_pListener->windowChanged(kChangeSettings, nullptr);
}

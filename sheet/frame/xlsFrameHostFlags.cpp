// Small commands of the host on the frame: the sheet shown, the
// workbook's date system and the paint switch of the cells' texts.
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsBook.h"
#include "sheet/values/xlsNumFormat.h"

int32_t xlsFrame::showSheet(int32_t number) {
  xlsBook* book = getBook();
  if (number < 1 || book == nullptr || number > book->getCount() || book->getSheet(number - 1) == nullptr ||
      m_pDocWindow == nullptr || m_pDocWindow->getSheetView() == nullptr) {
    return 0;
  }
  if (getCurrentSheetIndex() != number - 1) {
    cancelObjectGesture();
    if (isCellEditing()) leaveEditing(true);
    setCurrentSheet(number - 1);
  }
  redraw(true);
  return 1;
}

int32_t xlsFrame::set1904DateSystem(bool on) {
  xlsBook* book = getBook();
  if (book == nullptr) return 0;
  book->date1904 = on ? 1 : 0;
  book->getNumFormatContext()->date1904 = on;
  // A change of the workbook: the formulas are worked out again (when it
  // calculates by itself) and every shown date changes.
  afterChange();
  return 1;
}

void xlsFrame::setDisablePaintContents(bool off) {
  if (m_painter.paintsContents() == !off) return;
  m_painter.setPaintContents(!off);
  redraw(true);
}

/*
 * Answers the frame's commands on cells and selections by passing them to the sheet view and,
 * through it, to the workbook, the sheet on view and the selection. The sheet and selection are
 * asked for again on each call, so the methods allow for either being null. Text goes in by two
 * paths: to one sheet by index, or to the sheets whose tabs are selected. Failure comes back as
 * null, false, 0 or an empty string; a bad range index, sheet index or cell can also leave an
 * error code, which a later success does not clear.
 */
#include "sheet/window/xlsDocWindow.h"

#include <new>
#include <string>
#include <vector>

#include "common/text/KrUtf8.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/frame/xlsFrameListeners.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsSheetController.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/values/xlsTextBuffer.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"

namespace {

bool InGrid(int32_t row, int32_t col) {
  return row >= 0 && row <= xlsLastRow() && col >= 0 && col <= xlsLastColumn();
}

}  // namespace

// The order of construction matters: the container must exist before the view takes it, and the
// view before the listener and the controller can be tied to it.
xlsDocWindow::xlsDocWindow(int32_t owner, xlsBook* book, bool loading) : xlsWnd(owner) {
  // A document being read gets a fresh container.
  if (loading) createContainer();
  if (container_ != nullptr) container_->setOwner(owner_);
  m_pSheetView = std::make_unique<xlsSheetView>(book, container_);
  // The large-grid flag is read from `book`, so a null book gives false. The workbook the listener
  // joins below is asked of the view instead, because the view may have made its own.
  m_pListener = std::make_unique<xlsDocWindowListener>(book != nullptr && book->isLargeGrid());
  m_pSheetView->addListener(m_pListener.get());
  m_pController = std::make_unique<xlsSheetController>(m_pSheetView.get());
  // The window's listener hears the workbook too.
  if (xlsBook* shown = m_pSheetView->getBook()) shown->addListener(m_pListener.get());
}

xlsDocWindow::~xlsDocWindow() {
  // The controller goes first, then the view before its listener and the
  // container (the base's).
  m_pController.reset();
  // The listener leaves the workbook while the view can still name it. A borrowed workbook may
  // outlive the window and would otherwise keep a pointer to a deleted listener.
  if (xlsBook* shown = m_pSheetView != nullptr ? m_pSheetView->getBook() : nullptr)
    shown->removeListener(m_pListener.get());
  m_pSheetView.reset();
  m_pListener.reset();
}

xlsBook* xlsDocWindow::getBook() const { return m_pSheetView->getBook(); }

xlsSheet* xlsDocWindow::getActiveSheet() const { return m_pSheetView->getSheet(); }

int32_t xlsDocWindow::getActiveSheetIndex() const {
  const xlsSheet* sheet = getActiveSheet();
  // 0 is also the answer when there is no sheet; a caller that must tell the two apart checks
  // getActiveSheet().
  return sheet != nullptr ? sheet->getSheetIndex() : 0;
}

xlsSelection* xlsDocWindow::getSelection() const { return m_pSheetView->getSelection(); }

xlsSheetWindow* xlsDocWindow::getSettings() const { return m_pSheetView->getSettings(); }

int32_t xlsDocWindow::getActiveRow() const { return m_pSheetView->getActiveRow(); }

int32_t xlsDocWindow::getActiveCol() const { return m_pSheetView->getActiveCol(); }

bool xlsDocWindow::hasSelection() const {
  const xlsSelection* selection = getSelection();
  return selection != nullptr && selection->getRangeCount() > 0;
}

std::unique_ptr<xlsRange> xlsDocWindow::getSelectedRange(int32_t i) const {
  const xlsSelection* selection = getSelection();
  // The bounds of `i` are left to getRangeAt: its null, like a missing selection, is reported as a
  // bad index.
  const xlsRange* range = selection != nullptr ? selection->getRangeAt(i) : nullptr;
  if (range == nullptr) {
    reportError(2);
    return nullptr;
  }
  return std::make_unique<xlsRange>(range->row1, range->col1, range->row2, range->col2);
}

std::unique_ptr<xlsRange> xlsDocWindow::getActiveCellRecord() const {
  if (!hasSelection()) return nullptr;
  const int32_t row = getActiveRow(), col = getActiveCol();
  return std::make_unique<xlsRange>(row, col, row, col);
}

xlsSheet* xlsDocWindow::getSheetAt(int32_t i, int32_t row, int32_t col) const {
  const xlsBook* book = getBook();
  // The index is tested before the cell, so when both are bad the error left is 2 and not 7.
  if (book == nullptr || i < 0 || i >= book->getCount()) {
    reportError(2);
    return nullptr;
  }
  if (!InGrid(row, col)) {
    reportError(7);
    return nullptr;
  }
  return book->getSheet(i);
}

bool xlsDocWindow::selectRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  // Corners in the wrong order are refused, not swapped: rows 5 to 3 give false and leave the
  // selection as it was.
  if (row1 < 0 || row1 > row2 || row2 > xlsLastRow() || col1 < 0 || col1 > col2 || col2 > xlsLastColumn())
    return false;
  // The final true holds back the repaint, so a caller that wants the new selection shown at once
  // refreshes the view itself.
  selectRangeAndRepaint(row1, col1, row2, col2, row1, col1, true);
  return true;
}

int32_t xlsDocWindow::finishEditing(bool cancel) {
  if (container_ == nullptr) return 0;
  if (!cancel) {
    // Enter is handed to the container and nothing more is done here; the repaint below belongs to
    // the cancel path.
    container_->onKey(this, 13, 0);
    return 1;
  }
  // The container hears the key first, then the controller drops its edit state, and the repaint
  // comes last so that it shows the view with both ended.
  container_->onKey(this, 27, 0);
  if (m_pController != nullptr) m_pController->cancelEdit();
  m_pSheetView->refresh();
  return 1;
}

int32_t xlsDocWindow::sortRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t option,
                               int16_t key1, int16_t key2, int16_t key3) {
  // The selection moves before the sort and is not put back, so it stays on the range even when
  // the sheet answers 0.
  if (!selectRange(row1, col1, row2, col2)) return 0;
  xlsSheet* sheet = getActiveSheet();
  if (sheet == nullptr) return 0;
  // Sort state left on the sheet is released before the new sort starts.
  if (sheet->hasSortState()) sheet->releaseSortState();
  // A zero key is an unused place of the three: the sheet takes the keys
  // given, in their order (a first key of 0 and a second of 3 sort by 3).
  int16_t keys[3];
  int32_t count = 0;
  for (int16_t k : {key1, key2, key3}) {
    if (k != 0) keys[count++] = k;
  }
  // Just the first `count` entries of `keys` are set. With three zero keys the count is 0 and the
  // sheet is still called, so the answer is its own.
  return sheet->sortBlock(row1, col1, row2, col2, option != 0, keys, count);
}

void xlsDocWindow::selectRangeAndRepaint(int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                                         int32_t activeRow, int32_t activeCol, bool noRepaint) {
  xlsSelection* selection = getSelection();
  if (selection == nullptr) return;
  selection->select(row1, col1, row2, col2, activeRow, activeCol);
  if (!noRepaint) m_pSheetView->refresh();
}

bool xlsDocWindow::setActiveCell(int32_t row, int32_t col) {
  xlsSelection* selection = getSelection();
  if (selection == nullptr || !InGrid(row, col)) return false;
  // Nothing is repainted here; that is left to the caller.
  selection->setActiveCell(row, col);
  return true;
}

int32_t xlsDocWindow::getCellKind(int32_t row, int32_t col) const {
  xlsSheet* sheet = getActiveSheet();
  return sheet != nullptr && InGrid(row, col) ? sheet->getCellKind(row, col) : 0;
}

int32_t xlsDocWindow::getRowBound() const { return xlsLastRow(); }

KrString xlsDocWindow::getCellText(xlsSheet* sheet, int32_t row, int32_t col) const {
  // A null sheet means the one on view; the second test catches the case where there is none
  // either.
  if (sheet == nullptr) sheet = getActiveSheet();
  if (sheet == nullptr || !InGrid(row, col)) return KrString();
  xlsFormattedText formatted;
  // The text is made in two steps: the sheet fills the formatted form, and that form then writes
  // its display text into the buffer.
  sheet->getFormattedText(row, col, &formatted);
  xlsTextBuffer shown;
  formatted.toDisplayText(&shown);
  return shown.toString();
}

int32_t xlsDocWindow::setCellText(int32_t sheetIndex, int32_t row, int32_t col, const KrString& text) {
  // The sheet need not be the one on view. When it is refused, lastError() tells a bad index from
  // a bad cell.
  xlsSheet* sheet = getSheetAt(sheetIndex, row, col);
  return sheet != nullptr ? sheet->enterText(row, col, text) : 0;
}

int32_t xlsDocWindow::enterOnSelectedSheets(int32_t row, int32_t col, const KrString& text) {
  xlsBook* book = getBook();
  xlsSheetView* view = m_pSheetView.get();
  if (book == nullptr) return 0;
  int32_t entered = 0;
  bool any = false;
  for (int32_t i = 0; i < book->getCount(); ++i) {
    if (!view->isSheetSelected(i)) continue;
    any = true;
    // The answers are joined with OR, so one sheet that takes the text is enough: answers of 0, 1,
    // 0 give 1. The position is not checked against the grid here.
    if (xlsSheet* sheet = book->getSheet(i)) entered |= sheet->enterText(row, col, text) == 1 ? 1 : 0;
  }
  // `any` records that a tab was selected, not that the text was taken. Selected sheets that all
  // refuse therefore do not send the text to the sheet on view.
  if (!any) {
    if (xlsSheet* sheet = getActiveSheet()) entered = sheet->enterText(row, col, text) == 1 ? 1 : 0;
  }
  return entered;
}

int32_t xlsDocWindow::setActiveCellText(const KrString& text) {
  if (!hasSelection()) return 0;
  return enterOnSelectedSheets(getActiveRow(), getActiveCol(), text);
}

int32_t xlsDocWindow::setCellFormula(int32_t row, int32_t col, const KrString& text) {
  if (!InGrid(row, col)) return 0;
  // The cut comes before the "=" is added, so a text of 300 characters without one is entered as
  // 257.
  KrString formula = text.length() > 256 ? text.left(256) : text;
  // The length is tested first because an empty text has no first character to look at; it ends up
  // as a lone "=".
  if (formula.length() == 0 || formula.unicode()[0].unicode() != '=') {
    KrString prefixed("=");
    prefixed += formula;
    formula = prefixed;
  }
  return enterOnSelectedSheets(row, col, formula);
}

KrString xlsDocWindow::getFormulaText(int32_t row, int32_t col) const {
  xlsSheet* sheet = getActiveSheet();
  const xlsCellRecord* cell = sheet != nullptr && InGrid(row, col) ? sheet->getCell(row, col) : nullptr;
  if (cell == nullptr || !cell->isFormula()) return KrString();
  KrString s;
  // A formula with its typed source is read back through the sheet's edit text; without it, the
  // tokens are written out for this cell's position.
  if (cell->hasSourceText()) {
    xlsTextBuffer text;
    sheet->getEditText(row, col, &text);
    s = text.toString();
  } else {
    // No typed source kept: the formula is written out from its tokens.
    const auto* formula = dynamic_cast<const xlsFormula*>(cell->getFormula());
    // A formula object of another kind leaves the result empty.
    if (formula != nullptr) {
      const std::string utf8 = "=" + formula->toText(row, col);
      // UTF-8 never turns into more 16-bit units than it has bytes, so one unit above the byte
      // count leaves room for a closing zero.
      std::vector<uint16_t> units(utf8.size() + 1, 0);
      const int32_t n = KrUtf8ToWide(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<int32_t>(utf8.size()),
                                     units.data(), static_cast<int32_t>(units.size()));
      // The count may include a closing zero, which must not become part of the string: for "=A1",
      // a count of 4 ending in zero is cut to 3.
      if (n > 0) s.setUnicodeCodes(units.data(), units[static_cast<size_t>(n) - 1] == 0 ? n - 1 : n);
    }
  }
  return s.length() > 256 ? s.left(256) : s;
}

KrString xlsDocWindow::getActiveNumberFormatText() const {
  xlsSheet* sheet = getActiveSheet();
  xlsBook* book = getBook();
  if (sheet == nullptr || book == nullptr) return KrString();
  const int32_t row = getActiveRow(), col = getActiveCol();
  const xlsCellRecord* cell = InGrid(row, col) ? sheet->getCell(row, col) : nullptr;
  // The cell is null when the position is off the grid or holds no record; the workbook is still
  // asked, and decides which format stands for it.
  const xlsNumFormat* format = book->getNumberFormatOfCell(cell);
  if (format == nullptr) return KrString();
  xlsTextBuffer code;
  format->writeCode(book->getNumFormatContext(), &code, 0);
  const KrString s = code.toString();
  return s.length() > 256 ? s.left(256) : s;
}

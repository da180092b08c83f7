// xlsDocWindow: the window through which the sheet frame shows a workbook.
// It holds the sheet view over the workbook (and the view's listener), and
// offers the cell and selection services the frame's commands use. The
// workbook itself stays the frame's: the frame opens the package and reads
// its sheets, the window borrows the result. Its input controller takes the
// pointer, key and character messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/text/KrString.h"
#include "sheet/window/xlsWindow.h"
#include "sheet/ranges/xlsRange.h"

class xlsBook;
class xlsDocWindowListener;
class xlsSelection;
class xlsSheet;
class xlsSheetView;
class xlsSheetWindow;

class xlsDocWindow : public xlsWnd {
 public:
  // A window over `book` (borrowed; null: the view makes an empty one).
  xlsDocWindow(int32_t owner, xlsBook* book, bool loading);
  ~xlsDocWindow() override;

  xlsSheetView* getSheetView() const { return m_pSheetView.get(); }
  // The input controller the window's messages go to.
  class xlsSheetController* getController() const { return m_pController.get(); }
  xlsSheetView* getView() const override { return m_pSheetView.get(); }
  int32_t getWindowType() const { return m_nWindowType; }
  const KrString& getTitle() const { return m_title; }

  xlsBook* getBook() const;
  xlsSheet* getActiveSheet() const;
  int32_t getActiveSheetIndex() const;
  xlsSelection* getSelection() const;
  xlsSheetWindow* getSettings() const;
  int32_t getActiveRow() const;
  int32_t getActiveCol() const;
  bool hasSelection() const;
  // Range `i` of the selection (a copy the caller owns), or null (error 2)
  // for an index outside the selection.
  std::unique_ptr<xlsRange> getSelectedRange(int32_t i) const;
  // The active cell as a one-cell range the caller owns; null without a
  // selection.
  std::unique_ptr<xlsRange> getActiveCellRecord() const;
  // Sheet `i`, or null (error 2 for the index, 7 for a cell off the grid).
  xlsSheet* getSheetAt(int32_t i, int32_t row, int32_t col) const;
  // Selects the range with its first cell active when it lies in the grid
  // in order: true when selected.
  bool selectRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  // Ends the cell edit as the keyboard does: escape through the container
  // (`cancel`; the edit box and the controller's edit state end and the
  // view repaints) or enter. 0 without a container.
  int32_t finishEditing(bool cancel);
  // Selects the range and sorts its rows (option non-zero) or columns by
  // up to three keys (line offsets from 1 inside the range, negative for
  // descending; 0 unused). The sheet's answer; 0 for a range off the grid.
  int32_t sortRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t option, int16_t key1,
                    int16_t key2, int16_t key3);
  void selectRangeAndRepaint(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t activeRow,
                             int32_t activeCol, bool noRepaint);
  // Moves the active cell when it lies in the grid: true when moved.
  bool setActiveCell(int32_t row, int32_t col);
  // The cell-kind code of the current sheet: 0 none, 1 number, 2 text,
  // 3 truth value, 4 error; negated for a formula cell.
  int32_t getCellKind(int32_t row, int32_t col) const;
  // The shown text of a cell of `sheet` (the sheet on view when null);
  // empty off the grid.
  KrString getCellText(xlsSheet* sheet, int32_t row, int32_t col) const;
  // Enters `text` as typed into a cell of sheet `sheetIndex`: the sheet's
  // answer (1 entered, 0 refused), 0 for a sheet or cell outside.
  int32_t setCellText(int32_t sheetIndex, int32_t row, int32_t col, const KrString& text);
  // Enters `text` at the active cell of every selected sheet: 1 when one
  // took it, 0 without a selection.
  int32_t setActiveCellText(const KrString& text);
  // Enters a formula (its first 256 characters, "=" first) at a cell of
  // every selected sheet: 1 when one took it, 0 off the grid.
  int32_t setCellFormula(int32_t row, int32_t col, const KrString& text);
  // The formula text of a cell of the sheet on view (at most 256
  // characters); empty when the cell holds no formula.
  KrString getFormulaText(int32_t row, int32_t col) const;
  // The code of the number format of the active cell (at most 256
  // characters; empty without a sheet).
  KrString getActiveNumberFormatText() const;
  // The last row of the grid (65,535 or 1,048,575).
  int32_t getRowBound() const;
  // Always 0: the document window has nothing to answer here.
  int32_t queryNothing(int32_t) const { return 0; }
  // The last error code reported (2 bad index, 7 bad cell; 0 none).
  int32_t lastError() const { return m_nLastError; }

 private:
  void reportError(int32_t code) const { m_nLastError = code; }
  // Enters `text` at a cell of every sheet whose tab is selected (the sheet
  // on view when none is): 1 when one took it.
  int32_t enterOnSelectedSheets(int32_t row, int32_t col, const KrString& text);

  int32_t m_nWindowType = 11;
  KrString m_title;
  std::unique_ptr<xlsSheetView> m_pSheetView;
  std::unique_ptr<xlsDocWindowListener> m_pListener;
  std::unique_ptr<class xlsSheetController> m_pController;
  mutable int32_t m_nLastError = 0;
};

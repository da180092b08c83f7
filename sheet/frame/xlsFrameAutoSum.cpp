// The frame's AutoSum command: the function's totals written through the
// document window, inside one undo step.
#include <algorithm>

#include "sheet/frame/XlsAutoSum.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/undo/xlsSSUndoableEdit.h"
#include "sheet/undo/xlsSUndoManager.h"
#include "sheet/undo/xlsWndUndoableEdit.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"

int32_t xlsFrame::autoSum(int32_t function) {
  // A protected sheet refuses first, whatever the function.
  if (isGroupProtected()) return kProtected;
  if (function < 0 || function > 4) return -3;
  xlsSheetView* view = getSheetView();
  const xlsSelection* selection = getSelection();
  xlsDocWindow* window = getDocWindow();
  if (view == nullptr || view->getSheet() == nullptr || window == nullptr || selection == nullptr ||
      selection->getRangeCount() < 1)
    return 0;
  if (isCellEditing()) leaveEditing(true);
  xlsSheet* sheet = view->getSheet();
  xlsRange range = xlsRangeHeldToGrid(*selection->getRangeAt(0));
  range.normalise();
  const xlsRange* merged = sheet->getMergedRange(range.row1, range.col1);
  const bool single = range.isSingleCell() || (merged != nullptr && merged->equals(range));
  // The totals land in the selection or below it: the undo step keeps
  // every row from the selection's first to one past the used range.
  xlsRange used;
  sheet->getUsedRange(&used);
  const int32_t lastRow = std::min(window->getRowBound(), std::max(range.row2, used.row2) + 1);
  const uint8_t modifiedBefore = m_bModified;
  xlsSSUndoableEdit* edit = recordEditOverRows(0x480002, 1020, range.row1, lastRow);
  XlsAutoSum sum(window, 1, function + 3);
  sum.setMemory(&m_autoSumMemory);
  int32_t written;
  if (single) {
    // A merged area sums from its first cell.
    window->setActiveCell(range.row1, range.col1);
    written = sum.suggestRange() ? 1 : 0;
  } else {
    written = sum.applyToSelection();
  }
  m_lastAutoSum = written > 0 ? sum.formulaText() : std::string();
  if (written <= 0) {
    if (m_pUndo != nullptr && edit != nullptr) {
      const int32_t last = m_pUndo->getCount() - 1;
      if (xlsWndUndoableEdit::sheetRecordOf(m_pUndo->getAt(last)) == edit) {
        m_pUndo->trimRange(last, last);
        m_pUndo->lowerLevel();
        m_bModified = modifiedBefore;
      }
    }
    return 0;
  }
  afterChange();
  return single ? 17 : 1;
}

// The frame's editing commands: cell entry through the controller's cell
// editor, rows and columns inserted and deleted, clearing, sizes, hiding,
// merging, protection, and undo and redo through the undo manager.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "common/context/KrHeap.h"
#include "common/text/KrUtf8.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrPainter.h"
#include "platform/BCodePage.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/frame/xlsClipboard.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/undo/xlsSSUndoableEdit.h"
#include "sheet/undo/xlsSUndoManager.h"
#include "sheet/undo/xlsWndUndoableEdit.h"
#include "sheet/window/CellEditState.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetController.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/window/xlsWindow.h"
#include "sheet/book/xlsAutoFilter.h"
#include "common/services/KrSummaryInfo.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/edits/xlsRangeFormatter.h"
#include "sheet/book/xlsPivotTable.h"
#include "sheet/book/xlsSelectedSheets.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/objects/xlsSheetObjEdit.h"
#include "sheet/seams/SheetPainterSeam.h"

namespace {

constexpr int32_t kCellEditActive = -259;

xlsSheetController* ControllerOf(const xlsDocWindow* window) {
  return window != nullptr ? window->getController() : nullptr;
}

// Every sheet record an entry of the history holds (a command's compound
// edit holds several).
void ForEachRecord(xlsAbstractUndoableEdit* edit, const std::function<void(xlsSSUndoableEdit*)>& f) {
  if (edit == nullptr) return;
  if (xlsSSUndoableEdit* record = xlsWndUndoableEdit::sheetRecordOf(edit)) {
    f(record);
    return;
  }
  if (auto* compound = dynamic_cast<xlsCompoundEdit*>(edit))
    for (int32_t i = 0; i < compound->getEditCount(); ++i) ForEachRecord(compound->getEditAt(i), f);
}

// Every part of a history step is a sheet record that puts cells back and
// tells the formula context of them (the sheets' own operations and the
// copies' restore do); a part that does more (its own replay, another kind
// of edit) leaves the workbook to be computed as a whole.
bool StepTellsItsCells(xlsAbstractUndoableEdit* edit) {
  if (edit == nullptr) return false;
  if (const xlsSSUndoableEdit* record = xlsWndUndoableEdit::sheetRecordOf(edit)) return !record->hasReplay();
  auto* compound = dynamic_cast<xlsCompoundEdit*>(edit);
  if (compound == nullptr) return false;
  for (int32_t i = 0; i < compound->getEditCount(); ++i)
    if (!StepTellsItsCells(compound->getEditAt(i))) return false;
  return true;
}

// A formula whose text ends in an operator waiting for its operand (the
// formula reader would drop the operator: "=1+" is no entry of 1).
bool EndsInOperator(const KrString& text) {
  if (text.length() == 0 || text.at(0).unicode() != '=') return false;
  int32_t i = text.length() - 1;
  while (i > 0 && text.at(i).unicode() == ' ') --i;
  if (i == 0) return false;  // "=" alone: the reference picking goes on
  switch (text.at(i).unicode()) {
    case '+': case '-': case '*': case '/': case '^': case '&': case '=': case '<': case '>': case ',':
      return true;
    default:
      return false;
  }
}

// The selection's ranges, each held to the grid.
std::vector<xlsRange> RangesHeldToGrid(const xlsSelection* selection) {
  std::vector<xlsRange> ranges;
  for (int32_t i = 0; i < selection->getRangeCount(); ++i)
    ranges.push_back(xlsRangeHeldToGrid(*selection->getRangeAt(i)));
  return ranges;
}


// An undo or redo shows the sheet its record was made on: that sheet's
// page becomes the frame's current one (a hidden sheet has none and the
// view stays where it is).
void ShowRecordSheet(xlsFrame* frame, const xlsSSUndoableEdit* record) {
  xlsBook* book = frame->getBook();
  if (record == nullptr || book == nullptr) return;
  const int32_t index = record->getScope().currentSheet;
  if (index < 0 || index == frame->getCurrentSheetIndex()) return;
  for (int32_t i = 0; i < book->getVisibleCount(); ++i) {
    if (book->getVisibleAt(i) != index) continue;
    SheetPageRequest request;
    frame->readPage(i + 1, &request);
    return;
  }
}

}  // namespace

std::vector<int32_t> xlsFrame::groupSheets() const {
  std::vector<int32_t> out;
  xlsSheetView* view = getSheetView();
  if (view != nullptr && view->getSheet() != nullptr) {
    xlsSelectedSheets group(view);
    while (group.next() != 0) out.push_back(group.index());
  }
  if (out.empty()) {
    const int32_t current = getCurrentSheetIndex();
    if (current >= 0) out.push_back(current);
  }
  return out;
}

bool xlsFrame::isGroupProtected() const {
  xlsBook* book = getBook();
  if (book == nullptr) return false;
  for (int32_t index : groupSheets()) {
    const xlsSheet* sheet = index < book->getCount() ? book->getSheet(index) : nullptr;
    if (sheet != nullptr && sheet->isProtected()) return true;
  }
  return false;
}

bool xlsFrame::captureEdit(xlsSSUndoableEdit* edit, int32_t extraRow1, int32_t extraRow2) {
  if (edit == nullptr) return false;
  xlsSSUndoableEdit::Scope scope;
  scope.book = getBook();
  scope.sheets = groupSheets();
  scope.currentSheet = getCurrentSheetIndex();
  if (const xlsSelection* selection = getSelection()) {
    for (int32_t i = 0; i < selection->getRangeCount(); ++i) scope.selection.push_back(*selection->getRangeAt(i));
    scope.activeRow = selection->getActiveCell().row;
    scope.activeCol = selection->getActiveCell().col;
    scope.activeRange = selection->getCurrent();
  }
  // Whole-sheet copies weigh most: the oldest edits make room first.
  if ((edit->getFlags() & xlsSSUndoableEdit::kWholeSheets) != 0 && m_pUndo != nullptr)
    while (KrHeapIsLow() && m_pUndo->dropOldest()) {
    }
  try {
    edit->capture(scope, extraRow1, extraRow2);
  } catch (const std::bad_alloc&) {
    delete edit;
    if (m_pUndo != nullptr) {
      m_pUndo->clear();
      m_pUndo->setLevel(0);
    }
    return false;
  }
  return true;
}

void xlsFrame::afterChange(bool cellsTold) {
  xlsBook* book = getBook();
  if (book == nullptr) return;
  if (book->automaticCalculation != 0) {
    xlsFormulaContext* fc = book->getBookSet() != nullptr ? book->getBookSet()->peekFormulaContext() : nullptr;
    if (fc != nullptr && !cellsTold) fc->workbookChanged(book);
    book->recalculate(true);
  }
  ++book->modificationCounter;
  m_bModified = 1;
  markViewDirty();
  redraw(true);
}

bool xlsFrame::isCellEditing() const {
  const xlsSheetController* controller = ControllerOf(m_pDocWindow.get());
  return controller != nullptr && controller->isEditing();
}

int32_t xlsFrame::leaveEditing(bool keep) {
  xlsSheetController* controller = ControllerOf(m_pDocWindow.get());
  if (controller == nullptr || !controller->isEditing()) return 0;
  if (keep) {
    if (!controller->commitEdit(false, false)) controller->cancelEdit();
    afterChange(true);
  } else {
    controller->cancelEdit();
  }
  closeFormulaRanges();
  return 1;
}

int32_t xlsFrame::endCellEdit(bool discard, bool closeWindows, bool keepBareEquals) {
  xlsSheetController* controller = ControllerOf(m_pDocWindow.get());
  if (controller == nullptr || !controller->isEditing()) return 0;
  if (closeWindows) closeFormulaRanges();
  if (keepBareEquals) {
    const KrString text = controller->editor()->getText();
    if (text.length() == 1 && text.at(0).unicode() == '=') return 1;
  }
  leaveEditing(!discard);
  return 1;
}

void xlsFrame::dropReferencePicking() {
  xlsSheetController* controller = ControllerOf(m_pDocWindow.get());
  CellEditState* edit = controller != nullptr ? controller->editState() : nullptr;
  if (edit == nullptr || edit->getText() == nullptr) return;
  // Only a formula begun and nothing typed after its "=" leaves the picking.
  const KrString text = edit->editor != nullptr ? edit->editor->getText() : edit->getText()->toString();
  if (text.length() != 1 || text.at(0).unicode() != '=') return;
  edit->referenceStart = edit->referenceEnd = 0;
  closeFormulaRanges();
}

void xlsFrame::closeFormulaRanges() {
  const bool had = m_formulaRanges.getCount() > 0;
  m_formulaRanges.close();
  // No outline stays on the screen kept for scrolling.
  if (had) m_painter.screenPicture().invalidate();
}

namespace {
// The opacity of a formula reference's handle (of 255).
constexpr uint8_t kHandleAlpha = 60;
}  // namespace

void xlsFrame::updateFormulaRanges() {
  xlsSheetController* controller = ControllerOf(m_pDocWindow.get());
  xlsSheet* sheet = getCurrentSheet();
  if (controller == nullptr || sheet == nullptr || !controller->isEditing()) {
    closeFormulaRanges();
    return;
  }
  if (!m_formulaRangeView.rectOfArea) {
    m_formulaRangeView.sheetShown = [this]() { return getCurrentSheetIndex(); };
    m_formulaRangeView.rectOfArea = [this](int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
      KrRect r;
      m_painter.getRangeRect(r1, c1, r2, c2, &r, true, true);
      return r;
    };
    m_formulaRangeView.cellAtPoint = [this](int32_t x, int32_t y, int32_t* row, int32_t* col) {
      return m_painter.cellAtPixel(x, y, row, col);
    };
    // Each outline: its area's edges in the line width, and the handle.
    m_painter.setRangeOutlinePaint([this](KrPainter* painter, const KrRect& clip) {
      for (const xlsFormulaRangeOutline& o : m_formulaRanges.outlines(clip)) {
        const uint32_t colour = o.color & 0xFFFFFF;
        const KrRect& a = o.area;
        const int32_t w = o.width;
        if (!o.frame.isEmpty() && a.right > a.left && a.bottom > a.top) {
          painter->fillSolidRect(a.left, a.top, a.right + 1, a.top + w, colour);
          painter->fillSolidRect(a.left, a.bottom + 1 - w, a.right + 1, a.bottom + 1, colour);
          painter->fillSolidRect(a.left, a.top, a.left + w, a.bottom + 1, colour);
          painter->fillSolidRect(a.right + 1 - w, a.top, a.right + 1, a.bottom + 1, colour);
        }
        if (!o.handle.isEmpty()) {
          // The handle is a translucent square: the cells show through.
          const uint8_t kept = painter->m_nConstAlpha;
          painter->m_nConstAlpha = kHandleAlpha;
          painter->fillSolidRect(o.handle.left, o.handle.top, o.handle.right + 1, o.handle.bottom + 1, colour);
          painter->m_nConstAlpha = kept;
        }
      }
    });
  }
  const int32_t row = getActiveRow(), col = getActiveCol();
  // A cell whose formula does not parse while typed shows the one it holds.
  const xlsCellRecord* cell = sheet->getCell(row, col);
  const xlsFormula* stored = nullptr;
  if (cell != nullptr && std::strcmp(cell->getClassName(), "xlsFormulaCell") == 0)
    stored = static_cast<const xlsFormulaCell*>(cell)->formula();
  m_formulaRanges.attach(&m_formulaRangeOverlays);
  m_formulaRanges.setEdit(controller->editor(), getBook(), getCurrentSheetIndex(), row, col, stored,
                          &m_formulaRangeView);
  m_formulaRanges.update();
  // The outlines changed: the screen kept for scrolling is painted again.
  m_painter.screenPicture().invalidate();
}

int32_t xlsFrame::inputChar(int32_t unit) {
  xlsSheetController* controller = ControllerOf(m_pDocWindow.get());
  if (controller == nullptr || getCurrentSheet() == nullptr) return 0;
  if (unit < 0 || unit > 0xFFFF) return 0;
  if (isGroupProtected()) return kProtected;
  // The entry stops growing at the longest text a cell holds.
  if (controller->isEditing() && unit != 8 && controller->editor()->length() >= kMaxEntryUnits)
    return kEntryRefused;
  controller->onChar(unit);
  updateFormulaRanges();
  return 1;
}

int32_t xlsFrame::inputField(int32_t* code) {
  xlsSheetController* controller = ControllerOf(m_pDocWindow.get());
  if (controller == nullptr || code == nullptr) return 0;
  if (!controller->isEditing()) return 1;
  if (*code == 1) {
    controller->cancelEdit();
    closeFormulaRanges();
    redraw(true);
    return 1;
  }
  if (isGroupProtected()) return kProtected;
  if (controller->editor()->length() > kMaxEntryUnits) return kEntryRefused;
  if (EndsInOperator(controller->editor()->getText())) return kEntryRefused;
  if (const CellEditState* edit = controller->editState(); edit != nullptr && edit->kind != 1) {
    xlsBook* book = getBook();
    xlsSheet* sheet = book != nullptr ? book->getSheet(edit->getSheetIndex()) : nullptr;
    if (sheet != nullptr && !xlsCheckBlockProtection(sheet, xlsRange(edit->row, edit->col), 2)) return kPartOfArray;
  }
  if (!controller->commitEdit(false, false)) return kEntryRefused;  // the editor stays open
  closeFormulaRanges();
  afterChange(true);
  return 1;
}

int32_t xlsFrame::setFocus() {
  if (m_pDocWindow == nullptr) return 0;
  xlsSheetView* view = getSheetView();
  if (view != nullptr && view->getFlagA()) view->setFlagA(false);
  m_pDocWindow->setFocus();
  return 1;
}

int32_t xlsFrame::enterCellText(const KrString& text) {
  xlsSheetController* controller = ControllerOf(m_pDocWindow.get());
  if (controller == nullptr || getCurrentSheet() == nullptr) return 0;
  if (isGroupProtected()) return kProtected;
  if (text.length() > kMaxEntryUnits) return kEntryRefused;
  if (controller->isEditing()) controller->cancelEdit();
  if (!controller->beginEdit(0, 0, 0, 0, &text)) return 0;
  int32_t code = 0;
  return inputField(&code);
}

namespace {

// Drops the edit a refused command recorded last (it changed nothing).
void Retract(xlsSUndoManager* undo, xlsSSUndoableEdit* edit, uint8_t modifiedBefore, uint8_t* modified) {
  if (undo == nullptr || edit == nullptr) return;
  const int32_t last = undo->getCount() - 1;
  if (xlsWndUndoableEdit::sheetRecordOf(undo->getAt(last)) != edit) return;
  undo->trimRange(last, last);
  undo->lowerLevel();
  *modified = modifiedBefore;
}

}  // namespace

int32_t xlsFrame::insertRows(int32_t count, bool insert) {
  return insertLines(true, count, insert);
}

int32_t xlsFrame::insertCols(int32_t count, bool insert) {
  return insertLines(false, count, insert);
}

int32_t xlsFrame::insertLines(bool rows, int32_t count, bool insert) {
  if (isGroupProtected()) return kProtected;
  xlsSheetView* view = getSheetView();
  const xlsSelection* selection = getSelection();
  if (view == nullptr || view->getSheet() == nullptr || selection == nullptr || selection->getRangeCount() != 1)
    return 0;
  if (isCellEditing()) leaveEditing(true);
  xlsRange range = xlsRangeHeldToGrid(*selection->getRangeAt(0));
  const int32_t extra = count > 0 ? ((count - 1) & 0xFFFF) : 0;
  if (rows)
    range.row2 = std::min(range.row2 + extra, xlsLastRow());
  else
    range.col2 = std::min(range.col2 + extra, xlsLastColumn());
  return shiftRanges({range}, rows ? xlsSheet::kWholeRows : xlsSheet::kWholeColumns, insert, 0xA0004);
}

int32_t xlsFrame::insertCells(int32_t mode) { return shiftSelectedCells(mode, true); }

int32_t xlsFrame::deleteCells(int32_t mode) { return shiftSelectedCells(mode, false); }

int32_t xlsFrame::shiftSelectedCells(int32_t mode, bool insert) {
  if (isGroupProtected()) return kProtected;
  xlsSheetView* view = getSheetView();
  const xlsSelection* selection = getSelection();
  if (view == nullptr || view->getSheet() == nullptr || selection == nullptr || selection->getRangeCount() == 0)
    return 0;
  if (mode < xlsSheet::kShiftColumns || mode > xlsSheet::kWholeColumns) return 0;
  if (isCellEditing()) leaveEditing(true);
  return shiftRanges(RangesHeldToGrid(selection), mode, insert, insert ? 0x80000 : 0xA0004);
}

int32_t xlsFrame::shiftRanges(const std::vector<xlsRange>& ranges, int32_t mode, bool insert, uint32_t kind) {
  xlsSheetView* view = getSheetView();
  if (view == nullptr || ranges.empty()) return 0;
  // Several ranges are one step: each range's record undoes its own shift,
  // the last one first.
  const bool compound = ranges.size() > 1;
  if (compound) beginCompoundEdit();
  int32_t shifted = 0;
  for (const xlsRange& range : ranges) {
    xlsSelectedSheets group(view);
    // A refused range changes nothing and leaves no record behind.
    const int32_t allowed = group.forEach([&](xlsSheet* s) {
      return insert ? s->canInsertCells(range, mode) : s->canDeleteCells(range, mode);
    });
    if (allowed != 1) break;
    const uint8_t modifiedBefore = m_bModified;
    xlsSSUndoableEdit* edit = recordEditWithMode(kind, insert ? 1027 : 1028, mode);
    if (edit != nullptr) {
      try {
        edit->setStructure(range, mode, insert);
      } catch (const std::bad_alloc&) {
        // No copy of what the deletion removes: the history goes, the
        // command still runs.
        m_pUndo->clear();
        m_pUndo->setLevel(0);
        edit = nullptr;
      }
    }
    const int32_t result = insert ? group.insertCells(range, mode) : group.deleteCells(range, mode);
    if (result != 1) {
      if (!compound) Retract(m_pUndo.get(), edit, modifiedBefore, &m_bModified);
      break;
    }
    ++shifted;
    refreshAutoFilters(-1, range);
  }
  if (compound) endCompoundEdit(shifted > 0);
  if (shifted == 0) return 0;
  // The sheets told the formula context of the lines they moved.
  afterChange(true);
  return 1;
}

namespace {

// A manual break list kept sorted and without duplicates.
bool HasBreak(const std::vector<int32_t>& breaks, int32_t at) {
  return std::find(breaks.begin(), breaks.end(), at) != breaks.end();
}

void AddBreak(std::vector<int32_t>* breaks, int32_t at) {
  if (HasBreak(*breaks, at)) return;
  breaks->insert(std::upper_bound(breaks->begin(), breaks->end(), at), at);
}

void RemoveBreak(std::vector<int32_t>* breaks, int32_t at) {
  breaks->erase(std::remove(breaks->begin(), breaks->end(), at), breaks->end());
}

struct PageBreaks {
  std::vector<int32_t> rows, cols;
};

}  // namespace

int32_t xlsFrame::togglePageBreak() {
  if (isGroupProtected()) return kProtected;
  xlsSheet* sheet = getCurrentSheet();
  const xlsSelection* selection = getSelection();
  if (sheet == nullptr || selection == nullptr) return 0;
  xlsPageSetup* setup = sheet->getPageSetup();
  if (setup == nullptr) return 0;
  const xlsRange* first = selection->getRangeCount() == 1 ? selection->getRangeAt(0) : nullptr;
  const bool onBreak =
      first != nullptr && (HasBreak(setup->m_aRowBreaks, first->row1) || HasBreak(setup->m_aColBreaks, first->col1));
  const int32_t row = selection->getActiveCell().row, col = selection->getActiveCell().col;
  auto before = std::make_shared<PageBreaks>();
  before->rows = setup->m_aRowBreaks;
  before->cols = setup->m_aColBreaks;
  // Breaks as files give them may come in any order.
  std::sort(setup->m_aRowBreaks.begin(), setup->m_aRowBreaks.end());
  std::sort(setup->m_aColBreaks.begin(), setup->m_aColBreaks.end());
  if (onBreak) {
    RemoveBreak(&setup->m_aColBreaks, col);
    RemoveBreak(&setup->m_aRowBreaks, row);
  } else {
    if (row > 0 && row <= xlsLastRow()) AddBreak(&setup->m_aRowBreaks, row);
    if (col > 0 && col <= xlsLastColumn()) AddBreak(&setup->m_aColBreaks, col);
  }
  auto after = std::make_shared<PageBreaks>();
  after->rows = setup->m_aRowBreaks;
  after->cols = setup->m_aColBreaks;
  // The breaks are the page settings' own, not the cells': the record puts
  // them back itself. The history belongs to this frame, so the frame
  // outlives the record.
  const int32_t sheetIndex = getCurrentSheetIndex();
  if (xlsSSUndoableEdit* edit = recordEditWithFlag(0x280001, 1031, onBreak ? 1 : 0)) {
    edit->setReplay([this, sheetIndex, before, after](bool undoing) {
      xlsBook* book = getBook();
      xlsSheet* s = book != nullptr && sheetIndex >= 0 && sheetIndex < book->getCount() ? book->getSheet(sheetIndex)
                                                                                       : nullptr;
      if (s == nullptr) return;
      const PageBreaks& breaks = undoing ? *before : *after;
      s->getPageSetup()->m_aRowBreaks = breaks.rows;
      s->getPageSetup()->m_aColBreaks = breaks.cols;
    });
  }
  afterChange();
  return 1;
}

int32_t xlsFrame::clearSelection(int32_t mode) {
  if (isGroupProtected()) return kProtected;
  xlsSheetView* view = getSheetView();
  const xlsSelection* selection = getSelection();
  // Clearing everything takes the selected drawing objects away (a
  // selection of objects holds no cells).
  if (mode == xlsSheet::kClearAll && selection != nullptr && selection->getObjectCount() > 0)
    return deleteSelectedObjects();
  if (view == nullptr || view->getSheet() == nullptr || selection == nullptr || selection->getRangeCount() == 0)
    return 0;
  if (mode != xlsSheet::kClearAll && mode != xlsSheet::kClearFormats && mode != xlsSheet::kClearContents) return 0;
  if (isCellEditing()) leaveEditing(false);
  const std::vector<xlsRange> ranges = RangesHeldToGrid(selection);
  recordEdit(0x540009, mode == xlsSheet::kClearFormats ? 1019 : 1018);
  xlsSelectedSheets group(view);
  for (const xlsRange& r : ranges) group.clearBlock(r, mode, 0);
  for (const xlsRange& r : ranges) refreshAutoFilters(mode, r);
  afterChange();
  return 1;
}

int32_t xlsFrame::setRowHeight(int32_t points) {
  if (isGroupProtected()) return kProtected;
  xlsSheetView* view = getSheetView();
  const xlsSelection* selection = getSelection();
  if (view == nullptr || view->getSheet() == nullptr || selection == nullptr || selection->getRangeCount() == 0)
    return 0;
  if (points < 0 || points > 1440) return -1;
  if (isCellEditing()) return kCellEditActive;
  const int32_t twips = points * 20;
  xlsSelectedSheets group(view);
  if (selection->getRangeAt(0)->row1 < 0) {
    // The whole sheet: the default height, not recorded.
    group.forEach([&](xlsSheet* s) {
      if (s->getRowInfoList() != nullptr) s->getRowInfoList()->defaultSize = twips;
      return 1;
    });
  } else {
    const std::vector<xlsRange> ranges = RangesHeldToGrid(selection);
    recordEdit(0x500003, 1004);
    for (const xlsRange& r : ranges) group.setRowHeights(r.row1, r.row2, twips);
  }
  afterChange();
  return 1;
}

int32_t xlsFrame::defaultDigitPx() {
  const xlsBook* book = getBook();
  const xlsFont* font = book != nullptr ? book->getDefaultFont() : nullptr;
  if (font == nullptr || font->height <= 0 || font->height > 8192) return xlsSheet::getDefaultDigitWidth();
  if (font != m_pDigitFont || font->height != m_nDigitFontHeight) {
    // The "0" measured in twips (16 times as large, for its fraction).
    KrFontContext context;
    if (font->faceName.length() > 0)
      context.setFaceName(reinterpret_cast<const uint16_t*>(font->faceName.unicode()), font->faceName.length());
    context.setFont(font->height * 16, font->bold ? 1 : 0, 0, 0, font->italic ? 1 : 0, -1, 0, 0);
    const int32_t zero = context.charWidth('0');
    m_nDigitPx = zero > 0 ? std::max(1, static_cast<int32_t>((zero + 15 * 8) / (15 * 16))) : 0;
    m_pDigitFont = font;
    m_nDigitFontHeight = font->height;
  }
  return m_nDigitPx > 0 ? m_nDigitPx : xlsSheet::getDefaultDigitWidth();
}

int32_t xlsFrame::setColWidth(int32_t chars) {
  if (isGroupProtected()) return kProtected;
  xlsSheetView* view = getSheetView();
  const xlsSelection* selection = getSelection();
  if (view == nullptr || view->getSheet() == nullptr || selection == nullptr || selection->getRangeCount() == 0)
    return 0;
  if (chars < 0 || chars > 255) return -1;
  if (isCellEditing()) return kCellEditActive;
  // size digits plus 5 pixels of padding, 15 twips a pixel at 96 dpi.
  const int32_t twips = 15 * (defaultDigitPx() * chars) + 75;
  xlsSelectedSheets group(view);
  if (selection->getRangeAt(0)->col1 < 0) {
    group.forEach([&](xlsSheet* s) {
      if (s->getColumnInfoList() != nullptr) s->getColumnInfoList()->defaultSize = twips;
      return 1;
    });
  } else {
    const std::vector<xlsRange> ranges = RangesHeldToGrid(selection);
    recordEdit(0x500003, 1003);
    for (const xlsRange& r : ranges) group.setColumnWidths(r.col1, r.col2, twips);
  }
  afterChange();
  return 1;
}

namespace {

// The ranges an auto-fit works on: the selection's ranges that span the
// whole other axis when one of them holds range 0's rows (columns), else
// range 0 alone over the whole other axis, when it starts inside the grid.
std::vector<xlsRange> FitRanges(const xlsSelection* selection, bool rows) {
  const std::vector<xlsRange> ranges = RangesHeldToGrid(selection);
  std::vector<xlsRange> out;
  if (ranges.empty()) return out;
  const xlsRange& first = ranges.front();
  auto whole = [rows](const xlsRange& r) {
    return rows ? r.col1 == 0 && r.col2 >= xlsLastColumn() : r.row1 == 0 && r.row2 >= xlsLastRow();
  };
  auto holds = [rows, &first](const xlsRange& r) {
    return rows ? r.row1 <= first.row1 && r.row2 >= first.row2 : r.col1 <= first.col1 && r.col2 >= first.col2;
  };
  bool found = false;
  for (const xlsRange& r : ranges) found = found || (whole(r) && holds(r));
  if (found) {
    for (const xlsRange& r : ranges)
      if (whole(r)) out.push_back(r);
    return out;
  }
  const int32_t at = rows ? first.row1 : first.col1;
  if (at >= 0 && at <= (rows ? xlsLastRow() : xlsLastColumn()))
    out.push_back(rows ? xlsRange(first.row1, 0, first.row2, xlsLastColumn())
                       : xlsRange(0, first.col1, xlsLastRow(), first.col2));
  return out;
}

// The sheet and ranges an automatic fit works on: 1 with both, else the
// answer that refuses it (a protected group, no selection, a cell being
// edited; 0 when there is nothing to fit).
int32_t FitTarget(const xlsFrame& frame, bool rows, xlsSheet** sheet, std::vector<xlsRange>* ranges) {
  if (frame.isGroupProtected()) return xlsFrame::kProtected;
  xlsSheetView* view = frame.getSheetView();
  *sheet = view != nullptr ? view->getSheet() : nullptr;
  const xlsSelection* selection = frame.getSelection();
  if (*sheet == nullptr || selection == nullptr || selection->getRangeCount() == 0) return 0;
  if (frame.isCellEditing()) return kCellEditActive;
  *ranges = FitRanges(selection, rows);
  return ranges->empty() ? 0 : 1;
}

}  // namespace

int32_t xlsFrame::autoFitRowHeight() {
  xlsSheet* sheet = nullptr;
  std::vector<xlsRange> ranges;
  const int32_t target = FitTarget(*this, true, &sheet, &ranges);
  if (target != 1) return target;
  recordEdit(0x500003, 1006);
  for (const xlsRange& r : ranges) xlsPainter::fitRowsToContents(getBook(), sheet, r);
  afterChange();
  return 1;
}

int32_t xlsFrame::autoFitColWidth() {
  xlsSheet* sheet = nullptr;
  std::vector<xlsRange> ranges;
  const int32_t target = FitTarget(*this, false, &sheet, &ranges);
  if (target != 1) return target;
  xlsWndContainer* window = getSheetView()->getOwner();
  xlsGraphics* graphics = window != nullptr ? window->getGraphics(nullptr) : nullptr;
  if (graphics == nullptr) return 0;
  recordEdit(0x500003, 1005);
  for (const xlsRange& r : ranges)
    sheet->fitColumnWidths(graphics, true, 0, r.col1, xlsLastRow(), r.col2, false, false);
  window->releaseGraphics(graphics);
  afterChange();
  return 1;
}

int32_t xlsFrame::setRowsHidden(bool hidden) {
  if (isGroupProtected()) return kProtected;
  xlsSheetView* view = getSheetView();
  const xlsSelection* selection = getSelection();
  if (view == nullptr || selection == nullptr || selection->getRangeCount() == 0) return 0;
  const std::vector<xlsRange> ranges = RangesHeldToGrid(selection);
  recordEdit(0x500003, hidden ? 1008 : 1010);
  xlsSelectedSheets group(view);
  for (const xlsRange& r : ranges) group.setRowsHidden(r.row1, r.row2, hidden);
  afterChange();
  return 1;
}

int32_t xlsFrame::setColsHidden(bool hidden) {
  if (isGroupProtected()) return kProtected;
  xlsSheetView* view = getSheetView();
  const xlsSelection* selection = getSelection();
  if (view == nullptr || selection == nullptr || selection->getRangeCount() == 0) return 0;
  const std::vector<xlsRange> ranges = RangesHeldToGrid(selection);
  recordEdit(0x500003, hidden ? 1007 : 1009);
  xlsSelectedSheets group(view);
  for (const xlsRange& r : ranges) group.setColumnsHidden(r.col1, r.col2, hidden);
  afterChange();
  return 1;
}


namespace {

class ChangeFormatter : public xlsRangeFormatter {
 public:
  explicit ChangeFormatter(const std::function<void(xlsCellFormat*)>& f) : f_(f) {}
  void change(xlsCellFormat* format) override { f_(format); }

 private:
  const std::function<void(xlsCellFormat*)>& f_;
};

// Empty cells of a selection this small are made so that they take the
// format; a larger one formats the cells it has.
constexpr int64_t kMaxMadeCells = 1 << 16;

}  // namespace

int32_t xlsFrame::mergeSelection(int32_t how) {
  if (isGroupProtected()) return kProtected;
  xlsSheetView* view = getSheetView();
  xlsSheet* current = view != nullptr ? view->getSheet() : nullptr;
  const xlsSelection* selection = getSelection();
  if (current == nullptr || selection == nullptr || selection->getRangeCount() == 0) return 0;
  const xlsRange range = xlsRangeHeldToGrid(*selection->getRangeAt(0));
  // The merged areas the range touches: a toggle splits them, and merges
  // only where there are none.
  std::vector<xlsRange> touched;
  for (int32_t i = 0; i < current->getMergedRangeCount(); ++i) {
    const xlsRange* m = current->getMergedRangeAt(i);
    if (m != nullptr && m->intersects(range)) touched.push_back(*m);
  }
  const bool merge = how == 1 || (how != 0 && touched.empty());
  if (merge && range.row1 == range.row2 && range.col1 == range.col2) return 0;
  if (!merge && touched.empty()) return 0;
  if (isCellEditing()) leaveEditing(true);
  // The undo step keeps the rows of the areas split as well.
  int32_t keep1 = range.row1, keep2 = range.row2;
  for (const xlsRange& m : touched) keep1 = std::min(keep1, m.row1), keep2 = std::max(keep2, m.row2);
  if (hasUndoManager()) {
    auto* edit = new (std::nothrow) xlsSSUndoableEdit(nullptr, 0x500003, merge ? 1025 : 1026, xlsSSUndoableEdit::Values());
    if (edit != nullptr && captureEdit(edit, keep1, keep2)) addEdit(edit);
  }
  xlsSelectedSheets group(view);
  group.forEach([&](xlsSheet* s) {
    if (!merge) {
      // Each area split takes the general horizontal and the centred
      // vertical alignment.
      for (int32_t i = s->getMergedRangeCount() - 1; i >= 0; --i) {
        const xlsRange* m = s->getMergedRangeAt(i);
        if (m == nullptr || !m->intersects(range)) continue;
        const xlsRange area = *m;
        const std::function<void(xlsCellFormat*)> plain = [](xlsCellFormat* f) {
          f->hAlign = 0;
          f->vAlign = 1;
        };
        ChangeFormatter formatter(plain);
        if (int64_t{area.getRowCount()} * area.getColCount() <= kMaxMadeCells)
          s->ensureCells(area.row1, area.col1, area.row2, area.col2, xlsCellRecord::kDefaultFormat);
        formatter.applyToRange(s, area.row1, area.col1, area.row2, area.col2);
      }
      s->unmergeIntersecting(range.row1, range.col1, range.row2, range.col2);
      s->rebuildMergedCells();
      return 1;
    }
    s->unmergeIntersecting(range.row1, range.col1, range.row2, range.col2);
    // The first cell with content, row by row, comes to the top-left cell;
    // the other cells are emptied.
    int32_t fromRow = -1, fromCol = -1;
    for (int32_t r = range.row1; r <= range.row2 && r < s->getCount() && fromRow < 0; ++r) {
      const xlsRow* row = s->getRow(r);
      if (row == nullptr) continue;
      for (int32_t c = range.col1; c <= range.col2 && c < row->getCount(); ++c) {
        const xlsCellRecord* cell = row->cellAt(c);
        if (cell != nullptr && !cell->isEmpty()) {
          fromRow = r, fromCol = c;
          break;
        }
      }
    }
    if (fromRow >= 0 && (fromRow != range.row1 || fromCol != range.col1))
      s->pasteBlockAt(range.row1, range.col1, range.row1, range.col1, s, fromRow, fromCol, fromRow, fromCol,
                      xlsSheet::kPasteAll, false);
    if (range.col2 > range.col1)
      s->clearBlock(range.row1, range.col1 + 1, range.row1, range.col2, false, 0, xlsSheet::kClearContents, false,
                    false);
    if (range.row2 > range.row1)
      s->clearBlock(range.row1 + 1, range.col1, range.row2, range.col2, false, 0, xlsSheet::kClearContents, false,
                    false);
    s->addMergedRanges(range);
    s->rebuildMergedCells();
    // The merged cell's text stands in its middle.
    const std::function<void(xlsCellFormat*)> centred = [](xlsCellFormat* f) {
      f->hAlign = 2;
      f->vAlign = 1;
    };
    ChangeFormatter formatter(centred);
    if (int64_t{range.getRowCount()} * range.getColCount() <= kMaxMadeCells)
      s->ensureCells(range.row1, range.col1, range.row2, range.col2, xlsCellRecord::kDefaultFormat);
    formatter.applyToRange(s, range.row1, range.col1, range.row2, range.col2);
    return 1;
  });
  afterChange();
  return 1;
}

int32_t xlsFrame::formatSelection(uint32_t action, const std::function<void(xlsCellFormat*)>& change) {
  if (isGroupProtected()) return kProtected;
  xlsSheetView* view = getSheetView();
  const xlsSelection* selection = getSelection();
  if (view == nullptr || view->getSheet() == nullptr || selection == nullptr || selection->getRangeCount() == 0)
    return 0;
  if (isCellEditing()) leaveEditing(true);
  const std::vector<xlsRange> ranges = RangesHeldToGrid(selection);
  recordEdit(0x500003, action);
  xlsSelectedSheets group(view);
  group.forEach([&](xlsSheet* s) {
    ChangeFormatter formatter(change);
    for (const xlsRange& r : ranges) {
      if (int64_t{r.getRowCount()} * r.getColCount() <= kMaxMadeCells)
        s->ensureCells(r.row1, r.col1, r.row2, r.col2, xlsCellRecord::kDefaultFormat);
      formatter.applyToRange(s, r.row1, r.col1, r.row2, r.col2);
    }
    return 1;
  });
  afterChange();
  return 1;
}

int32_t xlsFrame::setAlignment(int32_t horizontal, int32_t vertical) {
  if (isGroupProtected()) return kProtected;
  if (const xlsSelection* selection = getSelection(); selection != nullptr && selection->getObjectCount() > 0)
    return alignSelectedObjects(horizontal, vertical);
  int32_t h = -1, v = -1;
  switch (horizontal) {
    case 265: h = 1; break;
    case 266: h = 2; break;
    case 267: h = 3; break;
    case 268: h = 5; break;
    default: break;
  }
  switch (vertical) {
    case 269: v = 0; break;
    case 270: v = 1; break;
    case 271: v = 2; break;
    default: break;
  }
  if (h < 0 && v < 0) return 0;
  return formatSelection(1012, [h, v](xlsCellFormat* f) {
    if (h >= 0) f->hAlign = static_cast<uint16_t>(h);
    if (v >= 0) f->vAlign = static_cast<uint16_t>(v);
    f->alignmentUsed = 1;
  });
}

int32_t xlsFrame::setFontStyle(int32_t style, int32_t value) {
  xlsBook* book = getBook();
  if (book == nullptr || style < 1 || style > 3) return 0;
  if (style == 3 && (value < 1 || value > 409)) return -1;
  return formatSelection(1014, [book, style, value](xlsCellFormat* f) {
    const xlsFont* font = book->getFontOf(f);
    if (font == nullptr) font = book->getDefaultFont();
    if (font == nullptr) return;
    auto* copy = static_cast<xlsFont*>(font->clone(nullptr));
    if (style == 1) copy->bold = value != 0 ? 1 : 0;
    if (style == 2) copy->italic = value != 0 ? 1 : 0;
    if (style == 3) copy->height = value * 20;
    const int32_t index = book->findOrAddFont(copy, true);
    if (index >= 0) f->fontIndex = static_cast<uint16_t>(index);
    f->fontUsed = 1;
  });
}

int32_t xlsFrame::toggleSheetProtection() {
  xlsSheetView* view = getSheetView();
  xlsSheet* current = view != nullptr ? view->getSheet() : nullptr;
  if (current == nullptr) return 0;
  if (current->passwordHash != 0) return kProtected;
  if (isCellEditing()) leaveEditing(true);
  const int32_t index = current->getSheetIndex();
  if (m_pUndo != nullptr) {
    m_pUndo->raiseLevel();
    // What was done on the sheet before is not undone across the switch.
    m_pUndo->removeIf([index](xlsAbstractUndoableEdit* e) {
      bool concerns = false;
      ForEachRecord(e, [&](xlsSSUndoableEdit* r) { concerns = concerns || r->concernsSheet(index); });
      return concerns;
    });
  }
  const bool on = !current->isProtected();
  xlsSelectedSheets group(view);
  group.setProtected(on);
  m_bSheetProtected = current->isProtected() ? 1 : 0;
  m_bModified = 1;
  if (xlsBook* book = getBook()) ++book->modificationCounter;
  redraw(true);
  return 1;
}

int32_t xlsFrame::undo(bool forget) {
  if (m_pUndo == nullptr || !m_pUndo->canUndo()) return 0;
  xlsBook* book = getBook();
  // A sheet protected since the step was made refuses it.
  xlsAbstractUndoableEdit* step = m_pUndo->getAt(m_pUndo->getNextIndex() - 1);
  bool refused = false;
  const xlsSSUndoableEdit* shown = nullptr;
  ForEachRecord(step, [&](xlsSSUndoableEdit* r) {
    if (shown == nullptr) shown = r;
    for (int32_t index : r->getScope().sheets) {
      const xlsSheet* s = book != nullptr && index >= 0 && index < book->getCount() ? book->getSheet(index) : nullptr;
      if (s != nullptr && s->isProtected()) refused = true;
    }
  });
  if (refused) return kProtected;
  leaveEditing(false);
  const bool told = StepTellsItsCells(step);
  if (forget)
    m_pUndo->undoAndDropRedo();
  else
    m_pUndo->undo();
  if (!forget) ShowRecordSheet(this, shown);
  if (!forget && shown != nullptr && shown->getScope().currentSheet == getCurrentSheetIndex()) {
    if (xlsSelection* selection = getSelection()) {
      const std::vector<xlsRange>& ranges = shown->selectionToShow();
      if (!ranges.empty()) {
        selection->clear();
        for (const xlsRange& r : ranges) selection->addRangeFrom(r);
        selection->setActiveCell(shown->activeRowToShow(), shown->activeColToShow());
      }
    }
  }
  forgetVanishedObjects();
  // The workbook's listeners hear of the change whatever its notices are set to.
  if (book != nullptr) {
    const uint8_t notices = book->notificationsEnabled;
    book->notificationsEnabled = 1;
    book->notifyViewsAll(0);
    book->notificationsEnabled = notices;
  }
  afterChange(told);
  return 1;
}

int32_t xlsFrame::redo() {
  if (m_pUndo == nullptr || !m_pUndo->canRedo()) return 0;
  xlsBook* book = getBook();
  xlsAbstractUndoableEdit* step = m_pUndo->getAt(m_pUndo->getNextIndex());
  bool refused = false;
  const xlsSSUndoableEdit* shown = nullptr;
  ForEachRecord(step, [&](xlsSSUndoableEdit* r) {
    if (shown == nullptr) shown = r;
    for (int32_t index : r->getScope().sheets) {
      const xlsSheet* s = book != nullptr && index >= 0 && index < book->getCount() ? book->getSheet(index) : nullptr;
      if (s != nullptr && s->isProtected()) refused = true;
    }
  });
  if (refused) return kProtected;
  leaveEditing(false);
  const bool told = StepTellsItsCells(step);
  m_pUndo->redo();
  ShowRecordSheet(this, shown);
  if (shown != nullptr && shown->hasSelectionAfter() && shown->getScope().currentSheet == getCurrentSheetIndex()) {
    if (xlsSelection* selection = getSelection()) {
      const std::vector<xlsRange>& ranges = shown->selectionToShow();
      if (!ranges.empty()) {
        selection->clear();
        for (const xlsRange& r : ranges) selection->addRangeFrom(r);
        selection->setActiveCell(shown->activeRowToShow(), shown->activeColToShow());
      }
    }
  }
  // An object put back by the redo of its insertion is selected again.
  if (step != nullptr && step->isKindOf("xlsObjInsertEdit")) {
    xlsSheetObj* object = static_cast<const xlsObjInsertEdit*>(step)->insertedObject();
    xlsSelection* selection = getSelection();
    if (object != nullptr && selection != nullptr && object->getSheet() == getCurrentSheet())
      selection->selectObject(object);
  }
  forgetVanishedObjects();
  afterChange(told);
  return 1;
}

int32_t xlsFrame::refreshBook() {
  xlsBook* book = getBook();
  if (book == nullptr) return 0;
  book->recalculate(false);
  markViewDirty();
  redraw(true);
  return 1;
}

KrString xlsFrame::hostText(const char* bytes, int32_t length) {
  if (bytes == nullptr) return KrString();
  if (length < 0) length = static_cast<int32_t>(std::strlen(bytes));
  if (length == 0) return KrString();
  const auto* b = reinterpret_cast<const uint8_t*>(bytes);
  std::vector<uint16_t> units(static_cast<size_t>(length) + 1, 0);
  int32_t n = 0;
  if (KrIsValidUtf8(b, length)) {
    n = KrUtf8DecodeStrict(b, length, units.data(), static_cast<int32_t>(units.size()));
  } else {
    const std::string copy(bytes, static_cast<size_t>(length));
    n = BMultiByteToWideChar(0, copy.c_str(), length, units.data(), static_cast<int32_t>(units.size()));
    if (n <= 0) n = BMultiByteToWideChar(949, copy.c_str(), length, units.data(), static_cast<int32_t>(units.size()));
  }
  if (n <= 0) return KrString();
  return KrString(reinterpret_cast<const KrChar*>(units.data()), n);
}

bool xlsFrame::isValidSheetName(const KrString& name) {
  if (name.length() < 1 || name.length() > 31) return false;
  for (int32_t i = 0; i < name.length(); ++i) {
    switch (name.at(i).unicode()) {
      case ':': case '\\': case '/': case '?': case '*': case '[': case ']':
        return false;
      default:
        break;
    }
  }
  return true;
}

int32_t xlsFrame::renameSheet(int32_t position, const char* name) {
  if (getBook() == nullptr || position < 0 || position >= getTabCount()) return 0;
  const KrString text = hostText(name, -1);
  if (!isValidSheetName(text)) return -1;
  if (m_pUndo != nullptr) m_pUndo->raiseLevel();
  m_bModified = 1;
  if (isCellEditing()) leaveEditing(true);
  const int32_t result = renameSheetAtTab(text, position);
  if (result == 1) ++getBook()->modificationCounter;
  return result;
}

xlsSSUndoableEdit* xlsFrame::recordEditOverRows(uint32_t kind, uint32_t action, int32_t row1, int32_t row2) {
  if (!hasUndoManager()) return nullptr;
  auto* edit = new (std::nothrow) xlsSSUndoableEdit(nullptr, kind, action, xlsSSUndoableEdit::Values());
  if (edit == nullptr || !captureEdit(edit, row1, row2)) return nullptr;
  addEdit(edit);
  return edit;
}

int32_t xlsFrame::copySelection(xlsHostClipboardRecord* record, int32_t option) {
  const xlsSelection* selection = getSelection();
  const xlsRange* first = selection != nullptr ? selection->getRangeAt(0) : nullptr;
  if (first != nullptr) {
    const xlsRange range = xlsRangeHeldToGrid(*first);
    m_nCopyRows = range.row2 - range.row1;
    m_nCopyCols = range.col2 - range.col1;
  } else {
    m_nCopyRows = m_nCopyCols = 0;
  }
  return xlsClipboard::copySelection(this, record, option);
}

bool xlsFrame::hasClipboard() const { return xlsClipboard::getCopiedRange() != nullptr; }
int32_t xlsFrame::getClipboardKind() const { return xlsClipboard::getKind(); }
void xlsFrame::setClipboardKind(int32_t kind) { xlsClipboard::setKind(kind); }

int32_t xlsFrame::pasteClipboard() {
  if (xlsClipboard::hasObjects()) {
    // Copied objects land from the active cell on, each an undo step of
    // its own, and become the selection.
    if (isGroupProtected()) return kProtected;
    xlsSheet* sheet = getCurrentSheet();
    xlsSelection* selection = getSelection();
    if (getBook() == nullptr || sheet == nullptr || selection == nullptr) return 0;
    if (isCellEditing()) leaveEditing(true);
    const xlsCellPosition at = selection->getActiveCell();
    std::vector<xlsSheetObj*> pasted;
    if (xlsClipboard::pasteObjects(xlsClipboard::peekBook(), sheet, xlsRange::wholeSheet(), at.row, at.col,
                                   &pasted) != 1)
      return 0;
    cancelObjectGesture();
    selection->selectObject(pasted.front());
    for (size_t i = 1; i < pasted.size(); ++i) selection->addObject(pasted[i]);
    for (xlsSheetObj* o : pasted) addEdit(new (std::nothrow) xlsObjInsertEdit(getBook(), o));
    afterChange();
    return 1;
  }
  xlsSheet* clip = xlsClipboard::getCopiedSheet();
  const xlsRange* copied = xlsClipboard::getCopiedRange();
  if (clip == nullptr || copied == nullptr) return 0;
  const xlsRange clipRange = *copied;
  if (isGroupProtected()) return kProtected;
  xlsSheetView* view = getSheetView();
  const xlsSelection* selection = getSelection();
  if (view == nullptr || view->getSheet() == nullptr || selection == nullptr || selection->getRangeCount() == 0)
    return 0;
  if (isCellEditing()) leaveEditing(true);
  const xlsRange at = xlsRangeHeldToGrid(*selection->getRangeAt(0));
  xlsRange destination(at.row1, at.col1, std::min(at.row1 + clipRange.getRowCount() - 1, xlsLastRow()),
                       std::min(at.col1 + clipRange.getColCount() - 1, xlsLastColumn()));
  const uint8_t modifiedBefore = m_bModified;
  xlsSSUndoableEdit* edit = recordEditOverRows(0x500003, 1021, destination.row1, destination.row2);
  xlsSelectedSheets group(view);
  // The clipboard's merged areas go with the cells.
  const int32_t result = group.pasteBlock(destination, clip, clipRange, 0, xlsSheet::kPasteAll, false);
  if (result != 1) {
    Retract(m_pUndo.get(), edit, modifiedBefore, &m_bModified);
    return result == xlsSheet::kEditProtected ? kProtected : 0;
  }
  const int32_t dr = destination.row1 - clipRange.row1, dc = destination.col1 - clipRange.col1;
  group.forEach([&](xlsSheet* s) {
    for (int32_t i = 0; i < clip->getMergedRangeCount(); ++i) {
      const xlsRange* m = clip->getMergedRangeAt(i);
      const xlsRange moved(m->row1 + dr, m->col1 + dc, m->row2 + dr, m->col2 + dc);
      if (moved.row2 > xlsLastRow() || moved.col2 > xlsLastColumn()) continue;
      s->unmergeIntersecting(moved.row1, moved.col1, moved.row2, moved.col2);
      s->addMergedRanges(moved);
    }
    s->rebuildMergedCells();
    return 1;
  });
  afterChange();
  return 1;
}

int32_t xlsFrame::fillSelection() {
  if (isGroupProtected()) return kProtected;
  xlsSheetView* view = getSheetView();
  const xlsSelection* selection = getSelection();
  if (view == nullptr || view->getSheet() == nullptr || selection == nullptr || selection->getRangeCount() != 1)
    return 0;
  const xlsRange range = xlsRangeHeldToGrid(*selection->getRangeAt(0));
  const bool down = range.getRowCount() >= range.getColCount();
  if ((down && range.getRowCount() < 2) || (!down && range.getColCount() < 2)) return 0;
  if (isCellEditing()) leaveEditing(true);
  const xlsRange source = down ? xlsRange(range.row1, range.col1, range.row1, range.col2)
                               : xlsRange(range.row1, range.col1, range.row2, range.col1);
  const uint8_t modifiedBefore = m_bModified;
  xlsSSUndoableEdit* edit = recordEditOverRows(0x480002, 1023, range.row1, range.row2);
  xlsSelectedSheets group(view);
  const int32_t result = group.fillByHandle(source, range, false);
  if (result != 1) {
    Retract(m_pUndo.get(), edit, modifiedBefore, &m_bModified);
    return result == xlsSheet::kEditProtected ? kProtected : 0;
  }
  afterChange();
  return 1;
}

void xlsFrame::readEverySheet() {
  xlsBook* book = getBook();
  if (book == nullptr) return;
  const int32_t current = getCurrentSheetIndex();
  for (int32_t i = 0; i < book->getCount(); ++i) {
    const xlsSheet* s = book->getSheet(i);
    if (s != nullptr && s->loaded == 0) loadSheet(i, nullptr);
  }
  if (current >= 0) setCurrentSheet(current);
}

void xlsFrame::copySheetExtras(xlsSheet* source, xlsSheet* sheet) {
  // The drawing objects come along; a chart that drew from its own sheet
  // draws from the copy.
  if (const xlsSheetObjList* objects = source->peekObjects()) {
    xlsSheetObjList* copies = sheet->getObjects();
    if (copies != nullptr && copies->copyFrom(*objects, sheet, nullptr)) {
      for (int32_t i = 0; i < copies->count() && i < objects->count(); ++i) {
        xlsSheetObj* o = copies->at(i);
        if (o != nullptr && o->isChart()) SheetRepointChartFrame(static_cast<xlsChartFrame*>(o), source, sheet);
      }
    }
  }
  if (const xlsCondFormatHolder* formats = xlsCondFormatHolder::peekHolder(source)) {
    if (formats->hasFormats()) xlsSetConditionalFormats(sheet, formats->getList(), nullptr);
  }
}

int32_t xlsFrame::insertSheet(int32_t position, const char* name, bool copy) {
  xlsBook* book = getBook();
  xlsSheetView* view = getSheetView();
  if (book == nullptr || view == nullptr || view->getSheet() == nullptr) return 0;
  KrString text = hostText(name, -1);
  if (text.length() > 31) text = text.mid(0, 31);
  if (text.length() > 0) {
    if (!isValidSheetName(text)) return -1;
    for (int32_t i = book->getCount() - 1; i >= 0; --i)
      if (book->getSheet(i) != nullptr && xlsSheet::sameName(book->getSheet(i)->getName(), text)) return -1;
  }
  if (isCellEditing()) leaveEditing(true);
  // A picture being cropped keeps its crop.
  if (isCropMode() != 0) {
    setCropMode(false);
    finishCrop(true);
  }
  readEverySheet();
  xlsSheet* source = view->getSheet();
  const int32_t at = position >= 0 && position < getTabCount() ? getSheetIndexAtTab(position) : book->getCount();
  xlsSheet* sheet = book->addSheet(at);
  if (sheet == nullptr) return 0;
  // The file's summary stays with the sheet that holds it.
  if (std::max(m_nSummarySheet, 0) >= at) m_nSummarySheet = std::max(m_nSummarySheet, 0) + 1;
  if (m_pUndo != nullptr) {
    m_pUndo->raiseLevel();
    // The sheets from the new one on moved one place.
    std::vector<int32_t> map(static_cast<size_t>(book->getCount()));
    for (int32_t i = 0; i < book->getCount(); ++i) map[static_cast<size_t>(i)] = i >= at ? i + 1 : i;
    for (int32_t e = 0; e < m_pUndo->getCount(); ++e)
      ForEachRecord(m_pUndo->getAt(e), [&](xlsSSUndoableEdit* r) { r->renumberSheets(map); });
  }
  m_bModified = 1;
  const KrString given = sheet->getName();
  if (copy && source != nullptr) {
    sheet->copyFrom(source, nullptr);
    sheet->setName(given);
  }
  if (text.length() > 0) sheet->setName(text, true, true);
  // Once named: the copy's charts are pointed at it by its name.
  if (copy && source != nullptr) copySheetExtras(source, sheet);
  if (copy && source != nullptr)
    xlsAutoFilter::rebuildFromSheet(this, source->getAutoFilter(), sheet);
  sheet->loaded = 1;
  rebuildTabList(0);
  setCurrentSheet(at);
  // A new empty sheet changes no cell (the sheets after it were told of
  // their new places); a copy brings formulas of its own.
  afterChange(!copy);
  return 1;
}

int32_t xlsFrame::deleteSheet(int32_t position, int32_t* zoomAfter) {
  // The pivot tables learn of the delete first, whatever comes of it.
  if (PivotProcessorState* pivots = shPivotTableEventProcessor::state()) pivots->sheetDeleted = 1;
  xlsBook* book = getBook();
  xlsSheetView* view = getSheetView();
  if (book == nullptr || view == nullptr) return 0;
  if (getTabCount() < 2) return -1;
  const int32_t index = getSheetIndexAtTab(position);
  if (index < 0 || index >= book->getCount()) return -2;
  xlsSheet* sheet = book->getSheet(index);
  if (sheet == nullptr) return -1;
  // A sheet that is not read (yet, or again) is not deleted unseen.
  if (sheet->loaded == 0) return -3;
  if (sheet->isProtected()) return kProtected;
  if (isCellEditing()) leaveEditing(false);
  readEverySheet();
  if (m_pUndo != nullptr) {
    m_pUndo->raiseLevel();
    // Edits of that sheet alone go; the others forget it and renumber.
    m_pUndo->removeIf([index](xlsAbstractUndoableEdit* e) {
      bool only = false;
      ForEachRecord(e, [&](xlsSSUndoableEdit* r) {
        if (!r->dropSheet(index)) only = true;
      });
      return only;
    });
  }
  m_bModified = 1;
  // The view leaves the sheet first: the next tab, the previous for the last.
  const int32_t current = getCurrentSheetIndex();
  int32_t next = current;
  if (current == index) {
    const int32_t tab = position + 1 < getTabCount() ? position + 1 : position - 1;
    next = getSheetIndexAtTab(tab);
  }
  if (next >= 0) setCurrentSheet(next);
  // The running filter is the sheet's now on view: the deleted sheet's goes
  // with it, the new one's is set up again.
  if (m_pActiveFilter != nullptr && m_pActiveFilter == sheet->getAutoFilter()) m_pActiveFilter = nullptr;
  restoreAutoFilterOf(getCurrentSheetIndex());
  if (xlsSheetController* controller = ControllerOf(m_pDocWindow.get())) controller->forgetSheet(sheet);
  m_pPaintedSheet = nullptr;
  // The file's summary goes with the sheet that holds it: it is kept for
  // the sheet that takes the place.
  const int32_t holder = std::max(m_nSummarySheet, 0);
  KrDocProperties* summary = holder == index ? sheet->takeSummaryProperties() : nullptr;
  // A workbook that refuses keeps the sheet: the view stays where it went
  // and the history already dropped stays dropped.
  if (book->removeSheet(index) != 1) {
    sheet->adoptSummaryProperties(summary);
    rebuildTabList(0);
    return 0;
  }
  if (holder > index) {
    m_nSummarySheet = holder - 1;
  } else if (holder == index) {
    m_nSummarySheet = index < book->getCount() ? index : book->getCount() - 1;
    xlsSheet* heir = book->getSheet(m_nSummarySheet);
    if (heir != nullptr)
      heir->adoptSummaryProperties(summary);
    else
      delete summary;
  }
  view->setFlagA(false);
  rebuildTabList(0);
  setCurrentSheet(next > index ? next - 1 : next);
  afterChange(true);
  // The view shows the zoom of the sheet that took the deleted one's place.
  if (zoomAfter != nullptr && index < book->getCount()) {
    xlsSheet* successor = book->getSheet(index);
    const xlsSheetWindow* window = successor != nullptr ? successor->getWindow() : nullptr;
    if (window != nullptr && window->getZoom() > 0) *zoomAfter = window->getZoom();
  }
  return 1;
}

int32_t xlsFrame::moveSheet(int32_t position, int32_t toPosition) { return moveSheets(position, 1, toPosition); }

int32_t xlsFrame::moveSheets(int32_t position, int32_t count, int32_t toPosition) {
  xlsBook* book = getBook();
  xlsSheetView* view = getSheetView();
  if (book == nullptr || view == nullptr || ControllerOf(m_pDocWindow.get()) == nullptr) return 0;
  // Onto its own place: done, and nothing changes.
  if (position == toPosition) return 1;
  const int32_t tabs = getTabCount();
  if (tabs < 2) return -1;
  // A move the workbook refuses still ends the group of selected tabs.
  auto refused = [&] {
    view->selectSheetTabs(getCurrentSheetIndex());
    return -2;
  };
  if (position < 0 || position >= tabs || toPosition < 0 || toPosition >= tabs) return refused();
  const int32_t from = getSheetIndexAtTab(position), to = getSheetIndexAtTab(toPosition);
  // The block moved and the block it takes must both lie in the sheet list.
  const int32_t sheets = book->getCount();
  if (from < 0 || to < 0 || count < 1 || from > sheets - count || to > sheets - count) return refused();
  if (from == to) return 1;
  if (isCellEditing()) leaveEditing(true);
  readEverySheet();
  // The sheets in the order the moves leave them (each by its index before
  // the command), and one move of one sheet from a to b.
  std::vector<int32_t> order(static_cast<size_t>(sheets));
  for (int32_t i = 0; i < sheets; ++i) order[static_cast<size_t>(i)] = i;
  std::vector<std::pair<int32_t, int32_t>> moves;
  auto moveOne = [&](int32_t a, int32_t b) {
    if (a == b) return;
    const int32_t moved = order[static_cast<size_t>(a)];
    order.erase(order.begin() + a);
    order.insert(order.begin() + b, moved);
    moves.emplace_back(a, b);
  };
  auto hidden = [&](int32_t i) {
    const xlsSheet* sheet = book->getSheet(order[static_cast<size_t>(i)]);
    return sheet != nullptr && sheet->hidden != 0;
  };
  int32_t first = from, dest = to;
  if (count >= 2) {
    // The tabs moved are visible sheets: hidden sheets among them stay
    // behind, so that the run moved is the tabs' sheets.
    if (dest > first) {
      int32_t seen = 0, last = -1;
      for (int32_t i = dest; i < sheets && seen < count; ++i)
        if (!hidden(i)) ++seen, last = i;
      if (last < 0) last = std::min(dest + count - 1, sheets - 1);
      dest = std::max(0, last - count + 1);
      for (int32_t i = first; i <= last - 1 && i < sheets; ++i)
        if (hidden(i)) moveOne(i, first++);
    } else {
      int32_t taken = 0;
      for (int32_t i = first; i < sheets && taken < count; ++i) {
        if (!hidden(i)) {
          ++taken;
          continue;
        }
        int32_t next = i + 1;
        while (next < sheets && hidden(next)) ++next;
        if (next >= sheets) break;
        moveOne(next, i);
        ++taken;
      }
    }
    if (first > sheets - count) first = sheets - count;
    if (dest > sheets - count) dest = sheets - count;
  }
  // One sheet at a time, so that the formulas follow each move: moving
  // right the block's first sheet goes to the block's last place each time,
  // moving left the block's sheets go in order.
  for (int32_t k = 0; k < count && first != dest; ++k) {
    const int32_t a = first < dest ? first : first + k, b = first < dest ? dest + count - 1 : dest + k;
    moveOne(a, b);
  }
  if (moves.empty()) return 1;
  // Where each sheet goes, for the records kept for undo.
  std::vector<int32_t> map(static_cast<size_t>(sheets));
  for (int32_t i = 0; i < sheets; ++i) map[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
  // The file's summary stays with the sheet that holds it.
  if (std::max(m_nSummarySheet, 0) < sheets) m_nSummarySheet = map[static_cast<size_t>(std::max(m_nSummarySheet, 0))];
  const int32_t current = getCurrentSheetIndex();
  if (m_pUndo != nullptr) {
    m_pUndo->raiseLevel();
    for (int32_t e = 0; e < m_pUndo->getCount(); ++e)
      ForEachRecord(m_pUndo->getAt(e), [&](xlsSSUndoableEdit* r) { r->renumberSheets(map); });
  }
  m_bModified = 1;
  for (const auto& [a, b] : moves) {
    book->moveRange(b, a, 1);
    book->renumberSheets();
    if (book->getBookSet() != nullptr && book->getBookSet()->peekFormulaContext() != nullptr)
      book->getBookSet()->peekFormulaContext()->sheetMoved(book, a, b);
  }
  // The views hear of the sheets' new places once.
  book->renumberSheets(1024);
  rebuildTabList(0);
  // The tabs selected together were kept by place: the group ends, the
  // current sheet alone is selected where it went.
  const int32_t now = current >= 0 ? map[static_cast<size_t>(current)] : to;
  view->selectSheetTabs(now);
  setCurrentSheet(now);
  afterChange(true);
  return 1;
}

/*
 * Turns touches on the headings into new heading texts and column widths. Both items reach the
 * view through their controller and compare the point with a painter's pixel layout. For the
 * column edge, hitTest also stores the edge, width, column and grab offset, and begin, move, end
 * and action work on those values, so it has to run first. While dragging only the guide moves;
 * the sheet changes in end, inside one compound edit when there is a frame.
 */
#include "sheet/window/xlsTouchItems.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsSelectionOverlay.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsSheetController.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSelectedSheets.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"

namespace {

constexpr int32_t kMaxWidth = 65280;

xlsSheetView* ViewOf(const xlsViewItem* item) {
  return item->getController() != nullptr ? item->getController()->getView() : nullptr;
}

// The frame that laid out the screen showing this view, if any.
xlsFrame* ScreenOf(xlsSheetView* view) {
  xlsFrame* frame = view != nullptr ? GetSheetFrame() : nullptr;
  // A frame that shows another view or has not laid out its screen counts as none, and the view's
  // own layout is used instead.
  if (frame == nullptr || frame->getSheetView() != view || !frame->getOverlay().laidOut) return nullptr;
  return frame;
}

// The rows or columns as the view's own painter laid them out.
const rclist* Layout(xlsSheetView* view, bool rows) {
  xlsPainter* painter = view != nullptr ? view->getPainter() : nullptr;
  return painter != nullptr ? painter->layoutOf(rows) : nullptr;
}

// The rows or columns as the view shows them: on the frame's screen, that
// screen's layout (the view's own painter lays out only what it paints).
const rclist* ShownLayout(xlsSheetView* view, bool rows) {
  if (xlsFrame* frame = ScreenOf(view)) return frame->screenPainter()->layoutOf(rows);
  return Layout(view, rows);
}

// The resize guide of a column edge at `edge` (view pixels), or none.
void ShowGuide(xlsSheetView* view, bool on, int32_t edge) {
  if (xlsFrame* frame = ScreenOf(view)) frame->setResizeGuide(on ? 1 : 0, on ? edge : 0);
}

// The whole-column ranges of the selection.
std::vector<xlsRange> ColumnRanges(xlsSelection* selection) {
  std::vector<xlsRange> out;
  for (int32_t i = 0; selection != nullptr && i < selection->getRangeCount(); ++i) {
    // A copy is normalised, so the selection keeps its own corner order. A range covering the
    // whole sheet is left out, as it spans all rows as well.
    xlsRange r = *selection->getRangeAt(i);
    r.normalise();
    if (r.coversWholeColumns() && !r.coversWholeRows()) out.push_back(r);
  }
  return out;
}

}  // namespace

bool HeaderTextItem::hitTest(int32_t x, int32_t y) {
  const rclist* cols = Layout(ViewOf(this), false);
  const rclist* rows = Layout(ViewOf(this), true);
  if (cols == nullptr || rows == nullptr) return false;
  // Points past the laid-out area are refused first, so the test below is left with the bands and
  // their common corner.
  if (x > cols->getAreaEndPx() || y > rows->getAreaEndPx()) return false;
  // With columns starting at 40 and rows at 20, (10, 100) lies in the row band, (100, 10) in the
  // column band and (10, 10) in the corner.
  return x < cols->getStartPx() || y < rows->getStartPx();
}

bool HeaderTextItem::press(int32_t, int32_t) {
  if (!active_) active_ = true;
  return true;
}

// Answers true on every path, also when the dialog is cancelled. The point is tested again here,
// against the layout of this moment.
bool HeaderTextItem::action(int32_t x, int32_t y) {
  active_ = false;
  xlsSheetView* view = ViewOf(this);
  xlsSheet* sheet = view != nullptr ? view->getSheet() : nullptr;
  const rclist* cols = Layout(view, false);
  const rclist* rows = Layout(view, true);
  if (sheet == nullptr || cols == nullptr || rows == nullptr || !hitTest(x, y)) return true;
  // The column and the row whose headers lie under the point (-1: none).
  const bool inColumnBand = y < rows->getStartPx();
  const bool inRowBand = x < cols->getStartPx();
  // In the corner both bands match, so both indexes stay -1 and the corner text is edited.
  const int32_t col = inColumnBand && !inRowBand ? cols->indexAtPixel(x) : -1;
  const int32_t row = inRowBand && !inColumnBand ? rows->indexAtPixel(y) : -1;
  const KrString current = col >= 0 ? sheet->getColumnHeaderText(col)
                           : row >= 0 ? sheet->getRowHeaderText(row)
                                      : sheet->cornerText;
  KrString answer;
  if (!view->inputText(KrString("Header Text"), current, 4, kMaxText, &answer)) return true;
  // The dialog is given the limit too; the cut here makes sure that no longer text reaches the
  // sheet.
  if (answer.length() > kMaxText) answer = answer.mid(0, kMaxText);
  if (col >= 0)
    sheet->setColumnHeaderText(col, answer);
  else if (row >= 0)
    sheet->setRowHeaderText(row, answer);
  else
    sheet->cornerText = answer;
  xlsNotifySheetChanged(sheet, false, false, true);
  return true;
}

// Besides testing the point it fills the fields that the drag starts from. They are written before
// the distance is checked, so they mean something only after a true answer.
bool ColumnWidthItem::hitTest(int32_t x, int32_t y) {
  xlsSheetView* view = ViewOf(this);
  auto* controller = dynamic_cast<xlsSheetController*>(getController());
  xlsSelection* selection = view != nullptr ? view->getSelection() : nullptr;
  const rclist* cols = ShownLayout(view, false);
  const rclist* rows = ShownLayout(view, true);
  if (selection == nullptr || cols == nullptr || rows == nullptr || selection->getRangeCount() == 0) return false;
  if (controller != nullptr && controller->isEditing()) return false;
  // The ranges are merged into their bounding range, whose last column is the one with the edge to
  // grab.
  xlsRange bounds = *selection->getRangeAt(0);
  for (int32_t i = 1; i < selection->getRangeCount(); ++i) bounds.extendBy(*selection->getRangeAt(i));
  bounds.normalise();
  if (!bounds.coversWholeColumns() || bounds.coversWholeRows()) return false;
  if (y < rows->getAreaStartPx() || y >= rows->getStartPx()) return false;
  // A last column that is not in the layout has no edge to take hold of.
  const int32_t record = cols->find(bounds.col2);
  if (record < 0) return false;
  const rcitem& item = cols->at(record);
  // The end pixel is exclusive, so the edge is the column's last pixel. A column from 100 to 164
  // has its edge at 163 and a width of 64; a press at 158 gives offset -5 and is taken, one at 150
  // gives -13 and is not.
  startEdge_ = currentEdge_ = item.endPx - 1;
  width_ = item.endPx - item.startPx;
  column_ = item.index;
  grabOffset_ = x - startEdge_;
  return std::abs(grabOffset_) <= kGrabTolerance;
}

bool ColumnWidthItem::begin(int32_t, int32_t) {
  unhideMode_ = 0;
  active_ = true;
  ShowGuide(ViewOf(this), true, startEdge_);
  return true;
}

bool ColumnWidthItem::move(int32_t x, int32_t) {
  if (!active_) return true;
  // Taking off the grab offset keeps the edge from jumping to the finger when the drag starts.
  const int32_t edge = x - grabOffset_;
  if (edge != currentEdge_) {
    currentEdge_ = edge;
    ShowGuide(ViewOf(this), true, currentEdge_);
  }
  return true;
}

// Adds the drag distance to the old width and converts the pixels to the book's unit. A width of
// 64 dragged from 163 to 195 gives 96 pixels, which is 1440 twips at resolution 96, or 3072 in
// 256ths of a digit when a digit is 8 pixels wide.
int32_t ColumnWidthItem::draggedWidth() const {
  xlsSheetView* view = ViewOf(this);
  xlsSheet* sheet = view != nullptr ? view->getSheet() : nullptr;
  const int32_t pixels = currentEdge_ - startEdge_ + width_;
  int32_t resolution = 96;
  if (xlsFrame* frame = GetSheetFrame())
    if (frame->getResolution() > 0) resolution = frame->getResolution();
  double units = 0;
  if (sheet == nullptr || sheet->getBook() == nullptr || sheet->getBook()->hasTwipsWidths())
    units = 1440.0 * pixels / resolution;
  else
    units = 256.0 * pixels / xlsSheet::getDefaultDigitWidth();
  // Dragging past the column's left edge gives a negative width, which becomes 0.
  return std::clamp(static_cast<int32_t>(std::lround(units)), 0, kMaxWidth);
}

bool ColumnWidthItem::end(int32_t, int32_t) {
  if (!active_) return true;
  active_ = false;
  xlsSheetView* view = ViewOf(this);
  ShowGuide(view, false, 0);
  // A press without a drag ends here, before an edit is recorded.
  if (currentEdge_ == startEdge_) return true;
  xlsSheet* sheet = view != nullptr ? view->getSheet() : nullptr;
  if (sheet == nullptr) return true;
  const int32_t width = draggedWidth();
  const std::vector<xlsRange> ranges = ColumnRanges(view->getSelection());
  bool inSelection = false;
  // When the dragged column belongs to the selected whole columns, each of them gets the same new
  // width; otherwise only that column does.
  for (const xlsRange& r : ranges) inSelection = inSelection || (column_ >= r.col1 && column_ <= r.col2);
  xlsFrame* frame = GetSheetFrame();
  if (frame != nullptr) {
    // Opened before the first width changes and closed after the last, so that several ranges form
    // one edit.
    frame->beginCompoundEdit();
    frame->recordEdit(xlsSheetController::kEditBlock, 1001);
  }
  xlsSelectedSheets sheets(view);
  if (inSelection) {
    for (const xlsRange& r : ranges) sheets.setColumnWidths(r.col1, r.col2, width);
  } else {
    sheets.setColumnWidths(column_, column_, width);
  }
  if (frame != nullptr) frame->endCompoundEdit(true);
  xlsNotifySheetChanged(sheet, false, false, true);
  view->invalidate();
  return true;
}

// Fits the same columns that a drag would resize, measuring from row 0 to the sheet's last row.
bool ColumnWidthItem::action(int32_t, int32_t) {
  xlsSheetView* view = ViewOf(this);
  xlsSheet* sheet = view != nullptr ? view->getSheet() : nullptr;
  xlsWndContainer* window = getController() != nullptr ? getController()->getWindow() : nullptr;
  if (sheet == nullptr || window == nullptr) return true;
  xlsGraphics* graphics = window->getGraphics(nullptr);
  const std::vector<xlsRange> ranges = ColumnRanges(view->getSelection());
  bool inSelection = false;
  for (const xlsRange& r : ranges) inSelection = inSelection || (column_ >= r.col1 && column_ <= r.col2);
  if (!inSelection) {
    sheet->fitColumnWidths(graphics, true, 0, column_, xlsLastRow(), column_, false, false);
  } else {
    for (const xlsRange& r : ranges) sheet->fitColumnWidths(graphics, true, 0, r.col1, xlsLastRow(), r.col2, false, false);
  }
  // The graphics were obtained from the window for measuring and must go back to it after the last
  // fit.
  window->releaseGraphics(graphics);
  view->invalidate();
  return true;
}

/*
 * Turns touches on the grid into edits of the formula text. The pick item writes a whole reference
 * at the press and then has the ranges rebuilt. The handle item spreads its work over hitTest,
 * press, move and end, in that order: hitTest stores the chosen record's index and the anchor
 * corner in the shared range state, and the later calls read them there. While a drag runs, the
 * records are kept in step with the text by hand instead of being rebuilt.
 */
#include "sheet/window/xlsFormulaTouchItems.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/text/KrString.h"
#include "sheet/window/CellEditState.h"
#include "sheet/window/xlsFormulaRangeInfoWindow.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/ranges/xlsRange.h"

namespace {

constexpr int32_t kRelease = 514;
// A tap ends this close to where it began, each way (pixels).
constexpr int32_t kTapSlop = 4;

// The units of `text` from `start` to `end` (clamped, never before the
// "=") replaced by `insert`; the selection put on the inserted units.
void ReplaceSelecting(xlsCellEditor* editor, int32_t start, int32_t end,
                      const std::string& insert) {
  std::u16string units = xlsFormulaEditUnits(editor->getText());
  const int32_t length = static_cast<int32_t>(units.size());
  // The text must hold at least one unit, since start is never below 1. With "=A1+" and the range
  // 4 to 4, inserting "B2" gives "=A1+B2" with 4 to 6 selected.
  start = std::max(1, std::min(start, length));
  end = std::max(start, std::min(end, length));
  // Each byte becomes one UTF-16 unit, which is right for ASCII references; the end of the
  // selection below counts on it too.
  units.replace(static_cast<size_t>(start), static_cast<size_t>(end - start),
                std::u16string(insert.begin(), insert.end()));
  editor->setText(xlsFormulaEditString(units), 0);
  editor->setSelection(start, start + static_cast<int32_t>(insert.size()));
}

}  // namespace

// ---- the pick item ----

bool xlsFormulaPickItem::hitTest(int32_t x, int32_t y) {
  const xlsFormulaRangeView* view = state_->view();
  int32_t row = 0, col = 0;
  return state_->isEditingFormula() && view != nullptr && view->cellAt(x, y, &row, &col);
}

bool xlsFormulaPickItem::press(int32_t x, int32_t y) {
  // Kept before the checks, so isTap can measure from this point even when the press picks no
  // cell.
  pressX_ = x, pressY_ = y;
  pressed_ = true;
  const xlsFormulaRangeView* view = state_->view();
  xlsCellEditor* editor = state_->editor();
  int32_t row = 0, col = 0;
  if (view == nullptr || editor == nullptr || !state_->isEditingFormula() ||
      !view->cellAt(x, y, &row, &col))
    return false;
  // A reference to the edited cell would make the formula depend on itself. The same row and
  // column on another sheet is a different cell and passes.
  if (view->shownSheet() == state_->editedSheet() && row == state_->editedRow() &&
      col == state_->editedColumn())
    return false;
  int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  if (view->mergedArea(row, col, &r1, &c1, &r2, &c2)) row = r1, col = c1;
  std::string text;
  appendA1CellRef(text, row, col, false, false);
  // The selection's two ends are put in order here, so it does not matter which way it was made.
  const int32_t start = std::min(editor->getSelectionStart(), editor->getSelectionEnd());
  const int32_t end = std::max(editor->getSelectionStart(), editor->getSelectionEnd());
  ReplaceSelecting(editor, start, end, text);
  state_->update();
  // Set only once a pick has gone through, so a refused press leaves heldRange on the cell before
  // it.
  row_ = row, col_ = col;
  return true;
}

bool xlsFormulaPickItem::isTap(int32_t code, int32_t x, int32_t y) const {
  // The limit is inclusive: after a press at (100, 50) a release at (104, 46) is a tap, one at
  // (105, 50) is not.
  return pressed_ && state_->isEditingFormula() && code == kRelease &&
         std::abs(x - pressX_) <= kTapSlop && std::abs(y - pressY_) <= kTapSlop;
}

bool xlsFormulaPickItem::heldRange(xlsRange* out) const {
  if (row_ < 0 || out == nullptr) return false;
  *out = xlsRange(row_, col_, row_, col_);
  return true;
}

// ---- the handle item ----

bool xlsFormulaHandleItem::hitTest(int32_t x, int32_t y) {
  // The text may have changed since the last rebuild, and move relies on the records' places in
  // it.
  if (state_->isEditingFormula()) state_->update();
  const xlsFormulaRangeView* view = state_->view();
  std::vector<xlsFormulaRangeState::RangeRecord>& records = state_->rangeRecords;
  if (view == nullptr) return false;
  const int32_t shown = view->shownSheet();
  for (size_t i = 0; i < records.size(); ++i) {
    xlsFormulaRangeState::RangeRecord& r = records[i];
    if ((r.sheetIndex < 0 ? state_->editedSheet() : r.sheetIndex) != shown) continue;
    const KrRect h = state_->handleOf(r.row1, r.col1, r.row2, r.col2);
    if (x < h.left || x > h.right || y < h.top || y > h.bottom) continue;
    // This index may date from before the rebuild above, so it is checked against the new count.
    if (state_->draggedRecord >= 0 && static_cast<size_t>(state_->draggedRecord) < records.size())
      records[static_cast<size_t>(state_->draggedRecord)].state = xlsFormulaRangeInfoWindow::kIdle;
    r.state = xlsFormulaRangeInfoWindow::kPressed;
    state_->draggedRecord = static_cast<int32_t>(i);
    state_->dragAnchorRow = r.row1, state_->dragAnchorCol = r.col1;
    state_->dragCornerRow = r.row2, state_->dragCornerCol = r.col2;
    // The handle sits on the corner, so the press can land in a neighbouring cell. With the corner
    // at C5 and the press on D6 both distances are 1, and a later move to F9 puts the corner at
    // E8, without a jump at the start.
    int32_t row = r.row2, col = r.col2;
    view->cellAt(x, y, &row, &col);
    distanceRows_ = row - r.row2;
    distanceCols_ = col - r.col2;
    heldRow_ = heldCol_ = -1;
    return true;
  }
  // press answers from this index alone, so a miss has to clear it.
  state_->draggedRecord = -1;
  return false;
}

bool xlsFormulaHandleItem::press(int32_t, int32_t) { return state_->draggedRecord >= 0; }

bool xlsFormulaHandleItem::move(int32_t x, int32_t y) {
  const xlsFormulaRangeView* view = state_->view();
  xlsCellEditor* editor = state_->editor();
  std::vector<xlsFormulaRangeState::RangeRecord>& records = state_->rangeRecords;
  const int32_t index = state_->draggedRecord;
  if (view == nullptr || editor == nullptr || index < 0 ||
      static_cast<size_t>(index) >= records.size())
    return false;
  int32_t row = 0, col = 0;
  if (!view->cellAt(x, y, &row, &col)) return false;
  // A distance that would lead above the first row or left of the first column is not applied:
  // with distance 1 and the point on row 0, the row stays 0.
  if (row - distanceRows_ >= 0) row -= distanceRows_;
  if (col - distanceCols_ >= 0) col -= distanceCols_;
  xlsFormulaRangeState::RangeRecord& r = records[static_cast<size_t>(index)];
  // The point may cross the anchor: from anchor C5 a drag to A2 gives A2:C5.
  const int32_t r1 = std::min(state_->dragAnchorRow, row),
                r2 = std::max(state_->dragAnchorRow, row);
  const int32_t c1 = std::min(state_->dragAnchorCol, col),
                c2 = std::max(state_->dragAnchorCol, col);
  // The formula never comes to cover its own cell.
  const int32_t sheet = r.sheetIndex < 0 ? state_->editedSheet() : r.sheetIndex;
  if (sheet == state_->editedSheet() && r1 <= state_->editedRow() && state_->editedRow() <= r2 &&
      c1 <= state_->editedColumn() && state_->editedColumn() <= c2)
    return false;
  const std::u16string units = xlsFormulaEditUnits(editor->getText());
  // Ranges taken from the stored formula have -1 as their text place and stop here. Every refusal
  // comes before the first write, so false leaves record and text as they were.
  if (r.textStart < 1 || r.textEnd < r.textStart || static_cast<size_t>(r.textEnd) > units.size())
    return false;
  state_->dragCornerRow = row, state_->dragCornerCol = col;
  r.row1 = r1, r.col1 = c1, r.row2 = r2, r.col2 = c2;
  xlsRangeRef ref;
  ref.row1 = r1, ref.col1 = c1, ref.row2 = r2, ref.col2 = c2;
  ref.flags1 = ref.flags2 = 0;  // relative A1 form
  ref.isArea = r1 != r2 || c1 != c2;
  std::string text;
  appendA1AreaRef(text, ref);
  const int32_t oldEnd = r.textEnd;
  // In "=A1+B2", stretching A1 to A1:A3 makes 2 units into 5, so shift is 3 and B2 moves from 4..6
  // to 7..9.
  const int32_t shift = static_cast<int32_t>(text.size()) - (r.textEnd - r.textStart);
  ReplaceSelecting(editor, r.textStart, r.textEnd, text);
  r.textEnd = r.textStart + static_cast<int32_t>(text.size());
  // The references after it move with the text.
  for (xlsFormulaRangeState::RangeRecord& other : records) {
    // Compared with the old end, as r.textEnd already holds the new one.
    if (&other != &r && other.textStart >= oldEnd) other.textStart += shift, other.textEnd += shift;
  }
  return true;
}

bool xlsFormulaHandleItem::end(int32_t, int32_t) {
  std::vector<xlsFormulaRangeState::RangeRecord>& records = state_->rangeRecords;
  const int32_t index = state_->draggedRecord;
  if (index >= 0 && static_cast<size_t>(index) < records.size())
    records[static_cast<size_t>(index)].state = xlsFormulaRangeInfoWindow::kIdle;
  state_->draggedRecord = -1;
  return true;
}

bool xlsFormulaHandleItem::heldRange(xlsRange* out) const {
  if (out == nullptr) return false;
  // A corner given by setHeld goes before the anchor of this item's own drag; hitTest clears it
  // when it takes a handle.
  if (heldRow_ >= 0) {
    *out = xlsRange(heldRow_, heldCol_, heldRow_, heldCol_);
    return true;
  }
  if (state_->draggedRecord < 0) return false;
  *out = xlsRange(state_->dragAnchorRow, state_->dragAnchorCol, state_->dragAnchorRow,
                  state_->dragAnchorCol);
  return true;
}

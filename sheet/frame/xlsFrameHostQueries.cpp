// The sheet frame's answers to the host's questions about the sheet on
// view: the cell-information record, the kind of the selection's content,
// the first visible cell, the selection's reference, comments, the touched
// text, the cursor keys and the filter menu items of a column.
#include <algorithm>
#include "sheet/book/xlsSheetObj.h"
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "common/text/KrUtf8.h"
#include "sheet/edits/FilterItemList.h"
#include "sheet/filter/xlsFilterRanges.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsCellAlign.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/CellEditState.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetController.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCacheManager.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/notes/xlsName.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsValue.h"

namespace {

// Only the four pixel fields are read, as the place reported for cells that have no rectangle on
// screen; the cell indices of such a range still come from setCells.
constexpr KrRangeInfo kEmptyPlace = {0, 0, 0, 0, 0, 0, -32767, -32767};

// Indices count from zero, so these are the last valid row and column, not the counts: 1048576
// rows end at 1048575. A null book gets the limits of the small grid.
int32_t lastRowOf(const xlsBook* book) { return book != nullptr && book->isLargeGrid() ? 1048575 : 65535; }
int32_t lastColOf(const xlsBook* book) { return book != nullptr && book->isLargeGrid() ? 16383 : 255; }

// Writes the cell half of a range record and leaves the pixel half alone; setPlace does the
// reverse. A complete range therefore takes both calls.
void setCells(KrRangeInfo* out, int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  out->nRow1 = row1, out->nCol1 = col1, out->nRow2 = row2, out->nCol2 = col2;
}
void setPlace(KrRangeInfo* out, const KrRect& r) {
  out->nLeft = r.left, out->nTop = r.top, out->nRight = r.right, out->nBottom = r.bottom;
}
void setAll(KrRangeInfo* out, int32_t v) { *out = {v, v, v, v, v, v, v, v}; }

// UTF-8 of a text, cut to `size` - 1 bytes on a character boundary and
// terminated; the bytes written.
int32_t copyUtf8(const KrString& text, char* buffer, int32_t size) {
  std::string utf8;
  KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(text.unicode()), static_cast<size_t>(text.length()));
  // Without a usable buffer the answer is the full length in bytes, not counting the terminator.
  if (buffer == nullptr || size <= 0) return static_cast<int32_t>(utf8.size());
  size_t n = utf8.size();
  if (n > static_cast<size_t>(size) - 1) {
    // One byte is kept for the terminator, then the cut backs off any continuation byte. Two
    // 2-byte characters with a size of 4 start at n = 3, which falls inside the second character,
    // so n drops to 2 and one whole character is copied.
    n = static_cast<size_t>(size) - 1;
    while (n > 0 && (static_cast<uint8_t>(utf8[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(buffer, utf8.data(), n);
  buffer[n] = 0;
  return static_cast<int32_t>(n);
}

// Rounds half away from zero.
int32_t roundHalfAway(double v) { return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

}  // namespace

// Lays the painter out for the area the host has on screen, so that later queries of rectangles
// and cells answer in that view's pixels. Returns 0 when the page gives no usable screen area; a
// page without a sheet reaches screenAreaOf as a null sheet.
int32_t xlsFrame::layoutForView(const xlsHostView& view) {
  const int32_t index = getSheetOfPage(view.page);
  xlsSheet* sheet = index >= 0 && getBook() != nullptr ? getBook()->getSheet(index) : nullptr;
  ScreenArea screen;
  if (!screenAreaOf(sheet, view, nullptr, &screen)) return 0;
  if (screen.panes) {
    // The origin points at the place inside the same local struct, so it can only be set once
    // screenAreaOf has filled that struct, and it must not outlive this call.
    screen.origin.screen = &screen.place;
    return m_painter.layoutPanes(screen.area, screen.x, screen.y, screen.origin) ? 1 : 0;
  }
  return m_painter.layoutArea(screen.area, screen.x, screen.y, nullptr, nullptr, &screen.place) ? 1 : 0;
}

// Fills the host's record from the current selection and the painter's layout. The record is not
// cleared here: heading strips, row height, column width and the error mark keep the caller's
// values when their step is skipped, so the host must pass it zeroed.
int32_t xlsFrame::getCellInfo(KrCellInfo* record, const xlsHostView* hostView) {
  if (record == nullptr) return 0;
  // This has to come before any rectangle is asked for, since all pixel places below are read from
  // the painter's layout. A failed layout is not reported; the laidOut test decides whether there
  // are places to read.
  if (hostView != nullptr) layoutForView(*hostView);
  xlsSheetView* view = getSheetView();
  xlsSheet* sheet = getCurrentSheet();
  xlsBook* book = getBook();
  const xlsSelection* selection = getSelection();
  if (view == nullptr || sheet == nullptr || book == nullptr || selection == nullptr) return 0;
  // A formula begun with "=" alone points at cells: the cell and the
  // selection are the edit's reference selection, and there is nothing to
  // report while it holds no range.
  xlsSheetController* controller = m_pDocWindow != nullptr ? m_pDocWindow->getController() : nullptr;
  CellEditState* edit = controller != nullptr && controller->isEditing() ? controller->editState() : nullptr;
  if (edit != nullptr && edit->isActive() && edit->editor->getText() == "=") {
    selection = edit->getSelection();
    if (selection == nullptr || selection->getRangeCount() == 0) return 0;
  }
  xlsPainter* painter = &m_painter;
  // Both axes need a layout that holds at least one record. Otherwise cells and sizes are still
  // reported, but the active and selected ranges take the empty place and the editor range becomes
  // -1.
  const bool laidOut = painter->layoutOf(true) != nullptr && painter->layoutOf(false) != nullptr &&
                       getLayoutIndex(1, 1) >= 0 && getLayoutIndex(0, 1) >= 0;

  // The heading strips (cells 0).
  KrRect strip;
  if (laidOut && painter->getRowHeadingRect(&strip)) setPlace(&record->tRowHeader, strip);
  if (laidOut && painter->getColumnHeadingRect(&strip)) setPlace(&record->tColumnHeader, strip);

  // The active cell, widened to the merged area that holds it.
  const xlsCellPosition cell = selection->getActiveCell();
  xlsRange active(cell.row, cell.col, cell.row, cell.col);
  if (const xlsRange* merged = sheet->getMergedRange(cell.row, cell.col)) active = *merged;
  setCells(&record->tActiveRange, active.row1, active.col1, active.row2, active.col2);
  KrRect place;
  bool placed = false;
  if (laidOut) {
    painter->getRangeRect(active.row1, active.col1, active.row2, active.col2, &place, true, true);
    // A rectangle without width or height counts as not placed. The local rectangle stays in the
    // layout's own pixels, because editorArea compares it with the columns' pixels; only the copy
    // stored for the host is mirrored.
    placed = place.right > place.left && place.bottom > place.top;
  }
  // The cell the editor would change gets its own record, so typing never
  // reaches the other cells that share it.
  if (edit != nullptr && edit->isActive()) {
    // Inside this block the name means the sheet's cell record and hides the host's record of the
    // same name. The query can thus change how the sheet stores the cell while an edit is active;
    // formula records stay shared.
    xlsCellRecord* record = sheet->getCell(cell.row, cell.col);
    if (record != nullptr && record->isShared() && !record->isFormula() && sheet->getCacheManager() != nullptr)
      sheet->getCacheManager()->unshareCell(record, cell.row, cell.col);
  }
  if (placed) {
    // As the screen shows it (a right-to-left sheet mirrored).
    setPlace(&record->tActiveRange, painter->mirroredForSheet(place));
  } else {
    record->tActiveRange.nLeft = kEmptyPlace.nLeft;
    record->tActiveRange.nTop = kEmptyPlace.nTop;
    record->tActiveRange.nRight = kEmptyPlace.nRight;
    record->tActiveRange.nBottom = kEmptyPlace.nBottom;
  }
  // A formula whose value is an error: its kind and the mark beside the
  // cell's top-right corner.
  xlsFormulaErrorInfo error;
  sheet->getFormulaErrorInfo(active, xlsPixelRect{place.left, place.top, place.right, place.bottom}, &error);
  // An error in a cell without a place is reported as 0, so a nonzero kind comes with a mark
  // position.
  record->nErrorType = placed ? error.type : 0;
  if (record->nErrorType != 0) {
    const xlsPixelRect& mark = error.indicatorRect;
    setPlace(&record->tIndicatorPos, KrRect(mark.left, mark.top, mark.right, mark.bottom));
  }

  const xlsRange* first = selection->getRangeAt(0);
  // A selection without ranges still counts as answered: the active cell has been filled in above,
  // and -1 marks the sizes and both ranges as having no value.
  if (first == nullptr) {
    record->wRowHeight = -1;
    record->wColWidth = -1;
    setAll(&record->tSelectedRange, -1);
    setAll(&record->tEditTextRange, -1);
    return 1;
  }
  // Rows of one height (twips) give it in points; differing ones -1. A
  // range over every row (column) leaves the height (width) at 0.
  // On a protected sheet of the tab selection both stay at 0.
  const int32_t lastRow = lastRowOf(book), lastCol = lastColOf(book);
  // The clamped bounds serve the size checks only; the selected range goes into the record with
  // its own indices. A range wholly outside the grid ends up with its start past its end, and the
  // size is then skipped.
  const int32_t r1 = std::max(first->row1, 0), r2 = std::min(first->row2, lastRow);
  const int32_t c1 = std::max(first->col1, 0), c2 = std::min(first->col2, lastCol);
  const bool sizesShown = !isGroupProtected();
  if (sizesShown && !(r1 == 0 && r2 >= lastRow) && r1 <= r2) {
    const int32_t height = sheet->getRowHeight(r1);
    bool same = true;
    // Rows without records share the default height: a walk over existing
    // rows and the first row past them settles it.
    for (int32_t r = r1 + 1; same && r <= r2; ++r) {
      // With 10 rows in the sheet and rows 5 to 60000 selected, rows 6 to 11 are compared with row
      // 5 and the walk stops at 12, so a tall selection costs no more than the rows that exist.
      if (r > sheet->getCount() + 1) break;
      same = sheet->getRowHeight(r) == height;
    }
    // Twenty twips make a point: 255 twips are 12.75 points and are reported as 13.
    record->wRowHeight = same ? roundHalfAway(height / 20.0) : -1;
  }
  if (sizesShown && !(c1 == 0 && c2 >= lastCol) && c1 <= c2) {
    const int32_t width = sheet->getColumnWidth(c1);
    bool same = true;
    for (int32_t c = c1 + 1; same && c <= c2; ++c) same = sheet->getColumnWidth(c) == width;
    if (!same) {
      record->wColWidth = -1;
    } else {
      // Twips become pixels at 96 per inch, then character widths after 5 pixels are taken off. A
      // width of 960 twips is 64 pixels; with a digit of 7 pixels, 59 / 7 is 8.43 to two decimals,
      // and 8 is reported.
      const double pixels = roundHalfAway(width * 96.0 / 1440.0);
      const int32_t digit = defaultDigitPx();
      record->wColWidth = static_cast<int32_t>(std::trunc(std::trunc((pixels - 5) / digit * 100 + 0.5) / 100));
    }
  }
  setCells(&record->tSelectedRange, first->row1, first->col1, first->row2, first->col2);
  KrRect selected = {kEmptyPlace.nLeft, kEmptyPlace.nTop, kEmptyPlace.nRight, kEmptyPlace.nBottom};
  if (laidOut) {
    painter->getRangeRect(first->row1, first->col1, first->row2, first->col2, &selected, true, true);
    selected = painter->mirroredForSheet(selected);
  }
  setPlace(&record->tSelectedRange, selected);
  // No editor box for a cell off the screen (or under frozen panes).
  if (!placed || !rangeOnScreen(active)) {
    setAll(&record->tEditTextRange, -1);
  } else {
    // Both start at the active cell's own columns, because editorArea writes them only when the
    // text needs more room. This lastCol hides the grid limit of the same name above.
    int32_t firstCol = active.col1, lastCol = active.col2;
    const KrRect editor = editorArea(sheet, active, place, &firstCol, &lastCol);
    setCells(&record->tEditTextRange, active.row1, firstCol, active.row2, lastCol);
    setPlace(&record->tEditTextRange, editor);
  }
  return 1;
}

// True when at least one row and at least one column of the range have pixels on the screen. A
// missing layout on either axis gives false.
bool xlsFrame::rangeOnScreen(const xlsRange& range) const {
  // The laid records cover the sheet's page; the screen shows those whose
  // pixels fall inside it, and of the scrolling ones only what lies past
  // the frozen part.
  const xlsSheet* sheet = getCurrentSheet();
  const xlsSheetWindow* window = sheet != nullptr ? sheet->peekWindow() : nullptr;
  const bool mirrored = window != nullptr && window->isRightToLeft();
  auto meets = [](const rclist* list, int32_t a, int32_t b, int32_t screen, bool frozenCut) {
    if (list == nullptr) return false;
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    for (int32_t i = 0; i < list->count(); ++i) {
      const rcitem& r = list->at(i);
      if (r.index < lo || r.index > hi) continue;
      // The edges are put in order first, so a record laid out with its start past its end is
      // measured the same way as any other.
      int32_t start = std::min(r.startPx, r.endPx), end = std::max(r.startPx, r.endPx);
      // Scrolling records are cut where the frozen part ends. With that end at 200, a column from
      // 150 to 180 becomes 200 to 180 and counts as hidden, while one from 150 to 260 still shows
      // from 200.
      if (frozenCut && list->hasFrozen() && i >= list->getFrozenRecords()) start = std::max(start, list->getFrozenEndPx());
      // A screen size of 0 or less sets no far limit, so any record with pixels past 0 then counts
      // as visible.
      if (end > start && end > 0 && (screen <= 0 || start < screen)) return true;
    }
    return false;
  };
  // The cut pushes a record's low edge up to the frozen end, which fits rows and left-to-right
  // columns; on a right-to-left sheet the columns are tested without it.
  return meets(m_painter.layoutOf(true), range.row1, range.row2, KrGetScreenHeightPx(), true) &&
         meets(m_painter.layoutOf(false), range.col1, range.col2, KrGetScreenWidthPx(), !mirrored);
}

// Widens the active cell's rectangle to the whole columns its text would cover, judged from the
// text's width and alignment. A missing cell, wrapped text, a merged area or a zero width returns
// the place unchanged. The caller must preset the two column outputs, as they are written only
// when that side grows.
KrRect xlsFrame::editorArea(xlsSheet* sheet, const xlsRange& active, const KrRect& place, int32_t* firstCol,
                            int32_t* lastCol) {
  KrRect editor = place;
  const int32_t row = active.row1, col = active.col1;
  const xlsCellRecord* cell = sheet->getCell(row, col);
  const rclist* columns = m_painter.layoutOf(false);
  if (cell == nullptr || columns == nullptr) return editor;
  // The visible columns, left to right as laid out.
  std::vector<const rcitem*> shown;
  for (int32_t i = 0; i < columns->count(); ++i)
    if (columns->at(i).endPx > columns->at(i).startPx) shown.push_back(&columns->at(i));
  const xlsCellFormat* format = sheet->getFormatOf(cell, row, col, 0);
  if (shown.empty() || (format != nullptr && format->wrap != 0)) return editor;
  // A merged cell keeps its own columns; a text of several lines is as
  // wide as its widest line.
  const bool merged = active.row1 != active.row2 || active.col1 != active.col2;
  // Zero for a merged area makes the next test return its own rectangle, so the text is not
  // measured at all.
  const int32_t width = merged ? 0 : m_painter.editTextWidth(row, col);
  if (width <= 0) return editor;
  enum { kLeft, kCentre, kRight } side = kLeft;
  switch (format != nullptr ? format->hAlign : kAlignGeneral) {
    case kAlignGeneral: {
      // A value under a text format ("@") stands at the left as a text does.
      const xlsNumFormat* numberFormat =
          sheet->getBook() != nullptr ? sheet->getBook()->getNumberFormatOfCell(cell) : nullptr;
      const bool text = cell->getType() == xlsValue::kText || (numberFormat != nullptr && numberFormat->getKind() == 9);
      // Under general alignment, text stands left and numbers right; a value of any other type is
      // centred.
      side = text ? kLeft : cell->getType() == xlsValue::kNumber ? kRight : kCentre;
      break;
    }
    case 2: case 4: case 6: case 7: side = kCentre; break;
    case 3: side = kRight; break;
    default: side = kLeft; break;
  }
  // Where the text would lie if nothing cut it. In a cell from 100 to 164, a centred text 200 wide
  // has its middle at 132 and spans 32 to 232.
  const int32_t spanLeft = side == kCentre  ? place.left + (place.right - place.left + 1) / 2 - width / 2
                           : side == kRight ? place.right - width
                                            : place.left;
  const int32_t spanRight = spanLeft + width;
  const int32_t count = static_cast<int32_t>(shown.size());
  // The walk starts one column in from the right end, because text that spills left reaches at
  // least the active column's left neighbour. It stops at the first shown column at the latest.
  // With columns starting at 36, 100, 164 and 228, a span from 32 moves the left edge to 36.
  if (spanLeft < editor.left && count > 1) {
    int32_t i = count - 2;
    while (i > 0 && shown[static_cast<size_t>(i)]->startPx > spanLeft) --i;
    editor.left = shown[static_cast<size_t>(i)]->startPx;
    *firstCol = shown[static_cast<size_t>(i)]->index;
  }
  if (spanRight > editor.right) {
    // The mirror of the walk above, from the second shown column, or the only one when there is
    // just one. If the columns end at 100, 164, 228 and 292, a span to 232 moves the right edge to
    // 292; text wider than the shown columns ends at the last of them.
    int32_t i = std::min(1, count - 1);
    while (i < count - 1 && shown[static_cast<size_t>(i)]->endPx < spanRight) ++i;
    editor.right = shown[static_cast<size_t>(i)]->endPx;
    *lastCol = shown[static_cast<size_t>(i)]->index;
  }
  return editor;
}

// Counts the cells with a value in the first selected range and stops at the second, since the
// answer only separates none (0), one (256) and several (512). Without a range or a sheet it is
// -1.
int32_t xlsFrame::getCellType() const {
  const xlsRange* range = getSelectionRange(0);
  xlsSheet* sheet = getCurrentSheet();
  if (range == nullptr || sheet == nullptr) return -1;
  int32_t found = 0;
  // Rows and cells past those the sheet holds are not visited, so selecting whole columns does not
  // walk the entire grid.
  const int32_t lastRow = std::min(range->row2, sheet->getCount() - 1);
  for (int32_t r = std::max(range->row1, 0); r <= lastRow && found < 2; ++r) {
    const xlsRow* row = sheet->getRow(r);
    if (row == nullptr) continue;
    const int32_t lastCol = std::min(range->col2, row->getCount() - 1);
    for (int32_t c = std::max(range->col1, 0); c <= lastCol && found < 2; ++c)
      if (xlsPainter::cellHasValue(sheet->getCell(r, c))) ++found;
  }
  return found == 0 ? 0 : found == 1 ? 256 : 512;
}

int32_t xlsFrame::getFormatInfo(int32_t flag, uint8_t* record) {
  if (record == nullptr || flag == 0) return 0;
  // Cleared before the sheet and selection are checked, so a 0 from those checks leaves a zeroed
  // record, while a null record or a zero flag returns without touching anything.
  std::memset(record, 0, kFormatInfoSize);
  xlsSheet* sheet = getCurrentSheet();
  const xlsRange* first = getSelectionRange(0);
  if (sheet == nullptr || first == nullptr) return 0;
  const xlsBook* book = getBook();
  const int32_t lastRow = lastRowOf(book), lastCol = lastColOf(book);
  const xlsRange range(std::max(first->row1, 0), std::max(first->col1, 0), std::min(first->row2, lastRow),
                       std::min(first->col2, lastCol));
  // The scan covers the range within the used area; cells of one kind give
  // that kind's bit, a mixture or an empty cell among them -1.
  xlsRange used;
  sheet->getUsedRange(&used);
  xlsRange area(std::max(range.row1, used.row1), std::max(range.col1, used.col1), std::min(range.row2, used.row2),
                std::min(range.col2, used.col2));
  int32_t flags = 0;
  bool any = false;
  if (area.row1 <= area.row2 && area.col1 <= area.col2) {
    int32_t seen = 0;
    bool firstCell = true;
    for (int32_t r = area.row1; r <= area.row2 && flags != -1; ++r) {
      for (int32_t c = area.col1; c <= area.col2; ++c) {
        const int32_t code = sheet->getCellTypeCode(r, c);
        const int32_t kind = code < 0 ? -code : code;
        if (code == 0) {
          seen = 0;
        } else {
          // Kind k sets bit k - 1 and a negative code adds 16: code -2 gives 2 | 16 = 18. The bits
          // pile up from cell to cell, so kind 1 followed by kind 2 makes 3, which differs from
          // the first cell's 1 and turns the result into -1.
          seen |= (1 << (kind - 1)) | (code < 0 ? 16 : 0);
          any = true;
        }
        if (firstCell) {
          flags = seen;
          firstCell = false;
        } else if (seen == 0 || seen != flags) {
          flags = -1;
          break;
        }
      }
    }
  }
  // With no content found, the area goes back to the clamped selection, so the hidden rows and
  // columns are looked for in the selection itself and not in its used part.
  if (!any) {
    flags = 0;
    area = range;
  }
  // All bits of -1 are set, so OR would lose the new flag. The first flag replaces the mixture
  // mark instead: -1 with 32 gives 32, and 64 after that gives 96.
  auto addFlag = [&flags](int32_t bit) { flags = flags == -1 ? bit : flags | bit; };
  for (int32_t i = 0; i < sheet->getMergedRangeCount(); ++i) {
    const xlsRange* m = sheet->getMergedRangeAt(i);
    if (m != nullptr && m->row1 <= range.row2 && m->row2 >= range.row1 && m->col1 <= range.col2 &&
        m->col2 >= range.col1) {
      addFlag(32);
      break;
    }
  }
  // A selection over every row with no flag so far skips this walk and reports no hidden rows. A
  // merged area found above makes the flags nonzero, and the walk then runs over the full height.
  // Columns follow the same rule below.
  if (!(flags == 0 && area.row1 == 0 && area.row2 >= lastRow)) {
    for (int32_t r = area.row1; r <= area.row2; ++r) {
      if (sheet->isRowHidden(r)) {
        addFlag(64);
        break;
      }
    }
  }
  if (!(flags == 0 && area.col1 == 0 && area.col2 >= lastCol)) {
    for (int32_t c = area.col1; c <= area.col2; ++c) {
      if (sheet->isColumnHidden(c)) {
        addFlag(128);
        break;
      }
    }
  }
  std::memcpy(record + kFormatInfoContentFlags, &flags, 4);
  return 1;
}

int32_t xlsFrame::getTopRowLeftCol(uint8_t* record) {
  if (record == nullptr) return 0;
  xlsSheetView* view = getSheetView();
  int32_t row = getScreenIndex(1, false), col = getScreenIndex(0, false);
  // The two indices are replaced together, so the answer does not mix a laid-out row with the
  // view's stored column.
  if (row < 0 || col < 0) {
    row = view != nullptr ? view->getFirstRow() : 0;
    col = view != nullptr ? view->getFirstCol() : 0;
  }
  // The row goes to byte 4 and the column to byte 8; the first four bytes stay as the host set
  // them.
  std::memcpy(record + 4, &row, 4);
  std::memcpy(record + 8, &col, 4);
  return 1;
}

// Gives the sheet name, "!" and the reference of a single cell or of a strip one row or one column
// wide; a wider block returns 0. The text is a KrMalloc block that passes to the caller, and *out
// stays null whenever the result is 0.
int32_t xlsFrame::getSelectionReference(char** out) {
  if (out == nullptr) return 0;
  *out = nullptr;
  const xlsSelection* selection = getSelection();
  xlsSheet* sheet = getCurrentSheet();
  if (selection == nullptr || sheet == nullptr) return 0;
  const xlsCellPosition anchor = selection->getAnchor(), end = selection->getActiveCell();
  const xlsRange* range = selection->getActiveRange();
  xlsRangeRef ref;
  // Without an active range, the corners come from the anchor and the active cell, ordered so that
  // the first is the upper left.
  ref.row1 = range != nullptr ? range->row1 : std::min(anchor.row, end.row);
  ref.col1 = range != nullptr ? range->col1 : std::min(anchor.col, end.col);
  ref.row2 = range != nullptr ? range->row2 : std::max(anchor.row, end.row);
  ref.col2 = range != nullptr ? range->col2 : std::max(anchor.col, end.col);
  if (ref.row2 >= 0 && ref.col2 >= 0 && ref.row2 > ref.row1 && ref.col2 > ref.col1) return 0;  // a block
  std::string text;
  KrAppendUtf16AsUtf8(&text, reinterpret_cast<const uint16_t*>(sheet->getName().unicode()),
                      static_cast<size_t>(sheet->getName().length()));
  text += "!";
  if (ref.row2 < 0 || ref.col2 < 0 || (ref.row1 == ref.row2 && ref.col1 == ref.col2)) {
    appendA1CellRef(text, ref.row1, ref.col1, false, false);
  } else {
    const xlsBook* book = getBook();
    ref.isArea = true;
    // Value 1 means that every row is covered, 2 that every column is. Blocks were turned away
    // above, so at most one of the two can hold here.
    if (ref.row1 == 0 && ref.row2 >= lastRowOf(book)) ref.whole = 1;
    else if (ref.col1 == 0 && ref.col2 >= lastColOf(book)) ref.whole = 2;
    appendA1AreaRef(text, ref);
  }
  char* block = static_cast<char*>(KrMalloc(static_cast<int32_t>(text.size() + 1)));
  if (block == nullptr) return 0;
  std::memcpy(block, text.c_str(), text.size() + 1);
  *out = block;
  return 1;
}

int32_t xlsFrame::isBidiSheet() const {
  const xlsSheet* sheet = getCurrentSheet();
  const xlsSheetWindow* window = sheet != nullptr ? sheet->peekWindow() : nullptr;
  return window != nullptr && window->isRightToLeft() ? 1 : 0;
}

int32_t xlsFrame::getCommentText(char* buffer, int32_t size) const {
  if (buffer == nullptr || size <= 0) return 0;
  // Emptied before the lookups, so every later return of 0 leaves the host an empty string. The
  // result says whether a comment exists, not how long its text is.
  buffer[0] = 0;
  const xlsSheet* sheet = getCurrentSheet();
  const xlsSelection* selection = getSelection();
  const xlsCommentList* comments = sheet != nullptr ? sheet->peekComments() : nullptr;
  if (comments == nullptr || selection == nullptr) return 0;
  const xlsCellPosition cell = selection->getActiveCell();
  const xlsComment* comment = comments->find(cell.row, cell.col);
  if (comment == nullptr) return 0;
  copyUtf8(comment->text, buffer, size);
  return 1;
}

int32_t xlsFrame::gotoNextComment() {
  const xlsSheet* sheet = getCurrentSheet();
  const xlsSelection* selection = getSelection();
  const xlsCommentList* comments = sheet != nullptr ? sheet->peekComments() : nullptr;
  // An empty list must be turned away here, because the comment found below is used without a null
  // test.
  if (comments == nullptr || comments->count() == 0 || selection == nullptr || m_pDocWindow == nullptr) return 0;
  const xlsCellPosition cell = selection->getActiveCell();
  const xlsComment* next = comments->stepForward(cell.row, cell.col);
  // Selecting the comment's cell makes it the active cell, which is where the next call starts its
  // step.
  m_pDocWindow->selectRangeAndRepaint(next->row, next->col, next->row, next->col, next->row, next->col, false);
  return 1;
}

int32_t xlsFrame::gotoPrevComment() {
  const xlsSheet* sheet = getCurrentSheet();
  const xlsSelection* selection = getSelection();
  const xlsCommentList* comments = sheet != nullptr ? sheet->peekComments() : nullptr;
  if (comments == nullptr || comments->count() == 0 || selection == nullptr || m_pDocWindow == nullptr) return 0;
  const xlsCellPosition cell = selection->getActiveCell();
  const xlsComment* previous = comments->stepBack(cell.row, cell.col);
  m_pDocWindow->selectRangeAndRepaint(previous->row, previous->col, previous->row, previous->col, previous->row,
                                      previous->col, false);
  return 1;
}

// Whole rows means that the columns run from edge to edge, so only the column bounds are tested.
// Just the first range counts; isWholeColsSelected applies the same test to the rows.
int32_t xlsFrame::isWholeRowsSelected() const {
  const xlsRange* range = getSelectionRange(0);
  return range != nullptr && range->col1 <= 0 && range->col2 >= lastColOf(getBook()) ? 1 : 0;
}

int32_t xlsFrame::isWholeColsSelected() const {
  const xlsRange* range = getSelectionRange(0);
  return range != nullptr && range->row1 <= 0 && range->row2 >= lastRowOf(getBook()) ? 1 : 0;
}

int32_t xlsFrame::getTouchString(int32_t x, int32_t y, char* buffer, int32_t size) {
  // The buffer is emptied before anything can fail, so a touch that finds no text leaves an empty
  // string.
  if (buffer != nullptr && size > 0) buffer[0] = 0;
  xlsSheet* sheet = getCurrentSheet();
  if (m_pDocWindow == nullptr || sheet == nullptr || m_painter.layoutOf(true) == nullptr) return 0;
  KrRect band;
  if ((m_painter.getRowHeadingRect(&band) && band.contains(KrPoint(x, y))) ||
      (m_painter.getColumnHeadingRect(&band) && band.contains(KrPoint(x, y)))) {
    return 0;
  }
  int32_t row = -1, col = -1;
  if (!m_painter.cellAtPixel(x, y, &row, &col)) return 0;
  const xlsBook* book = getBook();
  if (row < 0 || col < 0 || row > lastRowOf(book) || col > lastColOf(book)) return 0;
  // A touch anywhere in a merged area reads the area's top-left cell.
  if (const xlsRange* merged = sheet->getMergedRange(row, col)) row = merged->row1, col = merged->col1;
  const KrString shown = m_pDocWindow->getCellText(sheet, row, col);
  std::vector<KrChar> kept;
  kept.reserve(static_cast<size_t>(shown.length()));
  for (int32_t i = 0; i < shown.length(); ++i) {
    const uint16_t u = shown.unicode()[i].ucs;
    // Tabs, line breaks, spaces and no-break spaces are dropped wherever they stand, so "12 345"
    // is returned as "12345" and a cell of blanks alone counts as having no text.
    if ((u >= 9 && u <= 13) || u == 32 || u == 160) continue;
    kept.push_back(KrChar(u));
  }
  if (kept.empty()) return 0;
  std::string utf8;
  KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(kept.data()), kept.size());
  // A null buffer with size 0 asks for the length. It leaves out the terminator, so the buffer of
  // the second call needs one byte more or copyUtf8 cuts the last character.
  if (buffer == nullptr) return size == 0 ? static_cast<int32_t>(utf8.size()) : 0;
  if (size <= 0) return 0;
  return copyUtf8(KrString(kept.data(), static_cast<uint32_t>(kept.size())), buffer,
                  size);
}

int32_t xlsFrame::onKey(int32_t key, int32_t modifier) {
  if (m_pDocWindow == nullptr) return 0;
  xlsWndContainer* container = m_pDocWindow->getContainer();
  // With an input controller the key goes to the document window and the rest of this method does
  // not run. Only the shift state is passed along; the control bit is read solely by the code
  // below.
  if (container != nullptr && container->hasController()) {
    // The input controller reads the extension of a selection from its own
    // flag.
    const int32_t flags = (modifier & 8) != 0 ? xlsSheetController::kShift : 0;
    return m_pDocWindow->onKeyDown(key, flags) != 0 ? 1 : 0;
  }
  xlsSelection* selection = getSelection();
  xlsSheet* sheet = getCurrentSheet();
  if (selection == nullptr || sheet == nullptr) return 0;
  const xlsBook* book = getBook();
  const int32_t lastRow = lastRowOf(book), lastCol = lastColOf(book);
  const bool shift = (modifier & 8) != 0, control = (modifier & 16) != 0;
  if (key == 9 || key == 13) {
    // Tab and Enter let the selection choose the next cell, with shift passed on. The call after
    // it then makes that cell the only selected one and repaints.
    selection->moveActiveCell(key == 9, shift);
    const xlsCellPosition c = selection->getActiveCell();
    m_pDocWindow->selectRangeAndRepaint(c.row, c.col, c.row, c.col, c.row, c.col, false);
    return 1;
  }
  // The corner that moves: the extent while extending, else the active cell.
  xlsCellPosition from = shift ? selection->getExtent() : selection->getActiveCell();
  // Without shift both corners are the active cell; with shift the anchor stays fixed while the
  // extent moves.
  const xlsCellPosition anchor = shift ? selection->getAnchor() : selection->getActiveCell();
  // A page is the span of rows in the current layout, or 20 rows when the layout gives none.
  int32_t page = getLayoutIndex(1, 0) - getLayoutIndex(1, 1);
  if (page <= 0) page = 20;
  int32_t row = from.row, col = from.col;
  switch (key) {
    case 37: col -= 1; break;
    case 39: col += 1; break;
    case 38: row -= 1; break;
    case 40: row += 1; break;
    case 33: row -= page; break;
    case 34: row += page; break;
    case 36:
      col = 0;
      if (control) row = 0;
      break;
    case 35:
      // End alone is not handled here. With control it goes to the last used row and column, and
      // to the first cell when the sheet reports none.
      if (!control) return 0;
      row = std::max(sheet->getLastUsedRow(), 0);
      col = std::max(sheet->getLastUsedColumn(), 0);
      break;
    default:
      return 0;
  }
  // Moves past an edge stop there: 20 rows up from row 5 gives -15, which becomes row 0.
  row = std::clamp(row, 0, lastRow);
  col = std::clamp(col, 0, lastCol);
  if (shift) {
    // From the anchor to the moved corner; the anchor stays the active cell.
    m_pDocWindow->selectRangeAndRepaint(anchor.row, anchor.col, row, col, anchor.row, anchor.col, false);
  } else {
    m_pDocWindow->selectRangeAndRepaint(row, col, row, col, row, col, false);
  }
  return 1;
}

// The current region around a cell: the rectangle of non-empty cells the
// walks from it along its row and down each of its columns reach.
bool xlsFilterCurrentRegion(xlsSheet* sheet, int32_t row, int32_t col, xlsRange* out) {
  auto filled = [sheet](int32_t r, int32_t c) { return r >= 0 && c >= 0 && xlsPainter::cellHasValue(sheet->getCell(r, c)); };
  // Steps from a cell in one direction and returns the last filled row or column before a gap or
  // the sheet's edge, or -1 when the starting cell is itself empty.
  auto walk = [&](int32_t r, int32_t c, int32_t dr, int32_t dc) {
    if (!filled(r, c)) return -1;
    int32_t last = dr != 0 ? r : c;
    while (true) {
      r += dr, c += dc;
      if (r < 0 || c < 0 || !filled(r, c)) break;
      last = dr != 0 ? r : c;
    }
    return last;
  };
  const int32_t left = walk(row, col, 0, -1), right = walk(row, col, 0, 1);
  int32_t top = row, bottom = row;
  if (left >= 0 && right >= 0 && left <= right) {
    // Every column of the run is filled at the starting row, so each vertical walk begins on a
    // value. If columns 1 to 3 reach rows 2 to 6 but column 2 reaches 0 to 9, the region is rows 0
    // to 9 of columns 1 to 3.
    for (int32_t c = left; c <= right; ++c) {
      const int32_t up = walk(row, c, -1, 0), down = walk(row, c, 1, 0);
      if (up >= 0) top = std::min(top, up);
      if (down >= 0) bottom = std::max(bottom, down);
    }
  }
  // An empty starting cell leaves left and right at -1 and ends here, with the output untouched.
  if (top < 0 || left < 0 || bottom < 0 || right < 0) return false;
  *out = xlsRange(top, left, bottom, right);
  return true;
}

// The range the sheet's hidden filter name (_FilterDatabase) holds.
bool xlsFilterDatabaseRange(xlsBook* book, int32_t sheetIndex, xlsRange* out) {
  for (int32_t i = 0; i < book->getNameCount(); ++i) {
    const auto* name = static_cast<const xlsName*>(book->getNameAt(i));
    // A name's scope counts sheets from 1, hence the added one.
    if (name == nullptr || name->getScope() != sheetIndex + 1 || name->getFormula() == nullptr) continue;
    if (KrString::compare(name->getName(), KrString("_FilterDatabase")) != 0) continue;
    const std::string text = name->getFormula()->toText();
    // The last "!" is taken as the end of the sheet part, since a quoted sheet name may contain
    // one itself.
    const size_t bang = text.rfind('!');
    const std::string ref = bang == std::string::npos ? text : text.substr(bang + 1);
    xlsRangeRef parsed;
    // A name whose text cannot be read as a reference is passed over, and the search goes on with
    // the next name.
    if (readA1Reference(ref.c_str(), ref.size(), &parsed) == 0) continue;
    *out = xlsRange(std::min(parsed.row1, parsed.row2), std::min(parsed.col1, parsed.col2),
                    std::max(parsed.row1, parsed.row2), std::max(parsed.col1, parsed.col2));
    return true;
  }
  return false;
}


int32_t xlsFrame::getFilterItems(int32_t column, FilterItemList* out) {
  xlsSheet* sheet = getCurrentSheet();
  xlsBook* book = getBook();
  if (sheet == nullptr || book == nullptr || out == nullptr) return -1;
  // The filter range: the one read with the sheet, else the region around
  // the active cell.
  xlsRange area(-1, -1, -1, -1);
  const xlsAutoFilter* filter = sheet->getAutoFilter();
  if (filter != nullptr && filter->range.row1 >= 0 && filter->range.col1 >= 0) {
    area = filter->range;
  } else if (!xlsFilterDatabaseRange(book, getCurrentSheetIndex(), &area) &&
             !xlsFilterCurrentRegion(sheet, getActiveRow(), getActiveCol(), &area)) {
    return -1;
  }
  // The column is an index on the sheet, not an offset into the filter range.
  if (column < area.col1 || column > area.col2 || column > lastColOf(book)) return -1;
  // Cleared only after all the checks, so a result of -1 leaves the caller's old items in place.
  out->clear();
  // Data rows below the header, as far as the sheet has rows.
  const int32_t lastRow = std::min(area.row2, sheet->getCount() - 1);
  // Every row's value read once and one stable sort, the first row of each
  // run of equal values standing for it: n log n however many values
  // differ, and each distinct value's text made once.
  std::vector<std::unique_ptr<xlsValue>> values;
  // When the sheet's rows end above the header the difference is negative; without the floor at 0
  // it would turn into a huge unsigned size.
  values.reserve(static_cast<size_t>(std::max(0, lastRow - area.row1)));
  for (int32_t r = area.row1 + 1; r <= lastRow; ++r) {
    values.push_back(std::make_unique<xlsValue>());
    sheet->visitCell(r, column, values.back().get());
  }
  std::vector<int32_t> order(values.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  // Stability keeps equal values in row order, so the topmost row of each run is the one whose
  // text is shown.
  std::stable_sort(order.begin(), order.end(), [&values](int32_t a, int32_t b) {
    return values[static_cast<size_t>(a)]->compareTo(values[static_cast<size_t>(b)].get()) < 0;
  });
  std::vector<int32_t> distinct;
  for (size_t i = 0; i < order.size(); ++i) {
    const xlsValue* v = values[static_cast<size_t>(order[i])].get();
    if (i > 0 && values[static_cast<size_t>(order[i - 1])]->compareTo(v) == 0) continue;
    distinct.push_back(order[i]);
    // The limit cuts the sorted list, so the values that drop out are the ones that sort last.
    if (distinct.size() >= static_cast<size_t>(kFilterMaxIndex - 1)) break;
  }
  for (int32_t at : distinct) {
    // Entry 0 is the row just below the header: with the header in row 5, it reads row 6.
    const int32_t r = area.row1 + 1 + at;
    // Items differ by value but show the cell's formatted text, so two numbers that round to the
    // same display give two items with equal text.
    const KrString text =
        m_pDocWindow != nullptr ? m_pDocWindow->getCellText(sheet, r, column) : KrString();
    std::string utf8;
    KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(text.unicode()),
                        static_cast<size_t>(text.length()));
    FilterItem item;
    item.text.assign(utf8.c_str());
    item.kind = 2;
    if (out->append(item, 1) == nullptr) break;
  }
  return out->count();
}

namespace {

// Stores the low 16 bits with the low byte first, whatever the machine's byte order or the
// address's alignment. Put32 builds on it, low half first.
void Put16(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* at, uint32_t v) {
  Put16(at, v & 0xFFFF);
  Put16(at + 2, v >> 16);
}

}  // namespace

// Describes the selected object's text by its first run, in a 72-byte record whose first two bytes
// are left alone. With no object selected the result is 0, but the record has already been
// cleared.
int32_t xlsFrame::getFontInfo(uint8_t* record) {
  if (record == nullptr) return 0;
  // Cleared: no name, size, underline, style or mask; the colours unknown.
  std::memset(record + 2, 0, 48 - 2);
  Put32(record + 48, 0xFFFFFFFFu);
  Put32(record + 52, 0xFFFFFFFFu);
  Put32(record + 56, 0xFFFFFFFFu);
  std::memset(record + 60, 0, 12);
  const xlsSheetObj* object = getSelectedObject();
  if (object == nullptr) return 0;
  const xlsShapeTextRun* run = nullptr;
  // Paragraphs without runs are skipped, so the run may come from a later paragraph.
  for (const xlsShapeParagraph& p : object->text.paragraphs) {
    if (!p.runs.empty()) {
      run = &p.runs.front();
      break;
    }
  }
  if (run == nullptr) {
    // Text without runs reports size 11 but leaves the mask at 0, and still counts as answered.
    Put16(record + 34, 11);
    return 1;
  }
  uint32_t style = 0, mask = 0;
  std::string face = run->face;
  const xlsBook* book = getBook();
  if (face.empty() && book != nullptr && book->getDefaultFont() != nullptr) {
    const KrString& name = book->getDefaultFont()->faceName;
    KrAppendUtf16AsUtf8(&face, reinterpret_cast<const uint16_t*>(name.unicode()), static_cast<size_t>(name.length()));
  }
  if (!face.empty()) {
    // At most 31 bytes, never inside a character.
    size_t n = std::min<size_t>(face.size(), 31);
    while (n > 0 && n < face.size() && (static_cast<uint8_t>(face[n]) & 0xC0) == 0x80) --n;
    // The name field runs from byte 2 to 33. At most 31 bytes are copied into the cleared field,
    // so a zero byte follows the name.
    std::memcpy(record + 2, face.data(), n);
    mask |= 1;
  }
  int32_t size = run->sizeTwips;
  if (size <= 0 && book != nullptr && book->getDefaultFont() != nullptr) size = book->getDefaultFont()->height;
  // Whole points only: 210 twips become 10. The size bit of the mask is set even when neither the
  // run nor the default font gives a size.
  Put16(record + 34, static_cast<uint32_t>(std::max(0, size) / 20));
  mask |= 4;
  if (run->hasColour != 0) {
    Put32(record + 48, run->colour & 0xFFFFFF);
    mask |= 0x4000;
  }
  // Style and mask bits are set together and only for attributes that are on, so a plain run
  // leaves both clear.
  if (run->bold != 0) style |= 0x400, mask |= 32;
  if (run->italic != 0) style |= 0x200, mask |= 64;
  if (run->underline != 0) {
    // Uses the codes setFont reads for underlines: 3 for double, 1 for single.
    Put16(record + 36, run->underline == 2 ? 3 : 1);
    style |= 0x100, mask |= 128;
  }
  Put32(record + 40, style);
  Put32(record + 44, mask);
  return 1;
}

int32_t xlsFrame::getParaInfo(uint8_t* record) {
  if (record == nullptr) return 0;
  const xlsSheetObj* object = getSelectedObject();
  if (object == nullptr) return 0;
  // The first paragraph's alignment (left, centre, right, justified) and
  // where the text block stands (top, middle, bottom).
  static const uint32_t kHorizontal[4] = {0, 2, 1, 3};
  const uint8_t align = object->text.paragraphs.empty() ? 0 : object->text.paragraphs.front().align;
  // The record is not cleared by this method. An alignment outside the table leaves its field as
  // the host set it, and an object without paragraphs counts as alignment 0.
  if (align < 4) Put32(record + 8, kHorizontal[align]);
  // Anchors 0, 1 and 2 are stored as 4, 5 and 6; any other value leaves the field alone.
  if (object->text.anchor <= 2) Put32(record + 4, 4u + object->text.anchor);
  return 1;
}

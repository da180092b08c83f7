// Scrolling the sheet view for the host and keeping what is worked on in
// sight when the view shrinks (the on-screen keyboard opens), and the
// extent of the frozen panes.
#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/frame/xlsAnchorExtent.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/CellEditState.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetController.h"
#include "sheet/window/xlsSheetView.h"

namespace {

// A resolution with the zoom in it (10000 = 100 %), at least 1.
int32_t Scaled(int32_t dpi, int32_t zoom) {
  const int64_t r = int64_t{dpi} * zoom / 10000;
  return static_cast<int32_t>(std::clamp<int64_t>(r, 1, 1 << 20));
}

}  // namespace

int32_t xlsFrame::getFrozenExtent(int32_t axis, int32_t dpi, int32_t zoom) {
  xlsSheetView* view = getSheetView();
  xlsSheet* sheet = view != nullptr ? view->getSheet() : nullptr;
  const xlsSheetWindow* settings = view != nullptr ? view->getSettings() : nullptr;
  if (sheet == nullptr || settings == nullptr || dpi <= 0 || zoom <= 0) return 0;
  const bool rows = axis != 0;
  const int32_t count = rows ? settings->getFrozenRows() : settings->getFrozenCols();
  if (count <= 0) return 0;
  const int64_t end =
      std::min<int64_t>(int64_t{rows ? settings->getFrozenFirstRow() : settings->getFrozenFirstCol()} + count,
                        int64_t{rows ? xlsLastRow() : xlsLastColumn()} + 1);
  const int32_t resolution = Scaled(dpi, zoom);
  int64_t px = 0;
  for (int32_t i = 0; i < end && px < INT32_MAX / 2; ++i) {
    const bool hidden = rows ? sheet->isRowHidden(i) : sheet->isColumnHidden(i);
    if (!hidden) px += rclist::twipsToPx(rows ? sheet->getRowHeight(i) : sheet->getColumnWidth(i), resolution);
  }
  return static_cast<int32_t>(std::min<int64_t>(px, INT32_MAX / 2));
}

int32_t xlsFrame::toggleFreezePanes() {
  xlsSheetView* view = getSheetView();
  xlsSheet* sheet = view != nullptr ? view->getSheet() : nullptr;
  xlsSheetWindow* settings = sheet != nullptr ? view->getSettings() : nullptr;
  const xlsSelection* selection = getSelection();
  if (m_pDocWindow == nullptr || settings == nullptr || selection == nullptr) return 0;
  // The visible area as the screen painted last laid it out; after a
  // change that dropped that layout, the view's page laid out again where
  // the view is scrolled to.
  if (getLayoutIndex(1, 1) < 0 || getLayoutIndex(0, 1) < 0) layoutCurrentPage();
  const int32_t firstRow = getLayoutIndex(1, 1), lastRow = getLayoutIndex(1, 0);
  const int32_t firstCol = getLayoutIndex(0, 1), lastCol = getLayoutIndex(0, 0);
  const bool laidOut = firstRow >= 0 && lastRow >= firstRow && firstCol >= 0 && lastCol >= firstCol;
  if (settings->getFrozenRows() != 0 || settings->getFrozenCols() != 0) {
    // Released: the first line the panes showed stays the top-left one.
    const int32_t keptRow = settings->getFrozenRows() > 0 ? settings->getFrozenFirstRow()
                                                          : (laidOut ? firstRow : settings->getFirstRow());
    const int32_t keptCol = settings->getFrozenCols() > 0 ? settings->getFrozenFirstCol()
                                                          : (laidOut ? firstCol : settings->getFirstCol());
    settings->setFrozenFirstRow(0);
    settings->setFrozenRows(0);
    settings->setFrozenFirstCol(0);
    settings->setFrozenCols(0);
    settings->setFirstRow(std::clamp(keptRow, 0, xlsLastRow()));
    settings->setFirstCol(std::clamp(keptCol, 0, xlsLastColumn()));
    view->resetScrollOffset(true);
    view->resetScrollOffset(false);
    view->ensureVisible(settings->getFirstRow(), settings->getFirstCol());
  } else {
    if (!laidOut) return 0;
    int32_t row = selection->getActiveCell().row, col = selection->getActiveCell().col;
    if (const xlsRange* merged = sheet->getMergedRange(row, col)) {
      row = merged->row1;
      col = merged->col1;
    }
    const bool inside = row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
    const bool onFirst = row == firstRow && col == firstCol, onLast = row == lastRow && col == lastCol;
    // Per axis: the frozen lines' first and count, and the first line of
    // the scrolling part.
    auto freeze = [&](int32_t at, int32_t first, int32_t last, int32_t* frozenFirst, int32_t* count, int32_t* show) {
      if (inside && !onFirst && !onLast) {
        if (at != first) {
          *frozenFirst = first;
          *count = at - first;
          *show = at;
        } else {
          *frozenFirst = *count = *show = 0;
        }
      } else {
        *frozenFirst = first;
        *count = (last - first) / 2;
        *show = first + *count;
      }
    };
    int32_t rowFirst = 0, rowCount = 0, rowShow = 0, colFirst = 0, colCount = 0, colShow = 0;
    freeze(row, firstRow, lastRow, &rowFirst, &rowCount, &rowShow);
    freeze(col, firstCol, lastCol, &colFirst, &colCount, &colShow);
    settings->setFrozenFirstRow(rowFirst);
    settings->setFrozenRows(rowCount);
    settings->setFirstRow(rowShow);
    settings->setFrozenFirstCol(colFirst);
    settings->setFrozenCols(colCount);
    settings->setFirstCol(colShow);
    view->resetScrollOffset(true);
    view->resetScrollOffset(false);
  }
  // The screen paints from the sheet's own settings: they take the same
  // frozen panes and first lines.
  xlsSheetWindow* own = sheet->getWindow();
  if (own != nullptr && own != settings) {
    own->setFrozenFirstRow(settings->getFrozenFirstRow());
    own->setFrozenRows(settings->getFrozenRows());
    own->setFrozenFirstCol(settings->getFrozenFirstCol());
    own->setFrozenCols(settings->getFrozenCols());
    own->setFirstRow(settings->getFirstRow());
    own->setFirstCol(settings->getFirstCol());
  }
  view->notifyAll(xlsSheetView::kWhatSettings, 0);
  m_painter.screenPicture().invalidate();
  markViewDirty();
  redraw(true);
  return 1;
}

int32_t xlsFrame::getScrollInfo(int32_t* horizontal, int32_t* vertical) {
  xlsSheetView* view = getSheetView();
  if (view == nullptr || view->getSheet() == nullptr) return 0;
  if (horizontal != nullptr) *horizontal = view->getScrollPixels(false);
  if (vertical != nullptr) *vertical = view->getScrollPixels(true);
  return 1;
}

int32_t xlsFrame::scrollTo(int32_t x, int32_t y, bool scaled, int32_t zoom) {
  xlsSheetView* view = getSheetView();
  if (view == nullptr || view->getSheet() == nullptr || !view->isPixelScrolling()) return 0;
  int64_t tx = x, ty = y;
  if (scaled && zoom > 0) {
    tx = tx * zoom / 10000;
    ty = ty * zoom / 10000;
  }
  tx = std::clamp<int64_t>(tx, 0, INT32_MAX / 2);
  ty = std::clamp<int64_t>(ty, 0, INT32_MAX / 2);
  const int64_t dx = int64_t{view->getScrollPixels(false)} - tx;
  const int64_t dy = int64_t{view->getScrollPixels(true)} - ty;
  view->scrollByPixels(static_cast<int32_t>(std::clamp<int64_t>(dx, INT32_MIN / 2, INT32_MAX / 2)), 0);
  view->scrollByPixels(0, static_cast<int32_t>(std::clamp<int64_t>(dy, INT32_MIN / 2, INT32_MAX / 2)));
  redraw(false);
  return 1;
}

int32_t xlsFrame::setScrollPosition(int32_t which, int32_t value) {
  xlsSheetView* view = getSheetView();
  if (view == nullptr || view->getSheet() == nullptr) return 0;
  if (view->setScrollBarState(which, value) == 1) return 1;
  if (which == 1) view->scrollByPixels(-value, 0);
  if (which == 0) view->scrollByPixels(0, -value);
  redraw(false);
  return 1;
}

int32_t xlsFrame::onViewResize(int32_t width, int32_t height, int32_t dpi, int32_t zoom, bool endEdit) {
  xlsSheetView* view = getSheetView();
  xlsSheet* sheet = view != nullptr ? view->getSheet() : nullptr;
  xlsSheetWindow* settings = view != nullptr ? view->getSettings() : nullptr;
  const xlsSelection* selection = getSelection();
  if (sheet == nullptr || settings == nullptr || selection == nullptr) return 0;
  if (endEdit && isCellEditing()) leaveEditing(true);
  width = std::max(0, width);
  height = std::max(0, height);
  const int32_t oldHeight = m_viewState.viewHeight;
  const bool shrinks = width < m_viewState.viewWidth || height < m_viewState.viewHeight;
  const bool changed = width != m_viewState.viewWidth || height != m_viewState.viewHeight;
  m_viewState.viewWidth = width;
  m_viewState.viewHeight = height;
  // Below two rows on the screen painted last there is nothing to keep in
  // sight by.
  const bool rowsShown = m_pPaintedSheet == sheet && m_painter.layoutOf(true)->count() >= 2;
  if (changed && shrinks && rowsShown && dpi > 0 && zoom > 0 &&
      keepInSightAfterShrink(oldHeight, height, Scaled(dpi, zoom))) {
    view->notifyAll(xlsSheetView::kWhatSettings, 0);
    redraw(false);
  }
  // The view takes the new size and is painted whole next.
  view->layout(KrRect(0, 0, width, height));
  view->refresh();
  return 1;
}

bool xlsFrame::keepInSightAfterShrink(int32_t oldHeight, int32_t newHeight, int32_t resolution) {
  xlsSheetView* view = getSheetView();
  xlsSheet* sheet = view->getSheet();
  xlsSheetWindow* settings = view->getSettings();
  const xlsSelection* selection = getSelection();
  // What the scrolling cells have of a height, in twips at 100 %: the
  // heading band and the frozen rows come off.
  bool rowHeadings = false, colHeadings = false;
  headingsOf(sheet, &rowHeadings, &colHeadings);
  int64_t top = colHeadings ? xlsPainter::headingBandHeightTwips(sheet) : 0;
  const int32_t frozenRowEnd =
      settings->getFrozenRows() > 0
          ? std::min(settings->getFrozenFirstRow() + settings->getFrozenRows(), xlsLastRow())
          : 0;
  const int32_t frozenColEnd =
      settings->getFrozenCols() > 0
          ? std::min(settings->getFrozenFirstCol() + settings->getFrozenCols(), xlsLastColumn())
          : 0;
  const auto heightOf = [sheet](int32_t r) -> int64_t {
    return sheet->isRowHidden(r) ? 0 : sheet->getRowHeight(r);
  };
  for (int32_t r = std::max(settings->getFrozenFirstRow(), 0); r < frozenRowEnd; ++r)
    top += heightOf(r);
  const int64_t available = int64_t{newHeight} * 1440 / resolution - top;
  const int64_t availableBefore = int64_t{oldHeight} * 1440 / resolution - top;
  if (available <= 0) return false;
  const int32_t first = std::clamp(settings->getFirstRow(), frozenRowEnd, xlsLastRow());
  // The last row from `first` wholly inside `room` twips (the row before
  // `first` when not even it is), looked for no further than `stop`.
  const auto lastWhole = [&](int64_t room, int32_t stop) {
    int64_t sum = 0;
    int32_t last = first - 1;
    for (int32_t r = first; r <= stop; ++r) {
      sum += heightOf(r);
      if (sum > room) break;
      last = r;
    }
    return last;
  };
  // The rows taken upward from `row` until they pass half of what is left
  // of the height below them: `row` stands about a third down. A row that
  // takes the whole height alone is its own first row; the walk goes no
  // higher than `low`.
  const auto thirdDown = [&](int32_t row, int32_t low) {
    int64_t sum = 0;
    for (int32_t r = row; r >= low; --r) {
      sum += heightOf(r);
      if (sum >= available) return row;
      if (sum > (available - sum) / 2) return r;
    }
    return low;
  };
  bool moved = false;
  const auto setFirst = [&](bool rows, int32_t index) {
    if (index == (rows ? settings->getFirstRow() : settings->getFirstCol()) &&
        view->getScrollOffset(rows) == 0)
      return;
    if (rows)
      settings->setFirstRow(index);
    else
      settings->setFirstCol(index);
    view->resetScrollOffset(rows);
    moved = true;
  };

  if (selection->getObjectCount() > 0 && selection->objectAt(0) != nullptr) {
    // A selected drawing object is kept in sight by its anchor; lines of
    // it in the frozen part always show.
    const xlsSheetObj* object = selection->objectAt(0);
    const xlsAnchor& at = object->anchor;
    int32_t lastRow = at.row2, lastCol = at.col2;
    GetObjectCoveredEnd(sheet, object, &lastRow, &lastCol);
    const int32_t row1 = std::min(at.row1, lastRow), col1 = std::min(at.col1, lastCol);
    const bool rowsFrozen = lastRow < frozenRowEnd, colsFrozen = lastCol < frozenColEnd;
    if (object->anchorKind == 0) {
      // An object that keeps its place on the sheet shows from its first
      // row and column.
      if (!rowsFrozen) setFirst(true, std::clamp(row1, frozenRowEnd, xlsLastRow()));
      if (!colsFrozen) setFirst(false, std::clamp(col1, frozenColEnd, xlsLastColumn()));
    } else if (!rowsFrozen && lastRow > lastWhole(available, lastRow)) {
      setFirst(true, thirdDown(lastRow, std::max(row1 - 1, frozenRowEnd)));
    }
    return moved;
  }

  // The cells: the active cell, or while a formula points at cells with
  // the arrows, the cell they point at.
  xlsSheetController* controller =
      m_pDocWindow != nullptr ? m_pDocWindow->getController() : nullptr;
  int32_t cursor = selection->getActiveCell().row, cursorCol = selection->getActiveCell().col;
  if (controller != nullptr && isCapturingReference())
    controller->getReferenceCursor(&cursor, &cursorCol);
  if (cursor >= frozenRowEnd) {
    // The last row the view showed at all before.
    int32_t lastShown = first;
    int64_t above = 0;
    for (int32_t r = first; r <= xlsLastRow() && above < availableBefore; ++r) {
      lastShown = r;
      above += heightOf(r);
    }
    if (cursor < first) {
      setFirst(true, cursor);
    } else if (cursor > lastShown) {
      // Brought in at the bottom: the last row wholly shown.
      int64_t sum = 0;
      int32_t target = cursor;
      for (int32_t r = cursor; r >= frozenRowEnd; --r) {
        sum += heightOf(r);
        if (sum > available) break;
        target = r;
      }
      setFirst(true, target);
    } else if (cursor > lastWhole(available, cursor)) {
      setFirst(true, thirdDown(cursor, frozenRowEnd));
    }
  }
  // The pixel offset into the first row goes in every case; the one into
  // the first column when the cell being edited stands in it.
  if (view->getScrollOffset(true) != 0) setFirst(true, settings->getFirstRow());
  const CellEditState* edit =
      controller != nullptr && controller->isEditing() ? controller->editState() : nullptr;
  if (edit != nullptr && edit->isActive() && view->getScrollOffset(false) != 0 &&
      edit->col == std::clamp(settings->getFirstCol(), frozenColEnd, xlsLastColumn()))
    setFirst(false, settings->getFirstCol());
  return moved;
}

void xlsFrame::onScreenChange(xlsHostView* record, bool fit, int32_t width, int32_t height) {
  xlsSheetView* view = getSheetView();
  if (m_pDocWindow == nullptr || view == nullptr || record == nullptr) return;
  // A sheet switch the engine holds back for the screen change goes first.
  KrEngineContext* ctx = KrGetContext();
  const bool switching = ctx != nullptr && ctx->m_bPendingSheetSwitch == 1;
  if (switching && ctx->m_nPendingSheetIndex >= 0 && ctx->m_nPendingSheetIndex < getSheetCount())
    setCurrentSheet(ctx->m_nPendingSheetIndex);
  // The sheet on view is laid out again: one released under memory
  // pressure (or never read) is read back first.
  const int32_t current = getCurrentSheetIndex();
  if (current >= 0 && getBook()->getSheet(current) != nullptr && getBook()->getSheet(current)->loaded == 0)
    loadSheet(current, nullptr);
  xlsSheetWindow* pane = view->getSheet() != nullptr ? view->getSettings() : nullptr;
  int32_t saved = 0;
  if (pane != nullptr) {
    if (!fit) {
      record->zoom = pane->getZoom();
    } else {
      saved = pane->getZoom();
      pane->setZoom(record->zoom);
    }
  }
  if (record->dpiX > 0 && record->dpiY > 0 && record->zoom > 0)
    m_painter.setDevice(record->dpiX, record->dpiY, record->zoom);
  // The window lays itself out for the new size.
  width = std::max(0, width);
  height = std::max(0, height);
  view->layout(KrRect(0, 0, width, height));
  m_viewState.viewWidth = width;
  m_viewState.viewHeight = height;
  view->update();
  if (switching) {
    setCurrentSheet(getCurrentSheetIndex());
    ctx->m_bPendingSheetSwitch = 0;
  }
  if (fit && pane != nullptr) pane->setZoom(saved);
  m_painter.screenPicture().invalidate();
  redraw(false);
}

int32_t xlsFrame::onScrollBar(int32_t bar, int32_t code, int32_t position) {
  xlsSheetView* view = getSheetView();
  if (view == nullptr || view->getSheet() == nullptr) return 0;
  const int32_t moved = view->onScrollBar(bar, code, position);
  if (moved != 0) redraw(false);
  return moved;
}

int32_t xlsFrame::hitPenObject(int32_t x, int32_t y) {
  m_bObjectHit = 0;
  const xlsSelection* selection = getSelection();
  if (!isPenDrawing() || selection == nullptr || selection->getObjectCount() == 0) return 0;
  const xlsSheetObj* first = selection->objectAt(0);
  if (first == nullptr || !first->isInk()) return 0;
  // The box of the selected objects on the screen painted last.
  KrRect box;
  bool any = false;
  for (int32_t i = 0; i < selection->getObjectCount(); ++i) {
    KrRect at;
    if (selection->objectAt(i) == nullptr || !m_painter.objectRect(selection->objectAt(i), &at)) continue;
    box = any ? KrRect(std::min(box.left, at.left), std::min(box.top, at.top), std::max(box.right, at.right),
                       std::max(box.bottom, at.bottom))
              : at;
    any = true;
  }
  if (!any) return 0;
  int32_t cursor = 0;
  const bool hit = xlsSelectionOverlay::contains(box, x, y) || first->hitTestHandles(box, x, y, &cursor) >= 0;
  m_bObjectHit = hit ? 1 : 0;
  return m_bObjectHit;
}

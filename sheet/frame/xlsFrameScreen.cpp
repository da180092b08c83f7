// What a host's screen shows of a sheet: the rows and columns that meet the
// screen, found from the sheet's size runs at the screen's scroll, so that a
// screen far down a sheet of a million rows costs what the first one does.
#include <algorithm>

#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/paint/xlsTextReach.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"

namespace {

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

// A screen's axis: the frozen lines (count 0: none) and where the walk of
// the scrolling ones starts.
struct Axis {
  int32_t frozenFirst = 0, frozenCount = 0;
  int32_t scrollFirst = 0;     // the first scrolling index
  int64_t frozenStart = 0;     // where the frozen lines (or the cells) start
  int64_t scrollStart = 0;     // where the first scrolling index starts
  int64_t scrollEdge = 0;      // where the scrolling cells show from
};

}  // namespace

void xlsFrame::screenSizeOf(const xlsHostView& view, int32_t* width, int32_t* height) const {
  *width = view.width > 0 ? view.width : m_viewState.viewWidth;
  *height = view.height > 0 ? view.height : m_viewState.viewHeight;
  // Nothing knows the screen: a large one, as the page once laid out.
  if (*width <= 0) *width = 4096;
  if (*height <= 0) *height = 4096;
}

bool xlsFrame::screenAreaOf(xlsSheet* sheet, const xlsHostView& view, const KrRect* clip, ScreenArea* out) {
  if (sheet == nullptr || out == nullptr) return false;
  int64_t dx = 0, dy = 0;
  preparePainter(sheet, view.dpiX, view.dpiY, view.zoom, &dx, &dy);
  int32_t width = 0, height = 0;
  screenSizeOf(view, &width, &height);
  const xlsSheetWindow* window = sheet->peekWindow();
  const int32_t frozenRows = window != nullptr ? std::max(window->getFrozenRows(), 0) : 0;
  const int32_t frozenCols = window != nullptr ? std::max(window->getFrozenCols(), 0) : 0;
  const bool rtl = window != nullptr && window->isRightToLeft();
  const bool panes = frozenRows > 0 || frozenCols > 0;
  // The part asked for; a right-to-left sheet's columns are read from the
  // screen's right edge.
  KrRect part(0, 0, width, height);
  if (clip != nullptr)
    part = KrRect(std::max(part.left, clip->left), std::max(part.top, clip->top), std::min(part.right, clip->right),
                  std::min(part.bottom, clip->bottom));
  const int64_t top = part.top, bottom = std::max<int64_t>(part.bottom, part.top + 1);
  const int64_t left = rtl ? int64_t{width} - part.right : part.left;
  const int64_t right = std::max<int64_t>(rtl ? int64_t{width} - part.left : part.right, left + 1);
  bool rowHeadings = false, colHeadings = false;
  headingsOf(sheet, &rowHeadings, &colHeadings);
  const int32_t bandH =
      colHeadings ? static_cast<int32_t>(rclist::twipsToPx(xlsPainter::headingBandHeightTwips(sheet), m_painter.getResY()))
                  : 0;
  // The frozen part and the headings move with the page until they reach
  // the screen's edge; the scrolling lines take the whole scroll.
  auto axisOf = [&](bool rows, int64_t margin, int32_t scroll, int32_t band, int32_t frozen) {
    Axis a;
    const int64_t corner = panes ? std::max<int64_t>(margin - scroll, 0) : margin - scroll;
    a.frozenStart = corner + band;
    if (frozen > 0) {
      a.frozenFirst = std::max(rows ? window->getFrozenFirstRow() : window->getFrozenFirstCol(), 0);
      a.frozenCount = frozen;
      a.scrollFirst = static_cast<int32_t>(std::min<int64_t>(int64_t{a.frozenFirst} + frozen, rows ? xlsLastRow() : xlsLastColumn()));
      a.scrollEdge = a.frozenStart + m_painter.walkOffset(rows, a.frozenFirst, a.scrollFirst);
    } else {
      a.scrollEdge = a.frozenStart;
    }
    // Without panes the walk starts at index 0 where the cells start;
    // beside them the scrolling part is the page's, shifted.
    a.scrollStart = panes ? a.scrollEdge - std::max<int64_t>(int64_t{scroll} - margin, 0) : a.frozenStart;
    return a;
  };
  // The lines meeting [from, to) of the screen: the first and the last.
  auto linesOf = [&](bool rows, const Axis& a, int64_t from, int64_t to, int32_t* first, int32_t* last) {
    const int64_t shown = std::max(from, a.scrollEdge);
    if (to <= a.scrollEdge && a.frozenCount > 0) {
      // Only frozen lines there.
      *first = a.scrollFirst;
      *last = m_painter.indexAtWalk(rows, a.frozenFirst, std::max<int64_t>(to - 1 - a.frozenStart, 0));
      return;
    }
    m_painter.walkLines(rows, a.scrollFirst, shown - a.scrollStart, to - a.scrollStart, first, last);
  };
  const Axis ay = axisOf(true, dy, view.scrollY, bandH, frozenRows);
  int32_t row0 = 0, row1 = 0;
  linesOf(true, ay, top, bottom, &row0, &row1);
  // The frozen lines are laid whole (up to the screen's far edge).
  auto layFrozen = [&](bool rows, const Axis& a, int32_t extent, int32_t* last) {
    if (a.frozenCount <= 0) return;
    const int32_t frozenLast = m_painter.indexAtWalk(rows, a.frozenFirst, std::max<int64_t>(extent - 1 - a.frozenStart, 0));
    *last = std::max(*last, std::min(a.scrollFirst - 1, frozenLast));
  };
  layFrozen(true, ay, height, &row1);
  // The row band holds the screen's last row number.
  const int32_t bandW =
      rowHeadings ? static_cast<int32_t>(rclist::twipsToPx(xlsPainter::headingBandWidthTwips(sheet, xlsRange(0, 0, row1, 0)),
                                                         m_painter.getResX()))
                  : 0;
  const Axis ax = axisOf(false, dx, view.scrollX, bandW, frozenCols);
  int32_t col0 = 0, col1 = 0;
  linesOf(false, ax, left, right, &col0, &col1);
  layFrozen(false, ax, width, &col1);
  // Texts from cells before the screen run on into it, and texts aligned
  // right from cells after it run back: their cells are laid too (beside
  // frozen columns, within the scrolling part).
  xlsTextReach reach(sheet);
  int32_t from = col0, to = col1;
  if (ay.frozenCount > 0) reach.widen(ay.frozenFirst, std::min(ay.scrollFirst - 1, row1), ax.scrollFirst, &from, &to);
  reach.widen(row0, row1, ax.scrollFirst, &from, &to);
  ScreenArea s;
  s.panes = panes;
  s.place.width = rtl ? width : 0;
  if (!panes) {
    s.area = xlsRange(row0, from, row1, to);
    s.x = Clamp32(dx - view.scrollX);
    s.y = Clamp32(dy - view.scrollY);
  } else {
    s.area = xlsRange(0, 0, row1, to);
    s.x = Clamp32(std::max<int64_t>(dx - view.scrollX, 0));
    s.y = Clamp32(std::max<int64_t>(dy - view.scrollY, 0));
    s.origin.shiftX = Clamp32(std::max<int64_t>(int64_t{view.scrollX} - dx, 0));
    s.origin.shiftY = Clamp32(std::max<int64_t>(int64_t{view.scrollY} - dy, 0));
    s.origin.layRow = row0;
    s.origin.layCol = from;
  }
  *out = s;
  return true;
}

bool xlsFrame::screenLineOf(xlsSheet* sheet, const xlsHostView& view, bool rows, int32_t index, ScreenLine* out) {
  if (sheet == nullptr || out == nullptr || index < 0) return false;
  int64_t dx = 0, dy = 0;
  preparePainter(sheet, view.dpiX, view.dpiY, view.zoom, &dx, &dy);
  const xlsSheetWindow* window = sheet->peekWindow();
  const int32_t frozenRows = window != nullptr ? std::max(window->getFrozenRows(), 0) : 0;
  const int32_t frozenCols = window != nullptr ? std::max(window->getFrozenCols(), 0) : 0;
  const bool panes = frozenRows > 0 || frozenCols > 0;
  const int32_t frozen = rows ? frozenRows : frozenCols;
  const int32_t frozenFirst = frozen > 0 ? std::max(rows ? window->getFrozenFirstRow() : window->getFrozenFirstCol(), 0) : 0;
  const int32_t scrollFirst = static_cast<int32_t>(std::min<int64_t>(int64_t{frozenFirst} + frozen, rows ? xlsLastRow() : xlsLastColumn()));
  if (frozen > 0 && index >= frozenFirst && index < scrollFirst) return false;
  bool rowHeadings = false, colHeadings = false;
  headingsOf(sheet, &rowHeadings, &colHeadings);
  int32_t band = 0;
  if (rows && colHeadings)
    band = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::headingBandHeightTwips(sheet), m_painter.getResY()));
  if (!rows && rowHeadings) {
    // As wide as the screen's last row number needs.
    ScreenArea area;
    if (!screenAreaOf(sheet, view, nullptr, &area)) return false;
    band = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::headingBandWidthTwips(sheet, xlsRange(0, 0, area.area.row2, 0)),
                                                m_painter.getResX()));
  }
  const int64_t margin = rows ? dy : dx;
  const int32_t scroll = rows ? view.scrollY : view.scrollX;
  const int64_t corner = panes ? std::max<int64_t>(margin - scroll, 0) : margin - scroll;
  const int64_t frozenEnd = corner + band + (frozen > 0 ? m_painter.walkOffset(rows, frozenFirst, scrollFirst) : 0);
  const int64_t start = panes ? frozenEnd - std::max<int64_t>(int64_t{scroll} - margin, 0) : corner + band;
  const int32_t anchor = panes ? scrollFirst : 0;
  out->start = start + m_painter.walkOffset(rows, anchor, index);
  out->end = start + m_painter.walkOffset(rows, anchor, index + 1);
  out->edge = panes ? frozenEnd : 0;
  out->first = m_painter.walkOffset(rows, anchor, index) == 0;
  return true;
}

bool xlsFrame::screenExtent(int32_t page, int32_t dpiX, int32_t dpiY, int32_t zoom, int64_t* width, int64_t* height) {
  const int32_t index = getSheetOfPage(page);
  xlsSheet* sheet = index >= 0 && getBook() != nullptr ? getBook()->getSheet(index) : nullptr;
  if (sheet == nullptr || width == nullptr || height == nullptr) return false;
  int64_t dx = 0, dy = 0;
  preparePainter(sheet, dpiX, dpiY, zoom, &dx, &dy);
  const xlsSheetWindow* window = sheet->peekWindow();
  const bool panes = window != nullptr && (window->getFrozenRows() > 0 || window->getFrozenCols() > 0);
  const int32_t lastRow = window != nullptr ? std::min(window->getMaxRow(), xlsLastRow()) : xlsLastRow();
  const int32_t lastCol = window != nullptr ? std::min(window->getMaxCol(), xlsLastColumn()) : xlsLastColumn();
  bool rowHeadings = false, colHeadings = false;
  headingsOf(sheet, &rowHeadings, &colHeadings);
  const int64_t bandH = colHeadings ? rclist::twipsToPx(xlsPainter::headingBandHeightTwips(sheet), m_painter.getResY()) : 0;
  const int64_t bandW =
      rowHeadings ? rclist::twipsToPx(xlsPainter::headingBandWidthTwips(sheet, xlsRange(0, 0, lastRow, 0)), m_painter.getResX())
                  : 0;
  // Beside frozen panes the lines before the frozen ones are never shown.
  const int32_t firstRow = panes && window->getFrozenRows() > 0 ? std::max(window->getFrozenFirstRow(), 0) : 0;
  const int32_t firstCol = panes && window->getFrozenCols() > 0 ? std::max(window->getFrozenFirstCol(), 0) : 0;
  *height = dy + bandH + m_painter.walkOffset(true, firstRow, lastRow + 1);
  *width = dx + bandW + m_painter.walkOffset(false, firstCol, lastCol + 1);
  return true;
}

// The set-up of a sheet view's painter: the sheet and window it follows,
// the drawing context of a paint, the view window, and the layout of its
// row and column lists before the view asks its pixel questions.
#include <algorithm>

#include "sheet/paint/xlsGraphics.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/window/xlsSheetView.h"

void xlsPainter::init(xlsSheet* sheet, xlsSheetWindow* window, xlsSheetView* view, bool printLists,
                      bool completeOnly) {
  attach(sheet != nullptr ? sheet->getBook() : nullptr, sheet);
  setWindow(window);
  setView(view);
  // The workbook's palette is made on first use: before any colour is asked.
  if (m_pBook != nullptr) m_pBook->getPalette();
  m_pViewWindow = window != nullptr ? window : (sheet != nullptr ? sheet->getWindow() : nullptr);
  m_rows.init(printLists, xlsLastRow(), completeOnly);
  m_cols.init(printLists, xlsLastColumn(), completeOnly);
  m_bPageSetupHeadings = completeOnly;
  if (const xlsSheetWindow* w = m_pViewWindow) {
    m_rows.setMinIndex(w->getMinRow());
    m_rows.setMaxIndex(w->getMaxRow());
    m_rows.setFrozen(w->getFrozenFirstRow(), w->getFrozenRows());
    m_rows.setFirstIndex(w->getFirstRow());
    m_cols.setMinIndex(w->getMinCol());
    m_cols.setMaxIndex(w->getMaxCol());
    m_cols.setFrozen(w->getFrozenFirstCol(), w->getFrozenCols());
    m_cols.setFirstIndex(w->getFirstCol());
    // The window's zoom; the resolution follows from the next context.
    setDevice(m_nDpiX, m_nDpiY, w->getZoom());
  }
  m_bResPending = true;
  if (m_pGfx != nullptr) attachDevice(m_pGfx);
}

void xlsPainter::attachDevice(xlsGraphics* gfx) {
  // The switches: the page setup's print switches, else the window's.
  const xlsSheetWindow* window = windowOf();
  const xlsPageSetup* setup = m_pSheet != nullptr ? m_pSheet->peekPageSetup() : nullptr;
  if (m_bPageSetupHeadings && setup != nullptr) {
    setShowGrid(setup->m_bPrintGrid != 0);
    setHeadings(setup->m_bPrintRowHeadings != 0, setup->m_bPrintColHeadings != 0);
  } else if (m_bPageSetupHeadings) {
    // A fresh page setup: grid lines printed, no headings.
    setShowGrid(true);
    setHeadings(false, false);
  } else if (window != nullptr) {
    setShowGrid(window->isShowGrid());
    setHeadings(window->isShowRowHeadings(), window->isShowColHeadings());
  }
  m_pGfx = gfx;
  if (gfx == nullptr) return;
  if (gfx->getZoom() != m_nZoom) gfx->attach(gfx->getDevice(), gfx->getResolution(), m_nZoom);
  if (m_bResPending) setRes();
}

void xlsPainter::setRes() {
  if (m_pGfx == nullptr) return;
  setDevice(m_pGfx->getResolution(), m_pGfx->getResolution(), m_nZoom);
  // The digit "0" of the workbook's first font at this resolution and
  // zoom; the context's own font is selected back afterwards.
  const xlsFont* kept = m_pGfx->currentFont();
  m_pGfx->setFont(m_pBook != nullptr ? m_pBook->getFontAt(0) : nullptr);
  m_nDigitWidthPx = std::max(0, m_pGfx->charWidth(KrChar('0')));
  m_pGfx->setFont(kept);
  m_bResPending = false;
  invalidateLayout();
}

void xlsPainter::updateLineWidths() {
  m_nPointPxX = m_nPointPxY = m_nHalfPointPxX = m_nHalfPointPxY = 1;
  if (!isPrintMode()) return;
  // A printer's point is 1/72 inch; each width is at least a pixel.
  auto atLeastOne = [](int32_t v) { return v > 0 ? v : 1; };
  m_nPointPxX = atLeastOne((m_nResX + 36) / 72);
  m_nPointPxY = atLeastOne((m_nResY + 36) / 72);
  m_nHalfPointPxX = atLeastOne((m_nResX + 72) / 144);
  m_nHalfPointPxY = atLeastOne((m_nResY + 72) / 144);
}

bool xlsPainter::isHeadingsOnly() const {
  if (!m_bHeadingBitmap) return false;
  const xlsSheetWindow* w = windowOf();
  return w == nullptr || (w->getFrozenRows() == 0 && w->getFrozenCols() == 0);
}

void xlsPainter::syncMetrics() {
  // The print switches in print mode, the window's on screen.
  const xlsPageSetup* setup = m_pSheet != nullptr ? m_pSheet->peekPageSetup() : nullptr;
  const xlsSheetWindow* window = windowOf();
  const xlsHeadingTest* headings = m_bPageSetupHeadings && setup != nullptr
                                       ? static_cast<const xlsHeadingTest*>(setup)
                                       : static_cast<const xlsHeadingTest*>(window);
  // The digit "0" of the workbook's first font, as wide as the workbook
  // measures it, else as the last context measured it; the common 8
  // pixels while nothing measures.
  int32_t digit = m_pBook != nullptr ? m_pBook->getDigitWidth(0) : 0;
  if (digit <= 0) digit = m_nDigitWidthPx;
  if (digit <= 0) digit = xlsSheet::getDefaultDigitWidth();
  m_rowMetrics.set(m_pSheet, window, headings, m_nResX, m_nResY, digit, true);
  m_colMetrics.set(m_pSheet, window, headings, m_nResX, m_nResY, digit, false);
  m_rows.setMetrics(m_rowMetrics);
  m_cols.setMetrics(m_colMetrics);
}

void xlsPainter::layoutFixedPart(bool rows) {
  // Only a list laid out over a view area: one the screen paint built
  // from its own origin would lose its records to an empty area.
  const rclist& list = rows ? m_rows : m_cols;
  if (m_pSheet == nullptr || list.getAreaEndPx() <= list.getAreaStartPx()) return;
  syncMetrics();
  if (rows) {
    m_rows.layoutFixed(m_pSheet, true, m_nResY);
  } else {
    m_cols.layoutFixed(m_pSheet, false, m_nResX);
  }
}

void xlsPainter::detachDevice() {
  if (m_pGfx != nullptr) m_pGfx->setFont(nullptr);
  m_pGfx = nullptr;
}

void xlsPainter::setViewRect(const KrRect& rect) {
  if (rect == m_viewRect) return;
  m_viewRect = rect;
  m_cols.setArea(rect.left, rect.right);
  m_rows.setArea(rect.top, rect.bottom);
  invalidateLayout();
}

void xlsPainter::invalidateLayout() {
  m_rows.invalidate();
  m_cols.invalidate();
}

bool xlsPainter::needsLayout() const {
  return m_rows.needsLayout() || m_cols.needsLayout() || m_bObjectsDirty;
}

int32_t xlsPainter::getFirstRow() const {
  return m_rows.isDirty() ? m_rows.getRequestedFirst() : m_rows.getFirstIndex();
}

int32_t xlsPainter::getFirstColumn() const {
  return m_cols.isDirty() ? m_cols.getRequestedFirst() : m_cols.getFirstIndex();
}

bool xlsPainter::relayout() {
  if (m_pSheet == nullptr) return false;
  syncMetrics();
  const xlsPageSetup* setup = m_pSheet->peekPageSetup();
  m_rows.setBreaks(setup != nullptr ? &setup->m_aRowBreaks : nullptr);
  m_cols.setBreaks(setup != nullptr ? &setup->m_aColBreaks : nullptr);
  bool laid = false;
  // The heading bands are the axes' standard sizes (the metrics' heading
  // test says whether they show).
  m_bViewBands = true;
  m_rows.setHeaderSize(m_rowMetrics.getHeaderSize());
  if (m_rows.needsLayout()) {
    m_rows.layout(m_pSheet, true, m_nResY);
    if (m_pViewWindow != nullptr) m_pViewWindow->setFirstRow(m_rows.getFirstIndex());
    laid = true;
  }
  m_area.row1 = m_rows.count() > 0 ? m_rows.at(0).index : m_rows.getFirstIndex();
  m_area.row2 = std::max(m_area.row1, m_rows.getLastIndex());
  // Long row numbers take a smaller font, not a wider band.
  const int32_t bandW = m_colMetrics.getHeaderSize();
  const xlsSheetWindow* window = windowOf();
  const bool rtl = window != nullptr && window->isRightToLeft();
  // The row band lies after the columns of a right-to-left sheet: the
  // area keeps room for it at its end instead.
  if (rtl) {
    m_cols.setHeaderSize(0);
    m_cols.setArea(m_viewRect.left, m_viewRect.right - bandW);
  } else {
    m_cols.setHeaderSize(bandW);
    m_cols.setArea(m_viewRect.left, m_viewRect.right);
  }
  if (m_cols.needsLayout()) {
    m_cols.layout(m_pSheet, false, m_nResX);
    if (rtl) m_cols.mirror();
    if (m_pViewWindow != nullptr) m_pViewWindow->setFirstCol(m_cols.getFirstIndex());
    laid = true;
  }
  m_area.col1 = m_cols.count() > 0 ? m_cols.at(0).index : m_cols.getFirstIndex();
  m_area.col2 = std::max(m_area.col1, m_cols.getLastIndex());
  m_bPanes = m_rows.hasFrozen() || m_cols.hasFrozen();
  // A new layout on screen is painted whole, and the view's scroll bars
  // and largest first indexes follow it.
  if (laid && !isPrintMode() && m_pView != nullptr) {
    m_pView->invalidateAll();
    m_pView->noteLayoutChanged();
  }
  if (m_bObjectsDirty) buildObjectItems();
  return laid;
}

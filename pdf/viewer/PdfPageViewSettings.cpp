// The page view's host settings and the queries the host asks of the
// controller's document: zoom and its limits, scroll origin and extent,
// loaded pages, the pending host event.
#include <cmath>

#include "pdf/render/PdfPageLayout.h"
#include "pdf/viewer/PdfPageTable.h"
#include "pdf/viewer/PdfPageView.h"

namespace {

// A minimum zoom below this stands for the fit-page zoom.
constexpr float kMinZoomFloor = 3.0f;

}  // namespace

// The colour is stored before the checks, so one set while no document is open is kept for later.
void PdfPageView::setBackgroundColor(uint32_t rgb) {
  m_background = rgb;
  if (m_controller == nullptr || layout() == nullptr) return;
  layout()->invalidate();
  m_controller->invalidateAndRedraw();
}

// Gives whole percent, cut and not rounded, or -1 without a document. With raw set the page zoom
// is returned even in reflow mode. A reflowZoom of 15000 reads as 150.
int32_t PdfPageView::getZoom(bool raw) const {
  if (m_controller == nullptr || m_controller->getDocument() == nullptr) return -1;
  const PdfViewDocument* doc = m_controller->getDocument();
  // The reflow zoom is kept in hundredths of a percent.
  if (!raw && m_controller->isReflowMode()) return static_cast<int32_t>(doc->reflowZoom / 100.0f);
  PdfPageLayout* l = doc->layout;
  double z = doc->zoom;
  if (l != nullptr) {
    // The document's zoom may hold a fit constant in place of a percentage; it is resolved against
    // the layout as it is now. With no layout the stored value goes out as it stands.
    if (doc->zoom == kPdfZoomFitPage) z = l->fitPageZoom();
    else if (doc->zoom == kPdfZoomFitWidth) z = l->fitWidthZoom();
    else if (doc->zoom == kPdfZoomFitHeight) z = l->fitHeightZoom();
  }
  return static_cast<int32_t>(z);
}

// In reflow mode the limit is a constant. Otherwise a stored minimum of 3 or more wins, and a
// lower one gives way to the fit-page zoom, which changes with the layout. The low stored value is
// returned only while there is no open document or layout.
float PdfPageView::getMinZoom() const {
  if (isReflow()) return float(kPdfReflowZoomMin);
  if (m_minZoom >= kMinZoomFloor) return m_minZoom;
  if (isOpen() && layout() != nullptr) return float(layout()->fitPageZoom());
  return m_minZoom;
}

float PdfPageView::getMaxZoom() const {
  return isReflow() ? float(kPdfReflowZoomMax) : m_maxZoom;
}

// Both pointers must be valid, as they are written before anything is checked; without a document
// the origin is 0, 0.
void PdfPageView::getScrollOrigin(int32_t* x, int32_t* y) const {
  *x = *y = 0;
  const PdfViewDocument* doc = m_controller != nullptr ? m_controller->getDocument() : nullptr;
  if (doc == nullptr) return;
  *x = doc->scrollX;
  *y = doc->scrollY;
}

void PdfPageView::getDocumentExtent(int32_t* width, int32_t* height) const {
  *width = *height = 0;
  if (layout() != nullptr) layout()->documentSize(width, height);
}

// A page counts as loaded only when both its display list and its text are there.
bool PdfPageView::isPageLoaded(int32_t page) const {
  if (m_backend == nullptr || m_backend->pageTable() == nullptr) return false;
  const PdfViewDocument* doc = m_controller != nullptr ? m_controller->getDocument() : nullptr;
  return doc != nullptr && m_backend->pageTable()->getDisplayList(page) != nullptr &&
         doc->isPageTextReady(page);
}

// Scrolls so that the page point lands in the middle of the view. Returns true on every path, so
// the result does not tell whether anything moved.
bool PdfPageView::scrollToPoint(int32_t page, int32_t x, int32_t y) {
  PdfViewDocument* doc = m_controller != nullptr ? m_controller->getDocument() : nullptr;
  if (doc == nullptr || layout() == nullptr || page < 1 || page > pageCount()) return true;
  if (doc->layoutMode() == kPdfViewPageFlip) return true;
  double vx = 0, vy = 0;
  m_controller->pageToView(page, x, y, &vx, &vy);
  // The distance from the view's middle is added to the present scroll. In a view 800 wide, a
  // point at 700 gives dx = 300, and the view scrolls 300 further.
  const double dx = vx - m_controller->viewWidth() / 2.0, dy = vy - m_controller->viewHeight() / 2.0;
  // Checked before std::lround, which has no defined result for infinities or NaN.
  if (!std::isfinite(dx) || !std::isfinite(dy)) return true;
  m_controller->scrollTo(doc->scrollX + static_cast<int32_t>(std::lround(dx)),
                         doc->scrollY + static_cast<int32_t>(std::lround(dy)));
  return true;
}

// Only the rectangle's first corner is used, yet the array must hold at least those two values.
void PdfPageView::gotoRect(int32_t page, int32_t mode, const float rect[4]) {
  if (m_controller == nullptr || !isOpen() || rect == nullptr) return;
  const int32_t kind = mode == 1 ? 4 : mode == 2 ? 1 : 7;
  const float x = rect[0], y = rect[1];
  // The bound of 1e9 keeps the casts to int32_t below in range.
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9f || std::fabs(y) > 1e9f) return;
  // The page view's own page, and the controller's with the rectangle.
  gotoPage(page);
  // Uses m_currentPage as it stands after gotoPage, not the page argument, so gotoPage has to run
  // first.
  m_controller->gotoDestination(m_currentPage, kind, static_cast<int32_t>(x),
                                static_cast<int32_t>(y), false);
}

// Returns 0 when there is no open document or layout, and 1 otherwise, even for a page number out
// of range, which changes nothing.
int32_t PdfPageView::refreshPage(int32_t page) {
  BusyScope busy(this);
  PdfViewDocument* doc = m_controller != nullptr ? m_controller->getDocument() : nullptr;
  if (doc == nullptr || !isOpen() || layout() == nullptr) return 0;
  if (page < 1 || page > pageCount()) return 1;
  PdfPageTable* table = m_backend->pageTable();
  if (table != nullptr && table->getDisplayList(page) != nullptr) {
    // The old bitmap is dropped before the new one is requested; a page with no display list skips
    // both and is only gone to.
    table->setBitmap(page, nullptr);
    const PdfLayoutRect r = layout()->pageRect(page, true);
    // Display lists are at 300 dpi, so a layout resolution of 150 gives a scale of 0.5.
    const float s = float(layout()->resolution() / 300.0);
    m_backend->requestScaledRender(3, page, r.right - r.left, r.bottom - r.top, s, s,
                                   doc->isReflowActive() ? 1 : 0, 0);
  }
  m_controller->gotoPage(page);
  return 1;
}

// Page-flip mode shows black whatever the host has set; the host's colour is kept and returns with
// the other modes.
uint32_t PdfPageView::backgroundColor() const {
  const PdfViewDocument* doc = m_controller != nullptr ? m_controller->getDocument() : nullptr;
  if (doc != nullptr && doc->layoutMode() == kPdfViewPageFlip) return 0xFF000000u;
  return m_background;
}

// Changes the layout, resets the page zoom to fit-page and returns to the page that was current.
// The result is 0 when nothing is open and 1 on success. Mode 0x80000 on a document without
// exactly one page returns the page count and changes nothing.
int32_t PdfPageView::setLayoutMode(uint32_t mode) {
  BusyScope busy(this);
  PdfViewDocument* doc = m_controller != nullptr ? m_controller->getDocument() : nullptr;
  if (doc == nullptr || !isOpen() || layout() == nullptr) return 0;
  // Read before the mode changes, since the new layout may alter what the controller takes as
  // current; refreshPage goes back to it at the end.
  const int32_t current = m_controller->getCurrentPage();
  const int32_t count = pageCount();
  // Two-page layouts have no effect on a single page, so the request is answered as done and the
  // layout stays.
  if ((mode == kPdfLayoutFacing || mode == kPdfLayoutCover) && count == 1) return 1;
  if (mode == 0x80000u && count != 1) return count;
  // Page-flip ink is dropped by the document when the mode leaves it.
  doc->setViewMode(mode, m_specialMode != 0);
  // The single-page-document mode fits by its own rule.
  if (mode == 0x80000u) m_fitRule = 8;
  if (mode == kPdfLayoutContinuous || mode == kPdfLayoutSinglePage || mode == kPdfLayoutFacing ||
      mode == kPdfLayoutCover) {
    // Scroll direction and page arrangement are separate choices: a new arrangement replaces the
    // other flags but keeps the horizontal bit, while 0x20000 further down clears that bit alone.
    m_viewFlags = (m_viewFlags & kPdfLayoutHorizontal) | mode;
  } else if (mode == kPdfLayoutHorizontal) {
    m_viewFlags |= kPdfLayoutHorizontal;
  } else if (mode == 0x20000u) {
    m_viewFlags &= ~kPdfLayoutHorizontal;
  }
  // The page zoom becomes the fit-page zoom; text-reflow mode stays.
  if (doc->isReflowActive()) {
    // The controller call in this branch carries the reflow zoom, so the page zoom is written to
    // the document directly.
    doc->zoom = float(layout()->fitPageZoom());
    m_controller->setZoom(1, doc->reflowZoom, nullptr, 0);
  } else {
    m_controller->setZoom(0, float(layout()->fitPageZoom()), nullptr, 0);
  }
  layout()->invalidate();
  return refreshPage(current);
}

// Kind 1 sets the page zoom, any other kind the reflow zoom. The layout switch comes first because
// setLayoutMode resets the zoom to fit-page; done later, it would undo the zoom asked for.
int32_t PdfPageView::setZoom(int32_t kind, int32_t zoom, int32_t rule) {
  BusyScope busy(this);
  PdfViewDocument* doc = m_controller != nullptr ? m_controller->getDocument() : nullptr;
  if (m_controller == nullptr) return 0;
  if (doc == nullptr || layout() == nullptr || !isOpen()) return 1;
  // Zooming into a facing layout shows single pages; zooming back to the
  // minimum brings back the layout the user chose.
  const double fitPage = layout()->fitPageZoom();
  // With a fit-page zoom of 60, asking for 150 in a facing layout switches to single pages and
  // sets the flag; a later request at or below getMinZoom clears the flag and brings the facing
  // layout back.
  if (doc->layoutMode() == kPdfViewFacing && zoom > fitPage) {
    setLayoutMode(kPdfLayoutSinglePage);
    m_facingRequested = 1;
  } else if (doc->layoutMode() == kPdfViewCover && zoom > fitPage) {
    setLayoutMode(kPdfLayoutSinglePage);
    m_coverRequested = 1;
  } else if (m_facingRequested != 0 && zoom <= getMinZoom()) {
    m_facingRequested = 0;
    setLayoutMode(kPdfLayoutFacing);
  } else if (m_coverRequested != 0 && zoom <= getMinZoom()) {
    m_coverRequested = 0;
    setLayoutMode(kPdfLayoutCover);
  }
  setPendingEvent(14, nullptr);
  // Fetched after the switch above, so the fit zooms below are those of the layout now in use.
  PdfPageLayout* l = layout();
  if (kind == 1) {
    m_fitRule = rule == 1 || rule == 2 || rule == 8 ? rule : 4;
    double z;
    // Values 1 to 4 are fit codes and cannot be mistaken for percentages, which start at 25.
    switch (zoom) {
      case 1:
      case 4:
        z = l->fitPageZoom();
        break;
      case 2:
        z = l->fitWidthZoom();
        break;
      case 3:
        z = l->fitHeightZoom();
        break;
      default:
        if (zoom < 25 || zoom > 400) return 1;
        z = zoom;
        break;
    }
    m_controller->setZoom(0, float(z), nullptr, 0);
    m_controller->redraw();
    return 1;
  }
  if (zoom < 25 || zoom > 400) return 1;
  // Must be read before the controller gets the new zoom, or the old value would be lost.
  m_savedZoom = getZoom(false);
  // The reflow zoom is kept in hundredths of a percent.
  const int32_t z = zoom < kPdfReflowZoomMax ? zoom : kPdfReflowZoomMax;
  m_controller->setViewSize(m_screenWidth, m_screenHeight);
  // 150 percent goes in as 15000, which getZoom divides back.
  m_controller->setZoom(1, float(z * 100), nullptr, 0);
  releaseScreen();
  m_controller->redraw();
  // Read back from the controller so that both hold the same page after the reflow zoom.
  m_currentPage = m_controller->getCurrentPage();
  return 1;
}

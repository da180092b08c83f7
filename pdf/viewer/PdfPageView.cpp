/*
 * Shows an open document on a screen of fixed size and turns the host's input into page, zoom and
 * scroll changes. In laid-out modes the controller does the scrolling and drawing, and this view
 * copies back the current page; otherwise the view keeps its own scroll and zoom and paints a
 * single page. gotoPage queues render requests, the host's repeated calls of step run them one at
 * a time, and screenImage paints from the resulting display list. Page sizes are in units of 1/300
 * inch, which scale() converts to screen pixels.
 */
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfViewerLock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/render/PdfDisplayList.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfPageTable.h"
#include "skia/SkiaCanvas.h"
#include "skia/SkiaPaint.h"
#include "viewer/host/KrHostMessagePosters.h"

using krskia::SkiaBitmap;
using krskia::SkiaCanvas;
using krskia::SkiaConfig;
using krskia::SkiaIRect;
using krskia::SkiaMatrix;
using krskia::SkiaPaint;
using krskia::SkiaRect;

namespace {

// Backend settings of the viewer: cache budget, window, limits, option.
constexpr int32_t kCacheBudget = 16000000;
constexpr int32_t kCacheWindow = 5;
// Render requests and page sizes share this resolution, so a page of 8.5 x 11 inches measures 2550
// x 3300 units.
constexpr int32_t kPageDpi = 300;
// A page whose render raised this often is shown empty.
constexpr uint8_t kMaxRenderFailures = 3;
// The screen image is at most this large (64 bits: hosts give any size).
constexpr uint64_t kMaxScreenBytes = 64u << 20;

// Gives `bitmap` RGB 5-6-5 pixels of width x height, rows exactly 2 x width
// bytes apart as the host reads them, unless it has them already; false
// (and the error word -1 when memory ran out) when they cannot be had.
bool HoldScreenPixels(SkiaBitmap* bitmap, void** pixels, int32_t width, int32_t height) {
  if (!bitmap->isEmpty() && bitmap->width() == width && bitmap->height() == height) return true;
  // The bitmap refers to the pixels without owning them, so it lets go of them before they are
  // freed.
  bitmap->reset();
  PdfMem::free(*pixels);
  *pixels = nullptr;
  const uint64_t bytes = uint64_t(width) * uint64_t(height) * 2;
  // The old pixels are gone by now, and the error word is not set for a size that is merely too
  // large. The limit also keeps width * 2 below within 32 bits. A 1080 x 1920 screen needs
  // 4,147,200 bytes.
  if (bytes > kMaxScreenBytes) return false;
  *pixels = PdfMem::alloc(int64_t(bytes));
  if (*pixels == nullptr ||
      !bitmap->setExternalPixels(SkiaConfig::rgb565, width, height, width * 2, *pixels)) {
    PdfSetError(-1);
    bitmap->reset();
    PdfMem::free(*pixels);
    *pixels = nullptr;
    return false;
  }
  return true;
}

}  // namespace

// Sizes below 1 become 1, so the divisions and allocations that use them never see zero or less.
PdfPageView::PdfPageView(int32_t screenWidth, int32_t screenHeight)
    : m_screenWidth(screenWidth > 0 ? screenWidth : 1),
      m_screenHeight(screenHeight > 0 ? screenHeight : 1) {}

PdfPageView::~PdfPageView() { close(); }

bool PdfPageView::open(const char* path, const char* password, int32_t initialPage) {
  // Whatever was open goes first, so a failed open leaves the view closed and not on the old
  // document.
  close();
  m_controller = new PdfDocView(m_screenWidth, m_screenHeight);
  if (m_controller == nullptr) {
    PdfSetError(-1);
    return false;
  }
  PdfDocBackend* backend = m_controller->open(this, this, path, nullptr, 0, password, initialPage,
                                              kCacheWindow, nullptr, m_background);
  if (backend == nullptr || backend->openFailed() || !backend->isOpen() ||
      m_controller->layout() == nullptr) {
    close();
    return false;
  }
  if (backend->getPageCount() < 1) {
    close();
    PdfSetError(-1);
    return false;
  }
  // Set only once every check has passed. The pointer is not owned: close() deletes the controller
  // and just forgets the backend.
  m_backend = backend;
  m_zoom = 0;
  m_scrollX = m_scrollY = 0;
  // The mode has to be in place before gotoPage, which takes a different path for laid-out modes.
  applyViewMode();
  gotoPage(initialPage);
  return true;
}

void PdfPageView::applyViewMode() {
  PdfViewDocument* doc = m_controller != nullptr ? m_controller->getDocument() : nullptr;
  if (doc == nullptr) return;
  // Direction and page layout are handed over in two calls; the second passes the low 16 bits,
  // which hold the layout.
  doc->setViewMode((m_viewFlags & kPdfViewHorizontal) != 0 ? kPdfViewHorizontal : kPdfViewVertical,
                   false);
  doc->setViewMode(m_viewFlags & 0xFFFFu, false);
}

void PdfPageView::layoutPageSize(int32_t page, int32_t dpiX, int32_t dpiY, int32_t* width,
                                 int32_t* height) const {
  *width = *height = 0;
  if (m_backend != nullptr) m_backend->getPageSizeAt(page, dpiX, dpiY, width, height);
}

void PdfPageView::setViewMode(uint32_t flags) {
  const uint32_t low = flags & 0xFFFFu;
  // Unknown bits, or a layout other than the four below, leave the current mode as it was.
  if ((flags & ~(0xFFFFu | kPdfViewHorizontal)) != 0) return;
  if (low != kPdfLayoutContinuous && low != kPdfLayoutSinglePage && low != kPdfLayoutFacing &&
      low != kPdfLayoutCover) {
    return;
  }
  // Kept even while nothing is open; the next open() applies it.
  m_viewFlags = flags;
  applyViewMode();
  gotoPage(m_currentPage);
}

// Runs from the destructor, at the start of open() and on its failures, so pointers are set to
// null to let it run again. Zoom and scroll are not touched here; open() resets them.
void PdfPageView::close() {
  if (m_allAnnots != nullptr) {
    PdfValueArray::clear(m_allAnnots);
    PdfMem::free(m_allAnnots);
    m_allAnnots = nullptr;
  }
  delete m_controller;
  m_controller = nullptr;
  m_backend = nullptr;
  m_currentPage = 1;
  m_currentReady = 0;
  releaseScreen();
}

void PdfPageView::releaseScreen() {
  m_screen.reset();
  PdfMem::free(m_screenPixels);
  m_screenPixels = nullptr;
  // The cached picture goes with its pixels, so the next screenImage paints the page anew.
  m_pictureValid = 0;
  m_picture.reset();
  PdfMem::free(m_picturePixels);
  m_picturePixels = nullptr;
}

// Ready means that the page has a display list (which = 1); a bitmap is not asked for.
bool PdfPageView::isPageReady(int32_t page) const {
  return m_backend != nullptr && m_backend->pageTable() != nullptr &&
         m_backend->pageTable()->isReady(page, 1);
}

bool PdfPageView::gotoPage(int32_t page) {
  if (!isOpen()) return false;
  const int32_t count = m_backend->getPageCount();
  if (page < 1) page = 1;
  if (page > count) page = count;
  // A new page starts at its top left corner; going to the same page again keeps the scroll
  // position.
  if (page != m_currentPage) m_scrollX = m_scrollY = 0;
  m_currentPage = page;
  if (isLaidOut()) {
    m_controller->gotoPage(page, nullptr, true);
    // The controller may settle on another page than the one asked for, so its answer is what the
    // requests below are built on.
    m_currentPage = page = m_controller->getCurrentPage();
  }
  m_currentReady = isPageReady(page) ? 1 : 0;
  m_backend->resetRequests(page, kPageDpi, kPageDpi, 96, 96, 0, 0, 0, 1, 0);
  // The neighbours follow, nearest first, so paging on finds them ready.
  for (int32_t d = 1; d <= (m_backend->cacheWindow() - 1) / 2; ++d) {
    // With a cache window of 5, d takes the values 1 and 2: on page 4 of 5 the requests are for 5,
    // 3 and 2, and page 6 is skipped.
    if (page + d <= count)
      m_backend->requestMainRender(1, page + d, kPageDpi, kPageDpi, 96, 96, 0, 0, 0, 1, 0);
    if (page - d >= 1)
      m_backend->requestMainRender(1, page - d, kPageDpi, kPageDpi, 96, 96, 0, 0, 0, 1, 0);
  }
  // Each request moved the backend's current page along; it is the view's.
  m_backend->setCurrentPage(page);
  return true;
}

// Runs at most one piece of work per call. True means that the screen is worth drawing again: an
// animation took the tick, or the current page became ready in this very call. False does not mean
// that the queue is empty.
bool PdfPageView::step() {
  PdfViewerLock lock;
  if (!isOpen() || m_busy != 0) return false;
  BusyScope busy(this);
  // A running animation takes the tick; page work waits for it.
  if (m_controller != nullptr && m_controller->animator().isRunning()) {
    KIB_TRY(KrGetContext()) { m_controller->animator().step(); }
    KIB_CATCH(failure) {
      (void)failure;
      // An animation that raises is ended, otherwise it would take every later tick and hold up
      // the page work.
      m_controller->animator().stop();
    }
    return true;
  }
  if (m_backend->queuedRequests() == 0) {
    // Nothing left: the host's timer may rest until the next paint.
    if (m_controller != nullptr) m_controller->paintedOnce = 0;
    return false;
  }
  const PdfQueuedRequest* next = m_backend->queuedRequest(0);
  // Copied before the run, because the handler below still needs the request after the queue has
  // moved on.
  const PdfQueuedRequest request = *next;
  const bool wasReady = isPageReady(m_currentPage);
  KrEngineContext* ctx = KrGetContext();
  KIB_TRY(ctx) { m_backend->runNextRequest(); }
  KIB_CATCH(failure) {
    (void)failure;
    // The step undid its own state; the view goes on. A page that keeps
    // failing is given an empty list so that the view does not wait for it.
    if (request.kind == 1 && m_backend->pageTable() != nullptr) {
      PdfPageTable* table = m_backend->pageTable();
      // A page that failed on its first render may have no record yet, so one is made to hold the
      // count.
      if (PdfPageRecord* r = table->getRecord(request.page, true)) {
        // The first and second failures queue the same request again; the third stores the empty
        // list.
        if (++r->failures >= kMaxRenderFailures) {
          int32_t w = 0, h = 0;
          pageUnits(request.page, &w, &h);
          // Charged at 0 bytes. Storing it sets hasDisplayList, so isPageReady turns true and the
          // page shows as blank paper.
          table->setDisplayList(request.page, new PdfDisplayList(w, h), 0, w, h);
        } else {
          m_backend->requestMainRender(request.mode, request.page, kPageDpi, kPageDpi, 96, 96, 0, 0,
                                       request.b0, request.b1, request.b2);
          // Queuing moved the backend's current page to the failed one, so it is set back to the
          // page on view.
          m_backend->setCurrentPage(m_currentPage);
        }
      }
    }
  }
  const bool ready = isPageReady(m_currentPage);
  if (ready) m_currentReady = 1;
  // Reports the change and not the state: a step that renders a neighbour while the current page
  // was ready already returns false.
  return ready && !wasReady;
}

void PdfPageView::reportLink(const char* uri, const int32_t rect[4]) {
  if (uri == nullptr || uri[0] == 0 || m_hostCallback == nullptr) return;
  // The notice is a local, so the host has to take what it needs before the call returns.
  KrPdfLinkNotice notice;
  notice.count = 1;
  notice.text = uri;
  notice.length = int32_t(std::strlen(uri));
  for (int k = 0; k < 4; ++k) notice.rect[k] = rect[k];
  // The host's code for the engine's link notice (20) is 21.
  {
    PdfViewerHostCall host;
    KrSendHostMessage(m_hostCallback, KrHostMessage{21, 53, 0, &notice}, 53, &notice);
  }
}

void PdfPageView::notify(int32_t code, int32_t argument) {
  // Lets the view learn of a finished render without waiting for step() to look; news of other
  // pages is ignored.
  if (code == kPdfNotifyRenderFinished && argument == m_currentPage) m_currentReady = 1;
}

void PdfPageView::pageUnits(int32_t page, int32_t* width, int32_t* height) const {
  *width = *height = 0;
  // The size the list was recorded at comes first, so that the paper and what is drawn on it
  // agree. Without a usable list the backend's 300-dpi size stands in, and without a backend both
  // stay 0.
  if (const PdfDisplayList* list =
          m_backend != nullptr ? m_backend->getDisplayList(page) : nullptr) {
    *width = list->width();
    *height = list->height();
  }
  if (*width <= 0 || *height <= 0) {
    if (m_backend != nullptr) m_backend->getPageSizeAt(page, kPageDpi, kPageDpi, width, height);
  }
}

// Screen pixels per page unit. A page of 2550 x 3300 on a 1080 x 1920 screen fits at min(0.4235,
// 0.5818) = 0.4235; a zoom of 10000 (100 %) gives 72 / 300 = 0.24.
double PdfPageView::scale() const {
  int32_t w = 0, h = 0;
  pageUnits(m_currentPage, &w, &h);
  // An unknown size must not reach the divisions below.
  if (w <= 0 || h <= 0) return 1.0;
  const double fit = std::fmin(double(m_screenWidth) / w, double(m_screenHeight) / h);
  if (m_zoom <= 0) return fit;
  // Zoom: hundredths of a percent of the 72-dpi size.
  return m_zoom / 10000.0 * 72.0 / kPageDpi;
}

int32_t PdfPageView::fitZoom() const { return fitZoom(0); }

// Turns a fitting scale back into zoom units, the reverse of scale(): 1080 / 2550 * 300 / 72 *
// 10000 is 17647. Axis 1 fits the width, 2 the height, any other value the whole page; an unknown
// size counts as 100 %.
int32_t PdfPageView::fitZoom(int32_t axis) const {
  int32_t w = 0, h = 0;
  pageUnits(m_currentPage, &w, &h);
  if (w <= 0 || h <= 0) return 10000;
  const double across = double(m_screenWidth) / w, down = double(m_screenHeight) / h;
  const double fit = axis == 1 ? across : axis == 2 ? down : std::fmin(across, down);
  return static_cast<int32_t>(fit * kPageDpi / 72.0 * 10000.0);
}

int32_t PdfPageView::zoom() const { return m_zoom > 0 ? m_zoom : fitZoom(); }

bool PdfPageView::setReflow(bool on, int32_t percent) {
  if (!isOpen() || m_controller == nullptr || layout() == nullptr) return false;
  if (on) {
    // Zero or less asks for the default of 100 percent. The controller takes hundredths, so 150 is
    // passed on as 15000.
    if (percent <= 0) percent = 100;
    percent = std::min(std::max(percent, kPdfReflowZoomMin), kPdfReflowZoomMax);
    m_controller->setViewSize(m_screenWidth, m_screenHeight);
    m_controller->setZoom(1, float(percent * 100), nullptr, 0);
  } else if (isReflow()) {
    m_controller->leaveReflow();
  }
  // Both directions change who draws the screen, so the single-page images are freed; screenImage
  // makes them again if it needs them.
  releaseScreen();
  m_controller->redraw();
  m_currentPage = m_controller->getCurrentPage();
  return true;
}

void PdfPageView::setZoom(int32_t hundredths) {
  // 15000 becomes 150 percent and fractions of a percent are lost; anything below 100 ends as 0 or
  // less, which setReflow takes as 100 percent.
  if (isReflow()) {
    // Hundredths of a percent of the reflow zoom.
    setReflow(true, hundredths / 100);
    return;
  }
  // From 10 % to 1,600 % of the 72-dpi size.
  if (hundredths < 0) hundredths = 0;
  // Zero is let through on purpose: it means fit to the screen, and negative values have just been
  // turned into it.
  if (hundredths > 0 && hundredths < 1000) hundredths = 1000;
  if (hundredths > 160000) hundredths = 160000;
  m_zoom = hundredths;
  // Has to follow the new m_zoom, since the scroll limits come from scale().
  clampScroll();
  if (isLaidOut()) {
    // Hundredths of a percent of the 72-dpi size: the layout's zoom is its dpi.
    const float zoom = hundredths > 0 ? float(hundredths / 10000.0 * 72.0) : kPdfZoomFitWidth;
    // 10000 is passed on as 72 and 20000 as 144; the fit setting becomes fit to width in laid-out
    // modes.
    m_controller->setZoom(0, zoom, nullptr, 0);
  }
}

// Any of the pointers may be null. The position is the view's own, so it does not follow the
// scrolling of laid-out modes.
void PdfPageView::getScroll(int32_t* x, int32_t* y, int32_t* contentWidth,
                            int32_t* contentHeight) const {
  int32_t w = 0, h = 0;
  pageUnits(m_currentPage, &w, &h);
  const double s = scale();
  if (x != nullptr) *x = m_scrollX;
  if (y != nullptr) *y = m_scrollY;
  if (contentWidth != nullptr) *contentWidth = static_cast<int32_t>(w * s);
  if (contentHeight != nullptr) *contentHeight = static_cast<int32_t>(h * s);
}

void PdfPageView::clampScroll() {
  int32_t cw = 0, ch = 0;
  getScroll(nullptr, nullptr, &cw, &ch);
  // Content 2448 wide on a 1080 screen scrolls from 0 to 1368. Content that fits gets a limit of
  // 0, as screenImage centres it.
  const int32_t maxX = cw > m_screenWidth ? cw - m_screenWidth : 0;
  const int32_t maxY = ch > m_screenHeight ? ch - m_screenHeight : 0;
  m_scrollX = m_scrollX < 0 ? 0 : m_scrollX > maxX ? maxX : m_scrollX;
  m_scrollY = m_scrollY < 0 ? 0 : m_scrollY > maxY ? maxY : m_scrollY;
}

void PdfPageView::scrollBy(int32_t dx, int32_t dy) {
  if (isLaidOut()) {
    PdfPageLayout* l = layout();
    // Laid-out modes scroll from the layout's position, leaving m_scrollX and m_scrollY unused.
    m_controller->scrollTo(l->scrollX() + dx, l->scrollY() + dy);
    m_controller->followScrollPage();
    const int32_t page = m_controller->getCurrentPage();
    // Scrolling can carry another page into view, so the view and the backend are brought to the
    // controller's page.
    if (page != m_currentPage) {
      m_currentPage = page;
      m_backend->setCurrentPage(page);
    }
    return;
  }
  m_scrollX += dx;
  m_scrollY += dy;
  clampScroll();
}

bool PdfPageView::fling(int32_t vx, int32_t vy) {
  if (m_controller == nullptr || !isOpen()) return false;
  if (isLaidOut()) {
    m_controller->fling(vx, vy);
    return true;
  }
  // The single-page screen: a fast fling along the page's longer way at
  // the end it points to turns the page.
  const bool vertical = std::abs(vy) >= std::abs(vx);
  const int32_t v = vertical ? vy : vx;
  // A slow fling counts as handled but turns no page.
  if (std::abs(v) < 500) return true;
  int32_t x = 0, y = 0, w = 0, h = 0;
  getScroll(&x, &y, &w, &h);
  const int32_t pos = vertical ? y : x, extent = vertical ? h : w;
  const int32_t screen = vertical ? m_screenHeight : m_screenWidth;
  // With a screen 1920 high and content 3168 high, a scroll of 1248 reaches the end (1248 + 1920 =
  // 3168), so an upward fling goes on to the next page. A page that fits is at both ends at once
  // and turns either way.
  if (v < 0 && pos + screen >= extent && m_currentPage < pageCount()) gotoPage(m_currentPage + 1);
  if (v > 0 && pos <= 0 && m_currentPage > 1) gotoPage(m_currentPage - 1);
  return true;
}

bool PdfPageView::flipPage(bool forward) {
  if (m_controller == nullptr || !isOpen()) return false;
  if (isLaidOut()) {
    if (!m_controller->flipPage(forward, false, false)) return false;
    m_currentPage = m_controller->getCurrentPage();
    m_backend->setCurrentPage(m_currentPage);
    return true;
  }
  const int32_t target = m_currentPage + (forward ? 1 : -1);
  // Refused here because gotoPage would clamp the number and report success without moving.
  if (target < 1 || target > pageCount()) return false;
  return gotoPage(target);
}

void PdfPageView::setScreenSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  m_screenWidth = width;
  m_screenHeight = height;
  // The images are made for one exact size, so the old ones are of no further use.
  releaseScreen();
  // The controller draws only the laid-out modes; otherwise it just takes
  // the size (its layout follows on its next paint).
  if (isLaidOut()) {
    m_controller->resize(width, height);
  } else if (m_controller != nullptr) {
    m_controller->setViewSize(width, height);
  }
  // A larger screen shrinks the scroll range, so the old position may now lie outside it.
  clampScroll();
}

// The pixels stay the view's property (the controller's in laid-out modes) and last until the
// image is released or remade. Sizes are zeroed first, so a null return in single-page mode comes
// with 0 x 0.
void* PdfPageView::screenImage(int32_t* width, int32_t* height) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  if (!isOpen()) return nullptr;
  if (isLaidOut()) {
    m_controller->redraw();
    return m_controller->getViewBitmap(width, height);
  }
  // Two images are kept: m_picture caches the page without annotations, m_screen is that picture
  // with the annotations on top. Annotations can thus change without the page being painted again.
  if (!HoldScreenPixels(&m_screen, &m_screenPixels, m_screenWidth, m_screenHeight) ||
      !HoldScreenPixels(&m_picture, &m_picturePixels, m_screenWidth, m_screenHeight)) {
    releaseScreen();
    return nullptr;
  }
  int32_t pw = 0, ph = 0;
  pageUnits(m_currentPage, &pw, &ph);
  const double s = scale();
  const double zw = pw * s, zh = ph * s;
  // A page narrower (shorter) than the screen is centred; a larger one scrolls.
  // The page's corner sits on a whole pixel, so its edges stay sharp.
  const double left = zw < m_screenWidth ? std::floor((m_screenWidth - zw) / 2) : -m_scrollX;
  // A page 1397.6 pixels high on a 1920 screen starts at floor(261.2) = 261. The scroll position
  // is a whole number already.
  const double top = zh < m_screenHeight ? std::floor((m_screenHeight - zh) / 2) : -m_scrollY;
  PictureKey key;
  key.backend = m_backend;
  key.page = m_currentPage;
  key.width = m_screenWidth, key.height = m_screenHeight;
  key.pageWidth = pw, key.pageHeight = ph;
  key.scale = s, key.left = left, key.top = top;
  key.background = m_background;
  key.list = m_backend->getDisplayList(m_currentPage);
  const PdfPageTable* table = m_backend->pageTable();
  // Needed beside the list pointer, which could match by chance when a new list takes the address
  // of a deleted one.
  key.listStamp = table != nullptr ? table->displayListStamp(m_currentPage) : 0;
  if (m_pictureValid == 0 || !(m_pictureKey == key)) {
    // Invalid until painted whole: a paint that a raise ends is done again.
    m_pictureValid = 0;
    m_picture.eraseColor(m_background);
    // Without a display list the picture is blank paper and the flag is 0, so annotations wait
    // too. The list's arrival changes the key and causes a fresh paint.
    m_pictureHasList = paintPaper(&m_picture, m_currentPage, s, left, top) ? 1 : 0;
    ++m_picturePaints;
    m_pictureKey = key;
    m_pictureValid = 1;
  }
  // One block copy is enough, since HoldScreenPixels gave both images the same size, format and
  // row length.
  std::memcpy(m_screen.pixels(), m_picture.pixels(),
              size_t(m_screen.rowBytes()) * size_t(m_screen.height()));
  if (m_pictureHasList != 0) paintAnnotations(&m_screen, m_currentPage, s, left, top);
  if (width != nullptr) *width = m_screen.width();
  if (height != nullptr) *height = m_screen.height();
  return m_screen.pixels();
}

// The uncached way to paint a page, for targets other than the screen.
void PdfPageView::paintPage(SkiaBitmap* target, int32_t page, double s, double left, double top) {
  if (paintPaper(target, page, s, left, top)) paintAnnotations(target, page, s, left, top);
}

bool PdfPageView::paintPaper(SkiaBitmap* target, int32_t page, double s, double left, double top) {
  int32_t pw = 0, ph = 0;
  pageUnits(page, &pw, &ph);
  const double zw = pw * s, zh = ph * s;
  SkiaCanvas canvas(target);
  const SkiaRect paper = SkiaRect::make(float(left), float(top), float(left + zw), float(top + zh));
  SkiaPaint white;
  white.setColor(0xFFFFFFFFu);
  // The paper is drawn before the list is looked up, so a page still waiting for its render shows
  // as a white sheet.
  canvas.drawRect(paper, white);
  const PdfDisplayList* list = m_backend->getDisplayList(page);
  if (list == nullptr) return false;
  canvas.save();
  canvas.clipRect(paper);
  PdfRenderContext rc;
  rc.canvas = &canvas;
  rc.bitmap = target;
  // The origin is passed negated: a page scrolled by 100 has left = -100 and gives 100, one
  // centred at 140 gives -140. screenImage and drawPageInto both pass whole numbers, so the
  // rounding moves nothing.
  rc.setup(s * 65536.0, 65536.0, static_cast<int32_t>(std::lround(-left)),
           static_cast<int32_t>(std::lround(-top)),
           SkiaIRect::make(0, 0, target->width(), target->height()), 0xFFFFFFFFu, 0xFF000000u,
           nullptr);
  list->draw(rc);
  canvas.restore();
  return true;
}

void PdfPageView::paintAnnotations(SkiaBitmap* target, int32_t page, double s, double left,
                                   double top) {
  // The annotations the viewer draws itself lie over the page.
  if (m_controller == nullptr) return;
  int32_t pw = 0, ph = 0;
  pageUnits(page, &pw, &ph);
  SkiaCanvas canvas(target);
  canvas.save();
  // Keeps annotations that reach past the page's edge off the background around it.
  canvas.clipRect(SkiaRect::make(float(left), float(top), float(left + pw * s), float(top + ph * s)));
  // The matrix scales page units by s and shifts them to the page's corner, and the last argument
  // is the resulting resolution: s = 0.24 gives 72 dpi.
  m_controller->drawPageAnnotations(&canvas, target, page, SkiaMatrix::make(s, 0, 0, s, left, top),
                                    SkiaIRect::make(0, 0, target->width(), target->height()),
                                    s * kPageDpi);
  canvas.restore();
}

bool PdfPageView::drawPageInto(int32_t page, SkiaBitmap* target) {
  if (!isOpen() || target == nullptr || target->isEmpty()) return false;
  if (page < 1 || page > pageCount()) return false;
  if (!isPageReady(page)) {
    // Rendering here is immediate, not queued, and moves the backend's current page, so that page
    // is remembered and put back.
    const int32_t current = m_backend->currentPage();
    m_backend->renderPage(page, kPageDpi, kPageDpi, 0, false);
    m_backend->setCurrentPage(current);
  }
  int32_t pw = 0, ph = 0;
  pageUnits(page, &pw, &ph);
  if (pw <= 0 || ph <= 0) return false;
  // Fits the whole page into the target, whatever the view's zoom and scroll are. If the page
  // still has no list, blank paper is painted and the result is true all the same.
  const double s = std::fmin(double(target->width()) / pw, double(target->height()) / ph);
  target->eraseColor(m_background);
  paintPage(target, page, s, std::floor((target->width() - pw * s) / 2),
            std::floor((target->height() - ph * s) / 2));
  return true;
}


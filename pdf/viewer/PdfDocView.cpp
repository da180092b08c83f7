#include "pdf/viewer/PdfDocView.h"
#include "pdf/render/PdfRenderPage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/context/KibTry.h"
#include "common/services/KrUnits.h"
#include "common/context/KrEngineContext.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/render/PdfBitmap.h"
#include "pdf/render/PdfDisplayList.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/viewer/PdfAnnotEditor.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfPageTable.h"
#include "pdf/viewer/PdfPageTool.h"
#include "pdf/viewer/PdfTextReflow.h"
#include "pdf/viewer/PdfViewerLock.h"
#include "skia/SkiaCanvas.h"
#include "skia/SkiaPaint.h"
#include "viewer/screen/commands/KrCommandPosters.h"

using krskia::SkiaBitmap;
using krskia::SkiaCanvas;
using krskia::SkiaConfig;
using krskia::SkiaIRect;
using krskia::SkiaMatrix;
using krskia::SkiaPaint;
using krskia::SkiaRect;

namespace {

constexpr int32_t kPageDpi = 300;
constexpr int32_t kCacheBudget = 16000000;
// The view bitmap is at most this large (64 bits: hosts give any size).
constexpr uint64_t kMaxViewBytes = 64u << 20;
constexpr int32_t kMaxHistory = 256;
// How far from the view's corner a destination rectangle is shown.
constexpr int32_t kDestinationInset = 96;

int32_t RoundHalfAway(double v) { return static_cast<int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

}  // namespace

// ---- link index -------------------------------------------------------------------------

void PdfLinkIndex::clear() {
  for (int32_t i = 0; i < m_itemCount; ++i) PdfMem::free(m_items[i].uri);
  PdfMem::free(m_items);
  PdfMem::free(m_triples);
  m_items = nullptr;
  m_triples = nullptr;
  m_itemCount = m_itemCapacity = m_pageCount = m_pageCapacity = 0;
}

bool PdfLinkIndex::addPage(int32_t page, const PdfLinkItem* items, int32_t count) {
  if (count < 0 || (count > 0 && items == nullptr)) return false;
  // The addresses are the index's from here on, kept or freed.
  struct Adopt {
    const PdfLinkItem* items;
    int32_t count;
    bool kept = false;
    ~Adopt() {
      for (int32_t i = 0; !kept && i < count; ++i) PdfMem::free(items[i].uri);
    }
  } adopt{items, count};
  if (int64_t(m_itemCount) + count > m_itemCapacity) {
    const int64_t want = int64_t(m_itemCount) + count + 16;
    void* grown = PdfMem::reallocArray(m_items, want, sizeof(PdfLinkItem));
    if (grown == nullptr) {
      PdfSetError(-1);
      return false;
    }
    m_items = static_cast<PdfLinkItem*>(grown);
    m_itemCapacity = static_cast<int32_t>(want);
  }
  if (m_pageCount == m_pageCapacity) {
    void* grown = PdfMem::reallocArray(m_triples, (int64_t(m_pageCapacity) + 16) * 3, sizeof(int32_t));
    if (grown == nullptr) {
      PdfSetError(-1);
      return false;
    }
    m_triples = static_cast<int32_t*>(grown);
    m_pageCapacity += 16;
  }
  if (count > 0) std::memcpy(m_items + m_itemCount, items, size_t(count) * sizeof(PdfLinkItem));
  adopt.kept = true;
  int32_t* t = m_triples + 3 * m_pageCount++;
  t[0] = page, t[1] = m_itemCount, t[2] = m_itemCount + count;
  m_itemCount += count;
  return true;
}

const PdfLinkItem* PdfLinkIndex::getItem(int32_t i) {
  if (m_itemCount == 0) {
    m_empty = {{0, 0, 0, 0}, 0, 0, -1, nullptr};
    return &m_empty;
  }
  if (i < 0) i = 0;
  return &m_items[i < m_itemCount ? i : m_itemCount - 1];
}

bool PdfLinkIndex::findPage(int32_t page, int32_t* first, int32_t* end) const {
  if (first != nullptr) *first = -1;
  if (end != nullptr) *end = -1;
  for (int32_t i = 0; i < m_pageCount; ++i) {
    if (m_triples[3 * i] == page) {
      if (first != nullptr) *first = m_triples[3 * i + 1];
      if (end != nullptr) *end = m_triples[3 * i + 2];
      return true;
    }
  }
  return false;
}

bool pdfRectContains(const float r[4], float x, float y) {
  if (r[0] >= r[2] || r[1] >= r[3]) return false;
  return r[0] <= x && x < r[2] && r[1] <= y && y < r[3];
}

// ---- document record and event sink ----------------------------------------------------

int32_t PdfDocEventSink::query(int32_t kind) {
  (void)kind;
  return m_doc != nullptr ? m_doc->abort : 0;
}

void PdfDocEventSink::notify(int32_t code, int32_t argument) {
  if (m_view != nullptr) m_view->onEvent(code, argument);
}

PdfViewDocument::PdfViewDocument(uint32_t mode, const uint8_t opts[4]) : viewMode(mode) {
  for (int32_t i = 0; i < 4; ++i) options[i] = opts != nullptr ? opts[i] : 0;
}

PdfViewDocument::~PdfViewDocument() {
  delete layout;
  layout = nullptr;
  if (sink != nullptr) sink->detach();
  if (backend != nullptr) backend->setEventSink(nullptr);
  delete backend;
  backend = nullptr;
  delete sink;
  sink = nullptr;
  PdfMem::free(path);
}

bool PdfViewDocument::isPageTextReady(int32_t page) const {
  return backend != nullptr && backend->pageTable() != nullptr &&
         backend->pageTable()->isReady(page, 2);
}

void PdfViewDocument::setViewMode(uint32_t mode, bool special) {
  const uint32_t directions = kPdfViewHorizontal | kPdfViewVertical;
  // Leaving page-flip mode drops the ink drawn in it (what was committed
  // stays with the annotations).
  if ((viewMode & kPdfViewPageFlip) == kPdfViewPageFlip && mode != 32 && mode != kPdfViewHorizontal &&
      mode != kPdfViewVertical && backend != nullptr) {
    if (PdfAnnotStore* ink = backend->flipInkStore()) {
      for (int32_t page = 1; page <= backend->getPageCount(); ++page) {
        const PdfValueArray* list = ink->pageList(page);
        while (list != nullptr && list->count > 0) {
          if (!ink->removeEntry(static_cast<PdfAnnotEntry* const*>(list->data)[0])) break;
        }
      }
      ink->clearModified();
    }
  }
  if (mode == kPdfViewHorizontal || mode == kPdfViewVertical) {
    viewMode = mode | (viewMode & ~directions);
  } else {
    uint32_t low = 0;
    switch (mode) {
      case 1:
      case 2:
      case 4:
      case 8:
        low = mode;
        break;
      case 32:
        low = kPdfViewPageFlip;
        break;
      case 0x80000:
        low = kPdfViewSingleDocument;
        break;
      default:
        low = 0;
        break;
    }
    viewMode = low | ((viewMode & kPdfViewVertical) != 0 ? kPdfViewVertical : kPdfViewHorizontal) |
               (special ? kPdfViewSpecial : 0u);
  }
  if (layout != nullptr) layout->setViewMode(viewMode);
}

// ---- controller: life cycle -------------------------------------------------------------

PdfDocView::PdfDocView(int32_t viewWidth, int32_t viewHeight)
    : m_viewWidth(viewWidth > 0 ? viewWidth : 1), m_viewHeight(viewHeight > 0 ? viewHeight : 1) {
  m_links = new PdfLinkIndex();
  if (m_links == nullptr) PdfSetError(-1);
  m_editor = new PdfAnnotEditor(this);
  if (m_editor == nullptr) PdfSetError(-1);
  m_pageObj = new PdfPageObj(this);
  if (m_pageObj == nullptr) PdfSetError(-1);
}

PdfDocView::~PdfDocView() {
  delete m_links;
  m_links = nullptr;
  closeDocument();
  delete m_editor;
  m_editor = nullptr;
  delete m_pageObj;
  m_pageObj = nullptr;
  PdfMem::free(m_history);
  PdfMem::free(m_visited);
  m_bitmap.reset();
  PdfMem::free(m_pixels);
  PdfMem::free(m_pagePixels);
  delete m_pageImage;
}

void PdfDocView::closeDocument() {
  if (m_pageObj != nullptr) m_pageObj->stop(false);
  selectionMode = 0;
  m_selPage = 0, m_selFirst = m_selEnd = 0;
  freeHits();
  m_currentHit = -1;
  m_searchLength = 0;
  m_searchText[0] = 0;
  m_searchActive = 0;
  PdfMem::free(m_visited);
  m_visited = nullptr;
  m_visitedSize = m_visitedCount = 0;
  m_painted.valid = 0;
  m_pagePixelsValid = 0;
  freeReflows();
  delete m_doc;
  m_doc = nullptr;
  if (m_links != nullptr) m_links->clear();
  m_hoveredLink = -1;
  m_selectedAnnot[0] = m_selectedAnnot[1] = -1;
}

void PdfDocView::newDocument(const char* path, int32_t cacheSize, uint32_t viewMode,
                             const uint8_t options[4]) {
  closeDocument();
  PdfViewDocument* doc = new PdfViewDocument(viewMode, options);
  if (doc == nullptr) {
    PdfSetError(-1);
    return;
  }
  if (path != nullptr && path[0] != 0) {
    const size_t n = std::strlen(path);
    doc->path = static_cast<char*>(PdfMem::alloc(int64_t(n) + 1));
    if (doc->path == nullptr) {
      PdfSetError(-1);
      delete doc;
      return;
    }
    std::memcpy(doc->path, path, n + 1);
  }
  doc->openPending = 1;
  doc->sink = new PdfDocEventSink(this, doc);
  if (doc->sink == nullptr) {
    PdfSetError(-1);
    delete doc;
    return;
  }
  doc->backend = new PdfDocBackend(0, kCacheBudget, cacheSize, 8000000, 500000, 1);
  if (doc->backend == nullptr || doc->backend->getDevice() == nullptr) {
    PdfSetError(-1);
    delete doc;
    return;
  }
  m_doc = doc;
  m_historyRecording = 0;
  m_historyCount = 0;
}

PdfDocBackend* PdfDocView::open(PdfDocHost* host, PdfBackendSink* listener, const char* path,
                                const void* buffer, int64_t length, const char* password,
                                int32_t initialPage, int32_t cacheSize, const int32_t* options,
                                uint32_t background) {
  m_host = host;
  m_listener = listener;
  const bool special = host != nullptr && host->isSpecialMode();
  const uint32_t flags = special ? 0x60001u : 0x20001u;
  const bool hasPath = path != nullptr && path[0] != 0;
  if (!hasPath && (buffer == nullptr || length <= 0)) return nullptr;
  const uint8_t opts[4] = {0, 0, 0, 0};
  newDocument(path, cacheSize, flags, opts);
  if (m_doc == nullptr) return nullptr;
  fillBackground(background);
  m_doc->currentPage = initialPage > 0 ? initialPage : 1;
  if (options != nullptr) {
    m_doc->restoreZoom = options[0] != 0 ? 1 : 0;
    // Hundredths of a percent to whole percents (64 bits: hosts give any word).
    m_doc->initialZoom = float(100 * int64_t(options[1]) / 10000);
  }
  // The document's event sink is given once the document is open: the
  // open itself is told below, with the layout made.
  PdfDocBackend* backend = m_doc->backend;
  const bool ok = hasPath ? backend->openFile(path, password, nullptr)
                         : backend->openBuffer(buffer, length, password, nullptr);
  if (!ok || backend->openFailed()) return backend;
  backend->setEventSink(m_doc->sink);
  if (backend->getPageCount() < 1) {
    PdfSetError(-1);
    return backend;
  }
  if (m_doc->currentPage > backend->getPageCount()) m_doc->currentPage = backend->getPageCount();
  m_doc->opened = 1;
  m_doc->openPending = 0;
  makeLayout(background);
  if (m_doc->layout != nullptr) {
    m_doc->sink->notify(kPdfNotifyOpened, 0);
    m_doc->restoreZoom = 0;
  }
  return backend;
}

void PdfDocView::makeLayout(uint32_t background) {
  (void)background;
  m_painted.valid = 0;
  m_pagePixelsValid = 0;
  if (m_doc == nullptr) return;
  delete m_doc->layout;
  m_doc->layout = new PdfPageLayout(this, m_viewWidth, m_viewHeight, getDisplayDpi(), 0,
                                    m_doc->viewMode, 0);
  if (m_doc->layout == nullptr) PdfSetError(-1);
  m_doc->layoutRotation = m_doc->rotation;
}

void PdfDocView::layoutPageSize(int32_t page, int32_t dpiX, int32_t dpiY, int32_t* width,
                                int32_t* height) const {
  *width = *height = 0;
  PdfDocBackend* b = backend();
  if (b == nullptr) return;
  b->getPageSizeAt(page, dpiX, dpiY, width, height);
  // A quarter turn of the document lays its pages out the other way round.
  if (m_doc != nullptr && (m_doc->rotation == 90 || m_doc->rotation == 270)) {
    const int32_t w = *width;
    *width = *height;
    *height = w;
  }
}

// ---- painting ---------------------------------------------------------------------------

void PdfDocView::setViewSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  m_painted.valid = 0;
  m_viewWidth = width;
  m_viewHeight = height;
  m_bitmap.reset();
  PdfMem::free(m_pixels);
  m_pixels = nullptr;
  PdfMem::free(m_pagePixels);
  m_pagePixels = nullptr;
  m_pagePixelBytes = 0;
  m_pagePixelsValid = 0;
}

void* PdfDocView::getViewBitmap(int32_t* width, int32_t* height) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  if (m_bitmap.isEmpty()) {
    const uint64_t bytes = uint64_t(m_viewWidth) * uint64_t(m_viewHeight) * 2;
    if (bytes > kMaxViewBytes) return nullptr;
    m_pixels = PdfMem::alloc(int64_t(bytes));
    if (m_pixels == nullptr || !m_bitmap.setExternalPixels(SkiaConfig::rgb565, m_viewWidth,
                                                           m_viewHeight, m_viewWidth * 2, m_pixels)) {
      PdfSetError(-1);
      m_bitmap.reset();
      PdfMem::free(m_pixels);
      m_pixels = nullptr;
      return nullptr;
    }
  }
  if (width != nullptr) *width = m_bitmap.width();
  if (height != nullptr) *height = m_bitmap.height();
  return m_bitmap.pixels();
}

void PdfDocView::fillBackground(uint32_t rgb) {
  if (getViewBitmap(nullptr, nullptr) == nullptr) return;
  m_bitmap.eraseColor(rgb | 0xFF000000u);
}

int32_t PdfDocView::getDisplayDpi() const {
  const int32_t setting = KrGetEngineSetting();
  return setting > 0 ? setting * 72 : 7200;
}

void PdfDocView::redraw() {
  PdfViewerLock lock;
  if (getViewBitmap(nullptr, nullptr) == nullptr) return;
  paintedOnce = 1;
  KrEngineContext* ctx = KrGetContext();
  KIB_TRY(ctx) {
    PdfCheckTimeBudget();
    SkiaCanvas canvas(&m_bitmap);
    drawPages(&canvas);
    flushHostNotification();
    clearHandleRecords();
  }
  KIB_CATCH(failure) {
    // The host still hears what the paint had to tell before the stop.
    flushHostNotification();
    failure.release();
  }
}

void PdfDocView::clearHandleRecords() {
  if (selectionHandle.kind() != 3) selectionHandle = PdfSelectionHandleRecord();
  annotHandle = PdfAnnotHandleRecord();
}

void PdfDocView::composeView() {
  PdfViewerLock lock;
  if (getViewBitmap(nullptr, nullptr) == nullptr) return;
  // The kept pages stand only while the view shows the same place of the
  // same layout; otherwise the pages are painted.
  const int64_t bytes = int64_t(m_bitmap.height()) * m_bitmap.rowBytes();
  const PdfPageLayout* l = layout();
  if (!m_pagePixelsValid || m_pagePixels == nullptr || m_pagePixelBytes != bytes || l == nullptr ||
      m_painted.layout != l || m_painted.resolution != l->resolution() ||
      m_painted.mode != m_doc->viewMode || m_painted.x != l->scrollX() ||
      m_painted.y != l->scrollY() || m_painted.width != m_bitmap.width() ||
      m_painted.height != m_bitmap.height()) {
    redraw();
    return;
  }
  std::memcpy(m_bitmap.pixels(), m_pagePixels, size_t(bytes));
  SkiaCanvas canvas(&m_bitmap);
  m_overlayDrawn = drawOverlays(&canvas) ? 1 : 0;
  flushHostNotification();
  clearHandleRecords();
}

void PdfDocView::flushHostNotification() {
  if (m_host == nullptr) return;
  PdfDocHost::PendingCall& call = m_host->pendingCall;
  if (call.command != nullptr) {
    const PdfDocHost::PendingCall posted = call;
    call = PdfDocHost::PendingCall();
    m_host->pendingEvent = posted.nextEvent;
    PostEngineCall5(posted.command, posted.a, posted.b);
    return;
  }
  if (m_host->pendingEvent == -1) return;
  const int32_t code = m_host->pendingEvent;
  m_host->pendingEvent = -1;
  m_host->notify(12, code & 0xFFFF);
}

void PdfDocView::retryOpen(const char* path, const char* password) {
  if (m_doc == nullptr || m_doc->backend == nullptr || m_doc->backend->openFailed()) return;
  if (path == nullptr || path[0] == 0) return;
  m_doc->openReported = 0;
  if (m_doc->sink != nullptr) m_doc->sink->notify(2, 0);
  m_doc->backend->openFile(path, password, m_doc->sink);
}

void PdfDocView::openPendingDocument() {
  if (m_doc == nullptr || m_doc->opened || !m_doc->openPending) return;
  m_doc->openPending = 0;
  if (m_doc->backend != nullptr && m_doc->backend->isOpen()) {
    if (m_doc->sink != nullptr) m_doc->sink->notify(kPdfNotifyOpened, 0);
  } else {
    retryOpen(m_doc->path, "");
  }
}

bool PdfDocView::hasHostItems(int32_t page) const {
  return m_listener != nullptr && m_listener->hostItemCount(page) > 0;
}

void* PdfDocView::getPageImage(int32_t* width, int32_t* height, int32_t page, int32_t flags) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  PdfDocBackend* b = backend();
  if (flags == 0 && b != nullptr && b->pageTable() != nullptr) {
    const PdfPageRecord* r = b->pageTable()->getRecord(page, false);
    const SkiaBitmap* cached = r != nullptr ? r->bitmap : nullptr;
    if (cached != nullptr && cached->width() > 0 && cached->height() > 0) {
      if (width != nullptr) *width = cached->width();
      if (height != nullptr) *height = cached->height();
      return cached->pixels();
    }
  }
  if (m_host == nullptr) return nullptr;
  PdfBitmap* image = m_host->renderPageImage(page, m_viewWidth, m_viewHeight, flags);
  if (image == nullptr) return nullptr;
  delete m_pageImage;
  m_pageImage = image;
  if (width != nullptr) *width = image->width();
  if (height != nullptr) *height = image->height();
  return image->bitmap().pixels();
}

void PdfDocView::drawPages(SkiaCanvas* canvas) {
  if (m_doc == nullptr || !m_doc->opened) {
    openPendingDocument();
    return;
  }
  if (m_doc->layout == nullptr) return;
  PdfPageLayout* l = m_doc->layout;
  if (l->viewWidth() != m_viewWidth || l->viewHeight() != m_viewHeight ||
      m_doc->layoutRotation != m_doc->rotation) {
    // The view changed size or turned: a new layout at the zoom the old one
    // showed. An active fit mode (its code, or a zoom that rounds to its fit
    // zoom) becomes the number the old layout had computed for it.
    const float zoom = m_doc->zoom;
    const float codes[3] = {kPdfZoomFitPage, kPdfZoomFitWidth, kPdfZoomFitHeight};
    const bool isCode = zoom == codes[0] || zoom == codes[1] || zoom == codes[2];
    float keep = zoom;
    for (int32_t i = 0; i < 3; ++i) {
      const double fitZoom = i == 0 ? l->fitPageZoom() : i == 1 ? l->fitWidthZoom() : l->fitHeightZoom();
      if (zoom == codes[i] || (!isCode && std::lround(zoom) == std::lround(fitZoom))) {
        if (l->viewWidth() >= 1 && l->viewHeight() >= 1) keep = float(fitZoom);
        break;
      }
    }
    const int32_t page = l->pageAt(l->scrollY());
    makeLayout(m_host != nullptr ? m_host->backgroundColor() : 0xFFD0D0D0u);
    if (m_doc->layout == nullptr) return;
    l = m_doc->layout;
    m_doc->currentPage = page;
    if (m_doc->isReflowActive()) {
      keep = m_doc->reflowZoom;
    } else if (m_host != nullptr && m_host->isSpecialMode() && applyHostZoomRule() > 0) {
      keep = applyHostZoomRule();
    } else {
      keep = std::fmax(keep, m_host != nullptr ? m_host->minimumZoom() : 0.0f);
    }
    setZoom(m_doc->reflowMode, keep, nullptr, 0);
    m_layoutFresh = 1;
  } else {
    m_layoutFresh = 0;
  }
  if (m_doc->isReflowActive()) {
    reflowVisiblePages();
  } else {
    keepPageInPlace(l);
  }
  // The layout's scroll origin is what is drawn.
  m_doc->scrollX = l->scrollX(), m_doc->scrollY = l->scrollY();
  const int32_t flow = (m_doc->viewMode & kPdfViewHorizontal) ? l->scrollX() : l->scrollY();
  m_firstVisible = l->firstVisiblePage(flow);
  m_lastVisible = l->lastVisiblePage(m_firstVisible, flow);
  if (canvas == nullptr) return;
  // Pixels already drawn are kept: a scroll moves them and only the
  // uncovered strips are drawn; a change of zoom, mode, size or colour, or
  // a page that was not recorded yet, draws everything.
  const uint32_t background =
      (m_host != nullptr ? m_host->backgroundColor() : 0xFFD0D0D0u) | 0xFF000000u;
  const int32_t w = m_bitmap.width(), h = m_bitmap.height();
  const int32_t dx = l->scrollX() - m_painted.x, dy = l->scrollY() - m_painted.y;
  int32_t docW = 0, docH = 0;
  l->documentSize(&docW, &docH);
  const bool reusable = m_painted.valid && m_painted.layout == l && m_painted.resolution == l->resolution() &&
                        m_painted.mode == m_doc->viewMode && m_painted.background == background &&
                        m_painted.width == w && m_painted.height == h && m_painted.docW == docW &&
                        m_painted.docH == docH && std::abs(dx) < w &&
                        std::abs(dy) < h && !m_overlayDrawn && !hasOverlay();
  // The layout's dirty list says what is left to draw: everything after a
  // change, the uncovered strips after a scroll, and whatever a previous
  // paint could not finish (a page not recorded yet), moved with the pixels.
  if (!reusable) {
    l->invalidate();
  } else if (dx != 0 || dy != 0) {
    shiftPixels(-dx, -dy);
    l->scrollContent(-dx, -dy);
  }
  m_lastPaintPartial = reusable ? 1 : 0;
  // A stop asked for ends this paint before its next page; what is left
  // stays dirty for the next one.
  for (int32_t i = 0; i < l->dirtyCount() && !l->isCancelled();) {
    const PdfLayoutRect d = l->dirtyAt(i);
    if (drawRegion(canvas, SkiaIRect::make(d.left, d.top, d.right, d.bottom), background)) {
      l->removeDirty(i);
    } else {
      ++i;
    }
  }
  l->setCancelled(false);
  l->setViewValid();
  m_painted.valid = 1;
  m_painted.layout = l;
  m_painted.resolution = l->resolution();
  m_painted.mode = m_doc->viewMode;
  m_painted.background = background;
  m_painted.width = w, m_painted.height = h;
  l->documentSize(&m_painted.docW, &m_painted.docH);
  m_painted.x = l->scrollX(), m_painted.y = l->scrollY();
  // The pages as drawn, for composeView to put back under new highlights.
  const int64_t bytes = int64_t(m_bitmap.height()) * m_bitmap.rowBytes();
  if (m_pagePixelBytes != bytes) {
    PdfMem::free(m_pagePixels);
    m_pagePixels = PdfMem::alloc(bytes);
    m_pagePixelBytes = m_pagePixels != nullptr ? bytes : 0;
  }
  m_pagePixelsValid = 0;
  if (m_pagePixels != nullptr && m_bitmap.pixels() != nullptr) {
    std::memcpy(m_pagePixels, m_bitmap.pixels(), size_t(bytes));
    m_pagePixelsValid = 1;
  }
  // Highlights lie over the pages; pixels with one are drawn afresh next time.
  m_overlayDrawn = drawOverlays(canvas) ? 1 : 0;
  requestVisiblePages();
}

void PdfDocView::keepPageInPlace(PdfPageLayout* l) {
  // The sizes of the pages around the one in view are read now, so that
  // they are exact when a scroll shows them; the page in view keeps its
  // place on the screen while the pages before it take their sizes.
  const bool horizontal = l->isHorizontal();
  const int32_t pos = horizontal ? l->scrollX() : l->scrollY();
  const int32_t page = l->pageAt(pos);
  const PdfLayoutRect before = l->pageRect(page, false);
  for (int32_t p = std::max(1, page - 2); p <= std::min(l->pageCount(), page + 2); ++p) l->pageBox(p, true);
  const PdfLayoutRect after = l->pageRect(page, false);
  const int32_t start0 = horizontal ? before.left : before.top, start1 = horizontal ? after.left : after.top;
  const int32_t len0 = horizontal ? before.right - before.left : before.bottom - before.top;
  const int32_t len1 = horizontal ? after.right - after.left : after.bottom - after.top;
  int64_t move = int64_t(start1) - start0;
  if (len0 != len1 && len0 < (horizontal ? l->viewWidth() : l->viewHeight())) move += (int64_t(len1) - len0) / 2;
  if (move == 0) return;
  const int64_t to = std::clamp<int64_t>(int64_t(pos) + move, INT32_MIN / 2, INT32_MAX / 2);
  if (horizontal) {
    l->setScrollOrigin(int32_t(to), l->scrollY());
  } else {
    l->setScrollOrigin(l->scrollX(), int32_t(to));
  }
  l->invalidate();
}

bool PdfDocView::hasOverlay() const {
  return m_selEnd > m_selFirst || m_region.kind != 0 || currentHit() != nullptr;
}

bool PdfDocView::drawOverlays(SkiaCanvas* canvas) {
  bool drawn = false;
  const int32_t w = m_bitmap.width(), h = m_bitmap.height();
  auto viewRects = [&](int32_t page, const agg::pod_bvector<float>& rects, auto&& each) {
    for (unsigned i = 0; i + 3 < rects.size(); i += 4) {
      int32_t r[4];
      pageRectToView(page, int32_t(std::floor(rects[i])), int32_t(std::floor(rects[i + 1])),
                     int32_t(std::ceil(rects[i + 2])), int32_t(std::ceil(rects[i + 3])), r);
      r[0] = std::max(r[0], 0), r[1] = std::max(r[1], 0);
      r[2] = std::min(r[2], w), r[3] = std::min(r[3], h);
      if (r[0] < r[2] && r[1] < r[3]) each(r);
    }
  };
  // The selection multiplies the page by its tint.
  const uint32_t tr = 0xA8, tg = 0xCD, tb = 0xF1;
  auto tint = [&](const int32_t* r) {
    for (int32_t y = r[1]; y < r[3]; ++y) {
      uint16_t* row = reinterpret_cast<uint16_t*>(m_bitmap.row(y));
      for (int32_t x = r[0]; x < r[2]; ++x) {
        const uint32_t v = row[x];
        uint32_t cr = (v >> 11) & 31, cg = (v >> 5) & 63, cb = v & 31;
        cr = (cr << 3) | (cr >> 2), cg = (cg << 2) | (cg >> 4), cb = (cb << 3) | (cb >> 2);
        row[x] = krskia::SkiaPack565(cr * tr / 255, cg * tg / 255, cb * tb / 255);
      }
    }
    drawn = true;
  };
  if (m_region.kind != 0 && m_regionPage > 0 && m_bitmap.config() == SkiaConfig::rgb565) {
    agg::pod_bvector<float> rects;
    float box[4] = {m_region.rect[0], m_region.rect[1], m_region.rect[2], m_region.rect[3]};
    // In reflow mode the block or picture is where the reflow put it.
    const PdfTextReflow* reflow = isReflowMode() ? reflowOf(m_regionPage, false) : nullptr;
    if (reflow == nullptr || reflow->regionRect(m_region.kind, m_region.index, box)) {
      rects.add(box[0]);
      rects.add(box[1]);
      rects.add(box[2] - box[0]);
      rects.add(box[3] - box[1]);
      viewRects(m_regionPage, rects, tint);
    }
  }
  if (m_selEnd > m_selFirst && m_bitmap.config() == SkiaConfig::rgb565) {
    if (const PdfTextPage* t = selectionText()) {
      agg::pod_bvector<float> rects;
      if (!isReflowMode() || !reflowLineRects(m_selPage, *t, m_selFirst, m_selEnd, &rects)) {
        t->lineRects(m_selFirst, m_selEnd, &rects);
      }
      viewRects(m_selPage, rects, tint);
      recordHandles(m_selPage, rects, false);
    }
  }
  if (const PdfTextHit* hit = currentHit()) {
    SkiaPaint paint;
    paint.setColor(m_highlightColor);
    // In reflow mode the hit's characters are where the reflow put them.
    agg::pod_bvector<float> reflowed;
    const bool moved = reflowHitRects(*hit, &reflowed);
    if (m_selEnd <= m_selFirst) recordHandles(hit->page, moved ? reflowed : hit->rects, true);
    viewRects(hit->page, moved ? reflowed : hit->rects, [&](const int32_t* r) {
      canvas->drawRect(SkiaRect::make(float(r[0]), float(r[1]), float(r[2]), float(r[3])), paint);
      drawn = true;
    });
  }
  return drawn;
}

void PdfDocView::recordHandles(int32_t page, const agg::pod_bvector<float>& rects, bool hit) {
  selectionHandle = PdfSelectionHandleRecord();
  int32_t first[4] = {0, 0, 0, 0}, last[4] = {0, 0, 0, 0};
  int32_t count = 0;
  for (unsigned i = 0; i + 3 < rects.size(); i += 4) {
    int32_t r[4];
    pageRectToView(page, int32_t(std::floor(rects[i])), int32_t(std::floor(rects[i + 1])),
                   int32_t(std::ceil(rects[i + 2])), int32_t(std::ceil(rects[i + 3])), r);
    if (count == 0) {
      std::memcpy(first, r, sizeof r);
    } else if (hit && r[1] < last[3] && r[3] > last[1]) {
      // A hit's pieces on one line are one rectangle.
      last[0] = std::min(last[0], r[0]), last[1] = std::min(last[1], r[1]);
      last[2] = std::max(last[2], r[2]), last[3] = std::max(last[3], r[3]);
      if (count == 1) std::memcpy(first, last, sizeof last);
      continue;
    }
    std::memcpy(last, r, sizeof r);
    ++count;
  }
  if (count == 0) return;
  int32_t* w = selectionHandle.words;
  w[0] = first[0], w[1] = first[1], w[2] = last[2], w[3] = last[3];
  w[7] = 3;
  w[31] = hit ? 1 : count;
  w[37] = 2;
  // A selection's handles hang below its first line and above its last;
  // a hit's sit at its corners.
  w[38] = first[0], w[39] = hit ? first[1] : first[3];
  w[42] = last[2], w[43] = hit ? last[3] : last[1];
  w[40] = w[44] = 3;
}

void PdfDocView::shiftPixels(int32_t sx, int32_t sy) {
  const int32_t w = m_bitmap.width(), h = m_bitmap.height();
  const int32_t len = w - std::abs(sx);
  if (len <= 0 || std::abs(sy) >= h) return;
  // Rows are copied in the order that reads every source row before it is
  // overwritten.
  const int32_t first = sy > 0 ? h - 1 : 0, last = sy > 0 ? -1 : h, step = sy > 0 ? -1 : 1;
  for (int32_t y = first; y != last; y += step) {
    const int32_t from = y - sy;
    if (from < 0 || from >= h) continue;
    uint8_t* dst = m_bitmap.row(y) + 2 * std::max(0, sx);
    const uint8_t* src = m_bitmap.row(from) + 2 * std::max(0, -sx);
    std::memmove(dst, src, size_t(len) * 2);
  }
}

bool PdfDocView::drawRegion(SkiaCanvas* canvas, const SkiaIRect& region, uint32_t background) {
  PdfPageLayout* l = m_doc->layout;
  SkiaBitmap* target = &m_bitmap;
  const SkiaRect area = SkiaRect::make(float(region.left), float(region.top), float(region.right),
                                       float(region.bottom));
  canvas->save();
  canvas->clipRect(area);
  SkiaPaint fill;
  fill.setColor(background);
  canvas->drawRect(area, fill);
  const double s = l->resolution() / kPageDpi;
  PdfDocBackend* b = m_doc->backend;
  bool complete = true;
  for (int32_t p = m_firstVisible; p <= m_lastVisible; ++p) {
    if (l->isCancelled()) {
      complete = false;
      break;
    }
    const PdfLayoutRect r = l->pageRect(p, true);
    const double left = r.left - l->scrollX(), top = r.top - l->scrollY();
    const double right = left + (r.right - r.left), bottom = top + (r.bottom - r.top);
    // The page's border lies on the pixels around its paper, its shadow two
    // more along the right and bottom edges; a neighbour drawn later covers
    // what reaches onto it.
    if (right + 3 <= region.left || bottom + 3 <= region.top || left - 1 >= region.right ||
        top - 1 >= region.bottom) {
      continue;
    }
    if (!m_doc->isReflowActive()) {
      PdfDrawPageFrame(canvas,
                       SkiaRect::make(float(left) - 0.5f, float(top) - 0.5f, float(right) + 0.5f,
                                      float(bottom) + 0.5f),
                       true);
    }
    if (right <= region.left || bottom <= region.top || left >= region.right || top >= region.bottom) {
      continue;
    }
    const SkiaRect paper = SkiaRect::make(float(left), float(top), float(right), float(bottom));
    SkiaPaint white;
    white.setColor(0xFFFFFFFFu);
    canvas->drawRect(paper, white);
    const PdfDisplayList* list = b->getDisplayList(p);
    if (m_doc->isReflowActive()) {
      // The page's text laid out anew; drawn once the page is recorded.
      const PdfTextReflow* reflow = list != nullptr ? reflowOf(p, true) : nullptr;
      if (reflow == nullptr) {
        complete = false;
        continue;
      }
      canvas->save();
      canvas->clipRect(paper);
      drawReflowPage(canvas, list, *reflow, region, left, top);
      canvas->restore();
      l->setPageState(p, PdfPageLayout::kPageDrawn);
      continue;
    }
    if (list == nullptr) {
      // A page image made earlier stands in until the page is recorded.
      const PdfPageRecord* rec = b->pageTable() != nullptr ? b->pageTable()->getRecord(p, false)
                                                          : nullptr;
      const SkiaBitmap* cached = rec != nullptr ? rec->bitmap : nullptr;
      if (cached != nullptr && !cached->isEmpty() && m_doc->rotation == 0) {
        canvas->save();
        canvas->clipRect(paper);
        const SkiaMatrix fit = SkiaMatrix::make((right - left) / cached->width(), 0, 0,
                                                (bottom - top) / cached->height(), left, top);
        canvas->drawBitmap(*cached, fit, 255);
        canvas->restore();
        l->setPageState(p, PdfPageLayout::kPageFromCache);
      }
      complete = false;
      continue;
    }
    canvas->save();
    canvas->clipRect(paper);
    if (m_doc->rotation != 0 && !m_doc->isReflowActive()) {
      drawTurnedPage(canvas, list, region, left, top, right, bottom, s);
    } else {
      PdfRenderContext rc;
      rc.canvas = canvas;
      rc.bitmap = target;
      rc.setup(s * 65536.0, 65536.0, static_cast<int32_t>(std::lround(-left)),
               static_cast<int32_t>(std::lround(-top)), region, 0xFFFFFFFFu, 0xFF000000u, nullptr);
      list->draw(rc);
    }
    drawAnnotations(canvas, p, region);
    canvas->restore();
    l->setPageState(p, PdfPageLayout::kPageDrawn);
  }
  canvas->restore();
  return complete;
}

// A page of a turned document: the part of it inside `region` is drawn
// upright into a bitmap of its own, which is then turned onto the view
// (quarter turns map pixels onto pixels). Items measure and composite in
// upright device pixels, so they never see the turn.
void PdfDocView::drawTurnedPage(SkiaCanvas* canvas, const PdfDisplayList* list,
                                const SkiaIRect& region, double left, double top, double right,
                                double bottom, double s) {
  const int32_t l = static_cast<int32_t>(std::lround(left));
  const int32_t t = static_cast<int32_t>(std::lround(top));
  const int32_t r = static_cast<int32_t>(std::lround(right));
  const int32_t b = static_cast<int32_t>(std::lround(bottom));
  // The visible part in view pixels.
  const int32_t x0 = std::max(l, region.left), y0 = std::max(t, region.top);
  const int32_t x1 = std::min(r, region.right), y1 = std::min(b, region.bottom);
  if (x1 <= x0 || y1 <= y0) return;
  // The same part in upright page pixels (u across, v down the page).
  int32_t u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  SkiaMatrix toView;
  switch (m_doc->rotation) {
    case 90:  // x = r - v, y = t + u
      u0 = y0 - t, u1 = y1 - t, v0 = r - x1, v1 = r - x0;
      toView = SkiaMatrix::make(0, 1, -1, 0, r - v0, t + u0);
      break;
    case 180:  // x = r - u, y = b - v
      u0 = r - x1, u1 = r - x0, v0 = b - y1, v1 = b - y0;
      toView = SkiaMatrix::make(-1, 0, 0, -1, r - u0, b - v0);
      break;
    default:  // 270: x = l + v, y = b - u
      u0 = b - y1, u1 = b - y0, v0 = x0 - l, v1 = x1 - l;
      toView = SkiaMatrix::make(0, -1, 1, 0, l + v0, b - u0);
      break;
  }
  PdfBitmap* upright = PdfBitmap::create(u1 - u0, v1 - v0, krskia::SkiaConfig::argb8888);
  if (upright == nullptr) return;  // the paper stays blank
  upright->erase(0xFFFFFFFFu);
  {
    SkiaCanvas off(&upright->bitmap());
    PdfRenderContext rc;
    rc.canvas = &off;
    rc.bitmap = &upright->bitmap();
    rc.setup(s * 65536.0, 65536.0, u0, v0, SkiaIRect::make(0, 0, u1 - u0, v1 - v0), 0xFFFFFFFFu,
             0xFF000000u, nullptr);
    KIB_TRY(KrGetContext()) { list->draw(rc); }
    KIB_CATCH(failure) {
      delete upright;
      failure.release();
    }
  }
  canvas->drawBitmap(upright->bitmap(), toView, 255);
  delete upright;
}

void PdfDocView::requestVisiblePages() {
  PdfDocBackend* b = backend();
  if (b == nullptr || b->pageTable() == nullptr || b->queuedRequests() > 0) return;
  for (int32_t p = m_firstVisible; p <= m_lastVisible; ++p) {
    if (b->pageTable()->isReady(p, 1)) continue;
    b->requestMainRender(1, p, kPageDpi, kPageDpi, 96, 96, 0, 0, 0, 1, 0);
    b->setCurrentPage(m_doc->currentPage);
    return;
  }
}

void PdfDocView::resize(int32_t width, int32_t height) {
  setViewSize(width, height);
  if (getViewBitmap(nullptr, nullptr) == nullptr) return;
  fillBackground(m_host != nullptr ? m_host->backgroundColor() : 0xFFD0D0D0u);
  drawPages(nullptr);
  redraw();
}

// ---- navigation and zoom ----------------------------------------------------------------

double PdfDocView::resolvedZoom(float zoom) {
  PdfPageLayout* l = layout();
  if (l == nullptr) return zoom;
  if (zoom == kPdfZoomFitPage) return l->fitPageZoom();
  if (zoom == kPdfZoomFitWidth) return l->fitWidthZoom();
  if (zoom == kPdfZoomFitHeight) return l->fitHeightZoom();
  return zoom;
}

float PdfDocView::applyHostZoomRule() {
  if (m_host == nullptr) return 0;
  const int32_t rule =
      m_viewWidth <= m_viewHeight ? m_host->portraitZoomRule() : m_host->landscapeZoomRule();
  PdfPageLayout* l = layout();
  switch (rule) {
    case 1:
      return l != nullptr ? float(l->fitPageZoom()) : 0;
    case 2:
      return l != nullptr ? float(l->fitWidthZoom()) : 0;
    case 3:
      return l != nullptr ? float(l->fitHeightZoom()) : 0;
    case 4:
      return l != nullptr ? float(l->fitPortraitZoom()) : 0;
    default:
      return float(rule);
  }
}

float PdfDocView::getZoom() {
  if (m_doc == nullptr) return 100;
  return float(resolvedZoom(m_doc->zoom));
}

bool PdfDocView::isSinglePageMode() const {
  return m_doc != nullptr && (m_doc->viewMode & kPdfViewSinglePage) != 0;
}

bool PdfDocView::isFacingMode() const {
  return m_doc != nullptr && (m_doc->viewMode & (kPdfViewFacing | kPdfViewCover)) != 0;
}

int32_t PdfDocView::getVisiblePage() {
  PdfPageLayout* l = layout();
  if (l == nullptr) return 1;
  return l->pageAt((m_doc->viewMode & kPdfViewHorizontal) ? l->scrollX() : l->scrollY());
}

void PdfDocView::setRotation(int32_t degrees) {
  if (m_doc == nullptr) return;
  degrees %= 360;
  if (degrees < 0) degrees += 360;
  if (degrees % 90 != 0 || degrees == m_doc->rotation) return;
  m_doc->rotation = degrees;
  if (m_doc->layout == nullptr) return;
  // The pages are laid out again in their turned sizes, at the same page
  // and zoom (or fit).
  const int32_t page = m_doc->currentPage;
  const float zoom = m_doc->zoom;
  makeLayout(m_host != nullptr ? m_host->backgroundColor() : 0xFFD0D0D0u);
  if (m_doc->layout == nullptr) return;
  setZoom(m_doc->reflowMode, m_doc->isReflowActive() ? m_doc->reflowZoom : zoom, nullptr, 0);
  gotoPage(page > 0 ? page : 1);
}

void PdfDocView::setZoom(uint32_t mode, float zoom, const int32_t* anchor, int32_t kind) {
  if (m_doc == nullptr || m_doc->layout == nullptr) return;
  PdfPageLayout* l = m_doc->layout;
  KrEngineContext* ctx = KrGetContext();
  KIB_TRY(ctx) {
    const bool wasReflow = m_doc->isReflowActive();
    m_doc->reflowMode = mode == 1 ? 1 : 0;
    bool changed = wasReflow != m_doc->isReflowActive();
    if (m_doc->isReflowActive()) {
      // A new reflow zoom reflows every page again (at the page in view).
      if (!wasReflow || zoom != m_doc->reflowZoom || !l->isReflow()) {
        freeReflows();
        l->setReflowMode(true);
        changed = true;
      }
    } else if (wasReflow || l->isReflow()) {
      freeReflows();
      l->setReflowMode(false);
    }
    if (!m_doc->isReflowActive()) {
      if (m_doc->restoreZoom) {
        const float min = m_host != nullptr ? m_host->minimumZoom() : 0.0f;
        m_doc->zoom = std::fmax(m_doc->initialZoom, min);
      } else {
        if (zoom != m_doc->zoom) changed = true;
        m_doc->zoom = zoom;
      }
    } else {
      m_doc->reflowZoom = zoom;
    }
    const int32_t page = m_doc->currentPage;
    const PdfLayoutRect before = l->pageRect(page, true);
    double rx = 0, ry = 0;
    if (anchor != nullptr && kind != 2 && before.right > before.left && before.bottom > before.top) {
      rx = double(anchor[0] + m_doc->scrollX - before.left) / (before.right - before.left);
      ry = double(anchor[1] + m_doc->scrollY - before.top) / (before.bottom - before.top);
    }
    double z = resolvedZoom(m_doc->zoom);
    if (z > kPdfZoomMax) z = kPdfZoomMax;
    if (z < 1) z = 1;
    l->setZoom(z, page);
    if (m_doc->isReflowActive()) {
      // The page and the one after it first, so that the scroll origin
      // lands on their final places.
      reflowOf(page, true);
      if (page < getPageCount()) reflowOf(page + 1, true);
    }
    const PdfLayoutRect r = l->pageRect(page, true);
    if (kind == 2 && anchor != nullptr) {
      if (isFacingMode()) {
        const PdfLayoutRect right = l->pageRect(page + 1 <= getPageCount() ? page + 1 : page, true);
        const int32_t pairWidth = (r.right - r.left) + (page + 1 <= getPageCount() ? right.right - right.left : 0);
        m_doc->scrollX = r.left - (m_viewWidth - pairWidth) / 2;
        if (page % 2 == 1) {
          const int32_t taller = std::max(r.bottom - r.top, right.bottom - right.top);
          m_doc->scrollY = r.top - (m_viewHeight - taller) / 2;
        } else {
          m_doc->scrollY = r.top + anchor[1];
        }
        if (m_doc->scrollY > r.top - l->marginY()) m_doc->scrollY = r.top - l->marginY();
      } else {
        m_doc->scrollX = r.left + anchor[0];
        m_doc->scrollY = r.top + anchor[1];
      }
    } else if (m_doc->pending.kind != 0) {
      applyPendingDestination();
    } else if (kind == 1 && anchor != nullptr) {
      m_doc->scrollX = static_cast<int32_t>(r.left + rx * (r.right - r.left) - m_viewWidth / 2.0);
      m_doc->scrollY = static_cast<int32_t>(r.top + ry * (r.bottom - r.top) - m_viewHeight / 2.0);
    } else if (kind == 3 && anchor != nullptr) {
      m_doc->scrollX = static_cast<int32_t>(r.left + rx * (r.right - r.left) - anchor[0]);
      m_doc->scrollY = static_cast<int32_t>(r.top + ry * (r.bottom - r.top) - anchor[1]);
    } else if (changed) {
      m_doc->scrollX = r.left - l->marginX();
      m_doc->scrollY = r.top - l->marginY();
    }
    if (m_links != nullptr && changed) m_links->clear();
    clampScroll(true);
    // Into or out of text reflow the hit of a search under way stands
    // elsewhere: the view goes to it again.
    if (wasReflow != m_doc->isReflowActive() && m_searchActive && m_hits.size() > 0 &&
        m_currentHit >= 0) {
      showHit(m_currentHit);
    }
  }
  KIB_CATCH(failure) {
    failure.release();
  }
  // Also after a zoom cut short: the visible text asked for is that of the
  // view as it now stands.
  refreshVisibleText();
}

void PdfDocView::gotoPage(int32_t page, const int32_t* offset, bool defaultOffset, bool keepState,
                          bool skipSecondZoom) {
  (void)skipSecondZoom;
  if (m_doc == nullptr || m_doc->layout == nullptr) return;
  if (isFacingMode() && page % 2 == 0) page -= 1;
  if (page < 1) page = 1;
  m_doc->textRequested = 0;
  if (page != m_doc->currentPage) {
    // A selection stays with its page; a search under way with the page it
    // showed, unless the search itself moves on.
    endSelection(false);
    if (!keepState && m_searchActive) clearSearch();
    resetAnnotEditor(false);
    if (m_pageObj != nullptr) m_pageObj->stop(false);
    m_hoveredLink = -1;
    m_linkPressed = 0;
    if (m_links != nullptr) m_links->clear();
    std::memset(m_doc->pageFlags, 0, sizeof(m_doc->pageFlags));
    m_doc->currentPage = page;
  }
  int32_t target[2] = {0, 0};
  const int32_t* anchor = offset;
  if (anchor == nullptr && defaultOffset) {
    target[0] = -m_doc->layout->marginX();
    target[1] = -m_doc->layout->marginY();
    anchor = target;
  }
  // The host's special mode shows a single page at fit-height in a portrait
  // view: the page's middle is shown, from its top.
  if (m_host != nullptr && m_host->isSpecialMode() && m_viewWidth <= m_viewHeight &&
      m_doc->zoom == kPdfZoomFitHeight && isSinglePageMode()) {
    const PdfLayoutRect r = m_doc->layout->pageRect(page, false);
    target[0] = ((r.right - r.left) - m_viewWidth) / 2;
    target[1] = 0;
    anchor = target;
  }
  setZoom(m_doc->reflowMode, m_doc->isReflowActive() ? m_doc->reflowZoom : m_doc->zoom, anchor, 2);
  PdfDocBackend* b = m_doc->backend;
  if (b != nullptr && b->pageTable() != nullptr && !b->pageTable()->isReady(page, 1)) {
    b->resetRequests(page, kPageDpi, kPageDpi, 96, 96, 0, 0, 0, 1, 0);
    b->setCurrentPage(page);
  }
  redraw();
  // One page to a screen: a page smaller than the one the zoom was set for
  // is brought up to its own fit rather than shown as a stamp in the view.
  if (isSinglePageMode() && !m_doc->isReflowActive() && m_viewWidth > 0 && m_viewHeight > 0) {
    const double fit = m_doc->layout->fitPageZoomFor(page);
    const double zoom = getZoom();
    if (zoom > 0 && zoom + 0.01 < fit) {
      const PdfLayoutRect r = m_doc->layout->pageRect(page, false);
      const int32_t cx = (r.left + r.right) / 2 - m_doc->scrollX;
      const int32_t cy = (r.top + r.bottom) / 2 - m_doc->scrollY;
      const int32_t w = static_cast<int32_t>(m_viewWidth * zoom / fit);
      const int32_t h = static_cast<int32_t>(m_viewHeight * zoom / fit);
      zoomToRect(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
    }
  }
}

int32_t PdfDocView::gotoDestination(int32_t page, int32_t kind, int32_t dx, int32_t dy,
                                    bool recordHistory, const char* text) {
  const int32_t count = getPageCount();
  if (m_doc == nullptr) return 0;
  if (page < 1 || page > count) return count;
  if (recordHistory) pushHistory();
  m_doc->pending.kind = kind;
  m_doc->pending.dx = dx;
  m_doc->pending.dy = dy;
  m_doc->pending.text = text != nullptr ? text : "";
  // The destination is applied by the page change; until then the current
  // page does not follow the scroll.
  followPages = false;
  const int32_t before = m_doc->currentPage;
  gotoPage(page, nullptr, false, false, true);
  if (m_doc->pending.kind != 0 && before == m_doc->currentPage) {
    applyPendingDestination();
    redraw();
  }
  return 0;
}

void PdfDocView::applyPendingDestination() {
  if (m_doc == nullptr || m_doc->layout == nullptr || m_doc->pending.kind == 0) return;
  PdfPageLayout* l = m_doc->layout;
  const PdfLayoutRect r = l->pageRect(m_doc->currentPage, true);
  const bool horizontal = (m_doc->viewMode & kPdfViewHorizontal) != 0;
  // A point of the current page comes to the view's inset along the flow.
  const auto bringToInset = [this, horizontal](double px, double py) {
    double vx = 0, vy = 0;
    pageToView(m_doc->currentPage, px, py, &vx, &vy);
    if (!std::isfinite(vx) || !std::isfinite(vy)) return;
    if (horizontal)
      m_doc->scrollX += static_cast<int32_t>(std::lround(vx)) - kDestinationInset;
    else
      m_doc->scrollY += static_cast<int32_t>(std::lround(vy)) - kDestinationInset;
  };
  switch (m_doc->pending.kind) {
    case 5:
      if (horizontal) {
        m_doc->scrollX = r.right - m_viewWidth;
      } else {
        m_doc->scrollY = r.bottom - m_viewHeight;
      }
      break;
    case 6:
      m_doc->scrollX = r.left + m_doc->pending.dx;
      m_doc->scrollY = r.top + m_doc->pending.dy;
      break;
    case 2:
      highlightOccurrence(m_doc->currentPage, m_doc->pending.text);
      break;
    case 3: {
      // A text position: its character's corner is shown as a range's is.
      const PdfTextPage* text = nullptr;
      if (m_doc->backend != nullptr) {
        KIB_TRY(KrGetContext()) { text = m_doc->backend->textPage(m_doc->currentPage); }
        KIB_CATCH(failure) {
          failure.release();
          text = nullptr;
        }
      }
      const PdfTextChar* ch = text != nullptr ? text->charOfIndex(m_doc->pending.dx) : nullptr;
      if (ch == nullptr) break;
      if (m_doc->isReflowActive()) {
        scrollToReflowedPoint(m_doc->currentPage, (ch->left + ch->right) / 2.0, (ch->top + ch->bottom) / 2.0);
        break;
      }
      bringToInset(ch->left, ch->top);
      break;
    }
    case 1:
    case 4:
    case 7:
    case 9:
      // A rectangle's first point (page units; for a link's destination a
      // point of PDF user space in hundredths of a point) 96 pixels from
      // the view's top-left corner along the flow; in text-reflow mode the
      // reflowed line of the text there comes to the view's edge. A range
      // shown only outside reflow (kind 7) shows the page's start there, as
      // a page without text does: the view would stay on the old page.
      {
        double px = m_doc->pending.dx, py = m_doc->pending.dy;
        if (m_doc->pending.kind == 9) {
          float m[6];
          if (m_doc->backend == nullptr ||
              !m_doc->backend->pageUnitsMatrix(m_doc->currentPage, m)) {
            break;
          }
          const double ux = px / 100.0, uy = py / 100.0;
          px = m[0] * ux + m[2] * uy + m[4];
          py = m[1] * ux + m[3] * uy + m[5];
        }
        if (m_doc->isReflowActive()) {
          if (m_doc->pending.kind == 7 || !scrollToReflowedPoint(m_doc->currentPage, px, py)) {
            if (horizontal) {
              m_doc->scrollX = r.left - l->marginX();
            } else {
              m_doc->scrollY = r.top - l->marginY();
            }
          }
          break;
        }
        bringToInset(px, py);
      }
      break;
    case 8:
      if (horizontal) {
        m_doc->scrollX = r.left;
      } else {
        m_doc->scrollY = r.top;
      }
      break;
    default:
      break;
  }
  m_doc->pending = PdfPendingDest();
  followPages = true;
  clampScroll();
}

bool PdfDocView::highlightOccurrence(int32_t page, const std::string& payload) {
  // "N:text": N in decimal digits, counted from 0.
  size_t colon = 0;
  int64_t n = 0;
  while (colon < payload.size() && payload[colon] >= '0' && payload[colon] <= '9' && n < INT32_MAX) {
    n = n * 10 + (payload[colon] - '0');
    ++colon;
  }
  if (colon == 0 || colon >= payload.size() || payload[colon] != ':' || m_doc->backend == nullptr) {
    return false;
  }
  const KrString needle = KrString::fromCodePage(65001, payload.c_str() + colon + 1);
  if (needle.length() == 0) return false;
  const PdfTextPage* text = nullptr;
  KIB_TRY(KrGetContext()) { text = m_doc->backend->textPage(page); }
  KIB_CATCH(failure) {
    failure.release();
    text = nullptr;
  }
  agg::pod_bvector<PdfTextHit*> hits;
  if (text == nullptr || !text->findAll(needle.unicode(), needle.length(), true, false, &hits) ||
      n >= int64_t(hits.size())) {
    PdfFreeTextHits(&hits);
    return false;
  }
  freeHits();
  for (unsigned i = 0; i < hits.size(); ++i) {
    hits[i]->page = page;
    m_hits.add(hits[i]);
  }
  hits.remove_all();
  m_currentHit = int32_t(n);
  m_searchActive = 1;
  m_searchStatus = 1;
  m_painted.valid = 0;
  return true;
}

bool PdfDocView::scrollToReflowedPoint(int32_t page, double px, double py) {
  if (m_doc->backend == nullptr || !std::isfinite(px) || !std::isfinite(py)) return false;
  const PdfTextPage* text = nullptr;
  KIB_TRY(KrGetContext()) { text = m_doc->backend->textPage(page); }
  KIB_CATCH(failure) {
    failure.release();
    text = nullptr;
  }
  if (text == nullptr || reflowOf(page, true) == nullptr) return false;
  const int32_t index = text->nearestIndex(float(px), float(py));
  agg::pod_bvector<float> rects;
  if (index < 0 || !reflowLineRects(page, *text, index, index + 1, &rects) || rects.size() < 4) {
    return false;
  }
  const PdfLayoutRect r = m_doc->layout->pageRect(page, false);
  if ((m_doc->viewMode & kPdfViewHorizontal) != 0) {
    m_doc->scrollX = r.left + static_cast<int32_t>(std::floor(rects[0]));
  } else {
    m_doc->scrollY = r.top + static_cast<int32_t>(std::floor(rects[1]));
  }
  return true;
}

void PdfDocView::pushHistory() {
  if (m_doc == nullptr || m_doc->layout == nullptr) return;
  if (m_history == nullptr) {
    m_history = static_cast<PdfHistoryEntry*>(PdfMem::allocArray(kMaxHistory, sizeof(PdfHistoryEntry)));
    if (m_history == nullptr) {
      PdfSetError(-1);
      return;
    }
  }
  if (m_historyCount == kMaxHistory) {
    std::memmove(m_history, m_history + 1, size_t(kMaxHistory - 1) * sizeof(PdfHistoryEntry));
    --m_historyCount;
  }
  const PdfLayoutRect r = m_doc->layout->pageRect(m_doc->currentPage, false);
  PdfHistoryEntry& e = m_history[m_historyCount++];
  e.page = m_doc->currentPage;
  e.x = m_doc->scrollX - r.left;
  e.y = m_doc->scrollY - r.top;
  e.reflow = m_doc->isReflowActive() ? 1 : 0;
  e.zoom = e.reflow ? m_doc->reflowZoom : m_doc->zoom;
  e.link = m_hoveredLink;
}

bool PdfDocView::followScrollPage() {
  if (!followPages || m_doc == nullptr || m_doc->layout == nullptr) return true;
  const int32_t page = getVisiblePage();
  if (page == m_doc->currentPage) return true;
  gotoPage(page);
  return false;
}

void PdfDocView::startZoomAnimation(float zoom, int32_t cx, int32_t cy) {
  // Double taps and rectangle zooms land at once (hosts expect the zoom in
  // place when the call returns); the animator's eased zoom serves callers
  // that step it.
  m_animator.stop();
  const int32_t anchor[2] = {cx, cy};
  setZoom(m_doc != nullptr ? m_doc->reflowMode : 0, zoom, anchor, 1);
  redraw();
}

void PdfDocView::setZoomAndRefresh(int32_t zoom, const int32_t* anchor) {
  if (m_doc == nullptr || m_doc->layout == nullptr) return;
  m_doc->textRequested = 0;
  // The reflow zoom is kept in hundredths of a percent.
  const bool reflow = m_doc->isReflowActive();
  setZoom(m_doc->reflowMode, reflow ? float(zoom) * 100 : float(zoom), anchor, 1);
  if (reflow) {
    invalidateAndRedraw();
  } else {
    redraw();
  }
}

bool PdfDocView::animatorScrollBy(int32_t dx, int32_t dy, int32_t kind) {
  // The animator hands over how far its position went back; the view moves
  // the other way, as a drag of that kind would: a glide that meets the
  // edge ends there, and the page in view is followed when the motion ends.
  return scrollBy(-dx, -dy, kind, false);
}

float PdfDocView::animatorZoom() { return m_doc != nullptr && m_doc->layout != nullptr ? getZoom() : 0; }

void PdfDocView::animatorSetZoom(float zoom, int32_t x, int32_t y, bool last) {
  if (m_doc == nullptr) return;
  // The animation's centre is a point of the current page: the zoom centres
  // the view on where that point is shown now.
  double vx = 0, vy = 0;
  pageToView(m_doc->currentPage, x, y, &vx, &vy);
  const int32_t anchor[2] = {int32_t(std::lround(vx)), int32_t(std::lround(vy))};
  setZoom(m_doc->reflowMode, zoom, anchor, 1);
  (void)last;  // a new zoom repaints every page anyway
  redraw();
}

bool PdfDocView::animatorSwitchLayout(float zoom) {
  if (m_doc == nullptr || m_doc->layout == nullptr) return false;
  const uint32_t low = m_doc->viewMode & 0xFFFFu;
  const double fit = m_doc->layout->fitPageZoom();
  const float minimum = m_host != nullptr ? m_host->minimumZoom() : 10.0f;
  uint32_t to = 0;
  if (low == kPdfLayoutFacing && zoom > fit) {
    to = kPdfLayoutSinglePage, m_facingRequested = 1;
  } else if (m_facingRequested && zoom <= minimum) {
    to = kPdfLayoutFacing, m_facingRequested = 0;
  } else if (low == kPdfLayoutCover && zoom > fit) {
    to = kPdfLayoutSinglePage, m_coverRequested = 1;
  } else if (m_coverRequested && zoom <= minimum) {
    to = kPdfLayoutCover, m_coverRequested = 0;
  }
  if (to == 0) return false;
  m_doc->setViewMode(to, false);
  m_painted.valid = 0;
  return true;
}

bool PdfDocView::animatorEasesZoom() {
  return m_doc != nullptr && m_doc->backend != nullptr && m_doc->backend->getOptionFlag() != 0;
}

bool PdfDocView::doubleTapZoom(int32_t x, int32_t y) {
  if (m_doc == nullptr || m_doc->layout == nullptr || m_host == nullptr) return false;
  const int32_t rule = m_host->doubleTapZoomRule();
  if (rule < 1) return false;
  if (m_doc->isReflowActive()) return true;
  PdfPageLayout* l = m_doc->layout;
  double target = rule == 1 ? l->fitPageZoom()
                  : rule == 2 ? l->fitWidthZoom()
                  : rule == 3 ? l->fitHeightZoom()
                  : rule == 4 ? l->fitPortraitZoom()
                              : double(rule);
  if (target > kPdfZoomMax) target = kPdfZoomMax;
  // The page under the point, along the flow (pageAt probes half a view on).
  const int32_t under = pageUnderPoint(x, y);
  if (under != m_doc->currentPage) m_doc->currentPage = under;
  float chosen = float(target);
  // At or above the target the tap goes back: to the host's special-mode
  // zoom in that mode, else to the whole page.
  if (std::lround(getZoom()) >= std::lround(target)) chosen = m_host->isSpecialMode() ? applyHostZoomRule() : kPdfZoomFitPage;
  if ((m_doc->viewMode & 0xFFFFu) != kPdfViewPageFlip) startZoomAnimation(chosen, x, y);
  return true;
}

int32_t PdfDocView::pageUnderPoint(int32_t x, int32_t y) {
  PdfPageLayout* l = layout();
  if (l == nullptr) return 1;
  // Along the flow; pageAt probes half a view on from the position.
  const bool horizontal = (m_doc->viewMode & kPdfViewHorizontal) != 0;
  return horizontal ? l->pageAt(m_doc->scrollX + x - m_viewWidth / 2)
                    : l->pageAt(m_doc->scrollY + y - m_viewHeight / 2);
}

void PdfDocView::beginPinch(int32_t x, int32_t y) {
  if (m_doc == nullptr || m_doc->layout == nullptr) return;
  if ((m_doc->viewMode & 0xFFFFu) == kPdfViewPageFlip) return;
  // The pinch zooms the page between the fingers; a handle being dragged
  // lets go (the selection stays).
  const int32_t under = pageUnderPoint(x, y);
  if (under != m_doc->currentPage) m_doc->currentPage = under;
  if (selectionMode == 4) selectionMode = 2;
  m_pinching = 1;
  m_pinchX = x, m_pinchY = y;
  if (m_doc->isReflowActive()) {
    m_pinchMin = 25, m_pinchMax = 400, m_pinchBase = m_doc->reflowZoom / 100;
  } else {
    m_pinchMin = m_host != nullptr ? m_host->minimumZoom() : 10.0f;
    m_pinchMax = kPdfZoomMax;
    m_pinchBase = getZoom();
  }
}

void PdfDocView::pinchZoom(float factor, float absolute) {
  if (!m_pinching || m_doc == nullptr) return;
  float z = absolute > 0 ? absolute : float(std::lround(factor * m_pinchBase));
  if (z < m_pinchMin) z = m_pinchMin;
  if (z > m_pinchMax) z = m_pinchMax;
  const int32_t anchor[2] = {m_pinchX, m_pinchY};
  if (m_doc->isReflowActive()) {
    if (z < 75) z = 75;
    if (z > 200) z = 200;
    if (z * 100 != m_doc->reflowZoom) setZoom(1, z * 100, nullptr, 3);
    redraw();
    return;
  }
  // Fit codes are numbers too: a zoom of 0, 1 or 2 percent stays out of reach.
  if (z < 3) z = 3;
  if (std::lround(z) != std::lround(getZoom())) {
    setZoom(m_doc->reflowMode, z, anchor, 3);
    redraw();
  }
}

void PdfDocView::endPinch() {
  if (!m_pinching) return;
  m_pinching = 0;
  if (m_doc == nullptr || m_doc->layout == nullptr || m_doc->isReflowActive()) return;
  const float zoom = getZoom();
  if (!animatorSwitchLayout(zoom)) return;
  // The pages are laid out again in the new mode at the zoom the pinch left.
  setZoom(m_doc->reflowMode, zoom, nullptr, 0);
  redraw();
}

void PdfDocView::zoomToRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (m_doc == nullptr || m_doc->layout == nullptr || m_doc->isReflowActive()) return;
  const int32_t w = right - left > 1 ? right - left : 1;
  const int32_t h = bottom - top > 1 ? bottom - top : 1;
  double z = getZoom() * std::fmin(double(m_viewWidth) / w, double(m_viewHeight) / h);
  if (z > kPdfZoomMax) z = kPdfZoomMax;
  if (z < 3) z = 3;
  startZoomAnimation(float(z), left + w / 2, top + h / 2);
}

// ---- coordinates ------------------------------------------------------------------------

SkiaMatrix PdfDocView::getPageToViewMatrix(int32_t page) {
  PdfPageLayout* l = layout();
  if (l == nullptr) return SkiaMatrix();
  const PdfLayoutRect p = l->pageRect(page, false);
  const double sx = m_doc->scrollX, sy = m_doc->scrollY;
  if (m_doc->isReflowActive()) return SkiaMatrix::translate(p.left - sx, p.top - sy);
  const double s = l->resolution() / kPageDpi;
  SkiaMatrix rot;
  double tx = p.left, ty = p.top;
  switch (m_doc->rotation) {
    case 90:
      rot = SkiaMatrix::make(0, 1, -1, 0, 0, 0);
      tx = p.right;
      break;
    case 180:
      rot = SkiaMatrix::make(-1, 0, 0, -1, 0, 0);
      tx = p.right, ty = p.bottom;
      break;
    case 270:
      rot = SkiaMatrix::make(0, -1, 1, 0, 0, 0);
      ty = p.bottom;
      break;
    default:
      break;
  }
  return SkiaMatrix::translate(tx - sx, ty - sy).after(rot.after(SkiaMatrix::scale(s, s)));
}

void PdfDocView::pageToView(int32_t page, double x, double y, double* vx, double* vy) {
  getPageToViewMatrix(page).map(x, y, vx, vy);
}

void PdfDocView::viewToPage(int32_t page, double vx, double vy, int32_t* x, int32_t* y) {
  const SkiaMatrix m = getPageToViewMatrix(page);
  const double det = m.a * m.d - m.b * m.c;
  if (det == 0) {
    *x = *y = 0;
    return;
  }
  const double dx = vx - m.e, dy = vy - m.f;
  *x = RoundHalfAway((m.d * dx - m.c * dy) / det);
  *y = RoundHalfAway((-m.b * dx + m.a * dy) / det);
}

void PdfDocView::pageRectToView(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h,
                                int32_t out[4]) {
  const SkiaMatrix m = getPageToViewMatrix(page);
  double x0, y0, x1, y1;
  m.map(x, y, &x0, &y0);
  m.map(double(x) + w, double(y) + h, &x1, &y1);
  out[0] = static_cast<int32_t>(std::floor(std::fmin(x0, x1)));
  out[1] = static_cast<int32_t>(std::floor(std::fmin(y0, y1)));
  out[2] = static_cast<int32_t>(std::ceil(std::fmax(x0, x1)));
  out[3] = static_cast<int32_t>(std::ceil(std::fmax(y0, y1)));
}

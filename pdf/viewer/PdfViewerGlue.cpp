#include "pdf/viewer/PdfViewerGlue.h"

#include <algorithm>
#include <cstdint>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "image/KrDib.h"
#include "pdf/PdfViewer.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfViewer.h"
#include "pdf/viewer/PdfViewerEntry.h"
#include "pdf/viewer/PdfViewerLock.h"
#include "pdf/writer/PdfWriterExport.h"
#include "platform/KrExport.h"
#include "skia/SkiaBitmap.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwpNeeds.h"
#include "viewer/kwp/ViewerPageQueries.h"

namespace {

// The engine context's PDF viewer slot.
PdfViewer* Current() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? static_cast<PdfViewer*>(ctx->m_pPdfEngineState) : nullptr;
}

void SetCurrent(PdfViewer* viewer) {
  if (KrEngineContext* ctx = KrGetContext()) ctx->m_pPdfEngineState = viewer;
}

void CloseViewer() {
  PdfViewerLock lock;
  PdfViewer* viewer = Current();
  SetCurrent(nullptr);
  delete viewer;
}

int32_t HandleEvent(const void* record, KrEventProcessFn callback) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    return viewer != nullptr ? viewer->handleEvent(record, callback) : 0;
  });
}

int32_t Query(int32_t request, int32_t a, int32_t b, int32_t c, void* out) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    return viewer != nullptr ? viewer->command(request, a, b, c, out) : 0;
  });
}

void* CurrentOpaque() { return Current(); }

// A load always starts without a viewer: a viewer left from an earlier
// document is closed first, never reused with the old file.
void* Load(const char* path, const char* password, KrEventProcessFn callback, int32_t* pageCount) {
  PdfViewerLock lock;
  CloseViewer();
  if (path == nullptr) return nullptr;
  // The open's steps (the cross-reference reading among them) raise the
  // progress from 1 towards a total of 100.
  if (KrEngineContext* ctx = KrGetContext()) {
    ctx->m_status.nProgressTarget = 100;
    ctx->m_status.nProgress = 1;
  }
  PdfViewer* viewer = new PdfViewer(callback);
  if (viewer == nullptr || !viewer->isOk()) {
    delete viewer;
    if (PdfGetError() == 1) PdfSetError(-1);
    return nullptr;
  }
  SetCurrent(viewer);
  bool opened = false;
  KrEngineContext* ctx = KrGetContext();
  KIB_TRY(ctx) { opened = viewer->open(path, password, 1); }
  KIB_CATCH(failure) {
    CloseViewer();
    failure.release();
  }
  if (!opened) {
    CloseViewer();
    if (PdfGetError() == 1) PdfSetError(-1);
    return nullptr;
  }
  if (pageCount != nullptr) *pageCount = viewer->pageView()->pageCount();
  return viewer;
}

int32_t Save(const char* path, const int32_t* pages, int32_t count) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    PdfPageView* view = viewer != nullptr ? viewer->pageView() : nullptr;
    if (view == nullptr || !view->isOpen()) return 0;
    if (count > 0) return view->savePageList(path, pages, count) == 1 ? 1 : 0;
    return view->saveDocument(path) ? 1 : 0;
  });
}

// The event core's engine commands for the open PDF viewer.
int32_t RunCommand(KrEngineCommand* command) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    return viewer != nullptr ? viewer->runCommand(command) : 0;
  });
}

// Caret moves (codes 276 up, 277 down, 278 left, 279 right) move the end of
// the PDF view's text selection; 1 when it moved.
int32_t MoveCaret(int32_t code, int32_t half, int32_t value, int32_t a, int32_t b) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    (void)half, (void)value, (void)a, (void)b;
    PdfViewer* viewer = Current();
    if (viewer == nullptr || !viewer->pageView()->isOpen()) return 0;
    PdfDocView* c = viewer->pageView()->controller();
    return c != nullptr && c->moveSelection(code) ? 1 : 0;
  });
}

// A page's width or height in twips; 0 without a PDF document.
int32_t PageSize(int32_t page, int32_t height) {
  PdfViewer* viewer = Current();
  if (viewer == nullptr || viewer->pageView()->backend() == nullptr) return 0;
  PdfDocBackend* backend = viewer->pageView()->backend();
  const int64_t points = height ? backend->getPageHeight(page) : backend->getPageWidth(page);
  return static_cast<int32_t>(std::clamp<int64_t>(20 * points, INT32_MIN, INT32_MAX));
}

// The event core's page load: the view moves to the page, whose drawing the
// background work then makes; 0 outside the document.
int32_t GotoPage(int32_t page) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    if (viewer == nullptr || page < 1 || page > viewer->pageView()->pageCount()) return 0;
    viewer->pageView()->gotoPage(page);
    viewer->updateSize(1);
    return 1;
  });
}

const PdfViewerHooks kHooks = {HandleEvent, Query,     Load, CurrentOpaque, CloseViewer,
                               RunCommand,  MoveCaret, Save, PageSize,      GotoPage};

}  // namespace

// The viewer's hooks, and the writer as the target of exports to PDF.
void PdfViewerInstall() {
  PdfViewerSetHooks(&kHooks);
  PdfInstallWriterExportTarget();
}

// The thumbnail entry for PDF pages: payload +0 page, +4 width, +8 flags,
// +12 height. The page is drawn whole into a 16-bit picture of the wanted
// size (kept to the page's shape), which goes to the host like every
// page image.
int32_t ViewerPdfThumbnail(KrDocView*, const KrEngineCommand* request) {
  PdfViewer* viewer = Current();
  if (viewer == nullptr || request == nullptr) return 0;
  PdfPageView* view = viewer->pageView();
  KwpThumbnailRequest r;
  r.nEvent = request->nEventType;
  r.pCallback = reinterpret_cast<void*>(request->pfnCallback);
  r.nPage = PdfCommandWord(request, 1);
  r.nWidth = PdfCommandWord(request, 2);
  r.nHeight = PdfCommandWord(request, 4);
  r.nFlags = static_cast<uint32_t>(PdfCommandWord(request, 3));
  if (r.nPage < 1 || r.nPage > view->pageCount()) return 0;
  int32_t pw = 0, ph = 0;
  view->backend()->getPageSizeAt(r.nPage, 300, 300, &pw, &ph);
  int32_t w = 0, h = 0;
  KwpThumbnailSize(r, pw, ph, &w, &h);
  // A thumbnail is never larger than the page at 300 dpi, nor than 32 MiB
  // (a page box of 200 inches would ask for gigabytes).
  if (w < 1 || h < 1 || w > pw || h > ph) return 0;
  if (int64_t(w) * int64_t(h) * 2 > (int64_t(32) << 20)) return 0;
  KrDib thumb;
  if (!thumb.create(w, h, 16) || thumb.bits() == nullptr) return 0;
  krskia::SkiaBitmap target;
  if (!target.setExternalPixels(krskia::SkiaConfig::rgb565, w, h, w * 2, thumb.bits())) return 0;
  if (!view->drawPageInto(r.nPage, &target)) return 0;
  KrWritePageImage(&thumb, &r);
  return 1;
}

// The PDF viewer's side of the host's page queries (a PDF document open,
// else 0): the pages on the screen, their records, and one page's record.
int32_t PdfViewerGetPageDisplayCount() {
  PdfViewerLock lock;
  PdfViewer* viewer = Current();
  return viewer != nullptr ? viewer->countVisiblePages() : 0;
}

int32_t PdfViewerGetPageDisplayInfo(int32_t* records, int32_t count) {
  PdfViewerLock lock;
  PdfViewer* viewer = Current();
  return viewer != nullptr ? viewer->visiblePageRecords(records, count) : 0;
}

int32_t PdfViewerGetPageInfo(int32_t page, int32_t* out) {
  PdfViewerLock lock;
  PdfViewer* viewer = Current();
  PdfPageLayout* layout = viewer != nullptr ? viewer->pageView()->layout() : nullptr;
  if (layout == nullptr || out == nullptr) return 0;
  // With a zoom and a resolution given (the record's two inputs, as for
  // the other documents) the size is that of the page at that resolution:
  // its crop box, turned by its rotation. Otherwise the page's rectangle in
  // the layout.
  PdfDocBackend* backend = viewer->pageView()->backend();
  if (out[4] != 0 && out[5] != 0 && backend != nullptr) {
    if (page < 1 || page > viewer->pageView()->pageCount()) return 0;
    const int64_t dpi = int64_t(out[4]) * out[5] / 10000;
    const int32_t res = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(dpi, 1), 100000));
    int32_t w = 0, h = 0;
    backend->getPageSizeAt(page, res, res, &w, &h);
    out[0] = out[1] = 0;
    out[2] = w;
    out[3] = h;
    return w > 0 && h > 0 ? 1 : 0;
  }
  const PdfLayoutRect r = layout->pageRect(page, false);
  out[0] = r.left;
  out[1] = r.top;
  out[2] = r.right - r.left + 1;
  out[3] = r.bottom - r.top + 1;
  return 1;
}

namespace {

bool IsPdfDocument() {
  return KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6 || Current() != nullptr;
}

// The documents whose pages the viewer places on the screen. An RTF
// document is laid out in pages as a Word document is: without its display
// records a host cannot find them on the screen.
bool IsViewerPageFormat(int32_t format) {
  return format == 2 || format == 3 || format == 7 || format == 11 || format == 15 || format == 20;
}

// The documents whose page size the viewer answers: those, the other
// word-processor kinds (HTML, text, web archives) and the workbooks'
// sheet pages.
bool IsViewerSizedFormat(int32_t format) {
  return IsViewerPageFormat(format) || format == 1 || format == 4 || format == 14 ||
         format == 17 || format == 10 || format == 19;
}

}  // namespace

// The host's page queries, routed by the open document's kind.
KR_EXPORT int32_t KrGetPageDisplayCount(void) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    if (IsPdfDocument()) return PdfViewerGetPageDisplayCount();
    return IsViewerPageFormat(KrGetFileFormat()) ? ViewerGetPageDisplayCount() : 0;
  });
}

KR_EXPORT int32_t KrGetPageDisplayInfo(int32_t* records, int32_t count) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    if (IsPdfDocument()) return PdfViewerGetPageDisplayInfo(records, count);
    return IsViewerPageFormat(KrGetFileFormat()) ? ViewerGetPageDisplayInfo(records, count) : 0;
  });
}

KR_EXPORT int32_t KrGetPageInfo(int32_t page, int32_t* out) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    if (IsPdfDocument()) return PdfViewerGetPageInfo(page, out);
    return IsViewerSizedFormat(KrGetFileFormat()) ? ViewerGetPageInfo(page, out) : 0;
  });
}

KR_EXPORT int32_t KrSetPDFBgColor(uint32_t colour) {
  return PdfViewerEntry(int32_t(0), [&]() -> int32_t {
    PdfViewerLock lock;
    PdfViewer* viewer = Current();
    if (viewer == nullptr) return 0;
    viewer->setBackground(colour | 0xFF000000u);
    return 1;
  });
}

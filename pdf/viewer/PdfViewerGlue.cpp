#include "pdf/viewer/PdfViewerGlue.h"

#include "common/KibTry.h"
#include "common/KrEngineContext.h"
#include "pdf/PdfQuerySeam.h"
#include "pdf/PdfViewer.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfViewer.h"
#include "viewer/KrCommandSeams.h"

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
  PdfViewer* viewer = Current();
  SetCurrent(nullptr);
  delete viewer;
}

int32_t HandleEvent(const void* record, KrEventProcessFn callback) {
  PdfViewer* viewer = Current();
  return viewer != nullptr ? viewer->handleEvent(record, callback) : 0;
}

int32_t Query(int32_t request, int32_t a, int32_t b, int32_t c, void* out) {
  PdfViewer* viewer = Current();
  return viewer != nullptr ? viewer->command(request, a, b, c, out) : 0;
}

void* CurrentOpaque() { return Current(); }

// A load always starts without a viewer: a viewer left from an earlier
// document is closed first, never reused with the old file.
void* Load(const char* path, const char* password, KrEventProcessFn callback,
           int32_t* pageCount) {
  CloseViewer();
  if (path == nullptr) return nullptr;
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

const PdfViewerHooks kHooks = {HandleEvent, Query, Load, CurrentOpaque, CloseViewer};

}  // namespace

void PdfViewerInstall() { PdfViewerSetHooks(&kHooks); }

// The event core's engine commands for the open PDF viewer.
int32_t PdfViewerRunCommand(KrEngineCommand* command) {
  PdfViewer* viewer = Current();
  return viewer != nullptr ? viewer->runCommand(command) : 0;
}

// Query 5: page width or height in twips; 0 without a PDF document.
int32_t KrPdfQuery(int32_t query, int32_t page, int32_t height) {
  PdfViewer* viewer = Current();
  if (query != 5 || viewer == nullptr || viewer->pageView()->backend() == nullptr) return 0;
  PdfDocBackend* backend = viewer->pageView()->backend();
  return 20 * (height ? backend->getPageHeight(page) : backend->getPageWidth(page));
}

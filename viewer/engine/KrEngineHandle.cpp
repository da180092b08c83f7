#include "viewer/engine/KrEngineHandle.h"

#include <new>

#include "platform/BMemory.h"
#include "viewer/state/KrDocView.h"
#include "viewer/engine/KrEngineStartup.h"
#include "viewer/events/KrGUIEvent.h"
#include "viewer/events/KrGuiEventHandlers_p.h"
#include "viewer/events/KrGuiEventType.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/screen/commands/KrScreenImages.h"
#include "viewer/screen/services/KrSheetQueries.h"
#include "viewer/slides/KrSlideShowDriving.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/paint/ViewerPaintAccess_p.h"
#include "viewer/screen/services/ViewerScreen.h"
#include "viewer/screen/zoom/ContinuousNeeds.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/dispatch/KrStripEvents.h"
#include "image/KrDib.h"
#include "viewer/screen/zoom/ViewerZoom.h"
#include "pdf/PdfViewer.h"
#include "thread/KrEngineLoopThread.h"
#include "thread/KrThreadManager.h"

namespace {

KrEngineContext* FromHandle(int64_t handle) {
  return reinterpret_cast<KrEngineContext*>(static_cast<uintptr_t>(handle));
}

int64_t ToHandle(KrEngineContext* ctx) {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(ctx));
}

// Sends a record that holds only the type through the dispatcher.
void SendTypeOnly(uint16_t type, KrEventProcessFn callback) {
  alignas(4) uint8_t record[8] = {};
  record[0] = static_cast<uint8_t>(type & 0xFF);
  record[1] = static_cast<uint8_t>(type >> 8);
  KrSetGUIEvent(record, callback);
}

}  // namespace

int64_t KrCreateKMVHandle(void) {
  void* block = BMalloc(sizeof(KrEngineContext));
  if (!block) return 0;
  return ToHandle(new (block) KrEngineContext());
}

int64_t KrGetInterfaceHandleValue(void) { return ToHandle(KrGetContext()); }

int32_t KrSetInterfaceHandle(int64_t handle, KrEventProcessFn callback) {
  KrEngineContext* next = FromHandle(handle);
  if (!next || !callback) return 0;
  KrEngineContext* current = KrGetContext();
  if (current == next) return 0;
  if (current) SendTypeOnly(KR_GUIEVENT_SUSPEND, current->m_pfnEventProcess);
  KrSetContext(next);
  next->m_pfnEventProcess = callback;
  if (next->m_bSuspended) SendTypeOnly(KR_GUIEVENT_RESUME, callback);
  return 1;
}

void KrDeleteKMVHandle(int64_t handle, KrEventProcessFn callback) {
  KrEngineContext* target = FromHandle(handle);
  if (!target) return;
  KrEngineContext* current = KrGetContext();
  if (target == current) {
    KrEngineFinalize();
    KrSetContext(nullptr);
  } else {
    KrEventProcessFn previousCallback = current ? current->m_pfnEventProcess : nullptr;
    if (!KrSetInterfaceHandle(handle, callback)) KrSetContext(target);
    KrEngineFinalize();
    // The switch back needs a callback; a previous handle without one is
    // made current directly, so the deleted context is never left current.
    if (!current || !KrSetInterfaceHandle(ToHandle(current), previousCallback)) {
      KrSetContext(current);
    }
  }
  target->~KrEngineContext();
  BFree(target);
}

// The host's page mode is the orientation byte of the context: the open
// and new-document records carry it, and KrPivotScreen stores its first
// argument. The host sends 0 or 1; any other value means no preference.
int32_t KrGetHostPageModeByte() {
  const KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_nOrientation : 0;
}

void* KrPivotScreen(int32_t orientation, int32_t* width, int32_t* height,
                    KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return nullptr;
  const bool turned = ctx->m_nOrientation != static_cast<uint8_t>(orientation);
  ctx->m_nOrientation = static_cast<uint8_t>(orientation);
  KrDocView* doc = ctx->m_pDocument;
  if (!doc || !width || !height) return nullptr;
  const int32_t w = *width, h = *height;
  const int32_t cls = KrGetDocumentClass(doc);
  const bool timerCall = ctx->m_bTimerEngineCall != 0;
  xlsFrame* sheet = cls == 2 ? ctx->m_pSheetFrame : nullptr;
  const bool slides = cls == 3 && doc->m_nViewKind == 3;
  if (sheet || slides) {
    if (turned && !timerCall) {
      const int32_t search = ctx->m_status.nSearchState;
      if (search == 8193 || search == 8194) KrStopWorkerThread(2, 2);
      // The view lays itself out for the turned screen.
      if (sheet) {
        KrSheetScreenChanged(w, h, doc->m_nZoom == ViewerGetFitZoom(doc, kViewerFitPage) ? 1 : 0);
      } else {
        const int32_t record[2] = {0, doc->m_nZoom};
        PivotScreen_KWP(record);
      }
    }
    if (slides && !timerCall) {
      if (ViewerPivotScreen(doc, w, h) == 0) return nullptr;
      uint8_t byte = 0;
      return KrDrawDocumentImage(width, height, &byte);
    }
  }
  if (ViewerDocIsRestricted(doc)) return nullptr;
  // A strip of the viewer's own pages turns itself: it shows the turned
  // screen from the tiles it has and queues the redraw.
  if (ContinuousLayout* strip = KrStripOf(doc)) {
    KrDib* image = strip->pivot(turned, w, h, 0);
    if (image == nullptr) return nullptr;
    image->size(width, height);
    return image->bits();
  }
  // Background work stops before the layout changes.
  if (KrIsSlideShowing() != 0) {
    if (KrIsWorkerBusy(2)) KrStopWorkerThread(2, 2);
  } else {
    KrStopWorkerThread(1, 2);
  }
  // The view takes the new size; its pivot carries the zoom over (a
  // fitted view stays fitted, one below the new fit zoom is raised to it).
  if (ViewerPivotScreen(doc, w, h) == 0) return nullptr;
  if (timerCall && ctx->m_nTimerEngineCallArg != 1 && ctx->m_nTimerEngineCallArg != 3 && ctx->m_nViewLock != 1)
    return nullptr;
  if (ViewerIsPdfDocument()) {
    const int32_t scrollX = doc->m_nScrollX, scrollY = doc->m_nScrollY;
    const int32_t pdfZoom = PdfViewerQuery(6, 0, 0, -1, nullptr);
    if (pdfZoom > 0) doc->m_nZoom = pdfZoom;
    doc->m_nScrollX = scrollX;
    doc->m_nScrollY = scrollY;
  }
  void* pixels = nullptr;
  if (cls >= 1 && cls <= 3) {
    uint8_t byte = 0;
    pixels = KrDrawDocumentImage(width, height, &byte);
  } else {
    pixels = KrDrawCurrentPage(width, height);
  }
  if (!pixels || timerCall) return pixels;
  if (KrIsSlideShowing() != 0 && KrIsWorkerBusy(2)) KrStopWorkerThread(2, 2);
  if (doc->m_nFitPageW > 0) doc->m_fFitRatio = static_cast<float>(doc->m_nPageW100) / doc->m_nFitPageW;
  // The redraw of the turned screen runs on the engine thread.
  kr_handlers::Command<20> redraw(2, KR_GUIEVENT_33, callback);
  redraw.i32(0, w);
  redraw.i32(4, h);
  if (redraw.post() == kr_handlers::kOk && !KrIsWorkerBusy(0)) {
    if (!ctx->m_bSuspended) NotifyHostBusy(true, 0, callback, 0);
    if (KrThreadHolder* holder = KrNewEngineThread(ctx, 0)) KrStartEngineThread(KrContextThreadManager(ctx), holder);
  }
  return pixels;
}

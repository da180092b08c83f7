/*
 * Ends searches and background work by stopping worker threads and recording the outcome in the
 * context's status words, and tells whether a search result exists.
 */
#include "viewer/KrSearchControl.h"

#include "common/KibTry.h"
#include "common/KrEngineContext.h"
#include "pdf/PdfViewer.h"
#include "thread/KrThreadManager.h"
#include "viewer/KrGuiEventHandlers_p.h"
#include "viewer/KrHostCall.h"
#include "viewer/KrDocView.h"
#include "viewer/ViewerServices.h"

namespace {

bool IsPdf() { return KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6; }

}  // namespace

int32_t KrStopSearch() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return 0;
  int32_t& state = ctx->m_status.nSearchState;
  if (state != 8192 && state != 8196) {
    // The state is 8195 while the worker is being stopped and 8196 once that call returns, so the
    // order matters.
    state = 8195;
    KrStopWorkerThread(2, 2);
    state = 8196;
  }
  KrDocView* doc = kr_handlers::Document();
  // The marks are cleared even when the state shows no search left to stop.
  const int32_t cls = KrGetDocumentClass(doc);
  // The sheet's own search state ends with the sheet code.
  if (cls == 1 || cls == 3) ViewerClearSearchMarks(doc);
  return 0;
}

bool KrHasSearchResult() {
  if (!kr_handlers::IsReady()) return false;
  bool found = false;
  // A failure inside the block answers false, so found counts only when the block ran to its end.
  const int32_t failed = KrWithRecoveryPoint([&] {
    if (IsPdf()) {
      PdfViewerQuery(26, 0, 0, -1, nullptr);
      found = true;
    } else {
      found = ViewerHasSearchSelection(kr_handlers::Document());
    }
  });
  return failed == 0 && found;
}

void KrCancelWork() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return;
  if (ctx->m_ThumbRequest.nState == 5) KrStopWorkerThread(1, 2);
  if (KrIsOnHostSide()) {
    if (IsPdf()) KrStopWorkerThread(1, 2);
    KrStopWorkerThread(2, 2);
  }
  ctx->m_status.nActivity = 16388;
}

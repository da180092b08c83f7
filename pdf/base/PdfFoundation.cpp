#include "pdf/base/PdfFoundation.h"

#include "common/context/KrEngineContext.h"
#include "storage/KrContainerTimeCheck.h"

void PdfSetError(int32_t code) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr) ctx->m_status.nStatus = code;
}

int32_t PdfGetError() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_status.nStatus : 1;
}

void PdfProgressStep() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr && ctx->m_status.nProgress < ctx->m_status.nProgressTarget) {
    ++ctx->m_status.nProgress;
  }
}

namespace {

thread_local int t_viewerHolds = 0;

}  // namespace

void PdfNoteViewerHold(int delta) { t_viewerHolds += delta; }

int PdfViewerHolds() { return t_viewerHolds; }

void PdfCheckTimeBudget() {
  if (t_viewerHolds == 0) KrContainerTimeCheck();
}

void PdfSetPageMissing() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr) ctx->m_bPdfPageMissing = 1;
}

bool PdfTakePageMissing() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_bPdfPageMissing == 0) return false;
  ctx->m_bPdfPageMissing = 0;
  return true;
}

#include "pdf/base/PdfFoundation.h"

#include "common/context/KrEngineContext.h"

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

void PdfCheckTimeBudget() {}

void PdfSetPageMissing() {}

#include "viewer/state/KrContextAccess.h"

#include "common/context/KrEngineContext.h"
#include "kwp/model/document/KwpDoc.h"
#include "platform/BTime.h"
#include "viewer/state/KrDocView.h"

KrDocView* KrGetDocument() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_pDocument : nullptr;
}

int32_t KrGetScreenWidth() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_nCurScreenWidth : 0;
}

int32_t KrGetScreenHeight() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_nCurScreenHeight : 0;
}

xlsFrame* KrGetEditDocument() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr && ctx->m_pDocument != nullptr ? ctx->m_pSheetFrame : nullptr;
}

bool KrIsDocumentOpen() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr && !ctx->m_bSuspended && ctx->m_pDocument != nullptr &&
         ctx->m_pDocument->m_bLoaded != 0;
}

void KrSetViewWidth(int32_t width) {
  if (KwpDoc* doc = KwpDoc::current()) doc->m_view.extentWidth = doc->m_view.maxExtentWidth = width;
}

void KrSetViewHeight(int32_t height) {
  if (KwpDoc* doc = KwpDoc::current())
    doc->m_view.extentHeight = doc->m_view.maxExtentHeight = height;
}

void KrExpireDocumentHint() {
  KrDocView* doc = KrGetDocument();
  if (doc == nullptr || doc->m_bHint == 0 || doc->m_bHintShown == 0) return;
  if (BGetElapsedTime(doc->m_nHintTick) >= 3000) doc->m_bHint = 0;
}

// Nothing to report: the library keeps no diagnosis of its own.

void KrLibraryDiagnosis(void) {}

// Not-ready answers of the engine queries whose document side is not in this
// build yet. They are weak, so the full bodies replace them without touching
// their callers.
#include "common/KrEngineContext.h"
#include "viewer/KrContextAccess.h"
#include "viewer/KrEngineQueries.h"
#include "viewer/KrDocView.h"

__attribute__((weak)) int32_t KrGetConfig(int32_t* block) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return -256;
  if (block == nullptr) return 1;
  // What the context and the document record already know; the view's
  // words stay cleared.
  block[1] = KrGetPageCount();
  block[8] = ctx->m_nZoomMin;
  block[9] = ctx->m_nZoomMax;
  if (KrIsDocumentOpen()) {
    // The page on view and the zoom the document record keeps.
    block[0] = ctx->m_pDocument->m_nCurPage;
    block[3] = ctx->m_pDocument->m_nZoom;
    block[6] = ctx->m_pDocument->m_nRotation;
  }
  return 1;
}

__attribute__((weak)) int32_t KrGetDocType(void) {
  return KrGetDocument() != nullptr ? KrGetFileFormat() : 0;
}


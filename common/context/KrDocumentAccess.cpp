#include "common/context/KrDocumentAccess.h"

#include "common/context/KrEngineContext.h"
#include "platform/BSettings.h"

// The document record with its page bitmap, font record and sub-records is
// built by the document-open code; until it carries them these answer the
// "nothing there" value their callers already handle.
void* KrGetDocumentBitmap() { return nullptr; }

const void* KrGetDocumentFontData() { return BGetFontDataAddress(); }

void* KrGetDocumentSubField() { return nullptr; }

uint8_t KrIsEngineThreadAlive(const KrEngineContext* context) {
  return context != nullptr ? context->m_bEngineThreadAlive : 0;
}

int32_t KrHeapIsOff() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_pHeap == nullptr) return 1;
  return ctx->m_pHeap->enabled == 0 && ctx->m_pHeap->mainPoolReady == 0 ? 1 : 0;
}

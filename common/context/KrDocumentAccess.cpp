#include "common/context/KrDocumentAccess.h"

#include "common/context/KrEngineContext.h"
#include "platform/BSettings.h"

// The engine's document record holds no page bitmap to lend, no font record
// and no sub-records (the view keeps its images in the view record, the
// fonts are the font engine's): these answer "nothing there", and the font
// data is the platform's. Only the work buffer's bitmap road asks for the
// bitmap, and no caller of the work buffer takes that road.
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

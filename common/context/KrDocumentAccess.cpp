#include "common/context/KrDocumentAccess.h"

#include "common/context/KrEngineContext.h"
#include "platform/BSettings.h"

namespace {

const KrDocumentBitmapHooks* g_bitmapHooks = nullptr;

}  // namespace

void KrSetDocumentBitmapHooks(const KrDocumentBitmapHooks* hooks) { g_bitmapHooks = hooks; }

void* KrGetDocumentBitmap() {
  const KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_pDocument == nullptr || ctx->m_viewSettings.nKeepPageBitmap == 1) {
    return nullptr;
  }
  if (g_bitmapHooks == nullptr || g_bitmapHooks->pageBitmap == nullptr) return nullptr;
  return g_bitmapHooks->pageBitmap(ctx->m_pDocument);
}

void* KrDocumentBitmapPixels(int32_t size) {
  void* bitmap = KrGetDocumentBitmap();
  if (bitmap == nullptr || g_bitmapHooks->pixels == nullptr) return nullptr;
  int32_t bytes = 0;
  void* pixels = g_bitmapHooks->pixels(bitmap, &bytes);
  return pixels != nullptr && bytes > size ? pixels : nullptr;
}

bool KrDocumentPageImages(int64_t* bytes) {
  if (bytes != nullptr) *bytes = 0;
  const KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_pDocument == nullptr || g_bitmapHooks == nullptr ||
      g_bitmapHooks->pageImages == nullptr) {
    return false;
  }
  int64_t held = 0;
  const bool keeps = g_bitmapHooks->pageImages(ctx->m_pDocument, &held);
  if (bytes != nullptr) *bytes = held > 0 ? held : 0;
  return keeps;
}

// The engine keeps its fonts in the font engine, not in a record of the
// document: the font data is the platform's.
const void* KrGetDocumentFontData() { return BGetFontDataAddress(); }

// The view record keeps no sub-records, and nothing says what the first one
// or its field would hold: there is no field to point at.
void* KrGetDocumentSubField() { return nullptr; }

uint8_t KrIsEngineThreadAlive(const KrEngineContext* context) {
  return context != nullptr ? context->m_bEngineThreadAlive : 0;
}

int32_t KrHeapIsOff() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_pHeap == nullptr) return 1;
  return ctx->m_pHeap->enabled == 0 && ctx->m_pHeap->mainPoolReady == 0 ? 1 : 0;
}

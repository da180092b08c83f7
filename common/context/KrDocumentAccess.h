// Small questions about the current document and the engine's state that
// the picture, font and thread code ask.
#pragma once

#include <cstdint>

struct KrDocView;
struct KrEngineContext;

// The current document's page bitmap (a KrDib), or null (also while the view
// settings' nKeepPageBitmap word is 1).
void* KrGetDocumentBitmap();
// The viewer answers a document's page bitmap and the pixels of such a
// bitmap with their size in bytes: the foundation knows no images. Null
// hooks (or none installed) answer that there is no bitmap.
struct KrDocumentBitmapHooks {
  void* (*pageBitmap)(KrDocView* document);
  void* (*pixels)(void* bitmap, int32_t* bytes);
  // Bytes held by the document's page-image cache; true when the document
  // keeps page images that a page load may replace (nothing pending, and a
  // kind that keeps them). Null: no cache.
  bool (*pageImages)(KrDocView* document, int64_t* bytes);
};
// `hooks` must outlive their use (a static table); null removes them.
void KrSetDocumentBitmapHooks(const KrDocumentBitmapHooks* hooks);
// The pixels of the current document's page bitmap when they hold more than
// `size` bytes, else null.
void* KrDocumentBitmapPixels(int32_t size);
// The current document's page-image cache: whether it keeps page images
// (see the hook) and, through `bytes`, what they hold (0 without one).
bool KrDocumentPageImages(int64_t* bytes);
// The current document's font data, else the platform's built-in font.
const void* KrGetDocumentFontData();
// A field of the current document's first sub-record, or null.
void* KrGetDocumentSubField();
// The context's engine-thread-alive byte.
uint8_t KrIsEngineThreadAlive(const KrEngineContext* context);
// 1 when the heap's enabled and ready flags are both 0 (or there is no heap).
int32_t KrHeapIsOff();

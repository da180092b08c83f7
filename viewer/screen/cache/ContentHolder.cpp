/*
 * Takes raw image storage from the engine heap, and frees content only when the holder owns it.
 */
#include "viewer/screen/cache/ContentHolder.h"

#include "common/context/KrHeap.h"
#include "image/KrDib.h"

ContentHolder::~ContentHolder() = default;

void* ContentHolder::allocateImageStorage() {
  return KrMalloc(static_cast<int32_t>(sizeof(KrDib)));
}

void ContentHolder::releaseContent(void* p) {
  if (ownsContent) KrFree(p);
}

#include "pdf/base/PdfCache.h"

#include "pdf/base/PdfFoundation.h"
#include "pdf/gfx/PdfCacheKey.h"

PdfCache::PdfCache(int32_t capacityA) : top(-1), capacity(capacityA) {
  keys = static_cast<PdfCacheKey**>(PdfMem::allocArray(capacity, sizeof(PdfCacheKey*)));
  items = static_cast<PdfCacheItem**>(PdfMem::allocArray(capacity, sizeof(PdfCacheItem*)));
  if (keys == nullptr || items == nullptr) {
    PdfSetError(-1);
    PdfMem::free(keys);
    PdfMem::free(items);
    keys = nullptr;
    items = nullptr;
    capacity = 0;
  }
}

PdfCache::~PdfCache() {
  for (int32_t i = 0; i <= top; ++i) {
    delete keys[i];
    delete items[i];
  }
  PdfMem::free(keys);
  PdfMem::free(items);
}

PdfCacheItem* PdfCache::lookup(const PdfCacheKey* key) {
  for (int32_t i = 0; i <= top; ++i) {
    if (keys[i]->equals(key)) {
      PdfCacheKey* k = keys[i];
      PdfCacheItem* it = items[i];
      for (int32_t j = i; j > 0; --j) {
        keys[j] = keys[j - 1];
        items[j] = items[j - 1];
      }
      keys[0] = k;
      items[0] = it;
      return it;
    }
  }
  return nullptr;
}

void PdfCache::add(PdfCacheKey* key, PdfCacheItem* item) {
  if (capacity == 0) {
    delete key;
    delete item;
    return;
  }
  if (top == capacity - 1) {
    delete keys[top];
    delete items[top];
    --top;
  }
  for (int32_t j = top + 1; j > 0; --j) {
    keys[j] = keys[j - 1];
    items[j] = items[j - 1];
  }
  keys[0] = key;
  items[0] = item;
  ++top;
}

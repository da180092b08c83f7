// A small cache of (key, item) pairs, most recently used first; the cache
// owns both from the moment they are added.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfCacheKey;
class PdfCacheItem;

class PdfCache : public PdfHeapObject {
 public:
  explicit PdfCache(int32_t capacity);
  ~PdfCache();
  PdfCache(const PdfCache&) = delete;
  PdfCache& operator=(const PdfCache&) = delete;

  // The item whose key equals `key` (lent), moved to slot 0; null when absent.
  PdfCacheItem* lookup(const PdfCacheKey* key);
  // Drops the least recently used pair when full; the new pair takes slot 0.
  void add(PdfCacheKey* key, PdfCacheItem* item);
  int32_t getCount() const { return top + 1; }
  const PdfCacheKey* getKey(int32_t slot) const { return keys[slot]; }

 private:
  PdfCacheKey** keys;
  PdfCacheItem** items;
  int32_t top;
  int32_t capacity;
};

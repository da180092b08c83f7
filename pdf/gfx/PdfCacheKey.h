// Keys and items of the engine's small most-recently-used caches. The key
// and item types of the colour-space, font and data caches derive from these.
#pragma once

#include "pdf/base/PdfMem.h"

class PdfCacheKey : public PdfHeapObject {
 public:
  virtual ~PdfCacheKey() = default;
  virtual bool equals(const PdfCacheKey* other) const = 0;
};

class PdfCacheItem : public PdfHeapObject {
 public:
  virtual ~PdfCacheItem() = default;
};

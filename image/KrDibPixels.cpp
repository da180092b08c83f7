/*
 * Takes byte counts in 64 bits, so a size beyond 31 bits gives null instead of a wrapped, too
 * small block.
 */
#include <climits>
#include <cstring>

#include "common/context/KrHeap.h"
#include "image/KrDibPixels_p.h"

void* KrDibAllocBytes(int64_t bytes) {
  if (bytes <= 0 || bytes > INT32_MAX) return nullptr;
  return KrMalloc(static_cast<int32_t>(bytes));
}

void* KrDibAllocZeroed(int64_t bytes) {
  void* p = KrDibAllocBytes(bytes);
  if (p) std::memset(p, 0, static_cast<size_t>(bytes));
  return p;
}

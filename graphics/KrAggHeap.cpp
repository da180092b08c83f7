#include "graphics/KrAggHeap.h"

#include <cstdint>
#include <new>

#include "common/context/KrHeap.h"

extern "C" void* kr_agg_new_array(size_t size) {
  // operator new[] answers a unique block for 0 bytes; so does this.
  if (size > static_cast<size_t>(INT32_MAX) - 8) throw std::bad_alloc();
  void* p = KrMalloc(size == 0 ? 1 : static_cast<int32_t>(size));
  if (!p) throw std::bad_alloc();
  return p;
}

extern "C" void kr_agg_delete_array(void* block) { KrFree(block); }

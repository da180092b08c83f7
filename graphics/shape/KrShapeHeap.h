// KrShapeHeapObject: the shape records live on the engine heap. new throws
// std::bad_alloc when the heap refuses (the recovery frames catch it);
// new (std::nothrow) answers null instead, for clone paths that must fail
// cleanly.
#pragma once

#include <cstddef>
#include <new>

#include "common/context/KrHeap.h"

struct KrShapeHeapObject {
  static void* operator new(size_t size) {
    void* block = KrMalloc(static_cast<int32_t>(size));
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
  static void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return KrMalloc(static_cast<int32_t>(size));
  }
  static void operator delete(void* block) { KrFree(block); }
  static void operator delete(void* block, const std::nothrow_t&) noexcept { KrFree(block); }
};

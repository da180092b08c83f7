// KrHeapVector: std::vector storage on the engine heap. A refusal throws
// std::bad_alloc (the recovery frames catch it), so containers of
// file-controlled size stay inside the heap's limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "common/context/KrHeap.h"

template <class T>
struct KrHeapAllocator {
  using value_type = T;
  KrHeapAllocator() = default;
  template <class U>
  KrHeapAllocator(const KrHeapAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n > size_t(0x7FFFFFF0) / sizeof(T)) throw std::bad_alloc();
    void* p = KrMalloc(static_cast<int32_t>(n * sizeof(T)));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { KrFree(p); }
  template <class U>
  bool operator==(const KrHeapAllocator<U>&) const {
    return true;
  }
  template <class U>
  bool operator!=(const KrHeapAllocator<U>&) const {
    return false;
  }
};

template <class T>
using KrHeapVector = std::vector<T, KrHeapAllocator<T>>;

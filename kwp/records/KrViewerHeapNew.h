// The viewer's page records live on the engine heap. A refused allocation
// answers null (the new-expression then builds nothing), so the code that
// makes records tests the pointer instead of unwinding.
#pragma once

#include <cstddef>

#include "common/context/KrHeap.h"

#define KR_VIEWER_HEAP_NEW                               \
  static void* operator new(std::size_t size) noexcept { \
    return KrMalloc(static_cast<int32_t>(size));         \
  }                                                      \
  static void operator delete(void* p) noexcept {        \
    if (p != nullptr) KrFree(p);                         \
  }

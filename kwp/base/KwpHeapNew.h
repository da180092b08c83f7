// Model objects of the word processor live on the engine heap: every class
// that is allocated alone (frames, rings, lines, cell arrays) routes its
// operator new/delete to KrMalloc/KrFree through this macro, and the plain
// pooled records are copied into KrMalloc blocks. A refused allocation throws
// std::bad_alloc so that a half-built object is never used.
#pragma once

#include <cstddef>
#include <new>

#include "common/context/KrHeap.h"

#define KWP_ENGINE_HEAP_NEW                                             \
  static void* operator new(std::size_t size) {                         \
    void* p = KrMalloc(static_cast<int32_t>(size));                     \
    if (p == nullptr) throw std::bad_alloc();                           \
    return p;                                                           \
  }                                                                     \
  static void* operator new(std::size_t, void* place) { return place; } \
  static void operator delete(void* p) {                                \
    if (p != nullptr) KrFree(p);                                        \
  }                                                                     \
  static void operator delete(void*, void*) {}

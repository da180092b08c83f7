// Included by agg_basics.h when AGG_CUSTOM_ALLOCATOR is defined (the kr_agg
// target defines it for everything that uses AGG): the AGG templates compiled
// into the engine allocate from the engine heap, like the prebuilt library.
#pragma once

#include <new>

#include "graphics/KrAggHeap.h"

namespace agg {

template <class T>
struct pod_allocator {
  static T* allocate(unsigned num) {
    if (num > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(kr_agg_new_array(sizeof(T) * num));
  }
  static void deallocate(T* ptr, unsigned) { kr_agg_delete_array(ptr); }
};

template <class T>
struct obj_allocator {
  static T* allocate() {
    void* p = kr_agg_new_array(sizeof(T));
    return new (p) T;
  }
  static void deallocate(T* ptr) {
    if (!ptr) return;
    ptr->~T();
    kr_agg_delete_array(ptr);
  }
};

}  // namespace agg

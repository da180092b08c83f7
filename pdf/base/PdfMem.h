// Allocation helpers over the engine heap; failures answer null and record
// -1 in the engine error word where noted.
#pragma once

#include <cstddef>
#include <cstdint>

struct PdfMem {
  static void* alloc(int64_t n);
  static void* allocArray(int64_t count, int64_t size);
  static void* realloc(void* p, int64_t n);
  static void* reallocArray(void* p, int64_t count, int64_t size);
  static void free(void* p);
  // Heap copies with a terminating 0; null and error word -1 on failure.
  static char* copyString(const char* text);
  static char* copyBytes(const void* p, int64_t n);
};

// Base of the engine's heap records: `new` takes engine-heap memory and
// answers null (recording -1 in the error word) instead of throwing, so every
// `new` of such a record is checked by its caller.
struct PdfHeapObject {
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;
};

#include "pdf/base/PdfMem.h"

#include <cstring>

#include "common/context/KrHeap.h"
#include "pdf/base/PdfFoundation.h"

namespace {
constexpr int64_t kMaxBlock = 0x7FFFFFF0;
}

void* PdfMem::alloc(int64_t n) {
  if (n < 1 || n > kMaxBlock) return nullptr;
  return KrMalloc(static_cast<int32_t>(n));
}

void* PdfMem::allocArray(int64_t count, int64_t size) {
  if (count < 1 || size < 1 || count > kMaxBlock / size) return nullptr;
  return alloc(count * size);
}

void* PdfMem::realloc(void* p, int64_t n) {
  if (n < 1 || n > kMaxBlock) return nullptr;
  return KrRealloc(p, static_cast<int32_t>(n));
}

void* PdfMem::reallocArray(void* p, int64_t count, int64_t size) {
  if (count < 1 || size < 1 || count > kMaxBlock / size) return nullptr;
  return realloc(p, count * size);
}

void PdfMem::free(void* p) { KrFree(p); }

char* PdfMem::copyString(const char* text) { return copyBytes(text, std::strlen(text)); }

char* PdfMem::copyBytes(const void* p, int64_t n) {
  char* s = static_cast<char*>(alloc(n + 1));
  if (s == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  if (n > 0) std::memcpy(s, p, static_cast<size_t>(n));
  s[n] = 0;
  return s;
}

void* PdfHeapObject::operator new(size_t size) noexcept {
  // Not through PdfMem::alloc: a heap that runs out ends the unit of work by
  // unwinding, which would abort the process from a noexcept function.
  void* p = size < 0x7FFFFFF0 ? KrMallocOrNull(static_cast<int32_t>(size)) : nullptr;
  if (p == nullptr) PdfSetError(-1);
  return p;
}

void PdfHeapObject::operator delete(void* p) noexcept { PdfMem::free(p); }

#include "platform/BMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/BTrace.h"

namespace {

// Each hook is read on every call, from the host's and the engine's threads,
// so the three are held separately and atomically; a null field means the C
// library's function.
std::atomic<void* (*)(size_t)> g_allocate{nullptr};
std::atomic<void (*)(void*)> g_release{nullptr};
std::atomic<void* (*)(void*, size_t)> g_reallocate{nullptr};

void* allocate(size_t size) {
  auto fn = g_allocate.load(std::memory_order_acquire);
  return fn ? fn(size) : std::malloc(size);
}

void release(void* block) {
  if (block == nullptr) return;
  auto fn = g_release.load(std::memory_order_acquire);
  if (fn) {
    fn(block);
  } else {
    std::free(block);
  }
}

}  // namespace

void BSetAllocator(const BAllocator* allocator) {
  g_allocate.store(allocator ? allocator->allocate : nullptr, std::memory_order_release);
  g_release.store(allocator ? allocator->release : nullptr, std::memory_order_release);
  g_reallocate.store(allocator ? allocator->reallocate : nullptr, std::memory_order_release);
}

void* BMalloc(size_t size) {
  void* block = allocate(size);
  if (block == nullptr) BTrace("%s[%d] BMalloc failed: %zu bytes\n", __FILE__, __LINE__, size);
  return block;
}

void BFree(void* block) { release(block); }

void* BMallocEx(size_t size) { return allocate(size); }

void BFreeEx(void* block) { release(block); }

void* BFileMapMalloc(size_t size) { return allocate(size); }

void BFileMapFree(void* block) { release(block); }

void* BRealloc(void* block, size_t size) {
  auto fn = g_reallocate.load(std::memory_order_acquire);
  return fn ? fn(block, size) : std::realloc(block, size);
}

void* BMmemmove(void* dest, const void* src, size_t count) {
  if (count == 0) return dest;  // memmove with a null pointer is undefined even for 0 bytes
  return std::memmove(dest, src, count);
}

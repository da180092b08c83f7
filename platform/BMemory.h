// Platform memory services. The engine heap takes its arenas and large
// blocks from these; nothing else in the engine calls the C library for memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/KrExport.h"

KR_BEGIN_C
KR_EXPORT_ATTR void* BMalloc(size_t size);
KR_EXPORT_ATTR void BFree(void* block);
KR_EXPORT_ATTR void* BMallocEx(size_t size);
KR_EXPORT_ATTR void BFreeEx(void* block);
KR_EXPORT_ATTR void* BFileMapMalloc(size_t size);
KR_EXPORT_ATTR void BFileMapFree(void* block);
KR_EXPORT_ATTR void* BRealloc(void* block, size_t size);
KR_EXPORT_ATTR void* BMmemmove(void* dest, const void* src, size_t count);
KR_END_C

// The allocator behind the services above. Tests install their own to make
// the platform refuse or to count what the engine takes; null restores the
// C library's.
struct BAllocator {
  void* (*allocate)(size_t size);
  void (*release)(void* block);
  void* (*reallocate)(void* block, size_t size);
};
void BSetAllocator(const BAllocator* allocator);

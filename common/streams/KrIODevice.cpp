/*
 * Takes device objects from the engine heap; running out throws std::bad_alloc, which KrWriteBlock
 * catches to fall back to direct writing.
 */
#include "common/streams/KrIODevice.h"

#include <new>

#include "common/context/KrHeap.h"

void* KrIODevice::operator new(size_t size) {
  void* block = KrMalloc(static_cast<int32_t>(size));
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void KrIODevice::operator delete(void* block) { KrFree(block); }

#include "common/context/KrWorkBuffer.h"

#include "common/context/KrFileContext_p.h"
#include "common/context/KrHeap.h"
#include "platform/BMemory.h"

int32_t KrGetWorkBuffer(int32_t size, KrWorkBuffer* record, uint32_t flags) {
  if (record == nullptr || size <= 0) return 0;
  record->data = nullptr;
  record->kind = kKrWorkBufferNone;
  KrFileContextBuffers* buffers = KrFileContextWorkBuffers();

  if (flags & kKrWorkBufferFromBitmap) {
    void* pixels = KrFileContextBitmapPixels(size);
    if (pixels != nullptr) {
      record->data = pixels;
      record->kind = kKrWorkBufferBitmap;
      return 1;
    }
  }
  if (buffers != nullptr && (flags & kKrWorkBufferFromReusable)) {
    if (buffers->reusable == nullptr || buffers->reusableSize < size) {
      void* grown = buffers->reusable != nullptr
                        ? BRealloc(buffers->reusable, static_cast<size_t>(size))
                        : BMalloc(static_cast<size_t>(size));
      if (grown == nullptr) return 0;
      buffers->reusable = grown;
      buffers->reusableSize = size;
    }
    record->data = buffers->reusable;
    record->kind = kKrWorkBufferPlatform;
    return 1;
  }
  if (buffers != nullptr && flags == 0) {
    if (size > kKrSharedWorkBufferSize) {
      void* p = BMalloc(static_cast<size_t>(size));
      if (p == nullptr && buffers->shared != nullptr) {
        KrFreeSharedBuffer();
        p = BMalloc(static_cast<size_t>(size));
      }
      if (p != nullptr) {
        record->data = p;
        record->kind = kKrWorkBufferPlatform;
        return 1;
      }
    } else {
      if (buffers->shared == nullptr) buffers->shared = BMalloc(kKrSharedWorkBufferSize);
      if (buffers->shared != nullptr) {
        record->data = buffers->shared;
        record->kind = kKrWorkBufferShared;
        return 1;
      }
    }
  }
  void* p = KrMalloc(size);
  if (p == nullptr) return 0;
  record->data = p;
  record->kind = kKrWorkBufferHeap;
  return 1;
}

void KrReleaseWorkBuffer(KrWorkBuffer* record) {
  if (record == nullptr) return;
  KrFileContextBuffers* buffers = KrFileContextWorkBuffers();
  if (record->kind == kKrWorkBufferHeap) {
    KrFree(record->data);
  } else if (record->kind == kKrWorkBufferPlatform) {
    // The reusable buffer is lent, not given: freeing it here would leave the
    // context pointing at freed memory.
    if (buffers == nullptr || record->data != buffers->reusable) BFree(record->data);
  }
  record->data = nullptr;
  record->kind = kKrWorkBufferNone;
}

void KrFreeSharedBuffer() {
  KrFileContextBuffers* buffers = KrFileContextWorkBuffers();
  if (buffers == nullptr) return;
  BFree(buffers->shared);
  buffers->shared = nullptr;
}

void KrFreeReusableBuffer() {
  KrFileContextBuffers* buffers = KrFileContextWorkBuffers();
  if (buffers == nullptr) return;
  BFree(buffers->reusable);
  buffers->reusable = nullptr;
  buffers->reusableSize = 0;
}

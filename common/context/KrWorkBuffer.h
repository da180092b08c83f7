// Scratch buffers for large temporary work (picture decoding, archive
// copies). The caller keeps the record and gives it back with
// KrReleaseWorkBuffer.
#pragma once

#include <cstdint>

enum KrWorkBufferKind : int32_t {
  kKrWorkBufferNone = 0,
  kKrWorkBufferHeap = 1,      // KrMalloc: freed by the release
  kKrWorkBufferBitmap = 2,    // borrowed pixels of the current document's page bitmap
  kKrWorkBufferPlatform = 3,  // BMalloc, or the context's reusable buffer
  kKrWorkBufferShared = 4,    // the context's shared 1 MiB buffer: stays with the context
};

// Flags of KrGetWorkBuffer.
enum : uint32_t {
  kKrWorkBufferFromBitmap = 1,    // may borrow the page bitmap's pixels
  kKrWorkBufferFromReusable = 2,  // use (and grow) the context's reusable buffer
};

struct KrWorkBuffer {
  void* data;
  int32_t kind;  // KrWorkBufferKind
};

constexpr int32_t kKrSharedWorkBufferSize = 1 << 20;

// 1 with `record` filled, or 0 (record null, size 0, or no memory).
int32_t KrGetWorkBuffer(int32_t size, KrWorkBuffer* record, uint32_t flags);
// Frees kinds 1 and 3 and clears the record. The context's reusable buffer
// (kind 3 too) stays with the context until KrFreeReusableBuffer.
void KrReleaseWorkBuffer(KrWorkBuffer* record);
// Give the context's shared 1 MiB buffer and its reusable buffer back to the platform.
void KrFreeSharedBuffer();
void KrFreeReusableBuffer();

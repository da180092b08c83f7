/*
 * Holds one image at a time: creating or attaching sets it, releasing or detaching clears it, and
 * ownsContent decides whether a release also destroys it.
 */
#include "viewer/screen/cache/DibHolder.h"

#include <new>

#include "image/KrDib.h"

// A virtual call made here stops at this class, so overrides in derived classes do not run.
DibHolder::~DibHolder() { releaseBitmap(); }

void DibHolder::releaseContent(void* p) {
  if (ownsContent && p != nullptr) delete static_cast<KrDib*>(p);
}

void DibHolder::releaseBitmap() {
  if (bitmap != nullptr) {
    releaseContent(bitmap);
    bitmap = nullptr;
  }
}

KrDib* DibHolder::createBitmap(const KrRect& request) {
  // Subtracted in 64 bits: edges -2000000000 and 2000000000 give 4000000000, which is refused
  // instead of overflowing.
  const int64_t w = static_cast<int64_t>(request.right) - request.left;
  const int64_t h = static_cast<int64_t>(request.bottom) - request.top;
  if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) return nullptr;
  KrDib* image = nullptr;
  try {
    image = new KrDib();
  } catch (const std::bad_alloc&) {
    return nullptr;  // a short heap is expected here: the tile stays without image
  }
  if (!image->create(static_cast<int32_t>(w), static_cast<int32_t>(h), 16)) {
    delete image;
    return nullptr;
  }
  bitmap = image;
  return image;
}

void DibHolder::attachBitmap(KrDib* b) {
  reset();
  bitmap = b;
}

void DibHolder::reset() { releaseBitmap(); }

KrDib* DibHolder::detachBitmap() {
  KrDib* b = bitmap;
  bitmap = nullptr;
  return b;
}

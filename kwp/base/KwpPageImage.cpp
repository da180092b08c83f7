/*
 * Copies, clones and frees cached renderings as whole packed DIB blocks; the clone starts from an
 * empty image and lets the copy size and fill it.
 */
#include <cstring>
#include <new>

#include "image/KrDib.h"
#include "kwp/base/KwpPageImage_p.h"

void KwpPageDeleteImage(KrDib* image) { delete image; }

bool KwpPageCopyImage(KrDib* dest, const KrDib* src) {
  // An image is not copied onto itself, because create would rebuild the buffer still to be read.
  if (dest == nullptr || src == nullptr || src->dib() == nullptr || dest == src) return false;
  int32_t w = 0, h = 0;
  src->size(&w, &h);
  if (dest->create(w, h, src->bitCount()) == 0) return false;
  // Same size and depth: the same packed layout, palette included.
  if (dest->dibSize() != src->dibSize()) return false;
  std::memcpy(dest->dib(), src->dib(), static_cast<size_t>(src->dibSize()));
  return true;
}

KrDib* KwpPageCloneImage(const KrDib* src) {
  if (src == nullptr || src->dib() == nullptr) return nullptr;
  KrDib* copy;
  try {
    copy = new KrDib();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!KwpPageCopyImage(copy, src)) {
    // The copy failed, so the half-made image is still owned here.
    delete copy;
    return nullptr;
  }
  return copy;
}

bool KwpPageImageHasPixels(const KrDib* image) {
  return image != nullptr && image->dib() != nullptr && image->bits() != nullptr;
}

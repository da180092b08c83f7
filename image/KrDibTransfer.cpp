// KrDib: creation from other images, ownership transfer, copies, the logical
// size, the source record and snapshots.
#include <cstring>

#include "common/context/KrHeap.h"
#include "image/KrDib.h"
#include "image/KrDibSnapshot.h"
#include "image/KrDibSource.h"
#include "platform/BMemory.h"

namespace {

// Compares header fields only; equal shapes can still have different block sizes, which copy()
// checks separately.
bool SameShape(const KrBitmapInfoHeader* a, const KrBitmapInfoHeader* b) {
  return a->biBitCount == b->biBitCount && a->biWidth == b->biWidth &&
         a->biHeight == b->biHeight;
}

}  // namespace

// The size rests on biSizeImage as stored, so the header must be right before a block is copied or
// compressed. The sum is made in 64 bits; a null DIB or a total above INT32_MAX gives 0, which the
// allocating callers treat as failure.
int32_t KrDibBlockSize(const KrBitmapInfoHeader* dib) {
  if (!dib) return 0;
  const int64_t total = static_cast<int64_t>(KrDibPixelOffset(dib)) + dib->biSizeImage;
  return total > INT32_MAX ? 0 : static_cast<int32_t>(total);
}

// The heap of the new block is recorded in the kDibHostHeap bit of its own header, because
// KrDibFreeBlock picks the matching free function by that bit. The bit copied from the original
// may be wrong for the duplicate and is therefore set or removed. A null dib returns null without
// touching the status; an unusable size or a failed allocation sets kStatusNoMemory on image, if
// one is given.
KrBitmapInfoHeader* KrDibDuplicateBlock(KrDib* image, const KrBitmapInfoHeader* dib,
                                        int hostHeap) {
  if (!dib) return nullptr;
  const int32_t bytes = KrDibBlockSize(dib);
  void* block = bytes <= 0 ? nullptr
                : hostHeap ? BMalloc(static_cast<size_t>(bytes))
                           : KrMalloc(bytes);
  if (!block) {
    if (image) image->setStatus(KrDib::kStatusNoMemory);
    return nullptr;
  }
  std::memcpy(block, dib, static_cast<size_t>(bytes));
  auto* copy = static_cast<KrBitmapInfoHeader*>(block);
  if (hostHeap) {
    copy->biClrImportant |= KrDib::kDibHostHeap;
  } else {
    copy->biClrImportant &= ~KrDib::kDibHostHeap;
  }
  return copy;
}

// Nulls the caller's pointer after freeing, so a second call on the same variable does nothing.
void KrDibFreeBlock(KrBitmapInfoHeader** dib) {
  if (!dib || !*dib) return;
  if ((*dib)->biClrImportant & KrDib::kDibHostHeap) {
    BFree(*dib);
  } else {
    KrFree(*dib);
  }
  *dib = nullptr;
}

KrDib* KrDibCreate(int32_t width, int32_t height, int maskOpaque) {
  KrDib* image = nullptr;
  try {
    image = new KrDib();
  } catch (...) {
    return nullptr;
  }
  if (!image->createWithMask(width, height, 1, maskOpaque, 16)) {
    delete image;
    return nullptr;
  }
  return image;
}

// A side of -1 is taken from other, and the depth is other's or 16 without one. With other at 200
// x 100 and 24 bits, createLike(other, -1, 50) asks create() for 200 x 50 at 24 bits.
int KrDib::createLike(const KrDib* other, int32_t width, int32_t height) {
  if (other && !other->m_pDib) return 0;
  const int32_t bits = other ? other->bitCount() : 16;
  if (width == -1) width = other ? other->m_pDib->biWidth : width;
  if (height == -1) height = other ? other->m_pDib->biHeight : height;
  return create(width, height, bits);
}

// bits must hold at least biSizeImage bytes in the row layout create() chose; nothing is converted
// or padded here.
int KrDib::createFromBits(int32_t width, int32_t height, const void* bits, int32_t bitCount) {
  if (!bits) return 0;
  if (!create(width, height, bitCount)) return 0;
  std::memcpy(this->bits(), bits, m_pDib->biSizeImage);
  return 1;
}

// Shares both blocks without copying. They still belong to other, which must keep them for as long
// as this image uses them.
int KrDib::borrow(const KrDib* other) {
  if (m_bHostHeap || !other || !other->m_pDib || other == this) return 0;
  clear();
  m_pDib = other->m_pDib;
  m_nFlags = kDibBorrowed;
  if (other->m_pMask) {
    m_pMask = other->m_pMask;
    m_nFlags |= kMaskBorrowed;
  }
  return 1;
}

// The pointers are nulled before clear(), so it cannot release what the caller receives. A mask
// that is not asked for stays behind and goes with clear(). A borrowed block is returned just the
// same and still belongs to its lender.
KrBitmapInfoHeader* KrDib::detach(KrBitmapInfoHeader** mask) {
  if (m_bHostHeap) return nullptr;
  KrBitmapInfoHeader* dib = m_pDib;
  if (mask) {
    *mask = m_pMask;
    m_pMask = nullptr;
  }
  m_pDib = nullptr;
  clear();
  return dib;
}

uint8_t* KrDib::detachBits(int32_t* outSize) {
  if (outSize) *outSize = 0;
  if (!m_pDib || m_bHostHeap || (m_nFlags & kDibBorrowed) ||
      (m_pDib->biClrImportant & kDibHostHeap)) {
    return nullptr;
  }
  const int32_t size = imageSize();
  // The rows move to the front of the packed DIB's own block, which then
  // goes to the caller: no second block of the picture's size is needed.
  auto* block = reinterpret_cast<uint8_t*>(m_pDib);
  // Source and target can overlap, hence memmove. The move overwrites the header, so the size has
  // to be read before it.
  if (size > 0) std::memmove(block, bits(), static_cast<size_t>(size));
  m_pDib = nullptr;
  clear();
  // Without pixel bytes there is nothing to hand over, and the image has already let go of the
  // block, so it is freed here.
  if (size <= 0) {
    KrFree(block);
    return nullptr;
  }
  if (outSize) *outSize = size;
  return block;
}

// The pointers stay usable afterwards, but image, mask and source record no longer count as
// owners; someone else has to free the blocks.
void KrDib::markBorrowed() {
  if (m_bHostHeap) return;
  if (m_pDib) m_nFlags |= kDibBorrowed;
  if (m_pMask) m_nFlags |= kMaskBorrowed;
  if (m_pSource) m_pSource->markBorrowed();
}

// Replaces the pixels and keeps this image's mask. With share the block stays other's; a block
// other has itself borrowed is duplicated; an owned block changes hands and other carries on as
// its borrower. After the first case other must keep the block while this image uses it, after the
// last case the reverse holds.
int KrDib::takeDib(KrDib* other, int share) {
  if (!other || other == this || !other->m_pDib || m_bHostHeap) return 0;
  KrBitmapInfoHeader* dib = other->m_pDib;
  KrBitmapInfoHeader* mask = m_pMask;
  // Mask pointer and flags are parked in locals across clear() and put back on success as well as
  // after a failed duplicate.
  const uint8_t maskFlags = m_nFlags & (kMaskBorrowed | kAdoptMask);
  // The mask is not affected: keep it across the replacement of the DIB.
  m_pMask = nullptr;
  m_nFlags &= static_cast<uint8_t>(~kMaskBorrowed);
  if (share) {
    clear();
    m_pDib = dib;
    m_nFlags = kDibBorrowed;
  } else if (other->m_nFlags & kDibBorrowed) {
    // Duplicating before clear() means that a failure leaves the old pixels in place.
    KrBitmapInfoHeader* copy = KrDibDuplicateBlock(this, dib, 0);
    if (!copy) {
      m_pMask = mask;
      m_nFlags |= maskFlags;
      return 0;
    }
    clear();
    m_pDib = copy;
  } else {
    clear();
    m_pDib = dib;
    other->m_nFlags |= kDibBorrowed;
  }
  m_pMask = mask;
  m_nFlags |= maskFlags;
  m_nFullWidth = m_pDib->biWidth;
  m_nFullHeight = m_pDib->biHeight;
  return 1;
}

// Copies deeply in one of two ways. A block of the same shape and size is overwritten in place, so
// its address stays valid for whoever else holds it; otherwise the image is cleared and a new
// block made on the heap m_bHostHeap selects. New mask blocks come from the engine heap in both
// cases.
int KrDib::copy(const KrDib* source, int withSource, int withMask) {
  if (!source) return 0;
  if (source == this) return 1;
  if (source->m_pDib) {
    const KrBitmapInfoHeader* wanted = withMask ? source->m_pMask : nullptr;
    // The block sizes must agree as well as the shapes, since biSizeImage can differ and the
    // memcpy would then run past the end of the target.
    if (m_pDib && SameShape(m_pDib, source->m_pDib) &&
        KrDibBlockSize(m_pDib) == KrDibBlockSize(source->m_pDib)) {
      // Copied in place, also into a borrowed block (caller buffers).
      const uint32_t keep = m_pDib->biClrImportant & kDibHostHeap;
      std::memcpy(m_pDib, source->m_pDib, static_cast<size_t>(KrDibBlockSize(m_pDib)));
      // The memcpy brought the source's heap bit along. The bit has to describe the block written
      // to, or KrDibFreeBlock would return it to the wrong heap.
      m_pDib->biClrImportant = (m_pDib->biClrImportant & ~kDibHostHeap) | keep;
      m_nStatus = kStatusOk;
      if (wanted) {
        if (m_pMask && KrDibBlockSize(m_pMask) == KrDibBlockSize(wanted)) {
          std::memcpy(m_pMask, wanted, static_cast<size_t>(KrDibBlockSize(wanted)));
          m_pMask->biClrImportant &= ~kDibHostHeap;
        } else {
          dropMask();
          m_pMask = KrDibDuplicateBlock(this, wanted, 0);
        }
      } else {
        // The old mask belonged to the pixels just overwritten, so it goes when no new one
        // replaces it.
        dropMask();
      }
    } else {
      clear();
      m_pDib = KrDibDuplicateBlock(this, source->m_pDib, m_bHostHeap);
      if (m_pDib) {
        m_nFullWidth = m_pDib->biWidth;
        m_nFullHeight = m_pDib->biHeight;
      }
      if (m_pDib && wanted) m_pMask = KrDibDuplicateBlock(this, wanted, 0);
    }
  } else if (!withSource || !source->m_pSource) {
    return 0;
  }
  // A failed duplicate above shows up only here, through m_nStatus. The value is put back after
  // clear() so the caller can still read the cause.
  if (m_nStatus != kStatusOk) {
    const uint32_t status = m_nStatus;
    clear();
    m_nStatus = status;
    return 0;
  }
  if (withSource && source->m_pSource) {
    KrDibSource* record = ensureSource();
    if (!record || !record->copyFrom(source->m_pSource)) {
      // If the record cannot be copied, the pixels are given up too, so that no partial copy
      // remains.
      delete m_pSource;
      m_pSource = nullptr;
      clear();
      return 0;
    }
  }
  return 1;
}

// Moves what source owns and copies what it has only borrowed. Ownership moves by setting the
// borrowed flags in source: its pointers still work, but this image now answers for the blocks.
// With keepSource, source therefore depends on this image keeping them.
int KrDib::assign(KrDib* source, int withSource, int keepSource) {
  if (source == this) return 1;
  if (!source || m_bHostHeap) return 0;
  clear();
  if (source->m_nFlags & kDibBorrowed) {
    // copy() is told to leave the record out, because moveFrom() can take it over below without
    // duplicating owned data.
    if (!copy(source, 0, 1)) return 0;
    if (withSource && source->m_pSource) {
      KrDibSource* record = ensureSource();
      if (!record || !record->moveFrom(source->m_pSource, keepSource)) {
        clear();
        return 0;
      }
    }
    return 1;
  }
  if (withSource && source->m_pSource) {
    KrDibSource* record = ensureSource();
    if (!record || !record->moveFrom(source->m_pSource, keepSource)) return 0;
  }
  if (!source->m_pDib) return 1;
  KrBitmapInfoHeader* mask = nullptr;
  if (source->m_pMask) {
    // DIB and mask can have different owners, so a borrowed mask is duplicated even though the DIB
    // changes hands. This happens before the DIB is taken, so after a failure source still owns
    // its pixels.
    if (source->m_nFlags & kMaskBorrowed) {
      mask = KrDibDuplicateBlock(this, source->m_pMask, 0);
      if (!mask) return 0;
    } else {
      mask = source->m_pMask;
      source->m_nFlags |= kMaskBorrowed;
    }
  }
  m_pDib = source->m_pDib;
  m_pMask = mask;
  m_nFullWidth = m_pDib->biWidth;
  m_nFullHeight = m_pDib->biHeight;
  source->m_nFlags |= kDibBorrowed;
  // The borrowed flags have to be set by now, so that clear() lets go of the blocks instead of
  // freeing them.
  if (!keepSource) source->clear();
  return 1;
}

// Decides the mask's owner: borrowed leaves it with the caller and overrides copy, copy alone
// installs a duplicate, and with neither the caller's block itself passes to this image. When 0 is
// returned, the caller still owns the mask.
int KrDib::setMask(KrBitmapInfoHeader* mask, int borrowed, int copy) {
  if (!mask || m_bHostHeap || !m_pDib) return 0;
  // Setting the same mask again must not reach dropMask(), which would release the very block to
  // be installed.
  if (mask == m_pMask) return 1;
  if (mask->biWidth != m_pDib->biWidth || mask->biHeight != m_pDib->biHeight ||
      mask->biBitCount != 8) {
    return 0;
  }
  KrBitmapInfoHeader* installed = mask;
  if (copy && !borrowed) {
    installed = KrDibDuplicateBlock(this, mask, 0);
    if (!installed) return 0;
  }
  dropMask();
  m_pMask = installed;
  if (borrowed) m_nFlags |= kMaskBorrowed;
  return 1;
}

int KrDib::setMaskFromImage(const KrDib* other) {
  if (!other || !other->m_pDib || !m_pDib) return 0;
  const KrBitmapInfoHeader* d = other->m_pDib;
  if (d->biWidth != m_pDib->biWidth || d->biHeight != m_pDib->biHeight || d->biBitCount != 8 ||
      !(d->biClrImportant & kDibIsMask)) {
    return 0;
  }
  // The duplicate is made before dropMask(), so the old mask survives a failed allocation.
  KrBitmapInfoHeader* mask = KrDibDuplicateBlock(this, d, 0);
  if (!mask) return 0;
  dropMask();
  m_pMask = mask;
  return 1;
}

// Takes source's DIB or its mask as the new mask. With borrow the block is only shared; otherwise
// an owned block moves here and source becomes its borrower, while one that source has borrowed is
// duplicated. Sizes are compared against source's DIB even when its mask is taken.
int KrDib::takeMask(KrDib* source, int fromDib, int borrow) {
  if (source == this) return 1;
  if (!source || m_bHostHeap || !m_pDib || !source->m_pDib) return 0;
  if (source->m_pDib->biWidth != m_pDib->biWidth ||
      source->m_pDib->biHeight != m_pDib->biHeight) {
    return 0;
  }
  KrBitmapInfoHeader* block = fromDib ? source->m_pDib : source->m_pMask;
  if (!block || block->biBitCount != 8) return 0;
  const bool sourceOwns =
      !(source->m_nFlags & (fromDib ? kDibBorrowed : kMaskBorrowed));
  KrBitmapInfoHeader* installed = block;
  if (!sourceOwns && !borrow) {
    installed = KrDibDuplicateBlock(this, block, 0);
    if (!installed) return 0;
  }
  dropMask();
  m_pMask = installed;
  if (borrow) {
    m_nFlags |= kMaskBorrowed;
  } else if (sourceOwns) {
    source->m_nFlags |= fromDib ? kDibBorrowed : kMaskBorrowed;
  }
  return 1;
}

// The caller owns the result. An image without a mask yields an empty KrDib, not null, and so does
// a failed duplicate, which leaves kStatusNoMemory in the new image.
KrDib* KrDib::maskAsImage() const {
  KrDib* image = nullptr;
  try {
    image = new KrDib();
  } catch (...) {
    return nullptr;
  }
  if (m_pMask) {
    KrBitmapInfoHeader* copy = KrDibDuplicateBlock(image, m_pMask, 0);
    if (copy) image->setDib(copy);
  }
  return image;
}

// Reinterprets the existing block as a picture of another size without reallocating or moving
// pixels; only header fields change. While kLogicalSize is set, m_nFullWidth and m_nFullHeight
// hold the real size, and -1, -1 returns to it. Pixel count and bytes are limited, not each side:
// a 100 x 80 picture at 16 bits may become 50 x 160, both being 8000 pixels and 16000 bytes.
int KrDib::setLogicalSize(int32_t width, int32_t height) {
  if (!m_pDib) return 0;
  dropMask();
  const bool narrowed = (m_nFlags & kLogicalSize) != 0;
  if (width == -1 && height == -1) {
    if (!narrowed) return 1;
    width = m_nFullWidth;
    height = m_nFullHeight;
  }
  if (width < 1 || height < 1) return 0;
  const int64_t target = static_cast<int64_t>(width) * height;
  if (narrowed) {
    if (target > static_cast<int64_t>(m_nFullWidth) * m_nFullHeight) return 0;
  } else {
    if (target > static_cast<int64_t>(m_pDib->biWidth) * m_pDib->biHeight) return 0;
    // The rows of the target must fit the block that exists.
    m_nFullWidth = m_pDib->biWidth;
    m_nFullHeight = m_pDib->biHeight;
  }
  // Rows round up to whole bytes, so equal pixel counts can need different space. At 1 bit, 8 x 8
  // takes 8 bytes, but 4 x 16 takes 16 and is refused.
  const int64_t stride = (static_cast<int64_t>(m_pDib->biBitCount) * width + 7) / 8;
  const int64_t fullStride = (static_cast<int64_t>(m_pDib->biBitCount) * m_nFullWidth + 7) / 8;
  if (stride * height > fullStride * m_nFullHeight) {
    // Takes back the full size noted just above, as this call has narrowed nothing.
    if (!narrowed) m_nFullWidth = m_nFullHeight = 0;
    return 0;
  }
  m_nFlags |= kLogicalSize;
  // Back at full size, flag and remembered size are dropped, so the next call measures against the
  // header again.
  if (width == m_nFullWidth && height == m_nFullHeight) {
    m_nFlags &= static_cast<uint8_t>(~kLogicalSize);
    m_nFullWidth = 0;
    m_nFullHeight = 0;
  }
  m_pDib->biWidth = width;
  m_pDib->biHeight = height;
  m_pDib->biSizeImage = static_cast<uint32_t>(stride * height);
  return 1;
}

void KrDib::setResolution(int32_t x, int32_t y) {
  if (!m_pDib) return;
  m_pDib->biXPelsPerMeter = x;
  m_pDib->biYPelsPerMeter = y;
}

// Creates the record on first use and returns the same one afterwards. It belongs to the image, so
// callers must not delete it.
KrDibSource* KrDib::ensureSource() {
  if (!m_pSource) {
    try {
      m_pSource = new KrDibSource();
    } catch (...) {
      return nullptr;
    }
  }
  return m_pSource;
}

int KrDib::setSourceData(const uint8_t* data, uint32_t size, uint32_t colorKey, int borrowed,
                         int keepProvider) {
  // Tested before clear(), so refused data leaves the image untouched.
  if (!data || size == 0) return 0;
  clear();
  KrDibSource* record = ensureSource();
  if (!record) return 0;
  return keepProvider ? record->setKeepProvider(data, size, colorKey, borrowed)
                      : record->set(data, size, colorKey, borrowed);
}

int KrDib::setSourceProvider(ObjDataBase* provider) {
  if (!provider) return 0;
  clear();
  KrDibSource* record = ensureSource();
  if (!record) return 0;
  record->clear(0);
  record->m_pProvider = provider;
  return 0;
}

ObjDataBase* KrDib::sourceProvider() const { return m_pSource ? m_pSource->m_pProvider : nullptr; }

int KrDib::hasSourceData() const { return m_pSource && m_pSource->m_pData ? 1 : 0; }

// With fetch, the provider is asked only while no bytes are held. What it delivers is stored as
// owned data and the provider is kept, so later calls return the stored bytes. The returned
// pointer still belongs to the record, and size is written only on success.
const uint8_t* KrDib::sourceData(uint32_t* size, int fetch) {
  if (!m_pSource) return nullptr;
  if (!m_pSource->m_pData && fetch && m_pSource->m_pProvider) {
    uint32_t got = 0;
    const uint8_t* data = KrDibProviderData(m_pSource->m_pProvider, &got);
    if (data && got) m_pSource->setKeepProvider(data, got, KrDibSource::kNoColorKey, 0);
  }
  if (!m_pSource->m_pData) return nullptr;
  if (size) *size = m_pSource->m_nSize;
  return m_pSource->m_pData;
}

int32_t KrDib::sourceKind() const { return m_pSource ? m_pSource->kind() : 0; }

int KrDib::setSource(KrDibSource* record, int copy) {
  if (!record) return 0;
  clear();
  // Without this test the record passed in would be deleted and then used.
  if (record == m_pSource) return 1;
  delete m_pSource;
  m_pSource = nullptr;
  // Without copy the image takes over the caller's record; with copy the caller keeps it and the
  // image gets its own.
  if (!copy) {
    m_pSource = record;
    return 1;
  }
  KrDibSource* own = ensureSource();
  return own ? own->copyFrom(record) : 0;
}

// Turns the packed DIB itself into the source data. An engine-heap block is not copied: record and
// image point at the same bytes, so the pixels stay usable unless dropPixels is set.
int KrDib::keepAsSource(int dropPixels, uint32_t colorKey) {
  if (!m_pDib) return 0;
  KrDibSource* record = ensureSource();
  if (!record) return 0;
  record->clear(0);
  const int32_t bytes = dibSize();
  if (m_pDib->biClrImportant & kDibHostHeap) {
    // The record frees with the engine heap: keep an engine-heap copy.
    KrBitmapInfoHeader* copy = KrDibDuplicateBlock(this, m_pDib, 0);
    if (!copy) return 0;
    record->set(reinterpret_cast<const uint8_t*>(copy), static_cast<uint32_t>(bytes), colorKey, 0);
  } else {
    // A borrowed block stays borrowed in the record as well.
    record->set(reinterpret_cast<const uint8_t*>(m_pDib), static_cast<uint32_t>(bytes), colorKey,
                (m_nFlags & kDibBorrowed) ? 1 : 0);
    // If the image owned the block, the record frees it from now on, and this flag keeps the image
    // from freeing it a second time.
    m_nFlags |= kDibBorrowed;
  }
  if (dropPixels) clear();
  return 1;
}

// The image keeps its pixels; the caller owns the snapshot and has to delete it.
KrDibSnapshot* KrDib::compress(int withoutMask) const {
  if (!m_pDib) return nullptr;
  KrDibSnapshot* snapshot = nullptr;
  try {
    snapshot = new KrDibSnapshot();
  } catch (...) {
    return nullptr;
  }
  if (!snapshot->set(m_pDib, withoutMask ? nullptr : m_pMask)) {
    delete snapshot;
    return nullptr;
  }
  return snapshot;
}

int KrDib::restore(const KrDibSnapshot* snapshot) {
  if (m_bHostHeap || !snapshot || !snapshot->hasDib()) return 0;
  // The old picture goes before the expansion, so a blob that cannot be expanded leaves the image
  // empty.
  clear();
  KrBitmapInfoHeader* dib = nullptr;
  KrBitmapInfoHeader* mask = nullptr;
  // The mask is requested only if one was stored, because expand() fails as a whole when asked for
  // a missing part.
  if (!snapshot->expand(&dib, snapshot->hasMask() ? &mask : nullptr)) return 0;
  // A restored block is always from the engine heap.
  dib->biClrImportant &= ~kDibHostHeap;
  setDib(dib);
  m_pMask = mask;
  return 1;
}

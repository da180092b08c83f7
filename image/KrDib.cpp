/*
 * Manages a packed DIB, with header, palette and pixels in one block, and an optional mask DIB
 * beside it. Flags record whether each block is owned or borrowed, and whatever replaces a block
 * uses them to decide between freeing it and merely forgetting it. The size and offset helpers fix
 * where the pixels start, and the accessors and fills build on them. Creating a picture goes
 * through allocate(), which empties the object first, while the attach and set methods take in
 * blocks made elsewhere.
 */
#include "image/KrDib.h"

#include <cstring>
#include <new>

#include "common/geometry/KrBitmap.h"
#include "common/geometry/KrFill.h"
#include "common/context/KrHeap.h"
#include "image/DibAlloc.h"
#include "image/KrDibSnapshot.h"
#include "image/KrDibSource.h"
#include "platform/BMemory.h"

namespace {

bool KnownBitCount(int32_t bitCount) {
  switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Rows are padded only to a whole byte. For 10 x 4 at 1 bit the head is 40 + 8 = 48, a row takes
// (10 + 7) / 8 = 2 bytes and the total is 56. headerPart is left untouched when the result is 0.
int32_t KrDibSizeFor(int32_t* headerPart, int32_t width, int32_t height, int32_t bitCount) {
  if (width < 1 || height < 1 || bitCount < 1 || bitCount > 32) return 0;
  int64_t head = 40;
  if (bitCount <= 8) head += 4 * (int64_t{1} << bitCount);
  if (bitCount == 16) head += 12;
  const int64_t stride = (static_cast<int64_t>(bitCount) * width + 7) / 8;
  const int64_t total = head + stride * height;
  if (total > INT32_MAX) return 0;
  if (headerPart) *headerPart = static_cast<int32_t>(head);
  return static_cast<int32_t>(total);
}

// Compression 3 means bit fields: three 4-byte colour masks sit before the pixels, so with no
// palette entries they start at byte 52.
int32_t KrDibPixelOffset(const KrBitmapInfoHeader* dib) {
  return 40 + 4 * DibPaletteEntries(dib) + (dib->biCompression == 3 ? 12 : 0);
}

// Red is the lowest byte of color. 0x336699 has r 0x99, g 0x66 and b 0x33, giving 0x9800 | 0x0320
// | 0x06 = 0x9B26.
uint16_t ColorRefToRgb565(uint32_t color) {
  const uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}

void DibFill16(KrBitmapInfoHeader* dib, uint32_t color, int32_t, int32_t) {
  if (!dib || dib->biBitCount < 16 || dib->biHeight < 1 || dib->biWidth < 1) return;
  const uint16_t value = ColorRefToRgb565(color);
  const int32_t stride = KrBitmap::bytesPerLine(dib, 8);
  uint8_t* row = reinterpret_cast<uint8_t*>(dib) + KrDibPixelOffset(dib);
  // One 16-bit word per pixel, also for deeper images, so a row never runs
  // past its stride.
  for (int32_t y = 0; y < dib->biHeight; ++y, row += stride) {
    kr_memset16_arm(row, value, dib->biWidth);
  }
}

void* KrDib::operator new(size_t size) {
  void* p = size <= INT32_MAX ? KrMalloc(static_cast<int32_t>(size)) : nullptr;
  // A plain operator new must throw instead of returning null, or the constructor would run on a
  // null object.
  if (!p) throw std::bad_alloc();
  return p;
}

void KrDib::operator delete(void* p) { KrFree(p); }

KrDib::KrDib() = default;

KrDib::~KrDib() { release(); }

// Overwrites the pointers without freeing, so it must not be called while the object owns blocks;
// clear() or release() does the freeing. A host-heap object also refuses attach() and
// attachBuffer().
void KrDib::init(int hostHeap) {
  m_pCompanion = nullptr;
  m_pSource = nullptr;
  m_nFlags = 0;
  m_nFullWidth = 0;
  m_nFullHeight = 0;
  m_nStatus = 0;
  m_bHostHeap = hostHeap != 0 ? 1 : 0;
  m_pDib = nullptr;
  m_pMask = nullptr;
}

void KrDib::freeDibBlock(KrBitmapInfoHeader* block) const {
  if (!block) return;
  // The block's own header tells which heap it came from, so this bit must survive until the block
  // is freed.
  if (block->biClrImportant & kDibHostHeap) {
    BFree(block);
  } else {
    KrFree(block);
  }
}

void KrDib::clear() {
  if (m_pDib && !(m_nFlags & kDibBorrowed)) freeDibBlock(m_pDib);
  m_pDib = nullptr;
  // Must come before the flags are zeroed, since dropMask() reads kMaskBorrowed to decide whether
  // to free.
  dropMask();
  m_nFlags = 0;
  m_nStatus = 0;
  m_nFullWidth = 0;
  m_nFullHeight = 0;
}

void KrDib::dropMask() {
  // No host-heap bit is checked for masks, so an owned mask has to come from the engine heap.
  if (m_pMask && !(m_nFlags & kMaskBorrowed)) KrFree(m_pMask);
  m_nFlags &= static_cast<uint8_t>(~kMaskBorrowed);
  m_pMask = nullptr;
}

void KrDib::release() {
  clear();
  delete m_pSource;
  m_pSource = nullptr;
  delete m_pCompanion;
  m_pCompanion = nullptr;
}

int32_t KrDib::bitCount() const { return m_pDib ? m_pDib->biBitCount : 0; }

void KrDib::size(int32_t* width, int32_t* height) const {
  if (width) *width = m_pDib ? m_pDib->biWidth : 0;
  if (height) *height = m_pDib ? m_pDib->biHeight : 0;
}

// Relies on biSizeImage from the header and does not work out the rows again.
int32_t KrDib::dibSize() const {
  return m_pDib ? KrDibPixelOffset(m_pDib) + static_cast<int32_t>(m_pDib->biSizeImage) : 0;
}

int32_t KrDib::bytesPerLine(int32_t alignment) const {
  return m_pDib ? KrBitmap::bytesPerLine(m_pDib, alignment) : 0;
}

int32_t KrDib::imageSize() const { return m_pDib ? static_cast<int32_t>(m_pDib->biSizeImage) : 0; }

uint8_t* KrDib::bits() const {
  return m_pDib ? reinterpret_cast<uint8_t*>(m_pDib) + KrDibPixelOffset(m_pDib) : nullptr;
}

uint8_t* KrDib::maskBits() const {
  return m_pMask ? reinterpret_cast<uint8_t*>(m_pMask) + KrDibPixelOffset(m_pMask) : nullptr;
}

int KrDib::allocate(int32_t width, int32_t height, int32_t bitCount, int withMask, int maskOpaque) {
  if (bitCount == 0) bitCount = 16;
  // The old picture is gone from here on, even if the allocation below fails.
  clear();
  KrBitmapInfoHeader* dib = nullptr;
  // Zero or negative sizes, unknown depths and sizes beyond 31 bits fail.
  if (KnownBitCount(bitCount) && width > 0 && height > 0) {
    dib = m_bHostHeap ? DibAllocHost(width, height, bitCount) : DibAlloc(width, height, bitCount);
  }
  if (!dib) {
    m_nStatus = kStatusNoMemory;
    return 0;
  }
  m_pDib = dib;
  m_nFullWidth = width;
  m_nFullHeight = height;
  if (withMask && !createMask(nullptr, maskOpaque)) {
    clear();
    // Set after clear(), which resets the status and would otherwise wipe out the failure.
    m_nStatus = kStatusNoMemory;
    return 0;
  }
  return m_nStatus == kStatusOk ? 1 : 0;
}

int KrDib::create(int32_t width, int32_t height, int32_t bitCount) {
  return allocate(width, height, bitCount, 0, 0);
}

int KrDib::createWithMask(int32_t width, int32_t height, int withMask, int maskOpaque,
                          int32_t bitCount) {
  return allocate(width, height, bitCount, withMask, maskOpaque);
}

// Any earlier mask is dropped before the new one is allocated, so a failure there leaves none.
// With data, width * height bytes are copied without row padding, 40 for a 10 x 4 picture; without
// it the plane stays as allocated for maskOpaque.
int KrDib::createMask(const uint8_t* data, int maskOpaque) {
  if (!m_pDib) return 0;
  dropMask();
  const int32_t width = m_pDib->biWidth, height = m_pDib->biHeight;
  KrBitmapInfoHeader* mask = DibAllocLevelPlane(width, height, maskOpaque);
  if (!mask) return 0;
  // The palette area of a mask is never read; keep it defined.
  std::memset(reinterpret_cast<uint8_t*>(mask) + 40, 0, 1024);
  if (data) {
    std::memcpy(reinterpret_cast<uint8_t*>(mask) + KrDibPixelOffset(mask), data,
                static_cast<size_t>(width) * static_cast<size_t>(height));
  }
  m_pMask = mask;
  return 1;
}

int KrDib::attachBuffer(void* buffer, int32_t width, int32_t height, int32_t bitCount) {
  if (m_bHostHeap || !buffer || width < 1 || height < 1) return 0;
  // Depths of 24 and 32 become 16 here, just as 0 does.
  if (bitCount == 0 || bitCount > 23) bitCount = 16;
  if (bitCount < 0 || KrDibSizeFor(nullptr, width, height, bitCount) == 0) return 0;
  auto* dib = static_cast<KrBitmapInfoHeader*>(buffer);
  // The buffer may be the block this object already owns. clear() would free it just before the
  // header is written into it, so that case resets the rest by hand and stays owner.
  const bool keepOwned = dib == m_pDib && !(m_nFlags & kDibBorrowed);
  if (keepOwned) {
    dropMask();
    m_nFlags = 0;
    m_nStatus = 0;
  } else {
    clear();
  }
  *dib = DibHeaderForRows(width, height, bitCount);
  // Moves the pixel start by 12 bytes, matching the head KrDibSizeFor counts for 16 bits.
  if (bitCount == 16) dib->biCompression = 3;
  m_pDib = dib;
  if (!keepOwned) m_nFlags = kDibBorrowed;
  m_nFullWidth = 0;
  m_nFullHeight = 0;
  return 1;
}

int KrDib::attach(KrBitmapInfoHeader* dib, int borrowed) {
  if (!dib || m_bHostHeap) return 0;
  // Attaching the block already owned keeps ownership even if borrowed is set; going through
  // clear() would free it.
  if (dib == m_pDib && !(m_nFlags & kDibBorrowed)) {
    dropMask();
    m_nFlags = 0;
    m_nStatus = 0;
    m_nFullWidth = 0;
    m_nFullHeight = 0;
    return 1;
  }
  clear();
  m_pDib = dib;
  if (borrowed) m_nFlags = kDibBorrowed;
  return 1;
}

int KrDib::setDib(KrBitmapInfoHeader* dib) {
  if (m_pDib && m_pDib != dib && !(m_nFlags & kDibBorrowed)) freeDibBlock(m_pDib);
  m_pDib = dib;
  // Runs before the flags are zeroed, so that a borrowed mask is not freed. Zeroing them then
  // makes this object the owner of dib, even if it was borrowed before.
  setMaskDib(nullptr);
  m_nFlags = 0;
  m_nFullWidth = dib ? dib->biWidth : 0;
  m_nFullHeight = dib ? dib->biHeight : 0;
  return 1;
}

int KrDib::setMaskDib(KrBitmapInfoHeader* mask) {
  // Passing the current mask again keeps it, but it counts as owned afterwards.
  if (m_pMask && m_pMask != mask && !(m_nFlags & kMaskBorrowed)) KrFree(m_pMask);
  m_nFlags &= static_cast<uint8_t>(~kMaskBorrowed);
  m_pMask = mask;
  return 1;
}

void KrDib::fill(uint32_t color, int32_t alpha) {
  if (!m_pDib) return;
  // Black and white repeat one byte throughout, 0x0000 or 0xFFFF in RGB565, so a single memset
  // covers all rows.
  if (m_pDib->biBitCount > 8 && alpha == 255 && (color == 0 || color == 0xFFFFFF)) {
    const int32_t bytes = static_cast<int32_t>(
        static_cast<int64_t>(KrBitmap::bytesPerLine(m_pDib, 8)) * m_pDib->biHeight);
    std::memset(bits(), color == 0 ? 0 : 0xFF, static_cast<size_t>(bytes));
    return;
  }
  DibFill16(m_pDib, color, alpha, 1);
}

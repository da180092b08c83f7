// KrDib: the engine's image. One packed device-independent bitmap (the
// 40-byte information header, the palette for up to 8 bits per pixel, three
// colour-mask words for 16 bits per pixel, then the rows, top row first, in
// one heap block) and an optional mask: a second packed DIB of 8 bits per
// pixel and the same size whose bytes are per-pixel opacity (0 transparent,
// 255 opaque). The painter uses the mask as its target's alpha plane.
//
// Rows are (bit count x width + 7) / 8 bytes: padded to a whole byte, never
// to 4 bytes. 16-bit pixels are RGB565 (red in bits 11-15).
//
// Ownership: both blocks are owned unless flagged borrowed (attach with the
// borrow flag, attachBuffer); a borrowed block is never freed or resized here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/KrBitmapInfoHeader.h"

class KrDibSource;
class KrDibSnapshot;
class ObjDataBase;

// The image's companion: an object of another layer that lives as long as the
// image; the image only deletes it.
class KrDibCompanion {
 public:
  virtual ~KrDibCompanion() = default;
};

class KrDib {
 public:
  // m_nFlags bits.
  static constexpr uint8_t kDibBorrowed = 0x01;
  static constexpr uint8_t kLogicalSize = 0x02;
  static constexpr uint8_t kMaskBorrowed = 0x04;
  static constexpr uint8_t kAdoptMask = 0x08;

  // m_nStatus values.
  static constexpr uint32_t kStatusOk = 0;
  static constexpr uint32_t kStatusUndecodable = 2;
  static constexpr uint32_t kStatusNoMemory = 3;

  // biClrImportant flags of a packed DIB.
  static constexpr uint32_t kDibIsMask = 0x01;
  static constexpr uint32_t kDibHostHeap = 0x08;

  KrDib();
  virtual ~KrDib();
  KrDib(const KrDib&) = delete;
  KrDib& operator=(const KrDib&) = delete;

  static void* operator new(size_t size);
  static void operator delete(void* p);

  // Resets an object to empty; hostHeap selects host-heap mode (new blocks
  // from BMalloc, no borrowing or attaching).
  void init(int hostHeap);
  // Frees the packed DIB unless borrowed, drops the mask, zeroes flags,
  // status and full size.
  void clear();
  // Frees the mask unless borrowed.
  void dropMask();
  // clear(); the destructor calls it.
  void release();

  // Queries; all 0 for an empty image.
  int32_t bitCount() const;
  void size(int32_t* width, int32_t* height) const;
  int32_t dibSize() const;
  // Row stride for an alignment of 8, 16 or 32 bits; 0 for other alignments.
  int32_t bytesPerLine(int32_t alignment) const;
  int32_t imageSize() const;
  uint8_t* bits() const;
  // The mask's first row (the alpha plane, width bytes a row), or null.
  uint8_t* maskBits() const;
  KrBitmapInfoHeader* dib() const { return m_pDib; }
  KrBitmapInfoHeader* maskDib() const { return m_pMask; }
  uint32_t status() const { return m_nStatus; }
  uint8_t flags() const { return m_nFlags; }

  // Creation: each empties the image first. 1 on success, 0 on failure
  // (status 3 when memory ran out).
  int allocate(int32_t width, int32_t height, int32_t bitCount, int withMask, int maskOpaque);
  int create(int32_t width, int32_t height, int32_t bitCount);
  int createWithMask(int32_t width, int32_t height, int withMask, int maskOpaque, int32_t bitCount);
  // Replaces the mask by a new one of the image's size, every byte 255
  // (maskOpaque) or 0, then copies width x height bytes from data if given.
  int createMask(const uint8_t* data, int maskOpaque);

  // Uses caller memory (KrDibSizeFor bytes) as a borrowed packed DIB; writes
  // its header. Bit counts 0 and above 23 become 16.
  int attachBuffer(void* buffer, int32_t width, int32_t height, int32_t bitCount);
  // Installs a packed DIB, borrowed when `borrowed` is not 0.
  int attach(KrBitmapInfoHeader* dib, int borrowed);
  // Replaces the packed DIB by an owned one (null empties); drops the mask.
  int setDib(KrBitmapInfoHeader* dib);
  // Replaces the mask pointer (owned).
  int setMaskDib(KrBitmapInfoHeader* mask);

  // Sets every pixel to the COLORREF; the mask is not touched.
  void fill(uint32_t color, int32_t alpha);

  // ---- Creation from other images and bits ---------------------------------
  // create() with other's bit count (16 for null); -1 takes other's width or
  // height. 0 when other has no packed DIB.
  int createLike(const KrDib* other, int32_t width, int32_t height);
  // create(), then biSizeImage bytes from bits. Null bits: 0, nothing changes.
  int createFromBits(int32_t width, int32_t height, const void* bits, int32_t bitCount);

  // ---- Ownership transfer ---------------------------------------------------
  // Empties this image and borrows other's packed DIB and mask.
  int borrow(const KrDib* other);
  // Hands out the packed DIB (and the mask through `mask`), then empties the
  // image; the caller owns what it was given. Null in host-heap mode.
  KrBitmapInfoHeader* detach(KrBitmapInfoHeader** mask);
  // Marks the packed DIB, the mask and the source data as borrowed.
  void markBorrowed();
  // Takes other's packed DIB: moved (share 0; a borrowed one is duplicated) or
  // borrowed (share set). The mask is not affected.
  int takeDib(KrDib* other, int share);
  // Makes this image an independent copy of source.
  int copy(const KrDib* source, int withSource, int withMask);
  // Moves source's buffers here when it can, copies them when it must.
  int assign(KrDib* source, int withSource, int keepSource);
  // Installs a mask of this image's size: a duplicate (copy, not borrowed),
  // the block itself, or borrowed.
  int setMask(KrBitmapInfoHeader* mask, int borrowed, int copy);
  // Installs a duplicate of other's packed DIB as the mask when it is a mask
  // of this image's size.
  int setMaskFromImage(const KrDib* other);
  // Takes source's mask (fromDib 0) or its 8-bit packed DIB (fromDib set).
  int takeMask(KrDib* source, int fromDib, int borrow);
  // A new image (engine heap) holding a copy of the mask; empty without one.
  KrDib* maskAsImage() const;

  // ---- Logical size and resolution ------------------------------------------
  // Narrows the visible size without reallocating; (-1, -1) restores.
  int setLogicalSize(int32_t width, int32_t height);
  void setResolution(int32_t x, int32_t y);
  int32_t fullWidth() const { return m_nFullWidth; }
  int32_t fullHeight() const { return m_nFullHeight; }

  // ---- Source record --------------------------------------------------------
  int setSourceData(const uint8_t* data, uint32_t size, uint32_t colorKey, int borrowed,
                    int keepProvider);
  int setSourceProvider(ObjDataBase* provider);
  ObjDataBase* sourceProvider() const;
  int hasSourceData() const;
  const uint8_t* sourceData(uint32_t* size, int fetch);
  int32_t sourceKind() const;
  int setSource(KrDibSource* record, int copy);
  KrDibSource* source() const { return m_pSource; }
  int keepAsSource(int dropPixels, uint32_t colorKey);

  // ---- Snapshot -------------------------------------------------------------
  // A compressed copy of the packed DIB (and the mask unless withoutMask), or
  // null. The image is not changed.
  KrDibSnapshot* compress(int withoutMask) const;
  // Empties the image and expands the snapshot into it.
  int restore(const KrDibSnapshot* snapshot);

  int hostHeap() const { return m_bHostHeap; }
  void setStatus(uint32_t status) { m_nStatus = status; }

 private:
  void freeDibBlock(KrBitmapInfoHeader* block) const;
  KrDibSource* ensureSource();

  KrDibCompanion* m_pCompanion = nullptr;  // owned
  uint8_t m_nFlags = 0;
  // 32-bit (internal, never stored) so narrowing works above 32,767.
  int32_t m_nFullWidth = 0;
  int32_t m_nFullHeight = 0;
  uint32_t m_nStatus = 0;
  int8_t m_bHostHeap = 0;
  KrDibSource* m_pSource = nullptr;  // owned
  KrBitmapInfoHeader* m_pDib = nullptr;
  KrBitmapInfoHeader* m_pMask = nullptr;
};

// A new 16-bit image with a mask (255 or 0) on the engine heap, or null.
KrDib* KrDibCreate(int32_t width, int32_t height, int maskOpaque);
// A copy of the whole packed DIB in a new block of the chosen heap (bit 3 of
// biClrImportant tells which); null for null dib, status 3 on image when the
// allocation fails.
KrBitmapInfoHeader* KrDibDuplicateBlock(KrDib* image, const KrBitmapInfoHeader* dib,
                                        int hostHeap);
// Frees a block by the heap bit of its biClrImportant and nulls the pointer.
void KrDibFreeBlock(KrBitmapInfoHeader** dib);
// Size of the whole packed DIB block (header part + biSizeImage); 0 for null.
int32_t KrDibBlockSize(const KrBitmapInfoHeader* dib);

// Size of a packed DIB of these dimensions (16 bits implies the 12 mask
// bytes); the header part (header, palette, masks) through headerPart when
// given. 0 for a width or height below 1, an unknown bit count or a size
// that does not fit 31 bits.
int32_t KrDibSizeFor(int32_t* headerPart, int32_t width, int32_t height, int32_t bitCount);

// Offset of the pixel rows from the start of a packed DIB.
int32_t KrDibPixelOffset(const KrBitmapInfoHeader* dib);

// COLORREF 0x00BBGGRR to RGB565.
uint16_t ColorRefToRgb565(uint32_t color);

// Writes the RGB565 form of the colour into every pixel of a DIB of at least
// 16 bits per pixel; anything else is left alone. The last two arguments are
// not used.
void DibFill16(KrBitmapInfoHeader* dib, uint32_t color, int32_t spare1, int32_t spare2);

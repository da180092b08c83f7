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

#include "common/geometry/KrBitmapInfoHeader.h"
#include "common/geometry/KrRect.h"

class ObjDataAttr;
class KrStream;
struct KrImageInfo;
struct KrPictureTarget;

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
  // Hands over the pixel rows alone (biSizeImage bytes, their size to
  // outSize) as an engine-heap block the caller frees with KrFree, and
  // empties the image. Null, the image untouched, when it owns no pixels
  // (none, borrowed, or in host-heap mode).
  uint8_t* detachBits(int32_t* outSize);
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

  // ---- Pixel operations: resampling, crops, turns, fills, masks, drawing
  // one image into another, picture attributes and colour effects. Unless
  // said otherwise 1 on success, 0 on failure (the image unchanged) and 0
  // for an image without a packed DIB.

  // Resamples in place (not in host-heap mode, not a borrowed DIB); the mask
  // follows. With a memo, the caller vouches that these are the pixels the
  // memo was made from: a memo of this size gives its blocks instead of a
  // resampling, an empty one keeps what the resampling made.
  int scaleTo(int32_t width, int32_t height, struct KrDibScaleMemo* memo = nullptr);
  // Makes target (not in host-heap mode) a copy of this image at the size.
  int scaledCopyInto(int32_t width, int32_t height, KrDib* target) const;
  // A new image (the caller deletes it) at the size, or null.
  KrDib* clone(int32_t width, int32_t height) const;
  // Keeps the part inside [left, right) x [top, bottom); the rectangle may
  // reach outside (white, transparent there). Status 3 without memory.
  int crop(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Cuts the fractions from each side (horizontal pair first). A crop that
  // leaves nothing changes nothing and sets status 2.
  int cropByFractions(double left, double right, double top, double bottom);
  // New images (the caller deletes them) turned about the centre, or
  // sheared by the two angles in degrees; null on failure.
  KrDib* rotate(int32_t degrees) const;
  KrDib* rotated(int32_t degrees) const { return rotate(degrees); }
  // The names other parts of the engine use for the mask transfers.
  KrDib* alphaAsImage() const { return maskAsImage(); }
  int setAlphaFromImage(const KrDib* other) { return setMaskFromImage(other); }
  KrDib* skew(double angleX, double angleY, int withMask) const;
  // Quarter turn in place of a 16-bit or deeper image; work's packed DIB
  // (or a new one) is the scratch. The mask turns with it.
  int rotateInPlace(int32_t angle, KrDib* work);
  // Mirrors the mask and the image in place (8 bits and more).
  int flip(int vertical, int horizontal);
  // The rectangle spanned by the two corners: colour for 16 bits and more,
  // index for 8 bits.
  int fillRect(uint32_t color, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t index);
  // A new 24- or 32-bit packed DIB through out (format codes 6 to 9: 6 and
  // 8 blue first, 7 and 9 red first); the image is unchanged.
  int convertTo(int hostHeap, int32_t formatCode, int useMask, KrBitmapInfoHeader** out) const;
  int convertToHost(int32_t formatCode, int useMask, KrBitmapInfoHeader** out) const {
    return convertTo(1, formatCode, useMask, out);
  }

  // Mask byte `value` wherever a 16-bit pixel equals the colour (the mask
  // is made, opaque, when missing); other depths answer 0.
  int setColorKeyMask(uint32_t color, uint8_t value);
  // Without a mask of its own, takes a copy of source's (resampled to this
  // size); 1 when this image now has a mask it did not have.
  int adoptMaskFrom(const KrDib* source);
  // Drops a mask whose bytes are all 255; 1 when no mask is left.
  int dropOpaqueMask();
  // The whole picture percent % transparent (the mask scaled).
  int setTransparency(double percent);
  int applyTransparency(double percent) { return setTransparency(percent); }
  // Mask bytes scaled from topAlpha on the first row to bottomAlpha on the
  // last (masks of fewer than 3 rows are left alone).
  int fadeMask(int32_t topAlpha, int32_t bottomAlpha);
  int alphaRamp(int32_t topAlpha, int32_t bottomAlpha) { return fadeMask(topAlpha, bottomAlpha); }

  // Drawing source into this image (the target), masks honoured.
  int blitFrom(int32_t x, int32_t y, const KrDib* source, int32_t srcX, int32_t srcY,
               int32_t width, int32_t height);
  int blitFromExact(int32_t x, int32_t y, const KrDib* source, int32_t srcX, int32_t srcY,
                    int32_t width, int32_t height);
  int drawScaledFrom(int32_t x, int32_t y, int32_t width, int32_t height, const KrDib* source,
                     int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight);
  int drawClippedFrom(int32_t x, int32_t y, int32_t width, int32_t height, const KrRect* clip,
                      const KrRect* secondClip, const KrDib* source, int withoutSourceMask);
  int drawClippedFromMasked(int32_t x, int32_t y, int32_t width, int32_t height,
                            const KrRect* clip, const KrRect* secondClip, const KrDib* source) {
    return drawClippedFrom(x, y, width, height, clip, secondClip, source, 0);
  }
  // Alpha-over of a masked 16-bit source into this masked 16-bit image.
  int composite(int32_t x, int32_t y, const KrDib* source, int32_t srcX, int32_t srcY,
                int32_t width, int32_t height);
  int blitMaskFrom(int32_t x, int32_t y, const KrDib* source, int32_t srcX, int32_t srcY,
                   int32_t width, int32_t height);

  // Picture attributes, applied in their order (crop unless skipCrop,
  // transparency, brightness and contrast, blur, one colour mode, flips,
  // shadow).
  int applyAttributes(const ObjDataAttr* attributes, int skipCrop);
  int negative();
  int washout();
  int greyscale();
  int blackAndWhite(int32_t percent);
  int tint(int32_t red, int32_t green, int32_t blue);
  int darkTint(uint32_t color);
  int lightTint(uint32_t color);
  int sepia();
  int brightnessContrast(int32_t contrast, int32_t brightness, int alternative);
  int adjust(int32_t contrast, int32_t brightness, int alternative) {
    return brightnessContrast(contrast, brightness, alternative);
  }
  int applyLookup(const uint8_t* table);
  // Thinning of 8-bit images (glyph coverage, masks) by a separable minimum
  // filter: each destination pixel is the least of the k source pixels of
  // the window centred on it along the row (or the column); the edges the
  // window does not reach, and any pixel with a window wider than the line,
  // are 0 but the line's middle one. Both images 8-bit, the destination at
  // least the source's size; anything else, or k below 1, writes nothing.
  static int minFilterRows(const KrDib* source, KrDib* destination, int32_t k);
  static int minFilterColumns(const KrDib* source, KrDib* destination, int32_t k);
  // The kernel over raw bytes: `lines` lines of `length` elements `step`
  // bytes apart, lines starting `sourceStride` and `destinationStride`
  // bytes apart. The caller vouches for the extents.
  static void minFilterRun(const uint8_t* source, uint8_t* destination, int32_t k,
                           int32_t length, int32_t lines, int32_t step, int32_t sourceStride,
                           int32_t destinationStride);
  // Stack blur of a 16-bit image or an 8-bit mask DIB; maskMode 0 image and
  // mask, 1 the mask only, 2 the image only.
  int blur(int32_t radius, int32_t maskMode);
  int stackBlur(int32_t radius, int32_t maskMode) { return blur(radius, maskMode); }
  // ---- end of the pixel operations

  // ---- Loading by kind (KrDibLoad.cpp). Each stores the loader's status
  // (0 ok, 2 undecodable, 3 no memory) and applies the attributes; 1 when
  // the image now holds the picture. A target gets the kind found and, for
  // a zero width or height, lends its rectangle's size. Failed memory and
  // stream dispatches leave 16 in the engine error word.
  int decodeFileAs(const char* path, int32_t offset, int32_t kind, int32_t width, int32_t height,
                   int32_t percent, const ObjDataAttr* attributes, KrPictureTarget* target);
  // Kind by content at offset, else by extension.
  int decodeFile(const char* path, int32_t offset, int32_t width, int32_t height, int32_t percent,
                 const ObjDataAttr* attributes, KrPictureTarget* target);
  // Metafiles: rendered into the image for a target in mode 2, drawn straight
  // into the target's painter for other modes (the target then keeps `data`),
  // nothing without a target.
  int decodeMemory(const uint8_t* data, int32_t length, int32_t width, int32_t height,
                   int32_t percent, const ObjDataAttr* attributes, KrPictureTarget* target);
  // `length` bytes at `position` of a compound-file stream.
  int decodeStream(KrStream* stream, int32_t length, int32_t position, int32_t width,
                   int32_t height, int32_t percent, const ObjDataAttr* attributes,
                   KrPictureTarget* target);
  // The names the painters use: decodeStream, and the stream header reader
  // (KrImageInfoFromStream).
  int decodeFromStream(KrStream* stream, int32_t length, int32_t position, int32_t width,
                       int32_t height, int32_t percent, const ObjDataAttr* attributes,
                       KrPictureTarget* target) {
    return decodeStream(stream, length, position, width, height, percent, attributes, target);
  }
  static int32_t probeSize(KrStream* stream, int32_t kind, int32_t length, KrImageInfo* info);
  // From the stream's position at the fitted size (KrDibFitDecodeSize),
  // through memory when it fits, retrying at 5 percent less each time.
  int decodeStreamFitted(KrStream* stream, int32_t length, int32_t kind,
                         const ObjDataAttr* attributes, KrPictureTarget* target);
  // The same with the calling thread's time budget off.
  int loadFile(const char* path, int32_t offset, int32_t width, int32_t height, int32_t percent,
               const ObjDataAttr* attributes, KrPictureTarget* target);
  int loadMemory(const uint8_t* data, int32_t length, int32_t width, int32_t height,
                 int32_t percent, const ObjDataAttr* attributes, KrPictureTarget* target);
  int loadStreamRange(KrStream* stream, int32_t length, int32_t position, int32_t width,
                      int32_t height, int32_t percent, const ObjDataAttr* attributes,
                      KrPictureTarget* target);
  int loadStream(KrStream* stream, int32_t length, int32_t kind, const ObjDataAttr* attributes,
                 KrPictureTarget* target);
  // The picture again from the source record into targetImage (or this
  // image): the provider's load, a decode of the data, or a scaled copy of
  // a bare-DIB source.
  int loadPicture(const ObjDataAttr* attributes, KrPictureTarget* target, int32_t argument,
                  int32_t width, int32_t height, int32_t percent, KrDib* targetImage);
  // Header information of the source data.
  int32_t sourceImageInfo(KrImageInfo* info) const;

  // ---- Saving by kind (KrDibSave.cpp): 3 PNG (mask as alpha), 4 BMP, 1 JPEG.
  static int saveDibAs(const char* path, const KrBitmapInfoHeader* dib, int32_t kind,
                       const KrBitmapInfoHeader* mask);
  int saveToFile(const char* path, int32_t* width, int32_t* height, int32_t kind) const;
  // The rectangle [left, right) x [top, bottom) with the mask's same part.
  int saveRectToFile(const char* path, int32_t kind, int32_t left, int32_t top, int32_t right,
                     int32_t bottom) const;
  // A new engine-heap block: 1 JPEG (quality 80), 3 PNG, 4 BMP file, 12 bare
  // DIB (flag: unpadded rows); null for an empty image.
  uint8_t* encode(int32_t kind, int32_t* size, int32_t flag) const;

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

// What one image's scaleTo to one size made: a picture of a master slide
// is resampled to the same size on every page.
struct KrDibScaleMemo {
  KrDibScaleMemo() = default;
  ~KrDibScaleMemo() { clear(); }
  KrDibScaleMemo(const KrDibScaleMemo&) = delete;
  KrDibScaleMemo& operator=(const KrDibScaleMemo&) = delete;
  void clear();
  bool empty() const { return image == nullptr; }
  int32_t width = 0, height = 0;
  KrBitmapInfoHeader* image = nullptr;  // owned
  KrBitmapInfoHeader* mask = nullptr;   // owned
};

// A new empty image on the engine heap, or null when the heap is full.
KrDib* KrDibNew();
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

// The factor (at most 1.0) by which a picture of that size is shrunk for
// display, from a size cap by document type and engine heap size (MiB; the
// current heap's budget for the first form).
double KrDibMaxScale(int32_t width, int32_t height, int32_t documentType, int32_t kind);
double KrDibMaxScaleFor(int32_t width, int32_t height, int32_t documentType, int32_t kind,
                        int32_t heapMiB);

// Offset of the pixel rows from the start of a packed DIB.
int32_t KrDibPixelOffset(const KrBitmapInfoHeader* dib);

// COLORREF 0x00BBGGRR to RGB565.
uint16_t ColorRefToRgb565(uint32_t color);

// Writes the RGB565 form of the colour into every pixel of a DIB of at least
// 16 bits per pixel; anything else is left alone. The last two arguments are
// not used.
void DibFill16(KrBitmapInfoHeader* dib, uint32_t color, int32_t spare1, int32_t spare2);

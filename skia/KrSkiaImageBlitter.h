// KrSkiaImageBlitter: draws one device-independent image onto another through
// the Skia-shaped drawing layer: turned, skewed, mirrored, scaled or mapped
// onto a quadrilateral (perspective), filtered, clipped by a list of
// rectangles combined by region operations, with a separate 8-bit mask
// merged first, over the target or replacing it. Large drawings are split by
// rows between the engine's worker thread and the calling thread.
//
// Images are KrDib objects: targets of 16 or 32 bits per pixel; sources of
// 16 or 32 bits, or 8 bits when bit 0 of the header's important-colours word
// says the picture was prepared as an alpha image for this path. 32-bit
// pixels are premultiplied 0xAARRGGBB.
//
// Rotation, skew, flags and the placement record persist between drawings;
// drawing never changes them.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "common/arrays/KrTypedArray.h"
#include "image/KrImageAttributes.h"

class KrDib;

// A clip rectangle of the blitter's list (target pixels, right and bottom
// exclusive) and how it combines with the clip so far: 0 union, 1
// intersection, 2 exclusive or, 3 difference, anything else replaces it.
struct KrBlitClip {
  int32_t left, top, right, bottom;
  int32_t op;
};
// An engine array of clip records (shared explicitly like every KrArray).
using KrBlitClipList = KrTypedArray<KrBlitClip>;

class KrImageBlitter {
 public:
  KrImageBlitter() = default;
  virtual ~KrImageBlitter() = default;
  KrImageBlitter(const KrImageBlitter&) = delete;
  KrImageBlitter& operator=(const KrImageBlitter&) = delete;

  // The image behind the holder becomes the target; false when either is null.
  virtual bool setTargetHolder(KrDib** holder, int32_t flag);
  // False for null (the target is then forgotten).
  virtual bool setTarget(KrDib* image);

  // Draws the source rectangle (x, y, signed width, signed height: a
  // negative size mirrors) at (dx, dy) at its own size; `placement` null
  // means the blitter's own. The two words are not used.
  virtual bool drawImage(int32_t dx, int32_t dy, const KrDib* source, int32_t sx, int32_t sy,
                         int32_t sw, int32_t sh, int32_t unused1, int32_t unused2,
                         const KrImageAttributes* placement) = 0;
  // The same with the picture's opacity from an 8-bit mask of its size.
  virtual bool drawImageMasked(int32_t dx, int32_t dy, const KrDib* source, int32_t sx, int32_t sy,
                               int32_t sw, int32_t sh, int32_t unused1, int32_t unused2,
                               const KrImageAttributes* placement, const KrDib* mask) = 0;
  // Into the destination rectangle (scaled), the source rectangle first
  // clipped to the source image.
  virtual bool drawImageClipped(int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                                const KrDib* source, int32_t sx, int32_t sy, int32_t sw,
                                int32_t sh, int32_t unused1, int32_t unused2,
                                const KrImageAttributes* placement) = 0;
  virtual bool drawImageClippedMasked(int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                                      const KrDib* source, int32_t sx, int32_t sy, int32_t sw,
                                      int32_t sh, int32_t unused1, int32_t unused2,
                                      const KrImageAttributes* placement, const KrDib* mask) = 0;
  // The four again, the source replacing the target instead of going over it.
  virtual bool copyImage(int32_t dx, int32_t dy, const KrDib* source, int32_t sx, int32_t sy,
                         int32_t sw, int32_t sh, int32_t unused1, int32_t unused2,
                         const KrImageAttributes* placement) = 0;
  virtual bool copyImageMasked(int32_t dx, int32_t dy, const KrDib* source, int32_t sx, int32_t sy,
                               int32_t sw, int32_t sh, int32_t unused1, int32_t unused2,
                               const KrImageAttributes* placement, const KrDib* mask) = 0;
  virtual bool copyImageClipped(int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                                const KrDib* source, int32_t sx, int32_t sy, int32_t sw,
                                int32_t sh, int32_t unused1, int32_t unused2,
                                const KrImageAttributes* placement) = 0;
  virtual bool copyImageClippedMasked(int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                                      const KrDib* source, int32_t sx, int32_t sy, int32_t sw,
                                      int32_t sh, int32_t unused1, int32_t unused2,
                                      const KrImageAttributes* placement, const KrDib* mask) = 0;
  // Tiles the rectangle (the whole target for null) with the image scaled
  // by zoom percent from the rectangle's top-left corner.
  virtual bool fillWithImage(const KrDib* source, const KrRect* dest, int32_t zoomPercent) = 0;
  virtual void resetTarget();

  int32_t targetWidth() const { return m_nTargetWidth; }
  int32_t targetHeight() const { return m_nTargetHeight; }

 protected:
  int32_t m_nTargetWidth = 0;
  int32_t m_nTargetHeight = 0;
  KrDib* m_pTarget = nullptr;  // borrowed
};

class KrSkiaImageBlitter : public KrImageBlitter {
 public:
  static constexpr uint8_t kNoAntiAlias = 0x01;
  static constexpr uint8_t kNoFilter = 0x02;

  KrSkiaImageBlitter() = default;
  ~KrSkiaImageBlitter() override;

  bool drawImage(int32_t dx, int32_t dy, const KrDib* source, int32_t sx, int32_t sy, int32_t sw,
                 int32_t sh, int32_t unused1, int32_t unused2,
                 const KrImageAttributes* placement) override;
  bool drawImageMasked(int32_t dx, int32_t dy, const KrDib* source, int32_t sx, int32_t sy,
                       int32_t sw, int32_t sh, int32_t unused1, int32_t unused2,
                       const KrImageAttributes* placement, const KrDib* mask) override;
  bool drawImageClipped(int32_t dx, int32_t dy, int32_t dw, int32_t dh, const KrDib* source,
                        int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t unused1,
                        int32_t unused2, const KrImageAttributes* placement) override;
  bool drawImageClippedMasked(int32_t dx, int32_t dy, int32_t dw, int32_t dh, const KrDib* source,
                              int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t unused1,
                              int32_t unused2, const KrImageAttributes* placement,
                              const KrDib* mask) override;
  bool copyImage(int32_t dx, int32_t dy, const KrDib* source, int32_t sx, int32_t sy, int32_t sw,
                 int32_t sh, int32_t unused1, int32_t unused2,
                 const KrImageAttributes* placement) override;
  bool copyImageMasked(int32_t dx, int32_t dy, const KrDib* source, int32_t sx, int32_t sy,
                       int32_t sw, int32_t sh, int32_t unused1, int32_t unused2,
                       const KrImageAttributes* placement, const KrDib* mask) override;
  bool copyImageClipped(int32_t dx, int32_t dy, int32_t dw, int32_t dh, const KrDib* source,
                        int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t unused1,
                        int32_t unused2, const KrImageAttributes* placement) override;
  bool copyImageClippedMasked(int32_t dx, int32_t dy, int32_t dw, int32_t dh, const KrDib* source,
                              int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t unused1,
                              int32_t unused2, const KrImageAttributes* placement,
                              const KrDib* mask) override;
  bool fillWithImage(const KrDib* source, const KrRect* dest, int32_t zoomPercent) override;
  // Fills the rectangle (target pixels) with one colour through the same
  // matrix as the images.
  bool fillRect(const KrRect& rect, uint8_t a, uint8_t r, uint8_t g, uint8_t b,
                const KrImageAttributes* placement);

  // Turn in degrees (clockwise on the screen) about the destination's centre.
  void setRotation(int16_t degrees) { m_nRotation = degrees; }
  int16_t rotation() const { return m_nRotation; }
  // Skew angles in degrees; answers the previous pair through the outputs.
  void setSkew(int32_t x, int32_t y, int32_t* previousX = nullptr, int32_t* previousY = nullptr);
  // A copy of the placement (null drops it); false without memory.
  bool setPlacement(const KrImageAttributes* placement);
  const KrImageAttributes* placement() const { return m_pPlacement; }
  // Colour adjustments applied to a copy of every picture before it is
  // drawn (alpha pictures are drawn as they are).
  void setAdjustments(const KrPictureAdjustments& adjustments) { m_adjust = adjustments; }
  void setFlags(uint8_t flags) { m_nFlags = flags; }
  void setLowQuality(bool on) { m_bLowQuality = on ? 1 : 0; }
  // Copies the records into the blitter's own list (null empties it).
  bool setClip(const KrBlitClip* records, int32_t count);
  // Uses `list` (borrowed) instead of the own list, or the own list again
  // for null or the own list; answers the list in use before.
  const KrBlitClipList* swapClipList(const KrBlitClipList* list);
  const KrBlitClipList* activeClips() const {
    return m_pClipOverride != nullptr ? m_pClipOverride : &m_clips;
  }

  // Whether a source can be drawn (bit counts above).
  static bool canDraw(const KrDib* source);

  // One drawing's record; the two halves of a split drawing are copies that
  // differ in their row range.
  struct Job;

 private:
  bool draw(int32_t dx, int32_t dy, int32_t dw, int32_t dh, bool scaled, const KrDib* source,
            int32_t sx, int32_t sy, int32_t sw, int32_t sh, bool clipSource,
            const KrImageAttributes* placement, const KrDib* mask, bool copy);

  KrBlitClipList m_clips;
  const KrBlitClipList* m_pClipOverride = nullptr;  // borrowed
  int16_t m_nRotation = 0;
  int32_t m_nSkewX = 0, m_nSkewY = 0;
  KrImageAttributes* m_pPlacement = nullptr;  // owned (engine heap)
  uint8_t m_nFlags = 0;
  uint8_t m_bLowQuality = 0;
  KrPictureAdjustments m_adjust;
};

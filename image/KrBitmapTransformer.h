// The bitmap transformer: draws packed DIBs into a target packed DIB with
// rotation, shear, scaling, clipping and a mask as opacity. The drawing
// itself belongs to the raster layer, which installs its operations at the
// engine's start (DibInstallBitmapTransformer); without them the transformer
// accepts no source, so the callers' software paths draw.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "common/geometry/KrRect.h"

class KrClipList;

// One rectangle of the clip: left, top, right, bottom (right and bottom
// excluded) and how it combines with the rectangles before it (5 replaces
// them, any other mode adds to them).
struct KrTransformerClip {
  int32_t left, top, right, bottom, mode;
};

// What one drawing operation is given: the target and the transformer's
// state at the time of the call.
struct KrTransformerState {
  KrBitmapInfoHeader* target = nullptr;
  uint8_t filter = 0;        // 1: bilinear, 0: nearest source pixel
  int32_t rotation = 0;      // degrees, clockwise on the page
  int32_t skewX = 0, skewY = 0;  // whole degrees
  // When clipped, only the clip rectangles are drawn (none: nothing is).
  bool clipped = false;
  const KrTransformerClip* clip = nullptr;
  uint32_t clipCount = 0;
};

// The raster layer's operations. The destination rectangle (x, y, w, h) is
// turned and sheared about its centre; each returns non-zero when it drew.
struct KrBitmapTransformerOps {
  // The source rectangle (sx, sy, sw, sh) scaled onto the destination
  // rectangle with raster operation rop (0xCC0020 copies); the mask's bytes
  // (same size as the source) are the opacity when a mask is given.
  int32_t (*draw)(const KrTransformerState& state, int32_t x, int32_t y, int32_t w, int32_t h,
                  const KrBitmapInfoHeader* source, int32_t sx, int32_t sy, int32_t sw,
                  int32_t sh, const KrBitmapInfoHeader* mask, uint32_t rop);
  // The rectangle (left, top)-(right, bottom) filled with the four bytes
  // (red, green, blue, alpha; an 8-bit target takes the first).
  int32_t (*fill)(const KrTransformerState& state, int32_t left, int32_t top, int32_t right,
                  int32_t bottom, const uint8_t bytes[4]);
};

// Installs the raster layer's operations (null removes them).
void DibInstallBitmapTransformer(const KrBitmapTransformerOps* ops);

struct KrSkewPair {
  int32_t x, y;
};

class KrBitmapTransformer {
 public:
  KrBitmapTransformer();
  ~KrBitmapTransformer();
  KrBitmapTransformer(const KrBitmapTransformer&) = delete;
  KrBitmapTransformer& operator=(const KrBitmapTransformer&) = delete;

  // 1 when the transformer can draw the source: 16 and 32 bits always; 8
  // bits when the DIB is a mask (flag 0) or with a flag; other depths above
  // 7 bits only with a flag. 0 for everything while no operations are
  // installed.
  int32_t acceptsSource(const KrBitmapInfoHeader* dib, int32_t flag) const;
  // The destination of later drawing; 0 for a null DIB.
  int32_t setTarget(KrBitmapInfoHeader* dib);
  // The shear angles (whole degrees); returns the previous pair.
  KrSkewPair setSkew(int32_t x, int32_t y);
  int32_t drawBlt(int32_t x, int32_t y, int32_t width, int32_t height,
                  const KrBitmapInfoHeader* source, int32_t srcX, int32_t srcY, int32_t srcWidth,
                  int32_t srcHeight, int32_t colour, uint32_t rop, int32_t extra);
  int32_t maskedStretchBlt(int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                           const KrBitmapInfoHeader* source, int32_t sx, int32_t sy, int32_t sw,
                           int32_t sh, const KrBitmapInfoHeader* mask, int32_t colour, uint32_t rop,
                           int32_t extra);
  // The same draw told that no mask goes with the source.
  int32_t maskedStretchBltFlagged(int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                                  const KrBitmapInfoHeader* source, int32_t sx, int32_t sy,
                                  int32_t sw, int32_t sh, const KrBitmapInfoHeader* mask,
                                  int32_t colour, uint32_t rop, int32_t extra);
  int32_t stretchBlt(int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                     const KrBitmapInfoHeader* source, int32_t srcX, int32_t srcY,
                     int32_t srcWidth, int32_t srcHeight, int32_t colour, uint32_t rop,
                     int32_t extra);
  int32_t fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t b0,
                   uint8_t b1, uint8_t b2, uint8_t b3, int32_t extra);
  // One clip rectangle (right and bottom excluded), or none for null.
  void setClipRect(const KrRect* rect);
  // Clips to the list's rectangles (the list stays the caller's and must
  // outlive the drawing); returns the previous list.
  const KrClipList* selectClipList(const KrClipList* list);

  uint8_t filter = 0;     // set by callers: 1 smooths the scaling
  int32_t rotation = 0;   // set by callers: degrees, clockwise

 private:
  KrTransformerState state() const;

  const KrBitmapTransformerOps* m_ops;
  KrBitmapInfoHeader* m_target = nullptr;
  KrSkewPair m_skew{0, 0};
  KrTransformerClip m_one{0, 0, 0, 0, 5};
  bool m_hasOne = false;
  const KrClipList* m_list = nullptr;
  std::vector<KrTransformerClip> m_listCopy;  // the list's records
};

// Blits and composites onto the engine's 16-bit RGB565 surfaces, each
// optionally paired with an 8-bit mask of its size (0 transparent, 255
// opaque). Rectangles are left, top, right, bottom with right and bottom
// exclusive (the KrRect fields, read as plain edges here).
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "common/geometry/KrRect.h"
#include "common/context/WorkerThread.h"

// Clips a copy of w x h from (sx, sy) of src to (dx, dy) of dst against both
// pictures; a negative destination origin moves the source origin, a
// negative source origin is only clipped. 1 when something remains.
int32_t DibClipCopyRect(const KrBitmapInfoHeader* dst, int32_t* dx, int32_t* dy,
                        const KrBitmapInfoHeader* src, int32_t* sx, int32_t* sy, int32_t* w,
                        int32_t* h);
// A rectangle between two 8-bit packed DIBs (masks, level planes).
void DibCopyRect8(KrBitmapInfoHeader* dst, int32_t dx, int32_t dy, const KrBitmapInfoHeader* src,
                  int32_t sx, int32_t sy, int32_t w, int32_t h);
// A rectangle of a 1-, 4-, 8-, 16- or 24-bit picture into a 16-bit dst (the
// same picture may be both: overlapping bands move without smearing).
void DibCopyRectTo565(KrBitmapInfoHeader* dst, int32_t dx, int32_t dy,
                      const KrBitmapInfoHeader* src, int32_t sx, int32_t sy, int32_t w, int32_t h);
// The source rectangle at (dx, dy): composited through srcMask when one is
// given and copyOnly is 0, copied otherwise; dstMask, when given, takes the
// source's opacity (255 without a srcMask). 1 when something was drawn.
int32_t DibBlitToSurface(KrBitmapInfoHeader* dst, KrBitmapInfoHeader* dstMask, int32_t dx,
                         int32_t dy, const KrBitmapInfoHeader* src,
                         const KrBitmapInfoHeader* srcMask, int32_t sx, int32_t sy, int32_t w,
                         int32_t h, int32_t copyOnly);
// All of src with its top-left at (x, y), limited to clip1 and clip2 (either
// may be null); clip2 is trimmed so that it does not repeat clip1's rows.
void DibBlitClipped(KrBitmapInfoHeader* dst, KrBitmapInfoHeader* dstMask, int32_t x, int32_t y,
                    const KrRect* clip1, const KrRect* clip2, const KrBitmapInfoHeader* src,
                    const KrBitmapInfoHeader* srcMask, int32_t copyOnly);
// The source rectangle scaled onto the destination rectangle.
void DibStretchBlit(KrBitmapInfoHeader* dst, KrBitmapInfoHeader* dstMask, int32_t dx, int32_t dy,
                    int32_t dw, int32_t dh, const KrBitmapInfoHeader* src,
                    const KrBitmapInfoHeader* srcMask, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh, int32_t copyOnly);
// All of src scaled to the target rectangle, limited to the clip rectangle.
void DibDrawScaled(int32_t clipX, int32_t clipY, int32_t clipW, int32_t clipH,
                   KrBitmapInfoHeader* dst, KrBitmapInfoHeader* dstMask, int32_t tx, int32_t ty,
                   int32_t tw, int32_t th, const KrBitmapInfoHeader* src,
                   const KrBitmapInfoHeader* srcMask, int32_t ignored);
// DibDrawScaled through up to two clip rectangles (trimmed as in
// DibBlitClipped).
void DibDrawScaledClipped(KrBitmapInfoHeader* dst, KrBitmapInfoHeader* dstMask, int32_t tx,
                          int32_t ty, int32_t tw, int32_t th, const KrRect* clip1,
                          const KrRect* clip2, const KrBitmapInfoHeader* src,
                          const KrBitmapInfoHeader* srcMask, int32_t flag);
// Alpha-over of a masked 16-bit picture onto another, pixels and mask.
void DibCompositeWithAlpha(KrBitmapInfoHeader* dst, KrBitmapInfoHeader* dstMask, int32_t dx,
                           int32_t dy, const KrBitmapInfoHeader* src,
                           const KrBitmapInfoHeader* srcMask, int32_t sx, int32_t sy, int32_t w,
                           int32_t h);

// The masked composite in bands (job kind 10, mode 0): destination rows
// [first, end) and columns [firstCol, endCol) take the source pixel and mask
// byte at (column - offsetX, row - offsetY).
struct DibCompositeMaskJob {
  KrWorkerRange range;
  int32_t firstCol, endCol;
  int32_t offsetX, offsetY;
  KrBitmapInfoHeader* dst;
  const KrBitmapInfoHeader* src;
  const KrBitmapInfoHeader* background;  // not read
  const KrBitmapInfoHeader* mask;
  WorkerThread* worker;
};
void DibCompositeMaskRows(KrBitmapInfoHeader* dst, const KrBitmapInfoHeader* src,
                          const KrBitmapInfoHeader* background, const KrBitmapInfoHeader* mask,
                          int32_t unused, int32_t firstRow, int32_t endRow, int32_t firstCol,
                          int32_t endCol, int32_t offsetX, int32_t offsetY);
int32_t DibCompositeMaskJobRun(void* job);
// Runs the job split over the worker when the thread policy takes its size.
void DibCompositeMask(DibCompositeMaskJob* job);

// The source rectangle that corresponds to a clipped part of a requested
// destination rectangle.
void MapClippedRectToSource(const KrRect& requested, const KrRect& clipped, const KrRect& source,
                            KrRect* out);

// Draws paths onto a bitmap through a matrix and a clip, with a save stack.
//
// The clip is a device rectangle and, once a path (or a rectangle that the
// matrix does not keep axis-aligned) has narrowed it, an 8-bit coverage mask
// the size of the bitmap. Saved states share a mask by reference count; the
// first clip after a save copies it. Rasterising is the graphics layer's
// cell rasteriser (over AGG's cells); spans are blended here so that both pixel forms share one
// coverage path. A request the engine heap cannot serve draws nothing (the
// call answers false) and an unservable clip leaves an empty clip.
#pragma once

#include <agg_array.h>

#include <cstdint>

#include "skia/SkiaBitmap.h"
#include "skia/SkiaMatrix.h"
#include "skia/SkiaPaint.h"
#include "skia/SkiaPath.h"
#include "skia/SkiaPerspective.h"
#include "skia/SkiaRect.h"
#include "skia/SkiaRegion.h"
#include "skia/SkiaShader.h"

namespace krskia {

enum class SkiaClipOp : uint8_t { intersect = 0, difference = 1, replace = 2 };

class SkiaCanvas {
 public:
  // `bitmap` is borrowed and must outlive the canvas.
  explicit SkiaCanvas(SkiaBitmap* bitmap);
  ~SkiaCanvas();
  SkiaCanvas(const SkiaCanvas&) = delete;
  SkiaCanvas& operator=(const SkiaCanvas&) = delete;

  // Answers the save count before the save.
  int32_t save();
  // The bottom state is never popped.
  void restore();
  int32_t saveCount() const { return static_cast<int32_t>(m_stack.size()); }
  void restoreToCount(int32_t count);

  void concat(const SkiaMatrix& m);
  void translate(double dx, double dy) { concat(SkiaMatrix::translate(dx, dy)); }
  void scale(double sx, double sy) { concat(SkiaMatrix::scale(sx, sy)); }
  void setMatrix(const SkiaMatrix& m) { m_state.matrix = m; }
  const SkiaMatrix& matrix() const { return m_state.matrix; }

  // The shape goes through the current matrix.
  bool clipRect(const SkiaRect& r, SkiaClipOp op = SkiaClipOp::intersect, bool antiAlias = false);
  bool clipPath(const SkiaPath& p, SkiaClipOp op = SkiaClipOp::intersect, bool antiAlias = false);
  // A region of device pixels (the matrix does not apply to it).
  bool clipRegion(const SkiaRegion& region, SkiaClipOp op = SkiaClipOp::intersect);
  // The device rectangle that holds every pixel the clip lets through.
  SkiaIRect clipBounds() const { return m_state.bounds; }
  bool isClipEmpty() const { return m_state.bounds.isEmpty(); }

  // With a shader on the paint, the shader's colours (in the path's local
  // space) fill or stroke the path.
  bool drawPath(const SkiaPath& p, const SkiaPaint& paint);
  bool drawRect(const SkiaRect& r, const SkiaPaint& paint);
  // Fills the whole clip with `argb` (source-over).
  bool drawColor(uint32_t argb);
  // Draws `src` with its pixel (x, y) square mapped through `toLocal` and
  // then the current matrix, each device pixel taking the source pixel under
  // its centre (nearest), source-over with `alpha`. An A8 source is a
  // coverage mask painted in `maskArgb` (or, with `a8IsGrey`, an opaque grey
  // image of those levels); an ARGB_8888 source is premultiplied; an RGB_565
  // source is opaque.
  bool drawBitmap(const SkiaBitmap& src, const SkiaMatrix& toLocal, uint8_t alpha,
                  uint32_t maskArgb = 0xFF000000u, bool a8IsGrey = false);

  // Draws the `srcRect` part of `src` (source pixels) onto `dstRect` of the
  // local space that `toLocal` maps (perspective allowed) before the current
  // matrix: each device pixel of the mapped rectangle takes the source under
  // its centre, nearest or, with the paint's bitmap filter, bilinear within
  // the part. The paint's alpha scales it, its anti-aliasing softens the
  // rectangle's edges and its transfer mode says whether it goes over the
  // target or replaces it. RGB_565 sources are opaque, ARGB_8888 ones
  // premultiplied and A8 ones a coverage mask painted in the paint's colour.
  // A map that is singular or sends a corner to infinity draws nothing.
  bool drawBitmapRect(const SkiaBitmap& src, const SkiaRect& srcRect, const SkiaRect& dstRect,
                      const SkiaPaint& paint, const SkiaPerspective& toLocal);

  // Only rows [first, end) receive pixels; shapes are still rasterised
  // whole, so two canvases drawing the two bands of one drawing give the
  // pixels of one canvas drawing all of it.
  void setRowBand(int32_t first, int32_t end) {
    m_bandFirst = first;
    m_bandEnd = end;
  }

  SkiaBitmap* bitmap() const { return m_bitmap; }

 private:
  struct Mask {
    int32_t refCount;
    uint8_t* cover;  // width × height of the bitmap
  };
  struct State {
    SkiaMatrix matrix;
    SkiaIRect bounds;
    Mask* mask;  // shared, or null: the bounds are the whole clip
  };

  void releaseMask(Mask* m);
  Mask* newMask();  // zeroed; throws std::bad_alloc
  // Rasterises a device-space vertex source inside `box` and hands each run
  // of coverage to `span`.
  template <class Source, class Span>
  void sweep(Source& src, SkiaFillType rule, bool antiAlias, const SkiaIRect& box, Span&& span);
  bool clipDevicePath(SkiaPath& device, SkiaClipOp op, bool antiAlias);
  // Combines a fresh coverage mask (the shape's pixels inside `shapeBox`)
  // with the clip by the operation and installs it.
  void combineClip(Mask* fresh, const SkiaIRect& shapeBox, SkiaClipOp op);
  void fillDevice(SkiaPath& device, SkiaFillType rule, bool antiAlias, uint32_t argb);
  void strokeLocal(const SkiaPath& p, const SkiaPaint& paint);
  // One run of coverage in `argb`, or in the colours of the shader of the
  // path being drawn (its alpha from `argb`).
  void blendSpan(int32_t x, int32_t y, int32_t len, const uint8_t* covers, uint32_t argb);
  void blendPixels(int32_t x, int32_t y, int32_t len, const uint8_t* covers, uint32_t argb);
  // An A8 coverage mask at a whole-pixel offset (tx, ty) onto a 565 bitmap,
  // inside the device box, in the colour (mr, mg, mb) at alpha ma.
  void drawShiftedMask565(const SkiaBitmap& src, int64_t tx, int64_t ty, const SkiaIRect& box,
                          uint32_t ma, uint32_t mr, uint32_t mg, uint32_t mb);

  SkiaBitmap* m_bitmap;  // borrowed
  State m_state;
  agg::pod_bvector<State> m_stack;
  const SkiaShader* m_shader = nullptr;  // the drawing paint's, during drawPath
  SkiaMatrix m_toLocal;                  // device to local space for it
  bool m_dither = false;                 // the drawing paint's, during drawPath
  int32_t m_bandFirst = INT32_MIN, m_bandEnd = INT32_MAX;
  // Text is mostly drawn on white paper: the blends of the last mask colour
  // onto white, by coverage, as the shifted-mask path made them.
  struct {
    uint32_t colour = 0xFFFFFFFFu;  // none yet
    uint8_t known[256];
    uint16_t pixel[256];
  } m_onWhite;
};

}  // namespace krskia

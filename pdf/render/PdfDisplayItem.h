// The base of every display-list item: its device bounds at recording
// resolution and at the current zoom, its clip, a lazily made attribute
// record (flags, opacities, blend mode, line cap, dash, soft mask, source
// size, highlight value), a reference count that lets soft-mask lists share
// items, and its memory charge. Also the soft-mask pixel jobs.
#pragma once

#include <agg_array.h>

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/render/SkiaDeviceState.h"

struct PdfRenderContext;
class PdfDisplayItem;
namespace krskia {
class SkiaBitmap;
class SkiaPaint;
}  // namespace krskia

using PdfItemList = agg::pod_bvector<PdfDisplayItem*>;

enum : uint32_t {
  kItemNoAntiAlias = 1,
  kItemClippingText = 2,
  kItemFillNonMarking = 4,
  kItemStrokeNonMarking = 8,
  kItemRoundCap = 16,
  kItemSquareCap = 32,
};

struct PdfItemAttributes : PdfHeapObject {
  ~PdfItemAttributes();
  uint32_t flags = 0;
  float* dash = nullptr;  // owned (PdfMem), device units
  int32_t dashCount = 0;
  int32_t reserved = 0;
  uint8_t fillAlpha = 255, strokeAlpha = 255;
  uint8_t blendMode = 0;            // 0 Normal ... 15 Luminosity
  PdfItemList* softMask = nullptr;  // owned list of shared items
  int32_t sourceSize[2] = {0, 0};
  int32_t highlightValue = -1;
  int32_t further = -1;
  bool softMaskAlpha = false;  // the soft mask works by alpha, not luminosity
  uint32_t softMaskBackdrop = 0xFF000000u;  // where a luminosity mask starts
  uint8_t* softMaskTransfer = nullptr;      // owned (PdfMem), 256 entries, or null
};

class PdfDisplayItem : public PdfHeapObject {
 public:
  explicit PdfDisplayItem(uint32_t colour = 0) : colour(colour) {}
  virtual ~PdfDisplayItem();
  PdfDisplayItem(const PdfDisplayItem&) = delete;
  PdfDisplayItem& operator=(const PdfDisplayItem&) = delete;

  // 0 in the base; 1 image, 2 text, 3 path, 4 group.
  virtual int32_t kind() const { return 0; }
  virtual int64_t byteSize() const;
  virtual void draw(const PdfRenderContext& ctx) const = 0;
  virtual void releasePath() {}

  // The item's own clip rectangle (x, y, w, h), or null.
  const int32_t* clipRect() const { return m_clipRect; }
  // Null clears it; false when memory is out.
  bool setClipRect(const int32_t* rect);
  // Shares the paths of the state's clip record (a copy of its list).
  bool setClipRecord(const SkiaClipRecord* record);
  const SkiaClipRecord* clipRecord() const { return m_clipRecord; }

  const PdfItemAttributes* attributes() const { return m_attributes; }
  const PdfItemList* softMask() const;
  const int32_t* sourceSize() const;
  int32_t blendMode() const { return m_attributes != nullptr ? m_attributes->blendMode : 0; }
  int32_t highlightValue() const;

  void setFlag(uint32_t bits);
  void clearFlag(uint32_t bits);
  bool hasFlag(uint32_t bits) const;
  void setNoAntiAlias(bool on);
  void setLineCap(int32_t cap);
  // Takes over a PdfMem array of `count` device lengths.
  void setDash(float* dash, int32_t count);
  void setFillOpacity(float f);
  void setStrokeOpacity(float f);
  void setBlendMode(int32_t mode);
  void setSourceSize(int32_t width, int32_t height);
  void setHighlightValue(int32_t v);
  bool isTranslucent() const;
  // The list's items, each with one more reference.
  void setSoftMask(const PdfItemList* list);
  void setSoftMaskAlpha(bool alpha);
  // The mask's backdrop (opaque RGB) and transfer table (256 entries,
  // copied; null for none).
  void setSoftMaskParams(uint32_t backdrop, const uint8_t* transfer);
  // Draws the item through its soft mask: the item and the mask items are
  // drawn off screen over the item's bounds, the mask applied, the result
  // laid on the canvas. False when the item has no soft mask (or the
  // context is already drawing one), so that the caller draws as usual.
  bool drawThroughSoftMask(const PdfRenderContext& ctx) const;
  // Draws an item with a blend mode off screen and blends the result into
  // the canvas's bitmap. False when the item blends normally, the context
  // already blends, or the bitmap cannot take it (the caller draws as usual).
  bool drawBlended(const PdfRenderContext& ctx) const;
  void setBackdrop(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
  const uint32_t* backdrop() const { return m_backdrop; }

  // Bounds at the context's zoom and origin (and the soft mask's too).
  void refreshBounds(const PdfRenderContext& ctx);
  void zoomedBoundsOf(const PdfRenderContext& ctx, float out[4]) const;

  // The attributes on `paint` at the context's zoom; false when the item's
  // blend mode leaves the canvas unchanged (the item draws nothing).
  bool applyAttributes(krskia::SkiaPaint* paint, const PdfRenderContext& ctx) const;

  // Drops one soft-mask reference; destroys the item when it was the last.
  static void releaseShared(PdfDisplayItem* item);

  uint32_t colour;                   // red in bits 0-7, green 8-15, blue 16-23
  int32_t bounds[4] = {0, 0, 0, 0};  // x, y, w, h at recording resolution
  float zoomedBounds[4] = {0, 0, 0, 0};
  uint32_t generation = 0;
  uint32_t itemFlags = 0;
  int32_t refCount = 1;

 private:
  PdfItemAttributes* attributesToWrite();

  int32_t* m_clipRect = nullptr;              // owned
  SkiaClipRecord* m_clipRecord = nullptr;     // owned list of shared paths
  PdfItemAttributes* m_attributes = nullptr;  // owned
  uint32_t* m_backdrop = nullptr;             // owned
};

// Destroys every item of *list, then the list, and clears the pointer.
void PdfDestroyItemList(PdfItemList** list);

// Draws runs of items clipped by the same paths through one clip. An item
// makes its clip paths on the canvas every time it draws, a mask as large
// as the canvas each; the pieces of a shading share their clip by the
// thousand. A loop that draws items calls `before` with each item and the
// one after it: a run of two or more items sharing their clip paths gets
// them made once, in a canvas save that the end of the run (or of the
// loop) restores.
class PdfSharedClipRun {
 public:
  explicit PdfSharedClipRun(const PdfRenderContext& ctx) : m_ctx(ctx) {}
  ~PdfSharedClipRun() { end(); }
  PdfSharedClipRun(const PdfSharedClipRun&) = delete;
  PdfSharedClipRun& operator=(const PdfSharedClipRun&) = delete;
  void before(const PdfDisplayItem* item, const PdfDisplayItem* next);
  void end();

 private:
  const PdfRenderContext& m_ctx;
  krskia::SkiaCanvas* m_canvas = nullptr;  // the canvas of the open run
};

// The soft mask `mask` (ARGB_8888: by luminosity; A8: by alpha) applied to
// the ARGB_8888 `destination` over its size, or the rectangle's (x, y, w, h)
// size when given; with `zero` masked-out pixels become opaque black (alpha
// masks) or transparent (luminosity masks).
void PdfApplyMask(krskia::SkiaBitmap* destination, const krskia::SkiaBitmap* mask, bool zero,
                  const int32_t* rect);
// The ARGB_8888 `destination` multiplied by the alpha a of `mask` (ARGB_8888
// or A8) over the same area: each pixel under a mask alpha below 255 (for an
// ARGB_8888 mask only pixels that are not transparent) takes alpha a and its
// colour channels times a / 255. Other configurations change nothing.
void PdfMultiplyMask(krskia::SkiaBitmap* destination, const krskia::SkiaBitmap* mask,
                     const int32_t* rect);

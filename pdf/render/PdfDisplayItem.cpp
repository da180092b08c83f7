/*
 * Holds the state common to display items and draws those with a soft mask or blend mode off
 * screen. Setters write to an attribute record made on the first write; without one, getters
 * answer with defaults. Page units become pixels as bounds * zoom - origin, and the off-screen
 * methods move the origin to the layer's corner, call the virtual draw with a flag set against
 * re-entry, then combine the layer with the canvas. Clip runs note their open clip in the context,
 * where clipMade finds it.
 */
#include "pdf/render/PdfDisplayItem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/render/PdfBlend.h"
#include "pdf/render/PdfRenderContext.h"
#include "skia/SkiaCanvas.h"
#include "skia/SkiaBitmap.h"
#include "skia/SkiaPaint.h"

using krskia::SkiaBitmap;
using krskia::SkiaConfig;

PdfItemAttributes::~PdfItemAttributes() {
  PdfMem::free(dash);
  PdfMem::free(softMaskTransfer);
  if (softMask != nullptr) {
    for (unsigned i = 0; i < softMask->size(); ++i) PdfDisplayItem::releaseShared((*softMask)[i]);
    delete softMask;
  }
}

PdfDisplayItem::~PdfDisplayItem() {
  PdfMem::free(m_clipRect);
  delete m_clipRecord;
  delete m_attributes;
  PdfMem::free(m_backdrop);
}

// The count starts at 1 and each mask list adds one, so 1 means that no list holds the item any
// more. With two holders it goes 3, 2, 1, and the second release deletes it.
void PdfDisplayItem::releaseShared(PdfDisplayItem* item) {
  if (item == nullptr) return;
  if (--item->refCount <= 1) delete item;
}

// An estimate in fixed weights, not sizeof: a non-empty box, attributes and a dash of 3 lengths
// cost 44 + 10 + 4 * (3 + 4) = 82. A soft mask adds 16 without counting its items, which other
// masks may share.
int64_t PdfDisplayItem::byteSize() const {
  int64_t n = bounds[2] > 0 && bounds[3] > 0 ? 44 : 20;
  if (m_clipRect != nullptr) n += 24;
  if (zoomedBounds[0] < zoomedBounds[2] && zoomedBounds[1] < zoomedBounds[3]) n += 24;
  if (m_attributes != nullptr) {
    n += 10;
    if (m_attributes->dash != nullptr) n += 4 * (int64_t(m_attributes->dashCount) + 4);
    if (m_attributes->softMask != nullptr) n += 16;
    if (m_attributes->sourceSize[0] > 0 && m_attributes->sourceSize[1] > 0) n += 24;
  }
  return n;
}

// The old rectangle goes first, so after a failed allocation the item has no clip rectangle, and
// the caller must heed the false.
bool PdfDisplayItem::setClipRect(const int32_t* rect) {
  PdfMem::free(m_clipRect);
  m_clipRect = nullptr;
  if (rect == nullptr) return true;
  m_clipRect = static_cast<int32_t*>(PdfMem::allocArray(4, sizeof(int32_t)));
  if (m_clipRect == nullptr) return false;
  std::memcpy(m_clipRect, rect, 4 * sizeof(int32_t));
  return true;
}

bool PdfDisplayItem::setClipRecord(const SkiaClipRecord* record) {
  delete m_clipRecord;
  m_clipRecord = nullptr;
  if (record == nullptr || record->paths.size() == 0) return true;
  m_clipRecord = new SkiaClipRecord();
  if (m_clipRecord == nullptr) return false;
  try {
    for (unsigned i = 0; i < record->paths.size(); ++i)
      m_clipRecord->paths.add(record->paths[i]->retain());
  } catch (const std::bad_alloc&) {
    // the holder retained last was not added
    record->paths[m_clipRecord->paths.size()]->release();
    return false;
  }
  return true;
}

// Null means that the record could not be made and the error word is -1; the setters then change
// nothing. Code that only reads should use m_attributes, or plain items would each gain a record.
PdfItemAttributes* PdfDisplayItem::attributesToWrite() {
  if (m_attributes == nullptr) {
    m_attributes = new PdfItemAttributes();
    if (m_attributes == nullptr) PdfSetError(-1);
  }
  return m_attributes;
}

const PdfItemList* PdfDisplayItem::softMask() const {
  return m_attributes != nullptr ? m_attributes->softMask : nullptr;
}

const int32_t* PdfDisplayItem::sourceSize() const {
  return m_attributes != nullptr ? m_attributes->sourceSize : nullptr;
}

int32_t PdfDisplayItem::highlightValue() const {
  return m_attributes != nullptr ? m_attributes->highlightValue : -1;
}

void PdfDisplayItem::setFlag(uint32_t bits) {
  if (PdfItemAttributes* a = attributesToWrite()) a->flags |= bits;
}

void PdfDisplayItem::clearFlag(uint32_t bits) {
  if (PdfItemAttributes* a = attributesToWrite()) a->flags &= ~bits;
}

bool PdfDisplayItem::hasFlag(uint32_t bits) const {
  return m_attributes != nullptr && (m_attributes->flags & bits) != 0;
}

void PdfDisplayItem::setNoAntiAlias(bool on) {
  if (on) {
    setFlag(kItemNoAntiAlias);
  } else if (m_attributes != nullptr) {
    m_attributes->flags &= ~kItemNoAntiAlias;
  }
}

// Both cap bits are cleared first, so at most one is set. Other values set neither, and
// applyAttributes then leaves the paint's cap alone.
void PdfDisplayItem::setLineCap(int32_t cap) {
  PdfItemAttributes* a = attributesToWrite();
  if (a == nullptr) return;
  a->flags &= ~(kItemRoundCap | kItemSquareCap);
  if (cap == 1) a->flags |= kItemRoundCap;
  if (cap == 2) a->flags |= kItemSquareCap;
}

// Owns `dash` from the call on, even on failure, when it is freed here. A null array stores count
// 0, which means no dash.
void PdfDisplayItem::setDash(float* dash, int32_t count) {
  PdfItemAttributes* a = attributesToWrite();
  if (a == nullptr) {
    PdfMem::free(dash);
    return;
  }
  PdfMem::free(a->dash);
  a->dash = dash;
  a->dashCount = dash != nullptr ? count : 0;
}

// Full opacity is the default, so it makes no record. The product is cut, not rounded: 0.5 gives
// 127.
void PdfDisplayItem::setFillOpacity(float f) {
  if (f == 1.0f && m_attributes == nullptr) return;
  if (PdfItemAttributes* a = attributesToWrite())
    a->fillAlpha = static_cast<uint8_t>(f <= 0 ? 0 : f >= 1 ? 255 : int32_t(f * 255.0f));
}

void PdfDisplayItem::setStrokeOpacity(float f) {
  if (f == 1.0f && m_attributes == nullptr) return;
  if (PdfItemAttributes* a = attributesToWrite())
    a->strokeAlpha = static_cast<uint8_t>(f <= 0 ? 0 : f >= 1 ? 255 : int32_t(f * 255.0f));
}

void PdfDisplayItem::setBlendMode(int32_t mode) {
  if (mode == 0 && m_attributes == nullptr) return;
  if (PdfItemAttributes* a = attributesToWrite()) a->blendMode = static_cast<uint8_t>(mode & 0xFF);
}

void PdfDisplayItem::setSourceSize(int32_t width, int32_t height) {
  if (PdfItemAttributes* a = attributesToWrite())
    a->sourceSize[0] = width, a->sourceSize[1] = height;
}

void PdfDisplayItem::setHighlightValue(int32_t v) {
  if (PdfItemAttributes* a = attributesToWrite()) a->highlightValue = v;
}

bool PdfDisplayItem::isTranslucent() const {
  return m_attributes != nullptr && m_attributes->fillAlpha < 255;
}

void PdfDisplayItem::setSoftMask(const PdfItemList* list) {
  PdfItemAttributes* a = attributesToWrite();
  if (a == nullptr) return;
  if (a->softMask != nullptr) {
    for (unsigned i = 0; i < a->softMask->size(); ++i) releaseShared((*a->softMask)[i]);
    delete a->softMask;
    a->softMask = nullptr;
  }
  if (list == nullptr) return;
  PdfItemList* copy = nullptr;
  try {
    copy = new PdfItemList();
    for (unsigned i = 0; i < list->size(); ++i) copy->add((*list)[i]);
  } catch (const std::bad_alloc&) {
    delete copy;
    PdfSetError(-1);
    return;
  }
  // Counted only once the copy is whole: after a failed add, deleting the copy is enough and no
  // count needs undoing.
  for (unsigned i = 0; i < copy->size(); ++i) ++(*copy)[i]->refCount;
  a->softMask = copy;
}

void PdfDisplayItem::setSoftMaskAlpha(bool alpha) {
  PdfItemAttributes* a = attributesToWrite();
  if (a != nullptr) a->softMaskAlpha = alpha;
}

void PdfDisplayItem::setSoftMaskParams(uint32_t backdrop, const uint8_t* transfer) {
  PdfItemAttributes* a = attributesToWrite();
  if (a == nullptr) return;
  a->softMaskBackdrop = backdrop | 0xFF000000u;
  PdfMem::free(a->softMaskTransfer);
  a->softMaskTransfer = nullptr;
  if (transfer == nullptr) return;
  a->softMaskTransfer = static_cast<uint8_t*>(PdfMem::alloc(256));
  if (a->softMaskTransfer == nullptr) {
    PdfSetError(-1);
    return;
  }
  std::memcpy(a->softMaskTransfer, transfer, 256);
}

// True means the item is dealt with, even if nothing was visible. The item and its mask get layers
// of the same size and origin, so that equal pixel positions belong together.
bool PdfDisplayItem::drawThroughSoftMask(const PdfRenderContext& ctx) const {
  const PdfItemList* mask = softMask();
  if (mask == nullptr || ctx.inSoftMask || ctx.canvas == nullptr) return false;
  SkiaBitmap* target = ctx.canvas->bitmap();
  if (target == nullptr || target->isEmpty()) return true;
  // The item's bounds in view pixels, inside the window and the bitmap.
  const double z = ctx.zoom();
  double l = bounds[0] * z - ctx.originX, t = bounds[1] * z - ctx.originY;
  double r = (double(bounds[0]) + bounds[2]) * z - ctx.originX;
  double b = (double(bounds[1]) + bounds[3]) * z - ctx.originY;
  // One pixel is added on each side so that soft edges are kept, then the box is cut to the window
  // and bitmap. With x = 10, w = 20, zoom 2 and origin 5 the edges are 15 and 55, giving x0 = 14
  // and x1 = 56.
  int32_t x0 = int32_t(std::max<double>({std::floor(l) - 1, double(ctx.window.left), 0.0}));
  int32_t y0 = int32_t(std::max<double>({std::floor(t) - 1, double(ctx.window.top), 0.0}));
  int32_t x1 = int32_t(std::min<double>({std::ceil(r) + 1, double(ctx.window.right), double(target->width())}));
  int32_t y1 = int32_t(std::min<double>({std::ceil(b) + 1, double(ctx.window.bottom), double(target->height())}));
  if (x1 <= x0 || y1 <= y0) return true;
  const int32_t w = x1 - x0, h = y1 - y0;
  SkiaBitmap item, maskBits;
  // Returning false here would make the caller draw the item unmasked, so a lack of memory drops
  // the item instead.
  if (!item.allocPixels(SkiaConfig::argb8888, w, h) || !maskBits.allocPixels(SkiaConfig::argb8888, w, h)) {
    PdfSetError(-1);
    return true;
  }
  const bool alpha = m_attributes != nullptr && m_attributes->softMaskAlpha;
  const uint8_t* transfer = m_attributes != nullptr ? m_attributes->softMaskTransfer : nullptr;
  // A luminosity mask starts from its backdrop (black unless the mask names
  // one): nothing drawn over black masks out.
  if (!alpha) maskBits.eraseColor(m_attributes != nullptr ? m_attributes->softMaskBackdrop : 0xFF000000u);
  PdfRenderContext off = ctx;
  // Puts x0 at the layer's pixel 0: in the example above the origin becomes 19 and the left edge
  // 10 * 2 - 19 = 1.
  off.originX = ctx.originX + x0;
  off.originY = ctx.originY + y0;
  off.window = krskia::SkiaIRect::make(0, 0, w, h);
  // drawThroughSoftMask returns false under this context, so draw(off) cannot start it again. For
  // the same reason a mask item's own soft mask is not applied.
  off.inSoftMask = true;
  off.hasBackground = false;
  {
    krskia::SkiaCanvas canvas(&item);
    off.canvas = &canvas;
    off.bitmap = &item;
    draw(off);
  }
  {
    krskia::SkiaCanvas canvas(&maskBits);
    off.canvas = &canvas;
    off.bitmap = &maskBits;
    for (unsigned i = 0; i < mask->size(); ++i) (*mask)[i]->draw(off);
  }
  if (alpha || transfer != nullptr) {
    // By alpha (the mask's coverage) or by luminosity through the transfer
    // table: an A8 mask.
    SkiaBitmap a8;
    if (!a8.allocPixels(SkiaConfig::a8, w, h)) {
      PdfSetError(-1);
      return true;
    }
    for (int32_t y = 0; y < h; ++y) {
      const uint32_t* src = reinterpret_cast<const uint32_t*>(maskBits.row(y));
      uint8_t* dst = a8.row(y);
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t p = src[x];
        // A pure red pixel has the luminosity 0.3 * 255 = 76.5, cut to 76.
        uint32_t v = alpha ? p >> 24
                           : static_cast<uint32_t>(0.59 * ((p >> 8) & 0xFF) + 0.3 * ((p >> 16) & 0xFF) +
                                                   0.11 * (p & 0xFF));
        if (v > 255) v = 255;
        dst[x] = transfer != nullptr ? transfer[v] : uint8_t(v);
      }
    }
    PdfApplyMask(&item, &a8, false, nullptr);
  } else {
    PdfApplyMask(&item, &maskBits, false, nullptr);
  }
  ctx.canvas->save();
  // The layer is in bitmap pixels already; the canvas's own matrix would move and scale it a
  // second time.
  ctx.canvas->setMatrix(krskia::SkiaMatrix());
  ctx.canvas->drawBitmap(item, krskia::SkiaMatrix::translate(x0, y0), 255);
  ctx.canvas->restore();
  return true;
}

// If the layer cannot be allocated this returns false, unlike drawThroughSoftMask: the caller then
// draws without a layer, and applyAttributes picks a substitute for the blend.
bool PdfDisplayItem::drawBlended(const PdfRenderContext& ctx) const {
  const int32_t mode = blendMode();
  if (mode <= 0 || mode > 15 || ctx.inBlend || ctx.canvas == nullptr) return false;
  SkiaBitmap* target = ctx.canvas->bitmap();
  if (target == nullptr || target->isEmpty() ||
      (target->config() != SkiaConfig::rgb565 && target->config() != SkiaConfig::argb8888)) {
    return false;
  }
  const double z = ctx.zoom();
  const double l = bounds[0] * z - ctx.originX, t = bounds[1] * z - ctx.originY;
  const double r = (double(bounds[0]) + bounds[2]) * z - ctx.originX;
  const double b = (double(bounds[1]) + bounds[3]) * z - ctx.originY;
  const int32_t x0 = int32_t(std::max<double>({std::floor(l) - 1, double(ctx.window.left), 0.0}));
  const int32_t y0 = int32_t(std::max<double>({std::floor(t) - 1, double(ctx.window.top), 0.0}));
  const int32_t x1 = int32_t(std::min<double>({std::ceil(r) + 1, double(ctx.window.right), double(target->width())}));
  const int32_t y1 = int32_t(std::min<double>({std::ceil(b) + 1, double(ctx.window.bottom), double(target->height())}));
  if (x1 <= x0 || y1 <= y0) return true;
  SkiaBitmap layer;
  if (!layer.allocPixels(SkiaConfig::argb8888, x1 - x0, y1 - y0, 64ull << 20)) return false;
  PdfRenderContext off = ctx;
  off.originX = ctx.originX + x0;
  off.originY = ctx.originY + y0;
  off.window = krskia::SkiaIRect::make(0, 0, x1 - x0, y1 - y0);
  // Stops draw(off) from blending again and keeps applyAttributes from changing the colour, since
  // PdfBlendLayer needs the item's plain colours.
  off.inBlend = true;
  {
    krskia::SkiaCanvas canvas(&layer);
    off.canvas = &canvas;
    off.bitmap = &layer;
    draw(off);
  }
  PdfBlendLayer(target, layer, x0, y0, mode);
  return true;
}

void PdfDisplayItem::setBackdrop(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  if (m_backdrop == nullptr) m_backdrop = static_cast<uint32_t*>(PdfMem::alloc(sizeof(uint32_t)));
  if (m_backdrop == nullptr) {
    PdfSetError(-1);
    return;
  }
  *m_backdrop = (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | d;
}

// Writes edges (left, top, right, bottom), not x, y, w, h as in bounds. The sums are made in
// double, so x + w cannot overflow int32_t.
void PdfDisplayItem::zoomedBoundsOf(const PdfRenderContext& ctx, float out[4]) const {
  const double s = ctx.zoom();
  out[0] = float(ctx.originX + bounds[0] * s);
  out[1] = float(ctx.originY + bounds[1] * s);
  out[2] = float(ctx.originX + (double(bounds[0]) + bounds[2]) * s);
  out[3] = float(ctx.originY + (double(bounds[1]) + bounds[3]) * s);
}

void PdfDisplayItem::refreshBounds(const PdfRenderContext& ctx) {
  zoomedBoundsOf(ctx, zoomedBounds);
  generation = ctx.generation;
  itemFlags &= ~1u;
  if (const PdfItemList* mask = softMask()) {
    for (unsigned i = 0; i < mask->size(); ++i) (*mask)[i]->refreshBounds(ctx);
  }
}

// The blend modes handled here are substitutes for drawing without a layer, so they are skipped
// inside one (inBlend) and for translucent items, which just take their alpha.
bool PdfDisplayItem::applyAttributes(krskia::SkiaPaint* paint, const PdfRenderContext& ctx) const {
  const PdfItemAttributes* a = m_attributes;
  if (a == nullptr || paint == nullptr) return true;
  if (a->flags & kItemNoAntiAlias) paint->setAntiAlias(false);
  if (a->flags & kItemRoundCap) {
    paint->setStrokeCap(krskia::SkiaCap::round);
  } else if (a->flags & kItemSquareCap) {
    paint->setStrokeCap(krskia::SkiaCap::square);
  }
  bool visible = true;
  if (a->blendMode != 0 && a->fillAlpha == 255 && !ctx.inBlend) {
    switch (a->blendMode) {
      case 1:  // Multiply, Screen, Overlay, Darken and Lighten: the canvas
      case 2:  // blends source-over (it has no other transfer modes)
      case 3:
      case 4:
      case 5:
        break;
      case 10: {  // Difference: the item's colour inverted, opaque
        // The item's colour has red in the low byte, the paint in bits 16-23. Red, 0x0000FF, thus
        // becomes cyan, 0xFF00FFFF.
        const uint32_t r = 255 - (colour & 0xFF), g = 255 - ((colour >> 8) & 0xFF),
                       b = 255 - ((colour >> 16) & 0xFF);
        paint->setColor(0xFF000000u | (r << 16) | (g << 8) | b);
        break;
      }
      default:
        visible = false;  // the destination stays as it is
        break;
    }
  }
  if (a->fillAlpha < 255) paint->setAlpha(a->fillAlpha);
  // More than 64 lengths would not fit `scaled`; the paint then gets no dash.
  if (a->dash != nullptr && a->dashCount > 0 && a->dashCount <= 64) {
    float scaled[64];
    const double s = ctx.zoom();
    // A single length serves as both dash and gap: 3 at zoom 2 gives 6 on and 6 off.
    const int32_t n = a->dashCount < 2 ? 2 : a->dashCount;
    for (int32_t i = 0; i < n; ++i) scaled[i] = float(a->dash[i < a->dashCount ? i : 0] * s);
    paint->setDash(scaled, n, 0);
  }
  return visible;
}

// Deletes the items whatever their refCount, so it suits only lists whose items no soft mask
// holds.
void PdfDestroyItemList(PdfItemList** list) {
  if (list == nullptr || *list == nullptr) return;
  for (unsigned i = 0; i < (*list)->size(); ++i) delete (**list)[i];
  delete *list;
  *list = nullptr;
}

// Only the rectangle's width and height are read; the area starts at the top left of both bitmaps
// and is cut to the smaller one. Alpha is scaled with the colours, which keeps premultiplied
// pixels valid: 200 under a mask value of 128 becomes 25600 / 255 = 100.
void PdfApplyMask(SkiaBitmap* destination, const SkiaBitmap* mask, bool zero, const int32_t* rect) {
  if (destination == nullptr || mask == nullptr || destination->isEmpty() || mask->isEmpty() ||
      destination->config() != SkiaConfig::argb8888) {
    return;
  }
  int32_t w = destination->width(), h = destination->height();
  if (rect != nullptr) {
    if (rect[2] < w) w = rect[2];
    if (rect[3] < h) h = rect[3];
  }
  if (w > mask->width()) w = mask->width();
  if (h > mask->height()) h = mask->height();
  const bool luminosity = mask->config() == SkiaConfig::argb8888;
  if (!luminosity && mask->config() != SkiaConfig::a8) return;
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* d = reinterpret_cast<uint32_t*>(destination->row(y));
    const uint8_t* m = mask->row(y);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t v;
      if (luminosity) {
        const uint32_t p = reinterpret_cast<const uint32_t*>(m)[x];
        v = static_cast<uint32_t>(0.59 * ((p >> 8) & 0xFF) + 0.3 * ((p >> 16) & 0xFF) +
                                  0.11 * (p & 0xFF));
        if (zero) {
          d[x] = 0;
          continue;
        }
      } else {
        v = m[x];
        if (v >= 255) continue;
        if (zero) {
          d[x] = 0xFF000000u;
          continue;
        }
      }
      const uint32_t p = d[x];
      d[x] = ((((p >> 24) & 0xFF) * v / 255) << 24) | ((((p >> 16) & 0xFF) * v / 255) << 16) |
             ((((p >> 8) & 0xFF) * v / 255) << 8) | ((p & 0xFF) * v / 255);
    }
  }
}

// Reads the mask's alpha and not its luminosity. Under alpha 51 a channel of 100 becomes 20, and
// the pixel's alpha becomes 51 whatever it was.
void PdfMultiplyMask(SkiaBitmap* destination, const SkiaBitmap* mask, const int32_t* rect) {
  if (destination == nullptr || mask == nullptr || destination->isEmpty() || mask->isEmpty() ||
      destination->config() != SkiaConfig::argb8888) {
    return;
  }
  const bool wide = mask->config() == SkiaConfig::argb8888;
  if (!wide && mask->config() != SkiaConfig::a8) return;
  int32_t w = destination->width(), h = destination->height();
  if (rect != nullptr) {
    if (rect[2] < w) w = rect[2];
    if (rect[3] < h) h = rect[3];
  }
  if (w > mask->width()) w = mask->width();
  if (h > mask->height()) h = mask->height();
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* d = reinterpret_cast<uint32_t*>(destination->row(y));
    const uint8_t* m = mask->row(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t a = wide ? reinterpret_cast<const uint32_t*>(m)[x] >> 24 : m[x];
      if (a >= 255 || (wide && (d[x] >> 24) == 0)) continue;
      const uint32_t p = d[x];
      d[x] = (a << 24) | ((((p >> 16) & 0xFF) * a / 255) << 16) |
             ((((p >> 8) & 0xFF) * a / 255) << 8) | ((p & 0xFF) * a / 255);
    }
  }
}

// Off-screen contexts are copies that keep sharedClip but draw on another canvas. Without the
// canvas test their items would count on a clip that was not made there.
bool PdfRenderContext::clipMade(const SkiaClipRecord* record) const {
  return sharedClip != nullptr && sharedClipCanvas == canvas && SkiaSameClip(record, sharedClip);
}

// Does nothing without an open run, so it may be called repeatedly. The restore pairs with the
// save in `before`, so drawing in between must leave the canvas's saves balanced.
void PdfSharedClipRun::end() {
  if (m_canvas == nullptr) return;
  m_canvas->restore();
  m_canvas = nullptr;
  m_ctx.sharedClip = nullptr;
  m_ctx.sharedClipCanvas = nullptr;
}

// For items A, A, B, where B is clipped differently, the first call opens a run because the next
// item shares the clip, the second finds it open and returns, and the third ends it. A lone item
// gets no run and makes its own clip.
void PdfSharedClipRun::before(const PdfDisplayItem* item, const PdfDisplayItem* next) {
  const SkiaClipRecord* record = item != nullptr ? item->clipRecord() : nullptr;
  if (m_canvas != nullptr && m_canvas == m_ctx.canvas && SkiaSameClip(record, m_ctx.sharedClip)) return;
  end();
  krskia::SkiaCanvas* canvas = m_ctx.canvas;
  // A loop inside a run of another loop (a group's children) leaves it be.
  if (canvas == nullptr || (m_ctx.sharedClip != nullptr && m_ctx.sharedClipCanvas == canvas) ||
      record == nullptr || next == nullptr ||
      !SkiaSameClip(record, next->clipRecord())) {
    return;
  }
  canvas->save();
  // The clip paths are in page units, so origin and zoom apply only while clipping. The old matrix
  // returns for the items' drawing, while the clip lasts until end().
  const krskia::SkiaMatrix matrix = canvas->matrix();
  const double z = m_ctx.zoom();
  canvas->translate(-m_ctx.originX, -m_ctx.originY);
  canvas->scale(z, z);
  record->clip(canvas);
  canvas->setMatrix(matrix);
  m_canvas = canvas;
  // Borrowed from the item that opened the run, which must therefore live until end().
  m_ctx.sharedClip = record;
  m_ctx.sharedClipCanvas = canvas;
}

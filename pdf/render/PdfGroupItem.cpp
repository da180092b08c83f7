#include "pdf/render/PdfGroupItem.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "pdf/base/PdfFoundation.h"
#include "pdf/render/PdfRenderContext.h"
#include "skia/SkiaBitmap.h"
#include "skia/SkiaCanvas.h"

using krskia::SkiaBitmap;
using krskia::SkiaCanvas;
using krskia::SkiaConfig;

namespace {

// An item's own fill opacity (255 when it has none).
uint32_t OwnAlpha(const PdfDisplayItem* item) {
  const PdfItemAttributes* a = item->attributes();
  return a != nullptr && a->fillAlpha > 0 ? a->fillAlpha : 255;
}

// A pixel's shape, its coverage before the item's own opacity.
uint32_t ItemShape(uint32_t alpha, uint32_t own) { return std::min<uint32_t>(255, alpha * 255 / own); }

// Unites `item`'s shape over the layer (its coverage before its opacity, one
// byte a pixel) into `shape`. A group's shape is the union of its items',
// whatever the opacity they are drawn with.
void UniteShape(const PdfDisplayItem* item, PdfRenderContext& off, SkiaBitmap& scratch,
                uint8_t* shape) {
  const int32_t w = scratch.width(), h = scratch.height();
  if (item->kind() == 4) {
    const PdfGroupItem* g = static_cast<const PdfGroupItem*>(item);
    for (unsigned i = 0; i < g->childCount(); ++i) UniteShape(g->child(i), off, scratch, shape);
    return;
  }
  scratch.eraseColor(0);
  {
    SkiaCanvas c(&scratch);
    off.canvas = &c;
    off.bitmap = &scratch;
    item->draw(off);
  }
  const uint32_t own = OwnAlpha(item);
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* s = reinterpret_cast<const uint32_t*>(scratch.row(y));
    uint8_t* d = shape + size_t(y) * size_t(w);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t pa = s[x] >> 24;
      if (pa == 0) continue;
      const uint32_t v = ItemShape(pa, own);
      d[x] = uint8_t(d[x] + v - d[x] * v / 255);
    }
  }
}

// Whether `item` mixes with what lies under it by more than covering it: a
// blend mode of its own, or a group that is not isolated holding such an
// item.
bool BlendsWithBackdrop(const PdfDisplayItem* item) {
  if (item->blendMode() != 0) return true;
  if (item->kind() != 4) return false;
  const PdfGroupItem* g = static_cast<const PdfGroupItem*>(item);
  if (g->isolated) return false;
  for (unsigned i = 0; i < g->childCount(); ++i) {
    if (BlendsWithBackdrop(g->child(i))) return true;
  }
  return false;
}

// Copies the opaque pixels of `target` at (x0, y0) into `layer`; false (the
// layer cleared) where any of them is not opaque.
bool CopyBackdrop(const SkiaBitmap& target, int32_t x0, int32_t y0, SkiaBitmap* layer) {
  for (int32_t y = 0; y < layer->height(); ++y) {
    uint32_t* d = reinterpret_cast<uint32_t*>(layer->row(y));
    for (int32_t x = 0; x < layer->width(); ++x) {
      const uint32_t c = target.getColor(x0 + x, y0 + y);
      if ((c >> 24) != 255) {
        layer->eraseColor(0);
        return false;
      }
      d[x] = c;
    }
  }
  return true;
}

}  // namespace

PdfGroupItem::~PdfGroupItem() {
  if (!borrowed) {
    for (unsigned i = 0; i < m_children.size(); ++i) PdfDisplayItem::releaseShared(m_children[i]);
  }
}

void PdfGroupItem::releasePath() {
  for (unsigned i = 0; i < m_children.size(); ++i) m_children[i]->releasePath();
}

int64_t PdfGroupItem::byteSize() const {
  int64_t n = PdfDisplayItem::byteSize() + 4;
  for (unsigned i = 0; i < m_children.size(); ++i) n += m_children[i]->byteSize();
  return n;
}

bool PdfGroupItem::addChild(PdfDisplayItem* item, bool widen) {
  if (item == nullptr) return false;
  try {
    m_children.add(item);
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    return false;
  }
  if (!widen || item->bounds[2] <= 0 || item->bounds[3] <= 0) return true;
  if (bounds[2] <= 0 || bounds[3] <= 0) {
    for (int32_t k = 0; k < 4; ++k) bounds[k] = item->bounds[k];
    return true;
  }
  const int64_t l = std::min(bounds[0], item->bounds[0]), t = std::min(bounds[1], item->bounds[1]);
  const int64_t r = std::max(int64_t(bounds[0]) + bounds[2], int64_t(item->bounds[0]) + item->bounds[2]);
  const int64_t b = std::max(int64_t(bounds[1]) + bounds[3], int64_t(item->bounds[1]) + item->bounds[3]);
  bounds[0] = int32_t(l), bounds[1] = int32_t(t);
  bounds[2] = int32_t(std::min<int64_t>(r - l, INT32_MAX));
  bounds[3] = int32_t(std::min<int64_t>(b - t, INT32_MAX));
  return true;
}

void PdfGroupItem::drawChildren(const PdfRenderContext& ctx) const {
  PdfSharedClipRun run(ctx);
  for (unsigned i = 0; i < m_children.size(); ++i) {
    run.before(m_children[i], i + 1 < m_children.size() ? m_children[i + 1] : nullptr);
    m_children[i]->draw(ctx);
  }
}

void PdfGroupItem::draw(const PdfRenderContext& ctx) const {
  SkiaCanvas* canvas = ctx.canvas;
  if (canvas == nullptr || m_children.size() == 0) return;
  if (drawBlended(ctx)) return;
  if (drawThroughSoftMask(ctx)) return;
  SkiaBitmap* target = canvas->bitmap();
  const PdfItemAttributes* a = attributes();
  const uint8_t alpha = a != nullptr ? a->fillAlpha : 255;
  // Items that mix with what lies under them mix inside an isolated group
  // with the group's own items only, and inside one that is not with the
  // page as well.
  bool blending = false;
  for (unsigned i = 0; i < m_children.size() && !blending; ++i) {
    blending = BlendsWithBackdrop(m_children[i]);
  }
  // An opaque group that knocks nothing out looks the same drawn straight on.
  if (target == nullptr || target->isEmpty() ||
      (alpha == 255 && !knockout && (!isolated || !blending))) {
    drawChildren(ctx);
    return;
  }
  // The visible part: the bounds in view pixels, inside the window and the bitmap.
  const double z = ctx.zoom();
  const double l = bounds[0] * z - ctx.originX, t = bounds[1] * z - ctx.originY;
  const double r = (double(bounds[0]) + bounds[2]) * z - ctx.originX;
  const double b = (double(bounds[1]) + bounds[3]) * z - ctx.originY;
  const int32_t x0 = int32_t(std::max<double>({std::floor(l) - 1, double(ctx.window.left), 0.0}));
  const int32_t y0 = int32_t(std::max<double>({std::floor(t) - 1, double(ctx.window.top), 0.0}));
  const int32_t x1 = int32_t(std::min<double>({std::ceil(r) + 1, double(ctx.window.right), double(target->width())}));
  const int32_t y1 = int32_t(std::min<double>({std::ceil(b) + 1, double(ctx.window.bottom), double(target->height())}));
  if (x1 <= x0 || y1 <= y0) return;  // nothing visible: no layer
  const int32_t w = x1 - x0, h = y1 - y0;
  // A layer too large to make: the items draw straight on.
  SkiaBitmap layer;
  if (!layer.allocPixels(SkiaConfig::argb8888, w, h, kMaxLayerBytes)) {
    if (uint64_t(w) * uint64_t(h) * 4 <= kMaxLayerBytes) PdfSetError(-1);
    drawChildren(ctx);
    return;
  }
  PdfRenderContext off = ctx;
  off.originX = ctx.originX + x0;
  off.originY = ctx.originY + y0;
  off.window = krskia::SkiaIRect::make(0, 0, w, h);
  // The page under a group that is not isolated is where its items start
  // from; the group's opacity then lies between that page and what they
  // made of it (on an opaque page that is the group's own result laid
  // over it).
  if (!knockout && !isolated && blending && alpha < 255) {
    CopyBackdrop(*target, x0, y0, &layer);
  }
  if (!knockout) {
    SkiaCanvas c(&layer);
    off.canvas = &c;
    off.bitmap = &layer;
    drawChildren(off);
  } else {
    SkiaBitmap one, scratch;
    std::vector<uint8_t> shape;
    if (!one.allocPixels(SkiaConfig::argb8888, w, h, kMaxLayerBytes)) {
      PdfSetError(-1);
      return;
    }
    for (unsigned i = 0; i < m_children.size(); ++i) {
      one.eraseColor(0);
      {
        SkiaCanvas c(&one);
        off.canvas = &c;
        off.bitmap = &one;
        m_children[i]->draw(off);
      }
      // The item's shape is its coverage before its own opacity: where it
      // covers fully, what lay below goes. A nested group's is the union of
      // its items' shapes, however translucent they are drawn.
      const bool nested = m_children[i]->kind() == 4;
      if (nested) {
        try {
          shape.assign(size_t(w) * size_t(h), 0);
        } catch (const std::bad_alloc&) {
          PdfSetError(-1);
          return;
        }
        if (scratch.isEmpty() && !scratch.allocPixels(SkiaConfig::argb8888, w, h, kMaxLayerBytes)) {
          PdfSetError(-1);
          return;
        }
        UniteShape(m_children[i], off, scratch, shape.data());
      }
      const uint32_t own = OwnAlpha(m_children[i]);
      for (int32_t y = 0; y < h; ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(one.row(y));
        uint32_t* d = reinterpret_cast<uint32_t*>(layer.row(y));
        const uint8_t* sh = nested ? shape.data() + size_t(y) * size_t(w) : nullptr;
        for (int32_t x = 0; x < w; ++x) {
          const uint32_t p = s[x], pa = p >> 24;
          const uint32_t cover = sh != nullptr ? std::max<uint32_t>(sh[x], pa) : ItemShape(pa, own);
          if (cover == 0) continue;
          const uint32_t keep = 255 - cover, q = d[x];
          uint32_t out = 0;
          for (int32_t k = 0; k < 32; k += 8) {
            uint32_t v = ((q >> k) & 0xFF) * keep / 255 + ((p >> k) & 0xFF);
            out |= (v > 255 ? 255 : v) << k;
          }
          d[x] = out;
        }
      }
    }
  }
  canvas->save();
  // The group's clip, through the zoom, narrows what the layer covers.
  canvas->translate(-ctx.originX, -ctx.originY);
  canvas->scale(z, z);
  if (const int32_t* clip = clipRect()) {
    canvas->clipRect(krskia::SkiaRect::make(float(clip[0]), float(clip[1]),
                                            float(clip[0] + clip[2]), float(clip[1] + clip[3])));
  }
  if (const SkiaClipRecord* record = clipRecord(); record != nullptr && !ctx.clipMade(record))
    record->clip(canvas);
  canvas->setMatrix(krskia::SkiaMatrix());
  canvas->drawBitmap(layer, krskia::SkiaMatrix::translate(x0, y0), alpha);
  canvas->restore();
}

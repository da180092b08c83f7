/*
 * Keeps a clip region as layers of shapes and turns them into a byte mask when one is asked for.
 * The add methods copy their input into an owned payload and append it to layer 0, while combine
 * appends copies of another region's layers. buildMask draws layer 0 straight into the mask and
 * each later layer into a scratch plane that is then merged. Two counters record how much is
 * already drawn, so they must be reset whenever the mask is dropped. One rasterizer is shared by
 * all the drawing, so each outline has to be rendered and reset before an unrelated one is added.
 */
#include "graphics/fills/KrRegion.h"

#include <agg_conv_curve.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_rounded_rect.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "graphics/geometry/GfxObjList.h"
#include "graphics/fills/KrFillPipeline.h"
#include "graphics/raster/KrMaskWriter8.h"
#include "graphics/geometry/KrOutlineBuilder.h"

namespace {

// Returns null for a count of zero or less and for sizes beyond INT32_MAX bytes, since the heap
// takes a 32-bit size. A 50000 by 50000 mask needs 2500000000 bytes and is therefore refused.
template <class T>
T* HeapArray(int64_t count) {
  const int64_t bytes = count * static_cast<int64_t>(sizeof(T));
  if (count <= 0 || bytes > INT32_MAX) return nullptr;
  return static_cast<T*>(KrMalloc(static_cast<int32_t>(bytes)));
}

int32_t* IntPayload(const int32_t* values, int n) {
  int32_t* p = HeapArray<int32_t>(n);
  if (p) std::memcpy(p, values, sizeof(int32_t) * static_cast<size_t>(n));
  return p;
}

// The product is formed in 64 bits, so 65536 by 65536 does not wrap; a zero or negative side gives
// 0.
int64_t PlaneBytes(int32_t w, int32_t h) {
  return w > 0 && h > 0 ? static_cast<int64_t>(w) * h : 0;
}

}  // namespace

// A class operator new that may not return null has to throw on failure; clone catches the
// exception and returns null instead.
void* KrRegion::operator new(size_t size) {
  void* p = size <= INT32_MAX ? KrMalloc(static_cast<int32_t>(size)) : nullptr;
  if (!p) throw std::bad_alloc();
  return p;
}

void KrRegion::operator delete(void* p) { KrFree(p); }

KrRegion::KrRegion() = default;

KrRegion::KrRegion(int32_t width, int32_t height) : m_nWidth(width), m_nHeight(height) {}

KrRegion::~KrRegion() {
  clear();
  // clear frees the layers but keeps the pointer array for reuse, so the array is freed here.
  KrFree(m_pLayers);
}

void KrRegion::setSize(int32_t width, int32_t height) {
  // The mask was allocated for the old size, so it has to go before the new size is stored, even
  // when there are no layers.
  if (!isEmpty() || m_pMask) clear();
  m_nWidth = width;
  m_nHeight = height;
}

// A path is a C++ object and needs delete; the other kinds are plain heap blocks whose inner
// arrays must be freed before the record that points to them.
void KrRegion::freePayload(uint8_t kind, void* payload) {
  if (!payload) return;
  if (kind == kPath) {
    delete static_cast<GfxObjList*>(payload);
    return;
  }
  if (kind == kPolygon) {
    KrFree(static_cast<Polygon*>(payload)->points);
  } else if (kind == kPolyPolygon) {
    auto* pp = static_cast<PolyPolygon*>(payload);
    KrFree(pp->counts);
    KrFree(pp->points);
  }
  KrFree(payload);
}

// Makes a deep copy or returns null, never a half-filled record, so callers have a single failure
// to test for.
void* KrRegion::copyPayload(uint8_t kind, const void* payload) {
  switch (kind) {
    case kRect:
    case kEllipse:
      return IntPayload(static_cast<const int32_t*>(payload), 4);
    case kRoundRect:
      return IntPayload(static_cast<const int32_t*>(payload), 6);
    case kPolygon: {
      const auto* src = static_cast<const Polygon*>(payload);
      auto* dst = HeapArray<Polygon>(1);
      if (!dst) return nullptr;
      dst->count = src->count;
      dst->points = HeapArray<KrPoint>(src->count);
      if (!dst->points) {
        KrFree(dst);
        return nullptr;
      }
      std::memcpy(dst->points, src->points, sizeof(KrPoint) * static_cast<size_t>(src->count));
      return dst;
    }
    case kPolyPolygon: {
      const auto* src = static_cast<const PolyPolygon*>(payload);
      int64_t total = 0;
      // The point total is the sum of the counts: {3, 4, 5} gives 12. If all counts are 0 the
      // point allocation returns null and the copy fails.
      for (int32_t i = 0; i < src->polygonCount; ++i) total += src->counts[i];
      auto* dst = HeapArray<PolyPolygon>(1);
      if (!dst) return nullptr;
      dst->polygonCount = src->polygonCount;
      dst->counts = HeapArray<int32_t>(src->polygonCount);
      dst->points = HeapArray<KrPoint>(total);
      // Both allocations are tried before this test, so both pointers are set by the time
      // freePayload reads them.
      if (!dst->counts || !dst->points) {
        freePayload(kPolyPolygon, dst);
        return nullptr;
      }
      std::memcpy(dst->counts, src->counts,
                  sizeof(int32_t) * static_cast<size_t>(src->polygonCount));
      std::memcpy(dst->points, src->points, sizeof(KrPoint) * static_cast<size_t>(total));
      return dst;
    }
    case kPath:
      return static_cast<const GfxObjList*>(payload)->clone();
    default:
      return nullptr;
  }
}

// Capacity goes 8, 16, 32 and so on. The item pointer is replaced only after the reallocation
// succeeds, so a failure leaves the layer's existing elements reachable.
bool KrRegion::appendElement(Layer& layer, const Element& e) {
  if (layer.count == layer.capacity) {
    const int32_t capacity = layer.capacity ? layer.capacity * 2 : 8;
    if (capacity > INT32_MAX / static_cast<int32_t>(sizeof(Element))) return false;
    void* grown = KrRealloc(layer.items, capacity * static_cast<int32_t>(sizeof(Element)));
    if (!grown) return false;
    layer.items = static_cast<Element*>(grown);
    layer.capacity = capacity;
  }
  layer.items[layer.count++] = e;
  return true;
}

// The layer is counted only after both allocations have succeeded, so the first m_nLayers entries
// always point to real layers.
KrRegion::Layer* KrRegion::newLayer() {
  if (m_nLayers == m_nLayerCapacity) {
    const int32_t capacity = m_nLayerCapacity ? m_nLayerCapacity * 2 : 4;
    void* grown = KrRealloc(m_pLayers, capacity * static_cast<int32_t>(sizeof(Layer*)));
    if (!grown) return nullptr;
    m_pLayers = static_cast<Layer**>(grown);
    m_nLayerCapacity = capacity;
  }
  Layer* layer = HeapArray<Layer>(1);
  if (!layer) return nullptr;
  *layer = Layer{nullptr, 0, 0};
  m_pLayers[m_nLayers++] = layer;
  return layer;
}

bool KrRegion::addEntry(void* payload, uint8_t kind, uint8_t mode) {
  // A null payload means the caller's copy failed, which lets the add methods pass their copy
  // straight in.
  if (!payload) return false;
  Layer* layer = m_nLayers ? m_pLayers[0] : nullptr;
  const bool created = layer == nullptr;
  if (created) {
    layer = newLayer();
    if (!layer) {
      freePayload(kind, payload);
      return false;
    }
    mode = kUnion;
  }
  if (!appendElement(*layer, Element{kind, mode, payload})) {
    freePayload(kind, payload);
    // A layer created just for this element is removed again; otherwise isEmpty would report false
    // for a region with no shapes.
    if (created) {
      KrFree(layer);
      --m_nLayers;
    }
    return false;
  }
  // Later layers are already merged into the mask, so a new shape in layer 0 cannot be drawn on
  // top of the result; everything has to be redrawn in order.
  if (m_nLayers >= 2) releaseMask();
  return true;
}

bool KrRegion::addRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t mode) {
  const int32_t values[4] = {left, top, right, bottom};
  return addEntry(IntPayload(values, 4), kRect, mode);
}

bool KrRegion::addPolygon(const KrPoint* points, int32_t count, uint8_t mode) {
  if (!points || count < 2) return false;
  // The const_cast only fills a temporary record that copyPayload reads; the caller's points are
  // not changed.
  const Polygon src{count, const_cast<KrPoint*>(points)};
  return addEntry(copyPayload(kPolygon, &src), kPolygon, mode);
}

bool KrRegion::addPolyPolygon(const KrPoint* points, const int32_t* counts, int32_t polygonCount,
                              uint8_t mode) {
  if (!points || !counts || polygonCount < 1) return false;
  for (int32_t i = 0; i < polygonCount; ++i) {
    // A negative count would shrink the total and move the read position backwards. A count of
    // zero is accepted and skipped when drawing.
    if (counts[i] < 0) return false;
  }
  const PolyPolygon src{polygonCount, const_cast<int32_t*>(counts), const_cast<KrPoint*>(points)};
  return addEntry(copyPayload(kPolyPolygon, &src), kPolyPolygon, mode);
}

bool KrRegion::addPath(const GfxObjList* path, uint8_t mode) {
  if (!path || path->count() == 0) return false;
  return addEntry(copyPayload(kPath, path), kPath, mode);
}

bool KrRegion::setWinding(bool on) {
  // The stored bit means even-odd, so the default flags of 0 stand for winding.
  const bool wasOn = (m_nFlags & kFlagEvenOdd) == 0;
  if (on) {
    m_nFlags &= ~kFlagEvenOdd;
  } else {
    m_nFlags |= kFlagEvenOdd;
  }
  return wasOn;
}

void KrRegion::clear() {
  for (int32_t i = 0; i < m_nLayers; ++i) {
    Layer* layer = m_pLayers[i];
    for (int32_t j = 0; j < layer->count; ++j) {
      freePayload(layer->items[j].kind, layer->items[j].payload);
    }
    KrFree(layer->items);
    KrFree(layer);
  }
  m_nLayers = 0;
  releaseMask();
}

// Resetting both counters makes the next buildMask start again from the first shape.
void KrRegion::releaseMask() {
  KrFree(m_pMask);
  m_pMask = nullptr;
  m_nAppliedLayer = 0;
  m_nAppliedElements = 0;
}

// Copies size, flags and shapes but not the mask, which the copy builds for itself. On failure the
// target keeps the shapes copied so far, so clone deletes it.
bool KrRegion::copyTo(KrRegion& other) const {
  if (&other == this) return true;
  other.setSize(m_nWidth, m_nHeight);
  other.clear();
  other.m_nFlags = m_nFlags;
  for (int32_t i = 0; i < m_nLayers; ++i) {
    Layer* layer = other.newLayer();
    if (!layer) return false;
    const Layer& src = *m_pLayers[i];
    for (int32_t j = 0; j < src.count; ++j) {
      const Element& e = src.items[j];
      void* payload = copyPayload(e.kind, e.payload);
      if (!payload) return false;
      if (!appendElement(*layer, Element{e.kind, e.mode, payload})) {
        freePayload(e.kind, payload);
        return false;
      }
    }
  }
  return true;
}

KrRegion* KrRegion::clone() const {
  KrRegion* copy;
  try {
    copy = new KrRegion(m_nWidth, m_nHeight);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!copyTo(*copy)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// Regions of equal size are combined by adding layers. With kCopy or a different size, the other
// region is taken over only if this one is empty; otherwise the call is refused.
bool KrRegion::combine(const KrRegion& other, int mode) {
  if (&other == this) return false;
  if (other.m_nWidth == m_nWidth && other.m_nHeight == m_nHeight && mode != kCopy) {
    for (int32_t i = 0; i < other.m_nLayers; ++i) {
      const Layer& src = *other.m_pLayers[i];
      Layer* layer = newLayer();
      if (!layer) return false;
      for (int32_t j = 0; j < src.count; ++j) {
        const Element& e = src.items[j];
        void* payload = copyPayload(e.kind, e.payload);
        // The first element carries the mode for the whole layer: drawList draws that element as a
        // union, and buildMask later merges the finished layer with this mode.
        const uint8_t m = j == 0 ? static_cast<uint8_t>(mode) : e.mode;
        if (!payload || !appendElement(*layer, Element{e.kind, m, payload})) {
          freePayload(e.kind, payload);
          releaseMask();
          return false;
        }
      }
    }
    // Any second layer invalidates the incremental mask.
    if (m_nLayers >= 2) releaseMask();
    return true;
  }
  if (isEmpty()) return other.copyTo(*this);
  return false;
}

void KrRegion::addOutline(const Element& e) {
  KrCellRasterizer& ras = m_rasterizer;
  switch (e.kind) {
    case kRect: {
      const int32_t* v = static_cast<const int32_t*>(e.payload);
      ras.moveTo(v[0], v[1]);
      ras.lineTo(v[2], v[1]);
      ras.lineTo(v[2], v[3]);
      ras.lineTo(v[0], v[3]);
      ras.closePolygon();
      break;
    }
    case kRoundRect: {
      const int32_t* v = static_cast<const int32_t*>(e.payload);
      agg::rounded_rect shape(v[0], v[1], v[2], v[3], 0);
      // The payload holds corner width and height, so they are halved into radii: 20 becomes 10.
      // normalize_radius then shrinks radii that do not fit the rectangle.
      shape.radius(std::abs(v[4]) / 2.0, std::abs(v[5]) / 2.0);
      shape.normalize_radius();
      ras.addPath(shape);
      break;
    }
    case kEllipse: {
      const int32_t* v = static_cast<const int32_t*>(e.payload);
      // The sums and differences are taken in double, so extreme coordinates cannot overflow
      // int32_t. Edges 10 and 30 give centre 20 and radius 10.
      agg::ellipse shape((v[0] + static_cast<double>(v[2])) / 2,
                         (v[1] + static_cast<double>(v[3])) / 2,
                         std::abs(v[2] - static_cast<double>(v[0])) / 2,
                         std::abs(v[3] - static_cast<double>(v[1])) / 2);
      ras.addPath(shape);
      break;
    }
    case kPolygon: {
      const auto* p = static_cast<const Polygon*>(e.payload);
      ras.moveTo(p->points[0].x, p->points[0].y);
      for (int32_t i = 1; i < p->count; ++i) ras.lineTo(p->points[i].x, p->points[i].y);
      ras.closePolygon();
      break;
    }
    case kPolyPolygon: {
      const auto* pp = static_cast<const PolyPolygon*>(e.payload);
      const KrPoint* pt = pp->points;
      for (int32_t i = 0; i < pp->polygonCount; ++i) {
        const int32_t n = pp->counts[i];
        if (n > 0) {
          ras.moveTo(pt[0].x, pt[0].y);
          for (int32_t j = 1; j < n; ++j) ras.lineTo(pt[j].x, pt[j].y);
          ras.closePolygon();
        }
        // Advances past this polygon's points to the start of the next one.
        pt += n;
      }
      break;
    }
    case kPath: {
      agg::path_storage outline;
      try {
        KrOutlineBuilder::replay(outline, static_cast<const GfxObjList*>(e.payload));
        // Curves are flattened into line segments here, since the rasterizer works on straight
        // edges.
        agg::conv_curve<agg::path_storage> curves(outline);
        ras.addPath(curves);
      } catch (const std::bad_alloc&) {
      }
      break;
    }
    default:
      break;
  }
}

// Renders every outline gathered so far in one pass and then empties the rasterizer. The caller's
// flag is cleared, so a second call does nothing until more outlines are added.
void KrRegion::renderPending(uint8_t* plane, bool& pending) {
  if (!pending) return;
  pending = false;
  // Without antialiasing a pixel is either fully in or out, which the bitwise merges in mergeBox
  // depend on.
  m_rasterizer.setAliased(true);
  const agg::filling_rule_e rule = m_rasterizer.fillRule();
  m_rasterizer.setFillRule((m_nFlags & kFlagEvenOdd) ? agg::fill_even_odd : agg::fill_non_zero);
  KrMaskWriter8 writer(plane, m_nWidth, m_nHeight);
  agg::scanline_p8 sl;
  try {
    renderScanlinesSolid(m_rasterizer, sl, writer, agg::rgba8(255, 255, 255, 255));
  } catch (const std::bad_alloc&) {
  }
  m_rasterizer.setFillRule(rule);
  m_rasterizer.reset();
}

// Computes a half-open pixel box clipped to the mask, and returns false if nothing is left. With a
// width of 100, a rectangle from -5 to 150 becomes 0 to 100.
bool KrRegion::shapeBox(const Element& e, int32_t box[4]) const {
  int64_t l, t, r, b;
  if (e.kind == kPolygon) {
    const auto* p = static_cast<const Polygon*>(e.payload);
    l = r = p->points[0].x;
    t = b = p->points[0].y;
    for (int32_t i = 1; i < p->count; ++i) {
      l = std::min<int64_t>(l, p->points[i].x);
      r = std::max<int64_t>(r, p->points[i].x);
      t = std::min<int64_t>(t, p->points[i].y);
      b = std::max<int64_t>(b, p->points[i].y);
    }
    // The largest point coordinate is made inclusive: points from 10 to 19 give the range 10 to
    // 20. The 64-bit type keeps the increment from overflowing.
    ++r;
    ++b;
  } else if (e.kind == kPolyPolygon || e.kind == kPath) {
    // No tight bounds are computed for these kinds, so they take the whole mask.
    l = t = 0;
    r = m_nWidth;
    b = m_nHeight;
  } else {
    const int32_t* v = static_cast<const int32_t*>(e.payload);
    // Rectangle corners may come in either order; left 30 and right 10 still give 10 to 30.
    l = std::min(v[0], v[2]);
    r = std::max(v[0], v[2]);
    t = std::min(v[1], v[3]);
    b = std::max(v[1], v[3]);
  }
  box[0] = static_cast<int32_t>(std::max<int64_t>(l, 0));
  box[1] = static_cast<int32_t>(std::max<int64_t>(t, 0));
  box[2] = static_cast<int32_t>(std::min<int64_t>(r, m_nWidth));
  box[3] = static_cast<int32_t>(std::min<int64_t>(b, m_nHeight));
  return box[0] < box[2] && box[1] < box[3];
}

// Merges a shape (plane `shape`, or `constant` everywhere when it is null)
// into `plane` with `mode` inside the box; modes 1 and 4 also clear
// everything outside the box.
void KrRegion::mergeBox(uint8_t* plane, const uint8_t* shape, uint8_t constant, int mode,
                        const int32_t box[4]) {
  // Union, xor and difference with nothing leave the mask unchanged, so pixels outside the box can
  // be skipped; the remaining modes would turn them to 0.
  const bool clearsOutside = mode != kUnion && mode != kXor && mode != kDifference;
  for (int32_t y = 0; y < m_nHeight; ++y) {
    uint8_t* m = plane + static_cast<ptrdiff_t>(y) * m_nWidth;
    const uint8_t* s = shape ? shape + static_cast<ptrdiff_t>(y) * m_nWidth : nullptr;
    const bool rowInside = y >= box[1] && y < box[3];
    if (!rowInside) {
      if (clearsOutside) std::memset(m, 0, static_cast<size_t>(m_nWidth));
      continue;
    }
    if (clearsOutside) {
      std::memset(m, 0, static_cast<size_t>(box[0]));
      std::memset(m + box[2], 0, static_cast<size_t>(m_nWidth - box[2]));
    }
    for (int32_t x = box[0]; x < box[2]; ++x) {
      const uint8_t v = s ? s[x] : constant;
      switch (mode) {
        case kUnion:
          m[x] = std::max(m[x], v);
          break;
        case kDifference:
          if (v != 0) m[x] = 0;
          break;
        case kXor:
          m[x] ^= v;
          break;
        case kReverseDifference:
          // Keeps the shape minus the old mask: an old 0 takes v, and an old 255 becomes 0.
          m[x] = m[x] == 0 ? v : 0;
          break;
        default:
          m[x] &= v;
          break;
      }
    }
  }
}

// Applies a layer's elements from start onwards, in order. Neighbouring union shapes are gathered
// in the rasterizer and rendered together, while any other mode first flushes them and then merges
// its own shape.
void KrRegion::drawList(const Layer& layer, int32_t start, uint8_t* plane, bool firstAsUnion) {
  bool pending = false;
  const int64_t bytes = PlaneBytes(m_nWidth, m_nHeight);
  for (int32_t i = start; i < layer.count; ++i) {
    const Element& e = layer.items[i];
    const uint8_t mode = (i == 0 && firstAsUnion) ? static_cast<uint8_t>(kUnion) : e.mode;
    if (mode == kUnion) {
      addOutline(e);
      pending = true;
      continue;
    }
    // Union shapes before this one are drawn first, so that a later cut
    // applies to them too.
    renderPending(plane, pending);
    int32_t box[4];
    const bool wholeMask = e.kind == kPolyPolygon || e.kind == kPath;
    if (!shapeBox(e, box)) {
      // A shape with no pixels empties the plane for these two modes and changes nothing for the
      // others.
      if (mode == kIntersect || mode == kReverseDifference) {
        std::memset(plane, 0, static_cast<size_t>(bytes));
      }
      continue;
    }
    // A rectangle fills its box exactly, so it needs neither the rasterizer nor a scratch plane.
    if (e.kind == kRect) {
      if (mode == kDifference) {
        for (int32_t y = box[1]; y < box[3]; ++y) {
          std::memset(plane + static_cast<ptrdiff_t>(y) * m_nWidth + box[0], 0,
                      static_cast<size_t>(box[2] - box[0]));
        }
      } else {
        mergeBox(plane, nullptr, 255, mode, box);
      }
      continue;
    }
    uint8_t* scratch = HeapArray<uint8_t>(bytes);
    if (!scratch) continue;
    std::memset(scratch, 0, static_cast<size_t>(bytes));
    addOutline(e);
    // Set only so that renderPending does its work; it is false again afterwards, ready for the
    // next union shapes.
    pending = true;
    renderPending(scratch, pending);
    if (wholeMask) {
      const int32_t all[4] = {0, 0, m_nWidth, m_nHeight};
      mergeBox(plane, scratch, 0, mode, all);
    } else {
      mergeBox(plane, scratch, 0, mode, box);
    }
    KrFree(scratch);
  }
  // Draws union shapes at the end of the list, which no later element has flushed.
  renderPending(plane, pending);
}

// Brings the mask up to date and returns false if there are no shapes, no area or no memory. An
// existing mask is kept and only the missing parts are added.
bool KrRegion::buildMask() {
  if (isEmpty()) return false;
  const int64_t bytes = PlaneBytes(m_nWidth, m_nHeight);
  if (bytes == 0) return false;
  if (!m_pMask) {
    m_pMask = HeapArray<uint8_t>(bytes);
    if (!m_pMask) return false;
    std::memset(m_pMask, 0, static_cast<size_t>(bytes));
    m_rasterizer.reset();
    m_rasterizer.resetClip(0, 0, m_nWidth, m_nHeight);
    m_nAppliedLayer = 0;
    m_nAppliedElements = 0;
  }
  const Layer& first = *m_pLayers[0];
  // If three shapes are already drawn and a fourth is added, only index 3 is drawn now.
  drawList(first, m_nAppliedElements, m_pMask, false);
  m_nAppliedElements = first.count;
  if (m_nAppliedLayer < m_nLayers - 1) {
    uint8_t* scratch = HeapArray<uint8_t>(bytes);
    if (!scratch) return false;
    const int32_t all[4] = {0, 0, m_nWidth, m_nHeight};
    // Layers merge in order, each as a finished shape. With three layers and none applied beyond
    // layer 0, this handles 1 and 2.
    for (int32_t i = m_nAppliedLayer + 1; i < m_nLayers; ++i) {
      const Layer& layer = *m_pLayers[i];
      std::memset(scratch, 0, static_cast<size_t>(bytes));
      drawList(layer, 0, scratch, true);
      if (layer.count > 0) mergeBox(m_pMask, scratch, 0, layer.items[0].mode, all);
      m_nAppliedLayer = i;
    }
    KrFree(scratch);
  }
  return true;
}

bool KrRegion::contains(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return false;
  // A point outside the size was already rejected, even for an empty region; without a mask, each
  // remaining point counts as inside.
  if (!buildMask()) return true;
  // Rows lie one after the other without padding: at width 100, point (5, 2) is byte 205.
  return m_pMask[static_cast<ptrdiff_t>(y) * m_nWidth + x] != 0;
}

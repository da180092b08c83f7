// A region of device pixels: rows of half-open spans [left, right), sorted
// by row and then by left edge, never overlapping or touching within a
// row. Built from a rectangle or from a path (its fill rule, pixels about
// half covered count) clipped to another region, and combined, queried for
// its bounds, for a point and for a meeting with a rectangle or a region.
//
// Spans live on the engine heap; an operation it cannot serve leaves the
// region empty and answers false, as an operation whose result is empty.
#pragma once

#include <cstdint>

#include "graphics/geometry/KrHeapVector.h"
#include "skia/SkiaPath.h"
#include "skia/SkiaRect.h"

namespace krskia {

enum class SkiaRegionOp : uint8_t { unite = 0, intersect = 1, difference = 2 };

class SkiaRegion {
 public:
  struct Span {
    int32_t y, left, right;
  };

  SkiaRegion() = default;
  SkiaRegion(const SkiaRegion& other) = default;
  SkiaRegion& operator=(const SkiaRegion& other) = default;

  // Each answers whether the region is not empty afterwards.
  bool setEmpty();
  bool setRect(const SkiaIRect& r);
  // The pixels the path covers (about half a pixel or more) inside `clip`.
  bool setPath(const SkiaPath& path, const SkiaRegion& clip);
  bool op(const SkiaRegion& other, SkiaRegionOp op);
  bool op(const SkiaIRect& r, SkiaRegionOp op);
  void translate(int32_t dx, int32_t dy);

  bool isEmpty() const { return m_spans.empty(); }
  // The tightest rectangle around the region; (0, 0, 0, 0) when empty.
  const SkiaIRect& getBounds() const { return m_bounds; }
  bool contains(int32_t x, int32_t y) const;
  bool intersects(const SkiaIRect& r) const;
  bool intersects(const SkiaRegion& other) const;
  size_t spanCount() const { return m_spans.size(); }
  const Span* spans() const { return m_spans.data(); }

 private:
  void computeBounds();

  KrHeapVector<Span> m_spans;
  SkiaIRect m_bounds;
};

}  // namespace krskia

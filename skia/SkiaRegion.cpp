/*
 * Stores a pixel region as a sorted list of row spans and does set operations on it by merging two
 * such lists row by row. Rectangles become one span per row, paths are rasterised into spans, and
 * both meet other regions in combine, which sweeps the edges of a row and emits through append.
 * Mutators build a new list in a local, swap it in and then refresh m_bounds, which the intersects
 * queries use to reject early. The binary searches and merge walks depend on the span order, so
 * new spans must be produced in ascending row and column order.
 */
#include "skia/SkiaRegion.h"

#include <agg_conv_curve.h>
#include <agg_scanline_p.h>

#include <algorithm>
#include <new>

#include "graphics/raster/KrCellRasterizer.h"

namespace krskia {

namespace {

// Regions cover device pixels in [-kDomain, kDomain): anything beyond is
// clipped off, which bounds a region to 2 kDomain rows.
constexpr int32_t kDomain = 32768;

using Spans = KrHeapVector<SkiaRegion::Span>;

// Takes 64 bits so that translate can pass a sum of two int32 values without overflow. kDomain
// itself is a possible result, which suits exclusive right and bottom edges.
int32_t clampDomain(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -kDomain, kDomain));
}

// A rectangle wholly outside collapses: left 40000 and right 50000 both become 32768, so the
// result is empty.
SkiaIRect inDomain(const SkiaIRect& r) {
  return SkiaIRect::make(clampDomain(r.left), clampDomain(r.top), clampDomain(r.right),
                         clampDomain(r.bottom));
}

// Whether the span lies wholly ahead of pixel (x, y) in region order; right is exclusive, so a
// span ending at x is still before it.
bool before(const SkiaRegion::Span& s, int32_t y, int32_t x) {
  return s.y != y ? s.y < y : s.right <= x;
}

// Appends [left, right) on row y, joining it to a touching span before it.
void append(Spans& out, int32_t y, int32_t left, int32_t right) {
  if (right <= left) return;
  // Looks at the last span alone, so callers must append in ascending order. [0, 5) followed by
  // [5, 9) on one row becomes [0, 9), which keeps spans from touching.
  if (!out.empty() && out.back().y == y && out.back().right >= left) {
    out.back().right = std::max(out.back().right, right);
    return;
  }
  out.push_back({y, left, right});
}

bool keep(SkiaRegionOp op, bool inA, bool inB) {
  switch (op) {
    case SkiaRegionOp::unite:
      return inA || inB;
    case SkiaRegionOp::intersect:
      return inA && inB;
    case SkiaRegionOp::difference:
      return inA && !inB;
  }
  return false;
}

// One row of two sorted, separated span lists combined by `op`.
void combineRow(const SkiaRegion::Span* a, size_t na, const SkiaRegion::Span* b, size_t nb,
                int32_t y, SkiaRegionOp op, Spans& out) {
  // The edges of each row ascend strictly: left0 < right0 < left1 < ...
  size_t i = 0, j = 0;  // edge indexes: even a left edge, odd a right edge
  // Sweeps both rows' edges from left to right. For [0, 10) minus [5, 15): at 0 the result opens,
  // at 5 it closes and [0, 5) is emitted, and at 10 and 15 nothing opens.
  auto edgeA = [&](size_t k) { return (k & 1) ? a[k / 2].right : a[k / 2].left; };
  auto edgeB = [&](size_t k) { return (k & 1) ? b[k / 2].right : b[k / 2].left; };
  bool open = false;
  int32_t start = 0;
  while (i < 2 * na || j < 2 * nb) {
    // A used-up list reports INT64_MAX, beyond any int32 edge, so the other list's edges win the
    // minimum.
    const int64_t xa = i < 2 * na ? edgeA(i) : INT64_MAX;
    const int64_t xb = j < 2 * nb ? edgeB(j) : INT64_MAX;
    const int64_t x = std::min(xa, xb);
    // Edges at the same x are consumed together before keep is asked; otherwise a zero-width state
    // between them could open or close a span. After the step an odd index means x is inside that
    // list's span.
    if (xa == x) ++i;
    if (xb == x) ++j;
    const bool in = keep(op, (i & 1) != 0, (j & 1) != 0);
    if (in && !open) {
      start = static_cast<int32_t>(x);
      open = true;
    } else if (!in && open) {
      append(out, y, start, static_cast<int32_t>(x));
      open = false;
    }
  }
}

void combine(const Spans& a, const Spans& b, SkiaRegionOp op, Spans& out) {
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    // Rows stay far below INT32_MAX, so it can mark a finished list. A row found in one list alone
    // reaches combineRow with a count of 0 for the other.
    const int32_t ya = i < a.size() ? a[i].y : INT32_MAX;
    const int32_t yb = j < b.size() ? b[j].y : INT32_MAX;
    const int32_t y = std::min(ya, yb);
    size_t ie = i, je = j;
    while (ie < a.size() && a[ie].y == y) ++ie;
    while (je < b.size() && b[je].y == y) ++je;
    combineRow(a.data() + i, ie - i, b.data() + j, je - j, y, op, out);
    i = ie;
    j = je;
  }
}

}  // namespace

void SkiaRegion::computeBounds() {
  if (m_spans.empty()) {
    m_bounds = SkiaIRect();
    return;
  }
  // Sorted rows give top and bottom from the first and last span, but left and right extremes can
  // be on any row and need the scan.
  int32_t l = m_spans.front().left, r = m_spans.front().right;
  for (const Span& s : m_spans) {
    l = std::min(l, s.left);
    r = std::max(r, s.right);
  }
  m_bounds = SkiaIRect::make(l, m_spans.front().y, r, m_spans.back().y + 1);
}

bool SkiaRegion::setEmpty() {
  m_spans.clear();
  m_spans.shrink_to_fit();
  m_bounds = SkiaIRect();
  return false;
}

bool SkiaRegion::setRect(const SkiaIRect& rect) {
  const SkiaIRect r = inDomain(rect);
  if (r.isEmpty()) return setEmpty();
  try {
    // Filled aside and swapped in when complete; at most 65536 rows after the domain clamp.
    Spans spans;
    spans.reserve(static_cast<size_t>(r.bottom - r.top));
    for (int32_t y = r.top; y < r.bottom; ++y) spans.push_back({y, r.left, r.right});
    m_spans.swap(spans);
  } catch (const std::bad_alloc&) {
    return setEmpty();
  }
  m_bounds = r;
  return true;
}

bool SkiaRegion::setPath(const SkiaPath& path, const SkiaRegion& clip) {
  if (path.isEmpty() || clip.isEmpty()) return setEmpty();
  const SkiaIRect box = clip.getBounds();
  try {
    KrCellRasterizer ras;
    ras.resetClip(box.left, box.top, box.right, box.bottom);
    ras.setFillRule(path.fillType() == SkiaFillType::evenOdd ? agg::fill_even_odd
                                                             : agg::fill_non_zero);
    ras.setCoverageMode(KrCellRasterizer::kCoverageThreshold);
    // The curve converter reads its source through a non-const reference and flattens curves into
    // line segments; the copy leaves the caller's path alone.
    SkiaPath copy(path);
    agg::conv_curve<agg::path_storage> curve(copy.storage());
    ras.addPath(curve);
    Spans covered;
    if (ras.rewindScanlines()) {
      agg::scanline_p8 sl;
      sl.reset(ras.minX(), ras.maxX());
      int row = box.top;
      while (ras.sweepScanline(sl, row, box.bottom)) {
        const int32_t y = sl.y();
        if (y < box.top || y >= box.bottom) continue;
        unsigned n = sl.num_spans();
        for (auto it = sl.begin(); n > 0; --n, ++it) {
          int32_t x = it->x, len = it->len;
          if (len < 0) {  // one cover for the whole run
            // A negative length marks a solid run: x 10 with len -4 covers [10, 14) under a single
            // cover value.
            if (*it->covers != 0) append(covered, y, x, x + -len);
            continue;
          }
          for (int32_t k = 0; k < len; ++k) {
            if (it->covers[k] != 0) append(covered, y, x + k, x + k + 1);
          }
        }
      }
    }
    Spans out;
    // The rasteriser was clipped to the bounding box of `clip`; this cuts the spans to its real
    // shape. `clip` may be this region, since its spans are read before the swap.
    combine(covered, clip.m_spans, SkiaRegionOp::intersect, out);
    m_spans.swap(out);
  } catch (const std::bad_alloc&) {
    return setEmpty();
  }
  computeBounds();
  return !m_spans.empty();
}

bool SkiaRegion::op(const SkiaRegion& other, SkiaRegionOp op) {
  try {
    Spans out;
    combine(m_spans, other.m_spans, op, out);
    m_spans.swap(out);
  } catch (const std::bad_alloc&) {
    return setEmpty();
  }
  computeBounds();
  return !m_spans.empty();
}

bool SkiaRegion::op(const SkiaIRect& r, SkiaRegionOp op) {
  SkiaRegion rect;
  // An empty rectangle settles an intersection at once; for the other two operations it changes no
  // pixels.
  if (!rect.setRect(r) && op == SkiaRegionOp::intersect) return setEmpty();
  return this->op(rect, op);
}

void SkiaRegion::translate(int32_t dx, int32_t dy) {
  if (m_spans.empty()) return;
  // Spans pushed out of the domain are dropped, the others clipped.
  Spans out;
  try {
    out.reserve(m_spans.size());
    for (const Span& s : m_spans) {
      // Widened before adding, so large offsets cannot overflow. One shift for all spans keeps
      // their order, and a span clamped to zero width is dropped by append.
      const int64_t y = int64_t{s.y} + dy;
      if (y < -kDomain || y >= kDomain) continue;
      append(out, static_cast<int32_t>(y), clampDomain(int64_t{s.left} + dx),
             clampDomain(int64_t{s.right} + dx));
    }
  } catch (const std::bad_alloc&) {
    setEmpty();
    return;
  }
  m_spans.swap(out);
  computeBounds();
}

bool SkiaRegion::contains(int32_t x, int32_t y) const {
  // The searched value 0 is a dummy; the lambda carries the point. With [0, 4) and [8, 12) on the
  // row and x = 5, the search lands on [8, 12) and the test on left then fails.
  auto it = std::lower_bound(m_spans.begin(), m_spans.end(), 0,
                             [&](const Span& s, int) { return before(s, y, x); });
  return it != m_spans.end() && it->y == y && it->left <= x && x < it->right;
}

bool SkiaRegion::intersects(const SkiaIRect& rect) const {
  if (rect.isEmpty() || m_spans.empty()) return false;
  if (rect.right <= m_bounds.left || rect.left >= m_bounds.right || rect.bottom <= m_bounds.top ||
      rect.top >= m_bounds.bottom) {
    return false;
  }
  // Jumps to the first row at or below rect.top, then walks spans until the rows leave the
  // rectangle.
  auto it = std::lower_bound(m_spans.begin(), m_spans.end(), rect.top,
                             [](const Span& s, int32_t y) { return s.y < y; });
  for (; it != m_spans.end() && it->y < rect.bottom; ++it) {
    if (it->left < rect.right && rect.left < it->right) return true;
  }
  return false;
}

bool SkiaRegion::intersects(const SkiaRegion& other) const {
  if (m_spans.empty() || other.m_spans.empty()) return false;
  const SkiaIRect &a = m_bounds, &b = other.m_bounds;
  if (a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top) {
    return false;
  }
  size_t i = 0, j = 0;
  while (i < m_spans.size() && j < other.m_spans.size()) {
    const Span &p = m_spans[i], &q = other.m_spans[j];
    if (p.y != q.y) {
      (p.y < q.y ? i : j)++;
      continue;
    }
    // When two spans of a row miss each other, the one ending first is passed over: it cannot
    // reach the other list's later spans.
    if (p.left < q.right && q.left < p.right) return true;
    (p.right <= q.right ? i : j)++;
  }
  return false;
}

}  // namespace krskia

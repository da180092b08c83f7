/*
 * Does rectangle arithmetic on origin and size, and set operations on regions made of many
 * rectangles. A region's list runs in bands from top to bottom, with separate spans from left to
 * right inside a band. The union, subtract, intersect and exclusive-or calls go through combine(),
 * which rebuilds the list in that form; getBounds() relies on the order.
 */
#include "sheet/base/xlsRect.h"

#include <algorithm>

#include "common/geometry/KrRect.h"

void xlsRect::unionWith(const xlsRect& r) {
  // Taken before x and y change, because getRight() and getBottom() are computed from them.
  int32_t right = std::max(getRight(), r.getRight()), bottom = std::max(getBottom(), r.getBottom());
  x = std::min(x, r.x);
  y = std::min(y, r.y);
  width = right - x;
  height = bottom - y;
}

bool xlsRect::intersectWith(const xlsRect& r) {
  int32_t left = std::max(x, r.x), top = std::max(y, r.y);
  int32_t right = std::min(getRight(), r.getRight()), bottom = std::min(getBottom(), r.getBottom());
  // Without an overlap the size stored is zero or negative: x 0, width 10 against x 20, width 5
  // leaves width -10. Use the return value, as isEmpty() only tests for zero.
  setBounds(left, top, right - left, bottom - top);
  return width >= 1 && height >= 1;
}

// A new region has one record of zero size, so its count is 1. spansIn() skips it for having no
// width, and it is gone after the first combine().
xlsRegion::xlsRegion() { rects_.push_back({0, 0, 0, 0}); }

void xlsRegion::setRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  rects_.clear();
  if (t < b && l < r) rects_.push_back({l, t, r, b});
}

void xlsRegion::setRect(const KrRect& rect) { setRect(rect.left, rect.top, rect.right, rect.bottom); }

int32_t xlsRegion::getBounds(xlsRegionRect* out) const {
  xlsRegionRect box{0, 0, 0, 0};
  if (rects_.empty()) {
    if (out != nullptr) *out = box;
    return 2;
  }
  box = rects_.front();
  for (const xlsRegionRect& r : rects_) {
    box.left = std::min(box.left, r.left);
    box.right = std::max(box.right, r.right);
  }
  // Bands are sorted, so the first record has the lowest top and the last the greatest bottom;
  // left and right need the full scan.
  box.top = rects_.front().top;
  box.bottom = rects_.back().bottom;
  if (out != nullptr) *out = box;
  return rects_.size() == 1 ? 3 : 0;
}

void xlsRegion::offset(int32_t dx, int32_t dy) {
  for (xlsRegionRect& r : rects_) r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
}

namespace {
using Spans = std::vector<std::pair<int32_t, int32_t>>;

// The x spans of a set of rectangles that cover the band [top, bottom).
Spans spansIn(const std::vector<xlsRegionRect>& rects, int32_t top, int32_t bottom) {
  Spans spans;
  for (const xlsRegionRect& r : rects) {
    // The caller cuts bands at every top and bottom edge, so a rectangle covers a band fully or
    // not at all.
    if (r.top <= top && r.bottom >= bottom && r.left < r.right) spans.push_back({r.left, r.right});
  }
  std::sort(spans.begin(), spans.end());
  Spans merged;
  for (const auto& s : spans) {
    // Touching spans join as well: 0-5 and 5-8 become 0-8.
    if (!merged.empty() && s.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, s.second);
    } else {
      merged.push_back(s);
    }
  }
  return merged;
}

bool inside(const Spans& spans, int32_t x) {
  for (const auto& s : spans) {
    if (s.first <= x && x < s.second) return true;
  }
  return false;
}
}  // namespace

void xlsRegion::combine(const std::vector<xlsRegionRect>& other, int op) {
  // Band edges of both sides; inside each band the x spans are combined
  // through their edges, then bands with equal spans are coalesced.
  std::vector<int32_t> ys;
  for (const xlsRegionRect& r : rects_) ys.push_back(r.top), ys.push_back(r.bottom);
  for (const xlsRegionRect& r : other) ys.push_back(r.top), ys.push_back(r.bottom);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<xlsRegionRect> result;
  Spans previous;
  size_t previousStart = 0;
  int32_t previousBottom = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    int32_t top = ys[i], bottom = ys[i + 1];
    Spans a = spansIn(rects_, top, bottom), b = spansIn(other, top, bottom);
    std::vector<int32_t> xs;
    for (const auto& s : a) xs.push_back(s.first), xs.push_back(s.second);
    for (const auto& s : b) xs.push_back(s.first), xs.push_back(s.second);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    Spans band;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
      // Testing the left end is enough, since xs holds every span edge and nothing changes before
      // xs[k + 1].
      bool ia = inside(a, xs[k]), ib = inside(b, xs[k]);
      bool in = op == 0 ? (ia || ib) : op == 1 ? (ia && !ib) : op == 2 ? (ia && ib) : (ia != ib);
      if (!in) continue;
      if (!band.empty() && band.back().second == xs[k]) {
        band.back().second = xs[k + 1];
      } else {
        band.push_back({xs[k], xs[k + 1]});
      }
    }
    // previousBottom stays behind here, so bands on either side of a gap are not joined.
    if (band.empty()) continue;
    if (!result.empty() && previousBottom == top && band == previous) {
      // Stretches the records of the band above instead of adding new ones: uniting 0,0,10,10 with
      // 0,10,10,20 leaves the single record 0,0,10,20.
      for (size_t k = previousStart; k < result.size(); ++k) result[k].bottom = bottom;
    } else {
      previousStart = result.size();
      for (const auto& s : band) result.push_back({s.first, top, s.second, bottom});
      previous = band;
    }
    previousBottom = bottom;
  }
  // Replaced only at the end, as other may be this region's own list.
  rects_.swap(result);
}

void xlsRegion::unionRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (t >= b || l >= r) return;
  combine({{l, t, r, b}}, 0);
}

void xlsRegion::subtractRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (t >= b || l >= r) return;
  combine({{l, t, r, b}}, 1);
}

void xlsRegion::intersectRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  // Intersecting with nothing leaves nothing, whereas an empty rectangle changes nothing in a
  // union or subtraction.
  if (t >= b || l >= r) {
    rects_.clear();
    return;
  }
  combine({{l, t, r, b}}, 2);
}

void xlsRegion::unionRegion(const xlsRegion& o) { combine(o.rects_, 0); }
void xlsRegion::subtractRegion(const xlsRegion& o) { combine(o.rects_, 1); }
void xlsRegion::intersectRegion(const xlsRegion& o) { combine(o.rects_, 2); }
void xlsRegion::xorRegion(const xlsRegion& o) { combine(o.rects_, 3); }

// Integer device rectangles, left/top inclusive, right/bottom exclusive.
#pragma once

#include <cstdint>

namespace krskia {

struct SkiaIRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  static SkiaIRect make(int32_t l, int32_t t, int32_t r, int32_t b) {
    SkiaIRect o;
    o.left = l, o.top = t, o.right = r, o.bottom = b;
    return o;
  }
  // Inverted edges count as empty too, so right - left is a usable width once this has answered
  // false.
  bool isEmpty() const { return right <= left || bottom <= top; }
  // Intersects in place; empty results become (0, 0, 0, 0).
  void intersect(const SkiaIRect& o) {
    // Columns [0, 10) and [20, 30) give left 20 and right 10, which isEmpty catches below.
    left = left > o.left ? left : o.left;
    top = top > o.top ? top : o.top;
    right = right < o.right ? right : o.right;
    bottom = bottom < o.bottom ? bottom : o.bottom;
    if (isEmpty()) *this = SkiaIRect();
  }
};

struct SkiaRect {
  float left = 0, top = 0, right = 0, bottom = 0;

  static SkiaRect make(float l, float t, float r, float b) {
    SkiaRect o;
    o.left = l, o.top = t, o.right = r, o.bottom = b;
    return o;
  }
  // Negated so that a NaN edge, which fails the ordered comparison, makes the rectangle empty.
  bool isEmpty() const { return !(right > left && bottom > top); }
};

}  // namespace krskia

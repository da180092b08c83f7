// KrRect: the engine's integer rectangle. Edges are inclusive: a rectangle
// from 0 to 9 is 10 units wide.
//
// A rectangle is empty when its right or bottom edge holds the marker -32767;
// the canonical empty rectangle is (0, 0, -32767, -32767). Operations that
// move or measure a rectangle respect the marker where noted; plain copies
// and the raw set operations (extend, intersectWith, |, &) do not.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"

struct KrRect {
  static constexpr int32_t kEmptyEdge = -32767;

  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;

  KrRect() : left(0), top(0), right(kEmptyEdge), bottom(kEmptyEdge) {}
  KrRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  KrRect(const KrPoint& topLeft, const KrPoint& bottomRight)
      : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y) {}

  void setEmpty() { *this = KrRect(); }
  void setCoords(int32_t l, int32_t t, int32_t r, int32_t b) { *this = KrRect(l, t, r, b); }
  void setRect(const KrRect& r) { *this = r; }
  void assign(const KrRect& r) { *this = r; }

  bool isEmpty() const { return right == kEmptyEdge || bottom == kEmptyEdge; }
  bool isNull() const { return right == left || bottom == top; }
  // Both edges counted, sign kept: (0..9) is 10, (5..2) is -4; 0 when the
  // edge holds the marker.
  int32_t width() const;
  int32_t height() const;
  void normalize();

  // Points of the rectangle; on an empty rectangle they answer (left, top)
  // except where the marker handling of topRight, bottomLeft and bottomRight
  // says otherwise.
  KrPoint center() const;
  KrPoint topRight() const;
  KrPoint bottomLeft() const;
  KrPoint bottomRight() const;
  KrPoint topCenter() const;
  KrPoint bottomCenter() const;
  KrPoint leftCenter() const;
  KrPoint rightCenter() const;

  // Moves; a right or bottom edge holding the marker keeps it.
  void offset(int32_t dx, int32_t dy);
  void offset(const KrPoint& p) { offset(p.x, p.y); }
  void moveTo(const KrPoint& p);
  KrRect operator+(const KrPoint& p) const;
  KrRect operator-(const KrPoint& p) const;
  // Grows outward (no marker checks).
  void inflate(int32_t dx, int32_t dy) { inflate(dx, dy, dx, dy); }
  void inflate(int32_t l, int32_t t, int32_t r, int32_t b);
  void inflate(const KrRect& margins) {
    inflate(margins.left, margins.top, margins.right, margins.bottom);
  }
  void deflate(const KrRect& margins);

  bool operator==(const KrRect& r) const {
    return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
  }
  bool operator!=(const KrRect& r) const { return !(*this == r); }
  bool isEqual(const KrRect& r) const { return *this == r; }
  // Touching edges overlap.
  bool intersects(const KrRect& r) const;
  bool isDisjoint(const KrRect& r) const { return !intersects(r); }
  bool contains(const KrRect& r) const;
  bool contains(const KrPoint& p) const;

  // Raw set operations, in place or into a copy.
  void extend(const KrRect& r);
  void intersectWith(const KrRect& r);
  KrRect operator|(const KrRect& r) const;
  KrRect operator&(const KrRect& r) const;

  // Set operations writing into this rectangle.
  // The overlap of a and b: true when it exists and holds no marker edge;
  // otherwise the canonical empty rectangle (no overlap) or the raw overlap
  // (marker edge) and false.
  bool intersect(const KrRect& a, const KrRect& b);
  void intersect(int32_t l1, int32_t t1, int32_t r1, int32_t b1, int32_t l2, int32_t t2, int32_t r2,
                 int32_t b2);
  // As intersect, but the overlap must be at least two units each way;
  // otherwise all four edges become 0.
  bool intersectStrict(const KrRect& a, const KrRect& b);
  // The bounding box of a and b; false when it has no width or no height.
  bool unite(const KrRect& a, const KrRect& b);
  // Componentwise maximum of the two rectangles' edges.
  void maxEdges(const KrRect& a, const KrRect& b);
  // The part of a outside b when b spans a fully in one direction. The edge
  // that b and the result share stays in the result (a = (0,0,10,10) minus
  // b = (-5,-5,15,4) gives (0,4,10,10)). When b spans a in neither direction
  // the answer is true and this rectangle is left as it was; callers start
  // from the canonical empty rectangle and use the result only when it is
  // not null.
  bool subtract(const KrRect& a, const KrRect& b);
};

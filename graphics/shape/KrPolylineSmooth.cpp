// Free-form polylines into chains of cubic Bezier curves through the same
// points (the smoothing of the free-form curve and polygon presets).
#include "graphics/shape/KrPresetGeometry.h"

namespace {

// 64-bit, so that differences of 32-bit coordinates cannot overflow; constant() wraps the result
// back to 32 bits.
struct P {
  int64_t x, y;
};

P at(const KrTypedArray<GeometryVertex>& v, uint32_t i) {
  const GeometryVertex& g = *v.elementAt(i);
  return P{static_cast<int32_t>(g.x.value), static_cast<int32_t>(g.y.value)};
}

// Truncating division toward zero, as the integer arithmetic of the format.
P add(P a, P b) { return P{a.x + b.x, a.y + b.y}; }
P sub(P a, P b) { return P{a.x - b.x, a.y - b.y}; }
P div(P a, int64_t d) { return P{a.x / d, a.y / d}; }

GeometryVertex constant(P p) {
  GeometryVertex v;
  v.x = {0, static_cast<uint32_t>(KrPoint::wrap(p.x))};
  v.y = {0, static_cast<uint32_t>(KrPoint::wrap(p.y))};
  return v;
}

}  // namespace

// Each span becomes two controls and an end, so n points give 3 * (n - 1) + 1 vertices, 10 for 4
// points. Between two curved spans, the controls lie off the shared point by a sixth of the chord
// between its neighbours, which gives both spans one tangent. Record i + 1 of segs describes the
// span from point i to point i + 1.
void SmoothPolyline(const KrTypedArray<GeometryVertex>& src,
                    const KrTypedArray<GeometrySegment>& segs, KrTypedArray<GeometryVertex>* out,
                    KrTypedArray<GeometrySegment>* outSegs) {
  uint32_t n = src.count();
  KrTypedArray<GeometryVertex> result;
  // A missing segment record counts as a straight span.
  auto command = [&](uint32_t i) -> uint16_t {
    return i < segs.count() ? segs.elementAt(i)->command : static_cast<uint16_t>(1);
  };
  if (n < 2) {
    result.duplicate(src);
  } else if (result.resize((3 * (n - 1) + 1) * static_cast<uint32_t>(sizeof(GeometryVertex)))) {
    *result.elementAt(0) = *src.elementAt(0);
    P p0 = at(src, 0), pl = at(src, n - 1);
    bool closed = p0.x == pl.x && p0.y == pl.y && command(1) == 2;
    P firstC1{}, firstC2{};
    for (uint32_t i = 0; i + 1 < n; ++i) {
      P pi = at(src, i), pn = at(src, i + 1);
      bool straight = command(i + 1) == 1 || n == 2;
      GeometryVertex* dst = result.elementAt(1 + 3 * i);
      // Controls on the span's own ends keep the cubic a straight line; copying whole vertices
      // also keeps operands that are not plain constants.
      if (straight) {
        dst[0] = *src.elementAt(i);
        dst[1] = *src.elementAt(i + 1);
        dst[2] = *src.elementAt(i + 1);
        continue;
      }
      P c1, c2;
      // The first point has no earlier neighbour, so its control goes halfway to the other one:
      // for (0,0), (60,60), (120,0) c2 is (40,60) and c1 is (20,30).
      if (i == 0) {
        c2 = sub(pn, div(sub(at(src, i + 2 < n ? i + 2 : i + 1), pi), 6));
        c1 = add(pi, div(sub(c2, pi), 2));
      } else if (i == n - 2) {
        c1 = add(pi, div(sub(pn, at(src, i - 1)), 6));
        c2 = add(pn, div(sub(c1, pn), 2));
        if (closed && n >= 3) c2 = add(at(src, n - 1), div(sub(at(src, n - 2), at(src, 1)), 6));
      } else if (command(i) != 2) {
        // After a straight span the curve starts like an open end, taking no direction from the
        // point before.
        c2 = sub(pn, div(sub(at(src, i + 2), pi), 6));
        c1 = add(pi, div(sub(c2, pi), 2));
      } else {
        c1 = add(pi, div(sub(pn, at(src, i - 1)), 6));
        c2 = sub(pn, div(sub(at(src, i + 2), pi), 6));
      }
      if (i == 0) {
        firstC1 = c1;
        firstC2 = c2;
      }
      dst[0] = constant(c1);
      dst[1] = constant(c2);
      dst[2] = constant(pn);
    }
    if (closed && n >= 3) {
      // The first span is redone so that the curve closes smoothly at p0.
      P p1 = at(src, 1);
      // The last point equals p0, so p0's neighbours are p1 and point n - 2; this control lies
      // opposite the second control of a curved last span.
      firstC1 = add(p0, div(sub(p1, at(src, n - 2)), 6));
      firstC2 = add(p1, div(sub(firstC1, p1), 2));
      GeometryVertex* dst = result.elementAt(1);
      dst[0] = constant(firstC1);
      dst[1] = constant(firstC2);
      // Element 4 is the second span's first control; it is mirrored across p1 from the new
      // firstC2 so that the curve stays smooth there.
      if (command(2) == 2 && n >= 3) {
        *result.elementAt(4) = constant(sub(p1, div(sub(firstC1, p1), 2)));
      }
    }
  }
  *out = result;
  KrTypedArray<GeometrySegment> s;
  s.duplicate(segs);
  // Straight spans now take three vertices as well, so their records must become curve commands.
  for (uint32_t i = 0; i < s.count(); ++i) {
    if (s.elementAt(i)->command == 1) s.elementAt(i)->command = 2;
  }
  *outSegs = s;
}

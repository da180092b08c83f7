/*
 * Flattens cubic curves and arcs into integer polygons, then moves, mirrors, turns and measures
 * them. startPolygon() has to come before append(), which fills the last polygon through m_nUsed
 * while its array grows by doubling and holds spare slots. The other operations go by the array's
 * own count, so trimLast() or removeEmpty() must cut those slots off first. Passing a cap or
 * failing to allocate sets m_bOverCap, after which startPolygon() and append() refuse.
 */
#include "graphics/shape/ShapeOutlineList.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

bool ShapeOutlineList::startPolygon() {
  if (m_bOverCap || m_polygons.count() >= uint32_t(kShapeOutlineMaxPolygons)) {
    m_bOverCap = true;
    return false;
  }
  // The finished polygon is trimmed while m_nUsed still belongs to it; after the reset below its
  // real length would be lost.
  trimLast();
  auto* p = new (std::nothrow) KrTypedArray<KrPoint>();
  if (p == nullptr || !m_polygons.append(p)) {
    // The list did not take the pointer, so it is still owned here.
    delete p;
    m_bOverCap = true;
    return false;
  }
  m_nUsed = 0;
  return true;
}

void ShapeOutlineList::trimLast() {
  if (m_polygons.count() == 0) return;
  KrTypedArray<KrPoint>* last = *m_polygons.elementAt(m_polygons.count() - 1);
  // resize() is given bytes while count() is in points, hence the multiplication.
  if (last->count() != m_nUsed) last->resize(m_nUsed * uint32_t(sizeof(KrPoint)));
}

bool ShapeOutlineList::append(const KrPoint& p) {
  if (m_bOverCap || m_polygons.count() == 0) return false;
  if (m_nTotal >= kShapeOutlineMaxPoints) {
    m_bOverCap = true;
    return false;
  }
  KrTypedArray<KrPoint>* last = *m_polygons.elementAt(m_polygons.count() - 1);
  if (m_nUsed >= last->count()) {
    // Capacity goes 0, 16, 32, 64 and so on, which keeps long outlines from being copied at every
    // point. The size is worked out in 64 bits so that the byte limit is tested before it is
    // narrowed.
    uint64_t want = std::max<uint64_t>(16, uint64_t(last->count()) * 2);
    if (want * sizeof(KrPoint) > 0x7FFFFFFFu ||
        !last->resize(static_cast<uint32_t>(want * sizeof(KrPoint)))) {
      m_bOverCap = true;
      return false;
    }
  }
  *last->elementAt(m_nUsed++) = p;
  ++m_nTotal;
  return true;
}

bool ShapeOutlineList::current(KrPoint* out) const {
  // m_nUsed rather than the array's count finds the last point, since spare slots may follow it.
  if (m_polygons.count() == 0 || m_nUsed == 0) return false;
  const KrTypedArray<KrPoint>& p = **m_polygons.elementAt(m_polygons.count() - 1);
  *out = *p.elementAt(m_nUsed - 1);
  return true;
}

bool ShapeOutlineList::appendBeziers(const KrPoint* pts, int32_t count) {
  // Too few points for one curve is no failure: nothing is added and the caller goes on.
  if (pts == nullptr || count < 4) return true;
  // Curves share end points, so 7 points give curves at k = 0 and k = 3; leftover points that do
  // not complete a curve are ignored.
  for (int32_t k = 0; k + 3 < count; k += 3) {
    const KrPoint& a = pts[k];
    const KrPoint& b = pts[k + 1];
    const KrPoint& c = pts[k + 2];
    const KrPoint& d = pts[k + 3];
    // Samples by the control polygon's length: about one per 30 twips,
    // 4 to 64 per curve.
    double len = std::hypot(double(b.x) - a.x, double(b.y) - a.y) +
                 std::hypot(double(c.x) - b.x, double(c.y) - b.y) +
                 std::hypot(double(d.x) - c.x, double(d.y) - c.y);
    // A control polygon 600 twips long gives 20 samples; one of 60 would give 2 and is raised to
    // 4.
    int32_t steps = static_cast<int32_t>(std::clamp(len / 30.0, 4.0, 64.0));
    KrPoint last;
    bool continues = current(&last) && last.x == a.x && last.y == a.y;
    // The start point is added only for the first curve, and not when the polygon already ends
    // there, so joins are not doubled.
    if (k == 0 && !continues && !append(a)) return false;
    for (int32_t i = 1; i <= steps; ++i) {
      double t = double(i) / steps, u = 1 - t;
      double x = u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x;
      double y = u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y;
      if (!append(x, y)) return false;
    }
  }
  return true;
}

bool ShapeOutlineList::appendArc(const KrRect& box, double a, double b, bool ccwOnPage,
                                 float step) {
  // Infinite angles must be refused here, because the loops below would never bring them into
  // order.
  if (!std::isfinite(a) || !std::isfinite(b) || !(step > 0)) return false;
  double cx = (double(box.left) + box.right) / 2, cy = (double(box.top) + box.bottom) / 2;
  double rx = std::fabs(double(box.right) - box.left) / 2;
  double ry = std::fabs(double(box.bottom) - box.top) / 2;
  double ra = a * kPi / 180, rb = b * kPi / 180;
  // y upward: counter-clockwise on the page is a growing angle.
  if (ccwOnPage) {
    while (rb < ra) rb += 2 * kPi;
    // The end is first moved by whole turns to lie in the drawing direction, so 350 to 10 degrees
    // becomes 350 to 370, a sweep of 20. The sweep is then held to one turn: 0 to 720 is drawn as
    // 0 to 360. Equal angles give no sweep, not a full turn.
    if (rb - ra > 2 * kPi) rb = ra + 2 * kPi;
  } else {
    while (rb > ra) rb -= 2 * kPi;
    if (ra - rb > 2 * kPi) rb = ra - 2 * kPi;
  }
  // Whole steps only: 90 degrees (1.5708) at step 0.1 gives n = 15, so 16 samples up to 1.5.
  int32_t n = static_cast<int32_t>(std::fabs(rb - ra) / step);
  double dir = ccwOnPage ? 1 : -1;
  for (int32_t i = 0; i <= n; ++i) {
    double t = ra + dir * step * i;
    if (!append(cx + rx * std::cos(t), cy - ry * std::sin(t))) return false;
  }
  // The exact end is added separately, since the steps usually stop short of it.
  return append(cx + rx * std::cos(rb), cy - ry * std::sin(rb));
}

// Deletes the empty polygons and keeps the order of the rest; pointers move to the new list, so
// each polygon still has one owner.
void ShapeOutlineList::removeEmpty() {
  trimLast();
  KrTypedArray<KrTypedArray<KrPoint>*> kept;
  for (uint32_t i = 0; i < m_polygons.count(); ++i) {
    KrTypedArray<KrPoint>* p = *m_polygons.elementAt(i);
    if (p->count() == 0 || !kept.append(p)) delete p;
  }
  m_polygons = kept;
  // Points at the new last polygon, so that a later append() continues there.
  m_nUsed = m_polygons.count() > 0 ? (*m_polygons.elementAt(m_polygons.count() - 1))->count() : 0;
}

void ShapeOutlineList::clear() {
  for (uint32_t i = 0; i < m_polygons.count(); ++i) delete *m_polygons.elementAt(i);
  m_polygons = KrTypedArray<KrTypedArray<KrPoint>*>();
  m_nTotal = 0;
  m_nUsed = 0;
}

void ShapeOutlineList::offset(int32_t dx, int32_t dy) {
  for (uint32_t i = 0; i < m_polygons.count(); ++i) {
    KrTypedArray<KrPoint>& p = **m_polygons.elementAt(i);
    for (uint32_t k = 0; k < p.count(); ++k) p.elementAt(k)->offset(dx, dy);
  }
}

void ShapeOutlineList::flip(bool horizontal, bool vertical) {
  for (uint32_t i = 0; i < m_polygons.count(); ++i) {
    KrTypedArray<KrPoint>& p = **m_polygons.elementAt(i);
    for (uint32_t k = 0; k < p.count(); ++k) {
      KrPoint* q = p.elementAt(k);
      // Mirrors about the origin, not the outline's centre; negating in 64 bits keeps the smallest
      // int32_t from overflowing.
      if (horizontal) q->x = KrPoint::wrap(-int64_t(q->x));
      if (vertical) q->y = KrPoint::wrap(-int64_t(q->y));
    }
  }
}

// Turns about the origin, taking (100, 0) to (0, 100) at 90 degrees. Every turn rounds to whole
// units, so repeated turns add up their rounding.
void ShapeOutlineList::rotate(int32_t degrees) {
  int32_t d = degrees % 360;
  if (d == 0) return;
  double r = d * kPi / 180, c = std::cos(r), s = std::sin(r);
  for (uint32_t i = 0; i < m_polygons.count(); ++i) {
    KrTypedArray<KrPoint>& p = **m_polygons.elementAt(i);
    for (uint32_t k = 0; k < p.count(); ++k) {
      KrPoint* q = p.elementAt(k);
      double x = q->x, y = q->y;
      *q = KrPoint(std::round(x * c - y * s), std::round(x * s + y * c));
    }
  }
}

// Without points the inverted start rectangle is returned, and the corners are taken from it.
// corners may be null.
KrRect ShapeOutlineList::bounds(KrPoint corners[4]) const {
  KrRect b(32767, 32767, -32767, -32767);
  for (uint32_t i = 0; i < m_polygons.count(); ++i) {
    const KrTypedArray<KrPoint>& p = **m_polygons.elementAt(i);
    for (uint32_t k = 0; k < p.count(); ++k) {
      const KrPoint& q = *p.elementAt(k);
      b.left = std::min(b.left, q.x), b.top = std::min(b.top, q.y);
      b.right = std::max(b.right, q.x), b.bottom = std::max(b.bottom, q.y);
    }
  }
  if (corners != nullptr) {
    corners[0] = KrPoint(b.left, b.top);
    corners[1] = KrPoint(b.right, b.top);
    corners[2] = KrPoint(b.right, b.bottom);
    corners[3] = KrPoint(b.left, b.bottom);
  }
  return b;
}

/*
 * Builds and transforms lists of integer points, and samples ellipses, arcs, pies and cubic curves
 * into them. Storage belongs to the base array: code here resizes it in bytes, then writes through
 * elementAt, so every size is multiplied by the point size. addArc replaces the contents by
 * filling a whole ring with four addQuadrant calls and, for partial arcs, picking a run of points
 * from a copy of it. addArcF appends points one at a time, and addPie wraps it between two centre
 * points. The curve code reserves room for the largest result, fills it and trims the rest.
 */
#include "graphics/geometry/KrPointArray.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/geometry/KrGeometry.h"
#include "common/context/KrHeap.h"

namespace {

constexpr double kPiF = 3.1415927410125732;       // pi as a float
// Exactly half of kPiF, so in addArc a start of 1440 (90 degrees) reduces to precisely one
// quadrant with nothing left over.
constexpr double kQuarterF = 1.5707963705062866;  // its half, as a float
// pi/2 in 16.16: the quadrant has K = this >> (16 - n) steps of 2^-n.
constexpr int64_t kHalfPi1616 = 102944;

int32_t sat32(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

// Whole steps of 2^-n radians in a quarter turn: 12 for n = 3, 402 for n = 8. n must not exceed
// 16, or the shift count goes negative.
int32_t stepsFor(int32_t n) { return static_cast<int32_t>(kHalfPi1616 >> (16 - n)); }

// The largest step exponent whose polygon (4 (K + 1) points) stays within
// the append cap.
int32_t maxExponent() {
  // Comes out as 10 for a cap of 8192: 4 * (1608 + 1) = 6436 points fit, while exponent 11 would
  // take 4 * (3217 + 1) = 12872.
  int32_t n = 3;
  while (n < 16 && 4 * (stepsFor(n + 1) + 1) <= KrPointArray::kMaxAppended) ++n;
  return n;
}

bool same(const KrPoint& a, const KrPoint& b) { return a.x == b.x && a.y == b.y; }

int64_t fixed1616(double v) {
  const double s = v * 65536.0;
  // Only NaN differs from itself; it becomes 0 because converting it to an integer is undefined.
  if (!(s == s)) return 0;
  // The clamp comes before the cast, since a double outside the 64-bit range has no defined
  // conversion.
  return static_cast<int64_t>(std::max(-9.0e18, std::min(9.0e18, s)));
}

}  // namespace

KrPointArray::KrPointArray(const KrRect& rect, bool closed) {
  const KrPoint corners[5] = {KrPoint(rect.left, rect.top), KrPoint(rect.right, rect.top),
                              KrPoint(rect.right, rect.bottom), KrPoint(rect.left, rect.bottom),
                              KrPoint(rect.left, rect.top)};
  addPoints(corners, closed ? 5 : 4);
}

KrPoint KrPointArray::at(int32_t i) const {
  if (i < 0 || static_cast<uint32_t>(i) >= count()) return KrPoint(0, 0);
  return *elementAt(static_cast<uint32_t>(i));
}

void KrPointArray::setPoint(int32_t i, int32_t x, int32_t y) {
  if (i < 0 || static_cast<uint32_t>(i) >= count()) return;
  *elementAt(static_cast<uint32_t>(i)) = KrPoint(x, y);
}

bool KrPointArray::addPoint(int32_t x, int32_t y) { return append(KrPoint(x, y)); }

bool KrPointArray::addPoints(const KrPoint* points, int32_t n) {
  // Adding zero points succeeds even with a null pointer; a negative count, or null with a
  // positive count, fails.
  if (points == nullptr || n <= 0) return n == 0;
  const uint64_t old = count();
  // Computed in 64 bits so that the size check below sees the true total before it is narrowed.
  const uint64_t bytes = (old + static_cast<uint64_t>(n)) * sizeof(KrPoint);
  if (bytes > 0x7FFFFFFFu || !resize(static_cast<uint32_t>(bytes))) return false;
  std::memmove(elementAt(static_cast<uint32_t>(old)), points, size_t(n) * sizeof(KrPoint));
  return true;
}

bool KrPointArray::setPoints(int32_t n, std::initializer_list<int32_t> coordinates) {
  if (n < 0 || uint64_t(n) * sizeof(KrPoint) > 0x7FFFFFFFu) return false;
  if (!resize(static_cast<uint32_t>(n) * sizeof(KrPoint))) return false;
  if (n > 0) std::memset(elementAt(0), 0, size_t(n) * sizeof(KrPoint));
  const int32_t* c = coordinates.begin();
  // Surplus pairs are ignored, as is an odd trailing number; with fewer pairs than points the rest
  // keep the zeros just written.
  const int32_t pairs = std::min<int32_t>(n, static_cast<int32_t>(coordinates.size() / 2));
  for (int32_t i = 0; i < pairs; ++i) setPoint(i, c[2 * i], c[2 * i + 1]);
  return true;
}

KrRect KrPointArray::boundsOf(const KrPoint* points, int32_t n) {
  if (points == nullptr || n <= 0) return KrRect();
  // Seeded from the first point, not from zero, so a list lying entirely away from the origin does
  // not pull the origin in. Right and bottom are the largest coordinates themselves, not one past
  // them.
  KrRect r(points[0].x, points[0].y, points[0].x, points[0].y);
  for (int32_t i = 1; i < n; ++i) {
    r.left = std::min(r.left, points[i].x);
    r.top = std::min(r.top, points[i].y);
    r.right = std::max(r.right, points[i].x);
    r.bottom = std::max(r.bottom, points[i].y);
  }
  return r;
}

KrRect KrPointArray::bounds() const {
  return count() == 0 ? KrRect() : boundsOf(elementAt(0), pointCount());
}

KrPoint* KrPointArray::copyOut() const {
  const uint32_t n = count();
  if (n == 0) return nullptr;
  auto* out = static_cast<KrPoint*>(KrMalloc(static_cast<int32_t>(n * sizeof(KrPoint))));
  if (out != nullptr) std::memcpy(out, elementAt(0), n * sizeof(KrPoint));
  return out;
}

void KrPointArray::translate(int32_t dx, int32_t dy) {
  for (uint32_t i = 0; i < count(); ++i) elementAt(i)->offset(dx, dy);
}

void KrPointArray::rotate(int32_t degrees) {
  // Leaving early matters because even a rotation by nearly nothing would truncate coordinates.
  if (degrees % 360 == 0) return;
  const float a = static_cast<float>(degrees) * 0.017453292f;
  const double c = std::cos(static_cast<double>(a)), s = std::sin(static_cast<double>(a));
  for (uint32_t i = 0; i < count(); ++i) {
    KrPoint* p = elementAt(i);
    // Both old coordinates are read before the point is overwritten, as each new one needs both.
    // With y pointing down, positive degrees turn clockwise on the screen: (10, 0) by 45 degrees
    // gives 7.07 twice, stored as (7, 7).
    const double x = p->x, y = p->y;
    *p = KrPoint(x * c - y * s, x * s + y * c);
  }
}

void KrPointArray::mirror(bool vertical) {
  for (uint32_t i = 0; i < count(); ++i) {
    KrPoint* p = elementAt(i);
    if (vertical) {
      // Negated in 64 bits because INT32_MIN has no positive 32-bit counterpart; it saturates to
      // INT32_MAX.
      p->y = sat32(-int64_t(p->y));
    } else {
      p->x = sat32(-int64_t(p->x));
    }
  }
}

void KrPointArray::addQuadrant(int32_t* count, int32_t n, double p0x, double p0y, double p1x,
                               double p1y, double p2x, double p2y) {
  // u is the vector from the centre to the current point and v the one a quarter turn ahead. Each
  // step rotates the pair by 2^-n radians using only shifts and additions.
  const int32_t k = stepsFor(n);
  const int64_t ux0 = fixed1616(p2x) - fixed1616(p1x), uy0 = fixed1616(p2y) - fixed1616(p1y);
  const int64_t vx0 = fixed1616(p2x) - fixed1616(p0x), vy0 = fixed1616(p2y) - fixed1616(p0y);
  // The centre is p0 - u. The added 32768 is one half in 16.16, so the later shift by 16 rounds to
  // the nearest unit.
  const int64_t cx = fixed1616(p0x) - ux0 + 32768, cy = fixed1616(p0y) - uy0 + 32768;
  auto start = [n](int64_t v, int64_t u) {
    // Sets v half a step behind u: the subtracted shifts approximate the cosine of half a step,
    // and u >> (n + 1) its sine. This keeps the radius from drifting over the quadrant.
    const int64_t a1 = v >> (2 * n + 3), a2 = a1 >> (2 * n + 4), a3 = a2 >> (2 * n + 3);
    return v - a1 - a2 - a3 + (u >> (n + 1));
  };
  int64_t ux = ux0, uy = uy0, vx = start(vx0, ux0), vy = start(vy0, uy0);
  for (int32_t i = 0; i <= k; ++i) {
    const uint32_t at = static_cast<uint32_t>(*count + i);
    if (at < this->count()) {
      *elementAt(at) = KrPoint(sat32((cx + ux) >> 16), sat32((cy + uy) >> 16));
    }
    // v must move before u: it goes from half a step behind to half a step ahead, and u then
    // advances with that midpoint value. Swapping the updates breaks the rotation.
    vx -= ux >> n;
    vy -= uy >> n;
    ux += vx >> n;
    uy += vy >> n;
  }
  *count += k + 1;
}

void KrPointArray::addEllipse(int32_t left, int32_t top, int32_t width, int32_t height) {
  addArc(left, top, width, height, 0, 5760);
}

void KrPointArray::addArc(int32_t left, int32_t top, int32_t width, int32_t height, int32_t start,
                          int32_t sweep) {
  resize(0);
  // The array is already empty here, so a rejected box or sweep leaves no points. Subtracting in
  // 64 bits keeps INT32_MIN from overflowing.
  if (int64_t(width) - 1 < 0 || int64_t(height) - 1 < 0 || sweep == 0) return;
  // A negative sweep is handled as the positive arc starting at its far end: start 0 with sweep
  // -1440 becomes from = 4320 and turn = 1440. The copy loop at the end restores the direction.
  int64_t from = sweep < 0 ? int64_t(start) + sweep : start;
  from %= 5760;
  if (from < 0) from += 5760;
  // 1 .. 5760: several whole turns are one.
  const int64_t turn = (std::llabs(int64_t(sweep)) - 1) % 5760 + 1;
  const bool partial = !(turn == 5760 && from == 0 && sweep > 0);

  const double l = left, t = top;
  // The box includes its last column and row: left 0 and width 100 give r = 99 and a centre at
  // 49.5.
  const double r = double(left) + width - 1, b = double(top) + height - 1;
  const double cx = l + (double(width) - 1) / 2, cy = t + (double(height) - 1) / 2;
  double s = std::max(std::fabs(r - cx), std::fabs(cy - t));
  // A partial arc is cut at ring points, so the ring is made finer to place its ends closely. A
  // 100 by 100 box needs 49.5, giving n = 3 and 52 points; a partial arc needs 1584, giving n = 8
  // and 1612 points.
  if (partial) s *= 32;
  int32_t n = 3;
  while (n < 16 && 4.0 * (stepsFor(n) + 1) < s) ++n;
  n = std::min(n, maxExponent());
  const int32_t k = stepsFor(n);
  const int32_t total = 4 * (k + 1);
  if (!resize(static_cast<uint32_t>(total) * sizeof(KrPoint))) return;
  int32_t filled = 0;
  int32_t quadrantStart[4];
  quadrantStart[0] = filled;
  // The quadrants run right to top, top to left, left to bottom, bottom to right. Each starts
  // exactly on its axis point and stops short of the next, which the following quadrant supplies.
  addQuadrant(&filled, n, r, cy, cx, t, r, t);
  quadrantStart[1] = filled;
  addQuadrant(&filled, n, cx, t, l, cy, l, t);
  quadrantStart[2] = filled;
  addQuadrant(&filled, n, l, cy, cx, b, l, b);
  quadrantStart[3] = filled;
  addQuadrant(&filled, n, cx, b, r, cy, r, b);
  if (!partial) return;

  double rho = double(from) * kPiF / 2880;
  int32_t q = 0;
  // Quadrants are peeled off first because the last gap in each is shorter than a full step, so
  // one index formula over the whole ring would drift.
  while (rho >= kQuarterF && q < 3) {
    rho -= kQuarterF;
    ++q;
  }
  const double scale = std::ldexp(1.0, n);
  // With n = 8, a start of 1440 leaves rho = 0 in quadrant 1, so first = 403, the top point.
  // Rounding can reach one past a quadrant, even the ring's total; the modulo below wraps that to
  // 0.
  const int64_t first = quadrantStart[q] + static_cast<int64_t>(rho * scale + 0.5);
  const int64_t kept =
      std::min<int64_t>(total, static_cast<int64_t>(double(turn) * kPiF / 2880 * scale + 0.5));
  // The kept run may wrap past the ring's end and be written reversed, so it is read from a copy
  // while this array is shrunk and overwritten.
  KrPointArray ring;
  ring.duplicate(*this);
  if (ring.count() != static_cast<uint32_t>(total) ||
      !resize(static_cast<uint32_t>(kept) * sizeof(KrPoint))) {
    resize(0);
    return;
  }
  for (int64_t i = 0; i < kept; ++i) {
    const uint32_t from_index = static_cast<uint32_t>((first + i) % total);
    const uint32_t to_index = static_cast<uint32_t>(sweep > 0 ? i : kept - 1 - i);
    *elementAt(to_index) = *ring.elementAt(from_index);
  }
}

void KrPointArray::addArcF(int32_t left, int32_t top, int32_t right, int32_t bottom,
                           float startDegrees, float endDegrees, bool skipFirst, bool clockwise,
                           float step) {
  if (!std::isfinite(startDegrees) || !std::isfinite(endDegrees)) return;
  const int64_t cx = (int64_t(left) + right) / 2, cy = (int64_t(top) + bottom) / 2;
  const int64_t rx = (int64_t(right) - left) / 2, ry = (int64_t(bottom) - top) / 2;
  // The sign of the sweep carries the direction. Counter-clockwise from 350 to 10 gives -340,
  // corrected to 20; clockwise keeps -340. Equal angles stay at 0 and yield a single point, or
  // none with skipFirst.
  float sweep = endDegrees - startDegrees;
  if (clockwise) {
    if (sweep > 0) sweep -= 360;
  } else if (sweep < 0) {
    sweep += 360;
  }
  const float toRadians = 2.0f * 3.14159265f / 360.0f;
  const float a0 = startDegrees * toRadians;
  const float span = sweep * toRadians;
  // The step walks the way of the sweep; a step too fine for the cap is
  // widened, one that is not positive and finite samples nothing between.
  double stride = std::isfinite(step) && step > 0 ? double(step) : 0.0;
  const double length = std::fabs(double(span));
  // Two places are reserved for the start and end points, leaving at most 8190 steps between them.
  if (stride > 0 && length / stride > kMaxAppended - 2) stride = length / (kMaxAppended - 2);
  auto pointAt = [&](double angle) {
    return KrPoint(double(cx) + double(rx) * std::cos(angle) + 0.5,
                   double(cy) - double(ry) * std::sin(angle) + 0.5);
  };
  bool have = false;
  KrPoint last(0, 0);
  auto put = [&](const KrPoint& p) {
    if (have && p.x == last.x && p.y == last.y) return;
    if (!append(p)) return;
    have = true;
    last = p;
  };
  // A left-out start point still counts as the one before the next.
  auto start = [&](const KrPoint& p) {
    if (skipFirst) {
      have = true;
      last = p;
    } else {
      put(p);
    }
  };
  if (stride > 0) {
    const int64_t steps = static_cast<int64_t>(length / stride);
    const double signedStride = span < 0 ? -stride : stride;
    start(pointAt(double(a0)));
    for (int64_t i = 1; i <= steps; ++i) put(pointAt(double(a0) + double(i) * signedStride));
  } else {
    start(pointAt(double(a0)));
  }
  // The steps usually stop short of the end, so the exact end angle is added; put drops it if it
  // rounds to the point before.
  put(pointAt(double(a0) + double(span)));
}

double KrPointArray::angleOf(const KrPoint& centre, const KrPoint& point) {
  return KrGeometry::angleOf(centre, point);
}

void KrPointArray::addPie(const KrRect& rect, const KrPoint& a, const KrPoint& b) {
  const KrPoint centre(sat32((int64_t(rect.left) + rect.right) / 2),
                       sat32((int64_t(rect.top) + rect.bottom) / 2));
  addPoint(centre.x, centre.y);
  // Even a full turn at 0.03 radians is only 209 steps, well inside the cap.
  addArcF(rect.left, rect.top, rect.right, rect.bottom, static_cast<float>(angleOf(centre, a)),
          static_cast<float>(angleOf(centre, b)), false, false, 0.03f);
  addPoint(centre.x, centre.y);
}

bool KrPointArray::addBezier(const KrPoint control[4], bool append) {
  if (control == nullptr) return false;
  if (!append) resize(0);
  const KrRect box = boundsOf(control, 4);
  // The longer side of the control box sets the room, two floats per point: a box 10 wide and 4
  // high gives 12 points, or 24 floats.
  const int64_t extent =
      std::max(int64_t(box.right) - box.left, int64_t(box.bottom) - box.top) + 2;
  // Two floats a point; a huge curve is flattened coarser, never past the cap.
  const int64_t capacity = std::min<int64_t>(2 * extent, 2 * int64_t(kMaxAppended));
  float* buffer = static_cast<float*>(KrMalloc(static_cast<int32_t>(capacity * sizeof(float))));
  if (buffer == nullptr) return false;
  const float c[8] = {float(control[0].x), float(control[0].y), float(control[1].x),
                      float(control[1].y), float(control[2].x), float(control[2].y),
                      float(control[3].x), float(control[3].y)};
  int32_t used = 0;
  flattenCubic(buffer, &used, c, static_cast<int32_t>(capacity));
  const uint32_t old = count();
  const int32_t points = used / 2;
  // Room for every flattened point and the end point.
  bool ok = resize(static_cast<uint32_t>((uint64_t(old) + points + 1) * sizeof(KrPoint)));
  if (ok) {
    // Rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3, the same on both sides
    // of the origin.
    auto away = [](float v) { return KrPoint::truncate(v < 0 ? double(v) - 0.5 : double(v) + 0.5); };
    // Repeats of the point before are dropped (a joined curve starts where
    // the last one ended).
    uint32_t at = old;
    for (int32_t i = 0; i < points; ++i) {
      const KrPoint p(away(buffer[2 * i]), away(buffer[2 * i + 1]));
      if (at > 0 && same(*elementAt(at - 1), p)) continue;
      *elementAt(at++) = p;
    }
    // The end comes from the integer control point, because a float cannot hold every integer
    // above 2^24 and the next curve must join exactly.
    const KrPoint end = control[3];
    if (at == 0 || !same(*elementAt(at - 1), end)) *elementAt(at++) = end;
    // Dropped repeats leave unused places at the tail; this cuts them off.
    ok = resize(at * sizeof(KrPoint));
  }
  KrFree(buffer);
  return ok;
}

bool KrPointArray::addPolyBezier(const KrPoint* points, int32_t n, bool append) {
  if (!append) resize(0);
  if (points == nullptr || n < 4) return false;
  bool ok = true;
  // addBezier stands before ok so that later curves are still added after one fails. Leftover
  // points are ignored: 9 points make two curves from the first 7.
  for (int32_t i = 0; i + 3 < n; i += 3) ok = addBezier(points + i, true) && ok;
  return ok;
}

bool KrPointArray::bezierFromPolyline(const KrPoint* points, int32_t* count) {
  if (points == nullptr || count == nullptr || *count < 3) return false;
  const int64_t n = *count;
  const bool even = n % 2 == 0;
  // Five points give 4 * 3 / 2 + 1 = 7 entries; four points give 4 + 1 + 2 = 7, the extra two
  // being the repeated last point.
  const int64_t size = ((n - 1) * 3) / 2 + 1 + (even ? 2 : 0);
  if (size * int64_t(sizeof(KrPoint)) > 0x7FFFFFFF) return false;
  KrPointArray out;
  if (!out.resize(static_cast<uint32_t>(size * sizeof(KrPoint)))) return false;
  auto mid = [](const KrPoint& a, const KrPoint& b) {
    // Halving the difference truncates toward the first point: between 0 and 5 the result is 2,
    // between 5 and 0 it is 3.
    return KrPoint(sat32(int64_t(a.x) + (int64_t(b.x) - a.x) / 2),
                   sat32(int64_t(a.y) + (int64_t(b.y) - a.y) / 2));
  };
  uint32_t at = 0;
  *out.elementAt(at++) = points[0];
  for (int64_t i = 1; i < n; ++i) {
    *out.elementAt(at++) = mid(points[i - 1], points[i]);
    if (i % 2 == 0) *out.elementAt(at++) = points[i];
  }
  if (even) {
    *out.elementAt(at++) = points[n - 1];
    *out.elementAt(at++) = points[n - 1];
  }
  // The result is built in a separate array and taken over only here, so the earlier failures
  // change nothing and points may lie in this array's own storage.
  if (!duplicate(out)) return false;
  *count = static_cast<int32_t>(at);
  return true;
}

bool KrPointArray::bezierFromPolyline(std::initializer_list<int32_t> coordinates) {
  KrPointArray list;
  const int32_t* c = coordinates.begin();
  for (size_t i = 0; i + 1 < coordinates.size(); i += 2) {
    if (!list.addPoint(c[i], c[i + 1])) return false;
  }
  int32_t n = list.pointCount();
  // The check for n keeps elementAt(0) from being called on an empty list; one or two points are
  // refused by the other overload.
  return n > 0 && bezierFromPolyline(list.elementAt(0), &n);
}

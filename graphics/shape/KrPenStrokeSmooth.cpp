#include "graphics/shape/KrPenStrokeSmooth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "graphics/geometry/KrHeapVector.h"

namespace {

constexpr int64_t kCoordLimit = 32767;

struct P64 {
  int64_t x, y;
};

P64 clamped(const KrPoint& p) {
  return {std::clamp<int64_t>(p.x, -kCoordLimit, kCoordLimit),
          std::clamp<int64_t>(p.y, -kCoordLimit, kCoordLimit)};
}

int64_t square(const P64& v) { return v.x * v.x + v.y * v.y; }
int64_t cross(const P64& p, const P64& q) { return p.x * q.y - p.y * q.x; }
int sign(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Halves per coordinate truncate toward zero; the sums are 64-bit.
KrPoint half(int64_t x, int64_t y) {
  return KrPoint(static_cast<int32_t>(x / 2), static_cast<int32_t>(y / 2));
}
KrPoint mid(const KrPoint& a, const KrPoint& b) {
  return half(int64_t{a.x} + b.x, int64_t{a.y} + b.y);
}
// ((a + b) / 2 + b) / 2: three quarters of the way from a to b.
KrPoint towards(const KrPoint& a, const KrPoint& b) {
  const KrPoint m = mid(a, b);
  return half(int64_t{m.x} + b.x, int64_t{m.y} + b.y);
}

bool same(const KrPoint& a, const KrPoint& b) { return a.x == b.x && a.y == b.y; }

bool setPoints(KrPointList* list, const KrPoint* points, uint32_t n) {
  if (!list->resize(static_cast<uint32_t>(n * sizeof(KrPoint)))) return false;
  if (n > 0) std::memcpy(list->elementAt(0), points, n * sizeof(KrPoint));
  return true;
}

}  // namespace

bool IsStrokeJitter(const KrPoint& a, const KrPoint& b, const KrPoint& c, const KrPoint& d) {
  const P64 A = clamped(a), B = clamped(b), C = clamped(c), D = clamped(d);
  const P64 u{B.x - A.x, B.y - A.y}, v{C.x - B.x, C.y - B.y}, w{D.x - C.x, D.y - C.y};
  const int64_t lv = square(v), lw = square(w);
  // lw + lw^2, at most 300 (reached from lw = 17 on).
  const int64_t threshold = lw >= 17 ? 300 : std::min<int64_t>(lw + lw * lw, 300);
  if (lv > threshold) return false;
  const P64 vw{v.x + w.x, v.y + w.y};
  if (lv + lw > square(vw)) return false;  // a turn of more than a right angle
  // cross(u, v) x cross(v, w) < 1, by signs (the product may pass 64 bits).
  return sign(cross(u, v)) * sign(cross(v, w)) < 1;
}

KrPoint* SmoothPointRun(KrPointList* raw, int32_t* count, bool final) {
  if (count != nullptr) *count = 0;
  if (raw == nullptr || count == nullptr || raw->count() < 2) return nullptr;
  const uint32_t n = raw->count();
  const KrPoint* P = raw->elementAt(0);
  try {
    KrHeapVector<KrPoint> S;
    S.reserve(n);
    S.push_back(P[0]);
    S.push_back(P[1]);
    for (uint32_t i = 2; i + 1 < n; ++i) {
      const size_t m = S.size();
      if (!IsStrokeJitter(S[m - 2], S[m - 1], P[i], P[i + 1])) S.push_back(P[i]);
    }
    const bool holdBack = n > 2 && !final;
    if (final && n > 2) S.push_back(P[n - 1]);
    const KrPoint heldBack = P[n - 1];
    const size_t e = S.size() - 1;

    // Midpoint curve: quadratic pieces through the kept points' midpoints.
    KrHeapVector<KrPoint> M(2 * e + 1);
    M[0] = M[1] = S[0];
    for (size_t j = 1; j < e; ++j) {
      M[2 * j] = mid(S[j - 1], S[j]);
      M[2 * j + 1] = S[j];
    }
    M[2 * e] = S[e];

    // Each piece as a cubic through its 3/4 and 1/4 points.
    const int64_t outCount = 3 * static_cast<int64_t>(e) + 1;
    if (outCount > INT32_MAX / static_cast<int64_t>(sizeof(KrPoint))) return nullptr;
    auto* out = static_cast<KrPoint*>(KrMalloc(static_cast<int32_t>(outCount * sizeof(KrPoint))));
    if (out == nullptr) return nullptr;
    out[0] = M[0];
    for (size_t i = 0; i < e; ++i) {
      const KrPoint &a = M[2 * i], &b = M[2 * i + 1], &c = M[2 * i + 2];
      out[3 * i + 1] = towards(a, b);
      out[3 * i + 2] = towards(c, b);
      out[3 * i + 3] = c;
    }

    // What the next batch starts from.
    KrPoint carry[3] = {S[e - 1], S[e], heldBack};
    if (!setPoints(raw, carry, holdBack ? 3 : 2)) {
      KrFree(out);
      return nullptr;
    }
    *count = static_cast<int32_t>(outCount);
    return out;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void SmoothStrokePoints(KrPointList* raw, KrPointList* chain, bool final) {
  if (raw == nullptr || chain == nullptr || raw->count() < 2) return;
  const bool first = chain->count() == 0;
  if (first) {
    // Leading repeats of the first point add nothing to a fresh stroke.
    uint32_t n = raw->count();
    KrPoint* p = raw->elementAt(0);
    uint32_t drop = 0;
    while (drop + 1 < n && same(p[0], p[drop + 1])) ++drop;
    if (drop > 0) {
      std::memmove(p + 1, p + 1 + drop, (n - 1 - drop) * sizeof(KrPoint));
      raw->resize(static_cast<uint32_t>((n - drop) * sizeof(KrPoint)));
    }
    if (raw->count() < 2) return;
  } else if (raw->count() < 4) {
    return;  // the points wait for the next batch
  }
  int32_t count = 0;
  KrPoint* run = SmoothPointRun(raw, &count, final);
  if (run == nullptr) return;
  // A later run starts with the previous run's last two kept points: its
  // first two points repeat them and the chain's provisional last piece
  // (its second control and end) gives way to the run's proper one.
  const uint32_t keep = first ? 0 : chain->count() - 2;
  const uint32_t from = first ? 0 : 2;
  const uint64_t total = uint64_t{keep} + (count - from);
  if (total * sizeof(KrPoint) <= 0xFFFFFFFFu &&
      chain->resize(static_cast<uint32_t>(total * sizeof(KrPoint)))) {
    std::memcpy(chain->elementAt(keep), run + from, (count - from) * sizeof(KrPoint));
  }
  KrFree(run);
}

void StrokeControlPoints(const KrPoint& p0, const KrPoint& p1, const KrPoint& p2, int32_t* out,
                         bool withFirst) {
  if (out == nullptr) return;
  const double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
  const double c1x = x0 + (x1 - x0) * 2 / 3, c1y = y0 + (y1 - y0) * 2 / 3;
  const double c2x = x2 + (x1 - x2) * 2 / 3, c2y = y2 + (y1 - y2) * 2 / 3;
  const int32_t ax = KrPoint::truncate(x1 - (c2x - c1x) * 0.5);
  const int32_t ay = KrPoint::truncate(y1 - (c2y - c1y) * 0.5);
  out[2] = ax;
  out[3] = ay;
  out[4] = KrPoint::truncate(2 * (x1 - ax) + ax);
  out[5] = KrPoint::truncate(2 * (y1 - ay) + ay);
  if (withFirst) {
    const int32_t fx = KrPoint::truncate(x0 + (ax - x0) * 0.5);
    const int32_t fy = KrPoint::truncate(y0 + (ay - y0) * 0.5);
    out[0] = fx == 0 ? ax : fx;
    out[1] = fy == 0 ? ay : fy;
  }
}

void MidpointOfSegment(const KrPoint& p1, const KrPoint& p2, KrPoint* out) {
  if (out == nullptr) return;
  const double dx = static_cast<double>(p1.x) - p2.x, dy = static_cast<double>(p1.y) - p2.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) {
    *out = p1;
    return;
  }
  out->x = KrPoint::truncate(dx * (len * 0.5) / len + p2.x);
  out->y = KrPoint::truncate(dy * (len * 0.5) / len + p2.y);
}

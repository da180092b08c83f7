#include "graphics/geometry/KrOutlineBuilder.h"

#include <agg_curves.h>
#include <agg_ellipse.h>
#include <agg_rounded_rect.h>

#include <cmath>
#include <vector>

#include "common/context/KrHeap.h"
#include "graphics/geometry/GfxObjList.h"
#include "graphics/geometry/KrArcSource.h"

namespace {

double one(double v) { return v == 0 ? 1.0 : v; }

int32_t saturate(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Walks a polyline of n points xy[] by distance d from its first point
// (forward) or its last (backward). Returns the segment index holding the
// point (segment i runs from point i to point i + 1) or -1 when the figure
// is used up.
int32_t walk(const double* xy, uint32_t n, double d, bool forward, double* out) {
  for (uint32_t k = 0; k + 1 < n; ++k) {
    uint32_t i = forward ? k : n - 2 - k;
    const double* a = forward ? xy + 2 * i : xy + 2 * (i + 1);
    const double* b = forward ? xy + 2 * (i + 1) : xy + 2 * i;
    double len = std::hypot(b[0] - a[0], b[1] - a[1]);
    if (d > len) {
      d -= len;
      continue;
    }
    double f = len > 0 ? d / len : 0;
    out[0] = a[0] + (b[0] - a[0]) * f;
    out[1] = a[1] + (b[1] - a[1]) * f;
    return static_cast<int32_t>(i);
  }
  return -1;
}

// The base point of a decoration at distance b along the figure, where the
// cut lies at distance s on segment `seg`; a base nearer the end than the
// cut sits on the line of the cut piece.
bool basePoint(const double* xy, uint32_t n, double s, double b, bool forward, int32_t seg,
               const double* cut, double* out) {
  if (b >= s) return walk(xy, n, b, forward, out) >= 0;
  const double* a = forward ? xy + 2 * seg : xy + 2 * (seg + 1);
  const double* e = forward ? xy + 2 * (seg + 1) : xy + 2 * seg;
  double len = std::hypot(e[0] - a[0], e[1] - a[1]);
  if (len <= 0) {
    out[0] = cut[0];
    out[1] = cut[1];
    return true;
  }
  double back = s - b;
  out[0] = cut[0] - (e[0] - a[0]) / len * back;
  out[1] = cut[1] - (e[1] - a[1]) / len * back;
  return true;
}

}  // namespace

void KrBoundsAcc::add(double x, double y) {
  if (!set) {
    minX = maxX = x;
    minY = maxY = y;
    set = true;
    return;
  }
  if (x < minX) minX = x;
  if (x > maxX) maxX = x;
  if (y < minY) minY = y;
  if (y > maxY) maxY = y;
}

void KrBoundsAcc::store(KrRect* out) const {
  if (out == nullptr) return;
  if (!set) {
    *out = KrRect(0, 0, 0, 0);
    return;
  }
  *out =
      KrRect(saturate(minX), saturate(minY), saturate(std::ceil(maxX)), saturate(std::ceil(maxY)));
}

void KrOutlineBuilder::addPolyline(agg::path_storage& path, const KrPoint* points, uint32_t count,
                                   bool close, KrRect* bounds, double* current) {
  if (points == nullptr || count == 0) return;
  KrBoundsAcc acc;
  uint32_t i = 0;
  if (current) {
    double x = one(current[0]), y = one(current[1]);
    path.move_to(x, y);
    acc.add(x, y);
  } else {
    double x = one(points[0].x), y = one(points[0].y);
    path.move_to(x, y);
    acc.add(x, y);
    i = 1;
  }
  for (; i < count; ++i) {
    double x = one(points[i].x), y = one(points[i].y);
    path.line_to(x, y);
    acc.add(x, y);
  }
  if (close) path.end_poly(agg::path_flags_close);
  if (current) {
    current[0] = points[count - 1].x;
    current[1] = points[count - 1].y;
  }
  acc.store(bounds);
}

void KrOutlineBuilder::addPolylineF(agg::path_storage& path, const float* points, uint32_t count,
                                    bool close, KrRect* bounds, double* current) {
  if (points == nullptr || count == 0) return;
  KrBoundsAcc acc;
  uint32_t i = 0;
  if (current) {
    path.move_to(one(current[0]), one(current[1]));
    acc.add(one(current[0]), one(current[1]));
  } else {
    path.move_to(one(points[0]), one(points[1]));
    acc.add(one(points[0]), one(points[1]));
    i = 1;
  }
  for (; i < count; ++i) {
    double x = one(points[2 * i]), y = one(points[2 * i + 1]);
    path.line_to(x, y);
    acc.add(x, y);
  }
  if (close) path.end_poly(agg::path_flags_close);
  if (current) {
    current[0] = points[2 * count - 2];
    current[1] = points[2 * count - 1];
  }
  acc.store(bounds);
}

int32_t KrOutlineBuilder::addFloatFigureEnds(agg::path_storage& path, const double* xy, uint32_t n,
                                             const double* firstPair, const double* lastPair,
                                             double* firstBase, double* lastBase) {
  if (n < 2) return 0;
  double cut1[2] = {xy[0], xy[1]};
  double cut2[2] = {xy[2 * n - 2], xy[2 * n - 1]};
  int32_t seg1 = 0, seg2 = static_cast<int32_t>(n) - 2;
  if (firstPair) {
    seg1 = walk(xy, n, firstPair[0], true, cut1);
    if (seg1 < 0) return 0;
    double base[2];
    if (!basePoint(xy, n, firstPair[0], firstPair[1], true, seg1, cut1, base)) return 0;
    if (firstBase) {
      firstBase[0] = base[0];
      firstBase[1] = base[1];
    }
  }
  if (lastPair) {
    seg2 = walk(xy, n, lastPair[0], false, cut2);
    if (seg2 < 0) return 0;
    double base[2];
    if (!basePoint(xy, n, lastPair[0], lastPair[1], false, seg2, cut2, base)) return 0;
    if (lastBase) {
      lastBase[0] = base[0];
      lastBase[1] = base[1];
    }
  }
  path.move_to(cut1[0], cut1[1]);
  for (int32_t i = seg1 + 1; i <= seg2; ++i) path.line_to(xy[2 * i], xy[2 * i + 1]);
  path.line_to(cut2[0], cut2[1]);
  return 1;
}

int32_t KrOutlineBuilder::addPolylineEnds(agg::path_storage& path, const KrPoint* points,
                                          uint32_t count, const double* firstPair,
                                          const double* lastPair, double* current,
                                          double* firstBase, double* lastBase, KrRect* bounds) {
  if (points == nullptr || count == 0) return 0;
  uint32_t n = count + (current ? 1 : 0);
  std::vector<double> xy;
  xy.reserve(2 * static_cast<size_t>(n));
  KrBoundsAcc acc;
  if (current) {
    xy.push_back(one(current[0]));
    xy.push_back(one(current[1]));
  }
  for (uint32_t i = 0; i < count; ++i) {
    xy.push_back(one(points[i].x));
    xy.push_back(one(points[i].y));
  }
  for (uint32_t i = 0; i < n; ++i) acc.add(xy[2 * i], xy[2 * i + 1]);
  acc.store(bounds);
  if (current) {
    current[0] = points[count - 1].x;
    current[1] = points[count - 1].y;
  }
  return addFloatFigureEnds(path, xy.data(), n, firstPair, lastPair, firstBase, lastBase);
}

int32_t KrOutlineBuilder::addFillPolygon(agg::path_storage& path, const KrPoint* points,
                                         uint32_t count, KrRect* bounds) {
  if (points == nullptr || count == 0) return 0;
  KrBoundsAcc acc;
  for (uint32_t i = 0; i < count; ++i) acc.add(points[i].x, points[i].y);
  acc.store(bounds);
  path.move_to(points[0].x, points[0].y);
  if (count == 2) {
    path.line_to(points[1].x, points[1].y);
    return 1;
  }
  // Count turns over the closed walk p0 .. pn-1 -> p0: a diagonal step is a
  // turn, an axis-parallel run turns where the next step leaves its line; a
  // repeated point continues the run.
  int32_t turns = 0;
  int32_t runDir = -1;  // 0 horizontal, 1 vertical, 2 diagonal, -1 none yet
  for (uint32_t i = 1; i <= count && turns < 2; ++i) {
    const KrPoint& a = points[i - 1];
    const KrPoint& b = points[i % count];
    if (a.x == b.x && a.y == b.y) continue;
    int32_t dir = a.y == b.y ? 0 : (a.x == b.x ? 1 : 2);
    if (dir == 2) {
      ++turns;
    } else if (runDir >= 0 && runDir != dir) {
      ++turns;
    }
    runDir = dir;
  }
  for (uint32_t i = 1; i < count; ++i) path.line_to(points[i].x, points[i].y);
  if (turns >= 2) {
    path.end_poly(agg::path_flags_close);
    return 2;
  }
  return 1;
}

void KrOutlineBuilder::addPolyPolygon(agg::path_storage& path, const KrPoint* points,
                                      const uint16_t* counts, int32_t parts, KrRect* bounds) {
  KrBoundsAcc acc;
  const KrPoint* p = points;
  for (int32_t k = 0; k < parts; ++k) {
    uint16_t n = counts[k];
    if (n == 0) continue;
    path.move_to(p[0].x, p[0].y);
    acc.add(p[0].x, p[0].y);
    for (uint16_t i = 1; i < n; ++i) {
      path.line_to(p[i].x, p[i].y);
      acc.add(p[i].x, p[i].y);
    }
    path.end_poly(agg::path_flags_close);
    p += n;
  }
  acc.store(bounds);
}

void KrOutlineBuilder::addRect(agg::path_storage& path, double l, double t, double r, double b) {
  path.move_to(l, t);
  path.line_to(r, t);
  path.line_to(r, b);
  path.line_to(l, b);
  path.end_poly(agg::path_flags_close);
}

void KrOutlineBuilder::addRectInt(agg::path_storage& path, int32_t l, int32_t t, int32_t r,
                                  int32_t b) {
  addRect(path, one(l), one(t), one(r), one(b));
}

int32_t KrOutlineBuilder::addRectOrLine(agg::path_storage& path, int32_t* l, int32_t* t, int32_t* r,
                                        int32_t* b) {
  if (*l == *r && *t == *b) return 0;
  if (*l != *r && *t != *b) {
    addRect(path, *l, *t, *r, *b);
    return 2;
  }
  if (*l == *r && *l == 0) *l = *r = 1;
  if (*t == *b && *t == 0) *t = *b = 1;
  path.move_to(*l, *t);
  path.line_to(*r, *b);
  return 1;
}

void KrOutlineBuilder::addPolyBezier(agg::path_storage& path, const KrPoint* points, uint32_t count,
                                     KrRect* bounds, double* current) {
  if (points == nullptr || count == 0) return;
  KrBoundsAcc acc;
  uint32_t i = 0;
  uint32_t segments;
  if (current) {
    if (path.total_vertices() == 0) path.move_to(current[0], current[1]);
    acc.add(current[0], current[1]);
    segments = count / 3;
  } else {
    path.move_to(points[0].x, points[0].y);
    acc.add(points[0].x, points[0].y);
    i = 1;
    segments = (count - 1) / 3;
  }
  for (uint32_t s = 0; s < segments; ++s, i += 3) {
    for (uint32_t k = 0; k < 3; ++k) acc.add(points[i + k].x, points[i + k].y);
    path.curve4(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x,
                points[i + 2].y);
  }
  if (current) {
    current[0] = points[count - 1].x;
    current[1] = points[count - 1].y;
  }
  acc.store(bounds);
}

double* KrOutlineBuilder::flattenBezier(const KrPoint* points, uint32_t count,
                                        const double* current, uint32_t* outCount) {
  *outCount = 0;
  std::vector<double> xy;
  double x0, y0;
  uint32_t i, segments;
  if (current) {
    x0 = current[0];
    y0 = current[1];
    i = 0;
    segments = count / 3;
  } else {
    x0 = points[0].x;
    y0 = points[0].y;
    i = 1;
    segments = (count - 1) / 3;
  }
  xy.push_back(x0);
  xy.push_back(y0);
  for (uint32_t s = 0; s < segments; ++s, i += 3) {
    agg::curve4_div curve;
    curve.approximation_scale(1.0);
    curve.angle_tolerance(0);
    curve.cusp_limit(0);
    curve.init(x0, y0, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x,
               points[i + 2].y);
    curve.rewind(0);
    double x, y;
    bool first = true;
    while (!agg::is_stop(curve.vertex(&x, &y))) {
      if (first) {  // the start point repeats the previous end
        first = false;
        continue;
      }
      xy.push_back(x);
      xy.push_back(y);
    }
    x0 = points[i + 2].x;
    y0 = points[i + 2].y;
  }
  size_t bytes = xy.size() * sizeof(double);
  if (bytes > INT32_MAX) return nullptr;
  auto* out = static_cast<double*>(KrMalloc(static_cast<int32_t>(bytes)));
  if (out == nullptr) return nullptr;
  std::copy(xy.begin(), xy.end(), out);
  *outCount = static_cast<uint32_t>(xy.size() / 2);
  return out;
}

namespace {

// One cubic segment of a poly-Bezier with its flattening (start point to end
// point, as x, y pairs).
struct CurveSegment {
  double p[4][2];
  std::vector<double> flat;
  uint32_t points() const { return static_cast<uint32_t>(flat.size() / 2); }
  const double* at(uint32_t i) const { return flat.data() + 2 * static_cast<size_t>(i); }
};

void flattenSegment(CurveSegment& seg) {
  agg::curve4_div curve;
  curve.approximation_scale(1.0);
  curve.angle_tolerance(0);
  curve.cusp_limit(0);
  curve.init(seg.p[0][0], seg.p[0][1], seg.p[1][0], seg.p[1][1], seg.p[2][0], seg.p[2][1],
             seg.p[3][0], seg.p[3][1]);
  curve.rewind(0);
  double x, y;
  while (!agg::is_stop(curve.vertex(&x, &y))) {
    seg.flat.push_back(x);
    seg.flat.push_back(y);
  }
  if (seg.flat.size() < 4) {  // a degenerate curve still runs from its start to its end
    seg.flat.assign({seg.p[0][0], seg.p[0][1], seg.p[3][0], seg.p[3][1]});
  }
}

// A place on the flattened figure: piece `piece` of segment `seg` runs from
// its point `piece` to its point `piece` + 1.
struct CurvePlace {
  int32_t seg = -1;
  int32_t piece = -1;
};

// The point at distance d along the piece from a towards b.
void along(const double* a, const double* b, double d, double* out) {
  const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
  const double f = len > 0 ? d / len : 0;
  out[0] = a[0] + (b[0] - a[0]) * f;
  out[1] = a[1] + (b[1] - a[1]) * f;
}

// One piece of a walk, from `from` towards `to`: true with the point *d
// along it when the walk ends on it (the walk's first piece also takes a
// negative *d, the point that far behind its start); else *d less the
// piece's length, and false.
bool walkPiece(const double* from, const double* to, double* d, bool* first, double* out) {
  const double len = std::hypot(to[0] - from[0], to[1] - from[1]);
  const bool behind = *first && *d < 0;
  *first = false;
  if (!behind && *d > len) {
    *d -= len;
    return false;
  }
  along(from, to, *d, out);
  return true;
}

// Walks the flattened figure forward from point `point` of segment `seg`
// (a piece ending where the walk starts is not counted) by d. The first
// piece walked may start at `firstStart` instead of its own point. A
// negative d gives the point that far behind the start, on the line of the
// first piece. False when the figure ends first.
bool walkCurveForward(const std::vector<CurveSegment>& segs, int32_t seg, int32_t point, double d,
                      double* out, CurvePlace* place) {
  bool first = true;
  for (int32_t k = seg; k < static_cast<int32_t>(segs.size()); ++k) {
    const CurveSegment& s = segs[static_cast<size_t>(k)];
    for (int32_t j = k == seg ? point : 0; j + 1 < static_cast<int32_t>(s.points()); ++j) {
      const double* a = s.at(static_cast<uint32_t>(j));
      const double* b = s.at(static_cast<uint32_t>(j) + 1);
      if (!walkPiece(a, b, &d, &first, out)) continue;
      if (place) *place = {k, j};
      return true;
    }
  }
  return false;
}

// The mirror image: backward from point `point` of segment `seg`, down to
// segment `lowSeg`; within `lowSeg` no piece before `lowPiece` is walked and
// that piece starts at `lowStart` when it is given.
bool walkCurveBackward(const std::vector<CurveSegment>& segs, int32_t seg, int32_t point, double d,
                       int32_t lowSeg, int32_t lowPiece, const double* lowStart, double* out,
                       CurvePlace* place) {
  bool first = true;
  for (int32_t k = seg; k >= lowSeg; --k) {
    const CurveSegment& s = segs[static_cast<size_t>(k)];
    const int32_t floor = k == lowSeg ? lowPiece : 0;
    for (int32_t j = (k == seg ? point : static_cast<int32_t>(s.points()) - 1) - 1; j >= floor;
         --j) {
      const double* b = s.at(static_cast<uint32_t>(j) + 1);
      const double* a = (k == lowSeg && j == lowPiece && lowStart) ? lowStart
                                                                   : s.at(static_cast<uint32_t>(j));
      if (!walkPiece(b, a, &d, &first, out)) continue;
      if (place) *place = {k, j};
      return true;
    }
  }
  return false;
}

// The point d beyond `cut` in the direction from a to b (behind it for a
// negative d).
void beyond(const double* cut, const double* a, const double* b, double d, double* out) {
  const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
  out[0] = cut[0] + (len > 0 ? (b[0] - a[0]) / len * d : 0);
  out[1] = cut[1] + (len > 0 ? (b[1] - a[1]) / len * d : 0);
}

}  // namespace

int32_t KrOutlineBuilder::addBezierEnds(agg::path_storage& path, const KrPoint* points,
                                        uint32_t count, const double* endPair,
                                        const double* startPair, double* endBase,
                                        double* startBase, double* current) {
  if (points == nullptr || count == 0) return 0;
  // Segments: from the current point (count / 3 of them), else from the
  // first point ((count - 1) / 3).
  std::vector<CurveSegment> segs;
  double first[2];
  uint32_t i;
  uint32_t n;
  if (current) {
    first[0] = current[0];
    first[1] = current[1];
    i = 0;
    n = count / 3;
  } else {
    first[0] = points[0].x;
    first[1] = points[0].y;
    i = 1;
    n = (count - 1) / 3;
  }
  if (current) {
    current[0] = points[count - 1].x;
    current[1] = points[count - 1].y;
  }
  if (n == 0) return 0;
  segs.resize(n);
  double from[2] = {first[0], first[1]};
  for (uint32_t k = 0; k < n; ++k, i += 3) {
    CurveSegment& seg = segs[k];
    seg.p[0][0] = from[0];
    seg.p[0][1] = from[1];
    for (uint32_t c = 0; c < 3; ++c) {
      seg.p[c + 1][0] = points[i + c].x;
      seg.p[c + 1][1] = points[i + c].y;
    }
    flattenSegment(seg);
    from[0] = seg.p[3][0];
    from[1] = seg.p[3][1];
  }
  const double last[2] = {from[0], from[1]};
  const int32_t lastSeg = static_cast<int32_t>(n) - 1;
  auto nothing = [&](bool startRanOut, bool endRanOut) {
    if (startRanOut) {
      if (startBase) startBase[0] = last[0], startBase[1] = last[1];
      if (endPair && endBase) endBase[0] = first[0], endBase[1] = first[1];
    }
    if (endRanOut && endBase) endBase[0] = first[0], endBase[1] = first[1];
    return 0;
  };

  // Start side: the cut takes the place of the first point of its piece.
  double cut1[2] = {first[0], first[1]};
  CurvePlace start{0, 0};
  if (startPair) {
    if (!walkCurveForward(segs, 0, 0, startPair[0], cut1, &start)) return nothing(true, false);
    // The base walk starts at the flattened point after the cut's place. A
    // figure whose curve flattens into pieces too long for that walk (a
    // straight one is a single piece) counts the rest of the cut piece
    // instead of losing its decoration.
    double base[2] = {cut1[0], cut1[1]};
    const double d = startPair[1] - startPair[0];
    if (d != 0 && !walkCurveForward(segs, start.seg, start.piece + 1, d, base, nullptr)) {
      const CurveSegment& s = segs[static_cast<size_t>(start.seg)];
      const double* a = s.at(static_cast<uint32_t>(start.piece));
      const double* b = s.at(static_cast<uint32_t>(start.piece) + 1);
      const double rest = std::hypot(b[0] - cut1[0], b[1] - cut1[1]);
      if (d <= rest) {
        beyond(cut1, a, b, d, base);
      } else if (!walkCurveForward(segs, start.seg, start.piece + 1, d - rest, base, nullptr)) {
        return nothing(true, false);
      }
    }
    if (startBase) startBase[0] = base[0], startBase[1] = base[1];
  }
  // End side: the cut takes the place of the later point of its piece; with
  // the start cut in the last segment both walks stay behind it.
  const CurveSegment& tail = segs[static_cast<size_t>(lastSeg)];
  double cut2[2] = {last[0], last[1]};
  CurvePlace end{lastSeg, static_cast<int32_t>(tail.points()) - 2};
  const bool startInLast = start.seg == lastSeg;
  const int32_t lowSeg = startInLast ? lastSeg : 0;
  const int32_t lowPiece = startInLast ? start.piece : 0;
  const double* lowStart = startInLast && startPair ? cut1 : nullptr;
  if (endPair) {
    if (!walkCurveBackward(segs, lastSeg, static_cast<int32_t>(tail.points()) - 1, endPair[0],
                           lowSeg, lowPiece, lowStart, cut2, &end)) {
      return nothing(false, true);
    }
    // The base walk starts at the flattened point before the cut's place
    // (the same fallback as at the start).
    double base[2] = {cut2[0], cut2[1]};
    const double d = endPair[1] - endPair[0];
    if (d != 0 && !walkCurveBackward(segs, end.seg, end.piece, d, lowSeg, lowPiece, lowStart,
                                     base, nullptr)) {
      const CurveSegment& s = segs[static_cast<size_t>(end.seg)];
      const double* b = s.at(static_cast<uint32_t>(end.piece) + 1);
      const double* a = (end.seg == lowSeg && end.piece == lowPiece && lowStart)
                            ? lowStart
                            : s.at(static_cast<uint32_t>(end.piece));
      const double rest = std::hypot(a[0] - cut2[0], a[1] - cut2[1]);
      if (d <= rest) {
        beyond(cut2, b, a, d, base);
      } else if (!walkCurveBackward(segs, end.seg, end.piece, d - rest, lowSeg, lowPiece,
                                    lowStart, base, nullptr)) {
        return nothing(false, true);
      }
    }
    if (endBase) endBase[0] = base[0], endBase[1] = base[1];
  }
  // Cuts that cross draw nothing.
  if (end.seg < start.seg) return 0;
  if (end.seg == start.seg && startPair && endPair && startPair[0] != 0 && endPair[0] != 0 &&
      end.piece + 1 <= start.piece) {
    return 0;
  }

  path.move_to(cut1[0], cut1[1]);
  if (start.seg == end.seg) {
    const CurveSegment& s = segs[static_cast<size_t>(start.seg)];
    for (int32_t j = start.piece + 1; j <= end.piece; ++j) {
      path.line_to(s.at(static_cast<uint32_t>(j))[0], s.at(static_cast<uint32_t>(j))[1]);
    }
  } else {
    const CurveSegment& s1 = segs[static_cast<size_t>(start.seg)];
    for (uint32_t j = static_cast<uint32_t>(start.piece) + 1; j < s1.points(); ++j) {
      path.line_to(s1.at(j)[0], s1.at(j)[1]);
    }
    for (int32_t k = start.seg + 1; k < end.seg; ++k) {
      const CurveSegment& s = segs[static_cast<size_t>(k)];
      path.curve4(s.p[1][0], s.p[1][1], s.p[2][0], s.p[2][1], s.p[3][0], s.p[3][1]);
    }
    const CurveSegment& s2 = segs[static_cast<size_t>(end.seg)];
    for (int32_t j = 0; j <= end.piece; ++j) {
      path.line_to(s2.at(static_cast<uint32_t>(j))[0], s2.at(static_cast<uint32_t>(j))[1]);
    }
  }
  path.line_to(cut2[0], cut2[1]);
  return 1;
}

int32_t KrOutlineBuilder::shortenSegment(const double* from, const double* to,
                                         double* startDistance, double* endDistance,
                                         double* outStart, double* outEnd) {
  double dx = to[0] - from[0], dy = to[1] - from[1];
  double len = std::sqrt(dx * dx + dy * dy);
  int32_t result = 1;
  if (startDistance && *startDistance != 0) {
    if (len < *startDistance) {
      *startDistance -= len;
      return 0;
    }
    outStart[0] = from[0] + dx * *startDistance / len;
    outStart[1] = from[1] + dy * *startDistance / len;
    *startDistance = 0;
    result = 2;
  } else {
    outStart[0] = from[0];
    outStart[1] = from[1];
  }
  if (endDistance && *endDistance != 0 && len > 0) {
    double d = *endDistance < len ? *endDistance : len;
    outEnd[0] = to[0] - dx * d / len;
    outEnd[1] = to[1] - dy * d / len;
    *endDistance -= d;
  } else {
    outEnd[0] = to[0];
    outEnd[1] = to[1];
  }
  return result;
}

namespace {

template <class VS>
void joinSource(agg::path_storage& path, VS& source) {
  path.concat_path(source, 0);
}

void lastVertex(const agg::path_storage& path, double* x, double* y) {
  *x = 0;
  *y = 0;
  if (path.total_vertices() > 0) path.last_vertex(x, y);
}

}  // namespace

void KrOutlineBuilder::replay(agg::path_storage& path, const GfxObjList* list) {
  if (list == nullptr) return;
  for (int32_t i = 0; i < list->count(); ++i) {
    const void* e = list->entry(i);
    switch (list->kind(i)) {
      case kGfxMoveTo: {
        auto* p = static_cast<const GfxPathPoint*>(e);
        path.move_to(p->x, p->y);
        break;
      }
      case kGfxLineTo: {
        auto* p = static_cast<const GfxPathPoint*>(e);
        if (path.total_vertices() == 0) path.move_to(p->x, p->y);
        path.line_to(p->x, p->y);
        break;
      }
      case kGfxRectangle: {
        auto* r = static_cast<const GfxRectEntry*>(e);
        addRect(path, r->left, r->top, r->right, r->bottom);
        break;
      }
      case kGfxRoundRect: {
        auto* r = static_cast<const GfxRoundRectEntry*>(e);
        agg::rounded_rect rr(r->left, r->top, r->right, r->bottom, 0);
        rr.radius(r->cornerWidth / 2, r->cornerHeight / 2);
        joinSource(path, rr);
        break;
      }
      case kGfxEllipse: {
        auto* r = static_cast<const GfxRectEntry*>(e);
        agg::ellipse el(r->left + (r->right - r->left) / 2.0, r->top + (r->bottom - r->top) / 2.0,
                        (r->right - r->left) * 0.5, (r->bottom - r->top) * 0.5);
        joinSource(path, el);
        break;
      }
      case kGfxPolyline:
      case kGfxPolygon: {
        auto* a = static_cast<const GfxPointArray*>(e);
        addPolyline(path, a->points, static_cast<uint32_t>(a->count), list->kind(i) == kGfxPolygon,
                    nullptr, nullptr);
        break;
      }
      case kGfxPolylineTo: {
        auto* a = static_cast<const GfxPointArray*>(e);
        double cur[2];
        lastVertex(path, &cur[0], &cur[1]);
        if (path.total_vertices() == 0) path.move_to(cur[0], cur[1]);
        for (int32_t k = 0; k < a->count; ++k) path.line_to(a->points[k].x, a->points[k].y);
        break;
      }
      case kGfxArc: {
        auto* a = static_cast<const GfxArcEntry*>(e);
        double cx = a->left + (a->right - a->left) / 2.0, cy = a->top + (a->bottom - a->top) / 2.0;
        KrArcSource src(cx, cy, (a->right - a->left) * 0.5, (a->bottom - a->top) * 0.5,
                        -a->startAngle * 3.141592653589793 / 180.0,
                        -a->endAngle * 3.141592653589793 / 180.0, a->direction != 1);
        src.m_bPie = a->variant == 1;
        if (a->variant == 2 && path.total_vertices() > 0) {
          // An arc drawn "to" goes on with the figure before it.
          double x, y;
          lastVertex(path, &x, &y);
          src.setStartPoint(x, y);
          path.join_path(src, 0);
        } else {
          joinSource(path, src);
        }
        if (a->variant != 2) path.end_poly(agg::path_flags_close);
        break;
      }
      case kGfxPolyBezier:
      case kGfxPolyBezierTo: {
        auto* a = static_cast<const GfxPointArray*>(e);
        if (list->kind(i) == kGfxPolyBezier) {
          addPolyBezier(path, a->points, static_cast<uint32_t>(a->count), nullptr, nullptr);
        } else {
          double cur[2];
          lastVertex(path, &cur[0], &cur[1]);
          addPolyBezier(path, a->points, static_cast<uint32_t>(a->count), nullptr, cur);
        }
        break;
      }
      case kGfxPolyPolygon: {
        auto* pp = static_cast<const GfxPolyPolygon*>(e);
        addPolyPolygon(path, pp->points, pp->counts, pp->parts, nullptr);
        break;
      }
      case kGfxCloseFigure: {
        auto* c = static_cast<const GfxCloseEntry*>(e);
        if (c->closeFlag == 1) path.end_poly(agg::path_flags_close);
        break;
      }
    }
  }
}

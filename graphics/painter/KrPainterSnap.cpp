// KrPainter: the pixel-snap placement of odd-width strokes.
#include <cmath>
#include <vector>

#include "graphics/painter/KrPainter_p.h"

namespace {

double snap(double v) {
  double s = v * 256;
  if (!(std::fabs(s) < 2147483647.0)) return v;  // beyond 24.8: leave as it is
  double k = s >= 0 ? std::trunc(s + 0.5) : std::trunc(s - 0.5);
  return std::floor(k / 256);
}

double across(double v) { return snap(v + 0.5) - 0.5; }

enum Dir { kNone, kHorizontal, kVertical, kDiagonal };

Dir dirOf(double x0, double y0, double x1, double y1) {
  if (x0 == x1 && y0 == y1) return kNone;
  if (y0 == y1) return kHorizontal;
  if (x0 == x1) return kVertical;
  return kDiagonal;
}

struct V {
  double x, y;
};

void snapFigure(std::vector<V>& f, bool closed, uint8_t cap, agg::path_storage& out) {
  size_t n = f.size();
  if (n == 0) return;
  std::vector<V> s(f);
  for (size_t i = 0; i < n; ++i) {
    Dir prev = kNone, next = kNone;
    if (i > 0 || closed) {
      const V& p = f[(i + n - 1) % n];
      prev = dirOf(p.x, p.y, f[i].x, f[i].y);
    }
    if (i + 1 < n || closed) {
      const V& q = f[(i + 1) % n];
      next = dirOf(f[i].x, f[i].y, q.x, q.y);
    }
    if (prev == kHorizontal || next == kHorizontal) s[i].y = across(f[i].y);
    if (prev == kVertical || next == kVertical) s[i].x = across(f[i].x);
    if (closed || cap == 2) continue;
    // Open ends: the cap corners along the segment.
    bool start = i == 0, end = i + 1 == n;
    if (!start && !end) continue;
    Dir d = start ? next : prev;
    if (d != kHorizontal && d != kVertical) continue;
    const V& other = start ? f[1 % n] : f[(n + n - 2) % n];
    double v = d == kHorizontal ? f[i].x : f[i].y;
    double o = d == kHorizontal ? other.x : other.y;
    double nv;
    if (cap == 1) {
      nv = v >= o ? snap(v + 0.5) - 0.5 : snap(v - 0.5) + 0.5;
    } else {
      nv = snap(v);
    }
    if (d == kHorizontal) {
      s[i].x = nv;
    } else {
      s[i].y = nv;
    }
  }
  out.move_to(s[0].x, s[0].y);
  for (size_t i = 1; i < n; ++i) out.line_to(s[i].x, s[i].y);
  if (closed) out.end_poly(agg::path_flags_close);
}

}  // namespace

void KrSnapFigurePath(const agg::path_storage& in, agg::path_storage& out, uint8_t cap) {
  std::vector<V> fig;
  bool closed = false;
  auto flush = [&] {
    snapFigure(fig, closed, cap, out);
    fig.clear();
    closed = false;
  };
  double x, y;
  for (unsigned i = 0; i < in.total_vertices(); ++i) {
    unsigned cmd = in.vertex(i, &x, &y);
    if (agg::is_move_to(cmd)) {
      flush();
      fig.push_back({x, y});
    } else if (agg::is_vertex(cmd)) {
      if (fig.empty())
        fig.push_back({x, y});
      else
        fig.push_back({x, y});
    } else if (agg::is_end_poly(cmd)) {
      if (agg::is_closed(cmd)) closed = true;
      flush();
    }
  }
  flush();
}

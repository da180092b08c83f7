// KrPainter: the stroke generator with the pixel-snap placement of
// odd-width strokes.
#include <agg_math.h>

#include <cmath>

#include "graphics/painter/KrSnapStroke.h"

double KrSnapCoord(double v) {
  const double s = v * 256;
  if (!(std::fabs(s) < 2147483647.0)) return v;  // beyond 24.8: leave as it is
  const int32_t k = static_cast<int32_t>(s >= 0 ? std::trunc(s + 0.5) : std::trunc(s - 0.5));
  return static_cast<double>(k >> 8);
}

namespace {

bool AxisParallel(double dx, double dy) { return dx == 0 || dy == 0; }

}  // namespace

void KrSnapStrokeGen::remove_all() {
  m_src.remove_all();
  m_closed = 0;
  m_built = false;
}

void KrSnapStrokeGen::add_vertex(double x, double y, unsigned cmd) {
  m_built = false;
  if (agg::is_move_to(cmd)) {
    m_src.modify_last(agg::vertex_dist(x, y));
  } else if (agg::is_vertex(cmd)) {
    m_src.add(agg::vertex_dist(x, y));
  } else {
    m_closed = agg::get_close_flag(cmd);
  }
}

void KrSnapStrokeGen::rewind(unsigned) {
  if (!m_built) build();
  m_next = 0;
}

unsigned KrSnapStrokeGen::vertex(double* x, double* y) {
  if (!m_built) rewind(0);
  if (m_next >= m_out.size()) return agg::path_cmd_stop;
  const Out& o = m_out[m_next++];
  *x = o.x;
  *y = o.y;
  return o.cmd;
}

// Moves the points of the last cap or join to the output; the first point
// of a polygon carries the move-to.
void KrSnapStrokeGen::flush(unsigned& cmd) {
  for (unsigned i = 0; i < m_points.size(); ++i) {
    m_out.add(Out{m_points[i].x, m_points[i].y, cmd});
    cmd = agg::path_cmd_line_to;
  }
}

// The outline in agg::vcgen_stroke's order: an open figure is one polygon
// (start cap, joins forward, end cap, joins back); a closed one is two (the
// joins forward, then back).
void KrSnapStrokeGen::build() {
  m_built = true;
  m_out.remove_all();
  m_src.close(m_closed != 0);
  if (m_src.size() < 3) m_closed = 0;
  const unsigned n = m_src.size();
  if (n < 2u + (m_closed != 0 ? 1u : 0u)) return;
  unsigned cmd = agg::path_cmd_move_to;
  if (m_closed) {
    for (unsigned i = 0; i < n; ++i) {
      join(m_src.prev(i), m_src.curr(i), m_src.next(i), m_src.prev(i).dist, m_src.curr(i).dist);
      flush(cmd);
    }
    m_out.add(Out{0, 0, agg::path_cmd_end_poly | agg::path_flags_close | agg::path_flags_ccw});
    cmd = agg::path_cmd_move_to;
    for (unsigned i = n; i-- > 0;) {
      join(m_src.next(i), m_src.curr(i), m_src.prev(i), m_src.curr(i).dist, m_src.prev(i).dist);
      flush(cmd);
    }
  } else {
    cap(m_src[0], m_src[1], m_src[0].dist);
    flush(cmd);
    for (unsigned i = 1; i + 1 < n; ++i) {
      join(m_src.prev(i), m_src.curr(i), m_src.next(i), m_src.prev(i).dist, m_src.curr(i).dist);
      flush(cmd);
    }
    cap(m_src[n - 1], m_src[n - 2], m_src[n - 2].dist);
    flush(cmd);
    for (unsigned i = n - 1; i-- > 1;) {
      join(m_src.next(i), m_src.curr(i), m_src.prev(i), m_src.curr(i).dist, m_src.prev(i).dist);
      flush(cmd);
    }
  }
  m_out.add(Out{0, 0, agg::path_cmd_end_poly | agg::path_flags_close | agg::path_flags_cw});
}

void KrSnapStrokeGen::cap(const agg::vertex_dist& e, const agg::vertex_dist& n, double len) {
  const double h = m_stroke.width() * 0.5;
  if (!m_snap || h <= 0 || !(e.x == n.x || e.y == n.y)) {
    m_stroke.calc_cap(m_points, e, n, len);
    return;
  }
  if (m_stroke.line_cap() == agg::round_cap) {
    roundCap(e, n, len);
    return;
  }
  m_stroke.calc_cap(m_points, e, n, len);
  for (unsigned i = 0; i < m_points.size(); ++i) {
    m_points[i].x = KrSnapCoord(m_points[i].x);
    m_points[i].y = KrSnapCoord(m_points[i].y);
  }
}

// Two arcs of the whole-pixel radius, one around a whole-pixel centre and
// one around that centre moved a pixel across the stroke, joined by a
// straight pixel: an odd-width cap then spans exactly the snapped edges.
void KrSnapStrokeGen::roundCap(const agg::vertex_dist& e, const agg::vertex_dist& n, double len) {
  m_points.remove_all();
  const double h = m_stroke.width() * 0.5;
  const double r = KrSnapCoord(h);
  const double ux = (n.y - e.y) / len, uy = (n.x - e.x) / len;
  const double dx = h * ux, dy = h * uy, sx = r * ux, sy = r * uy;
  const bool horizontal = e.y == n.y;
  const double fx = KrSnapCoord(e.x - dx), fy = KrSnapCoord(e.y + dy);
  add(fx, fy);
  const double cx = fx + sx, cy = fy - sy;
  const double da = 2 * std::acos(r / (r + 0.125 / m_stroke.approximation_scale()));
  const int steps = static_cast<int>(agg::pi / da);
  const double step = agg::pi / (steps + 1);
  double a = std::atan2(sy, -sx);
  double hx = 0, hy = 0;
  for (int i = 0; i < steps; ++i) {
    a += step;
    const double px = cx + r * std::cos(a) + hx, py = cy + r * std::sin(a) + hy;
    if (i == steps / 2) {
      add(horizontal ? px : KrSnapCoord(px), horizontal ? KrSnapCoord(py) : py);
      if (horizontal) {
        hy = sy > 0 ? -1 : 1;
      } else {
        hx = sx > 0 ? 1 : -1;
      }
      add(px + hx, py + hy);
      continue;
    }
    add(px, py);
  }
  add(KrSnapCoord(e.x + dx), KrSnapCoord(e.y - dy));
}

void KrSnapStrokeGen::join(const agg::vertex_dist& v0, const agg::vertex_dist& v1,
                           const agg::vertex_dist& v2, double len1, double len2) {
  const double h = m_stroke.width() * 0.5;
  const double dx1 = h * (v1.y - v0.y) / len1, dy1 = h * (v1.x - v0.x) / len1;
  const double dx2 = h * (v2.y - v1.y) / len2, dy2 = h * (v2.x - v1.x) / len2;
  const bool ax1 = AxisParallel(dx1, dy1), ax2 = AxisParallel(dx2, dy2);
  // Diagonal joints, and joints of the inner-join kinds the painter never
  // asks for, are agg::math_stroke's own.
  if (!m_snap || h <= 0 || !(ax1 || ax2)) {
    m_stroke.calc_join(m_points, v0, v1, v2, len1, len2);
    return;
  }
  const double cp = agg::cross_product(v0.x, v0.y, v1.x, v1.y, v2.x, v2.y);
  if (cp != 0 && cp > 0) {
    // Inner join.
    if (m_stroke.inner_join() != agg::inner_miter) {
      m_stroke.calc_join(m_points, v0, v1, v2, len1, len2);
      return;
    }
    m_points.remove_all();
    double limit = (len1 < len2 ? len1 : len2) / h;
    if (limit < m_stroke.inner_miter_limit()) limit = m_stroke.inner_miter_limit();
    miter(v0, v1, v2, dx1, dy1, dx2, dy2, agg::miter_join_revert, limit, 0, ax1, ax2);
    return;
  }
  m_points.remove_all();
  const double mx = (dx1 + dx2) / 2, my = (dy1 + dy2) / 2;
  const double dbevel = std::sqrt(mx * mx + my * my);
  const agg::line_join_e lj = m_stroke.line_join();
  if (lj == agg::round_join || lj == agg::bevel_join) {
    // Nearly collinear: one point, as agg::math_stroke places it.
    if (m_stroke.approximation_scale() * (h - dbevel) < h / 1024.0) {
      double xi, yi;
      if (agg::calc_intersection(v0.x + dx1, v0.y - dy1, v1.x + dx1, v1.y - dy1, v1.x + dx2,
                                 v1.y - dy2, v2.x + dx2, v2.y - dy2, &xi, &yi)) {
        add(xi, yi);
      } else {
        add(v1.x + dx1, v1.y - dy1);
      }
      return;
    }
  }
  switch (lj) {
    case agg::miter_join:
    case agg::miter_join_revert:
    case agg::miter_join_round:
      miter(v0, v1, v2, dx1, dy1, dx2, dy2, lj, m_stroke.miter_limit(), dbevel, ax1, ax2);
      break;
    case agg::round_join:
      arc(v1.x, v1.y, dx1, -dy1, dx2, -dy2);
      break;
    default:
      add(v1.x + dx1, v1.y - dy1);
      add(v1.x + dx2, v1.y - dy2);
      break;
  }
}

void KrSnapStrokeGen::miter(const agg::vertex_dist& v0, const agg::vertex_dist& v1,
                            const agg::vertex_dist& v2, double dx1, double dy1, double dx2,
                            double dy2, agg::line_join_e lj, double mlimit, double dbevel,
                            bool ax1, bool ax2) {
  const double h = m_stroke.width() * 0.5;
  double xi = v1.x, yi = v1.y, di = 1;
  const double lim = h * mlimit;
  bool exceeded = true, failed = true;
  if (agg::calc_intersection(v0.x + dx1, v0.y - dy1, v1.x + dx1, v1.y - dy1, v1.x + dx2,
                             v1.y - dy2, v2.x + dx2, v2.y - dy2, &xi, &yi)) {
    di = agg::calc_distance(v1.x, v1.y, xi, yi);
    if (di <= lim) {
      // The corner: snapped where it lies on an axis-parallel edge, and
      // twice where only one of the two edges is.
      if (ax1 && ax2) {
        addSnapped(xi, yi);
      } else if (ax1) {
        addSnapped(xi, yi);
        add(xi, yi);
      } else if (ax2) {
        add(xi, yi);
        addSnapped(xi, yi);
      } else {
        add(xi, yi);
      }
      exceeded = false;
    }
    failed = false;
  } else {
    const double x2 = v1.x + dx1, y2 = v1.y - dy1;
    if ((agg::cross_product(v0.x, v0.y, v1.x, v1.y, x2, y2) < 0.0) ==
        (agg::cross_product(v1.x, v1.y, v2.x, v2.y, x2, y2) < 0.0)) {
      // The segments continue each other: on a horizontal or vertical run
      // the point is snapped as the edge's other points are, or a straight
      // line through a middle point would get a half-pixel kink.
      if (ax1) {
        addSnapped(x2, y2);
      } else {
        add(x2, y2);
      }
      exceeded = false;
    }
  }
  if (!exceeded) return;
  switch (lj) {
    case agg::miter_join_revert:
      add(v1.x + dx1, v1.y - dy1);
      add(v1.x + dx2, v1.y - dy2);
      break;
    case agg::miter_join_round:
      arc(v1.x, v1.y, dx1, -dy1, dx2, -dy2);
      break;
    default: {
      double p1x, p1y, p2x, p2y;
      if (failed) {
        p1x = v1.x + dx1 + dy1 * mlimit;
        p1y = v1.y - dy1 + dx1 * mlimit;
        p2x = v1.x + dx2 - dy2 * mlimit;
        p2y = v1.y - dy2 - dx2 * mlimit;
      } else {
        const double x1 = v1.x + dx1, y1 = v1.y - dy1;
        const double x2 = v1.x + dx2, y2 = v1.y - dy2;
        const double t = (lim - dbevel) / (di - dbevel);
        p1x = x1 + (xi - x1) * t;
        p1y = y1 + (yi - y1) * t;
        p2x = x2 + (xi - x2) * t;
        p2y = y2 + (yi - y2) * t;
      }
      if (ax1) {
        addSnapped(p1x, p1y);
      } else {
        add(p1x, p1y);
      }
      if (ax2) {
        addSnapped(p2x, p2y);
      } else {
        add(p2x, p2y);
      }
      break;
    }
  }
}

// A round join from (x + a1x, y + a1y) to (x + a2x, y + a2y); an end on an
// axis-parallel edge is snapped, and an arc that starts along +x and turns
// down the page is centred a pixel higher so its first point stays on the
// snapped edge.
void KrSnapStrokeGen::arc(double x, double y, double a1x, double a1y, double a2x, double a2y) {
  const double h = m_stroke.width() * 0.5;
  const bool ax1 = AxisParallel(a1x, a1y), ax2 = AxisParallel(a2x, a2y);
  double yc = y;
  if (ax1) {
    if (std::atan2(a1y, a1x) == 0 && std::atan2(a2y, a2x) > 0) yc = y - 1;
    addSnapped(x + a1x, yc + a1y);
  } else {
    add(x + a1x, y + a1y);
  }
  double da = std::acos(h / (h + 0.125 / m_stroke.approximation_scale())) * 2;
  double a1 = std::atan2(a1y, a1x), a2 = std::atan2(a2y, a2x);
  if (a1 > a2) a2 += 2 * agg::pi;
  const int n = static_cast<int>((a2 - a1) / da);
  da = (a2 - a1) / (n + 1);
  a1 += da;
  for (int i = 0; i < n; ++i) {
    add(x + std::cos(a1) * h, yc + std::sin(a1) * h);
    a1 += da;
  }
  if (ax2) {
    addSnapped(x + a2x, y + a2y);
  } else {
    add(x + a2x, y + a2y);
  }
}

/*
 * Builds the polygon around a polyline by pushing each point half a width to both sides along its
 * normal. The input is first reduced to finite points without consecutive repeats, because a
 * repeated point has no direction to take a normal from. The left side is then written forwards
 * and the right side backwards, with one extra point at each end, giving 2n + 2 points for n kept
 * ones.
 */
#include "graphics/painter/KrStrokeOutline.h"

#include <cmath>
#include <new>

#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"

namespace {

// The unit normal of the segment a -> b; false for a segment without length.
bool normalOf(const KrPointF& a, const KrPointF& b, double* nx, double* ny) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  // Written as a negated comparison so that a NaN length is refused as well; the outputs then keep
  // the caller's values.
  if (!(len > 1e-9)) return false;
  *nx = -dy / len;
  *ny = dx / len;
  return true;
}

}  // namespace

bool KrStrokeOutlinePoints(const KrPainter* painter, const KrPointF* points, int32_t count,
                           std::vector<KrPointF>* out) {
  const int32_t width =
      painter != nullptr && painter->m_pPen != nullptr ? painter->m_pPen->m_nWidth : 1;
  return KrStrokeOutlinePointsOfWidth(width, points, count, out);
}

bool KrStrokeOutlinePointsOfWidth(int32_t width, const KrPointF* points, int32_t count,
                                  std::vector<KrPointF>* out) {
  if (out == nullptr) return false;
  out->clear();
  if (points == nullptr || count < 1) return false;
  if (width < 1) width = 1;
  const double h = width / 2.0;
  auto at = [](double x, double y) { return KrPointF(static_cast<float>(x), static_cast<float>(y)); };
  try {
    // The points that move the pen: repeated points are left out.
    std::vector<KrPointF> pts;
    pts.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) continue;
      if (!pts.empty() && pts.back().x == points[i].x && pts.back().y == points[i].y) continue;
      pts.push_back(points[i]);
    }
    if (pts.empty()) return false;
    // Also reached when a longer input collapses to one position. Width 3 at (10, 10) gives the
    // square from 8.5 to 11.5.
    if (pts.size() == 1) {
      const KrPointF& p = pts[0];
      *out = {at(p.x - h, p.y - h), at(p.x + h, p.y - h), at(p.x + h, p.y + h), at(p.x - h, p.y + h)};
      return true;
    }
    const size_t n = pts.size();
    std::vector<KrPointF> left(n), right(n);
    for (size_t i = 0; i < n; ++i) {
      // The normal at a point averages those of its two segments.
      double ax = 0, ay = 0, bx = 0, by = 0;
      const bool a = i > 0 && normalOf(pts[i - 1], pts[i], &ax, &ay);
      const bool b = i + 1 < n && normalOf(pts[i], pts[i + 1], &bx, &by);
      double nx = (a ? ax : 0) + (b ? bx : 0);
      double ny = (a ? ay : 0) + (b ? by : 0);
      double len = std::sqrt(nx * nx + ny * ny);
      // The two normals cancel where the stroke doubles back: for (0,0), (10,0), (0,0) they are
      // (0,1) and (0,-1). The incoming segment's normal is used instead of dividing by nearly
      // zero.
      if (!(len > 1e-9)) {
        nx = a ? ax : bx;
        ny = a ? ay : by;
        len = 1;
      }
      nx /= len;
      ny /= len;
      left[i] = at(pts[i].x + nx * h, pts[i].y + ny * h);
      right[i] = at(pts[i].x - nx * h, pts[i].y - ny * h);
    }
    // The ends stand out by a half width along the stroke.
    double sx = 0, sy = 0, ex = 0, ey = 0;
    // For a normal (nx, ny) the stroke runs along (ny, -nx). With (0,0) to (10,0) and width 4 the
    // normal is (0,1), so the added end points are (-2,0) and (12,0).
    normalOf(pts[0], pts[1], &sx, &sy);
    normalOf(pts[n - 2], pts[n - 1], &ex, &ey);
    out->reserve(2 * n + 2);
    out->push_back(at(pts[0].x - sy * h, pts[0].y + sx * h));
    out->insert(out->end(), left.begin(), left.end());
    out->push_back(at(pts[n - 1].x + ey * h, pts[n - 1].y - ex * h));
    out->insert(out->end(), right.rbegin(), right.rend());
  } catch (const std::bad_alloc&) {
    out->clear();
    return false;
  }
  return true;
}

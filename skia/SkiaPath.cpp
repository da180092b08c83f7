/*
 * Builds a path in AGG's vertex storage, then maps or measures it there. Curves are kept as
 * control points and are not flattened here, so transform and bounds work on the stored points
 * alone.
 */
#include "skia/SkiaPath.h"

namespace krskia {

// A segment without a move starts at the origin, as a fresh path would.
void SkiaPath::lineTo(double x, double y) {
  if (isEmpty()) m_storage.move_to(0, 0);
  m_storage.line_to(x, y);
}

void SkiaPath::quadTo(double x1, double y1, double x2, double y2) {
  if (isEmpty()) m_storage.move_to(0, 0);
  m_storage.curve3(x1, y1, x2, y2);
}

void SkiaPath::cubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (isEmpty()) m_storage.move_to(0, 0);
  m_storage.curve4(x1, y1, x2, y2, x3, y3);
}

void SkiaPath::addRect(const SkiaRect& r) {
  m_storage.move_to(r.left, r.top);
  m_storage.line_to(r.right, r.top);
  m_storage.line_to(r.right, r.bottom);
  m_storage.line_to(r.left, r.bottom);
  m_storage.close_polygon();
}

void SkiaPath::transform(const SkiaMatrix& m) {
  uint32_t n = m_storage.total_vertices();
  for (uint32_t i = 0; i < n; ++i) {
    double x, y;
    unsigned cmd = m_storage.vertex(i, &x, &y);
    // Close entries carry a command but no point, so they are left as they are.
    if (!agg::is_vertex(cmd)) continue;
    double tx, ty;
    m.map(x, y, &tx, &ty);
    // Moving only the control points is enough for curves, since an affine map of a Bezier curve
    // is the curve of its mapped points.
    m_storage.modify_vertex(i, tx, ty);
  }
}

SkiaRect SkiaPath::bounds() const {
  uint32_t n = m_storage.total_vertices();
  bool any = false;
  double l = 0, t = 0, r = 0, b = 0;
  for (uint32_t i = 0; i < n; ++i) {
    double x, y;
    unsigned cmd = m_storage.vertex(i, &x, &y);
    if (!agg::is_vertex(cmd)) continue;
    // The first point seeds all four edges; starting from the zeros would stretch a path spanning
    // 10 to 20 back to 0.
    if (!any) {
      l = r = x, t = b = y, any = true;
      continue;
    }
    l = x < l ? x : l, r = x > r ? x : r;
    t = y < t ? y : t, b = y > b ? y : b;
  }
  return SkiaRect::make(static_cast<float>(l), static_cast<float>(t), static_cast<float>(r),
                        static_cast<float>(b));
}

}  // namespace krskia

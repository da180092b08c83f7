// KrLinearInterpolator and KrPerspectiveInterpolator: the span interpolators
// of the gradient and image generators. For destination pixel k of a span
// begun at (x, y) they yield the transformed point of (x + k, y) in 1/256
// pixel (24.8), rounded half away from zero and saturated to 24-bit pixel
// values, so that hostile transforms cannot overflow the generators' integer
// arithmetic. The affine form steps by the transform's x derivative; the
// perspective form maps every pixel.
#pragma once

#include <agg_trans_affine.h>

#include <cmath>
#include <cstdint>

namespace kr_interp {

// 24.8 of v, rounded half away from zero, within +-2^30.
inline int32_t toSubpixel(double v) {
  const double s = v * 256.0;
  if (!(s == s)) return 0;  // NaN
  if (s >= 1073741824.0) return 1073741824;
  if (s <= -1073741824.0) return -1073741824;
  return static_cast<int32_t>(s < 0 ? s - 0.5 : s + 0.5);
}

}  // namespace kr_interp

class KrLinearInterpolator {
 public:
  explicit KrLinearInterpolator(const agg::trans_affine& m) : m_pTrans(&m) {}
  const agg::trans_affine& transformer() const { return *m_pTrans; }

  void begin(double x, double y, unsigned) {
    double x1 = x, y1 = y;
    m_pTrans->transform(&x1, &y1);
    m_x = x1;
    m_y = y1;
    m_dx = m_pTrans->sx;
    m_dy = m_pTrans->shy;
  }
  void operator++() {
    m_x += m_dx;
    m_y += m_dy;
  }
  void coordinates(int* x, int* y) const {
    *x = kr_interp::toSubpixel(m_x);
    *y = kr_interp::toSubpixel(m_y);
  }

 private:
  const agg::trans_affine* m_pTrans;  // borrowed
  double m_x = 0, m_y = 0, m_dx = 0, m_dy = 0;
};

// Over a projective matrix given as AGG's trans_perspective fields (sx, shy,
// w0, shx, sy, w1, tx, ty, w2), as graphics/geometry/KrProjective.h holds them.
class KrPerspectiveInterpolator {
 public:
  struct Matrix {
    double sx, shy, w0, shx, sy, w1, tx, ty, w2;
  };
  explicit KrPerspectiveInterpolator(const Matrix& m) : m_matrix(m) {}

  void begin(double x, double y, unsigned) {
    m_x = x;
    m_y = y;
    map();
  }
  void operator++() {
    m_x += 1.0;
    map();
  }
  void coordinates(int* x, int* y) const {
    *x = m_ix;
    *y = m_iy;
  }

 private:
  void map() {
    const Matrix& t = m_matrix;
    const double m = 1.0 / (m_x * t.w0 + m_y * t.w1 + t.w2);
    m_ix = kr_interp::toSubpixel(m * (m_x * t.sx + m_y * t.shx + t.tx));
    m_iy = kr_interp::toSubpixel(m * (m_x * t.shy + m_y * t.sy + t.ty));
  }

  Matrix m_matrix;
  double m_x = 0, m_y = 0;
  int32_t m_ix = 0, m_iy = 0;
};

// A 2-D affine matrix: x' = a·x + c·y + e, y' = b·x + d·y + f.
#pragma once

namespace krskia {

struct SkiaMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static SkiaMatrix make(double a, double b, double c, double d, double e, double f) {
    SkiaMatrix m;
    m.a = a, m.b = b, m.c = c, m.d = d, m.e = e, m.f = f;
    return m;
  }
  static SkiaMatrix translate(double tx, double ty) { return make(1, 0, 0, 1, tx, ty); }
  static SkiaMatrix scale(double sx, double sy) { return make(sx, 0, 0, sy, 0, 0); }

  // This matrix applied after `first` (points go through `first`, then this).
  SkiaMatrix after(const SkiaMatrix& first) const {
    return make(a * first.a + c * first.b, b * first.a + d * first.b, a * first.c + c * first.d,
                b * first.c + d * first.d, a * first.e + c * first.f + e,
                b * first.e + d * first.f + f);
  }
  void map(double x, double y, double* ox, double* oy) const {
    *ox = a * x + c * y + e;
    *oy = b * x + d * y + f;
  }
  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
  // The inverse into `out`; false (out untouched) when the matrix is singular.
  bool invert(SkiaMatrix* out) const;
  // The mean length of the images of the unit vectors (for curve flattening).
  double meanScale() const;
};

}  // namespace krskia

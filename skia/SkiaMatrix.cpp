/*
 * Measures and inverts the affine matrix, with guards for degenerate coefficients.
 */
#include "skia/SkiaMatrix.h"

#include <cmath>

namespace krskia {

double SkiaMatrix::meanScale() const {
  double s = (std::sqrt(a * a + b * b) + std::sqrt(c * c + d * d)) * 0.5;
  // A NaN fails this comparison too, so the result is always positive.
  return s > 1e-6 ? s : 1e-6;
}

bool SkiaMatrix::invert(SkiaMatrix* out) const {
  double det = a * d - b * c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  *out = make(ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f));
  return true;
}

}  // namespace krskia

// A projective matrix for the drawing layer: what SkiaMatrix holds, plus the
// perspective row, so that a picture can be mapped from one quadrilateral
// onto another (setPolyToPoly) and drawn through it. The arithmetic is the
// graphics layer's projective matrix (graphics/geometry/KrProjective.h).
#pragma once

#include "graphics/geometry/KrProjective.h"
#include "skia/SkiaMatrix.h"

namespace krskia {

struct SkiaPoint {
  double x = 0, y = 0;
};

class SkiaPerspective {
 public:
  SkiaPerspective() = default;
  static SkiaPerspective fromAffine(const SkiaMatrix& m);

  // The matrix taking the four source points onto the four destination
  // points (as Skia's setPolyToPoly with 4 points); false, and the identity,
  // for degenerate or non-finite points.
  bool setPolyToPoly(const SkiaPoint src[4], const SkiaPoint dst[4]);
  // This matrix applied after `first`.
  SkiaPerspective after(const SkiaPerspective& first) const;
  // False (out untouched) for a singular or non-finite matrix.
  bool invert(SkiaPerspective* out) const;
  // False where the point goes to infinity.
  bool map(double x, double y, double* ox, double* oy) const;
  bool hasPerspective() const { return !m_matrix.isAffine(); }
  bool isFinite() const { return m_matrix.isFinite(); }
  bool isIdentity() const;
  const KrProjectiveMatrix& matrix() const { return m_matrix; }

 private:
  KrProjectiveMatrix m_matrix;
};

}  // namespace krskia

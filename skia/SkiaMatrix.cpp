#include "skia/SkiaMatrix.h"

#include <cmath>

namespace krskia {

double SkiaMatrix::meanScale() const {
  double s = (std::sqrt(a * a + b * b) + std::sqrt(c * c + d * d)) * 0.5;
  return s > 1e-6 ? s : 1e-6;
}

}  // namespace krskia

/*
 * Maps points through the matrix one rounded term at a time; if either coordinate overflows, both
 * become 0.
 */
#include "graphics/geometry/KrAffine.h"

#include <cmath>

void KrAffine::setIdentity() {
  a = 1.0;
  b = 0.0;
  c = 0.0;
  d = 1.0;
  tx = 0.0;
  ty = 0.0;
}

void KrAffine::map(double x, double y, double* outX, double* outY) const {
  double mx = y * c;
  mx += x * a;
  mx += tx;
  double my = y * d;
  my += x * b;
  my += ty;
  if (!std::isfinite(mx) || !std::isfinite(my)) mx = my = 0.0;
  *outX = mx;
  *outY = my;
}

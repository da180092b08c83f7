// KrAffine: a two-dimensional affine matrix of doubles, held by value.
//
//   x' = (y * c + x * a) + tx
//   y' = (y * d + x * b) + ty
//
// Each product is rounded before it is added (the file is compiled without
// fused multiply-add), so the same points come out on every machine. A
// matrix or point that is not finite maps to the origin: no NaN or infinity
// leaves here for the rasteriser.
#pragma once

#include <type_traits>

struct KrAffine {
  double a;   // factor of x in x'
  double b;   // factor of x in y'
  double c;   // factor of y in x'
  double d;   // factor of y in y'
  double tx;  // added to x'
  double ty;  // added to y'

  void setIdentity();
  void map(double x, double y, double* outX, double* outY) const;
};
static_assert(sizeof(KrAffine) == 48, "six doubles and nothing else");
static_assert(std::is_standard_layout<KrAffine>::value && std::is_trivially_copyable<KrAffine>::value,
              "held and copied by value");

// Spatial point transform chain: the turn, skew and perspective that put the
// corners of a picture onto the face of a 3-D shape. Steps 1 to 5: turn about
// x, about y, about z, oblique skew, perspective; applied in the order
// y, x, z, skew, perspective.
#pragma once

#include <cstdint>

struct Transform3D {
  int8_t m_bActive;
  int8_t m_nKind;  // 1 affine, anything else projective
  float m[16];     // row by row on (x, y, z, 1); row 3 gives w

  static void Init(Transform3D* t);
  // The chain for an origin, three angles (radians), a field of view and a
  // skew direction (degrees), the device scale and a skew amount. The
  // caller has run Init on the five steps.
  static void Build(struct Transform3DChain* chain, float originX, float originY, float angleX,
                    float angleY, float angleZ, float fieldOfView, int32_t resolution,
                    int32_t zoom, float skewDirection, float skewAmount);
  // One step; a projective w at or below zero is taken as a small positive
  // value (the point lies at or behind the eye).
  static void applyRecord(const Transform3D& t, double* x, double* y, double* z);
  static void applyChain(const struct Transform3DChain& chain, double* x, double* y, double* z);
  // n float points (x, y pairs) at the depth, in place about the origin.
  static void Apply(const struct Transform3DChain& chain, float* points, int32_t n, float depth);
};

struct Transform3DChain {
  float originX;
  float originY;
  Transform3D steps[5];  // steps[0] is step 1

  static void init(Transform3DChain* chain);
};

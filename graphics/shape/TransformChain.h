// Planar point transform chains: a fixed row of eight 3 x 3 steps that turn a
// shape's outline into its classic shadow. Positions have fixed roles: 0 the
// box centre to the origin, 1 turn, 2 mirror, 3 the shadow origin to the
// origin, 4 scale and skew, 5 perspective, 6 unused, 7 back and the offset.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"

struct ShapeTransform {
  int8_t m_bActive;
  int8_t m_nKind;  // 1 affine, anything else projective
  float m[9];      // row by row; the third row gives w

  // Inactive, affine, identity.
  static void Init(ShapeTransform* t);
  // Active with the affine matrix (a b c / d e f / 0 0 1); the kind stays.
  static void SetAffine(ShapeTransform* t, float a, float b, float c, float d, float e, float f);
};

// One step on an integer point. False (point untouched) when a projective
// step's w is zero, negative or not finite: the point has no image.
bool ProjectPoint(const ShapeTransform& t, int32_t x, int32_t y, KrPoint* out);

struct TransformChain {
  ShapeTransform steps[8];

  static void init(TransformChain* chain);
  // Steps 0 to 7 in order, each on the previous step's integer result.
  static bool apply(const TransformChain& chain, int32_t x, int32_t y, KrPoint* out);
  // Step 5 becomes the perspective (1 0 0 / 0 1 0 / px' py' 1): the values
  // are divided by 131072 when `fixed` is set, else by resolution x zoom /
  // 100, and scaled by 2.2. A zero divisor leaves the step as it was.
  static void setPerspective(TransformChain* chain, int32_t px, int32_t py, bool fixed,
                             int32_t resolution, int32_t zoom);
  bool isIdentity() const;
};

// Every point through the chain in place; false when a point has no image
// (the points are then partly moved and must not be drawn).
bool TransformPoints(const TransformChain& chain, KrPoint* points, int32_t n);

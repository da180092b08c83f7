/*
 * Moves flat points through up to five 4 by 4 matrices: three rotations, a skew and a perspective.
 * Init marks every step inactive, Build fills in those whose parameter is not zero, and Apply runs
 * the points through the active ones in place. Build leaves other steps as they were, so a chain
 * must be initialised before it is built.
 */
#include "graphics/shape/Transform3DChain.h"

#include <cmath>

#include "common/services/KrUnits.h"

namespace {

// The smallest divisor allowed, so points at or behind the eye do not divide by zero or change
// sides.
constexpr double kMinDepth = 1e-6;

// Rows are stored one after another; any kind but 1 makes applyRecord() divide by w.
void setRows(Transform3D* t, int8_t kind, const float (&rows)[16]) {
  t->m_bActive = 1;
  t->m_nKind = kind;
  for (int i = 0; i < 16; ++i) t->m[i] = rows[i];
}

}  // namespace

void Transform3D::Init(Transform3D* t) {
  t->m_bActive = 0;
  t->m_nKind = 1;
  for (int i = 0; i < 16; ++i) t->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Transform3DChain::init(Transform3DChain* chain) {
  chain->originX = chain->originY = 0;
  for (Transform3D& t : chain->steps) Transform3D::Init(&t);
}

// The three rotation angles are in radians, the field of view and skew direction in degrees.
void Transform3D::Build(Transform3DChain* chain, float originX, float originY, float angleX,
                        float angleY, float angleZ, float fieldOfView, int32_t resolution,
                        int32_t zoom, float skewDirection, float skewAmount) {
  chain->originX = originX;
  chain->originY = originY;
  if (angleX != 0) {
    float c = std::cos(angleX), s = std::sin(angleX);
    setRows(&chain->steps[0], 1, {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1});
  }
  if (angleY != 0) {
    float c = std::cos(angleY), s = std::sin(angleY);
    setRows(&chain->steps[1], 1, {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1});
  }
  if (angleZ != 0) {
    float c = std::cos(angleZ), s = std::sin(angleZ);
    setRows(&chain->steps[2], 1, {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  }
  if (fieldOfView != 0) {
    float f = fieldOfView <= 1.0f ? 1.0f : fieldOfView;
    float d = static_cast<float>(KrLogToPixelEx(8820, resolution, false, zoom));
    if (d != 0) {
      float half = f * 0.017453292f * 0.5f;
      // Makes w = 1 + k * z. At 90 degrees and d = 1000, k is -0.001, so z = 500 gives w = 0.5 and
      // doubles x and y.
      float k = -std::tan(half) / d;
      setRows(&chain->steps[4], 2, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, k, 1});
    }
  }
  if (skewAmount != 0) {
    float th = skewDirection * 0.017453292f;
    float a = skewAmount;
    // Shifts x and y in proportion to z and then flattens z to 0: direction 0, amount 0.5 and z =
    // 100 move x by 50. A perspective step after it therefore sees w = 1 and changes nothing.
    setRows(&chain->steps[3], 2,
            {1, 0, a * std::cos(th), 0, 0, 1, a * std::sin(th), 0, 0, 0, 0, 0, 0, 0, 0, 1});
  }
}

void Transform3D::applyRecord(const Transform3D& t, double* x, double* y, double* z) {
  if (!t.m_bActive) return;
  const float* m = t.m;
  double nx = m[0] * *x + m[1] * *y + m[2] * *z + m[3];
  double ny = m[4] * *x + m[5] * *y + m[6] * *z + m[7];
  double nz = m[8] * *x + m[9] * *y + m[10] * *z + m[11];
  if (t.m_nKind != 1) {
    double w = m[12] * *x + m[13] * *y + m[14] * *z + m[15];
    // Written as a negated test so that NaN is caught too.
    if (!(w > kMinDepth)) w = kMinDepth;
    if (w != 1.0) {
      nx /= w;
      ny /= w;
      nz /= w;
    }
  }
  *x = nx, *y = ny, *z = nz;
}

void Transform3D::applyChain(const Transform3DChain& chain, double* x, double* y, double* z) {
  // Step numbers are not the running order: y turns first, then x, z, skew and perspective.
  static const int kOrder[5] = {1, 0, 2, 3, 4};
  for (int i : kOrder) applyRecord(chain.steps[i], x, y, z);
}

// points holds n pairs of x and y, all given the same depth. The origin is the fixed centre of the
// transform, and the resulting z is dropped.
void Transform3D::Apply(const Transform3DChain& chain, float* points, int32_t n, float depth) {
  for (int32_t i = 0; i < n; ++i) {
    double x = points[2 * i] - chain.originX, y = points[2 * i + 1] - chain.originY, z = depth;
    applyChain(chain, &x, &y, &z);
    points[2 * i] = static_cast<float>(chain.originX + x);
    points[2 * i + 1] = static_cast<float>(chain.originY + y);
  }
}

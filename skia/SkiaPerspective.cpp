/*
 * Wraps one KrProjectiveMatrix: building, composing, inverting and mapping are handed to the
 * KrProjective functions, and their failures come back as false.
 */
#include "skia/SkiaPerspective.h"

namespace krskia {

SkiaPerspective SkiaPerspective::fromAffine(const SkiaMatrix& m) {
  SkiaPerspective p;
  p.m_matrix = KrProjectiveMatrix::affine(m.a, m.b, m.c, m.d, m.e, m.f);
  return p;
}

bool SkiaPerspective::setPolyToPoly(const SkiaPoint src[4], const SkiaPoint dst[4]) {
  double s[8], d[8];
  for (int i = 0; i < 4; ++i) {
    s[2 * i] = src[i].x, s[2 * i + 1] = src[i].y;
    d[2 * i] = dst[i].x, d[2 * i + 1] = dst[i].y;
  }
  // Solved into a local, so m_matrix is replaced by a complete result or, on failure, by the
  // default matrix.
  KrProjectiveMatrix m;
  if (!KrProjectiveQuadToQuad(s, d, &m)) {
    m_matrix = KrProjectiveMatrix();
    return false;
  }
  m_matrix = m;
  return true;
}

SkiaPerspective SkiaPerspective::after(const SkiaPerspective& first) const {
  SkiaPerspective p;
  p.m_matrix = KrProjectiveThen(first.m_matrix, m_matrix);
  return p;
}

bool SkiaPerspective::invert(SkiaPerspective* out) const {
  // Inverting a copy keeps this matrix unchanged, lets `out` be this same object, and lets a null
  // `out` simply test invertibility.
  KrProjectiveMatrix m = m_matrix;
  if (!KrProjectiveInvert(&m)) return false;
  if (out != nullptr) out->m_matrix = m;
  return true;
}

bool SkiaPerspective::map(double x, double y, double* ox, double* oy) const {
  if (!m_matrix.map(&x, &y)) return false;
  *ox = x;
  *oy = y;
  return true;
}

bool SkiaPerspective::isIdentity() const {
  const KrProjectiveMatrix& m = m_matrix;
  // Exact comparison without tolerance; a NaN entry answers false.
  return m.sx == 1 && m.shy == 0 && m.w0 == 0 && m.shx == 0 && m.sy == 1 && m.w1 == 0 &&
         m.tx == 0 && m.ty == 0 && m.w2 == 1;
}

}  // namespace krskia

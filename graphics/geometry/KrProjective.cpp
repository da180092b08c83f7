/*
 * Hands the matrix arithmetic to AGG's perspective transform, copying the nine fields across and
 * back around each call. The rectangle case only lists its corners and goes through the
 * quadrilateral solver. Solving and inverting check for non-finite numbers before and after AGG
 * runs, and a failure leaves an all-zero matrix next to the false result; the product is not
 * checked.
 */
#include "graphics/geometry/KrProjective.h"

#include <agg_trans_perspective.h>

#include <cmath>

namespace {

agg::trans_perspective toAgg(const KrProjectiveMatrix& m) {
  return agg::trans_perspective(m.sx, m.shy, m.w0, m.shx, m.sy, m.w1, m.tx, m.ty, m.w2);
}

KrProjectiveMatrix fromAgg(const agg::trans_perspective& t) {
  KrProjectiveMatrix m;
  m.sx = t.sx, m.shy = t.shy, m.w0 = t.w0, m.shx = t.shx, m.sy = t.sy, m.w1 = t.w1;
  m.tx = t.tx, m.ty = t.ty, m.w2 = t.w2;
  return m;
}

KrProjectiveMatrix zeros() {
  // A new matrix is the identity, so only its three ones need clearing.
  KrProjectiveMatrix m;
  m.sx = m.sy = m.w2 = 0;
  return m;
}

bool finite8(const double* q) {
  for (int i = 0; i < 8; ++i) {
    if (!std::isfinite(q[i])) return false;
  }
  return true;
}

}  // namespace

bool KrProjectiveMatrix::isFinite() const {
  const double v[9] = {sx, shy, w0, shx, sy, w1, tx, ty, w2};
  for (double d : v) {
    if (!std::isfinite(d)) return false;
  }
  return true;
}

bool KrProjectiveMatrix::map(double* x, double* y) const {
  const double px = *x, py = *y;
  const double w = px * w0 + py * w1 + w2;
  // With w0 = -0.5, w1 = 0 and w2 = 1, the point (2, 0) gives w = 0 and is refused. An all-zero
  // matrix refuses every finite point here. A NaN w passes this test and is caught below.
  if (w == 0) return false;
  const double nx = (px * sx + py * shx + tx) / w, ny = (px * shy + py * sy + ty) / w;
  if (!std::isfinite(nx) || !std::isfinite(ny)) return false;
  *x = nx;
  *y = ny;
  return true;
}

bool KrProjectiveRectToQuad(double x1, double y1, double x2, double y2, const double quad[8],
                            KrProjectiveMatrix* out) {
  const double rect[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
  return KrProjectiveQuadToQuad(rect, quad, out);
}

bool KrProjectiveQuadToQuad(const double from[8], const double to[8], KrProjectiveMatrix* out) {
  if (out == nullptr) return false;
  if (from == nullptr || to == nullptr || !finite8(from) || !finite8(to)) {
    *out = zeros();
    return false;
  }
  agg::trans_perspective t;
  const bool ok = t.quad_to_quad(from, to);
  *out = ok ? fromAgg(t) : zeros();
  if (ok && !out->isFinite()) {
    *out = zeros();
    return false;
  }
  return ok;
}

KrProjectiveMatrix KrProjectiveThen(const KrProjectiveMatrix& first,
                                    const KrProjectiveMatrix& second) {
  agg::trans_perspective t = toAgg(first);
  // AGG's multiply appends its argument, so points meet `first` before `second`.
  t.multiply(toAgg(second));
  return fromAgg(t);
}

bool KrProjectiveInvert(KrProjectiveMatrix* m) {
  if (m == nullptr) return false;
  agg::trans_perspective t = toAgg(*m);
  const bool ok = m->isFinite() && t.invert();
  *m = ok ? fromAgg(t) : zeros();
  if (ok && !m->isFinite()) {
    *m = zeros();
    return false;
  }
  return ok;
}

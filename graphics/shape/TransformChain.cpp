/*
 * Sends integer points through eight matrix steps, converting back to integers after each one, so
 * the order of the steps and the fraction lost at each are part of the result. TransformPoints
 * calls apply per point, apply calls ProjectPoint per step, and an inactive step hands its point
 * on unchanged. Run init first: setPerspective fills step 5 only.
 */
#include "graphics/shape/TransformChain.h"

#include <cmath>

namespace {

int32_t truncSat(double v) { return KrPoint::truncate(v); }

}  // namespace

void ShapeTransform::Init(ShapeTransform* t) {
  t->m_bActive = 0;
  t->m_nKind = 1;
  for (int i = 0; i < 9; ++i) t->m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

// A step that was projective keeps its kind, but the third row 0 0 1 makes w exactly 1, so
// ProjectPoint skips the division.
void ShapeTransform::SetAffine(ShapeTransform* t, float a, float b, float c, float d, float e,
                               float f) {
  t->m_bActive = 1;
  t->m[0] = a, t->m[1] = b, t->m[2] = c;
  t->m[3] = d, t->m[4] = e, t->m[5] = f;
  t->m[6] = 0, t->m[7] = 0, t->m[8] = 1;
}

bool ProjectPoint(const ShapeTransform& t, int32_t x, int32_t y, KrPoint* out) {
  if (!t.m_bActive) {
    *out = KrPoint(x, y);
    return true;
  }
  float fx = static_cast<float>(x), fy = static_cast<float>(y);
  int32_t nx = truncSat(t.m[0] * fx + t.m[1] * fy + t.m[2]);
  int32_t ny = truncSat(t.m[3] * fx + t.m[4] * fy + t.m[5]);
  if (t.m_nKind != 1) {
    double w = static_cast<double>(t.m[6] * fx + t.m[7] * fy + t.m[8]);
    // The negated test also catches NaN; *out has not been written yet.
    if (!(w > 0.0) || !std::isfinite(w)) return false;
    if (w != 1.0) {
      nx = truncSat(nx / w);
      ny = truncSat(ny / w);
    }
  }
  *out = KrPoint(nx, ny);
  return true;
}

void TransformChain::init(TransformChain* chain) {
  for (ShapeTransform& t : chain->steps) ShapeTransform::Init(&t);
}

bool TransformChain::apply(const TransformChain& chain, int32_t x, int32_t y, KrPoint* out) {
  // The steps run on a local, so a failure part-way leaves *out as it was.
  KrPoint p(x, y);
  for (const ShapeTransform& t : chain.steps) {
    if (!ProjectPoint(t, p.x, p.y, &p)) return false;
  }
  *out = p;
  return true;
}

void TransformChain::setPerspective(TransformChain* chain, int32_t px, int32_t py, bool fixed,
                                    int32_t resolution, int32_t zoom) {
  // The integer division makes any product below 100 zero, and the step is then left alone.
  float d = fixed ? 131072.0f
                  : static_cast<float>(static_cast<int64_t>(resolution) * zoom / 100);
  if (d == 0.0f) return;
  ShapeTransform& t = chain->steps[5];
  t.m_bActive = 1;
  t.m_nKind = 2;
  t.m[0] = 1, t.m[1] = 0, t.m[2] = 0;
  t.m[3] = 0, t.m[4] = 1, t.m[5] = 0;
  t.m[6] = px != 0 ? static_cast<float>(static_cast<double>(px / d) * 2.2) : 0.0f;
  t.m[7] = static_cast<float>(static_cast<double>(py / d) * 2.2);
  t.m[8] = 1;
}

bool TransformChain::isIdentity() const {
  for (const ShapeTransform& t : steps) {
    if (t.m_bActive) return false;
  }
  return true;
}

bool TransformPoints(const TransformChain& chain, KrPoint* points, int32_t n) {
  bool ok = true;
  for (int32_t i = 0; i < n; ++i) {
    // A failed point keeps its old position and the loop goes on, so later points still move.
    if (!TransformChain::apply(chain, points[i].x, points[i].y, &points[i])) ok = false;
  }
  return ok;
}

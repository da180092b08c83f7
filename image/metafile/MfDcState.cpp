/*
 * Turns logical metafile coordinates into painter pixels, saturating where a value leaves 32 bits.
 * Window and viewport values reach the mapping in two steps: updateMapping derives the inner
 * matrix from them, then updateMatrix folds outer and inner into dev. The map methods read dev, or
 * the num/den ratios in a fixed mode, so a changed matrix has no effect until updateMatrix runs.
 */
#include "image/metafile/MfDcState.h"

#include <cmath>

#include "common/geometry/KrMath.h"

int32_t MfClamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Truncates toward zero. NaN and out-of-range values are caught first because casting them to
// int32_t is undefined.
int32_t MfFloatToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

MfMatrix MfXformMultiply(const MfMatrix& p, const MfMatrix& q) {
  MfMatrix r;
  r.m11 = p.m11 * q.m11 + p.m12 * q.m21;
  r.m12 = p.m11 * q.m12 + p.m12 * q.m22;
  r.m21 = p.m21 * q.m11 + p.m22 * q.m21;
  r.m22 = p.m21 * q.m12 + p.m22 * q.m22;
  r.dx = p.dx * q.m11 + p.dy * q.m21 + q.dx;
  r.dy = p.dx * q.m12 + p.dy * q.m22 + q.dy;
  return r;
}

void MfDcState::initWmf(KrPainter* target, const KrRect& rect) {
  *this = MfDcState();
  painter = target;
  // The subtraction is done in 64 bits, as right minus a negative left can exceed 32. With num
  // equal to den, a nonempty target starts the fixed modes at one pixel per unit.
  const int32_t w = MfClamp32(int64_t{rect.right} - rect.left);
  const int32_t h = MfClamp32(int64_t{rect.bottom} - rect.top);
  numX = denX = w;
  numY = denY = h;
  vpOrgX = rect.left;
  vpOrgY = rect.top;
  vpExtX = w;
  vpExtY = h;
}

void MfDcState::initEmf(KrPainter* target, const KrRect& rect) {
  *this = MfDcState();
  painter = target;
  numX = MfClamp32(int64_t{rect.right} - rect.left);
  numY = MfClamp32(int64_t{rect.bottom} - rect.top);
}

namespace {

int32_t scaled(int64_t sum) { return MfClamp32(sum / 10000); }

}  // namespace

void MfDcState::mapPoint(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const {
  if (fixedMode()) {
    *outX = mapX(x);
    *outY = mapY(y);
    return;
  }
  *outX = scaled(int64_t{dev[0]} * x + int64_t{dev[2]} * y + dev[4]);
  *outY = scaled(int64_t{dev[1]} * x + int64_t{dev[3]} * y + dev[5]);
}

// Leaves out the cross term dev[2], so it agrees with mapPoint when the matrix has no rotation or
// shear.
int32_t MfDcState::mapX(int32_t x) const {
  if (fixedMode()) {
    return MfClamp32(int64_t{KrMulDiv(MfClamp32(int64_t{x} - winOrgX), numX, denX)} + vpOrgX);
  }
  return scaled(int64_t{dev[0]} * x + dev[4]);
}

int32_t MfDcState::mapY(int32_t y) const {
  if (fixedMode()) {
    // Mode 7 keeps y growing downwards; the other fixed modes flip it. At scale 1 with winOrgY 0
    // and vpOrgY 100, y = 30 gives 70 in mode 2.
    const int64_t s = mapMode == 7 ? 1 : -1;
    return MfClamp32(s * KrMulDiv(MfClamp32(int64_t{y} - winOrgY), numY, denY) + vpOrgY);
  }
  return scaled(int64_t{dev[3]} * y + dev[5]);
}

// A length, so no origin is added, and the result keeps its sign.
int32_t MfDcState::mapWidth(int32_t w) const {
  if (fixedMode()) return KrMulDiv(w, numX, denX);
  return MfClamp32(int64_t{KrMulDiv(w, dev[0], 10000)} + KrMulDiv(w, dev[2], 10000));
}

int32_t MfDcState::mapHeight(int32_t h) const {
  if (fixedMode()) {
    const int64_t s = mapMode == 7 ? 1 : -1;
    return MfClamp32(s * KrMulDiv(h, numY, denY));
  }
  return MfClamp32(int64_t{KrMulDiv(h, dev[1], 10000)} + KrMulDiv(h, dev[3], 10000));
}

void MfDcState::mapSize(int32_t cx, int32_t cy, int32_t* outX, int32_t* outY) const {
  if (fixedMode()) {
    *outX = mapWidth(cx);
    *outY = mapHeight(cy);
    return;
  }
  *outX = scaled(int64_t{dev[0]} * cx + int64_t{dev[2]} * cy);
  *outY = scaled(int64_t{dev[1]} * cx + int64_t{dev[3]} * cy);
}

void MfDcState::updateMapping() {
  const int64_t ew = int64_t{winExtX} * winExtY;
  const int64_t ev = int64_t{vpExtX} * vpExtY;
  if (ew == 1) {
    if (ev == 1 && winOrgX == 0 && winOrgY == 0) {
      updateMatrix();
      return;
    }
  } else if (ev != 1 && winExtX != 0 && winExtY != 0) {
    inner.m11 = static_cast<float>(vpExtX) / static_cast<float>(winExtX);
    inner.m22 = static_cast<float>(vpExtY) / static_cast<float>(winExtY);
  }
  // Puts the window origin on the viewport origin. Extents 1000 to 200 give m11 = 0.2; with
  // winOrgX 100 and vpOrgX 10, dx is 10 - 20 = -10, so x = 100 lands on 10.
  inner.dx = static_cast<float>(vpOrgX) - static_cast<float>(winOrgX) * inner.m11;
  inner.dy = static_cast<float>(vpOrgY) - static_cast<float>(winOrgY) * inner.m22;
  updateMatrix();
}

void MfDcState::updateMatrix() {
  // In single precision, as the transforms are held.
  const MfMatrix& a = outer;
  const MfMatrix& b = inner;
  const float c[6] = {
      a.m11 * b.m11 + a.m12 * b.m21,          a.m11 * b.m12 + a.m12 * b.m22,
      a.m21 * b.m11 + a.m22 * b.m21,          a.m21 * b.m12 + a.m22 * b.m22,
      b.dx * a.m11 + a.dy * b.m21 + a.dx,     b.dy * a.m22 + a.dx * b.m12 + a.dy,
  };
  for (int i = 0; i < 6; ++i) dev[i] = MfFloatToInt(static_cast<double>(c[i] * 10000.0f));
}

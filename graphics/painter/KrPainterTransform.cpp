// KrPainter: the shape and brush transforms (rotation about the box centre,
// mirroring, rotated bounds, linear gradient extents).
#include <cmath>

#include "graphics/painter/KrPainter.h"

namespace {

// Builds the matrices that turn and mirror a shape about its box centre, and works out rotated
// bounds and gradient lengths in whole numbers. The matrix methods append to the matrix they are
// given: centre to the origin, flip or rotate, then back. That order matters, because the flips
// and the rotation act about the origin. rectTransform only chooses the half sizes and leaves the
// rest to rotateMirrorMatrix.
constexpr double kPi = 3.141592653589793;

double rad(double deg) { return deg * kPi / 180.0; }

// For a matrix without shear this negates the resulting x: one that gives x - 30 then gives 30 -
// x, which is why tx changes sign too.
void flipX(agg::trans_affine& m) {
  m.sx = -m.sx;
  m.shy = -m.shy;
  m.tx = -m.tx;
}

void flipY(agg::trans_affine& m) {
  m.shx = -m.shx;
  m.sy = -m.sy;
  m.ty = -m.ty;
}

// Positive angles turn +x towards +y, which is clockwise when y runs down the page.
void rotate(agg::trans_affine& m, double degrees) {
  double r = rad(degrees);
  m.multiply(agg::trans_affine(std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0));
}

int32_t trunc32(double v) { return KrPoint::truncate(v); }

}  // namespace

void KrPainter::rotateMirrorMatrix(agg::trans_affine& m, double x1, double y1, double hw,
                                   double hh) const {
  double cx = x1 + hw, cy = y1 + hh;
  m.multiply(agg::trans_affine_translation(-cx, -cy));
  int32_t a = m_nRotation;
  switch (m_nMirror) {
    case 1:
      // Flipping first and then turning by 360 - a equals turning by a and then flipping, so the
      // rotated shape is mirrored as a whole; 30 becomes 330. Flipping both axes is a half turn,
      // which commutes with rotation, so case 3 keeps the angle.
      if (a != 0) a = 360 - a;
      flipX(m);
      break;
    case 2:
      if (a != 0) a = 360 - a;
      flipY(m);
      break;
    case 3:
      flipX(m);
      flipY(m);
      break;
    default:
      break;
  }
  if (a != 0) rotate(m, a);
  m.multiply(agg::trans_affine_translation(cx, cy));
}

void KrPainter::rectTransform(agg::trans_affine& m, double x1, double y1, double x2, double y2,
                              bool snap) const {
  double w = x2 - x1, h = y2 - y1, hw, hh;
  // The remainder is also 0 for no rotation, so unrotated shapes take the truncated size as well.
  if (snap && m_nRotation % 90 == 0) {
    hw = KrPoint::truncate(w) / 2;
    hh = KrPoint::truncate(h) / 2;
  } else {
    hw = w * 0.5;
    hh = h * 0.5;
  }
  rotateMirrorMatrix(m, x1, y1, hw, hh);
}

void KrPainter::mirrorMatrix(agg::trans_affine& m, double x1, double y1, double hw,
                             double hh) const {
  double cx = x1 + hw, cy = y1 + hh;
  m.multiply(agg::trans_affine_translation(-cx, -cy));
  if (m_nMirror == 1 || m_nMirror == 3) flipX(m);
  if (m_nMirror == 2 || m_nMirror == 3) flipY(m);
  m.multiply(agg::trans_affine_translation(cx, cy));
}

// The variant toggles the painter's own mirroring instead of replacing it: with m_nMirror 1,
// variant 2 cancels the horizontal flip and the result is 0. The result reports only the
// horizontal flip, and rotation is not applied.
uint8_t KrPainter::mirrorMatrixVariant(agg::trans_affine& m, double x1, double y1, double hw,
                                       double hh, int32_t variant) const {
  bool fx = m_nMirror == 1 || m_nMirror == 3;
  bool fy = m_nMirror == 2 || m_nMirror == 3;
  if (variant == 2) fx = !fx;
  if (variant == 3) fy = !fy;
  if (variant == 4) {
    fx = !fx;
    fy = !fy;
  }
  double cx = x1 + hw, cy = y1 + hh;
  m.multiply(agg::trans_affine_translation(-cx, -cy));
  if (fx) flipX(m);
  if (fy) flipY(m);
  m.multiply(agg::trans_affine_translation(cx, cy));
  return fx ? 1 : 0;
}

void KrPainter::rotateMatrix(agg::trans_affine& m, double x1, double y1, double hw, double hh,
                             double angle) {
  double cx = x1 + hw, cy = y1 + hh;
  m.multiply(agg::trans_affine_translation(-cx, -cy));
  rotate(m, angle);
  m.multiply(agg::trans_affine_translation(cx, cy));
}

void KrPainter::rotatedBounds(double* x1, double* y1, double* x2, double* y2, double angle) {
  // The centre is taken before the arguments are overwritten, since they serve as both input and
  // output.
  double cx = *x1 + (*x2 - *x1) * 0.5, cy = *y1 + (*y2 - *y1) * 0.5;
  double r = rad(angle), c = std::cos(r), s = std::sin(r);
  double corners[4][2] = {
      {*x1 - cx, *y1 - cy}, {*x2 - cx, *y1 - cy}, {*x2 - cx, *y2 - cy}, {*x1 - cx, *y2 - cy}};
  int32_t l = 0, t = 0, rr = 0, b = 0;
  for (int i = 0; i < 4; ++i) {
    int32_t x = trunc32(corners[i][0] * c - corners[i][1] * s + cx);
    int32_t y = trunc32(corners[i][0] * s + corners[i][1] * c + cy);
    // The first corner seeds the bounds; starting from zero would stretch them to the origin.
    if (i == 0) {
      l = rr = x;
      t = b = y;
      continue;
    }
    if (x < l) l = x;
    if (x > rr) rr = x;
    if (y < t) t = y;
    if (y > b) b = y;
  }
  *x1 = l;
  *y1 = t;
  *x2 = rr;
  *y2 = b;
}

void KrPainter::gradientExtent(double x1, double y1, double x2, double y2, int32_t angle,
                               int32_t* halfLength, int32_t* direction) {
  // Only 0, 90, 180 and 270 are answered here. Other multiples of 90, such as 360, leave both
  // outputs untouched, so the angle must be below 360 and not negative.
  if (angle % 90 == 0) {
    if (angle == 0 || angle == 180) {
      *halfLength = trunc32((x2 - x1) * 0.5);
      *direction = angle == 0 ? 5 : 6;
    } else if (angle == 90 || angle == 270) {
      *halfLength = 1;
      *direction = 5;
    }
    return;
  }
  double w = x2 - x1, h = y2 - y1;
  // The box is widened to a square about its centre: 100 by 60 gains 20 above and 20 below.
  if (w > h) {
    y1 -= (w - h) / 2;
    y2 += (w - h) / 2;
  } else if (w < h) {
    x1 -= (h - w) / 2;
    x2 += (h - w) / 2;
  }
  w = x2 - x1;
  h = y2 - y1;
  double cx = x1 + w / 2, cy = y1 + h / 2;
  double r = rad(angle);
  // The middle of the square's top edge is turned about the centre, and its offset gives the slope
  // used for the length.
  double px = 0, py = -h / 2;
  double rx = trunc32(px * std::cos(r) - py * std::sin(r) + cx);
  double ry = trunc32(px * std::sin(r) + py * std::cos(r) + cy);
  double dx = std::fabs(rx - cx), dy = std::fabs(ry - cy);
  // For a 100 by 100 box at the origin and 45 degrees, the point lands on 85, 14, so dx is 35, dy
  // is 36 and the length is 50 + 35 * 50 / 36, cut to 98. A zero dy would divide by zero, so it
  // takes 1.
  int32_t L = dy != 0 ? trunc32(w / 2 + dx * ((h / 2) / dy)) : 1;
  if (L < 1) L = 1;
  *halfLength = L;
  *direction = (angle >= 91 && angle < 270) ? 6 : 5;
}

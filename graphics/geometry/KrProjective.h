// KrProjective: a projective (perspective) matrix of the plane and the few
// operations the image drawing needs: the matrix taking a rectangle or a
// quadrilateral onto another quadrilateral, products, inversion and the map
// of a point. The fields are those of AGG's perspective transform
//
//   w  = x * w0 + y * w1 + w2
//   x' = (x * sx  + y * shx + tx) / w
//   y' = (x * shy + y * sy  + ty) / w
//
// and AGG's header is compiled here only (it defines functions out of line).
// Quadrilaterals are eight doubles x0, y0 .. x3, y3: top-left, top-right,
// bottom-right, bottom-left. Nothing that is not finite is accepted.
#pragma once

struct KrProjectiveMatrix {
  double sx = 1, shy = 0, w0 = 0, shx = 0, sy = 1, w1 = 0, tx = 0, ty = 0, w2 = 1;

  static KrProjectiveMatrix affine(double sx, double shy, double shx, double sy, double tx,
                                   double ty) {
    KrProjectiveMatrix m;
    m.sx = sx, m.shy = shy, m.shx = shx, m.sy = sy, m.tx = tx, m.ty = ty;
    return m;
  }
  bool isFinite() const;
  bool isAffine() const { return w0 == 0 && w1 == 0 && w2 == 1; }
  // The point through the matrix; false (the point unchanged) where the
  // matrix sends it to infinity or the result is not finite.
  bool map(double* x, double* y) const;
};

// The rectangle (x1, y1)-(x2, y2) onto the quadrilateral; false (the matrix
// all zeros) for a degenerate or non-finite one.
bool KrProjectiveRectToQuad(double x1, double y1, double x2, double y2, const double quad[8],
                            KrProjectiveMatrix* out);
bool KrProjectiveQuadToQuad(const double from[8], const double to[8], KrProjectiveMatrix* out);
// Points through `first`, then `second`.
KrProjectiveMatrix KrProjectiveThen(const KrProjectiveMatrix& first,
                                    const KrProjectiveMatrix& second);
// In place; a singular matrix becomes all zeros (every point then maps to
// the origin's image of nothing: the image drawing samples one corner).
bool KrProjectiveInvert(KrProjectiveMatrix* m);

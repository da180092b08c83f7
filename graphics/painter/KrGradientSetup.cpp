/*
 * Builds the affine map from device pixels to gradient space, with the box values and flags that
 * go with it. fitBox runs first: it stores the box and settles whether a turn is still to be
 * undone, and build reads both. build then chains mirror, rotation, translation and scaling steps
 * chosen by the gradient's kind and subkind. AGG's multiply appends, so the steps act on a pixel
 * in the order they are written.
 */
#include "graphics/painter/KrGradientSetup.h"

#include <algorithm>
#include <cmath>

#include "graphics/sources/KrGradient.h"
#include "graphics/painter/KrPainter.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Flips about the centre by moving it to the origin and back. With cx = 50 and fx set, x = 20
// becomes -30, then 30, then 80.
void mirrorAbout(agg::trans_affine& m, double cx, double cy, bool fx, bool fy) {
  if (!fx && !fy) return;
  m.multiply(agg::trans_affine_translation(-cx, -cy));
  m.multiply(agg::trans_affine_scaling(fx ? -1.0 : 1.0, fy ? -1.0 : 1.0));
  m.multiply(agg::trans_affine_translation(cx, cy));
}

void rotateBy(agg::trans_affine& m, double degrees) {
  const double r = degrees * kPi / 180.0;
  m.multiply(agg::trans_affine(std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0));
}

void rotateAbout(agg::trans_affine& m, double cx, double cy, double degrees) {
  m.multiply(agg::trans_affine_translation(-cx, -cy));
  rotateBy(m, degrees);
  m.multiply(agg::trans_affine_translation(cx, cy));
}

// Stretches the shorter axis until both half sizes match: hw = 50 and hh = 100 doubles x. The box
// centre must already be at the origin, and the zero test guards the divisions.
void squareUp(agg::trans_affine& m, double hw, double hh) {
  if (hw == hh || hw == 0 || hh == 0) return;
  if (hw < hh) {
    m.multiply(agg::trans_affine_scaling(hh / hw, 1));
  } else {
    m.multiply(agg::trans_affine_scaling(1, hw / hh));
  }
}

}  // namespace

bool KrGradientSetup::fitBox(const Input& in, double bx1, double by1, double bx2, double by2) {
  x1 = bx1;
  y1 = by1;
  x2 = bx2;
  y2 = by2;
  m_bRotation = in.rotation != 0;
  // A brush that does not turn with its shape is fitted to the bounds of the turned box.
  // m_bRotation is then cleared, or build would undo a turn that the new box already accounts for.
  if (!in.pen && m_bRotation && !in.rotatesWithShape) {
    KrPainter::rotatedBounds(&x1, &y1, &x2, &y2, in.rotation);
    if (degenerate(x1, y1, x2, y2)) return false;
    m_bRotation = false;
  }
  return true;
}

bool KrGradientSetup::build(const Input& in) {
  const KrGradient& g = *in.gradient;
  const int R = in.rotation;
  const bool rotation = m_bRotation;
  const double w = x2 - x1, h = y2 - y1, hw = w / 2, hh = h / 2;
  const double cx = x1 + hw, cy = y1 + hh;
  const bool mfx = in.mirror == 1 || in.mirror == 3, mfy = in.mirror == 2 || in.mirror == 3;
  agg::trans_affine& M = transform;
  M.reset();
  auto mirror = [&] { mirrorAbout(M, cx, cy, mfx, mfy); };
  auto unrotate = [&] {
    // 360 - R is the inverse turn: R = 30 gives 330, the same as -30.
    if (rotation) rotateAbout(M, cx, cy, 360 - R);
  };
  a = x1;
  b = y1;
  c = x2;
  d = y2;
  flags = 0;
  bool xFlip = mfx;
  uint8_t sub = g.m_nSubkind;
  // The focus of kinds 5 (subkind 6) and 8 (subkind 6), in pixels.
  const double fx = x1 + w * g.m_nFocusX / 100.0, fy = y1 + h * g.m_nFocusY / 100.0;
  switch (g.m_nKind) {
    case 1:
    case 2:
    case 3:
    case 4:
      mirror();
      unrotate();
      break;
    case 5:
      if (sub == 5) {
        mirror();
        M.multiply(agg::trans_affine_translation(-cx, -cy));
        if (rotation) {
          rotateBy(M, 360 - R);
          squareUp(M, hw, hh);
        }
      } else if (sub == 6 && !in.pen) {
        const int16_t G = g.m_bAngleSet ? static_cast<int16_t>(g.m_nAngle) : 0;
        mirror();
        // The distance from the focus to the farther edge on each axis. With x1 = 100, x2 = 300
        // and a focus of 25 percent, fx is 150 and ex is 150.
        double ex = std::max(fx - x1, x2 - fx), ey = std::max(fy - y1, y2 - fy);
        if (G == 0) {
          unrotate();
          M.multiply(agg::trans_affine_translation(-fx, -fy));
        } else if (R != 0 && !in.rotatesWithShape) {
          M.multiply(agg::trans_affine_translation(-fx, -fy));
          rotateBy(M, 360 - G);
        } else {
          // The gradient has its own angle here, so the distances are taken in its turned frame:
          // the focus is turned by -G about the box centre and measured against the bounds for G.
          double gx1 = x1, gy1 = y1, gx2 = x2, gy2 = y2;
          KrPainter::rotatedBounds(&gx1, &gy1, &gx2, &gy2, G);
          if (degenerate(gx1, gy1, gx2, gy2)) return false;
          const double t = (360 - G) * kPi / 180.0;
          const double dx = fx - cx, dy = fy - cy;
          const double fx2 = cx + std::cos(t) * dx - std::sin(t) * dy;
          const double fy2 = cy + std::sin(t) * dx + std::cos(t) * dy;
          ex = std::max(fx2 - gx1, gx2 - fx2);
          ey = std::max(fy2 - gy1, gy2 - fy2);
          unrotate();
          M.multiply(agg::trans_affine_translation(-fx, -fy));
          rotateBy(M, 360 - G);
        }
        a = ex;
        b = ey;
      } else {
        // Subkinds 2, 3 and 4 toggle the painter's mirror, so subkind 2 under an x mirror ends up
        // unflipped. The x mirrored flag follows this net result.
        bool vx = mfx, vy = mfy;
        if (sub == 2) vx = !vx;
        if (sub == 3) vy = !vy;
        if (sub == 4) {
          vx = !vx;
          vy = !vy;
        }
        mirrorAbout(M, cx, cy, vx, vy);
        xFlip = vx;
        unrotate();
      }
      break;
    case 6:
    case 7:
      if (in.pen) return false;
      if (g.m_nKind == 7) mirror();
      M.multiply(agg::trans_affine_translation(-cx, -cy));
      if (hw == hh) {
        if (rotation && !in.roundShape) rotateBy(M, 360 - R);
      } else {
        // The turn is undone before squareUp, so that the stretch runs along the box's own axes.
        if (rotation) rotateBy(M, 360 - R);
        squareUp(M, hw, hh);
      }
      break;
    case 8: {
      // The box grown to a square about its centre: 200 by 100 gains 50 above and 50 below. Its
      // right and bottom edges become c and d.
      double sx1 = x1, sy1 = y1, sx2 = x2, sy2 = y2;
      if (w > h) {
        sy1 = y1 - (w - h) / 2;
        sy2 = y2 + (w - h) / 2;
      } else if (w < h) {
        sx1 = x1 - (h - w) / 2;
        sx2 = x2 + (h - w) / 2;
      }
      (void)sx1;
      (void)sy1;
      mirror();
      a = w;
      b = h;
      // Subkinds 1 to 4 put the origin at the top-left, top-right, bottom-left and bottom-right
      // corner, 5 at the centre and 6 at the focus.
      switch (sub) {
        case 1:
          unrotate();
          M.multiply(agg::trans_affine_translation(-x1, -y1));
          break;
        case 2:
          unrotate();
          M.multiply(agg::trans_affine_translation(-x2, -y1));
          break;
        case 3:
          unrotate();
          M.multiply(agg::trans_affine_translation(-x1, -y2));
          break;
        case 4:
          unrotate();
          M.multiply(agg::trans_affine_translation(-x2, -y2));
          break;
        case 5:
          M.multiply(agg::trans_affine_translation(-cx, -cy));
          if (rotation) rotateBy(M, 360 - R);
          break;
        case 6:
          if (!in.pen) {
            unrotate();
            M.multiply(agg::trans_affine_translation(-fx, -fy));
            a = std::max(fx - x1, x2 - fx);
            b = std::max(fy - y1, y2 - fy);
          }
          break;
        default:
          break;
      }
      c = sx2;
      d = sy2;
      break;
    }
    case 9: {
      const int16_t G9 = in.angle9;
      double gx1 = x1, gy1 = y1, gx2 = x2, gy2 = y2;
      KrPainter::rotatedBounds(&gx1, &gy1, &gx2, &gy2, G9);
      if (degenerate(gx1, gy1, gx2, gy2)) return false;
      const double gcx = gx1 + (gx2 - gx1) / 2, gcy = gy1 + (gy2 - gy1) / 2;
      mirrorAbout(M, gcx, gcy, mfx, mfy);
      rotateAbout(M, gcx, gcy, -G9);
      // These values stand when a turn is still to be undone, and for a brush of subkind 6;
      // otherwise gradientExtent supplies them.
      int32_t L = 1, code = 5;
      if (rotation) {
        rotateAbout(M, cx, cy, -R);
      } else if (sub != 6 || in.pen) {
        KrPainter::gradientExtent(x1, y1, x2, y2, G9, &L, &code);
      }
      a = gx1;
      b = L;
      c = gx2;
      d = y2;
      if (code == 6) flags |= 8;
      if (in.pen) generatorKind = static_cast<int16_t>(code);
      break;
    }
    default:
      if (in.pen) return false;
      mirror();
      unrotate();
      break;
  }
  if (rotation) flags |= 1;
  if (xFlip) flags |= 2;
  return true;
}

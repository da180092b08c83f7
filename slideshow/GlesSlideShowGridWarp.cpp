// The grid warps: the new slide lies flat and the old one is drawn over it as
// a grid of small quads whose positions bend and whose depths carry
// sine-shaped bulges. The fan lift (id 134) bends the old slide into an
// opening fan that ripples, tilts back and rises off the top; the curtains
// (id 131) gather its two halves toward the sides in folds, sway, and at the
// end lean outward and slide off.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

constexpr double kPi = 3.141592653589793;

// A half sine bump on (start, start + len), 0 outside; false outside.
bool bump(float s, float start, float len, float amp, float* z) {
  // Written as negated comparisons so that a zero or negative length ends here, before the
  // division below. On false z is left untouched, and the caller can go on to its next bump.
  if (!(len > 0) || !(s > start) || !(s < start + len)) return false;
  *z = static_cast<float>(amp * std::sin(kPi * (s - start) / len));
  return true;
}

// A quad is handed to drawInterleavedQuad as a pointer to the first x, so the order of these five
// floats is the vertex layout and no field may be added or moved.
struct Vertex {
  float x, y, z, u, v;
};

}  // namespace

// Reads the step table as a curve of 1001 entries scaled to 5000, so buildStepTable(1, 1001, 5000)
// must have succeeded first. Half of len reads entry 500. A num outside the range is clamped to
// the ends, and a len of zero or less counts as finished.
float GlesSlideShowRenderer::easeIn(float num, float len) const {
  const int32_t i = len > 0 ? static_cast<int32_t>(num * 1000.0f / len) : 1000;
  return static_cast<float>(m_pStepTable[std::min(std::max(i, 0), m_nStepTableLen - 1)]) / 5000.0f;
}

// The same curve read backwards and turned over, so it shares easeIn's need for the table. At a
// quarter of len it reads entry 750 and returns 1 minus that share.
float GlesSlideShowRenderer::easeOut(float num, float len) const {
  const int32_t i = 1000 - (len > 0 ? static_cast<int32_t>(num * 1000.0f / len) : 1000);
  return 1.0f -
         static_cast<float>(m_pStepTable[std::min(std::max(i, 0), m_nStepTableLen - 1)]) / 5000.0f;
}

// Treats the slide as a sector of a ring whose centre lies below it. As q grows the bottom edge
// shrinks and the top edge widens, which opens the fan. Each grid corner is bent onto the sector
// and given a depth by bulge().
void GlesSlideShowRenderer::drawFanLift() {
  if (!buildStepTable(1, 1001, 5000)) return;
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  int32_t under = m_texFront, moving = m_texBack;
  if (m_bReverse != 0) std::swap(under, moving);
  const float a = q / 3, L1 = W * (0.99f - a), L2 = W * (1.01f + a);
  // By similar triangles, how far the fan's centre lies below the bottom edge. At q = 0 the widths
  // are 0.99 W and 1.01 W and c is 49.5 H, so the slide is nearly flat; at q = 1 c is about 0.96
  // H. L2 exceeds L1 from the start, so the divisor is not zero.
  const float c = H * L1 / (L2 - L1);
  const double alpha = std::atan(static_cast<double>(L2 / 2) / (H + c));
  drawFullThenBind(tex(under), tex(moving));
  glEnable(GL_DEPTH_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  const float E = easeIn(q, 1);
  setPosOffset(0, (H + 100) * E, 0);
  // Serves twice: as the tilt in degrees and as the height of the bulges along the side edges,
  // which therefore point the opposite way from the others.
  const float t = q < 0.3f ? -10 * q / 0.3f : -10.0f;
  setRotationPivot(W / 2, H * E + H / 2, 0, false);
  setModelViewProjection(t, 0, 0, 0);

  const float mm = q < 0.3f ? 60 * q / 0.3f : 60.0f;
  const float Hd = H * (0.25f * q + 0.25f), Hb = H * (0.5f * q + 0.2f);
  const float Wb = W * (q / 3 + 0.16666667f);
  // Works on the flat position, before the bend. The bumps are tried in turn and the first that
  // covers the point decides, so their order is their priority where they overlap.
  auto bulge = [&](float x, float y) {
    const float d = H - y;
    float z = 0, len;
    // The bump narrows linearly from W/2 at the top edge to nothing at mid-height. Below that len
    // is negative and bump() refuses it, so no separate range check is needed; the other bumps end
    // in the same way.
    len = W * (H / 2 - d) / H;
    if (bump(x, (W - len) / 2 - 50, len, 150 * q * (H / 2 - d) / (H / 2), &z)) return z;
    len = (W / 5) * (H / 3 - y) / (H / 3);
    if (bump(x, (W - len) / 2, len, mm * (H / 3 - y) / (H / 3), &z)) return z;
    len = (W / 6) * (Hd - y) / Hd;
    if (bump(x, 0.6f * W + (W / 6 - len) / 2, len, 70 * q * (Hd - y) / Hd, &z)) return z;
    len = Wb * (Hb - y) / Hb;
    // At the bottom edge the three lower bumps stand side by side: this one ends at 0.4 W, the
    // middle one covers 0.4 W to 0.6 W, and the third starts at 0.6 W.
    if (bump(x, 0.4f * W - Wb + (Wb - len) / 2, len, 100 * q * (Hb - y) / Hb, &z)) return z;
    len = (H / 3) * (W / 6 - x) / (W / 6);
    if (bump(y, (H / 3 - len) / 2, len, t * (W / 6 - x) / (W / 6), &z)) return z;
    len = (H / 3) * (x - 5 * W / 6) / (W / 6);
    if (bump(y, (H / 3 - len) / 2, len, t * (x - 5 * W / 6) / (W / 6), &z)) return z;
    return 0.0f;
  };
  auto vertex = [&](int32_t i, int32_t j) {
    const float x = static_cast<float>(i) * W / 48, y = H - static_cast<float>(j) * H / 36;
    // The angle runs from alpha at the left column to -alpha at the right. Column 24 has phi = 0
    // and stays upright at W/2 with its y unchanged.
    const double r = c + y, phi = alpha - i * (2 * alpha / 48);
    return Vertex{static_cast<float>(W / 2 - r * std::sin(phi)),
                  static_cast<float>(r * std::cos(phi) - c), bulge(x, y), x / W, y / H};
  };
  for (int32_t j = 0; j < 36; ++j) {
    for (int32_t i = 0; i < 48; ++i) {
      const Vertex v[4] = {vertex(i, j), vertex(i, j + 1), vertex(i + 1, j + 1),
                           vertex(i + 1, j)};
      drawInterleavedQuad(&v[0].x);
    }
  }
  glDisable(GL_DEPTH_TEST);
}

// Computes one curtain over half the slide and mirrors it for the other. A and B are its widths at
// the top and bottom rows, S its sideways sway, and F and G the depths of its five folds at top
// and bottom; all are piecewise in q and the rows blend between them.
void GlesSlideShowRenderer::drawCurtains() {
  if (!buildStepTable(1, 1001, 5000)) return;
  const float W = m_fWidth, H = m_fHeight, q = directedProgress(), h = W / 2;
  int32_t under = m_texFront, moving = m_texBack;
  if (m_bReverse != 0) std::swap(under, moving);
  const float d182 = 0.318f - 0.136f, d091 = 0.727f - 0.636f, d136 = 0.636f - 0.5f;
  const float d228 = 1 - 0.772f, d364 = 1 - 0.636f, d232 = 0.55f - 0.318f;
  const float d159 = 0.886f - 0.727f, d114 = 1 - 0.886f;

  const float A = q <= 0.318f ? h - 0.4f * h * easeIn(q, 0.318f) : 0.6f * h;
  // The bottom follows the top late: it starts at 0.136, narrows to 0.4 h at q = 0.5, then widens
  // again to 0.8 h by 0.727.
  float B;
  if (q <= 0.136f) {
    B = h;
  } else if (q <= 0.318f) {
    B = h - 0.4f * h * easeIn(q - 0.136f, d182);
  } else if (q <= 0.5f) {
    B = 0.6f * h - 0.2f * h * easeOut(q - 0.318f, d182);
  } else if (q <= 0.636f) {
    B = 0.4f * h + 0.2f * h * easeIn(q - 0.5f, d136);
  } else if (q <= 0.727f) {
    B = 0.6f * h + 0.2f * h * easeOut(q - 0.636f, d091);
  } else {
    B = 0.8f * h;
  }
  // The pieces join at their ends: 10 at q = 0.136, -10 at 0.227, 0 at 0.318, 15 from 0.55 to
  // 0.636, 0 at 0.727, 10 at 0.886 and 0 at the end. Changing one bound means changing its
  // neighbour too, or the curtain jumps.
  float S;
  if (q <= 0.136f) {
    S = 10 * q / 0.136f;
  } else if (q <= 0.227f) {
    S = 10 * (1 - 2 * (q - 0.136f) / d091);
  } else if (q <= 0.318f) {
    S = -10 * (1 - (q - 0.227f) / d091);
  } else if (q <= 0.55f) {
    S = 15 * (q - 0.318f) / d232;
  } else if (q <= 0.636f) {
    S = 15;
  } else if (q <= 0.727f) {
    S = 15 * (1 - (q - 0.636f) / d091);
  } else if (q <= 0.886f) {
    S = 10 * (q - 0.727f) / d159;
  } else {
    S = 10 * (1 - (q - 0.886f) / d114);
  }
  // With half a wave the top and bottom rows stay put and the middle sways; with three quarters
  // the bottom row swings as well. The switch falls at q = 0.727, where S is 0, so it does not
  // show.
  const double Phi = q <= 0.727f ? kPi : 1.5 * kPi;
  float F[5] = {25, 20, 15, 20, 15}, G[5];
  if (q <= 0.318f) {
    const float e = easeIn(q, 0.318f);
    for (int k = 0; k < 5; ++k) {
      F[k] *= e;
      G[k] = 1.1f * F[k];
    }
  } else {
    float s = 1.1f;
    if (q <= 0.5f) {
      s = 1.1f + 0.2f * (q - 0.318f) / d182;
    } else if (q <= 0.636f) {
      s = 1.1f + 0.2f * (1 - (q - 0.5f) / d136);
    }
    // The last two folds get their own factor, which dips to 0.6 at q = 0.886 and returns to 1.1
    // at the end.
    float s2 = s;
    if (q > 0.727f && q <= 0.886f) {
      s2 = 1.1f - 0.5f * (q - 0.727f) / d159;
    } else if (q > 0.886f) {
      s2 = 1.1f - 0.5f * (1 - (q - 0.886f) / d114);
    }
    G[0] = 25 * s, G[1] = 20 * s, G[2] = 15 * s, G[3] = 20 * s2, G[4] = 15 * s2;
  }
  const float theta = q > 0.636f ? (q - 0.636f) * 13 / d364 : 0.0f;
  const float X = q > 0.772f ? 0.8f * h * easeIn(q - 0.772f, d228) : 0.0f;

  drawFullThenBind(tex(under), tex(moving));
  glEnable(GL_DEPTH_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  static const float kBounds[5] = {0.25f, 0.467f, 0.65f, 0.817f, 1.0f};
  auto vertex = [&](int32_t col, int32_t r) {
    const float w = (A * (36 - r) + B * r) / 36 +
                    static_cast<float>(S * std::sin(Phi * r / 36.0));
    const float x = w * static_cast<float>(col) / 24, y = H - static_cast<float>(r) * H / 36;
    float z = 0, lower = 0;
    for (int k = 0; k < 5; ++k) {
      const float upper = kBounds[k] * w;
      const bool inside = k == 0 ? x < upper : (x > lower && x < upper);
      if (inside) {
        const float ak = (F[k] * (36 - r) + G[k] * r) / 36;
        const double tau = upper > lower ? (x - lower) / (upper - lower) : 0.0;
        // Lifted by ak so that a fold does not go behind depth 0. With ak = 20 the depth across a
        // fold runs 20, 0, 20, 40, 20.
        z = static_cast<float>(ak + ak * std::sin(2 * kPi * tau + kPi));
        break;
      }
      lower = upper;
    }
    // The texture column depends on col alone, not on x, so the half picture is squeezed with the
    // cloth instead of being cut off as the curtain narrows.
    return Vertex{x, y, z, static_cast<float>(col) * (h / 24) / W, y / H};
  };
  auto mirror = [W](Vertex v) {
    v.x = W - v.x;
    v.u = 1 - v.u;
    return v;
  };
  for (int32_t r = 0; r < 36; ++r) {
    for (int32_t col = 0; col < 24; ++col) {
      const Vertex left[4] = {vertex(col, r), vertex(col, r + 1), vertex(col + 1, r + 1),
                              vertex(col + 1, r)};
      const Vertex right[4] = {mirror(left[0]), mirror(left[1]), mirror(left[2]),
                               mirror(left[3])};
      // The pivot moves out with the curtain, so each half leans about its own bottom outer
      // corner, the two by opposite angles.
      setPosOffset(-X, 0, 0);
      setRotationPivot(-X, 0, 0, false);
      setModelViewProjection(0, 0, theta, 0);
      drawInterleavedQuad(&left[0].x);
      setPosOffset(X, 0, 0);
      setRotationPivot(W + X, 0, 0, false);
      setModelViewProjection(0, 0, -theta, 0);
      drawInterleavedQuad(&right[0].x);
      setPosOffset(0, 0, 0);
      setModelViewProjection(0, 0, 0, 0);
    }
  }
  glDisable(GL_DEPTH_TEST);
}

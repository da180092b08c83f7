// Transitions that move whole slides: pushes with eased motion, zooms
// through the camera, the spinning zoom, the swap in depth and the ripple.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

}  // namespace

// Moves both slides by one eased distance, the second exactly one slide behind the first. Time is
// counted in steps of m_nIndex rather than in q, because the table is read by step.
void GlesSlideShowRenderer::drawPushTransition() {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight;
  const int32_t D = std::max(m_nStepCount, 0);
  const int32_t half = (D + 1) / 2;
  // Reversing runs the clock backwards: with D = 1000, index 200 gives t = 800. The clamp keeps
  // the table lookups in range when the index overruns.
  const int32_t t = std::min(std::max(m_bReverse != 0 ? D - m_nIndex : m_nIndex, 0), D);
  const int32_t dist = static_cast<int32_t>(id == 38 || id == 41 ? H : W);
  // One entry per ten steps, rounded up. D = 1000 gives half = 500 and 50 entries, and t / 10
  // reaches 49 at the last step of the first half.
  const int32_t n = (half + 9) / 10;
  if (!buildStepTable(1, n, dist / 2)) return;
  // Ease in to half the distance at the half, then out to the whole.
  float off;
  if (t < half) {
    off = static_cast<float>(m_pStepTable[std::min(t / 10, m_nStepTableLen - 1)]);
  } else {
    // (D - t - 1) / 10 rounds toward zero: the last millisecond reads entry 0.
    const int32_t i = std::min(std::max((D - t - 1) / 10, 0), m_nStepTableLen - 1);
    // Reads the table backwards from the full distance. With D = 1000, t = 499 gives entry 49 and
    // t = 500 gives dist minus entry 49, so the halves meet around the middle.
    off = static_cast<float>(dist - m_pStepTable[i]);
  }
  float first[2] = {0, 0}, second[2] = {0, 0};
  switch (id) {
    case 38:
      first[1] = -off;
      second[1] = H - off;
      break;
    case 39:
      first[0] = -off;
      second[0] = W - off;
      break;
    case 40:
      first[0] = off;
      second[0] = off - W;
      break;
    default:
      first[1] = off;
      second[1] = off - H;
      break;
  }
  setPosOffset(first[0], first[1], 0);
  if (m_bReverse != 0) {
    drawFullThenBind(tex(m_texFront), tex(m_texBack));
  } else {
    drawFullThenBind(tex(m_texBack), tex(m_texFront));
  }
  setPosOffset(second[0], second[1], 0);
  drawFullSlide();
}

// The incoming slide grows from nothing while it unwinds one and a quarter turns: at s = 0.2 it
// still has 360 degrees to go, at s = 1 it is upright, full size and opaque. The other slide is
// drawn before the scale and rotation are set and so stays still.
void GlesSlideShowRenderer::drawSpinZoomTransition() {
  const float W = m_fWidth, H = m_fHeight, s = directedProgress();
  if (m_bReverse != 0) {
    drawFullThenBind(tex(m_texFront), tex(m_texBack));
  } else {
    drawFullThenBind(tex(m_texBack), tex(m_texFront));
  }
  setRotationPivot(W / 2, H / 2, 0, false);
  set2DScale(s, s, W / 2, H / 2);
  setModelViewProjection(0, 0, -450.0f * (1 - s), 0);
  glUniform1f(u_alpha, s);
  drawFullSlide();
}

// The two branches are one motion run in opposite directions: putting 1 - q for q in one gives the
// depths and alpha of the other. In both, the slide drawn last is the one that fades.
void GlesSlideShowRenderer::drawZoomTransition() {
  const float q = directedProgress();
  const bool back = m_bReverse != 0;
  if (m_tEffect.sfType == 102) {
    setModelViewProjection(0, 0, 0, 2 * (1 - q));
    if (back) {
      drawFullThenBind(tex(m_texBack), tex(m_texFront));
    } else {
      drawFullThenBind(tex(m_texFront), tex(m_texBack));
    }
    setModelViewProjection(0, 0, 0, -2 * q);
    glUniform1f(u_alpha, 1 - q);
  } else {
    setModelViewProjection(0, 0, 0, 2 * q);
    if (back) {
      drawFullThenBind(tex(m_texFront), tex(m_texBack));
    } else {
      drawFullThenBind(tex(m_texBack), tex(m_texFront));
    }
    setModelViewProjection(0, 0, 0, -2 * (1 - q));
    glUniform1f(u_alpha, q);
  }
  drawFullSlide();
}

// Uses the raw progress and handles reversal through m, which flips the offsets but not the
// angles.
void GlesSlideShowRenderer::drawSwapTransition() {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, p = m_fProgress;
  glEnable(GL_DEPTH_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Rises from 0 to 1 at the middle and back, so both slides begin and end unshifted and unturned;
  // at p = 0.25 it is 0.5.
  const float T = 1 - std::fabs(2 * p - 1);
  const float k = id == 86 ? -0.1f * W : 0.1f * W;
  const float sx = T * k;
  const float az = id == 87 ? 10 * T : -10 * T;
  const float ax = 5 * T;
  const float m = m_bReverse != 0 ? -1.0f : 1.0f;
  auto drawNew = [&](float ax0, float push) {
    setModelViewProjection(ax0, 0, az, push);
    setPosOffset(m * sx, m * T * (-0.7f * H), 0);
    glBindTexture(GL_TEXTURE_2D, tex(m_texFront));
    drawFullSlide();
  };
  auto drawOld = [&](float push) {
    setModelViewProjection(ax, 0, az, push);
    setPosOffset(-m * sx, m * T * 0.4f * H, 0);
    glBindTexture(GL_TEXTURE_2D, tex(m_texBack));
    drawFullSlide();
  };
  // The drawing order changes at the middle, where 2 * p and 2 * (1 - p) are both 1 and the slides
  // are equally deep, so neither depth jumps.
  if (m_nIndex < m_nStepCount / 2) {
    drawNew(0, 1);
    drawOld(2 * p);
  } else {
    drawOld(1);
    drawNew(0, 2 * (1 - p));
  }
  glDisable(GL_DEPTH_TEST);
}

// Builds the slide from 100 rings of 20 quads around an origin and lifts them in a wave that runs
// outward. Ids must be 64 to 68, as id - 64 indexes the origins.
void GlesSlideShowRenderer::drawRippleTransition() {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  const bool back = m_bReverse != 0;
  static const float kOrigins[5][2] = {{0.5f, 0.5f}, {0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const float ox = kOrigins[id - 64][0], oy = kOrigins[id - 64][1];
  // From a corner the far side is twice as distant as from the centre, so the rings are stretched
  // by two.
  const float g = oy == 0.5f ? 1.0f : 2.0f;
  const float M = std::max(W, H);
  const float* dirs = buildEllipseTable(20, 1.1f * M, 1.1f * M);
  if (dirs == nullptr) return;
  auto put = [&](float* v, int32_t d, float r, float z) {
    const float x = ox * W + r * dirs[2 * d] * g, y = oy * H + r * dirs[2 * d + 1] * g;
    v[0] = x;
    v[1] = y;
    v[2] = H * z;
    v[3] = x / W;
    v[4] = y / H;
  };
  const int32_t from = back ? 100 : 1, to = back ? 0 : 101, stepBy = back ? -1 : 1;
  for (int32_t r = from; r != to; r += stepBy) {
    const float a = static_cast<float>(r) / 100.0f, b = static_cast<float>(r - 1) / 100.0f;
    // Three waves per unit of radius, dying out as q nears 1. At q = 0.5 and a = 0.42 the height
    // is about 0.1 of H.
    float za = std::sin((q - a) * 3 * 6.2831855f) * 0.2f * (1 - q);
    float zb = std::sin((q - b) * 3 * 6.2831855f) * 0.2f * (1 - q);
    if (a > q && b > q) {
      za = zb = 0;
    } else if (a > q) {
      za = 0;
    }
    for (int32_t j = 1; j <= 20; ++j) {
      float v[20];
      // The remainder makes the last quad end on direction 0, which closes the ring.
      put(v, j % 20, a, za);
      put(v + 5, j - 1, a, za);
      put(v + 10, j - 1, b, zb);
      put(v + 15, j % 20, b, zb);
      glUniform1f(u_alpha, 1);
      glBindTexture(GL_TEXTURE_2D, tex(back ? m_texFront : m_texBack));
      drawInterleavedQuad(v);
      if (b <= q) {
        // The other slide is laid over the same quad and fades in behind the front, reaching full
        // alpha once the front is 0.25 past the ring.
        glUniform1f(u_alpha, (q - b) * 4);
        glBindTexture(GL_TEXTURE_2D, tex(back ? m_texBack : m_texFront));
        drawInterleavedQuad(v);
      }
    }
  }
}

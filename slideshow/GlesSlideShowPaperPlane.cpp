// The paper plane (ids 143, 144): over the new slide the old one is cut into
// a triangle and two side pieces; the pieces slide apart, the triangle folds
// along its centre line into a plane, pitches and banks, sinks a little and
// flies off upward and away. 143 banks one way, 144 the other.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

}  // namespace

void GlesSlideShowRenderer::drawPaperPlane() {
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  int32_t oldTex = m_texBack, newTex = m_texFront;
  if (m_bReverse != 0) std::swap(oldTex, newTex);
  const float g = m_tEffect.sfType == 144 ? 1.0f : -1.0f;
  const float e = W / 10, f = (W - 2 * e) / 4;
  glBindTexture(GL_TEXTURE_2D, tex(newTex));
  drawFullSlide();
  glBindTexture(GL_TEXTURE_2D, tex(oldTex));
  if (q <= 0.4f) {
    const float s = W * q * 0.5f / 0.4f;
    const float l1[2] = {0, 0}, l2[2] = {e, 0}, l3[2] = {W / 2, H}, l4[2] = {0, H};
    const float r1[2] = {W - e, 0}, r2[2] = {W, 0}, r3[2] = {W, H}, r4[2] = {W / 2, H};
    setPosOffset(-s, 0, 0);
    drawQuadCorners(l1, l2, l3, l4, false);
    setPosOffset(s, 0, 0);
    drawQuadCorners(r1, r2, r3, r4, false);
  }
  setPosOffset(0, 0, 0);
  if (q < 0.05f) {
    const float c1[2] = {e, 0}, c2[2] = {W - e, 0}, c3[2] = {W / 2, H};
    drawQuadCorners(c1, c2, c3, c3, false);
    return;
  }
  const float m = q <= 0.4f ? q - 0.05f : 0.35f;
  setRotationPivot(W / 2, H / 2, 0, false);
  setModelViewProjection(-120 * m, 0, -g * 120 * m, 0);
  addPosOffset(0, -(H / 7) * m / 0.35f, 0);
  if (q >= 0.4f && q < 0.7f) {
    const float r = (q - 0.4f) / 0.29999998f;
    addPosOffset(g * (-(W / 10) * r), -(H / 4) * r, 0);
  } else if (q >= 0.7f) {
    const float r = (q - 0.7f) / 0.3f;
    setModelViewProjection(-42 - 40 * (q - 0.7f), 0, -g * 42, 0);
    addPosOffset(g * (0.3f * W * r - 0.1f * W), 4.25f * H * r - 0.25f * H, r * H / 0.3f);
  }
  const float a = q > 0.59999996f ? 0.54999995f : q - 0.05f;
  const double alpha = a * 75 * 3.141592653589793 / 180 / 0.54999995f;
  const float k = static_cast<float>(f * (1 - std::cos(alpha)));
  const float keel = static_cast<float>(-f * std::sin(alpha));
  const float pos[18] = {W / 2,         H, 0, e + k,         0, 0,    e + f + k, 0, 0,
                         W / 2,         0, keel, W - e - f - k, 0, 0, W - e - k, 0, 0};
  const float uv[12] = {0.5f, 1, e / W, 0, (e + f) / W, 0, 0.5f, 0, (W - e - f) / W, 0,
                        (W - e) / W, 0};
  drawFanArrays(pos, uv, 6);
}

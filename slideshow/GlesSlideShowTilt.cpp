// The tilted slides: the old slide tilts back, then slides away (ids 11 to
// 18) or the new slide slides in over it (ids 42 to 49), and everything comes
// upright again. The station's time falls in three equal thirds: tilt,
// travel, straighten. A backward station plays the same story from its end
// with the two slides exchanged.
#include <GLES2/gl2.h>

#include <algorithm>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

// The tilt at r (0..1): back by up to 10 degrees and 0.3 of the height.
void tilt(GlesSlideShowRenderer* r, float amount) {
  r->setModelViewProjection(-10.0f * amount, 0, 0, 0.3f * amount);
}

float ratio(int32_t a, int32_t b) {
  return b > 0 ? static_cast<float>(a) / static_cast<float>(b) : 0.0f;
}

}  // namespace

void GlesSlideShowRenderer::tiltTimes(int32_t* t, int32_t* T, int32_t* t1, int32_t* t2) const {
  *T = std::max(m_nStepCount, 0);
  *t = std::min(std::max(m_nIndex, 0), *T);
  if (m_bReverse != 0) *t = *T - *t;
  *t1 = *T / 3;
  *t2 = (2 * *T) / 3;
}

void GlesSlideShowRenderer::tiltDirection(float* dx, float* dy) const {
  const float W = m_fWidth, H = m_fHeight;
  // Rows of (dx, dy) in units of (W, H); a slide-in id runs the row of its
  // slide-out partner from the other end.
  static const int8_t kOut[8][2] = {{0, -1}, {-1, 0}, {1, 0},  {0, 1},
                                    {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  const int32_t id = m_tEffect.sfType;
  *dx = *dy = 0;
  if (id >= 11 && id <= 18) {
    *dx = kOut[id - 11][0] * W;
    *dy = kOut[id - 11][1] * H;
  } else if (id >= 42 && id <= 49) {
    *dx = -kOut[id - 42][0] * W;
    *dy = -kOut[id - 42][1] * H;
  }
}

// Half linear, half the eased table: 0 at r = 0, 1 at r = 1.
float GlesSlideShowRenderer::tiltTravel(float r) const {
  const int32_t i = std::min(std::max(static_cast<int32_t>(1000.0f * r), 0), m_nStepTableLen - 1);
  return static_cast<float>(m_pStepTable[i]) / 10000.0f + 0.5f * r;
}

void GlesSlideShowRenderer::drawTiltSlideOut() {
  int32_t t, T, t1, t2;
  tiltTimes(&t, &T, &t1, &t2);
  int32_t lower = m_texFront, upper = m_texBack;
  if (m_bReverse != 0) std::swap(lower, upper);
  const float a =
      static_cast<float>(1.0 - (t2 > 0 ? static_cast<double>(t) * 0.15 / t2 : 0.15));
  if (t < t1) {
    tilt(this, ratio(t, t1));
    drawFullThenBind(tex(lower), tex(upper));
    glUniform1f(u_alpha, a);
    drawFullSlide();
  } else if (t < t2) {
    tilt(this, 1);
    drawFullThenBind(tex(lower), tex(upper));
    float dx, dy;
    tiltDirection(&dx, &dy);
    if (!buildStepTable(1, 1001, 5000)) return;
    const float r = ratio(t - t1, t2 - t1), e = tiltTravel(r);
    addPosOffset(dx * e, dy * e, r * m_fHeight);
    glUniform1f(u_alpha, a);
    drawFullSlide();
  } else {
    tilt(this, ratio(T - t, T - t2));
    glBindTexture(GL_TEXTURE_2D, tex(lower));
    drawFullSlide();
  }
}

void GlesSlideShowRenderer::drawTiltSlideIn() {
  int32_t t, T, t1, t2;
  tiltTimes(&t, &T, &t1, &t2);
  int32_t lower = m_texBack, upper = m_texFront;
  if (m_bReverse != 0) std::swap(lower, upper);
  if (t < t1) {
    tilt(this, ratio(t, t1));
    glBindTexture(GL_TEXTURE_2D, tex(lower));
    drawFullSlide();
    return;
  }
  const float a = static_cast<float>(
      1.0 - (T - t1 > 0 ? static_cast<double>(T - t) * 0.15 / (T - t1) : 0.0));
  if (t < t2) {
    tilt(this, 1);
    drawFullThenBind(tex(lower), tex(upper));
    float dx, dy;
    tiltDirection(&dx, &dy);
    if (!buildStepTable(1, 1001, 5000)) return;
    const float r = ratio(t2 - t, t2 - t1), e = tiltTravel(r);
    addPosOffset(dx * e, dy * e, r * m_fHeight);
    glUniform1f(u_alpha, a);
    drawFullSlide();
  } else {
    tilt(this, ratio(T - t, T - t2));
    drawFullThenBind(tex(lower), tex(upper));
    glUniform1f(u_alpha, a);
    drawFullSlide();
  }
}

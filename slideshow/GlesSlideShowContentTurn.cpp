// Content turns of layered slides: the backgrounds cross-fade while the
// content layers ride a large wheel (ids 108, 109), turn about a central
// axis behind the slide (112 to 115), or turn like the faces of a box about
// an axis in front of it (118 to 121). The first station of a show has no
// old content to turn.
#include <GLES2/gl2.h>

#include <cmath>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

}  // namespace

void GlesSlideShowRenderer::drawWheelSwingTransition() {
  int32_t in, out;
  crossFadeBackgrounds(&in, &out);
  glUniform1f(u_alpha, 1);
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  const float a = 30 * (1 - q), b = 30 * q;
  const bool right = m_tEffect.sfType == 108;
  // The hub lies in front of the slide, two widths to the right or one to
  // the left.
  if (right) {
    setRotationPivot(2 * W, H / 2, -H, false);
    setModelViewProjection(2 * a, -a, -a, 0);
  } else {
    setRotationPivot(-W, H / 2, -H, false);
    setModelViewProjection(2 * a, a, a, 0);
  }
  drawFullThenBind(tex(in), tex(out));
  if (m_bInitial != 0) return;
  if (right) {
    setModelViewProjection(-2 * b, b, b, 0);
  } else {
    setModelViewProjection(-2 * b, -b, -b, 0);
  }
  drawFullSlide();
}

void GlesSlideShowRenderer::drawCentreTurnTransition() {
  int32_t in, out;
  crossFadeBackgrounds(&in, &out);
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  const bool aboutY = id == 112 || id == 113;
  auto turn = [&](float angle) {
    if (aboutY) {
      setModelViewProjection(0, angle, 0, 0);
    } else {
      setModelViewProjection(angle, 0, 0, 0);
    }
  };
  // The axis lies behind the slide.
  setRotationPivot(W / 2, H / 2, 1.1f * H, aboutY);
  if (m_bInitial == 0) {
    glBindTexture(GL_TEXTURE_2D, tex(out));
    glUniform1f(u_alpha, 1 - q);
    turn(id == 112 || id == 114 ? 80 * q : -80 * q);
    drawFullSlide();
  }
  turn(id == 112 || id == 114 ? -80 + 80 * q : 80 - 80 * q);
  glUniform1f(u_alpha, q);
  glBindTexture(GL_TEXTURE_2D, tex(in));
  drawFullSlide();
  glUniform1f(u_alpha, 1);
}

void GlesSlideShowRenderer::drawBoxFaceTurnTransition() {
  int32_t in, out;
  crossFadeBackgrounds(&in, &out);
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  const float bump = 0.3f * (1 - std::fabs(2 * q - 1));
  const bool aboutY = id == 118 || id == 119;
  auto turn = [&](float angle) {
    if (aboutY) {
      setModelViewProjection(0, angle, 0, bump);
    } else {
      setModelViewProjection(angle, 0, 0, bump);
    }
  };
  // The axis lies in front of the slide.
  setRotationPivot(W / 2, H / 2, -1.1f * H, aboutY);
  if (m_bInitial == 0) {
    glBindTexture(GL_TEXTURE_2D, tex(out));
    glUniform1f(u_alpha, 1 - q);
    turn(id == 118 || id == 120 ? -90 * q : 90 * q);
    drawFullSlide();
  }
  turn(id == 118 || id == 120 ? 90 - 90 * q : -90 + 90 * q);
  glUniform1f(u_alpha, q);
  glBindTexture(GL_TEXTURE_2D, tex(in));
  drawFullSlide();
  glUniform1f(u_alpha, 1);
}

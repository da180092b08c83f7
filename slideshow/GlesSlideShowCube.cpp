// The cube turn (ids 92 to 95): the two slides are neighbouring faces of a
// cube that turns a quarter about the vertical (92, 93) or the horizontal
// axis (94, 95), receding a little at mid-turn. Depth testing and back-face
// culling let the faces hide each other.
#include <GLES2/gl2.h>

#include <algorithm>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

}  // namespace

void GlesSlideShowRenderer::drawCubeTurn() {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  int32_t out = m_texBack, in = m_texFront;
  if (m_bReverse != 0) std::swap(in, out);
  setCameraDistance(4 * H);
  const float push = q < 0.5f ? q : 0.5f - (q - 0.5f);
  const bool known = id >= 92 && id <= 95;
  const bool aboutY = id == 92 || id == 93;
  const float sign = id == 92 || id == 94 ? 1.0f : -1.0f;
  auto face = [&](float angle) {
    if (!known) return;
    setRotationPivot(W / 2, H / 2, H, aboutY);
    if (aboutY) {
      setModelViewProjection(0, angle, 0, push);
    } else {
      setModelViewProjection(angle, 0, 0, push);
    }
  };
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glCullFace(GL_BACK);
  if (m_bInitial == 0) {
    glBindTexture(GL_TEXTURE_2D, tex(out));
    glUniform1f(u_alpha, 1 - q);
    face(sign * 90 * q);
    drawFullSlide();
  }
  face(sign * (-90 + 90 * q));
  glUniform1f(u_alpha, q);
  glBindTexture(GL_TEXTURE_2D, tex(in));
  drawFullSlide();
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

// Whole slides turned in 3-D: the old slide opening as two doors (ids 96,
// 97), the two slides turning like the walls of a box about an axis in front
// of them (98 to 101), and the slide flipping over like a thin card with the
// new slide on its back (88, 89).
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

}  // namespace

void GlesSlideShowRenderer::drawDoorsTransition() {
  const float W = m_fWidth, H = m_fHeight, s = directedProgress();
  int32_t behind = m_texFront, doors = m_texBack;
  if (m_bReverse != 0) std::swap(behind, doors);
  // The slide behind approaches from the distance.
  setModelViewProjection(0, 0, 0, 3 * (1 - s));
  drawFullThenBind(tex(behind), tex(doors));
  glUniform1f(u_alpha, 1 - s);
  if (m_tEffect.sfType == 96) {
    // Left and right doors, each about its outer edge.
    setModelViewProjection(0, 90 * s, 0, -3 * s);
    drawRect(0, 0, W / 2, H);
    setRotationPivot(W, 0, 0, false);
    setModelViewProjection(0, -90 * s, 0, -3 * s);
    drawRect(W / 2, 0, W, H);
  } else {
    // Bottom and top doors.
    setModelViewProjection(-90 * s, 0, 0, -3 * s);
    drawRect(0, 0, W, H / 2);
    setRotationPivot(0, H, 0, false);
    setModelViewProjection(90 * s, 0, 0, -3 * s);
    drawRect(0, H / 2, W, H);
  }
  glUniform1f(u_alpha, 1);
}

void GlesSlideShowRenderer::drawBoxTurnTransition() {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, s = directedProgress();
  const float bump = 0.5f * (1 - std::fabs(2 * s - 1));
  const bool aboutY = id == 98 || id == 99;
  // The axis lies in front of the slide.
  setRotationPivot(W / 2, H / 2, -1.1f * H, aboutY);
  float outAngle, inAngle;
  if (id == 98 || id == 100) {
    outAngle = -90 * s;
    inAngle = 90 - 90 * s;
  } else {
    outAngle = 90 * s;
    inAngle = -90 + 90 * s;
  }
  auto turn = [&](float angle) {
    if (aboutY) {
      setModelViewProjection(0, angle, 0, bump);
    } else {
      setModelViewProjection(angle, 0, 0, bump);
    }
  };
  int32_t out = m_texBack, in = m_texFront;
  if (m_bReverse != 0) std::swap(in, out);
  // No depth test: the incoming slide is drawn over the outgoing one.
  turn(outAngle);
  drawFullThenBind(tex(out), tex(in));
  turn(inAngle);
  drawFullSlide();
}

void GlesSlideShowRenderer::drawCardFlipTransition() {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, s = directedProgress();
  const float T = s < 0.5f ? 2 * s : 2 - 2 * s;
  const float px = id == 89 ? W : 0;
  const float ay = id == 89 ? -45 * T : 45 * T;
  const float ax = s < 0.5f ? -45 * T : -45 - 135 * (1 - T);
  int32_t front = m_texBack, back = m_texFront;
  if (m_bReverse != 0) std::swap(front, back);
  // The two faces lie 0.05 H apart with the pivot between them; the back
  // face shows its picture mirrored top to bottom, so that it is upright
  // once the card has turned over.
  auto frontFace = [&]() {
    setRotationPivot(px, H / 2, 0.05f * H, false);
    setModelViewProjection(ax, ay, 0, 0.5f * T);
    glBindTexture(GL_TEXTURE_2D, tex(front));
    drawRect(0, 0, W, H, false);
  };
  auto backFace = [&]() {
    setRotationPivot(px, H / 2, -0.05f * H, false);
    setModelViewProjection(ax, ay, 0, 0.5f * T + 0.05f);
    glBindTexture(GL_TEXTURE_2D, tex(back));
    drawRect(0, 0, W, H, true);
  };
  glEnable(GL_DEPTH_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  if (s < 2.0f / 3.0f) {
    backFace();
    frontFace();
  } else {
    frontFace();
    backFace();
  }
  glDisable(GL_DEPTH_TEST);
}

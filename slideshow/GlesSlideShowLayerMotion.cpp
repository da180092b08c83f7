// The layered slides, zooms and doors: the two backgrounds cross-fade while
// the slides' content layers move on their own, sliding (ids 104 to 107),
// zooming in depth (122 to 125) or, for the old content, opening as two
// doors (116, 117). The first station of a show has no old content to move.
#include <GLES2/gl2.h>

#include <algorithm>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

}  // namespace

void GlesSlideShowRenderer::crossFadeBackgrounds(int32_t* in, int32_t* out) {
  drawFullThenBind(tex(m_texBack), tex(m_texFront));
  glUniform1f(u_alpha, m_fProgress);  // the raw progress: the same both ways
  drawFullSlide();
  *in = m_texLayer[1];
  *out = m_texLayer[0];
  if (m_bReverse != 0) std::swap(*in, *out);
}

void GlesSlideShowRenderer::drawLayerSlide() {
  int32_t in, out;
  crossFadeBackgrounds(&in, &out);
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  const float b = bounceValue(1, q);
  glUniform1f(u_alpha, q);
  switch (id) {
    case 104: setPosOffset((b - 1) * W, 0, 0); break;
    case 105: setPosOffset((1 - b) * W, 0, 0); break;
    case 106: setPosOffset(0, (1 - b) * H, 0); break;
    default: setPosOffset(0, (b - 1) * H, 0); break;
  }
  drawFullThenBind(tex(in), tex(out));
  glUniform1f(u_alpha, 1 - q);
  if (m_bInitial != 0) return;
  switch (id) {
    case 104: setPosOffset(b * W, 0, 0); break;
    case 105: setPosOffset(-b * W, 0, 0); break;
    case 106: setPosOffset(0, -b * H, 0); break;
    default: setPosOffset(0, b * H, 0); break;
  }
  drawFullSlide();
}

void GlesSlideShowRenderer::drawLayerZoom() {
  int32_t in, out;
  crossFadeBackgrounds(&in, &out);
  const int32_t id = m_tEffect.sfType;
  const float q = directedProgress();
  float v;
  switch (id) {
    case 122:
      v = q;
      glUniform1f(u_alpha, q);
      setModelViewProjection(0, 0, 0, 3 * (1 - q));
      drawFullThenBind(tex(in), tex(out));
      break;
    case 123:
      v = 1 - q;
      glUniform1f(u_alpha, v);
      setModelViewProjection(0, 0, 0, 3 * (1 - v));
      if (m_bInitial != 0) {
        glBindTexture(GL_TEXTURE_2D, tex(in));
      } else {
        drawFullThenBind(tex(out), tex(in));
      }
      break;
    case 124:
      v = q;
      glUniform1f(u_alpha, q);
      setModelViewProjection(0, 0, 0, 3 - bounceValue(3, q));
      drawFullThenBind(tex(in), tex(out));
      break;
    default:
      v = 1 - q;
      glUniform1f(u_alpha, v);
      setModelViewProjection(0, 0, 0, bounceValue(3, 1 - v));
      if (m_bInitial != 0) {
        glBindTexture(GL_TEXTURE_2D, tex(in));
      } else {
        drawFullThenBind(tex(out), tex(in));
      }
      break;
  }
  // Ids 123 and 125 draw the outgoing content first: on the first station
  // of a show there is none, and the incoming content still comes in.
  if (m_bInitial != 0 && (id == 122 || id == 124)) return;
  glUniform1f(u_alpha, 1 - v);
  setModelViewProjection(0, 0, 0, id == 125 ? bounceValue(3, 1 - v) - 3 : -3 * v);
  drawFullSlide();
}

void GlesSlideShowRenderer::drawLayerDoors() {
  int32_t in, out;
  crossFadeBackgrounds(&in, &out);
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  glBindTexture(GL_TEXTURE_2D, tex(in));
  setModelViewProjection(0, 0, 0, 3 - bounceValue(3, q));
  glUniform1f(u_alpha, q);
  drawFullSlide();
  if (m_bInitial != 0) return;
  glBindTexture(GL_TEXTURE_2D, tex(out));
  glUniform1f(u_alpha, 1 - q);
  if (m_tEffect.sfType == 116) {
    // Each half turns about its outer edge.
    setModelViewProjection(0, 90 * q, 0, -3 * q);
    drawRect(0, 0, W / 2, H);
    setRotationPivot(W, 0, 0, false);
    setModelViewProjection(0, -90 * q, 0, -3 * q);
    drawRect(W / 2, 0, W, H);
  } else {
    setModelViewProjection(-90 * q, 0, 0, -3 * q);
    drawRect(0, 0, W, H / 2);
    setRotationPivot(0, H, 0, false);
    setModelViewProjection(90 * q, 0, 0, -3 * q);
    drawRect(0, H / 2, W, H);
  }
}

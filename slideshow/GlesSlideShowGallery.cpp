// The galleries: the slides stand side by side like pictures on a wall that
// turns away 15 degrees, slides sideways by one slide width with eased
// motion, and turns back. Ids 90 and 91 move whole slides with mirrored,
// fading reflections below them; 110 and 111 move only the content layers
// of layered slides over a cross-fade of their backgrounds.
#include <GLES2/gl2.h>

#include <algorithm>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

}  // namespace

bool GlesSlideShowRenderer::galleryPose(GalleryPose* pose) {
  const int32_t id = m_tEffect.sfType;
  const int32_t D = std::max(m_nStepCount, 0);
  const int32_t e = std::min(std::max(m_nIndex, 0), D);
  const int32_t t1 = D / 3, t2 = 2 * D / 3;
  const int32_t half = (t2 - t1 + 1) / 2;
  const int32_t ePrime = m_bReverse != 0 ? D - e : e;
  pose->dist = 1.1f * m_fWidth;
  if (!buildStepTable(1, (half + 9) / 10 + 1, static_cast<int32_t>(pose->dist * 0.5f)))
    return false;
  auto entry = [this](int32_t i) {
    return static_cast<float>(m_pStepTable[std::min(std::max(i, 0), m_nStepTableLen - 1)]);
  };
  float angle;
  pose->off = 0;
  if (ePrime < t1) {
    pose->phase = 0;
    angle = 15.0f * static_cast<float>(ePrime) / static_cast<float>(t1);
  } else if (ePrime < t2) {
    pose->phase = 1;
    angle = 15;
    const int32_t a = ePrime - t1, b = t2 - ePrime;
    pose->off = a < half ? entry(a / 10) : pose->dist - entry(b / 10);
  } else {
    pose->phase = 2;
    // A station too short for a turn-back phase ends unturned.
    angle = D > t2 ? 15.0f * static_cast<float>(D - ePrime) / static_cast<float>(D - t2) : 0.0f;
  }
  const bool right = id == 90 || id == 110;
  pose->angle = right ? angle : -angle;
  pose->sign = right ? 1.0f : -1.0f;
  // The wall turns about a vertical axis half a slide beside it.
  pose->pivotX = right ? -m_fWidth / 2 : 1.5f * m_fWidth;
  return true;
}

void GlesSlideShowRenderer::drawGalleryTransition() {
  GalleryPose pose;
  if (!galleryPose(&pose)) return;
  const float H = m_fHeight, dist = pose.dist, k = pose.sign;
  int32_t first = m_texBack, second = m_texFront;
  if (m_bReverse != 0) std::swap(first, second);
  setRotationPivot(pose.pivotX, H / 2, 0, false);
  setModelViewProjection(0, pose.angle, 0, 0);
  // A slide at dx, then its reflection: the bottom fifth mirrored below it.
  auto show = [&](int32_t picture, float dx) {
    setPosOffset(dx, 0, 0);
    glBindTexture(GL_TEXTURE_2D, tex(picture));
    drawFullSlide();
    setPosOffset(dx, -1.01f * H, 0);
    drawFadingEdgeRows();
  };
  if (pose.phase == 0) {
    show(first, 0);
    show(second, -k * dist);
  } else if (pose.phase == 1) {
    show(first, k * pose.off);
    show(second, k * (pose.off - dist));
  } else {
    show(second, 0);
    show(first, k * dist);
  }
  setPosOffset(0, 0, 0);
}

void GlesSlideShowRenderer::drawLayerGalleryTransition() {
  // Without its step table the step draws nothing, not even the
  // backgrounds' cross-fade (the station ends on the memory error).
  GalleryPose pose;
  if (!galleryPose(&pose)) return;
  int32_t in, out;
  crossFadeBackgrounds(&in, &out);
  glUniform1f(u_alpha, 1);
  setRotationPivot(pose.pivotX, m_fHeight / 2, 0, false);
  const float dist = pose.dist, k = pose.sign;
  const bool initial = m_bInitial != 0;
  auto at = [this](int32_t picture, float dx) {
    setPosOffset(dx, 0, 0);
    glBindTexture(GL_TEXTURE_2D, tex(picture));
    drawFullSlide();
  };
  if (pose.phase == 0) {
    // The first station of a show has no old content: nothing turns yet.
    if (!initial) {
      setModelViewProjection(0, pose.angle, 0, 0);
      at(out, 0);
    }
    at(in, -k * dist);
  } else if (pose.phase == 1) {
    setModelViewProjection(0, pose.angle, 0, 0);
    if (!initial) at(out, k * pose.off);
    at(in, k * (pose.off - dist));
  } else {
    setModelViewProjection(0, pose.angle, 0, 0);
    at(in, 0);
    if (!initial) at(out, k * dist);
  }
  setPosOffset(0, 0, 0);
}

// The page turn (ids 139 to 142): a page turns over about a vertical hinge
// like a book page, the old slide on its front and the new one, mirrored,
// on its back. For 139 and 140 the page is one half of the slide hinged at
// the centre line; for 141 and 142 the whole slide turns about its left or
// right edge. The page is a hundred vertical strips bent about a roll that
// grows with the progress; back-face culling picks the face seen.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

constexpr double kPi = 3.141592653589793;

}  // namespace

void GlesSlideShowRenderer::rollVertex(float q, float P, float x0, float s, Corner* c, float n,
                                       float m) const {
  if (q == 0) return;
  const int32_t id = m_tEffect.sfType;
  const float a = s * P / n;
  const float G = id == 139 || id == 140 ? 10 * P : P;
  const float L = static_cast<float>(G * (static_cast<double>(q) * q));
  const float u = c->x - x0;
  const double theta = 4.0 * std::atan(static_cast<double>(L) / a);
  const double rho = theta == 0 ? P / 2.0 : a / std::sin(theta / 2.0);
  if (rho == 0) {
    if (s * u < P / 2) {
      c->x = x0 + a;
      c->z = L;
    }
    return;
  }
  const double d = s * u, arc = std::fabs(theta * rho) / 2.0;
  const double phi = theta + (kPi / 2.0 - theta / 2.0) - u / rho;
  if (d < arc) {
    c->x = static_cast<float>(x0 + rho * std::cos(phi) + a);
    c->z = static_cast<float>(rho * std::sin(phi) - (rho - L));
    return;
  }
  const double R2 = m * rho, psi = (d - arc) / R2;
  const double z = R2 * std::cos(psi) - (R2 - L);
  if (z >= 0) {
    c->x = static_cast<float>(x0 + s * R2 * std::sin(psi) + a);
    c->z = static_cast<float>(z);
  } else {
    const double k = std::sqrt(std::max(R2 * R2 - (R2 - L) * (R2 - L), 0.0));
    const double ratio = R2 != 0 ? k / R2 : 2.0;
    const double as = ratio >= -1 && ratio <= 1 ? std::asin(ratio) : 0.0;
    c->z = 0;
    c->x = static_cast<float>(u + x0 +
                              s * (std::fabs(a) + std::fabs(k) - (arc + R2 * as)));
  }
}

void GlesSlideShowRenderer::drawPageTurn() {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  int32_t oldTex = m_texBack, newTex = m_texFront;
  if (m_bReverse != 0) std::swap(oldTex, newTex);
  const bool half = id == 139 || id == 140;
  const float P = half ? W / 2 : W;
  const float x0 = id == 141 ? 0 : id == 142 ? W : W / 2;
  const float s = id == 139 || id == 141 ? 1.0f : -1.0f;
  const float n = half ? 3.0f : 6.0f, m = half ? 2.0f : 4.0f;
  const bool frontFlip = s < 0, backFlip = s > 0;

  setCameraDistance(3 * H);
  setModelViewProjection(0, 0, 0, 0);
  glUniform1f(u_alpha, 1);
  glBindTexture(GL_TEXTURE_2D, tex(newTex));
  drawFullSlide();
  if (half) {
    const float xf = W / 2 * (1 - s);
    glBindTexture(GL_TEXTURE_2D, tex(oldTex));
    drawQuad3D({xf, 0, 0, xf, 0}, {W / 2, 0, 0, W / 2, 0}, {W / 2, H, 0, W / 2, H},
               {xf, H, 0, xf, H}, false);
  }
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glCullFace(GL_BACK);
  for (int32_t k = 0; k < 100; ++k) {
    setPosOffset(0, 0, 0);
    setRotationPivot(0, 0, 0, false);
    setModelViewProjection(0, 0, 0, 0);
    const float xk = x0 + s * static_cast<float>(k) * (P / 100);
    const float xk1 = x0 + s * static_cast<float>(k + 1) * (P / 100);
    Corner c[4] = {{xk, 0, 0, xk, 0}, {xk1, 0, 0, xk1, 0}, {xk1, H, 0, xk1, H}, {xk, H, 0, xk, H}};
    for (Corner& corner : c) rollVertex(q, P, x0, s, &corner, n, m);
    glBindTexture(GL_TEXTURE_2D, tex(oldTex));
    drawQuad3D(c[0], c[1], c[2], c[3], frontFlip);
    for (Corner& corner : c) corner.tx = std::fabs(W - corner.tx);
    glBindTexture(GL_TEXTURE_2D, tex(newTex));
    drawQuad3D(c[0], c[1], c[2], c[3], backFlip);
  }
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

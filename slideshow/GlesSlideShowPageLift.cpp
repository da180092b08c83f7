// The page lift (ids 127, 128): the old slide is lifted off the new one like
// a sheet held at its bottom edge. It bows into a shallow arc along its
// height and turns about the bottom edge by up to 117 degrees, one side
// leading (x = 0 for 127, x = W for 128) so that the sheet also twists. The
// sheet is a grid of square cells bent on the CPU.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

// An arc through y = 0 and y = H that bulges by R / 2.
struct Arc {
  double theta, rho, c;
  void set(float H, float R) {
    theta = 3.141592653589793 - 2.0 * std::atan(static_cast<double>(H) / R);
    const double s = std::sin(theta);
    rho = s != 0 ? (H / 2.0) / s : 0.0;
    c = rho * std::cos(theta);
  }
  // Depth of row line j of M.
  float depth(int32_t j, int32_t M) const {
    const double a = j * (2.0 * theta / M) - theta;
    return static_cast<float>(rho * std::cos(a) - c);
  }
};

}  // namespace

void GlesSlideShowRenderer::drawPageLift() {
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  int32_t oldTex = m_texBack, newTex = m_texFront;
  if (m_bReverse != 0) std::swap(oldTex, newTex);
  if (!buildStepTable(1, 1001, 5000)) return;
  const int32_t at = std::min(std::max(static_cast<int32_t>(1000.0f * q), 0), m_nStepTableLen - 1);
  const float E = static_cast<float>(m_pStepTable[at]) / 5000.0f;
  if (E == 0.0f) {
    glBindTexture(GL_TEXTURE_2D, tex(oldTex));
    drawFullSlide();
    return;
  }
  const float E2 = E - 0.1f > 0 ? E - 0.1f : E / 100.0f;
  const float a = std::min(5 * E, 1.0f), b = std::min(5 * E2, 1.0f);
  const bool lead0 = m_tEffect.sfType != 128;
  const float R1 = (H / 10) * (lead0 ? a : b), R2 = (H / 10) * (lead0 ? b : a);
  const float sigma = lead0 ? 1.0f : -1.0f, e0 = lead0 ? E : E2, e1 = lead0 ? E2 : E;
  Arc arc1, arc2;
  arc1.set(H, R1);
  arc2.set(H, R2);

  glUniform1f(u_alpha, 1);
  glBindTexture(GL_TEXTURE_2D, tex(newTex));
  drawFullSlide();
  glUniform1f(u_alpha, 1);
  glBindTexture(GL_TEXTURE_2D, tex(oldTex));
  setPosOffset(0, 0, 0);
  setRotationPivot(W / 2, 0, 0, false);
  setCameraDistance(2 * H);
  setModelViewProjection(0, 0, 0, 0);

  const float cell = W / 40;
  // Square cells; a slide over 25 times as tall as wide gets taller cells,
  // so that a frame stays bounded.
  const int32_t N = static_cast<int32_t>(W / cell);
  const int32_t M = static_cast<int32_t>(std::min(H / cell, 1000.0f));
  if (M <= 0 || N <= 0) return;
  const float wc = W / static_cast<float>(N), hr = H / static_cast<float>(M);
  // The turning angle of column line j, varying linearly across the sheet.
  auto turn = [&](int32_t j) {
    return -2.042035f * (e0 + (e1 - e0) * static_cast<float>(j) / static_cast<float>(N));
  };
  auto corner = [&](float x, float y, float z0, float phi) {
    const double c = std::cos(static_cast<double>(phi)), s = std::sin(static_cast<double>(phi));
    Corner k;
    k.x = x;
    k.y = static_cast<float>(y * c - z0 * s);
    k.z = static_cast<float>(z0 * c + y * s);
    k.tx = x;
    k.ty = y;
    return k;
  };
  for (int32_t r = 0; r < M; ++r) {
    const float Z1a = arc1.depth(r, M), Z1b = arc1.depth(r + 1, M);
    const float Da = sigma * (Z1a - arc2.depth(r, M)), Db = sigma * (Z1b - arc2.depth(r + 1, M));
    const float y0 = hr * static_cast<float>(r), y1 = hr * static_cast<float>(r + 1);
    for (int32_t i = 0; i < N; ++i) {
      const float f0 = static_cast<float>(i) / N, f1 = static_cast<float>(i + 1) / N;
      const float p0 = turn(i), p1 = turn(i + 1);
      const Corner A = corner(wc * i, y0, -Z1a - Da * f0, p0);
      const Corner B = corner(wc * (i + 1), y0, -Z1a - Da * f1, p1);
      const Corner C = corner(wc * (i + 1), y1, -Z1b - Db * f1, p1);
      const Corner D = corner(wc * i, y1, -Z1b - Db * f0, p0);
      drawQuad3D(A, B, C, D, false);
    }
  }
}

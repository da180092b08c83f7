// The cloth fly-away (ids 132, 133): the new slide lies still and the old
// one, a grid of 40 x 25 quads, ripples like cloth over it, flaps along its
// bottom edge and one side, curls up a bottom corner and flies away
// sideways, upward and back. 133 is 132 mirrored left to right, its corner
// curling as the fourth power instead of the square.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

constexpr double kPi = 3.141592653589793;

}  // namespace

void GlesSlideShowRenderer::drawClothFlyAway() {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  int32_t bg = m_texFront, cloth = m_texBack;
  if (m_bReverse != 0) std::swap(bg, cloth);
  drawFullThenBind(tex(bg), tex(cloth));
  if (!buildStepTable(1, 1001, 5000)) return;
  glEnable(GL_DEPTH_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  const int32_t at = std::min(std::max(static_cast<int32_t>(1000.0f * q), 0), m_nStepTableLen - 1);
  const float E = static_cast<float>(m_pStepTable[at]) / 5000.0f;
  const float A = H * q / 2.5f, B = H / 5 - std::fabs(H / 5 - A);
  const double K = 2.0 * A * std::sin(2 * kPi * q);
  const float dx = id == 132 ? -W : id == 133 ? W : 0.0f;
  setPosOffset(dx * E, (E + q) * H / 3, A);
  const bool mirrored = id == 133;
  auto wave = [&](double v, double n) {
    return B * std::sin(((8.0 * v / n) * (1 - q / 2.0) + 30.0 * q) * kPi);
  };
  auto depth = [&](int32_t i, int32_t j, int32_t c, int32_t r) {
    const double cc = mirrored ? 40 - c : c;
    const double a = (40 - cc) / 40.0;
    double z = 0;
    if (j <= 4) z = a * wave(cc, 40) * (5 - r) / 5.0;
    if (!mirrored && i <= 7) z += wave(r, 25) * (8 - c) / 8.0;
    if (mirrored && i >= 32) z += wave(r, 25) * (c - 32) / 8.0;
    z += a * B * std::sin(r * kPi / 25) * std::sin((10.0 * cc / 25 + 20.0 * q - 2.0 * r / 25) * kPi);
    if (!mirrored && (i + 1) / 40.0 + (25 - j) / 25.0 >= 1.2) {
      const double u = (c / 40.0 + (25 - r) / 25.0 - 1.2) / 0.8;
      z += K * u * u;
    } else if (mirrored && i / 40.0 + j / 25.0 <= 0.8) {
      const double u = (0.8 - c / 40.0 - r / 25.0) / 0.8;
      z += K * u * u * u * u;
    }
    return static_cast<float>(z);
  };
  for (int32_t i = 0; i < 40; ++i) {
    for (int32_t j = 0; j < 25; ++j) {
      const int32_t cs[4][2] = {{i, j}, {i, j + 1}, {i + 1, j + 1}, {i + 1, j}};
      float v[20];
      for (int k = 0; k < 4; ++k) {
        const float x = W * static_cast<float>(cs[k][0]) / 40,
                    y = H * static_cast<float>(cs[k][1]) / 25;
        v[5 * k] = x;
        v[5 * k + 1] = y;
        v[5 * k + 2] = depth(i, j, cs[k][0], cs[k][1]);
        v[5 * k + 3] = x / W;
        v[5 * k + 4] = y / H;
      }
      drawInterleavedQuad(v);
    }
  }
  glDisable(GL_DEPTH_TEST);
}

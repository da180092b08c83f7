// The page curls: a slide rolls about a cylinder whose axis is a straight
// fold line sweeping across it. The new slide arrives rolled up and unrolls
// onto the old one, tilted a little about its top edge (ids 129, 130), or
// the old slide peels off the new one from a bottom corner (137, 138). The
// moving slide is cut into bands parallel to the fold line, each one quad.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

constexpr double kPi = 3.141592653589793;

float clampTo(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

// Bends one corner in place around a cylinder of radius r that follows the fold line y = m*x + c.
// At k = 0 the line touches a bottom corner and nothing moves; at k = 1 it touches the opposite
// top corner and no point is ahead of it.
void GlesSlideShowRenderer::curlVertex(float k, float m, float span, Corner* corner,
                                       float r) const {
  const float L = std::sqrt(1 + m * m);
  float c = span * k;
  if (m > 0) c -= m * m_fWidth;
  float d = ((corner->y - m * corner->x) - c) / L;
  if (d >= 0) return;
  d = -d;
  const float R = static_cast<float>(r * kPi);
  const float nx = -m / L, ny = 1 / L;
  if (d <= R) {
    // Within half a turn the distance d becomes the angle d / r, leaving the point r * sin(a)
    // behind the line. With r = 90, R is about 283, and d = 141 gives a quarter turn: 90 behind
    // and 90 high.
    const double a = d * (1 / R) * kPi;
    const float d1 = static_cast<float>(d - r * std::sin(a));
    corner->x += nx * d1;
    corner->y += ny * d1;
    corner->z = static_cast<float>(r * (1 - std::cos(a)));
  } else {
    // Past half a turn the slide lies flat again at height 2 * r, d - R beyond the line. Both
    // branches agree at d = R, so no seam opens.
    const float d2 = 2 * d - R;
    corner->x += nx * d2;
    corner->y += ny * d2;
    corner->z = 2 * r;
  }
}

// Walks two points round the slide's outline, A along the bottom edge and then up one side, B up
// the other side and then along the top, and draws the band between successive pairs. yb - ya
// stays equal to wd, which keeps the line from A to B parallel to the fold.
void GlesSlideShowRenderer::curlSweep(float k, int32_t moving, bool tiltIn) {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight;
  float m, c0, wd, span, ya0;
  switch (id) {
    case 129: m = -0.1f, c0 = 0.1f * W, wd = 0.1f * W, span = H + 0.1f * W, ya0 = -0.1f * W; break;
    case 130: m = 0.1f, c0 = 0, wd = 0.1f * W, span = H + 0.1f * W, ya0 = -0.1f * W; break;
    case 137: m = 1, c0 = 0, wd = W, span = W + H, ya0 = -W; break;
    default: m = -1, c0 = W, wd = W, span = W + H, ya0 = -W; break;
  }
  const float r = static_cast<float>(0.1 * H), step = span / 100;
  const float A0 = id == 129 ? -0.19635f : -0.10908f, A1 = id == 129 ? -0.10908f : -0.19635f;
  auto pointA = [&](float y) {
    return Corner{clampTo(-(y + c0) / m, 0, W), clampTo(y, 0, H), 0, 0, 0};
  };
  auto pointB = [&](float y) {
    return Corner{clampTo((H - (y - (wd - c0))) / m, 0, W), clampTo(y, 0, H), 0, 0, 0};
  };
  glBindTexture(GL_TEXTURE_2D, tex(moving));
  float ya = ya0, yb = 0;
  // The sweep passes the slide in about a hundred bands; the bound only
  // guards against a degenerate slide.
  for (int32_t band = 0; band < 400 && step > 0; ++band) {
    setPosOffset(0, 0, 0);
    setRotationPivot(0, 0, 0, false);
    setModelViewProjection(0, 0, 0, 0);
    if (ya > H && yb > H) break;
    float ya1 = ya + step, yb1 = yb + step;
    // End the band exactly where A turns from the bottom edge to the side, or the quad would cut
    // off that corner; yb1 moves along to keep the distance wd. B gets the same treatment at the
    // top.
    if (ya < 0 && ya1 > 0) {
      ya1 = 0;
      yb1 = wd;
    }
    if (yb < H && yb1 > H) {
      yb1 = H;
      ya1 = H - wd;
    }
    Corner c[4] = {pointA(ya), pointA(ya1), pointB(yb1), pointB(yb)};
    for (Corner& corner : c) {
      // Texture coordinates come from the flat position, so they are stored before the curl moves
      // the corner.
      corner.tx = corner.x;
      corner.ty = corner.y;
      curlVertex(k, m, span, &corner, r);
      if (tiltIn) {
        // The tilt is zero while fully rolled and greatest at k = 0, where drawCurlIn carries on
        // from the same angles with f = 1.
        const double beta = (1 - k) * (A0 + (A1 - A0) * corner.x / W);
        const float below = H - corner.y;
        corner.y = static_cast<float>(H - below * std::cos(beta));
        corner.z = static_cast<float>(corner.z + below * std::sin(beta));
      }
    }
    drawQuad3D(c[0], c[1], c[2], c[3], false);
    ya = ya1;
    yb = yb1;
  }
}

void GlesSlideShowRenderer::drawCurlIn() {
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  int32_t oldTex = m_texBack, newTex = m_texFront;
  if (m_bReverse != 0) std::swap(oldTex, newTex);
  setCameraDistance(2 * H);
  setModelViewProjection(0, 0, 0, 0);
  glUniform1f(u_alpha, 1);
  glBindTexture(GL_TEXTURE_2D, tex(oldTex));
  drawFullSlide();
  glEnable(GL_DEPTH_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  setPosOffset(0, 0, 0);
  setRotationPivot(0, 0, 0, false);
  setModelViewProjection(0, 0, 0, 0);
  // Unrolling takes the first 70 percent, so q = 0.35 gives k = 0.5. After that the slide is flat,
  // one quad is enough, and f falls from 1 to 0 to remove the tilt.
  if (static_cast<double>(q) < 0.7) {
    curlSweep(static_cast<float>(1 - q / 0.7), newTex, true);
  } else {
    const int32_t id = m_tEffect.sfType;
    const float A0 = id == 129 ? -0.19635f : -0.10908f, A1 = id == 129 ? -0.10908f : -0.19635f;
    const float f = static_cast<float>(1 - (q - 0.7) / 0.3);
    Corner c[4] = {{0, 0, 0, 0, 0}, {0, H, 0, 0, H}, {W, H, 0, W, H}, {W, 0, 0, W, 0}};
    for (Corner& corner : c) {
      const double beta = f * (A0 + (A1 - A0) * corner.x / W);
      const float below = H - corner.y;
      corner.y = static_cast<float>(H - below * std::cos(beta));
      corner.z = static_cast<float>(corner.z + below * std::sin(beta));
    }
    glBindTexture(GL_TEXTURE_2D, tex(newTex));
    drawQuad3D(c[0], c[1], c[2], c[3], false);
  }
  glDisable(GL_DEPTH_TEST);
}

void GlesSlideShowRenderer::drawCurlOff() {
  const float H = m_fHeight, q = directedProgress();
  int32_t oldTex = m_texBack, newTex = m_texFront;
  if (m_bReverse != 0) std::swap(oldTex, newTex);
  setCameraDistance(2 * H);
  setModelViewProjection(0, 0, 0, 0);
  glUniform1f(u_alpha, 1);
  glBindTexture(GL_TEXTURE_2D, tex(newTex));
  drawFullSlide();
  glEnable(GL_DEPTH_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Here q serves directly as k, so the slide starts flat and rolls up, the opposite course to
  // drawCurlIn.
  curlSweep(q, oldTex, false);
  glDisable(GL_DEPTH_TEST);
}

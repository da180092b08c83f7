// Flat transitions: fades, the cut through black, the flash, the layered
// wipes, and the wipes, splits, shapes and wheels in which one slide shows
// inside a region drawn over the other. Each draws one frame from the step's
// progress after the per-step reset (black frame, neutral uniforms), with
// blending on.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

}  // namespace

// Id 2 fades the old slide out before the new one fades in: p = 0.25 gives opacities 0.5 and 0, p
// = 0.75 gives 0 and 0.5. For other ids the two fades overlap.
void GlesSlideShowRenderer::drawFadeTransition() {
  const float p = m_fProgress;
  float oldAlpha = 1.0f - p, newAlpha = p;
  if (m_tEffect.sfType == 2) {
    const float s = 2.0f * p;
    oldAlpha = s > 1.0f ? 0.0f : 1.0f - s;
    newAlpha = s > 1.0f ? s - 1.0f : 0.0f;
  }
  glUniform1f(u_alpha, oldAlpha);
  glBindTexture(GL_TEXTURE_2D, tex(m_texBack));
  drawFullSlide();
  glUniform1f(u_alpha, newAlpha);
  glBindTexture(GL_TEXTURE_2D, tex(m_texFront));
  drawFullSlide();
}

// The second half draws nothing, so the frame stays black. The midpoint is a whole-number
// division: of 5 steps, indices 0 and 1 show the old slide.
void GlesSlideShowRenderer::drawCutThroughBlack() {
  if (m_nIndex < m_nStepCount / 2) {
    glBindTexture(GL_TEXTURE_2D, tex(m_texBack));
    drawFullSlide();
  } else {
    glBindTexture(GL_TEXTURE_2D, 0);
  }
}

// The value in u_inccolour climbs to 1 at the midpoint and falls back, and the slides are
// exchanged at that peak. The exchange goes by step index but the value by p, so the two must keep
// pace.
void GlesSlideShowRenderer::drawFlashTransition() {
  const float p = m_fProgress;
  if (m_nIndex < m_nStepCount / 2) {
    glUniform3f(u_inccolour, 2 * p, 2 * p, 2 * p);
    glBindTexture(GL_TEXTURE_2D, tex(m_texBack));
  } else {
    const float w = 2 * (1 - p);
    glUniform3f(u_inccolour, w, w, w);
    glBindTexture(GL_TEXTURE_2D, tex(m_texFront));
  }
  drawFullSlide();
}

void GlesSlideShowRenderer::drawLayerWipeTransition() {
  const int32_t id = m_tEffect.sfType;
  const float p = m_fProgress, W = m_fWidth, H = m_fHeight;
  const float s = 2 * p - 1;
  // The wipe width a is W at p = 0, zero at the midpoint and W again at p = 1, so the same column
  // code takes old content away and brings new content in.
  const float a = std::fabs(s) * W, b = W - a, f = 0.100000024f * p;
  enum Channel { kAlpha, kMul };
  // The soft edges: one-pixel columns whose opacity (or brightness) falls
  // from 1 to 0 over the edge.
  auto leftColumns = [&](Channel channel) {
    // Full strength up to x = a, then down to 0 at 2 * a: with W = 1000 and p = 0.25, solid to 500
    // and gone at 1000. When a is 0 the loop does not run, so there is no division by zero.
    for (float x = 0; x < 2 * a; x += 1) {
      const float v = std::min((2 * a - x) / a, 1.0f);
      glUniform1f(channel == kAlpha ? u_alpha : u_mulcolour, v);
      drawRect(x, 0, x + 1, H);
    }
  };
  auto rightColumns = [&](Channel channel) {
    for (float x = std::trunc(2 * b - W); x < W; x += 1) {
      // The mirror image, since W - b equals a: with W = 1000 and p = 0.4 the value rises from 0
      // at x = 600 to 1 at 800.
      const float v = W - b > 0 ? std::min((x + W - 2 * b) / (W - b), 1.0f) : 1.0f;
      glUniform1f(channel == kAlpha ? u_alpha : u_mulcolour, v);
      drawRect(x, 0, x + 1, H);
    }
  };

  // Backgrounds.
  if (id == 61 || id == 62) {
    glBindTexture(GL_TEXTURE_2D, tex(p < 0.5f ? m_texBack : m_texFront));
    if (id == 61) {
      leftColumns(kAlpha);
    } else {
      rightColumns(kAlpha);
    }
  } else {
    glBindTexture(GL_TEXTURE_2D, tex(m_texBack));
    drawFullSlide();
    glBindTexture(GL_TEXTURE_2D, tex(m_texFront));
    glUniform1f(u_alpha, p);
    drawFullSlide();
  }
  // The column loops leave their last value in the uniform, so both return to 1 before the objects
  // are drawn.
  glUniform1f(u_alpha, 1);
  glUniform1f(u_mulcolour, 1);

  // The old slide's objects drift left and up.
  if (m_bInitial == 0 && p < 0.5f) {
    glBindTexture(GL_TEXTURE_2D, tex(m_texLayer[0]));
    // At p = 0.5 the sideways shift is 0.025 W, and the new objects start from the same distance
    // on the other side.
    setPosOffset(-(W / 2) * f, (H / 2) * f, 0.2f * p);
    if (id == 61) {
      leftColumns(kMul);
    } else if (id == 62) {
      rightColumns(kMul);
    } else {
      glUniform1f(u_alpha, m_nIndex <= m_nStepCount / 2 ? 1 - 2 * p : 0.0f);
      drawFullSlide();
    }
    glUniform1f(u_alpha, 1);
    glUniform1f(u_mulcolour, 1);
  }

  // The new slide's objects settle from a drift right and down.
  if (p >= 0.5f) {
    glBindTexture(GL_TEXTURE_2D, tex(m_texLayer[1]));
    const float g = 0.100000024f - f;
    setPosOffset((W / 2) * g, (H / 2) * g, 0.2f * (1 - p));
    if (id == 59) {
      leftColumns(kAlpha);
    } else if (id == 60) {
      rightColumns(kAlpha);
    } else if (id == 61) {
      leftColumns(kMul);
    } else {
      rightColumns(kMul);
    }
    glUniform1f(u_alpha, 1);
    glUniform1f(u_mulcolour, 1);
  }
}

void GlesSlideShowRenderer::drawWipeTransition() {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  if (m_bReverse != 0) {
    drawFullThenBind(tex(m_texFront), tex(m_texBack));
  } else {
    drawFullThenBind(tex(m_texBack), tex(m_texFront));
  }
  // The diagonal front slants at 45 degrees and spans H along x, so it must travel W + H to cover
  // the slide. At 1600 x 900 and q = 0.5, d is 1250 and id 33's front runs from (1250, 0) to (350,
  // 900). Ids 30 to 33 start at the top right, bottom right, top left and bottom left corners.
  const float d = (W + H) * q;
  switch (id) {
    case 6:
      drawRect(0, H - H * q, W, H);
      return;
    case 7:
      drawRect(W - W * q, 0, W, H);
      return;
    case 8:
      drawRect(0, 0, W * q, H);
      return;
    case 9:
      drawRect(0, 0, W, H * q);
      return;
    default:
      break;
  }
  float c[4][2];
  if (id == 30) {
    const float v[4][2] = {{W + H - d, 0}, {W + H, 0}, {W, H}, {W - d, H}};
    std::copy(&v[0][0], &v[0][0] + 8, &c[0][0]);
  } else if (id == 31) {
    const float v[4][2] = {{W - d, 0}, {W, 0}, {W + H, H}, {W + H - d, H}};
    std::copy(&v[0][0], &v[0][0] + 8, &c[0][0]);
  } else if (id == 32) {
    const float v[4][2] = {{-H, 0}, {d - H, 0}, {d, H}, {0, H}};
    std::copy(&v[0][0], &v[0][0] + 8, &c[0][0]);
  } else if (id == 33) {
    const float v[4][2] = {{0, 0}, {d, 0}, {d - H, H}, {-H, H}};
    std::copy(&v[0][0], &v[0][0] + 8, &c[0][0]);
  } else {
    return;
  }
  drawQuadCorners(c[0], c[1], c[2], c[3], false);
}

// At q = 0 the two rectangles together cover the slide; at q = 1 neither has any area. Ids 26 and
// 28 shrink them towards the centre line, 27 and 29 towards the outer edges.
void GlesSlideShowRenderer::drawSplitTransition() {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  if (m_bReverse != 0) {
    drawFullThenBind(tex(m_texBack), tex(m_texFront));
  } else {
    drawFullThenBind(tex(m_texFront), tex(m_texBack));
  }
  const float h = H / 2, w = W / 2;
  switch (id) {
    case 26:
      drawRect(0, h * q, W, h);
      drawRect(0, h, W, H - h * q);
      break;
    case 27:
      drawRect(0, 0, W, h - h * q);
      drawRect(0, h * q + h, W, H);
      break;
    case 28:
      drawRect(w * q, 0, w, H);
      drawRect(w, 0, W - w * q, H);
      break;
    case 29:
      drawRect(0, 0, w - w * q, H);
      drawRect(w + w * q, 0, W, H);
      break;
    default:
      break;
  }
}

void GlesSlideShowRenderer::drawShapeTransition() {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  const float hw = W / 2, hh = H / 2, dx = hw * q, dy = hh * q;
  // Box in and plus keep the old slide in the region; the others show the
  // new one there. A backward station swaps the roles.
  const bool regionIsOld = id == 19 || id == 36;
  const bool underIsNew = regionIsOld != (m_bReverse != 0);
  if (underIsNew) {
    drawFullThenBind(tex(m_texFront), tex(m_texBack));
  } else {
    drawFullThenBind(tex(m_texBack), tex(m_texFront));
  }
  switch (id) {
    case 19:
      drawRect(dx, dy, W - dx, H - dy);
      break;
    case 20:
      drawRect(hw - dx, hh - dy, hw + dx, hh + dy);
      break;
    case 34: {
      // The table holds x, y offsets from the centre, which q scales. Its count must match the
      // arrays below. The fan has no centre vertex: it spreads from the first rim point, which
      // works because the outline is convex.
      const float* table = buildEllipseTable(180, W, H);
      if (table == nullptr) break;
      float pos[180 * 3], uv[180 * 2];
      for (int i = 0; i < 180; ++i) {
        const float x = hw + table[2 * i] * q, y = hh + table[2 * i + 1] * q;
        pos[3 * i] = x;
        pos[3 * i + 1] = y;
        pos[3 * i + 2] = 0;
        uv[2 * i] = x / W;
        uv[2 * i + 1] = y / H;
      }
      drawFanArrays(pos, uv, 180);
      break;
    }
    case 35: {
      // The tips lie W * q and H * q from the centre: at q = 0.5 they reach the slide's edges, and
      // at q = 1 the sides pass through its corners, so the slide is covered.
      const float c1[2] = {hw, hh - 2 * dy}, c2[2] = {hw - 2 * dx, hh}, c3[2] = {hw, hh + 2 * dy},
                  c4[2] = {hw + 2 * dx, hh};
      drawQuadCorners(c1, c2, c3, c4, false);
      break;
    }
    case 36:
      // Four rectangles shrink into the slide's corners and leave a widening plus between them.
      drawRect(0, 0, hw - dx, hh - dy);
      drawRect(0, H, hw - dx, hh + dy);
      drawRect(W, H, hw + dx, hh + dy);
      drawRect(W, 0, hw + dx, hh - dy);
      break;
    default:
      break;
  }
}

void GlesSlideShowRenderer::drawWheelTransition() {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, p = m_fProgress;
  const float hw = W / 2, hh = H / 2;
  const bool back = m_bReverse != 0;
  // Id 126 winds the old slide back: its forward station runs like the
  // others' backward one.
  const bool windBack = id == 126 ? !back : back;
  const float f = windBack ? 1 - p : p;
  std::vector<float> pos, uv;
  auto vertex = [&](float x, float y) {
    pos.push_back(x);
    pos.push_back(y);
    pos.push_back(0);
    uv.push_back(x / W);
    uv.push_back(y / H);
  };

  // Id 10 keeps one wedge, from angle phi round to 2 pi - phi, whose two edges close in
  // symmetrically as f grows.
  if (id == 10) {
    if (back) {
      drawFullThenBind(tex(m_texBack), tex(m_texFront));
    } else {
      drawFullThenBind(tex(m_texFront), tex(m_texBack));
    }
    const int32_t D = std::max(m_nStepCount, 1);
    const int32_t e = std::min(std::max(back ? D - m_nIndex : m_nIndex, 0), D);
    const float M = std::max(W, H);
    const float* table = buildEllipseTable(2 * D, M, M);
    if (table == nullptr) return;
    // The edges use table points e and 2 * D - 1 - e: with D = 40 and e = 10, points 10 and 69.
    const int32_t pi = std::min(e, 2 * D - 1), qi = std::max(2 * D - e - 1, 0);
    const float phi = kPi * f;
    vertex(hw, hh);
    vertex(hw + table[2 * pi] * 2.4f, hh + table[2 * pi + 1] * 2.4f);
    // The corners in the order top-right, bottom-right, bottom-left, top-left.
    for (int k = 0; k < 4; ++k) {
      const float angle = m_cornerAngle[k];
      // Slide corners inside the wedge become fan vertices, since a straight line between the two
      // edges would cut them off. They must come in order of angle or the fan would fold over
      // itself.
      if (angle > phi && angle < kTwoPi - phi) vertex(m_corner[k][0], m_corner[k][1]);
    }
    vertex(hw + table[2 * qi] * 2.4f, hh + table[2 * qi + 1] * 2.4f);
    drawFanArrays(pos.data(), uv.data(), static_cast<int32_t>(pos.size() / 3));
    return;
  }

  const int32_t spokes = id == 22 ? 2 : id == 23 ? 3 : id == 24 ? 4 : id == 25 ? 8 : 1;
  const bool regionIsNew = !windBack;
  if (regionIsNew) {
    drawFullThenBind(tex(m_texBack), tex(m_texFront));
  } else {
    drawFullThenBind(tex(m_texFront), tex(m_texBack));
  }
  const float R = std::sqrt(W * W + H * H) / 2;
  // The circle has 320 steps, shared among the spokes. Id 24 gets 80 per spoke, so f = 0.5 gives a
  // reach of 40, or 45 degrees, in blades starting at 0, 90, 180 and 270 degrees.
  const int32_t S = 320 / spokes;
  const int32_t reach = static_cast<int32_t>(static_cast<float>(S) * f);
  // The offset is set after the full slide is drawn, so it shifts the blades and not the slide
  // beneath. Id 10 has already returned and does not use it.
  if (m_bObjectOffset != 0) {
    if (m_bObjectShown == 0) return;
    setPosOffset(m_b3DCamera != 0 ? m_fObjectOffset3DX : m_fObjectOffsetX,
                 m_b3DCamera != 0 ? m_fObjectOffset3DY : m_fObjectOffsetY, 0);
  }
  for (int32_t k = 0; k < spokes; ++k) {
    pos.clear();
    uv.clear();
    pos.insert(pos.end(), {hw, hh, 0});
    uv.insert(uv.end(), {0.5f, 0.5f});
    // Angles run clockwise from the top, because sine gives x and cosine y. A reach of 0 yields
    // the centre and one rim point, which form no triangle.
    for (int32_t j = 0; j <= reach; ++j) {
      const float theta = static_cast<float>(k * S + j) * kTwoPi / 320.0f;
      vertex(hw + std::sin(theta) * R, hh + std::cos(theta) * R);
    }
    drawFanArrays(pos.data(), uv.data(), static_cast<int32_t>(pos.size() / 3));
  }
}

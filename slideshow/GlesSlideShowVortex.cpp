// Transitions of flying pieces. The tile vortex (ids 78 to 81): the old
// slide in small square tiles that leave one after another in a sweep, each
// flung sideways and in depth while spinning, as the new slide's tiles
// arrive the same way in reverse. The shred (82 to 85): the slide torn into
// 25 jagged strips (or square tiles) over ten depth layers that tilt, fly
// apart in depth at the middle while the picture changes, and come back.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/context/KrHeap.h"
#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

constexpr int32_t kShredBounds = 49;
constexpr int32_t kShredHeights = 24;

// Tiles of about a sixtieth of the slide width: the grid, or false when the
// slide holds none.
bool tileGrid(float W, float H, int32_t* cols, int32_t* rows) {
  if (W <= 0 || H <= 0) return false;
  const float c = W / 60;
  *cols = static_cast<int32_t>(std::floor(W / c));
  const float r = std::floor(H / c);
  if (*cols < 1 || r < 1 || r > 32767) return false;
  *rows = static_cast<int32_t>(r);
  return static_cast<int64_t>(*cols) * *rows <= 32767;
}

}  // namespace

void GlesSlideShowRenderer::drawTileVortexTransition() {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, s = directedProgress();
  int32_t cols = 0, rows = 0;
  if (!tileGrid(W, H, &cols, &rows)) return;
  const int32_t n = cols * rows;
  const bool sideways = id == 78 || id == 79;
  const int16_t* order =
      sideways ? buildWindowShuffle(n, rows, rows / 4) : buildWindowShuffle(n, cols, cols / 4);
  if (order == nullptr) return;
  const float tw = W / static_cast<float>(cols), th = H / static_cast<float>(rows);
  auto corner = [&](int32_t k, float* x0, float* y0) {
    const int32_t i = order[k];
    int32_t col, row;
    switch (id) {
      case 78:
        col = i / rows;
        row = i % rows;
        break;
      case 79:
        col = cols - 1 - i / rows;
        row = i % rows;
        break;
      case 80:
        col = i % cols;
        row = rows - 1 - i / cols;
        break;
      default:
        col = i % cols;
        row = i / cols;
        break;
    }
    *x0 = static_cast<float>(col) * W / static_cast<float>(cols);
    *y0 = static_cast<float>(row) * H / static_cast<float>(rows);
  };
  int32_t first = m_texBack, second = m_texFront;
  if (m_bReverse != 0) std::swap(first, second);
  const float nf = static_cast<float>(n);
  // One pass over the tiles of a picture: those of rank below n g are
  // released; `mirror` flips the pivot's side and the turn for the incoming
  // tiles.
  auto pass = [&](float g, bool mirror) {
    const float side = mirror ? -1.0f : 1.0f;
    for (int32_t k = 0; k < n; ++k) {
      float x0, y0;
      corner(k, &x0, &y0);
      const float kf = static_cast<float>(k), u = kf / nf;
      if (kf < nf * g) {
        const bool odd = (k & 1) != 0;
        const float d = (odd ? 1.0f : -1.0f) * (g - u);
        const float f = odd ? u - 1.1f * g : 1.1f * g - u;
        const float turn = side * 120 * g * (nf * g - kf) / nf;
        const float shift = (odd ? -1.0f : 1.0f) * side;  // of the pivot, in quarter slides
        const float depth = odd ? -H / 2 : H / 2;
        if (sideways) {
          setPosOffset(W * d / 4, 0, 2.5f * f * H);
          setRotationPivot(x0 + shift * W / 4, y0, depth, false);
          setModelViewProjection(0, turn, 0, 0);
        } else {
          setPosOffset(0, H * d / 4, 2.5f * f * H);
          setRotationPivot(x0, y0 + shift * H / 4, depth, false);
          setModelViewProjection(turn, 0, 0, 0);
        }
      } else {
        // The pivot and the camera stay as the last released tile left them.
        setPosOffset(0, 0, 0);
      }
      drawRect(x0, y0, x0 + tw, y0 + th);
    }
  };
  const float g = 1.97f * s, g16 = std::pow(g, 16.0f);
  glEnable(GL_DEPTH_TEST);
  // Tiles still in place lie in the plane of those of the other picture.
  glDepthFunc(GL_LEQUAL);
  glClear(GL_DEPTH_BUFFER_BIT);
  // A pass at opacity 0 would hide the other picture's tiles behind
  // invisible ones: it is left out.
  if (1 - g16 > 0) {
    glUniform1f(u_alpha, 1 - g16);
    glBindTexture(GL_TEXTURE_2D, tex(first));
    pass(g, false);
  }
  setPosOffset(0, 0, 0);
  setRotationPivot(0, 0, 0, false);
  setModelViewProjection(0, 0, 0, 0);
  if (g16 > 0) {
    glUniform1f(u_alpha, g16);
    glBindTexture(GL_TEXTURE_2D, tex(second));
    pass(1.97f * (1 - s), true);
  }
  glUniform1f(u_alpha, 1);
  glDepthFunc(GL_LESS);
  glDisable(GL_DEPTH_TEST);
}

void GlesSlideShowRenderer::drawShredTransition() {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight, s = directedProgress();
  const bool strips = id == 82 || id == 83;
  // The heights of the tears are drawn below three quarters of the slide
  // height: a slide under 2 pixels high has none, and is not torn.
  const int32_t tearSpan = static_cast<int32_t>(std::floor(0.75f * H));
  if (strips && tearSpan < 1) return;
  int32_t cols = 0, rows = 0;
  if (!strips && !tileGrid(W, H, &cols, &rows)) return;
  const int32_t n = cols * rows;
  if (!buildStepTable(1, 1601, 670)) return;
  const int16_t* order = nullptr;
  if (strips) {
    if (m_pShredTable == nullptr) {
      auto* table = static_cast<float*>(
          KrMallocOrNull(static_cast<int32_t>((kShredBounds + kShredHeights) * sizeof(float))));
      if (table == nullptr) {
        g_isMemErr = true;
        return;
      }
      float v = W;
      for (int32_t k = kShredBounds; k >= 1; --k) {
        table[kShredBounds - k] = v;
        const int64_t span = static_cast<int64_t>(std::floor(v / static_cast<float>(k) + 1));
        const float r = static_cast<float>(lrand48() % std::max<int64_t>(span, 1));
        v -= r + (W / 25) * 0.25f;
        if (v < 0) v = 0;
      }
      for (int32_t j = 0; j < kShredHeights; ++j) {
        table[kShredBounds + j] = static_cast<float>(lrand48() % tearSpan) + 0.125f * H;
      }
      m_pShredTable = table;
    }
    order = buildShuffle(25);
  } else {
    order = buildShuffle(n);
  }
  if (order == nullptr) return;

  float sign = 1;
  int32_t picture = m_bReverse != 0 ? m_texFront : m_texBack;
  if (s > 0.5f) {
    picture = m_bReverse != 0 ? m_texBack : m_texFront;
    if (id == 83 || id == 85) sign = -1;
  }
  glEnable(GL_DEPTH_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  glBindTexture(GL_TEXTURE_2D, tex(picture));
  setRotationPivot(W / 2, H / 2, 0, false);
  float a, sigma = 0;
  if (s < 0.3f) {
    a = 3.33f * s;
  } else if (s >= 0.7f) {
    a = 3.33f * (1 - s);
  } else {
    a = 1;
    const float d = 0.2f - std::fabs(0.5f - s);
    const int32_t idx = std::min(std::max(static_cast<int32_t>(std::floor(d * 1600 * 5)), 0), 1600);
    sigma = static_cast<float>(m_pStepTable[idx]) / 100;
  }
  const float* x = m_pShredTable;
  const float* h = m_pShredTable != nullptr ? m_pShredTable + kShredBounds : nullptr;
  for (int32_t L = 1; L <= 10; ++L) {
    const float spread = L <= 5 ? -sigma : sigma;
    setPosOffset(0, 0, ((static_cast<float>(L) - 6) * a / 10 + spread) * H);
    setModelViewProjection(30 * a, 20 * a * sign, 20 * a * sign, 0.7f * a);
    if (strips) {
      for (int32_t pos = 25 * (L - 1) / 10; pos < 25 * L / 10; ++pos) {
        const int32_t j = order[pos];
        if (j == 0) {
          drawRect(x[0], 0, x[1], H);
          drawRect(x[1], h[0], x[2], 0);
        } else if (j < 24) {
          drawRect(x[2 * j - 1], H, x[2 * j], h[j - 1]);
          drawRect(x[2 * j], 0, x[2 * j + 1], H);
          drawRect(x[2 * j + 1], h[j], x[2 * j + 2], 0);
        } else {
          drawRect(x[47], H, x[48], h[23]);
          drawRect(x[48], 0, 0, H);
        }
      }
    } else {
      const float tw = W / static_cast<float>(cols), th = H / static_cast<float>(rows);
      for (int32_t pos = n * (L - 1) / 10; pos < n * L / 10; ++pos) {
        const int32_t i = order[pos];
        const float x0 = static_cast<float>(i % cols) * tw, y0 = static_cast<float>(i / cols) * th;
        drawRect(x0, y0, x0 + tw, y0 + th);
      }
    }
  }
  glDisable(GL_DEPTH_TEST);
}

void GlesSlideShowRenderer::freeShredTable() {
  KrFree(m_pShredTable);
  m_pShredTable = nullptr;
}

// Transitions that reveal the new slide piece by piece: the dissolve in
// 15-pixel cells and the random bars one pixel wide, both in a random order
// drawn once per station, and the comb, whose strips of the old slide slide
// out alternately to both sides with eased motion.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

constexpr int32_t kCell = 15;

}  // namespace

// Every frame repaints the old slide whole and then all cells revealed so far, so nothing depends
// on the previous frame. That works only while the shuffle keeps its order for the whole station;
// a new order per frame would make cells flicker back.
void GlesSlideShowRenderer::drawDissolveTransition() {
  const int32_t W = static_cast<int32_t>(m_fWidth), H = static_cast<int32_t>(m_fHeight);
  // Both counts round up so that a partial cell at the far edge is still covered: a width of 100
  // gives 7 columns, the last reaching to 105.
  const int32_t cols = (W + kCell - 1) / kCell, rows = (H + kCell - 1) / kCell;
  const int32_t n = cols * rows;
  const int16_t* order = buildShuffle(n);
  if (order == nullptr) return;
  drawFullThenBind(tex(m_texBack), tex(m_texFront));
  // Truncation reveals a cell only once its full share of progress has passed: 7 cells at progress
  // 0.5 show 3. At progress 1 all n are drawn, so the last frame is the complete new slide.
  const int32_t shown = std::min(n, static_cast<int32_t>(static_cast<float>(n) * m_fProgress));
  for (int32_t k = 0; k < shown; ++k) {
    const int32_t c = order[k];
    // A cell number counts along the rows: with 7 columns, number 9 is column 2 of row 1, at x 30
    // and y 15.
    const float x = static_cast<float>((c % cols) * kCell), y = static_cast<float>((c / cols) * kCell);
    drawRect(x, y, x + kCell, y + kCell);
  }
}

void GlesSlideShowRenderer::drawRandomBarsTransition() {
  const bool rows = m_tEffect.sfType == 56;
  // There is one bar per pixel line, so the order must hold as many entries as the slide has rows
  // (id 56) or columns (id 57).
  const int32_t n = static_cast<int32_t>(rows ? m_fHeight : m_fWidth);
  const int16_t* order = buildShuffle(n);
  if (order == nullptr) return;
  drawFullThenBind(tex(m_texBack), tex(m_texFront));
  const int32_t shown = std::min(n, static_cast<int32_t>(static_cast<float>(n) * m_fProgress));
  for (int32_t k = 0; k < shown; ++k) {
    const float line = static_cast<float>(order[k]);
    if (rows) {
      drawRect(0, line, m_fWidth, line + 1);
    } else {
      drawRect(line, 0, line + 1, m_fHeight);
    }
  }
}

// The strips move over a slide that stays still beneath them. A backward station exchanges the two
// slides and also runs the time from the end, so it shows the forward frames in reverse.
void GlesSlideShowRenderer::drawCombTransition() {
  const bool sideways = m_tEffect.sfType == 54;
  const float W = m_fWidth, H = m_fHeight, cell = W / 10.0f;
  const int32_t dist = static_cast<int32_t>(sideways ? W : H);
  // Strips are about a tenth of the width thick in both directions. A 1000 by 750 slide has a cell
  // of 100 and so 7 rows for id 54; the drawing divides the height by 7, so the rows still fill
  // it.
  const int32_t n = cell > 0 ? static_cast<int32_t>((sideways ? H : W) / cell) : 0;
  const bool back = m_bReverse != 0;
  setPosOffset(0, 0, 0);
  glBindTexture(GL_TEXTURE_2D, tex(back ? m_texBack : m_texFront));
  drawFullSlide();
  const int32_t D = std::max(m_nStepCount, 0);
  const int32_t half = (D + 1) / 2;
  // The table covers only the first half of the way, with one entry per ten milliseconds: 1000 ms
  // give a half of 500 and 50 entries. The second half reads the same table mirrored.
  if (!buildStepTable(1, (half + 9) / 10, dist / 2)) return;
  const int32_t e = std::min(std::max(m_nIndex, 0), D);
  const int32_t ePrime = back ? D - e : e;
  glBindTexture(GL_TEXTURE_2D, tex(back ? m_texFront : m_texBack));
  for (int32_t k = 0; k < n; ++k) {
    int32_t t = ePrime;
    if (sideways) {
      // Each row runs half as fast again and starts later, bottom to top.
      const float spread = n > 1 ? 0.5f * static_cast<float>(D) * k / static_cast<float>(n - 1) : 0.0f;
      // With 1000 ms, the first row is through at about 667 ms, while the last one starts at about
      // 333 ms and arrives at the very end, since 1.5 * 1000 - 500 = 1000. The clamp below holds
      // waiting rows at 0 and finished ones at the last step.
      t = static_cast<int32_t>(std::floor(1.5f * static_cast<float>(ePrime) - spread));
      t = std::min(std::max(t, 0), std::max(D - 1, 0));
    }
    int32_t off;
    if (t < half) {
      off = m_pStepTable[std::min(t / 10, m_nStepTableLen - 1)];
    } else {
      // Counting back from the end makes the strip arrive as it set out: for 1000 ms, t = 750
      // reads entry 24 and subtracts it from the full distance.
      const int32_t i = std::min(std::max((D - t - 1) / 10, 0), m_nStepTableLen - 1);
      off = dist - m_pStepTable[i];
    }
    if (k % 2 == 1) off = -off;
    if (sideways) {
      setPosOffset(static_cast<float>(off), 0, 0);
      // Both edges come from the same formula, so the end of one strip is exactly the start of the
      // next and no gap opens between them.
      drawRect(0, H * k / n, W, H * (k + 1) / n);
    } else {
      setPosOffset(0, static_cast<float>(off), 0);
      drawRect(W * k / n, 0, W * (k + 1) / n, H);
    }
  }
}

// ---- pieces turned in 3-D ----

void GlesSlideShowRenderer::drawPrismStripsTransition() {
  const bool rows = m_tEffect.sfType == 50;
  const float W = m_fWidth, H = m_fHeight;
  // Strips are at most 40 pixels thick, the count being rounded up: a height of 750 gives 19
  // strips of about 39.5 pixels.
  const int32_t n = rows ? (static_cast<int32_t>(H) + 40 - 1) / 40 : (static_cast<int32_t>(W) + 40 - 1) / 40;
  if (n < 1) return;
  const float h = H / n, w = W / n, depth = (H / n) / 1.73f;
  const bool back = m_bReverse != 0;
  const float q = directedProgress();
  glEnable(GL_DEPTH_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  const float mid = static_cast<float>(n - 1) / 2.0f;
  const float midSteps = std::floor(mid);
  for (int32_t k = 0; k < n; ++k) {
    // The middle strips start first.
    const float delay = midSteps > 0 ? std::floor(std::fabs(mid - k)) * 60.0f / midSteps : 0.0f;
    // The delay is an angle. The sweep of 180 degrees is the 120 of one strip's turn plus the
    // longest delay of 60, so the outermost strips finish exactly at q = 1, while a middle strip
    // without delay is done at q = 2/3.
    const float base = -180.0f * q;
    const float a1 = std::min(std::max(delay + base, -120.0f), 0.0f);
    // This stays 120 degrees ahead of a1 under both clamps, so the two pictures behave like
    // neighbouring faces of one three-sided prism. Changing only one of the clamps would pull the
    // faces apart.
    const float a2 = std::min(std::max(120.0f + base + delay, 0.0f), 120.0f);
    if (rows) {
      const float y0 = k * h;
      setRotationPivot(0, y0 + h / 2, depth, false);
      setModelViewProjection(a1, 0, 0, 0);
      glBindTexture(GL_TEXTURE_2D, tex(back ? m_texFront : m_texBack));
      drawRect(0, y0, W, y0 + h);
      setModelViewProjection(a2, 0, 0, 0);
      glBindTexture(GL_TEXTURE_2D, tex(back ? m_texBack : m_texFront));
      drawRect(0, y0, W, y0 + h);
    } else {
      const float x0 = k * w;
      setRotationPivot(x0 + w / 2, 0, depth, true);
      setModelViewProjection(0, a1, 0, 0);
      glBindTexture(GL_TEXTURE_2D, tex(back ? m_texFront : m_texBack));
      drawRect(x0, 0, x0 + w, H);
      setModelViewProjection(0, a2, 0, 0);
      glBindTexture(GL_TEXTURE_2D, tex(back ? m_texBack : m_texFront));
      drawRect(x0, 0, x0 + w, H);
    }
  }
  // Other transitions paint one slide over the other at the same depth, so the depth test must not
  // stay on after this one.
  glDisable(GL_DEPTH_TEST);
}

// Each cell turns half a circle from the old slide to the new. A backward station keeps the time
// and the textures as they are, and mirrors the order of the cells and the sense of the turn
// instead.
void GlesSlideShowRenderer::drawCheckerFlipTransition() {
  const bool columns = m_tEffect.sfType == 52;
  const float W = m_fWidth, H = m_fHeight;
  const int32_t iW = static_cast<int32_t>(W), iH = static_cast<int32_t>(H);
  if (iH < 1) return;
  // Five rows are fixed, and the column count is rounded up to keep the cells nearly square: 1000
  // by 750 gives 7 columns, with cells of about 143 by 150.
  const int32_t n = (iH + 5 * iW - 1) / iH;
  const int32_t count = 5 * n;
  // The order holds 16-bit cell numbers, which limits the count.
  if (n < 1 || count > 32767) return;
  const int16_t* order = buildBlockShuffle(count, columns ? n : 5);
  if (order == nullptr) return;
  std::vector<float> angle;
  try {
    angle.assign(static_cast<size_t>(count), 0.0f);
  } catch (const std::bad_alloc&) {
    // nextStation reads this flag after the draw and ends the station on the same tick, so the
    // slide changes without the rest of the effect.
    g_isMemErr = true;
    return;
  }
  const float p = m_fProgress;
  for (int32_t k = 0; k < count; ++k) {
    // The factor 10 * n is twice the count, so each cell needs half of the progress for its turn.
    // With 35 cells, the first is done at 0.5 and the last turns from 34/70 to 69/70, just before
    // the end.
    const float a = (10.0f * n * p - k) * 180.0f / count;
    angle[static_cast<size_t>(order[k])] = std::min(std::max(a, 0.0f), 180.0f);
  }
  const float w = W / n, h = H / 5;
  const bool back = m_bReverse != 0;
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glCullFace(GL_BACK);
  for (int32_t c = 0; c < count; ++c) {
    float x0, y0, a = angle[static_cast<size_t>(c)];
    if (columns) {
      y0 = static_cast<float>(c % 5) * h;
      x0 = static_cast<float>(back ? n - 1 - c / 5 : c / 5) * w;
      if (back) a = -a;
      setModelViewProjection(0, a, 0, 0);
    } else {
      x0 = static_cast<float>(c % n) * w;
      y0 = static_cast<float>(back ? c / n : 4 - c / n) * h;
      if (back) a = -a;
      setModelViewProjection(a, 0, 0, 0);
    }
    setRotationPivot(x0 + w / 2, y0 + h / 2, 0, false);
    glBindTexture(GL_TEXTURE_2D, tex(m_texBack));
    drawRect(x0, y0, x0 + w, y0 + h, false);
    glBindTexture(GL_TEXTURE_2D, tex(m_texFront));
    drawRect(x0, y0, x0 + w, y0 + h, true);
  }
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

// Ids 70 to 73 turn hexagons and 74 to 77 diamonds, on the same staggered grid. A backward station
// exchanges the slides and runs the progress down from 1.
void GlesSlideShowRenderer::drawCellSweepFlipTransition() {
  const int32_t id = m_tEffect.sfType;
  const float W = m_fWidth, H = m_fHeight;
  const float c = W / 25.0f, r = 0.866f * c;
  if (c <= 0 || r <= 0) return;
  // The two extra columns and rows carry the grid past the slide's edges, where the staggered rows
  // would otherwise leave uncovered notches.
  const int32_t cols = static_cast<int32_t>(W / c) + 2, rows = static_cast<int32_t>(H / r) + 2;
  const int32_t count = rows * cols;
  if (count > 32767) return;
  const bool back = m_bReverse != 0;
  const GLuint first = tex(back ? m_texFront : m_texBack), second = tex(back ? m_texBack : m_texFront);
  const float s = back ? 1.0f - m_fProgress : m_fProgress;
  std::vector<float> angle;
  try {
    angle.assign(static_cast<size_t>(count), 0.0f);
  } catch (const std::bad_alloc&) {
    return;
  }
  const bool byRows = id == 70 || id == 72 || id == 74 || id == 76;
  const int16_t* order = buildWindowShuffle(count, byRows ? rows : cols, 8);
  if (order == nullptr) return;
  glEnable(GL_CULL_FACE);
  setRotationPivot(W / 2, H / 2, 0, false);
  for (int32_t k = 0; k < count; ++k) {
    const float a = (2.0f * count * s - k) * 180.0f / count;
    angle[static_cast<size_t>(order[k])] = std::min(std::max(a, 0.0f), 180.0f);
  }
  const bool hexagons = id <= 73;
  for (int32_t j = 0; j < count; ++j) {
    setModelViewProjection(0, angle[static_cast<size_t>(j)], 0, 0);
    const int32_t i = order[j];
    float x = 0, y = 0;
    if (id == 70 || id == 76 || id == 72 || id == 74) {
      // Numbers run along a column first here, so rising numbers cross the slide sideways, from
      // the right for ids 72 and 74. The other branch runs along rows, so they cross it
      // vertically.
      const int32_t m = i % rows, t = i / rows;
      x = t * c + (m % 2 == 1 ? c / 2 : 0.0f);
      if (id == 72 || id == 74) x = W - x;
      y = r * m;
    } else {
      const int32_t t = i / cols, m = i % cols;
      x = m * c + (t % 2 == 1 ? c / 2 : 0.0f);
      y = id == 71 || id == 77 ? H - r * t : r * t;
    }
    setRotationPivot(x, y, 0, false);
    // Opposite faces are culled for the two slides, so a cell shows only one of them at a time and
    // needs no depth test.
    glCullFace(GL_FRONT);
    glBindTexture(GL_TEXTURE_2D, first);
    if (hexagons) {
      drawHexCell(x, y, c / 0.866f, false);
    } else {
      drawDiamondCell(x, y, c / 2, 0.866f * c, false);
    }
    glCullFace(GL_BACK);
    glBindTexture(GL_TEXTURE_2D, second);
    if (hexagons) {
      drawHexCell(x, y, c / 0.866f, true);
    } else {
      drawDiamondCell(x, y, c / 2, 0.866f * c, true);
    }
  }
  glDisable(GL_CULL_FACE);
}

// Both sets of cells use one shuffled order, the old set shrinking from its tail while the new one
// grows from its head. The cells alone do not fill the slide, so whole-slide layers at both ends
// join the effect to the plain pictures.
void GlesSlideShowRenderer::drawHexFlyTransition() {
  const float W = m_fWidth, H = m_fHeight;
  const float c = W / 10.0f, r = 0.866f * c;
  if (c <= 0 || r <= 0) return;
  const int32_t cols = static_cast<int32_t>(W / c) - 1, rows = static_cast<int32_t>(H / r);
  if (cols < 1 || rows < 1) return;
  const int32_t n = rows * cols;
  const int16_t* order = buildShuffle(n);
  if (order == nullptr) return;
  const int32_t centre = (rows / 2) * cols + cols / 2;
  auto drawCell = [&](int32_t i) {
    const int32_t t = i / cols, m = i % cols;
    const float x = (t % 2 == 0 ? c / 2 : c) + m * c, y = H - r * t - c / 2;
    drawHexCell(x, y, c, false);
  };
  // A whole layer of the bound picture, one column at a time, fading across.
  auto fadeLayer = [&](float strength) {
    for (int32_t i = static_cast<int32_t>(W); i >= 1; --i) {
      // Alpha is constant within a draw call, hence one call per pixel column. Strength 2 is
      // opaque across the whole width; strength 1 fades from opaque at the right edge to nothing
      // at the left.
      glUniform1f(u_alpha, strength - (W - static_cast<float>(i)) / W);
      drawRect(static_cast<float>(i - 1), 0, static_cast<float>(i), H);
    }
  };
  const bool back = m_bReverse != 0;
  const float s = directedProgress(), d = m_fCameraDist;
  setRotationPivot(W / 2, H / 2, 0, false);

  // The old cells fly toward and past the viewer while the set turns.
  glUniform1f(u_alpha, 1 - s);
  glBindTexture(GL_TEXTURE_2D, tex(back ? m_texFront : m_texBack));
  setModelViewProjection(0, 0, 90 * s, 0);
  setPosOffset(0, 0, 2 * d * H * s);
  const int32_t leaving = static_cast<int32_t>((1 - s) * static_cast<float>(n));
  for (int32_t k = 0; k < leaving && k < n; ++k) {
    if (order[k] != centre) drawCell(order[k]);
  }
  if (s < 0.2f) fadeLayer((0.2f - s) * 10);

  // The new cells arrive from behind, turning into place.
  glUniform1f(u_alpha, s);
  glBindTexture(GL_TEXTURE_2D, tex(back ? m_texBack : m_texFront));
  // The turn runs from -90 degrees to 0 and the offset below likewise ends at 0, so the new cells
  // lie exactly in place at s = 1.
  setModelViewProjection(0, 0, 90 * (s - 1), 0);
  setPosOffset(0, 0, 2 * d * H * (s - 1));
  const int32_t arriving = static_cast<int32_t>(s * static_cast<float>(n));
  for (int32_t k = 0; k < arriving && k < n; ++k) drawCell(order[k]);
  // At s = 1 the strength is 2, so the last frame is covered by the complete new slide, including
  // the places no cell reaches.
  if (s > 0.8f) fadeLayer((s - 0.8f) * 10);
}

// What the transition renderers share: the per-step reset, the quad and fan
// drawers, the camera, and the tables of eased motion and of ellipses.
//
// The frame: x from 0 (left) to W, y from 0 (bottom) to H, z toward the
// viewer; texture coordinates (x/W, y/H). With the neutral uniforms of the
// per-step reset a vertex at (x, y, 0) lands on that pixel of the viewport:
// the camera sits m_fCameraDist * H in front of the slide with a focal length
// to match, and the vertex shader undoes the camera term.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/context/KrHeap.h"
#include "slideshow/GlesSlideShowRenderer.h"

void GlesSlideShowRenderer::setUniform1(int32_t location, float v) { glUniform1f(location, v); }

// Uniforms keep their values from draw to draw, so the neutral ones are put back here before a
// step. Camera distance and pivot come before setModelViewProjection because the matrix is built
// from both. Only the colour buffer is cleared; a renderer that turns on the depth test has to
// clear depth itself.
void GlesSlideShowRenderer::resetFrame() {
  if (m_fProgramWidth != m_fWidth || m_fProgramHeight != m_fHeight) {
    // A slide of another size than the first of the show.
    glUniform1f(u_fWidth, m_fWidth);
    glUniform1f(u_fHeight, m_fHeight);
    m_fProgramWidth = m_fWidth;
    m_fProgramHeight = m_fHeight;
  }
  setCameraDistance(2.0f * m_fHeight);
  setPosOffset(0, 0, 0);
  setRotationPivot(0, 0, 0, false);
  setModelViewProjection(0, 0, 0, 0);
  set2DScale(1, 1, 0, 0);
  glUniform3f(u_inccolour, 0, 0, 0);
  glUniform1f(u_mulcolour, 1);
  glUniform1f(u_alpha, 1);
  glUniform1f(u_bwratio, 0);
  glUniform1f(u_cmratio, 0);
  glUniform1f(u_cnratio, 0);
  glUniform1f(u_blratio, 0);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

// Kept in slide heights, so 2 * H is stored as 2. The matrix is not rebuilt here:
// setModelViewProjection has to follow for the projection to match.
void GlesSlideShowRenderer::setCameraDistance(float distance) {
  m_fCameraDist = m_fHeight > 0 ? distance / m_fHeight : 2.0f;
  glUniform1f(u_cameradist, m_fCameraDist);
}

void GlesSlideShowRenderer::setPosOffset(float x, float y, float z) {
  glUniform3f(u_posoffset, x, y, z);
}

// The offset has no copy on the CPU side, so the current one is read back from the program.
// Without a program (-1) the step is added to zero.
void GlesSlideShowRenderer::addPosOffset(float dx, float dy, float dz) {
  float now[3] = {0, 0, 0};
  if (m_program != -1) glGetUniformfv(static_cast<GLuint>(m_program), u_posoffset, now);
  glUniform3f(u_posoffset, now[0] + dx, now[1] + dy, now[2] + dz);
}

// Runs from 0 to s with an overshoot. The first half follows the ease-in table up to 0.58 s and
// the second mirrors it up to 1.16 s. The top of that range is folded: for s = 1, raw values of
// 1.05, 1.10, 1.13 and 1.16 give 1.05, 1.00, 0.97 and 1.00. The shared step table is overwritten
// on the way.
float GlesSlideShowRenderer::bounceValue(float s, float t) {
  if (!buildStepTable(1, 1001, static_cast<int32_t>(s * 1.16f * 1000.0f))) return 0.0f;
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  float v;
  if (t < 0.5f) {
    v = static_cast<float>(m_pStepTable[static_cast<int32_t>(t * 2000.0f)]) / 2000.0f;
  } else {
    int32_t i = static_cast<int32_t>((1.0f - t) * 2000.0f);
    if (i > 1000) i = 1000;
    v = 1.16f * s - static_cast<float>(m_pStepTable[i]) / 2000.0f;
  }
  if (v > 1.13f * s) return v - (0.08f * s + 0.08f * s);
  if (v > 1.05f * s) return 2.0f * (1.05f * s) - v;
  return v;
}

// Swapping the corners in pairs walks the outline the other way round, which reverses the winding.
// Each corner carries its texture position with it, so the picture on the quad does not change.
void GlesSlideShowRenderer::drawQuad3D(const Corner& c1, const Corner& c2, const Corner& c3,
                                       const Corner& c4, bool flip) {
  const int32_t id = m_tEffect.sfType;
  const bool other = flip && id >= 139 && id <= 142;
  const Corner* order[4] = {&c1, &c2, &c3, &c4};
  if (other) {
    order[0] = &c2;
    order[1] = &c1;
    order[2] = &c4;
    order[3] = &c3;
  }
  float v[20];
  for (int i = 0; i < 4; ++i) {
    v[5 * i] = order[i]->x;
    v[5 * i + 1] = order[i]->y;
    v[5 * i + 2] = order[i]->z;
    v[5 * i + 3] = m_fWidth > 0 ? order[i]->tx / m_fWidth : 0;
    v[5 * i + 4] = m_fHeight > 0 ? order[i]->ty / m_fHeight : 0;
  }
  drawInterleavedQuad(v);
}

void GlesSlideShowRenderer::bindTextureUnits() { glUniform1i(u_tex0Map, 0); }

// GL reads these client arrays during glDrawArrays: they must live until then, may be freed right
// after, and need no array buffer to be bound. Strides are in bytes, 12 for x, y, z and 8 for u,
// v.
void GlesSlideShowRenderer::drawFanArrays(const float* positions, const float* texCoords,
                                          int32_t count) {
  if (count < 3 || a_Position < 0 || a_texCoord < 0) return;
  const GLuint pos = static_cast<GLuint>(a_Position), tex = static_cast<GLuint>(a_texCoord);
  glVertexAttribPointer(pos, 3, GL_FLOAT, GL_FALSE, 12, positions);
  glVertexAttribPointer(tex, 2, GL_FLOAT, GL_FALSE, 8, texCoords);
  glEnableVertexAttribArray(pos);
  glEnableVertexAttribArray(tex);
  bindTextureUnits();
  glDrawArrays(GL_TRIANGLE_FAN, 0, count);
  glDisableVertexAttribArray(pos);
  glDisableVertexAttribArray(tex);
}

void GlesSlideShowRenderer::drawInterleavedQuad(const float* vertices) {
  if (a_Position < 0 || a_texCoord < 0) return;
  const GLuint pos = static_cast<GLuint>(a_Position), tex = static_cast<GLuint>(a_texCoord);
  glVertexAttribPointer(pos, 3, GL_FLOAT, GL_FALSE, 20, vertices);
  glVertexAttribPointer(tex, 2, GL_FLOAT, GL_FALSE, 20, vertices + 3);
  glEnableVertexAttribArray(pos);
  glEnableVertexAttribArray(tex);
  bindTextureUnits();
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  glDisableVertexAttribArray(pos);
  glDisableVertexAttribArray(tex);
}

void GlesSlideShowRenderer::drawFullSlide() {
  const float W = m_fWidth, H = m_fHeight;
  const float v[20] = {0, H, 0, 0, 1, 0, 0, 0, 0, 0, W, 0, 0, 1, 0, W, H, 0, 1, 1};
  drawInterleavedQuad(v);
}

void GlesSlideShowRenderer::drawFullThenBind(uint32_t textureA, uint32_t textureB) {
  glBindTexture(GL_TEXTURE_2D, textureA);
  drawFullSlide();
  glBindTexture(GL_TEXTURE_2D, textureB);
}

void GlesSlideShowRenderer::drawRect(float x0, float y0, float x1, float y1, bool flip) {
  if (flip) {
    const float c1[2] = {x1, y0}, c2[2] = {x0, y0}, c3[2] = {x0, y1}, c4[2] = {x1, y1};
    drawQuadCorners(c1, c2, c3, c4, true);
  } else {
    const float c1[2] = {x0, y0}, c2[2] = {x1, y0}, c3[2] = {x1, y1}, c4[2] = {x0, y1};
    drawQuadCorners(c1, c2, c3, c4, false);
  }
}

void GlesSlideShowRenderer::drawQuadCorners(const float* c1, const float* c2, const float* c3,
                                            const float* c4, bool flip) {
  // While the object offset is on, it replaces the position offset the caller had set, and a
  // hidden object is not drawn at all. m_b3DCamera, raised by setModelViewProjection, picks the
  // pair of offsets.
  if (m_bObjectOffset != 0) {
    if (m_bObjectShown == 0) return;
    if (m_b3DCamera != 0) {
      setPosOffset(m_fObjectOffset3DX, m_fObjectOffset3DY, 0);
    } else {
      setPosOffset(m_fObjectOffsetX, m_fObjectOffsetY, 0);
    }
  }
  const float* c[4] = {c1, c2, c3, c4};
  float uv[4][2];
  // Each quad shows the whole texture, wherever it lies. With drawRect's flipped corner order c1
  // is on the x1 side, so the picture comes out mirrored.
  if (m_bFrameAnimating != 0) {
    const float whole[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::memcpy(uv, whole, sizeof uv);
  } else {
    for (int i = 0; i < 4; ++i) {
      uv[i][0] = c[i][0] / m_fWidth;
      uv[i][1] = c[i][1] / m_fHeight;
    }
    if (flip) {
      const int32_t id = m_tEffect.sfType;
      auto swap = [&uv](int a, int b) {
        for (int k = 0; k < 2; ++k) {
          const float t = uv[a][k];
          uv[a][k] = uv[b][k];
          uv[b][k] = t;
        }
      };
      // In drawRect's order corners 0 and 1, and 2 and 3, share a horizontal edge, so trading
      // their coordinates mirrors the piece left to right within its own area.
      if (id == 52 || (id >= 74 && id <= 77)) {
        swap(0, 1);
        swap(2, 3);
      } else if (id == 53 || id == 88 || id == 89) {
        swap(0, 3);
        swap(1, 2);
      } else if (id == 90 || id == 91) {
        // Mirrored about the middle of the slide, not of the piece: with H = 100 a piece from y =
        // 10 to 20 shows the rows from 90 down to 80.
        for (auto& t : uv) t[1] = 1.0f - t[1];
      }
    }
  }
  float v[20];
  for (int i = 0; i < 4; ++i) {
    v[5 * i] = c[i][0];
    v[5 * i + 1] = c[i][1];
    v[5 * i + 2] = 0;
    v[5 * i + 3] = uv[i][0];
    v[5 * i + 4] = uv[i][1];
  }
  drawInterleavedQuad(v);
}

// Half the depth is stored as well as sent, because the next setModelViewProjection moves the
// model back by it. A positive depth puts the pivot behind the slide. With aspect, depth 100 on a
// 1600 by 800 slide gives 50 * 2 = 100.
void GlesSlideShowRenderer::setRotationPivot(float x, float y, float depth, bool aspect) {
  m_fPivotDepth = depth / 2.0f;
  if (aspect && m_fHeight > 0) m_fPivotDepth *= m_fWidth / m_fHeight;
  glUniform4f(u_3DRotPosition, x, y, -m_fPivotDepth, 0);
}

void GlesSlideShowRenderer::setModelViewProjection(float ax, float ay, float az, float push) {
  float rx[16], ry[16], rz[16];
  buildRotationMatrix(ax, 1, 0, 0, rx);
  buildRotationMatrix(ay, 0, 1, 0, ry);
  buildRotationMatrix(az, 0, 0, 1, rz);
  multiplyMatrix(rz, ry, m_mModel);
  multiplyMatrix(m_mModel, rx, m_mModel);
  // Distances in the matrix are in slide heights: a camera at 2, a pivot depth of H / 4 and a push
  // of 0.5 give -2.75. A larger push moves the slide farther away.
  m_mModel[14] = -(m_fCameraDist + (m_fHeight > 0 ? m_fPivotDepth / m_fHeight : 0.0f) + push);
  const double n = 0.1, f = 100.0 * m_fHeight;
  std::memset(m_mProjection, 0, sizeof m_mProjection);
  m_mProjection[0] = m_fCameraDist;
  m_mProjection[5] = m_fCameraDist;
  m_mProjection[10] = static_cast<float>((f + n) / (n - f));
  m_mProjection[11] = -1.0f;
  m_mProjection[14] = static_cast<float>(2.0 * f * n / (n - f));
  float mvp[16];
  multiplyMatrix(m_mProjection, m_mModel, mvp);
  glUniformMatrix4fv(u_MVPMatrix, 1, GL_FALSE, mvp);
  m_b3DCamera = 1;
}

void GlesSlideShowRenderer::set2DScale(float sx, float sy, float cx, float cy) {
  glUniform2f(u_2DScale, sx, sy);
  glUniform2f(u_2DScalePosition, cx, cy);
}

// Fills the table with scaled running sums: for n = 4 and a total of 30 the squares 1, 4, 9, 16
// give 1, 5, 14, 30. In a long table the middle entry is therefore only about an eighth of the
// total. Memory is reused when large enough, but the values are computed anew on every call.
bool GlesSlideShowRenderer::buildStepTable(int32_t mode, int32_t n, int32_t total) {
  if (n < 1) n = 1;
  if (m_pStepTable == nullptr || m_nStepTableCap < n) {
    KrFree(m_pStepTable);
    m_pStepTable = nullptr;
    m_nStepTableCap = 0;
    if (n > (1 << 26)) {
      g_isMemErr = true;
      return false;
    }
    m_pStepTable = static_cast<int32_t*>(KrMallocOrNull(n * static_cast<int32_t>(sizeof(int32_t))));
    if (m_pStepTable == nullptr) {
      g_isMemErr = true;
      return false;
    }
    m_nStepTableCap = n;
  }
  m_nStepTableLen = n;
  // Quadratic ease-in: the i-th increment grows as (i + 1)^2, scaled so that
  // the last entry is the total. Sums run in double: n^3 passes 32 bits.
  double sum = 0;
  for (int32_t i = 0; i < n; ++i) sum += static_cast<double>(i + 1) * (i + 1);
  double running = 0;
  for (int32_t i = 0; i < n; ++i) {
    running += static_cast<double>(i + 1) * (i + 1);
    const double value = running * total / sum;
    m_pStepTable[i] =
        static_cast<int32_t>(value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5));
  }
  (void)mode;
  return true;
}

// Contents are not carried over when the block grows. The old block is freed only once the new one
// exists, so on failure *buffer is still valid. The caller must update its own record of the
// capacity.
void* GlesSlideShowRenderer::ensureBuffer(void** buffer, size_t capacityBytes, size_t bytes) {
  if (bytes == 0) return nullptr;
  if (*buffer != nullptr && bytes <= capacityBytes) return *buffer;
  if (bytes > 0x7FFFFFFF) return nullptr;
  void* grown = KrMallocOrNull(static_cast<int32_t>(bytes));
  if (grown == nullptr) return nullptr;
  KrFree(*buffer);
  *buffer = grown;
  return grown;
}

const float* GlesSlideShowRenderer::buildEllipseTable(int32_t n, float a, float b) {
  if (n < 1) return nullptr;
  if (m_pEllipse != nullptr && n == m_nEllipseLen && a == m_fEllipseA && b == m_fEllipseB)
    return m_pEllipse;
  void* buffer = m_pEllipse;
  if (ensureBuffer(&buffer, static_cast<size_t>(m_nEllipseLen) * 8, static_cast<size_t>(n) * 8) ==
      nullptr) {
    return nullptr;
  }
  m_pEllipse = static_cast<float*>(buffer);
  const float phi = std::atan(b / a);
  // Works out to (a * a + b * b) / (sqrt(2) * a * b), which for positive sizes is at least
  // sqrt(2), so the ellipse covers the whole a by b rectangle. For a square the curve passes
  // through the corners; for a = 2, b = 1 the factor is 1.77 and the corners lie inside.
  const float k = (a / std::cos(phi)) / std::sqrt((std::cos(phi) * b) * (std::cos(phi) * b) +
                                                  (std::sin(phi) * a) * (std::sin(phi) * a));
  for (int32_t i = 0; i < n; ++i) {
    // Points start at the top and go clockwise around (0, 0).
    const float theta = static_cast<float>(i) * 6.2831855f / static_cast<float>(n);
    m_pEllipse[2 * i] = std::sin(theta) * a * 0.5f * k;
    m_pEllipse[2 * i + 1] = std::cos(theta) * b * 0.5f * k;
  }
  m_nEllipseLen = n;
  m_fEllipseA = a;
  m_fEllipseB = b;
  return m_pEllipse;
}

// The order is kept while the length stays the same, so pieces hold their places from step to step
// until freeScratch drops it. The three shuffle builders share the table and compare the length
// alone: a length already built by another of them returns that one's order.
const int16_t* GlesSlideShowRenderer::buildShuffle(int32_t n) {
  if (n < 1 || n > 32767) return nullptr;
  if (m_pShuffle != nullptr && m_nShuffleLen == n) return m_pShuffle;
  void* buffer = m_pShuffle;
  if (ensureBuffer(&buffer, static_cast<size_t>(m_nShuffleLen) * 2, static_cast<size_t>(n) * 2) ==
      nullptr) {
    return nullptr;
  }
  m_pShuffle = static_cast<int16_t*>(buffer);
  for (int32_t i = 0; i < n; ++i) m_pShuffle[i] = static_cast<int16_t>(i);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = static_cast<int32_t>(lrand48() % n), b = static_cast<int32_t>(lrand48() % n);
    const int16_t t = m_pShuffle[a];
    m_pShuffle[a] = m_pShuffle[b];
    m_pShuffle[b] = t;
  }
  m_nShuffleLen = n;
  return m_pShuffle;
}

// Room for n 16-bit entries in the shared shuffle table (null when it
// cannot be had); its order is rebuilt by the caller.
static int16_t* shuffleRoom(GlesSlideShowRenderer* r, int32_t n) {
  if (n < 1 || n > 32767) return nullptr;
  void* buffer = r->m_pShuffle;
  if (r->ensureBuffer(&buffer, static_cast<size_t>(r->m_nShuffleLen) * 2,
                      static_cast<size_t>(n) * 2) == nullptr) {
    return nullptr;
  }
  r->m_pShuffle = static_cast<int16_t*>(buffer);
  for (int32_t i = 0; i < n; ++i) r->m_pShuffle[i] = static_cast<int16_t>(i);
  return r->m_pShuffle;
}

// Shuffles inside consecutive blocks only. With n = 10 and block = 4, positions 0 to 3 and 4 to 7
// are mixed, while 8 and 9, short of a full block, stay.
const int16_t* GlesSlideShowRenderer::buildBlockShuffle(int32_t n, int32_t block) {
  if (block < 1) return nullptr;
  if (m_pShuffle != nullptr && m_nShuffleLen == n) return m_pShuffle;
  int16_t* t = shuffleRoom(this, n);
  if (t == nullptr) return nullptr;
  for (int32_t start = 0; start + block <= n; start += block) {
    for (int32_t k = 0; k < block; ++k) {
      const int32_t a = start + static_cast<int32_t>(lrand48() % block);
      const int32_t b = start + static_cast<int32_t>(lrand48() % block);
      std::swap(t[a], t[b]);
    }
  }
  m_nShuffleLen = n;
  return t;
}

// Windows overlap by about half: with 8 rows and a window of 4 they cover rows 0 to 3, 2 to 5, 4
// to 7 and 6 to 7. Entries past the last whole row stay in order.
const int16_t* GlesSlideShowRenderer::buildWindowShuffle(int32_t n, int32_t rowLen,
                                                         int32_t window) {
  if (rowLen < 1 || window < 1) return nullptr;
  if (m_pShuffle != nullptr && m_nShuffleLen == n) return m_pShuffle;
  int16_t* t = shuffleRoom(this, n);
  if (t == nullptr) return nullptr;
  const int32_t rows = n / rowLen;
  const int32_t advance = std::max(window / 2, 1);
  for (int32_t first = 0; first < rows; first += advance) {
    const int32_t last = std::min(first + window, rows) - 1;
    const int32_t start = first * rowLen, end = rowLen * (last + 1), span = end - start;
    if (span < 1) continue;
    // Entries move only while both stay within about half a window of rows
    // of their place, so a row-by-row sweep keeps its direction.
    const int32_t threshold = start - (window / 2) * rowLen;
    for (int32_t attempt = 0; attempt < span; ++attempt) {
      const int32_t a = start + static_cast<int32_t>(lrand48() % span);
      // Keeps the overlap from handing an early entry on from window to window. With rows of 10
      // and a window of 4, the one starting at 40 leaves entries below 20 alone.
      if (t[a] < threshold) continue;
      const int32_t b = start + static_cast<int32_t>(lrand48() % span);
      if (t[b] < threshold) continue;
      std::swap(t[a], t[b]);
    }
  }
  m_nShuffleLen = n;
  return t;
}

void GlesSlideShowRenderer::drawHexCell(float cx, float cy, float s, bool flip) {
  const float dx = 0.433f * s;
  const float pos[18] = {cx,      cy - 0.5f * s,  0, cx - dx, cy - 0.25f * s, 0,
                         cx - dx, cy + 0.25f * s, 0, cx,      cy + 0.5f * s,  0,
                         cx + dx, cy + 0.25f * s, 0, cx + dx, cy - 0.25f * s, 0};
  float uv[12];
  for (int i = 0; i < 6; ++i) {
    float x = pos[3 * i];
    // The exact comparison holds because the top and bottom points store cx itself. The side
    // points trade columns, which mirrors the picture inside the cell.
    if (flip && x != cx) x = x < cx ? cx + dx : cx - dx;
    uv[2 * i] = x / m_fWidth;
    uv[2 * i + 1] = pos[3 * i + 1] / m_fHeight;
  }
  drawFanArrays(pos, uv, 6);
}

void GlesSlideShowRenderer::drawDiamondCell(float cx, float cy, float hw, float hh, bool flip) {
  const float x[4] = {cx, cx - hw, cx, cx + hw}, y[4] = {cy - hh, cy, cy + hh, cy};
  float v[20];
  for (int i = 0; i < 4; ++i) {
    float u = x[i];
    if (flip && i == 1) u = cx + hw;
    if (flip && i == 3) u = cx - hw;
    v[5 * i] = x[i];
    v[5 * i + 1] = y[i];
    v[5 * i + 2] = 0;
    v[5 * i + 3] = u / m_fWidth;
    v[5 * i + 4] = y[i] / m_fHeight;
  }
  drawInterleavedQuad(v);
}

// Draws the top fifth of the slide in rows one pixel high, fading downward: with H = 100, 20 rows
// with alpha 1, 0.95 and so on to 0.05.
void GlesSlideShowRenderer::drawFadingEdgeRows() {
  const float W = m_fWidth, H = m_fHeight;
  for (int32_t k = 0; static_cast<float>(k) < H / 5; ++k) {
    glUniform1f(u_alpha, (H - 5.0f * static_cast<float>(k)) / H);
    drawRect(0, H - static_cast<float>(k), W, H - static_cast<float>(k) - 1, true);
  }
  glUniform1f(u_alpha, 1);
}

bool GlesSlideShowRenderer::drawMorphedFan(const float* shape, const float* flat,
                                           const int16_t* indices, int32_t count) {
  if (count < 3 || count > (1 << 20)) return false;
  auto* pos = static_cast<float*>(KrMallocOrNull(count * 3 * static_cast<int32_t>(sizeof(float))));
  auto* uv = static_cast<float*>(KrMallocOrNull(count * 2 * static_cast<int32_t>(sizeof(float))));
  if (pos == nullptr || uv == nullptr) {
    KrFree(pos);
    KrFree(uv);
    return false;
  }
  const float W = m_fWidth, H = m_fHeight;
  // Zero is the flat sheet and 1 the full shape. Progress 0.25 gives 0.5, 0.5 gives 1, 0.55 falls
  // back to 0.9, and from there it stays at 0.9.
  float s = 2 * directedProgress();
  if (s > 1) s = s < 1.1f ? 2 - s : 0.9f;
  // Texture coordinates come from the flat outline, so the picture stays fixed to the sheet as it
  // bends. Depth in shape is in slide heights, hence the factor H.
  for (int32_t i = 0; i < count; ++i) {
    const int32_t j = indices[i];
    const float fx = flat[2 * j], fy = flat[2 * j + 1];
    pos[3 * i] = (1 - s) * fx + s * shape[3 * j];
    pos[3 * i + 1] = (1 - s) * fy + s * shape[3 * j + 1];
    pos[3 * i + 2] = s * shape[3 * j + 2] * H;
    uv[2 * i] = fx / W;
    uv[2 * i + 1] = fy / H;
  }
  drawFanArrays(pos, uv, count);
  // The second fan is the first turned half round the middle of the slide, with depth reversed:
  // what comes forward in one goes back in the other.
  for (int32_t i = 0; i < count; ++i) {
    pos[3 * i] = W - pos[3 * i];
    pos[3 * i + 1] = H - pos[3 * i + 1];
    pos[3 * i + 2] = -pos[3 * i + 2];
    uv[2 * i] = 1 - uv[2 * i];
    uv[2 * i + 1] = 1 - uv[2 * i + 1];
  }
  drawFanArrays(pos, uv, count);
  KrFree(pos);
  KrFree(uv);
  return true;
}

void GlesSlideShowRenderer::markSlowFirstStep(int32_t id) {
  if (id == 5 || id == 34 || id == 56 || id == 57 || id == 69 || (id >= 82 && id <= 85))
    g_isFirstPlay = true;
}

// The lengths are cleared with the pointers because they serve as both capacity and cache key. The
// next shuffle is then drawn afresh. The step table is not released here.
void GlesSlideShowRenderer::freeScratch() {
  KrFree(m_pShuffle);
  m_pShuffle = nullptr;
  m_nShuffleLen = 0;
  KrFree(m_pEllipse);
  m_pEllipse = nullptr;
  m_nEllipseLen = 0;
  m_fEllipseA = m_fEllipseB = 0;
}

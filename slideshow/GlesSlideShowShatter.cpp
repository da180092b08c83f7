// The shatter (id 135): the old slide breaks into 61 shards along cracks
// that run out from the centre; each shard falls with an eased drop while it
// drifts, tilts and spins about its own pivot, uncovering the new slide.
// Shards are drawn one after another in table order, without depth testing.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "common/context/KrHeap.h"
#include "slideshow/GlesSlideShowRenderer.h"

namespace {

// Computes each frame of the shatter from the progress alone, keeping no shard positions between
// frames. drawShatter draws the uncovered slide whole, then walks the shard tables, fills one
// vertex block and asks shardMotion for each shard's pivot, offsets and angles. The fall common to
// all shards comes from the renderer's step table and is added to the shard's own vertical offset.
// Offset, pivot and matrix are set before each fan is drawn and the offset and angles cleared
// after it, because they are renderer state that later draws would inherit.
GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

constexpr int32_t kShards = 61;
// Must equal the sum of kShardCount, since drawShatter finds each shard by a running sum of the
// counts and sizes its vertex block from this number.
constexpr int32_t kShardPoints = 227;

// Points per shard, then every shard's points in drawing order, as fractions
// of (W, H) that are also their texture positions.
const uint8_t kShardCount[kShards] = {4, 3, 4, 4, 3, 4, 4, 4, 3, 4, 4, 4, 6, 3, 3, 4, 3, 3, 5, 3, 4,
                                      4, 4, 3, 3, 4, 3, 3, 3, 3, 4, 5, 3, 4, 4, 3, 4, 3, 4, 4, 4, 4,
                                      4, 3, 4, 3, 4, 4, 3, 5, 3, 3, 4, 5, 3, 6, 4, 3, 4, 3, 4};
// y runs upward, so 1 is the top edge. Points and counts must be edited together: one point added
// to a shard without raising its count shifts every later shard. Too few rows would still compile,
// the rest being filled with (0, 0).
const float kShardPoint[kShardPoints][2] = {
    // 0 - 4
    {0.4f, 1}, {0.3f, 1}, {0.494f, 0.517f}, {0.497f, 0.522f},
    {0.5f, 0.5f}, {0.494f, 0.517f}, {0.497f, 0.522f},
    {0.3f, 1}, {0.17f, 1}, {0.27f, 0.76f}, {0.411f, 0.76f},
    {0.493f, 0.52f}, {0.485f, 0.51f}, {0.27f, 0.76f}, {0.411f, 0.76f},
    {0.493f, 0.52f}, {0.485f, 0.51f}, {0.5f, 0.5f},
    // 5 - 9
    {0.17f, 1}, {0, 1}, {0, 0.96f}, {0.27f, 0.76f},
    {0, 0.96f}, {0, 0.92f}, {0.2f, 0.7f}, {0.27f, 0.76f},
    {0.483f, 0.508f}, {0.487f, 0.513f}, {0.27f, 0.76f}, {0.2f, 0.7f},
    {0.483f, 0.508f}, {0.487f, 0.513f}, {0.5f, 0.5f},
    {0.18f, 0.62f}, {0.2f, 0.7f}, {0, 0.92f}, {0, 0.83f},
    // 10 - 14
    {0.18f, 0.62f}, {0.17f, 0.57f}, {0.47f, 0.53f}, {0.2f, 0.7f},
    {0.18f, 0.62f}, {0.17f, 0.57f}, {0, 0.72f}, {0, 0.83f},
    {0.17f, 0.57f}, {0, 0.72f}, {0, 0.5f}, {0.481f, 0.498f}, {0.481f, 0.51f}, {0.47f, 0.53f},
    {0.481f, 0.498f}, {0.481f, 0.51f}, {0.5f, 0.5f},
    {0.1f, 0.5f}, {0.49f, 0.47f}, {0.47f, 0.5f},
    // 15 - 19
    {0.47f, 0.5f}, {0.49f, 0.47f}, {0.5f, 0.47f}, {0.49f, 0.5f},
    {0.49f, 0.5f}, {0.493f, 0.483f}, {0.5f, 0.5f},
    {0.5f, 0.5f}, {0.493f, 0.483f}, {0.5f, 0.47f},
    {0, 0.5f}, {0, 0.32f}, {0.18f, 0.4f}, {0.18f, 0.498f}, {0.1f, 0.5f},
    {0.18f, 0.498f}, {0.18f, 0.4f}, {0.5f, 0.47f},
    // 20 - 24
    {0, 0.32f}, {0, 0.17f}, {0.5f, 0.47f}, {0.18f, 0.4f},
    {0, 0.17f}, {0, 0}, {0.288f, 0.207f}, {0.2f, 0.29f},
    {0, 0}, {0.23f, 0}, {0.33f, 0.17f}, {0.288f, 0.207f},
    {0.2f, 0.29f}, {0.25f, 0.24f}, {0.5f, 0.47f},
    {0.33f, 0.17f}, {0.25f, 0.24f}, {0.5f, 0.47f},
    // 25 - 29
    {0.37f, 0.15f}, {0.5f, 0.47f}, {0.23f, 0}, {0.34f, 0},
    {0.37f, 0.15f}, {0.495f, 0.43f}, {0.5f, 0.47f},
    {0.37f, 0.15f}, {0.495f, 0.43f}, {0.49f, 0.38f},
    {0.37f, 0.15f}, {0.46f, 0.15f}, {0.49f, 0.38f},
    {0.5f, 0.47f}, {0.46f, 0.15f}, {0.59f, 0.15f},
    // 30 - 34
    {0.5f, 0.47f}, {0.59f, 0.15f}, {0.68f, 0.2f}, {0.5f, 0.5f},
    {0.59f, 0.15f}, {0.37f, 0.15f}, {0.34f, 0}, {0.98f, 0}, {0.68f, 0.2f},
    {0.515f, 0.485f}, {0.51f, 0.482f}, {0.5f, 0.5f},
    {0.515f, 0.485f}, {0.51f, 0.482f}, {0.68f, 0.2f}, {0.72f, 0.28f},
    {1, 0}, {0.98f, 0}, {0.68f, 0.2f}, {0.72f, 0.28f},
    // 35 - 39
    {0.5f, 0.5f}, {0.75f, 0.25f}, {0.78f, 0.32f},
    {0.75f, 0.25f}, {0.78f, 0.32f}, {1, 0.17f}, {1, 0},
    {0.5f, 0.5f}, {0.517f, 0.488f}, {0.51f, 0.495f},
    {0.77f, 0.32f}, {0.77f, 0.41f}, {0.51f, 0.495f}, {0.517f, 0.488f},
    {0.77f, 0.32f}, {0.77f, 0.41f}, {1, 0.32f}, {1, 0.17f},
    // 40 - 44
    {0.83f, 0.6f}, {0.5f, 0.5f}, {0.51f, 0.495f}, {0.811f, 0.393f},
    {0.811f, 0.393f}, {1, 0.32f}, {1, 0.45f}, {0.82f, 0.497f},
    {0.82f, 0.497f}, {0.83f, 0.6f}, {1, 0.65f}, {1, 0.45f},
    {0.52f, 0.505f}, {0.52f, 0.514f}, {0.5f, 0.5f},
    {0.52f, 0.505f}, {0.52f, 0.514f}, {1, 0.83f}, {1, 0.65f},
    // 45 - 49
    {0.514f, 0.51f}, {0.513f, 0.513f}, {0.5f, 0.5f},
    {0.514f, 0.51f}, {0.513f, 0.513f}, {0.8f, 0.8f}, {0.84f, 0.72f},
    {1, 0.83f}, {1, 1}, {0.8f, 0.8f}, {0.84f, 0.72f},
    {0.513f, 0.513f}, {0.511f, 0.515f}, {0.5f, 0.5f},
    {0.513f, 0.513f}, {0.511f, 0.515f}, {0.72f, 0.78f}, {0.98f, 1}, {1, 1},
    // 50 - 54
    {0.72f, 0.78f}, {0.98f, 1}, {0.87f, 1},
    {0.511f, 0.515f}, {0.509f, 0.517f}, {0.5f, 0.5f},
    {0.511f, 0.515f}, {0.509f, 0.517f}, {0.53f, 0.56f}, {0.72f, 0.78f},
    {0.53f, 0.56f}, {0.72f, 0.78f}, {0.87f, 1}, {0.79f, 1}, {0.67f, 0.82f},
    {0.506f, 0.51f}, {0.502f, 0.513f}, {0.5f, 0.5f},
    // 55 - 60
    {0.63f, 0.83f}, {0.7f, 1}, {0.58f, 1}, {0.502f, 0.513f}, {0.506f, 0.51f}, {0.67f, 0.82f},
    {0.63f, 0.83f}, {0.67f, 0.82f}, {0.79f, 1}, {0.7f, 1},
    {0.503f, 0.52f}, {0.495f, 0.52f}, {0.5f, 0.5f},
    {0.503f, 0.52f}, {0.495f, 0.52f}, {0.435f, 0.827f}, {0.51f, 0.56f},
    {0.435f, 0.827f}, {0.51f, 0.56f}, {0.56f, 0.82f},
    {0.435f, 0.827f}, {0.56f, 0.82f}, {0.58f, 1}, {0.4f, 1}};

// A term that grows linearly to `value` over q <= w and then holds.
float ramp(float q, float w, float value) { return q <= w ? value * q / w : value; }

// The pivot px, py is in slide pixels at the shard's resting place, before any offset. ox, oy, oz
// are shifts added to the vertices, and ax, ay, az are the turns about the three axes.
struct Motion {
  float px, py, ox, oy, oz, ax, ay, az;
};

// Shards 0 to 3 move as drawn by hand; the others drift out from the
// centre, tilt back and spin by amounts that follow from where they lie.
Motion shardMotion(int32_t k, const float* pts, int32_t n, float q, float W, float H) {
  Motion m{};
  auto point = [&](int i, float* x, float* y) {
    *x = pts[2 * i] * W;
    *y = pts[2 * i + 1] * H;
  };
  // Puts the pivot at the plain average of the first `count` points, not at the centre of area.
  auto mean = [&](int count) {
    float sx = 0, sy = 0;
    for (int i = 0; i < count; ++i) {
      float x, y;
      point(i, &x, &y);
      sx += x;
      sy += y;
    }
    m.px = sx / static_cast<float>(count);
    m.py = sy / static_cast<float>(count);
  };
  // Every offset and angle below is 0 at q = 0, so a shard starts exactly where its table points
  // put it.
  switch (k) {
    case 0:
      // Averages only the two points on the top edge, so the shard swings from (0.35 W, H) rather
      // than about its middle.
      mean(2);
      m.ox = -30 * q;
      // Rises to 15 pixels at q = 0.6 and returns to 0 at q = 1; at q = 0.8 it is about 7.5.
      m.oy = q <= 0.6f ? 15 * q / 0.6f : 15 - 15 * (q - 0.6f) / 0.39999998f;
      m.ax = ramp(q, 0.6f, -50);
      m.az = ramp(q, 0.05f, 5);
      return m;
    case 1:
      mean(3);
      m.ox = ramp(q, 0.3f, -30);
      m.oy = ramp(q, 0.3f, 30);
      m.oz = ramp(q, 0.3f, 50);
      m.ax = 50 * q;
      m.ay = -270 * q;
      m.az = 30 * q;
      return m;
    case 2:
      // Hangs the shard from its corner at (0.17 W, H).
      point(1, &m.px, &m.py);
      m.az = -20 * q;
      return m;
    case 3:
      point(2, &m.px, &m.py);
      m.ox = -30 * q;
      m.ax = ramp(q, 0.1f, -10);
      m.az = ramp(q, 0.6f, 30);
      return m;
    default:
      break;
  }
  // Shards with six points take their pivot from the first five only.
  mean(std::min(n, 5));
  // Position of the pivot relative to the slide centre, from -0.5 to 0.5 on each axis; its signs
  // decide which way the shard drifts and spins.
  const float cx = m.px / W - 0.5f, cy = m.py / H - 0.5f;
  static const float kWindows[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  // The share of the progress in which the early part of the motion completes. It is never 0 or 1,
  // so the divisions by w and 1 - w below hold. Shard 5 gets 0.2: its pivot is at (0.11 W, 0.93
  // H), so oy peaks at 20 * 0.43 = 8.6 pixels when q = 0.2 and is back to 0 at q = 1, while az
  // ends at -70.
  const float w = kWindows[k % 4];
  m.ox = 60 * cx * q;                                   // outward, up to 30 pixels
  m.oy = q <= w ? 20 * cy * q / w : 20 * cy * (1 - (q - w) / (1 - w));
  // Depth shifts of 0, 10 or 20 by index, so neighbours in the table part from each other in
  // depth.
  m.oz = ramp(q, w, 10 * static_cast<float>(k % 3));
  m.ax = ramp(q, 0.6f, -20 - 10 * static_cast<float>(k % 5));
  m.ay = (k % 2 != 0 ? 1 : -1) * 60 * q;
  m.az = (cx < 0 ? -1 : 1) * (30 + 40 * static_cast<float>(k % 4)) * q;
  return m;
}

}  // namespace

void GlesSlideShowRenderer::drawShatter() {
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  int32_t oldTex = m_texBack, newTex = m_texFront;
  // In reverse q runs from 1 down to 0, so with the textures swapped the shards carry the incoming
  // slide and rise into place over the outgoing one.
  if (m_bReverse != 0) std::swap(oldTex, newTex);
  // Has to come before the shards: without depth testing, a later full slide would cover them. It
  // also leaves the shards' picture bound for the fans.
  drawFullThenBind(tex(newTex), tex(oldTex));
  if (!buildStepTable(1, 1001, 5000)) return;
  // The shards' vertices for this step; without them nothing more is drawn
  // and the station ends.
  auto* pos = static_cast<float*>(
      KrMallocOrNull(kShardPoints * 5 * static_cast<int32_t>(sizeof(float))));
  if (pos == nullptr) {
    g_isMemErr = true;
    return;
  }
  // One block serves both arrays: 227 * 3 = 681 floats of positions, then 454 of texture
  // coordinates.
  float* uv = pos + kShardPoints * 3;
  // Truncates the progress to a table index, so q = 0.5 reads entry 500; the clamp keeps it inside
  // the table.
  const int32_t at = std::min(std::max(static_cast<int32_t>(1000.0f * q), 0), m_nStepTableLen - 1);
  // Negative is down in the y-up frame. The table's total of 5000 stands for one full slide
  // height, so an entry of 2500 drops the shards by H / 2.
  const float drop = -H * static_cast<float>(m_pStepTable[at]) / 5000.0f;
  int32_t first = 0;
  for (int32_t k = 0; k < kShards; ++k) {
    const int32_t n = kShardCount[k];
    for (int32_t i = 0; i < n; ++i) {
      const float* p = kShardPoint[first + i];
      pos[3 * (first + i)] = p[0] * W;
      pos[3 * (first + i) + 1] = p[1] * H;
      pos[3 * (first + i) + 2] = 0;
      uv[2 * (first + i)] = p[0];
      uv[2 * (first + i) + 1] = p[1];
    }
    const Motion m = shardMotion(k, &kShardPoint[first][0], n, q, W, H);
    const float oy = m.oy + drop;
    setPosOffset(m.ox, oy, m.oz);
    // The pivot takes the same offsets as the vertices; without them a shard would swing around
    // the place it has left instead of turning about itself.
    setRotationPivot(m.ox + m.px, oy + m.py, m.oz, false);
    setModelViewProjection(m.ax, m.ay, m.az, 0);
    drawFanArrays(pos + 3 * first, uv + 2 * first, n);
    // Each shard sets its own values, so this reset matters for whatever is drawn after the last
    // one.
    setModelViewProjection(0, 0, 0, 0);
    setPosOffset(0, 0, 0);
    first += n;
  }
  KrFree(pos);
}

// The folds: the old slide is cut into fixed polygons whose corners move
// between tabulated shapes over the new slide. The crumple (id 136) pulls it
// into a ball near the centre that relaxes and falls away; the paper bird
// (145, 146) folds its side strips in, folds into a bird, tilts, drops a
// little and flies off sideways flapping its wings.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "slideshow/GlesSlideShowRenderer.h"

namespace {

GLuint tex(int32_t name) { return static_cast<GLuint>(name); }

constexpr double kPi = 3.141592653589793;

// Rest and target of the crumpled right half: x, y as fractions of (W, H),
// the target depth as a fraction of H.
const float kCrumpleRest[39][2] = {
    {0.5f, 0.5f},    {0.5f, 0.4f},    {0.6f, 0.5f},   {0.5f, 0.6f},    {0.5f, 0.75f},
    {0.7f, 0.6f},    {0.58f, 0.8f},   {0.5f, 1},      {0.7f, 1},       {0.7f, 0.85f},
    {0.8f, 0.89f},   {0.87f, 0.925f}, {0.8f, 1},      {1, 1},          {0.97f, 0.97f},
    {0.92f, 0.875f}, {0.87f, 0.79f},  {0.94f, 0.7f},  {0.955f, 0.83f}, {1, 0.76f},
    {1, 0.62f},      {1, 0.45f},      {0.9f, 0.38f},  {1, 0.225f},     {1, 0},
    {0.88f, 0.19f},  {0.96f, 0.305f}, {0.85f, 0.22f}, {0.85f, 0},      {0.79f, 0},
    {0.775f, 0.07f}, {0.7f, 0},       {0.78f, 0.38f}, {0.772f, 0.3f},  {0.625f, 0},
    {0.7f, 0.19f},   {0.58f, 0.22f},  {0.5f, 0},      {0.5f, 0.25f}};
const float kCrumpleTarget[39][3] = {
    {0.5f, 0.5f, 0},        {0.5f, 0.43f, 0.02f},   {0.57f, 0.5f, -0.03f},
    {0.5f, 0.57f, -0.02f},  {0.5f, 0.6f, 0.12f},    {0.58f, 0.57f, -0.2f},
    {0.56f, 0.7f, -0.05f},  {0.5f, 0.7f, -0.12f},   {0.65f, 0.7f, -0.22f},
    {0.65f, 0.67f, -0.05f}, {0.72f, 0.69f, -0.12f}, {0.68f, 0.71f, -0.25f},
    {0.67f, 0.67f, -0.2f},  {0.63f, 0.6f, -0.3f},   {0.66f, 0.64f, -0.28f},
    {0.7f, 0.7f, -0.25f},   {0.73f, 0.67f, -0.14f}, {0.72f, 0.6f, -0.12f},
    {0.69f, 0.66f, -0.24f}, {0.71f, 0.61f, -0.25f}, {0.72f, 0.6f, -0.1f},
    {0.68f, 0.42f, 0.05f},  {0.65f, 0.39f, 0.1f},   {0.72f, 0.325f, 0.15f},
    {0.68f, 0.32f, 0.26f},  {0.68f, 0.31f, 0.18f},  {0.68f, 0.35f, 0.12f},
    {0.65f, 0.31f, 0.16f},  {0.66f, 0.26f, 0.12f},  {0.7f, 0.28f, -0.1f},
    {0.65f, 0.3f, 0},       {0.62f, 0.29f, 0.08f},  {0.64f, 0.39f, -0.2f},
    {0.6f, 0.38f, -0.15f},  {0.57f, 0.3f, 0.25f},   {0.6f, 0.33f, 0.2f},
    {0.55f, 0.32f, -0.05f}, {0.5f, 0.3f, 0.12f},    {0.5f, 0.4f, -0.12f}};
// Polygons of point indices, each ended by -1.
const int16_t kCrumplePolygons[] = {
    0,  1,  2,  3,  -1, 2,  3,  4,  5,  -1, 4,  5,  6,  -1, 4,  6,  7,  -1, 6,  7,  8,  9,  -1,
    8,  9,  10, -1, 5,  6,  9,  10, -1, 8,  10, 11, 12, -1, 11, 12, 13, 14, -1, 11, 14, 15, -1,
    10, 11, 15, 16, -1, 5,  10, 16, -1, 15, 16, 17, 18, -1, 13, 14, 18, 19, -1, 17, 18, 19, 20,
    -1, 17, 20, 21, 22, -1, 21, 22, 26, 23, -1, 23, 24, 25, 26, -1, 22, 26, 25, 27, -1, 22, 27,
    32, 5,  -1, 24, 25, 28, -1, 25, 28, 29, 30, -1, 29, 30, 31, -1, 27, 32, 33, 30, 25, -1, 2,
    33, 35, 36, -1, 35, 33, 30, 31, 34, -1, 34, 35, 36, 37, -1, 36, 37, 38, -1, 1,  2,  36, 38,
    -1, 14, 15, 18, -1, 5,  16, 17, 22, -1, 2,  5,  32, 33, -1};

// The bird: flat point P (also its texture position), shapes A and B.
struct BirdPoint {
  // Fractions of the slide: x is scaled by W, and y and depth by H. The px, py pair stays the
  // texture position while the corner moves, so the picture sticks to the paper.
  float px, py, ax, ay, az, bx, by, bz;
};
const BirdPoint kBird[21] = {
    {0.218f, 1, 0.4f, 0.7f, 0.4f, 0.35f, 0.85f, 0.1f},
    {0.218f, 0.65f, 0.4f, 0.48f, -0.3f, 0.35f, 0.42f, -0.2f},
    {0.358f, 0.75f, 0.34f, 0.4f, 0.05f, 0.33f, 0.38f, 0.1f},
    {0.5f, 0.834f, 0.5f, 0.503f, -0.1f, 0.5f, 0.503f, -0.15f},
    {0.61f, 1, 0.63f, 0.63f, -0.115f, 0.63f, 0.63f, -0.115f},
    {0.735f, 1, 0.692f, 0.694f, 0, 0.692f, 0.694f, 0.005f},
    {0.755f, 0.972f, 0.673f, 0.709f, -0.003f, 0.67f, 0.705f, 0},
    {0.782f, 1, 0.73f, 0.73f, -0.07f, 0.73f, 0.73f, -0.05f},
    {0.748f, 0.941f, 0.693f, 0.693f, -0.01f, 0.693f, 0.693f, -0.005f},
    {0.767f, 0.925f, 0.709f, 0.673f, -0.003f, 0.705f, 0.67f, 0},
    {0.782f, 0.917f, 0.694f, 0.692f, 0, 0.694f, 0.692f, 0.005f},
    {0.782f, 0.693f, 0.63f, 0.63f, -0.115f, 0.63f, 0.63f, -0.115f},
    {0.685f, 0.5f, 0.503f, 0.5f, -0.1f, 0.503f, 0.5f, -0.15f},
    {0.682f, 0.827f, 0.63f, 0.63f, -0.12f, 0.63f, 0.63f, -0.12f},
    {0.5f, 0.5f, 0.5f, 0.5f, 0.3f, 0.5f, 0.5f, 0.3f},
    {0.315f, 0.5f, 0.4f, 0.43f, -0.15f, 0.4f, 0.42f, -0.15f},
    {0.218f, 0, 0.22f, 0.22f, 0.3f, 0.25f, 0.25f, 0.4f},
    {0.5f, 0.173f, 0.43f, 0.4f, -0.15f, 0.42f, 0.4f, -0.2f},
    {0.642f, 0.25f, 0.4f, 0.34f, 0.05f, 0.38f, 0.33f, 0.1f},
    {0.59f, 0, 0.48f, 0.4f, -0.3f, 0.42f, 0.35f, -0.2f},
    {0.782f, 0, 0.6f, 0.3f, 0.4f, 0.5f, 0.15f, 0.1f}};
// Indices into kBird, each polygon ended by -1. A polygon may have at most four corners, because
// the drawing loop gathers them in arrays of four. The closing -1 of the table is required too:
// the scan for a polygon's end does not check the table's length.
const int16_t kBirdPolygons[] = {
    0,  1,  2,  -1, 0,  2,  3,  -1, 0,  3,  4,  -1, 3,  4,  5,  6,  -1, 5,  6,  7,  -1,
    6,  7,  8,  -1, 7,  8,  9,  -1, 7,  9,  10, -1, 9,  10, 11, 12, -1, 8,  9,  12, 13, -1,
    3,  6,  8,  13, -1, 3,  13, 14, -1, 12, 13, 14, -1, 2,  3,  14, -1, 2,  14, 15, -1,
    1,  2,  15, -1, 1,  15, 16, -1, 14, 15, 16, -1, 14, 16, 17, -1, 14, 17, 18, -1,
    12, 14, 18, -1, 17, 18, 19, -1, 18, 19, 20, -1, 12, 18, 20, -1, 11, 12, 20, -1,
    16, 17, 19, -1};

}  // namespace

// Draws the resting slide flat, then walks the polygon table and has drawMorphedFan draw each
// polygon from its rest and target corners. When m_bReverse is set the two slides trade roles, so
// the other one is crumpled.
void GlesSlideShowRenderer::drawCrumple() {
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  int32_t under = m_texFront, moving = m_texBack;
  if (m_bReverse != 0) std::swap(under, moving);
  drawFullThenBind(tex(under), tex(moving));
  glEnable(GL_DEPTH_TEST);
  // The full slide is already drawn, so clearing depth here lets the folds hide one another
  // without being tested against the slide beneath them.
  glClear(GL_DEPTH_BUFFER_BIT);
  // The drop starts at the half and covers one slide height: at q = 0.75 the offset is -0.5 H, at
  // q = 1 it is -H.
  if (q > 0.5f) setPosOffset(0, (1 - 2 * q) * H, 0);
  setCameraDistance(2 * H);
  setModelViewProjection(0, 0, 0, 0);
  float flat[39 * 2], shape[39 * 3];
  for (int k = 0; k < 39; ++k) {
    flat[2 * k] = kCrumpleRest[k][0] * W;
    flat[2 * k + 1] = kCrumpleRest[k][1] * H;
    shape[3 * k] = kCrumpleTarget[k][0] * W;
    shape[3 * k + 1] = kCrumpleTarget[k][1] * H;
    shape[3 * k + 2] = kCrumpleTarget[k][2];
  }
  // Counts table entries, the -1 marks included, not polygons.
  const int32_t total = static_cast<int32_t>(sizeof kCrumplePolygons / sizeof kCrumplePolygons[0]);
  // Start stands on the first index of a polygon, and n counts up to its -1. The first polygon 0,
  // 1, 2, 3, -1 gives n = 4, so the next start is 5. The scan relies on the table ending in -1.
  for (int32_t start = 0; start < total;) {
    int32_t n = 0;
    while (kCrumplePolygons[start + n] >= 0) ++n;
    if (!drawMorphedFan(shape, flat, kCrumplePolygons + start, n)) {
      // Its vertex arrays could not be had: the station ends.
      g_isMemErr = true;
      // Leaving the loop rather than the method still reaches the glDisable below, so the depth
      // test is not left on for later drawing.
      break;
    }
    start += n + 1;
  }
  glDisable(GL_DEPTH_TEST);
}

// Runs in phases of q: up to 0.1 the flat slide folds into shape A while it tilts, up to 0.2 the
// finished bird sinks by 0.05 H, and from there to 1 it flies off while its corners swing between
// shapes A and B. The side strips are drawn up to q = 0.03.
void GlesSlideShowRenderer::drawPaperBird() {
  const float W = m_fWidth, H = m_fHeight, q = directedProgress();
  const bool mirrored = m_tEffect.sfType == 145;
  int32_t under = m_texFront, moving = m_texBack;
  if (m_bReverse != 0) std::swap(under, moving);
  drawFullThenBind(tex(under), tex(moving));
  glEnable(GL_DEPTH_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  const float Y = mirrored ? 15.0f : -15.0f;
  BirdPoint pts[21];
  // Mirroring flips px together with the two shapes. As px is also the texture position, the bird
  // faces the other way but the picture on it is not reversed.
  for (int k = 0; k < 21; ++k) {
    pts[k] = kBird[k];
    if (mirrored) {
      pts[k].px = 1 - pts[k].px;
      pts[k].ax = 1 - pts[k].ax;
      pts[k].bx = 1 - pts[k].bx;
    }
  }
  // Runs from 0 to 1 over the folding phase, q below 0.1. Past that it exceeds 1, so mx and my
  // must not be used there; point() switches to the plain shape A instead.
  const float g = 10 * q;
  // Between the flat slide and shape A by g.
  auto mx = [&](int k) { return (1 - g) * pts[k].px + g * pts[k].ax; };
  auto my = [&](int k) { return (1 - g) * pts[k].py + g * pts[k].ay; };
  // Drawing stops well before the full turn: at q = 0.03, g is 0.3 and the strips stand at 108
  // degrees.
  if (q < 0.03f) {
    // The side strips turn about their fold lines by a full turn over
    // g = 0..1, of radius the strip's width.
    const float c0 = 0.218f;
    // At g = 0 this is the strip's whole width, so point 0 at 0.218 minus C lands on the slide's
    // edge at 0. Mirrored, the same point lies at 0.782 and C is -0.218, which gives the other
    // edge at 1.
    const float C = static_cast<float>(c0 * std::cos(2 * kPi * g)) * (mirrored ? -1.0f : 1.0f);
    const float S = static_cast<float>(c0 * std::sin(2 * kPi * g));
    const float X0 = mirrored ? W : 0.0f;
    // Pivot and tilt equal those of the body below, so strips and body turn as one sheet.
    setRotationPivot(W / 2, H / 2, 0, false);
    setModelViewProjection(-30 * g, Y * g, 0, 0);
    auto inner = [&](int k) {
      return Corner{W * mx(k), H * my(k), H * g * pts[k].az, W * pts[k].px, H * pts[k].py};
    };
    auto outerLeft = [&](int k) {
      return Corner{W * (mx(k) - C), H * my(k), H * (g * pts[k].az - S), X0, H * pts[k].py};
    };
    auto outerRight = [&](int k) {
      return Corner{W * (mx(k) + C), H * my(k), H * (g * pts[k].az - S), W - X0, H * pts[k].py};
    };
    // The strips are cut at the same points where the body's polygons have corners on the fold
    // lines. These points move apart in depth as g grows, and a strip drawn as one quad would
    // leave gaps along the fold.
    drawQuad3D(outerLeft(1), inner(1), inner(0), outerLeft(0), false);
    drawQuad3D(outerLeft(16), inner(16), inner(1), outerLeft(1), false);
    drawQuad3D(inner(20), outerRight(20), outerRight(11), inner(11), false);
    drawQuad3D(inner(11), outerRight(11), outerRight(10), inner(10), false);
    drawQuad3D(inner(10), outerRight(10), outerRight(7), inner(7), false);
  }
  float f = 0;
  if (q < 0.1f) {
    setRotationPivot(W / 2, H / 2, 0, false);
    setModelViewProjection(-30 * g, Y * g, 0, 0);
  } else if (q < 0.2f) {
    // Falls from 0 to -0.05 H over this phase; at q = 0.15 it is -0.025 H.
    const float y0 = -0.05f * H * 10 * (q - 0.1f);
    setPosOffset(0, y0, 0);
    // The pivot is shifted by the same amount as the bird, so the tilt stays about its centre.
    setRotationPivot(W / 2, H / 2 + y0, 0, false);
    setModelViewProjection(-30, Y, 0, 0);
  } else {
    const float s = (q - 0.2f) / 0.8f;
    // At s = 0 the height is -0.05 H, where the sinking phase ended, so the flight begins without
    // a jump. At s = 0.5 the bird is 0.4 W to the side and 0.2 H up.
    const float x0 = 0.8f * W * s * (mirrored ? -1.0f : 1.0f), y0 = (0.5f * s - 0.05f) * H;
    setPosOffset(x0, y0, 0);
    setRotationPivot(W / 2 + x0, H / 2 + y0, 0, false);
    setModelViewProjection(-30, Y, 0, 0);
    const float beat = 25 * s;
    // A triangle wave, 25 wing beats over the flight. At s = 0.01, beat is 0.25 and f is 0.5; at s
    // = 0.02 f is 1, shape B; at s = 0.04 it is back at 0, shape A.
    f = 1 - std::fabs(2 * (beat - std::floor(beat)) - 1);
  }
  // The branches agree where they meet: g = 1 gives shape A at q = 0.1, and f = 0 gives shape A
  // again at q = 0.2.
  auto point = [&](int k, float* pos) {
    const BirdPoint& p = pts[k];
    if (q < 0.1f) {
      pos[0] = W * mx(k), pos[1] = H * my(k), pos[2] = H * g * p.az;
    } else if (q < 0.2f) {
      pos[0] = W * p.ax, pos[1] = H * p.ay, pos[2] = H * p.az;
    } else {
      pos[0] = W * ((1 - f) * p.ax + f * p.bx);
      pos[1] = H * ((1 - f) * p.ay + f * p.by);
      pos[2] = H * ((1 - f) * p.az + f * p.bz);
    }
  };
  const int32_t total = static_cast<int32_t>(sizeof kBirdPolygons / sizeof kBirdPolygons[0]);
  for (int32_t start = 0; start < total;) {
    float pos[4 * 3], uv[4 * 2];
    int32_t n = 0;
    for (; kBirdPolygons[start + n] >= 0; ++n) {
      const int k = kBirdPolygons[start + n];
      point(k, pos + 3 * n);
      // Taken from the flat point, not from the moved corner, so the image folds along with the
      // paper.
      uv[2 * n] = pts[k].px;
      uv[2 * n + 1] = pts[k].py;
    }
    drawFanArrays(pos, uv, n);
    start += n + 1;
  }
  glDisable(GL_DEPTH_TEST);
}

/*
 * Turns points of a box centred on the origin into screen pixels, either in perspective or as an
 * oblique view whose front face stays unturned. The angles and mode have to be set first, since
 * sizing the box reads them to find the eye distance, the projected bounds and the scale. Every
 * screen point then goes through the same rotation, projection and fit, so it lines up with the
 * stored corners. Facing, depth and shading queries reuse that state.
 */
#include "sheet/chart/draw/Chart3DProjection.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegree = 0.017453289f;

int32_t clampTo(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// Out-of-range angles are cut off, not wrapped: a rotY of 370 becomes 360, not 10.
Chart3DView Chart3DView::clamped(int32_t rotX, int32_t rotY, int32_t perspective, bool rightAngleAxes) {
  Chart3DView v;
  v.rotX = clampTo(rotX, -90, 90);
  v.rotY = clampTo(rotY, 0, 360);
  v.perspective = clampTo(perspective, 0, 240);
  v.rightAngleAxes = rightAngleAxes;
  return v;
}

void Chart3DProjection::setup(const Chart3DView& view, int16_t chartType, int32_t ox, int32_t oy) {
  originX = ox, originY = oy;
  perspectiveOn = !view.rightAngleAxes;
  perspectiveAngle_ = view.perspective;
  int32_t r = view.rotY, e = view.rotX;
  if (!perspectiveOn) {
    // The oblique projection turns by half the angles.
    if (r > 90) {
      // Up to 359 the halved turn stays within 45 degrees either way: 90 gives 45, while 200 and
      // 340 both give -10.
      if (r <= 270) {
        r = (180 - r) / 2;
      } else if (r <= 359) {
        r = (r - 360) / 2;
      } else {
        r = r / 2;
      }
    } else {
      r = r / 2;
    }
    e = e / 2;
  }
  const float a = -static_cast<float>(e) * kDegree, b = -static_cast<float>(r) * kDegree;
  sinElev = static_cast<float>(std::sin(static_cast<double>(a)));
  cosElev = static_cast<float>(std::cos(static_cast<double>(a)));
  sinRot = static_cast<float>(std::sin(static_cast<double>(b)));
  cosRot = static_cast<float>(std::cos(static_cast<double>(b)));
  minZ = 0;
  scale = 1;
  const bool side = chartType == 12 || chartType == 1;
  const double lx = side ? -1 : 0.1, ly = side ? -1 : -0.3, lz = side ? -0.2 : 2.8;
  // Unit length keeps the dot product in faceShade within 1 for a unit normal.
  const double n = std::sqrt(lx * lx + ly * ly + lz * lz);
  light[0] = static_cast<float>(lx / n), light[1] = static_cast<float>(ly / n), light[2] = static_cast<float>(lz / n);
}

// Turns about the vertical axis first, then tilts the result about the horizontal one; swapping
// the two would give another picture. Coordinates are relative to c, which itself stays put.
Chart3DPoint Chart3DProjection::rotate(const Chart3DPoint& p, const Chart3DPoint& c) const {
  const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
  const float x1 = cosRot * dx - sinRot * dz, z1 = cosRot * dz + sinRot * dx;
  const float y1 = cosElev * dy - sinElev * z1, z2 = cosElev * z1 + sinElev * dy;
  return {x1 + c.x, y1 + c.y, z2 + c.z};
}

void Chart3DProjection::project(const Chart3DPoint& r, float* x, float* y) const {
  // Projected points are whole units before they are fitted to the screen,
  // so the box's bounds and every point share one grid.
  const auto whole = [](float v) { return std::trunc(v + 0.5f); };
  if (!perspectiveOn || perspectiveAngle_ == 0 || focal <= 0) {
    *x = whole(r.x), *y = whole(r.y);
    return;
  }
  // The eye stands `focal` in front of the nearest corner; a point never
  // lies at the eye, so the division stays finite.
  const float d = std::max(1e-3f, r.z - (minZ - focal));
  *x = whole(focal * r.x / d), *y = whole(focal * r.y / d);
}

float Chart3DProjection::setupBox(int32_t w, int32_t h, int32_t d, int32_t fitWidth, int32_t fitHeight) {
  width = std::max(0, w), height = std::max(0, h), depth = std::max(0, d);
  const float hx = width / 2.0f, hy = height / 2.0f, hz = depth / 2.0f;
  const float xs[8] = {-hx, hx, hx, -hx, -hx, hx, hx, -hx}, ys[8] = {-hy, -hy, -hy, -hy, hy, hy, hy, hy};
  const float zs[8] = {-hz, -hz, hz, hz, -hz, -hz, hz, hz};
  for (int32_t k = 0; k < 8; ++k) corners[k] = {xs[k], ys[k], zs[k]};
  // The perspective of the format's range; angles toward 180 would put
  // the eye at infinity or behind the box.
  const int32_t angle = std::min(perspectiveAngle_, 160);
  // A wider angle brings the eye closer: at 90 degrees focal equals the width, at 30 it is about
  // 3.7 times the width. A focal of 0 makes project() go flat.
  focal = angle >= 1 ? static_cast<float>(width / std::tan(angle * kDegree * 0.5)) : 0.0f;
  minZ = 0;
  // Must follow focal and precede the bounds loop, because project() measures distance from both
  // values.
  for (const Chart3DPoint& c : corners) minZ = std::min(minZ, rotate(c, {0, 0, 0}).z);
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  for (const Chart3DPoint& c : corners) {
    float x = 0, y = 0;
    // The oblique centre shares the point's x and y and lies on the front plane, so front corners
    // do not move. With depth 100, rotY 20 and rotX 15 (halved to 10 and 7), back corners shift
    // about 17 right and 12 up.
    project(rotate(c, perspectiveOn ? Chart3DPoint{0, 0, 0} : Chart3DPoint{c.x, c.y, -hz}), &x, &y);
    lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
    lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
  }
  minX = static_cast<int32_t>(lo[0]), maxX = static_cast<int32_t>(hi[0]);
  minY = static_cast<int32_t>(lo[1]), maxY = static_cast<int32_t>(hi[1]);
  const float spanX = hi[0] - lo[0], spanY = hi[1] - lo[1];
  // A box flat in either direction would divide by zero below; it keeps scale 1 and still gets its
  // corners.
  if (!(spanX > 0) || !(spanY > 0)) {
    scale = 1;
    placeCorners();
    return scale;
  }
  const float fw = static_cast<float>(fitWidth > 0 ? fitWidth : width) / spanX;
  const float fh = static_cast<float>(fitHeight > 0 ? fitHeight : height) / spanY;
  // The smaller ratio fits both ways: a 500 by 300 span in 400 by 300 gives 0.8 and 1, so 0.8.
  scale = std::min(fw, fh);
  if (!std::isfinite(scale) || scale <= 0) scale = 1;
  placeCorners();
  return scale;
}

// Runs only once bounds and scale are final, as toScreen reads both.
void Chart3DProjection::placeCorners() {
  for (int32_t k = 0; k < 8; ++k) {
    int32_t sx = 0, sy = 0;
    toScreen(corners[k], &sx, &sy);
    screenCorners[k] = KrPoint(sx, sy);
  }
}

// Puts the middle of the projected bounds on the origin and flips y, which grows upward in the box
// and downward on screen.
void Chart3DProjection::toScreen(const Chart3DPoint& p, int32_t* x, int32_t* y) const {
  const Chart3DPoint r = rotate(p, perspectiveOn ? Chart3DPoint{0, 0, 0} : Chart3DPoint{p.x, p.y, -depth / 2.0f});
  float px = 0, py = 0;
  project(r, &px, &py);
  *x = static_cast<int32_t>(0.5f + (px - (minX + maxX) * 0.5f) * scale) + originX;
  *y = static_cast<int32_t>(0.5f + ((minY + maxY) * 0.5f - py) * scale) + originY;
}

bool Chart3DProjection::facesEye(const Chart3DPoint& onFace, const Chart3DPoint& normal) const {
  const Chart3DPoint n = rotate(normal, {0, 0, 0});
  if (!perspectiveOn || perspectiveAngle_ == 0 || focal <= 0) return n.z < 0;
  // The eye stands on the view axis `focal` in front of the nearest corner.
  const Chart3DPoint r = rotate(onFace, {0, 0, 0});
  const float ex = -r.x, ey = -r.y, ez = (minZ - focal) - r.z;
  // Only the sign counts, so the normal need not have unit length here.
  return n.x * ex + n.y * ey + n.z * ez > 0;
}

// Larger means farther. Perspective gives the distance to the eye, the flat modes a plain z that
// can be negative, so compare values only within one mode.
float Chart3DProjection::viewDepth(const Chart3DPoint& p) const {
  const Chart3DPoint r = rotate(p, perspectiveOn ? Chart3DPoint{0, 0, 0} : Chart3DPoint{p.x, p.y, -depth / 2.0f});
  if (!perspectiveOn || perspectiveAngle_ == 0 || focal <= 0) return r.z;
  const float ex = r.x, ey = r.y, ez = r.z - (minZ - focal);
  return std::sqrt(ex * ex + ey * ey + ez * ez);
}

int32_t Chart3DProjection::faceShade(const Chart3DPoint& normal, bool cull, int32_t* shade) const {
  if (shade) *shade = 90;
  if (normal.x == 0 && normal.y == 0 && normal.z == 0) return 0;
  // Tested in box axes before any rotation, unlike facesEye; shade is already 90 by then.
  if (cull && normal.z > 0) return 0;
  const float d = normal.x * light[0] + normal.y * light[1] + normal.z * light[2];
  // Opposite normals shade alike. A unit normal gives 180 edge-on to the light down to 90 along
  // it; with the light for other chart types, the front (0, 0, -1) gets 91.
  if (shade) *shade = 180 - static_cast<int32_t>(std::fabs(d) * 90);
  return 1;
}

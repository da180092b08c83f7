// The faces of an extruded body: front and back faces, side walls and the
// bevel rings of the twelve bevel profiles, built from the prepared outline
// contours of the shape.
#include <cmath>

#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/ShapeContourList.h"
#include "graphics/shape/ShapeExtrusionModel.h"

// One contour in floats, with z left at 0 until a face or wall gives it a depth. The same index
// names the same polygon in the working set and in the inset copies.
struct ShapeExtrusionModel::Working {
  ShapeHeapVector<ExtrusionPoint> points;
  bool closed = false;
};

namespace {

// Depth fractions X and inset fractions Y of the bevel profiles 1..12.
const float kAngleX[] = {0, 1};
const float kAngleY[] = {1, 0};
const float kArtDecoX[] = {0,      0.01f, 0.04f,  0.088f, 0.154f, 0.236f, 0.33f,  0.434f,
                           0.545f, 0.66f, 0.672f, 0.706f, 0.76f,  0.83f,  0.912f, 1};
const float kArtDecoY[] = {1,     0.885f, 0.774f, 0.67f, 0.576f, 0.494f, 0.428f, 0.38f,
                           0.35f, 0.34f,  0.252f, 0.17f, 0.1f,   0.046f, 0.012f, 0};
const float kCircleX[] = {0,      0.004f, 0.015f, 0.034f, 0.06f,  0.094f, 0.134f,
                          0.181f, 0.234f, 0.293f, 0.357f, 0.426f, 0.5f,   0.577f,
                          0.658f, 0.741f, 0.826f, 0.913f, 1};
const float kCircleY[] = {1,      0.913f, 0.826f, 0.741f, 0.658f, 0.577f, 0.5f,
                          0.426f, 0.357f, 0.293f, 0.234f, 0.181f, 0.134f, 0.094f,
                          0.06f,  0.034f, 0.015f, 0.004f, 0};
const float kConvexX[] = {0,      0.1f,   0.239f, 0.374f, 0.5f, 0.614f,
                          0.713f, 0.793f, 0.852f, 0.888f, 0.9f, 1};
const float kConvexY[] = {1,      0.9f, 0.888f, 0.852f, 0.793f, 0.713f,
                          0.614f, 0.5f, 0.374f, 0.239f, 0.1f,   0};
const float kCoolSlantX[] = {0, 0.1f, 0.8f, 1};
const float kCoolSlantY[] = {0.5f, 0.35f, 0.05f, 0};
const float kCrossX[] = {0, 0.1f, 0.8f, 0.9f, 0.9f, 1};
const float kCrossY[] = {0.6f, 0.5f, 0.5f, 0.4f, 0.1f, 0};
// X runs back here from 0.6 to 0.1, so rings have to be joined in table order and not sorted by
// depth.
const float kDivotX[] = {0,      0.05f,  0.15f,  0.2f,  0.6f,   0.6f, 0.1f,
                         0.131f, 0.221f, 0.364f, 0.55f, 0.767f, 1};
const float kDivotY[] = {1, 0.8f, 0.8f, 1, 1, 0.5f, 0.5f, 0.371f, 0.25f, 0.146f, 0.067f, 0.017f, 0};
const float kHardEdgeX[] = {0.2f, 0.193f, 0.173f, 0.141f, 0.1f, 0.052f, 0, 0, 1};
const float kHardEdgeY[] = {1, 0.896f, 0.8f, 0.717f, 0.654f, 0.614f, 0.6f, 0.2f, 0};
const float kRelaxedX[] = {0.35f,  0.3f,   0,    0.015f, 0.06f,  0.134f,
                           0.234f, 0.357f, 0.5f, 0.658f, 0.826f, 1};
const float kRelaxedY[] = {1,      0.9f,  0.6f,  0.496f, 0.395f, 0.3f,
                           0.214f, 0.14f, 0.08f, 0.036f, 0.009f, 0};
const float kRibletX[] = {0, 0.1f, 0.1f, 0.131f, 0.221f, 0.364f, 0.55f, 0.767f, 1};
const float kRibletY[] = {1, 0.9f, 0.6f, 0.445f, 0.3f, 0.176f, 0.08f, 0.02f, 0};
const float kSlopeX[] = {1, 0.9f, 0.1f, 0, 0, 0.1f, 1};
const float kSlopeY[] = {1, 0.9f, 0.7f, 0.6f, 0.4f, 0.3f, 0};
const float kSoftRoundX[] = {0.66f, 0.638f, 0.572f, 0.467f, 0, 0, 1};
const float kSoftRoundY[] = {1, 0.793f, 0.6f, 0.434f, 0.2f, 0.15f, 0};

struct Profile {
  const float* x;
  const float* y;
  int32_t count;
};

// The length is taken from the X table alone, and Y is read with the same index.
#define KR_PROFILE(X, Y) \
  Profile { X, Y, static_cast<int32_t>(sizeof(X) / sizeof(X[0])) }
// Ordered by preset number: preset 1 is entry 0 and preset 12 is entry 11. Moving an entry changes
// which bevel a preset draws.
const Profile kProfiles[12] = {
    KR_PROFILE(kAngleX, kAngleY),         KR_PROFILE(kArtDecoX, kArtDecoY),
    KR_PROFILE(kCircleX, kCircleY),       KR_PROFILE(kConvexX, kConvexY),
    KR_PROFILE(kCoolSlantX, kCoolSlantY), KR_PROFILE(kCrossX, kCrossY),
    KR_PROFILE(kDivotX, kDivotY),         KR_PROFILE(kHardEdgeX, kHardEdgeY),
    KR_PROFILE(kRelaxedX, kRelaxedY),     KR_PROFILE(kRibletX, kRibletY),
    KR_PROFILE(kSlopeX, kSlopeY),         KR_PROFILE(kSoftRoundX, kSoftRoundY),
};
#undef KR_PROFILE

// A Y table shorter than its X table would be read past its end; these checks turn that into a
// build error.
static_assert(sizeof(kArtDecoX) == sizeof(kArtDecoY), "profile lengths");
static_assert(sizeof(kCircleX) == sizeof(kCircleY), "profile lengths");
static_assert(sizeof(kConvexX) == sizeof(kConvexY), "profile lengths");
static_assert(sizeof(kDivotX) == sizeof(kDivotY), "profile lengths");
static_assert(sizeof(kHardEdgeX) == sizeof(kHardEdgeY), "profile lengths");
static_assert(sizeof(kRelaxedX) == sizeof(kRelaxedY), "profile lengths");
static_assert(sizeof(kRibletX) == sizeof(kRibletY), "profile lengths");
static_assert(sizeof(kSlopeX) == sizeof(kSlopeY), "profile lengths");
static_assert(sizeof(kSoftRoundX) == sizeof(kSoftRoundY), "profile lengths");

// The same presets for which ShapeContourList::prepare() marks holes; the two lists must change
// together.
bool holePreset(int32_t preset) { return preset == 23 || preset == 57 || preset == 319; }

// 914400 EMU and 1440 twips both make an inch, so 635 EMU are one twip and 12700 EMU give 20.
float emuToTwips(int32_t v) { return static_cast<float>(v * 1440.0 / 914400.0); }

}  // namespace

// Leaves the outputs untouched when it returns false, which happens for any preset outside 1 to
// 12, so callers set them beforehand.
bool ShapeExtrusionModel::bevelProfile(int32_t preset, const float** x, const float** y,
                                       int32_t* count) {
  if (preset < 1 || preset > 12) return false;
  const Profile& p = kProfiles[preset - 1];
  *x = p.x;
  *y = p.y;
  *count = p.count;
  return true;
}

// Tells where the flat face sits in the bevel: a is its depth as a fraction of the bevel height, b
// its inset as a fraction of the width. The values repeat the first entry of each profile, with a
// at X[0] in front and 1 - X[0] at the back, and b at Y[0]. Preset 8 starts at (0.2, 1), hence
// 0.2, 0.8 and 1. A change to a table's first entry must be made here too, or the face parts from
// its ring.
void ShapeExtrusionModel::faceFactors(int32_t preset, bool front, float* a, float* b,
                                      bool* recessed) {
  float fa = 0, fb = 1, ba = 1, bb = 1;
  bool r = false;
  switch (preset) {
    case 5:
      fb = 0.5f, bb = 0.5f;
      break;
    case 6:
      fb = 0.6f, bb = 0.6f;
      break;
    case 8:
      fa = 0.2f, ba = 0.8f, r = true;
      break;
    case 9:
      fa = 0.35f, ba = 0.65f, r = true;
      break;
    case 11:
      fa = 1.0f, ba = 0.0f, r = true;
      break;
    case 12:
      // 0.33999997 is 1 - 0.66 in float, the value addBevel() computes for its last back ring, so
      // face and ring meet at the same depth.
      fa = 0.66f, ba = 0.33999997f, r = true;
      break;
    default:
      break;
  }
  *a = front ? fa : ba;
  *b = front ? fb : bb;
  *recessed = r;
}

// Moves each vertex along the bisector of its corner by d / sin(half the angle), which shifts both
// edges by d. At a right angle with d = 2 the vertex travels 2.83, that is 2 along each axis for a
// square lying on the axes. The neighbours are read from in while out is written, so the two must
// not be the same array. Only x and y are written, and fewer than three points leave out as it
// was.
int32_t ShapeExtrusionModel::insetPolygon(ExtrusionPoint* out, const ExtrusionPoint* in, float d,
                                          int32_t n) {
  if (n < 3) return 0;
  for (int32_t i = 0; i < n; ++i) {
    const ExtrusionPoint& p = in[i];
    const ExtrusionPoint& q = in[(i + n - 1) % n];
    const ExtrusionPoint& r = in[(i + 1) % n];
    float ux = q.x - p.x, uy = q.y - p.y, vx = r.x - p.x, vy = r.y - p.y;
    float lu = std::sqrt(ux * ux + uy * uy), lv = std::sqrt(vx * vx + vy * vy);
    if (lu > 0) ux /= lu, uy /= lu;
    if (lv > 0) vx /= lv, vy /= lv;
    float sx = ux + vx, sy = uy + vy;
    float dx, dy, dist;
    if (sx == 0 && sy == 0) {
      // The neighbours lie in exactly opposite directions, so there is no bisector to normalise;
      // the point moves square to the edge instead.
      dx = vy, dy = -vx, dist = d;
    } else {
      float ls = std::sqrt(sx * sx + sy * sy);
      dx = sx / ls, dy = sy / ls;
      // Takes the side from the turn, so that a positive d goes into the body whichever way the
      // corner bends: outlines at -1 shrink and holes at +1 widen.
      if ((q.y - p.y) * (r.x - p.x) - (q.x - p.x) * (r.y - p.y) > 0) dx = -dx, dy = -dy;
      // Rounding can push the product of two unit vectors just past 1, and acos would then return
      // NaN.
      double dot = std::fmax(-1.0, std::fmin(1.0, double(ux) * vx + double(uy) * vy));
      float theta = static_cast<float>(std::acos(dot));
      float s = std::sin(theta / 2);
      // A spike folded back on itself has no inset point: keep it in place.
      dist = s > 1e-6f ? d / s : 0.0f;
    }
    out[i].x = p.x + dist * dx;
    out[i].y = p.y + dist * dy;
  }
  return 1;
}

// An inset is good while each edge still points the way it did. In a square of side 10, an inset
// of 6 turns an edge from 0..10 into 6..4, and 10 * -2 is negative. An inset of 5 gives 0 and
// fails as well, as does an edge of no length or a NaN.
bool ShapeExtrusionModel::isInsetValid(const ExtrusionPoint* in, const ExtrusionPoint* o,
                                       int32_t n) {
  if (n < 2) return true;
  for (int32_t i = 0; i + 1 < n; ++i) {
    double d = (double(in[i + 1].x) - in[i].x) * (double(o[i + 1].x) - o[i].x) +
               (double(in[i + 1].y) - in[i].y) * (double(o[i + 1].y) - o[i].y);
    if (!(d > 0)) return false;
  }
  // The closing edge, which the loop leaves out; both vectors run from the first point to the
  // last.
  double d = (double(in[n - 1].x) - in[0].x) * (double(o[n - 1].x) - o[0].x) +
             (double(in[n - 1].y) - in[0].y) * (double(o[n - 1].y) - o[0].y);
  return d > 0;
}

// Adds one group holding a face for each polygon, in front or at the back. With insets the points
// come from there, but the closed flags still come from set, so both must have the same order. If
// reserve() refuses, the whole group is dropped.
void ShapeExtrusionModel::addFrontFace(const Working* set, int32_t count, float z, int32_t color,
                                       const ShapeHeapVector<ExtrusionPoint>* insets, bool front) {
  ExtrusionFaceGroup group;
  group.color = color;
  for (int32_t i = 0; i < count; ++i) {
    const ShapeHeapVector<ExtrusionPoint>& src = insets != nullptr ? insets[i] : set[i].points;
    int32_t n = static_cast<int32_t>(src.size());
    if (!reserve(n + 1)) return;
    ExtrusionFace face;
    face.color = color;
    face.points.reserve(size_t(n) + 1);
    // Holes run against the outline; the back face mirrors the front.
    bool hole = m_nHolePreset && (i == 1 || i == 2);
    bool inOrder = front ? !hole : hole;
    for (int32_t k = 0; k < n; ++k) {
      // Reversal keeps the starting point: four points are taken as 0, 3, 2, 1.
      int32_t j = inOrder || k == 0 ? k : n - k;
      ExtrusionPoint p = src[size_t(j)];
      p.z = z;
      face.points.push_back(p);
    }
    // A closed face repeats its first point at the end; this is the extra point reserved above.
    if (set[i].closed && n > 0) face.points.push_back(face.points.front());
    group.faces.push_back(std::move(face));
  }
  (front ? m_frontGroups : m_backGroups).push_back(std::move(group));
}

// Builds one quad per edge between depth z and z + d, then moves z on for the back face. The
// colour is the extrusion's own, and 0xFCFCFC there hands the choice to the side colour and then
// to the face colour.
void ShapeExtrusionModel::addSideWalls(const Working* set, int32_t count, float* z, float d,
                                       int32_t faceColor, int32_t sideColor) {
  int32_t color = m_nExtrusionColor;
  if (color == 0xFCFCFC) color = sideColor;
  if (color == 0xFCFCFC) color = faceColor;
  float z0 = *z, z1 = *z + d;
  for (int32_t i = 0; i < count && !m_bOverCap; ++i) {
    const ShapeHeapVector<ExtrusionPoint>& p = set[i].points;
    int32_t n = static_cast<int32_t>(p.size());
    // A closed polygon of four points has four walls, an open one three; a single point has none.
    int32_t edges = n < 2 ? 0 : (set[i].closed ? n : n - 1);
    if (!reserve(int64_t(edges) * 4)) break;
    for (int32_t k = 0; k < edges; ++k) {
      const ExtrusionPoint& a = p[size_t(k)];
      const ExtrusionPoint& b = p[size_t((k + 1) % n)];
      ExtrusionFace f;
      f.color = color;
      f.points = {{a.x, a.y, z0}, {a.x, a.y, z1}, {b.x, b.y, z1}, {b.x, b.y, z0}};
      m_sideFaces.push_back(std::move(f));
    }
  }
  *z = z1;
}

// Joins two polygons point by point with n quads, so both need n points in matching order. The
// modulo joins the last point back to the first.
void ShapeExtrusionModel::addRing(const ExtrusionPoint* a, const ExtrusionPoint* b, float za,
                                  float zb, int32_t n, int32_t color) {
  if (n <= 0 || !reserve(int64_t(n) * 4)) return;
  for (int32_t i = 0; i < n; ++i) {
    int32_t j = (i + 1) % n;
    ExtrusionFace f;
    f.color = color;
    f.points = {
        {a[i].x, a[i].y, za}, {b[i].x, b[i].y, zb}, {b[j].x, b[j].y, zb}, {a[j].x, a[j].y, za}};
    m_sideFaces.push_back(std::move(f));
  }
}

void ShapeExtrusionModel::addBevel(const Working* set, int32_t count, int32_t preset, bool front,
                                   float z, float h, float w, int32_t color) {
  const float *X = nullptr, *Y = nullptr;
  int32_t entries = 0;
  if (!bevelProfile(preset, &X, &Y, &entries)) return;
  // The profiles all end at (1, 0), full height without inset, which is the outline itself. Only
  // the k entries before it need a ring; the angle profile has two entries and so one ring.
  int32_t k = entries - 1;
  for (int32_t i = 0; i < count && !m_bOverCap; ++i) {
    const ShapeHeapVector<ExtrusionPoint>& o = set[i].points;
    int32_t n = static_cast<int32_t>(o.size());
    if (n == 0) continue;
    // Each ring starts as a copy of the outline, so a polygon too small to inset keeps valid
    // points.
    ShapeHeapVector<ShapeHeapVector<ExtrusionPoint>> rings(size_t(k), o);
    for (int32_t j = 0; j < k; ++j) {
      // The back runs the profile from its outline end to its face end, so ring 0 takes entry k -
      // 1 and the last ring entry 0.
      float y = front ? Y[j] : Y[k - 1 - j];
      insetPolygon(rings[size_t(j)].data(), o.data(), w * y, n);
    }
    if (front) {
      for (int32_t j = 0; j + 1 < k; ++j) {
        addRing(rings[size_t(j)].data(), rings[size_t(j + 1)].data(), z + h * X[j],
                z + h * X[j + 1], n, color);
      }
      // The last front strip lands on the outline at z + h, where the side walls start.
      addRing(rings[size_t(k - 1)].data(), o.data(), z + h * X[k - 1], z + h, n, color);
    } else {
      // The back starts on the outline at z, where the walls ended, and its depths are mirrored as
      // 1 - X.
      addRing(o.data(), rings[0].data(), z, z + (1 - X[k - 1]) * h, n, color);
      for (int32_t j = 0; j + 1 < k; ++j) {
        addRing(rings[size_t(j)].data(), rings[size_t(j + 1)].data(), z + (1 - X[k - 1 - j]) * h,
                z + (1 - X[k - 2 - j]) * h, n, color);
      }
    }
  }
}

void ShapeExtrusionModel::withBevel(const Working* set, int32_t count, int32_t preset, bool front,
                                    float* z, float h, float w, int32_t color) {
  float a = 0, b = 1;
  bool recessed = false;
  faceFactors(preset, front, &a, &b, &recessed);
  (front ? m_bFrontRecessed : m_bBackRecessed) = recessed ? 1 : 0;
  const float *X = nullptr, *Y = nullptr;
  int32_t entries = 0;
  // Without a bevel the face lies plain at z, and z does not move.
  if (preset == 0 || h == 0 || !bevelProfile(preset, &X, &Y, &entries)) {
    addFrontFace(set, count, *z, color, nullptr, front);
    return;
  }
  // One inset copy per polygon, however many polygons the outline has.
  ShapeHeapVector<ShapeHeapVector<ExtrusionPoint>> insets;
  insets.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    insets.push_back(set[i].points);
    int32_t n = static_cast<int32_t>(set[i].points.size());
    // One polygon whose inset folds over drops the bevel for the whole outline. Testing the face's
    // inset covers the rings too: Y[0] is the largest inset in each profile, and edges change
    // evenly with the distance. Polygons of fewer than three points skip the test.
    if (insetPolygon(insets.back().data(), set[i].points.data(), w * b, n) &&
        !isInsetValid(insets.back().data(), set[i].points.data(), n)) {
      addFrontFace(set, count, *z, color, nullptr, front);
      return;
    }
  }
  addFrontFace(set, count, *z + h * a, color, insets.data(), front);
  insets.clear();
  addBevel(set, count, preset, front, *z, h, w, color);
  // The walls must start where the front bevel ended; after the back bevel nothing more is placed.
  if (front) *z += h;
}

// Works from front to back with z carried along: front face and bevel, side walls, then back face
// and bevel. The contours are prepared first, because the insets rely on their direction and on
// there being no repeated points. A null or empty list leaves the faces as they are.
void ShapeExtrusionModel::buildFaces(ShapeContourList* contours, double depth, int32_t faceColor,
                                     int32_t sideColor, bool picture) {
  if (contours == nullptr || contours->count() == 0) return;
  contours->prepare();
  m_nHolePreset = holePreset(contours->m_nPreset) ? 1 : 0;
  int32_t count = contours->count();
  ShapeHeapVector<Working> set(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const ShapeContour* c = contours->at(i);
    set[size_t(i)].closed = c->m_bClosed;
    set[size_t(i)].points.reserve(size_t(c->count()));
    for (int32_t k = 0; k < c->count(); ++k) {
      set[size_t(i)].points.push_back(
          {static_cast<float>(c->at(k).x), static_cast<float>(c->at(k).y), 0.0f});
    }
  }
  const ShapeExtrusion* e = m_pExtrusion;
  float z = e != nullptr ? emuToTwips(e->m_nZ) : 0.0f;
  // An infinite or NaN depth counts as 0, so it can't spread into the wall points.
  float d = std::isfinite(depth) ? static_cast<float>(depth) : 0.0f;
  if (picture || e == nullptr) {
    m_bFrontRecessed = m_bBackRecessed = 0;
    addFrontFace(set.data(), count, z, faceColor, nullptr, true);
    addSideWalls(set.data(), count, &z, d, faceColor, sideColor);
    addFrontFace(set.data(), count, z, faceColor, nullptr, false);
  } else {
    // Heights are negated, so a front bevel of 20 twips takes z from 0 to -20 and the walls go on
    // from there.
    withBevel(set.data(), count, e->m_nBevelTopPreset, true, &z, -emuToTwips(e->m_nBevelTopHeight),
              emuToTwips(e->m_nBevelTopWidth), faceColor);
    addSideWalls(set.data(), count, &z, d, faceColor, sideColor);
    withBevel(set.data(), count, e->m_nBevelBottomPreset, false, &z,
              -emuToTwips(e->m_nBevelBottomHeight), emuToTwips(e->m_nBevelBottomWidth), faceColor);
  }
  // A body past the point cap keeps nothing: the shape draws flat.
  if (m_bOverCap) {
    // m_bHold is lowered only for the call to clearFaces() and then put back; m_bOverCap is set
    // last so that it is true on return.
    uint8_t hold = m_bHold;
    m_bHold = 0;
    clearFaces();
    m_bHold = hold;
    m_bOverCap = true;
  }
}

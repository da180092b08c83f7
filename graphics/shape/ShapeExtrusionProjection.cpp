// The extruded body seen by its camera: faces rotated, tested for facing the
// viewer, shaded by a key and a fill light, projected (perspective, parallel
// or oblique), side faces ordered far to near, and the bounds of it all.
#include <algorithm>
#include <cmath>

#include "common/geometry/KrPoint.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/ShapeExtrusionModel.h"

namespace {

struct V3 {
  float x, y, z;
};

V3 sub(const ExtrusionPoint& a, const ExtrusionPoint& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 sub(const float a[3], const ExtrusionPoint& b) { return {a[0] - b.x, a[1] - b.y, a[2] - b.z}; }

V3 normalize(V3 v) {
  float sum = v.x * v.x + v.y * v.y + v.z * v.z;
  double len = std::sqrt(double(sum));
  // A zero-length or NaN vector comes back unchanged, so no caller divides by zero; {3, 4, 0}
  // becomes {0.6, 0.8, 0}.
  if (!(len > 0)) return v;
  return {static_cast<float>(v.x / len), static_cast<float>(v.y / len),
          static_cast<float>(v.z / len)};
}

V3 cross(const V3& a, const V3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Mirrors l about n as 2(n·l)n - l; both point away from the surface.
V3 reflect(const V3& n, const V3& l) {
  float k = 2 * dot(n, l);
  return {k * n.x - l.x, k * n.y - l.y, k * n.z - l.z};
}

// A projected coordinate as a device twip: truncated, NaN as 0, held inside
// the range the painter's integer geometry keeps exact.
int32_t toTwip(float v) {
  if (!(v == v)) return 0;
  // The limit is applied while the value is still a float, because converting one beyond the
  // int32_t range is undefined.
  constexpr float kLimit = 1.0e8f;
  return static_cast<int32_t>(std::max(-kLimit, std::min(kLimit, v)));
}

}  // namespace

// Turns about y, then x, then z, by angles in radians; another order gives another pose. The input
// is copied to locals first, so out may be the same point as in, as the callers here use it. A
// quarter turn about y takes (1, 0, 0) to (0, 0, 1).
void ShapeExtrusionModel::rotatePoint(ExtrusionPoint* out, const ExtrusionPoint& in, float ax,
                                      float ay, float az) {
  double x = in.x, y = in.y, z = in.z;
  if (std::fabs(ay) > 1e-10) {
    double c = std::cos(double(ay)), s = std::sin(double(ay));
    float nx = static_cast<float>(x * c - z * s), nz = static_cast<float>(z * c + x * s);
    x = nx, z = nz;
  }
  if (std::fabs(ax) > 1e-10) {
    double c = std::cos(double(ax)), s = std::sin(double(ax));
    float ny = static_cast<float>(y * c + z * s), nz = static_cast<float>(z * c - y * s);
    y = ny, z = nz;
  }
  if (std::fabs(az) > 1e-10) {
    double c = std::cos(double(az)), s = std::sin(double(az));
    float nx = static_cast<float>(x * c + y * s), ny = static_cast<float>(y * c - x * s);
    x = nx, y = ny;
  }
  out->x = static_cast<float>(x);
  out->y = static_cast<float>(y);
  out->z = static_cast<float>(z);
}

// Scales the three low bytes one by one and drops the top byte. Each is truncated and held to
// 0..255, so 0x804020 at factor 2 gives 0xFF8040; a negative or NaN factor gives 0.
int32_t ShapeExtrusionModel::scaleColor(int32_t color, double factor) {
  int32_t out = 0;
  for (int32_t shift = 0; shift <= 16; shift += 8) {
    double v = double((uint32_t(color) >> shift) & 0xFF) * factor;
    int32_t c = v > 255 ? 255 : (v > 0 ? static_cast<int32_t>(v) : 0);
    out |= c << shift;
  }
  return out;
}

// Expects a point already rotated. Besides returning the projected point it widens m_rectBounds,
// so projecting a point also counts it into the bounds.
KrPoint ShapeExtrusionModel::project(const ExtrusionPoint& p) {
  const ExtrusionCamera& c = m_camera;
  float x = p.x, y = p.y;
  switch (c.m_nProjection) {
    case kPerspective: {
      // An eye at or behind the point would divide by zero or flip the
      // picture: the distance is held at a small positive value.
      float ez = c.m_eye[2];
      // The plane z = 0 keeps its size and nearer points spread from the eye's axis: with the eye
      // at (0, 0, 1000), the point (100, 0, 500) has w = 500 and lands at x = 200.
      float w = std::max(ez - p.z, 1.0f);
      x = c.m_eye[0] + (p.x - c.m_eye[0]) * ez / w;
      y = c.m_eye[1] + (p.y - c.m_eye[1]) * ez / w;
      break;
    }
    case kOblique:
      x = p.x + m_fSkewX * p.z;
      y = p.y + m_fSkewY * p.z;
      break;
    default:
      break;
  }
  KrPoint out(toTwip(x + c.m_fOffsetX), toTwip(y + c.m_fOffsetY));
  m_rectBounds.left = std::min(m_rectBounds.left, out.x);
  m_rectBounds.top = std::min(m_rectBounds.top, out.y);
  m_rectBounds.right = std::max(m_rectBounds.right, out.x);
  m_rectBounds.bottom = std::max(m_rectBounds.bottom, out.y);
  return out;
}

// Decides by winding: the normal of the first two edges must point away from the viewer. The front
// cap's unrotated triangle has normal (0, 0, -4), so an eye at z = 1000 gives d = 4000 and it
// shows. An edge-on face (d = 0) counts as visible, and render mode 1 lets everything through.
bool ShapeExtrusionModel::visible(ExtrusionPoint t[3]) const {
  V3 n = cross(sub(t[1], t[0]), sub(t[2], t[1]));
  // Only perspective has a view direction that depends on the face; otherwise m_eye itself serves
  // as the direction.
  V3 view = m_camera.m_nProjection == kPerspective
                ? sub(m_camera.m_eye, t[1])
                : V3{m_camera.m_eye[0], m_camera.m_eye[1], m_camera.m_eye[2]};
  float d = -dot(view, n);
  return d >= 0 || m_nRenderMode == 1;
}

// Gives the factor for scaleColor from rotated but unskewed points. It is not const because flag
// bit 4 writes m_dDiffusity.
double ShapeExtrusionModel::shade(const ExtrusionPoint t[3]) {
  if (!m_bLit) return 1.0;
  // Unit edges keep the size of the face out of the normal's length; at a square corner that
  // length is 1.
  V3 e1 = normalize(sub(t[1], t[0])), e2 = normalize(sub(t[2], t[1]));
  V3 n = cross(e1, e2);
  bool persp = m_camera.m_nProjection == kPerspective;
  V3 key =
      normalize(persp ? sub(m_lightKey, t[0]) : V3{m_lightKey[0], m_lightKey[1], m_lightKey[2]});
  V3 fill = normalize(persp ? sub(m_lightFill, t[0])
                            : V3{m_lightFill[0], m_lightFill[1], m_lightFill[2]});
  V3 view = normalize(persp ? sub(m_camera.m_eye, t[0])
                            : V3{m_camera.m_eye[0], m_camera.m_eye[1], m_camera.m_eye[2]});
  float k = -dot(n, key), f = -dot(n, fill);
  // The winding normal points into the body, so it is turned round before the key light is
  // mirrored about it for the highlight.
  n = {-n.x, -n.y, -n.z};
  V3 r = reflect(n, key);
  float q = std::max(0.0f, dot(r, view));
  double diffuse = k >= 0 ? 0.55 * k : 0.0;
  double a = m_dAmbient, D = m_dDiffusity, qq = q;
  // The 0.65 stays in m_dDiffusity after the call. The 0.4 / 0.3 cancels the 0.3 in the sum below,
  // leaving the squared highlight with a weight of 0.4.
  if ((m_nFlags & 4) != 0) {
    a = m_dAmbient * 51 / 78;
    m_dDiffusity = 0.65;
    D = 0.65;
    qq = qq * qq * 0.4 / 0.3;
  }
  double s = diffuse * D + 2.026 * a + 0.3 * qq * m_dSpecularity + 0.3 * f * D;
  return std::isfinite(s) ? s : 1.0;
}

// Projects one cap from the first group only, as a single poly-polygon in the colour of its first
// face. A hidden or empty cap leaves out empty and the flag 0, with its points unrotated.
void ShapeExtrusionModel::projectGroups(ShapeHeapVector<ExtrusionFaceGroup>& groups,
                                        ShapeHeapVector<ExtrusionPolyPolygon>* out,
                                        uint8_t* visibleFlag, bool front) {
  out->clear();
  *visibleFlag = 0;
  if (groups.empty() || groups.front().faces.empty()) return;
  ExtrusionFaceGroup& g = groups.front();
  const ExtrusionCamera& c = m_camera;
  ExtrusionPoint t[3];
  // A triangle in the plane z = 0 stands for the whole cap in the facing and shading tests. The
  // back one is wound the other way, so that without rotation an eye in front sees only the front
  // cap.
  if (front) {
    t[0] = {1, 1, 0}, t[1] = {1, -1, 0}, t[2] = {-1, -1, 0};
  } else {
    t[0] = {1, 1, 0}, t[1] = {-1, 1, 0}, t[2] = {-1, -1, 0};
  }
  if (c.m_fRotX != 0 || c.m_fRotY != 0 || c.m_fRotZ != 0) {
    for (ExtrusionPoint& p : t) rotatePoint(&p, p, c.m_fRotX, c.m_fRotY, c.m_fRotZ);
  }
  ExtrusionPoint test[3] = {t[0], t[1], t[2]};
  // The facing test has to see the oblique picture, so it gets a skewed, flattened copy; shading
  // keeps the real t.
  if (c.m_nProjection == kOblique) {
    for (ExtrusionPoint& p : test) p = {p.x + m_fSkewX * p.z, p.y + m_fSkewY * p.z, 0};
  }
  if (!visible(test)) return;
  *visibleFlag = 1;
  double s = shade(t);
  int32_t color = g.faces.front().color;
  ExtrusionPolyPolygon poly;
  poly.color = m_bLit ? scaleColor(color, s) : color;
  size_t total = 0;
  for (const ExtrusionFace& f : g.faces) total += f.points.size();
  poly.points.reserve(total);
  for (ExtrusionFace& f : g.faces) {
    if (f.points.empty()) continue;
    for (ExtrusionPoint& p : f.points) {
      rotatePoint(&p, p, c.m_fRotX, c.m_fRotY, c.m_fRotZ);
      poly.points.push_back(project(p));
    }
    // Each count marks off one outline's run in the shared point list, so it must match the points
    // just pushed.
    poly.counts.push_back(static_cast<uint32_t>(f.points.size()));
  }
  out->push_back(std::move(poly));
}

// Runs the whole projection, not just the bounds. Rotation is written back into the side faces and
// visible caps, so the faces must come in unrotated.
void ShapeExtrusionModel::computeBounds(bool, int32_t margin) {
  // Starts inverted so that project() can widen it; it is still inverted at the end when nothing
  // was projected.
  m_rectBounds = KrRect(32767, 32767, -32767, -32767);
  ExtrusionCamera& c = m_camera;
  // For these cameras the lights turn with the body, and the rotated positions replace the light
  // members before any face is shaded.
  if (m_pExtrusionView != nullptr && !isLegacyCamera(m_pExtrusionView->m_nCamera)) {
    ExtrusionPoint key{-50000, -50000, 40000}, fill{50000, -50000, 100000};
    m_dDiffusity *= 0.75;
    rotatePoint(&key, key, c.m_fRotX, c.m_fRotY, c.m_fRotZ);
    rotatePoint(&fill, fill, c.m_fRotX, c.m_fRotY, c.m_fRotZ);
    m_lightKey[0] = key.x, m_lightKey[1] = key.y, m_lightKey[2] = key.z;
    m_lightFill[0] = fill.x, m_lightFill[1] = fill.y, m_lightFill[2] = fill.z;
  }

  // Side faces, far to near by their nearest point; equal keys keep their
  // order.
  m_projSides.clear();
  struct Keyed {
    double key;
    uint32_t index;
  };
  ShapeHeapVector<Keyed> order;
  order.reserve(m_sideFaces.size());
  for (uint32_t i = 0; i < m_sideFaces.size(); ++i) {
    ExtrusionFace& f = m_sideFaces[i];
    double nearest = 9e99;
    for (ExtrusionPoint& p : f.points) {
      rotatePoint(&p, p, c.m_fRotX, c.m_fRotY, c.m_fRotZ);
      double dx = double(p.x) - c.m_eye[0], dy = double(p.y) - c.m_eye[1],
             dz = double(p.z) - c.m_eye[2];
      // A NaN distance fails the comparison inside std::min and leaves nearest as it was, so no
      // NaN key reaches the sort.
      nearest = std::min(nearest, dx * dx + dy * dy + dz * dz);
    }
    // Negated so that an ascending sort puts the farthest first: squared distances 100 and 400
    // give keys -100 and -400, and -400 leads.
    order.push_back({f.points.empty() ? -9e99 : -nearest, i});
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  for (const Keyed& k : order) {
    ExtrusionFace& f = m_sideFaces[k.index];
    // Three points are needed for a normal; this also drops the empty faces.
    if (f.points.size() < 3) continue;
    ExtrusionPoint t[3] = {f.points[0], f.points[1], f.points[2]};
    ExtrusionPoint test[3] = {t[0], t[1], t[2]};
    if (c.m_nProjection == kOblique) {
      for (ExtrusionPoint& p : test) p = {p.x + m_fSkewX * p.z, p.y + m_fSkewY * p.z, 0};
    }
    if (!visible(test)) continue;
    double s = shade(t);
    ExtrusionProjectedFace pf;
    pf.color = m_bLit ? scaleColor(f.color, s) : f.color;
    pf.points.reserve(f.points.size());
    for (const ExtrusionPoint& p : f.points) pf.points.push_back(project(p));
    m_projSides.push_back(std::move(pf));
  }

  projectGroups(m_backGroups, &m_projBack, &m_bBackVisible, false);
  projectGroups(m_frontGroups, &m_projFront, &m_bFrontVisible, true);

  if (m_rectBounds.left <= m_rectBounds.right && m_rectBounds.top <= m_rectBounds.bottom) {
    // With coordinates held to 1e8 by toTwip and the margin to 1000000, the widened rectangle
    // cannot overflow int32_t.
    int32_t mg = std::max(0, std::min(margin, 1000000));
    m_rectBounds = KrRect(m_rectBounds.left - mg, m_rectBounds.top - mg, m_rectBounds.right + mg,
                          m_rectBounds.bottom + mg);
  }
}

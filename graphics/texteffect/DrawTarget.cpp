/*
 * Turns a text outline, held as points with command bytes, into device polygons and paints them as
 * a fill, a stroke or a shadow. setOutline() moves the outline to 0, 0 and fits it to m_quad;
 * draw() flattens it when m_bRebuild is set and otherwise shifts the polygons it already has.
 * Shadows need the blocks stored by prepareEffectBlocks(), and drawing one puts the polygons back
 * afterwards. The base supplies the shear and rotation used in fitting, and its own resolutions
 * and zoom place the shadow, whereas the outline follows the scale passed to draw().
 */
#include "graphics/texteffect/DrawTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "common/context/KrSetErrorCode.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"

namespace {

// Shared by all targets and null until installed; setText() copies the text unchanged while it is
// null.
int32_t (*g_reorder)(const uint16_t*, int32_t, uint16_t*, int32_t) = nullptr;

// Device points of one outline past which nothing more is flattened.
constexpr size_t kMaxDevicePoints = 4000000;
// Device coordinates are held inside this range.
constexpr int64_t kCoordLimit = 100000000;

// Two held coordinates differ by at most 200000000, so their difference still fits 32 bits.
int32_t clampCoord(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(-kCoordLimit, std::min<int64_t>(kCoordLimit, v)));
}

// NaN has to go first: std::clamp would hand it through, and converting it to an integer is
// undefined.
int32_t clampCoord(double v) {
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -double(kCoordLimit), double(kCoordLimit)));
}

// a x b / c in 64 bits, rounded half away from zero, held to 32 bits.
int32_t mulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  // The product is formed in double, so it cannot overflow, but it is exact only up to 2^53. With
  // 3 x 1 / 2 the quotient 1.5 becomes 2, and -1.5 becomes -2.
  const double q = double(a) * double(b) / double(c);
  const double r = q < 0 ? std::ceil(q - 0.5) : std::floor(q + 0.5);
  return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

int32_t roundAway(double v) {
  if (!(v == v)) return 0;
  return clampCoord(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// The whole part of a stored 16.16 value.
double whole(int32_t v) { return double(static_cast<int16_t>(static_cast<uint32_t>(v) >> 16)); }

// Adds 102 to each channel and stops at 255, so 128 becomes 230 and 200 becomes 255. The clamp
// also keeps a carry out of the next channel.
uint32_t lighter(uint32_t c) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    out |= std::min<uint32_t>(((c >> shift) & 0xFF) + 102, 255) << shift;
  }
  return out;
}

// The right and bottom values are the largest coordinates themselves, not one past them;
// projectShadow() adds 1 for that reason.
void extent(const KrHeapVector<KrPoint>& pts, KrRect* box) {
  if (pts.empty()) {
    *box = KrRect(0, 0, 0, 0);
    return;
  }
  int32_t l = pts[0].x, t = pts[0].y, r = l, b = t;
  for (const KrPoint& p : pts) {
    l = std::min(l, p.x), r = std::max(r, p.x);
    t = std::min(t, p.y), b = std::max(b, p.y);
  }
  *box = KrRect(l, t, r, b);
}

// Needs at least one point, since the first is read without a check.
void extentOf(const KrPoint* pts, int32_t n, KrRect* box) {
  int32_t l = pts[0].x, t = pts[0].y, r = l, b = t;
  for (int32_t i = 1; i < n; ++i) {
    l = std::min(l, pts[i].x), r = std::max(r, pts[i].x);
    t = std::min(t, pts[i].y), b = std::max(b, pts[i].y);
  }
  *box = KrRect(l, t, r, b);
}

void grow(KrRect* bounds, const KrPoint& p) {
  bounds->left = std::min(bounds->left, p.x);
  bounds->top = std::min(bounds->top, p.y);
  bounds->right = std::max(bounds->right, p.x);
  bounds->bottom = std::max(bounds->bottom, p.y);
}

// True for styles 0, 5, 10, 15, 20 and 25.
bool styleCarriesShadow(int32_t style) { return style >= 0 && style < 26 && style % 5 == 0; }

}  // namespace

void KrInstallDrawTargetReorder(int32_t (*reorder)(const uint16_t*, int32_t, uint16_t*, int32_t)) {
  g_reorder = reorder;
}

// --- the base: states, units, effect blocks, the editor's transform ---------------------

DrawTargetBase::~DrawTargetBase() { clearEffectBlocks(); }

bool DrawTargetBase::setSecondZoom(int32_t zoom) {
  if (zoom == m_nSecondZoom) return false;
  m_nSecondZoom = zoom;
  return true;
}

// The two blocks are released together, and the flag is cleared with them so that drawShadow()
// stops before using them.
void DrawTargetBase::clearEffectBlocks() {
  delete m_pShadowBlock;
  delete m_pSecondBlock;
  m_pShadowBlock = nullptr;
  m_pSecondBlock = nullptr;
  m_bShadowOn = 0;
}

void DrawTargetBase::getEffectBlocks(DrawTargetShadowBlock* shadow,
                                     DrawTargetSecondBlock* second) const {
  // Half a pair counts as none: the outputs then receive default blocks.
  const bool both = hasEffectBlocks();
  if (shadow != nullptr) *shadow = both ? *m_pShadowBlock : DrawTargetShadowBlock();
  if (second != nullptr) *second = both ? *m_pSecondBlock : DrawTargetSecondBlock();
}

bool DrawTargetBase::setEffectBlocks(const DrawTargetShadowBlock& shadow,
                                     const DrawTargetSecondBlock& second) {
  if (m_pShadowBlock == nullptr) m_pShadowBlock = new (std::nothrow) DrawTargetShadowBlock();
  if (m_pSecondBlock == nullptr) m_pSecondBlock = new (std::nothrow) DrawTargetSecondBlock();
  // If either allocation fails, both blocks go, so a lone block is never kept. Blocks that already
  // exist are reused and overwritten.
  if (m_pShadowBlock == nullptr || m_pSecondBlock == nullptr) {
    clearEffectBlocks();
    return false;
  }
  *m_pShadowBlock = shadow;
  *m_pSecondBlock = second;
  m_bShadowOn = shadow.enabled;
  return true;
}

void DrawTargetBase::toDeviceSecondZoom(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const {
  // The second zoom is in hundredths of a percent.
  if (outX != nullptr) *outX = mulDiv(x, mulDiv(m_nSecondZoom, m_nResX, 10000), 1440);
  if (outY != nullptr) *outY = mulDiv(y, mulDiv(m_nSecondZoom, m_nResY, 10000), 1440);
}

void DrawTargetBase::toDevice(KrPoint* points, int32_t count) const {
  if (points == nullptr) return;
  for (int32_t i = 0; i < count; ++i) toDevice(&points[i]);
}

void DrawTargetBase::toDevice(KrPoint* p) const {
  if (p == nullptr) return;
  // The integer division cuts the factor to a whole number, while the overload with separate
  // outputs rounds it. At resolution 96 and zoom 33 the factor is 31 here and 32 there, so the two
  // can differ by a pixel.
  p->x = mulDiv(p->x, int64_t(m_nResX) * m_nZoom / 100, 1440);
  p->y = mulDiv(p->y, int64_t(m_nResY) * m_nZoom / 100, 1440);
}

void DrawTargetBase::toDevice(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const {
  if (outX != nullptr) *outX = mulDiv(x, mulDiv(m_nZoom, m_nResX, 100), 1440);
  if (outY != nullptr) *outY = mulDiv(y, mulDiv(m_nZoom, m_nResY, 100), 1440);
}

void DrawTargetBase::pushState(int32_t resX, int32_t resY, int32_t zoom) {
  try {
    // Saving comes before the members change, so a failed allocation leaves the current values in
    // force.
    m_saved.push_back(SavedState{m_nZoom, m_nResX, m_nResY});
  } catch (const std::bad_alloc&) {
    return;  // nothing saved: the values stay as they are
  }
  m_bStateMarker = 1;
  m_nResX = resX, m_nResY = resY, m_nZoom = zoom;
}

void DrawTargetBase::popState() {
  if (m_saved.empty()) return;
  const SavedState s = m_saved.front();
  m_saved.erase(m_saved.begin());
  m_nZoom = s.zoom, m_nResX = s.resX, m_nResY = s.resY;
  m_bStateMarker = m_saved.empty() ? 1 : 0;
}

void DrawTargetBase::zoomAndResolutions(int32_t* zoom, int32_t* resX, int32_t* resY) const {
  if (zoom != nullptr) *zoom = m_nZoom;
  if (resX != nullptr) *resX = m_nResX;
  if (resY != nullptr) *resY = m_nResY;
}

void DrawTargetBase::setRotation(double degrees, int32_t cx, int32_t cy) {
  // A value that is not finite turns into no rotation, which keeps NaN out of the trigonometry in
  // rotatePoint().
  m_dRotation = std::isfinite(degrees) ? degrees : 0;
  m_nCentreX = cx, m_nCentreY = cy;
}

void DrawTargetBase::setShear(double shearX, double shearY) {
  m_dShearX = std::isfinite(shearX) ? shearX : 0;
  m_dShearY = std::isfinite(shearY) ? shearY : 0;
}

KrPoint DrawTargetBase::rotatePoint(KrPoint p) const {
  const double turn = std::trunc(m_dRotation);
  // The test looks at whole degrees: 0.5 or 360.7 leaves the point alone, while 30.5 turns it by
  // the full 30.5. A turn of 90 about 0, 0 takes (10, 0) to (0, 10).
  if (std::fmod(turn, 360.0) == 0) return p;
  const double a = m_dRotation * 3.141592653589793 / 180.0;
  const double dx = double(p.x) - m_nCentreX, dy = double(p.y) - m_nCentreY;
  return KrPoint(clampCoord(int64_t(m_nCentreX) + roundAway(std::cos(a) * dx - std::sin(a) * dy)),
                 clampCoord(int64_t(m_nCentreY) + roundAway(std::sin(a) * dx + std::cos(a) * dy)));
}

void DrawTargetBase::shearPoint(KrPoint* p) const {
  // Both coordinates are copied first because the second step needs x from before the shear. With
  // the centre at 0, 0, shearX 0.5 and shearY 0, (0, 10) becomes (5, 10).
  const double x = p->x, y = p->y;
  p->x = clampCoord(x + std::trunc((y - m_nCentreY) * m_dShearX));
  p->y = clampCoord(y + std::trunc((x - m_nCentreX) * m_dShearY));
}

// Turns the points and the quad alike so that they stay aligned; m_refPoints keeps its unrotated
// shape.
void DrawTargetBase::applyRotation() {
  for (KrPoint& p : m_points) p = rotatePoint(p);
  for (KrPoint& q : m_quad) q = rotatePoint(q);
}

void DrawTargetBase::applyShear() {
  for (KrPoint& p : m_points) shearPoint(&p);
  for (KrPoint& q : m_quad) shearPoint(&q);
}

// Converts a handle's movement into a slope relative to the quad's extent. Modes 0 and 1 set the
// vertical shear, 2 and 3 the horizontal one, and the other one is cleared; 1 and 3 reverse the
// sign. Mode 1 with offset 20 on a width of 100 gives -0.2. Other modes change nothing.
void DrawTargetBase::setShearFromHandle(int32_t mode, int32_t offset) {
  int32_t l = m_quad[0].x, r = l, t = m_quad[0].y, b = t;
  for (const KrPoint& q : m_quad) {
    l = std::min(l, q.x), r = std::max(r, q.x), t = std::min(t, q.y), b = std::max(b, q.y);
  }
  // A flat quad counts as 1 wide or high, which avoids a division by zero.
  const double w = r - l != 0 ? double(r) - l : 1.0, h = b - t != 0 ? double(b) - t : 1.0;
  const double sign = (mode == 1 || mode == 3) ? -1.0 : 1.0;
  if (mode == 0 || mode == 1) {
    m_dShearY = sign * offset / w;
    m_dShearX = 0;
  } else if (mode == 2 || mode == 3) {
    m_dShearX = sign * offset / h;
    m_dShearY = 0;
  }
}

double DrawTargetBase::vectorAngle(double dx, double dy) {
  double degrees;
  if (dx == 0) {
    degrees = dy >= 0 ? 90.0 : 270.0;
  } else {
    degrees = std::atan(dy / dx) / 0.01745329238474369;
  }
  if (!std::isfinite(degrees)) return 0;
  // The arctangent can be negative, so the angle is folded into 0 to 360: dx = 1, dy = -1 gives
  // -45 and then 315.
  degrees = std::fmod(degrees, 360.0);
  if (degrees < 0) degrees += 360.0;
  return degrees;
}

void DrawTargetBase::setViewRect(const KrRect& rect, int32_t) { m_view = rect; }

// Replaces the points by their projection: offset, then the 2 x 2 matrix about an anchor, then
// optional perspective. The box must be that of the unprojected points, since the anchor is taken
// from it.
void DrawTargetBase::projectShadow(KrPoint* points, int32_t count, const KrRect& box,
                                   KrRect* bounds) {
  if (points == nullptr || count <= 0 || m_pShadowBlock == nullptr) return;
  const DrawTargetShadowBlock& s = *m_pShadowBlock;
  int32_t ox = 0, oy = 0;
  toDeviceSecondZoom(s.offsetX, s.offsetY, &ox, &oy);
  const int64_t cx = (int64_t(box.left) + box.right) / 2, cy = (int64_t(box.top) + box.bottom) / 2;
  const double w = double(box.right) - box.left + 1, h = double(box.bottom) - box.top + 1;
  // The anchor is the box centre moved by a share of its size. A box from 0 to 99 has centre 49
  // and width 100, so originX 0.5 puts the anchor at 49 + 50 = 99.
  const double px = double(cx) + std::trunc(w * s.originX);
  const double py = double(cy) + std::trunc(h * s.originY);
  double a = s.perspectiveDivisor != 0 ? s.perspectiveY / 65536.0 / s.perspectiveDivisor : 0.0;
  if (s.perspectiveY != 0) {
    a = a * 1048576 * 1.5707963705062866 / 4.5;
    // A negative syy turns the shape over vertically, so the tilt is reversed with it.
    if (s.syy < 0) a = -a;
  }
  const bool perspective = s.perspectiveX != 0 || s.perspectiveY != 0;
  const double d = m_nResX * 40.0 / 96.0;
  for (int32_t i = 0; i < count; ++i) {
    const double dx = points[i].x - px, dy = points[i].y - py;
    double x1 = ox + std::trunc(s.sxx * dx + s.sxy * dy);
    double y1 = oy + std::trunc(s.syx * dx + s.syy * dy);
    if (perspective) {
      const double yr = y1 * std::cos(a), zr = -y1 * std::sin(a);
      // A point at or behind the camera is held just in front of it.
      const double depth = std::max(d - zr, 1e-6);
      // At resolution 96, d is 40. A point level with the anchor (y1 = 0) has depth 40 and f =
      // 0.01, so its x distance is multiplied by 96 x 0.01 = 0.96.
      const double f = 0.4 / depth;
      x1 = std::trunc(m_nResX * x1 * f);
      y1 = std::trunc(m_nResY * yr * f);
    }
    points[i] = KrPoint(clampCoord(x1 + px), clampCoord(y1 + py));
    if (bounds != nullptr) grow(bounds, points[i]);
  }
}

// --- the target -------------------------------------------------------------------------

DrawTarget::~DrawTarget() = default;

bool DrawTarget::setText(const uint16_t* text, int32_t length, int32_t size, uint8_t bold,
                         uint8_t italic) {
  m_text.clear();
  m_nSize = size, m_bBold = bold, m_bItalic = italic;
  if (text == nullptr || length <= 0) return true;
  try {
    bool rtl = false;
    // One code unit in this range, which spans Hebrew and Arabic, sends the whole text through the
    // reorder hook.
    for (int32_t i = 0; i < length; ++i) rtl = rtl || (text[i] >= 0x0590 && text[i] <= 0x06FF);
    m_text.resize(static_cast<size_t>(length) + 1, 0);
    int32_t n = length;
    if (rtl && g_reorder != nullptr) {
      // The count comes from an installed function, so it is held to the buffer before it serves
      // as a size and as the terminator's index.
      n = std::clamp(g_reorder(text, length, m_text.data(), length), 0, length);
    } else {
      std::copy(text, text + length, m_text.begin());
    }
    m_text.resize(static_cast<size_t>(n) + 1);
    m_text[static_cast<size_t>(n)] = 0;
  } catch (const std::bad_alloc&) {
    m_text.clear();
    return false;
  }
  return true;
}

// Scales both point lists from m_box to the bounding box of m_quad, then shears and rotates
// m_points alone, and finally moves everything back to 0, 0. With a box from 0 to 100 and a quad
// from 20 to 220 the scale is 2: x = 50 goes to 120 and, after the move and without a transform,
// to 100.
void DrawTarget::fitToQuad() {
  int32_t l = m_quad[0].x, r = l, t = m_quad[0].y, b = t;
  for (const KrPoint& q : m_quad) {
    l = std::min(l, q.x), r = std::max(r, q.x), t = std::min(t, q.y), b = std::max(b, q.y);
  }
  const double bw = m_box.right - m_box.left, bh = m_box.bottom - m_box.top;
  // A box without width or height keeps the scale 1 on that axis, as for a purely vertical line.
  const double sx = bw != 0 ? (double(r) - l) / bw : 1.0;
  const double sy = bh != 0 ? (double(b) - t) / bh : 1.0;
  auto place = [&](KrPoint* p) {
    *p = KrPoint(clampCoord(l + std::round((double(p->x) - m_box.left) * sx)),
                 clampCoord(t + std::round((double(p->y) - m_box.top) * sy)));
  };
  for (KrPoint& p : m_points) place(&p);
  for (KrPoint& p : m_refPoints) place(&p);
  if (m_bTransform != 0) {
    for (KrPoint& p : m_points) {
      // Shear and rotation do not commute, so swapping these two steps would change the shape.
      shearPoint(&p);
      p = rotatePoint(p);
    }
  }
  // Box and quad back to start at 0, 0.
  for (KrPoint& p : m_points) p.offset(-l, -t);
  for (KrPoint& p : m_refPoints) p.offset(-l, -t);
  for (KrPoint& q : m_quad) q.offset(-l, -t);
  m_box = KrRect(0, 0, clampCoord(int64_t(r) - l), clampCoord(int64_t(b) - t));
}

// Both arrays must hold count entries. The first outline defines the quad from its own box; later
// ones are stretched into the quad already there.
bool DrawTarget::setOutline(const KrPoint* points, const uint8_t* commands, int32_t count,
                            bool keepTransform) {
  if (points == nullptr || commands == nullptr || count <= 0) return false;
  const bool first = !m_bHasOutline;
  try {
    m_points.assign(points, points + count);
    m_refPoints.assign(points, points + count);
    m_commands.assign(commands, commands + count);
  } catch (const std::bad_alloc&) {
    // The lists are indexed in parallel, so after a failure all of them are emptied rather than
    // left with unequal lengths.
    m_points.clear();
    m_refPoints.clear();
    m_commands.clear();
    m_bHasOutline = false;
    return false;
  }
  m_bHasOutline = true;
  // A new outline is drawn anew.
  m_bRebuild = 1;
  KrRect box;
  extent(m_points, &box);
  for (KrPoint& p : m_points) p.offset(-box.left, -box.top);
  for (KrPoint& p : m_refPoints) p.offset(-box.left, -box.top);
  m_box = KrRect(0, 0, clampCoord(int64_t(box.right) - box.left),
                 clampCoord(int64_t(box.bottom) - box.top));
  if (first) {
    m_quad[0] = KrPoint(0, 0), m_quad[1] = KrPoint(m_box.right, 0);
    m_quad[2] = KrPoint(m_box.right, m_box.bottom), m_quad[3] = KrPoint(0, m_box.bottom);
    return true;
  }
  // The box grows to hold its own transformed corners, so fitToQuad() scales by the transformed
  // extent instead of the plain one.
  if (!keepTransform && m_bTransform != 0) {
    KrPoint corners[4] = {KrPoint(0, 0), KrPoint(m_box.right, 0), KrPoint(m_box.right, m_box.bottom),
                          KrPoint(0, m_box.bottom)};
    for (KrPoint& c : corners) {
      c = rotatePoint(c);
      shearPoint(&c);
    }
    extentOf(corners, 4, &m_box);
  }
  fitToQuad();
  return true;
}

void DrawTarget::setViewRect(const KrRect& rect, int32_t flag) {
  // The comparison must precede the base call, which overwrites m_view. A rectangle that merely
  // moved leaves the quad and the outline as they are.
  const bool resized = int64_t(rect.right) - rect.left != int64_t(m_view.right) - m_view.left ||
                       int64_t(rect.bottom) - rect.top != int64_t(m_view.bottom) - m_view.top;
  DrawTargetBase::setViewRect(rect, flag);
  if (!resized || !m_bHasOutline) return;
  // The absolute value gives a reversed rectangle a positive size.
  const int32_t w = clampCoord(int64_t(std::llabs(int64_t(rect.right) - rect.left)));
  const int32_t h = clampCoord(int64_t(std::llabs(int64_t(rect.bottom) - rect.top)));
  m_quad[0] = KrPoint(0, 0), m_quad[1] = KrPoint(w, 0);
  m_quad[2] = KrPoint(w, h), m_quad[3] = KrPoint(0, h);
  fitToQuad();
  m_bRebuild = 1;
}

bool DrawTarget::prepareEffectBlocks(KrPainter*, int32_t style, const TextEffectShadow& record) {
  // Cleared before the early returns, so a style without a shadow succeeds with the shadow off
  // even if older blocks are still stored.
  m_bShadowOn = 0;
  if (!styleCarriesShadow(style) || record.kind == 0) return true;
  DrawTargetShadowBlock* shadow = new (std::nothrow) DrawTargetShadowBlock();
  DrawTargetSecondBlock* second = new (std::nothrow) DrawTargetSecondBlock();
  // Frees both working blocks on every way out. This is right after success too, because
  // setEffectBlocks() copies their contents.
  struct Free {
    DrawTargetShadowBlock* a;
    DrawTargetSecondBlock* b;
    ~Free() {
      delete a;
      delete b;
    }
  } freeBoth{shadow, second};
  if (shadow == nullptr || second == nullptr) return false;
  // Starting from the stored blocks keeps what the record does not replace, such as the earlier
  // offset when both of the record's offsets are zero.
  getEffectBlocks(shadow, second);
  shadow->kind = record.kind;
  shadow->color = static_cast<uint32_t>(record.color);
  if (record.offsetX != 0 || record.offsetY != 0) {
    shadow->offsetX = record.offsetX;
    shadow->offsetY = record.offsetY;
  }
  // The second copy of a double shadow needs its own place.
  shadow->secondOffsetX = record.secondOffsetX;
  shadow->secondOffsetY = record.secondOffsetY;
  // A stored whole part of 5 gives 2.0, while 1 gives 0.4 and is raised to 1.0. The other terms
  // have no lower limit.
  shadow->sxx = std::max(1.0, whole(record.scaleXToX) / 2.5);
  shadow->sxy = whole(record.scaleYToX);
  shadow->syx = whole(record.scaleXToY);
  shadow->syy = whole(record.scaleYToY) / 2.5;
  shadow->originX = whole(record.originX) / 2.5;
  shadow->originY = whole(record.originY) / 2.5;
  shadow->opacity = record.alpha / 255.0;
  shadow->enabled = 1;
  return setEffectBlocks(*shadow, *second);
}

// Flattens the outline into one point list, with a length per contour in counts and the closing
// contour's index per glyph in glyphEnds. The lengths must add up to the number of points, because
// the drawing code finds a contour by summing those before it.
bool DrawTarget::buildDevicePolygons(KrPainter* painter, const DrawTargetScale& scale, int32_t x,
                                     int32_t y) {
  m_device.clear();
  // The divisor used below is 1440 x 10000, so zoom 10000 is full size: 1440 units at resolution
  // 96 give 96 pixels.
  const int64_t kx = int64_t(scale.resX) * scale.zoom, ky = int64_t(scale.resY) * scale.zoom;
  auto dev = [&](const KrPoint& p) {
    return KrPoint(clampCoord(int64_t(mulDiv(int64_t(p.x) + x, kx, 14400000)) + scale.offsetX),
                   clampCoord(int64_t(mulDiv(int64_t(p.y) + y, ky, 14400000)) + scale.offsetY));
  };
  // Remembered so that draw() can later shift these polygons by the difference to a new origin.
  m_nOriginX = clampCoord(int64_t(mulDiv(x, kx, 14400000)) + scale.offsetX);
  m_nOriginY = clampCoord(int64_t(mulDiv(y, ky, 14400000)) + scale.offsetY);
  // Thin solid pens take curves split at their midpoints; others sample them.
  bool split = false;
  if (painter != nullptr && painter->m_pPen != nullptr) {
    const KrPen* pen = painter->m_pPen;
    // With style 1, width 100 gives 18 and splits, while width 120 gives 21 and samples.
    split = pen->m_nStyle == 1 && mulDiv(int64_t(pen->m_nWidth) * 10, 254, 14400) < 21;
  }
  // Depth 2 makes four pieces of three points, 12 per curve; depth 1 makes 6, which limits the
  // size of large outlines.
  const int32_t depth = m_points.size() <= 500 ? 2 : 1;
  KrHeapVector<KrPoint>& out = m_device.points;
  auto append = [&](const KrPoint& p) {
    if (out.size() >= kMaxDevicePoints) return;
    out.push_back(p);
  };
  auto appendNew = [&](const KrPoint& p) {
    if (!out.empty() && out.back().x == p.x && out.back().y == p.y) return;
    append(p);
  };
  auto half = [](const KrPoint& a, const KrPoint& b) {
    return KrPoint(int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2));
  };
  // The lambda receives itself as an argument in order to recurse. It never adds the start point,
  // so the caller must have put it in first.
  auto splitCurve = [&](auto&& self, KrPoint a, KrPoint b, KrPoint c, int32_t level) -> void {
    if (level == 0) {
      append(half(a, b));
      append(half(b, c));
      append(c);
      return;
    }
    const KrPoint m01 = half(a, b), m12 = half(b, c), m = half(m01, m12);
    self(self, a, m01, m, level - 1);
    self(self, m, m12, c, level - 1);
  };
  // Evaluates the quadratic curve with b as its control point by interpolating along both legs and
  // then between the results. Points that round to the previous pixel are dropped.
  auto sampleCurve = [&](KrPoint a, KrPoint b, KrPoint c) {
    auto leg = [](const KrPoint& p, const KrPoint& q) {
      int64_t dx = std::max<int64_t>(std::llabs(int64_t(q.x) - p.x), 1);
      int64_t dy = std::max<int64_t>(std::llabs(int64_t(q.y) - p.y), 1);
      return std::max(dx, dy) / 2;
    };
    // The shorter leg sets the number of steps: legs of (40, 10) and (0, 30) give 20 and 15, so n
    // is 15 and 16 points are evaluated.
    const int64_t n = std::clamp<int64_t>(std::min(leg(a, b), leg(b, c)), 1, 64);
    for (int64_t i = 0; i <= n; ++i) {
      const float u = float(n - i) / float(n), v = float(i) / float(n);
      const float x0 = a.x * u + b.x * v, y0 = a.y * u + b.y * v;
      const float x1 = b.x * u + c.x * v, y1 = b.y * u + c.y * v;
      appendNew(KrPoint(roundAway(x0 * u + x1 * v), roundAway(y0 * u + y1 * v)));
    }
  };
  size_t contourStart = 0;
  int32_t contours = 0;
  auto closeContour = [&](bool glyphEnd) {
    size_t n = out.size() - contourStart;
    if (n > 0xFFFF) {
      // A contour past the painter's 16-bit counts keeps its first points.
      out.resize(contourStart + 0xFFFF);
      n = 0xFFFF;
    }
    if (n >= 2) {
      m_device.counts.push_back(static_cast<uint16_t>(n));
      if (glyphEnd) m_device.glyphEnds.push_back(contours);
      ++contours;
    } else {
      // A contour of fewer than two points is taken out again, since points without an entry in
      // counts would shift the contours after it.
      out.resize(contourStart);
      // A glyph ending in a stray point ends at the contour before it.
      if (glyphEnd && contours > 0 &&
          (m_device.glyphEnds.empty() || m_device.glyphEnds.back() != contours - 1)) {
        m_device.glyphEnds.push_back(contours - 1);
      }
    }
    contourStart = out.size();
  };
  const size_t total = m_points.size();
  bool open = false;
  for (size_t i = 0; i < total && out.size() < kMaxDevicePoints; ++i) {
    const uint8_t command = m_commands[i];
    const uint8_t kind = command & 0xFE;
    if (kind == kDrawTargetMoveTo && open) closeContour(false);
    open = true;
    // Three curve points in a row are needed, and neither of the first two may end a glyph;
    // otherwise the point is added as a plain vertex.
    if (kind == kDrawTargetCurvePoint && i + 2 < total &&
        (m_commands[i + 1] & 0xFE) == kDrawTargetCurvePoint &&
        (m_commands[i + 2] & 0xFE) == kDrawTargetCurvePoint && (command & 1) == 0 &&
        (m_commands[i + 1] & 1) == 0) {
      const KrPoint a = dev(m_points[i]), b = dev(m_points[i + 1]), c = dev(m_points[i + 2]);
      appendNew(a);
      if (split) {
        splitCurve(splitCurve, a, b, c, depth);
      } else {
        sampleCurve(a, b, c);
      }
      // Moves to the curve's last point, so that the glyph-end test below reads that point's
      // command; the loop then steps past it.
      i += 2;
    } else {
      append(dev(m_points[i]));
    }
    if ((m_commands[i] & kDrawTargetGlyphEnd) != 0) {
      closeContour(true);
      open = false;
    }
  }
  if (open) closeContour(false);
  // This index is one past the last contour, so it matches none when strokeOutline() looks for
  // glyph ends.
  if (m_device.glyphEnds.empty()) m_device.glyphEnds.push_back(contours);
  return !m_device.counts.empty();
}

bool DrawTarget::fillOutline(KrPainter* painter, const DrawTargetPolygons& polygons) {
  if (painter == nullptr || polygons.counts.empty()) return false;
  KrBrush white(0xFFFFFFu);
  KrBrush* previous = nullptr;
  // Without a visible brush the outline is filled white. That brush lives on the stack, so the
  // previous one must be selected again before returning.
  const bool none = painter->m_pBrush == nullptr || !painter->m_pBrush->isVisible();
  if (none) previous = painter->selectBrush(&white);
  const uint8_t fillMode = painter->m_nFillMode;
  // The painter's own mode is put back after the fill, as it belongs to the caller.
  painter->m_nFillMode = m_bStateMarker != 0 ? 0 : 1;
  painter->beginPath(true);
  painter->fillPolyPolygon(polygons.points.data(), polygons.counts.data(),
                           static_cast<int32_t>(polygons.counts.size()));
  painter->endPath();
  const bool drawn = painter->fillPath();
  painter->abortPath();
  painter->m_nFillMode = fillMode;
  if (none) painter->selectBrush(previous);
  return drawn;
}

bool DrawTarget::strokeOutline(KrPainter* painter, const DrawTargetPolygons& polygons) {
  if (painter == nullptr || polygons.counts.empty()) return false;
  const KrPen* pen = painter->m_pPen;
  if (pen == nullptr || pen->m_nStyle == KrPenBase::kNullStyle || pen->m_nWidth == 0) return false;
  painter->beginPath(true);
  size_t at = 0;
  bool any = false;
  for (size_t c = 0; c < polygons.counts.size(); ++c) {
    const uint16_t n = polygons.counts[c];
    // With m_bTextFlag set, the contour that closes a glyph is left out of the stroke.
    const bool glyphEnd =
        m_bTextFlag != 0 && std::find(polygons.glyphEnds.begin(), polygons.glyphEnds.end(),
                                      int32_t(c)) != polygons.glyphEnds.end();
    if (!glyphEnd && at + n <= polygons.points.size()) {
      // The call stands before the || so that it runs even after an earlier contour has succeeded.
      any = painter->framePolygon(&polygons.points[at], n) || any;
    }
    // Advances past skipped contours as well, or the next one would start at the wrong point.
    at += n;
  }
  painter->endPath();
  const bool drawn = any && painter->strokePath();
  painter->abortPath();
  return drawn;
}

// Draws one shifted copy in the given colour. Positions are computed from saved, which must match
// polygons point for point, so successive copies do not add up their moves; the original points
// are restored at the end.
bool DrawTarget::fillMoved(KrPainter* painter, DrawTargetPolygons& polygons,
                           const KrHeapVector<KrPoint>& saved, int32_t dx, int32_t dy,
                           uint32_t color) {
  for (size_t i = 0; i < polygons.points.size(); ++i) {
    polygons.points[i] = KrPoint(clampCoord(int64_t(saved[i].x) + dx), clampCoord(int64_t(saved[i].y) + dy));
    grow(&m_shadowBounds, polygons.points[i]);
  }
  KrBrush brush(color & 0xFFFFFFu);
  KrBrush* previous = painter->selectBrush(&brush);
  const bool drawn = fillOutline(painter, polygons);
  painter->selectBrush(previous);
  std::copy(saved.begin(), saved.end(), polygons.points.begin());
  return drawn;
}

// Paints the shadow from the polygons draw() has prepared. They are altered in place and restored
// from a copy, so the outline can be drawn from them afterwards.
bool DrawTarget::drawShadow(KrPainter* painter, DrawTargetPolygons& polygons) {
  if (painter == nullptr || m_bShadowOn == 0 || !hasEffectBlocks() || polygons.points.empty()) {
    return false;
  }
  const DrawTargetShadowBlock& s = *m_pShadowBlock;
  // The moves count from where the outline was laid out.
  int32_t placeX = 0, placeY = 0;
  toDevice(m_nPlaceX, m_nPlaceY, &placeX, &placeY);
  auto from = [&](int32_t ox, int32_t oy, int32_t* dx, int32_t* dy) {
    int32_t x = 0, y = 0;
    toDevice(ox, oy, &x, &y);
    *dx = clampCoord(int64_t(x) - placeX);
    *dy = clampCoord(int64_t(y) - placeY);
  };
  m_shadowBounds = KrRect(0, 0, 0, 0);
  m_nShadowResX = m_nResX, m_nShadowResY = m_nResY;
  KrHeapVector<KrPoint> saved;
  try {
    saved.assign(polygons.points.begin(), polygons.points.end());
  } catch (const std::bad_alloc&) {
    KrSetErrorCode(16);
    return false;
  }
  const uint32_t color = s.color & 0xFFFFFFu;
  bool drawn = false;
  switch (s.kind) {
    case 3: {
      KrRect box;
      extent(polygons.points, &box);
      DrawTargetShadowBlock relative = s;
      // projectShadow() reads its offsets from the stored block, so that block is replaced for the
      // call and then put back. The copy in kept is necessary because s refers to the block being
      // overwritten.
      relative.offsetX = clampCoord(int64_t(s.offsetX) - m_nPlaceX);
      relative.offsetY = clampCoord(int64_t(s.offsetY) - m_nPlaceY);
      DrawTargetShadowBlock kept = s;
      *m_pShadowBlock = relative;
      projectShadow(polygons.points.data(), static_cast<int32_t>(polygons.points.size()), box,
                    &m_shadowBounds);
      *m_pShadowBlock = kept;
      KrBrush brush(color);
      KrBrush* previous = painter->selectBrush(&brush);
      drawn = fillOutline(painter, polygons);
      painter->selectBrush(previous);
      std::copy(saved.begin(), saved.end(), polygons.points.begin());
      break;
    }
    case 6: {
      uint32_t base = color;
      // With this bit set the colour comes from the pen, or from the brush if the pen does not
      // draw, at 40 percent: a channel of 200 becomes 80, and the lighter copy has 182.
      if ((s.color & 0x10000000u) != 0) {
        const KrPen* pen = painter->m_pPen;
        uint32_t source = 0;
        if (pen != nullptr && pen->m_nStyle != 0 && pen->m_nWidth != 0) {
          source = pen->colorRef();
        } else if (painter->m_pBrush != nullptr) {
          const KrBrush* b = painter->m_pBrush;
          source = b->m_nRed | (uint32_t(b->m_nGreen) << 8) | (uint32_t(b->m_nBlue) << 16);
        }
        base = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t v = static_cast<uint32_t>(((source >> shift) & 0xFF) * 0.4 + 0.5);
          base |= std::min<uint32_t>(v, 255) << shift;
        }
      }
      int32_t dx = 0, dy = 0;
      from(s.offsetX, s.offsetY, &dx, &dy);
      // The lighter copy goes first at the offset, then the base colour at the opposite offset,
      // covering it where they overlap.
      drawn = fillMoved(painter, polygons, saved, dx, dy, lighter(base));
      from(clampCoord(-int64_t(s.offsetX)), clampCoord(-int64_t(s.offsetY)), &dx, &dy);
      drawn = fillMoved(painter, polygons, saved, dx, dy, base) || drawn;
      break;
    }
    case 2: {
      int32_t dx = 0, dy = 0;
      // The lighter second copy is drawn first so that the main shadow lies on top of it.
      from(s.secondOffsetX, s.secondOffsetY, &dx, &dy);
      drawn = fillMoved(painter, polygons, saved, dx, dy, lighter(color));
      from(s.offsetX, s.offsetY, &dx, &dy);
      drawn = fillMoved(painter, polygons, saved, dx, dy, color) || drawn;
      break;
    }
    default: {
      int32_t dx = 0, dy = 0;
      from(s.offsetX, s.offsetY, &dx, &dy);
      drawn = fillMoved(painter, polygons, saved, dx, dy, color);
      break;
    }
  }
  return drawn;
}

bool DrawTarget::draw(KrPainter* painter, int32_t x, int32_t y, const DrawTargetScale& scale,
                      int32_t shadow) {
  if (painter == nullptr || !m_bHasOutline) return false;
  // A failed build leaves m_bRebuild set, so the next call tries again.
  if (m_bRebuild != 0) {
    try {
      buildDevicePolygons(painter, scale, x, y);
    } catch (const std::bad_alloc&) {
      m_device.clear();
      KrSetErrorCode(16);
      return false;
    }
    m_bRebuild = 0;
  } else {
    // The polygons are kept and moved by the difference between the new and the remembered origin.
    // Nothing is rescaled on this path, so a change of resolution or zoom takes effect only with
    // m_bRebuild set.
    const int64_t kx = int64_t(scale.resX) * scale.zoom, ky = int64_t(scale.resY) * scale.zoom;
    const int32_t ox = clampCoord(int64_t(mulDiv(x, kx, 14400000)) + scale.offsetX);
    const int32_t oy = clampCoord(int64_t(mulDiv(y, ky, 14400000)) + scale.offsetY);
    const int64_t dx = int64_t(ox) - m_nOriginX, dy = int64_t(oy) - m_nOriginY;
    if (dx != 0 || dy != 0) {
      for (KrPoint& p : m_device.points) {
        p = KrPoint(clampCoord(int64_t(p.x) + dx), clampCoord(int64_t(p.y) + dy));
      }
    }
    m_nOriginX = ox, m_nOriginY = oy;
  }
  if (m_device.counts.empty()) return false;
  if (KrPen* pen = painter->m_pPen) pen->setWidth(pen->m_nWidth <= 1 ? 1 : pen->m_nWidth / 2);
  if (shadow != 0) return drawShadow(painter, m_device);
  // Both results are stored before they are combined, so a successful fill does not suppress the
  // stroke.
  const bool filled = fillOutline(painter, m_device);
  const bool stroked = strokeOutline(painter, m_device);
  return filled || stroked;
}

// The classic shadow: its kind and direction, the transform chains that
// place its copies, its bounds, and the painting of one copy as the shape's
// own outline passed point by point through a chain.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/context/KibTry.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeMath.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapePictureHooks.h"
#include "graphics/shape/TransformChain.h"
#include "image/KrDib.h"

namespace {

// Paints a shape's offset, double, emboss and perspective shadows by pushing its outline through a
// chain of eight transform steps. drawFormatShadow converts the shape's points to device pixels,
// has buildShadowChains fill one or two chains from the shadow format, and calls paintShadow for
// each copy. paintShadow adds the mirror step and either draws a simple preset directly or walks
// the geometry segments with a ShadowWalk, which carries the open-figure and failure state between
// the walk helpers. The bounds methods use the same chains in twips, without a view. Chains must
// be initialised before they are built, since only the steps a shadow needs are written.
constexpr double kPi = 3.141592653589793;
constexpr double kArcStep = 0.03;  // radians between flattened arc samples

// EMU to twips, rounded half away from zero, in 64 bits.
int32_t emuToTwips(int32_t emu) {
  // The product needs 64 bits: 25400 EMU times 1440 is 36576000, and adding half the divisor gives
  // 37033200, which divides to 40 twips. Negative values are negated first, because integer
  // division cuts towards zero.
  int64_t v = int64_t(emu) * 1440;
  return static_cast<int32_t>(v >= 0 ? (v + 457200) / 914400 : -((-v + 457200) / 914400));
}

int32_t roundHalfUp(double v) { return KrPoint::truncate(v + 0.5); }

void moveBy(ShapeTransform* t, double dx, double dy) {
  // The third and sixth arguments are the translation; the other four form the 2 by 2 matrix, here
  // the identity.
  ShapeTransform::SetAffine(t, 1, 0, static_cast<float>(dx), 0, 1, static_cast<float>(dy));
}

// Samples of an elliptic arc as the painter's arcs run: angles in radians
// from a to b, increasing when ccw, the end point last. A sweep is at most
// one turn, so the count is bounded.
bool appendArc(KrTypedArray<KrPoint>* out, double cx, double cy, double rx, double ry, double a,
               double b, bool ccw) {
  // An infinite or NaN angle would make the sample count below meaningless, so it is refused
  // before any point is appended.
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  a = std::fmod(a, 2 * kPi);
  b = std::fmod(b, 2 * kPi);
  double step = kArcStep;
  // The later angle is raised by whole turns until the sweep runs the wanted way: from 270 to 90
  // degrees increasing, the end becomes 450 and the sweep is 180 degrees.
  if (ccw) {
    while (b < a) b += 2 * kPi;
  } else {
    while (b > a) a += 2 * kPi;
    step = -step;
  }
  // A quarter turn is 1.5708 / 0.03, cut to 52, so the loop gives 53 samples and the exact end
  // point makes 54. Appending the end separately means the arc meets its end whatever the
  // remainder of the division.
  int32_t n = static_cast<int32_t>(std::fabs(b - a) / kArcStep);
  for (int32_t i = 0; i <= n; ++i) {
    double t = a + step * i;
    if (!out->append(KrPoint(cx + std::cos(t) * rx, cy + std::sin(t) * ry))) return false;
  }
  return out->append(KrPoint(cx + std::cos(b) * rx, cy + std::sin(b) * ry));
}

// The outline of the shadow lists: outer outlines of callouts, ribbons and
// two flowchart shapes, without their fold lines, callout lines or inner
// arcs. Pairs of command and count, ended by a zero command.
struct SegmentList {
  // Unused slots are zero, which shadowSegments skips so that a shape whose preset is 0 matches no
  // row.
  int32_t presets[8];
  uint16_t list[24];
};

// The counts in a row consume the same point array as the shape's own segments, so a row must use
// the points in their stored order. The rows for presets 53 and 54 fill all 24 entries and have no
// closing zero; the reader's index bound ends them.
const SegmentList kShadowLists[] = {
    {{42, 43, 45, 46, 48, 49, 51, 52}, {19, 0, 4, 1, 1, 3, 16, 0, 17, 0, 0}},
    {{53}, {4, 1, 1, 1, 14, 1, 1, 3, 15, 1, 1, 5, 15, 1, 1, 1, 14, 1, 1, 3, 16, 0, 17, 0}},
    {{54}, {4, 1, 1, 1, 2, 1, 1, 5, 2, 1, 1, 1, 2, 1, 1, 5, 2, 1, 1, 1, 16, 0, 17, 0}},
    {{107}, {9, 3, 1, 2, 12, 3, 1, 1, 16, 0, 17, 0, 0}},
    {{108}, {11, 1, 12, 2, 1, 2, 10, 3, 1, 1, 16, 0, 17, 0, 0}},
    {{132}, {4, 1, 15, 2, 1, 1, 15, 2, 16, 0, 17, 0, 0}},
    {{133}, {4, 1, 14, 2, 1, 1, 14, 2, 16, 0, 17, 0, 0}},
};

// One walk of the segments with every point through the chain.
struct ShadowWalk {
  // The walk owns only buf; the shape, view, painter, chain and points are borrowed and must
  // outlive it. pts are already device pixels, while shape->m_points are still in document units.
  KrShape* shape;
  const ShapeDrawView* view;
  KrPainter* painter;
  const TransformChain* chain;
  const KrPoint* pts;
  int32_t count;
  KrPoint origin;
  KrTypedArray<KrPoint> buf;
  // True once something has been drawn in the current figure. It decides whether an arc joins on
  // with a line or starts with a move, and whether a close command has anything to close.
  bool open = false;
  // Set when a point has no image under the chain and not cleared during the walk, so one bad
  // point keeps the rest of the path from being filled or stroked.
  bool failed = false;

  // n points from p through the chain into buf (n shortened to what is
  // there); null when none is left.
  KrPoint* take(int32_t p, int32_t* n) {
    // p may have run past the points or wrapped to a negative value in the caller, so what is left
    // is computed in 64 bits and checked before any access. With 10 points, p of 8 and a request
    // for 5, n becomes 2.
    int64_t left = int64_t(count) - p;
    if (p < 0 || left <= 0 || *n <= 0) {
      *n = 0;
      return nullptr;
    }
    if (*n > left) *n = static_cast<int32_t>(left);
    buf = KrTypedArray<KrPoint>();
    for (int32_t i = 0; i < *n; ++i) {
      if (!buf.append(through(pts[p + i]))) {
        *n = 0;
        return nullptr;
      }
    }
    // The pointer leads into buf and is good only until the next take, which replaces the buffer.
    return buf.elementAt(0);
  }
  KrPoint through(const KrPoint& q) {
    KrPoint r = q;
    if (!TransformChain::apply(*chain, q.x, q.y, &r)) failed = true;
    return r;
  }
  bool throughAll(KrTypedArray<KrPoint>* a) {
    for (uint32_t i = 0; i < a->count(); ++i) *a->elementAt(i) = through(*a->elementAt(i));
    // False for an empty list, so callers can take the address of the first element after a true
    // result.
    return a->count() > 0;
  }
  // Arc samples drawn on: a move to the first when no figure is open.
  void drawSamples(KrTypedArray<KrPoint>* a) {
    if (!throughAll(a)) return;
    if (!open) {
      painter->moveTo(a->elementAt(0)->x, a->elementAt(0)->y);
      open = true;
    }
    // The samples start again at the first one: in an open figure this draws the joining line from
    // the current point, and after the move above it adds a segment of no length.
    painter->polylineTo(a->elementAt(0), a->count());
  }
  int32_t devX(int32_t x) const { return KrLogToPixel(x, view->resX, view->zoom) + origin.x; }
  int32_t devY(int32_t y) const { return KrLogToPixel(y, view->resY, view->zoom) + origin.y; }
};

// Each ellipse takes three points: centre, radii, and start and end angles in degrees. They are
// read from the document points, since radii and angles are not positions and would be spoiled by
// the shift to the device origin. p is advanced here, not by the caller.
void walkAngleEllipses(ShadowWalk& w, uint16_t cmd, int32_t n, int32_t* p) {
  KrPainter* painter = w.painter;
  uint8_t saved = painter->m_nArcDirection;
  // The direction is read back below to choose the sampling order. Direction 2 samples with
  // increasing angles, which run clockwise on a device whose y grows downwards.
  painter->m_nArcDirection = (cmd == kSegAngleEllipseCw || cmd == kSegAngleEllipseToCw) ? 2 : 1;
  const KrTypedArray<KrPoint>& doc = w.shape->m_points;
  int64_t left = int64_t(doc.count()) - *p;
  if (left < 0) left = 0;
  int64_t want = 3 * int64_t(n);
  // Only whole triples are walked: with 7 points left and n of 3, m is 2. When there is none, p
  // still moves past the claimed points.
  int32_t m = static_cast<int32_t>((want < left ? want : left) / 3);
  if (m == 0) *p += 3 * n;
  for (int32_t i = 0; i < m; ++i, *p += 3) {
    const KrPoint& c = *doc.elementAt(*p);
    const KrPoint& r = *doc.elementAt(*p + 1);
    const KrPoint& ab = *doc.elementAt(*p + 2);
    KrRect box(w.devX(KrPoint::wrap(int64_t(c.x) - r.x)), w.devY(KrPoint::wrap(int64_t(c.y) - r.y)),
               w.devX(KrPoint::wrap(int64_t(c.x) + r.x)), w.devY(KrPoint::wrap(int64_t(c.y) + r.y)));
    box.normalize();
    // A box without width or height has no arc to draw; the loop step still moves p on to the next
    // triple.
    if (box.right == box.left || box.bottom == box.top) continue;
    double cx = (double(box.left) + box.right) / 2, cy = (double(box.top) + box.bottom) / 2;
    double rx = (double(box.right) - box.left) / 2, ry = (double(box.bottom) - box.top) / 2;
    KrTypedArray<KrPoint> a;
    // Angles that agree modulo 360, such as 0 and 360 or 90 and 450, mean the whole ellipse and
    // not an empty arc.
    bool full = ab.x % 360 == ab.y % 360;
    if (full) {
      // The end stays just below a full turn because appendArc reduces angles modulo 2 pi: exactly
      // 2 pi would become 0 and leave no sweep. The result is a separate polygon, so the open
      // state is not touched.
      if (!appendArc(&a, cx, cy, rx, ry, 0, 2 * kPi - 1e-9, true) || !w.throughAll(&a)) continue;
      painter->polygon(a.elementAt(0), a.count());
      continue;
    }
    bool ccw = painter->m_nArcDirection != 1;
    if (!appendArc(&a, cx, cy, rx, ry, ab.x * kPi / 180, ab.y * kPi / 180, ccw)) continue;
    w.drawSamples(&a);
  }
  painter->m_nArcDirection = saved;
}

// Each arc takes four device points: two opposite corners of the ellipse's box, then a start and
// an end point that give directions from its centre. The caller advances p by 4 * n.
void walkArcs(ShadowWalk& w, uint16_t cmd, int32_t n, int32_t p) {
  KrPainter* painter = w.painter;
  uint8_t saved = painter->m_nArcDirection;
  painter->m_nArcDirection = (cmd == kSegClockwiseArc || cmd == kSegClockwiseArcTo) ? 2 : 1;
  int64_t left = int64_t(w.count) - p;
  int64_t arcs = left > 0 ? std::min<int64_t>(n, left / 4) : 0;
  for (int64_t i = 0; p >= 0 && i < arcs; ++i) {
    const KrPoint* a = w.pts + p + 4 * i;
    double l = a[0].x, t = a[0].y, r = a[1].x, b = a[1].y;
    // A flat box would divide by zero further down, so the arc becomes a straight line from its
    // start to its end point, joined to the open figure if there is one.
    if (r - l == 0 || b - t == 0) {
      KrPoint s = w.through(a[2]), e = w.through(a[3]);
      if (w.open) {
        KrPoint line[2] = {s, e};
        painter->polylineTo(line, 2);
      } else {
        painter->moveTo(s.x, s.y);
        painter->lineTo(e.x, e.y);
        w.open = true;
      }
      continue;
    }
    double hw = std::fabs((r - l) / 2.0), hh = std::fabs((b - t) / 2.0);
    KrPointD c{l + (r - l) / 2.0, t + (b - t) / 2.0};
    // Scaling the x distance by hh / hw turns the ellipse into a circle, so the measured angle is
    // the parameter that the cosine and sine in appendArc expect. With hw 200 and hh 100, a point
    // 200 right of the centre counts as 100 right.
    KrPointD s{c.x + (a[2].x - c.x) * hh / hw, static_cast<double>(a[2].y)};
    KrPointD e{c.x + (a[3].x - c.x) * hh / hw, static_cast<double>(a[3].y)};
    double startA = AngleOfVector(c, s), endA = AngleOfVector(c, e);
    KrTypedArray<KrPoint> pts;
    bool ccw = painter->m_nArcDirection != 1;
    if (!appendArc(&pts, c.x, c.y, hw, hh, -startA * kPi / 180, -endA * kPi / 180, ccw)) continue;
    w.drawSamples(&pts);
  }
  painter->m_nArcDirection = saved;
}

// Draws quarter ellipses, one Bezier curve each, from point to point. A run at the start of the
// geometry uses its first point as the start, so n points give n - 1 curves; a later run starts
// from the point before it and gives n.
void walkQuadrants(ShadowWalk& w, uint16_t cmd, int32_t n, int32_t p) {
  int32_t first = p == 0 ? 0 : p - 1;
  int64_t want = p == 0 ? int64_t(n) : int64_t(n) + 1;
  int64_t left = int64_t(w.count) - first;
  int32_t count = static_cast<int32_t>(want < left ? want : left);
  if (count < 1 || (p > 0 && count < 2)) return;
  const KrPoint* q = w.pts + first;
  if (p == 0) {
    KrPoint s = w.through(q[0]);
    w.painter->moveTo(s.x, s.y);
  }
  bool xFirst = cmd == kSegQuadrantX;
  int refSign = -1;
  for (int32_t i = 1; i < count; ++i) {
    const KrPoint& o = q[i - 1];
    const KrPoint& t = q[i];
    int32_t dx = KrPoint::wrap(int64_t(t.x) - o.x), dy = KrPoint::wrap(int64_t(t.y) - o.y);
    // Tells whether the curve runs along a rising or a falling diagonal. The first curve sets the
    // reference, and a curve on the other diagonal swaps its leading axis. Going round an ellipse
    // from the top, the curves then lead with x, y, x, y, and the tangents meet smoothly at each
    // joint.
    int sign = ((dx < 0) != (dy < 0)) ? 1 : 0;
    if (refSign < 0) refSign = sign;
    bool dir = sign == refSign ? xFirst : !xFirst;
    KrPoint c[3];
    if (dir) {
      // From (0, 0) to (100, 60) with x leading, the control points are (50, 0) and (100, 30): the
      // curve leaves horizontally and arrives vertically.
      c[0] = KrPoint(o.x + (dx >> 1), o.y);
      c[1] = KrPoint(t.x, t.y - (dy >> 1));
    } else {
      c[0] = KrPoint(o.x, o.y + (dy >> 1));
      c[1] = KrPoint(t.x - (dx >> 1), t.y);
    }
    c[2] = t;
    for (KrPoint& k : c) k = w.through(k);
    w.painter->polyBezierTo(c, 3);
  }
  w.open = true;
}

void walkQuads(ShadowWalk& w, int32_t n, int32_t p) {
  // A quadratic run that starts the geometry starts its figure at its first
  // control point.
  int32_t from = p < 1 ? 0 : p - 1;
  // A later run takes one extra point in front, the end of the previous segment, as its start. At
  // the start of the geometry the first point is added a second time below, so in both cases q
  // holds a start followed by pairs of control and end point.
  int32_t count = p < 1 ? 2 * n : 2 * n + 1;
  if (n <= 0 || n > (INT32_MAX - 1) / 2) return;
  KrTypedArray<KrPoint> q;
  int64_t left = int64_t(w.count) - from;
  if (left <= 0) return;
  if (count > left) count = static_cast<int32_t>(left);
  if (p < 1 && !q.append(w.pts[0])) return;
  for (int32_t i = 0; i < count; ++i) {
    if (!q.append(w.pts[from + i])) return;
  }
  // When the points run out in the middle of a pair, the division drops the incomplete one.
  int32_t pairs = (static_cast<int32_t>(q.count()) - 1) / 2;
  if (p < 1) {
    KrPoint s = w.through(q.elementAt(0)[0]);
    w.painter->moveTo(s.x, s.y);
  }
  w.open = true;
  if (pairs <= 0) return;
  KrTypedArray<KrPoint> cubic;
  KrPoint cur = *q.elementAt(0);
  for (int32_t i = 0; i < pairs; ++i) {
    const KrPoint c = *q.elementAt(1 + 2 * i);
    const KrPoint e = *q.elementAt(2 + 2 * i);
    // Raises the quadratic to a cubic, each control point lying two thirds of the way from an end
    // to the quadratic's control point: from 0 through 30 to 60 the two become 20 and 40. The
    // chain is applied to these afterwards.
    KrPoint k[3] = {KrPoint(cur.x + (2 * (int64_t(c.x) - cur.x)) / 3.0,
                            cur.y + (2 * (int64_t(c.y) - cur.y)) / 3.0),
                    KrPoint(e.x + (2 * (int64_t(c.x) - e.x)) / 3.0,
                            e.y + (2 * (int64_t(c.y) - e.y)) / 3.0),
                    e};
    for (KrPoint& v : k) {
      if (!cubic.append(w.through(v))) return;
    }
    cur = e;
  }
  w.painter->polyBezierTo(cubic.elementAt(0), cubic.count());
}

}  // namespace

// The kind is the stored type plus one, which leaves 0 free for no shadow or a type outside 0 to
// 7. Type 1 is thus kind 2, and type 5 is kind 6.
int32_t KrShape::shadowKind() const {
  if (m_pShadow == nullptr) return 0;
  int32_t t = m_pShadow->m_nShadowType;
  return t >= 0 && t <= 7 ? t + 1 : 0;
}

// Reduces the format's offsets, scales and perspective to one code by their signs.
// buildShadowChains picks its transform by this code and paintShadow uses it to tell skewed
// shadows from plain ones, so all three must agree on the numbers.
int32_t KrShape::shadowDirection() const {
  if (m_pShadow == nullptr) return 0;
  const KrShadowFormat& s = *m_pShadow;
  int32_t ox = s.m_nOffsetX, oy = s.m_nOffsetY;
  switch (s.m_nShadowType) {
    case 0:
      if (s.usesDefaultOffset()) return 14;
      if (ox < 0 && oy < 0) return 1;
      if (ox > 0 && oy < 0) return 2;
      if (oy > 0 && ox < 0) return 5;
      return 6;
    case 1:
      return 13;
    case 2: {
      // With both scales set, the copy is only resized, and the signs of the origin choose between
      // 9 and 10. Mixed or zero origins give 0, for which no transform is built.
      if (s.m_nScaleXToX != 0 && s.m_nScaleYToY != 0) {
        if (s.m_nOriginX < 0 && s.m_nOriginY < 0) return 9;
        if (s.m_nOriginX > 0 && s.m_nOriginY > 0) return 10;
        return 0;
      }
      int32_t syx = s.m_nScaleYToX, syy = s.m_nScaleYToY, py = s.m_nPerspectiveY;
      // From here at least one of the two scales is zero, and the signs of the skew, the vertical
      // scale and the perspective decide. The tests run in order: the last two returns see only
      // combinations the earlier lines did not take.
      if (syx > 0 && syy > 0 && py == 0) return 3;
      if (syx < 0 && syy > 0 && py == 0) return 4;
      if (syy < 0 && syx > 0 && py == 0) return 7;
      if (syy < 0 && syx < 0 && py == 0) return 8;
      if (syy == 0 && syx > 0 && py < 0) return 11;
      if (syy == 0 && syx < 0 && py < 0) return 12;
      if (syy < 0 && syx > 0 && py < 0) return 15;
      if (syy < 0 && syx < 0 && py < 0) return 16;
      if (syx == 0 && syy > 0 && py < 0) return 19;
      if (syx == 0 && syy < 0 && py == 0) return 20;
      if (syx > 0 && syy > 0) return py < 0 ? 3 : 14;
      return 14;
    }
    case 5:
      if (ox > 0 && oy > 0) return 17;
      if (ox < 0 && oy < 0) return 18;
      return 0;
    case 6:
      return 21;
    default:
      return 0;
  }
}

// Size of the upright box around the turned rectangle. Turning its two diagonals and taking the
// larger absolute x and y is enough: a box of 100 by 50 turned by 90 degrees gives 50 by 100.
KrPoint KrShape::rotatedExtent(const KrRect& box, float cosA, float sinA) {
  ShapeTransform turn;
  ShapeTransform::Init(&turn);
  ShapeTransform::SetAffine(&turn, cosA, -sinA, 0, sinA, cosA, 0);
  int32_t w = KrPoint::wrap(int64_t(box.right) - box.left);
  int32_t h = KrPoint::wrap(int64_t(box.bottom) - box.top);
  KrPoint a, b;
  ProjectPoint(turn, w, h, &a);
  ProjectPoint(turn, w, KrPoint::wrap(-int64_t(h)), &b);
  // The absolute value of INT32_MIN does not fit in 32 bits, so it is capped.
  auto mag = [](int32_t v) { return v == INT32_MIN ? INT32_MAX : std::abs(v); };
  return KrPoint(std::max(mag(a.x), mag(b.x)), std::max(mag(a.y), mag(b.y)));
}

// Mode 0 builds in device pixels and needs a view; other modes build in twips. Both chains must
// come initialised. The second is written only for kinds 2 and 6, and a kind or code without a
// case leaves its chain as it came.
void KrShape::buildShadowChains(TransformChain* first, TransformChain* second, const KrRect& box,
                                int32_t boundsMode, const ShapeDrawView* view,
                                const KrPoint* origin) const {
  if (first == nullptr || second == nullptr || m_pShadow == nullptr) return;
  if (boundsMode == 0 && view == nullptr) return;
  KrShadowFormat& s = *m_pShadow;
  // Whole turns (a flipped unturned shape answers 360) are no turn: the
  // float sine of 360 degrees would move points by a pixel.
  int32_t turn = effectiveRotation() % 360;
  KrRect b = drawBox(box);
  if (s.m_nShadowType == 0 && s.m_nOffsetX == 25400) {
    // The default pair is in EMU; the format keeps it in twips from now on.
    s.m_nOffsetX = emuToTwips(s.m_nOffsetX);
    s.m_nOffsetY = emuToTwips(s.m_nOffsetY);
  }
  int32_t code = shadowDirection();
  int32_t kind = shadowKind();
  bool device = boundsMode == 0;
  auto dx = [&](int32_t v) { return device ? KrLogToPixel(v, view->resX, view->zoom) : v; };
  KrPoint o0 = origin != nullptr && device ? *origin : KrPoint(0, 0);
  double left = b.left, top = b.top, right = b.right, bottom = b.bottom;
  if (device) {
    left = double(KrLogToPixel(b.left, view->resX, view->zoom)) + o0.x;
    right = double(KrLogToPixel(b.right, view->resX, view->zoom)) + o0.x;
    top = double(KrLogToPixel(b.top, view->resY, view->zoom)) + o0.y;
    bottom = double(KrLogToPixel(b.bottom, view->resY, view->zoom)) + o0.y;
  }
  double offX = dx(s.m_nOffsetX), offY = dx(s.m_nOffsetY);
  double secX = dx(s.m_nSecondOffsetX), secY = dx(s.m_nSecondOffsetY);
  double cx = std::trunc((left + right) / 2), cy = std::trunc((top + bottom) / 2);
  double width = right - left, height = bottom - top;
  bool turned = turn != 0;
  float cosA = 1, sinA = 0;
  if (turned) {
    float rad = static_cast<float>(turn) * 0.017453292f;
    cosA = std::cos(rad);
    sinA = std::sin(rad);
    // The shadow's origin is a fraction of the box as it appears after turning, so the turned
    // extent replaces the plain width and height.
    KrPoint e = rotatedExtent(KrRect(KrPoint::truncate(left), KrPoint::truncate(top),
                                     KrPoint::truncate(right), KrPoint::truncate(bottom)),
                              cosA, sinA);
    width = e.x;
    height = e.y;
  }
  // Origins and scales are stored so that 163840 (65536 * 2.5) stands for 1, and 81920 for one
  // half: a width of 200 then gives an origin of 100.
  double ox = roundHalfUp(width * s.m_nOriginX / 65536.0 / 2.5);
  double oy = roundHalfUp(height * s.m_nOriginY / 65536.0 / 2.5);
  float sxx = static_cast<float>(s.m_nScaleXToX / 65536.0 / 2.5);
  float syx = static_cast<float>(s.m_nScaleYToX / 65536.0 / 2.5);
  float syy = static_cast<float>(s.m_nScaleYToY / 65536.0 / 2.5);
  int32_t resY = view != nullptr ? view->resY : 0, zoom = view != nullptr ? view->zoom : 0;
  auto turnOn = [&](TransformChain* c) {
    // The turn goes into step 1, between the move of the centre to zero and the move back, so the
    // outline turns about its own centre.
    if (turned) ShapeTransform::SetAffine(&c->steps[1], cosA, -sinA, 0, sinA, cosA, 0);
  };
  auto offsetCopy = [&](TransformChain* c, double x, double y) {
    moveBy(&c->steps[0], -cx, -cy);
    // The offset is added with the move back, after the turn, so the shadow falls in the same
    // direction however the shape is turned. A centre of (500, 300) with an offset of (40, 40)
    // moves back by (540, 340).
    moveBy(&c->steps[7], cx + x, cy + y);
    turnOn(c);
  };
  auto perspective = [&](TransformChain* c, float a, float b2, float d, float e, int32_t py,
                         bool withPerspective) {
    // The outline is centred, turned, and moved so that the shadow's origin lies at zero before it
    // is skewed or scaled. The origin is therefore the point the distortion works from, and step 7
    // undoes both moves.
    moveBy(&c->steps[0], -cx, -cy);
    moveBy(&c->steps[3], -ox, -oy);
    ShapeTransform::SetAffine(&c->steps[4], a, b2, 1, d, e, 1);
    if (withPerspective) TransformChain::setPerspective(c, 0, py, !device, resY, zoom);
    moveBy(&c->steps[7], cx + ox, cy + oy);
    turnOn(c);
  };
  if (code == 14) {
    offsetCopy(first, dx(emuToTwips(s.m_nOffsetX)), dx(emuToTwips(s.m_nOffsetY)));
    return;
  }
  int32_t py = s.m_nPerspectiveY;
  switch (kind) {
    case 1:
      offsetCopy(first, offX, offY);
      break;
    case 2:
      offsetCopy(first, offX, offY);
      offsetCopy(second, secX, secY);
      break;
    case 6:
      offsetCopy(first, offX, offY);
      offsetCopy(second, -offX, -offY);
      break;
    case 3:
      switch (code) {
        case 3:
        case 4:
        case 7:
        case 8:
        case 20:
          perspective(first, 1, syx, 0, syy, 0, false);
          break;
        case 9:
        case 10:
          perspective(first, sxx, 0, 0, syy, 0, false);
          break;
        case 11:
        case 12:
          // These codes come with a vertical scale of zero, which would flatten the copy to a
          // line, so 1 is passed in its place.
          perspective(first, 1, syx, 0, 1, py, true);
          break;
        case 15:
        case 16:
          perspective(first, 1, syx, 0, -1, KrPoint::wrap(-int64_t(py)), true);
          break;
        case 19:
          perspective(first, 1, 0, 0, 0.50086669921875f, KrPoint::wrap(2 * int64_t(py)), true);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

KrRect KrShape::shadowBounds(const KrRect& box, bool wholeLine) const {
  return shadowCopyBounds(box, wholeLine, false);
}

// Works in twips on the box grown by the line's width and ends, and returns the upright box around
// its transformed corners. Without an enabled shadow the shape's own visual bounds are the answer.
KrRect KrShape::shadowCopyBounds(const KrRect& box, bool wholeLine, bool second) const {
  if (!(m_bEffectsEnabled && hasShadow())) {
    return computeVisualBounds(box, ShapeHoldsPicture(KrShapeFormat::m_pPicture));
  }
  int32_t m = 20;
  if (!m_line.isInvisible()) {
    m = wholeLine ? m_line.m_nWidth : m_line.m_nWidth / 2;
    if (m <= 19) m = 20;
  }
  if (m_line.m_nCompound == 0 || m_line.effectiveAlpha() == 0) m = 0;
  int64_t grow = m;
  if (m_line.m_pEnds != nullptr) {
    // Line ends reach beyond the line by their size times half the margin: a margin of 30 with a
    // larger end size of 3 grows the box by 30 + 3 * 15 = 75.
    grow += int64_t(std::max(m_line.startSize(), m_line.endSize())) * (m >> 1);
  }
  KrRect g(KrPoint::wrap(box.left - grow), KrPoint::wrap(box.top - grow),
           KrPoint::wrap(box.right + grow), KrPoint::wrap(box.bottom + grow));
  TransformChain first, secondChain;
  TransformChain::init(&first);
  TransformChain::init(&secondChain);
  buildShadowChains(&first, &secondChain, g, 1, nullptr, nullptr);
  const KrPoint corners[4] = {KrPoint(g.left, g.top), KrPoint(g.right, g.top),
                              KrPoint(g.right, g.bottom), KrPoint(g.left, g.bottom)};
  KrRect out;
  bool any = false;
  for (const KrPoint& c : corners) {
    KrPoint q;
    if (!TransformChain::apply(second ? secondChain : first, c.x, c.y, &q)) continue;
    // The first usable corner starts the box, as a default rectangle would otherwise take part in
    // the minimum and maximum. Corners without an image are left out, and with none left the grown
    // box is returned.
    if (!any) {
      out = KrRect(q.x, q.y, q.x, q.y);
      any = true;
    } else {
      out = KrRect(std::min(out.left, q.x), std::min(out.top, q.y), std::max(out.right, q.x),
                   std::max(out.bottom, q.y));
    }
  }
  return any ? out : g;
}

bool KrShape::shadowSegments(KrTypedArray<GeometrySegment>* list) const {
  for (const SegmentList& l : kShadowLists) {
    bool hit = false;
    for (int32_t p : l.presets) hit = hit || (p != 0 && p == m_nPreset);
    if (!hit) continue;
    *list = KrTypedArray<GeometrySegment>();
    // The index bound is needed besides the zero test, since some rows use all 24 entries.
    for (int i = 0; i + 1 < 24 && l.list[i] != 0; i += 2) {
      if (!list->append(GeometrySegment{l.list[i], l.list[i + 1], 0})) return false;
    }
    return true;
  }
  return false;
}

// Expects points in device pixels and a chain built for the same view and origin. The chain is
// changed: step 2 is overwritten when the shape is flipped. The brush and pen must already be
// selected.
void KrShape::paintShadow(const ShapeDrawView* view, KrPainter* painter, TransformChain* chain,
                          int32_t originX, int32_t originY, const KrPoint* points, int32_t count) {
  if (view == nullptr || painter == nullptr || chain == nullptr || points == nullptr ||
      count <= 0) {
    return;
  }
  switch (flipCode()) {
    case 3:
      // Mirroring works about zero, which is the box centre once step 0 of an offset or
      // perspective chain has been applied.
      ShapeTransform::SetAffine(&chain->steps[2], -1, 0, 0, 0, -1, 0);
      break;
    case 1:
      ShapeTransform::SetAffine(&chain->steps[2], -1, 0, 0, 0, 1, 0);
      break;
    case 2:
      ShapeTransform::SetAffine(&chain->steps[2], 1, 0, 0, 0, -1, 0);
      break;
    default:
      break;
  }
  KrTypedArray<KrPoint> moved;
  auto movedCopy = [&](const KrPoint* src, int32_t n) -> KrPoint* {
    moved = KrTypedArray<KrPoint>();
    for (int32_t i = 0; i < n; ++i) {
      if (!moved.append(src[i])) return nullptr;
    }
    // The result stays in moved until the next call, so the returned pointer must be used before
    // then.
    if (!TransformPoints(*chain, moved.elementAt(0), n)) return nullptr;  // no image: no copy
    return moved.elementAt(0);
  };
  const KrTypedArray<GeometrySegment>& raw = m_geometry.segments;
  if (raw.count() == 0) {
    if (m_nPreset == 3 && count >= 3) {
      int32_t code = shadowDirection();
      bool skewed = code == 3 || code == 4 || code == 7 || code == 8 || code == 11 || code == 12 ||
                    code == 15 || code == 16 || code == 19 || code == 20 || code == 21;
      // The painter's ellipse is given by two corners and is always upright, so it serves only for
      // a shadow that is neither turned nor skewed. Otherwise the ellipse is sampled and the
      // samples go through the chain as a polygon.
      if (!skewed && effectiveRotation() == 0) {
        KrPoint* q = movedCopy(points, count);
        if (q != nullptr) painter->ellipse(q[0].x, q[0].y, q[2].x, q[2].y);
        return;
      }
      KrRect box(points[0].x, points[0].y, points[2].x, points[2].y);
      box.normalize();
      KrTypedArray<KrPoint> a;
      if (box.right > box.left && box.bottom > box.top) {
        double cx = (double(box.left) + box.right) / 2, cy = (double(box.top) + box.bottom) / 2;
        if (!appendArc(&a, cx, cy, (double(box.right) - box.left) / 2,
                       (double(box.bottom) - box.top) / 2, 0, 2 * kPi - 1e-9, true)) {
          return;
        }
        if (!TransformPoints(*chain, a.elementAt(0), static_cast<int32_t>(a.count()))) return;
        painter->polygon(a.elementAt(0), a.count());
      }
      return;
    }
    if (m_nPreset == 20 && count >= 2) {
      KrPoint* q = movedCopy(points, count);
      if (q != nullptr) painter->drawLine(q[0].x, q[0].y, q[1].x, q[1].y);
      return;
    }
    KrPoint* q = movedCopy(points, count);
    if (q == nullptr) return;
    if (m_nPreset == 1 && count >= 3 && hasPictureSource() && m_pPictureCache != nullptr &&
        KrShapeFormat::m_pPicture != nullptr) {
      uint32_t mode = KrShapeFormat::m_pPicture->m_nMode;
      const KrShapePictureHooks& hooks = KrShapePictures();
      KrDib* image = hooks.decodedImage != nullptr ? hooks.decodedImage(m_pPictureCache, nullptr) : nullptr;
      KrRect r(q[0].x, q[0].y, q[2].x, q[2].y);
      r.normalize();
      if (image != nullptr && image->bits() == nullptr) {
        decodePicture(view, image, r, KrShapeFormat::m_pPicture, 2);
        if (image->bits() == nullptr) return;
      }
      // For these modes the shadow is a recoloured copy of the decoded picture, stretched over the
      // transformed box, in place of a filled rectangle. Other modes go on to the polygon below.
      bool cutOut = mode == 3 || mode == 10 || mode == 11 || mode == 15 || mode == 16;
      if (image != nullptr && cutOut && image->bits() != nullptr) {
        KrDib copy;
        int32_t iw = 0, ih = 0;
        image->size(&iw, &ih);
        if (copy.copy(image, 0, 1) == 1) {
          copy.fill(m_pShadow != nullptr ? KrResolveColorRef(m_pShadow->m_crColor) : 0xC0C0C0,
                    127);
          painter->stretchImage(r.left, r.top, r.right - r.left, r.bottom - r.top, &copy, 0, 0, iw,
                                ih, 0xCC0020, nullptr);
        }
        return;
      }
    }
    painter->polygon(q, static_cast<uint32_t>(count));
    return;
  }

  uint8_t savedFillMode = painter->m_nFillMode;
  // Restores the painter's fill mode on leaving the function, whichever way that happens.
  struct FillModeRestore {
    KrPainter* p;
    uint8_t v;
    ~FillModeRestore() { p->m_nFillMode = v; }
  } fillModeRestore{painter, savedFillMode};
  painter->m_nFillMode = 1;
  painter->abortPath();
  painter->beginPath(true);
  bool fills = hasFillOrPicture();
  KrTypedArray<GeometrySegment> segs;
  // The replacement outlines serve filled shapes only; an unfilled shape keeps its own segments,
  // inner lines included.
  if (!(fills && shadowSegments(&segs))) MergeCurveSegments(raw, &segs);
  if (fills && (m_nPreset == 23 || m_nPreset == 57 || m_nPreset == 206)) painter->m_nFillMode = 0;
  ShadowWalk w{this, view, painter, chain, points, count, KrPoint(originX, originY), {}};
  bool strokes = m_line.m_nStyle != 0 && m_line.m_nCompound != 0;
  // Shapes without a fill are stroked at each end command, and a new path is begun. Filled shapes
  // keep gathering segments and are painted once after the loop.
  bool lineLike = isLineOrConnector() || !fills;
  bool noStroke = false;
  int32_t p = 0;
  uint32_t total = segs.count();
  for (uint32_t i = 0; i < total; ++i) {
    uint16_t cmd = segs.elementAt(i)->command;
    int32_t n = segs.elementAt(i)->count;
    switch (cmd) {
      case kSegLineTo: {
        int32_t c = n;
        KrPoint* q = w.take(p, &c);
        if (q != nullptr) {
          painter->polylineTo(q, static_cast<uint32_t>(c));
          w.open = true;
        }
        // The position advances by the full count even when take found fewer points, so later
        // segments still read from where their points belong.
        p = KrPoint::wrap(int64_t(p) + n);
        break;
      }
      case kSegCurveTo: {
        int32_t c = n > INT32_MAX / 3 ? INT32_MAX : 3 * n;
        KrPoint* q = w.take(p, &c);
        if (q != nullptr && c >= 3) {
          // Only whole curves are drawn: with 8 points left of the 9 wanted, 6 are used.
          painter->polyBezierTo(q, static_cast<uint32_t>(c - c % 3));
          w.open = true;
        }
        p = KrPoint::wrap(int64_t(p) + 3 * int64_t(n));
        break;
      }
      case kSegQuadTo:
        walkQuads(w, n, p);
        p = KrPoint::wrap(int64_t(p) + 2 * int64_t(n));
        break;
      case kSegMoveTo: {
        int32_t c = n;
        KrPoint* q = w.take(p, &c);
        // A move leaves the open flag as it was, so an arc that follows a move on a fresh path
        // starts at its own first sample.
        for (int32_t j = 0; q != nullptr && j < c; ++j) painter->moveTo(q[j].x, q[j].y);
        p = KrPoint::wrap(int64_t(p) + n);
        break;
      }
      case kSegAngleEllipse:
      case kSegAngleEllipseTo:
      case kSegAngleEllipseCw:
      case kSegAngleEllipseToCw:
        walkAngleEllipses(w, cmd, n, &p);
        break;
      case kSegArc:
      case kSegArcTo:
      case kSegClockwiseArc:
      case kSegClockwiseArcTo:
        walkArcs(w, cmd, n, p);
        p = KrPoint::wrap(int64_t(p) + 4 * int64_t(n));
        break;
      case kSegDmlArc:
        p = KrPoint::wrap(int64_t(p) + 2 * int64_t(n));
        break;
      case kSegQuadrantX:
      case kSegQuadrantY:
        walkQuadrants(w, cmd, n, p);
        p = KrPoint::wrap(int64_t(p) + n);
        break;
      case kSegClose:
        if (w.open) {
          painter->closeFigure();
          w.open = false;
        }
        break;
      case kSegEnd:
        painter->endPath();
        if (lineLike) {
          if (!noStroke && strokes && !w.failed) painter->strokePath();
          painter->beginPath(true);
        } else if (i + 1 < total) {
          painter->beginPath(false);
        }
        w.open = false;
        noStroke = false;
        break;
      case kSegNoLine:
        noStroke = true;
        break;
      default:
        break;
    }
  }
  // After a failed point the path is not painted; abortPath below discards it.
  if (!w.failed) {
    painter->fillPath();
    if (fills && !noStroke && strokes) painter->strokePath();
  }
  painter->abortPath();
}

// The shadow of the shadow format: one copy, or two for double and emboss
// shadows (the light copy first), each the outline through its chain with
// the shadow's brush and pen at the shadow's opacity.
void KrShape::drawFormatShadow(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                               int32_t originX, int32_t originY, int32_t) {
  if (view == nullptr || painter == nullptr || m_pShadow == nullptr) return;
  int32_t kind = shadowKind();
  if (kind == 0) return;
  KrShadowFormat& shadow = *m_pShadow;
  // Each copy gets its own brush and pen, so the second does not overwrite objects still selected
  // from the first. They stand before the guard and are therefore destroyed after it.
  KrBrush brushes[2];
  KrPen pens[2];
  KrTypedArray<KrPoint> device;
  ShapePaintStateGuard guard(painter);
  // The chains turn and mirror the outline themselves.
  painter->m_nRotation = 0;
  painter->m_nMirror = 0;
  bool silhouette = (painter->m_nFlags & kPainterSilhouette) != 0;
  uint32_t own = silhouette ? 0 : KrResolveColorRef(shadow.m_crColor) & 0xFFFFFF;
  uint8_t alpha = static_cast<uint8_t>(std::clamp(shadow.effectiveAlpha(), 0, 255));
  painter->m_nConstAlpha = alpha;
  KrPoint origin(originX, originY);
  int32_t n = static_cast<int32_t>(m_points.count());
  KrPoint* pts =
      n > 0 ? ShapePathCopyRange(view->resX, view->resY, view->zoom, m_points, 0, &n, &device, origin)
            : nullptr;
  if (pts == nullptr) return;
  TransformChain first, second;
  TransformChain::init(&first);
  TransformChain::init(&second);
  buildShadowChains(&first, &second, rect, 0, view, &origin);
  uint32_t savedColor = shadow.m_crColor;
  // The colour is swapped in the format itself for each copy, because applyFill, setupPen and
  // paintShadow are not handed one. The destructor puts the stored value back on every way out.
  struct ColorRestore {
    KrShadowFormat& s;
    uint32_t c;
    ~ColorRestore() { s.m_crColor = c; }
  } colorRestore{shadow, savedColor};
  int32_t used = 0;
  auto copy = [&](TransformChain* chain, uint32_t color) {
    shadow.m_crColor = color;
    KrBrush& brush = brushes[used];
    KrPen& pen = pens[used];
    used = 1;
    applyFill(view, nullptr, &brush, KrRect(), nullptr, true, false, silhouette);
    setupPen(view, &pen, true, false, false);
    pen.setAlpha(alpha);
    painter->selectBrush(&brush);
    painter->selectPen(&pen);
    paintShadow(view, painter, chain, originX, originY, pts, n);
  };
  if (kind == 2) {
    // The second copy is painted first so that the main shadow lies over it.
    copy(&second, silhouette ? 0 : 0xF2F2F2);
  } else if (kind == 6) {
    uint32_t light = 0;
    for (int i = 0; i < 3; ++i) {
      uint32_t c = (own >> (8 * i)) & 255;
      // Each channel is raised by 102 and capped at 255: 128 becomes 230, while 153 and above
      // become 255.
      light |= (c <= 153 ? c + 102 : 255) << (8 * i);
    }
    copy(&second, silhouette ? 0 : light);
  }
  copy(&first, own);
}

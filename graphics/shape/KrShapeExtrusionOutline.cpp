// The outline a 3-D shape is extruded from: the built geometry's segment
// commands flattened into closed integer polygons (twips), and the 3-D state
// queries that choose which geometry and which drawing mode apply.
#include <algorithm>
#include <cmath>

#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeMath.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/ShapeContourList.h"
#include "graphics/shape/ShapeOutlineList.h"

namespace {

// Both ends of a range count, so {96, 98} holds 96, 97 and 98; a single number is written as a
// pair of equals.
bool inList(int32_t n, std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
  for (const auto& r : ranges) {
    if (n >= r.first && n <= r.second) return true;
  }
  return false;
}

}  // namespace

// The ranges are the presets refused; a number in none of them is allowed, so 17 passes and 19
// does not. The fill test comes first: a shape with neither fill nor picture has no body whatever
// its preset.
bool KrShape::presetAllows3D() const {
  if (!hasFillOrPicture()) return false;
  return !inList(m_nPreset, {{16, 16},   {19, 20},   {22, 22},   {32, 54},   {65, 65},
                             {84, 84},   {96, 98},   {102, 108}, {112, 113}, {115, 115},
                             {123, 126}, {132, 133}, {179, 181}, {185, 186}, {189, 200},
                             {323, 323}});
}

// Narrows presetAllows3D: the presets below are refused on top of that list, and a picture held by
// the shape or by its fill rules a bevel out.
bool KrShape::presetAllowsBevel() const {
  if (!presetAllows3D() || hasPictureSource()) return false;
  return !inList(m_nPreset, {{21, 21},   {64, 64},   {74, 74},   {93, 93},   {95, 95},
                             {99, 99},   {101, 101}, {114, 114}, {116, 116}, {122, 122},
                             {130, 130}, {134, 134}, {176, 176}, {184, 184}, {188, 188},
                             {303, 306}, {310, 310}, {316, 317}});
}

// A shape without a view record counts as unrotated. The test is for exact zeros, so a turn of 360
// counts as rotated.
bool KrShape::isViewUnrotated() const {
  const ShapeExtrusionView* v = m_pExtrusionView;
  return v == nullptr || (v->m_dRotationX == 0.0 && v->m_dRotationY == 0.0 && v->m_dRotationZ == 0.0);
}

bool KrShape::isFlatPictureView() const { return hasPictureSource() && isViewUnrotated(); }

// The guard also proves m_pExtrusion non-null before it is dereferenced below.
bool KrShape::hasBevel() const {
  if (!(m_bEffectsEnabled && (m_nFlags & kShapeHas3D) && m_pExtrusion != nullptr &&
        m_pExtrusionModel != nullptr && hasFillOrPicture() && presetAllowsBevel())) {
    return false;
  }
  const ShapeExtrusion& e = *m_pExtrusion;
  // One side is enough, but its preset and height must both be set: a preset with height 0 gives
  // no bevel.
  return (e.m_nBevelTopPreset != 0 && e.m_nBevelTopHeight != 0) ||
         (e.m_nBevelBottomPreset != 0 && e.m_nBevelBottomHeight != 0);
}

// Picks how draw3D paints and which geometry flattenGeometry reads. Mode 5 draws the model's own
// faces, 2 draws the model and then the flat shape, and 0, 1 and 3 draw the flat shape alone. For
// example, depth 200 with an unrotated view gives 1 without a bevel and 5 with one; turning the
// unbevelled shape gives 2.
int32_t KrShape::drawMode3D() const {
  if (!isOoxml()) return 5;
  const KrPictureFormat* pic = KrShapeFormat::m_pPicture;
  // Looks at the shape's own picture part alone; a picture in the fill still blocks the bevel
  // through hasBevel.
  bool p = pic != nullptr && (pic->m_nPictureId != 0 || pic->m_nHandle != 0);
  bool b = hasBevel();
  bool d = m_pExtrusion != nullptr &&
           (m_pExtrusion->m_nBackDepth > 0 || m_pExtrusion->m_nForeDepth > 0);
  bool r = !isViewUnrotated();
  if (p) return d ? (r ? 2 : 1) : (r ? 3 : 0);
  if (b) return 5;
  if (r) return d ? 2 : 1;
  return d ? 1 : 0;
}

// Answers a pointer into the array itself, so it holds only while the array is unchanged. The
// count is cut to what is left: start 8 of 10 points with count 5 comes back as 2. A negative
// start, a start past the end or a count below 1 answers null.
const KrPoint* KrShape::copyPointRun(const KrTypedArray<KrPoint>& points, int32_t start,
                                     int32_t* count) {
  int64_t left = int64_t(points.count()) - start;
  if (start < 0 || left < 0) left = 0;
  if (*count > left) *count = static_cast<int32_t>(left);
  if (*count < 1) return nullptr;
  return points.elementAt(static_cast<uint32_t>(start));
}

// Walks the segment commands with p as the index of the next unread point, appending to the list's
// current polygon. False means no list, no first polygon or an outline over the cap;
// buildExtrusion then clears the faces and the shape draws flat.
bool KrShape::flattenGeometry(ShapeOutlineList* list, int32_t widthPx, int32_t heightPx) const {
  if (list == nullptr) return false;
  int32_t m = std::max(widthPx, heightPx);
  // Larger shapes get a finer arc step: 45 pixels give 0.3 / 5 = 0.06, and from 90 pixels on it
  // stays at 0.03. The clamp to 0 keeps the divisor at 1 or more.
  float step = 0.3f / static_cast<float>(std::min(std::max(m, 0) / 10 + 1, 10));
  bool own = drawMode3D() == 5;
  // Segments and points must come from the same geometry, since the segment counts index the
  // points.
  const ShapeGeometryData& g = own ? m_geometry : m_geometryOutset;
  const KrTypedArray<KrPoint>& pts = own ? m_points : m_pointsOutset;
  if (!list->startPolygon()) return false;
  const KrTypedArray<GeometrySegment>& segs = g.segments;
  // Without commands the points form one polygon, except for preset 3, where points 0 and 2 are
  // opposite corners of a box that gets a full ellipse.
  if (segs.count() == 0) {
    int32_t n = static_cast<int32_t>(pts.count());
    if (m_nPreset != 3) {
      for (int32_t i = 0; i < n; ++i) list->append(*pts.elementAt(uint32_t(i)));
    } else if (n >= 3) {
      KrRect box(pts.elementAt(0)->x, pts.elementAt(0)->y, pts.elementAt(2)->x,
                 pts.elementAt(2)->y);
      box.normalize();
      if (box.right > box.left && box.bottom > box.top) list->appendArc(box, 0, 360, true, step);
    }
    list->removeEmpty();
    return !list->overCap();
  }
  int32_t p = 0;
  uint32_t total = segs.count();
  for (uint32_t s = 0; s < total && !list->overCap(); ++s) {
    uint16_t cmd = segs.elementAt(s)->command;
    int32_t n = segs.elementAt(s)->count;
    switch (cmd) {
      case kSegLineTo:
      // A move is treated like a line and does not begin a new polygon; that happens at kSegClose.
      case kSegMoveTo: {
        int32_t c = n;
        const KrPoint* q = copyPointRun(pts, p, &c);
        for (int32_t i = 0; q != nullptr && i < c; ++i) list->append(q[i]);
        // p moves by the declared count, not the clipped one, so the next segment starts where the
        // geometry says it does.
        p = KrPoint::wrap(int64_t(p) + n);
        break;
      }
      case kSegCurveTo: {
        // A run that starts the geometry starts at its first control point.
        int32_t from = p > 0 ? p - 1 : 0;
        // The comparison keeps 3 * n + 1 from overflowing; copyPointRun then cuts INT32_MAX down
        // to the points left.
        int32_t c = n > (INT32_MAX - 1) / 3 ? INT32_MAX : 3 * n + (p > 0 ? 1 : 0);
        const KrPoint* q = copyPointRun(pts, from, &c);
        if (q != nullptr) {
          // Keeps whole curves, a start plus three points each: a run clipped to 9 points uses 7,
          // which is two curves.
          int32_t whole = c >= 1 ? ((c - 1) / 3) * 3 + 1 : 0;
          list->appendBeziers(q, whole);
        }
        p = KrPoint::wrap(int64_t(p) + 3 * int64_t(n));
        break;
      }
      case kSegQuadTo: {
        int32_t from = p > 0 ? p - 1 : 0;
        int32_t c = n > (INT32_MAX - 1) / 2 ? INT32_MAX : 2 * n + (p > 0 ? 1 : 0);
        const KrPoint* q = copyPointRun(pts, from, &c);
        if (q != nullptr && c >= 3) {
          // Nothing before this run has added its start point when it opens the geometry.
          if (p == 0) list->append(q[0]);
          KrTypedArray<KrPoint> cubic;
          bool ok = cubic.append(q[0]);
          for (int32_t i = 0; ok && i + 2 < c; i += 2) {
            const KrPoint &a = q[i], &b = q[i + 1], &e = q[i + 2];
            // Each quadratic becomes a cubic with its controls halfway between the middle point
            // and either end: (0, 0), (100, 200), (200, 0) gives controls (50, 100) and (150,
            // 100). The sums are made in double so that large coordinates do not overflow.
            ok = cubic.append(KrPoint((a.x + double(b.x)) / 2, (a.y + double(b.y)) / 2)) &&
                 cubic.append(KrPoint((b.x + double(e.x)) / 2, (b.y + double(e.y)) / 2)) &&
                 cubic.append(e);
          }
          int32_t k = static_cast<int32_t>(cubic.count());
          if (ok) list->appendBeziers(cubic.elementAt(0), ((k - 1) / 3) * 3 + 1);
        }
        p = KrPoint::wrap(int64_t(p) + 2 * int64_t(n));
        break;
      }
      case kSegAngleEllipse:
      case kSegAngleEllipseTo:
      case kSegAngleEllipseCw:
      case kSegAngleEllipseToCw: {
        int64_t left = std::max<int64_t>(0, int64_t(pts.count()) - p);
        int64_t want = std::min<int64_t>(3 * int64_t(n), left);
        // Less than one whole triple is left: nothing is drawn, but p still passes the declared
        // points.
        if (want == 0 || want / 3 == 0) {
          p = KrPoint::wrap(int64_t(p) + 3 * int64_t(n));
          break;
        }
        bool ccw = cmd == kSegAngleEllipse || cmd == kSegAngleEllipseTo;
        for (int64_t i = 0; i < want / 3; ++i, p += 3) {
          // A triple is centre, radii, then start and end angle in whole degrees. Centre (500,
          // 300) with radii (200, 100) gives the box (300, 200)-(700, 400).
          const KrPoint& c = *pts.elementAt(uint32_t(p));
          const KrPoint& r = *pts.elementAt(uint32_t(p + 1));
          const KrPoint& ab = *pts.elementAt(uint32_t(p + 2));
          KrRect box(KrPoint::wrap(int64_t(c.x) - r.x), KrPoint::wrap(int64_t(c.y) - r.y),
                     KrPoint::wrap(int64_t(c.x) + r.x), KrPoint::wrap(int64_t(c.y) + r.y));
          box.normalize();
          // The continue still runs the loop's p += 3, so a flat ellipse is skipped without losing
          // the place.
          if (box.right == box.left || box.bottom == box.top) continue;
          // Angles equal modulo 360, such as 0 and 360, mean the full ellipse and not an empty
          // arc.
          if (ab.x % 360 == ab.y % 360) {
            list->appendArc(box, 0, 360, true, step);
          } else {
            // The stored angles run the opposite way to those appendArc takes, hence the signs.
            list->appendArc(box, -double(ab.x), -double(ab.y), ccw, step);
          }
        }
        break;
      }
      case kSegArc:
      case kSegArcTo:
      case kSegClockwiseArc:
      case kSegClockwiseArcTo: {
        int32_t c = n > INT32_MAX / 4 ? INT32_MAX : 4 * n;
        const KrPoint* q = copyPointRun(pts, p, &c);
        bool ccw = cmd == kSegArc || cmd == kSegArcTo;
        for (int32_t i = 0; q != nullptr && i < c / 4; ++i) {
          const KrPoint* a = q + 4 * i;
          // Four points make an arc: two corners of the ellipse's box, then a start and an end
          // point that give directions.
          double l = a[0].x, t = a[0].y, r = a[1].x, b = a[1].y;
          // A box without width would divide by zero below; a flat one becomes a straight line
          // between the two points.
          if (r - l == 0 || b - t == 0) {
            list->append(a[2]);
            list->append(a[3]);
            continue;
          }
          double w = (r - l) * 0.5, h = (b - t) * 0.5;
          KrPointD centre{l + w, t + h};
          double rx = std::fabs(w), ry = std::fabs(h);
          // Scaling x by ry / rx turns the ellipse into a circle, so the angle measured is the
          // ellipse's parameter. With radii 200 and 100, an offset of (100, 50) becomes (50, 50),
          // which is 45 degrees off the axis.
          KrPointD s{centre.x + (a[2].x - centre.x) * ry / rx, double(a[2].y)};
          KrPointD e{centre.x + (a[3].x - centre.x) * ry / rx, double(a[3].y)};
          double sa = AngleOfVector(centre, s), ea = AngleOfVector(centre, e);
          double x = 0, y = 0;
          // The given points need not lie on the ellipse, so the outline gets the ellipse's own
          // points at the two angles, before and after the arc.
          EllipsePointAtAngle(centre.x, centre.y, rx, ry, -sa, &x, &y);
          list->append(KrPoint(x, y));
          KrRect box(a[0].x, a[0].y, a[1].x, a[1].y);
          list->appendArc(box, sa, ea, ccw, step);
          EllipsePointAtAngle(centre.x, centre.y, rx, ry, -ea, &x, &y);
          list->append(KrPoint(x, y));
        }
        p = KrPoint::wrap(int64_t(p) + 4 * int64_t(n));
        break;
      }
      case kSegDmlArc:
        // Adds nothing to the outline, but p must pass two points per arc or later segments would
        // read the wrong ones.
        p = KrPoint::wrap(int64_t(p) + 2 * int64_t(n));
        break;
      case kSegQuadrantX:
      case kSegQuadrantY: {
        int32_t from = p == 0 ? 0 : p - 1;
        // Each point ends one quadrant that starts at the point before it, so a run inside the
        // geometry needs one extra point in front.
        int32_t c = p == 0 ? n : (n == INT32_MAX ? n : n + 1);
        const KrPoint* q = copyPointRun(pts, from, &c);
        if (q != nullptr && c >= (p == 0 ? 1 : 2)) {
          if (p == 0) list->append(q[0]);
          bool xFirst = cmd == kSegQuadrantX;
          int ref = -1;
          // The shift rounds down, unlike division: 5 gives 2 and -5 gives -3.
          auto half = [](int64_t v) { return v >> 1; };
          for (int32_t i = 1; i < c; ++i) {
            const KrPoint &a = q[i - 1], &b = q[i];
            int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
            int sign = (dx < 0) != (dy < 0) ? 1 : 0;
            if (ref < 0) ref = sign;
            // The first quadrant sets the reference; one whose dx and dy signs relate the other
            // way swaps its starting axis, which keeps the joint smooth. With kSegQuadrantX, (0,
            // 0) to (100, 60) has controls (50, 0) and (100, 30) and arrives vertically; going on
            // to (0, 120) it leaves vertically, with controls (100, 90) and (50, 120).
            bool dir = sign == ref ? xFirst : !xFirst;
            KrPoint k[4] = {a, a, b, b};
            if (dir) {
              k[1] = KrPoint(KrPoint::wrap(a.x + half(dx)), a.y);
              k[2] = KrPoint(b.x, KrPoint::wrap(b.y + half(-dy)));
            } else {
              k[1] = KrPoint(a.x, KrPoint::wrap(a.y + half(dy)));
              k[2] = KrPoint(KrPoint::wrap(b.x + half(-dx)), b.y);
            }
            list->appendBeziers(k, 4);
          }
        }
        p = KrPoint::wrap(int64_t(p) + n);
        break;
      }
      case kSegClose:
        // No polygon is opened when exactly one segment follows the close. One opened after the
        // last segment stays empty and is dropped by removeEmpty.
        if (s + 2 != total) list->startPolygon();
        break;
      default:
        break;
    }
  }
  list->removeEmpty();
  return !list->overCap();
}

// Turns each non-empty polygon into a closed contour. The caller owns the result; null means an
// allocation or an add failed.
ShapeContourList* KrShape::buildContours(const ShapeOutlineList& outlines) const {
  auto* contours = new (std::nothrow) ShapeContourList();
  if (contours == nullptr) return nullptr;
  contours->m_nPreset = m_nPreset;
  for (int32_t i = 0; i < outlines.count(); ++i) {
    const KrTypedArray<KrPoint>& poly = outlines.at(i);
    if (poly.count() == 0) continue;
    auto* c = new (std::nothrow) ShapeContour();
    // Sized once: the engine's arrays grow by a fixed headroom.
    uint64_t bytes = (uint64_t(poly.count()) + 1) * sizeof(KrPoint);
    // resize takes bytes, not elements. The extra element holds the first point again, so a
    // polygon of 4 points becomes a contour of 5.
    bool ok = c != nullptr && bytes <= 0x7FFFFFFFu &&
              c->m_points.resize(static_cast<uint32_t>(bytes));
    for (uint32_t k = 0; ok && k < poly.count(); ++k) *c->m_points.elementAt(k) = *poly.elementAt(k);
    if (ok) *c->m_points.elementAt(poly.count()) = *poly.elementAt(0);
    if (!ok) {
      // The contour is not in the list yet, so deleting the list would not free it.
      delete c;
      delete contours;
      return nullptr;
    }
    c->m_bClosed = true;
    if (!contours->add(c)) {
      delete contours;
      return nullptr;
    }
  }
  return contours;
}

// The shape painter: the built geometry's segment commands become the
// painter's path operations, and each figure is filled (with its shade
// brush when it carries a shade code) and stroked (with the arrowheads of
// the figures that carry them).
#include <cmath>
#include <cstdlib>

#include "common/services/KrUnits.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeMath.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapePictureHooks.h"
#include "image/KrDib.h"

namespace {

// Turns a shape's points and segment commands into path calls on a painter, then fills and strokes
// each figure. paintGeometry sets up pen, brush, opacity, flip and turn under a state guard and
// walks the segments, with p as the index of the next unread point. Lines, cubic curves and moves
// are handled in the walk itself, while arcs, quadrants and quadratic curves go to helpers that
// share one PathWalk. Its started flag tells whether the figure already has a current point: an
// arc met without one first moves to its own start.
struct PathWalk {
  KrShape* shape;
  const ShapeDrawView* view;
  KrPainter* painter;
  KrPoint origin;
  KrTypedArray<KrPoint> tmp;
  bool started = false;

  // Points p .. p + n as device points; n shortened to what is there.
  KrPoint* convert(int32_t p, int32_t* n) {
    // A start outside the points or an empty request answers null and sets n to 0, so callers can
    // test either one.
    if (p < 0 || *n <= 0 || static_cast<uint32_t>(p) >= shape->m_points.count()) {
      *n = 0;
      return nullptr;
    }
    // The shared tmp is handed over on each call, so treat the returned points as valid only until
    // the next convert.
    return ShapePathCopyRange(view->resX, view->resY, view->zoom, shape->m_points, p, n, &tmp,
                              origin);
  }
  int32_t devX(int32_t x) const { return KrLogToPixel(x, view->resX, view->zoom) + origin.x; }
  int32_t devY(int32_t y) const { return KrLogToPixel(y, view->resY, view->zoom) + origin.y; }
};

// Each ellipse takes three points: centre, radii, and a pair of angles in degrees held in x and y.
// Unlike the other helpers this one advances the caller's p itself.
void angleEllipses(PathWalk& w, uint16_t cmd, int32_t n, int32_t* p) {
  KrPainter* painter = w.painter;
  uint8_t savedDir = painter->m_nArcDirection;
  painter->m_nArcDirection = (cmd == kSegAngleEllipseCw || cmd == kSegAngleEllipseToCw) ? 2 : 1;
  const KrTypedArray<KrPoint>& pts = w.shape->m_points;
  int64_t left = static_cast<int64_t>(pts.count()) - *p;
  if (left < 0) left = 0;
  int64_t want = 3 * static_cast<int64_t>(n);
  // Only whole triples are drawn: with n = 2 and 5 points left, m = 5 / 3 = 1.
  int32_t m = static_cast<int32_t>((want < left ? want : left) / 3);
  if (m == 0) *p += 3 * n;
  for (int32_t i = 0; i < m; ++i, *p += 3) {
    const KrPoint& c = *pts.elementAt(*p);
    const KrPoint& r = *pts.elementAt(*p + 1);
    const KrPoint& ab = *pts.elementAt(*p + 2);
    // The corners are computed in shape units and converted afterwards, so the origin is added
    // once to each edge.
    KrRect box(w.devX(c.x - r.x), w.devY(c.y - r.y), w.devX(c.x + r.x), w.devY(c.y + r.y));
    box.normalize();
    if (box.right == box.left || box.bottom == box.top) continue;
    // Angles equal modulo 360, such as 0 and 360, mean the whole ellipse. It is drawn as a closed
    // shape of its own and leaves started alone.
    if (ab.x % 360 == ab.y % 360) {
      painter->ellipse(box.left, box.top, box.right, box.bottom);
      continue;
    }
    if (!w.started) {
      double x = 0, y = 0;
      EllipsePointAtAngle((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0,
                          (box.right - box.left) / 2.0, (box.bottom - box.top) / 2.0, ab.x, &x, &y);
      painter->moveTo(x, y);
      w.started = true;
    }
    // arcTo counts angles with the opposite sign to EllipsePointAtAngle, hence the negation here
    // and the -startA in arcs.
    painter->arcTo(box.left, box.top, box.right, box.bottom, static_cast<float>(-ab.x),
                   static_cast<float>(-ab.y));
  }
  painter->m_nArcDirection = savedDir;
}

// Each arc takes four points: two opposite corners of the ellipse's box, then a point that gives
// the start direction and one that gives the end. The caller advances p.
void arcs(PathWalk& w, uint16_t cmd, int32_t n, int32_t p) {
  KrPainter* painter = w.painter;
  uint8_t savedDir = painter->m_nArcDirection;
  painter->m_nArcDirection = (cmd == kSegClockwiseArc || cmd == kSegClockwiseArcTo) ? 2 : 1;
  int32_t count = 4 * n;
  KrPoint* q = w.convert(p, &count);
  for (int32_t i = 0; q != nullptr && i < count / 4; ++i) {
    const KrPoint* a = q + 4 * i;
    int32_t l = a[0].x, t = a[0].y, r = a[1].x, b = a[1].y;
    // A box without width or height has no ellipse and would make the hh / hw scaling below divide
    // by zero, so the arc becomes a straight line from its start point to its end point.
    if (r - l == 0 || b - t == 0) {
      if (w.started) {
        KrPoint line[2] = {a[2], a[3]};
        painter->polylineTo(line, 2);
      } else {
        painter->moveTo(a[2].x, a[2].y);
        painter->lineTo(a[3].x, a[3].y);
        w.started = true;
      }
      continue;
    }
    double hw = std::fabs((r - l) / 2.0), hh = std::fabs((b - t) / 2.0);
    KrPointD c{l + (r - l) / 2.0, t + (b - t) / 2.0};
    // Scaling x by hh / hw turns the ellipse into a circle, so the angle found is the ellipse's
    // own parameter. With hw = 100 and hh = 50, a point 60 right of and 40 below the centre
    // becomes 30 and 40, which lies on the circle of radius 50.
    KrPointD s{c.x + (a[2].x - c.x) * hh / hw, static_cast<double>(a[2].y)};
    KrPointD e{c.x + (a[3].x - c.x) * hh / hw, static_cast<double>(a[3].y)};
    double startA = AngleOfVector(c, s), endA = AngleOfVector(c, e);
    if (!w.started) {
      double x = 0, y = 0;
      EllipsePointAtAngle(c.x, c.y, hw, hh, -startA, &x, &y);
      painter->moveTo(x, y);
      w.started = true;
    }
    painter->arcTo(l, t, r, b, static_cast<float>(startA), static_cast<float>(endA));
  }
  painter->m_nArcDirection = savedDir;
}

// Draws a quarter curve to each point, starting from the point before it. For p above 0 that is
// the last point of the previous segment, so the range begins one earlier; at p = 0 the first
// point only opens the figure.
void quadrants(PathWalk& w, uint16_t cmd, int32_t n, int32_t p) {
  int32_t count = p == 0 ? n : n + 1;
  KrPoint* q = w.convert(p == 0 ? 0 : p - 1, &count);
  if (q == nullptr || (p > 0 && count < 2)) return;
  int32_t first = 0;
  if (p == 0) {
    w.painter->moveTo(q[0].x, q[0].y);
    first = 1;
  } else {
    first = 1;
  }
  bool xFirst = cmd == kSegQuadrantX;
  int refSign = -1;
  for (int32_t i = first; i < count; ++i) {
    const KrPoint& o = q[i - 1];
    const KrPoint& t = q[i];
    int32_t dx = t.x - o.x, dy = t.y - o.y;
    // The sign tells which diagonal the quarter runs along. The first quarter sets the reference,
    // and a quarter on the other diagonal swaps its starting axis. A right-down quarter that
    // leaves horizontally arrives vertically, so a following left-down one leaves vertically and
    // the joint stays smooth.
    int sign = ((dx < 0) != (dy < 0)) ? 1 : 0;
    if (refSign < 0) refSign = sign;
    bool dir = sign == refSign ? xFirst : !xFirst;
    KrPoint c[3];
    if (dir) {
      // From (0,0) to (100,60) with x first, the control points are (50,0) and (100,30).
      c[0] = KrPoint(o.x + (dx >> 1), o.y);
      c[1] = KrPoint(t.x, t.y - (dy >> 1));
    } else {
      c[0] = KrPoint(o.x, o.y + (dy >> 1));
      c[1] = KrPoint(t.x - (dx >> 1), t.y);
    }
    c[2] = t;
    w.painter->polyBezierTo(c, 3);
  }
  w.started = true;
}

void quadCurves(PathWalk& w, int32_t n, int32_t p) {
  // The curve starts at the point before p, so a segment at the very first point has no start and
  // draws nothing.
  if (p < 1) return;
  int32_t count = 2 * n + 1;
  KrPoint* q = w.convert(p - 1, &count);
  if (q == nullptr) return;
  w.started = true;
  int32_t pairs = (count - 1) / 2;
  if (pairs <= 0) return;
  KrTypedArray<KrPoint> cubic;
  if (!cubic.resize(static_cast<uint32_t>(3 * pairs * sizeof(KrPoint)))) return;
  KrPoint cur = q[0];
  // Raises each quadratic curve to a cubic by placing the control points two thirds of the way
  // from each end to the quadratic one. For x values 0, 30, 60 they land on 20 and 40.
  for (int32_t i = 0; i < pairs; ++i) {
    const KrPoint& c = q[1 + 2 * i];
    const KrPoint& e = q[2 + 2 * i];
    *cubic.elementAt(3 * i) =
        KrPoint(cur.x + (2 * (c.x - cur.x)) / 3, cur.y + (2 * (c.y - cur.y)) / 3);
    *cubic.elementAt(3 * i + 1) = KrPoint(e.x + (2 * (c.x - e.x)) / 3, e.y + (2 * (c.y - e.y)) / 3);
    *cubic.elementAt(3 * i + 2) = e;
    cur = e;
  }
  w.painter->polyBezierTo(cubic.elementAt(0), static_cast<uint32_t>(3 * pairs));
}

}  // namespace

void KrShape::paintGeometry(const ShapeDrawView* view, KrPainter* painter, int32_t left,
                            int32_t top, int32_t right, int32_t bottom, int32_t originX,
                            int32_t originY, bool pictureThroughGeometry, bool fill) {
  if (view == nullptr || painter == nullptr) return;
  // Must come before the first write to the painter, since it holds the values that are put back
  // on each way out.
  ShapePaintStateGuard guard(painter);
  KrRect d(KrLogToPixel(left, view->resX, view->zoom) + originX,
           KrLogToPixelEx(top, view->resY, false, view->zoom) + originY,
           KrLogToPixel(right, view->resX, view->zoom) + originX,
           KrLogToPixelEx(bottom, view->resY, false, view->zoom) + originY);
  KrRect f;
  fillBounds(&f, d, view, originX, originY);
  painter->setBrushRectsFrom(&d, &f);
  painter->m_nMirror = static_cast<uint8_t>(flipCode());
  // A picture drawn through the geometry is painted opaque here; decodePicture hands the fill's
  // opacity to the picture object.
  painter->m_nConstAlpha =
      pictureThroughGeometry ? 255 : static_cast<uint8_t>(m_fill.effectiveAlpha());
  bool silhouette = (painter->m_nFlags & kPainterSilhouette) != 0;

  KrPen pen;
  setupPen(view, &pen, false, pictureThroughGeometry, false);
  painter->selectPen(&pen);
  // Declared before the brush so that it is destroyed after it, as the brush may show this image.
  ShapeFillImage image;
  KrBrush brush;
  if (pictureThroughGeometry || fill || silhouette) {
    // The owner has to be set before the fill is applied: decodePicture falls back to the shape's
    // own picture first when an image has none, while mode 1 wants the fill's picture first.
    attachPicture(&image.dib, pictureThroughGeometry ? 3 : 1);
    applyFill(view, nullptr, &brush, d, &image.dib, false, pictureThroughGeometry, silhouette);
  } else {
    // The fillPath calls below depend on the shape having a fill, not on the fill argument, so a
    // brush of kind kNone is selected for them.
    brush.setRGB(0, 0, 0);
    brush.m_nKind = KrBrush::kNone;
  }
  painter->selectBrush(&brush);
  KrBrush shade;
  painter->m_nRotation = static_cast<int16_t>(effectiveRotation() % 360);

  PathWalk w{this, view, painter, KrPoint(originX, originY), KrTypedArray<KrPoint>()};
  const KrTypedArray<GeometrySegment>& raw = m_geometry.segments;
  // Without segments the preset number picks the drawing call. Ellipse (3) and rectangle (1) use
  // points 0 and 2 as opposite corners, the line (20) uses points 0 and 1, and anything else is a
  // polygon.
  if (raw.count() == 0) {
    int32_t n = static_cast<int32_t>(m_points.count());
    KrPoint* q = w.convert(0, &n);
    if (q != nullptr) {
      if (m_nPreset == 3 && n >= 3) {
        painter->ellipse(q[0].x, q[0].y, q[2].x, q[2].y);
      } else if (m_nPreset == 20 && n >= 2) {
        painter->drawLine(q[0].x, q[0].y, q[1].x, q[1].y);
      } else if (m_nPreset == 1 && n >= 3) {
        painter->rectangle(q[0].x, q[0].y, q[2].x, q[2].y);
      } else {
        painter->polygon(q, static_cast<uint32_t>(n));
      }
    }
    return;
  }
  KrTypedArray<GeometrySegment> segs;
  MergeCurveSegments(raw, &segs);
  const KrTypedArray<int32_t>& codes = m_geometry.items;
  // k indexes the shade codes. Starting at -1 leaves the first filled figure without a code: with
  // codes {5, 2} the second filled figure gets 5, while with the flag set the first one does.
  int32_t k = (m_geometry.flags & kGeometryShadeFromFirst) != 0 ? 0 : -1;
  int32_t figure = 0, p = 0;
  bool noFill = false, noStroke = false, open = true;
  bool strokes = m_line.m_nStyle != 0 && m_line.m_nCompound != 0;
  bool fills = hasFillOrPicture();
  painter->beginPath(true);
  uint32_t count = segs.count();
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t cmd = segs.elementAt(i)->command;
    int32_t n = segs.elementAt(i)->count;
    switch (cmd) {
      case kSegLineTo: {
        int32_t c = n;
        KrPoint* q = w.convert(p, &c);
        if (q != nullptr) {
          w.started = true;
          painter->polylineTo(q, static_cast<uint32_t>(c));
        }
        // p moves by the full count even when fewer points were converted, so the next segment
        // still reads its own points.
        p += n;
        break;
      }
      case kSegCurveTo: {
        int32_t c = 3 * n;
        KrPoint* q = w.convert(p, &c);
        if (q != nullptr) {
          w.started = true;
          // A cubic needs three points, so a shortened range is cut to whole curves: 5 points draw
          // one.
          painter->polyBezierTo(q, static_cast<uint32_t>(c - c % 3));
        }
        p += 3 * n;
        break;
      }
      case kSegQuadTo:
        quadCurves(w, n, p);
        p += 2 * n;
        break;
      case kSegMoveTo: {
        int32_t c = n;
        KrPoint* q = w.convert(p, &c);
        for (int32_t j = 0; q != nullptr && j < c; ++j) painter->moveTo(q[j].x, q[j].y);
        if (c > 0) w.started = true;
        p += n;
        break;
      }
      case kSegAngleEllipse:
      case kSegAngleEllipseTo:
      case kSegAngleEllipseCw:
      case kSegAngleEllipseToCw:
        // Takes p by address because it advances it.
        angleEllipses(w, cmd, n, &p);
        break;
      case kSegArc:
      case kSegArcTo:
      case kSegClockwiseArc:
      case kSegClockwiseArcTo:
        arcs(w, cmd, n, p);
        p += 4 * n;
        break;
      case kSegDmlArc:
        p += 2 * n;
        break;
      case kSegQuadrantX:
      case kSegQuadrantY:
        quadrants(w, cmd, n, p);
        p += n;
        break;
      case kSegClose:
        if (w.started) {
          painter->closeFigure();
          // After closing, a following arc has to move to its own start instead of joining the
          // closed figure.
          w.started = false;
        }
        break;
      case kSegEnd: {
        painter->endPath();
        // The fill comes before the stroke so that the outline lies on top of it.
        if (!noFill && fills) {
          bool shaded = false;
          if (codes.count() > 0 && k >= 0 && static_cast<uint32_t>(k) < codes.count()) {
            int32_t c = *codes.elementAt(static_cast<uint32_t>(k));
            // Codes 0 and 6 use the ordinary brush, and a silhouette ignores the codes.
            if (c != 0 && c != 6 && !silhouette) {
              bool overlay =
                  m_bOoxmlSource != 0 && (hasPictureSource() || m_fill.m_nType == kFillPattern);
              if (overlay) {
                uint8_t opacity = 255;
                if (applyShadeOverlay(&shade, c, &opacity) != 0) {
                  uint8_t saved = painter->m_nConstAlpha;
                  painter->selectBrush(&shade);
                  // The shade's opacity holds for this one fill; later figures need the shape's
                  // own opacity and brush again.
                  painter->m_nConstAlpha = opacity;
                  painter->fillPath();
                  painter->m_nConstAlpha = saved;
                  painter->selectBrush(&brush);
                  shaded = true;
                }
              } else {
                applyShadeFill(&shade, c);
                painter->selectBrush(&shade);
                painter->fillPath();
                painter->selectBrush(&brush);
                shaded = true;
              }
            }
          }
          // Counts filled figures only, so a figure marked kSegNoFill uses up no shade code.
          if (codes.count() > 0) ++k;
          if (!shaded) painter->fillPath();
        }
        if (!noStroke && strokes) {
          // The line's start arrowhead is the pen's end line end, drawn at
          // the figure's first point (setupPen).
          if (m_nStartArrowSubpath != -1) {
            bool on = figure == m_nStartArrowSubpath;
            pen.m_endEnd.kind = static_cast<uint8_t>(on ? m_line.startKind() : 0);
            pen.m_endEnd.size =
                static_cast<uint8_t>(on ? LineEndSizeCode(m_line.startSize()) : 0);
          }
          if (m_nEndArrowSubpath != -1) {
            bool on = figure == m_nEndArrowSubpath;
            pen.m_startEnd.kind = static_cast<uint8_t>(on ? m_line.endKind() : 0);
            pen.m_startEnd.size = static_cast<uint8_t>(on ? LineEndSizeCode(m_line.endSize()) : 0);
          }
          painter->strokePath();
        }
        // A new path is begun only when segments follow; open then tells the code after the loop
        // that nothing is pending.
        if (i + 1 < count) {
          painter->beginPath(true);
        } else {
          open = false;
        }
        ++figure;
        // The no-fill and no-line marks last for one figure and may stand anywhere before its
        // kSegEnd.
        w.started = noFill = noStroke = false;
        break;
      }
      case kSegNoFill:
        noFill = true;
        break;
      case kSegNoLine:
        noStroke = true;
        break;
      default:
        break;
    }
  }
  // Finishes a last figure that has no kSegEnd, with the ordinary brush and the pen as it stands.
  if (open) {
    painter->endPath();
    if (!noFill && fills) painter->fillPath();
    if (!noStroke && strokes) painter->strokePath();
  }
}

// Drawing-object figures: each fill selects the fill's legacy brush and a
// thin black pen for one painter call; each outline selects a pen made from
// the line format and an empty (or, for rectangles, black) brush.
#include "graphics/shape/KrDrawingFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/services/KrUnits.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrBandGradient.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrLineFormat.h"
#include "graphics/shape/KrShapeMath.h"
#include "graphics/shape/KrShapePaint.h"

namespace {

// A fill counts as absent by its type or by the colour 0xFFFFFFFF. The fill functions test this
// before selecting anything, so an absent fill leaves the painter untouched.
bool noFill(const KrFillFormat& fill) {
  return fill.m_nType == kFillNone || fill.m_crColor == 0xFFFFFFFFu;
}

// Pen and brush selected for one figure, put back on every exit.
class FigureScope {
 public:
  explicit FigureScope(KrPainter* painter) : m_pPainter(painter) {}
  ~FigureScope() {
    if (m_pOldPen != nullptr) m_pPainter->selectPen(m_pOldPen);
    if (m_pOldBrush != nullptr) m_pPainter->selectBrush(m_pOldBrush);
  }
  FigureScope(const FigureScope&) = delete;
  FigureScope& operator=(const FigureScope&) = delete;

  // The first replaced pen is the one remembered. A second selection within the same figure
  // therefore does not overwrite what the destructor has to put back; the two brush methods follow
  // the same rule.
  void pen(KrPen* p) {
    KrPen* old = m_pPainter->selectPen(p);
    if (m_pOldPen == nullptr) m_pOldPen = old;
  }
  void brush(KrBrush* b) {
    KrBrush* old = m_pPainter->selectBrush(b);
    if (m_pOldBrush == nullptr) m_pOldBrush = old;
  }
  void fillBrush(const KrFillFormat& fill, KrBrush* b) {
    KrBrush* old = fill.selectBrush(m_pPainter, b);
    if (m_pOldBrush == nullptr) m_pOldBrush = old;
  }

 private:
  KrPainter* m_pPainter;  // borrowed
  KrPen* m_pOldPen = nullptr;
  KrBrush* m_pOldBrush = nullptr;
};

// The fill's brush and the thin black pen of the fill operations.
struct FillSetup {
  FigureScope scope;
  KrBrush brush;
  KrPen pen{1, 1, 0u};
  FillSetup(KrPainter* painter, const KrFillFormat& fill) : scope(painter) {
    scope.fillBrush(fill, &brush);
    scope.pen(&pen);
  }
};

// Sizes 1..9 encode a width class in the quotient and a length class in the remainder of size - 1;
// other values fall back to the middle size 5. The larger class decides: size 6 gives classes 5
// and 10, so 10 * 14400 / 254 = 566.
int32_t sizeClassExtent(int32_t size) {
  if (size < 1 || size > 9) size = 5;
  static const int32_t kDim[3] = {3, 5, 10};
  int32_t widthClass = kDim[(size - 1) / 3], lengthClass = kDim[(size - 1) % 3];
  return std::max(widthClass, lengthClass) * 14400 / 254;
}

// The edges are sorted first, so the corners may come in either order. Left and top belong to the
// rectangle, right and bottom do not, which means a rectangle of zero width or height contains no
// point.
bool inHalfOpen(const KrRect& r, const KrPoint& p) {
  int32_t l = std::min(r.left, r.right), rr = std::max(r.left, r.right);
  int32_t t = std::min(r.top, r.bottom), b = std::max(r.top, r.bottom);
  return p.x >= l && p.x < rr && p.y >= t && p.y < b;
}

}  // namespace

void FigureFillPolygon(const KrFillFormat& fill, KrPainter* painter, const KrPoint* points,
                       int32_t count) {
  if (painter == nullptr || points == nullptr || count < 2 || noFill(fill)) return;
  FigureScope scope(painter);
  KrBrush brush;
  KrPen nullPen(KrPen::kNullStyle, 0, 0u), thin(1, 1, 0u);
  // Solid and pattern fills bring their own brush and suppress the border with the null pen. Other
  // fill types select no brush here, so the polygon is painted with the one the painter already
  // holds, plus the thin black pen.
  if (fill.m_nType == kFillSolid || fill.m_nType == kFillPattern) {
    scope.fillBrush(fill, &brush);
    scope.pen(&nullPen);
  } else {
    scope.pen(&thin);
  }
  painter->polygon(points, static_cast<uint32_t>(count));
}

void FigureFillFreeform(const KrFillFormat& fill, KrPainter* painter, const KrPoint* points,
                        int32_t count) {
  if (painter == nullptr || points == nullptr || count < 2 || noFill(fill)) return;
  FillSetup setup(painter, fill);
  painter->beginPath(true);
  painter->moveTo(points[0].x, points[0].y);
  for (int32_t i = 1; i < count; ++i) painter->lineTo(points[i].x, points[i].y);
  // The caller's points need not repeat the first one; the figure is closed here before the path
  // is filled.
  painter->closeFigure();
  painter->endPath();
  painter->fillPath();
}

void FigureFillPie(const KrFillFormat& fill, KrPainter* painter, const KrRect& r, double start,
                   double end) {
  if (painter == nullptr || noFill(fill)) return;
  int32_t s = static_cast<int32_t>(start), e = static_cast<int32_t>(end);
  // Angles are cut to whole degrees and an end before the start runs through 360: start 350 and
  // end 10 give a sweep of 20, passed on as 350 to 370. Equal angles give a sweep of 0.
  int32_t sweep = e - s;
  if (e < s) sweep += 360;
  FillSetup setup(painter, fill);
  // The painter takes the start and end angles in degrees.
  painter->pie(r.left, r.top, r.right, r.bottom, float(s), float(s + sweep));
}

void FigureFillArc(const KrFillFormat& fill, KrPainter* painter, const KrRect& frame,
                   int32_t quadrant) {
  if (painter == nullptr || noFill(fill)) return;
  // The frame covers just a quarter of the ellipse, so the whole ellipse is rebuilt first and the
  // pie is then limited to the quadrant's angles. Both steps must use the same quadrant, reduced
  // to its low two bits.
  KrRect e = ArcEllipseFromQuadrant(frame, quadrant);
  int32_t start = 0, sweep = 0;
  AnglesForQuadrant(quadrant & 3, &start, &sweep);
  FillSetup setup(painter, fill);
  painter->fillPie(e.left, e.top, e.right, e.bottom, float(start), float(start + sweep));
}

void FigureFillEllipse(const KrFillFormat& fill, KrPainter* painter, const KrRect& r) {
  if (painter == nullptr || noFill(fill)) return;
  FillSetup setup(painter, fill);
  painter->ellipse(r.left, r.top, r.right, r.bottom);
}

void FigureFillRect(const KrFillFormat& fill, KrPainter* painter, const KrRect& r,
                    int32_t percent) {
  if (painter == nullptr || noFill(fill)) return;
  int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
  // The vertical figure is percent of the shorter side, expressed again as a percentage of the
  // height. Width 100, height 200 and percent 20 give 20, then 20 * 100 / 200 = 10. A zero height
  // yields 0 instead of a division by zero, and the 64-bit result is clamped before narrowing.
  int64_t q = h == 0 ? 0 : ((std::min(w, h) * percent) / 100) * 100 / h;
  FillSetup setup(painter, fill);
  painter->roundRect(r.left, r.top, r.right, r.bottom, percent,
                     static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX)));
}

// Doubles the frame on the two sides facing the ellipse's centre. For quadrant 0 a frame of 100,
// 0, 200, 50 becomes 0, 0, 200, 100, of which the frame is the upper right quarter. Quadrants
// outside 0..3 wrap through the mask.
KrRect ArcEllipseFromQuadrant(const KrRect& f, int32_t quadrant) {
  int32_t w = f.right - f.left, h = f.bottom - f.top;
  KrRect e = f;
  switch (quadrant & 3) {
    case 0:  // left and down
      e.left = f.left - w;
      e.bottom = f.bottom + h;
      break;
    case 1:  // right and down
      e.right = 2 * f.right - f.left;
      e.bottom = f.bottom + h;
      break;
    case 2:  // right and up
      e.right = 2 * f.right - f.left;
      e.top = 2 * f.top - f.bottom;
      break;
    default:  // left and up
      e.left = f.left - w;
      e.top = 2 * f.top - f.bottom;
      break;
  }
  return e;
}

// Sets up brush and pen for all kinds first, then makes the one painter call the kind needs,
// reading just the params fields that kind uses. A compound value of 0 means no outline at all.
// The scope restores the painter on the early return as well as at the end.
void FigureOutline(const KrLineFormat& line, KrPainter* painter, int32_t kind, const KrRect& r,
                   const DrawingFigureParams& params) {
  if (painter == nullptr || line.m_nCompound == 0) return;
  FigureScope scope(painter);
  KrBrush brush(0x000000);
  if (kind != kFigureRect) {
    brush.setRGB(0, 0, 0);
    brush.m_nKind = KrBrush::kNone;
  }
  scope.brush(&brush);
  // Styles outside 1..13 become 0. Such a line draws nothing further down unless the figure is a
  // freeform, which is still sent to the painter with the style 0 pen.
  uint32_t style = line.m_nStyle >= 1 && line.m_nStyle <= 13 ? line.m_nStyle : 0;
  KrPen pen;
  pen.setPen(style, line.m_bHasWidth ? line.m_nWidth : 0, line.m_crColor & 0xFFFFFF);
  pen.setCompoundKind(line.m_nCompound >= 1 && line.m_nCompound <= 5 ? line.m_nCompound : 255);
  if (kind == kFigureFreeform) {
    pen.m_nCap = 2;
    pen.m_nJoin = 3;
  }
  if (style != 0 && line.m_pEnds != nullptr) {
    // A line end needs both a kind and a size; if either is 0, both are cleared so that the pen
    // does not receive half a description.
    bool start = line.startKind() != 0 && line.startSize() != 0;
    bool end = line.endKind() != 0 && line.endSize() != 0;
    pen.m_startEnd.kind = static_cast<uint8_t>(start ? line.startKind() : 0);
    pen.m_startEnd.size = static_cast<uint8_t>(start ? line.startSize() : 0);
    pen.m_endEnd.kind = static_cast<uint8_t>(end ? line.endKind() : 0);
    pen.m_endEnd.size = static_cast<uint8_t>(end ? line.endSize() : 0);
  }
  scope.pen(&pen);
  if (style == 0 && kind != kFigureFreeform) return;
  switch (kind) {
    case kFigureLine:
      painter->drawLine(params.p0.x, params.p0.y, params.p1.x, params.p1.y);
      break;
    case kFigureRoundRect:
      if (params.radii.x != 0 || params.radii.y != 0) {
        painter->roundRect(r.left, r.top, r.right, r.bottom, params.radii.x, params.radii.y);
      } else {
        painter->rectangle(r.left, r.top, r.right, r.bottom);
      }
      break;
    case kFigureEllipse:
      painter->frameEllipse(r.left, r.top, r.right, r.bottom);
      break;
    case kFigureFreeform: {
      if (params.points == nullptr || params.count < 1) break;
      if (params.curve) {
        // A Bezier chain needs one start point plus three for each curve, so leftover points are
        // dropped: 9 points give 1 + 2 * 3 = 7. With fewer than 4 points nothing is drawn.
        int32_t n = 1 + ((params.count - 1) / 3) * 3;
        if (n >= 4) painter->polyBezier(params.points, static_cast<uint32_t>(n));
        break;
      }
      std::vector<KrPoint> kept;
      kept.reserve(static_cast<size_t>(params.count));
      for (int32_t i = 0; i < params.count; ++i) {
        const KrPoint& p = params.points[i];
        // Points equal to their predecessor are skipped, so no zero-length segment reaches the
        // painter. The first and last points are not compared, and a run of identical points
        // shrinks to a single one.
        if (kept.empty() || kept.back().x != p.x || kept.back().y != p.y) kept.push_back(p);
      }
      if (params.closed) {
        painter->framePolygon(kept.data(), static_cast<uint32_t>(kept.size()));
      } else {
        painter->polyline(kept.data(), static_cast<uint32_t>(kept.size()));
      }
      break;
    }
    case kFigureArc: {
      // As with the filled arc, r is the quarter frame; the start and end angles come from the
      // direction p0 to p1.
      KrRect e = ArcEllipseFromQuadrant(r, params.quadrant);
      float start = 0, end = 0;
      AngleForRectDirection(params.p0.x, params.p0.y, params.p1.x, params.p1.y, &start, &end);
      painter->arc(e.left, e.top, e.right, e.bottom, start, end);
      break;
    }
    case kFigurePie:
      painter->framePie(r.left, r.top, r.right, r.bottom,
                        float(static_cast<int32_t>(params.startAngle)),
                        float(static_cast<int32_t>(params.endAngle)));
      break;
    case kFigureRect:
      painter->rectangle(r.left, r.top, r.right, r.bottom);
      break;
    default:
      break;
  }
}

namespace {

// The packed style holds the line style in its low byte and the compound kind in the next: 0x0105
// is style 5, compound 1. With a second byte of 0 FigureOutline draws nothing. The width flag is
// set so that the given width is used, even when it is 0.
KrLineFormat styledLine(uint32_t style, int32_t width, uint32_t color) {
  KrLineFormat line;
  line.m_nStyle = static_cast<uint8_t>(style & 0xFF);
  line.m_nCompound = static_cast<uint8_t>((style >> 8) & 0xFF);
  line.m_nWidth = width;
  line.m_crColor = color;
  line.m_bHasWidth = 1;
  return line;
}

}  // namespace

void drawStyledLine(KrPainter* painter, const KrPoint& from, const KrPoint& to, uint32_t style,
                    int32_t width, uint32_t color) {
  KrLineFormat line = styledLine(style, width, color);
  DrawingFigureParams params;
  params.p0 = from;
  params.p1 = to;
  KrRect r(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
           std::max(from.y, to.y));
  FigureOutline(line, painter, kFigureLine, r, params);
}

void drawStyledRect(KrPainter* painter, const KrRect& rect, uint32_t style, int32_t width,
                    uint32_t color) {
  KrLineFormat line = styledLine(style, width, color);
  FigureOutline(line, painter, kFigureRect, rect, DrawingFigureParams());
}

void growByLine(const KrLineFormat& line, KrRect* rect) {
  // Either of these two colour values means the line adds no extent, and the rectangle stays as it
  // was.
  if (rect == nullptr || line.m_crColor == 0xFFFFFFFFu || line.m_crColor == 0xFFFFFFFEu) return;
  int64_t g = line.m_nWidth;
  if (line.m_pEnds != nullptr && (line.startKind() != 0 || line.endKind() != 0)) {
    g += sizeClassExtent(line.startSize());
  }
  // The full line width, not half of it, is added on each side. The arithmetic runs in 64 bits,
  // and KrPoint::wrap brings it back to a coordinate.
  rect->left = KrPoint::wrap(rect->left - g);
  rect->top = KrPoint::wrap(rect->top - g);
  rect->right = KrPoint::wrap(rect->right + g);
  rect->bottom = KrPoint::wrap(rect->bottom + g);
}

// Accepts the whole interior of r as well as its border, widened by half the line width but by at
// least 500: width 200 gives 500, width 1400 gives 700. The rectangle must have its edges in
// order, since they are not sorted here.
bool hitTest(const KrLineFormat& line, const KrPoint& p, const KrRect& r) {
  int64_t g = std::max<int64_t>(line.m_nWidth / 2, 500);
  return p.x >= r.left - g && p.y >= r.top - g && p.x < r.right + g && p.y < r.bottom + g;
}

// The y difference is reversed because y grows downward, so angles run counter-clockwise on screen
// from the positive x axis. From 0, 0 to 0, 10 gives -90, returned as 270. Two equal points give
// 0.
double vectorAngle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  double a = std::atan2(double(y0) - y1, double(x1) - x0) * 180 / 3.141592;
  return a < 0 ? a + 360 : a;
}

double vectorAngleRadians(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The same shortened pi undoes the conversion made in vectorAngle, so the two must be changed
  // together.
  return vectorAngle(x0, y0, x1, y1) * 3.141592 / 180;
}

// With no points the result stays inverted, left greater than right, and a caller can recognise it
// by that. Otherwise right and bottom are the largest coordinates themselves, not one past them.
KrRect pointsBounds(const KrPoint* points, int32_t count) {
  KrRect r(0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u),
           static_cast<int32_t>(0x80000000u));
  if (points == nullptr) return r;
  for (int32_t i = 0; i < count; ++i) {
    r.left = std::min(r.left, points[i].x);
    r.top = std::min(r.top, points[i].y);
    r.right = std::max(r.right, points[i].x);
    r.bottom = std::max(r.bottom, points[i].y);
  }
  return r;
}

// Upright and level segments are tested as a band of tol on each side, without its far edge. They
// are handled first because the slope formula below divides by the x difference and by the slope.
// A segment of zero length lands in the first branch, where its empty height hits nothing.
bool segmentHit(const KrPoint& p0, const KrPoint& p1, const KrPoint& pt, int32_t tol) {
  if (p0.x == p1.x) {
    return inHalfOpen(KrRect(p0.x - tol, p0.y, p0.x + tol, p1.y), pt);
  }
  if (p0.y == p1.y) {
    return inHalfOpen(KrRect(p0.x, p0.y - tol, p1.x, p0.y + tol), pt);
  }
  double m = (double(p1.y) - p0.y) / (double(p1.x) - p0.x);
  double c = p0.y - m * p0.x;
  // Foot of the perpendicular from pt to the line y = m * x + c. For 0, 0 to 10, 10 and pt 4, 6
  // the foot is 5, 5; the distance 1.41 is truncated to 1, so a tolerance of 1 is a hit.
  double fx = std::trunc((pt.y + pt.x / m - c) / (m + 1 / m));
  double fy = std::trunc(c + m * fx);
  // Nearly level or upright lines can throw the foot far out; this keeps the casts to int32_t
  // within range.
  if (!(std::fabs(fx) < 2e9 && std::fabs(fy) < 2e9)) return false;
  KrPoint foot(static_cast<int32_t>(fx), static_cast<int32_t>(fy));
  // A foot beyond the ends of the segment is a miss, however near pt is to the endpoint.
  if (!inHalfOpen(KrRect(p0.x, p0.y, p1.x, p1.y), foot)) return false;
  double dist = std::trunc(std::hypot(double(pt.x) - fx, double(pt.y) - fy));
  return dist <= tol;
}

// The argument last is the index of the final point, not a count, so the array must hold last + 1
// entries. The line back to the first point is tested too, unless the outline already ends where
// it began.
bool polylineHit(const KrPoint* points, int32_t last, const KrPoint& pt, int32_t tol) {
  if (points == nullptr || last < 0) return false;
  for (int32_t i = 0; i < last; ++i) {
    if (segmentHit(points[i], points[i + 1], pt, tol)) return true;
  }
  if (points[0].x == points[last].x && points[0].y == points[last].y) return false;
  return segmentHit(points[last], points[0], pt, tol);
}

// Each kind picks the offset by its own rule, mostly from signs, and combinations it does not list
// leave the offset as passed in. The values a and b are changed in kind 0 alone, where a pair of
// zeros becomes 44 when neither flag is set.
void DrawingObjectDefaultShadow(int32_t kind, KrPoint* offset, int32_t* a, int32_t* b, bool flag1,
                                bool flag2, int32_t p, int32_t q, int32_t r) {
  if (offset == nullptr || a == nullptr || b == nullptr) return;
  auto set = [offset](int32_t x, int32_t y) { *offset = KrPoint(x, y); };
  switch (kind) {
    case 0:
      if (!flag1 && !flag2 && *a == 0) {
        if (*b == 0) *a = *b = 44;
        set(120, 120);
      } else if (*a < 0 && *b < 0) {
        set(-120, -120);
      } else if (*a > 0 && *b < 0) {
        set(120, -120);
      } else if (*a < 0 && *b > 0) {
        set(-120, 120);
      } else {
        set(120, 120);
      }
      break;
    case 1:
      set(-120, -120);
      break;
    case 2: {
      // An offset that already has an x part is kept, except that negative p and q together turn
      // it to -120, -120. The table below applies when x is 0.
      if (offset->x != 0) {
        if (p < 0 && q < 0) set(-120, -120);
        break;
      }
      auto sign = [](int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
      struct Rule {
        int8_t p, q, r;
        int16_t x, y;
      };
      static const Rule kRules[] = {
          {1, 1, 0, -120, 120},   {-1, 1, 0, 120, -120},  {1, -1, 0, -120, 120},
          {-1, -1, 0, 120, 120},  {1, 0, -1, -120, 120},  {-1, 0, -1, 120, 120},
          {1, -1, -1, -120, 120}, {-1, -1, -1, 120, 120}, {0, 1, -1, 0, 0},
          {0, -1, 0, 120, 120},
      };
      // Only signs are compared: p 300, q -20, r 0 reads as 1, -1, 0 and gives -120, 120. Without
      // a matching row the offset does not change.
      for (const Rule& rule : kRules) {
        if (sign(p) == rule.p && sign(q) == rule.q && sign(r) == rule.r) {
          set(rule.x, rule.y);
          break;
        }
      }
      break;
    }
    case 5:
      if (*a > 0 && *b >= 1) {
        set(120, 120);
      } else if (*a < 0 && *b < 0) {
        set(-120, -120);
      }
      break;
    default:
      break;
  }
}

namespace {

// The position is added in logical units before scaling, the origin in pixels afterwards. Each
// edge is converted from its own coordinate, so rectangles that share a logical edge also share
// the pixel edge.
KrRect placedRect(const KrPoint& position, const KrRect& r, const ShapeDrawView& view,
                  const KrPoint& origin) {
  auto x = [&](int32_t v) {
    return KrLogToPixel(KrPoint::wrap(int64_t(v) + position.x), view.resX, view.zoom) + origin.x;
  };
  auto y = [&](int32_t v) {
    return KrLogToPixel(KrPoint::wrap(int64_t(v) + position.y), view.resY, view.zoom) + origin.y;
  };
  return KrRect(x(r.left), y(r.top), x(r.right), y(r.bottom));
}

// Rounds half away from zero, so mirrored positions stay mirrored: 14400 at resolution 96 and zoom
// 100 gives 9.6, hence 10, and -14400 gives -10. The clamp keeps the cast in range.
int32_t devicePosition(int32_t v, int32_t resolution, int32_t zoom) {
  double d = double(v) * resolution * zoom / 14400000.0;
  double r = d < 0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5);
  return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

// The points moved by the object's device position and the origin (one
// more, the first again, when closing); empty when they cannot be made.
std::vector<KrPoint> placedPoints(const KrPoint& position, const KrPoint* points, int32_t count,
                                  bool closing, const ShapeDrawView& view, const KrPoint& origin) {
  std::vector<KrPoint> out;
  if (points == nullptr || count < 1) return out;
  // Only the object's position is scaled. The points themselves are moved as they are, so they
  // must already be in device units, unlike the rectangles given to placedRect.
  int32_t dx = devicePosition(position.x, view.resX, view.zoom) + origin.x;
  int32_t dy = devicePosition(position.y, view.resY, view.zoom) + origin.y;
  out.reserve(size_t(count) + 1);
  for (int32_t i = 0; i < count; ++i) {
    out.emplace_back(KrPoint::wrap(int64_t(points[i].x) + dx),
                     KrPoint::wrap(int64_t(points[i].y) + dy));
  }
  if (closing) out.push_back(out.front());
  return out;
}

}  // namespace

// Goes through fillShadedRect instead of a figure function, and returns 1 whatever was painted.
int32_t PlaceShadedRect(const KrFillFormat& fill, KrPainter* painter, const KrPoint& position,
                        const KrRect& rect, const ShapeDrawView& view, const KrPoint& origin) {
  KrRect d = placedRect(position, rect, view, origin);
  fillShadedRect(fill, painter, d.left, d.top, d.right, d.bottom, kShadeFill);
  return 1;
}

void PlaceRoundRect(const KrFillFormat& fill, KrPainter* painter, const KrPoint& position,
                    const KrRect& rect, int32_t extentA, int32_t extentB, int32_t percent,
                    const ShapeDrawView& view, const KrPoint& origin) {
  // Shifts the rectangle by a tenth of each extent, truncated, before scaling; its size does not
  // change. An extentA of 250 moves it 25 logical units to the right.
  KrRect moved(KrPoint::wrap(int64_t(rect.left) + extentA / 10),
               KrPoint::wrap(int64_t(rect.top) + extentB / 10),
               KrPoint::wrap(int64_t(rect.right) + extentA / 10),
               KrPoint::wrap(int64_t(rect.bottom) + extentB / 10));
  FigureFillRect(fill, painter, placedRect(position, moved, view, origin), percent);
}

void PlaceEllipse(const KrFillFormat& fill, KrPainter* painter, const KrPoint& position,
                  const KrRect& rect, const ShapeDrawView& view, const KrPoint& origin) {
  FigureFillEllipse(fill, painter, placedRect(position, rect, view, origin));
}

void PlaceArc(const KrFillFormat& fill, KrPainter* painter, const KrPoint& position,
              const KrRect& rect, int32_t quadrant, const ShapeDrawView& view,
              const KrPoint& origin) {
  FigureFillArc(fill, painter, placedRect(position, rect, view, origin), quadrant);
}

void PlacePie(const KrFillFormat& fill, KrPainter* painter, const KrPoint& position,
              const KrRect& rect, double start, double end, const ShapeDrawView& view,
              const KrPoint& origin) {
  FigureFillPie(fill, painter, placedRect(position, rect, view, origin), start, end);
}

void PlacePolygon(const KrFillFormat& fill, KrPainter* painter, const KrPoint& position,
                  const KrPoint* points, int32_t count, bool closing, const ShapeDrawView& view,
                  const KrPoint& origin) {
  std::vector<KrPoint> placed = placedPoints(position, points, count, closing, view, origin);
  // The closing point counts toward the minimum of two in FigureFillPolygon, so a single point
  // passes when closing is set and is dropped when it is not.
  if (!placed.empty()) FigureFillPolygon(fill, painter, placed.data(), int32_t(placed.size()));
}

void PlaceFreeform(const KrFillFormat& fill, KrPainter* painter, const KrPoint& position,
                   const KrPoint* points, int32_t count, const ShapeDrawView& view,
                   const KrPoint& origin) {
  // No closing point is asked for, since FigureFillFreeform closes the figure itself.
  std::vector<KrPoint> placed = placedPoints(position, points, count, false, view, origin);
  if (!placed.empty()) FigureFillFreeform(fill, painter, placed.data(), int32_t(placed.size()));
}

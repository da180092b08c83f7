/*
 * Turns chart line and fill formats into pens, hatches and gradients, and paints point lists with
 * them. The pen helpers meet in penOf, and a ChartPen of width 0 tells the drawing functions to
 * leave the line out. Those functions clamp a copy of their points first and, where they select a
 * pen or brush, put the painter's previous one back. The spline and arc helpers touch no painter;
 * they only produce point lists for callers to draw.
 */
#include "sheet/chart/draw/ChartShapes.h"

#include <algorithm>
#include <cmath>

#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartStyle.h"
#include "sheet/paint/xlsFillDrawing.h"

namespace ChartShapes {

namespace {

uint32_t painterStyle(int16_t style) { return ChartGraphics::penStyle(style); }

// Points far outside any target are pulled in, so that the painter never
// sees coordinates that overflow its fixed-point arithmetic.
KrPoint bounded(const KrPoint& p) {
  const int32_t kLimit = 1 << 22;
  return KrPoint(std::max(-kLimit, std::min(kLimit, p.x)), std::max(-kLimit, std::min(kLimit, p.y)));
}

}  // namespace

ChartPen penOf(const ChartGraphics* g, const xlsLineFormat& line, bool automatic, int32_t automaticColour,
               int32_t automaticWeight) {
  ChartPen pen;
  // Tested before the no-line style, so an automatic format draws a line whatever its own style
  // says; the pen then keeps style 0, which is solid.
  if (automatic) {
    pen.bgr = g->colourRef(automaticColour);
    pen.width = g->px(automaticWeight, 1);
    return pen;
  }
  if (line.style == kChartNoLine) {
    pen.width = 0;
    return pen;
  }
  pen.bgr = g->colourRef(line.color);
  // A line whose file gave no width keeps the automatic one.
  pen.width = std::min(KrPen::kMaxWidth, g->px(line.weightAuto && automaticWeight > 0 ? automaticWeight : line.weight, 1));
  pen.style = line.style;
  return pen;
}

ChartPen seriesLinePen(const ChartGraphics* g, const xlsChartDrawable* chart, const xlsChartSeries* series,
                       int32_t point) {
  const xlsChartArea& area = chart->pointArea(series, point);
  const xlsChartDataPoint* p = series->findPoint(point);
  const bool own = p != nullptr && p->ownArea() != nullptr;
  // A point with its own area format is not bound by the series' autoLine flag; for it only the
  // line format's automatic flag counts. Without the own test, a point formatted by itself in an
  // autoLine series would lose its line format.
  const bool automatic = (!own && series->autoLine) || area.line.automatic != 0;
  // Lines of line charts are 2.25 points wide by default, in the chart
  // styles of the fourth row 5.25 points, of the other rows 3.75 points.
  const int32_t row = xlsChartStyle::styleRow(chart->model()->styleNumber);
  // In twips, 20 to the point: 45 gives 2.25 points, 75 gives 3.75 and 105 gives 5.25.
  const int32_t weight = row == 1 ? 45 : row == 4 ? 105 : 75;
  return penOf(g, area.line, automatic, chart->automaticColour(series, point), weight);
}

ChartPen seriesOutlinePen(const ChartGraphics* g, const xlsChartDrawable* chart, const xlsChartSeries* series,
                          int32_t point) {
  const xlsChartArea& area = chart->pointArea(series, point);
  const xlsChartDataPoint* p = series->findPoint(point);
  const bool own = p != nullptr && p->ownArea() != nullptr;
  if ((!own && series->autoLine) || area.line.automatic != 0) {
    // Filled elements of the standard style are outlined in white, those
    // of binary workbooks with a black hairline.
    const bool hairline = chart->hairlineOutlines();
    ChartPen pen;
    pen.bgr = hairline ? g->colourRef(8) : 0xFFFFFF;
    pen.width = hairline ? g->px(0, 1) : g->px(15, 1);
    return pen;
  }
  // With automatic false the colour argument is not read, and a weight of 0 makes penOf use the
  // line's own weight even when weightAuto is set.
  return penOf(g, area.line, false, 0, 0);
}

void polyline(ChartGraphics* g, const std::vector<KrPoint>& points, const ChartPen& pen) {
  KrPainter* p = g != nullptr ? g->painter() : nullptr;
  if (p == nullptr || points.size() < 2 || !pen.visible()) return;
  std::vector<KrPoint> pts;
  pts.reserve(points.size());
  for (const KrPoint& q : points) pts.push_back(bounded(q));
  KrPen krPen(painterStyle(pen.style), std::min(pen.width, KrPen::kMaxWidth), pen.bgr);
  // krPen lives in this stack frame, so the old pen must be selected again before the function
  // returns; otherwise the painter would keep a pointer to a dead object.
  KrPen* old = p->selectPen(&krPen);
  p->drawPolyline(pts.data(), static_cast<uint32_t>(pts.size()));
  p->selectPen(old);
}

void line(ChartGraphics* g, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ChartPen& pen) {
  polyline(g, {KrPoint(x1, y1), KrPoint(x2, y2)}, pen);
}

void polygon(ChartGraphics* g, const std::vector<KrPoint>& points, bool fill, uint32_t fillBgr, const ChartPen& pen) {
  KrPainter* p = g != nullptr ? g->painter() : nullptr;
  if (p == nullptr || points.size() < 3) return;
  std::vector<KrPoint> pts;
  pts.reserve(points.size());
  for (const KrPoint& q : points) pts.push_back(bounded(q));
  const uint32_t n = static_cast<uint32_t>(pts.size());
  // Filled first and framed second, so the outline stays visible on top of the fill. The brush is
  // deselected inside this block because it is destroyed at its end.
  if (fill) {
    KrBrush brush(fillBgr);
    KrBrush* old = p->selectBrush(&brush);
    p->fillPolygon(pts.data(), n);
    p->selectBrush(old);
  }
  if (pen.visible()) {
    KrPen krPen(painterStyle(pen.style), std::min(pen.width, KrPen::kMaxWidth), pen.bgr);
    KrPen* old = p->selectPen(&krPen);
    p->framePolygon(pts.data(), n);
    p->selectPen(old);
  }
}

bool hatchOf(const ChartGraphics* g, const xlsFillFormat& fill, ChartHatch* out) {
  if (g == nullptr || out == nullptr || fill.automatic != 0) return false;
  const uint8_t* rows = xlsHatchPattern(fill.pattern);
  if (rows == nullptr) return false;
  for (int32_t i = 0; i < 8; ++i) out->rows[i] = rows[i];
  out->fore = g->colourRef(fill.foreColor);
  out->back = g->colourRef(fill.backColor);
  return true;
}

void hatchPolygon(ChartGraphics* g, const std::vector<KrPoint>& points, const ChartHatch& hatch,
                  const ChartPen& pen) {
  KrPainter* p = g != nullptr ? g->painter() : nullptr;
  if (p == nullptr || points.size() < 3) return;
  std::vector<KrPoint> pts;
  pts.reserve(points.size());
  for (const KrPoint& q : points) pts.push_back(bounded(q));
  // The brush reads its rows bottom-up.
  uint8_t rows[8];
  for (int32_t i = 0; i < 8; ++i) rows[i] = hatch.rows[7 - i];
  KrBrush brush(hatch.fore);
  if (!brush.setPattern(rows, hatch.fore, hatch.back, 8, 8)) brush.setColorRef(hatch.fore);
  KrBrush* old = p->selectBrush(&brush);
  p->fillPolygon(pts.data(), static_cast<uint32_t>(pts.size()));
  p->selectBrush(old);
  polygon(g, pts, false, 0, pen);
}

uint32_t blend(uint32_t from, uint32_t to, double t) {
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  uint32_t out = 0;
  // Shifts 0, 8 and 16 cover the three colour bytes; the top byte stays 0. Adding 0.5 rounds to
  // nearest: halfway from 0 to 255 is 127.5, stored as 128.
  for (int32_t s = 0; s <= 16; s += 8) {
    const double a = (from >> s) & 0xFF, b = (to >> s) & 0xFF;
    out |= static_cast<uint32_t>(a + (b - a) * t + 0.5) << s;
  }
  return out;
}

void gradientPolygon(ChartGraphics* g, const std::vector<KrPoint>& points, uint32_t topBgr, uint32_t bottomBgr,
                     const ChartPen& pen) {
  ChartGradient down;
  down.first = topBgr, down.last = bottomBgr, down.angle = 90;
  gradientPolygon(g, points, down, pen);
}

bool gradientOf(const ChartGraphics* g, const xlsFillFormat& fill, ChartGradient* out) {
  if (g == nullptr || out == nullptr || fill.pattern != kChartGradientPattern || fill.automatic != 0) return false;
  ChartGradient r;
  r.first = g->colourRef(fill.foreColor);
  r.last = g->colourRef(fill.backColor);
  // Path gradients: from a rectangle (kind 5) or the centre (8) outwards.
  if (fill.param1 == 5 || fill.param1 == 8) {
    r.kind = fill.param1 == 5 ? ChartGradient::kRect : ChartGradient::kCircle;
    // The four fractions come in parts of 100000, so 25000 is an inset of 0.25. With any other
    // count the default of 0.5 on each side stays, which shrinks the focus to the middle of the
    // box.
    if (fill.list1.size() == 4)
      for (int i = 0; i < 4; ++i) r.focus[i] = std::max(-1.0, std::min(1.0, fill.list1[static_cast<size_t>(i)] / 100000.0));
  } else {
    r.angle = fill.extra[0];
    r.mirrored = fill.param2 == kChartMirroredGradient;
  }
  *out = r;
  return true;
}

void gradientPolygon(ChartGraphics* g, const std::vector<KrPoint>& points, const ChartGradient& gradient,
                     const ChartPen& pen) {
  if (g == nullptr || g->painter() == nullptr || points.size() < 3) return;
  std::vector<KrPoint> pts;
  pts.reserve(points.size());
  int32_t minY = 2147483647, maxY = -2147483647, minX = 2147483647, maxX = -2147483647;
  for (const KrPoint& q : points) {
    pts.push_back(bounded(q));
    minY = std::min(minY, pts.back().y), maxY = std::max(maxY, pts.back().y);
    minX = std::min(minX, pts.back().x), maxX = std::max(maxX, pts.back().x);
  }
  // The rows drawn: at most a target's height of them.
  const int32_t first = std::max(minY, -1), last = std::min(maxY, first + 16384);
  // Measured over the whole polygon, not over the rows drawn: a shape from y -5000 to 300 is
  // painted from row -1 on, yet its colours are spaced over all 5300 rows.
  const double w = std::max(1, maxX - minX), h = std::max(1, maxY - minY);
  const double a = gradient.angle * kPi / 180.0, c = std::cos(a), s = std::sin(a);
  // The box's length along the gradient direction, so that the outermost corners land on 0 and 1.
  // At angle 0 and 200 wide, a point 50 from the left gives (50 - 100) / 200 + 0.5 = 0.25.
  const double extent = std::max(1e-6, std::fabs(w * c) + std::fabs(h * s));
  const double cx = minX + w / 2, cy = minY + h / 2;
  // The focus rectangle and the room from it to each edge.
  const double fl = minX + w * gradient.focus[0], fr = maxX - w * gradient.focus[2];
  const double ft = minY + h * gradient.focus[1], fb = maxY - h * gradient.focus[3];
  // 0 inside the focus, rising to 1 at the box edge: with a focus from 50 to 150 in a box from 0
  // to 200, x 25 gives 25 / 50 = 0.5. The 1e-6 prevents a division by zero when the focus touches
  // an edge.
  const auto outward = [](double v, double lo, double hi, double edgeLo, double edgeHi) {
    if (v < lo) return (lo - v) / std::max(1e-6, lo - edgeLo);
    if (v > hi) return (v - hi) / std::max(1e-6, edgeHi - hi);
    return 0.0;
  };
  // Where (x, y) stands along the gradient, 0 to 1.
  const auto along = [&](double x, double y) {
    double t = 0;
    if (gradient.kind == ChartGradient::kLinear) {
      t = ((x - cx) * c + (y - cy) * s) / extent + 0.5;
    } else {
      const double dx = outward(x, std::min(fl, fr), std::max(fl, fr), minX, maxX);
      const double dy = outward(y, std::min(ft, fb), std::max(ft, fb), minY, maxY);
      // The larger distance gives rectangular rings, the root of the squares elliptical ones. At a
      // corner the root can reach 1.41, which the clamp below brings back to 1.
      t = gradient.kind == ChartGradient::kRect ? std::max(dx, dy) : std::sqrt(dx * dx + dy * dy);
    }
    t = std::max(0.0, std::min(1.0, t));
    // A mirrored gradient reaches its last colour in the middle.
    return gradient.mirrored ? 1.0 - std::fabs(2.0 * t - 1.0) : t;
  };
  // A row of one colour where the colour changes down the box only.
  const bool rows = gradient.kind == ChartGradient::kLinear && std::fabs(c) < 1e-9;
  std::vector<double> xs;
  for (int32_t y = first; y < last; ++y) {
    // Points have whole coordinates, so a row sampled at its centre never meets a vertex: an edge
    // either crosses it or not, horizontal edges are skipped before the division, and a closed
    // polygon yields its crossings in pairs.
    const double yc = y + 0.5;
    xs.clear();
    for (size_t i = 0, n = pts.size(); i < n; ++i) {
      const KrPoint& a = pts[i];
      const KrPoint& b = pts[(i + 1) % n];
      if ((a.y <= yc) == (b.y <= yc)) continue;
      xs.push_back(a.x + (yc - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y));
    }
    if (xs.size() < 2) continue;
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      // A pixel belongs to the span when its centre does: crossings at 10.3 and 14.6 give l 10 and
      // r 15, so pixels 10 to 14 are painted. Two shapes sharing an edge thus do not paint the
      // same pixel along it.
      const int32_t l = static_cast<int32_t>(std::ceil(xs[k] - 0.5)), r = static_cast<int32_t>(std::ceil(xs[k + 1] - 0.5));
      if (rows) {
        g->fillRect(l, y, r, y + 1, blend(gradient.first, gradient.last, along(cx, yc)));
        continue;
      }
      // Runs of one colour across the row.
      int32_t from = l;
      uint32_t run = blend(gradient.first, gradient.last, along(l + 0.5, yc));
      for (int32_t x = l + 1; x <= r; ++x) {
        // At the end of the span ~run serves as a colour that cannot equal run, which forces the
        // last run out; without it the tail of the row would stay unpainted.
        const uint32_t next = x < r ? blend(gradient.first, gradient.last, along(x + 0.5, yc)) : ~run;
        if (next == run) continue;
        g->fillRect(from, y, x, y + 1, run);
        from = x, run = next;
      }
    }
  }
  polygon(g, points, false, 0, pen);
}

std::vector<KrPoint> cardinalSpline(const std::vector<KrPoint>& points, double tension, int32_t steps, bool closed) {
  std::vector<KrPoint> out;
  const size_t n = points.size();
  if (n < 3 && !closed) return points;
  if (n < 2) return points;
  steps = std::max(1, std::min(steps, 64));
  // A closed curve wraps round, so with 4 points index -1 is 3 and 5 is 1; n is added because %
  // keeps a negative sign. An open curve repeats its end points.
  const auto at = [&](int64_t i) -> const KrPoint& {
    if (closed) return points[static_cast<size_t>(((i % static_cast<int64_t>(n)) + static_cast<int64_t>(n)) %
                                                  static_cast<int64_t>(n))];
    return points[static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(static_cast<int64_t>(n) - 1, i)))];
  };
  const size_t spans = closed ? n : n - 1;
  out.reserve(spans * static_cast<size_t>(steps) + 1);
  out.push_back(points[0]);
  for (size_t s = 0; s < spans; ++s) {
    const int64_t i = static_cast<int64_t>(s);
    const KrPoint &p0 = at(i - 1), &p1 = at(i), &p2 = at(i + 1), &p3 = at(i + 2);
    // Tangents of the cardinal spline: tension times the chord of the
    // neighbours; as a Bezier span the control points lie a third along.
    const double t1x = tension * (p2.x - p0.x), t1y = tension * (p2.y - p0.y);
    const double t2x = tension * (p3.x - p1.x), t2y = tension * (p3.y - p1.y);
    // k starts at 1 because the span's first point is already in the list. At k = steps, u is 1
    // and the weights are 0, 1, 0, 0, so the curve passes exactly through p2.
    for (int32_t k = 1; k <= steps; ++k) {
      const double u = static_cast<double>(k) / steps, u2 = u * u, u3 = u2 * u;
      const double h1 = 2 * u3 - 3 * u2 + 1, h2 = -2 * u3 + 3 * u2, h3 = u3 - 2 * u2 + u, h4 = u3 - u2;
      const double x = h1 * p1.x + h2 * p2.x + h3 * t1x + h4 * t2x;
      const double y = h1 * p1.y + h2 * p2.y + h3 * t1y + h4 * t2y;
      out.emplace_back(static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)));
    }
  }
  return out;
}

KrPoint ellipsePoint(int32_t l, int32_t t, int32_t r, int32_t b, double degrees) {
  const double a = degrees * kPi / 180.0;
  const double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  return KrPoint(static_cast<int32_t>(std::floor(cx + rx * std::cos(a) + 0.5)),
                 static_cast<int32_t>(std::floor(cy - ry * std::sin(a) + 0.5)));
}

void appendArc(std::vector<KrPoint>* out, int32_t l, int32_t t, int32_t r, int32_t b, double fromDegrees,
               double toDegrees) {
  const double span = toDegrees - fromDegrees;
  const double step = 0.07 * 180.0 / kPi;
  // The step is about 4.01 degrees, so a full circle takes 90 segments. An empty span still takes
  // one, and past the cap of 2000 the steps grow longer instead.
  const int32_t n = std::max(1, std::min(2000, static_cast<int32_t>(std::ceil(std::fabs(span) / step))));
  for (int32_t i = 0; i <= n; ++i) {
    const KrPoint p = ellipsePoint(l, t, r, b, fromDegrees + span * i / n);
    // Repeated pixels are dropped, including a start equal to the point already at the end of the
    // list, so arcs can be chained onto other outlines. A full circle keeps its last point
    // although it equals the first.
    if (!out->empty() && out->back().x == p.x && out->back().y == p.y) continue;
    out->push_back(p);
  }
}

}  // namespace ChartShapes

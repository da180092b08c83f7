#include "sheet/chart/draw/Chart3DBox.h"

#include <algorithm>
#include <cmath>

#include "sheet/chart/draw/Chart3DBars.h"
#include "sheet/chart/draw/ChartBevel.h"
#include "sheet/chart/draw/ChartAxisLabels.h"
#include "sheet/chart/draw/ChartDataTable.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartPlot.h"
#include "sheet/chart/draw/ChartTextLines.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace {

Chart3DPoint cross(const Chart3DPoint& a, const Chart3DPoint& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Chart3DPoint minus(const Chart3DPoint& a, const Chart3DPoint& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Chart3DPoint unit(const Chart3DPoint& n) {
  const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(l > 0)) return {0, 0, 0};
  return {n.x / l, n.y / l, n.z / l};
}

ChartPen penOfFormat(ChartGraphics* g, const xlsLineFormat& line) {
  if (line.style == kChartNoLine) return ChartPen{0, 0, 0};
  return ChartPen{g->colourRef(line.color), std::max(1, g->lineWidth(line)), line.style};
}

bool formatted(const xlsChartArea& a) {
  return a.fill.pattern != 0 || a.line.style != kChartNoLine;
}

// The rotation read as the unsigned 16-bit angle the wall tables test.
uint16_t rotationOf(const xlsChart* container) {
  return static_cast<uint16_t>(container->types.rotY);
}

}  // namespace

bool Chart3DBox::applies(const ChartAxesPlot* plot) {
  const xlsChartModel* chart = plot->model();
  const xlsChart* container = chart->getPlot();
  if (!container->is3D) return false;
  const int16_t type = chart->getChartType();
  if (plot->getPlotAreaCount() <= 0) return false;
  if (type == xlsChartModel::kBar) return !plot->isCategoryAxisHorizontal();
  if (type == xlsChartModel::kCombination) {
    // A combination of columns, lines and areas stands in one box.
    for (int32_t i = 0; i < container->getSeriesCount(); ++i) {
      const int16_t t = container->getSeries(i)->effectiveChartType();
      if (t != xlsChartModel::kColumn && t != xlsChartModel::kLine && t != xlsChartModel::kArea) return false;
    }
    return container->getSeriesCount() > 0 && plot->isCategoryAxisHorizontal();
  }
  return (type == xlsChartModel::kColumn || type == xlsChartModel::kLine ||
          type == xlsChartModel::kArea || type == xlsChartModel::kSurface) &&
         plot->isCategoryAxisHorizontal();
}

void Chart3DBox::layout(const ChartAxesPlot* plot) {
  active_ = applies(plot);
  if (!active_) return;
  const xlsChartModel* chart = plot->model();
  const xlsChart* container = chart->getPlot();
  const xlsChartGroupOptions& o = container->types;
  chartType_ = chart->getChartType();
  gapDepth_ = std::max(0, std::min(500, static_cast<int32_t>(container->gapDepth)));
  plane = plot->innerRect();
  const ChartPlotArea* area = plot->getPlotArea(0);
  // Categories across the box: the intervals between ticks (one fewer
  // than the categories when they stand on the ticks).
  const int64_t n = std::max(1, area->categoryAxis.intervalCount());
  const int64_t s = std::max(1, plot->getRendererCount());
  const int64_t depthPercent = std::max(20, std::min(2000, o.depthPercent));
  const int64_t heightPercent = std::max(5, std::min(500, o.heightPercent));
  // Bars run across the box: their categories stand up its height.
  bars_ = chartType_ == xlsChartModel::kBar;
  int64_t base = std::max(1, bars_ ? plane.height : plane.width);
  int64_t d = depthPercent * base / (100 * n);
  int64_t h = heightPercent * base / 100;
  // 3-D scaling at the height's own 100 % gives the box the plot's other
  // extent.
  if (container->scaled3D != 0 && o.heightPercent == 100) h = std::max(1, bars_ ? plane.width : plane.height);
  if (chartType_ == xlsChartModel::kArea && chart->getOwner() != nullptr &&
      chart->getOwner()->isOoxmlWorkbook())
    h = static_cast<int64_t>(0.8 * h);
  const bool seriesAxis = container->getSeriesAxis() != nullptr;
  if (chartType_ == xlsChartModel::kColumn) {
    const int64_t u = !seriesAxis && container->clustered ? 2 * s + 3 : 5;
    const int64_t d1 = static_cast<int64_t>(depthPercent * base * 0.01 / (u * n));
    d = static_cast<int64_t>(2 * (d1 + d1 * container->gapDepth * 0.01));
    // Axes at right angles show the depth obliquely, at half the angles:
    // the box is twice as deep.
    if (o.rightAngleAxes != 0) d *= 2;
  }
  const bool surface = chartType_ == xlsChartModel::kSurface;
  if (surface) {
    // A surface is one sheet through every series: its depth follows the
    // gap depth, not the series count.
    d = static_cast<int64_t>(gapDepth_) * base * depthPercent / (10000 * n);
    if (chart->getOwner() != nullptr && chart->getOwner()->isOoxmlWorkbook()) {
      if (container->scaled3D == 0) {
        h = 3 * h / 5;
      } else if (o.heightPercent == 100) {
        h = 3 * static_cast<int64_t>(plane.height) / 5;
      }
    }
  } else if (seriesAxis) {
    d *= s;
  }
  const int32_t across = bars_ ? plane.width : plane.height;
  if (h > across && h > 0) {
    const float f = static_cast<float>(across) / static_cast<float>(h);
    base = static_cast<int64_t>(base * f), h = static_cast<int64_t>(h * f),
    d = static_cast<int64_t>(d * f);
  }
  const auto clampBox = [](int64_t v) {
    return static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(v, 1 << 20)));
  };
  projection.setup(Chart3DView::clamped(o.rotX, o.rotY, o.perspective, o.rightAngleAxes != 0), chartType_,
                   plane.x + plane.width / 2, plane.y + plane.height / 2);
  if (surface) {
    // The surface's box is fitted into the whole inner rectangle.
    projection.setupBox(clampBox(base), clampBox(h), clampBox(d), std::max(1, plane.width),
                        std::max(1, plane.height));
  } else if (bars_) {
    projection.setupBox(clampBox(h), clampBox(base), clampBox(d), 0, 0);
  } else {
    projection.setupBox(clampBox(base), clampBox(h), clampBox(d), 0, 0);
  }
}

Chart3DPoint Chart3DBox::toBox(double px, double py, double z) const {
  const double w = std::max(1, plane.width), hh = std::max(1, plane.height);
  const double bx = (px - plane.x) / w * projection.width - projection.width / 2.0;
  const double by =
      (plane.y + plane.height - py) / hh * projection.height - projection.height / 2.0;
  return {static_cast<float>(bx), static_cast<float>(by), static_cast<float>(z)};
}

KrPoint Chart3DBox::screen(const Chart3DPoint& p) const {
  int32_t x = 0, y = 0;
  projection.toScreen(p, &x, &y);
  return KrPoint(x, y);
}

void Chart3DBox::row(int32_t index, int32_t count, bool shared, double* z,
                     double* halfDepth) const {
  const double depth = projection.depth;
  const double each = shared ? depth : depth / std::max(1, count);
  *z = shared ? each * 0.5 - depth / 2 : each * (index + 0.5) - depth / 2;
  // The gap depth (per cent of a row's solid) lies between the rows.
  *halfDepth = each / (2 * (gapDepth_ / 100.0 + 1));
}

void Chart3DBox::face(ChartGraphics* g, const std::vector<Chart3DPoint>& pts,
                      const Chart3DPoint& normal, bool cull, uint32_t bgr,
                      const ChartPen& edge, const ChartHatch* hatch, bool bevel) const {
  if (pts.size() < 2) return;
  if (cull && !projection.facesEye(pts[0], normal)) return;
  int32_t shade = 90;
  const Chart3DPoint turned = projection.rotate(normal, {0, 0, 0});
  projection.faceShade(turned, false, &shade);
  std::vector<KrPoint> screenPts;
  screenPts.reserve(pts.size());
  for (const Chart3DPoint& p : pts) screenPts.push_back(screen(p));
  if (hatch != nullptr) {
    ChartShapes::hatchPolygon(g, screenPts, *hatch, edge);
    return;
  }
  ChartShapes::polygon(g, screenPts, true, Chart3DBars::shaded(bgr, shade), edge);
  if (bevel) ChartBevel::drawBevelledFace(g, screenPts, Chart3DBars::shaded(bgr, shade), edge);
}

void Chart3DBox::drawColumn(ChartGraphics* g, int32_t l, int32_t t, int32_t r, int32_t b, double z,
                            double hd, uint32_t bgr, const ChartPen& edge, const ChartHatch* frontHatch,
                            bool bevel) const {
  const double z0 = z - hd, z1 = z + hd;
  const Chart3DPoint a = toBox(l, b, z0), c = toBox(r, t, z1);
  const float x0 = a.x, x1 = c.x, y0 = a.y, y1 = c.y;
  struct Face {
    std::vector<Chart3DPoint> pts;
    Chart3DPoint normal;
  };
  const float fz0 = static_cast<float>(z0), fz1 = static_cast<float>(z1);
  const Face faces[6] = {
      {{{x0, y0, fz0}, {x1, y0, fz0}, {x1, y1, fz0}, {x0, y1, fz0}}, {0, 0, -1}},  // front
      {{{x0, y0, fz1}, {x1, y0, fz1}, {x1, y1, fz1}, {x0, y1, fz1}}, {0, 0, 1}},   // back
      {{{x0, y1, fz0}, {x1, y1, fz0}, {x1, y1, fz1}, {x0, y1, fz1}}, {0, 1, 0}},   // top
      {{{x0, y0, fz0}, {x1, y0, fz0}, {x1, y0, fz1}, {x0, y0, fz1}}, {0, -1, 0}},  // bottom
      {{{x1, y0, fz0}, {x1, y1, fz0}, {x1, y1, fz1}, {x1, y0, fz1}}, {1, 0, 0}},   // right
      {{{x0, y0, fz0}, {x0, y1, fz0}, {x0, y1, fz1}, {x0, y0, fz1}}, {-1, 0, 0}},  // left
  };
  // A box is convex: its faces turned toward the eye never cover each other.
  for (size_t i = 0; i < 6; ++i)
    face(g, faces[i].pts, faces[i].normal, true, bgr, edge, i == 0 ? frontHatch : nullptr, bevel && (i != 0 || frontHatch == nullptr));
}

void Chart3DBox::drawSolid(ChartGraphics* g, int16_t shape, int32_t l, int32_t t, int32_t r,
                           int32_t b, double z, double hd, uint32_t bgr, const ChartPen& edge,
                           bool across, const StackSpan* stack) const {
  const Chart3DPoint a = toBox(l, b, z - hd), c = toBox(r, t, z + hd);
  // The solid's own frame: u along its axis (up for columns, across for
  // bars), v across it, the depth unchanged.
  const double u0 = across ? a.x : a.y, u1 = across ? c.x : c.y;
  const double vc = across ? (a.y + c.y) / 2.0 : (a.x + c.x) / 2.0, zc = z;
  const double rv = across ? std::fabs(c.y - a.y) / 2.0 : std::fabs(c.x - a.x) / 2.0, rz = hd;
  if (!(rv > 0) || !(rz > 0) || u1 == u0) return;
  // The solid's full length: to its top, or for the shapes cut at the
  // maximum to the box's far side, the solid ending at the value.
  const bool toMax = shape == 2 || shape == 5;
  const double limit = (across ? projection.width : projection.height) / 2.0;
  // Along the solid: a plane coordinate in the box's units.
  const auto along = [&](int32_t c) { return across ? toBox(c, 0, 0).x : toBox(0, c, 0).y; };
  const bool sliced = stack != nullptr && shape != 3;
  const double solidBase = sliced ? along(stack->base) : u0;
  const double peak = toMax ? (u1 > u0 ? limit : -limit) : sliced ? along(stack->top) : u1;
  const double span = peak - solidBase;
  const auto scaleAt = [&](double u) {
    if (shape == 3) return 1.0;
    return std::fabs(span) > 1e-9 ? std::max(0.0, std::min(1.0, (peak - u) / span)) : 0.0;
  };
  const double s0 = sliced ? scaleAt(u0) : 1.0;
  const double s1 = scaleAt(u1);
  if (!(s0 > 1e-6)) return;
  const bool round = shape == 1 || shape == 2 || shape == 3;
  // The cross-section: a circle of 24 sides, or the pyramid's square.
  const int32_t n = round ? 24 : 4;
  std::vector<double> cs(static_cast<size_t>(n)), sn(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const double angle =
        round ? 2.0 * ChartShapes::kPi * i / n : ChartShapes::kPi / 4 + ChartShapes::kPi / 2 * i;
    cs[static_cast<size_t>(i)] = std::cos(angle) * (round ? 1.0 : std::sqrt(2.0));
    sn[static_cast<size_t>(i)] = std::sin(angle) * (round ? 1.0 : std::sqrt(2.0));
  }
  const auto point = [&](double u, double v, double w) {
    return across
               ? Chart3DPoint{static_cast<float>(u), static_cast<float>(v), static_cast<float>(w)}
               : Chart3DPoint{static_cast<float>(v), static_cast<float>(u), static_cast<float>(w)};
  };
  const auto at = [&](int32_t i, double u, double s) {
    const size_t k = static_cast<size_t>(((i % n) + n) % n);
    return point(u, vc + cs[k] * rv * s, zc + sn[k] * rz * s);
  };
  const Chart3DPoint centre = point((u0 + u1) / 2, vc, zc);
  // A face's outward normal from two of its edges, pointed away from the
  // solid's middle.
  const auto outward = [&](const std::vector<Chart3DPoint>& pts) {
    const Chart3DPoint nrm = unit(cross(minus(pts[1], pts[0]), minus(pts[pts.size() - 1], pts[0])));
    Chart3DPoint mid{0, 0, 0};
    for (const Chart3DPoint& p : pts) mid.x += p.x, mid.y += p.y, mid.z += p.z;
    const float k = 1.0f / static_cast<float>(pts.size());
    mid = {mid.x * k - centre.x, mid.y * k - centre.y, mid.z * k - centre.z};
    const bool flip = nrm.x * mid.x + nrm.y * mid.y + nrm.z * mid.z < 0;
    return flip ? Chart3DPoint{-nrm.x, -nrm.y, -nrm.z} : nrm;
  };
  // Round sides show no seams between their strips.
  const ChartPen sideEdge = round ? ChartPen{0, 0, 0} : edge;
  for (int32_t i = 0; i < n; ++i) {
    std::vector<Chart3DPoint> pts{at(i, u0, s0), at(i + 1, u0, s0)};
    if (s1 > 1e-6) {
      pts.push_back(at(i + 1, u1, s1));
      pts.push_back(at(i, u1, s1));
    } else {
      pts.push_back(point(u1, vc, zc));
    }
    face(g, pts, outward(pts), true, bgr, sideEdge);
  }
  // The top (where the solid is cut or is a cylinder) and the base.
  std::vector<Chart3DPoint> base, top;
  for (int32_t i = 0; i < n; ++i) {
    base.push_back(at(i, u0, s0));
    if (s1 > 1e-6) top.push_back(at(i, u1, s1));
  }
  const Chart3DPoint ahead = point(u1 > u0 ? 1 : -1, 0, 0);
  const Chart3DPoint behind{-ahead.x, -ahead.y, -ahead.z};
  // Inside a stack the cut faces are shared with the neighbouring slices;
  // a cone cut at the maximum shows every cut.
  const bool forceCuts = shape == 2;
  if (!sliced || stack->baseFace || forceCuts) face(g, base, behind, true, bgr, edge);
  if (!top.empty() && (!sliced || stack->topFace || forceCuts)) face(g, top, ahead, true, bgr, edge);
}

void Chart3DBox::drawArea(ChartGraphics* g, const std::vector<KrPoint>& outline, double z,
                          double hd, uint32_t bgr, const ChartPen& edge) const {
  const size_t n = outline.size();
  if (n < 3) return;
  const float z0 = static_cast<float>(z - hd), z1 = static_cast<float>(z + hd);
  std::vector<Chart3DPoint> front, back;
  for (const KrPoint& p : outline) {
    front.push_back(toBox(p.x, p.y, z0));
    back.push_back(toBox(p.x, p.y, z1));
  }
  face(g, back, {0, 0, 1}, true, bgr, edge);
  // The faces joining the two copies, the farthest first. The outline runs
  // clockwise on the box's upright plane, so (-dy, dx) points out of it.
  struct Side {
    float depth;
    size_t i;
  };
  std::vector<Side> sides;
  for (size_t i = 0; i < n; ++i) {
    const Chart3DPoint& a = front[i];
    const Chart3DPoint& b = front[(i + 1) % n];
    if (a.x == b.x && a.y == b.y) continue;
    const Chart3DPoint mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (z0 + z1) / 2};
    sides.push_back({projection.viewDepth(mid), i});
  }
  std::sort(sides.begin(), sides.end(),
            [](const Side& p, const Side& q) { return p.depth > q.depth; });
  for (const Side& s : sides) {
    const size_t j = (s.i + 1) % n;
    const Chart3DPoint normal = unit({-(front[j].y - front[s.i].y), front[j].x - front[s.i].x, 0});
    face(g, {front[s.i], front[j], back[j], back[s.i]}, normal, true, bgr, edge);
  }
  face(g, front, {0, 0, -1}, true, bgr, edge);
}

void Chart3DBox::drawLine(ChartGraphics* g, const std::vector<KrPoint>& points, double z, double hd,
                          uint32_t bgr) const {
  if (points.size() < 2) return;
  const float z0 = static_cast<float>(z - hd), z1 = static_cast<float>(z + hd);
  struct Side {
    float depth;
    size_t i;
  };
  std::vector<Side> sides;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Chart3DPoint a = toBox(points[i].x, points[i].y, z0),
                       b = toBox(points[i + 1].x, points[i + 1].y, z0);
    sides.push_back({projection.viewDepth({(a.x + b.x) / 2, (a.y + b.y) / 2, (z0 + z1) / 2}), i});
  }
  std::sort(sides.begin(), sides.end(),
            [](const Side& p, const Side& q) { return p.depth > q.depth; });
  for (const Side& s : sides) {
    const Chart3DPoint a0 = toBox(points[s.i].x, points[s.i].y, z0),
                       b0 = toBox(points[s.i + 1].x, points[s.i + 1].y, z0);
    const Chart3DPoint b1 = toBox(points[s.i + 1].x, points[s.i + 1].y, z1),
                       a1 = toBox(points[s.i].x, points[s.i].y, z1);
    // Both sides of a ribbon show: its normal is turned toward the eye.
    Chart3DPoint normal = unit(cross(minus(b0, a0), minus(a1, a0)));
    if (!projection.facesEye(a0, normal)) normal = {-normal.x, -normal.y, -normal.z};
    ChartPen edge;
    edge.bgr = Chart3DBars::shaded(bgr, 150);
    face(g, {a0, b0, b1, a1}, normal, false, bgr, edge);
  }
}

void Chart3DBox::drawDropLines(ChartGraphics* g, const std::vector<KrPoint>& outline, double z, double hd,
                               const xlsLineFormat& line) const {
  const size_t n = outline.size() / 2;
  if (g == nullptr || n == 0) return;
  const double z0 = z - hd;
  if (!projection.facesEye(toBox(outline[0].x, outline[0].y, z0), {0, 0, -1})) return;
  for (size_t j = 0; j < n; ++j) {
    const KrPoint a = screen(toBox(outline[j].x, outline[j].y, z0));
    const KrPoint b = screen(toBox(outline[2 * n - 1 - j].x, outline[2 * n - 1 - j].y, z0));
    g->line(a.x, a.y, b.x, b.y, line);
  }
}

void Chart3DBox::drawBack(ChartGraphics* g, ChartPlotArea* area) const {
  const xlsChart* container = area->plot()->model()->getPlot();
  const uint16_t r = rotationOf(container);
  // Only a box in perspective is turned far enough to show its back wall
  // in front: the oblique view halves the rotation and keeps it behind.
  const bool perspective = container->types.rightAngleAxes == 0;
  const bool backAtFront = static_cast<uint16_t>(r - 90) < 180 && perspective;
  const bool sideRight = static_cast<uint16_t>(r - 180) < 180;
  const auto wall = [&](const xlsChartArea& a, std::initializer_list<int32_t> ks, int32_t shade,
                        bool border = true) {
    std::vector<KrPoint> pts;
    for (int32_t k : ks) pts.push_back(corner(k));
    ChartShapes::polygon(g, pts, a.fill.pattern != 0,
                         Chart3DBars::shaded(g->colourRef(a.fill.foreColor), shade),
                         border ? penOfFormat(g, a.line) : ChartPen{0, 0, 0});
  };
  if (formatted(container->walls)) {
    if (backAtFront) {
      wall(container->walls, {0, 1, 5, 4}, 90);
    } else {
      wall(container->walls, {3, 2, 6, 7}, 90);
    }
  }
  const xlsChartArea& side = container->sideWallArea();
  if (formatted(side)) {
    if (bars_) {
      wall(side, {0, 1, 2, 3}, 150);
    } else if (sideRight) {
      wall(side, {1, 5, 6, 2}, 150);
    } else {
      wall(side, {4, 0, 3, 7}, 150);
    }
  }
  // The floor: its own format, or a plain grey outline where it has none.
  // Under the bars of a bar chart the floor is the box's left side.
  static const int32_t kFloors[2][4] = {{0, 1, 2, 3}, {4, 0, 3, 7}};
  const int32_t* floor = kFloors[bars_ ? 1 : 0];
  // Seen from below, an oblique box shows no floor; a box in perspective
  // shows it without its border (the border would cross the columns).
  const bool fromBelow = container->types.rotX < 0;
  if (fromBelow && !perspective && !bars_) {
    // no floor
  } else if (formatted(container->floor)) {
    wall(container->floor, {floor[0], floor[1], floor[2], floor[3]}, 120, !(fromBelow && !bars_));
  } else {
    xlsLineFormat grey;
    grey.set(1, 23, 0, 0);
    std::vector<KrPoint> pts;
    for (int32_t k = 0; k < 4; ++k) pts.push_back(corner(floor[k]));
    ChartShapes::polygon(g, pts, false, 0, penOfFormat(g, grey));
  }
  // Gridlines on the walls: the value gridlines across the back wall and
  // along the side wall, the category gridlines up the back wall and over
  // the floor. Each runs through the projected points of its own value, so
  // that it meets the series drawn at that value.
  const float hw = projection.width / 2.0f, hd = projection.depth / 2.0f,
              hh = projection.height / 2.0f;
  const float backZ = backAtFront ? -hd : hd, frontZ = -backZ, sideX = sideRight ? hw : -hw;
  ChartAxisObj& val = area->valueAxis;
  if (xlsChartAxis* m = val.getModel()) {
    if (xlsChartValueScale* s = m->valueScale()) {
      const auto across = [&](double v, const xlsLineFormat& line) {
        if (bars_) {
          // Up the back wall and over the bottom to the front.
          const float x = toBox(val.scaleCoord(v), plane.y, 0).x;
          const KrPoint a = screen({x, hh, backZ}), b = screen({x, -hh, backZ});
          const KrPoint c = screen({x, -hh, frontZ});
          g->line(a.x, a.y, b.x, b.y, line);
          g->line(b.x, b.y, c.x, c.y, line);
          return;
        }
        const float y = toBox(plane.x, val.scaleCoord(v), 0).y;
        const KrPoint a = screen({-hw, y, backZ}), b = screen({hw, y, backZ});
        const KrPoint c = screen({sideX, y, frontZ});
        const KrPoint& e = sideRight ? b : a;
        g->line(a.x, a.y, b.x, b.y, line);
        g->line(e.x, e.y, c.x, c.y, line);
      };
      if (m->minorGridlines.visible)
        for (double v : s->minorTicks()) across(v, m->minorGridlines.line);
      if (m->majorGridlines.visible)
        for (double v : s->majorTickValues()) across(v, m->majorGridlines.line);
    }
  }
  ChartAxisObj& cat = area->categoryAxis;
  const xlsChartAxis* c = cat.getModel();
  if (c != nullptr && c->majorGridlines.visible && c->categoryScale() != nullptr) {
    const int32_t n = std::min(cat.intervalCount(), ChartAxisScale::kMaxMajorSteps);
    for (int32_t i = 0; i <= n; ++i) {
      if (bars_) {
        // Across the back wall and along the floor at the left.
        const float y = toBox(plane.x, cat.drawnTick(i), 0).y;
        const KrPoint right = screen({hw, y, backZ}), left = screen({-hw, y, backZ}),
                      front = screen({-hw, y, frontZ});
        g->line(right.x, right.y, left.x, left.y, c->majorGridlines.line);
        g->line(left.x, left.y, front.x, front.y, c->majorGridlines.line);
        continue;
      }
      const float x = toBox(cat.drawnTick(i), plane.y, 0).x;
      const KrPoint top = screen({x, hh, backZ}), bottom = screen({x, -hh, backZ}),
                    front = screen({x, -hh, frontZ});
      g->line(top.x, top.y, bottom.x, bottom.y, c->majorGridlines.line);
      g->line(bottom.x, bottom.y, front.x, front.y, c->majorGridlines.line);
    }
  }
}

void Chart3DBox::drawAxes(ChartGraphics* g, ChartPlotArea* area) const {
  const xlsChartModel* chart = area->plot()->model();
  const xlsChart* container = chart->getPlot();
  const xlsChartText* areaText = chart->getChartAreaText();
  const float hw = projection.width / 2.0f, hd = projection.depth / 2.0f,
              hh = projection.height / 2.0f;
  // Seen from behind, the axes stand at the box's far edges: in perspective
  // from 90 to 179 degrees and from 270 on, at right angles past 180.
  const int32_t r = static_cast<uint16_t>(container->types.rotY) % 360;
  const bool back = container->types.rightAngleAxes == 0 ? (r >= 90 && r <= 179) || r >= 270 : r > 180;
  const float frontZ = back ? hd : -hd;
  const auto font = [&](const xlsChartAxis* m) {
    g->selectFont(
        m->fontHeightTwips > 0 ? m->fontHeightTwips : (areaText ? areaText->heightTwips : 200),
        false, m->colorIndex, m->faceName);
    return g->hasFont();
  };
  // Each axis' marks as long as its own major marks.
  const auto tickOf = [&](const xlsChartAxis* m) { return g->px(m != nullptr ? m->majorTick.length : 60, 3); };
  // Seen from below, the labels along the horizontal edge are left out.
  const bool below = container->types.rotX < 0;
  // The value axis up the front left edge, its labels left of it (along
  // the bottom edge and under it in bar charts).
  ChartAxisObj& val = area->valueAxis;
  xlsChartAxis* vm = val.getModel();
  // Bar charts turn the two: the values along the bottom, the categories
  // up the left edge.
  const auto valuePoint = [&](int32_t coord) {
    return bars_ ? screen({toBox(coord, plane.y, 0).x, -hh, frontZ})
                 : screen({-hw, toBox(plane.x, coord, 0).y, frontZ});
  };
  const auto categoryPoint = [&](int32_t coord) {
    return bars_ ? screen({-hw, toBox(plane.x, coord, 0).y, frontZ})
                 : screen({toBox(coord, plane.y, 0).x, -hh, frontZ});
  };
  // Labels beside a point: under it (centred) or left of it (right-aligned).
  const auto label = [&](const KrPoint& p, int32_t gap, bool under, const std::string& text) {
    if (under) {
      g->drawText(p.x - g->textWidth(text) / 2, p.y + gap, text);
    } else {
      g->drawText(p.x - gap - g->textWidth(text), p.y - g->lineHeight() / 2, text);
    }
  };
  // Tick marks at projected points: out from the box (left of a standing
  // edge, under a lying one), into it, or across, by the tick kind.
  const auto ticks = [&](const xlsChartAxis* m, const std::vector<KrPoint>& points, bool lying) {
    const int16_t kind = m->majorTick.kind;
    if (kind == 0 || m->line.style == kChartNoLine) return;
    const int32_t tick = tickOf(m);
    const int32_t outside = kind == 2 || kind == 3 ? tick : 0,
                  inside = kind == 1 || kind == 3 ? tick : 0;
    for (const KrPoint& p : points) {
      if (lying) {
        g->line(p.x, p.y - inside, p.x, p.y + outside, m->line);
      } else {
        g->line(p.x - outside, p.y, p.x + inside, p.y, m->line);
      }
    }
  };
  if (vm != nullptr && !vm->deleted) {
    const KrPoint a = screen({-hw, -hh, frontZ}),
                  b = bars_ ? screen({hw, -hh, frontZ}) : screen({-hw, hh, frontZ});
    g->line(a.x, a.y, b.x, b.y, vm->line);
    xlsChartValueScale* v = vm->valueScale();
    if (v != nullptr) {
      std::vector<KrPoint> at;
      for (double x : v->majorTickValues()) at.push_back(valuePoint(val.scaleCoord(x)));
      ticks(vm, at, bars_);
    }
    if (v != nullptr && val.visible && !(below && bars_) && font(vm)) {
      const int32_t lh = g->lineHeight(),
                    gap = tickOf(vm) + std::max(1, ChartAxisObj::labelGap(vm->labelOffset, lh));
      const std::string code = ChartAxesPlot::labelCode(vm, container);
      for (int32_t i = 0; i < v->getLabelCount(); ++i) {
        const KrPoint p = valuePoint(val.scaleCoord(v->labelScaleValue(i)));
        const int32_t colour = ChartAxesPlot::labelColour(area->plot()->model(), code, v->labelValue(i), vm->colorIndex);
        if (colour != vm->colorIndex)
          g->selectFont(vm->fontHeightTwips > 0 ? vm->fontHeightTwips : (areaText ? areaText->heightTwips : 200),
                        false, colour, vm->faceName);
        label(p, gap, bars_, ChartAxesPlot::formatValue(*v, code, container->isPercentStacked(), v->labelValue(i)));
        if (colour != vm->colorIndex) font(vm);
      }
    }
  }
  // The category axis along the front bottom edge, its names under it (up
  // the left edge and left of it in bar charts).
  ChartAxisObj& cat = area->categoryAxis;
  xlsChartAxis* cm = cat.getModel();
  if (cm != nullptr && !cm->deleted) {
    const KrPoint a = screen({-hw, -hh, frontZ}),
                  b = bars_ ? screen({-hw, hh, frontZ}) : screen({hw, -hh, frontZ});
    g->line(a.x, a.y, b.x, b.y, cm->line);
    {
      std::vector<KrPoint> at;
      const int32_t n = std::min(cat.intervalCount(), ChartAxisScale::kMaxMajorSteps);
      const xlsChartCategoryScale* c = cm->categoryScale();
      const int32_t every = c != nullptr && c->markSkip > 1 ? c->markSkip : 1;
      for (int32_t i = 0; i <= n; i += every) at.push_back(categoryPoint(cat.drawnTick(i)));
      ticks(cm, at, !bars_);
    }
    // A data table under the box names the categories in its header row.
    const bool tableNames = ChartDataTable::headerMode(const_cast<ChartAxesPlot*>(area->plot()));
    if (cat.visible && !tableNames && !(below && !bars_) && font(cm)) {
      const std::vector<std::string> texts = ChartCategoryLabelTexts(chart, area->group(), cm);
      const int32_t count = static_cast<int32_t>(texts.size());
      const int32_t lh = g->lineHeight(),
                    gap = tickOf(cm) + std::max(1, ChartAxisObj::labelGap(cm->labelOffset, lh));
      const int32_t skip = std::max(1, cat.labelInterval);
      // Labels the fitting turned (or the file turns) end at their point,
      // just under the edge, as on a flat axis.
      const int32_t rotation = bars_ ? 0 : cat.shownRotation;
      for (int32_t i = 0; i < count; i += skip) {
        const int32_t pos =
            cat.between ? (cat.drawnTick(i) + cat.drawnTick(i + 1) + 1) / 2 : cat.drawnTick(i);
        const std::string& text = texts[static_cast<size_t>(i)];
        const KrPoint p = categoryPoint(pos);
        if (rotation == 0 || rotation == 255) {
          label(p, gap, !bars_, text);
          continue;
        }
        int32_t rw = 0, rh = 0;
        ChartAxisObj::rotatedSize(g->textWidth(text), lh, rotation, &rw, &rh);
        const bool clockwise = rotation > 90 && rotation <= 180;
        int32_t cx = p.x;
        if (rotation != 90 && rotation != 180)
          cx = clockwise ? p.x + rw / 2 - lh / 2 : p.x - rw / 2 + lh / 2;
        g->drawTextCentred(cx, p.y + gap + rh / 2, text, rotation);
      }
    }
  }
  // The series axis along the bottom edge at the side: each row's name at
  // its middle.
  const xlsChartAxis* sm = container->getSeriesAxis();
  const ChartAxesPlot* plot = area->plot();
  if (sm != nullptr && sm->isVisible() && area->group() == 0 && !bars_ && font(sm)) {
    const int32_t count = plot->getRendererCount();
    const int32_t gap = tickOf(sm) + std::max(2, g->lineHeight() / 3);
    const float side = container->types.rotY >= 180 ? -hw : hw;
    for (int32_t i = 0; i < count; ++i) {
      const xlsChartSeries* s = plot->getRendererAt(i)->series();
      if (s == nullptr) continue;
      double z = 0, half = 0;
      row(i, count, false, &z, &half);
      // A surface runs through its series: each stands on its own line.
      if (chartType_ == xlsChartModel::kSurface)
        z = count > 1 ? i * static_cast<double>(projection.depth) / (count - 1) - projection.depth / 2.0 : 0.0;
      const KrPoint p = screen({side, -hh, static_cast<float>(z)});
      // A name longer than the room to the chart's edge is cut to what
      // fits and ends in "...".
      const ChartDrawable* owner = plot->chart();
      std::string name = s->displayName();
      if (owner != nullptr) {
        const int32_t room = side > 0 ? owner->x + owner->width - (p.x + gap) : p.x - gap - owner->x;
        if (room > 0 && g->textWidth(name) > room) name = ChartTextLines::ellipsis(g, name, room);
      }
      const int32_t x = side > 0 ? p.x + gap : p.x - gap - g->textWidth(name);
      g->drawText(x, p.y - g->lineHeight() / 2, name);
    }
  }
}

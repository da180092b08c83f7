#include "sheet/chart/draw/Chart3DBars.h"

#include <algorithm>
#include <cmath>

#include "sheet/chart/draw/Chart3DProjection.h"
#include "sheet/chart/draw/Chart3DRibbons.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartPlot.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/xlsChartModel.h"

void Chart3DBars::depthStep(const Chart3DProjection& p, double* dx, double* dy) {
  // A point one unit deeper, rotated about itself: its screen offset.
  const Chart3DPoint r = p.rotate({0, 0, 1}, {0, 0, 0});
  *dx = r.x;
  *dy = -r.y;
}

uint32_t Chart3DBars::shaded(uint32_t bgr, int32_t shade) {
  const double f = std::max(0.5, std::min(1.0, 1.0 - (shade - 90) / 180.0));
  const auto channel = [&](int32_t s) { return static_cast<uint32_t>(((bgr >> s) & 0xFF) * f) << s; };
  return channel(16) | channel(8) | channel(0);
}

double Chart3DBars::cutShare(int32_t top, int32_t bottom, int32_t maxY) {
  if (bottom <= maxY || top <= maxY) return 0.0;
  return std::max(0.0, std::min(1.0, static_cast<double>(top - maxY) / (bottom - maxY)));
}

void Chart3DBars::drawShape(ChartGraphics* g, int16_t shape, int32_t l, int32_t t, int32_t r, int32_t b, int32_t ox,
                            int32_t oy, uint32_t bgr, const ChartPen& edge, int32_t maxY) {
  // The solid stands on the middle of its depth: its axis through the
  // centre of the box's top and bottom faces.
  const int32_t cx = (l + r) / 2 + ox / 2, rx = (r - l) / 2;
  const int32_t ry = std::max(2, std::abs(oy) / 2 + 1);
  const int32_t top = t + oy / 2, bottom = b + oy / 2;
  const bool toMax = shape == 2 || shape == 5;
  // What is left of the solid at its top (0: it ends in its apex there).
  const double k = toMax ? cutShare(t, b, maxY) : 0.0;
  const bool round = shape == 1 || shape == 2 || shape == 3;
  if (shape == 3 || (round && k > 0)) {
    // Cylinder (or a cone cut at the column's top): the lower half of the
    // base, the body, the lit top.
    const int32_t tx = shape == 3 ? rx : static_cast<int32_t>(rx * k);
    const int32_t ty = shape == 3 ? ry : std::max(1, static_cast<int32_t>(ry * k));
    std::vector<KrPoint> body;
    ChartShapes::appendArc(&body, cx - rx, bottom - ry, cx + rx, bottom + ry, 180, 360);
    ChartShapes::appendArc(&body, cx - tx, top - ty, cx + tx, top + ty, 0, 180);
    ChartShapes::polygon(g, body, true, bgr, edge);
    std::vector<KrPoint> cap;
    ChartShapes::appendArc(&cap, cx - tx, top - ty, cx + tx, top + ty, 0, 360);
    ChartShapes::polygon(g, cap, true, shaded(bgr, 120), edge);
    return;
  }
  if (round) {
    // Cone: from the apex over the front half of the base.
    std::vector<KrPoint> body{KrPoint(cx, top)};
    ChartShapes::appendArc(&body, cx - rx, bottom - ry, cx + rx, bottom + ry, 180, 360);
    ChartShapes::polygon(g, body, true, bgr, edge);
    return;
  }
  // Pyramid: the front face and the side face toward the eye; cut at the
  // column's top, each corner of the base moved toward the apex, with the
  // flat top face between them.
  const int32_t side = ox > 0 ? r : l;
  const KrPoint apex(cx, top);
  if (k <= 0) {
    ChartShapes::polygon(g, {KrPoint(side, b), KrPoint(side + ox, b + oy), apex}, true, shaded(bgr, 150), edge);
    ChartShapes::polygon(g, {KrPoint(l, b), KrPoint(r, b), apex}, true, bgr, edge);
    return;
  }
  const KrPoint peak(cx, maxY + oy / 2);
  const auto cut = [&](int32_t x, int32_t y) {
    // Along the edge from the base corner to the apex, up to the top.
    return KrPoint(static_cast<int32_t>(peak.x + (x - peak.x) * k), static_cast<int32_t>(peak.y + (y - peak.y) * k));
  };
  const KrPoint fl = cut(l, b), fr = cut(r, b), bl = cut(l + ox, b + oy), br = cut(r + ox, b + oy);
  const KrPoint sf = cut(side, b), sb = cut(side + ox, b + oy);
  ChartShapes::polygon(g, {KrPoint(side, b), KrPoint(side + ox, b + oy), sb, sf}, true, shaded(bgr, 150), edge);
  ChartShapes::polygon(g, {fl, fr, br, bl}, true, shaded(bgr, 120), edge);
  ChartShapes::polygon(g, {KrPoint(l, b), KrPoint(r, b), fr, fl}, true, bgr, edge);
}

bool Chart3DBars::depthRows(ChartAxesPlot* plot) {
  const xlsChart* container = plot->model()->getPlot();
  return container->is3D && container->clustered == 0 && container->stacked == 0 && container->percent == 0;
}

void Chart3DBars::draw(ChartAxesPlot* plot, const ChartBarSeries* bars, ChartGraphics* g) {
  const xlsChartSeries* series = bars->series();
  if (g == nullptr || series == nullptr) return;
  const xlsChart* container = plot->model()->getPlot();
  const xlsChartGroupOptions& o = container->types;
  Chart3DProjection projection;
  projection.setup(Chart3DView::clamped(o.rotX, o.rotY, o.perspective, o.rightAngleAxes != 0),
                   plot->model()->getChartType(), 0, 0);
  double dx = 0, dy = 0;
  depthStep(projection, &dx, &dy);
  const xlsChartDrawable* chart = plot->chart();
  const xlsRect& clip = plot->innerRect();
  const int32_t limit = std::max(1, std::min(clip.width, clip.height) / 3);
  // Faces: the top (lit from above) and the side, darker than the front.
  int32_t topShade = 90, sideShade = 90;
  projection.faceShade({0, 1, 0}, false, &topShade);
  projection.faceShade({1, 0, 0}, false, &sideShade);
  // Series along a depth axis (neither clustered nor stacked): each series
  // a row of its own, the first at the front, as deep as its row.
  const bool rows = depthRows(plot);
  Chart3DRibbons::Depth row;
  if (rows) row = Chart3DRibbons::depthOf(plot, bars->countBarSeriesBefore(), bars->countBarSeriesInCluster());
  const int32_t rowX = static_cast<int32_t>(std::lround(row.dx * row.front));
  const int32_t rowY = static_cast<int32_t>(std::lround(row.dy * row.front));
  for (int32_t k = bars->getBarCount() - 1; k >= 0; --k) {
    const xlsRect& r = bars->getBarRect(k);
    if (r.width <= 0 && r.height <= 0) continue;
    int32_t colour = 0;
    if (!chart->fillColour(series, k, &colour)) continue;
    // A hatched bar shows its hatch on the front; its shaded faces take the
    // pattern's back colour.
    ChartHatch hatch;
    const bool hatched = chart->hatchFill(g, series, k, &hatch);
    const uint32_t front = hatched ? hatch.back : g->colourRef(colour);
    // As deep as the bar is wide (columns) or high (bars).
    const bool columns = plot->isCategoryAxisHorizontal();
    // Deeper or shallower by the view's depth, at most three times the cap.
    const double d = rows ? row.back - row.front
                          : std::min(3.0 * limit, std::max(1, std::min(columns ? r.width * 2 : r.height * 2, limit)) *
                                                      std::max(20, std::min(2000, o.depthPercent)) / 100.0);
    const int32_t ox = static_cast<int32_t>(dx * d), oy = static_cast<int32_t>(dy * d);
    const int32_t l = r.x + rowX, t = r.y + rowY, rr = r.x + r.width + rowX, b = r.y + r.height + rowY;
    ChartPen edge;
    edge.bgr = shaded(front, 180);
    const int16_t shape = series->barShape >= 0 ? series->barShape : container->barShape;
    if (shape != 0 && columns) {
      drawShape(g, shape, l, t, rr, b, ox, oy, front, edge, clip.y);
      continue;
    }
    // The faces turned toward the eye: the top when the box is seen from
    // above, the right side when seen from the right (and their mirrors).
    const int32_t faceY = oy < 0 ? t : b, faceX = ox > 0 ? rr : l;
    ChartShapes::polygon(g, {KrPoint(l, faceY), KrPoint(rr, faceY), KrPoint(rr + ox, faceY + oy), KrPoint(l + ox, faceY + oy)},
                         true, shaded(front, topShade), edge);
    ChartShapes::polygon(g, {KrPoint(faceX, t), KrPoint(faceX + ox, t + oy), KrPoint(faceX + ox, b + oy), KrPoint(faceX, b)},
                         true, shaded(front, sideShade + 30), edge);
    if (hatched) {
      ChartShapes::hatchPolygon(g, {KrPoint(l, t), KrPoint(rr, t), KrPoint(rr, b), KrPoint(l, b)},
                                hatch, ChartPen{0, 0, 0});
    } else {
      g->fillRect(l, t, rr, b, front);
    }
  }
}

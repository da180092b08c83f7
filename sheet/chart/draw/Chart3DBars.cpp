#include "sheet/chart/draw/Chart3DBars.h"

#include <algorithm>
#include <cmath>

#include "sheet/chart/draw/Chart3DProjection.h"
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
  for (int32_t k = bars->getBarCount() - 1; k >= 0; --k) {
    const xlsRect& r = bars->getBarRect(k);
    if (r.width <= 0 && r.height <= 0) continue;
    int32_t colour = 0;
    if (!chart->fillColour(series, k, &colour)) continue;
    const uint32_t front = g->colourRef(colour);
    // As deep as the bar is wide (columns) or high (bars).
    const bool columns = plot->isCategoryAxisHorizontal();
    const double d = std::max(1, std::min(columns ? r.width * 2 : r.height * 2, limit));
    const int32_t ox = static_cast<int32_t>(dx * d), oy = static_cast<int32_t>(dy * d);
    const int32_t l = r.x, t = r.y, rr = r.x + r.width, b = r.y + r.height;
    ChartPen edge;
    edge.bgr = shaded(front, 180);
    // The faces turned toward the eye: the top when the box is seen from
    // above, the right side when seen from the right (and their mirrors).
    const int32_t faceY = oy < 0 ? t : b, faceX = ox > 0 ? rr : l;
    ChartShapes::polygon(g, {KrPoint(l, faceY), KrPoint(rr, faceY), KrPoint(rr + ox, faceY + oy), KrPoint(l + ox, faceY + oy)},
                         true, shaded(front, topShade), edge);
    ChartShapes::polygon(g, {KrPoint(faceX, t), KrPoint(faceX + ox, t + oy), KrPoint(faceX + ox, b + oy), KrPoint(faceX, b)},
                         true, shaded(front, sideShade + 30), edge);
    g->fillRect(l, t, rr, b, front);
  }
}

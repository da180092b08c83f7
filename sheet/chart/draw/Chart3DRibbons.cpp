#include "sheet/chart/draw/Chart3DRibbons.h"

#include <algorithm>
#include <cmath>

#include "sheet/chart/draw/Chart3DBars.h"
#include "sheet/chart/draw/Chart3DProjection.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartPlot.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace {

KrPoint shifted(const KrPoint& p, const Chart3DRibbons::Depth& d, double units) {
  return KrPoint(static_cast<int32_t>(std::lround(p.x + d.dx * units)), static_cast<int32_t>(std::lround(p.y + d.dy * units)));
}

std::vector<KrPoint> shiftedAll(const std::vector<KrPoint>& pts, const Chart3DRibbons::Depth& d, double units) {
  std::vector<KrPoint> out;
  out.reserve(pts.size());
  for (const KrPoint& p : pts) out.push_back(shifted(p, d, units));
  return out;
}

// The joining faces along a run of points, lit from above.
void joinFaces(ChartGraphics* g, const std::vector<KrPoint>& run, const Chart3DRibbons::Depth& d, uint32_t bgr) {
  for (size_t i = 0; i + 1 < run.size(); ++i) {
    const KrPoint a = shifted(run[i], d, d.front), b = shifted(run[i + 1], d, d.front);
    const KrPoint c = shifted(run[i + 1], d, d.back), e = shifted(run[i], d, d.back);
    // Faces rising to the right catch less light than flat ones.
    const double slope = std::atan2(std::fabs(static_cast<double>(run[i + 1].y - run[i].y)),
                                    std::max(1.0, std::fabs(static_cast<double>(run[i + 1].x - run[i].x))));
    const uint32_t face = Chart3DBars::shaded(bgr, 110 + static_cast<int32_t>(slope * 40));
    ChartPen edge;
    edge.bgr = face;
    ChartShapes::polygon(g, {a, b, c, e}, true, face, edge);
  }
}

}  // namespace

Chart3DRibbons::Depth Chart3DRibbons::depthOf(ChartAxesPlot* plot, int32_t slot, int32_t slots) {
  Depth d;
  const xlsChartGroupOptions& o = plot->model()->getPlot()->types;
  Chart3DProjection projection;
  projection.setup(Chart3DView::clamped(o.rotX, o.rotY, o.perspective, o.rightAngleAxes != 0),
                   plot->model()->getChartType(), 0, 0);
  Chart3DBars::depthStep(projection, &d.dx, &d.dy);
  // The depth of the whole chart is a third of the plot's width (seen at
  // the oblique angles a sixth of that shows); each series takes its slot
  // of it, two thirds of which it fills.
  const xlsRect& box = plot->innerRect();
  const double base = std::max(6, std::min(box.width, 3 * box.height)) / 3.0;
  const double total = std::min(3.0 * base, base * std::max(20, std::min(2000, o.depthPercent)) / 100.0);
  const double unit = total / std::max(1, slots);
  d.front = unit * slot;
  d.back = d.front + unit * 2.0 / 3.0;
  return d;
}

void Chart3DRibbons::drawArea(ChartGraphics* g, const std::vector<KrPoint>& outline, const Depth& d, uint32_t bgr) {
  if (outline.size() < 3) return;
  ChartPen edge;
  edge.bgr = Chart3DBars::shaded(bgr, 170);
  const std::vector<KrPoint> front = shiftedAll(outline, d, d.front);
  ChartShapes::polygon(g, shiftedAll(outline, d, d.back), true, Chart3DBars::shaded(bgr, 150), edge);
  const size_t n = outline.size() / 2;
  joinFaces(g, std::vector<KrPoint>(outline.begin(), outline.begin() + static_cast<std::ptrdiff_t>(n)), d, bgr);
  // The right end closes the solid.
  joinFaces(g, {outline[n - 1], outline[n]}, d, Chart3DBars::shaded(bgr, 150));
  ChartShapes::polygon(g, front, true, bgr, edge);
}

void Chart3DRibbons::drawLine(ChartGraphics* g, const std::vector<KrPoint>& points, const Depth& d, uint32_t bgr) {
  if (points.size() < 2) return;
  joinFaces(g, points, d, bgr);
}

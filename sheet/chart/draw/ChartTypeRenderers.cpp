/*
 * Makes the renderer that matches a chart type and finds which point of a drawn series lies under
 * a device position. The factory goes by type code, while the hit test goes by the renderer's
 * actual class and reads the geometry that the renderer keeps: marker boxes, bubble circles or pie
 * slices. That geometry has to be laid out before a position can be tested.
 */
#include "sheet/chart/draw/ChartTypeRenderers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sheet/chart/draw/ChartLineSeries.h"
#include "sheet/chart/draw/ChartPieSeries.h"
#include "sheet/chart/draw/ChartRadarSeries.h"
#include "sheet/chart/draw/ChartScatterSeries.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/model/xlsChartModel.h"

// Returns null for types it does not make, and callers have to allow for that.
std::unique_ptr<ChartSeriesRenderer> createTypedRenderer(ChartAxesPlot* plot, int16_t chartType, int32_t index) {
  switch (chartType) {
    case xlsChartModel::kLine:
      return std::make_unique<ChartLineSeries>(plot, index);
    case xlsChartModel::kArea:
      return std::make_unique<ChartAreaSeries>(plot, index);
    case xlsChartModel::kStepArea:
      return std::make_unique<ChartStepAreaSeries>(plot, index);
    case xlsChartModel::kScatter:
      return std::make_unique<ChartScatterSeries>(plot, index);
    case xlsChartModel::kBubble:
      return std::make_unique<ChartBubbleSeries>(plot, index);
    case xlsChartModel::kRadar:
      // Radar series lay out around the radar plot's centre only.
      if (dynamic_cast<ChartRadarPlot*>(plot) == nullptr) return nullptr;
      return std::make_unique<ChartRadarSeries>(plot, index);
    default:
      return nullptr;
  }
}

std::unique_ptr<ChartSeriesRenderer> ChartLinePlot::createSeriesRenderer(xlsChartSeries*, int32_t index) {
  return std::make_unique<ChartLineSeries>(this, index);
}

// Each family is searched from the last drawn shape to the first, so where shapes overlap the
// visible one answers.
int32_t ChartTypeHits::pointAt(const ChartSeriesRenderer* renderer, int32_t x, int32_t y) {
  if (renderer == nullptr || renderer->series() == nullptr || !renderer->isVisible()) return -1;
  if (const auto* line = dynamic_cast<const ChartLineSeries*>(renderer)) {
    // A marker, or 3 pixels around a point without one.
    for (int32_t i = line->getEntryCount() - 1; i >= 0; --i) {
      const ChartLineSeries::Entry& e = line->entryAt(i);
      // The hit area is a square around the centre: a box of 10 gives 5 pixels each way, a box of
      // 4 still gives 3.
      const int32_t half = std::max(3, std::max(e.box.width, e.box.height) / 2);
      if (std::abs(x - e.cx()) <= half && std::abs(y - e.cy()) <= half) return e.point;
    }
    return -1;
  }
  if (const auto* bubbles = dynamic_cast<const ChartBubbleSeries*>(renderer)) {
    for (auto b = bubbles->bubbles().rbegin(); b != bubbles->bubbles().rend(); ++b) {
      // Worked in doubles, so that squaring large distances cannot overflow an integer.
      const double dx = x - b->x, dy = y - b->y;
      if (dx * dx + dy * dy <= static_cast<double>(b->r) * b->r) return b->point;
    }
    return -1;
  }
  if (const auto* pie = dynamic_cast<const ChartPieSeries*>(renderer)) {
    const auto* ring = dynamic_cast<const ChartDoughnutSeries*>(renderer);
    // The slices drawn last lie on top.
    for (auto s = pie->slices().rbegin(); s != pie->slices().rend(); ++s) {
      if (s->pointIndex < 0) continue;
      const int32_t* b = s->box;
      const double rx = (b[2] - b[0]) / 2.0, ry = (b[3] - b[1]) / 2.0;
      if (rx <= 0 || ry <= 0) continue;
      // Two zero angles mark a second-plot piece that is a rectangle, not a sector, so the box
      // alone decides.
      if (s->inSecondPlot && s->endAngle == 0 && s->startAngle == 0) {
        if (x >= b[0] && x < b[2] && y >= b[1] && y < b[3]) return s->pointIndex;
        continue;
      }
      // Scales the position to a unit circle, which makes one test serve round and flattened pies.
      // The y difference is reversed because device y grows downwards.
      const double nx = (x - (b[0] + b[2]) / 2.0) / rx, ny = ((b[1] + b[3]) / 2.0 - y) / ry;
      const double d = nx * nx + ny * ny;
      if (d > 1) continue;
      if (ring != nullptr) {
        // The hole's radius as a share of the outer one: a ring 20 wide in a radius of 50 leaves
        // 0.6, so squared distances below 0.36 miss.
        const double inner = 1.0 - ring->ringWidth() / rx;
        if (d < inner * inner) continue;
      }
      // Angles run clockwise from the start down to start - sweep.
      double a = std::atan2(ny, nx) * 180.0 / ChartShapes::kPi;
      // The loops bring the angle into the full turn ending at the start angle. With start 90 and
      // sweep 120, an angle of 10 lies 80 past the start and hits; 170 becomes -190, lies 280 past
      // it and misses.
      const double span = ChartPieSeries::sweepOf(*s);
      while (a > s->startAngle) a -= 360;
      while (a <= s->startAngle - 360) a += 360;
      if (s->startAngle - a <= span) return s->pointIndex;
    }
  }
  return -1;
}

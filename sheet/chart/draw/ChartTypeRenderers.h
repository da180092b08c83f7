// The series renderer of a chart type inside a plot with axes (lines,
// areas, step areas, scatter, radar and bubble series); null for the types
// drawn elsewhere (bars; pies, which have their own plot).
#pragma once

#include <cstdint>
#include <memory>

class ChartAxesPlot;
class ChartSeriesRenderer;

std::unique_ptr<ChartSeriesRenderer> createTypedRenderer(ChartAxesPlot* plot, int16_t chartType, int32_t index);

// The point of a line, scatter, radar, pie, doughnut or bubble series at a
// device position: its index, or -1 (also for the other renderers).
struct ChartTypeHits {
  static int32_t pointAt(const ChartSeriesRenderer* renderer, int32_t x, int32_t y);
};

// The decorations of line and area charts across their series: drop lines
// from each point to the axis, high-low lines from the lowest to the
// highest value of a category, and the up and down bars between the first
// and the last series of a stock chart.
#pragma once

#include <cstdint>
#include <vector>

#include "sheet/xlsRect.h"

class ChartAxesPlot;
class ChartGraphics;

struct ChartStockLines {
  struct Segment {
    int32_t x = 0, y1 = 0, y2 = 0;
  };
  std::vector<Segment> dropLines, highLowLines;
  std::vector<xlsRect> upBars, downBars;

  // Computes the decorations of value group `group` of a laid-out plot.
  void layout(ChartAxesPlot* plot, int32_t group);
  void draw(ChartGraphics* g) const;
  // Lays out and draws the decorations of every value group of the plot.
  static void drawAll(ChartAxesPlot* plot, ChartGraphics* g);
};

// The decorations of line and area charts across their series: drop lines
// from each point to the axis, high-low lines from the lowest to the
// highest value of a category, and the up and down bars between the first
// and the last series of a stock chart.
#pragma once

#include <cstdint>
#include <vector>

#include "sheet/base/xlsRect.h"

class ChartAxesPlot;
class ChartGraphics;
class xlsChart;
class xlsChartArea;

struct ChartStockLines {
  struct Segment {
    int32_t x = 0, y1 = 0, y2 = 0;
  };
  std::vector<Segment> dropLines, highLowLines;
  std::vector<xlsRect> upBars, downBars;
  const xlsChart* container = nullptr;  // borrowed: the formats of the bars

  // Computes the decorations of value group `group` of a laid-out plot.
  void layout(ChartAxesPlot* plot, int32_t group);
  void draw(ChartGraphics* g) const;
  // The fill and frame of a set of bars: automatic up bars white and
  // down bars black, framed in black; otherwise the file's formats.
  static void drawBars(ChartGraphics* g, const std::vector<xlsRect>& bars, const xlsChartArea& format, bool up);
  // Lays out and draws the decorations of every value group of the plot.
  static void drawAll(ChartAxesPlot* plot, ChartGraphics* g);

  // The decoration under (x, y): high-low lines (13) and drop lines (14)
  // within 3 pixels of one of their segments, up bars (15) and down bars
  // (16) inside one of their bars; 0 for none.
  int32_t hitKind(int32_t x, int32_t y) const;
  // The selection handles of a decoration kind: a 5 x 5 square at the
  // middle of every line segment, the corners of every bar.
  void selectionHandles(int32_t kind, std::vector<xlsRect>* out) const;
  // The decoration of the plot's value groups under (x, y) (0 none), and
  // the handles of a kind over all groups, from a fresh layout of the
  // laid-out plot.
  static int32_t hitAll(ChartAxesPlot* plot, int32_t x, int32_t y);
  static void handlesAll(ChartAxesPlot* plot, int32_t kind, std::vector<xlsRect>* out);
};

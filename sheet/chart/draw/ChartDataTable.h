// The data table under a chart's plot: one row per series (its key, name
// and values), one column per category aligned with the category axis,
// whose own labels stand as the table's first row; borders between the
// rows, between the columns and around the table as the file asks.
#pragma once

#include <cstdint>

class ChartAxesPlot;
class ChartGraphics;

struct ChartDataTable {
  // Whether the plot draws a table (column, line and area charts with a
  // horizontal category axis).
  static bool shown(ChartAxesPlot* plot);
  // The room the table takes: its height below the category labels and
  // the width of the series-name column left of the plot.
  static void measure(ChartGraphics* g, ChartAxesPlot* plot, int32_t* height, int32_t* nameWidth);
  static int32_t rowHeight(ChartGraphics* g);
  static void draw(ChartAxesPlot* plot, ChartGraphics* g);
};

// The data table under a chart's plot: one row per series (its key, name
// and values), one column per category aligned with the category axis,
// whose own labels stand as the table's first row (plain mode) or, on 3-D
// charts, a header row of category names the table draws itself (header
// mode); borders between the rows, between the columns and around the
// table as the file asks.
#pragma once

#include <cstdint>
#include <string>

#include "sheet/seams/xlsChartTableItem.h"

class ChartAxesPlot;
class ChartGraphics;
class xlsChartSeries;

struct ChartDataTable {
  // Whether the plot draws a table (2-D column, line and area charts with a
  // horizontal category axis; 3-D column charts without a series axis).
  static bool shown(ChartAxesPlot* plot);
  // A shown table of a 3-D chart: it draws the category names in a header
  // row and the category axis shows no labels of its own.
  static bool headerMode(ChartAxesPlot* plot);
  // The room the table takes: its height below the category labels and
  // the width of the series-name column left of the plot.
  static void measure(ChartGraphics* g, ChartAxesPlot* plot, int32_t* height, int32_t* nameWidth);
  static int32_t rowHeight(ChartGraphics* g);
  // The text of a value cell: point `point` of the series (empty without a
  // value).
  static std::string cellText(const xlsChartSeries* series, int32_t point);
  static void draw(ChartAxesPlot* plot, ChartGraphics* g);
};

// The plot's table part and the view its table item asks for it: shown as
// ChartDataTable::shown says; the recorded element is the table's area.
class ChartDataTablePart : public xlsChartTablePart, public xlsChartTableView {
 public:
  explicit ChartDataTablePart(ChartAxesPlot* plot) : plot_(plot) {}
  bool isShown() const override;
  void attach(xlsChartTableView*, ChartGraphics*) override {}
  void recordElement(xlsRect* element) override {
    if (element != nullptr) area_.setBoundsFrom(*element);
  }
  void draw(ChartGraphics* g, int32_t, xlsChartTableView*) override;
  xlsChartTablePart* tablePart() override { return this; }
  int16_t tableChartType() const override;
  const xlsRect& area() const { return area_; }

 private:
  ChartAxesPlot* plot_;  // borrowed: the owner
  xlsRect area_;
};

// The whole chart drawn: the chart box, the title and the plot that the
// factory makes for the chart type. Layout places them in a device
// rectangle; paint draws the box, the plot (back layers, series, front
// layers) and then the title.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sheet/chart/draw/ChartDrawable.h"
#include "sheet/chart/draw/ChartLegend.h"
#include "sheet/chart/draw/ChartTitle.h"
#include "sheet/chart/draw/ChartPlot.h"

struct ChartGradient;
class ChartGraphics;
struct ChartPen;
struct KrPoint;
class xlsChartArea;
class xlsChartDataPoint;
class xlsChartModel;
class xlsChartSeries;

class xlsChartDrawable : public ChartDrawable {
 public:
  explicit xlsChartDrawable(xlsChartModel* model);
  ~xlsChartDrawable() override;
  int32_t getKind() const override { return kChartKindChart; }
  xlsChartModel* model() const { return model_; }

  // The plot for a chart type (bar charts the column plot answering type
  // 4); none for type 11 and for codes that name no chart type.
  static std::unique_ptr<ChartPlotBase> createPlot(xlsChartDrawable* chart, int16_t chartType);

  // Lays the chart out in `box`; false when the chart cannot be drawn (no
  // series, too many, no points) - the box is then laid out alone.
  bool layout(ChartGraphics* g, const xlsRect& box);
  void paint(ChartGraphics* g);
  ChartPlotBase* getPlot() const { return plot_.get(); }
  const xlsRect& titleBox() const { return title_; }
  // The legend drawn (null while the legend is hidden).
  ChartLegendDrawable* getLegendDrawable() const { return legend_.get(); }
  // The chart title drawn (null while the chart shows no title).
  ChartTitleDrawable* getTitleDrawable() const { return titleDrawable_.get(); }
  // Outer margins of the last layout, in pixels.
  int32_t marginX() const { return marginX_; }
  int32_t marginY() const { return marginY_; }
  // Data labels a layout may make; past them points show none (a chart of
  // 255 series of 32,000 labelled points stays bounded).
  static constexpr int32_t kMaxDataLabels = 100000;
  // Takes `n` labels from this layout's allowance; false when used up.
  bool takeLabels(int32_t n) {
    if (n > labelsLeft_) return false;
    labelsLeft_ -= n;
    return true;
  }
  // Moves a box into the chart surface less the gaps (top and left first).
  void keepInside(xlsRect* box, int32_t gx, int32_t gy) const;
  bool isDrawable() const { return drawable_; }
  // Faces of bevelled shapes a paint may draw; past them shapes are drawn
  // flat (a bevelled pie of thousands of slices stays bounded).
  static constexpr int64_t kMaxBevelFaces = 200000;

  // The kind of the element under (x, y): a point entry (series and point
  // numbers given), the title, the plot, the chart; -1 outside the chart.
  int32_t hitTest(int32_t x, int32_t y, int32_t* series, int32_t* point) const;

  // The automatic fill colour (palette index) of a series or, when the
  // chart varies colours by point, of one of its points (point -1: the
  // series itself), from the chart's style.
  int32_t automaticColour(const xlsChartSeries* series, int32_t point) const;
  // Whether a negative value of the point is drawn inverted: the point or
  // its series asks for it and the series draws as columns or bars.
  static bool invertsNegative(const xlsChartSeries* series, const xlsChartDataPoint* point);
  // The colour a point is filled with, and whether it is filled at all.
  bool fillColour(const xlsChartSeries* series, int32_t point, int32_t* colour) const;
  // The point's gradient: its own gradient fill, or the automatic fill of
  // chart styles 17-24, from the colour darkened to 0.8 at the top to the
  // colour darkened to 0.5 at the bottom. False (colours untouched) for
  // other styles and own fills.
  bool gradientFill(const ChartGraphics* g, const xlsChartSeries* series, int32_t point, ChartGradient* out) const;
  // The point's own hatch fill (a fill pattern of the table), unless its
  // negative value is filled white.
  bool hatchFill(const ChartGraphics* g, const xlsChartSeries* series, int32_t point,
                 ChartHatch* out) const;
  // Fills a polygon (and outlines it) in the point's fill: its gradient or
  // hatch where it has one, else `bgr` when `fill`.
  void fillPointShape(ChartGraphics* g, const xlsChartSeries* series, int32_t point, const std::vector<KrPoint>& pts,
                      bool fill, uint32_t bgr, const ChartPen& pen) const;
  // The outline of a point.
  const xlsChartArea& pointArea(const xlsChartSeries* series, int32_t point) const;
  // The line a series (or one of its points, -1 for the series) is drawn
  // with: its own, with the style's colour, weight and dash where those are
  // automatic (lines of line, scatter and radar series; borders of bars in
  // style rows 2 and 5; none otherwise). `dpi` sizes a one-pixel line.
  void seriesLine(const xlsChartSeries* series, int32_t point, int32_t dpi, xlsLineFormat* out) const;
  // Whether filled series whose line is automatic are outlined with a black
  // hairline: those of binary workbooks are.
  bool hairlineOutlines() const;

 private:
  // Lays the legend out at its position and takes its room from the plot.
  void layoutLegend(ChartGraphics* g, const xlsRect& box, xlsRect* plotBox);
  xlsChartModel* model_;  // borrowed
  std::unique_ptr<ChartPlotBase> plot_;
  int16_t plotType_ = -2;
  xlsRect title_;
  std::unique_ptr<ChartTitleDrawable> titleDrawable_;
  std::unique_ptr<ChartLegendDrawable> legend_;
  int32_t marginX_ = 0, marginY_ = 0;
  mutable int64_t bevelFacesLeft_ = kMaxBevelFaces;
  int32_t labelsLeft_ = kMaxDataLabels;
  bool drawable_ = false;
};

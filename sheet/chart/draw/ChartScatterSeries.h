// Scatter and bubble charts: points placed by their X and Y values on two
// value axes; scatter series joined by straight or smoothed lines, bubble
// series drawn as circles sized by their third value.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sheet/chart/draw/ChartLineSeries.h"

class ChartScatterSeries : public ChartLineSeries {
 public:
  using ChartLineSeries::ChartLineSeries;
  int16_t getChartType() const override { return 8; }
  void layout(ChartGraphics* g) override;
  void draw(ChartGraphics* g) override;
  // The X value of a point: its category read as a number, else its
  // position counted from 1 (a series with a text X value counts them all).
  static bool xValues(const xlsChartSeries* series, std::vector<double>* out);
};

class ChartBubbleSeries : public ChartSeriesRenderer {
 public:
  using ChartSeriesRenderer::ChartSeriesRenderer;
  int16_t getChartType() const override { return 9; }
  void layout(ChartGraphics* g) override;
  void draw(ChartGraphics* g) override;
  // The largest bubble size of the chart's series (sizes between 0 and 1
  // count as 1); 0 without sizes.
  static double largestBubbleSize(const xlsChart* container);
  // A 3-D bubble (or its legend key): the outline shaded as a ball, light
  // toward its upper left, darker toward its lower right edge.
  static void drawBall(ChartGraphics* g, const std::vector<KrPoint>& outline, uint32_t bgr, const ChartPen& pen);
  // The diameter of a bubble: base length x scale x ratio / 4, the ratio the
  // square root of size / largest for area sizing (size / largest for
  // width); 0 for a largest size of 0 or below and for negative sizes.
  static int32_t bubbleDiameter(int32_t baseLength, double size, double largest, int32_t scalePercent,
                                bool byWidth);
  struct Bubble {
    int32_t point = 0;
    int32_t x = 0, y = 0, r = 0;
    bool negative = false;  // drawn hollow (shown only when the chart asks)
  };
  const std::vector<Bubble>& bubbles() const { return bubbles_; }

 private:
  std::vector<Bubble> bubbles_;
};

class ChartScatterPlot : public ChartAxesPlot {
 public:
  using ChartAxesPlot::ChartAxesPlot;
  int16_t getChartType() const override { return 8; }
  void layout(ChartGraphics* g, const xlsRect& box, bool inner) override;

 protected:
  std::unique_ptr<ChartSeriesRenderer> createSeriesRenderer(xlsChartSeries* series, int32_t index) override;
};

class ChartBubblePlot : public ChartScatterPlot {
 public:
  using ChartScatterPlot::ChartScatterPlot;
  int16_t getChartType() const override { return 9; }

 protected:
  std::unique_ptr<ChartSeriesRenderer> createSeriesRenderer(xlsChartSeries* series, int32_t index) override;
};

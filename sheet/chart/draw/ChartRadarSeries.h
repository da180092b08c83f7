// Radar charts: categories on spokes around a centre, a point's distance
// from the centre following its value; lines with markers or filled.
#pragma once

#include <cstdint>
#include <memory>

#include "sheet/chart/draw/ChartLineSeries.h"

class ChartRadarSeries : public ChartLineSeries {
 public:
  using ChartLineSeries::ChartLineSeries;
  int16_t getChartType() const override { return 10; }
  void layout(ChartGraphics* g) override;
  void draw(ChartGraphics* g) override;
  // The position of entry i of n at distance rho from (cx, cy): entry 0
  // straight up, the others clockwise.
  static KrPoint spokePoint(int32_t cx, int32_t cy, int32_t i, int32_t n, double rho);
  // The box of category label i of n, `width` by `height`, by its spoke's
  // end `at`, `gap` pixels off it: to the right of spokes on the right,
  // to the left on the left, centred above the top and below the bottom.
  static xlsRect categoryLabelBox(const KrPoint& at, int32_t i, int32_t n, int32_t width, int32_t height, int32_t gap);
};

class ChartRadarPlot : public ChartAxesPlot {
 public:
  using ChartAxesPlot::ChartAxesPlot;
  int16_t getChartType() const override { return 10; }
  void layout(ChartGraphics* g, const xlsRect& box, bool inner) override;
  void draw(ChartGraphics* g) override;
  int32_t centreX() const { return cx_; }
  int32_t centreY() const { return cy_; }
  int32_t radius() const { return radius_; }
  // The number of spokes (categories).
  int32_t spokeCount() const;
  bool filled() const;
  // Every how many categories a spoke is named: the file's label skip,
  // kept as it is (a radar's labels are not fitted to a length).
  int32_t categoryLabelInterval() const;
  // Value labels stand this many pixels left of the upward spoke, right
  // aligned, each centred on its ring.
  static constexpr int32_t kValueLabelGap = 10;

 protected:
  std::unique_ptr<ChartSeriesRenderer> createSeriesRenderer(xlsChartSeries* series, int32_t index) override;

 private:
  void drawWeb(ChartGraphics* g, bool spokesOnly);
  int32_t cx_ = 0, cy_ = 0, radius_ = 0;
};

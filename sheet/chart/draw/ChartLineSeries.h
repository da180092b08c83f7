// Line charts and the renderers built on them: the line series (a polyline
// through its points, smoothed or not, with markers), the line plot, and the
// area series and plot (a closed outline over the series below).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "sheet/chart/draw/ChartPlot.h"
#include "sheet/chart/model/xlsChartSeries.h"

class ChartLineSeries : public ChartSeriesRenderer {
 public:
  ChartLineSeries(ChartAxesPlot* plot, int32_t index) : ChartSeriesRenderer(plot, index) {}
  int16_t getChartType() const override { return 1; }
  void layout(ChartGraphics* g) override;
  void draw(ChartGraphics* g) override;

  // One drawn point: the plotted point index and its marker box (its
  // centre is the point's position; an empty box for marker type 0).
  struct Entry {
    int32_t point = 0;
    xlsRect box;
    int32_t cx() const { return box.x + box.width / 2; }
    int32_t cy() const { return box.y + box.height / 2; }
  };
  int32_t getEntryCount() const { return static_cast<int32_t>(entries_.size()); }
  const Entry& entryAt(int32_t i) const { return entries_[static_cast<size_t>(i)]; }
  // The series' selection handles: one at every marker box, the last
  // point's first.
  void selectionHandles(std::vector<xlsRect>* out) const;

  // The marker a point is drawn with: its own, or for an automatic one the
  // series' automatic shape (by series index), size and colours.
  void markerFor(int32_t point, xlsChartMarker* out) const;
  // The same for any series of a chart (point -1: the series' own marker,
  // as its legend key shows it).
  static void seriesMarker(const xlsChartDrawable* chart, const xlsChartSeries* series,
                           int32_t point, xlsChartMarker* out);
  // The automatic marker shape of a series index: diamond, square,
  // triangle, x, star, circle, plus, dot, dash, then again.
  static int16_t autoMarkerType(int32_t seriesIndex);
  // The automatic marker size in twips of a chart style number.
  static int32_t autoMarkerSize(int32_t styleNumber);
  // The marker box of a point at (x, y): side s made odd (even for circles
  // and diamonds), flat for dots and dashes, empty for type 0.
  static xlsRect markerBox(int32_t type, int32_t sidePixels, int32_t x, int32_t y);

 protected:
  void placeMarker(const ChartGraphics* g, int32_t point, int32_t x, int32_t y);
  // The data labels of the placed points, around their markers.
  void placeMarkerLabels(ChartGraphics* g);
  // Straight segments between neighbouring points (a missing point leaves a
  // gap unless blanks are spanned), or the smoothed curve.
  void drawLines(ChartGraphics* g, bool smooth);
  void drawMarkers(ChartGraphics* g);
  // Whether the value of a point lies below the value scale's minimum (for
  // a logarithmic scale also a value not above 0).
  bool belowScale(int32_t point) const;
  std::vector<Entry> entries_;
};

class ChartAreaSeries : public ChartSeriesRenderer {
 public:
  ChartAreaSeries(ChartAxesPlot* plot, int32_t index) : ChartSeriesRenderer(plot, index) {}
  int16_t getChartType() const override { return 2; }
  bool isVisible() const override;
  void layout(ChartGraphics* g) override;
  void draw(ChartGraphics* g) override;
  // Points 0..n-1 the upper edge, n..2n-1 the lower edge backwards.
  const std::vector<KrPoint>& outline() const { return outline_; }
  // The outline cut where the values change sign: one polygon per run of
  // points of one sign, closed along the lower edge (a run below zero the
  // other way round); none when no value is below zero.
  void splitAtSignChanges(std::vector<std::vector<KrPoint>>* parts) const;

 protected:
  std::vector<KrPoint> outline_;
  // The point index of each upper-edge entry.
  std::vector<int32_t> outlinePoints_;
};

// Step-area series (chart type 3): the area outline turned into steps, each
// category level from its tick to the next.
class ChartStepAreaSeries : public ChartAreaSeries {
 public:
  using ChartAreaSeries::ChartAreaSeries;
  int16_t getChartType() const override { return 3; }
  void layout(ChartGraphics* g) override;
};

class ChartAreaPlot : public ChartAxesPlot {
 public:
  using ChartAxesPlot::ChartAxesPlot;
  int16_t getChartType() const override { return 2; }
  // 3-D areas from the back to the front.
  void draw(ChartGraphics* g) override;

 protected:
  std::unique_ptr<ChartSeriesRenderer> createSeriesRenderer(xlsChartSeries* series, int32_t index) override;
};

class ChartStepAreaPlot : public ChartAxesPlot {
 public:
  using ChartAxesPlot::ChartAxesPlot;
  int16_t getChartType() const override { return 3; }

 protected:
  std::unique_ptr<ChartSeriesRenderer> createSeriesRenderer(xlsChartSeries* series, int32_t index) override;
};

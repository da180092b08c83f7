// Pie charts: the pie plot (lays out and draws its first series), the pie
// series (slice angles from the first-slice angle, explosion and the fit of
// exploded slices into the plot, back-to-front drawing order), pie of pie
// and bar of pie, and the doughnut plot and its rings.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "sheet/chart/draw/ChartDataLabel.h"
#include "sheet/chart/draw/ChartPlot.h"

// One slice: the point it shows, the box of its ellipse (moved by its
// explosion), the box before the explosion, and its angles in degrees
// counter-clockwise from the right; a slice runs clockwise from start to
// end, and a whole pie has start = end + 360.
struct PieSlice {
  int32_t pointIndex = 0;
  int32_t box[4] = {0, 0, 0, 0};      // left, top, right, bottom
  int32_t baseBox[4] = {0, 0, 0, 0};
  double startAngle = 0, endAngle = 0;
  bool inSecondPlot = false;  // of-pie charts: drawn in the second pie or bar
};

class ChartPiePlot;

class ChartPieSeries : public ChartSeriesRenderer {
 public:
  ChartPieSeries(ChartPiePlot* plot, int32_t index);
  int16_t getChartType() const override { return 6; }
  bool isVisible() const override;
  void bind(xlsChartSeries* series) override;
  void layout(ChartGraphics* g) override;
  void draw(ChartGraphics* g) override;

  const std::vector<PieSlice>& slices() const { return slices_; }
  double total() const { return total_; }
  // The outline of the slice of a point (30 points): the centre, then the
  // arc from the start to the end angle; empty when the point has no slice.
  virtual void outlineAt(int32_t point, std::vector<KrPoint>* out) const;
  // The handles of the selected series: one on each slice's outline, from
  // the last slice to the first (at the outline's middle point).
  virtual void selectionHandles(std::vector<xlsRect>* out) const;
  // The start angle of the first slice for a first-slice angle (degrees
  // clockwise from the top): 90 - f brought into range.
  static double firstStartAngle(int32_t firstSliceAngle);
  // An angle brought into (0, 360] by one turn.
  static double normalise(double a);
  // The clockwise span of a slice from its start to its end angle.
  static double sweepOf(const PieSlice& s);
  // The explosion of a point in per cent of the radius; the format allows
  // 0..400, anything else is brought into that range.
  static int32_t explosionOf(const xlsChartSeries* s, int32_t point);
  // The two connector lines of an of-pie chart (points 0-1 and 2-3).
  const KrPoint* connectors() const { return connectors_; }
  // The data labels of the slices: placed by their placement code around
  // their slices (best fit inside when they fit, else outside), then moved
  // apart where neighbours overlap; leader lines to moved labels.
  virtual void layoutLabels(ChartGraphics* g);
  // The leader lines of the labels (zero-length ones are not drawn).
  void drawLeaderLines(ChartGraphics* g);
  // The label of an of-pie chart's aggregate slice ("Other", the second
  // plot's sum and share), null when the series shows no labels.
  ChartDataLabelDrawable* otherLabel() const { return other_.get(); }
  // The text of that label for the items of the series' label.
  std::string otherText(double sum, int32_t percent) const;
  // The middle angle of a slice in whole degrees (0..359) and its quadrant
  // (1 upper right, 2 upper left, 3 lower left, 4 lower right).
  static int32_t middleAngle(const PieSlice& s);
  static int32_t quadrantOf(int32_t angle);

 protected:
  // Plain pies: angles, explosion and the fit into the plot rectangle.
  void computeSlices(const xlsRect& plotRect);
  void computeOfPie(const xlsRect& plotRect, bool bar);
  void drawSlice(ChartGraphics* g, const PieSlice& s, bool stroke);
  // The label drawable of a slice (the aggregate slice's own), or null.
  ChartDataLabelDrawable* labelOfSlice(const PieSlice& s) const;
  std::unique_ptr<ChartDataLabelDrawable> other_;
  // Best-fit labels placed outside that overlap their neighbours move
  // apart; outside-end labels nested in the next one move right.
  void resolveLabelOverlaps(bool outsideEnd);
  // The label margin taken off the radius for outside labels (0 when the
  // plot area is placed by the file or the labels sit inside).
  int32_t labelMargin(int32_t radius) const;
  // The visible outer walls of a 3-D pie, between its top and bottom faces.
  void drawWalls(ChartGraphics* g);
  // The plotted points in entry order (those with a value).
  std::vector<int32_t> points_;
  std::vector<PieSlice> slices_;
  ChartPiePlot* piePlot_;  // borrowed: the owner
  double total_ = 0;
  KrPoint connectors_[4];
};

class ChartPiePlot : public ChartPlotBase {
 public:
  using ChartPlotBase::ChartPlotBase;
  int16_t getChartType() const override { return 6; }
  void layout(ChartGraphics* g, const xlsRect& box, bool inner) override;
  void draw(ChartGraphics* g) override;
  // The largest total of |values| among the series.
  double maxTotal() const { return maxTotal_; }
  // The square the pie is laid out in (the plot rectangle made square).
  const xlsRect& pieRect() const { return pieRect_; }

 protected:
  std::unique_ptr<ChartSeriesRenderer> createSeriesRenderer(xlsChartSeries* series, int32_t index) override;
  // The pie of a combination chart is made, rebuilt and placed by it.
  friend class ChartComboPlot;
  double maxTotal_ = 0;
  xlsRect pieRect_;
};

class ChartDoughnutPlot;

class ChartDoughnutSeries : public ChartPieSeries {
 public:
  ChartDoughnutSeries(ChartDoughnutPlot* plot, int32_t index);
  int16_t getChartType() const override { return 7; }
  void layout(ChartGraphics* g) override;
  void draw(ChartGraphics* g) override;
  // Labels in the middle of the ring's band.
  void layoutLabels(ChartGraphics* g) override;
  // Rescales this ring to the extent shared by all rings.
  void fitRing(const int32_t extent[4]);
  // The outline of a ring segment (30 points): the outer arc from the
  // start to the end angle, then the inner arc back.
  void outlineAt(int32_t point, std::vector<KrPoint>* out) const override;
  // A ring's handles sit a quarter of the way along each outline.
  void selectionHandles(std::vector<xlsRect>* out) const override;
  const int32_t* extent() const { return extent_; }
  int32_t ringWidth() const { return ringWidth_; }

 private:
  ChartDoughnutPlot* doughnut_;  // borrowed
  int32_t ringWidth_ = 0;
  int32_t extent_[4] = {0, 0, 0, 0};
};

class ChartDoughnutPlot : public ChartPiePlot {
 public:
  using ChartPiePlot::ChartPiePlot;
  int16_t getChartType() const override { return 7; }
  void layout(ChartGraphics* g, const xlsRect& box, bool inner) override;
  void draw(ChartGraphics* g) override;
  // Whether the rings have room and something to show: the plot wider and
  // taller than twice the chart's margins, and a positive total.
  bool canDraw() const;

 protected:
  std::unique_ptr<ChartSeriesRenderer> createSeriesRenderer(xlsChartSeries* series, int32_t index) override;
};

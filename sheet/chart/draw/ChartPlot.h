// Plots of a chart: the plot base that keeps one renderer per series, the
// plot with axes (one plot area per axis group, each with its category and
// value axis objects, walls and gridlines), the column and bar plot and the
// other plots of the factory, and the series renderers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/chart/draw/Chart3DBox.h"
#include "sheet/chart/draw/ChartDataLabel.h"
#include "sheet/chart/draw/ChartDataTable.h"
#include "sheet/chart/draw/ChartDrawable.h"
#include "sheet/chart/draw/ChartTitle.h"

class ChartGraphics;
class xlsChart;
class xlsChartDrawable;
class xlsChartModel;
class xlsChartSeries;
class xlsChartValueScale;
class ChartAxesPlot;
class ChartDataLabelDrawable;
class ChartDataLabelList;

// One series drawn: its point rectangles. The base draws nothing; each chart
// type's renderer derives from it.
class ChartSeriesRenderer : public ChartSelectable {
 public:
  ChartSeriesRenderer(ChartAxesPlot* plot, int32_t index) : plot_(plot), index_(index) {}
  ~ChartSeriesRenderer() override = default;
  int32_t getKind() const override { return kChartKindSeries; }
  virtual int16_t getChartType() const { return -1; }
  virtual void bind(xlsChartSeries* series) { series_ = series; }
  virtual bool isVisible() const;
  virtual void layout(ChartGraphics* g) {}
  virtual void draw(ChartGraphics* g) {}
  xlsChartSeries* series() const { return series_; }
  int32_t index() const { return index_; }
  // One entry per point, each with the point's data label when it shows
  // one; renderers place the labels in their layout.
  void bindEntries(xlsChartDrawable* chart);
  ChartPointEntry* getEntry(int32_t i) const;
  int32_t getEntryCount() const { return static_cast<int32_t>(entries_.size()); }
  // The points in binding order: where empty cells are skipped (gaps or
  // spans) the points with all their values, one after the other; where
  // they count as zero, every point.
  std::vector<int32_t> boundPoints() const;
  // The data labels the entries show: their number, and their drawables
  // in entry order.
  int32_t countDataLabels() const;
  void collectDataLabels(std::vector<ChartDataLabelDrawable*>* out) const;
  void drawLabels(ChartGraphics* g);
  // Places the label of point `point` (when it shows one) around (x, y),
  // `radius` pixels off it.
  void placeEntryLabel(ChartGraphics* g, int32_t point, int32_t x, int32_t y, int32_t radius);
  // Centres the label of point `point` (when it shows one) on (x, y).
  void placeEntryLabelCentred(ChartGraphics* g, int32_t point, int32_t x, int32_t y);
  // The base and top of each point (stacks resolved by the plot).
  std::vector<double> base, top;
  std::vector<uint8_t> present;

 protected:
  ChartAxesPlot* plot_;             // borrowed: the owner
  xlsChartSeries* series_ = nullptr;  // borrowed
  int32_t index_;
  std::vector<std::unique_ptr<ChartPointEntry>> entries_;
};

class ChartBarSeries : public ChartSeriesRenderer {
 public:
  ChartBarSeries(ChartAxesPlot* plot, int32_t index) : ChartSeriesRenderer(plot, index) {}
  int16_t getChartType() const override { return 0; }
  void layout(ChartGraphics* g) override;
  void draw(ChartGraphics* g) override;
  // Rectangle i; an empty one out of range.
  const xlsRect& getBarRect(int32_t i) const;
  int32_t getBarCount() const { return static_cast<int32_t>(rects_.size()); }
  // Bar series before this one in the cluster, and in the whole cluster.
  int32_t countBarSeriesBefore() const;
  int32_t countBarSeriesInCluster() const;
  // In a projected 3-D box: the series' row along the depth (centre and
  // half depth), and point k's column drawn as a solid in it.
  void depthRow(double* z, double* halfDepth) const;
  void drawColumn3D(ChartGraphics* g, const Chart3DBox& box, int32_t k) const;
  // Where point k's stack begins and ends on the plane, and whether its
  // solid is the first or the last of it; false when the series stacks not.
  bool stackSpan(int32_t k, Chart3DBox::StackSpan* span) const;

 private:
  // The series lines of a stacked 2-D chart: from each bar's value end to
  // the same end of the series' bar of the next category.
  void drawSeriesLines(ChartGraphics* g) const;

  std::vector<xlsRect> rects_;
  std::vector<int32_t> ends_;  // the value end of each bar, along the value axis
};

// The plot area of one axis group: its axis objects and the inner plot box.
class ChartPlotArea : public ChartDrawable {
 public:
  ChartPlotArea(ChartAxesPlot* plot, int32_t group) : plot_(plot), group_(group) {}
  int32_t getKind() const override { return kChartKindPlot; }
  void bind(xlsChart* container);
  int32_t group() const { return group_; }
  ChartAxesPlot* plot() const { return plot_; }
  // Walls and gridlines behind the series; axes, ticks and labels in front.
  void drawBack(ChartGraphics* g);
  void drawGridlines(ChartGraphics* g);
  void drawFront(ChartGraphics* g);
  // The walls and floor of a 3-D chart, where the file formats them.
  void drawWalls(ChartGraphics* g);
  ChartAxisObj categoryAxis;
  ChartAxisObj valueAxis;
  // The axis titles and the value axis' units label as drawn (null while
  // the axis has none); their boxes are those of the last paint.
  ChartAxisTitleDrawable* axisTitle(bool value) const { return titles_[value ? 1 : 0].get(); }
  ChartUnitsLabelDrawable* unitsLabel() const { return units_.get(); }
  // The title or units label under (x, y), or null.
  const ChartAxisTitleDrawable* titleAt(int32_t x, int32_t y) const;

 private:
  // The parts of an axis drawAxis draws: its line with its tick marks, its
  // labels with its titles.
  enum AxisParts { kAxisLine = 1, kAxisLabels = 2, kWholeAxis = 3 };
  void drawAxis(ChartGraphics* g, ChartAxisObj& axis, int32_t parts = kWholeAxis);
  // 2-D charts other than area charts draw their axis lines behind the
  // series.
  bool axisLinesBehind() const;
  std::unique_ptr<ChartAxisTitleDrawable> titles_[2];
  std::unique_ptr<ChartUnitsLabelDrawable> units_;
  ChartAxesPlot* plot_;  // borrowed
  int32_t group_;
};

class ChartPlotBase : public ChartDrawable {
 public:
  explicit ChartPlotBase(xlsChartDrawable* chart) : chart_(chart) {}
  ~ChartPlotBase() override;
  int32_t getKind() const override { return kChartKindPlot; }
  virtual int16_t getChartType() const { return -1; }
  // Lays out the plot in `box` (the plot area's outer box).
  virtual void layout(ChartGraphics* g, const xlsRect& box, bool inner);
  virtual void draw(ChartGraphics* g) {}
  // The data labels of every series, drawn over the whole plot.
  void drawDataLabels(ChartGraphics* g);
  // The box the data is drawn in.
  virtual const xlsRect& dataBox() const { return *this; }
  xlsChartDrawable* chart() const { return chart_; }
  xlsChartModel* model() const;
  int32_t getRendererCount() const { return static_cast<int32_t>(renderers_.size()); }
  ChartSeriesRenderer* getRendererAt(int32_t i) const { return renderers_[static_cast<size_t>(i)].get(); }
  // The data-label drawables of every renderer, the last renderer's first;
  // as a rectangle: the union with each label's box.
  void collectHitTargets(std::vector<ChartDataLabelDrawable*>* out) const;
  void collectHitTargets(xlsRect* extent) const;
  // The plot rectangle grown to cover every laid-out data label.
  xlsRect getExtent() const;
  // The list of one renderer's data labels (made once, refilled for
  // `renderer`), and its release once the selection is another kind.
  ChartDataLabelList* getDataLabelList(const ChartSeriesRenderer* renderer);
  void dropStaleLabelList(int32_t selectedKind);
  const ChartDataLabelList* labelList() const { return labelList_.get(); }
  // Whether that extent meets `clip`.
  bool intersectsClip(const xlsRect& clip) const { return getExtent().intersects(clip); }

 protected:
  // One renderer per series in plot order.
  void rebuild();
  virtual std::unique_ptr<ChartSeriesRenderer> createSeriesRenderer(xlsChartSeries* series, int32_t index);
  xlsChartDrawable* chart_;  // borrowed: the owner
  std::vector<std::unique_ptr<ChartSeriesRenderer>> renderers_;
  std::unique_ptr<ChartDataLabelList> labelList_;
};

class ChartAxesPlot : public ChartPlotBase {
 public:
  explicit ChartAxesPlot(xlsChartDrawable* chart);
  ~ChartAxesPlot() override;
  void layout(ChartGraphics* g, const xlsRect& box, bool inner) override;
  void draw(ChartGraphics* g) override;
  // The renderers in the order their series are drawn.
  virtual std::vector<ChartSeriesRenderer*> drawingOrder() const;
  ChartAxisObj* getCategoryAxisFor(const xlsChartSeries* series);
  ChartAxisObj* getValueAxisFor(const xlsChartSeries* series);
  bool isCategoryAxisHorizontal() const;
  ChartPlotArea* getPlotArea(int32_t group) const;
  int32_t getPlotAreaCount() const { return static_cast<int32_t>(areas_.size()); }
  // The inner plot rectangle (inside the axes).
  const xlsRect& innerRect() const { return inner_; }
  const xlsRect& dataBox() const override { return inner_; }
  // The projected box of a 3-D chart seen in perspective, or null while
  // the plot is drawn on its plane.
  const Chart3DBox* box3D() const { return box3D_.active() ? &box3D_ : nullptr; }
  // A 3-D chart's background behind its walls: the plot rectangle in the
  // plot area's format, kept a pixel inside the chart's top-left corner
  // and off its right and bottom edges.
  void drawBackground3D(ChartGraphics* g) const;
  // The data table's item: its bounds are the table's area after a layout
  // that placed one.
  const xlsChartTableItem& tableItem() const { return *tableItem_; }
  const ChartDataTablePart& tablePart() const { return *tablePart_; }

  // Fits the automatic value scale to the axis length (label spacing).
  static void fitToAxis(ChartGraphics* g, ChartAxisObj& axis, int32_t labelHeight);
  // The first guess of the automatic value divisions, whose labels the
  // margins make room for: for a plot `plotExtent` pixels along the value
  // axis whose category labels are `categoryLine` pixels high, as many as
  // labels 1.1 of their height apart hold up a vertical axis (at most 10),
  // one per 4.7 label lines across a horizontal one (2 to 10).
  static void chooseValueDivisions(ChartGraphics* g, ChartAxisObj& axis, int32_t plotExtent, int32_t categoryLine);
  // The label text of a value of a value axis.
  static std::string formatValue(const xlsChartValueScale& scale, const std::string& code, bool percent, double v);
  // The colour of a value label: red (the palette's match) for a value
  // below 0 when its format code asks for red, else `normal`.
  static int32_t labelColour(xlsChartModel* chart, const std::string& code, double v, int32_t normal);
  // The number format a value axis' labels are written in.
  static std::string labelCode(const xlsChartAxis* axis, const xlsChart* container);

 protected:
  void resolveStacks();
  std::vector<std::unique_ptr<ChartPlotArea>> areas_;
  xlsRect inner_;
  Chart3DBox box3D_;
  bool relayout_ = false;  // the second layout of a widened plot runs
  // The data table under the plot, laid out and drawn as an item.
  std::unique_ptr<ChartDataTablePart> tablePart_;
  std::unique_ptr<xlsChartTableItem> tableItem_;
};

// Column and bar charts (chart types 0 and 4).
class ChartColumnPlot : public ChartAxesPlot {
 public:
  using ChartAxesPlot::ChartAxesPlot;
  int16_t getChartType() const override { return 0; }
  // Series in rows along the depth from the back to the front.
  void draw(ChartGraphics* g) override;

 protected:
  std::unique_ptr<ChartSeriesRenderer> createSeriesRenderer(xlsChartSeries* series, int32_t index) override;
};

// Bar charts: the column plot laid on its side, answering its own type.
class ChartBarPlot : public ChartColumnPlot {
 public:
  using ChartColumnPlot::ChartColumnPlot;
  int16_t getChartType() const override { return 4; }
};

// Line and stock charts (their renderers in ChartLineSeries).
class ChartLinePlot : public ChartAxesPlot {
 public:
  using ChartAxesPlot::ChartAxesPlot;
  int16_t getChartType() const override { return 1; }
  // 3-D lines from the back to the front.
  void draw(ChartGraphics* g) override;

 protected:
  std::unique_ptr<ChartSeriesRenderer> createSeriesRenderer(xlsChartSeries* series, int32_t index) override;
};

class ChartPiePlot;

// Combination charts: each series drawn by the renderer of its own type.
class ChartComboPlot : public ChartAxesPlot {
 public:
  explicit ChartComboPlot(xlsChartDrawable* chart);
  ~ChartComboPlot() override;
  int16_t getChartType() const override { return 5; }
  // A pie series is laid out in the first plot area by a pie plot of its
  // own before the series are drawn.
  void draw(ChartGraphics* g) override;
  // The pie plot of the chart's pie series; null without one.
  const ChartPiePlot* nestedPie() const { return pie_.get(); }
  // The renderers in drawing order: when a line series comes before a
  // series of another type, the series of other types first, then the line
  // series, each in their order (lines stand over columns and areas).
  std::vector<ChartSeriesRenderer*> drawingOrder() const override;

 protected:
  std::unique_ptr<ChartSeriesRenderer> createSeriesRenderer(xlsChartSeries* series, int32_t index) override;

 private:
  std::unique_ptr<ChartPiePlot> pie_;
};


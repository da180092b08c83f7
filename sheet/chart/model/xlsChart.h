// The plot container of a chart: its series, axes and chart-group settings
// (gap width, overlap, stacking), the plot-area formats and layout, and the
// value ranges the axes are scaled to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/chart/model/xlsChartArea.h"
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/chart/model/xlsChartTypeOptions.h"

class xlsChart;
class xlsChartModel;
class xlsChartFormatRecord;

// The format of the up bars or of the down bars of a line or stock chart:
// an area format that knows its plot container, so that the format dialog
// can reach and refresh it.
class OpenCloseBar : public xlsChartArea {
 public:
  explicit OpenCloseBar(xlsChart* container) : container_(container) {}
  const char* getClassName() const override { return "OpenCloseBar"; }
  static bool isClassName(const char* name);
  xlsChart* getContainer() const { return container_; }
  // A record of this bar's fill and line for the format dialog, colours
  // resolved (the caller owns it).
  std::unique_ptr<xlsChartFormatRecord> createFormat() const;
  // The dialog's fill and line back into this bar; the chart redraws.
  void applyFormat(xlsChartFormatRecord* format);

 private:
  xlsChart* container_;
};

// The chart frame's list of the source ranges its series come from, as the
// plot keeps its series in step with it (source k is series k's range).
class xlsChartSourceList {
 public:
  virtual ~xlsChartSourceList() = default;
  virtual int32_t sourceCount() const = 0;
  virtual bool hasSource(int32_t k) const = 0;
  // The range lies wholly in hidden rows or wholly in hidden columns.
  virtual bool sourceHidden(int32_t k) const = 0;
  // The values of source k.
  virtual int32_t valueCount(int32_t k) const = 0;
  // The range of source `from` answers for series `to` now.
  virtual void moveSource(int32_t from, int32_t to) = 0;
  virtual void setSeriesCount(int32_t n) = 0;
};

class xlsChart : public xlsObj {
 public:
  // Series a chart part may hold; later ones are read past. A drawable chart
  // has at most 255.
  static constexpr int32_t kMaxSeries = 4096;
  // Series numbers from a file at or above this are placed by appending.
  static constexpr int32_t kMaxSeriesNumber = 1024;

  explicit xlsChart(xlsChartModel* model);
  ~xlsChart() override;

  xlsChartModel* model() const { return model_; }
  // A deep copy of another plot: its series (points, formats, labels), its
  // axes with their scales and titles, the group settings and formats;
  // what this plot held goes.
  void copyPlot(const xlsChart& source);
  // Series in data order.
  int32_t getSeriesCount() const { return static_cast<int32_t>(series_.size()); }
  xlsChartSeries* getSeries(int32_t i) const;
  // A new series for the file's series number `number` (its data index when
  // below kMaxSeriesNumber and free, else the next free one); null past
  // kMaxSeries.
  xlsChartSeries* addSeries(int32_t number);
  // Takes a series out of the plot and deletes it; false when it is not one
  // of this plot's.
  bool removeSeries(const xlsChartSeries* series);
  // Series in plot order (by their order word, then data order).
  std::vector<xlsChartSeries*> plotOrder() const;

  xlsChartAxis* getCategoryAxis() const { return categoryAxis_.get(); }
  xlsChartAxis* getValueAxis(int32_t group) const;
  xlsChartAxis* getSeriesAxis() const { return seriesAxis_.get(); }
  xlsChartAxis* createSeriesAxis();
  void releaseSeriesAxis() { seriesAxis_.reset(); }
  // 1 or 2 value axes (a second one for series of axis group 1).
  void setValueAxisCount(int32_t n);
  int32_t getValueAxisCount() const { return valueAxes_[1] ? 2 : 1; }
  xlsChartAxis* getSecondaryCategoryAxis() const { return categoryAxis2_.get(); }

  // Stacked (to 100 %): a combination chart as soon as one of its series
  // is, any other chart by its grouping.
  bool isStacked() const;
  bool isPercentStacked() const;
  // Whether a series stacks onto the others of its axis group: by its own
  // flags in a combination chart (and only series of the stacking types),
  // by the chart's grouping otherwise.
  bool stacks(const xlsChartSeries* series) const;
  // Whether the value axes span stacked sums: in a combination chart as
  // soon as one series stacks, otherwise when the chart stacks and is a
  // column, line, area, bar or horizontal-bar chart.
  bool usesStacking() const;
  bool isStackedLayout() const;
  // The series takes the grouping's stacking flags (its chart group's, at
  // the end of the group).
  void copyStackingTo(xlsChartSeries* series) const;
  // From the last series to the first: the series of chart type `type`
  // take the stacking flags, until one of another type follows a match.
  void applyStackingToType(int16_t type);
  // The source ranges the series follow (borrowed; null: none).
  void setSourceList(xlsChartSourceList* list) { sources_ = list; }
  xlsChartSourceList* sourceList() const { return sources_; }
  // The series of source range k (null when none), and its setting.
  xlsChartSeries* getSourceSeries(int32_t k) const;
  void setSourceSeries(xlsChartSeries* series, int32_t k);
  // Brings the series in step with the source ranges for `n` series: when
  // n series are shown and every present range (hidden ones aside while
  // only visible cells are plotted) has its shown series, nothing changes;
  // otherwise the ranges' series are numbered again in range order, those
  // of hidden ranges left out, and ranges without a series get a new one.
  // The number of series shown.
  int32_t syncWithSource(int32_t n);
  // The data indices a chart part's series gave, in reading order.
  std::vector<int32_t> sourceIndices;
  // A chart part whose series indices start above 0: they, the series and
  // the frame's ranges are lowered to start at 0 (nothing without ranges).
  void rebaseSourceIndices();
  // The series numbered again by their order of data index, from 0.
  void compactSeries();
  // A pie of pie split by position that the file leaves open: the points
  // before this index of `n` stay in the first pie, the last third
  // (rounded up) goes to the second plot.
  static int32_t defaultSplitPosition(int32_t n) { return n - (n + 2) / 3; }
  // The grouping of the chart-type element: clustered, stacked, percent.
  void setGrouping(bool isStacked, bool isPercent);
  bool hasUpDownBars() const { return upDownBars != 0; }

  // The number of categories: the longest series' point count.
  int32_t getCategoryCount() const;
  // The categories shown: the longest series' count of points not hidden.
  int32_t getVisibleCategoryCount() const;
  // The base and top of point `index` of a series: its value from 0, or for
  // stacked charts from the sum of the series before it on the same side of
  // zero (percent: as a share of the category's total). False when the point
  // has no value.
  bool stackedPair(const xlsChartSeries* series, int32_t index, double* base, double* top) const;
  // The extremes the value axis of `group` must cover (stacked sums
  // included). Non-finite values never enter. False without values.
  bool valueRange(int32_t group, double* lo, double* hi) const;
  // Sets the data range of each value axis and the category counts from the
  // series, as drawing needs them.
  void updateRanges();

  // The smallest (wantMin) or largest value plotted on axis group `group`;
  // 0 without values.
  double valueExtreme(int32_t group, bool wantMin) const;
  // The smallest or largest X value of a scatter or bubble chart (numeric
  // categories); a scatter minimum below five sixths of the maximum is 0.
  double xExtreme(bool wantMin) const;
  // The stacked sum of one category on one side of zero.
  double stackedSum(int32_t group, int32_t category, bool negative) const;
  // The extreme of the stacked sums (percent-stacked: shares of 100).
  double stackedExtreme(int32_t group, bool wantMin) const;
  // The largest series total (sum of absolute values).
  double maxSeriesTotal() const;
  int32_t maxPointCount() const;
  // One plotted series whose points carry formats of their own that differ.
  bool hasPointFormatVariation() const;
  // After a data or visibility change: the series brought in step with the
  // shown source ranges, the hidden series counted, and the extremes handed
  // to the scales (the category counts, the X scale of scatter charts and,
  // for charts with axes, every value axis).
  void recalculate();
  // The series hidden as a whole, as the last recalculation counted them.
  int32_t hiddenSeriesCount = 0;
  // Font and colour indexes of the axes and of every data label back to
  // automatic.
  void resetTextIndices();
  // A format record of the plot area for the format dialog (the caller
  // owns it).
  std::unique_ptr<xlsChartFormatRecord> createFormatRecord() const;

  int32_t gapWidth = 100;
  int32_t overlap = 0;  // bar spacing in per cent of a bar (-100 for stacks)
  uint8_t stacked = 0;
  uint8_t percent = 0;
  uint8_t clustered = 1;
  uint8_t varyColors = 0;
  uint8_t is3D = 0;
  int16_t elevation = 15;
  int16_t perspective = 0;
  // 3-D scaling: a box at its height's own 100 % takes the plot's height.
  uint8_t scaled3D = 1;
  int16_t barShape = 0;
  int16_t gapDepth = 150;
  uint8_t upDownBars = 0;
  // The up and down bars' formats (automatic: white and black bars framed
  // in black) and their gap in per cent of their width (0..500).
  OpenCloseBar upBars{this}, downBars{this};
  int16_t upDownGap = 150;
  // The series lines of stacked bar charts, which join each bar to its
  // series' bar of the next category (style 255 until a file shows them).
  xlsLineFormat seriesLines;
  // The drop lines and high-low lines of line and area charts (style 255
  // until a file shows them).
  xlsLineFormat dropLines, highLowLines;
  // The leader lines of data labels (a thin black line until a file gives
  // them a format).
  xlsLineFormat leaderLines;
  uint8_t plotAreaPresent = 0;
  // The file gave the plot area a format of its own (a chart part's shape
  // properties, a binary chart's plot-area frame).
  uint8_t plotAreaFormatted = 0;
  uint8_t plotVisibleOnly = 1;
  // What the binary records say and nothing draws yet: the plot area kept
  // automatic, a radar's axis labels and shadow, a surface's shading, the
  // 3-D view's flags (4, +1 turned, +2 raised) and top view, and the
  // bubbles' flag of a scatter group.
  uint8_t autoPlotArea = 0;
  uint8_t radarAxisLabels = 0, radarShadow = 0;
  uint8_t phongShade = 0;
  uint8_t viewFlags = 0, topView = 0;
  uint8_t bubbleFlag = 0;
  int16_t dispBlanksAs = 0;  // 0 gap, 1 zero, 2 span
  xlsChartArea plotArea;
  // The walls (back and side) and the floor of 3-D charts; a side wall of
  // its own where the file formats the two walls apart.
  xlsChartArea walls;
  xlsChartArea floor;
  xlsChartArea sideWall;
  uint8_t hasSideWall = 0;
  const xlsChartArea& sideWallArea() const { return hasSideWall ? sideWall : walls; }
  // The data table's grid line (shown in the automatic colour until a file
  // formats it) and its texts: a height of 0 and a colour of -1 leave them
  // to the category axis's font and colour.
  xlsChartArea dataTableArea;
  int32_t dataTableTextTwips = 0;
  uint8_t dataTableBold = 0;
  int32_t dataTableTextColor = -1;
  std::string dataTableFace;
  xlsChartLayoutRect layout;
  xlsChartGroupOptions types;  // pie, radar, scatter and bubble settings

 private:
  bool sumBefore(const xlsChartSeries* series, int32_t index, double value, double* base) const;
  // stackedSum with the series' error-bar statistics computed once
  // (null: computed here).
  double stackedSumWith(int32_t group, int32_t category, bool negative,
                        const std::vector<struct xlsErrorBarStatistics>* stats) const;
  bool categoryTotal(const xlsChartSeries* series, int32_t index, double* total) const;

  xlsChartModel* model_;  // borrowed: the owner
  std::vector<std::unique_ptr<xlsChartSeries>> series_;
  std::unique_ptr<xlsChartAxis> categoryAxis_;
  std::unique_ptr<xlsChartAxis> categoryAxis2_;
  std::unique_ptr<xlsChartAxis> valueAxes_[2];
  std::unique_ptr<xlsChartAxis> seriesAxis_;
  xlsChartSourceList* sources_ = nullptr;        // borrowed
  std::vector<xlsChartSeries*> sourceSeries_;    // borrowed, by source index
};

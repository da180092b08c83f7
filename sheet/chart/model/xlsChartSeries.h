// Data series of a chart: the marker record, the data point and the series
// with its points, name, categories, own chart type, axis group and formats.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/chart/model/xlsChartArea.h"
#include "sheet/chart/model/xlsChartTypeOptions.h"
#include "sheet/chart/model/xlsChartDataLabel.h"

class xlsChart;
class xlsChartModel;

// A marker: its shape, size (twips), fill and outline colours and whether it
// follows the automatic marker of its series.
class xlsChartMarker : public xlsObj {
 public:
  // Shapes: 0 none, 1 square, 2 diamond, 3 triangle, 4 x, 5 star, 6 dot,
  // 7 dash, 8 circle, 9 plus, 10 triangle pointing down; others square.
  enum Shape : int16_t { kNone = 0, kSquare, kDiamond, kTriangle, kX, kStar, kDot, kDash, kCircle, kPlus, kDownTriangle };
  // The automatic marker of series `index` (by index modulo 9): diamond,
  // square, triangle, x, star, circle, plus, dot, dash.
  static int16_t autoMarkerType(int32_t index);
  // The automatic size in twips by the chart style's row: 140 for row 1
  // (and without a chart), 260 for row 4, 180 otherwise.
  static int32_t autoMarkerSize(const xlsChartModel* chart);
  // The automatic outline colour of series `index`: the chart style's
  // automatic series colour; the fill the same, or -1 (none) for the line
  // shapes (x, star, plus).
  static int32_t autoLineColor(xlsChartModel* chart, int32_t index);
  static int32_t autoFillColor(xlsChartModel* chart, int32_t index);
  // The palette the colour indexes refer to (null without a chart).
  static xlsPalette* getPalette(xlsChartModel* chart);
  // Every field of another marker.
  void copyMarker(const xlsChartMarker& source);
  // A series' marker as its points show it, for a point's own marker: an
  // automatic one takes the shape and size of series `seriesIndex` and the
  // series' colours (xlsChartDataPoint::kSeriesColour).
  void copyShown(const xlsChartMarker& seriesMarker, int32_t seriesIndex);
  // Stores a whole marker.
  void set(int32_t line, int32_t fill, int32_t twips, int16_t type, bool isAutomatic, bool withoutLine,
           bool withoutFill);
  // The automatic marker of series `index`: its size, shape and colours;
  // spreadsheet documents (binary and OOXML workbooks) start without a
  // shape.
  void reset(xlsChartModel* chart, int32_t index);

  int16_t markerType = kSquare;
  int32_t size = 100;  // twips (5 points)
  int32_t autoSize = 100;  // the size of automatic markers
  int32_t fillColor = 1;
  int32_t lineColor = 8;
  uint8_t automatic = 1;
  uint8_t noLine = 0;
  uint8_t noFill = 0;
  // Whether the outline and the fill are automatic, as the readers give
  // them with the marker (a file's own marker has neither). A marker made
  // automatic later keeps them: where they are clear it draws in the
  // series' second automatic colour.
  uint8_t lineAutomatic = 1, fillAutomatic = 1;
  // The extension token a binary file gave the marker: its tag, the tag of
  // the token it lies in and its value (tokenGiven 0: none).
  uint8_t tokenGiven = 0;
  uint16_t tokenTag = 0, tokenParent = 0, tokenValue = 0;
};

class xlsChartDataPoint : public xlsObj {
 public:
  explicit xlsChartDataPoint(int32_t index) : index_(index) {}
  // The value, category, flags, own format and own label of another point
  // (the label then belongs to `series` and this point); the index stays.
  void copyPoint(const xlsChartDataPoint& source, xlsChartModel* chart, xlsChartSeries* series);
  int32_t getIndex() const { return index_; }
  // A finite value makes the point present; anything else leaves it empty.
  void setValue(double v);
  void clearValue() { hasValue_ = false; }
  bool hasValue() const { return hasValue_; }
  double getValue() const { return value_; }
  // The point's values by number: 0 its Y value, 1 its X value (the
  // category's number), 2 its bubble size (kept by its series). A point
  // holds 3 values in a bubble series, 2 in a scatter series or over a
  // category axis of values, else 1, unless set otherwise (1 to 3).
  int32_t getValueCount(const xlsChartSeries& series) const;
  void setValueCount(int32_t n) { valueCount_ = n < 1 ? 1 : n > 3 ? 3 : n; }
  // Value i as a number, 0 when the point does not hold it.
  double getNumber(int32_t i, const xlsChartSeries& series) const;
  double getY() const { return hasValue_ ? value_ : 0.0; }
  double getAbsY() const { return hasValue_ ? (value_ < 0 ? -value_ : value_) : 0.0; }
  double getX(const xlsChartSeries& series) const { return getNumber(1, series); }
  double getBubbleSize(const xlsChartSeries& series) const { return getNumber(2, series); }
  // Every value the point holds is there (a point without values: true).
  bool hasAllValues(const xlsChartSeries& series) const;
  // The explosion, kept within 0..400 per cent.
  void setExplosion(int32_t percent) {
    explosion = percent < 0 ? 0 : percent > 400 ? 400 : percent;
    ownExplosion = 1;
  }
  // The point's own format, made on demand (null: the series' format).
  xlsChartArea* ownArea() const { return area_.get(); }
  xlsChartArea* createArea(const xlsChartArea& seriesArea);
  void setArea(std::unique_ptr<xlsChartArea> area) { area_ = std::move(area); }
  std::string category;
  // The category's number when its cell or cache holds one (a date's
  // serial on a date axis), whatever the text shows.
  double categoryNumber = 0;
  uint8_t hasCategoryNumber = 0;
  // A pie slice's distance from the centre in per cent of the radius;
  // with ownExplosion clear an explosion of 0 takes the series'.
  int32_t explosion = 0;
  uint8_t ownExplosion = 0;
  uint8_t invertIfNegative = 0;
  uint8_t hidden = 0;
  // The point's own data label (null: the series' label applies).
  std::unique_ptr<xlsChartDataLabel> dataLabel;
  // The point's own marker (null: the series' marker applies); one that is
  // automatic shows the series' marker too. A colour of kSeriesColour is
  // the series' automatic colour (a file that gives the point's marker only
  // its shape, say).
  std::unique_ptr<xlsChartMarker> marker;
  static constexpr int32_t kSeriesColour = -2;
  // The own marker, made on demand from the series' marker: an automatic
  // one as it shows for series `seriesIndex` (its shape and size, the
  // series' colours).
  xlsChartMarker* createMarker(const xlsChartMarker& seriesMarker, int32_t seriesIndex);

 private:
  // Whether value i is there.
  bool holds(int32_t i, const xlsChartSeries& series) const;
  int32_t index_;
  double value_ = 0.0;
  bool hasValue_ = false;
  int32_t valueCount_ = 0;  // 0: by the series' type
  std::unique_ptr<xlsChartArea> area_;
};

// A surface chart's format for one of its value bands, as a chart part
// gives it on the first series: the band's index, a flag word (2 once the
// entry has a format of its own) and that format (its line and fill).
struct xlsChartBandFormat {
  int32_t index = 0;
  uint16_t flags = 0;
  std::unique_ptr<xlsChartDataLabel> format;
};

class xlsChartSeries : public xlsObj {
 public:
  // Point indexes a file may name: the first million (a sheet column).
  static constexpr int32_t kMaxPoints = 1048576;

  xlsChartSeries(xlsChart* owner, int32_t dataIndex);
  ~xlsChartSeries() override;

  xlsChart* owner() const { return owner_; }
  // Everything of another series: data index, points, name, references,
  // formats, options and labels, the copies belonging to this series.
  void copySeries(const xlsChartSeries& source);
  int32_t dataIndex() const { return dataIndex_; }
  void setDataIndex(int32_t i) { dataIndex_ = i; }

  // The declared point count, bounded by kMaxPoints; values and categories
  // at indexes past it are ignored.
  void setPointCount(int32_t n);
  int32_t getPointCount() const { return pointCount_; }
  // The point at `index`, made when missing; null for an index out of range.
  xlsChartDataPoint* pointAt(int32_t index);
  // The point at `index` if it was made.
  const xlsChartDataPoint* findPoint(int32_t index) const;
  xlsChartDataPoint* findPoint(int32_t index);
  // Values and category texts by point index (ignored out of range).
  void setValue(int32_t index, double v);
  void setCategory(int32_t index, const std::string& text);
  // A category text and the number it shows.
  void setCategoryNumber(int32_t index, const std::string& text, double number);
  // The value at `index`, and whether one is there.
  bool valueAt(int32_t index, double* v) const;

  // The name shown: the own name, else (also for "#REF!") the default
  // "series<n>".
  std::string displayName() const;
  void setName(const std::string& utf8) {
    name_ = utf8;
    hasName_ = true;
  }
  bool hasName() const { return hasName_; }
  // Back to no name of its own (the default stands until one is set).
  void clearName() {
    name_.clear();
    hasName_ = false;
  }

  // Only groups 0 and 1 exist; other values are ignored.
  void setAxisGroup(int32_t group);
  int32_t getAxisGroup() const { return axisGroup_; }
  // The series' own chart type in a combination chart (-1: the chart's),
  // as a reader found it.
  void storeChartType(int16_t type) { chartType_ = type; }
  // The editor's change of the series' type: only in a combination chart
  // and only to a column, line, area, bar, scatter or radar type; false
  // (nothing changed) otherwise.
  bool setChartType(int16_t type);
  bool isCombinableType(int16_t type) const;
  // The explosion, kept within 0..400 per cent.
  void setExplosion(int32_t percent) { explosion = percent < 0 ? 0 : percent > 400 ? 400 : percent; }
  // Whether the series is drawn with lines: never in 3-D, always as a line
  // series, as a scatter series when it has a line, as a radar series
  // unless the radar is filled.
  bool drawsLines() const;
  // Empty cells leave gaps or are spanned (not plotted as zero).
  bool skipsEmptyPoints() const;
  // The points that are plotted: those with all their values where empty
  // cells are skipped, else every point.
  int32_t countPointsWithValues() const;
  // Whether two neighbouring points' labels differ in their contents
  // (property 52) or their placement (53).
  bool pointsDiffer(int32_t property) const;
  int16_t getOwnChartType() const { return chartType_; }
  // The type the series draws as: its own, else the chart's.
  int16_t effectiveChartType() const;
  bool isVisible() const { return hidden == 0 && excluded == 0; }

  xlsChartArea area;
  xlsChartMarker marker;
  // The stacking of the series' chart group (a combination chart stacks
  // the series of its stacked groups only).
  uint8_t stacked = 0;
  uint8_t percentStacked = 0;
  int32_t order = 0;
  uint8_t hidden = 0;
  uint8_t excluded = 0;
  uint8_t invertIfNegative = 0;
  // The explosion of every slice without one of its own (per cent).
  int32_t explosion = 0;
  // The series' own solid in 3-D bar charts (the group's codes); -1 the
  // group's.
  int16_t barShape = -1;
  uint8_t thinBar = 0;
  uint8_t trendline = 0;
  int32_t gapWidth = 0;   // 0 or 100: the chart's
  uint8_t autoFill = 1;   // the fill comes from the chart's automatic colours
  // The sheet ranges the name, categories and values come from ("" none).
  std::string nameRef, categoryRef, valueRef;
  // The sheet range the bubble sizes come from ("" none).
  std::string bubbleRef;
  // The number formats of the cached categories and values ("" none).
  std::string categoryFormat, valueFormat;
  uint8_t autoLine = 1;
  xlsChartSeriesOptions options;  // smoothing, bubble sizes, trendlines, error bars
  // The series' data label, the default of its points (null: none).
  std::unique_ptr<xlsChartDataLabel> dataLabel;
  // The band formats a surface chart's file gives (on its first series).
  std::vector<xlsChartBandFormat> bandFormats;
  // The label of point `index`: its own, else the series' (null: none).
  const xlsChartDataLabel* labelOf(int32_t index) const;
  xlsChartDataLabel* getOrCreateLabel();
  // The sum of the absolute values of the points plotted.
  double sumOfValues() const;
  // Whole percentages of every point that add up to 100 (largest
  // remainders take the missing units; ties, to a billionth of a percent,
  // keep their order); all 0 when the values sum to 0.
  std::vector<int32_t> percentages() const;
  int32_t percentOf(int32_t index) const;

 private:
  xlsChart* owner_;  // borrowed
  int32_t dataIndex_;
  int32_t pointCount_ = 0;
  int32_t axisGroup_ = 0;
  int16_t chartType_ = -1;
  bool hasName_ = false;
  std::string name_;
  // Points in index order; indexes are dense up to the highest one made.
  std::vector<std::unique_ptr<xlsChartDataPoint>> points_;
};

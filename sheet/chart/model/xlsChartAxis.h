// The axis element of a chart: its kind, position, tick marks, gridlines,
// line, title, label settings and the scale it owns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sheet/chart/model/ChartAxisScale.h"
#include "sheet/chart/model/xlsChartArea.h"
#include "sheet/base/xlsPalette.h"

class xlsChartFormatRecord;
class xlsChartModel;

// A tick-mark record: 0 none, 1 inside, 2 outside, 3 crossing.
struct xlsChartTick {
  int16_t kind = 2;
  // Length of the marks in twips: 60 for the major and 30 for the minor
  // marks of a reset axis.
  int32_t length = 60;
  // 3 the marks carry labels, 0 their labels are suppressed.
  int16_t labelMode = 3;
  // Stores a different kind; answers whether it changed.
  static bool setKind(xlsChartTick* tick, int16_t kind);
};

// A gridline element: a line format shown or not.
struct xlsChartGridline {
  bool visible = false;
  xlsLineFormat line;
};

class xlsChartAxis : public xlsObj {
 public:
  enum Type : int32_t { kCategory = 0, kValue = 1, kSeries = 2 };
  xlsChartAxis(xlsChartModel* chart, int32_t type);
  ~xlsChartAxis() override;

  // Back to a new axis of the same type (a scale of the type's kind).
  void reset();
  // The settings, scale and titles of another axis of the same type; the
  // chart stays.
  void copyAxis(const xlsChartAxis& source);
  int32_t getAxisType() const { return type_; }
  xlsChartModel* chart() const { return chart_; }
  ChartAxisScale* getScale() const { return scale_.get(); }
  // The value scale, or null for category scales.
  xlsChartValueScale* valueScale() const;
  xlsChartCategoryScale* categoryScale() const;
  // Kind 0 category, 1 value, 2 series (category form), 3 date (category
  // form with the date flag). A scale of another kind is replaced.
  void setScaleKind(int32_t kind);

  // A category axis runs vertically only in bar charts, a value axis in
  // every other chart.
  bool isVertical() const;
  // Tick labels shown and the axis not deleted.
  bool isVisible() const { return deleted == 0 && tickLabelPos != 0; }
  bool showsMinor() const { return minorGridlines.visible || minorTick.kind != 0; }
  // Tick labels have a place and the axis is shown.
  bool areLabelsShown() const { return isVisible(); }
  // Marks the major ticks' labels shown (label mode 3) or suppressed (0)
  // when that differs from areLabelsShown, and tells the chart; the label
  // position stays.
  void setLabelsShown(bool shown);
  // Adds (or keeps) the axis title, or the display-units label.
  xlsChartTitle* addTitle(bool unitsLabel);
  void removeTitle() { title_.reset(); }
  void removeUnitsLabel() { unitsLabel_.reset(); }
  xlsChartTitle* getTitle() const { return title_.get(); }
  xlsChartTitle* getUnitsLabel() const { return unitsLabel_.get(); }
  // The title's text: a text makes the title (or gives it to the one there),
  // an empty text removes it; the same text again changes nothing.
  void setTitleText(const std::string& text);
  std::string getTitleText() const;
  bool hasTitleText() const { return !getTitleText().empty(); }
  // Whether the element is of the named kind ("Axis").
  static bool isA(const char* name);
  // The chart's change hook with code 3.
  void notifyChanged();
  // A format record of the axis for the format dialog (the caller owns
  // it): the axis line, the label colour (the chart-area text's when the
  // axis has none) and the number format with its link to the data.
  std::unique_ptr<xlsChartFormatRecord> createFormatRecord() const;
  // Takes back what the dialog changed in such a record, then tells the
  // chart.
  void applyFormatRecord(xlsChartFormatRecord* record);

  int16_t position = 0;      // 0 bottom, 1 left, 2 right, 3 top
  int16_t tickLabelPos = 3;  // 0 none, 1 low, 2 high, 3 next to the axis
  xlsChartTick majorTick;
  xlsChartTick minorTick;
  xlsChartGridline majorGridlines;
  xlsChartGridline minorGridlines;
  xlsLineFormat line;
  uint8_t deleted = 0;
  std::string numberFormat;  // empty: automatic
  uint8_t sourceLinked = 0;
  int32_t fontIndex = -1;
  int32_t colorIndex = -1;
  int32_t fontHeightTwips = 0;  // 0: the chart-area text's height
  std::string faceName;         // empty: the chart-area text's face
  int16_t labelRotation = 0;
  uint8_t autoRotation = 1;
  int32_t labelOffset = 100;
  // The tick labels' alignment the file asks for (2 centred); 0 none given.
  int32_t labelAlign = 0;
  uint32_t axisId = 0;

 private:
  xlsChartModel* chart_;  // borrowed
  int32_t type_;
  std::unique_ptr<ChartAxisScale> scale_;
  std::unique_ptr<xlsChartTitle> title_;
  std::unique_ptr<xlsChartTitle> unitsLabel_;
};

// The data label of a series or of one data point: which items it shows
// (series name, category, value, percentage, bubble size), their separator,
// the number format of the value, where the label goes, and a custom text
// that replaces all of it; and the text a label shows for a point.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/chart/model/xlsChartArea.h"

class xlsChartDataPoint;
class xlsChartSeries;

class xlsChartFormatRecord;

class xlsChartDataLabel : public xlsChartText {
 public:
  // Items and state.
  enum Flags : uint16_t {
    kSeriesName = 0x0001,
    kCategory = 0x0002,
    kValue = 0x0004,
    kPercent = 0x0008,
    kBubbleSize = 0x0010,
    kCategoryPercent = 0x0020,
    kAutoText = 0x0040,
    kDeleted = 0x0080,
    kLegendKey = 0x0100,
    kSeveral = 0x8000,
  };
  // Placement codes; 0 is the default of the series' chart type.
  enum Placement : int16_t {
    kDefault = 0, kOutsideEnd = 1, kInsideEnd = 2, kCentre = 3, kInsideBase = 4,
    kAbove = 5, kBelow = 6, kLeft = 7, kRight = 8, kBestFit = 9
  };

  // A label of a series (the default of its points) or of one of its points.
  xlsChartDataLabel(xlsChartModel* chart, xlsChartSeries* series, xlsChartDataPoint* point);
  void init();
  void copyFrom(const xlsChartDataLabel& other);
  // Everything of another label as it is (items replaced, not added); the
  // series and point it belongs to stay.
  void copyLabel(const xlsChartDataLabel& other);
  std::string getDefaultText() const override { return std::string(); }

  void setCustomText(const std::string& text, bool clear) { customText = clear ? std::string() : text; }
  bool hasContent() const;
  int16_t getPlacement() const;
  xlsChartSeries* series() const { return series_; }
  xlsChartDataPoint* point() const { return point_; }

  // The label's part of an element format record: items, placement,
  // number format and linked byte (`flagsInherited`/`placementInherited`:
  // the series gives them), after the text colour.
  void fillFormat(xlsChartFormatRecord* format, bool flagsInherited = false, bool placementInherited = false) const;
  // A filled record for the format dialog (the caller owns it).
  std::unique_ptr<xlsChartFormatRecord> createFormat() const;
  // Takes what the dialog set: items, placement (the label goes back to
  // its automatic place), number format, linked byte.
  void readFields(const xlsChartFormatRecord& format);
  // The record prepared and applied (text colour, then the fields); a
  // series' label passes it on to its points' own labels, last first.
  void applyFormat(xlsChartFormatRecord* format);

  // The text shown for point `index` of `series` (a line feed between
  // items on pies with several of them). `percents`, when given, holds the
  // series' whole percentages (`xlsChartSeries::percentages`) and `total`,
  // when not negative, the sum of its |values| (both computed once for all
  // the labels of a series).
  std::string buildText(const xlsChartSeries* series, int32_t index, const std::vector<int32_t>* percents = nullptr,
                        double total = -1.0);
  // A value as this label shows it: in the value's own format when the
  // label is linked to its source, else in the label's format code.
  std::string formatValue(const xlsChartSeries* series, double v) const;
  // Value `v` of point `index` as the point's label (or its series'
  // label) shows it; a series without labels shows its values linked.
  static std::string formatPointValue(const xlsChartSeries* series, int32_t index, double v);

  int16_t placement = kDefault;
  uint8_t linked = 1;
  int32_t numberFormat = 0;
  int32_t numberFormat2 = 0;
  // The format code the file gave the label (used when not linked).
  std::string formatCode;
  uint16_t flags = 0;
  std::string customText;
  std::string separator;
  int32_t hasLabel = 0;
  // Leader lines from pie slices to their moved labels.
  uint8_t showLeaderLines = 0;
  // A manual position: fractions of the chart (0 automatic).
  uint8_t manualPosition = 0;
  double fx = 0, fy = 0;
  // Offsets in thousandths of the plot (older files); 0 by default.
  int32_t ox = 0, oy = 0;
  // The label box's size in fourthousandths of the chart, as last laid out.
  int32_t sizeWidth = 0, sizeHeight = 0;

 private:
  xlsChartSeries* series_;    // borrowed
  xlsChartDataPoint* point_;  // borrowed
};

// Numbers as chart labels show them: in a format code of the workbook's
// number formats, or "General" (ten significant digits, no trailing zeros).
struct xlsChartLabelFormat {
  static std::string format(const std::string& code, double v, bool date1904);
  static bool isGeneral(const std::string& code);
};

// The one-value settings of the chart groups beyond bars (pie angles and
// holes, the of-pie split, radar, scatter and bubble styles) and the series
// settings of those types (smoothing, markers, bubble sizes, trendlines,
// error bars).
#pragma once

#include <cstdint>

struct XmlElementInfo;
struct XmlCallbackFrame;
class xlsChart;
class xlsChartSeries;
class xlsChartText;
class xlsFillFormat;
class xlsLineFormat;

struct ChartTypeOptionsReader {
  // The categories element's first attribute: "a:noFill" takes a scatter
  // series' line away, "none" its marker.
  static void categoriesAttribute(xlsChartSeries* series, const char* value);
  // The settings a chart-group element has before its children are read:
  // a doughnut's hole is 10 % of the radius, a bubble chart shows negative
  // bubbles, a radar chart is drawn without markers.
  static void groupDefaults(xlsChart* plot, const char* group);
  // A child of a chart-group element; false when it is none of these.
  static bool readGroupChild(xlsChart* plot, const char* local, const XmlElementInfo* info);
  // Series children: the modes below are set on the frame for the nested
  // elements and handed back to `readNested`.
  // Modes above those of the chart-part handlers and below their run, fill
  // and colour bits.
  enum Mode : uintptr_t {
    kMarker = 96, kTrendline = 97, kErrorBars = 98, kErrorAmounts = 99, kView3D = 100, kDataTable = 101, kCustomSplit = 102,
    kUpDownBars = 103, kUpDownBar = 104, kSeriesLines = 105
  };
  // A child of c:ser; false when it is none of these (the caller then goes on).
  static bool readSeriesChild(XmlCallbackFrame* frame, xlsChartSeries* series, const char* local);
  static void readNested(XmlCallbackFrame* frame, xlsChartSeries* series, const char* local, uintptr_t mode);
  // A child of c:custSplit: a point of the second plot.
  static void readCustomSplit(xlsChart* plot, const char* local, const XmlElementInfo* info);
  // A child of c:dTable.
  static void readDataTable(xlsChart* plot, const char* local, const XmlElementInfo* info);
  // The data table's texts from its text properties read into `text`
  // (height 0 and colour -1 where they gave none): a size gives the
  // table its own font, a colour its own text colour.
  static void applyDataTableText(xlsChart* plot, const xlsChartText& text);
  // A child of c:view3D.
  static void readView3D(xlsChart* plot, const char* local, const XmlElementInfo* info);
  // The gap width of up/down bars (0..500 per cent).
  static void readUpDownGap(xlsChart* plot, const XmlElementInfo* info);
  // The depth (20..2000) and height (5..500) of the 3-D box in per cent of
  // its width, as the format allows them.
  static int32_t clampDepthPercent(int64_t v) { return static_cast<int32_t>(v < 20 ? 20 : v > 2000 ? 2000 : v); }
  static int32_t clampHeightPercent(int64_t v) { return static_cast<int32_t>(v < 5 ? 5 : v > 500 ? 500 : v); }
  // A custom amount of an error-bar list (`list`: bars * 2, + 1 for minus).
  static void customAmount(xlsChartSeries* series, uintptr_t list, int32_t point, const char* text);
  // At the end of c:marker, c:trendline or c:errBars: the colours and line
  // its c:spPr gave (a fill pattern of -1 or a line colour of -1: not
  // given); `which` names the error-bar set.
  static void applyFormats(xlsChartSeries* series, uintptr_t mode, const xlsFillFormat& fill,
                           const xlsLineFormat& line, int32_t which = 0);
};

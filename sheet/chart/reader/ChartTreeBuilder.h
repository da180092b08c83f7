// Builds a chart model from the record tree of a chart part. The model is
// the one the XLSX streaming reader fills for the same part: chart type and
// groups, series with their cached values, categories and names, axes with
// their scales, titles, legend and formats. Documents and presentations
// have no sheet behind their charts: the data are the part's caches and
// literals, formulas are kept as text and never evaluated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/chart/reader/ChartPartRecords.h"

class xlsChart;
class xlsChartAxis;
class xlsChartModel;
class xlsChartSeries;
class xlsChartText;
class xlsChartTitle;
struct ChartSettingsRecord;
class xlsFillFormat;
class xlsLineFormat;

// The texts of a chart's series as a caller lists them beside the chart:
// every series name, the categories of the first series (idx 0) with their
// count, and every value text in point order.
struct ChartSeriesTexts {
  std::vector<std::string> names;
  std::vector<std::string> categories;
  std::vector<std::string> values;
  uint32_t pointCount = 0;
};

class ChartTreeBuilder {
 public:
  // The chart back to its defaults (its host kept), then the chart-space
  // values and the chart record. False without a chart record.
  static bool build(xlsChartModel* chart, const ChartSpaceRecord& space);
  // The same with the chart editor's settings: a given title (title bit of
  // the mask) replaces the part's, a given legend place (legend bit) places
  // a chart without a legend of its own; with `fillSettings` the built
  // chart's type index, stacking, title and legend code are written back
  // into `settings` (legend code 0xFFFF for a chart without a legend).
  static bool build(xlsChartModel* chart, const ChartSpaceRecord& space, ChartSettingsRecord* settings,
                    bool fillSettings);
  // The settings record's type index, stacking, title and legend code of a
  // built chart (`hasLegend`: the part had a legend element). A legend
  // the settings placed leaves the code 0xFFFF, or as it was when the
  // part had no legend.
  static void fillSettingsFrom(const xlsChartModel* chart, bool hasLegend, ChartSettingsRecord* settings);
  // Reads chart-part XML into a record tree, builds the chart from it and
  // drops the tree. False when the XML could not be read whole or held no
  // chart (what was read before a fault is built).
  static bool buildFromXml(xlsChartModel* chart, const char* bytes, size_t size);
  // The same with a host's chart data record (may be null), as `build`
  // with the record takes it.
  static bool buildFromXml(xlsChartModel* chart, const char* bytes, size_t size, ChartSettingsRecord* settings,
                           bool fillSettings);

  // One more series of the plot built from a series record (its name,
  // formats, cached categories and values, points, options and labels);
  // null when the plot holds the most series. With `texts` the record's
  // texts are added to them as well (collectSeriesTexts).
  static xlsChartSeries* addSeries(xlsChartModel* chart, const ChartSeriesRecord& record,
                                   ChartSeriesTexts* texts = nullptr);
  // Adds a series record's texts: its name when it has one (the literal
  // before the cached one); categories only of the series of idx 0, a
  // number literal giving none; values with every index skipped between
  // two cached points given as "0".
  static void collectSeriesTexts(const ChartSeriesRecord& record, ChartSeriesTexts* texts);

  static void applyChartTitle(xlsChartModel* chart, const ChartTitleRecord& title);
  static void applyLegend(xlsChartModel* chart, const ChartLegendRecord& legend);
  static void buildPlotArea(xlsChartModel* chart, const ChartPlotAreaRecord& plotArea);
  // A title without text of its own shows the name of the first series of
  // the first chart type: its plain text, or the cached name when that
  // chart type has this one series only.
  static void applyAutoTitle(xlsChartModel* chart, const ChartPlotAreaRecord& plotArea);

  // DrawingML subtrees kept by the records, through the streaming readers.
  static void applyShapeProps(xlsChartModel* chart, const ChartXmlFragment* spPr, xlsFillFormat* fill,
                              xlsLineFormat* line);
  static void applyRichText(xlsChartModel* chart, const ChartXmlFragment* rich, xlsChartText* text,
                            bool eastAsianFace = false);
  static void applyTextProps(xlsChartModel* chart, const ChartXmlFragment* txPr, xlsChartText* text);
  static void applyAxisTextProps(xlsChartModel* chart, const ChartXmlFragment* txPr, xlsChartAxis* axis);
};

// The word-processor chart editor's settings: the chart-type list index,
// the 3-D and stacking choice, titles, the legend place and the chart's
// data as texts. ChartSettings makes a new chart from a whole record or
// applies the parts of a record its mask names to an existing chart.
//
// Charts of documents have no workbook behind them: the record's data go
// straight into the series (names, category labels, values); writing them
// into a chart-data sheet is left to the frame that owns one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class xlsChart;
class xlsChartModel;
class xlsSheet;

struct ChartSettingsRecord {
  // Mask bits of applyChanges.
  enum : uint16_t {
    kType = 0x0001,
    kTitle = 0x0004,
    kAxisTitleX = 0x0008,
    kAxisTitleY = 0x0010,
    kLegend = 0x0020,
    kData = 0x0200,
    kDataNotDates = 0x1000,
    kRefresh = 0x2000,
  };
  // Chart-type list indexes.
  enum : int16_t {
    kColumn = 0, kBar, kPie, kLine, kScatter, kArea, kDoughnut, kRadar, kSurface, kBubble, kCombination,
    kStepArea, kStock, kNone = 153
  };

  uint16_t mask = 0;
  int16_t typeIndex = kColumn;
  // 0 no legend, 1 left, 2 top, 3 right, 4 bottom, 5 top right; 0xFFFF
  // (as read) for a chart without a legend.
  int16_t legendCode = 3;
  int16_t threeD = 0;
  uint16_t itemCount = 0;   // categories
  int16_t seriesCount = 0;
  // 0 side by side, 1 stacked, 2 stacked to 100 percent, 3 no choice.
  int16_t stacking = 0;
  std::string title, axisTitleX, axisTitleY;  // UTF-8
  std::vector<std::string> seriesNames;
  std::vector<std::string> itemNames;
  // seriesCount x itemCount value texts: series s, category k at s x itemCount + k.
  std::vector<std::string> values;
  uint8_t seriesInRows = 0;
};

class ChartSettings {
 public:
  // Categories a record may bring: the rows (series in columns) or the
  // columns (series in rows) of a sheet, less the heading row or column.
  static constexpr int32_t kMaxItemsInColumns = 1048575;
  static constexpr int32_t kMaxItemsInRows = 16383;

  // Writes the record's data into the chart's data sheet. When the record
  // has as many series as the chart has series with value references, and
  // as many categories as their longest one, the cells those references
  // name are updated in place (names as texts, categories once, values as
  // numbers or empty; hidden rows and columns and missing cells left
  // alone). Otherwise the sheet is laid out anew: the series names along
  // the first row (the first column with `seriesInRows`), the categories
  // along the other edge, the values in the block, empty texts as 0, and
  // nothing outside that block.
  static void writeDataSheet(xlsChartModel* chart, xlsSheet* sheet, const ChartSettingsRecord& settings);

  // The chart's own data as an editor record: every series' name, the
  // first series' category texts and every value (as text; empty where a
  // point has none). At most the grid's categories.
  static ChartSettingsRecord recordOfChart(const xlsChartModel* chart);
  // The chart's cached data laid out in its data sheet (as writeDataSheet
  // lays a record out anew) and its series bound to those cells: names in
  // the first row, categories in the first column, one column per series.
  // False without a chart, a sheet or series.
  static bool fillDataSheet(xlsChartModel* chart, xlsSheet* sheet);

  // A record of sample data for a new chart of a type: three series of
  // three categories.
  static ChartSettingsRecord sampleRecord(int16_t typeIndex);

  // An edit of an existing chart: the parts the mask names. Without a
  // record nothing changes.
  static void applyChanges(xlsChartModel* chart, const ChartSettingsRecord* settings);
  // A new chart from a whole record.
  static void applyNew(xlsChartModel* chart, const ChartSettingsRecord& settings, int32_t flags = 1);
  static void applyLegendPosition(xlsChartModel* chart, const ChartSettingsRecord& settings);
  // Shows the legend at a position code of the legend (0 bottom, 1 top
  // right, 2 top, 3 right, 4 left) without a frame of its own.
  static void setLegendPosition(xlsChartModel* chart, int32_t position);
  // Moves a chart's own legend to the place of a settings legend code (1
  // left, 2 top, 4 bottom, 5 top right, 3 and any other the right); its
  // other settings stay.
  static void placeLegendByCode(xlsChartModel* chart, int32_t code);

  static void applyChartType(xlsChart* plot, int16_t typeIndex, int16_t stacked, int8_t threeD);
  static void applyAll(xlsChart* plot, const ChartSettingsRecord& settings, int32_t flags);
  static void setCategoryAxisTitle(xlsChart* plot, const std::string& text);
  static void setValueAxisTitle(xlsChart* plot, const std::string& text);
  static void applySeriesTypes(xlsChart* plot);
  // The plot's series follow the record: as many as it names (bounded by
  // the names, values and the drawable limits), each with its name,
  // category labels and values.
  static void setSeriesCount(xlsChart* plot, const ChartSettingsRecord& settings);

  // The counts of a record that its lists and the limits bear out.
  static int32_t usableSeries(const ChartSettingsRecord& settings);
  static int32_t usableItems(const ChartSettingsRecord& settings);
};

// Reads and one edit of the chart model of a chart that sits in a
// word-processor document or a slide: its type in the host's codes, the
// legend's place, titles, series, a few line and table flags, and the
// number format of its data labels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class xlsChartModel;
class xlsSheet;

namespace doc_chart {

// The host's type code, the direction byte (3-D) and the grouping (2
// percent-stacked, 1 stacked, 0 clustered; left as given otherwise). 1.
int32_t typeInfo(const xlsChartModel& chart, int32_t* hostType, uint8_t* direction, int32_t* grouping);
// The host's legend code (bottom 4, corner 5, top 2, right 3, left 1; 0
// hidden); -1 without a chart.
int32_t legendPosition(const xlsChartModel* chart);
// The title's text, and 1 when the chart shows a title that has text.
std::string title(const xlsChartModel& chart);
int32_t titleShown(const xlsChartModel& chart);
// The category axis' and the first value axis' titles ("" none).
std::string categoryAxisTitle(const xlsChartModel& chart);
std::string valueAxisTitle(const xlsChartModel& chart);
// The number of series, and the number of values of the last series.
int32_t seriesCount(const xlsChartModel& chart);
int32_t categoryCount(const xlsChartModel& chart);
// The name a series shows ("" for an index outside the series).
std::string seriesName(const xlsChartModel& chart, int32_t index);
// The label of a category: for a scatter chart the first series' x value
// there, else the category axis' label text ("" outside); the category
// counts are brought up to date first, as a drawing does.
std::string categoryLabel(xlsChartModel& chart, int32_t index);
// The data sheet cell (0-based row and column) that holds value
// `category` of series `series`: from the first cell of the series' value
// range when it has one (true; along a row when the range runs along a
// row), else in the block the chart's data are laid out in (series along
// the first row, categories down the first column).
bool dataCell(const xlsChartModel& chart, int32_t series, int32_t category, int32_t* row, int32_t* col);
// A data sheet cell's text as its number format shows it ("" for an empty
// or missing cell).
std::string sheetCellText(xlsSheet* sheet, int32_t row, int32_t col);
// Whether a series' line, or the plot area's border, is drawn.
int32_t seriesLineShown(const xlsChartModel& chart, int32_t index);
int32_t plotLineShown(const xlsChartModel& chart);
// The plot's data-table switch.
int32_t dataTableFlag(const xlsChartModel& chart);
// Gives every labelled series and each of its labelled points the number
// format of `decimals` and the negative style (1 brackets, else a minus
// sign). Unless forced, nothing changes while the first labelled series
// stands at `position` and already carries that format. 1 when changed.
int32_t applyNumberFormat(xlsChartModel& chart, int32_t position, bool force, int32_t decimals,
                          int32_t negativeStyle);

// Re-applies a host axes record (the layout of the axes query: type code
// at 2, per slot existence at 4, flags at 9, rotation codes at 16, scale
// bits at 36, scale values at 48, display units at 88) to the slots 0-2 it
// marks present: axis line, major ticks, title, major gridlines, labels,
// label angle, logarithmic scale with its base, display unit and its
// label. 1.
constexpr size_t kAxesRecordSize = 112;

// A fill as the style undo and the area formats carry it: the visible
// flag, pattern, fore and back colours, the two further words and the
// style index (read, never applied).
struct AreaFill {
  uint8_t visible = 0;
  int32_t pattern = 0, fore = 0, back = 0, word1 = 0, word2 = 0, last = 0;
};
// The chart area's and the plot area's fills.
struct AreaFormats {
  AreaFill chartArea, plotArea;
};
void getAreaFormats(const xlsChartModel& chart, AreaFormats* out);
// Applies the record's fills (the visible flag, pattern and colours through
// the fill's setter, the two further words directly) and hands the chart's
// previous values back in it: swapping the same record again restores the
// chart.
void swapAreaFormats(xlsChartModel& chart, AreaFormats* record);
// What a style change may take away: the style number, the two area fills
// and every series' fill (in series order).
struct StyleUndo {
  int16_t style = -1;
  AreaFormats areas;
  std::vector<AreaFill> seriesFills;
};
void captureStyleUndo(const xlsChartModel& chart, StyleUndo* out);
int32_t applyAxesInfo(xlsChartModel& chart, const uint8_t* record);

}  // namespace doc_chart

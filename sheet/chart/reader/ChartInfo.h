// What a host's chart dialogs show of a chart and write back: its type,
// source block, titles, legend and options as one record.
#pragma once

#include <cstdint>
#include <string>

class xlsChartModel;

struct ChartInfoRecord {
  // Texts hold at most this many UTF-16 units of the chart's text.
  static constexpr int32_t kMaxTextUnits = 31;
  int16_t chart = -1;              // host chart type
  int32_t range[4] = {-1, -1, -1, -1};  // row1, col1, row2, col2 of the source block
  int16_t seriesIn = -1;           // 1 series in columns, 0 in rows, -1 without a block
  std::string title, xAxis, yAxis;  // UTF-8
  int16_t legend = 0;              // 0 hidden, 1-5 positions
  int16_t dimension = 0;           // 1 three-dimensional
  uint8_t stacked = 0, percent = 0, cluster = 0;
  int16_t style = 2;
  uint8_t plotVisOnly = 1;
};

// Fills `out` from the chart: false without a chart.
bool ChartGetInfo(const xlsChartModel* chart, ChartInfoRecord* out);
// The host's legend code of a chart legend and the chart legend of a code:
// 0 hidden, 1 left, 2 top, 3 right, 4 bottom, 5 top right (the editor's
// codes of the legend settings too); setting a code also stacks the
// entries in a column (1, 3, 5) or a row (2, 4).
int16_t ChartLegendCode(const xlsChartModel* chart);
void ChartSetLegendCode(xlsChartModel* chart, int16_t code);
// Writes the titles, legend, options and style of `info` into the chart:
// 1 when something changed, 0 when nothing did (or without a chart).
int32_t ChartApplyInfo(xlsChartModel* chart, const ChartInfoRecord& info);

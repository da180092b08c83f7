// Trendlines: the fits (linear, polynomial, exponential, logarithmic and
// power through the sheet's own regression functions, so that a chart's
// line equals the sheet's LINEST; moving averages computed here), the
// fitted curve in device points, the equation text, and the drawing of a
// series' trendlines over the plot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/geometry/KrPoint.h"

class ChartAxesPlot;
class ChartGraphics;
class xlsChartDrawable;
class xlsChartSeries;
struct ChartPen;
struct xlsChartTrendline;

struct ChartTrendlineFit {
  bool ok = false;
  double interceptB = 0;              // constant, rate (exponential) or exponent (power)
  std::vector<double> coefficients;   // polynomial: highest power first; else the slope or factor
  double rSquared = 0;
  bool hasRSquared = false;
};

namespace ChartTrendlines {

// Polynomial orders the format allows.
constexpr int32_t kMinOrder = 2;
constexpr int32_t kMaxOrder = 6;

// Fits y over x. Types: 0 polynomial (order 1 is the straight line),
// 1 exponential, 2 logarithmic, 3 power, 5 linear. False (and no fit) for
// fewer than two points, an order outside 1..6, non-positive values where a
// logarithm is taken, or a failing regression.
bool fit(int16_t type, int32_t order, const std::vector<double>& x, const std::vector<double>& y,
         ChartTrendlineFit* out);
// The fitted value at x.
double evaluate(int16_t type, const ChartTrendlineFit& fit, double x);
// Moving averages of period p: point i (from p - 1) averages y[i-p+1..i],
// the points before copy point p - 1. A period below 2 counts as 2; false
// when the period exceeds the point count.
bool movingAverage(const std::vector<double>& y, int32_t period, std::vector<double>* out);
// "y=..." with every value truncated to three decimals.
std::string equation(int16_t type, const ChartTrendlineFit& fit);
// The value text of the equation: truncated toward zero to three decimals,
// without trailing zeros.
std::string number(double v);

// Widens the value scales to the curved fits (exponential, logarithmic,
// power) that leave the data's range; true when a scale changed and the
// plot must be laid out again.
bool widenRanges(ChartAxesPlot* plot);
// Lays out and draws the trendlines of every visible series of the plot,
// over all series.
void drawAll(ChartAxesPlot* plot, ChartGraphics* g);
// The pen a trendline of `series` is drawn with: its own line, or the
// series' colour dotted two points wide.
ChartPen pen(ChartGraphics* g, const xlsChartDrawable* chart, const xlsChartSeries* series, const xlsChartTrendline& t);
// The name a trendline shows in the legend: its own, or its kind and its
// series' name ("Linear (Sales)", "3 per.Mov.Avg.(Sales)").
std::string name(const xlsChartSeries* series, const xlsChartTrendline& t);

}  // namespace ChartTrendlines

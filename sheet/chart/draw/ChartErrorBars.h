// Error bars: the plus, centre and minus values of each point (fixed
// amount, percentage, standard deviation, standard error or custom lists)
// and their drawing, with end caps, over the series of a plot with axes.
#pragma once

#include <cstdint>
#include <vector>

#include "sheet/chart/model/xlsChartErrorBarValues.h"

class ChartAxesPlot;
class ChartGraphics;
class xlsChartSeries;
struct xlsChartErrorBars;

namespace ChartErrorBars {

// The statistics of a series' base values (the present ones): mean,
// standard deviation times the amount (0 counts as 1; 0 for fewer than two
// values) and standard error.
using Statistics = xlsErrorBarStatistics;
Statistics statistics(const std::vector<double>& values, const std::vector<uint8_t>& present, double amount);

// The ends of the bar of point i with base value b: false when the bars
// draw nothing for the point. Custom lists shorter than the series give 0
// to the points past their end.
bool values(const xlsChartErrorBars& bars, const Statistics& stats, double b, int32_t i, double* plus, double* centre,
            double* minus);

// Draws the error bars of every visible series of the plot.
void drawAll(ChartAxesPlot* plot, ChartGraphics* g);

}  // namespace ChartErrorBars

// The amounts of error bars: the statistics of a series' base values and
// the plus, centre and minus ends of one point's bar (fixed amount,
// percentage, standard deviation, standard error or custom lists). The
// axis ranges take the ends in; the renderer draws them.
#pragma once

#include <cstdint>
#include <vector>

class xlsChartSeries;
struct xlsChartErrorBars;

struct xlsErrorBarStatistics {
  double mean = 0, deviation = 0, error = 0;
};

// Mean, standard deviation times the amount (0 counts as 1; 0 for fewer
// than two values) and standard error of the present base values.
xlsErrorBarStatistics xlsErrorBarStats(const std::vector<double>& values, const std::vector<uint8_t>& present,
                                       double amount);
// The statistics of a series' Y values (`x`: its X values) for its bars.
xlsErrorBarStatistics xlsSeriesErrorBarStats(const xlsChartSeries& series, const xlsChartErrorBars& bars, bool x);
// The ends of the bar of point i with base value b: false when the bars
// draw nothing for the point. Custom lists shorter than the series give 0
// to the points past their end.
bool xlsErrorBarEnds(const xlsChartErrorBars& bars, const xlsErrorBarStatistics& stats, double b, int32_t i,
                     double* plus, double* centre, double* minus);
// Whether the amounts need the series' statistics.
bool xlsErrorBarNeedsStats(const xlsChartErrorBars& bars);

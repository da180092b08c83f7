/*
 * Turns error bar settings into the plus, centre and minus values of one point's bar. The
 * statistics are worked out first, over the whole series, and then handed to the call for each
 * point. Only the standard deviation and standard error types read them; for other types the
 * series function returns them zeroed without walking the points.
 */
#include "sheet/chart/model/xlsChartErrorBarValues.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/chart/model/xlsChartTypeOptions.h"

xlsErrorBarStatistics xlsErrorBarStats(const std::vector<double>& values, const std::vector<uint8_t>& present,
                                       double amount) {
  xlsErrorBarStatistics s;
  double sum = 0;
  size_t n = 0;
  for (size_t i = 0; i < values.size(); ++i)
    if (i < present.size() && present[i] && std::isfinite(values[i])) sum += values[i], ++n;
  // With no usable value all three figures stay 0; with one, only the mean is set, since the
  // divisor n - 1 would be 0.
  if (n == 0) return s;
  s.mean = sum / static_cast<double>(n);
  if (n < 2) return s;
  double squares = 0;
  for (size_t i = 0; i < values.size(); ++i)
    if (i < present.size() && present[i] && std::isfinite(values[i])) squares += (values[i] - s.mean) * (values[i] - s.mean);
  const double factor = amount == 0 ? 1 : amount;
  const double sd = std::sqrt(squares / static_cast<double>(n - 1));
  // The amount scales the deviation but not the error. For 2, 4, 6 and amount 1.5: mean 4, squares
  // 8, sd 2, deviation 3, error 2 / sqrt(3), about 1.15.
  s.deviation = sd * factor;
  s.error = sd / std::sqrt(static_cast<double>(n));
  return s;
}

bool xlsErrorBarNeedsStats(const xlsChartErrorBars& bars) {
  return bars.present && (bars.valueType == xlsChartErrorBars::kStdDev || bars.valueType == xlsChartErrorBars::kStdErr);
}

xlsErrorBarStatistics xlsSeriesErrorBarStats(const xlsChartSeries& series, const xlsChartErrorBars& bars, bool x) {
  if (!xlsErrorBarNeedsStats(bars)) return xlsErrorBarStatistics();
  const int32_t n = series.getPointCount();
  std::vector<double> values(static_cast<size_t>(n > 0 ? n : 0), 0.0);
  std::vector<uint8_t> present(values.size(), 0);
  for (int32_t i = 0; i < n; ++i) {
    double v = 0;
    if (x) {
      const xlsChartDataPoint* p = series.findPoint(i);
      if (p == nullptr || p->category.empty()) continue;
      char* end = nullptr;
      v = std::strtod(p->category.c_str(), &end);
      // The whole category text must parse as a number: "12" counts, while "12 kg" leaves the
      // point absent, not 0.
      if (end == p->category.c_str() || *end != 0) continue;
    } else if (!series.valueAt(i, &v)) {
      continue;
    }
    values[static_cast<size_t>(i)] = v;
    present[static_cast<size_t>(i)] = 1;
  }
  return xlsErrorBarStats(values, present, bars.value);
}

bool xlsErrorBarEnds(const xlsChartErrorBars& e, const xlsErrorBarStatistics& stats, double b, int32_t i,
                     double* plus, double* centre, double* minus) {
  if (!e.present || !std::isfinite(b)) return false;
  const bool up = e.barType == 0 || e.barType == 1, down = e.barType == 0 || e.barType == 2;
  double dPlus = 0, dMinus = 0;
  switch (e.valueType) {
    case xlsChartErrorBars::kFixed:
      dPlus = dMinus = e.value;
      break;
    case xlsChartErrorBars::kPercent:
      dPlus = dMinus = b * e.value / 100.0;
      break;
    case xlsChartErrorBars::kStdDev:
      // This type centres the bar on the series' mean, so every finite base value gets the same
      // ends.
      b = stats.mean;
      dPlus = dMinus = stats.deviation;
      break;
    case xlsChartErrorBars::kStdErr:
      dPlus = dMinus = stats.error;
      break;
    case xlsChartErrorBars::kCustom: {
      // A point past the end of a list takes the list's last amount (a
      // single amount serves every point).
      const auto amount = [i](const std::vector<double>& list) {
        if (list.empty() || i < 0) return 0.0;
        return list[std::min(static_cast<size_t>(i), list.size() - 1)];
      };
      dPlus = amount(e.plus);
      dMinus = amount(e.minus);
      break;
    }
    default:
      return false;
  }
  *centre = b;
  *plus = up ? b + dPlus : b;
  *minus = down ? b - dMinus : b;
  // The outputs are already written here even when the answer is false; the earlier false returns
  // leave them untouched.
  return std::isfinite(*plus) && std::isfinite(*minus);
}

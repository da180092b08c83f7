// The value ranges of a plot container: extremes per axis group (plain and
// stacked), X extremes of scatter charts, series totals, the
// recalculation that hands them to the axis scales, and the text indexes
// and format record of the plot container.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartErrorBarValues.h"
#include "sheet/chart/model/xlsChartFormatRecord.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace {

// The X value of a point: its category text read as a number.
bool xValueOf(const xlsChartDataPoint* p, double* x) {
  if (p == nullptr || p->category.empty() || p->hidden) return false;
  char* end = nullptr;
  const double v = std::strtod(p->category.c_str(), &end);
  if (end == p->category.c_str() || *end != 0 || !std::isfinite(v)) return false;
  *x = v;
  return true;
}

// A value pushed out to its point's error bar end on the asked side
// (the lower end for a minimum): true when the bar reached further.
bool extendByBar(const xlsChartErrorBars& bars, const xlsErrorBarStatistics& stats, int32_t i, bool wantMin,
                 double* v) {
  double plus = 0, centre = 0, minus = 0;
  if (!xlsErrorBarEnds(bars, stats, *v, i, &plus, &centre, &minus)) return false;
  const double end = wantMin ? minus : plus;
  if (wantMin ? end < *v : end > *v) {
    *v = end;
    return true;
  }
  return false;
}

// A bubble counts only with its size: a bubble without one is not drawn
// and leaves the ranges alone.
bool bubbleWithoutSize(const xlsChartSeries& s, int32_t i) {
  double size = 0;
  return s.effectiveChartType() == xlsChartModel::kBubble && !s.options.bubbleSize(i, &size);
}

}  // namespace

double xlsChart::valueExtreme(int32_t group, bool wantMin) const {
  bool any = false;
  double result = 0.0;
  for (const auto& s : series_) {
    if (!s->isVisible() || s->getAxisGroup() != group) continue;
    // The Y error bars reach past their points.
    const xlsChartErrorBars& bars = s->options.errorBars[0];
    const xlsErrorBarStatistics stats = xlsSeriesErrorBarStats(*s, bars, false);
    for (int32_t i = 0; i < s->getPointCount(); ++i) {
      double v = 0;
      if (!s->valueAt(i, &v) || bubbleWithoutSize(*s, i)) continue;
      if (bars.present) extendByBar(bars, stats, i, wantMin, &v);
      if (!any || (wantMin ? v < result : v > result)) result = v;
      any = true;
    }
  }
  return result;
}

double xlsChart::xExtreme(bool wantMin) const {
  bool any = false, extended = false;
  double result = 0.0;
  // X error bars count where the category axis is a value axis.
  const bool xy = model_ != nullptr && model_->isXY();
  for (const auto& s : series_) {
    if (!s->isVisible()) continue;
    const xlsChartErrorBars& bars = s->options.errorBars[1];
    const bool withBars = xy && bars.present;
    const xlsErrorBarStatistics stats = withBars ? xlsSeriesErrorBarStats(*s, bars, true) : xlsErrorBarStatistics();
    for (int32_t i = 0; i < s->getPointCount(); ++i) {
      double x = 0;
      if (!xValueOf(s->findPoint(i), &x) || bubbleWithoutSize(*s, i)) continue;
      if (withBars && extendByBar(bars, stats, i, wantMin, &x)) extended = true;
      if (!any || (wantMin ? x < result : x > result)) result = x;
      any = true;
    }
  }
  // The automatic X axis of a scatter chart starts at zero unless the
  // smallest X is at least five sixths of the largest (or an error bar
  // set the minimum).
  if (wantMin && !extended && model_ != nullptr && model_->getChartType() == xlsChartModel::kScatter && result > 0) {
    const double m = xExtreme(false);
    if (m > 0 && result / m < 0.8334) result = 0.0;
  }
  return result;
}

double xlsChart::stackedSum(int32_t group, int32_t category, bool negative) const {
  return stackedSumWith(group, category, negative, nullptr);
}

double xlsChart::stackedSumWith(int32_t group, int32_t category, bool negative,
                                const std::vector<xlsErrorBarStatistics>* stats) const {
  double sum = 0.0;
  for (size_t k = 0; k < series_.size(); ++k) {
    const xlsChartSeries* s = series_[k].get();
    if (!s->isVisible() || s->getAxisGroup() != group || !stacks(s)) continue;
    double y = 0;
    if (!s->valueAt(category, &y)) continue;
    if (negative ? y < 0 : y > 0) {
      const double next = sum + y;
      if (std::isfinite(next)) sum = next;
    }
    // The point's error bar end reaches further on its side (not for
    // percent-stacked charts, whose bars are taken per category).
    const xlsChartErrorBars& bars = s->options.errorBars[0];
    if (!bars.present || isPercentStacked()) continue;
    const xlsErrorBarStatistics st =
        stats != nullptr && k < stats->size() ? (*stats)[k] : xlsSeriesErrorBarStats(*s, bars, false);
    double plus = 0, centre = 0, minus = 0;
    if (!xlsErrorBarEnds(bars, st, y, category, &plus, &centre, &minus)) continue;
    const double end = negative ? minus : plus;
    if (negative ? end < sum : end > sum) sum = end;
  }
  return sum;
}

double xlsChart::stackedExtreme(int32_t group, bool wantMin) const {
  const int32_t n = plotVisibleOnly ? getVisibleCategoryCount() : getCategoryCount();
  // The statistics of each series' bars, once.
  std::vector<xlsErrorBarStatistics> stats(series_.size());
  for (size_t k = 0; k < series_.size(); ++k)
    stats[k] = xlsSeriesErrorBarStats(*series_[k], series_[k]->options.errorBars[0], false);
  double result = 0.0;
  double barExtreme = 0.0;
  for (int32_t j = 0; j < n; ++j) {
    double neg = stackedSumWith(group, j, true, &stats), pos = stackedSumWith(group, j, false, &stats);
    const double total = std::fabs(neg) + std::fabs(pos);
    if (isPercentStacked() && total != 0) neg = neg * 100 / total, pos = pos * 100 / total;
    const double v = wantMin ? neg : pos;
    if (j == 0 || (wantMin ? v < result : v > result)) result = v;
    if (!isPercentStacked()) continue;
    // Percent-stacked: the furthest error-bar end of the category on the
    // asked side.
    for (size_t k = 0; k < series_.size(); ++k) {
      const xlsChartSeries* s = series_[k].get();
      const xlsChartErrorBars& bars = s->options.errorBars[0];
      double y = 0;
      if (!bars.present || !s->isVisible() || s->getAxisGroup() != group || !s->valueAt(j, &y)) continue;
      double plus = 0, centre = 0, minus = 0;
      if (!xlsErrorBarEnds(bars, stats[k], y, j, &plus, &centre, &minus)) continue;
      const double end = wantMin ? minus : plus;
      if (wantMin ? end < barExtreme : end > barExtreme) barExtreme = end;
    }
  }
  if (wantMin ? barExtreme < result : barExtreme > result) result = barExtreme;
  return result;
}

double xlsChart::maxSeriesTotal() const {
  double result = 0.0;
  for (size_t i = 0; i < series_.size(); ++i) {
    const double t = series_[i]->sumOfValues();
    if (i == 0 || t > result) result = t;
  }
  return result;
}

int32_t xlsChart::maxPointCount() const { return getCategoryCount(); }

bool xlsChart::hasPointFormatVariation() const {
  if (series_.size() != 1) return false;
  const xlsChartSeries* s = series_.front().get();
  const xlsChartDataPoint* first = s->findPoint(0);
  const xlsChartArea& base = first != nullptr && first->ownArea() != nullptr ? *first->ownArea() : s->area;
  for (int32_t i = 1; i < s->getPointCount(); ++i) {
    const xlsChartDataPoint* p = s->findPoint(i);
    if (p == nullptr || p->ownArea() == nullptr) continue;
    if (!p->ownArea()->equals(base)) return true;
  }
  return false;
}

void xlsChart::recalculate() {
  // The series of the shown source ranges (trendlines are options of their
  // series here, not series of their own, so none is added for them).
  if (sources_ != nullptr) {
    int32_t shown = 0;
    for (int32_t k = 0; k < sources_->sourceCount(); ++k)
      if (sources_->hasSource(k) && (plotVisibleOnly == 0 || !sources_->sourceHidden(k))) ++shown;
    syncWithSource(shown);
  }
  hiddenSeriesCount = 0;
  for (auto it = series_.rbegin(); it != series_.rend(); ++it)
    if ((*it)->hidden != 0) ++hiddenSeriesCount;
  updateRanges();
  if (model_ == nullptr || !model_->hasAxes()) return;
  if (model_->isXY()) {
    xlsChartValueScale* x = categoryAxis_ != nullptr ? categoryAxis_->valueScale() : nullptr;
    if (x != nullptr) {
      const double lo = xExtreme(true), hi = xExtreme(false);
      x->setDataMinimum(lo, lo == hi);
      x->setDataMaximum(hi);
      x->scaleValid = 0;
    }
  }
  for (int32_t g = 0; g < 2; ++g) {
    xlsChartValueScale* v = valueAxes_[g] ? valueAxes_[g]->valueScale() : nullptr;
    if (v == nullptr) continue;
    const bool stacked = usesStacking();
    double lo = stacked ? stackedExtreme(g, true) : valueExtreme(g, true);
    double hi = stacked ? stackedExtreme(g, false) : valueExtreme(g, false);
    if (stacked && model_ != nullptr && model_->getChartType() == xlsChartModel::kCombination) {
      // The unstacked series of a combination chart reach their own values.
      for (const auto& s : series_) {
        if (stacks(s.get()) || !s->isVisible() || s->getAxisGroup() != g) continue;
        for (int32_t i = 0; i < s->getPointCount(); ++i) {
          double y = 0;
          if (!s->valueAt(i, &y) || !std::isfinite(y)) continue;
          lo = std::min(lo, y), hi = std::max(hi, y);
        }
      }
    }
    if (v->isLogarithmic()) {
      if (!(lo > 0)) lo = hi > 0 ? hi : 1;
      if (!(hi > 0)) hi = 1;
    }
    v->setDataMinimum(lo, lo == hi);
    v->setDataMaximum(hi);
    v->scaleValid = 0;
  }
}

void xlsChart::resetTextIndices() {
  for (xlsChartAxis* axis : {categoryAxis_.get(), categoryAxis2_.get(), valueAxes_[0].get(), valueAxes_[1].get()}) {
    if (axis == nullptr) continue;
    axis->fontIndex = -1;
    axis->colorIndex = -1;
  }
  for (const auto& s : series_) {
    if (s->dataLabel) s->dataLabel->fontIndex = s->dataLabel->colorIndex = -1;
    for (int32_t i = 0; i < s->getPointCount(); ++i) {
      xlsChartDataPoint* p = s->findPoint(i);
      if (p != nullptr && p->dataLabel) p->dataLabel->fontIndex = p->dataLabel->colorIndex = -1;
    }
  }
}

std::unique_ptr<xlsChartFormatRecord> xlsChart::createFormatRecord() const {
  auto record = std::make_unique<xlsChartFormatRecord>(model_);
  record->init();
  plotArea.fillRecord(record.get());
  // The label contents: the first point's, marked mixed when a plotted
  // series' points differ among themselves or its labels from the series
  // plotted before it.
  const auto bits = [](const xlsChartDataLabel* l) -> uint16_t { return l != nullptr ? l->flags : 0; };
  for (const auto& s : series_) {
    if (s->getPointCount() < 1) continue;
    record->label.flags = bits(s->labelOf(0));
    record->label.flagsSet = 1;
    break;
  }
  const xlsChartSeries* previous = nullptr;
  for (const xlsChartSeries* s : plotOrder()) {
    if (previous != nullptr && bits(s->dataLabel.get()) != bits(previous->dataLabel.get())) record->label.flagsMixed = 1;
    for (int32_t i = 1; i < s->getPointCount() && record->label.flagsMixed == 0; ++i)
      if (bits(s->labelOf(i)) != bits(s->labelOf(0))) record->label.flagsMixed = 1;
    previous = s;
  }
  record->finish();
  return record;
}

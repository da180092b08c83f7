/*
 * Holds the chart's series and axes and turns stored values into what the axes and the plot need.
 * Series are owned in series_ in the order they were added, while plotOrder gives the drawing
 * order and sourceSeries_ maps source range numbers to the same series by borrowed pointers.
 * Stacking is answered from the chart's own flags, except in a combination chart, where each
 * series' flags decide; the sums, pairs and ranges all go through those answers. updateRanges is
 * the last step: it passes category counts, date slots and value ranges to the axis scales, so it
 * has to run after series, grouping or points change.
 */
#include "sheet/chart/model/xlsChart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sheet/chart/model/xlsChartFormatRecord.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace {

bool isBarType(int16_t t) { return t == 0 || t == 4; }

}  // namespace

bool OpenCloseBar::isClassName(const char* name) { return name != nullptr && std::strcmp(name, "OpenCloseBar") == 0; }

// Builds a new record the caller owns. The bar's settings are filled in between init and finish,
// so both see the record in the state they expect; without a container the record is made with a
// null model.
std::unique_ptr<xlsChartFormatRecord> OpenCloseBar::createFormat() const {
  auto record = std::make_unique<xlsChartFormatRecord>(container_ != nullptr ? container_->model() : nullptr);
  record->init();
  fillRecord(record.get());
  record->finish();
  return record;
}

// The record is prepared before its settings are read into the bar, and the model is then marked
// dirty. A null record changes nothing.
void OpenCloseBar::applyFormat(xlsChartFormatRecord* format) {
  if (format == nullptr) return;
  format->prepare();
  applyRecord(*format);
  if (container_ != nullptr && container_->model() != nullptr) container_->model()->markDirty();
}

// Only the first category and value axes exist from the start. The second pair comes from
// setValueAxisCount and the series axis from createSeriesAxis, so their pointers are null until
// then.
xlsChart::xlsChart(xlsChartModel* model) : model_(model) {
  categoryAxis_ = std::make_unique<xlsChartAxis>(model, xlsChartAxis::kCategory);
  valueAxes_[0] = std::make_unique<xlsChartAxis>(model, xlsChartAxis::kValue);
  plotArea.setSolidFill(1);
  plotArea.setNoLine();
  walls.makeAutomatic(true);
  sideWall.makeAutomatic(true);
  floor.makeAutomatic(true);
  dataTableArea.makeAutomatic(false);
  upBars.makeAutomatic(false);
  seriesLines.set(kChartNoLine, 0, 0, 0);
  dropLines.set(kChartNoLine, 0, 0, 0);
  highLowLines.set(kChartNoLine, 0, 0, 0);
  leaderLines.set(0, 8, 15, 0);
  downBars.makeAutomatic(false);
  layout.reset();
}

xlsChart::~xlsChart() = default;

xlsChartSeries* xlsChart::getSeries(int32_t i) const {
  if (i < 0 || i >= getSeriesCount()) return nullptr;
  return series_[static_cast<size_t>(i)].get();
}

// A requested number is used only if it is in range and free; otherwise the search starts at the
// series count and goes up. With numbers 0 and 2 in use the count is 2, which is taken, so the new
// series gets 3. The result is borrowed, and null once kMaxSeries series exist.
xlsChartSeries* xlsChart::addSeries(int32_t number) {
  if (getSeriesCount() >= kMaxSeries) return nullptr;
  int32_t dataIndex = -1;
  const auto taken = [this](int32_t n) {
    for (const auto& s : series_)
      if (s->dataIndex() == n) return true;
    return false;
  };
  if (number >= 0 && number < kMaxSeriesNumber && !taken(number)) {
    dataIndex = number;
  } else {
    dataIndex = getSeriesCount();
    while (taken(dataIndex)) ++dataIndex;
  }
  series_.push_back(std::make_unique<xlsChartSeries>(this, dataIndex));
  xlsChartSeries* s = series_.back().get();
  s->order = dataIndex;
  return s;
}

bool xlsChart::removeSeries(const xlsChartSeries* series) {
  for (auto it = series_.begin(); it != series_.end(); ++it) {
    if (it->get() == series) {
      series_.erase(it);
      return true;
    }
  }
  return false;
}

// The pointers are borrowed and series_ itself is not reordered. The sort is stable, so series
// with equal order values keep the order in which they were added.
std::vector<xlsChartSeries*> xlsChart::plotOrder() const {
  std::vector<xlsChartSeries*> list;
  list.reserve(series_.size());
  for (const auto& s : series_) list.push_back(s.get());
  std::stable_sort(list.begin(), list.end(),
                   [](const xlsChartSeries* a, const xlsChartSeries* b) { return a->order < b->order; });
  return list;
}

xlsChartAxis* xlsChart::getValueAxis(int32_t group) const {
  if (group < 0 || group > 1) return nullptr;
  return valueAxes_[group].get();
}

xlsChartAxis* xlsChart::createSeriesAxis() {
  if (!seriesAxis_) seriesAxis_ = std::make_unique<xlsChartAxis>(model_, xlsChartAxis::kSeries);
  return seriesAxis_.get();
}

// Calling this again with the same count keeps the existing axes and their settings. The second
// value axis always comes and goes together with a second category axis, which starts out marked
// deleted.
void xlsChart::setValueAxisCount(int32_t n) {
  if (n >= 2) {
    if (!valueAxes_[1]) {
      valueAxes_[1] = std::make_unique<xlsChartAxis>(model_, xlsChartAxis::kValue);
      valueAxes_[1]->position = 2;
      valueAxes_[1]->majorGridlines.visible = false;
    }
    if (!categoryAxis2_) {
      categoryAxis2_ = std::make_unique<xlsChartAxis>(model_, xlsChartAxis::kCategory);
      categoryAxis2_->deleted = 1;
    }
  } else {
    // The series of the dropped axis plot against the first one.
    if (valueAxes_[1]) {
      // Series are moved to group 0 before the axis is destroyed, so none is left referring to a
      // group without an axis.
      for (const auto& s : series_)
        if (s->getAxisGroup() >= 1) s->setAxisGroup(0);
      if (model_ != nullptr) model_->markDirty();
    }
    valueAxes_[1].reset();
    categoryAxis2_.reset();
  }
}

bool xlsChart::isStacked() const {
  if (model_ == nullptr || model_->getChartType() != xlsChartModel::kCombination) return stacked != 0;
  for (const auto& s : series_)
    if (s->stacked != 0) return true;
  return false;
}

bool xlsChart::isPercentStacked() const {
  if (model_ == nullptr || model_->getChartType() != xlsChartModel::kCombination) return stacked != 0 && percent != 0;
  for (const auto& s : series_)
    if (s->stacked != 0 && s->percentStacked != 0) return true;
  return false;
}

// Either flag is enough here, unlike isPercentStacked, which wants both. The chart type must also
// lie in 0 to 4; without a model it counts as 0.
bool xlsChart::isStackedLayout() const {
  if (stacked == 0 && percent == 0) return false;
  const int16_t type = model_ != nullptr ? model_->getChartType() : 0;
  return type >= 0 && type <= 4;
}

bool xlsChart::usesStacking() const {
  if (model_ == nullptr || model_->getChartType() != xlsChartModel::kCombination) return isStackedLayout();
  for (const auto& s : series_)
    if (s->stacked != 0 || s->percentStacked != 0) return true;
  return false;
}

// In a combination chart a series stacks only if its own flag is set and its effective type is 0
// to 4. In other charts the series share one answer.
bool xlsChart::stacks(const xlsChartSeries* series) const {
  if (series == nullptr) return false;
  if (model_ == nullptr || model_->getChartType() != xlsChartModel::kCombination) return isStacked();
  const int16_t t = series->effectiveChartType();
  return series->stacked != 0 && t >= 0 && t <= 4;
}

void xlsChart::copyStackingTo(xlsChartSeries* series) const {
  if (series == nullptr) return;
  series->stacked = stacked;
  // Percent is passed on only together with stacking, so a series never gets the percent flag
  // alone.
  series->percentStacked = stacked != 0 ? percent : 0;
}

// Walks from the back and changes only the last unbroken run of series of this type. With types 1,
// 0, 1, 1, 0 and type 1 asked for, the third and fourth series change and the first does not.
void xlsChart::applyStackingToType(int16_t type) {
  bool matched = false;
  for (auto it = series_.rbegin(); it != series_.rend(); ++it) {
    if ((*it)->getOwnChartType() == type) {
      copyStackingTo(it->get());
      matched = true;
    } else if (matched) {
      break;
    }
  }
}

xlsChartSeries* xlsChart::getSourceSeries(int32_t k) const {
  if (k < 0 || k >= static_cast<int32_t>(sourceSeries_.size())) return nullptr;
  // A series taken out of the plot since no longer answers for its range.
  xlsChartSeries* s = sourceSeries_[static_cast<size_t>(k)];
  // The stored pointer may be stale after removeSeries, so it is only compared with the owned
  // series and not dereferenced until a match is found.
  for (const auto& own : series_)
    if (own.get() == s) return s;
  return nullptr;
}

// Grows the map as needed, filling the gap with nulls that read as ranges without a series.
// Ownership stays with series_.
void xlsChart::setSourceSeries(xlsChartSeries* series, int32_t k) {
  if (k < 0 || k >= kMaxSeries) return;
  if (k >= static_cast<int32_t>(sourceSeries_.size())) sourceSeries_.resize(static_cast<size_t>(k) + 1, nullptr);
  sourceSeries_[static_cast<size_t>(k)] = series;
}

// Brings the series in line with the source ranges and returns how many are shown. Nothing is
// renumbered when n series are already shown and every range in use has a series that is not
// excluded; without sources only the count is returned.
int32_t xlsChart::syncWithSource(int32_t n) {
  const auto shownCount = [this] {
    int32_t c = 0;
    for (const auto& s : series_) c += s->excluded == 0 ? 1 : 0;
    return c;
  };
  if (sources_ == nullptr) return shownCount();
  const int32_t count = std::min(sources_->sourceCount(), kMaxSeries);
  const auto skipped = [&](int32_t k) {
    return !sources_->hasSource(k) || (plotVisibleOnly != 0 && sources_->sourceHidden(k));
  };
  if (shownCount() == n) {
    bool inStep = true;
    for (int32_t k = 0; k < count && inStep; ++k) {
      if (skipped(k)) continue;
      const xlsChartSeries* s = getSourceSeries(k);
      inStep = s != nullptr && s->excluded == 0;
    }
    if (inStep) return n;
  }
  // Numbered again in range order; the series of a skipped range is left
  // out, kept for when its range shows again.
  int32_t m = 0;
  // m counts only the ranges in use, so shown series are numbered without gaps. With ranges 0, 1
  // and 2 and range 1 hidden, the series of ranges 0 and 2 get numbers 0 and 1, while the map
  // still files the latter under 2.
  for (int32_t k = 0; k < count; ++k) {
    xlsChartSeries* s = getSourceSeries(k);
    if (skipped(k)) {
      if (s != nullptr) s->excluded = 1;
      continue;
    }
    if (s == nullptr) {
      // The number addSeries picks is temporary and is replaced by m below. A null result means
      // the series limit is reached, which ends the pass.
      s = addSeries(-1);
      if (s == nullptr) break;
      setSourceSeries(s, k);
    }
    s->excluded = 0;
    s->setDataIndex(m);
    s->order = m;
    ++m;
  }
  return shownCount();
}

// Shifts the source numbers so that the lowest becomes 0. Indices 3, 4, 5 have a low of 3 and
// become 0, 1, 2, and a series numbered 4 becomes 1 along with its source.
void xlsChart::rebaseSourceIndices() {
  if (sourceIndices.empty() || sources_ == nullptr) return;
  const int32_t low = *std::min_element(sourceIndices.begin(), sourceIndices.end());
  if (low <= 0) return;
  for (int32_t& i : sourceIndices) i -= low;
  const int32_t n = sources_->sourceCount();
  for (const auto& s : series_) {
    const int32_t old = s->dataIndex();
    if (old < low || old >= n) continue;
    s->setDataIndex(old - low);
    sources_->moveSource(old, old - low);
    if (getSourceSeries(old) == s.get()) {
      sourceSeries_[static_cast<size_t>(old)] = nullptr;
      setSourceSeries(s.get(), old - low);
    }
  }
  sources_->setSeriesCount(std::max(0, n - low));
}

// Closes gaps in the data indices while keeping their sequence: 2, 5, 9 become 0, 1, 2. The
// plotting order field is not touched.
void xlsChart::compactSeries() {
  std::vector<xlsChartSeries*> byIndex;
  for (const auto& s : series_) byIndex.push_back(s.get());
  std::stable_sort(byIndex.begin(), byIndex.end(),
                   [](const xlsChartSeries* a, const xlsChartSeries* b) { return a->dataIndex() < b->dataIndex(); });
  for (size_t i = 0; i < byIndex.size(); ++i) byIndex[i]->setDataIndex(static_cast<int32_t>(i));
}

// Percent is dropped unless stacking is on too, and clustered is always the opposite of stacked.
// The overlap is written only when stacking is turned on; turning it off leaves the value as it
// is.
void xlsChart::setGrouping(bool isStacked, bool isPercent) {
  stacked = isStacked ? 1 : 0;
  percent = isStacked && isPercent ? 1 : 0;
  clustered = isStacked ? 0 : 1;
  if (isStacked) overlap = -100;
}

int32_t xlsChart::getCategoryCount() const {
  int32_t n = 0;
  for (const auto& s : series_) n = std::max(n, s->getPointCount());
  return n;
}

int32_t xlsChart::getVisibleCategoryCount() const {
  int32_t n = 0;
  for (const auto& s : series_) {
    // Starts from all points and takes off the hidden ones, so a point without a data point object
    // counts as visible.
    int32_t visible = s->getPointCount();
    for (int32_t i = 0; i < s->getPointCount(); ++i) {
      const xlsChartDataPoint* p = s->findPoint(i);
      if (p != nullptr && p->hidden) --visible;
    }
    n = std::max(n, visible);
  }
  return n;
}

// Needs a non-null series. For columns holding 5, -3 and 4 in one category, the base of the third
// is 5, since the negative value belongs to the other side; for areas it is 2. Zero counts with
// the positive values.
bool xlsChart::sumBefore(const xlsChartSeries* series, int32_t index, double value, double* base) const {
  double sum = 0;
  // Columns and lines stack each sign apart; an area stack is one band per
  // series over the whole running sum, whatever the signs.
  const bool splitBySign = series->effectiveChartType() != xlsChartModel::kArea;
  for (const xlsChartSeries* s : plotOrder()) {
    if (s == series) break;
    if (s->getAxisGroup() != series->getAxisGroup() || !s->isVisible()) continue;
    // Bar types and other types in one chart form separate stacks, so a line does not start on top
    // of the columns.
    if (isBarType(series->effectiveChartType()) != isBarType(s->effectiveChartType())) continue;
    if (!stacks(s)) continue;
    double v = 0;
    if (!s->valueAt(index, &v)) continue;
    if (splitBySign && (v < 0) != (value < 0)) continue;
    const double next = sum + v;
    // A sum that would overflow is not taken over, so the base stays finite.
    if (std::isfinite(next)) sum = next;
  }
  *base = sum;
  return true;
}

// Adds absolute values over the whole category, not just the series before this one. False means
// the total is zero and must not be used as a divisor.
bool xlsChart::categoryTotal(const xlsChartSeries* series, int32_t index, double* total) const {
  double sum = 0;
  for (const auto& s : series_) {
    if (s->getAxisGroup() != series->getAxisGroup() || !s->isVisible() || !stacks(s.get())) continue;
    double v = 0;
    if (!s->valueAt(index, &v)) continue;
    const double next = sum + std::fabs(v);
    if (std::isfinite(next)) sum = next;
  }
  *total = sum;
  return sum > 0;
}

// Gives the two ends of a series' band at one point, and false if there is no value there. In
// percent charts both ends are scaled by the category total: base 30, value 20 and total 200 give
// 15 to 25.
bool xlsChart::stackedPair(const xlsChartSeries* series, int32_t index, double* base, double* top) const {
  double v = 0;
  if (series == nullptr || !series->valueAt(index, &v)) return false;
  if (!stacks(series)) {
    *base = 0;
    *top = v;
    return true;
  }
  double b = 0;
  sumBefore(series, index, v, &b);
  double t = b + v;
  if (!std::isfinite(t)) t = b;
  if (isPercentStacked()) {
    double total = 0;
    // A category whose values are all zero gets an empty band at 0 instead of a division by zero.
    if (!categoryTotal(series, index, &total)) {
      *base = *top = 0;
      return true;
    }
    b = b / total * 100.0;
    t = t / total * 100.0;
  }
  *base = b;
  *top = t;
  return true;
}

// Finds the lowest and highest position the visible series of one axis group reach. Without any
// value it returns false and leaves lo and hi untouched.
bool xlsChart::valueRange(int32_t group, double* lo, double* hi) const {
  bool any = false;
  double mn = 0, mx = 0;
  const auto take = [&](double a, double b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return;
    if (!any) {
      mn = std::min(a, b), mx = std::max(a, b), any = true;
    } else {
      mn = std::min(mn, std::min(a, b)), mx = std::max(mx, std::max(a, b));
    }
  };
  const std::vector<xlsChartSeries*> order = plotOrder();
  if (!isStacked()) {
    for (const xlsChartSeries* s : order) {
      if (s->getAxisGroup() != group || !s->isVisible()) continue;
      for (int32_t i = 0; i < s->getPointCount(); ++i) {
        double v = 0;
        if (s->valueAt(i, &v)) take(v, v);
      }
    }
  } else {
    // One pass in plot order: the running sums on both sides of zero.
    const int32_t n = getCategoryCount();
    // Both sides start at 0, so a stacked category always includes zero: values 5 and 3 give 0 to
    // 8.
    std::vector<double> pos(static_cast<size_t>(n), 0.0), neg(static_cast<size_t>(n), 0.0);
    std::vector<uint8_t> used(static_cast<size_t>(n), 0);
    for (const xlsChartSeries* s : order) {
      if (s->getAxisGroup() != group || !s->isVisible()) continue;
      for (int32_t i = 0; i < s->getPointCount() && i < n; ++i) {
        double v = 0;
        if (!s->valueAt(i, &v)) continue;
        // The unstacked series of a combination chart reach their values.
        if (!stacks(s)) {
          take(v, v);
          continue;
        }
        double& side = v < 0 ? neg[static_cast<size_t>(i)] : pos[static_cast<size_t>(i)];
        const double next = side + v;
        if (std::isfinite(next)) side = next;
        used[static_cast<size_t>(i)] = 1;
      }
    }
    for (int32_t i = 0; i < n; ++i) {
      // Categories without a stacked value are skipped, since their 0 to 0 would otherwise pull
      // the range to zero.
      if (!used[static_cast<size_t>(i)]) continue;
      double a = neg[static_cast<size_t>(i)], b = pos[static_cast<size_t>(i)];
      if (isPercentStacked()) {
        // a is zero or negative, so b - a is the sum of the absolute values. Sides of -20 and 60
        // give a total of 80 and become -25 and 75.
        const double total = b - a;
        if (total > 0) a = a / total * 100.0, b = b / total * 100.0;
      }
      take(a, b);
    }
  }
  if (!any) return false;
  *lo = mn;
  *hi = mx;
  return true;
}

void xlsChart::updateRanges() {
  const int32_t categories = getVisibleCategoryCount();
  for (xlsChartAxis* cat : {categoryAxis_.get(), categoryAxis2_.get()}) {
    if (cat == nullptr) continue;
    xlsChartCategoryScale* c = cat->categoryScale();
    if (c == nullptr) continue;
    c->categoryCount = categories > 0 ? categories : 1;
    // Cleared before the date test, so an axis that is no longer a date axis does not keep old
    // slots.
    c->dateSlots.clear();
    if (c->dateAxis == 0 || series_.empty()) continue;
    // A date axis: the first series' shown points by their dates (numbers;
    // a category of text leaves the axis in category order).
    const xlsChartSeries* first = series_.front().get();
    std::vector<double> dates;
    bool numbers = true;
    for (int32_t i = 0; i < first->getPointCount() && numbers; ++i) {
      const xlsChartDataPoint* p = first->findPoint(i);
      if (p != nullptr && p->hidden) continue;
      // A shown point without a category keeps its place as NaN, which placeDates reads as no
      // date. Hidden points add no entry at all.
      double v = std::nan("");
      if (p != nullptr && p->hasCategoryNumber) {
        v = p->categoryNumber;
      } else if (p != nullptr && !p->category.empty()) {
        char* end = nullptr;
        v = std::strtod(p->category.c_str(), &end);
        // The whole text must parse as a number. "45000" passes, while "3 Jan" stops at the blank
        // and puts the axis back in category order.
        numbers = end != p->category.c_str() && *end == 0;
      }
      dates.push_back(v);
    }
    // The plain count is set again on failure, because placeDates works on the same scale and the
    // axis must then count categories.
    if (!numbers || !c->placeDates(dates, model_ != nullptr && model_->date1904 != 0))
      c->categoryCount = categories > 0 ? categories : 1;
  }
  for (int32_t g = 0; g < 2; ++g) {
    xlsChartAxis* axis = valueAxes_[g].get();
    xlsChartValueScale* v = axis != nullptr ? axis->valueScale() : nullptr;
    if (v == nullptr) continue;
    double lo = 0, hi = 0;
    // A group without values ends up with the range 0 to 0.
    if (!valueRange(g, &lo, &hi)) {
      if (g == 1 || !valueRange(0, &lo, &hi)) lo = hi = 0;
    }
    if (v->isLogarithmic()) {
      // Logarithmic scales cover the positive values only.
      if (!(lo > 0)) lo = hi > 0 ? hi : 1;
      if (!(hi > 0)) hi = 1;
    }
    // Both setters act only while their automatic bit is set, so bounds fixed by the user survive
    // each update.
    v->setDataMinimum(lo, false);
    v->setDataMaximum(hi);
  }
}

void xlsChartLayoutRect::reset() {
  autoPosition = autoSize = 1;
  grbitFrt = 0;
  dwCheckSum = 0;
  inner = 0;
  xTL = yTL = xBR = yBR = 0;
  wXMode = wYMode = wWidthMode = wHeightMode = 0;
  x = y = w = h = 0;
  topLeftMode = bottomRightMode = 2;
  clearBounds();
}

// Copies position, size, modes and bounds. grbitFrt and dwCheckSum are not copied, so the target
// keeps its own.
void xlsChartLayoutRect::copyFrom(const xlsChartLayoutRect& o) {
  left = o.left, top = o.top, width = o.width, height = o.height;
  autoPosition = o.autoPosition, autoSize = o.autoSize;
  xTL = o.xTL, yTL = o.yTL, xBR = o.xBR, yBR = o.yBR;
  wXMode = o.wXMode, wYMode = o.wYMode, wWidthMode = o.wWidthMode, wHeightMode = o.wHeightMode;
  x = o.x, y = o.y, w = o.w, h = o.h;
  inner = o.inner;
  topLeftMode = o.topLeftMode, bottomRightMode = o.bottomRightMode;
  automatic = o.automatic, xMode = o.xMode, yMode = o.yMode;
}

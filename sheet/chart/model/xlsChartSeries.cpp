/*
 * Stores the points of a series and works out what a series, its points and its markers show.
 * Points are held sparsely: the setters go through pointAt, which creates a point on demand, while
 * readers use findPoint and must accept null. Questions about type, blanks and 3D are answered
 * through the owning plot and its model, with fallbacks when these are absent. Automatic marker
 * shapes, sizes and colours follow from the series index and the chart's style number.
 */
#include "sheet/chart/model/xlsChartSeries.h"

#include <algorithm>
#include <cmath>

#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartStyle.h"
#include "common/context/KrEngineContext.h"

// The count covers, in this order, the value, the category number and the bubble size; holds and
// getNumber use the same order for their index. A count set on the point itself wins over the one
// its chart type gives.
int32_t xlsChartDataPoint::getValueCount(const xlsChartSeries& series) const {
  if (valueCount_ >= 1) return valueCount_;
  const int16_t type = series.effectiveChartType();
  if (type == xlsChartModel::kBubble) return 3;
  if (type == xlsChartModel::kScatter) return 2;
  const xlsChart* plot = series.owner();
  const xlsChartAxis* category = plot != nullptr ? plot->getCategoryAxis() : nullptr;
  return category != nullptr && category->valueScale() != nullptr ? 2 : 1;
}

bool xlsChartDataPoint::holds(int32_t i, const xlsChartSeries& series) const {
  if (i < 0 || i >= getValueCount(series)) return false;
  double size = 0;
  // The bubble size is not kept in the point but looked up in the series options under the point's
  // own index.
  return i == 0 ? hasValue_ : i == 1 ? hasCategoryNumber != 0 : series.options.bubbleSize(index_, &size);
}

double xlsChartDataPoint::getNumber(int32_t i, const xlsChartSeries& series) const {
  if (!holds(i, series)) return 0.0;
  double size = 0;
  if (i == 0) return value_;
  if (i == 1) return categoryNumber;
  return series.options.bubbleSize(index_, &size) ? size : 0.0;
}

bool xlsChartDataPoint::hasAllValues(const xlsChartSeries& series) const {
  // A bubble point with a value and a size still fails here at i == 1 when its category was set as
  // plain text.
  for (int32_t i = getValueCount(series) - 1; i >= 0; --i)
    if (!holds(i, series)) return false;
  return true;
}

void xlsChartDataPoint::setValue(double v) {
  // NaN and infinities empty the point, but value_ keeps its former number, so readers have to ask
  // hasValue_ first.
  if (!std::isfinite(v)) {
    hasValue_ = false;
    return;
  }
  value_ = v;
  hasValue_ = true;
}

xlsChartArea* xlsChartDataPoint::createArea(const xlsChartArea& seriesArea) {
  // seriesArea matters only on the first call; later calls return the point's own area as it
  // stands.
  if (!area_) {
    area_ = std::make_unique<xlsChartArea>();
    area_->copyFrom(seriesArea);
  }
  return area_.get();
}

xlsChartSeries::xlsChartSeries(xlsChart* owner, int32_t dataIndex) : owner_(owner), dataIndex_(dataIndex) {}

xlsChartSeries::~xlsChartSeries() = default;

void xlsChartSeries::setPointCount(int32_t n) {
  if (n < 0) n = 0;
  if (n > kMaxPoints) n = kMaxPoints;
  pointCount_ = n;
  // Shrinking destroys the points past n. Growing raises only the count, so points_ may be shorter
  // than pointCount_ until pointAt fills it.
  if (static_cast<int32_t>(points_.size()) > n) points_.resize(static_cast<size_t>(n));
}

xlsChartDataPoint* xlsChartSeries::pointAt(int32_t index) {
  if (index < 0 || index >= pointCount_) return nullptr;
  if (index >= static_cast<int32_t>(points_.size())) points_.resize(static_cast<size_t>(index) + 1);
  // Slots skipped by the resize stay null. The vector holds owning pointers, so addresses of
  // points handed out earlier survive its growth.
  std::unique_ptr<xlsChartDataPoint>& slot = points_[static_cast<size_t>(index)];
  if (!slot) slot = std::make_unique<xlsChartDataPoint>(index);
  return slot.get();
}

const xlsChartDataPoint* xlsChartSeries::findPoint(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(points_.size())) return nullptr;
  return points_[static_cast<size_t>(index)].get();
}

xlsChartDataPoint* xlsChartSeries::findPoint(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(points_.size())) return nullptr;
  return points_[static_cast<size_t>(index)].get();
}

void xlsChartSeries::setValue(int32_t index, double v) {
  if (xlsChartDataPoint* p = pointAt(index)) p->setValue(v);
}

void xlsChartSeries::setCategory(int32_t index, const std::string& text) {
  // Clearing the flag keeps a number left by an earlier setCategoryNumber from passing as the
  // value of the new text.
  if (xlsChartDataPoint* p = pointAt(index)) p->category = text, p->hasCategoryNumber = 0;
}

void xlsChartSeries::setCategoryNumber(int32_t index, const std::string& text, double number) {
  if (xlsChartDataPoint* p = pointAt(index)) p->category = text, p->categoryNumber = number, p->hasCategoryNumber = 1;
}

bool xlsChartSeries::valueAt(int32_t index, double* v) const {
  const xlsChartDataPoint* p = findPoint(index);
  // A hidden point answers like an empty one, which keeps it out of the value ranges and stacked
  // sums.
  if (p == nullptr || !p->hasValue() || p->hidden) return false;
  if (v) *v = p->getValue();
  return true;
}

std::string xlsChartSeries::displayName() const {
  // A name whose cell is gone ("#REF!") names nothing: the default stands.
  if (hasName_ && name_ != "#REF!") return name_;
  return xlsChartTexts::seriesName(dataIndex_, xlsChartTexts::currentLocale());
}

void xlsChartSeries::setAxisGroup(int32_t group) {
  // The group selects one of the plot's two value axes; another number is ignored and the old
  // group stays.
  if (group == 0 || group == 1) axisGroup_ = group;
}

bool xlsChartSeries::isCombinableType(int16_t type) const {
  const xlsChartModel* chart = owner_ != nullptr ? owner_->model() : nullptr;
  // A series can take a type of its own only once the chart itself is a combination; bar, pie,
  // doughnut and bubble are refused even then.
  if (chart == nullptr || chart->getChartType() != xlsChartModel::kCombination) return false;
  return type == 0 || type == 1 || type == 2 || type == 3 || type == 8 || type == 10;
}

bool xlsChartSeries::setChartType(int16_t type) {
  if (!isCombinableType(type)) return false;
  chartType_ = type;
  return true;
}

bool xlsChartSeries::drawsLines() const {
  const xlsChartModel* chart = owner_ != nullptr ? owner_->model() : nullptr;
  // Tested before the trendline, so in a 3D plot a trendline gives no line either.
  if (owner_ != nullptr && owner_->is3D) return false;
  if (trendline) return true;
  const int16_t type = effectiveChartType();
  if (type == xlsChartModel::kLine) return true;
  if (type == xlsChartModel::kScatter) {
    // Marker-only scatter styles draw no line unless the series gives one.
    const int16_t style = owner_ != nullptr ? owner_->types.scatterStyle : 3;
    const bool hasLine = (style != 0 && style != 3) || autoLine == 0;
    return hasLine && area.line.style != kChartNoLine;
  }
  // chart is set only when owner_ is, so owner_ can be dereferenced here.
  if (chart != nullptr && owner_->types.radarStyle == 4) return false;
  return type == xlsChartModel::kRadar;
}

bool xlsChartSeries::skipsEmptyPoints() const { return owner_ == nullptr || owner_->dispBlanksAs != 1; }

int32_t xlsChartSeries::countPointsWithValues() const {
  // With blanks not skipped, every index counts, even one that has no point object.
  if (!skipsEmptyPoints()) return pointCount_;
  const bool bubble = effectiveChartType() == xlsChartModel::kBubble;
  int32_t n = 0;
  for (int32_t i = 0; i < pointCount_; ++i) {
    const xlsChartDataPoint* p = findPoint(i);
    double size = 0;
    if (p != nullptr && p->hasValue() && (!bubble || options.bubbleSize(i, &size))) ++n;
  }
  return n;
}

bool xlsChartSeries::pointsDiffer(int32_t property) const {
  if (property != 52 && property != 53) return false;
  // A point without a label compares as flags 0 or as the default placement, so it equals a label
  // that holds just that.
  const auto setting = [&](int32_t i) -> int32_t {
    const xlsChartDataLabel* l = labelOf(i);
    if (l == nullptr) return property == 52 ? 0 : xlsChartDataLabel::kDefault;
    return property == 52 ? l->flags : l->placement;
  };
  // Comparing neighbours is enough: if no neighbouring pair differs, all points are alike.
  for (int32_t i = 1; i < pointCount_; ++i)
    if (setting(i) != setting(i - 1)) return true;
  return false;
}

int16_t xlsChartSeries::effectiveChartType() const {
  // A negative chartType_ means the series has no type of its own. In a combination chart such a
  // series then reports kCombination, not a drawable type.
  if (chartType_ >= 0) return chartType_;
  const xlsChartModel* chart = owner_ != nullptr ? owner_->model() : nullptr;
  return chart != nullptr ? chart->getChartType() : 0;
}

// ---- marker -------------------------------------------------------------------------

int16_t xlsChartMarker::autoMarkerType(int32_t index) {
  static const int16_t kTable[] = {kDiamond, kSquare, kTriangle, kX, kStar, kCircle, kPlus, kDot, kDash};
  // The second modulo keeps negative indexes inside the table: -1 % 9 is -1, and adding 9 gives 8,
  // the last entry.
  return kTable[((index % 9) + 9) % 9];
}

int32_t xlsChartMarker::autoMarkerSize(const xlsChartModel* chart) {
  if (chart == nullptr) return 140;
  const int32_t row = (chart->styleNumber + 7) / 8;
  // Styles 1 to 8 give 140, styles 25 to 32 give 260 and the rest 180.
  return row == 1 ? 140 : row == 4 ? 260 : 180;
}

int32_t xlsChartMarker::autoLineColor(xlsChartModel* chart, int32_t index) {
  if (chart == nullptr) return 8;
  const xlsChartHost* host = chart->getOwner();
  const int32_t count = chart->getPlot() != nullptr ? chart->getPlot()->getSeriesCount() : 0;
  // The count passed always exceeds the index: index 5 in a chart of 3 series is coloured as one
  // of 6.
  return xlsChartStyle::seriesColor(chart, index, std::max(count, index + 1), chart->styleNumber,
                                    host == nullptr || host->isOoxmlWorkbook());
}

int32_t xlsChartMarker::autoFillColor(xlsChartModel* chart, int32_t index) {
  const int16_t type = autoMarkerType(index);
  // These shapes consist of strokes alone, so they get -1 in place of a fill colour.
  if (type == kX || type == kStar || type == kPlus) return -1;
  return autoLineColor(chart, index);
}

xlsPalette* xlsChartMarker::getPalette(xlsChartModel* chart) {
  return chart != nullptr ? chart->getPalette() : nullptr;
}

void xlsChartMarker::copyMarker(const xlsChartMarker& source) {
  markerType = source.markerType;
  size = source.size;
  autoSize = source.autoSize;
  fillColor = source.fillColor;
  lineColor = source.lineColor;
  automatic = source.automatic;
  noLine = source.noLine;
  noFill = source.noFill;
  lineAutomatic = source.lineAutomatic;
  fillAutomatic = source.fillAutomatic;
  tokenGiven = source.tokenGiven;
  tokenTag = source.tokenTag;
  tokenParent = source.tokenParent;
  tokenValue = source.tokenValue;
}

void xlsChartMarker::copyShown(const xlsChartMarker& seriesMarker, int32_t seriesIndex) {
  copyMarker(seriesMarker);
  // A marker set by hand is copied as it is. An automatic one is resolved for the series index:
  // index 3 gives kX, which also sets noFill, and both colours become kSeriesColour instead of the
  // copied ones.
  if (!seriesMarker.automatic) return;
  markerType = autoMarkerType(seriesIndex);
  size = seriesMarker.autoSize;
  lineColor = fillColor = xlsChartDataPoint::kSeriesColour;
  noLine = 0;
  noFill = markerType == kX || markerType == kStar || markerType == kPlus ? 1 : 0;
}

xlsChartMarker* xlsChartDataPoint::createMarker(const xlsChartMarker& seriesMarker, int32_t seriesIndex) {
  // The series marker is only the starting point; once the point has its own marker, later calls
  // ignore both arguments.
  if (!marker) {
    marker = std::make_unique<xlsChartMarker>();
    marker->copyShown(seriesMarker, seriesIndex);
  }
  return marker.get();
}

void xlsChartMarker::set(int32_t line, int32_t fill, int32_t twips, int16_t type, bool isAutomatic, bool withoutLine,
                         bool withoutFill) {
  lineColor = line;
  fillColor = fill;
  size = twips;
  markerType = type;
  automatic = isAutomatic ? 1 : 0;
  // One flag governs the marker, its line and its fill alike; autoSize and the token fields keep
  // what they had.
  lineAutomatic = fillAutomatic = automatic;
  noLine = withoutLine ? 1 : 0;
  noFill = withoutFill ? 1 : 0;
}

void xlsChartMarker::reset(xlsChartModel* chart, int32_t index) {
  // Size and colours are stored as computed for the chart's present style number and series count,
  // so both should be set before this runs.
  size = autoSize = autoMarkerSize(chart);
  const int32_t format = KrGetFileFormat();
  // File formats 10 and 19 start without a marker shape, yet the colours below are still those of
  // the index.
  markerType = format == 10 || format == 19 ? static_cast<int16_t>(kNone) : autoMarkerType(index);
  lineColor = autoLineColor(chart, index);
  fillColor = autoFillColor(chart, index);
  noLine = 0;
  noFill = 0;
  automatic = 1;
}

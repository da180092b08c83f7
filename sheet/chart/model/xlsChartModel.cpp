/*
 * Keeps one chart's state and answers questions that depend on its type code. Only the legend
 * exists after construction; initChildren makes the other parts, so queries that may run earlier
 * test plot_ first. setHost, setChartType and applyNewChartDefaults mark the chart dirty, and
 * isReady later clears the mark, judges the counts and refreshes the plot's ranges. Colour lookups
 * go through the host's palette, or through one the chart owns.
 */
#include "sheet/chart/model/xlsChartModel.h"

#include <algorithm>

#include "sheet/base/xlsPalette.h"

xlsChartModel::xlsChartModel() : legend_(std::make_unique<xlsChartLegend>(this)) {}

xlsChartModel::~xlsChartModel() = default;

void xlsChartModel::initChildren() {
  chartAreaText_ = std::make_unique<xlsChartText>(this);
  chartAreaText_->area.setSolidFill(9);
  chartAreaText_->area.setLine(23, 15);
  title_ = std::make_unique<xlsChartTitle>(this, xlsChartTitle::kChartTitle);
  title_->heightTwips = 360;
  title_->bold = 1;
  title_->area.makeAutomatic(true);
  plot_ = std::make_unique<xlsChart>(this);
}

void xlsChartModel::resetState(xlsChartHost* host) {
  if (!plot_) initChildren();
  dirty_ = 1;
  chartType_ = 0;
  subType = -1;
  host_ = host;
  // The plot goes back to a new one in place (readers and frames keep its
  // address): a chart read again must not keep the series and axes of the
  // part read before.
  {
    const xlsChart fresh(this);
    plot_->copyPlot(fresh);
  }
  legend_->init();
  chartAreaText_->resetAsDefault();
}

void xlsChartModel::setHost(xlsChartHost* host) {
  if (host == host_) return;
  host_ = host;
  markDirty();
}

xlsPalette* xlsChartModel::getPalette() {
  if (host_ != nullptr) {
    if (xlsPalette* p = host_->getPalette()) return p;
  }
  // Made on first need and then kept, so indexes handed out without a host go on referring to the
  // same palette object.
  if (!ownPalette_) ownPalette_ = std::make_unique<xlsPalette>(true);
  return ownPalette_.get();
}

int32_t xlsChartModel::colorIndexOf(uint32_t rgb) {
  rgb &= 0xFFFFFF;
  xlsPalette* palette = getPalette();
  // Slots are indexes into one particular palette, so a change of palette, for example through
  // setHost, empties the cache before it is searched.
  if (palette != colourPalette_) colourSlots_.clear(), colourPalette_ = palette;
  const auto found = colourSlots_.find(rgb);
  // A cached slot counts only while the palette still holds this colour there; otherwise the
  // palette is searched again.
  if (found != colourSlots_.end() && (palette->getColor(found->second) & 0xFFFFFF) == rgb) return found->second;
  const int32_t slot = palette->indexOf(rgb, true);
  // The cap bounds the memory used: past it, new colours still get their index but are searched
  // for on each call.
  if (colourSlots_.size() < 100000) colourSlots_[rgb] = slot;
  return slot;
}

void xlsChartModel::setChartType(int16_t code) {
  if (code == chartType_) return;
  const int16_t previous = chartType_;
  chartType_ = code;
  if (previous == kCombination) subType = -1;
  // The X axes of scatter and bubble charts are value axes, category axes
  // in every other chart; a scale of the kind the axis has stays as read.
  if (plot_) {
    const int32_t kind = isXY() ? 1 : 0;
    for (xlsChartAxis* axis : {plot_->getCategoryAxis(), plot_->getSecondaryCategoryAxis()}) {
      if (axis == nullptr) continue;
      const bool isValue = axis->valueScale() != nullptr;
      // From column to scatter, kind is 1 and a category scale is not a value scale, so the kind
      // is set; from scatter to bubble a value scale stays untouched.
      if (isValue != (kind == 1)) axis->setScaleKind(kind);
    }
  }
  markDirty();
}

bool xlsChartModel::colorsByPoint() const {
  return chartType_ == kPie || chartType_ == kDoughnut || (plot_ && plot_->getSeriesCount() == 1);
}

bool xlsChartModel::isLineOrAreaPlain() const {
  return (chartType_ == kLine || chartType_ == kArea) && (!plot_ || !plot_->hasUpDownBars());
}

bool xlsChartModel::hasLineOrArea() const {
  if (chartType_ == kLine || chartType_ == kArea) return true;
  if (chartType_ != kCombination) return false;
  if (subType == 11) return true;
  if (!plot_) return false;
  for (int32_t i = plot_->getSeriesCount(); i-- > 0;) {
    const int16_t own = plot_->getSeries(i)->getOwnChartType();
    if (own == kLine || own == kArea) return true;
  }
  return false;
}

bool xlsChartModel::isStyleRow4or6() const {
  // Rounds up to rows of eight styles: 25 to 32 give row 4, 41 to 48 give row 6.
  const int32_t row = (styleNumber + 7) / 8;
  return row == 4 || row == 6;
}

void xlsChartModel::addListener(xlsChartListener* listener) {
  if (listener != nullptr) listeners_.push_back(listener);
}

void xlsChartModel::removeListener(xlsChartListener* listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

void xlsChartModel::notifyListeners() {
  // Runs from last to first, so a listener that removes itself inside chartChanged shifts only
  // entries already told.
  for (size_t i = listeners_.size(); i-- > 0;) listeners_[i]->chartChanged(this);
}

int32_t xlsChartModel::longestSeries() const {
  int32_t longest = 0;
  if (!plot_) return 0;
  for (int32_t i = 0; i < plot_->getSeriesCount(); ++i) {
    const xlsChartSeries* s = plot_->getSeries(i);
    if (plot_->plotVisibleOnly && s->hidden) continue;
    longest = std::max(longest, s->getPointCount());
  }
  return longest;
}

bool xlsChartModel::isReady() {
  // The verdict stays in valid_, and later calls return it without counting until the chart is
  // marked dirty again.
  if (dirty_) {
    dirty_ = 0;
    const int32_t series = plot_ ? plot_->getSeriesCount() : 0;
    const int32_t points = longestSeries();
    valid_ = series >= 1 && series <= kMaxValidSeries && points >= 1 && points <= kMaxValidPoints ? 1 : 0;
    // valid_ implies at least one series, hence a plot_ that is not null.
    if (valid_) plot_->updateRanges();
  }
  return valid_ != 0;
}

void xlsChartModel::applyNewChartDefaults() {
  if (!plot_) initChildren();
  chartAreaText_->resetAsDefault();
  chartAreaText_->area.line.setWeight(20);
  if (xlsChartAxis* value = plot_->getValueAxis(0)) {
    value->majorGridlines.visible = true;
    value->majorGridlines.line.setAutomatic(1);
    if (xlsChartTick::setKind(&value->majorTick, 2)) value->notifyChanged();
  }
  if (xlsChartAxis* category = plot_->getCategoryAxis()) {
    if (xlsChartTick::setKind(&category->majorTick, 2)) category->notifyChanged();
  }
  legend_->styleIndex = 1;
  markDirty();
}

void xlsChartModel::ensureDefaultCategories(int32_t n) {
  n = std::max(0, std::min(n, kMaxValidPoints));
  // The list holds 1, 2, 3 and so on without gaps, so an equal size means equal contents.
  if (static_cast<int32_t>(defaultCategories_.size()) == n) return;
  defaultCategories_.clear();
  for (int32_t i = 0; i < n; ++i) defaultCategories_.push_back(i + 1);
}

double xlsChartModel::getDefaultCategory(int32_t i) {
  if (i < 0) return 0;
  // Past the cap the value is computed without growing the list: index 32000 gives 32001.
  if (i >= kMaxValidPoints) return i + 1.0;
  while (static_cast<int32_t>(defaultCategories_.size()) <= i)
    defaultCategories_.push_back(static_cast<double>(defaultCategories_.size() + 1));
  return defaultCategories_[static_cast<size_t>(i)];
}

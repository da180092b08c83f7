/*
 * Paints a drawable's box, places its selection handles and turns categories and values into
 * device pixels along an axis line. The coordinate methods share the bound model, its scale, the
 * line and the flags, so bindModel, refreshFlags and setLine have to run before them. Categories
 * go through intervalCount and tickCoord, values through valueCoord and scaleCoord, and
 * crossingCoord takes either path by the kind of scale.
 */
#include "sheet/chart/draw/ChartDrawable.h"

#include <cmath>
#include <cstdlib>

#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartArea.h"
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace {

int32_t clampTo(int32_t a, int32_t v, int32_t b) {
  if (a > b) std::swap(a, b);
  return v < a ? a : (b < v ? b : v);
}

}  // namespace

void ChartDrawable::drawBox(ChartGraphics* g, const xlsChartArea& area) const {
  if (g == nullptr) return;
  g->drawArea(x, y, x + width, y + height, area);
}

void ChartDrawable::addHandles(std::vector<xlsRect>* out) const {
  // The right and bottom handles sit on the box's last pixel.
  const int32_t xs[] = {x, x + width / 2, x + width - 1};
  const int32_t ys[] = {y, y + height / 2, y + height - 1};
  // The middle of the grid is skipped, which leaves eight squares. The shift by 2 centres each on
  // its pixel: x = 10 and width = 21 give centres 10, 20, 30 and left edges 8, 18, 28.
  for (int32_t j = 0; j < 3; ++j)
    for (int32_t i = 0; i < 3; ++i)
      if (i != 1 || j != 1) out->emplace_back(xs[i] - 2, ys[j] - 2, 5, 5);
}

// ---- axis object ------------------------------------------------------------------

void ChartAxisObj::bindModel(xlsChartAxis* model) {
  model_ = model;
  scale_ = model != nullptr ? model->getScale() : nullptr;
}

void ChartAxisObj::refreshFlags() {
  // Without a model only visible changes; the other flags keep their earlier values.
  if (model_ == nullptr) {
    visible = false;
    return;
  }
  vertical = model_->isVertical();
  valueAxis = model_->getAxisType() == xlsChartAxis::kValue;
  between = true;
  dataTable = false;
  if (const xlsChartCategoryScale* c = model_->categoryScale()) {
    const xlsChartModel* chart = model_->chart();
    const xlsChart* container = chart != nullptr ? chart->getPlot() : nullptr;
    dataTable = container != nullptr && container->types.dataTable != 0;
    // Only line and area charts without up and down bars may put their
    // categories on the ticks; a date axis over a data table may not.
    const bool plain = chart != nullptr && chart->isLineOrAreaPlain();
    between = plain ? c->between != 0 : true;
    if (dataTable && c->dateAxis != 0) between = true;
  }
  visible = model_->isVisible();
}

int32_t ChartAxisObj::intervalCount() const {
  const xlsChartCategoryScale* c = model_ != nullptr ? model_->categoryScale() : nullptr;
  if (c == nullptr) return 1;
  return between ? c->getIntervalCount(true) : c->getIntervalCount(dataTable);
}

int32_t ChartAxisObj::tickCoord(int32_t i) const {
  const int64_t n = intervalCount();
  const int64_t length = getPlotLength();
  // Adding n / 2 rounds to the nearest pixel: 3 intervals over 100 pixels give 0, 33, 67 and 100.
  // The product is taken in 64 bits because i * length can overflow 32.
  const int64_t d = (static_cast<int64_t>(i) * length + n / 2) / n;
  const int32_t di = static_cast<int32_t>(d);
  // A reversed horizontal axis is not turned here but in drawnTick; a vertical one is turned here,
  // counting up from y2 unless reversed.
  if (!vertical) return line_.x1 + di;
  return scale_ != nullptr && scale_->isReversed() ? line_.y1 + di : line_.y2 - di;
}

int32_t ChartAxisObj::slotOf(int32_t c) const {
  const xlsChartCategoryScale* s = model_ != nullptr ? model_->categoryScale() : nullptr;
  return s != nullptr ? s->slotOf(c) : c;
}

int32_t ChartAxisObj::categoryWidth(int32_t i) const { return std::abs(tickCoord(i + 1) - tickCoord(i)); }

int32_t ChartAxisObj::categoryCoord(int32_t i) const {
  // Over a data table, categories on the ticks stand in their columns.
  if (!valueAxis) return between || dataTable ? midCoord(i) : tickCoord(i);
  return between ? tickCoord(i) : dataTable ? midCoord(i) : tickCoord(i);
}

bool ChartAxisObj::mirrored() const { return !vertical && scale_ != nullptr && scale_->isReversed(); }

int32_t ChartAxisObj::drawnTick(int32_t i) const {
  const int32_t t = tickCoord(i);
  return mirrored() ? line_.x1 + line_.x2 - t : t;
}

int32_t ChartAxisObj::scaleCoord(double x) const {
  const xlsChartValueScale* s = model_ != nullptr ? model_->valueScale() : nullptr;
  if (s == nullptr) return vertical ? line_.y2 : line_.x1;
  const double r = s->scaleMax - s->scaleMin;
  double t = r > 0 ? (x - s->scaleMin) / r : 0.0;
  if (!std::isfinite(t)) t = 0;
  // Holding t within 4 line lengths keeps the cast below in range; clampTo then brings the result
  // onto the line. For a range of 0 to 200, x = 50 on a vertical line from 100 to 300 gives d = 50
  // and y = 250, or 150 when reversed.
  if (t > 4) t = 4;
  if (t < -4) t = -4;
  const int32_t d = static_cast<int32_t>(getPlotLength() * t);
  if (!s->isReversed()) {
    return vertical ? clampTo(line_.y1, line_.y2 - d, line_.y2) : clampTo(line_.x1, line_.x1 + d, line_.x2);
  }
  return vertical ? clampTo(line_.y1, line_.y1 + d, line_.y2) : clampTo(line_.x1, line_.x2 - d, line_.x2);
}

int32_t ChartAxisObj::valueCoord(double v) const {
  const xlsChartValueScale* s = model_ != nullptr ? model_->valueScale() : nullptr;
  if (s == nullptr) return vertical ? line_.y2 : line_.x1;
  return scaleCoord(s->toScale(v, false));
}

int32_t ChartAxisObj::crossingCoord() const {
  if (const xlsChartValueScale* s = model_ != nullptr ? model_->valueScale() : nullptr) {
    if (s->isCrossesAtMaximum()) return scaleCoord(s->scaleMax);
    // An automatic crossing sits at zero, or at the end of the range
    // nearest to it.
    double v = s->autoCross ? 0.0 : s->crossValue;
    // Zero has no logarithm, so an automatic crossing on a logarithmic scale sits at the minimum.
    if (s->isLogarithmic()) return s->autoCross ? scaleCoord(s->scaleMin) : valueCoord(v);
    return valueCoord(v);
  }
  const xlsChartCategoryScale* c = model_ != nullptr ? model_->categoryScale() : nullptr;
  const int32_t count = intervalCount() + 1;
  int32_t k = 1;
  // crossCategory counts from 1 and is held within the ticks: 4 intervals have 5 ticks, so 0 gives
  // the first and 9 the last.
  if (c != nullptr) k = c->isCrossesAtMaximum() ? count : std::min(count, c->crossCategory < 1 ? 1 : c->crossCategory);
  return drawnTick(k - 1);
}

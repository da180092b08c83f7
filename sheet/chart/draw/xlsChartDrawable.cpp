#include "sheet/chart/draw/xlsChartDrawable.h"

#include <algorithm>

#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartTypeRenderers.h"
#include "sheet/chart/draw/ChartLineSeries.h"
#include "sheet/chart/draw/ChartPieSeries.h"
#include "sheet/chart/draw/ChartRadarSeries.h"
#include "sheet/chart/draw/ChartScatterSeries.h"
#include "sheet/chart/draw/ChartSurfacePlot.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace {

// The automatic series colours of the standard chart style, in series order,
// before the chart styles' own colour sets are built.
const uint32_t kAutomaticColours[] = {0x4F81BD, 0xC0504D, 0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646};

// Splits a text at its line feeds.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos || lines.size() >= 20) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

xlsChartDrawable::xlsChartDrawable(xlsChartModel* model) : model_(model) {}

xlsChartDrawable::~xlsChartDrawable() = default;

std::unique_ptr<ChartPlotBase> xlsChartDrawable::createPlot(xlsChartDrawable* chart, int16_t chartType) {
  switch (chartType) {
    case xlsChartModel::kColumn:
    case xlsChartModel::kBar:
      return std::make_unique<ChartColumnPlot>(chart);
    case xlsChartModel::kLine:
      return std::make_unique<ChartLinePlot>(chart);
    case xlsChartModel::kCombination:
      return std::make_unique<ChartComboPlot>(chart);
    case xlsChartModel::kArea:
      return std::make_unique<ChartAreaPlot>(chart);
    case xlsChartModel::kStepArea:
      return std::make_unique<ChartStepAreaPlot>(chart);
    case xlsChartModel::kScatter:
      return std::make_unique<ChartScatterPlot>(chart);
    case xlsChartModel::kBubble:
      return std::make_unique<ChartBubblePlot>(chart);
    case xlsChartModel::kRadar:
      return std::make_unique<ChartRadarPlot>(chart);
    case xlsChartModel::kSurface:
      return std::make_unique<ChartSurfacePlot>(chart);
    case xlsChartModel::kDoughnut:
      return std::make_unique<ChartDoughnutPlot>(chart);
    case xlsChartModel::kPie:
      return std::make_unique<ChartPiePlot>(chart);
    case xlsChartModel::kNoPlot:
      return nullptr;
    default:
      return std::make_unique<ChartAxesPlot>(chart);
  }
}

int32_t xlsChartDrawable::automaticColour(const xlsChartSeries* series, int32_t point) const {
  const xlsChart* container = model_->getPlot();
  int32_t n = series != nullptr ? series->dataIndex() : 0;
  if (container != nullptr && container->varyColors && container->getSeriesCount() == 1) n = point;
  const int32_t count = static_cast<int32_t>(sizeof(kAutomaticColours) / sizeof(kAutomaticColours[0]));
  return model_->colorIndexOf(kAutomaticColours[((n % count) + count) % count]);
}

const xlsChartArea& xlsChartDrawable::pointArea(const xlsChartSeries* series, int32_t point) const {
  const xlsChartDataPoint* p = series->findPoint(point);
  if (p != nullptr && p->ownArea() != nullptr) return *p->ownArea();
  return series->area;
}

bool xlsChartDrawable::fillColour(const xlsChartSeries* series, int32_t point, int32_t* colour) const {
  const xlsChartDataPoint* p = series->findPoint(point);
  const xlsChartArea& area = pointArea(series, point);
  const bool own = p != nullptr && p->ownArea() != nullptr;
  if ((own || !series->autoFill) && area.fill.automatic == 0) {
    if (area.fill.pattern == 0) return false;
    *colour = area.fill.foreColor;
  } else {
    *colour = automaticColour(series, point);
  }
  // Negative values of a series that inverts them are filled white.
  double v = 0;
  const bool invert = (p != nullptr && p->invertIfNegative) || series->invertIfNegative;
  if (invert && series->valueAt(point, &v) && v < 0) *colour = model_->colorIndexOf(0xFFFFFF);
  return true;
}

bool xlsChartDrawable::layout(ChartGraphics* g, const xlsRect& box) {
  setBoundsFrom(box);
  drawable_ = model_->isReady();
  title_.setBounds(0, 0, 0, 0);
  if (!drawable_) {
    plot_.reset();
    plotType_ = -2;
    return false;
  }
  const int16_t type = model_->getChartType();
  if (type != plotType_ || !plot_) {
    plot_ = createPlot(this, type);
    plotType_ = type;
  }
  const int32_t pad = g->px(120, 3);
  int32_t top = box.y + pad;
  if (model_->hasTitle()) {
    const xlsChartTitle* title = model_->getTitle();
    g->selectFont(title->heightTwips, title->bold != 0, title->effectiveColorIndex());
    const std::vector<std::string> lines = linesOf(title->shownText());
    int32_t w = 0;
    for (const std::string& l : lines) w = std::max(w, g->textWidth(l));
    const int32_t h = g->lineHeight() * static_cast<int32_t>(lines.size());
    title_.setBounds(box.x + (box.width - w) / 2, top, w, h);
    if (!title->overlay) top += h + pad / 2;
  }
  if (!plot_) return true;
  const xlsChartLayoutRect& manual = model_->getPlot()->layout;
  xlsRect plotBox(box.x + pad, top, std::max(1, box.width - 2 * pad), std::max(1, box.y + box.height - pad - top));
  bool inner = false;
  if (!manual.automatic && manual.w > 0 && manual.h > 0) {
    const auto at = [](double f, int32_t length) { return static_cast<int32_t>(f * length); };
    plotBox.setBounds(box.x + at(manual.x, box.width), box.y + at(manual.y, box.height),
                      std::max(1, at(manual.w, box.width)), std::max(1, at(manual.h, box.height)));
    inner = manual.inner != 0;
  }
  plot_->layout(g, plotBox, inner);
  return true;
}

void xlsChartDrawable::paint(ChartGraphics* g) {
  if (g == nullptr) return;
  drawBox(g, model_->getChartAreaText()->area);
  if (!drawable_) return;
  if (plot_) plot_->draw(g);
  if (model_->hasTitle()) {
    const xlsChartTitle* title = model_->getTitle();
    g->selectFont(title->heightTwips, title->bold != 0, title->effectiveColorIndex());
    int32_t y = title_.y;
    for (const std::string& line : linesOf(title->shownText())) {
      const int32_t w = g->textWidth(line);
      g->drawText(x + (width - w) / 2, y, line);
      y += g->lineHeight();
    }
  }
}

int32_t xlsChartDrawable::hitTest(int32_t px, int32_t py, int32_t* series, int32_t* point) const {
  if (series) *series = -1;
  if (point) *point = -1;
  if (!contains(px, py)) return -1;
  if (model_->hasTitle() && title_.contains(px, py)) return kChartKindTitle;
  if (drawable_ && plot_) {
    // Front to back: the last series drawn lies on top.
    for (int32_t r = plot_->getRendererCount() - 1; r >= 0; --r) {
      const ChartSeriesRenderer* renderer = plot_->getRendererAt(r);
      const int32_t hit = ChartTypeHits::pointAt(renderer, px, py);
      if (hit >= 0) {
        if (series) *series = renderer->series() != nullptr ? renderer->series()->dataIndex() : r;
        if (point) *point = hit;
        return kChartKindPoint;
      }
      if (renderer->getChartType() != 0) continue;
      const auto* bars = static_cast<const ChartBarSeries*>(renderer);
      for (int32_t i = 0; i < bars->getBarCount(); ++i) {
        const xlsRect& b = bars->getBarRect(i);
        if (b.width > 0 && b.height > 0 && b.contains(px, py)) {
          if (series) *series = renderer->series() != nullptr ? renderer->series()->dataIndex() : r;
          if (point) *point = i;
          return kChartKindPoint;
        }
      }
    }
    if (plot_->dataBox().contains(px, py)) return kChartKindPlot;
  }
  return kChartKindChart;
}

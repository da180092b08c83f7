#include "sheet/chart/draw/ChartDataTable.h"

#include <algorithm>

#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartPlot.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace {

// A table lists this many rows at most (a drawable chart has 255 series).
constexpr int32_t kMaxRows = 255;

int32_t textTwips(ChartAxesPlot* plot) {
  const xlsChartText* areaText = plot->model()->getChartAreaText();
  return areaText != nullptr ? areaText->heightTwips : 200;
}

}  // namespace

bool ChartDataTable::shown(ChartAxesPlot* plot) {
  const xlsChartModel* model = plot->model();
  if (!model->getPlot()->types.dataTable || !plot->isCategoryAxisHorizontal()) return false;
  const int16_t t = model->getChartType();
  return t == xlsChartModel::kColumn || t == xlsChartModel::kLine || t == xlsChartModel::kArea ||
         t == xlsChartModel::kCombination || t == xlsChartModel::kStepArea;
}

int32_t ChartDataTable::rowHeight(ChartGraphics* g) { return std::max(1, g->lineHeight() + g->px(40, 2)); }

void ChartDataTable::measure(ChartGraphics* g, ChartAxesPlot* plot, int32_t* height, int32_t* nameWidth) {
  *height = 0, *nameWidth = 0;
  if (!shown(plot)) return;
  g->selectFont(textTwips(plot), false, 8);
  const xlsChart* container = plot->model()->getPlot();
  const int32_t rows = std::min(container->getSeriesCount(), kMaxRows);
  int32_t widest = 0;
  for (int32_t i = 0; i < rows; ++i) widest = std::max(widest, g->textWidth(container->getSeries(i)->displayName()));
  const int32_t key = container->types.tableKeys ? g->lineHeight() : 0;
  *height = rows * rowHeight(g);
  *nameWidth = widest + key + g->px(120, 4);
}

void ChartDataTable::draw(ChartAxesPlot* plot, ChartGraphics* g) {
  if (g == nullptr || g->painter() == nullptr || !shown(plot)) return;
  ChartPlotArea* area = plot->getPlotArea(0);
  if (area == nullptr) return;
  ChartAxisObj& cat = area->categoryAxis;
  const xlsChart* container = plot->model()->getPlot();
  const xlsChartGroupOptions& o = container->types;
  int32_t height = 0, nameWidth = 0;
  measure(g, plot, &height, &nameWidth);
  g->selectFont(textTwips(plot), false, 8);
  const int32_t rh = rowHeight(g);
  const xlsRect& inner = plot->innerRect();
  // The table starts under the category labels, which are its first row.
  const int32_t labels = cat.labelExtent + g->px(75, 3) + g->px(60, 2);
  const int32_t top = inner.y + inner.height, y0 = top + labels, x0 = inner.x - nameWidth, x1 = inner.x + inner.width;
  const int32_t rows = std::min(container->getSeriesCount(), kMaxRows);
  ChartPen pen;
  pen.bgr = g->colourRef(23);
  pen.width = g->px(15, 1);
  const int32_t columns = std::max(1, cat.intervalCount());
  if (o.tableHorizontal)
    for (int32_t r = 0; r <= rows; ++r) ChartShapes::line(g, x0, y0 + r * rh, x1, y0 + r * rh, pen);
  if (o.tableVertical)
    for (int32_t c = 0; c <= columns; ++c) ChartShapes::line(g, cat.drawnTick(c), top, cat.drawnTick(c), y0 + rows * rh, pen);
  if (o.tableOutline) {
    ChartShapes::polygon(g, {KrPoint(x0, y0), KrPoint(x1, y0), KrPoint(x1, y0 + rows * rh), KrPoint(x0, y0 + rows * rh)},
                         false, 0, pen);
    ChartShapes::line(g, inner.x, top, inner.x, y0, pen);
    ChartShapes::line(g, x1, top, x1, y0, pen);
  }
  const xlsChartDrawable* chart = plot->chart();
  const int32_t lh = g->lineHeight();
  for (int32_t r = 0; r < rows; ++r) {
    const xlsChartSeries* s = container->getSeries(r);
    const int32_t y = y0 + r * rh + (rh - lh) / 2;
    int32_t x = x0 + g->px(60, 2);
    if (o.tableKeys) {
      int32_t colour = 0;
      if (chart->fillColour(s, 0, &colour)) {
        const int32_t k = std::max(2, lh * 7 / 10);
        g->fillRect(x, y + (lh - k) / 2, x + k, y + (lh - k) / 2 + k, g->colourRef(colour));
      }
      x += lh;
    }
    g->drawText(x, y, s->displayName());
    const xlsChartValueScale* scale = area->valueAxis.getModel() != nullptr ? area->valueAxis.getModel()->valueScale() : nullptr;
    for (int32_t c = 0; c < std::min(s->getPointCount(), std::min(columns, xlsChartModel::kMaxValidPoints)); ++c) {
      double v = 0;
      if (!s->valueAt(c, &v) || scale == nullptr) continue;
      const std::string text = ChartAxesPlot::formatValue(*scale, s->valueFormat, false, v);
      const int32_t mid = cat.between ? (cat.drawnTick(c) + cat.drawnTick(c + 1)) / 2 : cat.drawnTick(c);
      g->drawText(mid - g->textWidth(text) / 2, y, text);
    }
  }
}

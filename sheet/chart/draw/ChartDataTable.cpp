#include "sheet/chart/draw/ChartDataTable.h"

#include <algorithm>

#include "sheet/chart/draw/ChartAxisLabels.h"
#include "sheet/chart/draw/ChartBevel.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartLineSeries.h"
#include "sheet/chart/draw/ChartMarker.h"
#include "sheet/chart/draw/ChartPlot.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/ChartAxisScale.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace {

// A table lists this many rows at most (a drawable chart has 255 series).
constexpr int32_t kMaxRows = 255;

// Line and scatter series show their key as a piece of their line with
// their marker; the others as a square of their fill.
bool drawsLines(const xlsChartSeries* s) {
  const int16_t t = s->effectiveChartType();
  return t == xlsChartModel::kLine || t == xlsChartModel::kScatter;
}

// The table's texts take its own font and colour where the file gives
// them, else the category axis's (the chart's text size where the axis
// names none).
void selectTableFont(ChartGraphics* g, ChartAxesPlot* plot) {
  const xlsChartText* areaText = plot->model()->getChartAreaText();
  const int32_t chartTwips = areaText != nullptr ? areaText->heightTwips : 200;
  const xlsChart* container = plot->model()->getPlot();
  const xlsChartAxis* cat = container->getCategoryAxis();
  const int32_t colour = container->dataTableTextColor >= 0 ? container->dataTableTextColor
                         : cat != nullptr                   ? cat->colorIndex
                                                            : 8;
  if (container->dataTableTextTwips > 0) {
    g->selectFont(container->dataTableTextTwips, container->dataTableBold != 0, colour, container->dataTableFace);
    return;
  }
  if (cat == nullptr) {
    g->selectFont(chartTwips, false, colour);
    return;
  }
  g->selectFont(cat->fontHeightTwips > 0 ? cat->fontHeightTwips : chartTwips, false, colour, cat->faceName);
}

// The key's side k (0.7 of a line) and gap r (0.8 of a line).
int32_t keySide(int32_t lh) { return std::max(2, lh * 7 / 10); }
int32_t keyGap(int32_t lh) { return lh * 8 / 10; }

}  // namespace

bool ChartDataTable::shown(ChartAxesPlot* plot) {
  const xlsChartModel* model = plot->model();
  const xlsChart* container = model->getPlot();
  if (!container->types.dataTable) return false;
  const int16_t t = model->getChartType();
  // Bar charts list their categories across the table too.
  if (!plot->isCategoryAxisHorizontal()) return t == xlsChartModel::kBar && container->is3D == 0;
  if (container->is3D) return t == xlsChartModel::kColumn && container->getSeriesAxis() == nullptr;
  return t == xlsChartModel::kColumn || t == xlsChartModel::kLine || t == xlsChartModel::kArea ||
         t == xlsChartModel::kCombination || t == xlsChartModel::kStepArea;
}

bool ChartDataTable::headerMode(ChartAxesPlot* plot) {
  // 3-D charts and date axes leave the category names to a header row of
  // the table.
  const xlsChart* container = plot->model()->getPlot();
  const xlsChartAxis* cat = container->getCategoryAxis();
  const bool dates = cat != nullptr && cat->categoryScale() != nullptr && cat->categoryScale()->dateAxis != 0;
  return (container->is3D != 0 || dates || !plot->isCategoryAxisHorizontal()) && shown(plot);
}

int32_t ChartDataTable::rowHeight(ChartGraphics* g) { return std::max(1, g->lineHeight() + g->px(40, 2)); }

void ChartDataTable::measure(ChartGraphics* g, ChartAxesPlot* plot, int32_t* height, int32_t* nameWidth) {
  *height = 0, *nameWidth = 0;
  if (!shown(plot)) return;
  selectTableFont(g, plot);
  const xlsChart* container = plot->model()->getPlot();
  const int32_t rows = std::min(container->getSeriesCount(), kMaxRows);
  int32_t widest = 0;
  for (int32_t i = 0; i < rows; ++i) widest = std::max(widest, g->textWidth(container->getSeries(i)->displayName()));
  bool lines = false;
  for (int32_t i = 0; i < rows; ++i) lines = lines || drawsLines(container->getSeries(i));
  // The name column: the key (its side, and its gap once lines are keyed)
  // and 20 pixels of padding at full size (15 more around line keys).
  const int32_t lh = g->lineHeight();
  const int32_t pad = g->px(300, 4);
  int32_t key = 0;
  if (container->types.tableKeys) key = lines ? keyGap(lh) + g->px(225, 3) + keySide(lh) : keySide(lh);
  // In header mode the category names take a row of the table.
  *height = (rows + (headerMode(plot) ? 1 : 0)) * rowHeight(g) + (headerMode(plot) ? g->px(60, 2) : 0);
  *nameWidth = widest + key + pad;
}

void ChartDataTable::draw(ChartAxesPlot* plot, ChartGraphics* g) {
  if (g == nullptr || g->painter() == nullptr || !shown(plot)) return;
  ChartPlotArea* area = plot->getPlotArea(0);
  if (area == nullptr) return;
  ChartAxisObj& cat = area->categoryAxis;
  const xlsChart* container = plot->model()->getPlot();
  const xlsChartGroupOptions& o = container->types;
  const bool header = headerMode(plot);
  int32_t height = 0, nameWidth = 0;
  measure(g, plot, &height, &nameWidth);
  selectTableFont(g, plot);
  const int32_t rh = rowHeight(g);
  const xlsRect& inner = plot->innerRect();
  // Plain mode: the table starts under the category labels, which are its
  // first row. Header mode: right under the plot, its first row the names.
  // Bar charts: under the value axis's labels, the categories in columns of
  // equal width across the plot, the series rows from the last series up
  // (unless the categories run reversed, which turns the columns too).
  const bool across = !plot->isCategoryAxisHorizontal();
  const ChartAxisObj& under = across ? area->valueAxis : cat;
  const int16_t tickKind = under.getModel() != nullptr ? under.getModel()->majorTick.kind : 2;
  const int32_t tickLength = under.getModel() != nullptr ? under.getModel()->majorTick.length : 60;
  const int32_t labels = header && !across
                             ? g->px(60, 2)
                             : under.labelExtent + ChartAxisObj::tickExtent(tickKind, g->px(tickLength, 3)) + g->px(60, 2);
  const int32_t top = inner.y + inner.height, y0 = top + labels, x0 = inner.x - nameWidth, x1 = inner.x + inner.width;
  const int32_t rows = std::min(container->getSeriesCount(), kMaxRows);
  const int32_t first = header ? y0 + rh : y0;  // the first series row
  const int32_t last = first + rows * rh;
  // The grid in the table's line: a thin grey one while it is automatic.
  const xlsLineFormat& grid = container->dataTableArea.line;
  ChartPen pen;
  pen.bgr = g->colourRef(grid.automatic ? 23 : grid.color);
  pen.width = g->px(grid.automatic ? 15 : grid.weight, 1);
  if (grid.style == kChartNoLine) pen.width = 0;
  const int32_t columns = std::max(1, std::min(cat.intervalCount(), xlsChartModel::kMaxValidPoints));
  const int32_t columnTop = header ? y0 : top;
  const bool reversed = cat.getScale() != nullptr && cat.getScale()->isReversed();
  const auto columnEdge = [&](int32_t c) {
    return across ? inner.x + static_cast<int32_t>(static_cast<int64_t>(inner.width) * c / columns) : cat.drawnTick(c);
  };
  if (o.tableHorizontal)
    for (int32_t r = 1; r < rows; ++r) ChartShapes::line(g, x0, first + r * rh, x1, first + r * rh, pen);
  if (o.tableVertical)
    for (int32_t c = 1; c < columns; ++c) ChartShapes::line(g, columnEdge(c), columnTop, columnEdge(c), last, pen);
  if (o.tableOutline) {
    // Around the series rows, the value columns' outer edges and, in
    // header mode, the top of the header row.
    ChartShapes::polygon(g, {KrPoint(x0, first), KrPoint(x1, first), KrPoint(x1, last), KrPoint(x0, last)}, false, 0, pen);
    ChartShapes::line(g, inner.x, columnTop, inner.x, first, pen);
    ChartShapes::line(g, x1, columnTop, x1, first, pen);
    if (header) ChartShapes::line(g, inner.x, y0, x1, y0, pen);
  }
  const xlsChartDrawable* chart = plot->chart();
  const int32_t lh = g->lineHeight();
  // The column of a point (reversed bar categories read from the right).
  const auto columnOf = [&](int32_t point) { return across && reversed ? columns - 1 - point : point; };
  const auto middleOf = [&](int32_t point) {
    const int32_t c = columnOf(point);
    if (across) return (columnEdge(c) + columnEdge(c + 1)) / 2;
    return cat.between ? (cat.drawnTick(c) + cat.drawnTick(c + 1)) / 2 : cat.drawnTick(c);
  };
  if (header) {
    const std::vector<std::string> names = ChartCategoryLabelTexts(plot->model(), 0, cat.getModel());
    for (int32_t c = 0; c < std::min(columns, static_cast<int32_t>(names.size())); ++c) {
      const std::string& text = names[static_cast<size_t>(c)];
      g->drawText(middleOf(c) - g->textWidth(text) / 2, y0 + (rh - lh) / 2, text);
    }
  }
  const int32_t k = keySide(lh), gap = keyGap(lh);
  for (int32_t r = 0; r < rows; ++r) {
    const xlsChartSeries* s = container->getSeries(across && !reversed ? rows - 1 - r : r);
    const int32_t y = first + r * rh + (rh - lh) / 2;
    const int32_t keyTop = first + r * rh + (rh - k) / 2;
    int32_t x = x0 + k / 2;
    if (o.tableKeys && drawsLines(s)) {
      // A piece of the series' line through the key cell (solid, 2 points
      // wide), from k before its centre to 2k after it, and the series'
      // marker on it.
      const int32_t cell = x0 + (k + gap) / 2;
      const int32_t cx = cell + k / 2, cy = keyTop + k / 2;
      xlsLineFormat line;
      chart->seriesLine(s, -1, g->dpi(), &line);
      if (line.style != kChartNoLine) {
        line.style = 1;
        line.weight = 40;
        g->line(cx - k, cy, cx + 2 * k, cy, line);
      }
      xlsChartMarker marker;
      ChartLineSeries::seriesMarker(chart, s, -1, &marker);
      if (marker.markerType != xlsChartMarker::kNone && container->is3D == 0)
        ChartMarkerPainter::drawMarker(g, marker, cx + k / 2, cy, false, ChartBevel::styleBevels(plot->model()));
      x = cell + k + 2 * gap;
    } else if (o.tableKeys) {
      // A square of the series' fill in its outline.
      int32_t colour = 0;
      const bool filled = chart->fillColour(s, 0, &colour);
      ChartShapes::polygon(g, {KrPoint(x, keyTop), KrPoint(x + k, keyTop), KrPoint(x + k, keyTop + k), KrPoint(x, keyTop + k)},
                           filled, filled ? g->colourRef(colour) : 0, ChartShapes::seriesOutlinePen(g, chart, s, 0));
      x += k + gap / 2;
    }
    g->drawText(x, y, s->displayName());
    for (int32_t c = 0; c < std::min(s->getPointCount(), columns); ++c) {
      const std::string text = cellText(s, c);
      if (!text.empty()) g->drawText(middleOf(c) - g->textWidth(text) / 2, y, text);
    }
  }
}

std::string ChartDataTable::cellText(const xlsChartSeries* s, int32_t point) {
  double v = 0;
  if (s == nullptr || !s->valueAt(point, &v)) return std::string();
  // The value as the point's data label would show it: in full, in the
  // label's or the cell's own format, not rounded to the axis's steps.
  return xlsChartDataLabel::formatPointValue(s, point, v);
}

bool ChartDataTablePart::isShown() const { return ChartDataTable::shown(plot_); }

void ChartDataTablePart::draw(ChartGraphics* g, int32_t, xlsChartTableView*) {
  if (isShown()) ChartDataTable::draw(plot_, g);
}

int16_t ChartDataTablePart::tableChartType() const { return plot_->getChartType(); }

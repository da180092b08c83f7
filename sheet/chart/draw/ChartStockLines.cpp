/*
 * Works out the vertical decorations of line and area series, category by category, then paints
 * them, finds the one under a point or lists their selection handles. Everything rests on layout,
 * which reads coordinates the series renderers already hold, so the plot must be laid out first.
 * The static entry points keep nothing between calls: for each value group they build a fresh
 * object, run layout and then one of the other methods. Y grows downward throughout.
 */
#include "sheet/chart/draw/ChartStockLines.h"

#include <algorithm>
#include <climits>

#include "sheet/chart/draw/ChartDrawable.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartLineSeries.h"
#include "sheet/chart/draw/ChartPlot.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace {

bool lineOrArea(int16_t type) { return type == xlsChartModel::kLine || type == xlsChartModel::kArea; }

}  // namespace

void ChartStockLines::layout(ChartAxesPlot* plot, int32_t group) {
  dropLines.clear(), highLowLines.clear(), upBars.clear(), downBars.clear();
  const xlsChartModel* model = plot->model();
  const xlsChart* container = model->getPlot();
  // Set ahead of the early returns, so an object whose layout found nothing still has its
  // container and simply draws empty lists.
  this->container = container;
  const int16_t type = model->getChartType();
  if (type != xlsChartModel::kLine && type != xlsChartModel::kArea && type != xlsChartModel::kCombination) return;
  // A 3-D box draws its drop lines on the ribbons' fronts itself.
  const bool drops = container->types.dropLines != 0 && container->dropLines.style != kChartNoLine &&
                     !(container->is3D && plot->box3D() != nullptr);
  const bool highLow = container->types.hiLowLines != 0 && container->highLowLines.style != kChartNoLine;
  const bool upDown = container->hasUpDownBars();
  if (!drops && !highLow && !upDown) return;
  ChartPlotArea* area = plot->getPlotArea(group);
  // The decorations are all upright, with one x per category, so a plot with its categories on the
  // vertical axis gets none.
  if (area == nullptr || !plot->isCategoryAxisHorizontal()) return;
  ChartAxisObj& cat = area->categoryAxis;
  ChartAxisObj& val = area->valueAxis;
  // The line and area renderers of this group, in plot order.
  std::vector<const ChartSeriesRenderer*> renderers;
  for (int32_t i = 0; i < plot->getRendererCount(); ++i) {
    const ChartSeriesRenderer* r = plot->getRendererAt(i);
    const xlsChartSeries* s = r->series();
    if (s == nullptr || !s->isVisible() || s->getAxisGroup() != group || !lineOrArea(s->effectiveChartType())) continue;
    renderers.push_back(r);
  }
  const int32_t n = static_cast<int32_t>(renderers.size());
  if (n < 1) return;
  const int32_t base = val.crossingCoord();
  const int32_t categories = std::min(container->getCategoryCount(), xlsChartModel::kMaxValidPoints);
  // The entry of each category in each line renderer (-1: none).
  std::vector<std::vector<int32_t>> entryOf(renderers.size());
  // Maps category to entry because a renderer may lack some points: entries for points 0 and 2 of
  // three categories give 0, -1, 1. Area renderers keep an empty table, which the loop below does
  // not index.
  for (size_t k = 0; k < renderers.size(); ++k) {
    const auto* line = dynamic_cast<const ChartLineSeries*>(renderers[k]);
    if (line == nullptr) continue;
    entryOf[k].assign(static_cast<size_t>(std::max(0, categories)), -1);
    for (int32_t i = 0; i < line->getEntryCount(); ++i) {
      const int32_t p = line->entryAt(i).point;
      if (p >= 0 && p < categories) entryOf[k][static_cast<size_t>(p)] = i;
    }
  }
  for (int32_t c = 0; c < categories; ++c) {
    // lo is the highest place on screen and hi the lowest. open and close mean something only once
    // any is set.
    int32_t lo = INT32_MAX, hi = INT32_MIN, open = -1, close = -1;
    bool any = false;
    for (size_t k = 0; k < renderers.size(); ++k) {
      const ChartSeriesRenderer* r = renderers[k];
      int32_t a = 0, b = 0;
      if (const auto* line = dynamic_cast<const ChartLineSeries*>(r)) {
        const int32_t i = entryOf[k][static_cast<size_t>(c)];
        if (i < 0) continue;
        a = b = line->entryAt(i).cy();
      } else if (const auto* areaSeries = dynamic_cast<const ChartAreaSeries*>(r)) {
        const std::vector<KrPoint>& o = areaSeries->outline();
        // The outline is read as running along one edge and back along the other, so category c
        // pairs with 2m - 1 - c: with m 4, category 1 takes points 1 and 6.
        const size_t m = o.size() / 2;
        if (static_cast<size_t>(c) >= m) continue;
        a = std::min(o[static_cast<size_t>(c)].y, o[2 * m - 1 - static_cast<size_t>(c)].y);
        b = std::max(o[static_cast<size_t>(c)].y, o[2 * m - 1 - static_cast<size_t>(c)].y);
      } else {
        continue;
      }
      // Renderers come in plot order, so the first with a value at this category opens and the
      // last one closes.
      if (!any) open = a;
      close = b;
      lo = std::min(lo, a), hi = std::max(hi, b);
      any = true;
    }
    if (!any) continue;
    const int32_t x = cat.categoryCoord(cat.slotOf(c));
    // One line per category, long enough to reach every point and the axis: base 200 with points
    // from 50 to 120 gives 50 to 200.
    if (drops) dropLines.push_back({x, std::min(base, lo), std::max(base, hi)});
    // n counts the group's renderers, not those with a value here, so a category with a single
    // line value still gets a high-low line and a bar, both of no height.
    if (n < 2) continue;
    if (highLow) highLowLines.push_back({x, lo, hi});
    if (upDown) {
      // The gap is a percentage of the bar's width, held within 0 to 500: a category 60 wide with
      // gap 150 gives 60 / 2.5 = 24, centred on x.
      const double w = cat.categoryWidth(c) / (std::max(0, std::min(500, static_cast<int32_t>(container->upDownGap))) / 100.0 + 1);
      xlsRect r;
      // Up: the last value lies higher (smaller y) than the first.
      const bool up = open > close;
      // The top is the smaller y: open 180 and close 120 give an up bar at 120, 60 high. Equal
      // values count as down.
      r.setBounds(static_cast<int32_t>(x - w * 0.5), up ? close : open, static_cast<int32_t>(w), std::abs(close - open));
      (up ? upBars : downBars).push_back(r);
    }
  }
}

void ChartStockLines::draw(ChartGraphics* g) const {
  if (container == nullptr) return;
  // Each set in its line record's format.
  for (const Segment& s : dropLines) g->line(s.x, s.y1, s.x, s.y2, container->dropLines);
  for (const Segment& s : highLowLines) g->line(s.x, s.y1, s.x, s.y2, container->highLowLines);
  // Bars go last so that their fill covers the high-low line running behind them.
  drawBars(g, upBars, container->upBars, true);
  drawBars(g, downBars, container->downBars, false);
}

void ChartStockLines::drawBars(ChartGraphics* g, const std::vector<xlsRect>& bars, const xlsChartArea& format, bool up) {
  if (bars.empty()) return;
  const xlsFillFormat& fill = format.fill;
  const xlsLineFormat& line = format.line;
  const bool filled = fill.automatic != 0 || fill.pattern != 0;
  // Automatic bars take palette slot 1 (up) or 0 (down) as their colour.
  const uint32_t fillBgr = g->colourRef(fill.automatic != 0 ? (up ? 1 : 0) : fill.foreColor);
  ChartPen pen{0, 0, 0};
  if (line.automatic != 0) {
    pen = ChartPen{0, std::max(1, g->px(15, 1)), 0};
  } else if (line.style != kChartNoLine) {
    pen = ChartPen{g->colourRef(line.color), std::max(1, g->lineWidth(line)), 0};
  }
  // A file's gradient or pattern fill paints as such; other fills solid.
  ChartGradient gradient;
  ChartHatch hatch;
  const bool graded = fill.automatic == 0 && ChartShapes::gradientOf(g, fill, &gradient);
  const bool hatched = !graded && fill.automatic == 0 && ChartShapes::hatchOf(g, fill, &hatch);
  for (const xlsRect& r : bars) {
    // One unit wider and taller than stored.
    const std::vector<KrPoint> box = {KrPoint(r.x, r.y), KrPoint(r.x + r.width + 1, r.y),
                                      KrPoint(r.x + r.width + 1, r.y + r.height + 1), KrPoint(r.x, r.y + r.height + 1)};
    // The gradient and hatch fills get a pen of width 0, so the frame is drawn once, by the common
    // step at the end of the loop.
    if (graded) {
      ChartShapes::gradientPolygon(g, box, gradient, ChartPen{0, 0, 0});
    } else if (hatched) {
      ChartShapes::hatchPolygon(g, box, hatch, ChartPen{0, 0, 0});
    } else if (filled) {
      g->fillRect(r.x, r.y, r.x + r.width + 1, r.y + r.height + 1, fillBgr);
    }
    // The frame runs along r.x + r.width and r.y + r.height, and the fill's extra unit reaches
    // under it. That unit also keeps a filled bar of no height one row tall.
    if (pen.visible())
      ChartShapes::polygon(g, {KrPoint(r.x, r.y), KrPoint(r.x + r.width, r.y), KrPoint(r.x + r.width, r.y + r.height),
                               KrPoint(r.x, r.y + r.height)},
                           false, 0, pen);
  }
}

void ChartStockLines::drawAll(ChartAxesPlot* plot, ChartGraphics* g) {
  if (plot == nullptr || g == nullptr || g->painter() == nullptr) return;
  for (int32_t group = 0; group < plot->getPlotAreaCount(); ++group) {
    ChartStockLines lines;
    lines.layout(plot, group);
    lines.draw(g);
  }
}

int32_t ChartStockLines::hitKind(int32_t x, int32_t y) const {
  constexpr int32_t kSlop = 3;
  auto onSegment = [&](const Segment& s) {
    const int32_t top = s.y1 < s.y2 ? s.y1 : s.y2, bottom = s.y1 < s.y2 ? s.y2 : s.y1;
    return x >= s.x - kSlop && x <= s.x + kSlop && y >= top - kSlop && y <= bottom + kSlop;
  };
  // Bars are tested before lines, and high-low lines before drop lines, since what is drawn later
  // lies on top.
  for (const xlsRect& r : upBars)
    if (r.contains(x, y)) return kChartKindUpBars;
  for (const xlsRect& r : downBars)
    if (r.contains(x, y)) return kChartKindDownBars;
  for (const Segment& s : highLowLines)
    if (onSegment(s)) return kChartKindHighLowLines;
  for (const Segment& s : dropLines)
    if (onSegment(s)) return kChartKindDropLines;
  return 0;
}

void ChartStockLines::selectionHandles(int32_t kind, std::vector<xlsRect>* out) const {
  constexpr int32_t kSize = 5, kHalf = 2;
  const std::vector<Segment>* lines = kind == kChartKindHighLowLines ? &highLowLines
                                      : kind == kChartKindDropLines  ? &dropLines
                                                                     : nullptr;
  if (lines != nullptr) {
    // A segment from 50 to 200 has its middle at 125, and its handle covers 123 to 127.
    for (const Segment& s : *lines) out->emplace_back(s.x - kHalf, (s.y1 + s.y2) / 2 - kHalf, kSize, kSize);
    return;
  }
  const std::vector<xlsRect>* bars = kind == kChartKindUpBars ? &upBars : kind == kChartKindDownBars ? &downBars : nullptr;
  // A kind that is none of the four adds nothing. out is not cleared here, which lets handlesAll
  // gather the handles of several groups.
  if (bars == nullptr) return;
  // Last bar first; the right and bottom corners one unit inside the bar.
  for (auto it = bars->rbegin(); it != bars->rend(); ++it) {
    for (int32_t cx : {it->x, it->getRight() - 1})
      for (int32_t cy : {it->y, it->getBottom() - 1}) out->emplace_back(cx - kHalf, cy - kHalf, kSize, kSize);
  }
}

int32_t ChartStockLines::hitAll(ChartAxesPlot* plot, int32_t x, int32_t y) {
  if (plot == nullptr) return 0;
  for (int32_t group = 0; group < plot->getPlotAreaCount(); ++group) {
    ChartStockLines lines;
    lines.layout(plot, group);
    // The first group with a hit wins, even if a later group has a decoration at the same place.
    if (const int32_t kind = lines.hitKind(x, y)) return kind;
  }
  return 0;
}

void ChartStockLines::handlesAll(ChartAxesPlot* plot, int32_t kind, std::vector<xlsRect>* out) {
  if (plot == nullptr || out == nullptr) return;
  for (int32_t group = 0; group < plot->getPlotAreaCount(); ++group) {
    ChartStockLines lines;
    lines.layout(plot, group);
    lines.selectionHandles(kind, out);
  }
}

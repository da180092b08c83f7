#include "sheet/chart/draw/ChartPlot.h"

#include <algorithm>
#include <utility>
#include <vector>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sheet/chart/draw/ChartAxisLabels.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/Chart3DBars.h"
#include "sheet/chart/draw/Chart3DBox.h"
#include "sheet/chart/draw/ChartBevel.h"
#include "sheet/chart/draw/Chart3DRibbons.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/draw/ChartDataTable.h"
#include "sheet/chart/draw/ChartErrorBars.h"
#include "sheet/chart/draw/ChartPieSeries.h"
#include "sheet/chart/draw/ChartStockLines.h"
#include "sheet/chart/draw/ChartTrendline.h"
#include "sheet/chart/draw/ChartTypeRenderers.h"
#include "sheet/chart/draw/ChartTextLines.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "common/text/KrUtf8.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartStyle.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {

bool isBarType(int16_t t) { return t == 0 || t == 4; }

// The number of decimals of a format code's first section, and whether it
// groups thousands or shows per cent.
void readCode(const std::string& code, int32_t* decimals, bool* grouping, bool* percent) {
  *decimals = -1, *grouping = false, *percent = false;
  if (code.empty() || code == "General") return;
  const std::string first = code.substr(0, code.find(';'));
  bool quoted = false, afterPoint = false;
  int32_t places = 0;
  bool digits = false;
  for (char c : first) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '0' || c == '#' || c == '?') {
      digits = true;
      if (afterPoint) ++places;
    } else if (c == '.') {
      afterPoint = true;
    } else if (c == ',') {
      *grouping = true;
    } else if (c == '%') {
      *percent = true;
    }
  }
  if (digits) *decimals = places;
}

std::string group3(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    out += digits[i];
    if ((n - 1 - i) % 3 == 0 && i + 1 < n) out += ',';
  }
  return out;
}

// A number in a format code of the workbook's number formats; false when the
// code cannot be read or the value not shown in it.
bool formatWithCode(const std::string& code, double v, bool date1904, std::string* out) {
  xlsNumFormatContext context;
  context.date1904 = date1904;
  xlsNumFormat format;
  if (format.parse(&context, code.c_str(), nullptr, 0) != 1) return false;
  xlsFormattedText formatted;
  if (format.formatNumber(&context, v, &formatted) == 0 && format.hasDateOrTime()) return false;
  xlsTextBuffer plain;
  formatted.toDisplayText(&plain);
  std::u16string units;
  for (int32_t i = 0; i < plain.getLength(); ++i) units += static_cast<char16_t>(plain.charAt(i));
  out->clear();
  KrAppendUtf16AsUtf8(out, reinterpret_cast<const uint16_t*>(units.data()), units.size());
  return true;
}

bool isGeneral(const std::string& code) { return code.empty() || code == "General" || code == "general"; }


}  // namespace

// ---- renderers --------------------------------------------------------------------

bool ChartSeriesRenderer::isVisible() const { return series_ != nullptr && series_->isVisible(); }

const xlsRect& ChartBarSeries::getBarRect(int32_t i) const {
  static const xlsRect empty;
  if (i < 0 || i >= getBarCount()) return empty;
  return rects_[static_cast<size_t>(i)];
}

int32_t ChartBarSeries::countBarSeriesBefore() const {
  int32_t n = 0;
  const xlsChartSeries* mine = series_;
  for (int32_t i = index_ - 1; i >= 0; --i) {
    const xlsChartSeries* s = plot_->getRendererAt(i)->series();
    if (s == nullptr || s->getAxisGroup() != mine->getAxisGroup() || !isBarType(s->effectiveChartType()) ||
        s->trendline)
      break;
    ++n;
  }
  return n;
}

int32_t ChartBarSeries::countBarSeriesInCluster() const {
  // The cluster runs from the first bar series after a series of another
  // kind to the last one before the next such series.
  int32_t first = index_;
  while (first > 0) {
    const xlsChartSeries* s = plot_->getRendererAt(first - 1)->series();
    if (s == nullptr || s->getAxisGroup() != series_->getAxisGroup() || !isBarType(s->effectiveChartType())) break;
    --first;
  }
  int32_t last = index_;
  while (last + 1 < plot_->getRendererCount()) {
    const xlsChartSeries* s = plot_->getRendererAt(last + 1)->series();
    if (s == nullptr || s->getAxisGroup() != series_->getAxisGroup() || !isBarType(s->effectiveChartType())) break;
    ++last;
  }
  return last - first + 1;
}

void ChartBarSeries::layout(ChartGraphics* g) {
  rects_.clear();
  ends_.clear();
  if (series_ == nullptr) return;
  ChartAxisObj* cat = plot_->getCategoryAxisFor(series_);
  ChartAxisObj* val = plot_->getValueAxisFor(series_);
  if (cat == nullptr || val == nullptr) return;
  const xlsChart* container = plot_->model()->getPlot();
  const bool columns = plot_->isCategoryAxisHorizontal();
  const bool rev = cat->getScale() != nullptr && cat->getScale()->isReversed();
  const int32_t n = countBarSeriesInCluster();
  const int32_t p = countBarSeriesBefore();
  const double gap = (series_->gapWidth != 0 && series_->gapWidth != 100) ? series_->gapWidth : container->gapWidth;
  const double s = container->overlap;
  const double units = n + (s / 100.0) * (n - 1);
  const int32_t count = series_->getPointCount();
  rects_.resize(static_cast<size_t>(count));
  ends_.assign(static_cast<size_t>(count), 0);
  int32_t hiddenBefore = 0;
  for (int32_t k = 0; k < count; ++k) {
    const xlsChartDataPoint* point = series_->findPoint(k);
    if (point != nullptr && point->hidden) {
      ++hiddenBefore;
      continue;
    }
    const int32_t c = cat->slotOf(k - hiddenBefore);
    if (k >= static_cast<int32_t>(present.size()) || !present[static_cast<size_t>(k)]) continue;
    // Reversed horizontal category axes are mirrored here, so that the bars
    // follow their categories.
    int32_t t = cat->tickCoord(c);
    if (cat->mirrored()) t = cat->line().x1 + cat->line().x2 - t;
    const int32_t w = cat->categoryWidth(c);
    const double b = w / (units + gap / 100.0);
    const int32_t bw = static_cast<int32_t>(std::ceil(b - 1e-9));
    const int32_t off = static_cast<int32_t>(p * b * (1 + s / 100.0) + (w - units * std::trunc(b)) / 2);
    const int32_t B = val->valueCoord(base[static_cast<size_t>(k)]);
    const int32_t T = val->valueCoord(top[static_cast<size_t>(k)]);
    ends_[static_cast<size_t>(k)] = T;
    const bool betweenTicks = cat->between;
    // On a mirrored horizontal axis, t is the category's right end.
    const bool flip = columns ? (rev && cat->mirrored()) : rev;
    xlsRect& r = rects_[static_cast<size_t>(k)];
    if (columns) {
      int32_t x;
      if (betweenTicks) {
        x = flip ? t - off - bw : t + off;
      } else {
        x = flip ? t - off - bw + w / 2 : t + off - w / 2;
      }
      r.setBounds(x, std::min(B, T), bw, std::abs(T - B));
    } else {
      int32_t y;
      if (betweenTicks) {
        y = flip ? t + off : t - off - bw;
      } else {
        y = flip ? t + off - w / 2 : t - off - bw + w / 2;
      }
      r.setBounds(std::min(B, T), y, std::abs(T - B), bw);
    }
    if (series_->thinBar) {
      if (columns) {
        r.setBounds(r.x + r.width / 2, r.y, 1, r.height);
      } else {
        r.setBounds(r.x, r.y + r.height / 2, r.width, 1);
      }
    }
  }
  // Data labels by their bars.
  bindEntries(plot_->chart());
  for (int32_t k = 0; k < count && k < getEntryCount(); ++k) {
    ChartPointEntry* e = getEntry(k);
    if (e == nullptr || !e->hasLabel() || rects_[static_cast<size_t>(k)].width <= 0) continue;
    const bool negative = top[static_cast<size_t>(k)] < base[static_cast<size_t>(k)];
    xlsRect at = rects_[static_cast<size_t>(k)];
    if (const Chart3DBox* box = plot_->box3D()) {
      // On the projected front face of the column.
      double z = 0, hd = 0;
      depthRow(&z, &hd);
      const KrPoint a = box->screen(box->toBox(at.x, at.y, z - hd));
      const KrPoint b = box->screen(box->toBox(at.x + at.width, at.y + at.height, z - hd));
      at.setBounds(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    e->placeLabelIn(g, at, negative != (val->getScale() != nullptr && val->getScale()->isReversed()), !columns);
  }
}

void ChartBarSeries::depthRow(double* z, double* halfDepth) const {
  const Chart3DBox* box = plot_->box3D();
  *z = 0, *halfDepth = 0;
  if (box == nullptr) return;
  // Series along a depth axis stand one row each, the first at the front;
  // clustered and stacked columns share the one row.
  const bool rows = Chart3DBars::depthRows(plot_);
  box->row(rows ? countBarSeriesBefore() : 0, rows ? countBarSeriesInCluster() : 1, !rows, z, halfDepth);
}

bool ChartBarSeries::stackSpan(int32_t k, Chart3DBox::StackSpan* span) const {
  const xlsChart* container = plot_->model()->getPlot();
  double v = 0, base = 0, top = 0;
  if (!container->stacks(series_) || !series_->valueAt(k, &v) || !container->stackedPair(series_, k, &base, &top))
    return false;
  ChartAxisObj* val = plot_->getValueAxisFor(series_);
  if (val == nullptr) return false;
  // The stack of this point's sign: its end nearest the axis and its far end.
  double lo = base, hi = top;
  for (const xlsChartSeries* s : container->plotOrder()) {
    double sv = 0, sb = 0, st = 0;
    if (s->getAxisGroup() != series_->getAxisGroup() || !s->isVisible() || !container->stacks(s)) continue;
    if (!isBarType(s->effectiveChartType()) || !s->valueAt(k, &sv) || (sv < 0) != (v < 0)) continue;
    if (!container->stackedPair(s, k, &sb, &st)) continue;
    if (std::fabs(sb) < std::fabs(lo)) lo = sb;
    if (std::fabs(st) > std::fabs(hi)) hi = st;
  }
  span->base = val->valueCoord(lo);
  span->top = val->valueCoord(hi);
  span->baseFace = std::fabs(base - lo) < 1e-7;
  span->topFace = std::fabs(top - hi) < 1e-7;
  return true;
}

void ChartBarSeries::drawColumn3D(ChartGraphics* g, const Chart3DBox& box, int32_t k) const {
  if (g == nullptr || series_ == nullptr || k < 0 || k >= getBarCount()) return;
  const xlsRect& r = rects_[static_cast<size_t>(k)];
  int32_t colour = 0;
  if (!plot_->chart()->fillColour(series_, k, &colour)) return;
  // The shaded faces of a hatched column take the pattern's back colour.
  ChartHatch hatch;
  const bool hatched = plot_->chart()->hatchFill(g, series_, k, &hatch);
  const uint32_t front = hatched ? hatch.back : g->colourRef(colour);
  double z = 0, hd = 0;
  depthRow(&z, &hd);
  const xlsChartArea& area = plot_->chart()->pointArea(series_, k);
  ChartPen edge{0, 0, 0};
  if (area.line.automatic == 0 && area.line.style != kChartNoLine)
    edge = ChartPen{g->colourRef(area.line.color), std::max(1, g->lineWidth(area.line)), 0};
  const int16_t own = series_ != nullptr ? series_->barShape : int16_t(-1);
  const int16_t shape = own >= 0 ? own : plot_->model()->getPlot()->barShape;
  if (shape >= 1 && shape <= 5) {
    // A column below the axis stands on its top edge and points down; a
    // bar lies on its left end and points right, or the other way below
    // the axis.
    double v = 0;
    const bool down = series_->valueAt(k, &v) && v < 0;
    const xlsChartAxis* axis = plot_->model()->getPlot()->getValueAxis(series_->getAxisGroup());
    const bool reversed =
        axis != nullptr && axis->valueScale() != nullptr && axis->valueScale()->reversed != 0;
    const bool flipped = down != reversed;
    Chart3DBox::StackSpan span;
    const bool sliced = shape != 3 && stackSpan(k, &span);
    if (plot_->isCategoryAxisHorizontal()) {
      box.drawSolid(g, shape, r.x, flipped ? r.y + r.height : r.y, r.x + r.width,
                    flipped ? r.y : r.y + r.height, z, hd, front, edge, false, sliced ? &span : nullptr);
    } else {
      box.drawSolid(g, shape, flipped ? r.x + r.width : r.x, r.y, flipped ? r.x : r.x + r.width,
                    r.y + r.height, z, hd, front, edge, true, sliced ? &span : nullptr);
    }
  } else {
    box.drawColumn(g, r.x, r.y, r.x + r.width, r.y + r.height, z, hd, front, edge, hatched ? &hatch : nullptr,
                   ChartBevel::styleBevels(plot_->model()));
  }
}

void ChartBarSeries::draw(ChartGraphics* g) {
  if (g == nullptr || series_ == nullptr || !isVisible()) return;
  if (plot_->model()->getPlot()->is3D) {
    // Beside the lines and areas of a combination in a projected box, the
    // columns stand in the box too, the farthest first.
    if (const Chart3DBox* box = plot_->box3D()) {
      std::vector<std::pair<float, int32_t>> order;
      double z = 0, hd = 0;
      depthRow(&z, &hd);
      for (int32_t k = 0; k < getBarCount(); ++k) {
        const xlsRect& r = rects_[static_cast<size_t>(k)];
        if (r.width <= 0 || r.height <= 0) continue;
        order.emplace_back(box->projection.viewDepth(box->toBox(r.x + r.width / 2.0, r.y + r.height / 2.0, z)), k);
      }
      std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      for (const auto& o : order) drawColumn3D(g, *box, o.second);
      return;
    }
    Chart3DBars::draw(plot_, this, g);
    return;
  }
  const xlsChartDrawable* chart = plot_->chart();
  const xlsRect& clip = plot_->innerRect();
  for (int32_t k = 0; k < getBarCount(); ++k) {
    const xlsRect& r = rects_[static_cast<size_t>(k)];
    if (r.width <= 0 || r.height <= 0) continue;
    // Bars stay inside the plot box.
    const int32_t l = std::max(r.x, clip.x), t = std::max(r.y, clip.y);
    const int32_t rr = std::min(r.x + r.width, clip.x + clip.width), b = std::min(r.y + r.height, clip.y + clip.height);
    if (rr <= l || b <= t) continue;
    const xlsChartArea& area = chart->pointArea(series_, k);
    if (area.shadow) {
      // The shadow stands out by half its distance.
      const int32_t d = g->px(area.shadow->distance * 15, 1) / 2;
      g->fillRect(l + d, t + d, rr + d, b + d, g->colourRef(area.shadow->color));
    }
    int32_t colour = 0;
    if (chart->fillColour(series_, k, &colour)) {
      ChartGradient gradient;
      ChartHatch hatch;
      if (chart->gradientFill(g, series_, k, &gradient)) {
        ChartShapes::gradientPolygon(g, {KrPoint(l, t), KrPoint(rr, t), KrPoint(rr, b), KrPoint(l, b)}, gradient,
                                     ChartPen{0, 0, 0});
      } else if (chart->hatchFill(g, series_, k, &hatch)) {
        ChartShapes::hatchPolygon(g, {KrPoint(l, t), KrPoint(rr, t), KrPoint(rr, b), KrPoint(l, b)},
                                  hatch, ChartPen{0, 0, 0});
      } else if (ChartBevel::styleBevels(chart->model())) {
        ChartBevel::drawBevelledBox(g, xlsRect(l, t, rr - l - 1, b - t - 1), g->colourRef(colour), true);
      } else {
        g->fillRect(l, t, rr, b, g->colourRef(colour));
      }
    }
    // Automatic outlines draw no border, except in style rows 2 and 5, and
    // in binary workbooks, whose bars have a black hairline.
    if (area.line.automatic == 0) {
      g->frame(l, t, rr, b, area.line);
    } else if (chart->hairlineOutlines()) {
      xlsLineFormat line;
      line.set(1, 8, 0, 0);
      g->frame(l, t, rr, b, line);
    } else {
      xlsChartModel* chartModel = plot_->model();
      bool has = false;
      const int32_t border = xlsChartStyle::borderColor(chartModel, series_->dataIndex(), chartModel->styleNumber, true, &has);
      if (has) {
        xlsLineFormat line;
        line.set(1, border, 15, 0);
        g->frame(l, t, rr, b, line);
      }
    }
  }
  drawSeriesLines(g);
}

void ChartBarSeries::drawSeriesLines(ChartGraphics* g) const {
  const xlsChart* container = plot_->model()->getPlot();
  const xlsLineFormat& line = container->seriesLines;
  if (line.style == kChartNoLine || !(container->isStacked() || container->isPercentStacked())) return;
  const bool columns = plot_->isCategoryAxisHorizontal();
  int32_t previous = -1;
  for (int32_t k = 0; k < getBarCount(); ++k) {
    const xlsRect& r = rects_[static_cast<size_t>(k)];
    if (r.width <= 0 || r.height <= 0) continue;
    if (previous >= 0) {
      const xlsRect& q = rects_[static_cast<size_t>(previous)];
      const int32_t a = ends_[static_cast<size_t>(previous)], b = ends_[static_cast<size_t>(k)];
      // From the side of the earlier bar that faces this one to the side of
      // this one that faces it (categories may run either way).
      if (columns) {
        const bool rightward = r.x >= q.x;
        g->line(rightward ? q.x + q.width : q.x, a, rightward ? r.x : r.x + r.width, b, line);
      } else {
        const bool downward = r.y >= q.y;
        g->line(a, downward ? q.y + q.height : q.y, b, downward ? r.y : r.y + r.height, line);
      }
    }
    previous = k;
  }
}

// ---- plot base --------------------------------------------------------------------

ChartPlotBase::~ChartPlotBase() = default;

xlsChartModel* ChartPlotBase::model() const { return chart_->model(); }

void ChartPlotBase::layout(ChartGraphics*, const xlsRect& box, bool) {
  setBoundsFrom(box);
  rebuild();
}

std::unique_ptr<ChartSeriesRenderer> ChartPlotBase::createSeriesRenderer(xlsChartSeries*, int32_t) {
  return nullptr;
}

void ChartPlotBase::rebuild() {
  renderers_.clear();
  const xlsChart* container = model()->getPlot();
  if (container == nullptr) return;
  int32_t index = 0;
  for (xlsChartSeries* s : container->plotOrder()) {
    std::unique_ptr<ChartSeriesRenderer> r = createSeriesRenderer(s, index);
    if (!r) r = std::make_unique<ChartSeriesRenderer>(static_cast<ChartAxesPlot*>(nullptr), index);
    r->bind(s);
    renderers_.push_back(std::move(r));
    ++index;
  }
}

// ---- plot with axes ---------------------------------------------------------------

ChartAxesPlot::ChartAxesPlot(xlsChartDrawable* chart)
    : ChartPlotBase(chart),
      tablePart_(std::make_unique<ChartDataTablePart>(this)),
      tableItem_(std::make_unique<xlsChartTableItem>(tablePart_.get())) {}

ChartAxesPlot::~ChartAxesPlot() = default;

bool ChartAxesPlot::isCategoryAxisHorizontal() const {
  const xlsChartModel* chart = model();
  if (chart->getChartType() == xlsChartModel::kCombination) {
    // A combination of horizontal bars lies like a bar chart.
    const xlsChart* container = chart->getPlot();
    for (int32_t i = 0; i < container->getSeriesCount(); ++i)
      if (container->getSeries(i)->effectiveChartType() != xlsChartModel::kBar) return true;
    return container->getSeriesCount() == 0;
  }
  return chart->getChartType() != xlsChartModel::kBar;
}

ChartPlotArea* ChartAxesPlot::getPlotArea(int32_t group) const {
  for (const auto& a : areas_)
    if (a->group() == group) return a.get();
  return areas_.empty() ? nullptr : areas_.front().get();
}

ChartAxisObj* ChartAxesPlot::getCategoryAxisFor(const xlsChartSeries* series) {
  ChartPlotArea* a = getPlotArea(series != nullptr ? series->getAxisGroup() : 0);
  return a != nullptr ? &a->categoryAxis : nullptr;
}

ChartAxisObj* ChartAxesPlot::getValueAxisFor(const xlsChartSeries* series) {
  ChartPlotArea* a = getPlotArea(series != nullptr ? series->getAxisGroup() : 0);
  return a != nullptr ? &a->valueAxis : nullptr;
}

void ChartAxesPlot::resolveStacks() {
  const xlsChart* container = model()->getPlot();
  const bool stacked = container->isStacked();
  const bool percent = container->isPercentStacked();
  const int32_t n = container->getCategoryCount();
  for (int32_t group = 0; group < 2; ++group) {
    std::vector<double> pos(static_cast<size_t>(n), 0.0), neg(static_cast<size_t>(n), 0.0), total;
    if (percent) {
      total.assign(static_cast<size_t>(n), 0.0);
      for (const auto& r : renderers_) {
        const xlsChartSeries* s = r->series();
        if (s == nullptr || s->getAxisGroup() != group || !s->isVisible() || !container->stacks(s)) continue;
        for (int32_t i = 0; i < s->getPointCount() && i < n; ++i) {
          double v = 0;
          if (s->valueAt(i, &v) && std::isfinite(total[static_cast<size_t>(i)] + std::fabs(v)))
            total[static_cast<size_t>(i)] += std::fabs(v);
        }
      }
    }
    for (const auto& r : renderers_) {
      const xlsChartSeries* s = r->series();
      if (s == nullptr || s->getAxisGroup() != group) continue;
      const int32_t count = s->getPointCount();
      r->base.assign(static_cast<size_t>(count), 0.0);
      r->top.assign(static_cast<size_t>(count), 0.0);
      r->present.assign(static_cast<size_t>(count), 0);
      const bool stacks = stacked && container->stacks(s) && isBarType(s->effectiveChartType());
      for (int32_t i = 0; i < count; ++i) {
        double v = 0;
        if (!s->valueAt(i, &v)) continue;
        double b = 0, t = v;
        if (stacks && i < n && s->isVisible()) {
          double& side = v < 0 ? neg[static_cast<size_t>(i)] : pos[static_cast<size_t>(i)];
          b = side;
          t = std::isfinite(side + v) ? side + v : side;
          side = t;
          if (percent) {
            const double sum = total[static_cast<size_t>(i)];
            b = sum > 0 ? b / sum * 100.0 : 0;
            t = sum > 0 ? t / sum * 100.0 : 0;
          }
        }
        r->base[static_cast<size_t>(i)] = b;
        r->top[static_cast<size_t>(i)] = t;
        r->present[static_cast<size_t>(i)] = 1;
      }
    }
  }
}

// The data's own format when the axis follows its source (a scatter chart's
// X axis: the X values'), else the axis' own.
std::string ChartAxesPlot::labelCode(const xlsChartAxis* axis, const xlsChart* container) {
  if (axis->sourceLinked && container->getSeriesCount() > 0) {
    const xlsChartSeries* first = container->getSeries(0);
    const std::string& code = axis->getAxisType() == 0 ? first->categoryFormat : first->valueFormat;
    if (!code.empty()) return code;
  }
  return axis->numberFormat;
}

int32_t ChartAxesPlot::labelColour(xlsChartModel* chart, const std::string& code, double v, int32_t normal) {
  if (chart == nullptr || !(v < 0) || code.find("Red") == std::string::npos) return normal;
  return chart->colorIndexOf(0xFF0000);
}

std::string ChartAxesPlot::formatValue(const xlsChartValueScale& scale, const std::string& code, bool percent, double v) {
  if (!isGeneral(code) && !percent) {
    std::string text;
    const xlsChartAxis* axis = scale.axisElement();
    const bool date1904 = axis != nullptr && axis->chart() != nullptr && axis->chart()->date1904 != 0;
    if (formatWithCode(code, v, date1904, &text)) return text;
  }
  int32_t decimals = -1;
  bool grouping = false, percentCode = false;
  readCode(code, &decimals, &grouping, &percentCode);
  if (percentCode) v *= 100.0;
  if (std::fabs(v) < 1e-12 * (std::fabs(scale.majorUnit) + 1e-300)) v = 0;
  char buffer[64];
  if (decimals < 0) {
    // General: at most ten significant digits, no trailing zeros.
    if (v == 0) {
      std::snprintf(buffer, sizeof(buffer), "0");
    } else if (std::fabs(v) >= 1e11 || std::fabs(v) < 1e-9) {
      std::snprintf(buffer, sizeof(buffer), "%.5G", v);
    } else {
      std::snprintf(buffer, sizeof(buffer), "%.10G", v);
      // Steps like 0.1 summed up leave noise past the tenth digit: round to
      // the step's own decimals.
      double step = std::fabs(scale.majorUnit / (scale.unitDivisor != 0 ? scale.unitDivisor : 1.0));
      int32_t places = 0;
      while (step > 0 && step < 1 - 1e-9 && places < 10) step *= 10, ++places;
      if (places <= 10) {
        char alt[64];
        std::snprintf(alt, sizeof(alt), "%.*f", places, v);
        if (std::strlen(alt) < std::strlen(buffer)) std::snprintf(buffer, sizeof(buffer), "%s", alt);
      }
    }
  } else {
    std::snprintf(buffer, sizeof(buffer), "%.*f", decimals > 10 ? 10 : decimals, v);
    if (grouping) {
      std::string s = buffer;
      const bool negative = !s.empty() && s[0] == '-';
      if (negative) s.erase(0, 1);
      const size_t point = s.find('.');
      std::string whole = s.substr(0, point), rest = point == std::string::npos ? "" : s.substr(point);
      std::snprintf(buffer, sizeof(buffer), "%s%s%s", negative ? "-" : "", group3(whole).c_str(), rest.c_str());
    }
  }
  std::string text = buffer;
  if (text == "-0") text = "0";
  if (percentCode || percent) text += "%";
  return text;
}

void ChartAxesPlot::chooseValueDivisions(ChartGraphics* g, ChartAxisObj& axis, int32_t plotExtent, int32_t categoryLine) {
  xlsChartAxis* model = axis.getModel();
  xlsChartValueScale* scale = model != nullptr ? model->valueScale() : nullptr;
  if (scale == nullptr) return;
  if (scale->autoScale == 0 || scale->isLogarithmic() || std::fabs(scale->majorUnitRequest) > 1e-10 || g == nullptr ||
      !g->hasFont()) {
    fitToAxis(g, axis, g != nullptr && g->hasFont() ? g->lineHeight() : 12);
    return;
  }
  const xlsChart* container = model->chart() != nullptr ? model->chart()->getPlot() : nullptr;
  const xlsChartText* areaText = model->chart() != nullptr ? model->chart()->getChartAreaText() : nullptr;
  g->selectFont(model->fontHeightTwips > 0 ? model->fontHeightTwips : (areaText ? areaText->heightTwips : 200), false,
                model->colorIndex, model->faceName);
  const int32_t lh = std::max(1, g->lineHeight());
  // The label extent: the highest label up a vertical axis, the widest of
  // the data's two ends across a horizontal one.
  int32_t e = lh;
  if (!axis.vertical && container != nullptr) {
    double lo = scale->dataMin, hi = scale->dataMax;
    if (hi - lo < 2.0) {
      const double third = (hi - lo) / 3;
      lo += third, hi -= third;
    }
    const double divisor = scale->unitDivisor != 0 ? scale->unitDivisor : 1.0;
    const std::string code = labelCode(model, container);
    e = std::max(g->textWidth(formatValue(*scale, code, container->isPercentStacked(), lo / divisor)),
                 g->textWidth(formatValue(*scale, code, container->isPercentStacked(), hi / divisor)));
  }
  if (e <= 1) e = 1;
  const double room = static_cast<double>(plotExtent) - categoryLine + e;
  int32_t n = 0;
  if (axis.vertical) {
    n = std::max(1, std::min(10, ChartToInt(static_cast<float>(room) / (1.1f * static_cast<float>(e)))));
  } else {
    n = std::max(2, std::min(10, ChartToInt(room / (4.7 * lh) + 0.5)));
  }
  scale->autoScaleLinear(n, false);
  scale->buildTicks();
  scale->scaleValid = 1;
  scale->usedMajorCount = scale->majorCount;
}

void ChartAxesPlot::fitToAxis(ChartGraphics* g, ChartAxisObj& axis, int32_t labelHeight) {
  xlsChartAxis* model = axis.getModel();
  xlsChartValueScale* scale = model != nullptr ? model->valueScale() : nullptr;
  if (scale == nullptr) return;
  if (scale->autoScale == 0 || scale->isLogarithmic() || std::fabs(scale->majorUnitRequest) > 1e-10) {
    scale->scaleValid = 0;
    scale->recalcScale();
    return;
  }
  const int32_t h = std::max(1, labelHeight);
  const int32_t length = std::abs(axis.getPlotLength());
  const double factor = axis.vertical ? 1.1 : 1.3;
  int32_t d = ChartToInt((length + h) / (h * factor));
  // Horizontal value axes take as many divisions as their widest label
  // leaves room for (a fixed 4.7 characters a label cut short axes of
  // one-digit labels to five divisions: 0 to 10 by 2 for data up to 8.2).
  const xlsChart* container = model->chart() != nullptr ? model->chart()->getPlot() : nullptr;
  const bool measured = !axis.vertical && g != nullptr && g->hasFont() && container != nullptr;
  if (!axis.vertical) d = 10;
  d = std::max(1, std::min(10, d));
  // A surface chart keeps at least two divisions: its bands need them.
  const bool surface = model->chart() != nullptr && model->chart()->getChartType() == xlsChartModel::kSurface;
  if (surface) d = std::max(2, d);
  for (int32_t round = 0; round < 10; ++round) {
    scale->autoScaleLinear(d, false);
    scale->buildTicks();
    if (scale->majorCount < 2 || (surface && scale->majorCount == 2)) break;
    if (axis.vertical) {
      if (scale->majorCount <= length / (factor * h)) break;
    } else {
      int32_t widest = h / 2;
      if (measured) {
        for (int32_t i = 0; i < scale->getLabelCount(); ++i) {
          widest = std::max(widest, g->textWidth(formatValue(*scale, labelCode(model, container),
                                                             container->isPercentStacked(), scale->labelValue(i))));
        }
      }
      if (scale->majorCount * factor * std::max(1, widest) <= length) break;
    }
    d = scale->majorCount - 1;
    if (d < 1) break;
  }
  scale->scaleValid = 1;
  scale->usedMajorCount = scale->majorCount;
}

void ChartAxesPlot::layout(ChartGraphics* g, const xlsRect& box, bool inner) {
  setBoundsFrom(box);
  rebuild();
  xlsChartModel* chart = model();
  xlsChart* container = chart->getPlot();
  areas_.clear();
  const int32_t groups = container->getValueAxisCount();
  for (int32_t group = 0; group < groups; ++group) {
    auto area = std::make_unique<ChartPlotArea>(this, group);
    area->bind(container);
    areas_.push_back(std::move(area));
  }
  resolveStacks();
  const bool columns = isCategoryAxisHorizontal();
  const xlsChartText* areaText = chart->getChartAreaText();
  const int32_t textTwips = areaText != nullptr ? areaText->heightTwips : 200;
  const int32_t pad = g->px(60, 2);

  // Label margins: value labels of the first guess, category labels.
  int32_t left = 0, right = 0, bottom = 0, topMargin = 0;
  int32_t labelHeight = 0;
  // The widest label of a horizontal value axis: its last one is centred
  // on the axis' end and must stay inside the chart.
  int32_t widestAcross = 0;
  for (const auto& area : areas_) {
    for (ChartAxisObj* axis : {&area->valueAxis, &area->categoryAxis}) {
      xlsChartAxis* m = axis->getModel();
      if (m == nullptr || !axis->visible) continue;
      // The labels begin where the ticks end outside the line (a whole tick
      // below or above a horizontal value axis).
      const int32_t labelTick = ChartAxisObj::labelTickRoom(*m, axis->vertical, g->px(m->majorTick.length, 3));
      g->selectFont(m->fontHeightTwips > 0 ? m->fontHeightTwips : textTwips, false, m->colorIndex, m->faceName);
      labelHeight = std::max(labelHeight, g->lineHeight());
      int32_t extent = 0;
      if (xlsChartValueScale* v = m->valueScale()) {
        // The first guess of the automatic divisions gives the labels whose
        // room the margins keep; the axis fits its scale to its length once
        // laid out.
        if (m->getAxisType() == xlsChartAxis::kValue) {
          int32_t categoryLine = g->lineHeight();
          if (const xlsChartAxis* cm = area->categoryAxis.getModel()) {
            g->selectFont(cm->fontHeightTwips > 0 ? cm->fontHeightTwips : textTwips, false, cm->colorIndex, cm->faceName);
            if (g->hasFont()) categoryLine = g->lineHeight();
          }
          v->scaleValid = 0;
          chooseValueDivisions(g, *axis, columns ? box.height : box.width, categoryLine);
          g->selectFont(m->fontHeightTwips > 0 ? m->fontHeightTwips : textTwips, false, m->colorIndex, m->faceName);
        } else {
          v->scaleValid = 0;
          v->recalcScale();
        }
        for (int32_t i = 0; i < v->getLabelCount(); ++i)
          extent = std::max(extent, g->textWidth(formatValue(*v, labelCode(m, container), container->isPercentStacked(),
                                                            v->labelValue(i))));
      } else if (!axis->vertical && ChartDataTable::headerMode(this)) {
        // The data table's header row shows the category names.
        axis->labelExtent = 0;
      } else if (!axis->vertical) {
        // Horizontal category labels: fitted to the axis (interval, turn).
        std::vector<std::string> texts = ChartCategoryLabelTexts(chart, area->group(), m);
        if (ChartChooseDateLabels(g, axis, texts, box.width - left - right))
          texts = ChartCategoryLabelTexts(chart, area->group(), m);
        extent = ChartFitCategoryLabels(g, axis, texts, box.width - left - right, box.height / 3);
      } else {
        for (const auto& r : renderers_) {
          const xlsChartSeries* s = r->series();
          for (int32_t i = 0; s != nullptr && i < s->getPointCount() && i < 1000; ++i) {
            const xlsChartDataPoint* p = s->findPoint(i);
            if (p != nullptr) extent = std::max(extent, g->textWidth(p->category));
          }
          break;
        }
        if (extent == 0) extent = g->textWidth("10");
        // The category labels of a bar chart take at most a third of the
        // plot's width, and at least room for "9..." beyond the label gap
        // and half the font's ascent (longer labels reach over the plot).
        const int32_t gap = ChartAxisObj::labelGap(m->labelOffset, g->lineHeight());
        const int32_t least = g->textWidth("9...") + gap + g->ascent() / 2;
        const int32_t most = box.width / 3 - labelTick - pad;
        extent = most <= least ? std::max(1, least - labelTick - pad) : std::min(extent, most);
      }
      const bool vertical = axis->vertical;
      const bool categoryLabels = m->valueScale() == nullptr && !vertical;
      if (!vertical && m->valueScale() != nullptr) widestAcross = std::max(widestAcross, extent);
      const int32_t across = vertical || categoryLabels ? extent : g->lineHeight();
      const int32_t need = across + labelTick + pad;
      axis->labelExtent = across;
      const bool far = axis->farSide;
      if (vertical) {
        (far ? right : left) = std::max(far ? right : left, need);
      } else {
        (far ? topMargin : bottom) = std::max(far ? topMargin : bottom, need);
      }
      if (const xlsChartTitle* title = m->getTitle()) {
        // The title's box across the axis (wrapped, turned on vertical axes).
        int32_t tw = 0, tt = 0, hx = 0, hy = 0;
        ChartTitleDrawable::measureAxisTitleBox(g, title, vertical, chart_->width, chart_->height, &tw, &tt, &hx, &hy);
        const int32_t th = (vertical ? 2 * hx : 2 * hy) + pad;
        if (vertical) {
          (far ? right : left) += th;
        } else {
          (far ? topMargin : bottom) += th;
        }
      }
    }
  }
  // The series axis of a 3-D chart names its rows beside the plot: as much
  // room as its widest (or highest) name and its label gap, at the right on
  // at most a third of the plot's width, or above the plot when the
  // category axis stands at the far end of the value axis.
  const xlsChartAxis* seriesAxis = container->is3D ? container->getSeriesAxis() : nullptr;
  if (seriesAxis != nullptr && seriesAxis->isVisible() && !areas_.empty()) {
    g->selectFont(seriesAxis->fontHeightTwips > 0 ? seriesAxis->fontHeightTwips : textTwips, false,
                  seriesAxis->colorIndex, seriesAxis->faceName);
    if (g->hasFont()) {
      const int32_t lh = g->lineHeight();
      int32_t widest = 0;
      for (const auto& r : renderers_)
        if (r->series() != nullptr) widest = std::max(widest, g->textWidth(r->series()->displayName()));
      const int32_t e = std::max(widest, lh) + ChartAxisObj::labelGap(seriesAxis->labelOffset, lh);
      const xlsChartAxis* vm = areas_[0]->valueAxis.getModel();
      const xlsChartValueScale* vs = vm != nullptr ? vm->valueScale() : nullptr;
      const bool valFar = vs != nullptr && (vs->isCrossesAtMaximum() != vs->isReversed());
      if (valFar) {
        topMargin = std::max(topMargin, e);
      } else {
        right = std::min(std::max(right, e), box.width / 3);
      }
    }
  }
  // The data table under the category labels, its name column on the left.
  int32_t tableHeight = 0, tableNames = 0;
  ChartDataTable::measure(g, this, &tableHeight, &tableNames);
  bottom += tableHeight;
  left = std::max(left, tableNames);
  // The end labels of a value axis are centred on the ends of the axis.
  if (columns) {
    topMargin = std::max(topMargin, labelHeight / 2 + 1);
    // The X axis of a scatter or bubble chart ends in a value label too.
    if (widestAcross > 0) right = std::max(right, widestAcross / 2 + 1);
  } else {
    right = std::max(right, std::max(g->textWidth("0000"), widestAcross) / 2 + 1);
  }
  if (inner) {
    inner_.setBoundsFrom(box);
  } else {
    inner_.setBounds(box.x + left, box.y + topMargin, std::max(1, box.width - left - right),
                     std::max(1, box.height - topMargin - bottom));
    // A 3-D plot seen at right angles draws its depth beside the data
    // rectangle, toward the back: the rectangle gives the depth its room,
    // so that the walls and the backs of the solids stay inside the plot
    // (they stood out over the plot's top, and over the chart's).
    if (container->is3D && chart->getChartType() != xlsChartModel::kSurface && !Chart3DBox::applies(this)) {
      const Chart3DRibbons::Depth d = Chart3DRibbons::depthOf(this, 1, 1);
      const int32_t ox = static_cast<int32_t>(std::lround(d.dx * d.front));
      const int32_t oy = static_cast<int32_t>(std::lround(d.dy * d.front));
      const int32_t dx = std::min(std::abs(ox), inner_.width / 2), dy = std::min(std::abs(oy), inner_.height / 2);
      if (ox < 0) inner_.x += dx;
      if (oy < 0) inner_.y += dy;
      inner_.width = std::max(1, inner_.width - dx);
      inner_.height = std::max(1, inner_.height - dy);
    }
  }
  // A hidden one of two value axes leaves both axes one range: the wider
  // of the two groups' values, when the second reaches past the first.
  if (areas_.size() == 2 && (!areas_[0]->valueAxis.visible || !areas_[1]->valueAxis.visible)) {
    const double min0 = container->valueExtreme(0, true), max0 = container->valueExtreme(0, false);
    const double min1 = container->valueExtreme(1, true), max1 = container->valueExtreme(1, false);
    if (min0 > min1 || max1 > max0) {
      const double lo = std::min(min0, min1), hi = std::max(max0, max1);
      for (const auto& area : areas_) {
        xlsChartAxis* m = area->valueAxis.getModel();
        xlsChartValueScale* v = m != nullptr ? m->valueScale() : nullptr;
        if (v == nullptr) continue;
        v->setDataMinimum(lo, lo == hi);
        v->setDataMaximum(hi);
        if (v->autoScale != 0) {
          v->scaleValid = 0;
          v->recalcScale();
        }
      }
    }
  }
  // Axis lines: first along the inner box, then at the crossings.
  for (const auto& area : areas_) {
    area->setBoundsFrom(inner_);
    ChartAxisObj& cat = area->categoryAxis;
    ChartAxisObj& val = area->valueAxis;
    const int32_t l = inner_.x, t = inner_.y, r = inner_.x + inner_.width, b = inner_.y + inner_.height;
    if (columns) {
      cat.setLine(l, b, r, b);
      val.setLine(l, t, l, b);
    } else {
      cat.setLine(l, t, l, b);
      val.setLine(l, b, r, b);
    }
    fitToAxis(g, val, labelHeight);
    const int32_t crossValue = val.crossingCoord();
    const int32_t crossCategory = cat.crossingCoord();
    const bool secondary = area->group() == 1;
    if (columns) {
      cat.setLine(l, crossValue, r, crossValue);
      const int32_t x = secondary ? r : crossCategory;
      val.setLine(x, t, x, b);
    } else {
      cat.setLine(crossValue, t, crossValue, b);
      const int32_t y = secondary ? t : crossCategory;
      val.setLine(l, y, r, y);
    }
  }
  // The table's area: under the plot down to the box, the name column left of it.
  if (tableHeight > 0 && xlsChartTableItem::typeHasTable(getChartType()) && tablePart_->isShown()) {
    tableItem_->setBounds(inner_.x - tableNames, inner_.getBottom(), inner_.width + tableNames,
                          std::max(0, box.getBottom() - inner_.getBottom()));
    tableItem_->layout(g, 0);
  }
  box3D_.layout(this);
  for (const auto& r : renderers_) r->layout(g);
  // A curved trendline beyond the data widens its axis; the plot is then
  // laid out once more (and only once: the widened range holds the curve).
  if (!relayout_ && ChartTrendlines::widenRanges(this)) {
    relayout_ = true;
    layout(g, box, inner);
    relayout_ = false;
  }
}

void ChartAxesPlot::drawBackground3D(ChartGraphics* g) const {
  const xlsChart* container = model()->getPlot();
  // A plot area the file leaves unformatted starts solid white in the
  // model; painted here it would cover the chart area the file colours.
  if (g == nullptr || !container->is3D || !container->plotAreaFormatted) return;
  const xlsChartDrawable* c = chart();
  const int32_t l = std::max(1, x), t = std::max(1, y);
  int32_t w = width, h = height;
  if (c != nullptr && l + w >= c->x + c->width - 1) w = c->x + c->width - l - 1;
  if (c != nullptr && t + h >= c->y + c->height - 1) h = c->y + c->height - t - 1;
  if (w <= 0 || h <= 0) return;
  g->drawArea(l, t, l + w, t + h, container->plotArea);
}

void ChartAxesPlot::draw(ChartGraphics* g) {
  for (const auto& a : areas_) a->drawBack(g);
  // The error bars of line, scatter and bubble charts lie under their lines
  // and markers; those of the other charts over the series.
  const int16_t type = getChartType();
  const bool barsUnder = type == xlsChartModel::kLine || type == xlsChartModel::kScatter || type == xlsChartModel::kBubble;
  if (barsUnder) ChartErrorBars::drawAll(this, g);
  for (ChartSeriesRenderer* r : drawingOrder()) r->draw(g);
  // Trendlines lie over every series; the drop and high-low lines and the
  // up/down bars begin the front layer.
  if (!barsUnder) ChartErrorBars::drawAll(this, g);
  ChartTrendlines::drawAll(this, g);
  ChartStockLines::drawAll(this, g);
  if (xlsChartTableItem::typeHasTable(getChartType())) tableItem_->draw(g, 0);
  for (const auto& a : areas_) a->drawFront(g);
}

void ChartColumnPlot::draw(ChartGraphics* g) {
  if (const Chart3DBox* box = box3D()) {
    // Every column of every series, the farthest from the eye first.
    for (const auto& a : areas_) a->drawBack(g);
    struct Column {
      float depth;
      ChartBarSeries* series;
      int32_t point;
    };
    std::vector<Column> columns;
    for (const auto& r : renderers_) {
      auto* bars = static_cast<ChartBarSeries*>(r.get());
      if (!bars->isVisible()) continue;
      for (int32_t k = 0; k < bars->getBarCount(); ++k) {
        const xlsRect& rect = bars->getBarRect(k);
        if (rect.width <= 0 || rect.height <= 0) continue;
        double z = 0, hd = 0;
        bars->depthRow(&z, &hd);
        const Chart3DPoint centre = box->toBox(rect.x + rect.width / 2.0, rect.y + rect.height / 2.0, z);
        columns.push_back({box->projection.viewDepth(centre), bars, k});
      }
    }
    std::stable_sort(columns.begin(), columns.end(), [](const Column& a, const Column& b) { return a.depth > b.depth; });
    for (const Column& c : columns) c.series->drawColumn3D(g, *box, c.point);
    // The data table under the box, before the axes of the front layer.
    if (xlsChartTableItem::typeHasTable(getChartType())) tableItem_->draw(g, 0);
    for (const auto& a : areas_) a->drawFront(g);
    return;
  }
  if (!Chart3DBars::depthRows(this)) {
    ChartAxesPlot::draw(g);
    return;
  }
  // The row farthest back first.
  for (const auto& a : areas_) a->drawBack(g);
  for (auto r = renderers_.rbegin(); r != renderers_.rend(); ++r) (*r)->draw(g);
  for (const auto& a : areas_) a->drawFront(g);
  // The series axis: each row's name beside the floor's far corner, at the
  // middle of its row.
  const xlsChartAxis* axis = model()->getPlot()->getSeriesAxis();
  if (axis == nullptr || !axis->isVisible() || renderers_.empty()) return;
  const xlsChartText* areaText = model()->getChartAreaText();
  g->selectFont(axis->fontHeightTwips > 0 ? axis->fontHeightTwips : (areaText ? areaText->heightTwips : 200), false,
                axis->colorIndex, axis->faceName);
  if (!g->hasFont()) return;
  const int32_t slots = static_cast<int32_t>(renderers_.size());
  const int32_t gap = std::max(2, g->lineHeight() / 3);
  for (int32_t i = 0; i < slots; ++i) {
    const xlsChartSeries* s = renderers_[static_cast<size_t>(i)]->series();
    if (s == nullptr) continue;
    const Chart3DRibbons::Depth d = Chart3DRibbons::depthOf(this, i, slots);
    const double mid = (d.front + d.back) / 2;
    const int32_t x = inner_.x + inner_.width + static_cast<int32_t>(std::lround(d.dx * mid)) + gap;
    const int32_t y = inner_.y + inner_.height + static_cast<int32_t>(std::lround(d.dy * mid));
    // A name longer than the room to the chart's edge is cut to what fits
    // and ends in "...".
    std::string name = s->displayName();
    const int32_t room = chart_ != nullptr ? chart_->x + chart_->width - x : 0;
    if (room > 0 && g->textWidth(name) > room) name = ChartTextLines::ellipsis(g, name, room);
    g->drawText(x, y - g->lineHeight() / 2, name);
  }
}

std::unique_ptr<ChartSeriesRenderer> ChartColumnPlot::createSeriesRenderer(xlsChartSeries*, int32_t index) {
  return std::make_unique<ChartBarSeries>(this, index);
}

std::vector<ChartSeriesRenderer*> ChartAxesPlot::drawingOrder() const {
  std::vector<ChartSeriesRenderer*> order;
  for (const auto& r : renderers_) order.push_back(r.get());
  // Series that neither stack nor stand side by side lie over one another:
  // the last is drawn first, so that the first ends on top (combinations
  // keep their own order).
  const xlsChartModel* chart = model();
  const xlsChart* container = chart != nullptr ? chart->getPlot() : nullptr;
  if (container != nullptr && chart->getChartType() != xlsChartModel::kCombination && !container->isStacked() &&
      !container->isPercentStacked() && container->clustered == 0)
    std::reverse(order.begin(), order.end());
  return order;
}

std::vector<ChartSeriesRenderer*> ChartComboPlot::drawingOrder() const {
  std::vector<ChartSeriesRenderer*> order = ChartAxesPlot::drawingOrder();
  if (const Chart3DBox* box = box3D()) {
    // In a projected box the rows farthest back come first: the columns'
    // shared row and each line's and area's own.
    const xlsChart* container = model()->getPlot();
    const auto depth = [&](const ChartSeriesRenderer* r) {
      double z = 0, hd = 0;
      if (const auto* bars = dynamic_cast<const ChartBarSeries*>(r)) {
        bars->depthRow(&z, &hd);
      } else {
        const bool area = r->series() != nullptr && r->series()->effectiveChartType() == xlsChartModel::kArea;
        box->row(r->index(), getRendererCount(), area && container->isStacked(), &z, &hd);
      }
      return z;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](const ChartSeriesRenderer* a, const ChartSeriesRenderer* b) { return depth(a) > depth(b); });
    return order;
  }
  const auto isLine = [](const ChartSeriesRenderer* r) {
    return r->series() != nullptr && r->series()->effectiveChartType() == xlsChartModel::kLine;
  };
  bool lineBefore = false, reorder = false;
  for (const ChartSeriesRenderer* r : order) {
    if (isLine(r)) {
      lineBefore = true;
    } else if (lineBefore) {
      reorder = true;
    }
  }
  if (order.size() < 2 || !reorder) return order;
  std::stable_partition(order.begin(), order.end(), [&](const ChartSeriesRenderer* r) { return !isLine(r); });
  return order;
}

ChartComboPlot::ChartComboPlot(xlsChartDrawable* chart) : ChartAxesPlot(chart) {}

ChartComboPlot::~ChartComboPlot() = default;

std::unique_ptr<ChartSeriesRenderer> ChartComboPlot::createSeriesRenderer(xlsChartSeries* series, int32_t index) {
  if (series->effectiveChartType() == xlsChartModel::kPie) {
    // Pie series are drawn by a pie plot of their own, made once.
    if (!pie_) pie_ = std::make_unique<ChartPiePlot>(chart_);
    pie_->rebuild();
    return pie_->createSeriesRenderer(series, index);
  }
  if (isBarType(series->effectiveChartType())) return std::make_unique<ChartBarSeries>(this, index);
  return createTypedRenderer(this, series->effectiveChartType(), index);
}

void ChartComboPlot::draw(ChartGraphics* g) {
  if (pie_ && !areas_.empty()) {
    // The pie stands in the first plot area, sized by its series' total.
    const xlsRect& box = *areas_[0];
    pie_->setBoundsFrom(box);
    const int32_t side = std::min(box.width, box.height);
    pie_->pieRect_.setBounds(box.x + (box.width - side) / 2, box.y + (box.height - side) / 2, side, side);
    pie_->maxTotal_ = 0;
    for (const auto& r : renderers_) {
      if (auto* slices = dynamic_cast<ChartPieSeries*>(r.get())) {
        pie_->maxTotal_ = std::max(pie_->maxTotal_, slices->total());
        if (slices->isVisible()) slices->layout(g);
      }
    }
  }
  ChartAxesPlot::draw(g);
}

// ---- plot area --------------------------------------------------------------------

void ChartPlotArea::bind(xlsChart* container) {
  xlsChartAxis* cat = group_ == 1 && container->getSecondaryCategoryAxis() != nullptr
                          ? container->getSecondaryCategoryAxis()
                          : container->getCategoryAxis();
  categoryAxis.bindModel(cat);
  valueAxis.bindModel(container->getValueAxis(group_));
  categoryAxis.refreshFlags();
  valueAxis.refreshFlags();
  // Title drawables while the axes have titles, a units label while the
  // value axis has one.
  const ChartAxisObj* axes[2] = {&categoryAxis, &valueAxis};
  for (int32_t i = 0; i < 2; ++i) {
    const xlsChartAxis* m = axes[i]->getModel();
    if (m != nullptr && m->getTitle() != nullptr) {
      if (!titles_[i]) titles_[i] = std::make_unique<ChartAxisTitleDrawable>(plot_->chart(), axes[i]);
    } else {
      titles_[i].reset();
    }
  }
  const xlsChartAxis* vm = valueAxis.getModel();
  if (vm != nullptr && vm->valueScale() != nullptr && vm->getUnitsLabel() != nullptr) {
    if (!units_) units_ = std::make_unique<ChartUnitsLabelDrawable>(plot_->chart(), &valueAxis);
  } else {
    units_.reset();
  }
  // An axis lies at the far end of its partner when the partner crosses at
  // its maximum or runs reversed (not both); the secondary value axis sits
  // at the far end.
  const auto far = [](const ChartAxisObj& partner) {
    const ChartAxisScale* s = partner.getScale();
    return s != nullptr && ((s->isCrossesAtMaximum() ? 1 : 0) ^ (s->isReversed() ? 1 : 0)) != 0;
  };
  categoryAxis.farSide = far(valueAxis);
  valueAxis.farSide = group_ == 1 ? true : far(categoryAxis);
}

void ChartPlotArea::drawWalls(ChartGraphics* g) {
  const xlsChart* container = plot_->model()->getPlot();
  if (!container->is3D || group_ != 0 || plot_->model()->getChartType() == xlsChartModel::kSurface) return;
  const auto formatted = [](const xlsChartArea& a) { return a.fill.pattern != 0 || a.line.style != kChartNoLine; };
  if (!formatted(container->walls) && !formatted(container->sideWallArea()) && !formatted(container->floor)) return;
  // The box's depth on the screen, as deep as the series' slots reach.
  const Chart3DRibbons::Depth d = Chart3DRibbons::depthOf(plot_, 1, 1);
  const int32_t ox = static_cast<int32_t>(std::lround(d.dx * d.front)), oy = static_cast<int32_t>(std::lround(d.dy * d.front));
  const int32_t l = x, t = y, r = x + width, b = y + height;
  const auto face = [&](const xlsChartArea& a, std::vector<KrPoint> pts) {
    ChartPen pen{0, 0, 0};
    if (a.line.style != kChartNoLine) pen = ChartPen{g->colourRef(a.line.color), std::max(1, g->lineWidth(a.line)), 0};
    ChartShapes::polygon(g, pts, a.fill.pattern != 0, g->colourRef(a.fill.foreColor), pen);
  };
  // The floor under the plot (the top when seen from below), the side wall
  // on the far side from the eye, then the back wall.
  const int32_t fy = oy <= 0 ? b : t;
  if (formatted(container->floor))
    face(container->floor, {KrPoint(l, fy), KrPoint(r, fy), KrPoint(r + ox, fy + oy), KrPoint(l + ox, fy + oy)});
  if (formatted(container->sideWallArea())) {
    const int32_t sx = ox >= 0 ? l : r;
    face(container->sideWallArea(), {KrPoint(sx, t), KrPoint(sx + ox, t + oy), KrPoint(sx + ox, b + oy), KrPoint(sx, b)});
  }
  if (formatted(container->walls))
    face(container->walls, {KrPoint(l + ox, t + oy), KrPoint(r + ox, t + oy), KrPoint(r + ox, b + oy), KrPoint(l + ox, b + oy)});
}

void ChartPlotArea::drawBack(ChartGraphics* g) {
  if (group_ == 0) plot_->drawBackground3D(g);
  if (const Chart3DBox* box = plot_->box3D()) {
    if (group_ == 0) box->drawBack(g, this);
    return;
  }
  const xlsChart* container = plot_->model()->getPlot();
  if (group_ == 0) drawBox(g, container->plotArea);
  drawWalls(g);
  drawGridlines(g);
  if (axisLinesBehind()) {
    drawAxis(g, valueAxis, kAxisLine);
    drawAxis(g, categoryAxis, kAxisLine);
  }
}

bool ChartPlotArea::axisLinesBehind() const {
  return plot_->box3D() == nullptr && plot_->model()->getChartType() != xlsChartModel::kArea;
}

void ChartPlotArea::drawGridlines(ChartGraphics* g) {
  ChartAxisObj& val = valueAxis;
  xlsChartAxis* m = val.getModel();
  xlsChartValueScale* s = m != nullptr ? m->valueScale() : nullptr;
  if (s == nullptr) return;
  const int32_t l = x, t = y, r = x + width, b = y + height;
  const auto gridAt = [&](double scaleValue, const xlsLineFormat& line) {
    const int32_t p = val.scaleCoord(scaleValue);
    if (val.vertical) {
      g->line(l, p, r - 1, p, line);
    } else {
      g->line(p, t, p, b - 1, line);
    }
  };
  if (m->minorGridlines.visible) {
    for (double v : s->minorTicks()) gridAt(v, m->minorGridlines.line);
  }
  if (m->majorGridlines.visible) {
    for (double v : s->majorTickValues()) gridAt(v, m->majorGridlines.line);
  }
  // Category gridlines; the X axis of scatter and bubble charts has a value
  // scale and its gridlines stand at its ticks.
  xlsChartAxis* c = categoryAxis.getModel();
  if (c != nullptr && c->valueScale() != nullptr) {
    xlsChartValueScale* xs = c->valueScale();
    const auto xGridAt = [&](double scaleValue, const xlsLineFormat& line) {
      const int32_t p = categoryAxis.scaleCoord(scaleValue);
      if (categoryAxis.vertical) {
        g->line(l, p, r - 1, p, line);
      } else {
        g->line(p, t, p, b - 1, line);
      }
    };
    if (c->minorGridlines.visible)
      for (double v : xs->minorTicks()) xGridAt(v, c->minorGridlines.line);
    if (c->majorGridlines.visible)
      for (double v : xs->majorTickValues()) xGridAt(v, c->majorGridlines.line);
  }
  if (c != nullptr && c->majorGridlines.visible && c->categoryScale() != nullptr) {
    const int32_t n = std::min(categoryAxis.intervalCount(), ChartAxisScale::kMaxMajorSteps);
    for (int32_t i = 0; i <= n; ++i) {
      const int32_t p = categoryAxis.drawnTick(i);
      if (categoryAxis.vertical) {
        g->line(l, p, r - 1, p, c->majorGridlines.line);
      } else {
        g->line(p, t, p, b - 1, c->majorGridlines.line);
      }
    }
  }
}

const ChartAxisTitleDrawable* ChartPlotArea::titleAt(int32_t px, int32_t py) const {
  for (const ChartAxisTitleDrawable* d : {static_cast<const ChartAxisTitleDrawable*>(units_.get()),
                                          static_cast<const ChartAxisTitleDrawable*>(titles_[1].get()),
                                          static_cast<const ChartAxisTitleDrawable*>(titles_[0].get())})
    if (d != nullptr && d->isSelectable() && d->contains(px, py)) return d;
  return nullptr;
}

void ChartPlotArea::drawFront(ChartGraphics* g) {
  if (const Chart3DBox* box = plot_->box3D()) {
    if (group_ != 0) return;
    box->drawAxes(g, this);
  }
  const int32_t parts = axisLinesBehind() ? kAxisLabels : kWholeAxis;
  drawAxis(g, valueAxis, parts);
  drawAxis(g, categoryAxis, parts);
}

void ChartPlotArea::drawAxis(ChartGraphics* g, ChartAxisObj& axis, int32_t parts) {
  xlsChartAxis* m = axis.getModel();
  if (m == nullptr || m->deleted) return;
  const ChartLine& ln = axis.line();
  // In a projected 3-D box the box draws the line, the ticks and the
  // labels; the title and the units label stand beside the plane as here.
  const bool titlesOnly = plot_->box3D() != nullptr;
  const bool line = !titlesOnly && (parts & kAxisLine) != 0;
  if (line) g->line(ln.x1, ln.y1, ln.x2, ln.y2, m->line);
  const int32_t tick = g->px(m->majorTick.length, 3);
  const xlsChart* container = plot_->model()->getPlot();
  const xlsChartText* areaText = plot_->model()->getChartAreaText();
  const int32_t textTwips = m->fontHeightTwips > 0 ? m->fontHeightTwips : (areaText ? areaText->heightTwips : 200);
  const bool farSide = axis.farSide;
  const int32_t sign = farSide ? 1 : -1;  // labels left/below (-1) or right/above (+1)
  // Tick marks.
  std::vector<int32_t> ticks;
  xlsChartValueScale* v = m->valueScale();
  if (v != nullptr) {
    for (double x : v->majorTickValues()) ticks.push_back(axis.scaleCoord(x));
  } else {
    const int32_t n = std::min(axis.intervalCount(), ChartAxisScale::kMaxMajorSteps);
    const xlsChartCategoryScale* c = m->categoryScale();
    const int32_t skip = c != nullptr && c->markSkip > 1 ? c->markSkip : 1;
    for (int32_t i = 0; i <= n; i += skip) ticks.push_back(axis.drawnTick(i));
  }
  // Outside marks run away from the plot, inside ones into it, crossing
  // ones both ways.
  const auto drawMarks = [&](const std::vector<int32_t>& at, int16_t kind, int32_t length) {
    if (kind == 0 || m->line.style == kChartNoLine || !line) return;
    const int32_t outside = (kind == 2 || kind == 3) ? length : 0;
    const int32_t inside = (kind == 1 || kind == 3) ? length : 0;
    for (int32_t p : at) {
      if (axis.vertical) {
        const int32_t a = ln.x1 + sign * outside, b2 = ln.x1 - sign * inside;
        g->line(std::min(a, b2), p, std::max(a, b2), p, m->line);
      } else {
        const int32_t a = ln.y1 - sign * outside, b2 = ln.y1 + sign * inside;
        g->line(p, std::min(a, b2), p, std::max(a, b2), m->line);
      }
    }
  };
  drawMarks(ticks, m->majorTick.kind, tick);
  // Value scales also mark their minor steps, half as long (category axes
  // have no minor marks).
  if (v != nullptr && m->minorTick.kind != 0) {
    std::vector<int32_t> minor;
    for (double x : v->minorTicks()) minor.push_back(axis.scaleCoord(x));
    drawMarks(minor, m->minorTick.kind, g->px(m->minorTick.length, 3));
  }
  if (!axis.visible || (parts & kAxisLabels) == 0) return;
  // The labels begin where the ticks end outside the line (a whole tick
  // below or above a horizontal value axis).
  const int32_t labelTick = ChartAxisObj::labelTickRoom(*m, axis.vertical, tick);
  // A 3-D chart seen from below shows no labels on its horizontal axes.
  if (container->is3D && container->elevation < 0 && !axis.vertical) return;
  // A data table's header row stands for the category labels.
  if (v == nullptr && !axis.vertical && ChartDataTable::headerMode(plot_)) return;
  // Labels.
  g->selectFont(textTwips, false, m->colorIndex, m->faceName);
  if (!g->hasFont()) return;
  const int32_t lh = g->lineHeight();
  // The label offset is a share of a third of a line (100: a third).
  const int32_t labelGap = std::max(1, ChartAxisObj::labelGap(m->labelOffset, lh));
  const xlsRect& inner = *this;
  // The outer edge of the labels placed beside the axis: its title stands
  // beyond it.
  bool labelled = false;
  int32_t labelsEdge = 0;
  const auto place = [&](int32_t p, const std::string& text) {
    const int32_t w = g->textWidth(text);
    int32_t base = axis.vertical ? ln.x1 : ln.y1;
    if (m->tickLabelPos == 1) base = axis.vertical ? inner.x : inner.y + inner.height;
    if (m->tickLabelPos == 2) base = axis.vertical ? inner.x + inner.width : inner.y;
    int32_t edge = 0;
    if (axis.vertical) {
      // Category labels stand the label gap from the axis line, value labels
      // beyond their tick marks as well.
      const int32_t off = v == nullptr ? labelGap : labelTick + labelGap;
      int32_t xx = sign < 0 ? base - off - w : base + off;
      // A label longer than its margin starts at the chart's left edge.
      if (sign < 0 && v == nullptr) xx = std::max(xx, plot_->chart()->x);
      g->drawText(xx, p - lh / 2, text);
      edge = sign < 0 ? xx : xx + w;
    } else {
      const int32_t yy = sign < 0 ? base + labelTick + labelGap : base - labelTick - labelGap - lh;
      g->drawText(p - w / 2, yy, text);
      edge = sign < 0 ? yy + lh : yy;
    }
    if (text.empty()) return;
    labelsEdge = !labelled ? edge : (sign < 0) == axis.vertical ? std::min(labelsEdge, edge) : std::max(labelsEdge, edge);
    labelled = true;
  };
  if (!titlesOnly && v != nullptr) {
    const std::string code = ChartAxesPlot::labelCode(m, container);
    for (int32_t i = 0; i < v->getLabelCount(); ++i) {
      // Negative values in red where the format asks for it.
      const int32_t colour = ChartAxesPlot::labelColour(plot_->model(), code, v->labelValue(i), m->colorIndex);
      if (colour != m->colorIndex) g->selectFont(textTwips, false, colour, m->faceName);
      place(axis.scaleCoord(v->labelScaleValue(i)),
            ChartAxesPlot::formatValue(*v, code, container->isPercentStacked(), v->labelValue(i)));
      if (colour != m->colorIndex) g->selectFont(textTwips, false, m->colorIndex, m->faceName);
    }
  } else if (!titlesOnly) {
    // Category names of the first series (1, 2, ... without names), every
    // label-interval-th, turned as the fitting chose.
    const std::vector<std::string> texts = ChartCategoryLabelTexts(plot_->model(), group_, m);
    const int32_t count = static_cast<int32_t>(texts.size());
    // At most one label per pixel of the axis, whatever the file says.
    const int32_t length = std::max(1, std::abs(axis.getPlotLength()));
    const int32_t skip = std::max(std::max(1, axis.labelInterval), (count + length - 1) / length);
    const int32_t rotation = axis.vertical ? 0 : axis.shownRotation;
    const int32_t gap = labelTick + labelGap;
    const int32_t room = std::max(1, axis.labelExtent);
    for (int32_t i = 0; i < count; i += skip) {
      const std::string& text = texts[static_cast<size_t>(i)];
      const int32_t pos = axis.between ? (axis.drawnTick(i) + axis.drawnTick(i + 1) + 1) / 2 : axis.drawnTick(i);
      if (axis.vertical || rotation == 0) {
        if (axis.vertical) {
          place(pos, text);
          continue;
        }
        // Unturned labels wrap within their step.
        const int32_t step = std::max(1, std::abs(axis.getPlotLength()) / std::max(1, axis.intervalCount()) * skip);
        const std::vector<std::string> lines = ChartTextLines::wrap(g, text, step, std::max(1, room / std::max(1, lh)));
        int32_t base = ln.y1;
        if (m->tickLabelPos == 1) base = inner.y + inner.height;
        if (m->tickLabelPos == 2) base = inner.y;
        // Unturned names sit one and a half label gaps from the axis line
        // (their band); names a large offset would push wholly off the
        // chart come back to its edge.
        const int32_t drop = labelGap * 3 / 2;
        const int32_t block = lh * static_cast<int32_t>(lines.size());
        const xlsChartDrawable* chartBox = plot_->chart();
        int32_t yy = sign < 0 ? base + drop : base - drop - block;
        if (chartBox != nullptr && sign < 0 && yy >= chartBox->y + chartBox->height)
          yy = std::max(base, chartBox->y + chartBox->height - block);
        if (chartBox != nullptr && sign > 0 && yy + block <= chartBox->y)
          yy = std::min(base - block, chartBox->y);
        for (const std::string& l : lines) {
          g->drawText(pos - g->textWidth(l) / 2, yy, l);
          yy += lh;
        }
        continue;
      }
      if (rotation == 255) {
        // Stacked letters, one per line, centred on the position.
        int32_t base = ln.y1;
        if (m->tickLabelPos == 1) base = inner.y + inner.height;
        if (m->tickLabelPos == 2) base = inner.y;
        std::vector<std::string> letters;
        for (size_t b = 0; b < text.size() && letters.size() < 40;) {
          const unsigned char c = static_cast<unsigned char>(text[b]);
          const size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
          letters.push_back(text.substr(b, len));
          b += len;
        }
        const int32_t fit = std::max(1, room / lh);
        int32_t yy = sign < 0 ? base + gap : base - gap - lh * std::min<int32_t>(fit, static_cast<int32_t>(letters.size()));
        for (int32_t k = 0; k < static_cast<int32_t>(letters.size()) && k < fit; ++k) {
          const std::string& letter = letters[static_cast<size_t>(k)];
          g->drawText(pos - g->textWidth(letter) / 2, yy, letter);
          yy += lh;
        }
        continue;
      }
      // Turned labels end at their position, just off the axis.
      std::string shown = text;
      int32_t w = g->textWidth(shown), h = lh;
      int32_t rw = 0, rh = 0;
      ChartAxisObj::rotatedSize(w, h, rotation, &rw, &rh);
      if (rh > room && rotation != 255) {
        const double a = std::fabs(rotation > 90 ? rotation - 90 : rotation) * 3.141592 / 180.0;
        const double s = std::sin(a) > 0.01 ? std::sin(a) : 1.0;
        shown = ChartTextLines::ellipsis(g, shown, std::max(1, static_cast<int32_t>((room - h * std::cos(a)) / s)));
        w = g->textWidth(shown);
        ChartAxisObj::rotatedSize(w, h, rotation, &rw, &rh);
      }
      int32_t base = ln.y1;
      if (m->tickLabelPos == 1) base = inner.y + inner.height;
      if (m->tickLabelPos == 2) base = inner.y;
      const int32_t cy = sign < 0 ? base + gap + rh / 2 : base - gap - rh / 2;
      // Counter-clockwise turns hang to the left of the position, clockwise
      // ones to the right; 90 degrees centres on it.
      int32_t cx = pos;
      const bool clockwise = rotation > 90 && rotation <= 180;
      if (rotation != 90 && rotation != 180 && rotation != 255) cx = clockwise ? pos + rw / 2 - h / 2 : pos - rw / 2 + h / 2;
      g->drawTextCentred(cx, cy, shown, rotation);
    }
  }
  // The display-units label at the far end of a value axis.
  if (const xlsChartTitle* units = v != nullptr ? m->getUnitsLabel() : nullptr) {
    g->selectFont(units->heightTwips > 0 ? units->heightTwips : textTwips, units->bold != 0, units->colorIndex, units->faceName);
    const std::string text = units->shownText();
    const int32_t tw = g->textWidth(text), th = g->lineHeight();
    int32_t ux, uy;
    if (axis.vertical) {
      ux = sign < 0 ? std::max(0, ln.x1 - tw) : ln.x1, uy = std::max(0, ln.y1 - th);
    } else {
      ux = ln.x2 - tw, uy = ln.y1 + (sign < 0 ? 2 * th : -2 * th);
    }
    g->drawText(ux, uy, text);
    if (units_ && &axis == &valueAxis) units_->place(ux, uy, tw, th);
  }
  // The axis title beside the labels, wrapped within its box.
  if (const xlsChartTitle* title = m->getTitle()) {
    const xlsChartDrawable* chart = plot_->chart();
    int32_t tw = 0, tt = 0, hx = 0, hy = 0;
    ChartTitleDrawable::measureAxisTitleBox(g, title, axis.vertical, chart->width, chart->height, &tw, &tt, &hx, &hy);
    const int32_t th = std::max(1, g->lineHeight());
    const std::vector<std::string> lines =
        ChartTextLines::wrap(g, title->shownText(), std::max(1, tw), std::max(1, tt / th));
    const int32_t n = static_cast<int32_t>(lines.size());
    const int32_t gap = labelTick + g->px(60, 2) + axis.labelExtent;
    ChartAxisTitleDrawable* drawn = axisTitle(&axis == &valueAxis);
    const int32_t pad = g->px(60, 2);
    // A title the file places itself: its box's top left corner at its
    // share of the chart's width and height.
    const bool manual = title->x >= 0 && title->y >= 0;
    const int32_t manualX = chart->x + ChartToInt(static_cast<double>(chart->width) * title->x / 4000);
    const int32_t manualY = chart->y + ChartToInt(static_cast<double>(chart->height) * title->y / 4000);
    // A stacked title: from its box's top left, each character a line
    // below the last (those past the chart's bottom are not drawn).
    const auto drawStacked = [&](const std::vector<std::string>& letters, int32_t x, int32_t y) {
      for (const std::string& l : letters) {
        if (y > chart->y + chart->height) break;
        g->drawText(x, y, l);
        y += th;
      }
    };
    if (axis.vertical) {
      // Turned by 90 degrees unless the file gives its own rotation.
      const int32_t rotation = title->autoRotation ? 90 : title->rotation;
      std::vector<std::string> letters;
      int32_t stackWidth = 1;
      if (rotation == 255) {
        letters = ChartTextLines::characters(title->shownText());
        for (const std::string& l : letters) stackWidth = std::max(stackWidth, g->textWidth(l));
      }
      const int32_t across = rotation == 255 ? stackWidth : std::max(2 * hx, th);
      int32_t cx = sign < 0 ? ln.x1 - gap - across / 2 : ln.x1 + gap + across / 2;
      // Labels wider than laid out, or set at the plot's edge away from the
      // axis line, push the title out: it never lies over them.
      if (labelled) cx = sign < 0 ? std::min(cx, labelsEdge - pad - across / 2) : std::max(cx, labelsEdge + pad + across / 2);
      int32_t cy = (ln.y1 + ln.y2) / 2;
      if (rotation == 255) {
        const int32_t tall = th * static_cast<int32_t>(letters.size());
        if (manual) cx = manualX + across / 2, cy = manualY + tall / 2;
        xlsRect box;
        box.setBounds(cx - across / 2, cy - tall / 2, across, tall);
        ChartTitleDrawable::paintFrame(g, title, box);
        drawStacked(letters, box.x, box.y);
        if (drawn != nullptr) drawn->place(box.x, box.y, box.width, box.height);
        return;
      }
      // Lines follow one another across their direction: side by side when
      // turned by 90, one under the other when flat.
      const double a = ChartTitleDrawable::layoutAngle(rotation) * 3.141592653589793 / 180.0;
      const int32_t wide = a != 0 ? std::max(across, n * th) : across;
      if (manual) cx = manualX + wide / 2, cy = manualY + hy;
      xlsRect box;
      box.setBounds(cx - wide / 2, cy - hy, wide, 2 * hy);
      ChartTitleDrawable::paintFrame(g, title, box);
      for (int32_t i = 0; i < n; ++i) {
        const double off = (i - (n - 1) / 2.0) * th;
        g->drawTextCentred(cx + ChartToInt(off * std::sin(a)), cy + ChartToInt(off * std::cos(a)),
                           lines[static_cast<size_t>(i)], rotation);
      }
      if (drawn != nullptr) drawn->place(box.x, box.y, box.width, box.height);
    } else {
      const int32_t rotation = title->autoRotation ? 0 : title->rotation;
      // A stacked title is one character per line; a turned one takes the
      // height of its turned box.
      std::vector<std::string> letters;
      if (rotation == 255) letters = ChartTextLines::characters(title->shownText());
      int32_t widest = 0;
      for (const std::string& l : rotation == 255 ? letters : lines) widest = std::max(widest, g->textWidth(l));
      const int32_t tall = rotation == 255 ? th * static_cast<int32_t>(letters.size())
                           : rotation != 0  ? 2 * hy
                                            : th * n;
      const int32_t across = rotation == 255 || rotation == 0 ? widest : 2 * hx;
      int32_t yy = sign < 0 ? ln.y1 + gap : ln.y1 - gap - tall;
      if (labelled) yy = sign < 0 ? std::max(yy, labelsEdge + pad) : std::min(yy, labelsEdge - pad - tall);
      int32_t centre = (ln.x1 + ln.x2) / 2;
      if (manual) yy = manualY, centre = manualX + across / 2;
      const int32_t top = yy;
      xlsRect box;
      box.setBounds(centre - across / 2, top, across, tall);
      ChartTitleDrawable::paintFrame(g, title, box);
      if (rotation == 255) {
        drawStacked(letters, box.x, box.y);
      } else if (rotation != 0) {
        // Turned lines about the box's centre, a line height apart across
        // them.
        const double a = ChartTitleDrawable::layoutAngle(rotation) * 3.141592653589793 / 180.0;
        const int32_t cy = top + tall / 2;
        for (int32_t i = 0; i < n; ++i) {
          const double off = (i - (n - 1) / 2.0) * th;
          g->drawTextCentred(centre + ChartToInt(off * std::sin(a)), cy + ChartToInt(off * std::cos(a)),
                             lines[static_cast<size_t>(i)], rotation);
        }
      } else {
        for (const std::string& l : lines) {
          g->drawText(centre - g->textWidth(l) / 2, yy, l);
          yy += th;
        }
      }
      if (drawn != nullptr) drawn->place(box.x, box.y, box.width, box.height);
    }
  }
}

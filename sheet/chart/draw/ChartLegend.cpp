#include "sheet/chart/draw/ChartLegend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/painter/KrPainter.h"
#include "sheet/chart/draw/ChartBevel.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartLineSeries.h"
#include "sheet/chart/draw/ChartMarker.h"
#include "sheet/chart/draw/ChartScatterSeries.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/draw/ChartSurfacePlot.h"
#include "sheet/chart/draw/ChartTextLines.h"
#include "sheet/chart/draw/ChartTrendline.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace {

bool drawsLines(const xlsChartSeries* s) {
  const int16_t t = s->effectiveChartType();
  return t == xlsChartModel::kLine || t == xlsChartModel::kScatter || t == xlsChartModel::kRadar;
}

bool isBoxType(int16_t t) { return t == xlsChartModel::kColumn || t == xlsChartModel::kArea || t == xlsChartModel::kBar; }

int32_t ceilDiv(int32_t a, int32_t b) { return b <= 0 ? a : (a + b - 1) / b; }

}  // namespace

void ChartLegendEntry::setGeometry(int32_t cx, int32_t cy, int32_t kw, int32_t kh, int32_t tx, int32_t tBottom,
                                   int32_t th) {
  keyRect.setBounds(cx - kw / 2, cy - kh / 2, kw, kh);
  textRect.setBounds(tx, tBottom - th, 0, th);
}

void ChartLegendEntry::translate(int32_t dx, int32_t dy) {
  keyRect.setBounds(keyRect.x + dx, keyRect.y + dy, keyRect.width, keyRect.height);
  textRect.setBounds(textRect.x + dx, textRect.y + dy, textRect.width, textRect.height);
}

xlsChartLegend* ChartLegendDrawable::getLegend() const { return &chart_->model()->legend(); }

bool ChartLegendDrawable::isSelectable() const { return getLegend()->isVisible(); }

bool ChartLegendDrawable::isPerSeries() const {
  const xlsChartModel* chart = chart_->model();
  const xlsChart* container = chart->getPlot();
  const int32_t c = container->getSeriesCount();
  if (chart->hasAxes()) {
    if (c == 1 && container->varyColors == 0 && container->hasPointFormatVariation()) return false;
    if (c > 1) return true;
    return container->varyColors == 0;
  }
  return c <= 0;
}

int32_t ChartLegendDrawable::getEntryCount() const {
  const xlsChart* container = chart_->model()->getPlot();
  const xlsChartLegend* legend = getLegend();
  if (surface_ != nullptr) {
    // A band whose entry the file deletes is not listed.
    int32_t bands = 0;
    for (int32_t b = 0; b < surface_->getBandCount(); ++b) bands += legend->isEntryDeleted(b) ? 0 : 1;
    return bands;
  }
  const std::vector<xlsChartSeries*> order = container->plotOrder();
  int32_t n = 0;
  if (isPerSeries()) {
    for (int32_t i = 0; i < static_cast<int32_t>(order.size()); ++i)
      if (!legend->isEntryDeleted(i)) ++n;
    // The trendlines' entries follow, numbered after the series.
    int32_t k = static_cast<int32_t>(order.size());
    for (const xlsChartSeries* s : order)
      for (size_t t = 0; t < s->options.trendlines.size(); ++t)
        if (!legend->isEntryDeleted(k++)) ++n;
    return n;
  }
  if (order.empty()) return 0;
  const int32_t points = listedPoints(order.front());
  for (int32_t i = 0; i < points; ++i) {
    const xlsChartDataPoint* p = order.front()->findPoint(i);
    if (p != nullptr && p->hidden) continue;
    if (!legend->isEntryDeleted(i)) ++n;
  }
  return n;
}

void ChartLegendDrawable::buildEntries() {
  entries_.clear();
  const xlsChart* container = chart_->model()->getPlot();
  const xlsChartLegend* legend = getLegend();
  const std::vector<xlsChartSeries*> order = container->plotOrder();
  const int32_t count = getEntryCount();
  const bool perSeries = isPerSeries();
  // Horizontal bars list their series from the bottom up, and so do the
  // stacks of a vertical value axis with the legend at a side.
  const bool horizontalBars = chart_->model()->getChartType() == xlsChartModel::kBar;
  const bool reversed = (!container->isStacked() && horizontalBars) ||
                        (container->isStacked() && !horizontalBars && legend->position != xlsChartLegend::kBottom &&
                         legend->position != xlsChartLegend::kTop);
  std::vector<std::unique_ptr<ChartLegendEntry>> list;
  if (surface_ != nullptr) {
    // The bands from the highest down.
    for (int32_t b = surface_->getBandCount() - 1; b >= 0; --b) {
      if (legend->isEntryDeleted(b)) continue;
      auto e = std::make_unique<ChartLegendEntry>();
      e->setBand(b);
      list.push_back(std::move(e));
    }
  } else if (perSeries) {
    for (int32_t j = 0; j < static_cast<int32_t>(order.size()); ++j) {
      if (legend->isEntryDeleted(j)) continue;
      auto e = std::make_unique<ChartLegendEntry>();
      e->setSeries(order[static_cast<size_t>(j)]);
      e->colorIndex = legend->entryColour(j);
      list.push_back(std::move(e));
    }
  } else if (!order.empty()) {
    const xlsChartSeries* first = order.front();
    const int32_t points = listedPoints(first);
    for (int32_t i = 0; i < points; ++i) {
      const xlsChartDataPoint* p = first->findPoint(i);
      if ((p != nullptr && p->hidden) || legend->isEntryDeleted(i)) continue;
      auto e = std::make_unique<ChartLegendEntry>();
      e->setPoint(first, i);
      e->colorIndex = legend->entryColour(i);
      list.push_back(std::move(e));
    }
  }
  if (reversed) std::reverse(list.begin(), list.end());
  // Each series' trendlines, after every series, numbered after them.
  if (perSeries && surface_ == nullptr) {
    int32_t k = static_cast<int32_t>(order.size());
    for (const xlsChartSeries* s : order) {
      for (size_t t = 0; t < s->options.trendlines.size(); ++t) {
        const int32_t index = k++;
        if (legend->isEntryDeleted(index)) continue;
        auto e = std::make_unique<ChartLegendEntry>();
        e->setTrendline(s, static_cast<int32_t>(t));
        e->colorIndex = legend->entryColour(index);
        list.push_back(std::move(e));
      }
    }
  }
  // A trendline's entry comes last.
  for (size_t i = list.size(); i-- > 0;) {
    if (list[i]->series != nullptr && list[i]->point < 0 && list[i]->series->trendline) {
      auto moved = std::move(list[i]);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      list.push_back(std::move(moved));
      break;
    }
  }
  (void)count;
  entries_ = std::move(list);
  for (auto& e : entries_) e->text = entryText(*e);
}

int32_t ChartLegendDrawable::listedPoints(const xlsChartSeries* first) const {
  int32_t points = std::min(first->getPointCount(), xlsChartModel::kMaxValidPoints);
  // A pie of pie or bar of pie keeps the format of its "other" slice as a
  // point after the data; it has no entry of its own. A last point that
  // holds a value is data and stays.
  const int16_t ofPie = chart_->model()->getPlot()->types.ofPieType;
  double value = 0;
  if ((ofPie == 1 || ofPie == 2) && points > 0 && !first->valueAt(points - 1, &value)) --points;
  return points;
}

std::string ChartLegendDrawable::entryText(const ChartLegendEntry& e) const {
  if (e.band >= 0 && surface_ != nullptr && e.band < surface_->getBandCount())
    return surface_->bands()[static_cast<size_t>(e.band)].text;
  if (e.series == nullptr) return std::string();
  if (e.trend >= 0 && static_cast<size_t>(e.trend) < e.series->options.trendlines.size())
    return ChartTrendlines::name(e.series, e.series->options.trendlines[static_cast<size_t>(e.trend)]);
  if (e.point < 0) return e.series->displayName();
  // A point's entry reads as its category label on the axis: a number in
  // the categories' format, an empty cell of named categories a blank.
  const xlsChartSeries* s = e.series;
  const xlsChartDataPoint* p = s->findPoint(e.point);
  if (p != nullptr && !p->category.empty()) {
    if (!xlsChartLabelFormat::isGeneral(s->categoryFormat)) {
      char* end = nullptr;
      const double number = std::strtod(p->category.c_str(), &end);
      if (end != p->category.c_str() && end != nullptr && *end == 0)
        return xlsChartLabelFormat::format(s->categoryFormat, number, chart_->model()->date1904 != 0);
    }
    return p->category;
  }
  bool named = !s->categoryRef.empty() && s->categoryRef.find("#REF!") == std::string::npos;
  for (int32_t k = 0; !named && k < s->getPointCount(); ++k) {
    const xlsChartDataPoint* q = s->findPoint(k);
    named = q != nullptr && !q->category.empty();
  }
  return named ? std::string(" ") : std::to_string(e.point + 1);
}

bool ChartLegendDrawable::needsLineKey() const {
  if (surface_ != nullptr) return false;
  if (!isPerSeries()) {
    const std::vector<xlsChartSeries*> order = chart_->model()->getPlot()->plotOrder();
    return !order.empty() && drawsLines(order.front());
  }
  for (const auto& e : entries_) {
    if (e->series != nullptr && e->trend >= 0) return true;
    if (e->series != nullptr && drawsLines(e->series) && e->series->area.line.style != kChartNoLine) return true;
  }
  return false;
}

bool ChartLegendDrawable::widensBoxKeys() const {
  const xlsChartModel* model = chart_->model();
  bool line = false, trend = false, boxes = true;
  for (const xlsChartSeries* s : model->getPlot()->plotOrder()) {
    const int16_t t = s->effectiveChartType();
    line = line || t == xlsChartModel::kLine;
    boxes = boxes && isBoxType(t);
    trend = trend || !s->options.trendlines.empty();
  }
  if (model->getChartType() == xlsChartModel::kCombination) return line && model->subType != 11;
  return trend && boxes;
}

int32_t ChartLegendDrawable::getKeyWidth(int32_t h) const {
  const int32_t k7 = static_cast<int32_t>(0.7 * h);
  return needsLineKey() ? 3 * k7 : k7;
}

int32_t ChartLegendDrawable::getKeyColumnWidth(int32_t h) const {
  const int32_t k7 = static_cast<int32_t>(0.7 * h);
  return needsLineKey() ? 4 * k7 : 2 * k7;
}

int32_t ChartLegendDrawable::measureTexts(ChartGraphics* g, int32_t chartWidth) {
  int32_t widest = 0;
  lastLine_ = 0;
  if (surface_ != nullptr) {
    // Room for two of the widest value labels joined by a dash, and at
    // least for the widest band's own text.
    int32_t label = 0, own = 0;
    for (const ChartSurfaceBand& b : surface_->bands()) {
      label = std::max(label, std::max(g->textWidth(b.lowText), g->textWidth(b.highText)));
      own = std::max(own, g->textWidth(b.text));
    }
    return std::max(2 * label + g->textWidth("-A"), own);
  }
  const int32_t room = static_cast<int32_t>(0.4 * chartWidth);
  for (auto& e : entries_) {
    const int32_t w = g->textWidth(e->text);
    const std::vector<std::string> lines = ChartTextLines::wrap(g, e->text, std::max(w, room), 100);
    widest = std::max(widest, ChartTextLines::widest(g, lines));
    lastLine_ = std::max(lastLine_, static_cast<int32_t>(lines.size()) - 1);
  }
  return widest;
}

int32_t ChartLegendDrawable::sumTextWidths(ChartGraphics* g) {
  int64_t sum = 0;
  for (auto& e : entries_) sum += g->textWidth(e->text);
  return static_cast<int32_t>(std::min<int64_t>(sum, 1 << 30));
}

int32_t ChartLegendDrawable::wrapTexts(ChartGraphics* g, int32_t* width) {
  int32_t last = 0, widest = 0;
  for (auto& e : entries_) {
    e->lines = ChartTextLines::wrap(g, e->text, std::max(1, *width), 100);
    e->lineCount = static_cast<int32_t>(e->lines.size());
    last = std::max(last, e->lineCount - 1);
    widest = std::max(widest, ChartTextLines::widest(g, e->lines));
  }
  *width = entries_.empty() ? 0 : widest;
  return last;
}

void ChartLegendDrawable::layout(ChartGraphics* g, int32_t W, int32_t H, int32_t marginX, int32_t marginY,
                                 int32_t room) {
  (void)marginY;
  buildEntries();
  xlsChartLegend* legend = getLegend();
  if (chart_->model()->getPlot()->getSeriesCount() == 0 || entries_.empty()) {
    setBounds(x, y, 0, 0);
    dirty_ = false;
    return;
  }
  g->selectFont(legend->effectiveHeightTwips(), legend->bold != 0, legend->effectiveColorIndex(), legend->faceName);
  const int32_t h = std::max(1, g->lineHeight());
  const int32_t t = h;
  const int32_t KC = getKeyColumnWidth(h);
  const int32_t TW = measureTexts(g, W);
  layoutAuto(g, h, t, TW, KC, W, H, marginX, room);
  if (!legend->fixedSize) {
    const int32_t zoom = std::max(1, g->zoom());
    legend->widthPt = static_cast<int32_t>((static_cast<int64_t>(width + 1) * 10000 / zoom) * 72 / g->dpi());
    legend->heightPt = static_cast<int32_t>((static_cast<int64_t>(height + 1) * 10000 / zoom) * 72 / g->dpiY());
  }
  dirty_ = false;
}

void ChartLegendDrawable::layoutAuto(ChartGraphics* g, int32_t h, int32_t t, int32_t TW, int32_t KC, int32_t W,
                                     int32_t H, int32_t marginX, int32_t room) {
  const xlsChartLegend* legend = getLegend();
  const int32_t n = static_cast<int32_t>(entries_.size());
  const int32_t k7 = static_cast<int32_t>(0.7 * h);
  int32_t g8 = static_cast<int32_t>(0.8 * h);
  const int32_t cap = static_cast<int32_t>(0.35 * W);
  // Legends at a side, and any the file stacks (the readers set
  // `vertical` from the position, a binary file from its own flag), stand
  // in a column.
  const bool stacked = (legend->position != xlsChartLegend::kBottom && legend->position != xlsChartLegend::kTop) ||
                       legend->vertical != 0;
  if (stacked && surface_ != nullptr) {
    // The bands in a grid of as many columns as the width holds, a line
    // and half the key gap each, no taller than the chart.
    const int32_t w = std::max(1, std::min(width > 0 ? width : cap, TW + KC + g8 / 2));
    const int32_t columns = std::max(1, w / std::max(1, TW + KC));
    const int32_t rows = ceilDiv(n, columns);
    const int32_t pitch = t + g8 / 2;
    const int32_t hh = std::max(1, std::min(rows * pitch, std::max(H, 1)));
    setBounds(x, y, w, hh);
    const int32_t cw = std::max(1, w / columns);
    for (int32_t i = 0; i < n; ++i) {
      ChartLegendEntry& e = *entries_[static_cast<size_t>(i)];
      const int32_t row = i / columns, column = i % columns;
      const int32_t cy = row * pitch + g8 / 4 + t / 2;
      e.setGeometry(column * cw + KC / 2, cy, k7, k7, column * cw + KC, cy + h - t / 2, h);
      e.textRect.width = std::max(0, cw - KC);
      e.lines = {e.text};
      e.lineCount = 1;
    }
    return;
  }
  if (stacked) {
    // Each entry takes its lines and the key gap g8 below them; a width
    // set before (the file's) bounds it.
    int32_t w = std::min(width > 0 ? width : cap, TW + KC + g8 / 2);
    int32_t hh = n * ((lastLine_ + 1) * t + g8);
    // Placed by the file above the chart's bottom margin: cut to end
    // there, the gaps shrinking in proportion. A room too low for the
    // entries' own lines would drop entries: the legend then keeps its
    // height and stays inside the chart.
    if (room > 0 && hh > room && room >= n * (lastLine_ + 1) * t) {
      g8 = static_cast<int32_t>(static_cast<int64_t>(g8) * room / hh);
      hh = room;
    }
    int32_t a = std::max(1, w - KC - g8 / 2);
    const int32_t L = wrapTexts(g, &a);
    int32_t P = t + g8, y0 = (g8 + 1) / 2;
    if (L >= 1) {
      P = (L + 1) * t + g8;
      y0 = g8 / 2 + t / 2 + 1;
      hh = n * P + y0;
      w = std::min(g8 / 2 + a + KC, cap);
    }
    setBounds(x, y, std::max(1, w), std::max(1, std::min(hh, std::max(H, 1))));
    for (int32_t i = 0; i < n; ++i) {
      ChartLegendEntry& e = *entries_[static_cast<size_t>(i)];
      const int32_t cy = y0 + t / 2 + i * P;
      e.setGeometry(KC / 2, cy, k7, k7, KC, cy + h - t / 2, h);
      e.textRect.width = std::max(0, w - KC);
    }
    return;
  }
  const int32_t kw = getKeyWidth(h);
  const int32_t TWp = std::max(TW, 1);
  if (legend->position == xlsChartLegend::kTop) {
    const int32_t C = TWp + kw + g8;
    int32_t c = (W - marginX - g8 / 2) / std::max(1, C);
    if (c <= 0) c = 1;
    const int32_t r = ceilDiv(n, c);
    c = ceilDiv(n, r);
    setBounds(x, y, c * C + g8 / 2, r * (t + g8));
  } else {
    const int32_t A = W - marginX;
    const int64_t one = static_cast<int64_t>(n) * (kw + g8) + std::max(1, sumTextWidths(g));
    if (one <= A) {
      setBounds(x, y, static_cast<int32_t>(one), t + g8);
    } else {
      int32_t c = A / std::max(1, TWp + 2 * g8);
      if (c <= 0) c = 1;
      const int32_t r = ceilDiv(n, c);
      c = ceilDiv(n, r);
      setBounds(x, y, std::min(c * (TWp + kw + g8), A), std::min(r * (t + g8), H / 2));
    }
  }
  placeInRows(g, h, t, TWp);
}

void ChartLegendDrawable::placeInRows(ChartGraphics* g, int32_t h, int32_t t, int32_t TW) {
  const int32_t n = static_cast<int32_t>(entries_.size());
  if (n == 0) return;
  const int32_t kw = getKeyWidth(h);
  const int32_t g8 = static_cast<int32_t>(0.8 * h);
  const int32_t k = g8;  // the key box of a row legend: g8 square
  const int64_t used = static_cast<int64_t>(n) * (g8 + kw) + std::max(1, sumTextWidths(g));
  if (used <= width) {
    const int32_t gap = static_cast<int32_t>((width - used + n) / (n + 1));
    const int32_t T = g8 / 2 + t < height ? (height - t + 1) / 2 : g8 / 2;
    int32_t px = 0;
    for (auto& e : entries_) {
      px += g8 / 2 + gap;
      const int32_t cy = static_cast<int32_t>(T + 0.2 * h + g8 / 2);
      e->setGeometry(px + kw / 2, cy, k, k, px + g8 / 2 + kw, T + h, h);
      const int32_t tw = g->textWidth(e->text);
      e->textRect.width = tw;
      e->lines = {e->text};
      e->lineCount = 1;
      px += tw + g8 / 2 + kw;
    }
    return;
  }
  // Rows and columns.
  const int32_t C = TW + g8 + kw;
  int32_t c = width / std::max(1, C);
  int32_t r = c <= 0 ? n : ceilDiv(n, c);
  c = std::max(1, ceilDiv(n, r));
  const int32_t cw = std::max(1, width / c);
  int32_t wrapWidth = std::max(1, cw - g8 - kw);
  const int32_t L = wrapTexts(g, &wrapWidth);
  const int32_t lines = L + 1;
  int32_t p = g8 / 2 + lines * t;
  if (height / std::max(1, r) < p) {
    r = std::max(1, ceilDiv(height, std::max(1, p)));
  } else if (height / std::max(1, r) > p) {
    p = height / std::max(1, r);
  }
  for (int32_t i = 0; i < n; ++i) {
    ChartLegendEntry& e = *entries_[static_cast<size_t>(i)];
    const int32_t row = i / c, col = i % c;
    if (row >= r) {
      // No room: below the legend, not drawn.
      e.setGeometry(0, height + h, 0, 0, 0, height + 2 * h, h);
      continue;
    }
    int32_t left = col * cw;
    if (C < cw) left += (cw - C) / 2;
    const int32_t top = row * p + (p - lines * t) / 2;
    // The key and text as in a single row, from the row's top.
    const int32_t cy = static_cast<int32_t>(top + 0.2 * h + g8 / 2);
    e.setGeometry(left + g8 / 2 + kw / 2, cy, k, k, left + g8 + kw, top + h, h);
    e.textRect.width = std::max(0, cw - g8 - kw);
  }
}

void ChartLegendDrawable::layoutInRect(ChartGraphics* g, int32_t w, int32_t h) {
  const xlsChartLegend* legend = getLegend();
  w = std::max(1, w), h = std::max(1, h);
  setBounds(x, y, w, h);
  const int32_t n = static_cast<int32_t>(entries_.size());
  if (n == 0) return;
  g->selectFont(legend->effectiveHeightTwips(), legend->bold != 0, legend->effectiveColorIndex(), legend->faceName);
  const int32_t lh = std::max(1, g->lineHeight());
  const int32_t k7 = static_cast<int32_t>(0.7 * lh);
  const int32_t g8 = static_cast<int32_t>(0.8 * lh);
  const int32_t KC = getKeyColumnWidth(lh);
  const int32_t TW = std::max(1, measureTexts(g, w * 5 / 2));
  int32_t columns = std::max(1, w / std::max(1, TW + KC));
  // A legend the file stacks (a binary chart's vertical flag, whatever its
  // place) lies in one column in its box, a second one only when one is
  // not tall enough; it was laid out in a row at the bottom and the top.
  const bool stacked = legend->vertical != 0;
  if (stacked && (columns < 2 || n * (lh + g8 / 2) <= h)) columns = 1;
  int32_t rows = (n + columns - 1) / columns;
  columns = std::max(1, (n + rows - 1) / rows);
  const int32_t columnWidth = std::max(1, w / columns);
  int32_t wrap = std::max(1, static_cast<int32_t>(1.05 * (columnWidth - KC)));
  const int32_t last = wrapTexts(g, &wrap);
  // The file's box shared between the rows, each at least its lines high:
  // the box holds the gaps between the entries. Four fifths of a line
  // more a row left a box sized for its entries too low, and its last
  // entries were dropped.
  const int32_t pitch = std::max((last + 1) * lh, h / std::max(1, rows));
  for (int32_t i = 0; i < n; ++i) {
    ChartLegendEntry& e = *entries_[static_cast<size_t>(i)];
    const int32_t row = i / columns, column = i % columns;
    const int32_t left = column * columnWidth;
    const int32_t top = row * pitch + (pitch - e.lineCount * lh) / 2;
    const int32_t cy = top + lh / 2;
    e.setGeometry(left + KC / 2, cy, k7, k7, left + KC, top + lh, lh);
    e.textRect.width = std::max(0, columnWidth - KC);
  }
}

void ChartLegendDrawable::alignToPlot(bool alongPlot, const xlsRect& plot) {
  if (alongPlot) {
    if (y < plot.y || height > plot.height) setBounds(x, plot.y, width, plot.height);
  } else if (x < plot.x) {
    setBounds(plot.x, y, plot.width, height);
  }
}

void ChartLegendDrawable::moveTo(int32_t nx, int32_t ny, bool alongPlot, const xlsRect& plot) {
  const int32_t ox = x, oy = y;
  setBounds(nx, ny, width, height);
  alignToPlot(alongPlot, plot);
  for (auto& e : entries_) e->translate(x - ox, y - oy);
}

void ChartLegendDrawable::moveTo(int32_t nx, int32_t ny) {
  const int32_t dx = nx - x, dy = ny - y;
  setBounds(nx, ny, width, height);
  for (auto& e : entries_) e->translate(dx, dy);
}

void ChartLegendDrawable::paint(ChartGraphics* g) {
  if (g == nullptr || width <= 0 || height <= 0) return;
  const xlsChartLegend* legend = getLegend();
  KrPainter* painter = g->painter();
  // Everything the legend draws stays within the chart, off its last row
  // and column of pixels: first its box with the border and shadow, then
  // its entries within the box itself.
  const int32_t right = chart_->x + chart_->width - 1, bottom = chart_->y + chart_->height - 1;
  const KrRect saved = painter != nullptr ? painter->getClipRect() : KrRect(0, 0, 0, 0);
  const auto clipTo = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
    l = std::max(l, chart_->x), t = std::max(t, chart_->y), r = std::min(r, right), b = std::min(b, bottom);
    if (painter == nullptr || r <= l || b <= t) return false;
    painter->intersectClipRect(l, t, r, b);
    return true;
  };
  const auto restore = [&]() {
    if (painter == nullptr) return;
    const bool none = saved.left == saved.right || saved.top == saved.bottom;
    painter->setClipRect(none ? nullptr : &saved);
  };
  int32_t border = legend->area.line.style == kChartNoLine ? 0 : g->lineWidth(legend->area.line);
  if (border < 3) border = 2;
  const int32_t shadow = legend->area.shadow ? g->px(legend->area.shadow->distance * 15, 1) / 2 : 0;
  if (clipTo(x - border, y - border, x + width + border + shadow, y + height + border + shadow)) {
    g->drawArea(x, y, x + width, y + height, legend->area);
    restore();
  }
  if (!clipTo(x, y, x + width, y + height)) return;
  g->selectFont(legend->effectiveHeightTwips(), legend->bold != 0, legend->effectiveColorIndex(), legend->faceName);
  for (const auto& e : entries_) drawEntry(g, *e);
  restore();
}

void ChartLegendDrawable::drawEntry(ChartGraphics* g, const ChartLegendEntry& e) {
  const int32_t bottom = y + height;
  if ((e.series == nullptr && e.band < 0) || e.keyRect.y + e.keyRect.height > bottom ||
      e.textRect.y + e.textRect.height > bottom + 1)
    return;
  const xlsChartSeries* s = e.series;
  const xlsChartModel* chart = chart_->model();
  const xlsRect& k = e.keyRect;
  const int32_t cx = k.x + k.width / 2, cy = k.y + k.height / 2;
  if (s != nullptr && e.trend >= 0 && static_cast<size_t>(e.trend) < s->options.trendlines.size()) {
    // A trendline's key: a piece of it, in its own pen.
    const ChartPen pen = ChartTrendlines::pen(g, chart_, s, s->options.trendlines[static_cast<size_t>(e.trend)]);
    if (pen.visible()) ChartShapes::line(g, cx - k.height * 3 / 2, cy, cx + k.height * 3 / 2, cy, pen);
    drawEntryText(g, e);
    return;
  }
  // Bubble keys are ellipses in the key box.
  const bool bubble = s != nullptr && s->effectiveChartType() == xlsChartModel::kBubble;
  // Box keys of bevelling styles are shaded as the bars are.
  ChartGradient gradient;
  const bool bevelBox = !bubble && s != nullptr && ChartBevel::styleBevels(chart) &&
                        !chart_->gradientFill(g, s, e.point, &gradient);
  const auto keyShape = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
    std::vector<KrPoint> pts;
    if (bubble) {
      ChartShapes::appendArc(&pts, l, t, r, b, 0, 360);
    } else {
      pts = {KrPoint(l, t), KrPoint(r, t), KrPoint(r, b), KrPoint(l, b)};
    }
    return pts;
  };
  if (s != nullptr && e.point >= 0) {
    int32_t colour = 0;
    if (drawsLines(s)) {
      xlsLineFormat line;
      chart_->seriesLine(s, e.point, g->dpi(), &line);
      g->line(k.x, cy, k.x + k.width, cy, line);
    } else if (chart_->fillColour(s, e.point, &colour)) {
      if (bevelBox) {
        ChartBevel::drawBevelledBox(g, xlsRect(k.x, k.y, k.width - 1, k.height - 1), g->colourRef(colour), true);
      } else {
        chart_->fillPointShape(g, s, e.point, keyShape(k.x, k.y, k.x + k.width, k.y + k.height), true,
                               g->colourRef(colour), ChartPen{0, 0, 0});
      }
      const xlsChartArea& area = chart_->pointArea(s, e.point);
      xlsLineFormat hairline;
      hairline.set(1, 8, 0, 0);
      if (area.line.automatic == 0) {
        g->frame(k.x, k.y, k.x + k.width, k.y + k.height, area.line);
      } else if (chart_->hairlineOutlines()) {
        g->frame(k.x, k.y, k.x + k.width, k.y + k.height, hairline);
      }
    }
  } else if (s == nullptr) {
    // A band of a surface chart: its colour in the key box, framed.
    if (surface_ != nullptr && e.band >= 0 && e.band < surface_->getBandCount()) {
      // Framed in the band's line: an automatic one a black hairline.
      const ChartSurfaceBand& band = surface_->bands()[static_cast<size_t>(e.band)];
      ChartPen pen{0, 1, 0};
      if (band.line.automatic == 0) {
        xlsLineFormat line;
        line.set(band.line.style, band.line.color, band.line.weight, 0);
        pen = band.line.style == kChartNoLine ? ChartPen{0, 0, 0} : ChartShapes::penOf(g, line, false, 0, 1);
      }
      ChartShapes::polygon(g, keyShape(k.x, k.y, k.x + k.width, k.y + k.height), true, band.bgr, pen);
    }
  } else if (drawsLines(s)) {
    xlsLineFormat line;
    chart_->seriesLine(s, -1, g->dpi(), &line);
    if (line.style != kChartNoLine) {
      const int32_t half = static_cast<int32_t>(1.5 * k.height);
      g->line(cx - half, cy, cx + half, cy, line);
    }
    // The key shows the marker the series' points show: an automatic one
    // takes its shape by the series' index, as on the plot.
    xlsChartMarker marker;
    ChartLineSeries::seriesMarker(chart_, s, -1, &marker);
    if (marker.markerType != xlsChartMarker::kNone && chart->getPlot()->is3D == 0)
      ChartMarkerPainter::drawMarker(g, marker, cx, cy, false, ChartBevel::styleBevels(chart));
  } else {
    int32_t colour = 0;
    bool filled = false;
    if (!s->autoFill && s->area.fill.automatic == 0) {
      filled = s->area.fill.pattern != 0;
      colour = s->area.fill.foreColor;
    } else {
      filled = true;
      colour = chart_->automaticColour(s, -1);
    }
    int32_t l = k.x, r = k.x + k.width;
    // Box keys beside line keys of the same legend are as wide as those.
    if (isBoxType(s->effectiveChartType()) && widensBoxKeys()) l = cx - k.height * 3 / 2, r = cx + k.height * 3 / 2;
    ChartGradient own;
    ChartHatch hatch;
    // A 3-D bubble series, or any in a shaded chart style, keys with a
    // shaded ball when its fill is solid.
    const bool solid = s->autoFill || s->area.fill.automatic != 0 || s->area.fill.pattern == 1;
    if (filled && bubble && solid && (s->options.bubble3D != 0 || ChartBevel::styleBevels(chart)) &&
        !chart_->gradientFill(g, s, -1, &own) && !chart_->hatchFill(g, s, -1, &hatch)) {
      ChartBubbleSeries::drawBall(g, keyShape(l, k.y, r, k.y + k.height), g->colourRef(colour), ChartPen{0, 0, 0});
    } else if (filled && bevelBox) {
      ChartBevel::drawBevelledBox(g, xlsRect(l, k.y, r - l - 1, k.height - 1), g->colourRef(colour), true);
    } else if (filled) {
      chart_->fillPointShape(g, s, -1, keyShape(l, k.y, r, k.y + k.height), true, g->colourRef(colour), ChartPen{0, 0, 0});
    }
    xlsLineFormat hairline;
    hairline.set(1, 8, 0, 0);
    const xlsLineFormat* outline = s->area.line.automatic == 0 ? &s->area.line
                                   : chart_->hairlineOutlines()  ? &hairline
                                                                 : nullptr;
    if (outline != nullptr && bubble) {
      ChartShapes::polygon(g, keyShape(l, k.y, r, k.y + k.height), false, 0, ChartShapes::penOf(g, *outline, false, 0, 1));
    } else if (outline != nullptr) {
      g->frame(l, k.y, r, k.y + k.height, *outline);
    }
  }
  drawEntryText(g, e);
}

void ChartLegendDrawable::drawEntryText(ChartGraphics* g, const ChartLegendEntry& e) {
  // An entry the file colours draws its text in that colour.
  const xlsChartLegend* legend = getLegend();
  if (e.colorIndex >= 0)
    g->selectFont(legend->effectiveHeightTwips(), legend->bold != 0, e.colorIndex, legend->faceName);
  const int32_t lh = g->lineHeight();
  int32_t ty = e.textRect.y;
  for (const std::string& line : shownLines(g, e)) {
    g->drawText(e.textRect.x, ty, line);
    ty += lh;
  }
  if (e.colorIndex >= 0)
    g->selectFont(legend->effectiveHeightTwips(), legend->bold != 0, legend->effectiveColorIndex(), legend->faceName);
}

std::vector<std::string> ChartLegendDrawable::shownLines(ChartGraphics* g, const ChartLegendEntry& e) const {
  // The text's box is cut to the legend's right edge and the text laid out
  // in it: a line wider than the box wraps. Only lines that do not fit
  // above the legend's bottom are left out, the last kept one ending in
  // "..."; a single word wider than the box is cut.
  const int32_t room = std::max(0, x + width - e.textRect.x);
  const int32_t bottom = y + height;
  const int32_t lh = std::max(1, g->lineHeight());
  std::vector<std::string> lines;
  for (const std::string& line : e.lines.empty() ? std::vector<std::string>{e.text} : e.lines) {
    if (g->textWidth(line) <= room) {
      lines.push_back(line);
      continue;
    }
    for (std::string& part : ChartTextLines::wrap(g, line, std::max(1, room), 100)) lines.push_back(std::move(part));
    if (lines.size() > 1000) break;
  }
  std::vector<std::string> shown;
  int32_t ty = e.textRect.y;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string text = lines[i];
    const bool lastFitting = ty + 2 * lh > bottom && i + 1 < lines.size();
    if (lastFitting || g->textWidth(text) > room) text = ChartTextLines::ellipsis(g, text, room);
    shown.push_back(std::move(text));
    ty += lh;
    if (lastFitting) break;
  }
  return shown;
}

/*
 * Lays out and draws a radar chart, where a category has its own spoke and a value becomes a
 * distance from the centre. The plot's layout fixes centre and radius, runs the value axis from
 * the top of the web to its centre, then lays out the series renderers, which read that shared
 * geometry back through the plot. Drawing relies on this having run: background first, then the
 * web with its labels, then the series. One helper turns spoke number and distance into pixels for
 * points, rings and labels alike, so they line up.
 */
#include "sheet/chart/draw/ChartRadarSeries.h"

#include <algorithm>
#include <cmath>

#include "sheet/chart/draw/ChartAxisLabels.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartLegend.h"
#include "sheet/chart/draw/ChartTitle.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace {

// The spokes a radar draws at most (one per category).
constexpr int32_t kMaxSpokes = 4096;

}  // namespace

// The angle starts a quarter turn back because screen y grows downwards. With cx = cy = 100, rho =
// 50 and n = 4, entry 1 has angle 0 and lands on (150, 100). The casts drop the fraction rather
// than round it, and a negative rho lands on the opposite side of the centre. An n below 1 counts
// as 1, which keeps the division defined.
KrPoint ChartRadarSeries::spokePoint(int32_t cx, int32_t cy, int32_t i, int32_t n, double rho) {
  const double a = i * (6.2831854 / std::max(1, n)) - 1.57079635;
  return KrPoint(static_cast<int32_t>(cx + rho * std::cos(a)), static_cast<int32_t>(cy + rho * std::sin(a)));
}

// Starts from an empty entries_, so after an early return draw finds nothing to paint.
void ChartRadarSeries::layout(ChartGraphics* g) {
  entries_.clear();
  if (series_ == nullptr) return;
  auto* radar = static_cast<ChartRadarPlot*>(plot_);
  ChartAxisObj* val = plot_->getValueAxisFor(series_);
  const xlsChartValueScale* scale = val != nullptr && val->getModel() != nullptr ? val->getModel()->valueScale() : nullptr;
  // n bounds the loop by the series' own points, while the angle below still uses the full spoke
  // count. A series shorter than the web therefore keeps point i on spoke i.
  const int32_t n = std::min(radar->spokeCount(), series_->getPointCount());
  if (scale == nullptr || n <= 0) return;
  const double lo = scale->scaleMin, hi = scale->scaleMax;
  const double R = radar->radius();
  for (int32_t i = 0; i < n; ++i) {
    double v = 0;
    // A point without a value gets no marker position, so the line joins its neighbours directly.
    if (!series_->valueAt(i, &v)) continue;
    // f is the share of the radius: on a scale from 0 to 10, a scaled value of 5 gives 0.5, and a
    // radius of 80 puts the point 40 pixels out. An empty range puts the points in the centre.
    double f = hi - lo > 0 ? (scale->toScale(v, false) - lo) / (hi - lo) : 0.0;
    // Must come before the clamp, which would turn an infinite share into 4 or -1 instead of 0.
    // The clamp then limits values off the scale to four radii outwards, or one radius past the
    // centre.
    if (!std::isfinite(f)) f = 0;
    f = std::max(-1.0, std::min(4.0, f));
    const double rho = std::trunc(R * f);
    const KrPoint p = spokePoint(radar->centreX(), radar->centreY(), i, radar->spokeCount(), rho);
    placeMarker(g, i, p.x, p.y);
  }
  placeMarkerLabels(g);
}

void ChartRadarSeries::draw(ChartGraphics* g) {
  if (g == nullptr || series_ == nullptr || !isVisible() || entries_.empty()) return;
  auto* radar = static_cast<ChartRadarPlot*>(plot_);
  std::vector<KrPoint> pts;
  for (const Entry& e : entries_) pts.emplace_back(e.cx(), e.cy());
  // A filled figure is finished in this branch: it gets neither the line nor the markers below.
  if (radar->filled()) {
    int32_t colour = 0;
    const bool fill = plot_->chart()->fillColour(series_, 0, &colour);
    const ChartPen pen = series_->autoLine ? ChartPen{0, 0, 0} : ChartShapes::seriesOutlinePen(g, plot_->chart(), series_, 0);
    ChartShapes::polygon(g, pts, fill, g->colourRef(colour), pen);
    return;
  }
  const ChartPen pen = ChartShapes::seriesLinePen(g, plot_->chart(), series_, 0);
  // Smoothing needs three points or more. Two points take the straight branch, and a single one
  // gets no line but can still get its marker.
  if (series_->options.smooth && pts.size() > 2) {
    ChartShapes::polyline(g, ChartShapes::cardinalSpline(pts, 0.5, 15, true), pen);
  } else if (pts.size() > 1) {
    std::vector<KrPoint> closed = pts;
    // Repeating the first point joins the last spoke back to the first.
    closed.push_back(pts.front());
    ChartShapes::polyline(g, closed, pen);
  }
  if (radar->model()->getPlot()->types.radarStyle != 0) drawMarkers(g);
}

// Uses the same angle as spokePoint, so label and spoke agree. The limits 1.4137 and 1.7279 are 81
// and 99 degrees. With four spokes the angles are -90, 0, 90 and 180 degrees, which choose the
// boxes above, right, below and left in turn.
xlsRect ChartRadarSeries::categoryLabelBox(const KrPoint& at, int32_t i, int32_t n, int32_t width, int32_t height,
                                           int32_t gap) {
  const double a = i * (6.2831854 / std::max(1, n)) - 1.57079635;
  xlsRect r;
  if (a > -1.413716715 && a < 1.413716715) {
    r.setBounds(at.x + gap, at.y - height / 2, width, height);
  } else if (a > 1.7278759849999998) {
    r.setBounds(at.x - gap - width, at.y - height / 2, width, height);
  } else if (a < 0) {
    r.setBounds(at.x - width / 2, at.y - gap - height, width, height);
  } else {
    r.setBounds(at.x - width / 2, at.y + gap, width, height);
  }
  return r;
}

// The renderer receives this plot as its own, which is what lets ChartRadarSeries cast plot_ to
// ChartRadarPlot without a check.
std::unique_ptr<ChartSeriesRenderer> ChartRadarPlot::createSeriesRenderer(xlsChartSeries*, int32_t index) {
  return std::make_unique<ChartRadarSeries>(this, index);
}

// At least 1, which drawWeb relies on when it divides by the result: 0 categories give 1 spoke,
// 5000 give 4096.
int32_t ChartRadarPlot::spokeCount() const {
  return std::max(1, std::min(kMaxSpokes, model()->getPlot()->getCategoryCount()));
}

bool ChartRadarPlot::filled() const { return model()->getPlot()->types.radarStyle == 4; }

// Falls back to 1 when the area, axis or scale is absent. The lower bound matters because drawWeb
// steps its label loop by this number, and a step of 0 would never end.
int32_t ChartRadarPlot::categoryLabelInterval() const {
  const ChartPlotArea* area = getPlotArea(0);
  const xlsChartAxis* axis = area != nullptr ? area->categoryAxis.getModel() : nullptr;
  const xlsChartCategoryScale* scale = axis != nullptr ? axis->categoryScale() : nullptr;
  return scale != nullptr ? std::max(1, scale->labelSkip) : 1;
}

void ChartRadarPlot::layout(ChartGraphics* g, const xlsRect& box, bool inner) {
  ChartAxesPlot::layout(g, box, inner);
  // The web is round in the middle of the plot box. Placed automatically
  // (the title, the legend and the plot alike), it leaves the widest and
  // the highest category label beside and above it, a margin beyond each;
  // placed by hand, it fills the box's shorter side.
  cx_ = box.x + box.width / 2;
  cy_ = box.y + box.height / 2;
  const xlsChartModel* chart = model();
  const xlsChartDrawable* drawable = this->chart();
  // A hidden legend or an absent title does not prevent automatic placement. A title counts as
  // automatic only while both its coordinates are negative.
  const bool automatic = chart->getPlot()->layout.automatic != 0 &&
                         (!chart->legend().isVisible() || (chart->legend().autoPosition != 0 && chart->legend().manual == 0)) &&
                         (!chart->hasTitle() || (chart->getTitle()->x < 0 && chart->getTitle()->y < 0));
  int32_t rx = box.width / 2, ry = box.height / 2;
  if (automatic && drawable != nullptr) {
    int32_t widest = 0, highest = 0;
    const ChartPlotArea* area = getPlotArea(0);
    const xlsChartAxis* axis = area != nullptr ? area->categoryAxis.getModel() : nullptr;
    if (axis != nullptr && g->hasFont()) {
      for (const std::string& t : ChartCategoryLabelTexts(chart, 0, axis)) widest = std::max(widest, g->textWidth(t));
      highest = g->lineHeight();
    }
    // The room is taken from the whole drawable, not from the box. With W = 400, a side legend 80
    // wide, a margin of 5 and a widest label of 50, W becomes 315 and rx = 157 - 55 = 102.
    int32_t W = drawable->width, H = drawable->height;
    if (const ChartLegendDrawable* legend = drawable->getLegendDrawable(); legend != nullptr && chart->legend().isVisible()) {
      const int16_t p = chart->legend().position;
      if (p == xlsChartLegend::kBottom || p == xlsChartLegend::kTop) {
        H -= legend->height + drawable->marginY();
      } else {
        W -= legend->width + drawable->marginX();
      }
    }
    if (chart->hasTitle() && drawable->getTitleDrawable() != nullptr) H -= drawable->titleBox().height + drawable->marginY();
    rx = std::max(1, W / 2 - (widest + drawable->marginX()));
    ry = std::max(1, H / 2 - (highest + drawable->marginY()));
  }
  // The smaller half keeps the web round. With the minimum of 1, radius_ is 0 only until the first
  // layout.
  radius_ = std::max(1, std::min(rx, ry));
  inner_.setBounds(cx_ - radius_, cy_ - radius_, 2 * radius_, 2 * radius_);
  for (const auto& area : areas_) {
    area->setBoundsFrom(inner_);
    area->valueAxis.setLine(cx_, cy_ - radius_, cx_, cy_);
    fitToAxis(g, area->valueAxis, g->hasFont() ? g->lineHeight() : 12);
  }
  // The renderers come last because their layout reads the centre, the radius and the value scale.
  for (const auto& r : renderers_) r->layout(g);
}

// Works in stages: spokes, rings, value labels, category names. A return at one stage leaves out
// those after it.
void ChartRadarPlot::drawWeb(ChartGraphics* g, bool spokesOnly) {
  if (areas_.empty()) return;
  ChartAxisObj& val = areas_[0]->valueAxis;
  xlsChartAxis* m = val.getModel();
  const int32_t n = spokeCount();
  // The spokes in the category axis's line (a thin grey one while it is
  // automatic; an axis line switched off leaves the spokes out).
  const xlsChartAxis* cm = areas_[0]->categoryAxis.getModel();
  ChartPen thin;
  thin.bgr = g->colourRef(23);
  thin.width = g->px(15, 1);
  const ChartPen spokePen =
      cm != nullptr && cm->line.automatic == 0 ? ChartShapes::penOf(g, cm->line, false, 23, 15) : thin;
  for (int32_t i = 0; i < n; ++i) {
    const KrPoint p = ChartRadarSeries::spokePoint(cx_, cy_, i, n, radius_);
    ChartShapes::line(g, cx_, cy_, p.x, p.y, spokePen);
  }
  if (spokesOnly || m == nullptr) return;
  xlsChartValueScale* s = m->valueScale();
  if (s == nullptr) return;
  // The rings are thin solid lines in the gridlines' colour, whatever
  // their dash and width; without gridlines they show as ticks.
  const xlsLineFormat& gridLine = m->majorGridlines.line;
  const bool rings = m->majorGridlines.visible && (gridLine.automatic != 0 || gridLine.style != kChartNoLine);
  ChartPen grid = thin;
  if (rings && gridLine.automatic == 0) grid.bgr = g->colourRef(gridLine.color);
  const double range = s->scaleMax - s->scaleMin;
  // Without gridlines each ring shows as short ticks across the spokes.
  const int32_t d = g->px(60, 2);
  for (double v : s->majorTickValues()) {
    if (!(range > 0)) break;
    // Tick values are already in scale units, hence no toScale here. From 0 to 10, a tick at 4 on
    // a radius of 100 gives a ring at 40; the tick at the minimum gives 0 and is skipped.
    const double rho = radius_ * (v - s->scaleMin) / range;
    if (rho <= 0) continue;
    if (!rings) {
      for (int32_t i = 0; i < n; ++i) {
        const double a = i * (6.2831854 / n) - 1.57079635;
        const KrPoint p = ChartRadarSeries::spokePoint(cx_, cy_, i, n, rho);
        // Turning the angle by a quarter makes the tick cross its spoke at a right angle. On the
        // upward spoke dx = -d and dy = 0, a level stroke 2d long.
        const int32_t dx = static_cast<int32_t>(std::lround(std::cos(a - 1.57079635) * d));
        const int32_t dy = static_cast<int32_t>(std::lround(std::sin(a - 1.57079635) * d));
        ChartShapes::line(g, p.x + dx, p.y + dy, p.x - dx, p.y - dy, grid);
      }
      continue;
    }
    std::vector<KrPoint> ring;
    // Runs to n inclusive and wraps with i % n, so the ring ends on its first point.
    for (int32_t i = 0; i <= n; ++i) ring.push_back(ChartRadarSeries::spokePoint(cx_, cy_, i % n, n, rho));
    ChartShapes::polyline(g, ring, grid);
  }
  // Value labels beside the upward spoke, category names at the spoke ends.
  const xlsChartText* areaText = model()->getChartAreaText();
  // The axis's own height wins, then the chart area's, then 200 twips, which is 10 points.
  const int32_t textTwips = m->fontHeightTwips > 0 ? m->fontHeightTwips : (areaText ? areaText->heightTwips : 200);
  g->selectFont(textTwips, false, m->colorIndex, m->faceName);
  if (!g->hasFont()) return;
  if (val.visible && !m->deleted && range > 0) {
    for (int32_t i = 0; i < s->getLabelCount(); ++i) {
      const std::string text = formatValue(*s, m->numberFormat, false, s->labelValue(i));
      // The text comes from labelValue but the height from labelScaleValue. With cy_ = 150, radius
      // 100 and a scale from 0 to 10, a scale value of 5 gives y = 100.
      const int32_t y = cy_ - static_cast<int32_t>(radius_ * (s->labelScaleValue(i) - s->scaleMin) / range);
      g->drawText(cx_ - g->textWidth(text) - kValueLabelGap, y - g->lineHeight() / 2, text);
    }
  }
  // The category names by the spoke ends, in the category axis's font,
  // beside them on the sides and over and under them at the top and the
  // bottom (centred on a point beyond the end, long names reached back
  // over the web).
  const xlsChart* container = model()->getPlot();
  const xlsChartSeries* first = container->getSeriesCount() > 0 ? container->getSeries(0) : nullptr;
  if (cm != nullptr) {
    g->selectFont(cm->fontHeightTwips > 0 ? cm->fontHeightTwips : (areaText ? areaText->heightTwips : 200), false,
                  cm->colorIndex, cm->faceName);
  }
  if (!g->hasFont()) return;
  const int32_t gap = ChartAxisObj::labelGap(cm != nullptr ? cm->labelOffset : 100, g->lineHeight());
  const int32_t every = categoryLabelInterval();
  // Names stop at entry 999 even where the web has more spokes.
  for (int32_t i = 0; i < n && i < 1000; i += every) {
    // Names come from the first series alone. An entry without one shows its number counted from
    // 1.
    const xlsChartDataPoint* p = first != nullptr ? first->findPoint(i) : nullptr;
    const std::string text = p != nullptr && !p->category.empty() ? p->category : std::to_string(i + 1);
    const KrPoint at = ChartRadarSeries::spokePoint(cx_, cy_, i, n, radius_);
    const xlsRect box = ChartRadarSeries::categoryLabelBox(at, i, n, g->textWidth(text), g->lineHeight(), gap);
    g->drawText(box.x, box.y, text);
  }
}

void ChartRadarPlot::draw(ChartGraphics* g) {
  // The plot's format fills the square around the web.
  if (g != nullptr && radius_ > 0) {
    g->drawArea(cx_ - radius_, cy_ - radius_, cx_ + radius_, cy_ + radius_, model()->getPlot()->plotArea);
  } else {
    drawBox(g, model()->getPlot()->plotArea);
  }
  drawWeb(g, false);
  for (const auto& r : renderers_)
    if (r->isVisible()) r->draw(g);
  // The spokes stay visible over filled figures.
  if (filled()) drawWeb(g, true);
}

/*
 * Draws the error bars of the visible series over points their renderers have already placed, so
 * the plot must be laid out first. drawAll picks the series that have bars, and drawSeries gathers
 * each point's pixel position from the renderer and its value from the model. The values yield the
 * statistics and the ends of each bar, the axis turns those into pixels, and drawBar strokes them.
 */
#include "sheet/chart/draw/ChartErrorBars.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartLineSeries.h"
#include "sheet/chart/draw/ChartPlot.h"
#include "sheet/chart/draw/ChartScatterSeries.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/xlsChartErrorBarValues.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace ChartErrorBars {

Statistics statistics(const std::vector<double>& values, const std::vector<uint8_t>& present, double amount) {
  return xlsErrorBarStats(values, present, amount);
}

// The statistics must come from the same series and direction as b; on false the caller leaves the
// point without a bar.
bool values(const xlsChartErrorBars& e, const Statistics& stats, double b, int32_t i, double* plus, double* centre,
            double* minus) {
  return xlsErrorBarEnds(e, stats, b, i, plus, centre, minus);
}

namespace {

// One bar from the centre to each end the bars have (plus, minus or both),
// across the value direction, with caps of 5 points unless the bars have
// none. A half of length 0 still shows its cap.
void drawBar(ChartGraphics* g, const ChartPen& pen, bool vertical, int32_t at, int32_t centre, int32_t plus,
             int32_t minus, bool caps, bool up, bool down) {
  const int32_t h = g->px(50, 2);  // 2.5 points each side
  // Swaps the coordinates by direction, so the loop below serves both: at = 40 and along = 90 give
  // (40, 90) on a vertical bar and (90, 40) on a horizontal one.
  const auto point = [&](int32_t along) { return vertical ? KrPoint(at, along) : KrPoint(along, at); };
  for (int32_t half = 0; half < 2; ++half) {
    if (!(half == 0 ? up : down)) continue;
    const int32_t end = half == 0 ? plus : minus;
    if (end != centre) ChartShapes::polyline(g, {point(centre), point(end)}, pen);
    if (!caps) continue;
    if (vertical) {
      ChartShapes::line(g, at - h, end, at + h, end, pen);
    } else {
      ChartShapes::line(g, end, at - h, end, at + h, pen);
    }
  }
}

void drawSeries(ChartAxesPlot* plot, ChartGraphics* g, const ChartSeriesRenderer* r) {
  const xlsChartSeries* s = r->series();
  ChartAxisObj* catAxis = plot->getCategoryAxisFor(s);
  ChartAxisObj* valAxis = plot->getValueAxisFor(s);
  if (catAxis == nullptr || valAxis == nullptr) return;
  const xlsChart* container = plot->model()->getPlot();
  const int32_t n = s->getPointCount();
  // Where each point is drawn: its position along and across the axes.
  std::vector<int32_t> px(static_cast<size_t>(n), 0), py(static_cast<size_t>(n), 0);
  // Marks the points the renderer gave a position; without it the others would get a bar at
  // coordinate 0.
  std::vector<uint8_t> placed(static_cast<size_t>(n), 0);
  if (const auto* line = dynamic_cast<const ChartLineSeries*>(r)) {
    for (int32_t i = 0; i < line->getEntryCount(); ++i) {
      const auto& e = line->entryAt(i);
      // Entries carry their own point number, which need not equal i, and one outside the series
      // would write past the vectors.
      if (e.point < 0 || e.point >= n) continue;
      px[static_cast<size_t>(e.point)] = e.cx(), py[static_cast<size_t>(e.point)] = e.cy();
      placed[static_cast<size_t>(e.point)] = 1;
    }
  } else if (const auto* bars = dynamic_cast<const ChartBarSeries*>(r)) {
    const bool columns = plot->isCategoryAxisHorizontal();
    for (int32_t i = 0; i < bars->getBarCount() && i < n; ++i) {
      const xlsRect& b = bars->getBarRect(i);
      // Only a rectangle empty both ways is passed over: a column of value 0 has no height but
      // still has a width, and keeps its error bar.
      if (b.width <= 0 && b.height <= 0) continue;
      px[static_cast<size_t>(i)] = columns ? b.x + b.width / 2 : b.x + b.width;
      py[static_cast<size_t>(i)] = columns ? b.y : b.y + b.height / 2;
      placed[static_cast<size_t>(i)] = 1;
    }
  } else if (const auto* bubbles = dynamic_cast<const ChartBubbleSeries*>(r)) {
    for (const auto& b : bubbles->bubbles()) {
      if (b.point < 0 || b.point >= n) continue;
      px[static_cast<size_t>(b.point)] = b.x, py[static_cast<size_t>(b.point)] = b.y;
      placed[static_cast<size_t>(b.point)] = 1;
    }
  } else {
    // Series drawn by other kinds of renderer get no error bars.
    return;
  }
  const bool xy = plot->model()->isXY();
  std::vector<double> xs;
  // Filled on XY charts only; the X bars that read it are skipped on the others.
  if (xy) ChartScatterSeries::xValues(s, &xs);
  for (int32_t d = 0; d < 2; ++d) {
    const xlsChartErrorBars& e = s->options.errorBars[d];
    if (!e.present) continue;
    // X bars exist on value X axes only.
    const bool xBars = !e.vertical;
    if (xBars && !xy) continue;
    std::vector<double> base(static_cast<size_t>(n), 0.0);
    std::vector<uint8_t> present(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i) {
      double b = 0, t = 0;
      if (xBars) {
        double y = 0;
        if (!s->valueAt(i, &y)) continue;
        t = xs[static_cast<size_t>(i)];
      } else if (!(xy ? s->valueAt(i, &t) : container->stackedPair(s, i, &b, &t))) {
        // A point without a value stays out of both the statistics and the drawing. Outside XY
        // charts the base is the second value of stackedPair; b is not used.
        continue;
      }
      base[static_cast<size_t>(i)] = t;
      present[static_cast<size_t>(i)] = 1;
    }
    // The statistics cover every point with a value, also those the renderer did not place.
    const Statistics stats = statistics(base, present, e.value);
    ChartAxisObj* axis = xBars ? catAxis : valAxis;
    // The direction comes from the axis, not from e.vertical: where the value axis is horizontal,
    // the value bars run sideways.
    const bool vertical = axis->vertical;
    ChartPen pen;
    pen.bgr = 0;
    pen.width = g->px(15, 1);
    if (!e.autoLine) {
      pen.bgr = g->colourRef(e.lineColor);
      pen.width = e.lineStyle == kChartNoLine ? 0 : g->px(e.lineWeight, 1);
      pen.style = e.lineStyle;
    }
    // Gives up this direction only; the other one may have a visible line of its own.
    if (!pen.visible()) continue;
    // The halves the bars have; a custom half without amounts has none.
    const bool custom = e.valueType == xlsChartErrorBars::kCustom;
    // barType 0 shows both halves, 1 the plus half and 2 the minus half.
    const bool up = (e.barType == 0 || e.barType == 1) && !(custom && e.plus.empty());
    const bool down = (e.barType == 0 || e.barType == 2) && !(custom && e.minus.empty());
    struct Bar {
      int32_t at, centre, plus, minus;
    };
    // The bars are collected before drawing because whether any is drawn depends on all of them.
    std::vector<Bar> drawn;
    bool geometry = false;
    for (int32_t i = 0; i < n; ++i) {
      if (!present[static_cast<size_t>(i)] || !placed[static_cast<size_t>(i)]) continue;
      double plus = 0, centre = 0, minus = 0;
      if (!values(e, stats, base[static_cast<size_t>(i)], i, &plus, &centre, &minus)) continue;
      // The renderer supplies only the position across the bar; the centre and ends are mapped
      // from values by the axis, which clamps them to its line.
      const Bar b{vertical ? px[static_cast<size_t>(i)] : py[static_cast<size_t>(i)], axis->valueCoord(centre),
                  axis->valueCoord(plus), axis->valueCoord(minus)};
      // Compared in pixels, so an amount too small to move an end counts as none. With centres 200
      // and 180 and plus ends 200 and 170, the second bar sets the flag and the first then shows
      // its cap at 200.
      geometry = geometry || b.plus != b.centre || b.minus != b.centre;
      drawn.push_back(b);
    }
    // Bars that are nothing but their centres draw nothing; otherwise every
    // point's bar shows, its caps also where its amount is 0.
    if (!geometry) continue;
    for (const Bar& b : drawn) drawBar(g, pen, vertical, b.at, b.centre, b.plus, b.minus, !e.noEndCap, up, down);
  }
}

}  // namespace

// Bars are drawn in renderer order, so those of a later series cover those of an earlier one where
// they meet.
void drawAll(ChartAxesPlot* plot, ChartGraphics* g) {
  if (plot == nullptr || g == nullptr || g->painter() == nullptr) return;
  for (int32_t i = 0; i < plot->getRendererCount(); ++i) {
    const ChartSeriesRenderer* r = plot->getRendererAt(i);
    const xlsChartSeries* s = r->series();
    if (s == nullptr || !s->isVisible()) continue;
    if (!s->options.errorBars[0].present && !s->options.errorBars[1].present) continue;
    drawSeries(plot, g, r);
  }
}

}  // namespace ChartErrorBars

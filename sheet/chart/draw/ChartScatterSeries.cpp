/*
 * Places and paints scatter and bubble series, whose X positions come from the category cells when
 * these hold numbers and from the point's number otherwise. The scatter plot first widens its X
 * scales to the data and only then runs the base layout, so that coordinates are computed on the
 * final scale. A series' layout turns its values into pixel positions, and its draw paints what
 * layout stored. Bubbles are also sized against the largest size in the whole chart, which makes
 * them comparable across series.
 */
#include "sheet/chart/draw/ChartScatterSeries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "sheet/chart/draw/Chart3DBars.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace {

// Accepts a text only if strtod consumes it to the end: "1e3" gives 1000, while "12 kg" is
// refused. Overflow, infinities and NaN fail the finite test. On failure *out keeps its old value.
bool parseX(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace

// Fills out with one X per point, so callers can index it by point number. A single non-numeric
// text switches the whole series to 1, 2, 3: "2", "abc", "5" gives 1, 2, 3 and false. An empty
// cell does not: "2", "", "5" gives 2, 2, 5 and true. With no category at all the result is 1, 2,
// 3 and false.
bool ChartScatterSeries::xValues(const xlsChartSeries* series, std::vector<double>* out) {
  const int32_t n = series->getPointCount();
  out->assign(static_cast<size_t>(std::max(0, n)), 0.0);
  bool numeric = true, any = false;
  for (int32_t k = 0; k < n; ++k) {
    const xlsChartDataPoint* p = series->findPoint(k);
    double x = 0;
    if (p != nullptr && !p->category.empty()) {
      any = true;
      // A number cell's value, whatever its text shows (a date's serial).
      if (p->hasCategoryNumber && std::isfinite(p->categoryNumber)) {
        (*out)[static_cast<size_t>(k)] = p->categoryNumber;
        continue;
      }
      if (parseX(p->category, &x)) {
        (*out)[static_cast<size_t>(k)] = x;
        continue;
      }
      numeric = false;
    }
    (*out)[static_cast<size_t>(k)] = k + 1;
  }
  // Overwrites the numbers already stored, since a mix of real values and positions would not
  // share one meaning.
  if (!numeric || !any)
    for (int32_t k = 0; k < n; ++k) (*out)[static_cast<size_t>(k)] = k + 1;
  return numeric && any;
}

void ChartScatterSeries::layout(ChartGraphics* g) {
  entries_.clear();
  if (series_ == nullptr) return;
  ChartAxisObj* xAxis = plot_->getCategoryAxisFor(series_);
  ChartAxisObj* yAxis = plot_->getValueAxisFor(series_);
  if (xAxis == nullptr || yAxis == nullptr) return;
  std::vector<double> xs;
  xValues(series_, &xs);
  for (int32_t k = 0; k < series_->getPointCount(); ++k) {
    double y = 0;
    // A point without a Y value has no place on the chart and is left out, as is a hidden one.
    if (!series_->valueAt(k, &y)) continue;
    const xlsChartDataPoint* p = series_->findPoint(k);
    if (p != nullptr && p->hidden) continue;
    placeMarker(g, k, xAxis->valueCoord(xs[static_cast<size_t>(k)]), yAxis->valueCoord(y));
  }
  placeMarkerLabels(g);
}

void ChartScatterSeries::draw(ChartGraphics* g) {
  if (g == nullptr || series_ == nullptr || !isVisible()) return;
  const int16_t style = plot_->model()->getPlot()->types.scatterStyle;
  // Marker-only styles draw no line unless the series gives one.
  const bool lines = (style != 0 && style != 3) || !series_->autoLine;
  // Styles 4 and 5 smooth the line even if the series does not ask for it. Markers follow the line
  // so that they lie on top of it.
  if (lines) drawLines(g, series_->options.smooth != 0 || style == 4 || style == 5);
  drawMarkers(g);
}

// ---- bubbles ----------------------------------------------------------------------

double ChartBubbleSeries::largestBubbleSize(const xlsChart* container) {
  double largest = 0;
  bool first = true;
  for (int32_t s = 0; s < container->getSeriesCount(); ++s) {
    const xlsChartSeries* series = container->getSeries(s);
    for (int32_t k = 0; k < series->getPointCount(); ++k) {
      double v = 0;
      if (!series->options.bubbleSize(k, &v)) v = 0;
      // The first size seeds the maximum, so sizes of -3 and -1 give -1 rather than 0. A missing
      // size counts as 0.
      if (first) {
        largest = v, first = false;
      } else if (v > largest) {
        largest = v;
      }
    }
  }
  if (!std::isfinite(largest)) largest = 0;
  // A largest size between 0 and 1 is raised to 1, so a chart whose biggest size is 0.5 does not
  // show it at full width.
  if (largest > 0 && largest < 1) largest = 1.0;
  return largest;
}

// At 100 percent the largest bubble is a quarter of baseLength across. With a base of 400, a size
// of 25 and a largest of 100, sizing by width gives 400 * 0.25 * 0.25 = 25. Sizing by area takes
// the square root, 0.5, and gives 50.
int32_t ChartBubbleSeries::bubbleDiameter(int32_t baseLength, double size, double largest, int32_t scalePercent,
                                          bool byWidth) {
  double ratio = 0;
  if (largest > 0 && std::isfinite(size)) {
    if (byWidth) {
      ratio = size / largest;
    } else if (size >= 0) {
      ratio = std::sqrt(size / largest);
    }
  }
  // Negative sizes are not drawn (their bubbles would turn inside out).
  if (ratio < 0) ratio = 0;
  const double d = baseLength * (scalePercent / 100.0) * ratio * 0.25;
  // Written as a negated comparison so that NaN is caught too. Converting NaN or a value beyond
  // the int range would be undefined.
  if (!(d < 1e6)) return 1000000;
  return static_cast<int32_t>(d);
}

void ChartBubbleSeries::layout(ChartGraphics* g) {
  bubbles_.clear();
  if (series_ == nullptr) return;
  ChartAxisObj* xAxis = plot_->getCategoryAxisFor(series_);
  ChartAxisObj* yAxis = plot_->getValueAxisFor(series_);
  if (xAxis == nullptr || yAxis == nullptr) return;
  const xlsChart* container = plot_->model()->getPlot();
  const int32_t xLength = std::abs(xAxis->getPlotLength()), yLength = std::abs(yAxis->getPlotLength());
  // The shorter axis sets the base, so bubbles keep to the tighter direction. The lengths are made
  // absolute first, so their sign has no effect on the choice.
  const int32_t base = xLength < yLength ? xLength : yLength;
  const double largest = largestBubbleSize(container);
  // A chart whose sizes are all 0 or below draws no bubbles.
  if (!(largest > 0)) return;
  const int32_t scale = std::max(0, std::min(300, container->types.bubbleScale));
  const bool byWidth = container->types.sizeRepresents == 2;
  std::vector<double> xs;
  ChartScatterSeries::xValues(series_, &xs);
  for (int32_t k = 0; k < series_->getPointCount(); ++k) {
    double y = 0, size = 0;
    if (!series_->valueAt(k, &y) || !series_->options.bubbleSize(k, &size)) continue;
    if (size < 0 && !container->types.showNegBubbles) continue;
    Bubble b;
    b.point = k;
    b.negative = size < 0;
    b.x = xAxis->valueCoord(xs[static_cast<size_t>(k)]);
    b.y = yAxis->valueCoord(y);
    // The absolute size is passed because bubbleDiameter turns a negative one into 0; the sign
    // survives in b.negative. Integer halving makes a diameter of 25 a radius of 12, and a
    // diameter of 1 a radius of 0, which draw passes over.
    b.r = bubbleDiameter(base, std::fabs(size), largest, scale, byWidth) / 2;
    bubbles_.push_back(b);
  }
  bindEntries(plot_->chart());
  if (getEntryCount() == 0) return;
  // Labels are matched by b.point and not by position in bubbles_, as skipped points make the two
  // differ.
  for (const Bubble& b : bubbles_) placeEntryLabel(g, b.point, b.x, b.y, b.r);
}

void ChartBubbleSeries::draw(ChartGraphics* g) {
  KrPainter* p = g != nullptr ? g->painter() : nullptr;
  if (p == nullptr || series_ == nullptr || !isVisible()) return;
  const xlsChartDrawable* chart = plot_->chart();
  for (const Bubble& b : bubbles_) {
    if (b.r <= 0) continue;
    int32_t colour = 0;
    const bool fill = chart->fillColour(series_, b.point, &colour);
    std::vector<KrPoint> pts;
    ChartShapes::appendArc(&pts, b.x - b.r, b.y - b.r, b.x + b.r, b.y + b.r, 0, 360);
    if (b.negative) {
      // Negative sizes show as hollow bubbles outlined in the series colour.
      ChartPen pen;
      pen.bgr = g->colourRef(colour);
      pen.width = g->px(15, 1);
      ChartShapes::polygon(g, pts, true, 0xFFFFFF, pen);
      continue;
    }
    const ChartPen pen = ChartShapes::seriesOutlinePen(g, chart, series_, b.point);
    ChartGradient own;
    ChartHatch hatch;
    // The ball look applies only to a filled bubble with neither a gradient nor a hatch of its
    // own. own and hatch serve just for this test.
    if (fill && series_->options.bubble3D != 0 && !chart->gradientFill(g, series_, b.point, &own) &&
        !chart->hatchFill(g, series_, b.point, &hatch)) {
      drawBall(g, pts, g->colourRef(colour), pen);
      continue;
    }
    chart->fillPointShape(g, series_, b.point, pts, fill, g->colourRef(colour), pen);
  }
}

void ChartBubbleSeries::drawBall(ChartGraphics* g, const std::vector<KrPoint>& outline, uint32_t bgr,
                                 const ChartPen& pen) {
  // Moves each colour channel two thirds of the way to white: 96 becomes (96 + 510) / 3 = 202. The
  // result never exceeds 255, so no channel spills into the next.
  const auto lighter = [](uint32_t c) {
    uint32_t out = 0;
    for (int s : {0, 8, 16}) out |= ((((c >> s) & 0xFF) + 2 * 0xFF) / 3) << s;
    return out;
  };
  ChartGradient ball;
  ball.kind = ChartGradient::kCircle;
  ball.first = lighter(bgr);
  ball.last = Chart3DBars::shaded(bgr, 150);
  ball.focus[0] = 0.3, ball.focus[1] = 0.25, ball.focus[2] = 0.7, ball.focus[3] = 0.75;
  ChartShapes::gradientPolygon(g, outline, ball, pen);
}

// ---- plots ------------------------------------------------------------------------

void ChartScatterPlot::layout(ChartGraphics* g, const xlsRect& box, bool inner) {
  // The X axis covers the X values of the series on it.
  xlsChart* container = model()->getPlot();
  for (xlsChartAxis* axis : {container->getCategoryAxis(), container->getSecondaryCategoryAxis()}) {
    xlsChartValueScale* v = axis != nullptr ? axis->valueScale() : nullptr;
    if (v == nullptr) continue;
    const int32_t group = axis == container->getCategoryAxis() ? 0 : 1;
    bool any = false;
    double lo = 0, hi = 0;
    for (int32_t s = 0; s < container->getSeriesCount(); ++s) {
      const xlsChartSeries* series = container->getSeries(s);
      // Without a secondary category axis, series of either group count towards the primary one.
      if (series->getAxisGroup() != group && container->getSecondaryCategoryAxis() != nullptr) continue;
      std::vector<double> xs;
      ChartScatterSeries::xValues(series, &xs);
      for (int32_t k = 0; k < series->getPointCount(); ++k) {
        double y = 0;
        if (!series->valueAt(k, &y)) continue;
        const double x = xs[static_cast<size_t>(k)];
        // The first point sets both ends, so that the initial 0 does not stretch the range.
        if (!any) lo = hi = x, any = true;
        lo = std::min(lo, x), hi = std::max(hi, x);
      }
    }
    // With no usable point the axis keeps the scale it had.
    if (!any) continue;
    if (v->isLogarithmic()) {
      // A logarithmic scale needs limits above 0. Data from -2 to 50 becomes 50 to 50, and data
      // from -5 to -1 becomes 1 to 1.
      if (!(lo > 0)) lo = hi > 0 ? hi : 1;
      if (!(hi > 0)) hi = 1;
    }
    v->setDataMinimum(lo, false);
    v->setDataMaximum(hi);
    // The flag is cleared after both limits are set, so the recalculation works from the new
    // range.
    v->scaleValid = 0;
    v->recalcScale();
  }
  ChartAxesPlot::layout(g, box, inner);
}

std::unique_ptr<ChartSeriesRenderer> ChartScatterPlot::createSeriesRenderer(xlsChartSeries*, int32_t index) {
  return std::make_unique<ChartScatterSeries>(this, index);
}

std::unique_ptr<ChartSeriesRenderer> ChartBubblePlot::createSeriesRenderer(xlsChartSeries*, int32_t index) {
  return std::make_unique<ChartBubbleSeries>(this, index);
}

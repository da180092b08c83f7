#include "sheet/chart/draw/ChartLineSeries.h"

#include <algorithm>
#include <cmath>

#include "sheet/chart/draw/Chart3DRibbons.h"
#include "sheet/chart/draw/ChartBevel.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartMarker.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartStyle.h"

namespace {

bool pointHidden(const xlsChartSeries* s, int32_t k) {
  const xlsChartDataPoint* p = s->findPoint(k);
  return p != nullptr && p->hidden;
}

// The position along a category axis of slot c: mirrored on reversed
// horizontal axes as the bars are.
int32_t categoryPosition(const ChartAxisObj& cat, int32_t c) {
  int32_t x = cat.categoryCoord(cat.slotOf(c));
  if (cat.mirrored()) x = cat.line().x1 + cat.line().x2 - x;
  return x;
}

}  // namespace

// ---- markers ----------------------------------------------------------------------

int16_t ChartLineSeries::autoMarkerType(int32_t seriesIndex) { return xlsChartMarker::autoMarkerType(seriesIndex); }

int32_t ChartLineSeries::autoMarkerSize(int32_t styleNumber) {
  const int32_t row = (styleNumber + 7) / 8;
  return row == 1 ? 140 : row == 4 ? 260 : 180;
}

xlsRect ChartLineSeries::markerBox(int32_t type, int32_t side, int32_t x, int32_t y) {
  xlsRect r;
  if (type == xlsChartMarker::kNone) {
    r.setBounds(x, y, 0, 0);
    return r;
  }
  int32_t s = std::max(1, side);
  if (type == xlsChartMarker::kCircle || type == xlsChartMarker::kDiamond) {
    s = (s + 1) & ~1;
  } else {
    s |= 1;
  }
  if (type == xlsChartMarker::kDot || type == xlsChartMarker::kDash) {
    r.setBounds(x - s / 2, y - (s / 5) / 2, s, s / 5);
  } else {
    r.setBounds(x - s / 2, y - s / 2, s, s);
  }
  return r;
}

void ChartLineSeries::markerFor(int32_t point, xlsChartMarker* out) const {
  seriesMarker(plot_->chart(), series_, point, out);
}

void ChartLineSeries::seriesMarker(const xlsChartDrawable* chart, const xlsChartSeries* series,
                                   int32_t point, xlsChartMarker* out) {
  // A point's own marker, unless it is automatic: then the series' marker.
  const xlsChartDataPoint* p = point >= 0 ? series->findPoint(point) : nullptr;
  const xlsChartMarker& m = p != nullptr && p->marker != nullptr && !p->marker->automatic ? *p->marker : series->marker;
  out->markerType = m.markerType;
  out->size = m.size;
  out->fillColor = m.fillColor;
  out->lineColor = m.lineColor;
  out->noFill = m.noFill;
  out->noLine = m.noLine;
  out->automatic = 0;
  if (!m.automatic) {
    out->autoSize = m.size;
    if (out->lineColor == xlsChartDataPoint::kSeriesColour || out->fillColor == xlsChartDataPoint::kSeriesColour) {
      const int32_t colour = chart->automaticColour(series, point);
      if (out->lineColor == xlsChartDataPoint::kSeriesColour) out->lineColor = colour;
      if (out->fillColor == xlsChartDataPoint::kSeriesColour) out->fillColor = colour;
    }
    return;
  }
  const xlsChartModel* model = chart->model();
  const int32_t colour = chart->automaticColour(series, point);
  out->markerType = autoMarkerType(series->dataIndex());
  out->size = out->autoSize = autoMarkerSize(model != nullptr ? model->styleNumber : 2);
  out->lineColor = colour;
  out->fillColor = colour;
  if ((m.lineAutomatic == 0 || m.fillAutomatic == 0) && model != nullptr) {
    // An automatic marker whose outline or fill the file gave: that part
    // takes the series' colour eight places on, from the palette.
    const xlsChart* container = model->getPlot();
    int32_t count = container != nullptr ? container->getSeriesCount() : 0;
    for (int32_t i = 0; container != nullptr && i < container->getSeriesCount(); ++i)
      count = std::max(count, container->getSeries(i)->dataIndex() + 1);
    const int32_t second = xlsChartStyle::seriesColor(const_cast<xlsChartModel*>(model), series->dataIndex() + 8, count,
                                                      model->styleNumber, false);
    if (m.lineAutomatic == 0) out->lineColor = second;
    if (m.fillAutomatic == 0) out->fillColor = second;
  }
  out->noLine = 0;
  // Crosses, stars and pluses are lines only.
  out->noFill = (out->markerType == xlsChartMarker::kX || out->markerType == xlsChartMarker::kStar ||
                 out->markerType == xlsChartMarker::kPlus)
                    ? 1
                    : 0;
}

void ChartLineSeries::selectionHandles(std::vector<xlsRect>* out) const {
  if (out == nullptr) return;
  for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) ChartHandles::drawHandle(out, e->cx(), e->cy());
}

void ChartLineSeries::placeMarker(const ChartGraphics* g, int32_t point, int32_t x, int32_t y) {
  xlsChartMarker m;
  markerFor(point, &m);
  Entry e;
  e.point = point;
  e.box = markerBox(m.markerType, ChartMarkerPainter::diameter(g, m, false), x, y);
  if (m.markerType == xlsChartMarker::kNone) e.box.setBounds(x, y, 0, 0);
  entries_.push_back(e);
}

void ChartLineSeries::placeMarkerLabels(ChartGraphics* g) {
  bindEntries(plot_ != nullptr ? plot_->chart() : nullptr);
  if (ChartSeriesRenderer::getEntryCount() == 0) return;
  const Chart3DBox* box = plot_ != nullptr && getChartType() == xlsChartModel::kLine ? plot_->box3D() : nullptr;
  // The points of a line chart below the value axis's minimum show no
  // label.
  const bool lineChart = plot_ != nullptr && plot_->model()->getChartType() == xlsChartModel::kLine;
  // A ribbon's labels stand on its faces: a single point makes no face.
  if (box != nullptr && entries_.size() < 2) return;
  for (const Entry& e : entries_) {
    if (lineChart && box == nullptr && belowScale(e.point)) continue;
    if (box != nullptr) {
      // At the middle of the ribbon's depth, over the point.
      double z = 0, hd = 0;
      box->row(index_, plot_->getRendererCount(), false, &z, &hd);
      const KrPoint p = box->screen(box->toBox(e.cx(), e.cy(), z));
      placeEntryLabel(g, e.point, p.x, p.y, 0);
      continue;
    }
    placeEntryLabel(g, e.point, e.cx(), e.cy(), e.box.width / 2);
  }
}

bool ChartLineSeries::belowScale(int32_t point) const {
  ChartAxisObj* val = plot_->getValueAxisFor(series_);
  const xlsChartValueScale* s = val != nullptr && val->getModel() != nullptr ? val->getModel()->valueScale() : nullptr;
  if (s == nullptr) return false;
  double v = 0;
  if (!series_->valueAt(point, &v)) return false;
  if (!s->isLogarithmic()) return v < s->scaleMin - 1e-12;
  return !(v > 0 && s->toScale(v, false) >= s->scaleMin - 1e-12);
}

// ---- line series ------------------------------------------------------------------

void ChartLineSeries::layout(ChartGraphics* g) {
  entries_.clear();
  if (series_ == nullptr) return;
  ChartAxisObj* cat = plot_->getCategoryAxisFor(series_);
  ChartAxisObj* val = plot_->getValueAxisFor(series_);
  if (cat == nullptr || val == nullptr) return;
  const bool horizontal = plot_->isCategoryAxisHorizontal();
  const xlsChart* container = plot_->model()->getPlot();
  const int32_t count = series_->getPointCount();
  entries_.reserve(static_cast<size_t>(std::max(0, count)));
  // The category slot of point k: the points before it that are not
  // hidden (hidden points have no slot).
  int32_t hidden = 0;
  for (int32_t k = 0; k < count; ++k) {
    double b = 0, t = 0;
    if (pointHidden(series_, k)) {
      ++hidden;
      continue;
    }
    if (!container->stackedPair(series_, k, &b, &t)) continue;
    const int32_t c = k - hidden;
    const int32_t along = categoryPosition(*cat, c);
    const int32_t across = val->valueCoord(t);
    if (horizontal) {
      placeMarker(g, k, along, across);
    } else {
      placeMarker(g, k, across, along);
    }
  }
  placeMarkerLabels(g);
}

void ChartLineSeries::drawLines(ChartGraphics* g, bool smooth) {
  const xlsChart* container = plot_->model()->getPlot();
  // Stock charts (up/down bars) show no connecting line.
  if (container->hasUpDownBars() || entries_.size() < 2) return;
  const bool span = container->dispBlanksAs == 2;
  // Runs of neighbouring points; a gap ends a run.
  std::vector<std::vector<size_t>> runs(1);
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (i > 0) {
      const bool joined = span || entries_[i].point - entries_[i - 1].point == 1;
      // A point below the value axis's minimum starts no segment; the one
      // that ends at it is drawn to the axis's end.
      if (!joined || belowScale(entries_[i - 1].point)) runs.emplace_back();
    }
    runs.back().push_back(i);
  }
  for (const std::vector<size_t>& run : runs) {
    if (run.size() < 2) continue;
    if (smooth && run.size() > 2) {
      std::vector<KrPoint> control;
      for (size_t i : run) control.emplace_back(entries_[i].cx(), entries_[i].cy());
      const std::vector<KrPoint> curve = ChartShapes::cardinalSpline(control, 0.5, 15, false);
      // Span j of the curve takes the line format of its end point.
      for (size_t j = 1; j < run.size(); ++j) {
        const size_t from = (j - 1) * 15, to = std::min(curve.size() - 1, j * 15);
        std::vector<KrPoint> piece(curve.begin() + static_cast<std::ptrdiff_t>(from),
                                   curve.begin() + static_cast<std::ptrdiff_t>(to) + 1);
        ChartShapes::polyline(g, piece, ChartShapes::seriesLinePen(g, plot_->chart(), series_, entries_[run[j]].point));
      }
      continue;
    }
    for (size_t j = 1; j < run.size(); ++j) {
      const Entry &a = entries_[run[j - 1]], &b = entries_[run[j]];
      ChartShapes::line(g, a.cx(), a.cy(), b.cx(), b.cy(), ChartShapes::seriesLinePen(g, plot_->chart(), series_, b.point));
    }
  }
}

void ChartLineSeries::drawMarkers(ChartGraphics* g) {
  for (const Entry& e : entries_) {
    if (belowScale(e.point)) continue;
    xlsChartMarker m;
    markerFor(e.point, &m);
    if (m.markerType == xlsChartMarker::kNone) continue;
    ChartMarkerPainter::drawMarker(g, m, e.cx(), e.cy(), false, ChartBevel::styleBevels(plot_->model()));
  }
}

void ChartLineSeries::draw(ChartGraphics* g) {
  if (g == nullptr || series_ == nullptr || !isVisible()) return;
  const xlsChart* container = plot_->model()->getPlot();
  if (container->is3D && getChartType() == xlsChartModel::kLine) {
    // 3-D lines are ribbons at the series' depth, without markers.
    std::vector<KrPoint> pts;
    for (const Entry& e : entries_) pts.emplace_back(e.cx(), e.cy());
    const ChartPen pen = ChartShapes::seriesLinePen(g, plot_->chart(), series_, 0);
    if (const Chart3DBox* box = plot_->box3D()) {
      double z = 0, hd = 0;
      box->row(index_, plot_->getRendererCount(), false, &z, &hd);
      box->drawLine(g, pts, z, hd, pen.bgr);
      if (container->types.dropLines != 0 && container->dropLines.style != kChartNoLine && !pts.empty()) {
        // The drop lines run from the line down to the value axis' crossing
        // on the ribbon's front, as under an area.
        const ChartAxisObj* val = plot_->getValueAxisFor(series_);
        const int32_t base = val != nullptr ? val->crossingCoord() : 0;
        const bool horizontal = plot_->isCategoryAxisHorizontal();
        std::vector<KrPoint> outline = pts;
        for (auto it = pts.rbegin(); it != pts.rend(); ++it)
          outline.push_back(horizontal ? KrPoint(it->x, base) : KrPoint(base, it->y));
        box->drawDropLines(g, outline, z, hd, container->dropLines);
      }
      return;
    }
    Chart3DRibbons::drawLine(g, pts, Chart3DRibbons::depthOf(plot_, index_, plot_->getRendererCount()), pen.bgr);
    return;
  }
  drawLines(g, series_->options.smooth != 0);
  drawMarkers(g);
}

// ---- area series ------------------------------------------------------------------

bool ChartAreaSeries::isVisible() const { return ChartSeriesRenderer::isVisible() && outline_.size() >= 3; }

void ChartAreaSeries::layout(ChartGraphics* g) {
  outline_.clear();
  outlinePoints_.clear();
  if (series_ == nullptr) return;
  ChartAxisObj* cat = plot_->getCategoryAxisFor(series_);
  ChartAxisObj* val = plot_->getValueAxisFor(series_);
  if (cat == nullptr || val == nullptr) return;
  const bool horizontal = plot_->isCategoryAxisHorizontal();
  const xlsChart* container = plot_->model()->getPlot();
  const int32_t count = series_->getPointCount();
  std::vector<KrPoint> upper, lower;
  std::vector<int32_t> points;
  int32_t hidden = 0;
  for (int32_t k = 0; k < count; ++k) {
    if (pointHidden(series_, k)) {
      ++hidden;
      continue;
    }
    points.push_back(k);
    // A point without a value lies on zero.
    double b = 0, t = 0;
    if (!container->stackedPair(series_, k, &b, &t)) b = t = 0;
    const int32_t along = categoryPosition(*cat, k - hidden);
    const int32_t T = val->valueCoord(t), B = val->valueCoord(b);
    upper.push_back(horizontal ? KrPoint(along, T) : KrPoint(T, along));
    lower.push_back(horizontal ? KrPoint(along, B) : KrPoint(B, along));
  }
  outline_ = upper;
  outline_.insert(outline_.end(), lower.rbegin(), lower.rend());
  outlinePoints_ = points;
  // Labels centred between the upper and the lower edge of their points.
  bindEntries(plot_->chart());
  if (getEntryCount() == 0) return;
  for (size_t i = 0; i < points.size(); ++i) {
    double v = 0;
    if (!series_->valueAt(points[i], &v)) continue;
    if (const Chart3DBox* box = plot_->box3D()) {
      // Midway between the point's upper and lower edge on the ribbon's front.
      double z = 0, hd = 0;
      box->row(index_, plot_->getRendererCount(), container->isStacked(), &z, &hd);
      const KrPoint a = box->screen(box->toBox(upper[i].x, upper[i].y, z - hd));
      const KrPoint b = box->screen(box->toBox(lower[i].x, lower[i].y, z - hd));
      placeEntryLabelCentred(g, points[i], (a.x + b.x) / 2, (a.y + b.y) / 2);
      continue;
    }
    placeEntryLabelCentred(g, points[i], (upper[i].x + lower[i].x) / 2, (upper[i].y + lower[i].y) / 2);
  }
}

void ChartAreaSeries::draw(ChartGraphics* g) {
  if (g == nullptr || !isVisible()) return;
  int32_t colour = 0;
  const bool fill = plot_->chart()->fillColour(series_, 0, &colour);
  const xlsChart* container = plot_->model()->getPlot();
  if (container->is3D) {
    // Stacked areas share the front slot; the others stand one behind the other.
    const bool stacked = container->isStacked();
    if (const Chart3DBox* box = plot_->box3D()) {
      double z = 0, hd = 0;
      box->row(index_, plot_->getRendererCount(), stacked, &z, &hd);
      // The faces meet without outlines, as the flat areas do.
      if (fill) box->drawArea(g, outline_, z, hd, g->colourRef(colour), ChartPen{0, 0, 0});
      if (container->types.dropLines != 0 && container->dropLines.style != kChartNoLine)
        box->drawDropLines(g, outline_, z, hd, container->dropLines);
      return;
    }
    const Chart3DRibbons::Depth d =
        Chart3DRibbons::depthOf(plot_, stacked ? 0 : index_, stacked ? 1 : plot_->getRendererCount());
    if (fill) Chart3DRibbons::drawArea(g, outline_, d, g->colourRef(colour));
    return;
  }
  const ChartPen pen = series_->autoLine ? ChartPen{0, 0, 0} : ChartShapes::seriesOutlinePen(g, plot_->chart(), series_, 0);
  const xlsChartDrawable* chart = plot_->chart();
  ChartGradient gradient;
  const bool shaded = fill && (chart->gradientFill(g, series_, 0, &gradient) || ChartBevel::styleBevels(plot_->model()));
  std::vector<std::vector<KrPoint>> parts;
  if (shaded) splitAtSignChanges(&parts);
  if (parts.size() < 2) {
    chart->fillPointShape(g, series_, 0, outline_, fill, g->colourRef(colour), pen);
    return;
  }
  // Values on both sides of zero: the plain area first, then each part
  // between two sign changes shaded on its own, the outline on top.
  ChartShapes::polygon(g, outline_, true, g->colourRef(colour), ChartPen{0, 0, 0});
  for (const std::vector<KrPoint>& part : parts)
    chart->fillPointShape(g, series_, 0, part, true, g->colourRef(colour), ChartPen{0, 0, 0});
  ChartShapes::polygon(g, outline_, false, 0, pen);
}

void ChartAreaSeries::splitAtSignChanges(std::vector<std::vector<KrPoint>>* parts) const {
  parts->clear();
  const size_t n = outline_.size() / 2;
  if (series_ == nullptr || n < 2 || outlinePoints_.size() != n) return;
  std::vector<bool> negative(n, false);
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    double v = 0;
    negative[i] = series_->valueAt(outlinePoints_[i], &v) && v < 0;
    any = any || negative[i];
  }
  if (!any) return;
  const auto upper = [&](size_t i) { return outline_[i]; };
  const auto lower = [&](size_t i) { return outline_[2 * n - 1 - i]; };
  // Where the upper edge from point i - 1 to i meets the lower edge between
  // the same points (single precision, as the two-line formula gives it).
  const auto crossing = [&](size_t i) {
    const float x1 = static_cast<float>(upper(i - 1).x), y1 = static_cast<float>(upper(i - 1).y);
    const float x2 = static_cast<float>(upper(i).x), y2 = static_cast<float>(upper(i).y);
    const float x3 = static_cast<float>(lower(i - 1).x), y3 = static_cast<float>(lower(i - 1).y);
    const float x4 = static_cast<float>(lower(i).x), y4 = static_cast<float>(lower(i).y);
    const float d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (d == 0) return upper(i - 1);
    const float a = x1 * y2 - y1 * x2, b = x3 * y4 - y3 * x4;
    return KrPoint(static_cast<int32_t>(std::lround((a * (x3 - x4) - (x1 - x2) * b) / d)),
                   static_cast<int32_t>(std::lround((a * (y3 - y4) - (y1 - y2) * b) / d)));
  };
  size_t start = 0;
  bool fromCrossing = false;
  KrPoint startPoint;
  for (size_t i = 1; i <= n; ++i) {
    if (i < n && negative[i] == negative[start]) continue;
    std::vector<KrPoint> part;
    if (fromCrossing) part.push_back(startPoint);
    for (size_t k = start; k < i; ++k) part.push_back(upper(k));
    KrPoint cross;
    if (i < n) {
      cross = crossing(i);
      part.push_back(cross);
    }
    for (size_t k = i; k-- > start;) part.push_back(lower(k));
    // A part below zero runs the other way round.
    if (negative[start]) std::reverse(part.begin(), part.end());
    parts->push_back(std::move(part));
    if (i < n) start = i, fromCrossing = true, startPoint = cross;
  }
}

void ChartStepAreaSeries::layout(ChartGraphics* g) {
  ChartAreaSeries::layout(g);
  const size_t n = outline_.size() / 2;
  if (n == 0) return;
  ChartAxisObj* cat = plot_->getCategoryAxisFor(series_);
  const bool horizontal = plot_->isCategoryAxisHorizontal();
  // Each level runs across its whole category: from its tick to the next.
  std::vector<KrPoint> upper, lower;
  for (size_t i = 0; i < n; ++i) {
    const KrPoint& u = outline_[i];
    const KrPoint& l = outline_[2 * n - 1 - i];
    const int32_t c = static_cast<int32_t>(i);
    int32_t a = cat->tickCoord(c), b = cat->tickCoord(c + 1);
    if (cat->mirrored()) a = cat->line().x1 + cat->line().x2 - a, b = cat->line().x1 + cat->line().x2 - b;
    if (horizontal) {
      upper.emplace_back(a, u.y), upper.emplace_back(b, u.y);
      lower.emplace_back(a, l.y), lower.emplace_back(b, l.y);
    } else {
      upper.emplace_back(u.x, a), upper.emplace_back(u.x, b);
      lower.emplace_back(l.x, a), lower.emplace_back(l.x, b);
    }
  }
  outline_ = upper;
  outline_.insert(outline_.end(), lower.rbegin(), lower.rend());
  // A step's label stands by the middle of its top, as a point's does.
  if (getEntryCount() == 0 || plot_->box3D() != nullptr) return;
  for (size_t i = 0; i < n && i < outlinePoints_.size(); ++i) {
    const KrPoint& a = upper[2 * i];
    const KrPoint& b = upper[2 * i + 1];
    placeEntryLabel(g, outlinePoints_[i], (a.x + b.x) / 2, (a.y + b.y) / 2, 0);
  }
}

std::unique_ptr<ChartSeriesRenderer> ChartAreaPlot::createSeriesRenderer(xlsChartSeries*, int32_t index) {
  return std::make_unique<ChartAreaSeries>(this, index);
}

std::unique_ptr<ChartSeriesRenderer> ChartStepAreaPlot::createSeriesRenderer(xlsChartSeries*, int32_t index) {
  return std::make_unique<ChartStepAreaSeries>(this, index);
}

void ChartLinePlot::draw(ChartGraphics* g) {
  if (!model()->getPlot()->is3D) {
    ChartAxesPlot::draw(g);
    return;
  }
  // The series farthest back first.
  for (const auto& a : areas_) a->drawBack(g);
  for (auto r = renderers_.rbegin(); r != renderers_.rend(); ++r) (*r)->draw(g);
  for (const auto& a : areas_) a->drawFront(g);
}

void ChartAreaPlot::draw(ChartGraphics* g) {
  if (!model()->getPlot()->is3D) {
    ChartAxesPlot::draw(g);
    return;
  }
  for (const auto& a : areas_) a->drawBack(g);
  // Stacked ribbons share one row: each lower one first,
  // so that the one above covers its top.
  if (model()->getPlot()->isStacked()) {
    for (const auto& r : renderers_) r->draw(g);
  } else {
    for (auto r = renderers_.rbegin(); r != renderers_.rend(); ++r) (*r)->draw(g);
  }
  for (const auto& a : areas_) a->drawFront(g);
}

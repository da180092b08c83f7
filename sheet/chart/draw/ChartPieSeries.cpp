/*
 * Lays out and draws pie charts, their variants with a second pie or a stacked bar, and doughnuts.
 * Binding a series collects its usable points and the sum of their absolute values; layout turns
 * these into slices, each an angle range plus the box of its ellipse, and drawing, outlines and
 * selection handles then work from the stored slices, so layout has to follow bind. Angles are in
 * degrees, counter-clockwise from the right, while slices follow each other clockwise, so a slice
 * starts at its larger angle unless it passes zero. A pie plot lays out and draws only its first
 * series. A doughnut plot lays out every visible ring, then scales them all by one shared extent
 * before their labels are placed.
 */
#include "sheet/chart/draw/ChartPieSeries.h"

#include <algorithm>
#include <cmath>

#include "sheet/chart/draw/ChartBevel.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/xlsChartModel.h"

using ChartShapes::kPi;

namespace {

double radians(double degrees) { return degrees * kPi / 180.0; }

// A missing or non-finite value counts as 0, and a negative one by its size, which matches how
// bind() builds total_. The shares v / total_ therefore use the same measure above and below the
// line.
double absValue(const xlsChartSeries* s, int32_t point) {
  double v = 0;
  return s->valueAt(point, &v) && std::isfinite(v) ? std::fabs(v) : 0.0;
}

// Boxes are four integers in the order left, top, right, bottom, with y growing downwards. The
// layout code indexes them directly, so this order must not change.
void setBox(int32_t* b, int32_t l, int32_t t, int32_t r, int32_t bottom) { b[0] = l, b[1] = t, b[2] = r, b[3] = bottom; }

void unite(int32_t* into, const int32_t* b) {
  into[0] = std::min(into[0], b[0]), into[1] = std::min(into[1], b[1]);
  into[2] = std::max(into[2], b[2]), into[3] = std::max(into[3], b[3]);
}

// The whole-degree distance of an angle from the top of the pie.
int32_t topDistance(double a) {
  // The fraction is cut off, so angles less than a degree apart can tie. Distances go round the
  // shorter way: 270 gives 180, and 360 gives 270, which folds to 90.
  int32_t d = static_cast<int32_t>(std::fabs(a - 90));
  d %= 360;
  return d > 180 ? 360 - d : d;
}

}  // namespace

// A point's own explosion replaces the series' one when it is marked as own or is not zero, so a
// point explicitly set to 0 stays in place within an exploded series. The result is a percentage
// of the radius, held to 0 to 400.
int32_t ChartPieSeries::explosionOf(const xlsChartSeries* s, int32_t point) {
  const xlsChartDataPoint* p = s->findPoint(point);
  const int32_t e = p != nullptr && (p->ownExplosion != 0 || p->explosion != 0) ? p->explosion : s->explosion;
  return std::max(0, std::min(400, e));
}

double ChartPieSeries::sweepOf(const PieSlice& s) {
  // A negative difference means that the slice passes zero: a start of 30 and an end of 330 give
  // -300, hence 60 degrees. Equal angles mean an empty slice, so a full circle has to be stored
  // with its start 360 above its end.
  double span = s.startAngle - s.endAngle;
  if (span < 0) span += 360;
  if (span > 360) span = 360;
  return span;
}

// ---- pie series -------------------------------------------------------------------

namespace {

// Slices must be looked up by point index, because computeSlices() sorts them into drawing order
// and hidden points have no slice. An index of -1 finds the aggregate slice when there is one.
const PieSlice* sliceOfPoint(const std::vector<PieSlice>& slices, int32_t point) {
  for (const PieSlice& s : slices)
    if (s.pointIndex == point) return &s;
  return nullptr;
}

// count points of the ellipse of a box along the slice, from its start
// angle clockwise to its end angle, the box shrunk by inset on each side.
void arcPoints(const PieSlice& s, int32_t inset, int32_t count, bool backwards, std::vector<KrPoint>* out) {
  const double cx = (s.box[0] + s.box[2]) / 2.0, cy = (s.box[1] + s.box[3]) / 2.0;
  // An inset larger than the radius collapses the arc to the centre instead of turning it inside
  // out.
  const double rx = std::max(0.0, (s.box[2] - s.box[0]) / 2.0 - inset);
  const double ry = std::max(0.0, (s.box[3] - s.box[1]) / 2.0 - inset);
  const double sweep = ChartPieSeries::sweepOf(s);
  for (int32_t k = 0; k < count; ++k) {
    // Dividing by count - 1 puts a point on both ends of the arc; a single point takes the first
    // end and avoids 0 / 0. Backwards runs from the end angle to the start, so that an inner arc
    // can carry on where the outer one stopped.
    const double f = count > 1 ? static_cast<double>(k) / (count - 1) : 0.0;
    const double a = radians(s.startAngle - sweep * (backwards ? 1.0 - f : f));
    out->emplace_back(static_cast<int32_t>(std::lround(cx + rx * std::cos(a))),
                      static_cast<int32_t>(std::lround(cy - ry * std::sin(a))));
  }
}

// Both kinds of outline have this many points: a pie slice has the centre and 29 points on the
// arc, a ring segment 15 on the outer arc and 15 on the inner one.
constexpr int32_t kOutlinePoints = 30;

}  // namespace

void ChartPieSeries::outlineAt(int32_t point, std::vector<KrPoint>* out) const {
  if (out == nullptr) return;
  out->clear();
  const PieSlice* s = sliceOfPoint(slices_, point);
  if (s == nullptr) return;
  out->emplace_back((s->box[0] + s->box[2]) / 2, (s->box[1] + s->box[3]) / 2);
  arcPoints(*s, 0, kOutlinePoints - 1, false, out);
}

ChartPieSeries::ChartPieSeries(ChartPiePlot* plot, int32_t index)
    : ChartSeriesRenderer(nullptr, index), piePlot_(plot) {}

// Brings an angle into the range above 0 up to and including 360, so 0 itself becomes 360. It
// corrects by one turn only, which is enough for a start in that range less a sweep of at most
// 360.
double ChartPieSeries::normalise(double a) {
  if (a <= 0) return a + 360;
  if (a > 360) return a - 360;
  return a;
}

double ChartPieSeries::firstStartAngle(int32_t f) {
  // The chart counts its first angle clockwise from the top, the slices counter-clockwise from the
  // right. So 0 gives 90, and 120 gives -30, which becomes 330.
  const double t = 90.0 - f;
  if (t < 1) return 450.0 - f;
  if (t > 360) return -270.0 - f;
  return t;
}

// Requiring a positive total also protects the layouts, which divide by total_.
bool ChartPieSeries::isVisible() const { return ChartSeriesRenderer::isVisible() && total_ > 0; }

// Gathers the points that get a slice. Hidden points and those without a finite value are dropped
// here, so later code walks points_ rather than the series, and a position in points_ can differ
// from the point's index. A zero value keeps its place, as an empty slice.
void ChartPieSeries::bind(xlsChartSeries* series) {
  ChartSeriesRenderer::bind(series);
  points_.clear();
  total_ = 0;
  if (series == nullptr) return;
  for (int32_t k = 0; k < series->getPointCount(); ++k) {
    double v = 0;
    if (!series->valueAt(k, &v) || !std::isfinite(v)) continue;
    const xlsChartDataPoint* p = series->findPoint(k);
    if (p != nullptr && p->hidden) continue;
    points_.push_back(k);
    // A value that would push the sum to infinity is not added, so total_ stays finite.
    if (std::isfinite(total_ + std::fabs(v))) total_ += std::fabs(v);
  }
}

void ChartPieSeries::layout(ChartGraphics* g) {
  slices_.clear();
  // draw() takes a first connector at (0, 0) to mean that there are none, so those of an earlier
  // layout must be cleared here.
  for (KrPoint& c : connectors_) c = KrPoint(0, 0);
  if (series_ == nullptr || total_ <= 0) return;
  const xlsChart* container = piePlot_->model()->getPlot();
  const int16_t ofPie = container->types.ofPieType;
  if (ofPie == 1 || ofPie == 2) {
    computeOfPie(*piePlot_, ofPie == 2);
  } else {
    computeSlices(piePlot_->pieRect());
  }
  // Labels are skipped only when the series' label is marked deleted and has no custom text. A
  // series without a label record of its own still goes through layoutLabels().
  const xlsChartDataLabel* all = series_->dataLabel.get();
  if (all == nullptr || (all->flags & xlsChartDataLabel::kDeleted) == 0 || !all->customText.empty()) layoutLabels(g);
}

void ChartPieSeries::computeSlices(const xlsRect& plot) {
  const xlsChart* container = piePlot_->model()->getPlot();
  double a = firstStartAngle(container->types.firstSliceAngle);
  // A 3-D pie whose chart part gives its rotation turns its first slice by
  // it.
  if (container->is3D && container->types.rotYGiven) a = normalise(a - container->types.rotY);
  const int32_t w = plot.width, h = plot.height;
  const int32_t cx = plot.x + w / 2, cy = plot.y + h / 2;
  int32_t r = std::min(w, h) / 2;
  // Room for labels outside the pie.
  const int32_t margin = labelMargin(r);
  r -= margin;
  int32_t square[4];
  setBox(square, cx - r, cy - r, cx + r, cy + r);
  int32_t bounds[4] = {square[0], square[1], square[2], square[3]};
  const int32_t n = static_cast<int32_t>(points_.size());
  slices_.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t k = points_[static_cast<size_t>(i)];
    const double v = absValue(series_, k);
    const double sweep = v / total_ * 360.0;
    PieSlice s;
    s.pointIndex = k;
    // One point holding the whole total would start and end at the same angle once normalised,
    // which reads as empty. From a = 90 the end is -270, normalised to 90, so the start is set to
    // 450 and sweepOf() gives 360. The second test covers a pie whose other points are all zero.
    if (n == 1 || v == total_) {
      s.startAngle = a + sweep;
      s.endAngle = a - sweep;
    } else {
      s.startAngle = a;
      s.endAngle = a - sweep;
    }
    s.endAngle = normalise(s.endAngle);
    if (n == 1 || v == total_) s.startAngle = s.endAngle + 360;
    std::copy(square, square + 4, s.box);
    std::copy(square, square + 4, s.baseBox);
    const int32_t e = explosionOf(series_, k);
    if (e != 0) {
      // The slice moves outwards along its middle angle, taken from the running angle because
      // endAngle may already have wrapped. From 90 with a sweep of 90 the middle is 45; an
      // explosion of 20 at radius 100 moves it 14 to the right and 14 up, hence the minus on y.
      const double mid = radians(a - sweep / 2);
      const double d = static_cast<double>(e) * r / 100.0;
      const int32_t dx = static_cast<int32_t>(d * std::cos(mid)), dy = static_cast<int32_t>(d * std::sin(mid));
      s.box[0] += dx, s.box[2] += dx, s.box[1] -= dy, s.box[3] -= dy;
      unite(bounds, s.box);
    }
    slices_.push_back(s);
    a = normalise(a - sweep);
  }
  // Drawing order: the slices nearest the top (90 degrees) first, the front
  // ones last; of two at the same distance the larger first, and of equal
  // ones the one met first (a stable sort).
  const auto distance = [](const PieSlice& s) { return std::min(topDistance(s.startAngle), topDistance(s.endAngle)); };
  // From here on slices_ is in painting order and no longer matches points_. Whatever needs point
  // order has to sort again, as pointsDownwards() does.
  std::stable_sort(slices_.begin(), slices_.end(), [&](const PieSlice& x, const PieSlice& y) {
    const int32_t dx = distance(x), dy = distance(y);
    if (dx != dy) return dx < dy;
    return sweepOf(x) > sweepOf(y);
  });
  if (container->is3D) {
    // A 3-D pie is squashed to an ellipse by the elevation and given a
    // thickness; its bottom face lies below the top one.
    const int32_t e = std::max(10, std::min(90, container->types.rotX));
    const double sinE = std::sin(radians(e)), cosE = std::cos(radians(e));
    // The thickness follows the view's height (per cent of the base).
    const int32_t height = std::max(5, std::min(500, container->types.heightPercent));
    // At a height of 100, a radius of 100 and an elevation of 30 this gives 100 * 0.25 * 0.866,
    // cut to 21.
    const int32_t t = static_cast<int32_t>(height * 0.01 * r * 0.25 * cosE);
    // The bounds gathered so far belong to the round pie, so they start again from the centre and
    // grow over the squashed boxes and their bottom faces.
    setBox(bounds, cx, cy, cx, cy);
    for (PieSlice& s : slices_) {
      s.box[1] = cy + static_cast<int32_t>((s.box[1] - cy) * sinE + 0.5);
      s.box[3] = cy + static_cast<int32_t>((s.box[3] - cy) * sinE + 0.5);
      setBox(s.baseBox, s.box[0], s.box[1] + t, s.box[2], s.box[3] + t);
      bounds[0] = std::min(bounds[0], s.box[0]), bounds[1] = std::min(bounds[1], s.box[1]);
      bounds[2] = std::max(bounds[2], s.box[2]), bounds[3] = std::max(bounds[3], s.baseBox[3]);
    }
  }
  // Exploded slices push the pie inwards so that all of it fits the plot.
  const int32_t fx = std::max(cx - bounds[0], bounds[2] - cx), fy = std::max(bounds[3] - cy, cy - bounds[1]);
  if (fx <= 0 || fy <= 0) return;
  // The scale comes from the farthest reach on either side of the centre. With a 200 by 200 plot,
  // no margin and a slice pushed 20 to the right, the reach is 120 against 100, so everything
  // shrinks to 0.83. A 3-D pie can also grow here, as its ellipse is lower than the circle it came
  // from.
  const float scale = std::min(static_cast<float>(w / 2 - margin) / static_cast<float>(fx),
                               static_cast<float>(h / 2 - margin) / static_cast<float>(fy));
  // Vertically the middle of the bounds moves to the plot's centre, which balances a thick pie
  // whose wall hangs below its top face. Horizontally the pie keeps its own centre.
  const int32_t my = (bounds[1] + bounds[3]) / 2;
  for (PieSlice& s : slices_) {
    for (int32_t* b : {s.box, s.baseBox}) {
      b[0] = cx + static_cast<int32_t>(scale * (b[0] - cx) + 0.5f);
      b[2] = cx + static_cast<int32_t>(scale * (b[2] - cx) + 0.5f);
      b[1] = cy + static_cast<int32_t>(scale * (b[1] - my) + 0.5f);
      b[3] = cy + static_cast<int32_t>(scale * (b[3] - my) + 0.5f);
    }
  }
}

// Lays out the first plot at the left edge and the second at the right edge of the rectangle.
// Points go to one of them, and an extra slice with index -1, facing right, stands in the first
// pie for the whole second plot. Slices stay in point order here, unlike in computeSlices().
void ChartPieSeries::computeOfPie(const xlsRect& plot, bool bar) {
  const xlsChart* container = piePlot_->model()->getPlot();
  const xlsChartGroupOptions& o = container->types;
  const int32_t n = static_cast<int32_t>(points_.size());
  const int32_t x = plot.x, w = plot.width, h = plot.height;
  const int32_t cx = plot.x + w / 2, cy = plot.y + h / 2;
  // The gap between the two plots is the gap width's share of a quarter of
  // their combined width, for both layouts.
  const int32_t gap = std::max(0, std::min(500, container->gapWidth));
  const double s2 = o.secondPieSize * 0.01, g = gap * 0.01;
  // The radius is solved so that both plots and the gap fill the width. For two pies with w = 350,
  // a gap of 100 and a second size of 75, R = 700 / (1.75 * 5) = 80 and r2 = 60; the diameters 160
  // and 120 make 280, and the remaining 70 is a quarter of that. A bar is only r2 wide, though 2 *
  // r2 high, hence the other formula.
  const int32_t R = bar ? static_cast<int32_t>((w / (gap * 0.005 * 0.5 + 1.0)) / (s2 + 2.0))
                        : static_cast<int32_t>(2.0 * w / ((s2 + 1.0) * (g + 4.0)));
  const int32_t r2 = static_cast<int32_t>(R * s2);
  // Which points go to the second plot. By position the file names how many
  // of the last points go there; a count that leaves the first pie empty
  // falls back to the last third, rounded up.
  std::vector<uint8_t> second(static_cast<size_t>(n), 0);
  if (o.splitType == 1) {
    for (int32_t i = 0; i < n; ++i) second[i] = absValue(series_, points_[i]) >= o.splitPos ? 1 : 0;
  } else if (o.splitType == 2) {
    for (int32_t i = 0; i < n; ++i) second[i] = absValue(series_, points_[i]) / total_ >= o.splitPos * 0.01 ? 1 : 0;
  } else if (o.splitType == 3) {
    for (int32_t i = 0; i < n; ++i)
      second[i] = std::find(o.customSplit.begin(), o.customSplit.end(), points_[i]) != o.customSplit.end() ? 1 : 0;
  } else {
    const int32_t open = n - xlsChart::defaultSplitPosition(n);
    // The limits on splitPos keep the cast within the integer range and turn away negative and
    // non-finite values. The count applies to points_, so hidden points do not use it up. A count
    // of 0 is accepted: sum2 is then 0 and neither an aggregate slice nor connectors arise.
    int32_t count = o.splitPosGiven && std::isfinite(o.splitPos) && o.splitPos >= 0 && o.splitPos < 1e9
                        ? static_cast<int32_t>(o.splitPos)
                        : open;
    if (count >= n) count = open;
    for (int32_t i = n - count; i < n; ++i) second[i] = 1;
  }
  double sum1 = 0, sum2 = 0;
  for (int32_t i = 0; i < n; ++i) (second[i] ? sum2 : sum1) += absValue(series_, points_[i]);
  // Starting at 180 + half centres the aggregate slice on the right. If the first plot holds 75
  // per cent, half is 135 and its points run from 315 down to 45; the aggregate takes the last 90
  // degrees, from 45 through 0 to 315.
  const double half = sum1 / total_ * 360.0 * 0.5;
  double a1 = 180 + half, a2 = 180 + half;
  int32_t p1[4], p2[4];
  setBox(p1, x, cy - R, x + 2 * R, cy + R);
  if (bar) {
    setBox(p2, x + w - r2, cy - r2, x + w, cy + r2);
  } else {
    setBox(p2, x + w - 2 * r2, cy - r2, x + w, cy + r2);
  }
  int32_t bounds[4] = {p1[0], p1[1], p1[2], p1[3]};
  unite(bounds, p2);
  int32_t stackTop = p2[1];
  slices_.clear();
  slices_.reserve(static_cast<size_t>(n) + 1);
  // The points, then the aggregate slice that stands for the second plot.
  for (int32_t i = 0; i <= n; ++i) {
    const bool aggregate = i == n;
    if (aggregate && sum2 <= 0) break;
    PieSlice s;
    s.pointIndex = aggregate ? -1 : points_[i];
    const bool inSecond = !aggregate && second[i];
    s.inSecondPlot = inSecond;
    const double v = aggregate ? sum2 : absValue(series_, points_[i]);
    // In a second pie a share is taken of sum2, elsewhere of the whole. With a total of 240 and
    // sum2 of 60, a value of 30 fills 180 degrees of the second pie, while the aggregate takes 90
    // degrees of the first.
    const double sweep = inSecond && !bar ? (sum2 > 0 ? v / sum2 * 360.0 : 0) : v / total_ * 360.0;
    // Each plot keeps its own running angle. The reference lets the update at the end of the loop
    // move only the one this slice belongs to.
    double& a = inSecond ? a2 : a1;
    if (inSecond && bar) {
      // A segment of the stacked bar.
      const int32_t height = sum2 > 0 ? static_cast<int32_t>(2.0 * r2 * v / sum2) : 0;
      setBox(s.box, p2[0], stackTop, p2[2], stackTop + height);
      stackTop += height;
      std::copy(s.box, s.box + 4, s.baseBox);
      slices_.push_back(s);
      continue;
    }
    s.startAngle = a + (sweep >= 360.0 ? 360.0 : 0.0);
    s.endAngle = normalise(a - sweep);
    if (sweep >= 360.0) s.startAngle = s.endAngle + 360;
    const int32_t* square = inSecond ? p2 : p1;
    std::copy(square, square + 4, s.box);
    std::copy(square, square + 4, s.baseBox);
    // The aggregate is never exploded, so its box keeps the first pie's centre, from which the
    // connectors are worked out below.
    const int32_t e = aggregate ? 0 : explosionOf(series_, points_[i]);
    if (e != 0) {
      const double factor = inSecond ? r2 : R;
      const double mid = radians(a - sweep / 2);
      const int32_t dx = static_cast<int32_t>(std::cos(mid) * e * factor / 100.0);
      const int32_t dy = static_cast<int32_t>(std::sin(mid) * e * factor / 100.0);
      s.box[0] += dx, s.box[2] += dx, s.box[1] -= dy, s.box[3] -= dy;
      unite(bounds, s.box);
    }
    slices_.push_back(s);
    a = normalise(a - sweep);
  }
  // Fit into the plot when the composition is larger.
  float scale = 1.0f;
  const int32_t bw = bounds[2] - bounds[0], bh = bounds[3] - bounds[1];
  // This step only shrinks, unlike the one in computeSlices(). p2 must be mapped along with the
  // slices because the connectors are taken from it.
  if (bw > 0 && bh > 0 && (w < bw || h < bh)) {
    scale = std::min(static_cast<float>(w) / bw, static_cast<float>(h) / bh);
    const int32_t mx = (bounds[0] + bounds[2]) / 2, my = (bounds[1] + bounds[3]) / 2;
    const auto map = [&](int32_t* b) {
      b[0] = static_cast<int32_t>(scale * (b[0] - mx) + 0.5f) + cx;
      b[2] = static_cast<int32_t>(scale * (b[2] - mx) + 0.5f) + cx;
      b[1] = static_cast<int32_t>(scale * (b[1] - my) + 0.5f) + cy;
      b[3] = static_cast<int32_t>(scale * (b[3] - my) + 0.5f) + cy;
    };
    for (PieSlice& s : slices_) map(s.box), map(s.baseBox);
    map(p1), map(p2);
  }
  // Connectors from the aggregate slice to the second plot.
  if (slices_.empty() || slices_.back().pointIndex != -1) return;
  // The aggregate is pushed last and this layout does not sort, so back() is the aggregate here.
  const PieSlice& agg = slices_.back();
  const int32_t Rs = static_cast<int32_t>(scale * R), r2s = static_cast<int32_t>(scale * r2);
  const int32_t ax = (agg.box[0] + agg.box[2]) / 2, ay = (agg.box[1] + agg.box[3]) / 2;
  const int32_t bx = bar ? p2[0] : (p2[0] + p2[2]) / 2, by = (p2[1] + p2[3]) / 2;
  // At least 1, so that circles of equal size do not divide by zero.
  const double dd = std::max(Rs - r2s, 1);
  const double dx = bx - ax;
  // D is the distance from the first centre to the point where the common tangents of both circles
  // meet. With radii 80 and 60 and centres 210 apart it is 60 * 210 / 20 + 210 = 840, so the
  // tangent touches at acos(80 / 840), about 84.5 degrees.
  const double D = (bar ? r2s * dx / dd + dx : r2s * dx / dd + dx);
  // Past this test Rs / D lies between 0 and 1, so acos is defined. The negated comparison also
  // stops on a NaN.
  if (!(D > Rs) || Rs <= 0) return;
  double t = std::acos(Rs / D);
  double aggregateHalf = agg.startAngle - agg.endAngle;
  if (aggregateHalf < 0) aggregateHalf += 360;
  aggregateHalf /= 2;
  if (t * 180.0 / kPi > 180.0 - aggregateHalf) t = radians(180.0 - aggregateHalf);
  const double ct = std::cos(t), st = std::sin(t);
  // Points 0 and 1 form the upper line, 2 and 3 the lower one; draw() joins them in these pairs.
  connectors_[0] = KrPoint(static_cast<int32_t>(ax + Rs * ct), static_cast<int32_t>(ay - Rs * st));
  connectors_[2] = KrPoint(connectors_[0].x, static_cast<int32_t>(ay + Rs * st));
  if (bar) {
    connectors_[1] = KrPoint(p2[0], p2[1]);
    connectors_[3] = KrPoint(p2[0], p2[3]);
  } else {
    const double c2 = Rs / D, s2n = std::sqrt(std::max(0.0, D * D - double(Rs) * Rs)) / D;
    connectors_[1] = KrPoint(static_cast<int32_t>(bx + r2s * c2), static_cast<int32_t>(by - r2s * s2n));
    connectors_[3] = KrPoint(connectors_[1].x, static_cast<int32_t>(by + r2s * s2n));
  }
}

void ChartPieSeries::drawSlice(ChartGraphics* g, const PieSlice& s, bool stroke) {
  const xlsChartDrawable* chart = piePlot_->chart();
  // The aggregate has no point of its own, so it borrows the outline format of the last point.
  const int32_t point = s.pointIndex < 0 ? (points_.empty() ? 0 : points_.back()) : s.pointIndex;
  int32_t colour = 0;
  bool fill = chart->fillColour(series_, point, &colour);
  if (s.pointIndex < 0) {
    // The aggregate slice takes the next automatic colour.
    colour = chart->automaticColour(series_, static_cast<int32_t>(points_.size()));
    fill = true;
  }
  const ChartPen pen = stroke ? ChartShapes::seriesOutlinePen(g, chart, series_, point) : ChartPen{0, 0, 0};
  const int32_t* b = s.box;
  const xlsChart* container = piePlot_->model()->getPlot();
  if (s.inSecondPlot && container->types.ofPieType == 2) {
    ChartShapes::polygon(g, {KrPoint(b[0], b[1]), KrPoint(b[2], b[1]), KrPoint(b[2], b[3]), KrPoint(b[0], b[3])}, fill,
                         g->colourRef(colour), pen);
    return;
  }
  if (s.startAngle == 0 && s.endAngle == 0) return;
  std::vector<KrPoint> pts;
  const double span = sweepOf(s);
  const bool whole = span >= 359.999;
  // A full circle leaves the centre out, otherwise its outline would show a radius line. The small
  // tolerance absorbs rounding in the summed angles.
  if (!whole) pts.emplace_back((b[0] + b[2]) / 2, (b[1] + b[3]) / 2);
  ChartShapes::appendArc(&pts, b[0], b[1], b[2], b[3], s.startAngle, s.startAngle - span);
  if (s.pointIndex < 0) {
    ChartShapes::polygon(g, pts, fill, g->colourRef(colour), pen);
  } else {
    chart->fillPointShape(g, series_, point, pts, fill, g->colourRef(colour), pen);
  }
}

void ChartPieSeries::drawWalls(ChartGraphics* g) {
  const xlsChartDrawable* chart = piePlot_->chart();
  for (const PieSlice& s : slices_) {
    const double span = sweepOf(s);
    int32_t colour = 0;
    if (!chart->fillColour(series_, s.pointIndex, &colour)) continue;
    const uint32_t wall = g->colourRef(colour);
    const uint32_t dark = ((((wall >> 16) & 0xFF) * 7 / 10) << 16) | ((((wall >> 8) & 0xFF) * 7 / 10) << 8) |
                          ((wall & 0xFF) * 7 / 10);
    // Only the front half (180 to 360 degrees) of the outer wall shows.
    for (double k : {-360.0, 0.0, 360.0}) {
      const double lo = std::max(s.startAngle - span, 180 + k), hi = std::min(s.startAngle, 360 + k);
      if (hi <= lo) continue;
      std::vector<KrPoint> pts;
      const int32_t *t = s.box, *b = s.baseBox;
      // The band follows the bottom edge one way and the top edge back, which closes it into one
      // polygon.
      ChartShapes::appendArc(&pts, b[0], b[1], b[2], b[3], lo, hi);
      ChartShapes::appendArc(&pts, t[0], t[1], t[2], t[3], hi, lo);
      ChartPen edge;
      edge.bgr = dark;
      ChartShapes::polygon(g, pts, true, dark, edge);
    }
  }
}

void ChartPieSeries::draw(ChartGraphics* g) {
  if (g == nullptr || series_ == nullptr) return;
  const xlsChart* plotContainer = piePlot_->model()->getPlot();
  // Walls are painted first so that the top faces cover their upper edges. Charts with a second
  // plot get none, since computeOfPie() gives its slices no thickness.
  if (plotContainer->is3D && plotContainer->types.ofPieType == 0) drawWalls(g);
  // A lone slice is drawn without an outline.
  const bool stroke = points_.size() > 1;
  for (const PieSlice& s : slices_) drawSlice(g, s, stroke);
  const xlsChart* container = piePlot_->model()->getPlot();
  // The connectors to the second plot are the chart's series lines, shown
  // in their format when the chart shows them.
  const xlsLineFormat& lines = container->seriesLines;
  if (container->types.ofPieType != 0 && lines.style != kChartNoLine &&
      (connectors_[0].x != 0 || connectors_[0].y != 0)) {
    g->line(connectors_[0].x, connectors_[0].y, connectors_[1].x, connectors_[1].y, lines);
    g->line(connectors_[2].x, connectors_[2].y, connectors_[3].x, connectors_[3].y, lines);
  }
}

// ---- pie plot ---------------------------------------------------------------------

std::unique_ptr<ChartSeriesRenderer> ChartPiePlot::createSeriesRenderer(xlsChartSeries*, int32_t index) {
  return std::make_unique<ChartPieSeries>(this, index);
}

void ChartPiePlot::layout(ChartGraphics* g, const xlsRect& box, bool) {
  setBoundsFrom(box);
  rebuild();
  maxTotal_ = 0;
  for (const auto& r : renderers_) maxTotal_ = std::max(maxTotal_, static_cast<ChartPieSeries*>(r.get())->total());
  // Pies are round: the plot keeps its centre and its shorter side, except
  // the of-pie charts, which lay out a pie and a second plot side by side,
  // and 3-D pies, whose ellipse with its wall fills the whole plot.
  const xlsChart* container = model()->getPlot();
  if (container->types.ofPieType != 0 || container->is3D) {
    pieRect_.setBoundsFrom(box);
  } else {
    const int32_t side = std::min(box.width, box.height);
    // A box of 300 by 200 gives a square of 200, moved 50 to the right.
    pieRect_.setBounds(box.x + (box.width - side) / 2, box.y + (box.height - side) / 2, side, side);
  }
  if (maxTotal_ <= 0 || width < 2 || height < 2) return;
  if (!renderers_.empty() && renderers_[0]->isVisible()) renderers_[0]->layout(g);
}

void ChartPiePlot::draw(ChartGraphics* g) {
  drawBox(g, model()->getPlot()->plotArea);
  if (maxTotal_ <= 0 || width < 2 || height < 2 || renderers_.empty()) return;
  // Only the first series of a pie is drawn, then its leader lines.
  renderers_[0]->draw(g);
  static_cast<ChartPieSeries*>(renderers_[0].get())->drawLeaderLines(g);
}

// ---- doughnut ---------------------------------------------------------------------

ChartDoughnutSeries::ChartDoughnutSeries(ChartDoughnutPlot* plot, int32_t index)
    : ChartPieSeries(plot, index), doughnut_(plot) {}

void ChartDoughnutSeries::layout(ChartGraphics*) {
  // The plot can lay out the first ring twice in one pass, so a ring has to start from empty here.
  slices_.clear();
  xlsRect plot = doughnut_->pieRect();
  // Even sides: the smaller one (both when equal) loses an odd pixel.
  int32_t w = plot.width, h = plot.height;
  if (w == h) {
    if (w % 2 != 0) --w, --h;
  } else if (std::min(w, h) % 2 != 0) {
    (w < h ? w : h) -= 1;
  }
  const int32_t cx = plot.x + w / 2, cy = plot.y + h / 2;
  const xlsChart* container = doughnut_->model()->getPlot();
  const int32_t rings = std::max(1, doughnut_->getRendererCount());
  const int32_t R = std::min(w, h) / 2;
  const int32_t holeSize = std::max(1, std::min(90, container->types.holeSize));
  const int32_t hole = static_cast<int32_t>(holeSize * R / 100.0 + 0.5);
  // The space outside the hole is shared equally. With R = 100, a hole of 50 per cent and two
  // rings, each is 25 wide; ring 0 gets the radius 75 and ring 1, the outermost, 100.
  ringWidth_ = (R - hole) / rings;
  // An extent of just the centre adds nothing to the shared one, so a ring that returns on the
  // next line does not affect the fit.
  setBox(extent_, cx, cy, cx, cy);
  if (series_ == nullptr || total_ <= 0) return;
  const int32_t r = R - ringWidth_ * (rings - 1 - index_);
  int32_t square[4];
  setBox(square, cx - r, cy - r, cx + r, cy + r);
  unite(extent_, square);
  double a = firstStartAngle(container->types.firstSliceAngle);
  const bool outermost = index_ == rings - 1;
  for (int32_t k : points_) {
    const double sweep = absValue(series_, k) / total_ * 360.0;
    PieSlice s;
    s.pointIndex = k;
    s.startAngle = a;
    s.endAngle = normalise(a - sweep);
    if (sweep >= 360.0) s.startAngle = s.endAngle + 360;
    std::copy(square, square + 4, s.box);
    std::copy(square, square + 4, s.baseBox);
    const int32_t e = explosionOf(series_, k);
    // Only the outermost ring explodes; an inner slice pushed outwards would run into the ring
    // around it.
    if (e != 0 && outermost) {
      const double mid = radians(a - sweep / 2);
      const double d = static_cast<double>(e) * r / 100.0;
      const int32_t dx = static_cast<int32_t>(d * std::cos(mid)), dy = static_cast<int32_t>(d * std::sin(mid));
      s.box[0] += dx, s.box[2] += dx, s.box[1] -= dy, s.box[3] -= dy;
      unite(extent_, s.box);
    }
    slices_.push_back(s);
    a = s.endAngle;
  }
}

namespace {

// The points of the slices, from the last point to the first.
std::vector<int32_t> pointsDownwards(const std::vector<PieSlice>& slices) {
  std::vector<int32_t> points;
  for (const PieSlice& s : slices) points.push_back(s.pointIndex);
  // Ascending through reverse iterators gives descending order: 0, 2, 1 becomes 2, 1, 0. The
  // aggregate's -1 comes last.
  std::sort(points.rbegin(), points.rend());
  return points;
}

}  // namespace

void ChartPieSeries::selectionHandles(std::vector<xlsRect>* out) const {
  std::vector<KrPoint> outline;
  for (int32_t point : pointsDownwards(slices_)) {
    outlineAt(point, &outline);
    ChartHandles::drawMidHandle(out, outline);
  }
}

void ChartDoughnutSeries::selectionHandles(std::vector<xlsRect>* out) const {
  std::vector<KrPoint> outline;
  for (int32_t point : pointsDownwards(slices_)) {
    outlineAt(point, &outline);
    ChartHandles::drawQuarterHandle(out, outline);
  }
}

void ChartDoughnutSeries::outlineAt(int32_t point, std::vector<KrPoint>* out) const {
  if (out == nullptr) return;
  out->clear();
  const PieSlice* s = sliceOfPoint(slices_, point);
  if (s == nullptr) return;
  arcPoints(*s, 0, kOutlinePoints / 2, false, out);
  arcPoints(*s, ringWidth_, kOutlinePoints / 2, true, out);
}

// Scales this ring in place to fit the plot, so it must run once after each layout(). ext has to
// cover all rings: the same factor for each keeps them concentric and touching, and the ring width
// shrinks or grows with them.
void ChartDoughnutSeries::fitRing(const int32_t ext[4]) {
  const xlsRect& plot = doughnut_->pieRect();
  const int32_t cx = plot.x + plot.width / 2, cy = plot.y + plot.height / 2;
  const int32_t fy = std::max(ext[3] - cy, cy - ext[1]), fx = std::max(ext[2] - cx, cx - ext[0]);
  if (fx <= 0 || fy <= 0) return;
  const float s = std::min(static_cast<float>(plot.height / 2) / static_cast<float>(fy),
                           static_cast<float>(plot.width / 2) / static_cast<float>(fx));
  const int32_t my = (ext[1] + ext[3]) / 2;
  for (PieSlice& sl : slices_) {
    for (int32_t* b : {sl.box, sl.baseBox}) {
      b[0] = static_cast<int32_t>(0.5f + s * (b[0] - cx)) + cx;
      b[2] = static_cast<int32_t>(0.5f + s * (b[2] - cx)) + cx;
      b[1] = static_cast<int32_t>(0.5f + s * (b[1] - my)) + cy;
      b[3] = static_cast<int32_t>(0.5f + s * (b[3] - my)) + cy;
    }
  }
  ringWidth_ = static_cast<int32_t>(0.5f + s * ringWidth_);
}

void ChartDoughnutSeries::draw(ChartGraphics* g) {
  if (g == nullptr || series_ == nullptr || !isVisible()) return;
  const xlsChartDrawable* chart = doughnut_->chart();
  for (const PieSlice& s : slices_) {
    // Skips the empty slices of zero values. A full ring passes, because its angles are stored 360
    // apart.
    if (std::fabs(s.startAngle - s.endAngle) <= 0.00001) continue;
    const int32_t* b = s.box;
    const int32_t rw = ringWidth_;
    std::vector<KrPoint> pts;
    const double span = sweepOf(s);
    ChartShapes::appendArc(&pts, b[0], b[1], b[2], b[3], s.startAngle, s.startAngle - span);
    // The inner arc runs backwards to close the segment. When the box has no room for a hole of
    // this ring width, the centre takes its place and the segment becomes a wedge.
    if (b[2] - b[0] > 2 * rw && b[3] - b[1] > 2 * rw) {
      ChartShapes::appendArc(&pts, b[0] + rw, b[1] + rw, b[2] - rw, b[3] - rw, s.startAngle - span, s.startAngle);
    } else {
      pts.emplace_back((b[0] + b[2]) / 2, (b[1] + b[3]) / 2);
    }
    int32_t colour = 0;
    const bool fill = chart->fillColour(series_, s.pointIndex, &colour);
    chart->fillPointShape(g, series_, s.pointIndex, pts, fill, g->colourRef(colour),
                          ChartShapes::seriesOutlinePen(g, chart, series_, s.pointIndex));
  }
}

std::unique_ptr<ChartSeriesRenderer> ChartDoughnutPlot::createSeriesRenderer(xlsChartSeries*, int32_t index) {
  return std::make_unique<ChartDoughnutSeries>(this, index);
}

void ChartDoughnutPlot::layout(ChartGraphics* g, const xlsRect& box, bool inner) {
  ChartPiePlot::layout(g, box, inner);
  // ChartPiePlot lays out the first ring only; every ring is laid out here,
  // and all of them fit the extent they share.
  if (maxTotal_ <= 0 || width < 2 || height < 2) return;
  const int32_t cx = pieRect_.x + pieRect_.width / 2, cy = pieRect_.y + pieRect_.height / 2;
  int32_t ext[4] = {cx, cy, cx, cy};
  for (const auto& r : renderers_) {
    auto* ring = static_cast<ChartDoughnutSeries*>(r.get());
    if (!ring->isVisible()) continue;
    ring->layout(g);
    unite(ext, ring->extent());
  }
  // This needs a second loop, since the shared extent is complete only after every ring is laid
  // out. Labels follow fitRing() so that they meet the final boxes.
  for (const auto& r : renderers_) {
    auto* ring = static_cast<ChartDoughnutSeries*>(r.get());
    if (!ring->isVisible()) continue;
    ring->fitRing(ext);
    ring->layoutLabels(g);
  }
}

bool ChartDoughnutPlot::canDraw() const {
  // Without a chart the margins count as 0, and the plot then needs only a positive size and a
  // positive total.
  const int32_t mx = chart_ != nullptr ? chart_->marginX() : 0, my = chart_ != nullptr ? chart_->marginY() : 0;
  return width > 2 * mx && height > 2 * my && maxTotal_ > 0;
}

void ChartDoughnutPlot::draw(ChartGraphics* g) {
  drawBox(g, model()->getPlot()->plotArea);
  if (maxTotal_ <= 0 || width < 2 || height < 2) return;
  for (const auto& r : renderers_)
    if (r->isVisible()) r->draw(g);
}

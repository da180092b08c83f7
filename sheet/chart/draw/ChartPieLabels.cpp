// Data labels of pie and doughnut charts: where each slice's label goes
// (inside the slice when it fits, else outside by the slice's quadrant),
// the passes that move crowded labels apart, and their leader lines.
#include <algorithm>
#include <cmath>

#include "sheet/chart/draw/ChartDataLabel.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartPieSeries.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/xlsChartModel.h"

using ChartShapes::kPi;

namespace {

double radians(double degrees) { return degrees * kPi / 180.0; }

int32_t trunc32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

struct SliceGeometry {
  int32_t cx = 0, cy = 0, rx = 0, ry = 0;
};

SliceGeometry geometryOf(const int32_t* b) {
  SliceGeometry s;
  s.cx = (b[0] + b[2]) / 2, s.cy = (b[1] + b[3]) / 2;
  s.rx = (b[2] - b[0]) / 2, s.ry = (b[3] - b[1]) / 2;
  return s;
}

// Whether (px, py) lies on the slice: inside its ellipse and within its
// angular range (clockwise from the start angle by its sweep).
bool onSlice(const PieSlice& s, int32_t px, int32_t py) {
  const SliceGeometry g = geometryOf(s.box);
  if (g.rx <= 0 || g.ry <= 0) return false;
  const double u = static_cast<double>(px - g.cx) / g.rx, v = static_cast<double>(g.cy - py) / g.ry;
  if (u * u + v * v > 1.0) return false;
  const double sweep = ChartPieSeries::sweepOf(s);
  if (sweep >= 359.999) return true;
  double a = std::atan2(v, u) * 180.0 / kPi;
  if (a < 0) a += 360;
  double d = std::fmod(s.startAngle - a, 360.0);
  if (d < 0) d += 360;
  return d <= sweep;
}

// Whether the two corners of the box (x, y, w, h) that face the slice's
// radii (those of the smallest and largest angle about the slice's
// centre) lie within its angular range. The box must leave the centre free.
bool cornersFacingRadiiOnSlice(const PieSlice& s, int32_t x, int32_t y, int32_t w, int32_t h) {
  const SliceGeometry g = geometryOf(s.box);
  if (g.rx <= 0 || g.ry <= 0) return false;
  const double sweep = ChartPieSeries::sweepOf(s);
  if (sweep >= 359.999) return true;
  const auto angleOf = [&](double px, double py) {
    double a = std::atan2((g.cy - py) / g.ry, (px - g.cx) / g.rx) * 180.0 / kPi;
    return a < 0 ? a + 360 : a;
  };
  const auto within = [&](double a) {
    double d = std::fmod(s.startAngle - a, 360.0);
    if (d < 0) d += 360;
    return d <= sweep;
  };
  // The corners' angles as turns from the box centre's, so that the two
  // extremes are found across 0 degrees too.
  const double mid = angleOf(x + w / 2.0, y + h / 2.0);
  const int32_t xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + h, y + h};
  double low = 0, high = 0, lowAngle = mid, highAngle = mid;
  for (int32_t i = 0; i < 4; ++i) {
    const double a = angleOf(xs[i], ys[i]);
    double d = std::fmod(a - mid + 540.0, 360.0) - 180.0;
    if (d < low) low = d, lowAngle = a;
    if (d > high) high = d, highAngle = a;
  }
  return within(lowAngle) && within(highAngle);
}

bool boxesOverlap(const xlsRect& a, const xlsRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool boxContains(const xlsRect& outer, const xlsRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// Leader end on the side of the label box nearer to (sx, sy): the middle of
// its left or right side, or of its top or bottom.
void leaderToNearerSide(ChartLeaderLine* leader, const xlsRect& box, int32_t sx, int32_t sy) {
  const int32_t mx = box.x + box.width / 2, my = box.y + box.height / 2;
  int32_t ex, ey;
  if (std::abs(sx - mx) * std::max(1, box.height) >= std::abs(sy - my) * std::max(1, box.width)) {
    ex = sx < mx ? box.x : box.x + box.width;
    ey = my;
  } else {
    ex = mx;
    ey = sy < my ? box.y : box.y + box.height;
  }
  leader->set(sx, sy, ex, ey);
}

}  // namespace

int32_t ChartPieSeries::middleAngle(const PieSlice& s) {
  double start = s.startAngle;
  if (start < s.endAngle) start += 360;
  int32_t m = trunc32(s.endAngle + start) / 2;
  m %= 360;
  if (m < 0) m += 360;
  return m;
}

int32_t ChartPieSeries::quadrantOf(int32_t m) {
  if (m <= 90 || m >= 360) return 1;
  if (m <= 180) return 2;
  if (m <= 270) return 3;
  return 4;
}

int32_t ChartPieSeries::labelMargin(int32_t r) const {
  const xlsChart* container = piePlot_->model()->getPlot();
  if (series_ == nullptr || !container->layout.isAutoLayout()) return 0;
  const auto outside = [](int16_t p) {
    return p == xlsChartDataLabel::kDefault || p == xlsChartDataLabel::kBestFit || p == xlsChartDataLabel::kOutsideEnd;
  };
  const xlsChartDataLabel* all = series_->dataLabel.get();
  if (all != nullptr && !outside(all->placement)) return 0;
  const int32_t n = std::min(series_->getPointCount(), xlsChartModel::kMaxValidPoints);
  for (int32_t i = 0; i < n; ++i) {
    const xlsChartDataLabel* label = series_->labelOf(i);
    if (label != nullptr && label->hasContent() && outside(label->placement)) return (r + 3) / 6;
  }
  return 0;
}

ChartDataLabelDrawable* ChartPieSeries::labelOfSlice(const PieSlice& s) const {
  if (s.pointIndex < 0) return other_ && other_->hasContent() ? other_.get() : nullptr;
  ChartPointEntry* entry = getEntry(s.pointIndex);
  ChartDataLabelDrawable* d = entry != nullptr ? entry->labelView() : nullptr;
  return d != nullptr && d->hasContent() ? d : nullptr;
}

std::string ChartPieSeries::otherText(double sum, int32_t percent) const {
  const xlsChartDataLabel* label = series_ != nullptr ? series_->dataLabel.get() : nullptr;
  if (label == nullptr || !label->hasContent()) return std::string();
  if (!label->customText.empty()) return label->customText;
  const uint16_t flags = label->flags;
  std::string sep = label->separator;
  if (sep.empty()) sep = (flags & (xlsChartDataLabel::kCategoryPercent | xlsChartDataLabel::kSeveral)) != 0 ? "\n" : ",";
  std::string out;
  const auto add = [&](const std::string& text) {
    if (!out.empty()) out += sep;
    out += text;
  };
  if (flags & xlsChartDataLabel::kSeriesName) add(series_->displayName());
  if (flags & (xlsChartDataLabel::kCategory | xlsChartDataLabel::kCategoryPercent)) add("Other");
  if (flags & xlsChartDataLabel::kValue) add(xlsChartLabelFormat::format(std::string(), sum, false));
  if (flags & (xlsChartDataLabel::kPercent | xlsChartDataLabel::kCategoryPercent)) add(std::to_string(percent) + "%");
  return out;
}

void ChartPieSeries::layoutLabels(ChartGraphics* g) {
  xlsChartDrawable* chart = piePlot_->chart();
  bindEntries(chart);
  other_.reset();
  if (g == nullptr || chart == nullptr || getEntryCount() == 0) return;
  const xlsChart* container = piePlot_->model()->getPlot();
  if (container->types.ofPieType != 0 && !slices_.empty() && slices_.back().pointIndex < 0) {
    // The aggregate slice: the sum and the summed whole percentages of the
    // points in the second plot.
    const std::vector<int32_t> percents = series_->percentages();
    double sum = 0;
    int32_t percent = 0;
    for (const PieSlice& s : slices_) {
      if (!s.inSecondPlot || s.pointIndex < 0) continue;
      double v = 0;
      if (series_->valueAt(s.pointIndex, &v) && std::isfinite(v)) sum += std::fabs(v);
      if (s.pointIndex < static_cast<int32_t>(percents.size())) percent += percents[static_cast<size_t>(s.pointIndex)];
    }
    const std::string text = otherText(sum, percent);
    if (!text.empty()) {
      other_ = std::make_unique<ChartDataLabelDrawable>(chart);
      other_->setText(series_->dataLabel.get(), series_, text);
    }
  }
  const bool threeD = container->is3D != 0 && container->types.ofPieType == 0;
  const xlsChartDataLabel* seriesLabel = series_->dataLabel.get();
  const int16_t seriesPlacement = seriesLabel != nullptr ? seriesLabel->getPlacement() : 0;
  const int32_t gx = g->px(36, 1), gy = g->px(36, 1);
  const ChartPlotBase* plot = chart->getPlot();
  const int32_t PW = plot != nullptr ? plot->width : chart->width;
  const int32_t PH = plot != nullptr ? plot->height : chart->height;
  bool lastOutsideEnd = false;
  for (const PieSlice& s : slices_) {
    ChartDataLabelDrawable* d = labelOfSlice(s);
    if (d == nullptr) continue;
    const xlsChartDataLabel* label = d->getLabel();
    d->inside = d->moved = d->pushed = 0;
    // Labels wrap within 17 per cent of the chart's width.
    d->measure(g, std::max(1, chart->width * 17 / 100));
    const int32_t W = d->width, H = d->height, hw = W / 2, hh = H / 2;
    const int32_t m = middleAngle(s);
    d->quadrant = quadrantOf(m);
    const double cm = std::cos(radians(m)), sm = std::sin(radians(m));
    SliceGeometry top = geometryOf(s.box);
    const SliceGeometry bottom = geometryOf(s.baseBox);
    const bool lowerHalf = threeD && sm < 0;
    const bool manual = label->manualPosition != 0;
    const bool leaders = label->showLeaderLines != 0;
    int16_t p = label->getPlacement();
    if (manual) {
      if (seriesPlacement == xlsChartDataLabel::kOutsideEnd && !leaders) {
        p = xlsChartDataLabel::kOutsideEnd;
      } else if (series_->effectiveChartType() != xlsChartModel::kPie && p != xlsChartDataLabel::kCentre) {
        p = xlsChartDataLabel::kBestFit;
      }
    } else if (p == xlsChartDataLabel::kBestFit && seriesPlacement == xlsChartDataLabel::kOutsideEnd) {
      p = xlsChartDataLabel::kOutsideEnd;
    }
    lastOutsideEnd = p == xlsChartDataLabel::kOutsideEnd;
    int32_t bx = 0, by = 0;  // the box's origin
    ChartLeaderLine* leader = d->getLeader();
    if (leader != nullptr) leader->set(0, 0, 0, 0);
    if (s.inSecondPlot && container->types.ofPieType == 2) {
      // A segment of the bar: the label in its middle.
      bx = top.cx - hw, by = top.cy - hh;
    } else if (p == xlsChartDataLabel::kCentre || p == xlsChartDataLabel::kInsideEnd) {
      const double f = p == xlsChartDataLabel::kCentre ? 0.5 : 0.8;
      bx = trunc32(top.cx + cm * top.rx * f) - hw;
      by = trunc32(top.cy - sm * top.ry * f) - hh;
    } else if (p == xlsChartDataLabel::kOutsideEnd) {
      const int32_t rx = top.rx + (!manual && W > top.rx ? W / 4 : W), ry = top.ry + H / 2;
      double o = 0;
      SliceGeometry c = top;
      if (lowerHalf) c = bottom, o = hw * cm + hh * sm;
      bx = trunc32(c.cx + o + cm * rx) - hw;
      by = trunc32(c.cy - (o + sm * ry)) - hh;
    } else if (p == xlsChartDataLabel::kBestFit && !manual) {
      const int32_t dx = trunc32(cm * top.rx), dy = trunc32(sm * top.ry);
      const double len = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
      const double f = len > 0 ? 1.0 - (std::fabs(hw * cm) + std::fabs(hh * sm)) / len * 1.5 : 0.0;
      const int32_t ix = trunc32(dx * f) + top.cx - hw, iy = top.cy - trunc32(f * dy) - hh;
      // Inside when the box leaves the pie's centre free and the corners
      // that face the slice's radii lie within its angles.
      const bool coversCentre = top.cx > ix && top.cx < ix + W && top.cy > iy && top.cy < iy + H;
      const bool fits = f > 0 && !coversCentre && cornersFacingRadiiOnSlice(s, ix, iy, W, H);
      if (fits) {
        d->inside = 1;
        bx = ix, by = iy;
      } else {
        // A slice flatter than its label may take a wider label (a
        // quarter of the chart) when that still fits beside it.
        const int32_t rise = std::abs(trunc32(std::sin(radians(s.endAngle)) * top.ry) -
                                      trunc32(std::sin(radians(s.startAngle)) * top.ry));
        if (rise < H && top.cx + dx + W < chart->width) {
          d->measure(g, std::max(1, chart->width / 4));
          if (top.cx + dx + d->width + gx > chart->width) d->measure(g, std::max(1, chart->width * 17 / 100));
        }
        const int32_t hw2 = d->width / 2, hh2 = d->height / 2;
        const SliceGeometry c = lowerHalf ? bottom : top;
        const int32_t ex = c.cx + dx, ey = c.cy - dy;
        switch (d->quadrant) {
          case 3:
            bx = threeD ? ex - hw2 : ex - 2 * hw2;
            by = threeD ? ey + 3 : ey - hh2;
            break;
          case 4:
            bx = ex, by = ey - hh2;
            break;
          case 2:
            bx = ex - hw2, by = ey - 2 * hh2;
            break;
          default:
            // Above and to the right of the slice's edge when that stays
            // within the slice's angles; else by the room above the pie.
            if (cornersFacingRadiiOnSlice(s, ex, ey - 2 * hh2, 2 * hw2, 2 * hh2)) {
              bx = ex, by = top.rx == top.ry ? ey - hh2 : ey - 2 * hh2;
            } else if (c.cy - c.ry <= ey - 2 * hh2) {
              bx = ex, by = ey - hh2;
            } else {
              bx = ex - hw2, by = ey - 2 * hh2;
            }
            break;
        }
        if (leader != nullptr) leader->set(ex, ey, ex, ey);
      }
    } else if (p == xlsChartDataLabel::kBestFit) {
      double o = 0;
      SliceGeometry c = top;
      // The point's own explosion: a 3-D slice's two faces always differ by
      // the pie's thickness.
      const bool exploded = s.pointIndex >= 0 && explosionOf(series_, s.pointIndex) > 0;
      if (lowerHalf) {
        c = bottom;
        if (exploded) o = hw * cm + hh * sm;
      }
      bx = trunc32(c.cx + o + cm * top.rx);
      by = trunc32(c.cy - (o + sm * top.ry));
    } else {
      bx = trunc32(top.cx + cm * top.rx);
      by = trunc32(top.cy - sm * top.ry);
    }
    d->setBounds(bx, by, d->width, d->height);
    d->automaticX = bx, d->automaticY = by;
    const int32_t edgeX = trunc32(top.cx + cm * top.rx), edgeY = trunc32(top.cy - sm * top.ry);
    if (manual) {
      if (p == xlsChartDataLabel::kBestFit && (label->fx != 0 || label->fy != 0)) {
        bx = trunc32(top.cx + cm * (W + top.rx)) + trunc32(PW * label->fx);
        by = trunc32(top.cy - sm * (H + top.ry)) + trunc32(PH * label->fy);
        d->setBounds(bx, by, W, H);
      } else if (label->fx != 0 || label->fy != 0) {
        d->setBounds(bx + trunc32(PW * label->fx), by + trunc32(PH * label->fy), W, H);
      }
      chart->keepInside(d, gx, gy);
      // A best-fit label nudged by hand (down by at most 2 % of the plot,
      // across by at most 3 %) keeps the leader it had: none.
      const bool nudged = p == xlsChartDataLabel::kBestFit && label->fy >= 0 && label->fy <= 0.02 && label->fx <= 0.03;
      if (leader != nullptr && p != xlsChartDataLabel::kBestFit && s.pointIndex >= 0 &&
          explosionOf(series_, s.pointIndex) > 0) {
        // An exploded slice's label placed by hand has no leader.
        leader->set(d->x, d->y, d->x, d->y);
      } else if (leader != nullptr && p != xlsChartDataLabel::kBestFit) {
        // Other placements: from the slice's edge point to the label's
        // nearer side, wherever the label was put.
        leaderToNearerSide(leader, *d, edgeX, edgeY);
      } else if (leader != nullptr && !nudged) {
        // A best-fit leader that would run back over its own slice is not
        // drawn.
        const xlsRect box = *d;
        leaderToNearerSide(leader, box, edgeX + 1, edgeY + 1);
        const int32_t midX = (leader->x1 + leader->x2) / 2, midY = (leader->y1 + leader->y2) / 2;
        if (boxesOverlap(box, xlsRect(edgeX - 1, edgeY - 1, 3, 3)) || onSlice(s, midX, midY)) leader->set(0, 0, 0, 0);
      }
    } else {
      chart->keepInside(d, gx, gy);
    }
  }
  resolveLabelOverlaps(lastOutsideEnd);
}

void ChartPieSeries::resolveLabelOverlaps(bool outsideEnd) {
  // Labels in slice order.
  std::vector<ChartDataLabelDrawable*> labels;
  for (const PieSlice& s : slices_)
    if (ChartDataLabelDrawable* d = labelOfSlice(s)) labels.push_back(d);
  const size_t n = labels.size();
  const int32_t gx = 2;
  // A best-fit point label of a series placed at the outside end is laid
  // out as an outside-end label: it takes no part here.
  const xlsChartDataLabel* seriesLabel = series_->dataLabel.get();
  const bool seriesOutsideEnd = seriesLabel != nullptr && seriesLabel->getPlacement() == xlsChartDataLabel::kOutsideEnd;
  for (size_t i = 0; i < n; ++i) {
    ChartDataLabelDrawable* d = labels[i];
    const xlsChartDataLabel* label = d->getLabel();
    ChartLeaderLine* leader = d->getLeader();
    if (leader == nullptr || d->inside || label->manualPosition || label->getPlacement() != xlsChartDataLabel::kBestFit ||
        seriesOutsideEnd)
      continue;
    if (n < 2) {
      leader->set(0, 0, 0, 0);
      continue;
    }
    ChartDataLabelDrawable* dn = labels[(i + 1) % n];
    ChartDataLabelDrawable* dp = labels[(i + n - 1) % n];
    const int32_t startX = leader->x1, startY = leader->y1;
    if (d->quadrant == 1 && (dn->quadrant == 1 || dn->quadrant == 4) && d->y + d->height > dn->y && d->y < dn->y &&
        boxesOverlap(*d, *dn) && !dp->moved) {
      if (!dp->inside && d->y < dp->y + dp->height && dp != d) {
        d->setBounds(d->x, dp->y + dp->height + 1, d->width, d->height);
        if (!dn->inside) dn->pushed = 1;
      } else {
        const int32_t overlap = d->y + d->height - dn->y;
        d->setBounds(d->x + std::max(0, dn->width / 2 - gx), d->pushed ? d->y + overlap : d->y - overlap, d->width,
                     d->height);
      }
      d->moved = 1;
    } else if (d->quadrant == 4 && d->pushed) {
      d->setBounds(d->x + std::max(0, dn->width / 2 - gx), dp->y + dp->height + 1, d->width, d->height);
      d->pushed = 0;
      d->moved = 1;
    }
    if (d->moved) {
      leader->set(startX, startY, d->x, d->y + d->height / 2);
    } else {
      leader->set(0, 0, 0, 0);
    }
  }
  if (!outsideEnd || n < 2) return;
  // Outside-end labels: one inside or over the next moves right of it.
  for (size_t k = n - 1; k-- > 0;) {
    ChartDataLabelDrawable* d = labels[k];
    const ChartDataLabelDrawable* next = labels[k + 1];
    if (boxContains(*d, *next) || boxContains(*next, *d)) {
      d->setBounds(d->x + (next->x + next->width - d->x), d->y, d->width, d->height);
    } else if (boxesOverlap(*d, *next)) {
      d->setBounds(next->x + next->width + 5, d->y, d->width, d->height);
    }
  }
}

void ChartPieSeries::drawLeaderLines(ChartGraphics* g) {
  if (g == nullptr || !isVisible()) return;
  // In the chart group's leader-line format.
  const xlsLineFormat& line = piePlot_->model()->getPlot()->leaderLines;
  for (const PieSlice& s : slices_) {
    const ChartDataLabelDrawable* d = labelOfSlice(s);
    const ChartLeaderLine* leader = d != nullptr ? d->getLeader() : nullptr;
    if (leader == nullptr || (leader->x1 == leader->x2 && leader->y1 == leader->y2)) continue;
    leader->draw(g, line);
  }
  // The aggregate slice's label is drawn with its leader.
  if (other_) other_->draw(g);
}

// ---- doughnut rings ----------------------------------------------------------------

void ChartDoughnutSeries::layoutLabels(ChartGraphics* g) {
  xlsChartDrawable* chart = piePlot_->chart();
  bindEntries(chart);
  if (g == nullptr || chart == nullptr || getEntryCount() == 0) return;
  const xlsChart* container = piePlot_->model()->getPlot();
  const int32_t hs = std::max(1, std::min(90, container->types.holeSize));
  for (const PieSlice& s : slices_) {
    ChartPointEntry* entry = getEntry(s.pointIndex);
    ChartDataLabelDrawable* d = entry != nullptr ? entry->labelView() : nullptr;
    if (d == nullptr || !d->hasContent()) continue;
    const int32_t m = middleAngle(s);
    const double cm = std::cos(radians(m)), sm = std::sin(radians(m));
    const SliceGeometry c = geometryOf(s.box);
    // Doughnut labels wrap within three quarters of the chart.
    d->measure(g, std::max(1, chart->width * 3 / 4));
    int32_t ax, ay;
    if (!d->getLabel()->manualPosition) {
      const int32_t q = ((s.box[2] - s.box[0]) - ringWidth()) / 2;
      ax = trunc32(c.cx + cm * q), ay = trunc32(c.cy - sm * q);
    } else {
      const double rx = hs * c.rx / 100.0 + (1 - hs / 100.0) * c.rx / 2;
      const double ry = hs * c.ry / 100.0 + (1 - hs / 100.0) * c.ry / 2;
      ax = trunc32(c.cx + cm * rx), ay = trunc32(c.cy - sm * ry);
    }
    // The label centred on its anchor in the ring, then the file's offsets.
    int32_t bx = ax - d->width / 2, by = ay - d->height / 2;
    const xlsChartDataLabel* label = d->getLabel();
    if (label->manualPosition) {
      const ChartPlotBase* plot = chart->getPlot();
      bx += trunc32((plot != nullptr ? plot->width : chart->width) * label->fx);
      by += trunc32((plot != nullptr ? plot->height : chart->height) * label->fy);
    }
    d->setBounds(bx, by, d->width, d->height);
    d->automaticX = bx, d->automaticY = by;
    chart->keepInside(d, g->px(36, 1), g->px(36, 1));
  }
}

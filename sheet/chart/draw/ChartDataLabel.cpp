/*
 * Turns the label settings of chart points into text boxes on screen. A renderer's bindEntries
 * makes one entry per point, and each entry keeps a label drawable only while there is text to
 * show. Binding builds the text and clears the box, a layout call then measures and places it, and
 * drawing skips a box without width, so the order is bind, lay out, draw. Layout also writes the
 * resulting place and size back into the model's label record. Selection lists and hit targets
 * borrow raw pointers to the drawables, which the entries own.
 */
#include "sheet/chart/draw/ChartDataLabel.h"

#include <algorithm>
#include <cmath>

#include "sheet/chart/draw/ChartBevel.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartLineSeries.h"
#include "sheet/chart/draw/ChartPieSeries.h"
#include "sheet/chart/draw/ChartPlot.h"
#include "sheet/chart/draw/ChartTextLines.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace {

// Empty text gives one empty line, and a trailing newline adds an empty line at the end, so the
// result is never empty.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Stops at 50 lines; the text after the fiftieth newline is dropped.
  while (lines.size() < 50) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The label's own height wins, then the chart area text's, then 200 twips, which is 10 points.
int32_t heightOf(const xlsChartDataLabel* label, const xlsChartModel* chart) {
  if (label->heightTwips > 0) return label->heightTwips;
  const xlsChartText* area = chart != nullptr ? chart->getChartAreaText() : nullptr;
  return area != nullptr && area->heightTwips > 0 ? area->heightTwips : 200;
}

// Rounded half away from zero.
int32_t roundedRatio(int64_t num, int64_t den) {
  if (den == 0) return 0;
  // Integer division truncates toward zero, so half the divisor is added with the sign of the
  // numerator: 3 / 2 gives 2 and -3 / 2 gives -2. This holds for positive divisors, the only ones
  // passed in this file.
  const int64_t half = den / 2;
  return static_cast<int32_t>(num >= 0 ? (num + half) / den : (num - half) / den);
}

}  // namespace

// ---- leader lines ------------------------------------------------------------------

bool ChartLeaderLine::hit(int32_t x, int32_t y) const {
  const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  const double length2 = dx * dx + dy * dy;
  // Position of the nearest point along the segment, 0 at the first end and 1 at the second. A
  // segment of no length uses 0, which avoids a division by zero and measures from its single
  // point.
  double t = length2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / length2 : 0;
  // Clamping keeps the nearest point on the segment, so the ends are rounded: for (0,0)-(10,0) a
  // point at (13,0) gives t = 1.3, held to 1, and hits at distance 3.
  t = std::max(0.0, std::min(1.0, t));
  const double px = x1 + t * dx - x, py = y1 + t * dy - y;
  // Compares squared distances; the small addend keeps a point at exactly 3 pixels a hit despite
  // rounding.
  return px * px + py * py <= 9.0 + 1e-9;
}

// A horizontal or vertical line gives a box of zero height or width.
void ChartLeaderLine::getBounds(xlsRect* rect) const {
  rect->setBounds(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

void ChartLeaderLine::draw(ChartGraphics* g, const xlsLineFormat& line) const {
  if (g != nullptr && line.style != kChartNoLine) g->line(x1, y1, x2, y2, line);
}

// ---- label drawable ----------------------------------------------------------------

void ChartDataLabelDrawable::setLabel(const xlsChartDataLabel* label, const xlsChartSeries* series, int32_t point,
                                      const std::vector<int32_t>* percents, double total) {
  label_ = label;
  series_ = series;
  point_ = point;
  // The drawable is reused from one binding to the next, so the old text must go first; without it
  // hasContent() would still be true for a label that now has none.
  text_.clear();
  // A label not laid out again after this has no place and is not drawn.
  x = y = width = height = 0;
  colorIndex_ = label_ != nullptr ? label_->effectiveColorIndex() : 8;
  if (label_ != nullptr && series_ != nullptr && label_->hasContent()) {
    // The text is built from a copy: building normalises the items.
    xlsChartDataLabel scratch(label_->chart(), const_cast<xlsChartSeries*>(series_), nullptr);
    // The copy takes the changes made while building, so the model's record keeps its own items.
    scratch.copyFrom(*label_);
    scratch.flags = label_->flags;
    text_ = scratch.buildText(series_, point_, percents, total);
    // Read again because building the text can change the colour for a negative value.
    colorIndex_ = scratch.effectiveColorIndex();
  }
  // The leader lines are the series' (its labels' element) whatever the
  // point's own label says.
  const bool leaders = label_ != nullptr && (label_->showLeaderLines != 0 ||
                                             (series_ != nullptr && series_->dataLabel != nullptr &&
                                              series_->dataLabel->showLeaderLines != 0));
  // An existing leader is kept, with its end points, so rebinding does not lose it.
  if (leaders && !leader_) leader_ = std::make_unique<ChartLeaderLine>();
  if (!leaders) leader_.reset();
}

void ChartDataLabelDrawable::setText(const xlsChartDataLabel* label, const xlsChartSeries* series, const std::string& text) {
  label_ = label;
  series_ = series;
  // No point index applies to a text given from outside.
  point_ = -1;
  colorIndex_ = label_ != nullptr ? label_->effectiveColorIndex() : 8;
  text_ = label_ != nullptr && label_->hasContent() ? text : std::string();
  // Only the label's own setting counts here, whereas setLabel also accepts the setting of the
  // series' label.
  const bool leaders = label_ != nullptr && label_->showLeaderLines != 0;
  if (leaders && !leader_) leader_ = std::make_unique<ChartLeaderLine>();
  if (!leaders) leader_.reset();
}

// The layout and draw methods test this first, which is why they can read label_ without a null
// check of their own.
bool ChartDataLabelDrawable::hasContent() const { return label_ != nullptr && label_->hasContent() && !text_.empty(); }

int32_t ChartDataLabelDrawable::gx() const { return gapX_; }
int32_t ChartDataLabelDrawable::gy() const { return gapY_; }

void ChartDataLabelDrawable::setLeaderAnchor(int32_t ax, int32_t ay) {
  // The leader's second end is the centre of the box, so the box must have its final place and
  // size before this is called.
  if (leader_) leader_->set(ax, ay, x + width / 2, y + height / 2);
}

void ChartDataLabelDrawable::leaderBounds(xlsRect* rect) const {
  if (leader_) leader_->getBounds(rect);
}

// Changes only the size of the box and keeps x and y. label_ must be bound, as it is read
// unchecked. The lines and gaps found here are reused by the layout methods and by draw().
void ChartDataLabelDrawable::measure(ChartGraphics* g, int32_t maxWidth) {
  const xlsChartModel* chart = chart_->model();
  // The font comes first because wrapping, widths and line height are all taken from the one
  // selected.
  g->selectFont(heightOf(label_, chart), label_->bold != 0, colorIndex_, label_->faceName);
  gapX_ = gapY_ = g->px(36, 1);
  lines_ = splitLines(text_);
  if (maxWidth > 0) {
    std::vector<std::string> wrapped;
    for (const std::string& line : lines_) {
      for (std::string& part : ChartTextLines::wrap(g, line, maxWidth, 50)) {
        // The limit of 50 counts the wrapped lines of the whole label, not those of one source
        // line.
        if (wrapped.size() >= 50) break;
        wrapped.push_back(std::move(part));
      }
    }
    lines_ = std::move(wrapped);
  }
  const int32_t w = ChartTextLines::widest(g, lines_);
  const int32_t h = g->lineHeight() * static_cast<int32_t>(lines_.size());
  const int32_t r = label_->rotation;
  // These two rotations exchange the sides: text 60 wide and 12 high gets a box 12 wide and 60
  // high. Other angles keep the size of the unturned text.
  if (r == 90 || r == 180) {
    setBounds(x, y, h, w);
  } else {
    setBounds(x, y, w, h);
  }
}

void ChartDataLabelDrawable::keepInside() { chart_->keepInside(this, gx(), gy()); }

// Moves the box from where it stands, so the caller must first set it to the place the offsets
// count from. The lengths are the plot's, or the chart's when there is no plot.
void ChartDataLabelDrawable::applyManualOffset() {
  const ChartPlotBase* plot = chart_->getPlot();
  const int32_t W = plot != nullptr ? plot->width : chart_->width;
  const int32_t H = plot != nullptr ? plot->height : chart_->height;
  int32_t nx = x, ny = y;
  // Truncates toward zero; storeDraggedPosition rounds its fractions to suit this.
  if (label_->fx != 0) nx += static_cast<int32_t>(label_->fx * W);
  if (label_->fy != 0) ny += static_cast<int32_t>(label_->fy * H);
  // The older offsets count only when both fractions are zero, so the two forms are never added
  // together.
  if (label_->fx == 0 && label_->fy == 0 && (label_->ox != 0 || label_->oy != 0)) {
    // Thousandths of the plot: an offset of 100 in a plot 400 wide gives 40 pixels. The product is
    // formed in 64 bits so that it cannot overflow.
    const int32_t a = roundedRatio(static_cast<int64_t>(label_->ox) * W, 1000);
    const int32_t b = roundedRatio(static_cast<int64_t>(label_->oy) * H, 1000);
    const int32_t u = a - width / 2, v = b - height / 2;
    if (horizontalBar_) {
      nx += negative ? -u : u;
      ny += v;
    } else {
      nx -= v;
      ny += u;
    }
  }
  setBounds(nx, ny, width, height);
  keepInside();
}

void ChartDataLabelDrawable::storeOffsets(bool reset, bool updateLeader) {
  // Comes first so that the values stored below describe the box after it was moved into the
  // chart.
  keepInside();
  if (label_ == nullptr) return;
  // The label record is the chart model's; the drawable writes the place
  // it was given back into it.
  auto* label = const_cast<xlsChartDataLabel*>(label_);
  const ChartPlotBase* plot = chart_->getPlot();
  const int32_t W = plot != nullptr ? plot->width : chart_->width;
  const int32_t H = plot != nullptr ? plot->height : chart_->height;
  if (reset) {
    label->ox = label->oy = 0;
  } else if (W > 0 && H > 0) {
    // Measured from the automatic place, which the layout must have set. The test above keeps a
    // plot of no size from being a divisor.
    const int64_t dx = static_cast<int64_t>(x) - automaticX, dy = static_cast<int64_t>(y) - automaticY;
    if (horizontalBar_) {
      // Bar charts keep the offsets with the axes exchanged.
      label->ox = roundedRatio(1000 * dy, H);
      label->oy = roundedRatio(1000 * (negative ? dx : -dx), W);
    } else {
      // A box 10 pixels right of its automatic place in a plot 400 wide stores 25.
      label->ox = roundedRatio(1000 * dx, W);
      label->oy = roundedRatio(1000 * (negative ? -dy : dy), H);
    }
  }
  // The box's size in fourthousandths of the chart.
  if (chart_->width > 0) label->sizeWidth = roundedRatio(4000LL * width, chart_->width);
  if (chart_->height > 0) label->sizeHeight = roundedRatio(4000LL * height, chart_->height);
  // The leader keeps its first end and only its second end follows the box.
  if (updateLeader && leader_) setLeaderAnchor(leader_->x1, leader_->y1);
}

// Relies on the base and lengths left by the last layout. Before any layout the lengths are 0, and
// both fractions then come out as 0.
void ChartDataLabelDrawable::storeDraggedPosition(int32_t nx, int32_t ny) {
  if (label_ == nullptr) return;
  auto* label = const_cast<xlsChartDataLabel*>(label_);
  // Fractions rounded so that laying the label out again truncates back
  // to the same pixel.
  auto fraction = [](int32_t d, int32_t length) {
    // The extra half pixel keeps truncation from losing one: 7 pixels of 300 store 7.5 / 300 =
    // 0.025, which multiplies back to 7.5 and truncates to 7. A plain 7 / 300 could come back just
    // under 7 and give 6.
    return length > 0 ? (d + (d >= 0 ? 0.5 : -0.5)) / length : 0.0;
  };
  label->manualPosition = 1;
  label->fx = fraction(nx - baseX_, fractionWidth_);
  label->fy = fraction(ny - baseY_, fractionHeight_);
  setBounds(nx, ny, width, height);
  // Clears the older offsets, now replaced by the fractions, and runs the leader to the new place.
  storeOffsets(true, true);
}

void ChartDataLabelDrawable::layoutCentredAt(ChartGraphics* g, int32_t cx, int32_t cy) {
  layoutAround(g, cx, cy, 0, true);
}

// The text is measured on every call, whatever `remeasure` says.
void ChartDataLabelDrawable::layoutAtPoint(ChartGraphics* g, int32_t ax, int32_t ay, int32_t offset, bool remeasure) {
  (void)remeasure;
  layoutAround(g, ax, ay, offset, false);
}

void ChartDataLabelDrawable::layoutAround(ChartGraphics* g, int32_t ax, int32_t ay, int32_t offset, bool centred) {
  if (!hasContent()) return;
  // A reused drawable may still hold true from a bar layout, which would exchange the axes in
  // storeOffsets.
  horizontalBar_ = false;
  measure(g);
  // The default place is right of the point and centred on its height: ax = 100, a gap of 3 and an
  // offset of 4 give x = 107.
  int32_t nx = centred ? ax - width / 2 : ax + gx() + offset, ny = ay - height / 2;
  // Taken before the placement is applied, so the automatic place is this default and not the one
  // the placement code leads to.
  automaticX = nx, automaticY = ny;
  const bool pie = chart_->model()->getChartType() == xlsChartModel::kPie;
  if (centred && !label_->manualPosition) {
    setBounds(nx, ny, width, height);
    storeOffsets(true, false);
  } else if (!label_->manualPosition) {
    // Codes without a case here keep the default place at the right of the point.
    switch (label_->getPlacement()) {
      case xlsChartDataLabel::kOutsideEnd:
      case xlsChartDataLabel::kInsideEnd:
        nx = ax - width / 2;
        break;
      case xlsChartDataLabel::kCentre:
        nx = ax - width / 2, ny = ay - height / 2;
        break;
      case xlsChartDataLabel::kAbove:
        // With ay = 50, height 12, gap 3 and offset 4 the top is at 31, leaving 7 pixels between
        // the box and the point.
        nx = ax - width / 2, ny = ay - height - gy() - offset;
        break;
      case xlsChartDataLabel::kBelow:
        nx = ax - width / 2, ny = ay + gy() + offset;
        break;
      case xlsChartDataLabel::kLeft:
        nx = ax - width - gx() - offset;
        break;
      case xlsChartDataLabel::kBestFit:
        // On a pie the top left corner goes to the anchor itself; on other charts best fit keeps
        // the default place.
        if (pie) nx = ax, ny = ay;
        break;
      default:
        break;
    }
    setBounds(nx, ny, width, height);
    storeOffsets(true, false);
  } else {
    setBounds(nx, ny, width, height);
    // Pie labels stay at the default place here, without their manual offsets.
    if (!pie) applyManualOffset();
  }
  // Manual fractions of a point's label count from its default place, in
  // plot lengths.
  const ChartPlotBase* plot = chart_->getPlot();
  // storeDraggedPosition divides by these lengths and counts from this base, so they must match
  // what applyManualOffset uses.
  baseX_ = automaticX, baseY_ = automaticY;
  fractionWidth_ = plot != nullptr ? plot->width : chart_->width;
  fractionHeight_ = plot != nullptr ? plot->height : chart_->height;
  // Without an offset the leader starts 3 pixels above the point, otherwise on the point. Pie
  // leaders are not set here.
  if (leader_ && !pie) setLeaderAnchor(ax, offset <= 0 ? ay - 3 : ay);
}

void ChartDataLabelDrawable::layoutAtBar(ChartGraphics* g, const xlsRect& R, bool neg, bool horizontal) {
  if (!hasContent()) return;
  negative = neg ? 1 : 0;
  horizontalBar_ = horizontal;
  measure(g);
  const int32_t left = R.x, top = R.y, right = R.x + R.width, bottom = R.y + R.height;
  const int32_t cx = R.x + R.width / 2, cy = R.y + R.height / 2;
  const xlsChart* container = chart_->model()->getPlot();
  int32_t nx = x, ny = y;
  if (horizontal) {
    // Horizontal bars start outside the bar's end even when stacked; upright bars start centred
    // when stacked and outside the end when not.
    nx = neg ? left - width - gx() : right + gx();
    ny = cy - height / 2;
  } else {
    nx = cx - width / 2;
    if (container->isStacked()) ny = cy - height / 2;
  }
  const int16_t placement = label_->getPlacement();
  if (!horizontal && !container->isStacked()) ny = neg ? bottom + gy() : top - gy() - height;
  // The default for the chart's kind, recorded before the label's own placement can change it.
  automaticX = nx, automaticY = ny;
  // Each case changes only the coordinate along the bar; across the bar the label stays centred.
  switch (placement) {
    case xlsChartDataLabel::kOutsideEnd:
      if (horizontal) {
        nx = neg ? left - width - gx() : right + gx();
      } else {
        ny = neg ? bottom + gy() : top - gy() - height;
      }
      break;
    case xlsChartDataLabel::kInsideEnd:
      if (horizontal) {
        // For a bar from 100 to 180, a label 30 wide and a gap of 3, x is 147 for a positive value
        // and 103 for a negative one.
        nx = neg ? left + gx() : right - width - gx();
      } else {
        ny = neg ? bottom - height - gy() : top + gy();
      }
      break;
    case xlsChartDataLabel::kCentre:
      if (horizontal) {
        nx = cx - width / 2;
      } else {
        ny = cy - height / 2;
      }
      break;
    case xlsChartDataLabel::kInsideBase:
      if (horizontal) {
        // A negative bar runs leftward from its base, so the base is its right edge, or its top
        // edge when upright.
        nx = neg ? right - width - gx() : left + gx();
      } else {
        ny = neg ? top + gy() : bottom - height - gy();
      }
      break;
    default:
      break;
  }
  setBounds(nx, ny, width, height);
  // A bar's label counts its manual fractions from its placed position, in
  // chart lengths.
  baseX_ = nx, baseY_ = ny;
  fractionWidth_ = chart_->width, fractionHeight_ = chart_->height;
  if (label_->manualPosition) {
    // Manual fractions of the chart from the automatic place.
    nx += static_cast<int32_t>(chart_->width * label_->fx);
    ny += static_cast<int32_t>(chart_->height * label_->fy);
    setBounds(nx, ny, width, height);
    keepInside();
  } else {
    // Only an automatic place is written back; a manual one leaves the label's record as it was.
    storeOffsets(true, false);
  }
  // Comes last because the leader ends at the centre of the finished box; it starts 3 pixels
  // beyond the bar's end.
  if (leader_) {
    if (horizontal) {
      setLeaderAnchor(neg ? left - 3 : right + 3, cy);
    } else {
      setLeaderAnchor(cx, neg ? bottom + 3 : top - 3);
    }
  }
}

void ChartDataLabelDrawable::draw(ChartGraphics* g) {
  // A width of 0 marks a label bound but not laid out since.
  if (g == nullptr || !hasContent() || width <= 0) return;
  g->drawArea(x, y, x + width, y + height, label_->area);
  // Selected again because other drawing may have changed the font since the label was measured.
  g->selectFont(heightOf(label_, chart_->model()), label_->bold != 0, colorIndex_, label_->faceName);
  const int32_t lh = g->lineHeight();
  const int32_t r = label_->rotation;
  // Only a single line is drawn turned; several lines, and rotation 255, are drawn as level rows
  // below.
  if (r != 0 && r != 255 && lines_.size() == 1) {
    g->drawTextCentred(x + width / 2, y + height / 2, lines_.front(), r);
    return;
  }
  int32_t ty = y;
  for (const std::string& line : lines_) {
    ChartTextLines::drawAligned(g, *label_, x, width, ty, line);
    ty += lh;
  }
}

// ---- point entries -----------------------------------------------------------------

void ChartPointEntry::bind(xlsChartDrawable* chart, const xlsChartSeries* series, int32_t point,
                           const std::vector<int32_t>* percents, double total) {
  point_ = point;
  const xlsChartDataLabel* label = series != nullptr ? series->labelOf(point) : nullptr;
  if (label != nullptr && label->hasContent()) {
    if (!labelView_) labelView_ = std::make_unique<ChartDataLabelDrawable>(chart);
    labelView_->setLabel(label, series, point, percents, total);
    // The settings may ask for content while the built text is empty. Dropping the view then lets
    // hasLabel() mean that there is text to draw.
    if (!labelView_->hasContent()) labelView_.reset();
  } else {
    labelView_.reset();
  }
}

void ChartPointEntry::drawLabel(ChartGraphics* g) {
  if (labelView_) labelView_->draw(g);
}

void ChartPointEntry::placeLabelAt(ChartGraphics* g, int32_t x, int32_t y, int32_t radius) {
  // The radius becomes the label's distance from the point, added to its gap.
  if (labelView_) labelView_->layoutAtPoint(g, x, y, radius, false);
}

void ChartPointEntry::placeLabelCentred(ChartGraphics* g, int32_t x, int32_t y) {
  if (labelView_) labelView_->layoutCentredAt(g, x, y);
}

void ChartPointEntry::placeLabelIn(ChartGraphics* g, const xlsRect& rect, bool negative, bool horizontal) {
  if (labelView_) labelView_->layoutAtBar(g, rect, negative, horizontal);
}

void ChartPointEntry::selectionHandles(std::vector<xlsRect>* out) const {
  if (renderer_ == nullptr || out == nullptr) return;
  const int32_t i = point_;
  // Gives no handles before the entry is bound, or when the renderer no longer holds this entry at
  // its index.
  if (i < 0 || renderer_->getEntry(i) != this) return;
  const int16_t type = renderer_->getChartType();
  const auto handle = [out](int32_t x, int32_t y) { ChartHandles::drawHandle(out, x, y); };
  if (type == xlsChartModel::kLine || type == xlsChartModel::kScatter) {
    // One handle on the point's marker.
    const auto* line = dynamic_cast<const ChartLineSeries*>(renderer_);
    for (int32_t k = 0; line != nullptr && k < line->getEntryCount(); ++k) {
      // Searched by point number, since a position in the line's own list need not equal the
      // point's index.
      if (line->entryAt(k).point != i) continue;
      handle(line->entryAt(k).cx(), line->entryAt(k).cy());
      break;
    }
    return;
  }
  if (type == xlsChartModel::kPie || type == xlsChartModel::kDoughnut) {
    std::vector<KrPoint> p;
    const auto* pie = dynamic_cast<const ChartPieSeries*>(renderer_);
    if (pie != nullptr) pie->outlineAt(i, &p);
    const size_t n = p.size();
    // With at least four points every index used below is valid.
    if (n < 4) return;
    const auto mid = [](const KrPoint& a, const KrPoint& b) { return KrPoint((a.x + b.x) / 2, (a.y + b.y) / 2); };
    std::vector<KrPoint> at;
    if (type == xlsChartModel::kPie) {
      // Both midpoints lie on the edges that meet at p[0]; with 9 points the last handle is on
      // p[4].
      at = {p[0], p[1], mid(p[0], p[1]), p[n - 1], mid(p[0], p[n - 1]), p[n / 2]};
    } else {
      // With 40 points these are 0, 39, 20, 19 and 10.
      at = {p[0], p[n - 1], p[n / 2], p[n / 2 - 1], p[n / 4]};
    }
    for (const KrPoint& q : at) handle(q.x, q.y);
    return;
  }
  if (type != xlsChartModel::kColumn && type != xlsChartModel::kBar) return;
  // The cast is unchecked and relies on column and bar types being drawn by a ChartBarSeries.
  const xlsRect& r = static_cast<const ChartBarSeries*>(renderer_)->getBarRect(i);
  // Both sides must be empty: a bar of zero height but some width still gets its handles.
  if (r.width <= 0 && r.height <= 0) return;
  // Right and bottom edges one unit inside.
  const int32_t l = r.x, t = r.y, rr = r.x + std::max(0, r.width - 1), b = r.y + std::max(0, r.height - 1);
  const int32_t mx = (l + rr) / 2, my = (t + b) / 2;
  const int32_t points[8][2] = {{l, t}, {mx, t}, {rr, t}, {rr, my}, {rr, b}, {mx, b}, {l, b}, {l, my}};
  // Starting 2 units before the point centres the 5 x 5 square on it.
  for (const auto& p : points) out->emplace_back(p[0] - 2, p[1] - 2, 5, 5);
}

// ---- the renderers' entries ----------------------------------------------------------

void ChartSeriesRenderer::bindEntries(xlsChartDrawable* chart) {
  const int32_t n = series_ != nullptr ? std::min(series_->getPointCount(), xlsChartModel::kMaxValidPoints) : 0;
  bool any = series_ != nullptr && series_->dataLabel && series_->dataLabel->hasContent();
  // The series' label is tried first, then single points until one with content turns up.
  for (int32_t i = 0; i < n && !any; ++i) {
    const xlsChartDataPoint* p = series_->findPoint(i);
    any = p != nullptr && p->dataLabel && p->dataLabel->hasContent();
  }
  // Series without labels keep no entries; labels past the chart's
  // allowance are not made.
  if (!any || chart == nullptr || !chart->takeLabels(n)) {
    entries_.clear();
    return;
  }
  // Entries that already exist are kept, so their label drawables and leaders are reused; those
  // past the new count are destroyed with their labels.
  entries_.resize(static_cast<size_t>(n));
  // Worked out once for the series and shared by all its points.
  const std::vector<int32_t> percents = series_->percentages();
  const double total = series_->sumOfValues();
  for (int32_t i = 0; i < n; ++i) {
    std::unique_ptr<ChartPointEntry>& e = entries_[static_cast<size_t>(i)];
    if (!e) e = std::make_unique<ChartPointEntry>(this);
    e->bind(chart, series_, i, &percents, total);
  }
}

std::vector<int32_t> ChartSeriesRenderer::boundPoints() const {
  std::vector<int32_t> points;
  if (series_ == nullptr) return points;
  const int32_t n = std::min(series_->getPointCount(), xlsChartModel::kMaxValidPoints);
  const bool skips = series_->skipsEmptyPoints();
  for (int32_t i = 0; i < n; ++i) {
    const xlsChartDataPoint* p = series_->findPoint(i);
    // When the series skips empty points, a point needs a record with all its values to be listed.
    // The indices come out in ascending order.
    if (!skips || (p != nullptr && p->hasAllValues(*series_))) points.push_back(i);
  }
  return points;
}

int32_t ChartSeriesRenderer::countDataLabels() const {
  int32_t n = 0;
  for (const auto& e : entries_) n += e && e->hasLabel() ? 1 : 0;
  return n;
}

// Appends borrowed pointers; a later bindEntries can destroy the labels behind them.
void ChartSeriesRenderer::collectDataLabels(std::vector<ChartDataLabelDrawable*>* out) const {
  if (out == nullptr) return;
  for (const auto& e : entries_)
    if (e) e->collectLabel(out);
}

ChartPointEntry* ChartSeriesRenderer::getEntry(int32_t i) const {
  // A series without labels has no entries, so even a valid point index can give null and callers
  // must test for it.
  if (i < 0 || i >= static_cast<int32_t>(entries_.size())) return nullptr;
  return entries_[static_cast<size_t>(i)].get();
}

void ChartSeriesRenderer::placeEntryLabel(ChartGraphics* g, int32_t point, int32_t x, int32_t y, int32_t radius) {
  ChartPointEntry* e = getEntry(point);
  if (e != nullptr && e->hasLabel()) e->placeLabelAt(g, x, y, radius);
}

void ChartSeriesRenderer::placeEntryLabelCentred(ChartGraphics* g, int32_t point, int32_t x, int32_t y) {
  ChartPointEntry* e = getEntry(point);
  if (e != nullptr && e->hasLabel()) e->placeLabelCentred(g, x, y);
}

void ChartSeriesRenderer::drawLabels(ChartGraphics* g) {
  if (!isVisible()) return;
  for (const auto& e : entries_)
    if (e) e->drawLabel(g);
}

void ChartPlotBase::drawDataLabels(ChartGraphics* g) {
  for (const auto& r : renderers_)
    if (r) r->drawLabels(g);
}

void ChartPlotBase::collectHitTargets(std::vector<ChartDataLabelDrawable*>* out) const {
  if (out == nullptr) return;
  // Runs against the order of drawDataLabels, so the labels of the renderer drawn last come first.
  // Within one renderer the points keep their ascending order.
  for (auto r = renderers_.rbegin(); r != renderers_.rend(); ++r)
    if (*r) (*r)->collectDataLabels(out);
}

void ChartPlotBase::collectHitTargets(xlsRect* extent) const {
  if (extent == nullptr) return;
  std::vector<ChartDataLabelDrawable*> labels;
  collectHitTargets(&labels);
  // Labels not laid out yet have no box to add.
  for (const ChartDataLabelDrawable* l : labels)
    if (l->width > 0 && l->height > 0) extent->unionWith(*l);
}

xlsRect ChartPlotBase::getExtent() const {
  xlsRect extent;
  // Starts from the plot's own box, so the extent is the plot's even without labels.
  extent.setBoundsFrom(*this);
  collectHitTargets(&extent);
  return extent;
}

void ChartDataLabelList::fill(const ChartSeriesRenderer* renderer) {
  renderer_ = renderer;
  // The old pointers go even when the renderer is null, leaving an empty list.
  labels_.clear();
  if (renderer != nullptr) renderer->collectDataLabels(&labels_);
}

const xlsChartDataLabel* ChartDataLabelList::getModel() const {
  const xlsChartSeries* s = renderer_ != nullptr ? renderer_->series() : nullptr;
  return s != nullptr ? s->dataLabel.get() : nullptr;
}

// Asks the renderer's present entries, not the stored list, which may be older.
bool ChartDataLabelList::hasLabels() const { return renderer_ != nullptr && renderer_->countDataLabels() > 0; }

void ChartDataLabelList::selectionHandles(std::vector<xlsRect>* out) const {
  if (out == nullptr) return;
  for (auto l = labels_.rbegin(); l != labels_.rend(); ++l) {
    // A label at (40, 10) of size 30 x 12 gets handles at (40, 16) and (70, 16).
    const int32_t my = (*l)->y + (*l)->height / 2;
    ChartHandles::drawHandle(out, (*l)->x, my);
    ChartHandles::drawHandle(out, (*l)->x + (*l)->width, my);
  }
}

// The plot has one list and refills it on each call, so a pointer from an earlier call then shows
// the labels of the new renderer.
ChartDataLabelList* ChartPlotBase::getDataLabelList(const ChartSeriesRenderer* renderer) {
  if (!labelList_) labelList_ = std::make_unique<ChartDataLabelList>();
  labelList_->fill(renderer);
  return labelList_.get();
}

void ChartPlotBase::dropStaleLabelList(int32_t selectedKind) {
  // Destroys the list, so pointers from getDataLabelList must not be used after the selection
  // moves to another kind.
  if (labelList_ && selectedKind != kChartKindLabels) labelList_.reset();
}

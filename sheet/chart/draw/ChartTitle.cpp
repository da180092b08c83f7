/*
 * Sizes, places and paints chart titles, and measures the boxes of axis titles. layout selects the
 * font, derives a wrapping width and height cap from the chart size and angle, lets fit break and
 * cut the text, then sets the bounds. paint relies on the lines, angle and bounds that layout left
 * behind. The bounds hold the box before turning; its extent on screen comes from rotatedHalves,
 * which measuring, placing and framing share.
 */
#include "sheet/chart/draw/ChartTitle.h"

#include <algorithm>
#include <cmath>

#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartTextLines.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace {

float radians(int32_t angle) { return static_cast<float>(angle) * 0.017453289f; }

int32_t heightOf(const xlsChartText* text) {
  // A text without a height of its own takes the chart area's, and failing that 200 twips (10
  // points).
  if (text->heightTwips > 0) return text->heightTwips;
  const xlsChartModel* chart = text->chart();
  const xlsChartText* area = chart != nullptr ? chart->getChartAreaText() : nullptr;
  return area != nullptr && area->heightTwips > 0 ? area->heightTwips : 200;
}

// Lines past the room: the text is cut three characters before the end of
// the last line that fits (to one character when that leaves fewer than
// two) and "..." ends it. A line break counts as one character, so a cut
// that empties the last line goes on into the line before.
void cutAfterLines(std::vector<std::string>* lines, size_t room) {
  const auto isLead = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
  lines->resize(std::max<size_t>(1, room));
  size_t e = lines->size() - 1;
  for (const std::string& l : *lines) e += static_cast<size_t>(std::count_if(l.begin(), l.end(), isLead));
  // Here e counts characters, not bytes, plus one per line break. For "abcdef" and "g", e is 8 and
  // drop 3: "g", the break and "f" go, leaving "abcde...". With e at 3, two are dropped and one
  // stays.
  size_t drop = e > 4 ? 3 : e - std::min<size_t>(e, 1);
  while (drop > 0) {
    std::string& last = lines->back();
    if (last.empty()) {
      if (lines->size() == 1) break;
      lines->pop_back();
    } else {
      size_t at = last.size() - 1;
      while (at > 0 && !isLead(last[at])) --at;
      last.erase(at);
    }
    --drop;
  }
  lines->back() += "...";
}

}  // namespace

void ChartTitleDrawable::rotatedHalves(int32_t w, int32_t h, int32_t angle, int32_t* ex, int32_t* ey) {
  if (angle == 0) {
    *ex = w / 2, *ey = h / 2;
    return;
  }
  const double a = -static_cast<double>(radians(angle));
  const double c = std::cos(a), s = std::sin(a);
  const double hw = w / 2, hh = h / 2;
  // The corners (hw, hh) and (hw, -hh) turned.
  const double x1 = hw * c - hh * s, y1 = hw * s + hh * c;
  // Opposite corners mirror each other, so two corners are enough to find the half extents.
  const double x2 = hw * c + hh * s, y2 = hw * s - hh * c;
  *ex = ChartToInt(std::max(std::fabs(x1), std::fabs(x2)));
  *ey = ChartToInt(std::max(std::fabs(y1), std::fabs(y2)));
}

// Finds an unturned box whose turned height s * w + c * h comes to about H. The first width
// estimate falls from W0 at 0 degrees to H / 2 at 45, then towards 0 at 90. The height follows
// from it, held between H / 2 and W0, and the width is solved again from that height. For W0 =
// 400, H = 100 and 30 degrees the estimate is about 282, the height is raised to 50, and the width
// ends near 113.
void ChartTitleDrawable::turnedBox(int32_t W0, int32_t H, int32_t a, int32_t* width, int32_t* height) {
  const double r = static_cast<double>(radians(a));
  const double c = std::cos(r), s = std::sin(r);
  const int32_t w1 = a < 45 ? ChartToInt(((2025.0 - a * a) * W0 + a * a * (H / 2)) / 2025.0)
                            : ChartToInt((90 - a) * static_cast<double>(H) / 90.0);
  int32_t w = std::min(W0, std::max(H / 2, ChartToInt(w1 / c)));
  const int32_t h = std::min(W0, std::max(H / 2, ChartToInt((H - s * w) / c)));
  w = s != 0 ? ChartToInt((H - c * h) / s) : w;
  *width = std::max(1, w);
  *height = std::max(1, h);
}

void ChartTitleDrawable::fit(ChartGraphics* g, const std::string& text, int32_t width, int32_t cap) {
  lines_ = ChartTextLines::wrap(g, text, std::max(1, width), 200);
  const int32_t lh = std::max(1, g->lineHeight());
  // Lines past the room: the last one kept ends in "...".
  const int32_t room = std::max(1, cap / lh);
  // Cutting comes before measuring, so the added dots count towards the width.
  if (static_cast<int32_t>(lines_.size()) > room) cutAfterLines(&lines_, static_cast<size_t>(room));
  const int32_t w = std::min(width, ChartTextLines::widest(g, lines_));
  const int32_t h = std::min(cap, lh * static_cast<int32_t>(lines_.size()));
  setBounds(x, y, w, h);
}

void ChartTitleDrawable::layout(ChartGraphics* g, const xlsChartText* text, int32_t W, int32_t H, int32_t marginY,
                                const std::string* shown) {
  if (text == nullptr || g == nullptr) return;
  // The font must be selected before lineHeight and the wrapping below, which measure with it.
  g->selectFont(heightOf(text), text->bold != 0, text->effectiveColorIndex(), text->faceName);
  const int32_t L = std::max(1, g->lineHeight());
  angle_ = text->autoRotation ? 0 : layoutAngle(text->rotation);
  const int32_t W0 = ChartToInt(W * 0.8);
  // 40% of the height, rounded down to whole lines but at least one: 300 pixels at 18 a line give
  // 108.
  const int32_t HH = std::max(L, ChartToInt(H * 0.4) / L * L);
  int32_t width = W0, height = HH, cap = HH, hr = HH / 2;
  if (angle_ != 0) {
    turnedBox(W0, HH, angle_, &width, &height);
    int32_t ex = 0;
    rotatedHalves(width, height, angle_, &ex, &hr);
    cap = height;
  }
  fit(g, shown != nullptr ? *shown : text->shownText(), width, cap);
  const int32_t gap = text->area.line.style == kChartNoLine ? 2 : g->lineWidth(text->area.line);
  const xlsRect& chart = *chart_;
  const xlsChartTitle* title = dynamic_cast<const xlsChartTitle*>(text);
  // A negative coordinate leaves the placing to the code below. Otherwise x and y are in 4000ths
  // of the chart's size: 1000 in a width of 800 is 200 pixels.
  if (title != nullptr && title->x >= 0 && title->y >= 0) {
    // Placed by the file.
    setBounds(chart.x + ChartToInt(static_cast<double>(W) * title->x / 4000),
              chart.y + ChartToInt(static_cast<double>(H) * title->y / 4000), this->width, this->height);
    return;
  }
  if (angle_ == 0) {
    setBounds(chart.x + (W - this->width) / 2, chart.y + gap + marginY, this->width, this->height);
  } else {
    int32_t ex = 0, ey = 0;
    rotatedHalves(this->width, this->height, angle_, &ex, &ey);
    // The box turns about its centre, so the centre goes ey below the top margin. With a height of
    // 20, ey 50, gap 2 and no margin, the box starts at 42, its centre is at 52 and its turned top
    // at 2.
    setBounds(chart.x + W / 2 - this->width / 2, chart.y + ey + gap + marginY - this->height / 2, this->width,
              this->height);
  }
}

void ChartTitleDrawable::rotatedBounds(xlsRect* out) const {
  if (angle_ == 0) {
    out->setBounds(x, y, width, height);
    return;
  }
  int32_t ex = 0, ey = 0;
  rotatedHalves(width, height, angle_, &ex, &ey);
  const int32_t cx = x + width / 2, cy = y + height / 2;
  out->setBounds(cx - ex, cy - ey, 2 * ex, 2 * ey);
}

void ChartTitleDrawable::paintFrame(ChartGraphics* g, const xlsChartText* text, const xlsRect& box) {
  if (g == nullptr || text == nullptr) return;
  if (text->area.line.style == kChartNoLine) {
    g->drawArea(box.x - 2, box.y - 1, box.x + box.width + 2, box.y + box.height + 1, text->area);
  } else {
    const int32_t w = g->lineWidth(text->area.line);
    // An odd line width puts the extra pixel below: 3 gives 1 above and 2 below.
    g->drawArea(box.x - w, box.y - w / 2, box.x + box.width + w, box.y + box.height + w - w / 2, text->area);
  }
}

void ChartTitleDrawable::paint(ChartGraphics* g, const xlsChartText* text) {
  if (g == nullptr || text == nullptr || lines_.empty()) return;
  xlsRect box;
  rotatedBounds(&box);
  paintFrame(g, text, box);
  // Painting may come long after layout, so the font is selected again before the line height is
  // read.
  g->selectFont(heightOf(text), text->bold != 0, text->effectiveColorIndex(), text->faceName);
  const int32_t lh = g->lineHeight();
  if (angle_ == 0) {
    int32_t ty = y;
    for (const std::string& line : lines_) {
      ChartTextLines::drawAligned(g, *text, x, width, ty, line);
      ty += lh;
    }
    return;
  }
  // Turned lines about the box's centre, one line height apart across them.
  const double a = static_cast<double>(radians(angle_));
  const int32_t n = static_cast<int32_t>(lines_.size());
  const int32_t cx = x + width / 2, cy = y + height / 2;
  for (int32_t i = 0; i < n; ++i) {
    // Offsets are symmetric about the centre: three lines of 20 give -20, 0 and 20. At 90 degrees
    // they run across x instead of y.
    const double off = (i - (n - 1) / 2.0) * lh;
    const int32_t px = cx + ChartToInt(off * std::sin(a));
    const int32_t py = cy + ChartToInt(off * std::cos(a));
    g->drawTextCentred(px, py, lines_[static_cast<size_t>(i)], text->rotation);
  }
}

void ChartTitleDrawable::measureAxisTitleBox(ChartGraphics* g, const xlsChartText* text, bool vertical, int32_t chartW,
                                             int32_t chartH, int32_t* width, int32_t* height, int32_t* halfW,
                                             int32_t* halfH) {
  *width = *height = *halfW = *halfH = 0;
  if (g == nullptr || text == nullptr) return;
  g->selectFont(heightOf(text), text->bold != 0, text->effectiveColorIndex(), text->faceName);
  // A horizontal axis title may take 75% of the chart's width and 16% of its height; a vertical
  // one 18% and 75%.
  const int32_t W = vertical ? ChartToInt(chartW * 0.18) : ChartToInt(chartW * 0.75);
  const int32_t H = vertical ? ChartToInt(chartH * 0.75) : ChartToInt(chartH * 0.16);
  // Vertical axis titles turn by 90 unless the file says otherwise.
  const int32_t rotation = text->autoRotation ? (vertical ? 90 : 0) : text->rotation;
  const int32_t a = layoutAngle(rotation);
  int32_t w = W, h = H;
  if (a != 0) {
    if (!vertical) {
      turnedBox(W, H, a, &w, &h);
    } else {
      // The roles of the two limits exchanged.
      const double r = static_cast<double>(radians(a));
      const double c = std::cos(r), s = std::sin(r);
      const int32_t h1 = a < 45 ? ChartToInt(((2025.0 - a * a) * H + a * a * (W / 2)) / 2025.0)
                                : ChartToInt((90 - a) * static_cast<double>(W) / 90.0);
      // Same steps as turnedBox, but it is the turned width s * h + c * w that must come to W. At
      // 90 degrees with W = 90 and H = 300, w becomes 300 and h about 90, so lines run along the
      // axis.
      h = std::min(H, std::max(W / 2, ChartToInt(h1 / c)));
      w = std::min(H, std::max(W / 2, ChartToInt((W - s * h) / c)));
      if (s != 0) h = ChartToInt((W - c * w) / s);
    }
  }
  const std::vector<std::string> lines = ChartTextLines::wrap(g, text->shownText(), std::max(1, w), 50);
  const int32_t lh = g->lineHeight();
  *width = std::max(0, std::min(w, ChartTextLines::widest(g, lines)));
  *height = std::max(0, std::min(std::max(h, lh), lh * static_cast<int32_t>(lines.size())));
  // The halves use the final box, after it has shrunk to the wrapped text.
  rotatedHalves(*width, *height, a, halfW, halfH);
}

// ---- axis titles and units labels ------------------------------------------------------

const xlsChartText* ChartAxisTitleDrawable::getTextObject() const {
  const xlsChartAxis* m = axis_ != nullptr ? axis_->getModel() : nullptr;
  return m != nullptr ? m->getTitle() : nullptr;
}

const xlsChartText* ChartUnitsLabelDrawable::getTextObject() const {
  const xlsChartAxis* m = axis() != nullptr ? axis()->getModel() : nullptr;
  // Units labels exist only on an axis with a value scale; otherwise the result is null.
  return m != nullptr && m->valueScale() != nullptr ? m->getUnitsLabel() : nullptr;
}

bool ChartAxisTitleDrawable::isSelectable() const {
  const xlsChartText* t = getTextObject();
  return t != nullptr && !t->shownText().empty() && width > 0 && height > 0;
}

void ChartAxisTitleDrawable::place(int32_t px, int32_t py, int32_t w, int32_t h) {
  // Negative sizes collapse to 0, which isSelectable then rejects. titleBox copies these bounds,
  // so they must be set first.
  setBounds(px, py, std::max(0, w), std::max(0, h));
  titleBox.setBoundsFrom(*this);
}

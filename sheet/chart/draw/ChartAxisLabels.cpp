// Tick labels of axis objects: how many boxes, how wide a label may be,
// whether its words fit, and the automatic choice of a label interval and
// a rotation of 45 or 90 degrees for crowded horizontal axes.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sheet/chart/draw/ChartAxisLabels.h"
#include "sheet/chart/draw/ChartDrawable.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartTextLines.h"
#include "sheet/chart/model/xlsChartModel.h"

namespace {

// The angle of a chart rotation code in radians (91-180 turn clockwise).
double angleOf(int32_t r) {
  const double degrees = (r >= 91 && r <= 180) ? -(r - 90) : r;
  return degrees * 3.141592 / 180.0;
}

}  // namespace

int32_t ChartAxisObj::labelBoxCount(int32_t n, int32_t k, bool betweenTicks) {
  if (n < 1) n = 1;
  if (k < 1) k = 1;
  int32_t count = (n + k - 1) / k;
  if (!betweenTicks || n % k != 0) ++count;
  return count;
}

void ChartAxisObj::rotatedSize(int32_t w, int32_t h, int32_t r, int32_t* outW, int32_t* outH) {
  if (r == 0 || r == 255) {
    *outW = w, *outH = h;
    return;
  }
  const double a = angleOf(r);
  *outW = ChartToInt(std::fabs(w * std::cos(a)) + std::fabs(h * std::cos(1.570796 - a)));
  *outH = ChartToInt(std::fabs(w * std::sin(a)) + std::fabs(h * std::sin(1.570796 - a)));
}

int32_t ChartAxisObj::tickExtent(int16_t kind, int32_t length) {
  if (kind == 0 || kind == 1) return 0;
  return kind == 3 ? length / 2 : length;
}

int32_t ChartAxisObj::labelTickRoom(const xlsChartAxis& model, bool vertical, int32_t length) {
  if (!vertical && model.valueScale() != nullptr) return length;
  return tickExtent(model.majorTick.kind, length);
}

int32_t ChartAxisObj::labelGap(int32_t labelOffset, int32_t lineHeight) {
  // Files allow offsets of 0 to 1000 per cent.
  labelOffset = std::max(0, std::min(1000, labelOffset));
  return ChartToInt(std::trunc(static_cast<double>(labelOffset) * lineHeight / 300) + 0.5);
}

int32_t ChartAxisObj::maxLabelExtent(ChartGraphics* g, const std::vector<std::string>& texts, int32_t side,
                                     bool wantHeight) const {
  if (g == nullptr || side <= 0) return 0;
  const int32_t k = std::max(1, labelInterval);
  int32_t w = 0, h = 0;
  const int32_t lh = g->lineHeight();
  for (size_t i = 0; i < texts.size(); i += valueAxis ? 1 : static_cast<size_t>(k)) {
    const std::vector<std::string> lines = ChartTextLines::wrap(g, texts[i], side, 20);
    w = std::max(w, ChartTextLines::widest(g, lines));
    h = std::max(h, lh * static_cast<int32_t>(lines.size()));
  }
  const int32_t r = model_ != nullptr ? model_->labelRotation : 0;
  int32_t rw = w, rh = h;
  rotatedSize(w, h, r, &rw, &rh);
  return wantHeight ? rh : rw;
}

bool ChartAxisObj::labelWordsFit(ChartGraphics* g, const std::vector<std::string>& texts, int32_t width) const {
  if (g == nullptr) return true;
  const bool everyLabel = valueAxis || (model_ != nullptr && model_->autoRotation != 0);
  const size_t step = everyLabel ? 1 : static_cast<size_t>(std::max(1, labelInterval));
  for (size_t i = 0; i < texts.size(); i += step) {
    const std::string& t = texts[i];
    size_t start = 0;
    while (start <= t.size()) {
      const size_t space = std::min(t.find(' ', start), t.size());
      if (g->textWidth(t.substr(start, space - start)) > width) return false;
      start = space + 1;
    }
  }
  return true;
}

bool ChartAxisObj::isLabelLayoutVertical(bool* flip) const {
  bool turned = farSide, result = vertical;
  const xlsChartModel* chart = model_ != nullptr ? model_->chart() : nullptr;
  const xlsChart* container = chart != nullptr ? chart->getPlot() : nullptr;
  if (container != nullptr && container->is3D) {
    // The rotation of the 3-D view, 0..359.
    int32_t r = container->types.rotY % 360;
    if (r < 0) r += 360;
    const bool rightAngles = container->types.rightAngleAxes != 0;
    const int32_t kind = model_->getAxisType();
    if (vertical) {
      if (rightAngles && r >= 90 && r < 270) turned = true;
    } else if (rightAngles) {
      // An axis line that rises more than 59 per cent lays its labels out
      // as a vertical axis does.
      const int64_t rise = std::abs(static_cast<int64_t>(line_.y2) - line_.y1);
      const int64_t run = std::max<int64_t>(1, std::abs(static_cast<int64_t>(line_.x2) - line_.x1));
      if (100 * rise / run > 59) {
        if (kind == xlsChartAxis::kCategory) {
          result = true;
          turned = (r >= 90 && r <= 120) || (r >= 270 && r <= 300);
        } else if (kind == xlsChartAxis::kSeries) {
          result = true;
          turned = r < 34 || (r >= 180 && r <= 214);
        } else {
          result = true;
        }
      }
    } else if (kind == xlsChartAxis::kSeries) {
      if (r < 23 || (r >= 158 && r < 180)) {
        turned = true;
        result = true;
      } else if ((r >= 338 && r < 360) || (r >= 180 && r < 203)) {
        result = true;
      }
    }
  }
  if (flip) *flip = turned;
  return result;
}

void ChartAxisObj::autoFitLabels(ChartGraphics* g, const std::vector<std::string>& texts, int32_t span, int32_t count,
                                 bool dataTable) {
  const xlsChartModel* chart = model_ != nullptr ? model_->chart() : nullptr;
  shownRotation = model_ != nullptr ? model_->labelRotation : 0;
  if (model_ == nullptr || g == nullptr || !model_->autoRotation) return;
  if (chart != nullptr && chart->getChartType() == xlsChartModel::kRadar) return;
  bool flip = false;
  const bool verticalLayout = isLabelLayoutVertical(&flip);
  shownRotation = 0;
  if (count <= 0) return;
  span = std::abs(span);
  const int32_t h = std::max(1, g->lineHeight());
  const int32_t cell = std::abs(ChartToInt(std::trunc((span + count * 0.5) / count)));
  // With the automatic angle a label has the whole chart as its room.
  const int32_t side = 1 << 20;
  const int32_t W = maxLabelExtent(g, texts, side, false);
  const bool horizontal = !verticalLayout;
  if (W > cell && labelWordsFit(g, texts, cell)) {
    labelInterval = 1;
  } else {
    labelInterval = 1;
    if (cell >= W) {
      if (horizontal && cell < 2.19 * h) shownRotation = 90;
    } else {
      for (int32_t k = 2;; ++k) {
        const double s = static_cast<double>(k - 1) * cell;
        if (horizontal && s >= 2.19 * h) {
          shownRotation = dataTable ? 0 : 45;
          break;
        }
        if (horizontal && s >= 1.05 * h) {
          shownRotation = 90;
          break;
        }
        if (k > count) break;
        labelInterval = k;
        if (static_cast<int64_t>(k) * cell >= W) {
          if (horizontal && static_cast<double>(k) * cell < 2.19 * h) shownRotation = 90;
          break;
        }
      }
    }
  }
  // Category axes keep the chosen interval in their scale.
  if (xlsChartCategoryScale* c = model_->categoryScale()) c->labelSkip = labelInterval;
}

std::vector<std::string> ChartCategoryLabelTexts(const xlsChartModel* chart, int32_t group, const xlsChartAxis* axis) {
  std::vector<std::string> texts;
  const xlsChart* container = chart != nullptr ? chart->getPlot() : nullptr;
  if (container == nullptr || axis == nullptr) return texts;
  const xlsChartSeries* first = nullptr;
  for (int32_t i = 0; i < container->getSeriesCount() && first == nullptr; ++i)
    if (container->getSeries(i)->getAxisGroup() == group || group == 0) first = container->getSeries(i);
  const xlsChartCategoryScale* c = axis->categoryScale();
  const int32_t count = c != nullptr ? std::min(c->categoryCount, 32000) : 0;
  if (c != nullptr && !c->dateSlots.empty() && first != nullptr) {
    // A date axis: a label for every base unit from the first date, in the
    // categories' format (a date format of the unit when they have none).
    static const char* const kUnitFormats[] = {"m/d/yyyy", "mmm-yy", "yyyy"};
    const std::string own = axis->sourceLinked == 0 ? axis->numberFormat : std::string();
    const std::string code = !own.empty() && !xlsChartLabelFormat::isGeneral(own) ? own
                             : !xlsChartLabelFormat::isGeneral(first->categoryFormat)
                                 ? first->categoryFormat
                                 : kUnitFormats[c->baseUnit >= 0 && c->baseUnit <= 2 ? c->baseUnit : 0];
    for (int32_t i = 0; i < count; ++i)
      texts.push_back(c->labelsSlot(i, chart->date1904 != 0)
                          ? xlsChartLabelFormat::format(code, c->slotDate(i, chart->date1904 != 0), chart->date1904 != 0)
                          : std::string());
    return texts;
  }
  // The labels are the categories of the group's series with the most
  // points (the first of them): a first series shorter than the others
  // left the last categories without their labels.
  for (int32_t i = 0; first != nullptr && i < container->getSeriesCount(); ++i) {
    const xlsChartSeries* s = container->getSeries(i);
    if ((s->getAxisGroup() == group || group == 0) && s->getPointCount() > first->getPointCount()) first = s;
  }
  // Hidden points have no category slot.
  const int32_t points = first != nullptr ? std::max(first->getPointCount(), count) : count;
  // Categories are numbered only when the series names none: an empty
  // cell of a category range shows an empty label.
  // A reference to cells that are gone ("#REF!") names nothing: without a
  // cached label the categories are numbered.
  bool named = first != nullptr && !first->categoryRef.empty() && first->categoryRef.find("#REF!") == std::string::npos;
  for (int32_t k = 0; first != nullptr && !named && k < first->getPointCount(); ++k) {
    const xlsChartDataPoint* p = first->findPoint(k);
    named = p != nullptr && !p->category.empty();
  }
  for (int32_t k = 0; k < points && static_cast<int32_t>(texts.size()) < count; ++k) {
    const xlsChartDataPoint* p = first != nullptr ? first->findPoint(k) : nullptr;
    if (p != nullptr && p->hidden) continue;
    const int32_t i = static_cast<int32_t>(texts.size());
    std::string text = p != nullptr && !p->category.empty() ? p->category : named ? std::string() : std::to_string(i + 1);
    if (p != nullptr && !xlsChartLabelFormat::isGeneral(first->categoryFormat)) {
      char* end = nullptr;
      const double number = std::strtod(p->category.c_str(), &end);
      if (end != p->category.c_str() && end != nullptr && *end == 0)
        text = xlsChartLabelFormat::format(first->categoryFormat, number, chart->date1904 != 0);
    }
    texts.push_back(text);
  }
  return texts;
}

bool ChartChooseDateLabels(ChartGraphics* g, ChartAxisObj* axis, const std::vector<std::string>& texts, int32_t span) {
  xlsChartAxis* m = axis->getModel();
  xlsChartCategoryScale* c = m != nullptr ? m->categoryScale() : nullptr;
  if (c == nullptr || c->dateSlots.empty()) return false;
  // A date axis of an automatic major unit labels the dates its room
  // holds: each label takes the room the widest takes along the axis,
  // turned as the axis turns it (a turning axis may stand them up); a
  // fixed major unit labels every step of it.
  int32_t widest = 0;
  for (const std::string& t : texts) widest = std::max(widest, g->textWidth(t));
  int32_t along = widest, across = 0;
  const int32_t r = m->labelRotation;
  if (m->autoRotation) {
    along = std::min(widest, g->lineHeight());
  } else if (r == 255) {
    along = g->lineHeight();
  } else if (r != 0) {
    ChartAxisObj::rotatedSize(widest, g->lineHeight(), r, &along, &across);
  }
  c->computeDateUnits(span, along);
  c->buildDateEntries(m->chart() != nullptr && m->chart()->date1904 != 0);
  return true;
}

int32_t ChartFitCategoryLabels(ChartGraphics* g, ChartAxisObj* axis, const std::vector<std::string>& texts,
                               int32_t span, int32_t maxDepth) {
  const int32_t count = std::max(1, static_cast<int32_t>(texts.size()));
  axis->labelInterval = 1;
  if (xlsChartAxis* m = axis->getModel()) {
    xlsChartCategoryScale* c = m->categoryScale();
    if (c != nullptr && !m->autoRotation && !c->dateSlots.empty() && c->labelSkip > 1) {
      axis->labelInterval = c->labelSkip;
    } else if (c != nullptr && !m->autoRotation) {
      // A fixed rotation keeps the file's label skip, grown while the
      // labels do not fit the axis (a date axis has chosen its dates).
      xlsChartCategoryScale::LabelFit fit;
      fit.chartType = m->chart() != nullptr ? m->chart()->getChartType() : 0;
      fit.categoryAxis = m->getAxisType() == xlsChartAxis::kCategory;
      fit.rotation = m->labelRotation;
      fit.autoRotation = false;
      fit.plotLength = span;
      fit.labelExtent = g->lineHeight();
      for (const std::string& t : texts) fit.laidOutExtent = std::max(fit.laidOutExtent, g->textWidth(t));
      fit.count = count;
      axis->labelInterval = std::max(1, c->computeLabelInterval(fit));
    }
  }
  axis->autoFitLabels(g, texts, span, count, false);
  const int32_t lh = g->lineHeight();
  const int32_t k = std::max(1, axis->labelInterval);
  const int32_t cell = std::max(1, span / count * k);
  int32_t depth = lh;
  const int32_t r = axis->shownRotation;
  for (size_t i = 0; i < texts.size(); i += static_cast<size_t>(k)) {
    int32_t w = g->textWidth(texts[i]), h = lh;
    if (r == 0) {
      h = lh * static_cast<int32_t>(ChartTextLines::wrap(g, texts[i], cell, 5).size());
    } else if (r == 255) {
      h = lh * static_cast<int32_t>(std::min<size_t>(texts[i].size(), 40));
    } else {
      ChartAxisObj::rotatedSize(w, lh, r, &w, &h);
    }
    depth = std::max(depth, h);
  }
  return std::min(depth, std::max(lh, maxDepth));
}

std::vector<ChartAxisObj::RadarLabel> ChartAxisObj::placeRadarCategoryLabels(int32_t n, int32_t cx, int32_t cy,
                                                                             int32_t radius, int32_t interval) {
  std::vector<RadarLabel> out;
  if (n <= 0 || n > 32000) return out;
  if (interval < 1) interval = 1;
  const double step = 6.2831854 / n;
  for (int32_t i = 0; i < n; i += interval) {
    const double a = -1.57079635 + i * step;
    RadarLabel l;
    l.category = i;
    l.x = ChartToInt(cx + radius * std::cos(a) + 0.5);
    l.y = ChartToInt(cy + radius * std::sin(a) + 0.5);
    if (a > -1.413716715 && a < 1.413716715) {
      l.side = kRightOf;
    } else if (a > 1.7278759849999998) {
      l.side = kLeftOf;
    } else {
      l.side = a < 0 ? kAbove : kBelow;
    }
    out.push_back(l);
  }
  return out;
}

std::vector<int32_t> ChartAxisObj::placeRadarValueLabels(int32_t steps, int32_t cy, int32_t radius) {
  std::vector<int32_t> out;
  if (steps <= 0) return out;
  const int32_t n = std::min(steps + 1, ChartAxisScale::kMaxLabels);
  for (int32_t j = 0; j < n; ++j) out.push_back(cy - ChartToInt(static_cast<double>(radius) * j / steps));
  return out;
}

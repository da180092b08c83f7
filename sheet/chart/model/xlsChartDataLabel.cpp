/*
 * Turns a data label's flags and number format into the text shown at a point, and supplies the
 * series-side sums and percentages that text needs. A label belongs to a series or, with point_
 * set, to a single point, and labelOf prefers the point's label to the series' one. buildText
 * joins the requested items in a fixed order and formats numbers through xlsChartLabelFormat.
 * createFormat and applyFormat exchange the settings with a format record, and applying one to a
 * series label carries it on to the labels of its points.
 */
#include "sheet/chart/model/xlsChartDataLabel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "common/text/KrUtf8.h"
#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartFormatRecord.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {

bool isPieType(int16_t t) { return t == xlsChartModel::kPie || t == xlsChartModel::kDoughnut; }

std::string general(double v) {
  char buffer[64];
  if (v == 0) return "0";
  // Very large and very small magnitudes get five significant digits, the rest ten. G drops
  // trailing zeros and switches to an exponent by itself: 1234.5 stays 1234.5, 12345678901 gives
  // 1.23456789E+10 and 1.5e12 gives 1.5E+12.
  if (std::fabs(v) >= 1e11 || std::fabs(v) < 1e-9) {
    std::snprintf(buffer, sizeof(buffer), "%.5G", v);
  } else {
    std::snprintf(buffer, sizeof(buffer), "%.10G", v);
  }
  std::string text = buffer;
  return text == "-0" ? "0" : text;
}

}  // namespace

bool xlsChartLabelFormat::isGeneral(const std::string& code) {
  return code.empty() || code == "General" || code == "general" || code == "GENERAL";
}

// Infinite values and NaN give an empty text. A code that does not parse falls back to the general
// form, so a finite value still shows when its format is unusable.
std::string xlsChartLabelFormat::format(const std::string& code, double v, bool date1904) {
  if (!std::isfinite(v)) return std::string();
  if (isGeneral(code)) return general(v);
  xlsNumFormatContext context;
  context.date1904 = date1904;
  xlsNumFormat format;
  if (format.parse(&context, code.c_str(), nullptr, 0) != 1) return general(v);
  xlsFormattedText formatted;
  // A zero result leads to the general form only for codes with a date or time part; for other
  // codes the text in formatted is used regardless.
  if (format.formatNumber(&context, v, &formatted) == 0 && format.hasDateOrTime()) return general(v);
  xlsTextBuffer plain;
  formatted.toDisplayText(&plain);
  // The units are collected first and converted in one call, so that both halves of a surrogate
  // pair reach the converter together.
  std::u16string units;
  for (int32_t i = 0; i < plain.getLength(); ++i) units += static_cast<char16_t>(plain.charAt(i));
  std::string out;
  KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(units.data()), units.size());
  return out;
}

xlsChartDataLabel::xlsChartDataLabel(xlsChartModel* chart, xlsChartSeries* series, xlsChartDataPoint* point)
    : xlsChartText(chart), series_(series), point_(point) {
  init();
}

void xlsChartDataLabel::init() {
  // Resets the inherited text settings first, so that the label's own defaults below are the ones
  // that remain.
  resetAsDefault();
  // The chart-area text's size; no box until the file draws one.
  heightTwips = 0;
  area.makeAutomatic(true);
  numberFormat = numberFormat2 = 0;
  formatCode.clear();
  // A linked label takes its number format from the series; formatCode is used once the link is
  // off.
  linked = 1;
  placement = kDefault;
  flags = 0;
  separator.clear();
  hasLabel = 0;
}

void xlsChartDataLabel::copyFrom(const xlsChartDataLabel& other) {
  fontIndex = other.fontIndex;
  colorIndex = other.colorIndex;
  faceName = other.faceName;
  heightTwips = other.heightTwips;
  bold = other.bold;
  rotation = other.rotation;
  autoRotation = other.autoRotation;
  negativeColor = other.negativeColor;
  hAlign = other.hAlign;
  vAlign = other.vAlign;
  area.copyFrom(other.area);
  // When the other label has no text of its own, the text already here is kept.
  if (!other.isDefaultText()) setText(other.getText());
  // Items add up: a label copied onto another shows both sets.
  flags = static_cast<uint16_t>(flags | other.flags);
  separator = other.separator;
  hasLabel = other.hasLabel;
  placement = other.placement;
  customText = other.customText;
  numberFormat = other.numberFormat;
  numberFormat2 = other.numberFormat2;
  formatCode = other.formatCode;
  linked = other.linked;
  showLeaderLines = other.showLeaderLines;
}

// Fills the label and number sections alone; line, fill and text colour come from the caller. The
// inherited marks are passed in because the label does not record where its settings come from.
void xlsChartDataLabel::fillFormat(xlsChartFormatRecord* f, bool flagsInherited, bool placementInherited) const {
  if (f == nullptr) return;
  f->hasLabelSection = 1;
  f->label.flags = flags;
  f->label.flagsInherited = flagsInherited ? 1 : 0;
  f->label.placement = placement;
  f->label.placementInherited = placementInherited ? 1 : 0;
  f->hasNumberSection = 1;
  f->number.formatCode = formatCode;
  f->linked = linked;
}

std::unique_ptr<xlsChartFormatRecord> xlsChartDataLabel::createFormat() const {
  auto record = std::make_unique<xlsChartFormatRecord>(chart());
  record->init();
  area.fillRecord(record.get());
  record->fillTextColour(colorIndex);
  fillFormat(record.get());
  record->finish();
  return record;
}

// Reads only what the record marks as changed and set. That lets one record be applied to many
// labels, each keeping the settings the user did not touch.
void xlsChartDataLabel::readFields(const xlsChartFormatRecord& f) {
  if (f.hasLabelSection && f.label.changed) {
    if (f.label.flagsSet) flags = f.label.flags;
    if (f.label.placementSet) {
      // A placement outside the range from kDefault to kBestFit is stored as kDefault.
      placement = f.label.placement >= kDefault && f.label.placement <= kBestFit ? f.label.placement : kDefault;
      // A placement chosen in the dialog puts the label back in its
      // automatic place.
      manualPosition = 0;
      fx = fy = 0;
      ox = oy = 0;
    }
  }
  if (f.hasNumberSection && f.number.changed) {
    if (f.number.formatSet) formatCode = f.number.formatCode;
    if (f.number.linkedSet) linked = f.linked != 0 ? 1 : 0;
  }
}

void xlsChartDataLabel::applyFormat(xlsChartFormatRecord* f) {
  if (f == nullptr) return;
  f->prepare();
  area.applyRecord(*f);
  colorIndex = f->applyTextColour(colorIndex);
  readFields(*f);
  // A point label is finished here. A series label goes on to the points that have a label of
  // their own, because labelOf would hide the series' new settings there; points without one
  // follow the series label anyway.
  if (series_ == nullptr || point_ != nullptr) return;
  for (int32_t i = series_->getPointCount() - 1; i >= 0; --i) {
    xlsChartDataPoint* p = series_->findPoint(i);
    if (p == nullptr || !p->dataLabel) continue;
    p->dataLabel->area.applyRecord(*f);
    p->dataLabel->colorIndex = f->applyTextColour(p->dataLabel->colorIndex);
    p->dataLabel->readFields(*f);
  }
}

bool xlsChartDataLabel::hasContent() const {
  // The deleted flag silences the items but not a custom text, matching buildText, which returns
  // the custom text before it looks at the flags.
  return (flags != 0 && (flags & kDeleted) == 0) || !customText.empty();
}

int16_t xlsChartDataLabel::getPlacement() const {
  if (placement != kDefault) return placement;
  const xlsChartSeries* s = series_;
  // A point label without a series goes to the right. With neither series nor point the type
  // counts as column, and the result is kOutsideEnd.
  if (s == nullptr && point_ != nullptr) return kRight;
  const int16_t type = s != nullptr ? s->effectiveChartType() : static_cast<int16_t>(xlsChartModel::kColumn);
  switch (type) {
    case xlsChartModel::kColumn:
    case xlsChartModel::kBar: {
      const xlsChart* group = s != nullptr ? s->owner() : nullptr;
      // Stacked columns and bars take their labels in the centre; unstacked ones, or a series
      // without an owner, put them beyond the end.
      return static_cast<int16_t>(group != nullptr && group->isStacked() ? kCentre : kOutsideEnd);
    }
    case xlsChartModel::kPie:
      return kBestFit;
    case xlsChartModel::kDoughnut:
      return kOutsideEnd;
    default:
      return kRight;
  }
}

// Not const: it may rewrite flags, linked and colorIndex. The percents list spares a caller that
// labels many points from having the series work out its percentages for each one. A negative
// knownTotal means the sum is not known and is computed here.
std::string xlsChartDataLabel::buildText(const xlsChartSeries* s, int32_t index, const std::vector<int32_t>* percents,
                                         double knownTotal) {
  if (!customText.empty()) return customText;
  if (s == nullptr) return std::string();
  const int16_t type = s->effectiveChartType();
  // A bubble size alone outside a bubble chart, or a percentage alone outside pies and doughnuts,
  // becomes the value in the series' format. The change is stored in the label.
  if ((flags == kBubbleSize && type != xlsChartModel::kBubble) || (flags == kPercent && !isPieType(type))) {
    flags = kValue;
    linked = 1;
  }
  if ((flags & kDeleted) != 0) return std::string();
  const xlsChartModel* chart = s->owner() != nullptr ? s->owner()->model() : nullptr;
  const bool date1904 = chart != nullptr && chart->date1904 != 0;
  std::string out;
  std::string sep = separator;
  // Without a separator of its own, a pie or doughnut label with one of these flags puts its items
  // on separate lines; others use a comma without a space, so series A with value 5 reads A,5.
  if (sep.empty()) sep = isPieType(type) && (flags & (kCategoryPercent | kSeveral)) != 0 ? "\n" : ",";
  const auto add = [&](const std::string& text) {
    if (!out.empty()) out += sep;
    out += text;
  };
  const xlsChartDataPoint* p = s->findPoint(index);
  double y = 0;
  const bool hasY = s->valueAt(index, &y);
  const auto percentOf = [&](int32_t i) {
    if (percents != nullptr) return i >= 0 && i < static_cast<int32_t>(percents->size()) ? (*percents)[static_cast<size_t>(i)] : 0;
    return s->percentOf(i);
  };
  const auto formatLabelValue = [&](double v) { return formatValue(s, v); };
  if (flags & kSeriesName) add(s->displayName());
  if (flags & (kCategory | kCategoryPercent)) {
    std::string category = p != nullptr ? p->category : std::string();
    // A point without a category is named by its position counted from one, so index 0 shows 1.
    if (category.empty()) category = std::to_string(index + 1);
    double number = 0;
    char* end = nullptr;
    if (!category.empty() && !xlsChartLabelFormat::isGeneral(s->categoryFormat)) {
      number = std::strtod(category.c_str(), &end);
      // The format is applied only if the whole text was read as a number: with format 0.0 a
      // category 12 becomes 12.0, while Q1 stays as it is.
      if (end != nullptr && *end == 0) category = xlsChartLabelFormat::format(s->categoryFormat, number, date1904);
    }
    add(category);
  }
  if ((flags & kValue) && hasY) {
    double v = y;
    // Display units of the value axis divide the value shown.
    const xlsChart* group = s->owner();
    const xlsChartAxis* axis = group != nullptr ? group->getValueAxis(s->getAxisGroup()) : nullptr;
    const xlsChartValueScale* scale = axis != nullptr ? axis->valueScale() : nullptr;
    if (scale != nullptr && scale->unitDivisor != 0 && scale->unitDivisor != 1) v /= scale->unitDivisor;
    if ((flags & 0x3F) == kValue) {
      // A negative value alone shows in pure red when the label asks for it
      // and its line colour is automatic; otherwise its colour stays.
      if (y < 0 && negativeColor != 0 && area.line.automatic != 0 && chart_ != nullptr) {
        colorIndex = chart_->colorIndexOf(0xFF0000);
      }
      add(formatLabelValue(v));
    } else {
      // Next to other items the value takes the general form, whatever number format the label or
      // series has.
      add(general(v));
    }
  }
  if (flags & (kPercent | kCategoryPercent)) {
    if (flags == kPercent) {
      const double total = knownTotal >= 0 ? knownTotal : s->sumOfValues();
      const double q = total > 0 && hasY ? std::fabs(y) * 100.0 / total : 0;
      // A linked percentage is a whole number from the series' shares. Otherwise the plain
      // fraction goes to the format, whose percent sign does the scaling: 1 of 4 is passed as
      // 0.25, and 0.0% shows 25.0%.
      if (linked) {
        const int32_t whole = q != 0 ? percentOf(index) : 0;
        add(general(whole) + "%");
      } else {
        add(xlsChartLabelFormat::format(formatCode, total > 0 && hasY ? std::fabs(y) / total : 0, date1904));
      }
    } else {
      add(general(percentOf(index)) + "%");
    }
  }
  // The bubble size, formatted as a label value.
  double size = 0;
  if ((flags & kBubbleSize) && s->options.bubbleSize(index, &size)) add(formatLabelValue(size));
  return out;
}

std::string xlsChartDataLabel::formatValue(const xlsChartSeries* s, double v) const {
  const xlsChartModel* chart = s != nullptr && s->owner() != nullptr ? s->owner()->model() : nullptr;
  const bool date1904 = chart != nullptr && chart->date1904 != 0;
  const std::string empty;
  // A linked label without a series ends up with the empty code, which means the general form.
  const std::string& code = linked ? (s != nullptr ? s->valueFormat : empty) : formatCode;
  return xlsChartLabelFormat::format(code, v, date1904);
}

std::string xlsChartDataLabel::formatPointValue(const xlsChartSeries* s, int32_t index, double v) {
  if (s == nullptr) return std::string();
  if (const xlsChartDataLabel* label = s->labelOf(index)) return label->formatValue(s, v);
  const xlsChartModel* chart = s->owner() != nullptr ? s->owner()->model() : nullptr;
  return xlsChartLabelFormat::format(s->valueFormat, v, chart != nullptr && chart->date1904 != 0);
}

// ---- series side ------------------------------------------------------------------

const xlsChartDataLabel* xlsChartSeries::labelOf(int32_t index) const {
  const xlsChartDataPoint* p = findPoint(index);
  if (p != nullptr && p->dataLabel) return p->dataLabel.get();
  return dataLabel.get();
}

xlsChartDataLabel* xlsChartSeries::getOrCreateLabel() {
  if (!dataLabel) {
    xlsChartModel* chart = owner_ != nullptr ? owner_->model() : nullptr;
    // The new label starts with no flags, so it shows nothing until an item is switched on.
    dataLabel = std::make_unique<xlsChartDataLabel>(chart, this, nullptr);
  }
  return dataLabel.get();
}

double xlsChartSeries::sumOfValues() const {
  double total = 0;
  for (int32_t i = 0; i < pointCount_; ++i) {
    double v = 0;
    if (!valueAt(i, &v)) continue;
    const double next = total + std::fabs(v);
    // Adds magnitudes, so negative values count as positive. A value that would make the total
    // infinite or NaN is left out, which keeps the total finite for the divisions that follow.
    if (std::isfinite(next)) total = next;
  }
  return total;
}

// Cuts each share to a whole percent and gives the lost units to the largest fractions. Values 1,
// 1, 1 give 33 each with one unit left, so the result is 34, 33, 33. Points without a value start
// at 0.
std::vector<int32_t> xlsChartSeries::percentages() const {
  const int32_t n = pointCount_;
  std::vector<int32_t> whole(static_cast<size_t>(n), 0);
  const double total = sumOfValues();
  if (!(total > 0)) return whole;
  // Shares in billionths of a percent: fractions that are equal but for the
  // rounding of their division (8.2 and 1.2 of 14 both leave 4/7) tie, and
  // the first of them takes the unit.
  constexpr int64_t kUnit = 1000000000;
  std::vector<int64_t> frac(static_cast<size_t>(n), 0);
  int32_t remaining = 100;
  for (int32_t i = 0; i < n; ++i) {
    double v = 0;
    if (!valueAt(i, &v)) continue;
    const double p = std::fabs(v) * 100.0 / total;
    // A value left out of the total can exceed it, so its share is capped at 100 before it is
    // scaled to an integer.
    const int64_t share =
        std::isfinite(p) ? static_cast<int64_t>(std::llround(std::min(p, 100.0) * kUnit)) : 0;
    whole[static_cast<size_t>(i)] = static_cast<int32_t>(share / kUnit);
    frac[static_cast<size_t>(i)] = share % kUnit;
    remaining -= whole[static_cast<size_t>(i)];
  }
  if (remaining > 0) {
    std::vector<int32_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps equal fractions in point order, which is what gives the unit to the
    // first of them.
    std::stable_sort(order.begin(), order.end(), [&frac](int32_t a, int32_t b) {
      return frac[static_cast<size_t>(a)] > frac[static_cast<size_t>(b)];
    });
    for (int32_t k = 0; k < remaining && k < n; ++k) ++whole[static_cast<size_t>(order[static_cast<size_t>(k)])];
  }
  return whole;
}

int32_t xlsChartSeries::percentOf(int32_t index) const {
  if (index < 0 || index >= pointCount_) return 0;
  // Works out the shares of the whole series for a single answer, so loops over many points do
  // better to call percentages once.
  return percentages()[static_cast<size_t>(index)];
}

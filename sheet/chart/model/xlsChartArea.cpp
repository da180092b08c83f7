/*
 * Keeps the fill, line and shadow of chart elements and resolves the text settings they leave
 * open. An unset font, face or colour is looked up one level up, in the chart-area text of the
 * element's chart, before a fixed fallback applies. The format dialog works on a separate record:
 * createFormat fills one from the element and readFromPrepared brings an edited one back, with
 * fill and line passed on to the text's own area. Titles without a text of their own draw it from
 * the English and Korean tables by the current locale.
 */
#include "sheet/chart/model/xlsChartArea.h"

#include "platform/BSettings.h"
#include "sheet/chart/model/xlsChartFormatRecord.h"
#include "sheet/chart/model/xlsChartModel.h"

// Sets the line only, so whether a new area counts as automatic also rests on the fill's own
// default.
xlsChartArea::xlsChartArea() { line.setAutomatic(1); }

void xlsChartArea::copyFrom(const xlsChartArea& source) {
  line.copyFrom(&source.line, nullptr);
  fill.copyFrom(&source.fill, nullptr);
  // A source without a shadow leaves one already here in place; setShadow(false) removes it. The
  // values are copied, so the two elements never share a shadow.
  if (source.shadow) {
    if (!shadow) shadow = std::make_unique<xlsShadowFormat>();
    *shadow = *source.shadow;
  }
  frameFlags = source.frameFlags;
}

void xlsChartArea::makeAutomatic(bool hide) {
  line.setAutomatic(1);
  fill.setAutomatic(1);
  // Has to come after the setAutomatic calls, since hiding leaves neither the line nor the fill
  // automatic.
  if (hide) {
    line.setStyle(kChartNoLine);
    fill.setPattern(0);
  }
  frameFlags = 2;
  shadow.reset();
}

// Turning on a shadow that exists keeps its distance and colour; only a new one starts from the
// struct's defaults.
void xlsChartArea::setShadow(bool on) {
  if (!on) {
    shadow.reset();
  } else if (!shadow) {
    shadow = std::make_unique<xlsShadowFormat>();
  }
}

void xlsChartArea::setSolidFill(int32_t colorIndex) {
  fill.set(1, colorIndex, colorIndex, 0);
  fill.setAutoFlags(0);
}

void xlsChartArea::setNoFill() { fill.setPattern(0); }

void xlsChartArea::setLine(int32_t colorIndex, int32_t weightTwips) {
  line.set(1, colorIndex, weightTwips, 0);
}

void xlsChartArea::setNoLine() { line.setStyle(kChartNoLine); }

void xlsChartArea::fillRecord(xlsChartFormatRecord* record) const {
  if (record == nullptr) return;
  record->fillFill(fill);
  record->fillLine(line);
}

void xlsChartArea::applyRecord(const xlsChartFormatRecord& record) {
  record.applyFill(&fill);
  record.applyLine(&line);
}

// Height, bold, italic, underline, strikeout, place and frame keep their values.
void xlsChartText::resetAsDefault() {
  text_.clear();
  hasOwnText_ = false;
  fontIndex = -1;
  faceName.clear();
  colorIndex = -1;
  rotation = 0;
  autoRotation = 1;
  hAlign = 2;
  vAlign = 2;
}

// Reads the chart-area text's raw field, so the lookup cannot recurse. With -1 here and 5 there
// the result is 5; with -1 in both it is 0.
int32_t xlsChartText::effectiveFontIndex() const {
  if (fontIndex >= 0) return fontIndex;
  const xlsChartText* areaText = chart_ != nullptr ? chart_->getChartAreaText() : nullptr;
  if (areaText != nullptr && areaText != this && areaText->fontIndex >= 0) return areaText->fontIndex;
  return 0;
}

std::string xlsChartText::effectiveFaceName() const {
  if (!faceName.empty()) return faceName;
  const xlsChartText* areaText = chart_ != nullptr ? chart_->getChartAreaText() : nullptr;
  if (areaText != nullptr && areaText != this) return areaText->faceName;
  return std::string();
}

int32_t xlsChartText::effectiveColorIndex() const {
  if (colorIndex >= 0) return colorIndex;
  const xlsChartText* areaText = chart_ != nullptr ? chart_->getChartAreaText() : nullptr;
  if (areaText != nullptr && areaText != this && areaText->colorIndex >= 0) return areaText->colorIndex;
  return 8;
}

std::string xlsChartTitle::getDefaultText() const {
  const uint32_t locale = xlsChartTexts::currentLocale();
  switch (kind_) {
    case kChartTitle:
      return xlsChartTexts::chartTitle(locale);
    case kAxisTitle:
      return xlsChartTexts::axisTitle(locale);
    default: {
      // The scale's present unit: a unit changed after the label was made
      // renames it.
      const xlsChartValueScale* scale = axis_ != nullptr ? axis_->valueScale() : nullptr;
      // Without an axis or a value scale, the unit given to setDisplayUnit counts.
      return xlsChartTexts::displayUnit(scale != nullptr ? scale->displayUnit : unit_, locale);
    }
  }
}

// ---- default texts ----------------------------------------------------------------

uint32_t xlsChartTexts::currentLocale() { return BGetLocale(); }

const char* xlsChartTexts::chartTitle(uint32_t locale) {
  return locale == 1 ? "\xEC\xB0\xA8\xED\x8A\xB8 \xEC\xA0\x9C\xEB\xAA\xA9" : "Chart Title";
}

const char* xlsChartTexts::axisTitle(uint32_t locale) {
  return locale == 1 ? "\xEC\xB6\x95 \xEC\xA0\x9C\xEB\xAA\xA9" : "Axis Title";
}

const char* xlsChartTexts::displayUnit(int32_t unit, uint32_t locale) {
  static const char* const kEnglish[] = {"",         "Hundreds", "Thousands",   "x 10000",     "x 100000",
                                         "Millions", "x 10000000", "x 100000000", "Billions", "Trillions"};
  // Hundreds, thousands, millions, "10" + hundred millions and trillions in
  // Korean; the powers of ten keep their digits.
  static const char* const kKorean[] = {"",
                                        "\xEB\xB0\xB1",
                                        "\xEC\xB2\x9C",
                                        "x 10000",
                                        "x 100000",
                                        "\xEB\xB0\xB1\xEB\xA7\x8C",
                                        "x 10000000",
                                        "x 100000000",
                                        "10\xEC\x96\xB5",
                                        "\xEC\xA1\xB0"};
  // Guards the index into both tables, which must keep ten entries in the same order: unit 5 is
  // "Millions" in one and its Korean word in the other.
  if (unit < 1 || unit > 9) return "";
  return locale == 1 ? kKorean[unit] : kEnglish[unit];
}

std::string xlsChartTexts::seriesName(int32_t dataIndex, uint32_t locale) {
  // Widened before adding 1, so the largest 32-bit index cannot overflow; index 0 gives "series1".
  const std::string number = std::to_string(static_cast<int64_t>(dataIndex) + 1);
  return (locale == 1 ? std::string("\xEA\xB3\x84\xEC\x97\xB4") : std::string("series")) + number;
}

void xlsChartText::applyTo(xlsChartFormatRecord* format) const {
  if (format == nullptr) return;
  area.fillRecord(format);
  const xlsChartText* areaText = chart_ != nullptr ? chart_->getChartAreaText() : nullptr;
  // A height of 0, as axis titles start with, takes the chart-area text's height, or stays 0 when
  // there is none.
  const int32_t height = heightTwips > 0 || areaText == nullptr ? heightTwips : areaText->heightTwips;
  format->fillFont(effectiveFaceName(), height, bold != 0);
  // Passes the raw index, unlike the face above, so that an automatic colour is not turned into a
  // fixed one.
  format->fillTextColour(colorIndex);
  format->align.present = 1;
  format->align.horizontal = hAlign;
  format->align.vertical = vAlign;
}

void xlsChartText::readFrom(const xlsChartFormatRecord& format) {
  area.applyRecord(format);
  format.applyFont(&faceName, &heightTwips, &bold);
  colorIndex = format.applyTextColour(colorIndex);
  if (format.align.present == 0) return;
  // A value outside 1 to 5, or one not marked set, leaves the present alignment as it was.
  if (format.align.horizontalSet != 0 && format.align.horizontal >= 1 && format.align.horizontal <= 5)
    hAlign = format.align.horizontal;
  if (format.align.verticalSet != 0 && format.align.vertical >= 1 && format.align.vertical <= 3)
    vAlign = format.align.vertical;
}

void xlsChartText::readFromPrepared(xlsChartFormatRecord* format) {
  if (format == nullptr) return;
  // Changes the record itself, so it must run before the values are read.
  format->prepare();
  readFrom(*format);
}

std::unique_ptr<xlsChartFormatRecord> xlsChartText::createFormat() const {
  auto record = std::make_unique<xlsChartFormatRecord>(chart_);
  record->init();
  applyTo(record.get());
  record->finish();
  return record;
}

/*
 * Keeps one chart axis: a scale object, tick marks, gridlines, a line and two optional titles. The
 * axis type is fixed at construction and picks the first scale; setScaleKind may later swap that
 * scale for the other class, so the typed accessors test its kind before casting. Title text,
 * label display and an applied format record end in notifyChanged, which reaches the chart's
 * change hook, while reset, setScaleKind and addTitle change state without telling the chart. The
 * axis owns its scale and titles but only borrows the chart, which may be null.
 */
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartFormatRecord.h"

#include <cstring>

#include "sheet/chart/model/xlsChartModel.h"

// False means either a null tick or a kind already stored, and nothing is written in both cases.
// Telling the chart is left to the caller.
bool xlsChartTick::setKind(xlsChartTick* tick, int16_t kind) {
  if (tick == nullptr || tick->kind == kind) return false;
  tick->kind = kind;
  return true;
}

xlsChartAxis::xlsChartAxis(xlsChartModel* chart, int32_t type) : chart_(chart), type_(type) { reset(); }

xlsChartAxis::~xlsChartAxis() = default;

// The scale object is replaced and both titles are destroyed, so pointers taken earlier from
// getScale, getTitle or getUnitsLabel dangle afterwards.
void xlsChartAxis::reset() {
  if (type_ == kValue) {
    scale_ = std::make_unique<xlsChartValueScale>(this);
  } else {
    scale_ = std::make_unique<xlsChartCategoryScale>(this);
  }
  position = type_ == kValue ? 1 : 0;
  tickLabelPos = 3;
  majorTick.kind = 2;
  majorTick.length = 60;
  majorTick.labelMode = 3;
  minorTick.kind = 0;
  minorTick.length = 30;
  minorTick.labelMode = 3;
  for (xlsChartGridline* g : {&majorGridlines, &minorGridlines}) {
    g->visible = false;
    g->line.set(1, 23, 15, 0);
  }
  line.set(1, 23, 15, 0);
  deleted = 0;
  numberFormat.clear();
  sourceLinked = 1;
  fontIndex = -1;
  colorIndex = -1;
  title_.reset();
  unitsLabel_.reset();
}

xlsChartValueScale* xlsChartAxis::valueScale() const {
  // The kind test is what makes the downcast valid, since a category axis may hold a value scale
  // and the reverse.
  return scale_ && scale_->getScaleKind() == 1 ? static_cast<xlsChartValueScale*>(scale_.get()) : nullptr;
}

xlsChartCategoryScale* xlsChartAxis::categoryScale() const {
  return scale_ && scale_->getScaleKind() == 0 ? static_cast<xlsChartCategoryScale*>(scale_.get()) : nullptr;
}

void xlsChartAxis::setScaleKind(int32_t kind) {
  const int32_t wanted = kind == 1 ? 1 : 0;
  if (!scale_ || scale_->getScaleKind() != wanted) {
    // The two flags shared by both scale classes are read before the assignment below destroys the
    // old scale. The rest of its settings is lost.
    const uint8_t reversed = scale_ ? scale_->reversed : 0;
    const uint8_t atMax = scale_ ? scale_->crossesAtMaximum : 0;
    if (wanted == 1) {
      scale_ = std::make_unique<xlsChartValueScale>(this);
    } else {
      scale_ = std::make_unique<xlsChartCategoryScale>(this);
    }
    scale_->reversed = reversed;
    scale_->crossesAtMaximum = atMax;
  }
  // Runs for a kept scale too: going from kind 3 to kind 0 clears the date flag and leaves the
  // other category settings alone.
  if (xlsChartCategoryScale* c = categoryScale()) {
    c->dateAxis = kind == 3 ? 1 : 0;
  }
}

bool xlsChartAxis::isVertical() const {
  // The depth axis of 3-D charts is never vertical, not even in bar charts.
  if (type_ == kSeries) return false;
  const bool bar = chart_ != nullptr && chart_->getChartType() == 4;
  if (type_ == kValue) return !bar;
  return bar;
}

void xlsChartAxis::setTitleText(const std::string& text) {
  const std::string current = getTitleText();
  // An empty current text may also mean a title that still has its default text, so the shortcut
  // skips that case and an empty text goes on to remove such a title.
  if (!current.empty() && current == text) return;
  if (text.empty()) {
    title_.reset();
  } else {
    xlsChartTitle* title = addTitle(false);
    title->setText(text);
  }
  notifyChanged();
}

std::string xlsChartAxis::getTitleText() const {
  // A title without text of its own holds the empty text.
  return title_ && !title_->isDefaultText() ? title_->getText() : std::string();
}

bool xlsChartAxis::isA(const char* name) { return name != nullptr && std::strcmp(name, "Axis") == 0; }

// Never returns null. A title already there comes back untouched; the defaults below go to a new
// one only. The axis keeps ownership.
xlsChartTitle* xlsChartAxis::addTitle(bool unitsLabel) {
  std::unique_ptr<xlsChartTitle>& slot = unitsLabel ? unitsLabel_ : title_;
  if (!slot) {
    slot = std::make_unique<xlsChartTitle>(chart_, unitsLabel ? xlsChartTitle::kUnitsLabel : xlsChartTitle::kAxisTitle);
    slot->setAxis(this);
    // Like the chart's title, a new one has neither border nor fill until a
    // file or the user gives it some.
    slot->area.makeAutomatic(true);
    // The dark styles of the sixth row write their texts in white.
    if (chart_ != nullptr && chart_->styleNumber >= 41 && chart_->styleNumber <= 48) slot->colorIndex = 9;
    if (unitsLabel) {
      if (const xlsChartValueScale* v = valueScale()) slot->setDisplayUnit(v->displayUnit);
    }
  }
  return slot.get();
}

void xlsChartAxis::setLabelsShown(bool shown) {
  if (shown == areLabelsShown()) return;
  majorTick.labelMode = shown ? 3 : 0;
  notifyChanged();
}

void xlsChartAxis::notifyChanged() {
  if (chart_ != nullptr) chart_->changeHook(3);
}

std::unique_ptr<xlsChartFormatRecord> xlsChartAxis::createFormatRecord() const {
  auto record = std::make_unique<xlsChartFormatRecord>(chart_);
  record->init();
  record->fillLine(line);
  const xlsChartText* areaText = chart_ != nullptr ? chart_->getChartAreaText() : nullptr;
  // The labels' font: the axis' own face and height, else the chart-area
  // text's (axis labels are never bold).
  record->fillFont(!faceName.empty() || areaText == nullptr ? faceName : areaText->faceName,
                   fontHeightTwips > 0 || areaText == nullptr ? fontHeightTwips : areaText->heightTwips, false);
  record->fillTextColour(colorIndex >= 0 || areaText == nullptr ? colorIndex : areaText->colorIndex);
  record->hasNumberSection = 1;
  record->number.formatCode = numberFormat;
  record->linked = sourceLinked;
  record->finish();
  return record;
}

void xlsChartAxis::applyFormatRecord(xlsChartFormatRecord* record) {
  if (record == nullptr) return;
  record->prepare();
  record->applyLine(&line);
  // The axis has no bold setting, so this local only takes the value applyFont hands out and is
  // then dropped.
  uint8_t bold = 0;
  record->applyFont(&faceName, &fontHeightTwips, &bold);
  colorIndex = record->applyTextColour(colorIndex);
  // Format and link carry marks of their own, so changing one in the dialog leaves the other as it
  // was.
  if (record->hasNumberSection && record->number.changed) {
    if (record->number.formatSet) numberFormat = record->number.formatCode;
    if (record->number.linkedSet) sourceLinked = record->linked != 0 ? 1 : 0;
  }
  notifyChanged();
}

/*
 * Carries an element's formatting to a dialog and back as plain fields with change marks. The
 * order is fill, finish, the dialog's edits, prepare, then apply: finish derives RGB values from
 * the colour indexes, and prepare turns edited RGB values back into indexes, the form in which the
 * apply methods read colours. An apply method changes nothing while its group's changed flag is 0,
 * and otherwise takes over just the fields that are marked.
 */
#include "sheet/chart/model/xlsChartFormatRecord.h"

#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/base/xlsPalette.h"

xlsChartFormatRecord::xlsChartFormatRecord(xlsChartModel* chart) : chart_(chart) { init(); }

// Clears the group flags but not the set flags of single fields, which the apply methods do not
// reach while their group flag is 0.
void xlsChartFormatRecord::init() {
  line.changed = fill.changed = text.changed = font.changed = 0;
  label.changed = number.changed = 0;
  markerGroupChanged = 0;
  numberFormatIndex = 0;
  markerColorA = markerColorB = 0;
}

uint32_t xlsChartFormatRecord::indexToRgb(int32_t index) const {
  if (index == -1) return 0xFFFFFFFFu;
  const uint32_t value = static_cast<uint32_t>(index);
  // A direct colour is returned with its mark bits still in place; rgbToIndex masks them off
  // before it searches the palette.
  if ((value & kXlsDirectColourMask) != 0) return value;
  if (chart_ == nullptr) return 0;
  return chart_->getPalette()->getColor(index);
}

int32_t xlsChartFormatRecord::rgbToIndex(uint32_t rgb) const {
  // Tested before the mask below, which would turn -1 into 0xFFFFFF and have it matched as a real
  // colour.
  if (rgb == 0xFFFFFFFFu) return -1;
  if (chart_ == nullptr) return 0;
  return chart_->getPalette()->findIndex(rgb & 0xFFFFFF, -1, false);
}

void xlsChartFormatRecord::finish() {
  line.colorRgb = static_cast<int32_t>(indexToRgb(line.color));
  fill.foreRgb = static_cast<int32_t>(indexToRgb(fill.fore));
  fill.backRgb = static_cast<int32_t>(indexToRgb(fill.back));
  text.colorRgb = static_cast<int32_t>(indexToRgb(text.color));
  markerColorARgb = static_cast<int32_t>(indexToRgb(markerColorA));
  markerColorBRgb = static_cast<int32_t>(indexToRgb(markerColorB));
}

void xlsChartFormatRecord::prepare() {
  // An edited RGB value overwrites whatever index the field holds, so it wins when both were set.
  if (line.rgbChanged) line.color = rgbToIndex(static_cast<uint32_t>(line.colorRgb));
  if (fill.foreRgbChanged) fill.fore = rgbToIndex(static_cast<uint32_t>(fill.foreRgb));
  if (fill.backRgbChanged) fill.back = rgbToIndex(static_cast<uint32_t>(fill.backRgb));
  if (text.rgbChanged) text.color = rgbToIndex(static_cast<uint32_t>(text.colorRgb));
  if (markerColorAChanged) markerColorA = rgbToIndex(static_cast<uint32_t>(markerColorARgb));
  if (markerColorBChanged) markerColorB = rgbToIndex(static_cast<uint32_t>(markerColorBRgb));
}

void xlsChartFormatRecord::fillLine(const xlsLineFormat& l) {
  line.automatic = l.automatic;
  line.color = l.color;
  line.style = l.style;
  line.weight = l.weight;
}

void xlsChartFormatRecord::applyLine(xlsLineFormat* l) const {
  if (l == nullptr || !line.changed) return;
  if (line.styleSet) l->setStyle(line.style);
  // Either mark is enough, but with rgbChanged alone the index is right only after prepare has
  // run.
  if (line.colorSet || line.rgbChanged) l->setColor(line.color);
  if (line.weightSet) l->setWeight(line.weight);
  // The automatic switch decides last.
  if (line.autoSet) l->setAutomatic(line.automatic);
}

void xlsChartFormatRecord::fillFill(const xlsFillFormat& f) {
  fill.pattern = f.pattern;
  fill.fore = f.foreColor;
  fill.back = f.backColor;
  fill.automatic = f.automatic != 0 ? 1 : 0;
}

void xlsChartFormatRecord::applyFill(xlsFillFormat* f) const {
  if (f == nullptr || !fill.changed) return;
  if (fill.patternSet) f->setPattern(fill.pattern);
  if (fill.foreSet || fill.foreRgbChanged) f->setForeColor(fill.fore);
  if (fill.backSet || fill.backRgbChanged) f->setBackColor(fill.back);
  if (fill.autoSet) f->setAutomatic(static_cast<int8_t>(fill.automatic));
}

void xlsChartFormatRecord::fillMarker(const xlsChartMarker& m) {
  markerAuto = m.automatic;
  markerColorA = m.fillColor;
  markerColorB = m.lineColor;
  markerSize = m.size;
  markerType = m.markerType;
}

void xlsChartFormatRecord::applyMarker(xlsChartMarker* m) const {
  if (m == nullptr || !markerGroupChanged) return;
  if (markerColorASet || markerColorAChanged) m->fillColor = markerColorA;
  if (markerColorBSet || markerColorBChanged) m->lineColor = markerColorB;
  if (markerSizeSet) m->size = markerSize;
  if (markerTypeSet) m->markerType = markerType;
  if (markerAutoSet) m->automatic = markerAuto;
}

void xlsChartFormatRecord::fillFont(const std::string& face, int32_t heightTwips, bool bold) {
  font.name = face;
  font.height = heightTwips;
  font.bold = bold ? 1 : 0;
}

bool xlsChartFormatRecord::applyFont(std::string* face, int32_t* heightTwips, uint8_t* bold) const {
  if (!font.changed) return false;
  if (font.nameSet && face != nullptr) *face = font.name;
  // Heights from 1 to 409 points.
  if (font.heightSet && heightTwips != nullptr && font.height >= 20 && font.height <= 8180) *heightTwips = font.height;
  if (font.boldSet && bold != nullptr) *bold = font.bold != 0 ? 1 : 0;
  // True means that the font group was changed, not that a value was taken: a height of 8200 twips
  // is ignored and the answer is still true.
  return true;
}

void xlsChartFormatRecord::fillTextColour(int32_t colorIndex) { text.color = colorIndex; }

int32_t xlsChartFormatRecord::applyTextColour(int32_t colorIndex) const {
  // The caller's own colour comes back when nothing was set, so the result can be assigned without
  // a test.
  if (!text.changed || !(text.colorSet || text.rgbChanged)) return colorIndex;
  return text.color;
}

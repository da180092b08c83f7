// The record through which a chart element's line, fill, font colour and
// marker travel to the host's format dialog and back: the element fills the
// groups that apply to it, the dialog edits them and marks what it changed
// (a changed flag per group, a set flag per field), and the element applies
// the changed groups field by field.
#pragma once

#include <cstdint>
#include <string>

#include "sheet/base/xlsObj.h"

class xlsChartArea;
class xlsChartMarker;
class xlsChartModel;
class xlsFillFormat;
class xlsLineFormat;

class xlsChartFormatRecord : public xlsObj {
 public:
  explicit xlsChartFormatRecord(xlsChartModel* chart);
  // The change flags of every group cleared; no number format; marker colours 0.
  void init();
  // After an element filled the record: palette indexes to RGB values.
  void finish();
  // Before an element applies it: RGB values the dialog changed back to indexes.
  void prepare();

  // Index to RGB: -1 stays -1, direct colours (bits 24-25) pass, others are
  // looked up in the chart's palette. RGB to index: -1 stays -1, else the
  // palette's nearest slot.
  uint32_t indexToRgb(int32_t index) const;
  int32_t rgbToIndex(uint32_t rgb) const;

  void fillLine(const xlsLineFormat& line);
  void applyLine(xlsLineFormat* line) const;
  void fillFill(const xlsFillFormat& fill);
  void applyFill(xlsFillFormat* fill) const;
  void fillMarker(const xlsChartMarker& marker);
  void applyMarker(xlsChartMarker* marker) const;
  // The font group: the face, height (twips) and boldness an element's
  // text draws in (chart texts keep their font as these values); applying
  // takes each value the dialog set, only when the group changed, and
  // answers whether it did.
  void fillFont(const std::string& face, int32_t heightTwips, bool bold);
  bool applyFont(std::string* face, int32_t* heightTwips, uint8_t* bold) const;
  // The text colour (-1: the chart-area text's).
  void fillTextColour(int32_t colorIndex);
  int32_t applyTextColour(int32_t colorIndex) const;

  struct LineGroup {
    uint8_t automatic = 0, autoSet = 0;
    int32_t color = 0, colorRgb = 0;
    uint8_t colorSet = 0, rgbChanged = 0;
    int16_t style = 0;
    uint8_t styleSet = 0;
    int32_t weight = 0;
    uint8_t weightSet = 0;
    uint8_t changed = 0;
  } line;
  struct FillGroup {
    int32_t pattern = 0;
    uint8_t patternSet = 0;
    int32_t fore = 0, foreRgb = 0, back = 0, backRgb = 0;
    uint8_t foreSet = 0, backSet = 0, foreRgbChanged = 0, backRgbChanged = 0;
    uint8_t automatic = 0, autoSet = 0;
    uint8_t changed = 0;
  } fill;
  struct FontGroup {
    std::string name;
    int32_t height = 0;
    uint8_t bold = 0;
    uint8_t nameSet = 0, heightSet = 0, boldSet = 0;
    uint8_t changed = 0;
  } font;
  struct TextGroup {
    int32_t color = -1, colorRgb = -1;
    uint8_t colorSet = 0, rgbChanged = 0;
    uint8_t changed = 0;
  } text;
  // Data labels: the items shown and the placement, and the number format
  // (a set flag per field; `inherited` marks a field the series gives).
  struct LabelGroup {
    uint16_t flags = 0;
    uint8_t flagsSet = 0, flagsInherited = 0;
    // The labels the record speaks for show different items (the dialog
    // shows the contents as mixed).
    uint8_t flagsMixed = 0;
    int16_t placement = 0;
    uint8_t placementSet = 0, placementInherited = 0;
    uint8_t changed = 0;
  } label;
  // Text alignment: horizontal 1-5 and vertical 1-3 as chart texts keep
  // them (`present`: the element has an alignment to offer).
  struct AlignGroup {
    int16_t horizontal = 0, vertical = 0;
    uint8_t present = 0, horizontalSet = 0, verticalSet = 0;
  } align;
  struct NumberGroup {
    std::string formatCode;
    uint8_t formatSet = 0, linkedSet = 0;
    uint8_t changed = 0;
  } number;
  uint8_t hasLabelSection = 0, hasNumberSection = 0;
  int32_t numberFormatIndex = 0;
  uint8_t linked = 0;
  int16_t markerType = 0;
  int32_t markerColorARgb = 0, markerColorA = 0;
  int32_t markerColorBRgb = 0, markerColorB = 0;
  int32_t markerSize = 0;
  uint8_t markerAuto = 0;
  uint8_t markerColorAChanged = 0, markerColorBChanged = 0;
  uint8_t markerTypeSet = 0, markerColorASet = 0, markerColorBSet = 0, markerSizeSet = 0, markerAutoSet = 0;
  uint8_t markerGroupChanged = 0;

 private:
  xlsChartModel* chart_;  // borrowed
};

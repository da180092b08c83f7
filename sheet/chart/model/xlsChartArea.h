// The formats every chart element carries: the area format element (fill,
// border line, optional shadow, frame flags), the chart text record and the
// titles built on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sheet/base/xlsObj.h"
#include "sheet/base/xlsPalette.h"

class xlsChartFormatRecord;
class xlsChartModel;

// Line style 255 draws no line anywhere in a chart.
constexpr int16_t kChartNoLine = 255;
// Fill pattern 70: a gradient from the fore to the back colour (the fill's
// first extra value its angle in degrees, as DrawingML writes it).
constexpr int32_t kChartGradientPattern = 70;
// The variant of a linear gradient that runs from its first colour at both
// sides to its last in the middle.
constexpr int32_t kChartMirroredGradient = 3;

// The shadow of a framed element: offset in pixels at 100 % and its colour
// (a palette slot).
struct xlsShadowFormat {
  int32_t distance = 3;
  int32_t color = 23;
};

class xlsChartArea : public xlsObj {
 public:
  xlsChartArea();
  ~xlsChartArea() override = default;

  // Line and fill copied; a source shadow gives this element one; frame flags.
  void copyFrom(const xlsChartArea& source);
  // Automatic line and fill; `hide` then takes both away (style 255, pattern
  // 0, neither automatic). Frame flags 2, no shadow.
  void makeAutomatic(bool hide);
  bool isAutomatic() const { return line.automatic != 0 && fill.automatic != 0; }
  bool equals(const xlsChartArea& other) const { return line.equals(&other.line) && fill.equals(&other.fill); }
  bool hasShadow() const { return shadow != nullptr; }
  void setShadow(bool on);
  // Solid fill of a palette slot, or none.
  void setSolidFill(int32_t colorIndex);
  void setNoFill();
  // A visible line of a palette slot and a weight in twips, or none.
  void setLine(int32_t colorIndex, int32_t weightTwips);
  void setNoLine();
  // The line and fill groups of a format record, both ways.
  void fillRecord(xlsChartFormatRecord* record) const;
  void applyRecord(const xlsChartFormatRecord& record);

  xlsFillFormat fill;
  xlsLineFormat line;
  std::unique_ptr<xlsShadowFormat> shadow;
  int16_t frameFlags = 2;  // bit 0 size automatic, bit 1 position automatic
};

// The base of every chart element with text: its text, font and colour
// (index -1: automatic, from the chart-area text), rotation and frame.
// A plot rectangle placed by hand, in fractions of the chart.
struct xlsChartLayoutRect {
  uint8_t automatic = 1;
  uint8_t inner = 0;  // the rectangle is the inner plot (axes outside it)
  double x = 0, y = 0, w = 0, h = 0;
  uint8_t xMode = 2, yMode = 2;  // 2 edge, 1 factor

  // The element's place as the records of a binary chart give it: placed
  // and sized automatically or not, its bounds in chart units (-1: none),
  // the position modes of its position record and the fields of its layout
  // records as read.
  void reset();
  // Copies the bounds, the flags, the corners and modes and the layout;
  // the record type, its flags, checksum and flags word stay.
  void copyFrom(const xlsChartLayoutRect& other);
  bool isAutoPosition() const { return autoPosition != 0; }
  bool isAutoSize() const { return autoSize != 0; }
  bool isAutoLayout() const { return autoPosition != 0 && autoSize != 0; }
  void setAutoPosition(bool on) { autoPosition = on ? 1 : 0; }
  void setAutoSize(bool on) { autoSize = on ? 1 : 0; }
  void setAutoLayout(bool on) { autoPosition = autoSize = on ? 1 : 0; }
  bool hasBounds() const { return left != -1 || top != -1 || width != -1 || height != -1; }
  void clearBounds() { left = top = width = height = -1; }
  void setBounds(int32_t l, int32_t t, int32_t w, int32_t h) { left = l, top = t, width = w, height = h; }
  void setPositionModes(int16_t topLeft, int16_t bottomRight) {
    topLeftMode = topLeft;
    bottomRightMode = bottomRight;
  }
  // A new rectangle is all zero: not automatic, bounds and modes 0; its
  // owner resets it to the automatic place without bounds.
  uint8_t autoPosition = 0, autoSize = 0;
  int32_t left = 0, top = 0, width = 0, height = 0;
  uint16_t rt = 0, grbitFrt = 0;
  uint32_t dwCheckSum = 0;
  uint16_t layoutFlags = 0;
  int16_t xTL = 0, yTL = 0, xBR = 0, yBR = 0;
  uint16_t wXMode = 0, wYMode = 0, wWidthMode = 0, wHeightMode = 0;
  int16_t topLeftMode = 0, bottomRightMode = 0;
};

class xlsChartText : public xlsObj {
 public:
  explicit xlsChartText(xlsChartModel* chart) : chart_(chart) { place.reset(); }

  // Back to the default text: the element's own default, font and colour
  // automatic, rotation automatic.
  virtual void resetAsDefault();
  // Takes the text, font, colour, rotation and frame of another element
  // (its shadow or none); the chart it belongs to stays.
  void copyText(const xlsChartText& source);
  // The text shown when none was set.
  virtual std::string getDefaultText() const { return std::string(); }
  const std::string& getText() const { return text_; }
  // The shown text: the own text, else the default one.
  std::string shownText() const { return hasOwnText_ ? text_ : getDefaultText(); }
  void setText(const std::string& utf8) {
    text_ = utf8;
    hasOwnText_ = true;
  }
  void appendText(const std::string& utf8) {
    if (!hasOwnText_) text_.clear();
    text_ += utf8;
    hasOwnText_ = true;
  }
  bool isDefaultText() const { return !hasOwnText_; }
  // Back to the default text (its formats stay).
  void clearOwnText() {
    text_.clear();
    hasOwnText_ = false;
  }

  // The font and the colour index in use: -1 resolves through the chart's
  // chart-area text (which itself resolves to font 0 and colour 8, black).
  int32_t effectiveFontIndex() const;
  int32_t effectiveColorIndex() const;
  // The font face (UTF-8): the own one, else the chart-area text's; empty
  // for the engine's default face.
  std::string effectiveFaceName() const;
  xlsChartModel* chart() const { return chart_; }
  // The text's exchange with the format dialog: its frame (fill and
  // line), its colour (-1 left for the record to resolve) and its two
  // alignments; reading back takes the frame, a colour the dialog set and
  // each alignment marked set. `readFromPrepared` lets the record convert
  // the dialog's colours first; `createFormat` gives a finished record the
  // caller owns.
  void applyTo(xlsChartFormatRecord* format) const;
  void readFrom(const xlsChartFormatRecord& format);
  void readFromPrepared(xlsChartFormatRecord* format);
  std::unique_ptr<xlsChartFormatRecord> createFormat() const;

  int32_t fontIndex = -1;
  int32_t colorIndex = -1;
  // The font face the file names (UTF-8, at most 31 characters); empty
  // inherits.
  std::string faceName;
  // Text height in twips (the host's font entry when fonts are kept there).
  int32_t heightTwips = 200;
  uint8_t bold = 0;
  // Slanted letters, and lines under or through them (of the chart-area
  // text: every text of the chart).
  uint8_t italic = 0;
  uint8_t underline = 0, strikeout = 0;
  // 0-90 counter-clockwise, 91-180 clockwise by (value - 90), 255 stacked.
  int16_t rotation = 0;
  uint8_t autoRotation = 1;
  // Set on a data label whose negative values show in red (while its own
  // line colour is automatic).
  uint8_t negativeColor = 0;
  // Alignment of the lines in the text's box: horizontal 1 left, 2 centre,
  // 3 right, 4 justified, 5 distributed; vertical 1 top, 2 centre, 3 bottom.
  int16_t hAlign = 2, vAlign = 2;
  // The place a binary file's position and layout records give the text
  // (automatic until one gives bounds).
  xlsChartLayoutRect place;
  // The left edge of a line `lineWidth` wide in a box at x, `boxWidth` wide:
  // at the left for alignment 1, at the right for 3, centred otherwise
  // (justified and distributed lines of one word stand centred).
  int32_t alignedLeft(int32_t x, int32_t boxWidth, int32_t lineWidth) const {
    if (hAlign == 1) return x;
    if (hAlign == 3) return x + boxWidth - lineWidth;
    return x + (boxWidth - lineWidth) / 2;
  }
  xlsChartArea area;

 protected:
  xlsChartModel* chart_;  // borrowed
  std::string text_;
  bool hasOwnText_ = false;
};

// Chart title, axis title and display-units label.
class xlsChartTitle : public xlsChartText {
 public:
  enum Kind : int32_t { kChartTitle = 0, kAxisTitle = 1, kUnitsLabel = 2 };
  // An axis title is bold at the chart's text size until its file or its
  // editor says otherwise.
  xlsChartTitle(xlsChartModel* chart, int32_t kind) : xlsChartText(chart), kind_(kind) {
    if (kind == kAxisTitle) {
      bold = 1;
      heightTwips = 0;
    }
  }
  std::string getDefaultText() const override;
  int32_t getKind() const { return kind_; }
  // The text and place of another title; the kind stays.
  void copyTitle(const xlsChartTitle& source);
  // The display unit whose name a units label shows by default (the unit
  // of its axis's value scale when it has an axis).
  void setDisplayUnit(int32_t unit) { unit_ = unit; }
  // The axis that holds an axis title or a units label (borrowed).
  void setAxis(const class xlsChartAxis* axis) { axis_ = axis; }
  // Manual position in 1/4000 of the chart; -1 automatic.
  int32_t x = -1, y = -1;
  uint8_t overlay = 0;

 private:
  int32_t kind_;
  int32_t unit_ = 0;
  const class xlsChartAxis* axis_ = nullptr;  // borrowed
};

// The default texts of charts, English or (locale 1) Korean, in one place.
struct xlsChartTexts {
  static const char* chartTitle(uint32_t locale);
  static const char* axisTitle(uint32_t locale);
  // Display unit 1 hundreds ... 9 trillions; "" for any other value.
  static const char* displayUnit(int32_t unit, uint32_t locale);
  // "series<n>" with n counting from 1, or its Korean form.
  static std::string seriesName(int32_t dataIndex, uint32_t locale);
  // The locale the host answers (0 without a host).
  static uint32_t currentLocale();
};

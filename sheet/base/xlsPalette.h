// Fill and line formats of charts, drawing objects and the painter, the
// workbook palette and the colour functions.
//
// Colour words: the painter takes red in bits 0-7 (0x00BBGGRR); palette slots
// and host records keep red in bits 16-23 (0x00RRGGBB). A colour reference
// in a format is a palette slot number, or a direct colour marked by bit 24
// or 25.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/base/xlsObj.h"

class xlsLineEnds;
class ShapeExtrusion;
class ShapeExtrusionView;

constexpr uint32_t kXlsDirectColourMask = 0x03000000;

class xlsFillFormat : public xlsObj {
 public:
  xlsFillFormat();
  xlsFillFormat(int32_t pattern, int32_t fore, int32_t back, int8_t automatic);
  ~xlsFillFormat() override;
  void copyFrom(const xlsObj* source, void* context) override;
  xlsObj* clone(void* context) const override;
  int32_t compareTo(const xlsObj* other) const override { return equals(static_cast<const xlsFillFormat*>(other)) ? 0 : 1; }

  // 1 when any of the four values changed.
  int32_t set(int32_t pattern, int32_t fore, int32_t back, int8_t automatic);
  void setAutomatic(int8_t flag);
  void setForeColor(int32_t c);
  void setBackColor(int32_t c);
  void setPattern(int32_t p);
  void setAutoFlags(uint8_t v) { colorAuto = patternAuto = v; }
  void swapColorsForPattern();
  void setExtra(int32_t a, int32_t b, int32_t c, int32_t d) { extra[0] = a, extra[1] = b, extra[2] = c, extra[3] = d; }
  void setPair(int32_t a, int32_t b) { pair = {a, b}; }
  void getPair(int32_t* a, int32_t* b) const {
    if (pair.size() < 2) return;
    *a = pair[0];
    *b = pair[1];
  }
  void setIndex2Flags(int32_t index, uint8_t flag) { index2 = index, flag1 = flag; }
  bool equals(const xlsFillFormat* o) const;
  // Takes the 3-D extrusion record (owned from here on; null removes it):
  // the fill is 3-D when the record gives a depth or a back depth, else
  // when the record is switched on.
  void setExtrusion(ShapeExtrusion* record);
  // Takes the extrusion's view and lighting record (owned; null removes it).
  void setExtrusionView(ShapeExtrusionView* record);
  const ShapeExtrusion* getExtrusion() const { return extrusion_.get(); }
  const ShapeExtrusionView* getExtrusionView() const { return extrusionView_.get(); }
  // Only the two extrusion records (deep copies) and the 3-D flag.
  void copyExtrusion(const xlsFillFormat* other);

  int32_t foreColor = 1;
  int32_t backColor = 0;
  int32_t percentage = 100;
  KrString name;
  int32_t pattern = 1;
  int8_t automatic = 1;
  int32_t param1 = 0, param2 = 0;
  uint8_t colorAuto = 1;
  uint8_t patternAuto = 1;
  int32_t styleIndex = -1;
  uint8_t has3D = 0;
  std::vector<int32_t> list1, list2;
  int32_t index2 = -1;
  uint8_t flag1 = 0, flag2 = 0;
  std::vector<int32_t> pair;
  int32_t extra[4] = {0, 0, 0, 0};
  // The workbook picture (1-based number) a picture fill (kinds 76 and 77)
  // shows; 0: none.
  int32_t pictureId = 0;

 private:
  std::unique_ptr<ShapeExtrusion> extrusion_;
  std::unique_ptr<ShapeExtrusionView> extrusionView_;
};

class xlsLineFormat : public xlsObj {
 public:
  xlsLineFormat() = default;
  ~xlsLineFormat() override;
  void copyFrom(const xlsObj* source, void* context) override;
  xlsObj* clone(void* context) const override;
  int32_t compareTo(const xlsObj* other) const override { return equals(static_cast<const xlsLineFormat*>(other)) ? 0 : 1; }

  int32_t set(int16_t style, int32_t color, int32_t weight, uint8_t automatic);
  // dpi is the screen resolution of the engine settings.
  void setAutomatic(uint8_t flag, int32_t dpi = 96);
  void setColor(int32_t c);
  void setStyle(int16_t s);
  void setWeight(int32_t w);
  void setAutoFlags(uint8_t v) { colorAuto = weightAuto = styleAuto = v; }
  static int16_t normalizeStyle(int16_t s) { return ((s >= 0 && s <= 4) || s == 255) ? s : 0; }
  bool equals(const xlsLineFormat* o) const;
  xlsLineEnds* getLineEnds() const { return lineEnds; }
  // Takes ownership.
  void setLineEnds(xlsLineEnds* ends);

  int32_t color = 0;
  int16_t style = 0;
  int32_t weight = 0;
  uint8_t automatic = 0;
  int32_t value1 = 0;
  uint8_t colorAuto = 0, weightAuto = 0, styleAuto = 0;
  int32_t value2 = 0;

 private:
  xlsLineEnds* lineEnds = nullptr;
};

class xlsPalette;

// The change record handed to palette listeners.
class xlsPaletteChange : public xlsObj {
 public:
  const xlsPalette* palette = nullptr;
  int32_t first = 0;
  int32_t last = 0;
};

class xlsPaletteListener {
 public:
  virtual ~xlsPaletteListener() = default;
  virtual void paletteChanged(const xlsPaletteChange& change) = 0;
};

class xlsPalette : public xlsObj {
 public:
  explicit xlsPalette(bool largeGrid);
  void clear() override { reset(); }

  int32_t getCount() const { return static_cast<int32_t>(colors_.size()); }
  uint32_t getColor(int32_t slot) const {
    return (slot >= 0 && slot < getCount()) ? colors_[static_cast<size_t>(slot)] : 0;
  }
  // A reference ready for the painter (0x00BBGGRR).
  uint32_t getColorRef(uint32_t ref) const;
  void setColor(int32_t slot, uint32_t c);
  void setColorRGB(int32_t slot, uint8_t r, uint8_t g, uint8_t b) {
    setColor(slot, (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b);
  }
  int32_t append(uint32_t c);
  int32_t indexOf(uint32_t c, bool reuse);
  int32_t findIndex(uint32_t c, int32_t hint, bool fixedRange) const;
  void reset();
  void addListener(xlsPaletteListener* l) { listeners_.push_back(l); }
  void removeListener(xlsPaletteListener* l);
  void notify(int32_t first, int32_t last);
  // Set once a workbook's theme fills the theme slots: slots past the
  // indexed colours are otherwise colours added as they were needed.
  void setThemed(bool themed) { themed_ = themed; }
  bool isThemed() const { return themed_; }

 private:
  bool largeGrid_;
  bool themed_ = false;
  std::vector<uint32_t> colors_;
  xlsPaletteChange change_;
  std::vector<xlsPaletteListener*> listeners_;  // borrowed
};

inline uint32_t xlsColourComponent0(uint32_t c) { return c & 0xFF; }
inline uint32_t xlsColourComponent1(uint32_t c) { return (c >> 8) & 0xFF; }
inline uint32_t xlsColourComponent2(uint32_t c) { return (c >> 16) & 0xFF; }
void RgbToHsv(uint32_t c, int32_t* hue, int32_t* saturation, int32_t* value);
uint32_t HsvToRgb(int32_t hue, int32_t saturation, int32_t value);
uint32_t ScaleColorBrightness(uint32_t c, int32_t percent);
uint32_t ShadeColor(uint32_t c, int32_t percent);

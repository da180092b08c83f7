// xlsFormatChange: the record through which the format dialog and the host
// read and change the formatting of a selection. Every property has a value
// and a set flag, so a partial change (only the font size, only the fill)
// leaves the rest alone. Colour references are palette indexes or direct
// colours marked by a bit of 0x03000000.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/base/xlsObj.h"

class xlsPalette;

class xlsFormatChange : public xlsObj {
 public:
  // Property identifiers of isUnset / setUnset.
  enum Property : int32_t {
    kFontName = 0,
    kFontHeight = 1,
    kBold = 2,
    kItalic = 3,
    kUnderline = 4,
    kStrikeout = 5,
    kFontColour = 6,
    kStyle3 = 7,
    kFontExtra = 8,
    kFillPattern = 13,
    kFillColour = 14,
    kFillColour2 = 15,
    kNumberFormatCode = 16,
    kNumberFormatKind = 17,
    kBorderSide3 = 34,
    kBorderSide2 = 35,
    kBorderSide4 = 36,
    kBorderSide1 = 37,
    kBorderColourGroup = 38,
    kDoubleUnderline = 39,
    kAccountingUnderline = 40,
    kDoubleAccountingUnderline = 41,
    kSuperscript = 42,
    kSubscript = 43,
  };

  xlsFormatChange() = default;
  ~xlsFormatChange() override;

  virtual xlsPalette* getPalette() { return nullptr; }
  virtual xlsNumFormatContext* getNumFormatContext() { return nullptr; }

  bool isUnset(int32_t id) const;
  void setUnset(int32_t id, bool unset);
  void setAllFlags(uint8_t value);
  void clearAll();
  void markAll();

  void setBold(uint8_t v) { set(bold, boldSet, v, fontChanged); }
  void setItalic(uint8_t v) { set(italic, italicSet, v, fontChanged); }
  void setStyle3(uint8_t v) { set(style3, style3Set, v, fontChanged); }
  void setStrikeout(uint8_t v) { set(strikeout, strikeoutSet, v, fontChanged); }
  void setSuperscript(uint8_t v) { set(superscript, superscriptSet, v, fontChanged); }
  void setSubscript(uint8_t v) { set(subscript, subscriptSet, v, fontChanged); }
  void setUnderline(int32_t which, uint8_t v);
  void setFontExtra(int32_t v) {
    fontExtra = v;
    fontExtraSet = 1;
    fontChanged = 1;
  }
  void setFontColour(int32_t colour);
  void setFontName(const KrString& name);
  void setFontHeight(int32_t twips);
  void setFontHeightPoints(double points);
  void setFillPattern(int32_t pattern);
  void setFillColour(int32_t colour);
  void setFillColour2(int32_t colour);

  KrString getFontName() const { return fontName; }
  int32_t getFontHeight() const { return fontHeight; }
  double getFontHeightPoints() const { return fontHeight / 20.0; }
  int32_t getColour() const { return fontColour; }
  // The code text of the number format (empty without one).
  KrString getNumberFormatText() const;
  int32_t getNumberFormatKind() const { return numberFormat == nullptr ? 0 : numberFormat->getKind(); }
  // 1 when the code compiled and was kept; 0 leaves the previous format and flags.
  int32_t setNumberFormat(const KrString& code, int32_t flags);
  int32_t setNumberFormat(const KrString& code) { return setNumberFormat(code, 1); }
  const xlsNumFormat* getNumberFormat() const { return numberFormat; }

  void resolveColours();
  void indexColours();
  // The name as UTF-8 in a 31-byte field (at most 31 units, NULs left out).
  static void exportFontName(const KrString& name, char out[31]);

  // Values and their set flags.
  uint8_t bold = 0, boldSet = 0;
  int32_t fontColour = 0, fontColour2 = 0;
  uint8_t fontColourSet = 0;
  uint8_t italic = 0, italicSet = 0;
  KrString fontName;
  uint8_t fontNameSet = 0;
  uint8_t style3 = 0, style3Set = 0;
  int32_t fontExtra = -1;
  uint8_t fontExtraSet = 0;
  int32_t fontHeight = 0;
  uint8_t fontHeightSet = 0;
  uint8_t strikeout = 0, strikeoutSet = 0;
  uint8_t superscript = 0, superscriptSet = 0;
  uint8_t subscript = 0, subscriptSet = 0;
  uint8_t underline[4] = {0, 0, 0, 0};  // single, double, accounting, double accounting
  uint8_t underlineSet[4] = {0, 0, 0, 0};
  uint8_t borderSideSet[4] = {0, 0, 0, 0};
  int32_t fontPartWord = 0;
  int32_t extraColour = 0, extraColour2 = 0;
  int32_t startsAtOne = 1;
  int16_t fillPattern = 0;
  uint8_t fillPatternSet = 0;
  uint8_t borderColourGroupSet = 0;
  int32_t fillColour2 = 0, fillColour2Second = 0;
  uint8_t fillColour2Set = 0;
  int32_t fillColour = 0, fillColourSecond = 0;
  uint8_t fillColourSet = 0;
  uint8_t fontChanged = 0, numberFormatChanged = 0, fillChanged = 0;
  uint8_t numberFormatCodeSet = 0, numberFormatKindSet = 0;
  uint8_t indexForm[4] = {0, 0, 0, 0};  // font colour, extra pair, second fill colour, fill colour

 private:
  static void set(uint8_t& value, uint8_t& flag, uint8_t v, uint8_t& group) {
    value = v;
    flag = 1;
    group = 1;
  }
  uint8_t* flagOf(int32_t id);

  xlsNumFormat* numberFormat = nullptr;
};

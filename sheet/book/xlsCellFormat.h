// The records of a workbook's formatting tables: the cell format (an XF-like
// record), the font, the cell fill and the cell border. Each is a pooled item
// (xlsCellValue), so equal records can be shared by position.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "sheet/base/xlsCollection.h"

// One extended-format record per cell format and cell style.
class xlsCellFormat : public xlsCellValue {
 public:
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  // 0 when every field (but the spare byte) is equal, 1 otherwise.
  int32_t compareTo(const xlsObj* other, int32_t mode) const override;
  int32_t compareTo(const xlsObj* other) const override { return compareTo(other, 0); }
  bool differs(const xlsCellFormat* other) const { return compareTo(other, 0) != 0; }
  // Copying between two workbooks: the font and the number format are
  // looked up (or added) in the destination's lists, the font's colour in
  // its palette; within one workbook this is copyFrom.
  void copyAcross(const xlsCellFormat* source, const struct xlsCopyContext& context);
  // Across two workbooks the font and the number format are compared as
  // what they name in each (the other record's in the source workbook,
  // this one's in the destination); within one, as differs.
  bool differsAcross(const xlsCellFormat* other, const struct xlsCopyContext& context) const;

  void setAll(uint16_t font, uint16_t format, uint8_t locked, uint8_t hidden, uint8_t style, uint8_t prefix,
              uint16_t parentIndex, uint16_t h, uint8_t wrapText, uint16_t v, uint16_t align1, uint16_t align3,
              uint16_t align2, uint8_t numUsed, uint8_t fUsed, uint8_t aUsed, uint8_t bUsed, uint8_t pUsed,
              uint8_t prUsed, uint32_t packedBorderPattern, uint8_t option);
  // Overlays the groups the source marks as used.
  void merge(const xlsCellFormat* source);

  uint16_t fontIndex = 0;
  uint16_t formatIndex = 0;
  uint16_t thirdIndex = 0;
  uint16_t spare0 = 0;
  uint16_t hAlign = 0;
  uint16_t vAlign = 0;
  uint16_t alignWord1 = 0, alignWord2 = 0, alignWord3 = 0;
  uint16_t spare1 = 0;
  uint8_t locked = 0, hidden = 0, isStyle = 0, prefix = 0;
  uint16_t parent = 0;
  uint8_t wrap = 0;
  uint8_t numberUsed = 0, fontUsed = 0, alignmentUsed = 0;
  uint8_t spare2 = 0;
  uint8_t borderUsed = 0, patternUsed = 0, protectionUsed = 0;
  uint8_t spare3[3] = {0, 0, 0};
  uint8_t optionByte = 0;
  uint32_t borderPattern = 0;
  uint32_t extra1 = 0, extra2 = 0;
  // Workbook-side indexes of the format's fill and border, and the marks the
  // workbook keeps while it compacts its tables.
  int32_t fillIndex = 0;
  int32_t borderIndex = 0;
  int32_t validationIndex = 0;
  uint8_t usedFromFonts = 0;
  uint8_t usedFromFormats = 0;
};

// A font of the workbook's font table.
class xlsFont : public xlsCellValue {
 public:
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  int32_t compareTo(const xlsObj* other, int32_t mode) const override;
  int32_t compareTo(const xlsObj* other) const override { return compareTo(other, 0); }
  // Sets height, face, bold and italic and clears the other style fields.
  void set(int32_t heightTwips, const KrString& face, uint8_t isBold, uint8_t isItalic);

  uint16_t colourIndex = 0;  // palette slot 8..63, 0 when automatic
  uint8_t bold = 0;
  uint8_t italic = 0;
  uint8_t style3 = 0;
  int32_t extraWord = -1;
  uint8_t strikeout = 0;
  uint8_t style[4] = {0, 0, 0, 0};  // underline kinds as the readers give them
  KrString faceName;
  int32_t height = 0;  // twentieths of a point
  int16_t script = 0;  // escapement: 1 superscript, 2 subscript
  // Fields of the FONT record the readers keep as they are.
  uint16_t heightValue = 0;
  uint8_t underline = 0;
  uint8_t family[4] = {0, 0, 0, 0};  // family, charset and two flag bytes
};

// The fill of a cell: pattern and two colours.
class xlsCellFill : public xlsCellValue {
 public:
  xlsCellFill() = default;
  xlsCellFill(int32_t p, int32_t fore, int32_t back) : pattern(p), foreColour(fore), backColour(back) {}
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  int32_t compareTo(const xlsObj* other, int32_t mode) const override;
  int32_t compareTo(const xlsObj* other) const override { return compareTo(other, 0); }

  int32_t pattern = 0;
  int32_t foreColour = 1;
  int32_t backColour = 0;
};

// The four border lines of a cell and its diagonal.
class xlsCellBorder : public xlsCellValue {
 public:
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  int32_t compareTo(const xlsObj* other, int32_t mode) const override;
  int32_t compareTo(const xlsObj* other) const override { return compareTo(other, 0); }
  bool equalsBorder(const xlsCellBorder* other) const;
  void set(uint8_t first, uint8_t second, uint8_t third, uint8_t fourth, uint8_t diagonalStyle, uint16_t colour1,
           uint16_t colour2, uint16_t colour3, uint16_t colour4, uint16_t diagonalColour, uint8_t diagonalKind);
  bool hasBorder() const;

  uint8_t styles[4] = {0, 0, 0, 0};
  uint16_t colours[4] = {0, 0, 0, 0};
  uint8_t diagKind = 0;
  uint8_t diagStyle = 0;
  uint16_t diagColour = 0;
  // Heavy-line flags: 0 the fourth side, 1 the first, 2 the third, 3 the second.
  uint8_t heavy[4] = {0, 0, 0, 0};
};

// The painter's pen for a border style: pen style and minimum width in pixels.
void xlsBorderPen(int32_t borderStyle, int32_t* penStyle, int32_t* minWidth);

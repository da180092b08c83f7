// Column widths as workbook files give them, in characters of the
// workbook's default font (the Normal style's font), turned into the twips
// the sheet keeps: a character is as wide as the widest digit of that font
// at its size, as the font draws it. A workbook whose default face is a
// Korean, Japanese or Chinese one takes whole-pixel digits instead: the
// width of "0" in pixels at 100 dpi, a width being the pixels
// trunc((256 w + trunc(128 / d)) / 256 * d) of a digit d (the faces that
// stand in for those fonts draw narrower digits than the fonts the files
// were made with, and the whole-pixel widths come nearer the files').
#pragma once

#include <cstdint>

class xlsBook;

class XlsColumnUnits {
 public:
  // Measures the digits of the book's first font when the file gave it;
  // without one, or without a font engine, a digit is 7 pixels (105 twips),
  // the Calibri 11 digit at 96 dpi.
  XlsColumnUnits(const xlsBook* book, bool fontFromFile);

  // A width in characters that holds the cell padding.
  int32_t charsToTwips(double characters) const;
  // A width in 1/256 of a character that holds the cell padding.
  int32_t unitsToTwips(int32_t units) const;
  // A width in characters of digits alone: the padding comes on top.
  int32_t digitsToTwips(double characters) const;

  double digitTwips() const { return digitTwips_; }
  // The whole-pixel digit of an East Asian default face (0: the digit's
  // own advance is used).
  int32_t wholeDigitPx() const { return wholeDigit_; }
  // A face name of the Korean, Japanese and Chinese families that take
  // whole-pixel digits (DengXian and PMingLiU keep their advances).
  static bool takesWholeDigits(const uint16_t* name, int32_t length);
  // The padding of a cell, both sides and the grid line: twice a quarter of
  // the digit rounded up, and one, in pixels at 96 dpi.
  int32_t paddingTwips() const;

 private:
  double digitTwips_ = 105;
  int32_t wholeDigit_ = 0;
};

// Column widths as workbook files give them, in characters of the
// workbook's default font (the Normal style's font), turned into the twips
// the sheet keeps: a character is as wide as the widest digit of that font
// at its size, as the font draws it.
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
  // The padding of a cell, both sides and the grid line: twice a quarter of
  // the digit rounded up, and one, in pixels at 96 dpi.
  int32_t paddingTwips() const;

 private:
  double digitTwips_ = 105;
};

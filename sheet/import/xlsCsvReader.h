// Comma-separated text read into the cells of a sheet, one record a row.
//
// Fields follow RFC 4180: a field that starts with a double quote runs to
// the closing quote, commas and line breaks inside belong to it and a
// doubled quote stands for one. A quote inside an unquoted field is an
// ordinary character. Records end at LF or CR LF; a lone CR is dropped.
// A UTF-8 byte-order mark at the start of the file is skipped; a UTF-16
// little-endian one (FF FE) makes every line one cell of column 0, the
// line not being split at commas. Other bytes are decoded per field by the
// caller's decoder (UTF-8, else a code page). NUL bytes are dropped.
// A field that is a plain decimal number (sign, digits, a '.' and an
// exponent; at most 15 significant digits and no leading zero before
// another digit, so that nothing of an account number or a code is lost)
// becomes a number cell; every other field is text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/text/KrString.h"

struct KrFile;
class xlsSheet;

class xlsCsvReader {
 public:
  // 8-bit field text to cell text (`length` bytes).
  using Decoder = KrString (*)(const char* bytes, int32_t length);

  // The file is borrowed and read from its current position.
  xlsCsvReader(KrFile* file, Decoder decode);
  xlsCsvReader(const xlsCsvReader&) = delete;
  xlsCsvReader& operator=(const xlsCsvReader&) = delete;

  // The next record into `row` of the sheet (empty fields leave no cell):
  // 1 when it ended at a line end, 0 at the end of the file (the record cut
  // short there is stored) and when `row` lies beyond the grid while the
  // file goes on (beyondGrid() then tells).
  int32_t readCsvLine(xlsSheet* sheet, int32_t row);

  // Rows or columns were left out because the grid ends before them.
  bool beyondGrid() const { return beyondGrid_; }
  bool isUtf16() const { return utf16_; }

  static constexpr int32_t kLastRow = 1048575;
  static constexpr int32_t kLastColumn = 16383;
  // The longest cell text, in UTF-16 units.
  static constexpr int32_t kMaxCellUnits = 32767;

 private:
  // The next byte, or -1 at the end of the file.
  int next() {
    if (pos_ == end_ && !fill()) return -1;
    return buffer_[pos_++];
  }
  // The next byte without taking it, or -1.
  int peek() {
    if (pos_ == end_ && !fill()) return -1;
    return buffer_[pos_];
  }
  bool fill();
  void readMark();
  void append(uint8_t byte);
  // The buffered bytes up to the first of `stops` appended to the field:
  // false when there were none.
  bool appendRun(const bool* stops);
  // The field gathered so far written into (row, column), then emptied.
  void endField(xlsSheet* sheet, int32_t row);
  int32_t readUtf16Line(xlsSheet* sheet, int32_t row);

  KrFile* file_;
  Decoder decode_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  bool started_ = false;  // the byte-order mark was looked for
  bool utf16_ = false;
  bool beyondGrid_ = false;
  std::string field_;  // raw bytes of the field, at most kMaxFieldBytes
  bool cut_ = false;   // bytes of the field were left out
  int32_t column_ = 0;
  std::vector<KrChar> units_;  // the UTF-16 line
};

// A1 cell and area references as text: the reader used by the formula
// tokenizer and the writers used when a formula is rendered back to text.
// Rows and columns are 0-based; the grid is 1,048,576 rows by 16,384 columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int32_t kA1MaxRows = 1048576;
constexpr int32_t kA1MaxColumns = 16384;

// The bounds of a parsed reference and the "$" flags of each end
// (bit 1: row absolute, bit 0: column absolute).
struct xlsRangeRef {
  int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  uint8_t flags1 = 0, flags2 = 0;
  bool isArea = false;
  uint8_t whole = 0;  // 1: whole columns ("A:B"), 2: whole rows ("1:2")
};

// Reads "A1", "$B$2", "A1:C3", "A:B" or "1:2" at the start of text. Returns the number of
// characters consumed, 0 when no reference inside the grid starts there.
size_t readA1Reference(const char* text, size_t length, xlsRangeRef* out);

void appendColumnLetters(std::string& out, int32_t column);
void appendA1CellRef(std::string& out, int32_t row, int32_t column, bool absRow, bool absColumn);
void appendA1AreaRef(std::string& out, const xlsRangeRef& ref);

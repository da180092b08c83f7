// The value the calculator works with: a plain value (empty, number, text,
// boolean, error) or a reference to a cell or an area of the calculator's
// sheet, read only when an operator or function needs its value.
#pragma once

#include <cstdint>
#include <string>

struct xlsOperand {
  enum Type : int16_t {
    kEmpty = 0,
    kNumber = 1,
    kText = 2,
    kBoolean = 3,
    kError = 4,
    kCellRef = 5,
    kArea = 6
  };

  int16_t type = kEmpty;
  double number = 0;  // number, boolean (0/1) or error code
  std::string text;
  int32_t row1 = -1, col1 = -1, row2 = -1, col2 = -1;

  void setEmpty() { type = kEmpty, number = 0, text.clear(); }
  void setNumber(double v) { type = kNumber, number = v; }
  void setBool(bool b) { type = kBoolean, number = b ? 1 : 0; }
  void setError(int32_t code) { type = kError, number = code; }
  void setText(std::string s) { type = kText, text = std::move(s); }
  void setCellReference(int32_t row, int32_t col) {
    type = kCellRef, row1 = row2 = row, col1 = col2 = col;
  }
  // Corners stored ordered, smaller first.
  void setArea(int32_t r1, int32_t c1, int32_t r2, int32_t c2);
  bool isError() const { return type == kError; }
  bool isReference() const { return type == kCellRef || type == kArea; }
};

// Where the calculator reads cell values: the value of one cell of its
// sheet (rows and columns 0-based, inside the grid), as a plain value.
class xlsCellSource {
 public:
  virtual ~xlsCellSource() = default;
  virtual void readCell(int32_t row, int32_t col, xlsOperand* out) const = 0;
  // The last row and column that may hold a value; walks over areas stop there.
  virtual void getUsedArea(int32_t* lastRow, int32_t* lastCol) const = 0;
};

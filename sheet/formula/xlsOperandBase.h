// The base of the calculator's operand: a plain value (empty, number, text,
// boolean, error) that may also stand for a reference or an array. The base
// answers every reference and array query neutrally (-1 for coordinates and
// counts, false for the kind tests, no matrix) and its reference setters do
// nothing, so a plain value never reads as a reference; the operand class
// gives each operation its meaning.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

struct xlsOperand;

class xlsOperandBase {
 public:
  enum Type : int16_t { kEmpty = 0, kNumber = 1, kText = 2, kBoolean = 3, kError = 4 };

  xlsOperandBase() = default;
  xlsOperandBase(const xlsOperandBase&) = default;
  xlsOperandBase(xlsOperandBase&&) noexcept = default;
  xlsOperandBase& operator=(const xlsOperandBase&) = default;
  xlsOperandBase& operator=(xlsOperandBase&&) noexcept = default;
  virtual ~xlsOperandBase() = default;

  // The value part.
  int16_t type = kEmpty;
  double number = 0;  // number, boolean (0/1) or error code
  std::string text;

  void setEmpty() { type = kEmpty, number = 0, text.clear(); }
  void setNumber(double v) { type = kNumber, number = v; }
  void setBool(bool b) { type = kBoolean, number = b ? 1 : 0; }
  void setError(int32_t code) { type = kError, number = code; }
  void setText(std::string s) { type = kText, text = std::move(s); }
  bool isError() const { return type == kError; }
  bool isEmpty() const { return type == kEmpty; }
  bool isNumber() const { return type == kNumber; }
  bool isString() const { return type == kText; }
  bool isBoolean() const { return type == kBoolean; }

  // The number a query reads: the base has none (-1).
  virtual double getNumber() const { return -1.0; }
  // Elements of a matrix or a reference's cells: none here.
  virtual const xlsOperand* getElement(int32_t i) const {
    (void)i;
    return nullptr;
  }
  virtual int32_t getSize() const { return -1; }
  virtual int32_t getRowCount() const { return -1; }
  virtual int32_t getColumnCount() const { return -1; }
  virtual int32_t getFirstRow() const { return -1; }
  virtual int32_t getLastRow() const { return -1; }
  virtual int32_t getFirstColumn() const { return -1; }
  virtual int32_t getLastColumn() const { return -1; }
  // The first sheet index a reference names; -1 without one.
  virtual int32_t getSheetIndex() const { return -1; }
  // The matrix of an array (row by row), or null.
  virtual const xlsOperand* getMatrix() const { return nullptr; }
  // Reference setters: no effect on a plain value.
  virtual void setCellReference(int32_t row, int32_t col) { (void)row, (void)col; }
  virtual void setArea(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    (void)r1, (void)c1, (void)r2, (void)c2;
  }
  virtual void setSheets(int32_t first, int32_t last) { (void)first, (void)last; }
  virtual void setMatrixSize(int32_t rows, int32_t columns) { (void)rows, (void)columns; }
  // Kind tests: a plain value is none of them.
  virtual bool isArray() const { return false; }
  virtual bool isCellReference() const { return false; }
  virtual bool isArea() const { return false; }
  virtual bool isAreaList() const { return false; }
  virtual bool isSingleCell() const { return false; }
};

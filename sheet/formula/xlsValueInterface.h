// The one way the formula engine reads any value: its number, its text, and
// its coordinates when it is a reference. Cells do not carry this interface
// themselves (a second table pointer in every cell of every sheet); a view
// object lays it over a cell or an operand for as long as it is needed.
//
// The defaults are a plain value's: -1 for every coordinate and count, no
// sheet, an empty text, false for the kind tests a value does not answer
// itself, 0 for the conversions (a plain value has no calculator to convert
// with).
#pragma once

#include <cstdint>
#include <string>

class xlsCalculator;
class xlsFormulaCell;
class xlsSheet;
class xlsValue;
struct xlsOperand;

class xlsValueInterface {
 public:
  virtual ~xlsValueInterface() = default;

  // Conversions in place with the value's calculator; false without one or
  // when the value became an error.
  virtual bool toBool() { return false; }
  virtual bool toNumberInPlace() { return false; }
  virtual bool toTextInPlace() { return false; }
  virtual void assign(const xlsValueInterface& other) { (void)other; }
  virtual int32_t getFirstColumn() const { return -1; }
  virtual int32_t getLastColumn() const { return -1; }
  virtual int32_t getColumnCount() const { return -1; }
  virtual double getNumber() const = 0;
  virtual int32_t getFirstRow() const { return -1; }
  virtual int32_t getLastRow() const { return -1; }
  virtual int32_t getRowCount() const { return -1; }
  virtual xlsSheet* getSheet() const { return nullptr; }
  // The value's text (UTF-8) appended to out; nothing by default.
  virtual void getTextInto(std::string* out) const { (void)out; }
  virtual std::string getText() const { return std::string(); }
  virtual bool isSingleCell() const { return false; }
  virtual bool isEmpty() const = 0;
  virtual bool isBoolean() const = 0;
  virtual bool isNumber() const = 0;
  virtual bool isArea() const { return false; }
  virtual bool isString() const = 0;
  virtual bool getBool() const { return false; }
};

// A cell or any other value of the model: its own type and number, the
// defaults for the rest.
class xlsValueView : public xlsValueInterface {
 public:
  explicit xlsValueView(const xlsValue* value) : value_(value) {}
  double getNumber() const override;
  bool isEmpty() const override;
  bool isBoolean() const override;
  bool isNumber() const override;
  bool isString() const override;

 protected:
  const xlsValue* value_;  // borrowed
};

// A formula cell: a value that knows its sheet.
class xlsFormulaCellView : public xlsValueView {
 public:
  explicit xlsFormulaCellView(const xlsFormulaCell* cell);
  xlsSheet* getSheet() const override;

 private:
  const xlsFormulaCell* cell_;  // borrowed
};

// An operand of the calculator: conversions with its calculator (none: they
// answer false), its coordinates when it is a cell or an area, its text.
class xlsOperandView : public xlsValueInterface {
 public:
  xlsOperandView(xlsOperand* operand, xlsCalculator* calc) : operand_(operand), calc_(calc) {}

  bool toBool() override;
  bool toNumberInPlace() override;
  bool toTextInPlace() override;
  // Takes the other value's plain value (its type, number and text).
  void assign(const xlsValueInterface& other) override;
  int32_t getFirstColumn() const override;
  int32_t getLastColumn() const override;
  int32_t getColumnCount() const override;
  double getNumber() const override;
  int32_t getFirstRow() const override;
  int32_t getLastRow() const override;
  int32_t getRowCount() const override;
  void getTextInto(std::string* out) const override;
  std::string getText() const override;
  bool isSingleCell() const override;
  bool isEmpty() const override;
  bool isBoolean() const override;
  bool isNumber() const override;
  bool isArea() const override;
  bool isString() const override;
  // The value as a boolean (numbers: nonzero) without changing it; false
  // without a calculator or when it is no boolean.
  bool getBool() const override;

 private:
  xlsOperand* operand_;  // borrowed
  xlsCalculator* calc_;  // borrowed, may be null
};

// Runs a formula's tokens on an operand stack at one cell, with Excel's
// coercion, comparison and error rules.
#pragma once

#include <cstdint>
#include <vector>

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsOperand.h"

class xlsCalculator {
 public:
  explicit xlsCalculator(const xlsCellSource* cells) : cells_(cells) {}

  // The sheet's alternate expression evaluation: text counts as 0 in
  // arithmetic and comparison, and concatenation refuses non-text.
  void setAlternateEvaluation(bool on) { alternate_ = on; }

  // Evaluates the formula at (row, col): relative references move by the
  // distance from the formula's base cell. The result is a plain value (a
  // reference result is read by implicit intersection; an empty cell is 0).
  void evaluate(const xlsFormula& formula, int32_t row, int32_t col, xlsOperand* result);

  // Coercions in place; false when the operand is (or became) an error.
  void resolve(xlsOperand& op);
  bool toNumber(xlsOperand& op);
  bool toText(xlsOperand& op);
  bool toBoolean(xlsOperand& op);
  // -1, 0 or 1 between two resolved operands that are not errors.
  int32_t compare(const xlsOperand& left, const xlsOperand& right) const;

 private:
  void pushReference(const xlsToken& t);
  bool popTwo(bool text, xlsOperand* right);
  void evalOperator(uint8_t code);
  void evalFunction(const xlsToken& t);
  bool readCell(int32_t row, int32_t col, xlsOperand* out);

  const xlsCellSource* cells_;  // borrowed
  bool alternate_ = false;
  int32_t row_ = 0, col_ = 0;
  int32_t shiftRow_ = 0, shiftCol_ = 0;
  std::vector<xlsOperand> stack_;
};

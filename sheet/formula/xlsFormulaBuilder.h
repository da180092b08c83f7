// Turns parsed formula elements, delivered in evaluation order (operands
// before their operator or function), into a formula: appends the tokens,
// follows the operand count to record the deepest the operand stack gets,
// and gives the finished formula its flag word.
#pragma once

#include <cstdint>
#include <string>

#include "sheet/formula/xlsFormula.h"

class xlsFormulaBuilder {
 public:
  // Starts a formula into target (cleared; borrowed until finishFormula).
  void beginFormula(xlsFormula* target, int32_t baseRow, int32_t baseColumn);
  // Appends a token; stackDelta is its effect on the operand count (+1 an
  // operand, -1 a binary operator, 1 - argc a call).
  void appendToken(const xlsToken& token, int32_t stackDelta);
  void emitOperator(uint8_t code, int32_t stackDelta);
  // A call with argc arguments of the function of that index (255 with a
  // name: a call by name); false and nothing emitted when the function is
  // unknown or argc lies outside its counts.
  bool emitFunctionVar(int32_t index, int32_t argc, const std::string& name);
  // The last token appended, or null; a token by position, or null.
  xlsToken* lastToken();
  xlsToken* tokenAt(size_t i) {
    return target_ != nullptr && i < target_->tokens.size() ? &target_->tokens[i] : nullptr;
  }
  size_t tokenCount() const { return target_ == nullptr ? 0 : target_->tokens.size(); }
  // The flag word set from the tokens; null when nothing was built.
  xlsFormula* finishFormula();
  // Drops what was built (a failed parse leaves no tokens).
  void abandon();

 private:
  xlsFormula* target_ = nullptr;  // borrowed
  int32_t depth_ = 0;
};

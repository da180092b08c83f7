// Turns parsed formula elements, delivered in evaluation order (operands
// before their operator or function), into a formula: appends the tokens,
// keeps a stack of where each pending operand ends so that a call knows
// its arguments, wires the jumps of IF and CHOOSE, records the deepest the
// operand stack gets, and gives the finished formula its flag word.
//
// The jumps: IF and CHOOSE are built with an attribute token after their
// first argument and a goto after each further one (emitIf, emitChoose,
// emitGoto; each takes an operand-start entry until its call is emitted).
// When the call comes, emitFunctionVar finds the attribute and the gotos
// among the operand starts, sets the jumps that point into the call (IF to
// its else value, CHOOSE to each choice) and leaves the rest pending: a
// pending jump lands on the next token appended, or past the end of the
// formula when none follows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/formula/xlsFormula.h"

class xlsFormulaBuilder {
 public:
  // Entries the two work arrays start with; each grows by half its top.
  static constexpr int32_t kInitialEntries = 10;

  // Starts a formula into target (cleared; borrowed until finishFormula).
  void beginFormula(xlsFormula* target, int32_t baseRow, int32_t baseColumn);
  // Appends a token; stackDelta is its effect on the operand starts (+1 an
  // operand or a jump token, -1 a binary operator, 1 - argc a call). Every
  // pending jump lands on this token.
  void appendToken(const xlsToken& token, int32_t stackDelta);
  void emitOperator(uint8_t code, int32_t stackDelta);
  // The jump tokens of IF (after the condition), CHOOSE (after the index)
  // and of each further argument of both.
  void emitIf() { emitAttribute(kAttrIf); }
  void emitChoose() { emitAttribute(kAttrChoose); }
  void emitGoto() { emitAttribute(kAttrGoto); }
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
  // The flag word set from the tokens, jumps still pending sent past the
  // end; null when nothing was built.
  xlsFormula* finishFormula();
  // Drops what was built (a failed parse leaves no tokens).
  void abandon();
  // Frees the two work arrays between formulas (the next beginFormula makes
  // them again).
  void releaseWork() {
    std::vector<int32_t>().swap(operandStarts_);
    std::vector<int32_t>().swap(pendingJumps_);
    operandTop_ = jumpTop_ = -1;
  }

  // The work state, for tests: the top operand-start entry (-1 empty), the
  // position of the token that entry i holds (-1 outside), the pending
  // jumps, the entries each array holds, and the formulas finished.
  int32_t operandTop() const { return operandTop_; }
  int32_t operandStartAt(int32_t i) const;
  int32_t pendingJumpCount() const { return jumpTop_ + 1; }
  int32_t operandEntryCount() const { return static_cast<int32_t>(operandStarts_.size()); }
  int32_t jumpEntryCount() const { return static_cast<int32_t>(pendingJumps_.size()); }
  int32_t getFormulaCount() const { return formulaCount_; }

 private:
  void emitAttribute(uint8_t kind);
  // Stores value at index top of array, growing it to count + top / 2
  // entries when top reaches its count; false when it cannot grow.
  static bool storeAt(std::vector<int32_t>& array, int32_t top, int32_t value);
  void pushPendingJump(int32_t position);
  // Lands the jump token at position on target.
  void landJump(int32_t position, int32_t target);
  // The token held by operand-start entry i when it is an attribute of
  // that kind, else null.
  xlsToken* attributeAt(int32_t i, uint8_t kind);

  xlsFormula* target_ = nullptr;  // borrowed
  int32_t depth_ = 0;             // operand values on the stack (jump tokens hold none)
  // Token positions: entry i the last token of pending operand i; the jump
  // tokens whose target is the next token appended.
  std::vector<int32_t> operandStarts_;
  int32_t operandTop_ = -1;
  std::vector<int32_t> pendingJumps_;
  int32_t jumpTop_ = -1;
  int32_t formulaCount_ = 0;
};

// The evaluator of calls to the variable-argument built-in functions (the
// aggregates and logical functions, lookup and reference, text and
// formatting, financial): the call's n arguments are the top n operands of
// the calculator's stack, argument k (1-based) in slot first + k - 1; the
// result goes into slot first, which becomes the top of the stack.
//
// Functions of the other kinds never come here: the fixed-argument
// built-ins are computed by the calculator itself, the functions of the
// libraries loaded on first use by their library objects.
#pragma once

#include <cstddef>
#include <cstdint>

struct xlsOperand;
struct xlsToken;
class xlsCalculator;

class xlsFuncVarEvaluator {
 public:
  // The families the computed indices belong to.
  enum Family : uint8_t {
    kNotComputed = 0,
    kAggregate = 1,  // aggregates, logical and conditional functions
    kLookup = 2,     // lookup and reference (index 255 calls a function by name)
    kText = 3,       // text, formatting and small numeric functions
    kFinancial = 4,
  };
  // The highest function index computed here.
  static constexpr int32_t kLastIndex = 372;
  // Status codes of the last evaluation.
  static constexpr int16_t kStatusOk = 0;
  static constexpr int16_t kStatusBadCondition = 4;  // IF's condition read as no boolean

  // The family of a function index; kNotComputed for an index this
  // evaluator does not compute (negative ones and those above kLastIndex too).
  static Family familyOf(int32_t index);
  static bool computes(int32_t index) { return familyOf(index) != kNotComputed; }

  // Computes the call of token (its argument count and function index) on
  // the calculator's stack. A call of an index not computed here leaves
  // slot first as the first argument's evaluation left it (or an empty
  // operand for a call without arguments). Never fails as a call: failures
  // are error values in the result.
  void evaluate(xlsCalculator& calc, const xlsToken& token);
  // The status of the last evaluation (cleared on entry).
  int16_t getStatus() const { return status_; }

  // Passes argument errors on: walks slots first + count - 1 down to first
  // with a running error code starting at 0; an operand holding an error
  // replaces the code, and each operand visited while the code is set takes
  // that error. The first slot ends with the leftmost argument error.
  static void propagateArgumentErrors(xlsOperand* first, size_t count);
  // Arguments 1..count converted in place to numbers (to texts); on the first
  // failure the argument errors are passed on and the answer is false.
  static bool requireNumbers(xlsCalculator& calc, xlsOperand* first, size_t count);
  static bool requireTexts(xlsCalculator& calc, xlsOperand* first, size_t count);

 private:
  friend class xlsCalculator;  // IF computed by its jumps sets the status too
  int16_t status_ = kStatusOk;
};

// The criteria of the conditional functions (COUNTIF, SUMIF and their
// multi-criteria forms): a comparison read once from a value such as >=10,
// <>abc, ab*c or a plain value, then tested against cell values. Text
// criteria compare without case and take Excel's wildcards: "*" any run of
// characters, "?" one character, "~" before either for the character itself.
#pragma once

#include <cstdint>

#include <string>

#include "sheet/formula/xlsOperand.h"

// Whether the whole text matches the pattern, without case (ASCII), with
// "*", "?" and "~" as the criteria read them.
bool xlsWildcardMatch(const std::string& pattern, const std::string& text);

class xlsCriteria {
 public:
  enum Operator : int32_t { kLe = 0, kGe = 1, kNe = 2, kLt = 3, kEq = 4, kGt = 5, kNone = 8 };

  // Reads the criteria; a text's comparison prefix is taken off and the rest
  // read as a number, boolean or error value when it is one, else as text.
  void set(const xlsOperand& criteria, bool date1904);
  // Tests one cell value (null for a missing cell). With textAsZero (the
  // sheet's alternate evaluation) a text cell differs from every number.
  bool matches(const xlsOperand* cell, bool textAsZero) const;

  int32_t getOperator() const { return op_; }
  const xlsOperand& getOperand() const { return operand_; }

 private:
  int32_t op_ = kNone;
  xlsOperand operand_;
  bool wildcard_ = false;
  bool date1904_ = false;
};

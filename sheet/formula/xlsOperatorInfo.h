// The formula operators: token code, text, precedence (0 binds tightest,
// 9 loosest) and whether written before, after or between the operands.
#pragma once

#include <cstddef>
#include <cstdint>

struct xlsOperatorInfo {
  int32_t m_code;
  const char* m_text;
  uint8_t m_precedence;
  uint8_t m_isPrefix;
  uint8_t m_isPostfix;
  uint8_t m_isReferenceOperator;
};

// Builds the table of the 18 operators once (later calls find it built);
// the number of entries. The sheet engine's start-up calls it, and the
// look-ups below build it on first use.
size_t buildOperatorTable();
// The entry of an operator token code (3-20), or null.
const xlsOperatorInfo* findOperator(int32_t code);
// The operator whose text starts text, fitting the mode (prefix operators
// where an operand is expected, the others after an operand); the longest
// text wins ("<=" before "<"). Null when none.
const xlsOperatorInfo* findOperatorText(const char* text, size_t length, bool operandExpected);
int32_t getOperandCount(const xlsOperatorInfo* entry);

class xlsFormulaTextFrame;
// Renders an operator on a text frame's stack: a prefix or postfix operator
// wraps the top entry, a binary one joins the two top entries (the union
// with the frame's argument separator). Nothing happens for an unknown code
// or too few entries.
void applyOperatorText(int32_t code, xlsFormulaTextFrame* frame);

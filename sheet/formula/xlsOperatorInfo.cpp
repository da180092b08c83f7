/*
 * Answers look-ups of formula operators by token code or by leading text, and writes an operator
 * into the text being built on a frame's stack. All look-ups scan one table, which is built by
 * whichever call comes first and not changed afterwards, so the entry pointers handed out stay
 * good. The text look-up depends on the order of the entries, the rendering on their prefix and
 * postfix flags.
 */
#include "sheet/formula/xlsOperatorInfo.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sheet/formula/xlsFormula.h"

namespace {
struct OperatorTable {
  // In look-up order: the entries in the reverse of their building order, so
  // that "<=" comes before "<", and ">=" and "<>" before ">" and "<".
  std::vector<xlsOperatorInfo> entries;
};

OperatorTable makeOperatorTable() {
  struct Entry {
    const char* text;
    int32_t code;
    uint8_t precedence;
  };
  static const Entry kBuilt[] = {
      {":", 17, 0},  {" ", 15, 1},  {",", 16, 2},  {"%", 20, 4},  {"-", 19, 3}, {"+", 18, 3},
      {">", 13, 9},  {"<", 9, 9},   {"<>", 14, 9}, {">=", 12, 9}, {"=", 11, 9}, {"<=", 10, 9},
      {"&", 8, 8},   {"^", 7, 5},   {"/", 6, 6},   {"*", 5, 6},   {"-", 4, 7},  {"+", 3, 7},
  };
  OperatorTable table;
  for (const Entry& e : kBuilt) {
    xlsOperatorInfo info{e.code, e.text, e.precedence, 0, 0, 0};
    info.m_isReferenceOperator = e.code == 15 || e.code == 16 || e.code == 17;
    info.m_isPostfix = e.code == 20;
    info.m_isPrefix = e.code == 18 || e.code == 19;
    // Putting each entry at the front is what reverses the list; appending instead would let "<"
    // match before "<=".
    table.entries.insert(table.entries.begin(), info);
  }
  return table;
}

const OperatorTable& operatorTable() {
  static const OperatorTable table = makeOperatorTable();
  return table;
}
}  // namespace

size_t buildOperatorTable() { return operatorTable().entries.size(); }

const xlsOperatorInfo* findOperator(int32_t code) {
  for (const xlsOperatorInfo& op : operatorTable().entries) {
    if (op.m_code == code) return &op;
  }
  return nullptr;
}

const xlsOperatorInfo* findOperatorText(const char* text, size_t length, bool operandExpected) {
  for (const xlsOperatorInfo& op : operatorTable().entries) {
    // The mode tells apart operators with the same text: "-" gives code 19 where an operand is
    // expected and code 4 after one.
    if ((op.m_isPrefix != 0) != operandExpected) continue;
    if (op.m_code == 15) continue;  // the intersection is found by the tokenizer from white space
    size_t n = std::strlen(op.m_text);
    // The length is tested before the bytes are compared, so the text needs no terminating null
    // and is not read past its end.
    if (n <= length && std::memcmp(text, op.m_text, n) == 0) return &op;
  }
  return nullptr;
}

int32_t getOperandCount(const xlsOperatorInfo* entry) {
  return (entry->m_isPrefix || entry->m_isPostfix) ? 1 : 2;
}

void applyOperatorText(int32_t code, xlsFormulaTextFrame* frame) {
  const xlsOperatorInfo* op = findOperator(code);
  std::vector<std::string>& stack = frame->entries;
  const int32_t top = frame->topIndex;
  // The live top is topIndex, not the end of the vector, which may hold spare buffers above it.
  if (op == nullptr || top < 0 || static_cast<size_t>(top) >= stack.size()) return;
  std::string& last = stack[static_cast<size_t>(top)];
  if (op->m_isPostfix) {
    last += op->m_text;
  } else if (op->m_isPrefix) {
    last.insert(0, op->m_text);
  } else if (top >= 1) {
    // The right operand's buffer stays above the top, keeping its room.
    std::string& left = stack[static_cast<size_t>(top - 1)];
    if (op->m_code == kPtgUnion)
      left.push_back(frame->separators.argument);
    else
      left += op->m_text;
    // With "A1" and "B1" on the stack and topIndex 1, code 3 leaves "A1+B1" in entry 0 and
    // topIndex 0.
    left += last;
    frame->topIndex = top - 1;
  }
}

#include "sheet/formula/xlsOperatorInfo.h"

#include <cstring>

namespace {
// Longer texts first so that a look-up by text takes "<=" before "<".
const xlsOperatorInfo kOperators[] = {
    {10, "<=", 9, 0, 0, 0}, {12, ">=", 9, 0, 0, 0}, {14, "<>", 9, 0, 0, 0}, {11, "=", 9, 0, 0, 0},
    {9, "<", 9, 0, 0, 0},   {13, ">", 9, 0, 0, 0},  {3, "+", 7, 0, 0, 0},   {4, "-", 7, 0, 0, 0},
    {5, "*", 6, 0, 0, 0},   {6, "/", 6, 0, 0, 0},   {7, "^", 5, 0, 0, 0},   {8, "&", 8, 0, 0, 0},
    {18, "+", 3, 1, 0, 0},  {19, "-", 3, 1, 0, 0},  {20, "%", 4, 0, 1, 0},  {16, ",", 2, 0, 0, 1},
    {15, " ", 1, 0, 0, 1},  {17, ":", 0, 0, 0, 1},
};
}  // namespace

const xlsOperatorInfo* findOperator(int32_t code) {
  for (const xlsOperatorInfo& op : kOperators) {
    if (op.m_code == code) return &op;
  }
  return nullptr;
}

const xlsOperatorInfo* findOperatorText(const char* text, size_t length, bool operandExpected) {
  for (const xlsOperatorInfo& op : kOperators) {
    if ((op.m_isPrefix != 0) != operandExpected) continue;
    if (op.m_code == 15) continue;  // the intersection is found by the tokenizer from white space
    size_t n = std::strlen(op.m_text);
    if (n <= length && std::memcmp(text, op.m_text, n) == 0) return &op;
  }
  return nullptr;
}

int32_t getOperandCount(const xlsOperatorInfo* entry) {
  return (entry->m_isPrefix || entry->m_isPostfix) ? 1 : 2;
}

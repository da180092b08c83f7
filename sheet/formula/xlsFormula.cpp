#include "sheet/formula/xlsFormula.h"

#include <cstdio>
#include <cstring>

#include "sheet/formula/xlsOperatorInfo.h"
#include "sheet/xlsA1Reference.h"

namespace {
const xlsFunctionInfo kFunctions[] = {
    {1, "IF", 2, 3},     {4, "SUM", 1, 255},  {19, "PI", 0, 0},    {20, "SQRT", 1, 1},
    {24, "ABS", 1, 1},   {25, "INT", 1, 1},   {27, "ROUND", 2, 2}, {34, "TRUE", 0, 0},
    {35, "FALSE", 0, 0}, {36, "AND", 1, 255}, {37, "OR", 1, 255},  {38, "NOT", 1, 1},
    {39, "MOD", 2, 2},
};

bool sameCaseless(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}
}  // namespace

const xlsFunctionInfo* findFunction(const char* name, size_t length) {
  for (const xlsFunctionInfo& f : kFunctions) {
    if (std::strlen(f.name) == length && sameCaseless(f.name, name, length)) return &f;
  }
  return nullptr;
}

const xlsFunctionInfo* findFunctionByIndex(int32_t index) {
  for (const xlsFunctionInfo& f : kFunctions) {
    if (f.index == index) return &f;
  }
  return nullptr;
}

const char* errorText(int32_t code) {
  static const char* const kTexts[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                       "#NAME?", "#NUM!",   "#N/A",    "#FORMULA!"};
  if (code < 1 || code > 8) return "#N/A";
  return kTexts[code - 1];
}

std::string numberText(double value) {
  if (value == 0) value = 0;  // no "-0"
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15G", value);
  // Exponents without leading zeros or "+" padding beyond Excel's: 1E+20, 1.5E-7.
  std::string s(buf);
  size_t e = s.find('E');
  if (e != std::string::npos && e + 2 < s.size()) {
    size_t digits = e + 2;
    while (digits + 1 < s.size() && s[digits] == '0') s.erase(digits, 1);
  }
  return s;
}

std::string xlsFormula::toText() const {
  // One text per operand on the stack; it grows as needed.
  std::vector<std::string> stack;
  stack.reserve(static_cast<size_t>(peakDepth) + 1);
  for (const xlsToken& t : tokens) {
    std::string s;
    switch (t.code) {
      case kPtgNum:
        s = numberText(t.number);
        break;
      case kPtgStr:
        s.push_back('"');
        for (char c : t.text) {
          if (c == '"') s.push_back('"');
          s.push_back(c);
        }
        s.push_back('"');
        break;
      case kPtgBool:
        s = t.number != 0 ? "TRUE" : "FALSE";
        break;
      case kPtgErr:
        s = errorText(static_cast<int32_t>(t.number));
        break;
      case kPtgName:
        s = t.text;
        break;
      case kPtgRef:
      case kPtgArea: {
        // Stored at the base cell's coordinates; the "$" marks the absolute parts.
        xlsRangeRef ref;
        ref.row1 = t.row1;
        ref.col1 = t.col1;
        ref.row2 = t.row2;
        ref.col2 = t.col2;
        ref.flags1 = static_cast<uint8_t>(((t.relFlags & 1) ? 0 : 2) | ((t.relFlags & 2) ? 0 : 1));
        ref.flags2 = static_cast<uint8_t>(((t.relFlags & 4) ? 0 : 2) | ((t.relFlags & 8) ? 0 : 1));
        ref.isArea = t.code == kPtgArea;
        ref.whole = (t.relFlags & 16) ? 1 : ((t.relFlags & 32) ? 2 : 0);
        appendA1AreaRef(s, ref);
        break;
      }
      case kPtgMissArg:
        break;
      case kPtgFuncVar: {
        const xlsFunctionInfo* f = findFunctionByIndex(t.function);
        size_t n = t.argCount;
        if (n > stack.size()) n = stack.size();
        s = f ? f->name : t.text;
        s.push_back('(');
        for (size_t i = stack.size() - n; i < stack.size(); ++i) {
          if (i != stack.size() - n) s.push_back(',');
          s += stack[i];
        }
        s.push_back(')');
        stack.resize(stack.size() - n);
        break;
      }
      default: {
        const xlsOperatorInfo* op = findOperator(t.code);
        if (op == nullptr || stack.empty()) break;
        if (op->m_isPostfix) {
          stack.back() += op->m_text;
        } else if (op->m_isPrefix) {
          stack.back().insert(0, op->m_text);
        } else if (stack.size() >= 2) {
          std::string right = std::move(stack.back());
          stack.pop_back();
          stack.back() += op->m_text;
          stack.back() += right;
        }
        for (uint8_t p = 0; p < t.parens; ++p) {
          stack.back().insert(0, 1, '(');
          stack.back().push_back(')');
        }
        continue;
      }
    }
    for (uint8_t p = 0; p < t.parens; ++p) s = "(" + s + ")";
    stack.push_back(std::move(s));
  }
  return stack.empty() ? std::string() : stack.back();
}

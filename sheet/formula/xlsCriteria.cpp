#include "sheet/formula/xlsCriteria.h"

#include <cstring>
#include <string>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaContext.h"

namespace {
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

// Caseless wildcard match of the whole text, iterative with one backtrack
// point (the last "*"), so no pattern can make it slow beyond text x pattern.
// "?" takes one character (a whole UTF-8 sequence); "~" makes the character
// after it literal and is dropped before any other character or at the end.
bool xlsWildcardMatch(const std::string& pattern, const std::string& text) {
  auto charEnd = [](const std::string& s, size_t at) {
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
    return at;
  };
  size_t p = 0, t = 0, star = std::string::npos, resume = 0;
  for (;;) {
    // A tilde before nothing special: dropped.
    while (p < pattern.size() && pattern[p] == '~' &&
           (p + 1 >= pattern.size() ||
            (pattern[p + 1] != '*' && pattern[p + 1] != '?' && pattern[p + 1] != '~'))) {
      ++p;
    }
    if (t >= text.size()) break;
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
      continue;
    }
    if (p < pattern.size()) {
      if (pattern[p] == '?') {
        ++p;
        t = charEnd(text, t);
        continue;
      }
      const size_t at = pattern[p] == '~' ? p + 1 : p;
      if (lower(pattern[at]) == lower(text[t])) {
        p = at + 1;
        ++t;
        continue;
      }
    }
    if (star == std::string::npos) return false;
    p = star + 1;
    resume = charEnd(text, resume);
    t = resume;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

int32_t sameTypeCompare(const xlsOperand& a, const xlsOperand& b) {
  if (a.type == xlsOperand::kNumber) return CompareNumbers(a.number, b.number);
  if (a.type == xlsOperand::kText) return xlsCalculator::compareText(a.text, b.text);
  return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
}

bool apply(int32_t op, int32_t c) {
  switch (op) {
    case xlsCriteria::kLe:
      return c <= 0;
    case xlsCriteria::kGe:
      return c >= 0;
    case xlsCriteria::kNe:
      return c != 0;
    case xlsCriteria::kLt:
      return c < 0;
    case xlsCriteria::kEq:
      return c == 0;
    case xlsCriteria::kGt:
      return c > 0;
    default:
      return false;
  }
}
}  // namespace

void xlsCriteria::set(const xlsOperand& criteria, bool date1904) {
  op_ = kEq;
  date1904_ = date1904;
  wildcard_ = false;
  operand_ = xlsOperand();
  if (criteria.type != xlsOperand::kText) {
    operand_ = criteria;
    if (operand_.type == xlsOperand::kEmpty) operand_.setText(std::string());
    return;
  }
  static const char* const kPrefixes[] = {"<=", ">=", "<>", "<", "=", ">"};
  static const int32_t kOperators[] = {kLe, kGe, kNe, kLt, kEq, kGt};
  std::string rest = criteria.text;
  for (size_t i = 0; i < 6; ++i) {
    const size_t n = std::strlen(kPrefixes[i]);
    if (rest.compare(0, n, kPrefixes[i]) == 0) {
      op_ = kOperators[i];
      rest.erase(0, n);
      break;
    }
  }
  double v = 0;
  if (!rest.empty() && xlsCalculator::textToNumber(rest, date1904, &v)) {
    operand_.setNumber(v);
  } else if (xlsCalculator::compareText(rest, "TRUE") == 0 ||
             xlsCalculator::compareText(rest, "FALSE") == 0) {
    operand_.setBool(xlsCalculator::compareText(rest, "TRUE") == 0);
  } else {
    int32_t code = 0;
    for (int32_t c = 1; c <= 7 && code == 0; ++c) {
      if (xlsCalculator::compareText(rest, errorText(c)) == 0) code = c;
    }
    if (code != 0) {
      operand_.setError(code);
    } else {
      wildcard_ = (op_ == kEq || op_ == kNe) && rest.find_first_of("*?") != std::string::npos;
      operand_.setText(std::move(rest));
    }
  }
}

bool xlsCriteria::matches(const xlsOperand* cell, bool textAsZero) const {
  if (op_ == kNone) return false;
  const bool emptyOperand = operand_.type == xlsOperand::kText && operand_.text.empty();
  if (cell == nullptr || cell->type == xlsOperand::kEmpty) {
    // A blank equals the empty text; "<>x" counts blanks, "<>" does not.
    if (emptyOperand) return op_ == kEq;
    return op_ == kNe;
  }
  if (wildcard_) {
    const bool match = cell->type == xlsOperand::kText && xlsWildcardMatch(operand_.text, cell->text);
    return op_ == kEq ? match : !match;
  }
  if (cell->type == operand_.type) return apply(op_, sameTypeCompare(*cell, operand_));
  // A number criteria of equality also takes text that reads as that number.
  double v = 0;
  if ((op_ == kEq || op_ == kNe) && operand_.type == xlsOperand::kNumber &&
      cell->type == xlsOperand::kText && xlsCalculator::textToNumber(cell->text, date1904_, &v)) {
    return apply(op_, CompareNumbers(v, operand_.number));
  }
  // Different kinds of value: only "<>" holds; with text counted as zero a
  // number criteria still differs from a text cell but no longer from a boolean.
  if (op_ != kNe) return false;
  if (textAsZero) return operand_.type == xlsOperand::kNumber && cell->type == xlsOperand::kText;
  return true;
}

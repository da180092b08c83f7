#include "sheet/formula/xlsFuncVarEvaluator.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "sheet/formula/functions/xlsFunctionTable.h"
#include "sheet/formula/xlsCalculator.h"

namespace {

// Index -> family, for the indices 0..372 this evaluator computes.
struct FamilyTable {
  uint8_t family[xlsFuncVarEvaluator::kLastIndex + 1] = {};
  FamilyTable() {
    using E = xlsFuncVarEvaluator;
    static const int16_t kAggregates[] = {0, 1, 5, 6, 7, 12, 36, 37, 46, 100, 169, 183,
                                          193, 194, 321, 345, 368, 369, 370, 371, 372};
    static const int16_t kLookups[] = {8, 9, 28, 29, 64, 78, 101, 102, 148, 150, 219, 255};
    static const int16_t kTexts[] = {13, 14, 70, 82, 109, 115, 116, 120, 124, 197,
                                     204, 205, 206, 208, 209, 336};
    static const int16_t kFinancials[] = {11, 56, 57, 58, 59, 60, 62, 144, 167, 168, 220, 222, 247};
    for (int16_t i : kAggregates) family[i] = E::kAggregate;
    for (int16_t i : kLookups) family[i] = E::kLookup;
    for (int16_t i : kTexts) family[i] = E::kText;
    for (int16_t i : kFinancials) family[i] = E::kFinancial;
  }
};

const FamilyTable& families() {
  static const FamilyTable table;
  return table;
}

}  // namespace

xlsFuncVarEvaluator::Family xlsFuncVarEvaluator::familyOf(int32_t index) {
  if (index < 0 || index > kLastIndex) return kNotComputed;
  return static_cast<Family>(families().family[index]);
}

void xlsFuncVarEvaluator::propagateArgumentErrors(xlsOperand* first, size_t count) {
  double code = 0;
  for (size_t k = count; k-- > 0;) {
    xlsOperand& a = first[k];
    if (a.isError()) code = a.number;
    if (code != 0) a.setError(static_cast<int32_t>(code));
  }
}

bool xlsFuncVarEvaluator::requireNumbers(xlsCalculator& calc, xlsOperand* first, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    if (!calc.toNumber(first[k])) {
      propagateArgumentErrors(first, count);
      return false;
    }
  }
  return true;
}

bool xlsFuncVarEvaluator::requireTexts(xlsCalculator& calc, xlsOperand* first, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    if (!calc.toText(first[k])) {
      propagateArgumentErrors(first, count);
      return false;
    }
  }
  return true;
}

void xlsFuncVarEvaluator::evaluate(xlsCalculator& calc, const xlsToken& token) {
  status_ = kStatusOk;
  std::vector<xlsOperand>& stack = calc.stack_;
  const size_t n = std::min<size_t>(token.argCount & 0xFF, stack.size());
  const size_t first = stack.size() - n;
  const int32_t f = token.function;
  const Family family = familyOf(f);
  if (family == kNotComputed) {
    // Slot first keeps what the first argument's evaluation left there.
    if (n == 0)
      stack.emplace_back();
    else
      stack.resize(first + 1);
    return;
  }
  xlsOperand* args = stack.data() + first;
  xlsOperand result;
  // Unknown entries and short calls take the calculator's common answers
  // (#NAME?, #VALUE!), as does a call by name, which the calculator hands
  // to the add-in functions.
  const xlsFunctionInfo* info =
      f == xlsFunctionInfo::kCallByName ? nullptr : xlsFunctionTable::instance().getByIndex(f);
  const bool common = info == nullptr || static_cast<int32_t>(n) < info->getMinArgs();
  bool done = false;
  if (f == xlsFunctionInfo::kCallByName) {
    // A call by name: the add-in function of that name computes it, once
    // its argument count is within the function's: too few give #N/A, too
    // many #VALUE!.
    const std::string& name = token.text;
    const size_t skip = name.size() > 5 && (name.compare(0, 5, "_xll.") == 0 || name.compare(0, 5, "_XLL.") == 0) ? 5 : 0;
    const xlsFunctionInfo* addIn =
        xlsFunctionTable::instance().findAddIn(name.data() + skip, name.size() - skip);
    if (addIn != nullptr && static_cast<int32_t>(n) < addIn->getMinArgs()) {
      result.setError(7);
      done = true;
    } else if (addIn != nullptr && static_cast<int32_t>(n) > addIn->getMaxArgs()) {
      result.setError(3);
      done = true;
    } else {
      done = addIn != nullptr && addIn->evaluate(calc, token, args, n, &result);
    }
  } else if (!common) {
    switch (family) {
      case kLookup:
        done = calc.evalLookupFunction(f, args, n, &result);
        break;
      case kText:
        // LOG and TRUNC are the calculator's numeric functions, WEEKDAY a date function.
        if (f == 70)
          done = calc.evalDateFunction(f, args, n, &result);
        else if (f != 109 && f != 197)
          done = calc.evalTextFunction(f, args, n, &result);
        break;
      case kFinancial:
        done = f == 220 ? calc.evalDateFunction(f, args, n, &result)
                        : calc.evalFinancialFunction(f, args, n, &result);
        break;
      default:  // aggregates and logical functions: the calculator's aggregation walks
        break;
    }
  }
  if (!done) {
    // The plain statistical aggregates pass over referenced booleans even
    // under the alternate evaluation.
    const bool skip = f == 5 || f == 6 || f == 7 || f == 12 || f == 46 || f == 183 || f == 193 ||
                      f == 194;
    if (skip) calc.skipNonNumeric_ = true;
    calc.computeCall(token, args, n, &result);
    if (skip) calc.skipNonNumeric_ = false;
  }
  if (f == 1 && result.isError() && n > 0) {
    xlsOperand condition = args[0];
    if (!calc.toBoolean(condition)) status_ = kStatusBadCondition;
  }
  calc.storeCall(n, std::move(result));
}

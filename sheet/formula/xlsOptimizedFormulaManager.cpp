#include "sheet/formula/xlsOptimizedFormulaManager.h"

#include <algorithm>
#include <vector>

#include "sheet/formula/functions/xlsFunctionTable.h"

namespace {

// A token whose routine reads the value of a reference it is given exactly
// as a value: the arithmetic, text and comparison operators and the typed
// functions. Other consumers may tell a reference from a value (ISBLANK of
// an empty cell).
bool takesValues(const xlsToken& t) {
  if (t.code >= kPtgAdd && t.code <= kPtgNe) return true;
  if (t.code >= kPtgUplus && t.code <= kPtgPercent) return true;
  if (t.code != kPtgFuncVar) return false;
  switch (t.function) {
    case 20:   // SQRT
    case 21:   // EXP
    case 22:   // LN
    case 24:   // ABS
    case 26:   // SIGN
    case 294:  // NORMSDIST
      return true;
    default:
      return false;
  }
}

// For each token, whether the token that takes its result takes values.
std::vector<uint8_t> valueConsumers(const xlsFormula& f) {
  const size_t n = f.tokens.size();
  std::vector<uint8_t> out(n, 0);
  std::vector<size_t> operands;
  for (size_t i = 0; i < n; ++i) {
    const xlsToken& t = f.tokens[i];
    if (t.code == kPtgAttr) continue;
    size_t take = 0;
    if (t.code == kPtgFuncVar) {
      take = t.argCount;
    } else if (t.code >= kPtgAdd && t.code <= kPtgPercent) {
      take = t.code >= kPtgUplus ? 1 : 2;
    }
    take = std::min(take, operands.size());
    for (size_t k = operands.size() - take; k < operands.size(); ++k)
      out[operands[k]] = takesValues(t) ? 1 : 0;
    operands.resize(operands.size() - take);
    operands.push_back(i);
  }
  return out;
}

}  // namespace

void xlsOptimizedFormulaManager::optimize(xlsFormula* formula) {
  if (formula == nullptr) return;
  const size_t n = formula->tokens.size();
  formula->typed.clear();
  // A token a jump lands on starts a value of its own: it is never the
  // second half of a fused token.
  std::vector<uint8_t> target(n + 1, 0);
  for (const xlsToken& t : formula->tokens) {
    if (t.code != kPtgAttr) continue;
    if (t.jump >= 0 && static_cast<size_t>(t.jump) <= n) target[static_cast<size_t>(t.jump)] = 1;
    for (int32_t j : t.jumps) {
      if (j >= 0 && static_cast<size_t>(j) <= n) target[static_cast<size_t>(j)] = 1;
    }
  }
  const std::vector<uint8_t> classes = xlsTokenClasses(*formula);
  const std::vector<uint8_t> consumers = valueConsumers(*formula);
  std::vector<std::unique_ptr<xlsTypedToken>> typed(n);
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    if (formula->tokens[i].code == kPtgRef && consumers[i] == 0) continue;
    typed[i] = xlsMakeTypedToken(*formula, i, classes, target[i + 1] == 0);
    if (typed[i] == nullptr) continue;
    any = true;
    i += typed[i]->getSpan() - 1;  // a fused token takes the token after it
  }
  if (any) formula->typed.swap(typed);
}

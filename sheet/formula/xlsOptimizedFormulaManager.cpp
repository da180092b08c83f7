#include "sheet/formula/xlsOptimizedFormulaManager.h"

#include <vector>

namespace {

constexpr int16_t kSqrt = 20;
constexpr int16_t kNormsDist = 294;

uint8_t StepFor(const xlsToken& next) {
  switch (next.code) {
    case kPtgAdd:
      return kFusedAdd;
    case kPtgSub:
      return kFusedSubtract;
    case kPtgMul:
      return kFusedMultiply;
    case kPtgDiv:
      return kFusedDivide;
    case kPtgUminus:
      return kFusedNegate;
    case kPtgFuncVar:
      return (next.function == kSqrt || next.function == kNormsDist) && next.argCount == 1
                 ? kFusedFunction
                 : kFusedNone;
    default:
      return kFusedNone;
  }
}

}  // namespace

void xlsOptimizedFormulaManager::optimize(xlsFormula* formula) {
  if (formula == nullptr) return;
  const size_t n = formula->tokens.size();
  formula->fused.clear();
  // A token a jump lands on starts a value of its own: it is never the
  // second half of a fused step.
  std::vector<uint8_t> target(n + 1, 0);
  for (const xlsToken& t : formula->tokens) {
    if (t.code != kPtgAttr) continue;
    if (t.jump >= 0 && static_cast<size_t>(t.jump) <= n) target[static_cast<size_t>(t.jump)] = 1;
    for (int32_t j : t.jumps) {
      if (j >= 0 && static_cast<size_t>(j) <= n) target[static_cast<size_t>(j)] = 1;
    }
  }
  std::vector<uint8_t> plan(n, kFusedNone);
  bool any = false;
  for (size_t i = 0; i + 1 < n; ++i) {
    const xlsToken& t = formula->tokens[i];
    if (t.code != kPtgRef || target[i + 1] != 0) continue;
    const uint8_t step = StepFor(formula->tokens[i + 1]);
    if (step == kFusedNone) continue;
    plan[i] = step;
    any = true;
    ++i;  // the operator is taken
  }
  if (any) formula->fused.swap(plan);
}

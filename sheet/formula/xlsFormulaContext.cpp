#include "sheet/formula/xlsFormulaContext.h"

#include <cmath>

int32_t CompareNumbers(double a, double b) {
  double diff = a - b;
  double tolerance = (a > 399999999999999.56 || a < -399999999999999.56) ? 0.0999999999999999
                                                                         : std::fabs(a * 2.5e-16);
  if (diff > tolerance) return 1;
  if (diff < -tolerance) return -1;
  return 0;
}

xlsCellRecord* xlsFormulaContext::createValueCell(xlsSheet*, int32_t, int32_t) { return nullptr; }

xlsCellRecord* xlsFormulaContext::createFormulaCell(xlsSheet*, int32_t, int32_t) { return nullptr; }

const xlsFormula* xlsFormulaContext::compileFormula(xlsBook*, int32_t, int32_t, int32_t,
                                                    const std::string&, int16_t* error) {
  if (error != nullptr) *error = -1;
  return nullptr;
}

std::string xlsFormulaContext::formulaToText(const xlsFormula*, int32_t, int32_t, bool) {
  return std::string();
}

bool xlsFormulaContext::evaluate(const xlsFormula*, xlsBook*, int32_t, int32_t, int32_t,
                                 xlsOperand*) {
  return false;
}

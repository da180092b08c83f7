/*
 * Answers for a book set without a formula engine: nothing is created, compiled or evaluated, so
 * callers must be ready for null, empty text and false.
 */
#include "sheet/formula/xlsFormulaContext.h"

xlsCellRecord* xlsFormulaContext::createValueCell(xlsSheet*, int32_t, int32_t) { return nullptr; }

xlsCellRecord* xlsFormulaContext::createFormulaCell(xlsSheet*, int32_t, int32_t) { return nullptr; }

const xlsFormula* xlsFormulaContext::compileFormula(xlsBook*, int32_t, int32_t, int32_t,
                                                    const std::string&, int16_t* error) {
  // Nonzero, since 0 stands for success.
  if (error != nullptr) *error = -1;
  return nullptr;
}

std::string xlsFormulaContext::formulaToText(const xlsFormula*, int32_t, int32_t, bool) {
  return std::string();
}

bool xlsFormulaContext::evaluate(const xlsFormula*, xlsBook*, int32_t, int32_t, int32_t,
                                 xlsOperand*) {
  // The result operand is left untouched.
  return false;
}

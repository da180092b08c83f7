// The formula manager a workbook set makes: every formula it keeps gets
// typed tokens over its chain, which run their one operation straight on
// the operand stack: constants, operators, SQRT, EXP, LN, ABS, SIGN, RAND
// and NORMSDIST, value references, and a value reference fused with the
// +, -, *, / or unary minus taking it (A1+B1, -A1) or, when fully
// relative, with SQRT or NORMSDIST (SQRT(A1)). Parsing, text, the stored
// form, dependencies and results are those of the plain manager.
#pragma once

#include "sheet/formula/xlsFormulaManager.h"

class xlsOptimizedFormulaManager : public xlsFormulaManager {
 public:
  void prepareFormula(xlsFormula* formula) override { optimize(formula); }

  // Lays the typed tokens over the formula's chain (replacing any earlier ones).
  static void optimize(xlsFormula* formula);
};

// The formula manager a workbook set makes: every formula it keeps gets an
// evaluation plan that runs a value reference and the operator or function
// taking it (A1+B1, A1*2's A1 ... B1, -A1, SQRT(A1), NORMSDIST(A1)) as one
// step, straight from the cell's number. Parsing, text, the stored form,
// dependencies and results are those of the plain manager.
#pragma once

#include "sheet/formula/xlsFormulaManager.h"

class xlsOptimizedFormulaManager : public xlsFormulaManager {
 public:
  void prepareFormula(xlsFormula* formula) override { optimize(formula); }

  // Builds the formula's plan (replacing any earlier one).
  static void optimize(xlsFormula* formula);
};

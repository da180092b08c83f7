// The formula engine's entry point for the rest of the model, one per book
// set: formula text compiled into formulas that equal formulas share,
// formulas evaluated for a cell and rendered back to text, and the formula
// cells the model stores. Recalculation over the dependency chain is not
// done here yet (a recalculation request changes nothing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/formula/xlsFormulaParser.h"

class xlsFormulaManager : public xlsFormulaContext {
 public:
  xlsFormulaManager() = default;
  ~xlsFormulaManager() override;

  xlsCellRecord* createValueCell(xlsSheet* sheet, int32_t row, int32_t col) override;
  xlsCellRecord* createFormulaCell(xlsSheet* sheet, int32_t row, int32_t col) override;

  const xlsFormula* compileFormula(xlsBook* book, int32_t sheet, int32_t row, int32_t col,
                                   const std::string& text, int16_t* error) override;
  std::string formulaToText(const xlsFormula* formula, int32_t row, int32_t col,
                            bool localeSeparators = false) override;
  bool evaluate(const xlsFormula* formula, xlsBook* book, int32_t sheet, int32_t row, int32_t col,
                xlsOperand* result) override;

  // Formulas held (each distinct chain once).
  size_t getFormulaCount() const { return formulas_.size(); }

 private:
  const xlsFormula* intern(std::unique_ptr<xlsFormula> formula);

  std::vector<std::unique_ptr<xlsFormula>> formulas_;
  std::unordered_multimap<size_t, const xlsFormula*> index_;
  xlsFormulaParser parser_;
};

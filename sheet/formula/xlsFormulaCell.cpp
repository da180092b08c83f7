/*
 * Keeps a cell's borrowed formula and writes the calculator's results into the cell's value. The
 * paths that give the cell a formula (copyFrom, setFormula, swapFormula) report it with noteTaken,
 * because the manager edits a formula in place only when a single cell ever took it. Nothing here
 * frees a formula.
 */
#include "sheet/formula/xlsFormulaCell.h"

#include <cstring>

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/formula/xlsOperand.h"
#include "sheet/book/xlsBook.h"

xlsFormulaCell::xlsFormulaCell(xlsSheet* sheet, int32_t row, int32_t column)
    : xlsCellRecord(sheet), row_(row), column_(static_cast<int16_t>(column)) {
  attributes_ |= kFormula;
}

xlsObj* xlsFormulaCell::clone(void* context) const {
  xlsFormulaCell* copy = new xlsFormulaCell(sheet_, row_, column_);
  copy->copyFrom(this, context);
  return copy;
}

void xlsFormulaCell::copyFrom(const xlsObj* source, void* context) {
  if (source == nullptr || source == this) return;
  xlsCellRecord::copyFrom(source, context);
  // Set again in case the base copy replaced the attributes. A source of another class stops at
  // the next check, leaving position and formula as they were.
  attributes_ |= kFormula;
  if (std::strcmp(source->getClassName(), "xlsFormulaCell") != 0) return;
  const xlsFormulaCell* s = static_cast<const xlsFormulaCell*>(source);
  row_ = s->row_;
  column_ = s->column_;
  formula_ = s->formula_;  // formulas are shared; the manager keeps them
  // Into another workbook: the destination's context makes its own formula
  // (the source's may go with its workbook), naming the source's sheets.
  if (formula_ != nullptr) formula_ = formula_->cloneFor(static_cast<xlsCopyContext*>(context));
  if (formula_ != nullptr) formula_->noteTaken();
  for (int32_t i = 0; i < 4; ++i) arrayRange_[i] = s->arrayRange_[i];
}

xlsObj* xlsFormulaCell::getFormula() const { return const_cast<xlsFormula*>(formula_); }

// An object of another class clears the formula, just as null does.
void xlsFormulaCell::setFormula(xlsObj* formula) {
  formula_ = formula != nullptr && std::strcmp(formula->getClassName(), "xlsFormula") == 0
                 ? static_cast<const xlsFormula*>(formula)
                 : nullptr;
  if (formula_ != nullptr) formula_->noteTaken();
}

const xlsFormula* xlsFormulaCell::swapFormula(const xlsFormula* formula) {
  const xlsFormula* previous = formula_;
  formula_ = formula;
  // Putting back the formula already held must not count as a second taking, or it would look
  // shared.
  if (formula_ != nullptr && formula_ != previous) formula_->noteTaken();
  return previous;
}

bool xlsFormulaCell::hasSubtotal() const {
  return formula_ != nullptr && formula_->containsSubtotal();
}

void xlsFormulaCell::storeResult(const xlsOperand& result) {
  switch (result.type) {
    case xlsOperand::kNumber:
      setNumber(result.number);
      break;
    case xlsOperand::kText:
      setString(utf8ToKrString(result.text.data(), result.text.size()));
      break;
    case xlsOperand::kBoolean:
      setBool(result.number != 0);
      break;
    case xlsOperand::kError:
      // An error's code travels in the operand's number field.
      setError(static_cast<int32_t>(result.number));
      break;
    // Whatever is left, such as an empty result, becomes the number 0.
    default:
      setNumber(0);
      break;
  }
}

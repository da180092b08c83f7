// The formula engine's side of the sheet model, as far as the model needs it
// before the engine itself is built: the tolerant number comparison and the
// workbook's formula context. Until the formula engine lands the context
// makes no cells and compiles nothing ("none"), which every caller treats as
// "no formula support".
#pragma once

#include <cstdint>

class xlsSheet;
class xlsBook;
class xlsCellRecord;

// -1, 0 or 1; within the tolerance the numbers are equal.
int32_t CompareNumbers(double a, double b);

class xlsFormulaContext {
 public:
  virtual ~xlsFormulaContext() = default;
  // A new empty value cell bound to the sheet, or null.
  virtual xlsCellRecord* createValueCell(xlsSheet* sheet, int32_t row, int32_t col);
  // A new formula cell (attribute bit 20), or null.
  virtual xlsCellRecord* createFormulaCell(xlsSheet* sheet, int32_t row, int32_t col);
  // The workbook changed / a cell was prepared: nothing to do without an engine.
  virtual void workbookChanged(xlsBook* book) { (void)book; }
  virtual void cellPrepared(xlsBook* book) { (void)book; }
  virtual void recalculate(xlsBook* book) { (void)book; }
};

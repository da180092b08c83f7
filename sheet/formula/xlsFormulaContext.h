// The formula engine's side of the sheet model: the tolerant number
// comparison and the book set's formula context. This base makes no cells
// and compiles nothing ("none"); the formula manager is the context the
// book set makes.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/formula/xlsReferenceAdjuster.h"

class xlsFormula;
struct xlsOperand;
class xlsSheet;
class xlsBook;
class xlsCellRecord;

// -1, 0 or 1; within the tolerance the numbers are equal. Inline: sorts
// call it for every comparison.
inline int32_t CompareNumbers(double a, double b) {
  const double diff = a - b;
  const double tolerance = (a > 399999999999999.56 || a < -399999999999999.56) ? 0.0999999999999999
                                                                               : std::fabs(a * 2.5e-16);
  if (diff > tolerance) return 1;
  if (diff < -tolerance) return -1;
  return 0;
}

class xlsFormulaContext {
 public:
  virtual ~xlsFormulaContext() = default;
  // A new empty value cell bound to the sheet, or null.
  virtual xlsCellRecord* createValueCell(xlsSheet* sheet, int32_t row, int32_t col);
  // A new formula cell (attribute bit 20), or null.
  virtual xlsCellRecord* createFormulaCell(xlsSheet* sheet, int32_t row, int32_t col);
  // The workbook changed / a cell was prepared: nothing to do without an engine.
  virtual void workbookChanged(xlsBook* book) { (void)book; }
  virtual void cellPrepared(xlsBook* book, int32_t sheet, int32_t row, int32_t col) {
    (void)book, (void)sheet, (void)row, (void)col;
  }
  virtual void recalculate(xlsBook* book) { (void)book; }
  // A cell's value or formula changed (its dependants need computing).
  virtual void cellChanged(xlsBook* book, int32_t sheet, int32_t row, int32_t col) {
    (void)book, (void)sheet, (void)row, (void)col;
  }
  // The cells of a block of a sheet were replaced as a whole (put back
  // from a copy): the workbook changed there.
  virtual void cellsReplaced(xlsBook* book, int32_t sheet, int32_t row1, int32_t col1, int32_t row2,
                             int32_t col2) {
    (void)sheet, (void)row1, (void)col1, (void)row2, (void)col2;
    workbookChanged(book);
  }
  // Sheets of a workbook moved (the sheet at from is now at to, the ones
  // between shifted by one) or deleted (first..last are gone, the later
  // ones moved down): 3-D references follow their sheets.
  virtual void sheetMoved(xlsBook* book, int32_t from, int32_t to) { (void)book, (void)from, (void)to; }
  virtual void sheetsDeleted(xlsBook* book, int32_t first, int32_t last) {
    (void)book, (void)first, (void)last;
  }
  // The model moved the cells of source to destination (inserted, deleted
  // with the delete flag of xlsReferenceAdjuster, or dragged on their
  // sheet): the formulas of every workbook of the set follow.
  virtual void adjustReferences(const xlsCellBlock& source, const xlsCellBlock& destination,
                                uint32_t flags) {
    (void)source, (void)destination, (void)flags;
  }
  // Formula text (UTF-8, without "=") compiled for a cell of a sheet of the
  // book; the formula belongs to the context. Null with *error set on failure.
  virtual const xlsFormula* compileFormula(xlsBook* book, int32_t sheet, int32_t row, int32_t col,
                                           const std::string& text, int16_t* error);
  // Formula text parsed for a cell as compileFormula does, but kept by the
  // caller: out takes the tokens (none on failure), and spans, when given,
  // where each reference stands in the text (xlsReferenceSpan, by token).
  // The parse error, 0 when it parsed; none without an engine.
  virtual int16_t parseReferences(xlsBook* book, int32_t sheet, int32_t row, int32_t col,
                                  const std::string& text, xlsFormula* out,
                                  std::vector<struct xlsReferenceSpan>* spans) {
    (void)book, (void)sheet, (void)row, (void)col, (void)text, (void)out, (void)spans;
    return 4;
  }
  // The formula as text at a cell, with the default separators or the
  // locale's; empty without an engine.
  virtual std::string formulaToText(const xlsFormula* formula, int32_t row, int32_t col,
                                    bool localeSeparators = false);
  // A formula of a cell copied from the source workbook into the
  // destination: the destination's own formula, whose references to the
  // source's sheets name the source workbook. Null without an engine (the
  // copy then holds no formula: never one its source's context owns).
  virtual const xlsFormula* copyFormulaAcross(const xlsFormula* formula, xlsBook* source,
                                              xlsBook* destination) {
    (void)formula, (void)source, (void)destination;
    return nullptr;
  }
  // The formula's value at a cell of a sheet of the book; false without an engine.
  virtual bool evaluate(const xlsFormula* formula, xlsBook* book, int32_t sheet, int32_t row,
                        int32_t col, xlsOperand* result);
};

// Sheet operations that touch the formulas and number formats of a sheet's
// cells: forgetting the computed state of its formulas, and giving a block
// of cells one number format.
#pragma once

#include <cstdint>

#include "sheet/ranges/xlsRange.h"

class xlsCellRecord;
class xlsFormula;
class xlsSheet;

// The formulas of the sheet are computed again at the next recalculation
// (the workbook's formula context hears of it once) and its charts read
// their cells again. False when the sheet holds no formula cell.
bool xlsInvalidateFormulas(xlsSheet* sheet);

// Every cell of the range that exists takes the number format (an index of
// the workbook's number formats) through a cell format of its own, marked
// as setting the number format; the range is cut to the sheet's cells. The
// number of cells changed, or -1 for an index the workbook lacks.
int32_t xlsApplyNumberFormat(xlsSheet* sheet, const xlsRange& range, int32_t numberFormatIndex);

// The formula whose tokens a copy of the cell at (row, col) takes (paste
// and the import of copied formulas): the cell's own. Every formula cell
// holds a formula of its own (the readers expand shared formulas), so no
// cell borrows the formula of another cell's block. Null for a cell
// without a formula; a null cell is looked up at the position.
const xlsFormula* xlsGetFormulaTokens(const xlsSheet* sheet, int32_t row, int32_t col,
                                      const xlsCellRecord* cell);

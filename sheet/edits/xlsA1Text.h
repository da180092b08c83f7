// A1 references written into a text buffer, for the painters, the frame
// and the importers: row numbers, column letters, cells, areas (whole rows
// and columns as the grid's size makes them), sheet-qualified areas and the
// selection-size text. The grid is the small one (65,536 x 256) or the
// large one (1,048,576 x 16,384).
#pragma once

#include <cstdint>

#include "common/text/KrString.h"

class xlsTextBuffer;

void appendRowNumber(int32_t row, xlsTextBuffer* buffer);
void appendColumnLetters(int32_t column, xlsTextBuffer* buffer);
void appendA1CellRef(int32_t row, int32_t column, bool rowAbsolute, bool columnAbsolute,
                     xlsTextBuffer* buffer);
void appendA1AreaRef(int32_t row1, int32_t column1, int32_t row2, int32_t column2, bool row1Absolute,
                     bool column1Absolute, bool row2Absolute, bool column2Absolute, bool forceArea,
                     xlsTextBuffer* buffer, bool largeGrid = false);
// The sheet name (in single quotes, inner quotes doubled, when it needs
// them), "!" and the area.
void appendSheetAreaRef(const KrString& sheet, int32_t row1, int32_t column1, int32_t row2,
                        int32_t column2, bool row1Absolute, bool column1Absolute, bool row2Absolute,
                        bool column2Absolute, bool forceArea, xlsTextBuffer* buffer,
                        bool largeGrid = false);
// "3Rx2C" for a selection of several cells when asked, else the cell's reference.
void appendSelectionSizeText(int32_t row, int32_t column, int32_t row1, int32_t column1, int32_t row2,
                             int32_t column2, bool showSize, xlsTextBuffer* buffer);
KrString cellRefText(int32_t row, int32_t column);

/*
 * Writes zero-based grid positions as A1 text by appending to a buffer the caller owns. The larger
 * forms are built from the smaller: a sheet-qualified area adds the name and then writes the area,
 * which writes its corners as cells, which are column letters and a row number. Functions that
 * test the buffer do nothing when it is null. Nothing clears the buffer, so pieces follow whatever
 * it already holds.
 */
#include "sheet/edits/xlsA1Text.h"

#include <cstdlib>
#include <string>

#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsTextBuffer.h"

void appendRowNumber(int32_t row, xlsTextBuffer* buffer) {
  if (buffer == nullptr) return;
  // Row 0 is written as 1; the sum is 64-bit so the largest int32_t does not overflow.
  buffer->appendAscii(std::to_string(static_cast<int64_t>(row) + 1).c_str());
}

void appendColumnLetters(int32_t column, xlsTextBuffer* buffer) { xlsSheet::appendColumnLetters(column, buffer); }

void appendA1CellRef(int32_t row, int32_t column, bool rowAbsolute, bool columnAbsolute,
                     xlsTextBuffer* buffer) {
  if (buffer == nullptr) return;
  if (columnAbsolute) buffer->appendUnit('$');
  appendColumnLetters(column, buffer);
  if (rowAbsolute) buffer->appendUnit('$');
  appendRowNumber(row, buffer);
}

void appendA1AreaRef(int32_t row1, int32_t column1, int32_t row2, int32_t column2, bool row1Absolute,
                     bool column1Absolute, bool row2Absolute, bool column2Absolute, bool forceArea,
                     xlsTextBuffer* buffer, bool largeGrid) {
  if (buffer == nullptr) return;
  // Zero-based last indexes. The caller must pass the right grid size, since row 65535 is an
  // ordinary row in the large grid.
  const int32_t lastRow = largeGrid ? 1048575 : 65535;
  const int32_t lastColumn = largeGrid ? 16383 : 255;
  // An area ending at the last row is written as columns, without $ signs: columns 1 to 3 give
  // B:D. Tested before the columns, so a whole small grid becomes A:IV.
  if (row2 == lastRow) {
    appendColumnLetters(column1, buffer);
    buffer->appendUnit(':');
    appendColumnLetters(column2, buffer);
    return;
  }
  // Likewise for rows: 2 to 4 give 3:5.
  if (column2 == lastColumn) {
    appendRowNumber(row1, buffer);
    buffer->appendUnit(':');
    appendRowNumber(row2, buffer);
    return;
  }
  appendA1CellRef(row1, column1, row1Absolute, column1Absolute, buffer);
  // A single cell stays B3 unless forceArea asks for B3:B3.
  if (row1 == row2 && column1 == column2 && !forceArea) return;
  buffer->appendUnit(':');
  appendA1CellRef(row2, column2, row2Absolute, column2Absolute, buffer);
}

void appendSheetAreaRef(const KrString& sheet, int32_t row1, int32_t column1, int32_t row2,
                        int32_t column2, bool row1Absolute, bool column1Absolute, bool row2Absolute,
                        bool column2Absolute, bool forceArea, xlsTextBuffer* buffer, bool largeGrid) {
  if (buffer == nullptr) return;
  // One character outside the plain set quotes the whole name, so the scan must finish before
  // anything is written. A space, a hyphen or an apostrophe does it; units above 0x7F do not.
  bool quote = false;
  const uint16_t* u = reinterpret_cast<const uint16_t*>(sheet.unicode());
  const int32_t n = static_cast<int32_t>(sheet.length());
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t c = u[i];
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == ':' || c == '[' || c == ']' || c > 0x7F;
    if (!plain) quote = true;
  }
  if (quote) buffer->appendUnit('\'');
  for (int32_t i = 0; i < n; ++i) {
    buffer->appendUnit(u[i]);
    // Year's becomes 'Year''s'!, as a lone apostrophe would end the quoted name.
    if (quote && u[i] == '\'') buffer->appendUnit('\'');
  }
  if (quote) buffer->appendUnit('\'');
  buffer->appendUnit('!');
  appendA1AreaRef(row1, column1, row2, column2, row1Absolute, column1Absolute, row2Absolute, column2Absolute,
                  forceArea, buffer, largeGrid);
}

void appendSelectionSizeText(int32_t row, int32_t column, int32_t row1, int32_t column1, int32_t row2,
                             int32_t column2, bool showSize, xlsTextBuffer* buffer) {
  if (buffer == nullptr) return;
  // Corners may come in either order: rows 4 to 2 count as 3. The product is 64-bit because a full
  // large grid has 2^34 cells.
  const int64_t rows = std::llabs(static_cast<int64_t>(row2) - row1) + 1;
  const int64_t cols = std::llabs(static_cast<int64_t>(column2) - column1) + 1;
  if (showSize && rows * cols > 1) {
    buffer->appendAscii((std::to_string(rows) + "Rx" + std::to_string(cols) + "C").c_str());
    return;
  }
  appendColumnLetters(column, buffer);
  appendRowNumber(row, buffer);
}

KrString cellRefText(int32_t row, int32_t column) {
  xlsTextBuffer b;
  appendA1CellRef(row, column, false, false, &b);
  return b.toString();
}

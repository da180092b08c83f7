// Lines of tab-separated fields into a block of cells (a text file opened as
// a workbook, text pasted from the clipboard): each field is read as typing
// would read it, so numbers and dates in a recognised pattern become numbers
// with a matching format and everything else text. The text is read twice:
// once for the block's size, which must fit the grid, then into the cells.
#include <algorithm>

#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/import/XlsCfbFile.h"
#include "sheet/import/XlsOleFile.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsTextBuffer.h"
#include "sheet/values/xlsValue.h"

namespace {
constexpr int32_t kMaxFieldUnits = 32767;
constexpr int32_t kCategoryText = 9;
constexpr uint32_t kImportUndoKind = 0x480002;
}  // namespace

int32_t xlsSheet::importDelimitedText(XlsCharInput* input) {
  xlsRange block(0, 0, 0, 0);
  return importDelimitedText(&block, input, false, false);
}

int32_t xlsSheet::importDelimitedText(xlsRange* block, XlsCharInput* device, bool plainCells, bool recordUndo) {
  if (block == nullptr || device == nullptr || book_ == nullptr || block->row1 < 0 || block->col1 < 0) return 0;
  // The size: every line counts (an empty one too, a last line break adds
  // none); the widest line gives the columns.
  device->rewind();
  int64_t lines = 0, fields = 0, onLine = 1;
  bool lineOpen = false, afterReturn = false;
  for (uint16_t u = device->next(); u != 0; u = device->next()) {
    if (u == 10 && afterReturn) {
      afterReturn = false;  // the line feed of a pair
      continue;
    }
    afterReturn = u == 13;
    if (u == 13 || u == 10) {
      ++lines;
      fields = std::max(fields, onLine);
      onLine = 1;
      lineOpen = false;
      continue;
    }
    lineOpen = true;
    if (u == 9) ++onLine;
  }
  if (lineOpen) {
    ++lines;
    fields = std::max(fields, onLine);
  }
  if (lines == 0) return kEditDone;
  const int64_t lastRow = int64_t{block->row1} + lines - 1, lastCol = int64_t{block->col1} + fields - 1;
  if (lastRow > xlsLastRow() || lastCol > xlsLastColumn()) return 0;
  block->row2 = static_cast<int32_t>(lastRow);
  block->col2 = static_cast<int32_t>(lastCol);
  if (!xlsCheckBlockProtection(this, *block, 3)) return kEditProtected;
  if (recordUndo) {
    if (xlsFrame* frame = GetSheetFrame())
      frame->recordEditWithArea(kImportUndoKind, 0, block->row1, block->col1, block->row2, block->col2,
                                static_cast<int32_t>(lines));
  }
  clearBlock(block->row1, block->col1, block->row2, block->col2, false, 0, plainCells ? kClearContents : kClearAll,
             plainCells, true);
  if (block->row2 + 1 > getCount()) setCount(block->row2 + 1, false);
  xlsFormulaContext* fc = book_->getFormulaContext();
  xlsNumFormatContext* numbers = book_->getNumFormatContext();
  device->rewind();
  xlsTextBuffer field;
  int32_t row = block->row1, col = block->col1;
  bool lineHasCells = false;
  uint16_t u = device->next();
  for (;;) {
    // One field: its units up to a tab, a line end or the end; past what a
    // cell holds the rest is passed over (never half a surrogate pair).
    field.clear();
    bool full = false;
    while (u != 0 && u != 9 && u != 10 && u != 13) {
      if (field.getLength() < kMaxFieldUnits)
        field.appendUnit(u);
      else
        full = true;
      u = device->next();
    }
    if (full) {
      const uint16_t last = field.charAt(field.getLength() - 1);
      if (last >= 0xD800 && last <= 0xDBFF) field.truncate(field.getLength() - 1);
    }
    if (field.getLength() > 0 && row <= block->row2 && col <= block->col2) {
      xlsCellRecord* cell = nullptr;
      if (plainCells) {
        cell = prepareCell(row, col, false, true, false, false);
      } else {
        xlsRow* line = getOrCreateRow(row);
        if (line->getCount() < block->col2 + 1) line->setCount(block->col2 + 1, false);
        cell = fc != nullptr ? fc->createValueCell(this, row, col) : nullptr;
        if (cell == nullptr) cell = new xlsCellRecord(this);
        cell->setFormatIndex(getDefaultFormatIndex(row, col));
        if (xlsCellRecord* old = line->cellAt(col)) old->release();
        line->setAt(col, cell);
      }
      if (cell != nullptr) {
        lineHasCells = true;
        xlsValue parsed;
        int32_t pattern = 0;
        const int32_t kind = getNumberFormatKind(row, col);
        const bool number = kind != kCategoryText && parsed.parseText(&field, numbers, kind == 7, &pattern);
        if (!number) {
          cell->setText(&field);
        } else if (parsed.getType() == xlsValue::kBoolean) {
          cell->setBool(parsed.getNumber() != 0);
        } else if (parsed.getType() == xlsValue::kError) {
          cell->setError(static_cast<int32_t>(parsed.getNumber()));
        } else {
          cell->setNumber(parsed.getNumber());
          if (plainCells) {
            applyDetectedFormat(cell, pattern);
          } else {
            // A new cell shows what was recognised whatever number format
            // its line gave it.
            const int32_t index = builtInFormatForPattern(pattern);
            const xlsCellFormat* own = book_->getCellFormatOf(cell);
            if (index > 0 && book_->getNumberFormatAt(index) != nullptr && own != nullptr &&
                own->formatIndex != index)
              setCellNumberFormat(cell, KrString(), index);
          }
        }
      }
    }
    if (u == 9) {
      ++col;
      u = device->next();
      continue;
    }
    // A line end (a carriage return and a line feed count once) or the end.
    if (!lineHasCells) pruneAt(row);
    if (u == 0) break;
    if (u == 13) {
      u = device->next();
      if (u == 10) u = device->next();
    } else {
      u = device->next();
    }
    if (u == 0) break;
    ++row;
    col = block->col1;
    lineHasCells = false;
    if (row > block->row2) break;
  }
  trim();
  announceToWorkbook();
  xlsNotifyRowsChanged(this, block->row1, block->row2, false, false);
  return kEditDone;
}

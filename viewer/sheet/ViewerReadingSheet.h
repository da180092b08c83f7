// The cells of the sheet on view as the reading text sees them: read only,
// over the sheet the frame's painter shows. Rows and columns are 0-based.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrRect.h"

class xlsFrame;
class xlsSheet;

class SheetReadingCells {
 public:
  // The frame's current sheet (none without a frame or sheet).
  explicit SheetReadingCells(xlsFrame* frame);
  bool valid() const { return m_sheet != nullptr; }
  // The rows the sheet's cells use (-1, -1 without cells).
  int32_t firstRow() const { return m_firstRow; }
  int32_t lastRow() const { return m_lastRow; }
  // The first column at or after `col` of `row` that holds a cell; -1
  // when the row holds none from there on.
  int32_t nextCell(int32_t row, int32_t col) const;
  // The text the cell shows, as UTF-16 units (no NUL units); empty for an
  // empty cell or one off the sheet.
  void shownText(int32_t row, int32_t col, std::vector<uint16_t>* out) const;
  // The cell's rectangle on its page in pixels at the resolutions and
  // zoom: false for a cell off the page.
  bool cellRect(int32_t row, int32_t col, int32_t resX, int32_t resY, int32_t zoom, KrRect* out) const;

 private:
  xlsFrame* m_frame = nullptr;
  xlsSheet* m_sheet = nullptr;
  int32_t m_firstRow = -1, m_lastRow = -1, m_firstCol = -1, m_lastCol = -1;
};

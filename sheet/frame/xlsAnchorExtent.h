// How far a drawing object's cell anchor reaches, in twips and in cells,
// for the used-extent walks of the frame. The anchor's pixel rectangle and
// the row and column sizes are sheet/objects/xlsObjectAnchor.h's.
#pragma once

#include <cstdint>

class xlsSheet;
class xlsSheetObj;

// Twip offsets of an anchor's corners: x1/y1 the widths and heights before
// the first column and row, x2/y2 those through the last ones (hidden rows
// and columns count 0).
struct xlsAnchorTwips {
  int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
xlsAnchorTwips SumRowColSizes(const xlsSheet* sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2);

// The last row and column an object covers: its anchor's second cell, or
// for an object anchored at one cell, where its own extent reaches.
void GetObjectCoveredEnd(const xlsSheet* sheet, const xlsSheetObj* object, int32_t* lastRow, int32_t* lastCol);

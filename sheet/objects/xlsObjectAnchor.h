// Where a drawing object lies on its sheet at zoom 100, from its anchor
// alone (no view needed): the sheet export and the used-extent walks ask
// it before any paint.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class xlsSheet;
class xlsSheetObj;

// The size of a row (isRow) or column: 0 when hidden or past the table; in
// pixels at `resolution` (size x resolution / 1440) unless inTwips.
int32_t GetRowColSize(const xlsSheet* sheet, int32_t index, bool isRow, bool inTwips, int32_t resolution = 96);

// The object's pixel rectangle at zoom 100 and `resolution`: the rows and
// columns before its anchor's corners, plus its offsets (twips for objects
// read with twips offsets, else fractions of the corner cells: 1/1024 of
// the column, 1/256 of the row). Objects that keep their own size (one-cell
// and absolute anchors) span their extent from the first corner. False
// without a sheet, an object or row and column tables.
bool GetObjectAnchorRect(const xlsSheet* sheet, const xlsSheetObj* object, KrRect* out, int32_t resolution = 96);

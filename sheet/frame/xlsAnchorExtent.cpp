/*
 * Measures anchors with the running positions of a sheet's row and column lists, so an extent is a
 * difference of positions and its last cell is found by bisection. Without both lists
 * SumRowColSizes gives zeros and GetObjectCoveredEnd gives the anchor's second cell.
 */
#include "sheet/frame/xlsAnchorExtent.h"

#include <algorithm>

#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// The index whose run ends the extent that starts `offset` twips into
// `first` and is `extent` twips long (the last index of the axis at most).
int32_t coveredEnd(const xlsRowColInfoList* list, int32_t first, int64_t offset, int64_t extent) {
  // Finds the first index whose far edge is at or past the end. With columns of 1000 twips, first
  // 2, offset 500 and extent 1500, the end is 4000 and the answer is 3: an object ending exactly
  // on an edge does not reach the next column.
  const int64_t end = list->positionOf(first) + offset + extent;
  int32_t lo = first, hi = list->maxIndex;
  if (lo >= hi) return std::max(first, 0);
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (list->positionOf(mid + 1) < end) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

}  // namespace

xlsAnchorTwips SumRowColSizes(const xlsSheet* sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  xlsAnchorTwips t;
  const xlsRowColInfoList* rows = sheet != nullptr ? sheet->getRowInfoList() : nullptr;
  const xlsRowColInfoList* cols = sheet != nullptr ? sheet->getColumnInfoList() : nullptr;
  if (rows == nullptr || cols == nullptr) return t;
  t.y1 = rows->positionOf(row1);
  t.y2 = rows->positionOf(row2 + 1);
  t.x1 = cols->positionOf(col1);
  t.x2 = cols->positionOf(col2 + 1);
  return t;
}

void GetObjectCoveredEnd(const xlsSheet* sheet, const xlsSheetObj* object, int32_t* lastRow, int32_t* lastCol) {
  if (sheet == nullptr || object == nullptr || lastRow == nullptr || lastCol == nullptr) return;
  const xlsAnchor& a = object->anchor;
  *lastRow = a.row2;
  *lastCol = a.col2;
  const xlsRowColInfoList* rows = sheet->getRowInfoList();
  const xlsRowColInfoList* cols = sheet->getColumnInfoList();
  if (object->anchorKind == 2 || rows == nullptr || cols == nullptr) return;
  // Offsets as the anchor rectangle reads them: twips, or cell fractions.
  const int64_t dy = object->ooxmlOffsets ? a.dy1 : int64_t{rows->sizeOrZero(a.row1)} * a.dy1 / 256;
  const int64_t dx = object->ooxmlOffsets ? a.dx1 : int64_t{cols->sizeOrZero(a.col1)} * a.dx1 / 1024;
  *lastRow = coveredEnd(rows, a.row1, dy, std::max(object->extHeight, 0));
  *lastCol = coveredEnd(cols, a.col1, dx, std::max(object->extWidth, 0));
}

/*
 * Converts an object's cell anchor into a rectangle and, in updateGeometry, a rectangle back into
 * an anchor. GetObjectAnchorRect starts from the summed positions of the corner cells and adds the
 * offsets, read as twips or as fractions of a cell according to ooxmlOffsets. LocateEdge goes the
 * other way by a binary search over the same positions.
 */
#include "sheet/objects/xlsObjectAnchor.h"

#include <algorithm>
#include <cstdint>

#include "common/services/KrUnits.h"
#include "graphics/shape/KrShape.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

constexpr int64_t kFar = int64_t{1} << 30;

// Twips to pixels at zoom 100, for values past 32 bits too.
int64_t ToPx(int64_t twips, int32_t resolution) {
  // The clamp has to come before the cast: 5000000000 twips do not fit in 32 bits and become
  // 1073741824 here.
  const int64_t t = std::max(-kFar, std::min(twips, kFar));
  return KrLogToPixel(static_cast<int32_t>(t), resolution, 10000);
}

}  // namespace

int32_t GetRowColSize(const xlsSheet* sheet, int32_t index, bool isRow, bool inTwips, int32_t resolution) {
  if (sheet == nullptr || index < 0) return 0;
  const xlsRowColInfoList* list = isRow ? sheet->getRowInfoList() : sheet->getColumnInfoList();
  if (list == nullptr) return 0;
  const int32_t twips = list->sizeOrZero(index);
  if (inTwips || twips <= 0) return std::max(twips, 0);
  // The product is taken in 64 bits and cut toward zero: 290 twips at 96 give 27840 / 1440 = 19
  // pixels.
  return static_cast<int32_t>(static_cast<int64_t>(twips) * resolution / 1440);
}

bool GetObjectAnchorRect(const xlsSheet* sheet, const xlsSheetObj* object, KrRect* out, int32_t resolution) {
  if (sheet == nullptr || object == nullptr || out == nullptr || resolution <= 0) return false;
  const xlsRowColInfoList* rows = sheet->getRowInfoList();
  const xlsRowColInfoList* cols = sheet->getColumnInfoList();
  if (rows == nullptr || cols == nullptr) return false;
  const xlsAnchor& a = object->anchor;
  const int32_t row1 = std::max(a.row1, 0), col1 = std::max(a.col1, 0);
  const int32_t row2 = std::max(a.row2, row1), col2 = std::max(a.col2, col1);
  int64_t y1 = ToPx(rows->positionOf(row1), resolution);
  int64_t x1 = ToPx(cols->positionOf(col1), resolution);
  // This is the far edge of the last cell; both branches below take the cell's size off again
  // before adding the second offset.
  int64_t y2 = ToPx(rows->positionOf(row2) + rows->sizeOrZero(row2), resolution);
  int64_t x2 = ToPx(cols->positionOf(col2) + cols->sizeOrZero(col2), resolution);
  const int64_t lastHeight = GetRowColSize(sheet, row2, true, false, resolution);
  const int64_t lastWidth = GetRowColSize(sheet, col2, false, false, resolution);
  if (object->ooxmlOffsets) {
    y1 += ToPx(a.dy1, resolution);
    x1 += ToPx(a.dx1, resolution);
    y2 = y2 - lastHeight + ToPx(a.dy2, resolution);
    x2 = x2 - lastWidth + ToPx(a.dx2, resolution);
  } else {
    const int64_t firstHeight = GetRowColSize(sheet, row1, true, false, resolution);
    const int64_t firstWidth = GetRowColSize(sheet, col1, false, false, resolution);
    // Half the divisor is added to round: dy1 of 128 in a row of 21 pixels gives (2688 + 128) /
    // 256 = 11.
    y1 += (a.dy1 * firstHeight + 128) / 256;
    x1 += (a.dx1 * firstWidth + 512) / 1024;
    y2 = y2 - lastHeight + (a.dy2 * lastHeight + 128) / 256;
    x2 = x2 - lastWidth + (a.dx2 * lastWidth + 512) / 1024;
  }
  // This replaces the second corner worked out above, so dx2 and dy2 do not count for these
  // objects.
  if (object->anchorKind != 2) {
    x2 = x1 + ToPx(object->extWidth, resolution);
    y2 = y1 + ToPx(object->extHeight, resolution);
  }
  // Sums can pass kFar, so they are held again before narrowing. A far edge that lies before the
  // near one is pulled up to it.
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::max(-kFar, std::min(v, kFar))); };
  *out = KrRect(clamp(x1), clamp(y1), clamp(std::max(x1, x2)), clamp(std::max(y1, y2)));
  return true;
}

// ---- laying an object out again from its anchor or its rectangle

namespace {

// The row or column holding the edge (twips from the sheet's start) and the
// distance into it: hidden ones take no room, so an edge never lands in
// one; past the last index the edge stays in the last.
void LocateEdge(const xlsRowColInfoList& list, int64_t edge, int32_t last, int32_t* index, int16_t* offset) {
  edge = std::max<int64_t>(edge, 0);
  int32_t lo = 0, hi = last;
  while (lo < hi) {
    // Rounded up so that lo = mid makes progress: with lo 4 and hi 5, rounding down would give 4
    // again without end.
    const int32_t mid = lo + (hi - lo + 1) / 2;
    // Equal positions move on to the later index: with starts 0, 100 and 100 (the second column
    // hidden), an edge at 100 ends at index 2.
    if (list.positionOf(mid) <= edge) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  *index = lo;
  *offset = static_cast<int16_t>(std::min<int64_t>(edge - list.positionOf(lo), 32767));
}

}  // namespace

// The logical rectangle has to be settled first, since width, height and position are read from it
// at the end. A filled rectangle rewrites the anchor only when offsets are in twips; otherwise the
// anchor stays as it was.
void xlsSheetObj::updateGeometry() {
  const bool empty = logical.left == 0 && logical.top == 0 && logical.right == 0 && logical.bottom == 0;
  const xlsRowColInfoList* rows = m_pSheet != nullptr ? m_pSheet->getRowInfoList() : nullptr;
  const xlsRowColInfoList* cols = m_pSheet != nullptr ? m_pSheet->getColumnInfoList() : nullptr;
  // An empty rectangle gives no place to anchor to: the anchor stands and
  // gives the rectangle instead.
  if (ooxmlOffsets && !empty && rows != nullptr && cols != nullptr) {
    const bool large = m_pBook != nullptr && m_pBook->isLargeGrid();
    const int32_t lastRow = large ? 1048575 : 65535, lastCol = large ? 16383 : 255;
    const KrRect r = logical;
    LocateEdge(*cols, std::min(r.left, r.right), lastCol, &anchor.col1, &anchor.dx1);
    LocateEdge(*rows, std::min(r.top, r.bottom), lastRow, &anchor.row1, &anchor.dy1);
    LocateEdge(*cols, std::max(r.left, r.right), lastCol, &anchor.col2, &anchor.dx2);
    LocateEdge(*rows, std::max(r.top, r.bottom), lastRow, &anchor.row2, &anchor.dy2);
  }
  if (empty) {
    KrRect r;
    // At 1440 pixels to the inch a pixel is a twip, the unit LocateEdge works in. On failure the
    // rectangle stays empty.
    if (GetObjectAnchorRect(m_pSheet, this, &r, 1440)) logical = r;
  }
  auto extent = [](int32_t from, int32_t to) {
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(int64_t{to} - from, INT32_MAX)));
  };
  width = extent(logical.left, logical.right);
  height = extent(logical.top, logical.bottom);
  setRotation(m_pShape != nullptr ? m_pShape->m_nRotation : m_nRotation);
  scaleX = scaleY = 100;
  scaleLock = 0;
  // The shape model keeps no angle of its own for the text: it turns with
  // the shape.
  textAngle = 0;
  position = KrPoint(logical.left, logical.top);
}

// Pixel rectangles of the painter's layout back to cell anchors: where a new
// or moved drawing object lands on the sheet.
#include <algorithm>

#include "sheet/paint/xlsPainter.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"

namespace {

int64_t PxToTwips(int64_t px, int32_t resolution) {
  if (px <= 0 || resolution <= 0) return 0;
  return (px * 1440 + resolution / 2) / resolution;
}

// The cell (index) under a pixel of a layout read left to right, and the
// twips from the cell's start to the pixel.
struct AxisPlace {
  int32_t index = 0;
  int64_t offset = 0;
};

AxisPlace Locate(const rclist& rc, const xlsRowColInfoList& info, int32_t areaFirst,
                 int32_t resolution, int64_t px) {
  auto startOf = [&](int32_t i) -> int64_t {
    return rc.isMirrored() ? int64_t{rc.getStartPx()} + rc.getEndPx() - rc.at(i).endPx
                           : rc.at(i).startPx;
  };
  AxisPlace place;
  int32_t baseIndex = areaFirst;
  int64_t basePx = rc.getStartPx();
  const int32_t n = rc.count();
  if (n > 0) {
    for (int32_t i = 0; i < n; ++i) {
      const int64_t s = startOf(i), e = s + (rc.at(i).endPx - rc.at(i).startPx);
      if (px >= s && px < e) {
        place.index = rc.at(i).index;
        place.offset =
            std::min<int64_t>(PxToTwips(px - s, resolution), info.sizeOrZero(place.index));
        return place;
      }
    }
    basePx = startOf(0);
    baseIndex = rc.at(0).index;
    if (px >= basePx) {
      // Past the laid-out records: the sheet's sizes carry on after the last.
      basePx = startOf(n - 1) + (rc.at(n - 1).endPx - rc.at(n - 1).startPx);
      baseIndex = rc.at(n - 1).index + 1;
    }
  }
  const int32_t last = std::max(info.maxIndex, 0);
  baseIndex = std::max(0, std::min(baseIndex, last));
  if (px < basePx) {
    place.index = baseIndex;
    return place;
  }
  const int64_t target = info.positionOf(baseIndex) + PxToTwips(px - basePx, resolution);
  // The last index whose start lies at or before the target (a hidden
  // index starts where the next one does, so the answer is a shown one).
  int32_t lo = baseIndex, hi = last;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo + 1) / 2;
    if (info.positionOf(mid) <= target) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  place.index = lo;
  place.offset = std::min<int64_t>(target - info.positionOf(lo), info.sizeOrZero(lo));
  return place;
}

int16_t OffsetValue(const AxisPlace& p, const xlsRowColInfoList& info, bool twips, int32_t unit) {
  if (twips) return static_cast<int16_t>(std::min<int64_t>(p.offset, 32767));
  const int64_t size = info.sizeOrZero(p.index);
  if (size <= 0) return 0;
  return static_cast<int16_t>(std::min<int64_t>(unit, (p.offset * unit + size / 2) / size));
}

}  // namespace

bool xlsPainter::anchorFromRect(const KrRect& rect, bool twipsOffsets, xlsAnchor* out) const {
  if (out == nullptr || m_pSheet == nullptr) return false;
  const xlsRowColInfoList* rows = m_pSheet->getRowInfoList();
  const xlsRowColInfoList* cols = m_pSheet->getColumnInfoList();
  if (rows == nullptr || cols == nullptr) return false;
  int64_t left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
  const int64_t top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
  if (m_cols.isMirrored()) {
    // A right-to-left sheet: the columns run from the right edge.
    const int64_t both = int64_t{m_cols.getStartPx()} + m_cols.getEndPx();
    const int64_t l = both - right;
    right = both - left;
    left = l;
  }
  const AxisPlace c1 = Locate(m_cols, *cols, m_area.col1, m_nResX, left);
  const AxisPlace c2 = Locate(m_cols, *cols, m_area.col1, m_nResX, right);
  const AxisPlace r1 = Locate(m_rows, *rows, m_area.row1, m_nResY, top);
  const AxisPlace r2 = Locate(m_rows, *rows, m_area.row1, m_nResY, bottom);
  xlsAnchor a;
  a.col1 = c1.index;
  a.col2 = std::max(c2.index, c1.index);
  a.row1 = r1.index;
  a.row2 = std::max(r2.index, r1.index);
  a.dx1 = OffsetValue(c1, *cols, twipsOffsets, 1024);
  a.dx2 = OffsetValue(c2, *cols, twipsOffsets, 1024);
  a.dy1 = OffsetValue(r1, *rows, twipsOffsets, 256);
  a.dy2 = OffsetValue(r2, *rows, twipsOffsets, 256);
  *out = a;
  return true;
}

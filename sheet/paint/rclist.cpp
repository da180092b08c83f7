#include "sheet/paint/rclist.h"

#include <algorithm>

#include "sheet/xlsSheet.h"

namespace {
constexpr int64_t kMaxPx = int64_t{1} << 30;
}  // namespace

int64_t rclist::twipsToPx(int64_t twips, int32_t resolution) {
  if (twips <= 0 || resolution <= 0) return 0;
  return (twips * resolution + 720) / 1440;
}

int64_t rclist::lay(const xlsSheet* sheet, bool rows, int32_t first, int32_t last, int32_t resolution,
                    int64_t start) {
  int64_t twips = 0;
  const int64_t origin = start;
  for (int32_t i = first; i <= last; ++i) {
    const int32_t size = rows ? sheet->getRowHeight(i) : sheet->getColumnWidth(i);
    if (size <= 0) continue;
    twips += size;
    const int64_t end = origin + twipsToPx(twips, resolution);
    if (end > kMaxPx) break;
    rcitem item;
    item.index = i;
    item.startPx = static_cast<int32_t>(start);
    item.endPx = static_cast<int32_t>(end);
    items_.push_back(item);
    start = end;
  }
  return start;
}

void rclist::build(const xlsSheet* sheet, bool rows, int32_t first, int32_t last,
                   int32_t resolution, int32_t originPx) {
  items_.clear();
  first_ = first;
  origin_ = originPx;
  startPx_ = endPx_ = originPx;
  frozenFirst_ = frozenCount_ = frozenRecords_ = 0;
  frozenEndPx_ = originPx;
  mirrored_ = false;
  if (sheet == nullptr || first < 0 || last < first) return;
  endPx_ = static_cast<int32_t>(lay(sheet, rows, first, last, resolution, originPx));
}

void rclist::buildFrozen(const xlsSheet* sheet, bool rows, int32_t frozenFirst, int32_t frozenCount,
                         int32_t first, int32_t last, int32_t resolution, int32_t originPx,
                         int32_t shiftPx) {
  if (frozenCount <= 0 || frozenFirst < 0 || sheet == nullptr || last < frozenFirst) {
    // Nothing frozen on this axis: the scrolling records alone, moved back
    // by the shift; the area still starts at the origin.
    build(sheet, rows, first, last, resolution, originPx - std::max(shiftPx, 0));
    startPx_ = frozenEndPx_ = originPx;
    endPx_ = std::max(endPx_, originPx);
    return;
  }
  const int32_t frozenLast =
      static_cast<int32_t>(std::min<int64_t>(int64_t{frozenFirst} + frozenCount - 1, last));
  build(sheet, rows, frozenFirst, frozenLast, resolution, originPx);
  frozenFirst_ = frozenFirst;
  frozenCount_ = frozenLast - frozenFirst + 1;
  frozenRecords_ = count();
  frozenEndPx_ = endPx_;
  const int32_t from = std::max(first, frozenFirst_ + frozenCount_);
  if (from > last) return;
  const int64_t start = int64_t{frozenEndPx_} - std::max(shiftPx, 0);
  const int64_t end = lay(sheet, rows, from, last, resolution, start);
  endPx_ = static_cast<int32_t>(std::max<int64_t>(end, frozenEndPx_));
}

void rclist::mirror() {
  for (rcitem& item : items_) {
    const int32_t s = startPx_ + endPx_ - item.endPx;
    item.endPx = startPx_ + endPx_ - item.startPx;
    item.startPx = s;
  }
  mirrored_ = !mirrored_;
}

int32_t rclist::find(int32_t index) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), index,
                             [](const rcitem& item, int32_t v) { return item.index < v; });
  if (it == items_.end() || it->index != index) return -1;
  return static_cast<int32_t>(it - items_.begin());
}

int32_t rclist::indexAtPixel(int32_t px) const {
  for (const rcitem& item : items_) {
    if (px >= item.startPx && px < item.endPx) return item.index;
  }
  return -1;
}

bool rclist::getSpan(int32_t a, int32_t b, int32_t* startPx, int32_t* endPx) const {
  auto lo = std::lower_bound(items_.begin(), items_.end(), a,
                             [](const rcitem& item, int32_t v) { return item.index < v; });
  if (lo == items_.end() || lo->index > b) return false;
  auto hi = std::upper_bound(items_.begin(), items_.end(), b,
                             [](int32_t v, const rcitem& item) { return v < item.index; });
  *startPx = std::min(lo->startPx, (hi - 1)->startPx);
  *endPx = std::max(lo->endPx, (hi - 1)->endPx);
  return true;
}

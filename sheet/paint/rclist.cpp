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

void rclist::build(const xlsSheet* sheet, bool rows, int32_t first, int32_t last,
                   int32_t resolution, int32_t originPx) {
  items_.clear();
  first_ = first;
  origin_ = originPx;
  startPx_ = endPx_ = originPx;
  mirrored_ = false;
  if (sheet == nullptr || first < 0 || last < first) return;
  int64_t twips = 0;
  int64_t start = originPx;
  for (int32_t i = first; i <= last; ++i) {
    const int32_t size = rows ? sheet->getRowHeight(i) : sheet->getColumnWidth(i);
    if (size <= 0) continue;
    twips += size;
    const int64_t end = originPx + twipsToPx(twips, resolution);
    if (end > kMaxPx) break;
    rcitem item;
    item.index = i;
    item.startPx = static_cast<int32_t>(start);
    item.endPx = static_cast<int32_t>(end);
    items_.push_back(item);
    start = end;
  }
  endPx_ = static_cast<int32_t>(start);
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

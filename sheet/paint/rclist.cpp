/*
 * Lays out a run of a sheet's rows or columns as records of pixel start and end, and answers
 * hit-test, span and boundary questions about them. Each build path resets the state in begin,
 * appends visible indexes in rising order through lay, and closes with noteBuilt. Frozen records
 * come first in the list and scrolling ones follow. Questions that reach past the records walk the
 * stored sizes from scrollFirst_, which starts at scrollOriginPx_. Mirroring comes after a build
 * and flips just the records and the flag, so the queries convert between the flipped and the
 * logical, left-to-right pixels themselves.
 */
#include "sheet/paint/rclist.h"

#include <algorithm>

#include "sheet/ranges/xlsRange.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "storage/KrContainerTimeCheck.h"

namespace {
// Largest pixel a record may end at, 2^30, which keeps record edges within int32_t. The arithmetic
// before the cast runs in 64 bits.
constexpr int64_t kMaxPx = int64_t{1} << 30;
}  // namespace

// A twip is 1/1440 inch, and adding 720, half the divisor, rounds to the nearest pixel. At 96 dots
// per inch, 8 twips give (768 + 720) / 1440 = 1 and 7 twips give 1392 / 1440 = 0. A size or
// resolution of zero or less gives 0.
int64_t rclist::twipsToPx(int64_t twips, int32_t resolution) {
  if (twips <= 0 || resolution <= 0) return 0;
  return (twips * resolution + 720) / 1440;
}

// Appends one record for each visible index in [first, last] and returns the pixel after the last
// one. The caller passes in walked the stored sizes it has already skipped, with start including
// their pixels. Ends are rounded from the running sum so that errors don't build up: with 100-twip
// sizes at 96 dots per inch, rounding to nearest puts them at 7, 13 and 20, where adding rounded
// sizes would give 7, 14 and 21.
int64_t rclist::lay(const xlsSheet* sheet, bool rows, int32_t first, int32_t last,
                    int32_t resolution, int64_t start, bool* complete, int64_t stopPx, int64_t walked) {
  bindMetrics(sheet, rows, resolution);
  int64_t stored = walked;
  // The walk's anchor: every end is rounded from the sum since it.
  const int64_t origin = start - metrics_.pixelsOf(walked);
  if (complete != nullptr) *complete = true;
  for (int32_t i = first; i <= last && start < stopPx; ++i) {
    const int32_t size = metrics_.getStoredSize(i);
    if (size <= 0) {
      // A hidden run is passed at once.
      const xlsRowColInfo* run = metrics_.getInfo(i);
      if (run == nullptr) break;
      // The loop's own increment then moves to the index after the run. The outer max keeps i from
      // going backward, and the inner min keeps it from passing last.
      i = std::max(i, std::min(run->last, last));
      continue;
    }
    stored += size;
    const int64_t end = origin + metrics_.pixelsOf(stored);
    // Checked before the record is stored, so the casts below can't overflow at the end. This is
    // the one exit that clears complete; running into stopPx or a missing run leaves it true.
    if (end > kMaxPx) {
      if (complete != nullptr) *complete = false;
      break;
    }
    rcitem item;
    item.index = i;
    item.startPx = static_cast<int32_t>(start);
    item.endPx = static_cast<int32_t>(end);
    items_.push_back(item);
    start = end;
  }
  return start;
}

// Rebinding happens when the sheet or the axis changes. Otherwise the metrics stay bound and take
// just the new resolution, so any metrics handed in through setMetrics for the same sheet and axis
// stay in use.
void rclist::bindMetrics(const xlsSheet* sheet, bool rows, int32_t resolution) {
  if (metrics_.getSheet() != sheet || metrics_.isRows() != rows) {
    const xlsSheetWindow* window = sheet != nullptr ? sheet->peekWindow() : nullptr;
    metrics_.set(sheet, window, nullptr, resolution, resolution, rows ? 0 : xlsSheet::getDefaultDigitWidth(), rows);
  } else {
    metrics_.setResolution(resolution);
  }
}

void rclist::setMetrics(const rcmetrics& metrics) {
  metrics_ = metrics;
  // The records keep the resolution they were laid at until the next layout.
  if (sheet_ != nullptr && sheet_ == metrics.getSheet() && rows_ == metrics.isRows()) metrics_.setResolution(resolution_);
}

// Must run before anything is laid, because it clears the frozen counts and the mirror flag that
// later steps rely on. Both sections start out empty at the origin.
void rclist::begin(const xlsSheet* sheet, bool rows, int32_t resolution, int32_t originPx) {
  items_.clear();
  bindMetrics(sheet, rows, resolution);
  sheet_ = sheet;
  rows_ = rows;
  resolution_ = resolution;
  origin_ = originPx;
  startPx_ = endPx_ = originPx;
  frozenFirst_ = frozenCount_ = frozenRecords_ = 0;
  frozenEndPx_ = originPx;
  mirrored_ = false;
  scrollFirst_ = 0;
  scrollOriginPx_ = originPx;
}

int64_t rclist::layScrolling(int32_t first, int32_t last, int64_t start) {
  const int32_t maxIndex = getMaxIndex();
  // Raises the start to minIndex_, but no further than the largest index, so a minimum beyond the
  // axis still leaves that last index to be shown.
  const int32_t from = std::max(first, std::min(minIndex_, maxIndex));
  const int32_t to = std::min(last, maxIndex);
  scrollFirst_ = from;
  scrollOriginPx_ = static_cast<int32_t>(start);
  if (from > to) return start;
  const int32_t before = count();
  bool complete = true;
  const int64_t end = lay(sheet_, rows_, from, to, resolution_, start, &complete);
  // The walk reached the largest index the view may show: the section
  // ends after the last record.
  if (complete && last >= maxIndex && count() > before) items_.back().bLast = 1;
  return end;
}

namespace {
// The stored sizes of indexes [from, to), a size run at a time. Forward
// walks can cross a whole grid axis: before each step that starts at a
// multiple of 50 the engine may be handed over when its slice is spent.
int64_t WalkSizes(const xlsRowColInfoList* info, int32_t from, int32_t to, bool timeChecked) {
  int64_t sum = 0;
  // The end is at least i + 1, so the walk advances even on a run that ends early. For a run
  // covering 0 to 9 at size 300, walking [4, 8) takes one step and adds 300 * 4 = 1200. Hidden
  // runs are stepped over and add nothing.
  for (int32_t i = from; i < to;) {
    if (timeChecked && i % 50 == 0) KrContainerTimeCheck();
    const xlsRowColInfo* run = info->lookup(i);
    if (run == nullptr) break;  // beyond the axis: nothing more to add
    const int32_t end = static_cast<int32_t>(std::max<int64_t>(i + int64_t{1}, std::min<int64_t>(int64_t{run->last} + 1, to)));
    if (run->hidden == 0 && run->size > 0) sum += int64_t{run->size} * (end - i);
    i = end;
  }
  return sum;
}
}  // namespace

// Places records from layFrom on as if everything from first had been laid. start is the pixel of
// the walk's first index, not of layFrom, and may lie far before the area. With 300-twip sizes at
// 20 pixels each, start -100 and five indexes skipped, the first record starts at 0.
int64_t rclist::layScrollingFrom(int32_t first, int32_t layFrom, int32_t last, int64_t start) {
  const int32_t maxIndex = getMaxIndex();
  const int32_t from = std::max(first, std::min(minIndex_, maxIndex));
  const int32_t to = std::min(last, maxIndex);
  // Set before the early return below, so that later walks have their anchor even when no record
  // is laid.
  scrollFirst_ = from;
  scrollOriginPx_ = static_cast<int32_t>(std::clamp<int64_t>(start, INT32_MIN, INT32_MAX));
  const int32_t lay0 = std::max(from, layFrom);
  if (lay0 > to || metrics_.getInfoList() == nullptr) return start;
  // What lies between the walk's start and the first index laid is
  // summed by its size runs.
  const int64_t walked = WalkSizes(metrics_.getInfoList(), from, lay0, false);
  const int32_t before = count();
  bool complete = true;
  const int64_t end =
      lay(sheet_, rows_, lay0, to, resolution_, start + metrics_.pixelsOf(walked), &complete, INT64_MAX, walked);
  if (complete && last >= maxIndex && count() > before) items_.back().bLast = 1;
  return end;
}

// Lays [first, last] with positions measured from anchor, which sits at anchorPx. Invalid
// arguments leave an empty list at the area's start. The end is held at or after that start, since
// the records may all lie before it.
void rclist::buildFrom(const xlsSheet* sheet, bool rows, int32_t anchor, int64_t anchorPx, int32_t first,
                       int32_t last, int32_t resolution, int32_t areaStartPx) {
  begin(sheet, rows, resolution, areaStartPx);
  first_ = first;
  scrollFirst_ = anchor;
  int64_t end = areaStartPx;
  if (sheet != nullptr && anchor >= 0 && first >= anchor && last >= first)
    end = layScrollingFrom(anchor, first, last, anchorPx);
  endPx_ = static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(end, areaStartPx), -kMaxPx, kMaxPx));
  // The anchor lies this far before the area's start: pixel questions
  // beyond the records walk from it.
  noteBuilt(static_cast<int32_t>(std::clamp<int64_t>(int64_t{areaStartPx} - scrollOriginPx_, INT32_MIN, INT32_MAX)));
}

// Finds the index that covers px pixels after the start of anchor, without touching the records. A
// negative px counts as 0, and an offset past the axis gives the last valid index.
int32_t rclist::indexAtOffset(const xlsSheet* sheet, bool rows, int32_t resolution, int32_t anchor, int64_t px) {
  bindMetrics(sheet, rows, resolution);
  const int32_t last = getLastValid();
  const xlsRowColInfoList* info = metrics_.getInfoList();
  if (info == nullptr || anchor >= last) return std::max(0, std::min(anchor, last));
  return indexAtRunWalk(info, std::max(anchor, 0), last, std::max<int64_t>(px, 0),
                        [this](int64_t stored) { return metrics_.pixelsOf(stored); });
}

// Skips whole runs until one ends beyond px, then searches inside it by halving, which needs
// pixels to never fall as the sum grows. For a run of 20-pixel indexes starting at 5 and px 45,
// the ends are 20, 40 and 60, so the third index, 7, is the answer. Hidden and zero-sized runs
// can't match, though last may be returned as the fallback.
int32_t rclist::indexAtRunWalk(const xlsRowColInfoList* info, int32_t first, int32_t last, int64_t px,
                               const std::function<int64_t(int64_t)>& pixels) {
  int64_t walked = 0;
  for (int32_t i = first; i <= last;) {
    const xlsRowColInfo* run = info->lookup(i);
    if (run == nullptr) break;
    const int32_t runLast = std::min(std::max(run->last, i), last);
    const int64_t size = run->hidden == 0 ? std::max(run->size, 0) : 0;
    const int64_t count = int64_t{runLast} - i + 1;
    if (size > 0 && pixels(walked + size * count) > px) {
      // In this run: the first index whose end passes px.
      int64_t lo = 0, hi = count - 1;
      while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (pixels(walked + size * (mid + 1)) > px) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
      return static_cast<int32_t>(i + lo);
    }
    walked += size * count;
    i = runLast + 1;
  }
  return last;
}

// Signed pixel distance from the start of anchor to the start of index, negative when index comes
// first. Indexes are clamped to one past the last valid one, whose start is the end of the axis.
int64_t rclist::offsetOf(const xlsSheet* sheet, bool rows, int32_t resolution, int32_t anchor, int32_t index) {
  bindMetrics(sheet, rows, resolution);
  const xlsRowColInfoList* info = metrics_.getInfoList();
  if (info == nullptr) return 0;
  const int32_t last = getLastValid() + 1;
  const int32_t a = std::clamp(anchor, 0, last), b = std::clamp(index, 0, last);
  return b >= a ? metrics_.pixelsOf(WalkSizes(info, a, b, false)) : -metrics_.pixelsOf(WalkSizes(info, b, a, false));
}

// The plain case: no frozen part and no shift. layScrolling may move scrollFirst_ up to minIndex_,
// which is why noteBuilt comes after it.
void rclist::build(const xlsSheet* sheet, bool rows, int32_t first, int32_t last,
                   int32_t resolution, int32_t originPx) {
  begin(sheet, rows, resolution, originPx);
  first_ = first;
  scrollFirst_ = first;
  if (sheet != nullptr && first >= 0 && last >= first)
    endPx_ = static_cast<int32_t>(layScrolling(first, last, originPx));
  noteBuilt(0);
}

// Reads frozenRecords_ and the last record, so it has to follow the layout and precede any
// mirroring. With no scrolling record, the first and last laid indexes both fall back to
// scrollFirst_.
void rclist::noteBuilt(int32_t shiftPx) {
  // An area's layout: everything laid is complete (the area, not a view
  // edge, ended it).
  firstLaid_ = scrollFirst_;
  lastLaid_ = lastCompleteRC_ = count() > frozenRecords_ ? items_.back().index : scrollFirst_;
  lastPx_ = count() > 0 ? items_.back().endPx : startPx_;
  laidScrollPx_ = shiftPx;
}

void rclist::buildFrozen(const xlsSheet* sheet, bool rows, int32_t frozenFirst, int32_t frozenCount,
                         int32_t first, int32_t last, int32_t resolution, int32_t originPx,
                         int32_t shiftPx) {
  // A layFrom of -1 lies below every valid first index, so the max against it starts the records
  // at first.
  buildFrozen(sheet, rows, frozenFirst, frozenCount, first, -1, last, resolution, originPx, shiftPx);
}

// Lays the frozen indexes from the origin, then the scrolling ones starting shiftPx before the
// frozen end. With the frozen end at 60 and a shift of 5, the first scrolling record starts at 55,
// partly beneath the frozen part. A negative shift counts as 0.
void rclist::buildFrozen(const xlsSheet* sheet, bool rows, int32_t frozenFirst, int32_t frozenCount,
                         int32_t first, int32_t layFrom, int32_t last, int32_t resolution, int32_t originPx,
                         int32_t shiftPx) {
  rows_ = rows;  // the axis' limits below are this axis'
  if (frozenCount <= 0 || frozenFirst < 0 || sheet == nullptr || last < frozenFirst) {
    // Nothing frozen on this axis: the scrolling records alone, moved back
    // by the shift; the area still starts at the origin.
    buildFrom(sheet, rows, first, int64_t{originPx} - std::max(shiftPx, 0), std::max(first, layFrom), last,
              resolution, originPx);
    return;
  }
  const int32_t frozenLast = static_cast<int32_t>(
      std::min<int64_t>(int64_t{frozenFirst} + frozenCount - 1, std::min(last, getMaxIndex())));
  begin(sheet, rows, resolution, originPx);
  first_ = frozenFirst;
  if (frozenLast >= frozenFirst) {
    endPx_ = static_cast<int32_t>(lay(sheet, rows, frozenFirst, frozenLast, resolution, originPx));
  }
  // These come after begin, which zeroes them, and before the scrolling records are added, so that
  // count() here covers the frozen records alone.
  frozenFirst_ = frozenFirst;
  frozenCount_ = std::max(frozenLast - frozenFirst + 1, 0);
  frozenRecords_ = count();
  if (frozenRecords_ > 0) items_.back().bLast = 1;
  frozenEndPx_ = endPx_;
  // Keeps an index from being laid twice: with indexes 0 and 1 frozen and first at 1, scrolling
  // begins at 2. It also keeps the whole list in rising order for the binary searches.
  const int32_t from = std::max(first, frozenFirst_ + frozenCount_);
  scrollFirst_ = from;
  scrollOriginPx_ = frozenEndPx_ - std::max(shiftPx, 0);
  if (from <= last) {
    const int64_t end = layScrollingFrom(from, layFrom, last, int64_t{frozenEndPx_} - std::max(shiftPx, 0));
    // Scrolling records may all end beneath the frozen part, and the area still has to cover that
    // part.
    endPx_ = static_cast<int32_t>(std::max<int64_t>(end, frozenEndPx_));
  }
  noteBuilt(std::max(shiftPx, 0));
}

// Logical pixel at which index starts in the scrolling part, whether or not it was laid. The
// result ignores mirroring, and indexes before scrollFirst_ are subtracted from its origin.
int64_t rclist::walkPx(int32_t index) const {
  const xlsRowColInfoList* info = sheet_ != nullptr ? metrics_.getInfoList() : nullptr;
  if (info == nullptr) return scrollOriginPx_;
  const int32_t last = getLastValid() + 1;
  const int32_t a = std::clamp(scrollFirst_, 0, last), b = std::clamp(index, 0, last);
  return b >= a ? scrollOriginPx_ + metrics_.pixelsOf(WalkSizes(info, a, b, false))
                : scrollOriginPx_ - metrics_.pixelsOf(WalkSizes(info, b, a, false));
}

void rclist::mirrorWithin(int32_t startPx, int32_t endPx) {
  startPx_ = startPx;
  endPx_ = std::max(startPx, endPx);
  mirror();
}

// Reflects each record within [startPx_, endPx_): in an area from 0 to 100, a record at 10 to 30
// moves to 70 to 90. A second call restores it. frozenEndPx_ and scrollOriginPx_ stay logical, so
// they must not be compared with mirrored record pixels.
void rclist::mirror() {
  for (rcitem& item : items_) {
    // Held aside because the new end is computed from the old start.
    const int32_t s = startPx_ + endPx_ - item.endPx;
    item.endPx = startPx_ + endPx_ - item.startPx;
    item.startPx = s;
  }
  mirrored_ = !mirrored_;
}

// Returns the record's position in the list, or -1 for an index that has no record, such as a
// hidden one.
int32_t rclist::find(int32_t index) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), index,
                             [](const rcitem& item, int32_t v) { return item.index < v; });
  if (it == items_.end() || it->index != index) return -1;
  return static_cast<int32_t>(it - items_.begin());
}

int32_t rclist::indexAtPixel(int32_t px) const {
  // The first match wins, and frozen records are stored first, so where a shifted scrolling record
  // runs beneath the frozen part the frozen index is returned.
  for (const rcitem& item : items_) {
    if (px >= item.startPx && px < item.endPx) return item.index;
  }
  return -1;
}

// Works on indexes that need not have records themselves, using the outermost records inside [a,
// b]. Min and max are needed because pixels fall as indexes rise on a mirrored list. On false the
// outputs are left untouched.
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

// Drops the separate view limit as well, so getMaxIndex follows the new value until maxIndex_ is
// set again. A negative index goes back to the grid's own last row or column.
void rclist::setLastValid(int32_t index) {
  lastValid_ = index;
  maxIndex_ = -1;
}

int32_t rclist::getLastValid() const {
  if (lastValid_ >= 0) return lastValid_;
  return rows_ ? xlsLastRow() : xlsLastColumn();
}

int32_t rclist::getMaxIndex() const {
  const int32_t lastValid = getLastValid();
  return maxIndex_ >= 0 ? std::min(maxIndex_, lastValid) : lastValid;
}

int32_t rclist::sizeInPixels(int32_t index) const {
  if (sheet_ == nullptr) return 0;
  return metrics_.getSizeInPixels(index);
}

int64_t rclist::positionPx(const xlsRowColInfoList* info, int32_t index, int64_t baseTwips,
                           int64_t basePx) const {
  // As the layout places them: rounded from the twips since the base.
  const int64_t twips = info->positionOf(index) - baseTwips;
  return basePx + metrics_.pixelsOf(twips);
}

// Undoes the reflection for one record: in an area from 0 to 100, a mirrored record ending at 90
// has its logical start at 10.
int64_t rclist::logicalStart(int32_t record) const {
  const rcitem& item = items_[static_cast<size_t>(record)];
  return mirrored_ ? int64_t{startPx_} + endPx_ - item.endPx : item.startPx;
}

int64_t rclist::logicalEnd(int32_t record) const {
  const rcitem& item = items_[static_cast<size_t>(record)];
  return mirrored_ ? int64_t{startPx_} + endPx_ - item.startPx : item.endPx;
}

int32_t rclist::hitLogical(int64_t px, int16_t scale, bool inFrozen, int32_t* index, int64_t* start,
                           int64_t* end) const {
  *index = 0;
  *start = *end = px;
  const xlsRowColInfoList* info = sheet_ == nullptr ? nullptr : metrics_.getInfoList();
  if (info == nullptr) return 0;
  // Picks the base that positions are measured from. Without inFrozen, a pixel over the frozen
  // part is matched against the scrolling indexes that would lie there.
  const bool frozen = inFrozen && frozenCount_ > 0;
  const int64_t baseTwips = info->positionOf(frozen ? frozenFirst_ : scrollFirst_);
  const int64_t basePx = frozen ? startPx_ : scrollOriginPx_;
  auto at = [&](int32_t i) { return positionPx(info, i, baseTwips, basePx); };
  if (px < at(0)) {
    *start = *end = at(0);
    return 0;
  }
  // The last index starting at or before the pixel (positions never fall
  // with the index; a hidden one starts where the next does).
  int32_t lo = 0, hi = getLastValid();
  while (lo < hi) {
    // Rounds up so that lo = mid makes progress when two candidates remain. Among indexes with
    // equal starts the last is kept, which passes over hidden ones: with starts 0, 20, 20, 40 and
    // index 1 hidden, pixel 20 gives index 2.
    const int32_t mid = lo + (hi - lo + 1) / 2;
    if (at(mid) <= px) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  *index = lo;
  *start = at(lo);
  *end = at(lo + 1);
  if (px >= *end || *end <= *start) return scale;  // past the grid's last index
  const int64_t size = *end - *start;
  // How far into the index the pixel lies, in parts of scale and rounded to nearest. Five pixels
  // into a 20-pixel index at scale 100 gives (10 + 500) / 20 = 25.
  return static_cast<int32_t>((size / 2 + int64_t{scale} * (px - *start)) / size);
}

int32_t rclist::hitTest(int32_t px, int32_t* index, int16_t* fraction, int16_t scale,
                        bool inFrozen) const {
  // The extra 1 is there because px names a pixel and not an edge: in a mirrored area from 0 to
  // 100, pixel 99 is logical pixel 0.
  const int64_t lp = mirrored_ ? int64_t{startPx_} + endPx_ - 1 - px : px;
  int32_t i = 0;
  int64_t s = 0, e = 0;
  const int32_t f = hitLogical(lp, scale, inFrozen, &i, &s, &e);
  if (index != nullptr) *index = i;
  if (fraction != nullptr) *fraction = static_cast<int16_t>(f);
  return f;
}

void rclist::hitTestStore(int32_t px, int16_t scale, bool inFrozen) {
  hitTest(px, &hitIndex_, &hitFraction_, scale, inFrozen);
}

// Chooses the nearer edge of the index under px and returns the pixel before it. For an index at
// 20 to 40 and scale 100, pixel 25 gives fraction 25 and so 19, while pixel 30 gives 50 and so 39.
int32_t rclist::nearestBoundary(int32_t px, int16_t scale) const {
  if (sheet_ == nullptr) return px;
  const int64_t lp = mirrored_ ? int64_t{startPx_} + endPx_ - 1 - px : px;
  int32_t index = 0;
  int64_t s = 0, e = 0;
  const int32_t f = hitLogical(lp, scale, false, &index, &s, &e);
  // Each line lies on the last pixel before the edge it marks (on a
  // mirrored list the edges swap sides).
  const int64_t edge = f < scale / 2 ? s : e;
  const int64_t real = mirrored_ ? int64_t{startPx_} + endPx_ - edge : edge;
  return static_cast<int32_t>(std::max<int64_t>(-kMaxPx, std::min<int64_t>(real - 1, kMaxPx)));
}

// Stores the range's pixels widened by one on both sides, so a record at 20 to 40 gives 19 to 41.
// A range without records gives a strip two pixels wide around the boundary where it would lie. On
// false the stored location keeps its old values.
bool rclist::locateRange(int32_t first, int32_t last, bool enable) {
  if (last < first) std::swap(first, last);
  if (!getVisibleRange(&visible_, first, last, enable)) return false;
  const int32_t lo = items_.front().index, hi = items_.back().index;
  // A scrolling record shows from the frozen part's end (from the area's
  // start without one).
  auto visibleStart = [&](int32_t k) {
    return std::max(logicalStart(k), int64_t{k >= frozenRecords_ ? frozenEndPx_ : startPx_});
  };
  int64_t a, b;
  const int32_t n = count();
  if (last < lo) {
    a = visibleStart(0) - 1, b = a + 2;
  } else if (first > hi) {
    a = logicalEnd(n - 1) - 1, b = a + 2;
  } else {
    auto k1 = std::lower_bound(items_.begin(), items_.end(), first,
                               [](const rcitem& item, int32_t v) { return item.index < v; }) -
              items_.begin();
    auto k2 = std::upper_bound(items_.begin(), items_.end(), last,
                               [](int32_t v, const rcitem& item) { return v < item.index; }) -
              items_.begin() - 1;
    if (k1 > k2) {
      // Nothing of the range is laid out: the boundary it lies at.
      a = visibleStart(static_cast<int32_t>(k1)) - 1, b = a + 2;
    } else {
      a = visibleStart(static_cast<int32_t>(k1)) - 1;
      b = logicalEnd(static_cast<int32_t>(k2)) + 1;
      // The last record need not end furthest: with the frozen end at 60, a scrolling record
      // shifted to 45 to 58 ends before it.
      for (auto k = k1; k <= k2; ++k) b = std::max(b, logicalEnd(static_cast<int32_t>(k)) + 1);
    }
  }
  if (mirrored_) {
    const int64_t both = int64_t{startPx_} + endPx_;
    // Reflection swaps the edges, so the new start comes from the old end.
    const int64_t m = both - b;
    b = both - a;
    a = m;
  }
  locStartPx_ = static_cast<int32_t>(a);
  locEndPx_ = static_cast<int32_t>(b);
  return true;
}

// Writes just the row or the column of cell, whichever this list's axis is, and leaves the other
// as it was. When no record covers px and orNext is false, cell is untouched.
bool rclist::indexAtPixel(int32_t px, xlsCellPosition* cell, bool orNext) const {
  int32_t index = indexAtPixel(px);
  if (index < 0) {
    if (!orNext) return false;
    // Before the cells (the heading band): the first index; past the laid
    // records: the next one.
    const int64_t lp = mirrored_ ? int64_t{startPx_} + endPx_ - 1 - px : px;
    index = lp < startPx_ ? 0 : static_cast<int32_t>(std::min<int64_t>(int64_t{lastLaid_} + 1, getMaxIndex()));
  }
  if (cell != nullptr) {
    if (rows_) {
      cell->row = index;
    } else {
      cell->col = index;
    }
  }
  return true;
}

// Gives the logical pixels of [first, last] even where parts of it have no record. Laid indexes
// take their records' edges, and the rest is walked from the anchor a0 at pixel p0. laidOnly
// selects the scrolling part over the frozen one, and absolute has an effect just together with
// it.
void rclist::spanLogical(int32_t first, int32_t last, bool laidOnly, bool absolute, int64_t* start,
                         int64_t* end) const {
  *start = *end = 0;
  const xlsRowColInfoList* info = sheet_ != nullptr ? metrics_.getInfoList() : nullptr;
  if (info == nullptr) return;
  if (last < first) std::swap(first, last);
  first = std::max(first, 0);
  last = std::max(std::min(last, getLastValid()), 0);
  // The part whose records anchor the walk: [k0, k1) of the records, its
  // first index a0 starting at pixel p0.
  int32_t k0 = 0, k1 = frozenRecords_, a0 = frozenFirst_;
  int64_t p0 = startPx_;
  if (laidOnly) {
    k0 = frozenRecords_;
    k1 = count();
    if (absolute) {
      // As if not scrolled: the first index after the frozen part at its end.
      a0 = frozenRecords_ > 0 ? static_cast<int32_t>(std::min<int64_t>(int64_t{frozenFirst_} + frozenCount_, getLastValid()))
                              : 0;
      p0 = frozenEndPx_;
      // An empty record range forces the walk from a0, since the laid records carry the scroll
      // shift.
      k1 = k0;
    } else {
      a0 = firstLaid_;
      p0 = int64_t{frozenEndPx_} - laidScrollPx_;
    }
  }
  const bool laid = k1 > k0;
  // With no records this is a0 - 1, so the forward walk at the end starts at a0 itself with a base
  // of 0.
  const int32_t partLast = laid ? items_[static_cast<size_t>(k1) - 1].index : a0 - 1;
  const int64_t a0Pos = info->positionOf(a0);
  // Pixels from the running sum since a0, as the records were placed.
  auto at = [&](int64_t storedSinceA0) { return p0 + metrics_.pixelsOf(storedSinceA0); };
  auto firstRecordFrom = [&](int32_t index) {
    return static_cast<int32_t>(
        std::lower_bound(items_.begin() + k0, items_.begin() + k1, index,
                         [](const rcitem& item, int32_t v) { return item.index < v; }) -
        items_.begin());
  };
  auto lastRecordUpTo = [&](int32_t index) {
    return static_cast<int32_t>(
               std::upper_bound(items_.begin() + k0, items_.begin() + k1, index,
                                [](int32_t v, const rcitem& item) { return v < item.index; }) -
               items_.begin()) -
           1;
  };
  // A screen's walk may start far before its first record: the indexes
  // between are walked from a0 as well.
  const int32_t firstIndex = laid ? items_[static_cast<size_t>(k0)].index : a0;
  // Before the part: walked backward from a0.
  if (first < a0) {
    // With a0 at 5 and pixel 100, and 20-pixel indexes of 300 twips, first 3 gives a sum of 600
    // and a start of 60. If last is also 3, the end is 300 back from a0, at 80.
    const int64_t toFirst = WalkSizes(info, first, a0, false);
    *start = at(-toFirst);
    if (last < a0) {
      *end = at(-(toFirst - WalkSizes(info, first, last + 1, false)));
      return;
    }
  } else if (laid && first < firstIndex) {
    *start = at(WalkSizes(info, a0, first, false));
    if (last < firstIndex) {
      *end = at(WalkSizes(info, a0, last + 1, false));
      return;
    }
  } else if (laid && first <= partLast) {
    *start = logicalStart(firstRecordFrom(first));
  }
  if (laid && last < firstIndex) {
    *end = at(WalkSizes(info, a0, last + 1, false));
    return;
  }
  if (laid && last <= partLast) {
    // If last is hidden, the nearest record before it supplies the end. If the part has none that
    // early, the span closes at its first record's start.
    const int32_t k = lastRecordUpTo(last);
    *end = k >= k0 ? logicalEnd(k) : logicalStart(k0);
    return;
  }
  // After the part: walked forward from the index after its last one.
  const int32_t from = partLast + 1;
  const int64_t base = info->positionOf(from) - a0Pos;
  const int32_t endIndex = static_cast<int32_t>(std::min<int64_t>(int64_t{last} + 1, getLastValid() + int64_t{1}));
  if (first >= from) {
    // first was not capped at the last valid index, so a range wholly past the axis collapses to
    // an empty span at the axis end.
    const int64_t toFirst = WalkSizes(info, from, std::min(first, endIndex), true);
    *start = at(base + toFirst);
    *end = at(base + toFirst + WalkSizes(info, std::min(first, endIndex), endIndex, true));
  } else {
    *end = at(base + WalkSizes(info, from, endIndex, true));
  }
}

void rclist::getSpan(int32_t first, int32_t last, int32_t out[2], bool laidOnly, bool absolute) const {
  out[0] = out[1] = 0;
  // clear() keeps the vector's capacity, so a list that held records once and is empty now still
  // goes on to the walk below.
  if (items_.capacity() == 0) return;  // never laid out
  int64_t s = 0, e = 0;
  spanLogical(first, last, laidOnly, absolute, &s, &e);
  if (mirrored_) {
    const int64_t both = int64_t{startPx_} + endPx_;
    const int64_t m = both - e;
    e = both - s;
    s = m;
  }
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::max(-kMaxPx, std::min(v, kMaxPx))); };
  out[0] = clamp(s);
  out[1] = clamp(e);
}

void rclist::getSpanStore(int32_t first, int32_t last, bool laidOnly, bool absolute) {
  int32_t out[2];
  getSpan(first, last, out, laidOnly, absolute);
  spanStart_ = out[0];
  spanEnd_ = out[1];
}

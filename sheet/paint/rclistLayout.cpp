// rclist as a view lays it out: requests (first index, last index, frozen
// part, limits) kept until a layout answers them within the view area,
// page breaks in print mode, and the scroll questions of the view: what is
// visible, where the largest first index lies, how far a new layout moved
// the old picture, the scroll bar position and sheet-absolute pixels.
#include <algorithm>
#include <climits>

#include "platform/BTrace.h"
#include "sheet/paint/rclist.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"

namespace {
// Ceiling for a record's end, 1,073,741,824 pixels. layEach() and layout() stop before a record
// would pass it, so ends summed in 64 bits can be narrowed to int32_t without overflow.
constexpr int64_t kMaxPx = int64_t{1} << 30;

// Clamps instead of wrapping: 3,000,000,000 becomes 2,147,483,647. For values without the kMaxPx
// check, such as a start moved by the scroll offset.
int32_t Saturate32(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(v, INT32_MAX)));
}
}  // namespace

rclist::~rclist() = default;

// reset() goes through this list too, so a new field has to be added here: one left out would
// survive a reset as well as be missed by a copy.
void rclist::copyFrom(const rclist& other) {
  // Everything but the kept previous layout.
  items_ = other.items_;
  frozenFirst_ = other.frozenFirst_;
  frozenCount_ = other.frozenCount_;
  frozenRecords_ = other.frozenRecords_;
  frozenEndPx_ = other.frozenEndPx_;
  first_ = other.first_;
  origin_ = other.origin_;
  startPx_ = other.startPx_;
  endPx_ = other.endPx_;
  mirrored_ = other.mirrored_;
  sheet_ = other.sheet_;
  rows_ = other.rows_;
  resolution_ = other.resolution_;
  lastValid_ = other.lastValid_;
  maxIndex_ = other.maxIndex_;
  minIndex_ = other.minIndex_;
  scrollFirst_ = other.scrollFirst_;
  scrollOriginPx_ = other.scrollOriginPx_;
  hitIndex_ = other.hitIndex_;
  hitFraction_ = other.hitFraction_;
  locStartPx_ = other.locStartPx_;
  locEndPx_ = other.locEndPx_;
  spanStart_ = other.spanStart_;
  spanEnd_ = other.spanEnd_;
  visible_ = other.visible_;
  metrics_ = other.metrics_;
  areaStartPx_ = other.areaStartPx_;
  areaEndPx_ = other.areaEndPx_;
  headerPx_ = other.headerPx_;
  firstRC_ = other.firstRC_;
  firstLaid_ = other.firstLaid_;
  lastLaid_ = other.lastLaid_;
  lastCompleteRC_ = other.lastCompleteRC_;
  lastPx_ = other.lastPx_;
  scrollPx_ = other.scrollPx_;
  laidScrollPx_ = other.laidScrollPx_;
  reqFrozenFirst_ = other.reqFrozenFirst_;
  reqFrozenCount_ = other.reqFrozenCount_;
  maxFirst_ = other.maxFirst_;
  dirty_ = other.dirty_;
  scrollToLast_ = other.scrollToLast_;
  maxFirstDirty_ = other.maxFirstDirty_;
  print_ = other.print_;
  printFixed_ = other.printFixed_;
  printOption_ = other.printOption_;
  completeOnly_ = other.completeOnly_;
  ignoreBreaks_ = other.ignoreBreaks_;
  breaks_ = other.breaks_;
}

// Returns the fields to their defaults by copying from a fresh list. What has to outlive that is
// taken aside first and put back afterwards.
void rclist::reset() {
  // Moved out and then cleared, so the records go but the vector's storage stays for the next
  // layout.
  std::vector<rcitem> items = std::move(items_);
  items.clear();
  std::unique_ptr<rclist> prev = std::move(prev_);
  const rcvisible visible = visible_;
  const rcmetrics metrics = metrics_;
  copyFrom(rclist());
  items_ = std::move(items);
  prev_ = std::move(prev);
  visible_ = visible;
  metrics_ = metrics;
  printOption_ = true;
}

void rclist::init(bool print, int32_t maxIndex, bool completeOnly) {
  print_ = print;
  completeOnly_ = completeOnly;
  lastValid_ = maxIndex;
  maxIndex_ = maxIndex;
  dirty_ = true;
  maxFirstDirty_ = true;
  printOption_ = true;
}

void rclist::setMaxIndex(int32_t index) {
  const int32_t old = getMaxIndex();
  maxIndex_ = index;
  // Compares the limit in effect, not the raw field, so a call that changes nothing in effect
  // keeps the layout and the largest first index.
  if (getMaxIndex() != old) {
    invalidate();
    maxFirstDirty_ = true;
  }
}

void rclist::setMinIndex(int32_t index) {
  const int32_t value = std::max(index, 0);
  if (value == minIndex_) return;
  minIndex_ = value;
  invalidate();
}

void rclist::setArea(int32_t startPx, int32_t endPx) {
  if (startPx == areaStartPx_ && endPx == areaEndPx_) return;
  areaStartPx_ = startPx;
  // An end before the start gives an empty area at startPx, never one of negative length.
  areaEndPx_ = std::max(endPx, startPx);
  maxFirstDirty_ = true;
  invalidate();
}

void rclist::setHeaderSize(int32_t px) {
  px = std::max(px, 0);
  if (px == headerPx_) return;
  headerPx_ = px;
  maxFirstDirty_ = true;
  invalidate();
}

// Sets dirty_ itself: invalidate() would put firstLaid_ back over the index just asked for.
void rclist::setFirstIndex(int32_t index) {
  firstRC_ = std::max(index, 0);
  dirty_ = true;
}

// The request shares firstRC_ with setFirstIndex(). While scrollToLast_ is set, firstRC_ means the
// index to end on; layout() turns it into a first index and clears the flag.
void rclist::setLastIndex(int32_t index) {
  firstRC_ = std::max(index, 0);
  scrollToLast_ = true;
}

// A pending request wins: when a layout is already due, firstRC_ holds what was asked for and is
// left alone. Otherwise it is set to the first index now shown, so the new layout stays in place.
void rclist::invalidate() {
  if (needsLayout()) return;
  dirty_ = true;
  firstRC_ = firstLaid_;
}

void rclist::setFrozen(int32_t first, int32_t count) {
  first = std::max(first, 0);
  count = std::max(count, 0);
  // With indexes 0 to 2 frozen and the view scrolled to 40, setFrozen(0, 0) makes the next layout
  // start at 0, not at 40. Any other change goes through invalidate() and keeps the scroll
  // position.
  if (count == 0 && reqFrozenCount_ > 0) {
    // The former frozen indexes scroll into view.
    firstRC_ = reqFrozenFirst_;
    reqFrozenFirst_ = first;
    reqFrozenCount_ = 0;
    dirty_ = true;
  } else {
    reqFrozenFirst_ = first;
    reqFrozenCount_ = count;
    invalidate();
  }
  maxFirstDirty_ = true;
}

void rclist::clearFrozen() {
  setFrozen(0, 0);
  // The laid results are emptied too, without waiting for a layout: with frozenEndPx_ equal to
  // startPx_, toAbsolutePx() takes its branch without a frozen part at once.
  frozenEndPx_ = startPx_;
  frozenRecords_ = 0;
}

int32_t rclist::getMinFirstIndex() const {
  int32_t m = minIndex_;
  // A minimum that falls before the end of the frozen part drops to 0: with 0 to 9 frozen, a
  // minimum of 5 gives 0, while 12 stays 12. Printing keeps the minimum as set.
  if (!print_ && reqFrozenCount_ > 0 && int64_t{m} < int64_t{reqFrozenFirst_} + reqFrozenCount_) m = 0;
  return std::min(m, getMaxIndex());
}

// Asks for the stored size, not the pixels, so an index whose size rounds to 0 pixels at a low
// resolution still counts as visible. An index outside every run does not.
bool rclist::isVisible(int32_t index) const {
  if (sheet_ == nullptr) return false;
  return metrics_.getStoredSize(index) > 0;
}

// Looks for a visible index at `to` or beyond it, in the direction of travel from `from`. With 5
// and 6 hidden as one run and nothing frozen, going from 2 to 5 answers 7 and going from 8 to 6
// answers 4. When that direction runs out, the search turns back from the limit towards `from`.
int32_t rclist::findVisible(int32_t from, int32_t to) const {
  const int32_t m = getMinFirstIndex();
  const int32_t maxIndex = getMaxIndex();
  const int32_t low = from >= m ? std::min(from, maxIndex) : m;
  const int64_t frozenEnd = int64_t{reqFrozenFirst_} + reqFrozenCount_;
  // Ran out at the low end: the first visible index from the minimum upwards, or the starting
  // point itself when there is none before it.
  auto upward = [&]() {
    if (low <= m) return m;
    for (int32_t i = m; i < low; ++i)
      if (isVisible(i)) return i;
    return low;
  };
  // The mirror case at the high end: from the largest index down, stopping at the starting point.
  auto downward = [&]() {
    if (low >= maxIndex) return maxIndex;
    for (int32_t i = maxIndex; i > low; --i)
      if (isVisible(i)) return i;
    return low;
  };
  if (to < m) return upward();
  const int32_t step = to < from ? -1 : 1;
  for (int32_t i = to; i <= maxIndex;) {
    if (isVisible(i) || (reqFrozenCount_ > 0 && i <= frozenEnd)) return i;
    // Hidden runs are passed run by run.
    const xlsRowColInfoList* info = sheet_ == nullptr ? nullptr : metrics_.getInfoList();
    const xlsRowColInfo* run = info != nullptr ? info->lookup(i) : nullptr;
    if (run == nullptr) return step < 0 ? upward() : downward();
    // Taking the minimum or maximum with i makes each pass move at least one index, so the loop
    // ends.
    i = step < 0 ? std::min(i, run->first) - 1 : std::max(i, run->last) + 1;
    if (i < m) return upward();
  }
  return downward();
}

bool rclist::anyVisible(int32_t first, int32_t last, bool inclusive) const {
  // `first` is tested even when the range is empty: first 5, last 5, exclusive still asks about 5.
  const int32_t to = std::max(first, inclusive ? last : last - 1);
  for (int32_t i = first; i <= to; ++i) {
    if (isVisible(i)) return true;
    // Past a hidden run at once.
    const xlsRowColInfoList* info = sheet_ == nullptr ? nullptr : metrics_.getInfoList();
    const xlsRowColInfo* run = info != nullptr ? info->lookup(i) : nullptr;
    // No run covers this index, so the search ends here with no visible index found.
    if (run == nullptr) return false;
    i = std::max(i, run->last);
  }
  return false;
}

// Pixels of the indexes from `first` up to but not including `last`. The stored sum is converted
// once, so the result can differ from adding up single sizes: three rows of 200 twips at 96 dpi
// give 40 here, but 13 each, 39 in all, when laid out.
int64_t rclist::pxBetween(int32_t first, int32_t last) const {
  if (sheet_ == nullptr || last <= first) return 0;
  const xlsRowColInfoList* info = metrics_.getInfoList();
  if (info == nullptr) return 0;
  return metrics_.pixelsOf(info->positionOf(last) - info->positionOf(first));
}

int32_t rclist::nextBreakAfter(int32_t index) const {
  // INT32_MAX stands for no further break, which lets callers compare indexes with it without a
  // special case.
  if (ignoreBreaks_ || breaks_ == nullptr) return INT32_MAX;
  int32_t best = INT32_MAX;
  for (int32_t b : *breaks_) {
    // Breaks are kept as signed 16-bit indexes: one past 32,767 never ends a page.
    const int32_t v = static_cast<int16_t>(static_cast<uint16_t>(b & 0xFFFF));
    if (b != v) continue;
    // Strictly after `index`, so a break at a page's own first index does not end that page before
    // it has a record: breaks 10 and 20 with index 10 give 20. The whole list is scanned, so its
    // order does not matter.
    if (v > index) best = std::min(best, v);
  }
  return best;
}

// Appends records from `start` and returns the pixel where the last one ends. stopPx is checked
// before a record is placed, so the last may reach past it: start 20, stop 100 and sizes of 30
// give ends 50, 80 and 110.
int64_t rclist::layEach(int32_t first, int32_t last, int64_t start, int64_t stopPx) {
  for (int32_t i = first; i <= last && start < stopPx; ++i) {
    const int32_t size = metrics_.getSizeInPixels(i);
    if (size <= 0) {
      // A hidden run is passed at once.
      const xlsRowColInfo* run = metrics_.getInfo(i);
      if (run == nullptr) break;
      // Stops on the run's last index; the loop's own increment then steps past it.
      i = std::max(i, std::min(run->last, last));
      continue;
    }
    if (start + size > kMaxPx) break;
    rcitem item;
    item.index = i;
    item.startPx = static_cast<int32_t>(start);
    item.endPx = static_cast<int32_t>(start + size);
    items_.push_back(item);
    start += size;
  }
  return start;
}

// Starts every layout: empties the list, resets the pixel ends and lays the fixed records. Returns
// the lowest index the scrolling part may begin with. layout() passes true; layoutFixed() passes
// false and gets the fixed records whatever first index is requested.
int32_t rclist::layFixedPart(bool viewLayout) {
  items_.clear();
  frozenRecords_ = 0;
  mirrored_ = false;
  startPx_ = origin_ = static_cast<int32_t>(std::min<int64_t>(int64_t{areaStartPx_} + headerPx_, kMaxPx));
  frozenEndPx_ = endPx_ = startPx_;
  frozenFirst_ = reqFrozenFirst_;
  frozenCount_ = reqFrozenCount_;
  const bool frozen = reqFrozenCount_ > 0;
  // The scrolling part begins behind the frozen one, except in a printed view layout, where pages
  // run through the frozen indexes as well.
  const int32_t low = frozen && (!viewLayout || !print_)
                          ? static_cast<int32_t>(std::min<int64_t>(int64_t{reqFrozenFirst_} + reqFrozenCount_,
                                                                   getMaxIndex()))
                          : getMinFirstIndex();
  if (viewLayout && firstRC_ < low) firstRC_ = low;
  if (frozen && (!viewLayout || !print_ || printFixed_) && sheet_ != nullptr) {
    int64_t last = int64_t{reqFrozenFirst_} + reqFrozenCount_ - 1;
    // Fixed records end before the requested first index, so no index is laid twice: with 0 to 2
    // fixed on a printed page that starts at 1, only 0 is repeated. A page starting at 0 repeats
    // none.
    if (viewLayout) last = std::min<int64_t>(last, int64_t{firstRC_} - 1);
    last = std::min<int64_t>(last, getMaxIndex());
    // The fixed records up to the area's end.
    frozenEndPx_ = static_cast<int32_t>(layEach(reqFrozenFirst_, static_cast<int32_t>(last), startPx_, areaEndPx_));
    if (count() > 0) lastLaid_ = items_.back().index;
    frozenRecords_ = count();
    if (frozenRecords_ > 0) items_.back().bLast = 1;
  }
  endPx_ = frozenEndPx_;
  return low;
}

void rclist::layout(const xlsSheet* sheet, bool rows, int32_t resolution) {
  // Compared before the fields are overwritten: a different sheet, axis or resolution changes the
  // sizes the largest first index was computed from.
  if (sheet != sheet_ || rows != rows_ || resolution != resolution_) maxFirstDirty_ = true;
  sheet_ = sheet;
  rows_ = rows;
  resolution_ = resolution > 0 ? resolution : 96;
  bindMetrics(sheet_, rows_, resolution_);
  layout();
}

// Lays the frozen records alone. dirty_ and the first index stay as they were, so a pending
// request is still answered by the next layout().
void rclist::layoutFixed(const xlsSheet* sheet, bool rows, int32_t resolution) {
  sheet_ = sheet;
  rows_ = rows;
  resolution_ = resolution > 0 ? resolution : 96;
  bindMetrics(sheet_, rows_, resolution_);
  layFixedPart(false);
}

// Answers the pending request in a fixed order: the fixed part, whose end the rest is measured
// from; a request to end on an index, turned into a first index; the scrolling records up to the
// area's end, a printed page's break or the largest index; and last the fields the scroll
// questions read.
void rclist::layout() {
  const int32_t low = layFixedPart(true);
  const int32_t maxIndex = getMaxIndex();
  const xlsRowColInfoList* info = sheet_ == nullptr ? nullptr : metrics_.getInfoList();
  // A request to end on an index: the smallest first index that still
  // shows it whole.
  if (scrollToLast_) {
    // firstRC_ is still the index to end on here, so it is the target of the search, not its
    // start.
    const int32_t t = findVisible(lastCompleteRC_, firstRC_);
    int64_t p = int64_t{frozenEndPx_} - scrollPx_;
    int32_t best = t;
    // Walks back from the target, adding sizes while they fit. With the frozen end at 20, the area
    // end at 100, 30-pixel rows and target 9, the sums 50 and 80 fit and 110 does not, so the
    // first index is 8. A target too big for the area by itself stays the first index.
    for (int32_t i = t; i >= low && info != nullptr; --i) {
      const int32_t size = metrics_.getStoredSize(i);
      if (size <= 0) {
        // A hidden run at once.
        const xlsRowColInfo* run = info->lookup(i);
        if (run == nullptr) break;
        i = std::max(std::min(run->first, i), low);
        continue;
      }
      p += metrics_.getSizeInPixels(i);
      if (p > areaEndPx_) break;
      best = i;
    }
    firstRC_ = best;
    scrollToLast_ = false;
    dirty_ = true;
  }
  // firstLaid_ still holds the previous layout's first index and gives the search its direction,
  // so this must come before it is overwritten.
  const int32_t first = findVisible(firstLaid_, firstRC_);
  firstLaid_ = lastLaid_ = lastCompleteRC_ = first;
  scrollFirst_ = first;
  first_ = frozenRecords_ > 0 ? reqFrozenFirst_ : first;
  int32_t nextBreak = nextBreakAfter(first);
  // scrollPx_ is how far the first scrolling record has slid under the frozen part: frozen end 20
  // and offset 5 start it at 15.
  const int64_t base = int64_t{frozenEndPx_} - scrollPx_;
  scrollOriginPx_ = Saturate32(base);
  // Each index takes its own whole pixels: a view's rows and columns are
  // as high and as wide on every screen, wherever they stand.
  int64_t p = base;
  // passedMax stays true only if the loop reaches the largest index without being stopped by a
  // printed break, the pixel limit or the area's end.
  bool markNext = false, passedMax = true;
  // A 64-bit index, so stepping past a largest index of INT32_MAX cannot overflow.
  for (int64_t i = first; i <= maxIndex; ++i) {
    if (i >= nextBreak) {
      // The page ends before a break; on screen the next one is looked for.
      if (print_) {
        passedMax = false;
        break;
      }
      nextBreak = nextBreakAfter(static_cast<int32_t>(i));
    }
    const int32_t size = info == nullptr ? 0 : metrics_.getStoredSize(static_cast<int32_t>(i));
    if (size <= 0) {
      // A hidden run at once, up to the largest index at most.
      const xlsRowColInfo* run = info == nullptr ? nullptr : info->lookup(static_cast<int32_t>(i));
      // Where no run covers the index, the rest up to the largest index is passed as hidden.
      const int64_t to = run == nullptr ? maxIndex : std::min<int64_t>(std::max<int64_t>(run->last, i), maxIndex);
      // Hidden indexes count as wholly shown: if 7 is the last visible row that fits and 8 and 9
      // are hidden, the last complete index is 9.
      lastCompleteRC_ = static_cast<int32_t>(to);
      if (to + 1 >= nextBreak) markNext = true;
      i = to;
      continue;
    }
    const int64_t end = p + metrics_.getSizeInPixels(static_cast<int32_t>(i));
    if (end > kMaxPx) {
      passedMax = false;
      break;
    }
    rcitem item;
    item.index = static_cast<int32_t>(i);
    item.startPx = Saturate32(p);
    item.endPx = static_cast<int32_t>(end);
    item.bLast = markNext ? 1 : 0;
    markNext = false;
    items_.push_back(item);
    lastLaid_ = item.index;
    p = end;
    if (p < areaEndPx_) {
      lastCompleteRC_ = item.index;
      continue;
    }
    passedMax = false;
    // A record ending exactly on the area's end is complete, yet nothing after it can show.
    if (p == areaEndPx_) {
      lastCompleteRC_ = item.index;
      break;
    }
    // Cut by the area's end.
    if (completeOnly_ && count() - frozenRecords_ > 1) {
      items_.pop_back();
      lastLaid_ = items_.back().index;
    }
    break;
  }
  // Marks the true end of the rows or columns on screen. The count check keeps a fixed record from
  // being marked when nothing scrolls.
  if (passedMax && !print_ && count() > frozenRecords_) items_.back().bLast = 1;
  dirty_ = false;
  lastPx_ = count() > 0 ? items_.back().endPx : startPx_;
  // A record cut by the area's end reaches past it; the list (and its
  // mirror image) ends with the area.
  endPx_ = std::max(frozenEndPx_, std::min(lastPx_, areaEndPx_));
  // scrollPx_ may change with the next request; this keeps the offset the records were really
  // placed with, which the shift and absolute positions need.
  laidScrollPx_ = scrollPx_;
  // The frozen part's end may have moved, and updateMaxFirst() measures its room from there.
  maxFirstDirty_ = true;
  BTrace("rclist layout first %d lastComplete %d", firstLaid_, lastCompleteRC_);
}

// Fills in the bounds of the whole list; `first` and `last` only decide whether it is touched at
// all. One index of slack is allowed on either side: with records 10 to 20, a range from 21 on
// still answers true, one from 22 on false.
bool rclist::getVisibleRange(rcvisible* record, int32_t first, int32_t last, bool enable) const {
  if (record == nullptr) return false;
  if (!enable || items_.empty()) {
    // Makes a loop from 0 to lastRecord run zero times; the other fields keep their old values.
    record->lastRecord = -1;
    return false;
  }
  if (last < first) std::swap(first, last);
  record->cursor = 0;
  record->lastRecord = count() - 1;
  record->lastIndex = items_.back().index;
  record->firstIndex = items_.front().index;
  if (int64_t{last} + 1 < record->firstIndex || int64_t{first} - 1 > record->lastIndex) return false;
  record->startPx = startPx_;
  record->endPx = std::max(endPx_, lastPx_);
  return true;
}

// Only records a request; the records move at the next layout(). True means one is needed, false
// that the index already shows.
bool rclist::scrollTo(int32_t index) {
  locateRange(index, index, true);
  const bool inFrozen = reqFrozenCount_ > 0 && index >= reqFrozenFirst_ &&
                        int64_t{index} < int64_t{reqFrozenFirst_} + reqFrozenCount_;
  if (inFrozen) return false;  // always shown
  if (index < firstLaid_) {
    firstRC_ = index;
    scrollPx_ = 0;
    dirty_ = true;
    return true;
  }
  if (index <= lastCompleteRC_) {
    // Shown whole unless its start lies under the frozen part or the band.
    const int32_t k = find(index);
    // Such a record counts as complete by its end, though its start is covered: with the frozen
    // end at 20 and a start of 15, it becomes the first index with no offset.
    if (k >= frozenRecords_ && k >= 0 && logicalStart(k) < frozenEndPx_) {
      firstRC_ = index;
      scrollPx_ = 0;
      dirty_ = true;
      return true;
    }
    return false;
  }
  // Beyond the last complete index: the view moves just far enough to show the index whole at its
  // end, not at its start.
  firstRC_ = index;
  scrollPx_ = 0;
  scrollToLast_ = true;
  return true;
}

// The largest useful first index, the one from which the last index just fits. Recomputed only
// when marked stale; the result tells whether the value changed.
bool rclist::updateMaxFirst() {
  if (!maxFirstDirty_) return false;
  maxFirstDirty_ = false;
  const int32_t maxIndex = getMaxIndex();
  const int32_t low = std::max(getMinFirstIndex(),
                               reqFrozenCount_ > 0 && !print_
                                   ? static_cast<int32_t>(std::min<int64_t>(
                                         int64_t{reqFrozenFirst_} + reqFrozenCount_, maxIndex))
                                   : 0);
  const xlsRowColInfoList* info = sheet_ == nullptr ? nullptr : metrics_.getInfoList();
  int32_t answer = maxIndex;
  if (info != nullptr) {
    const int64_t room = int64_t{areaEndPx_} - frozenEndPx_;
    int64_t px = 0;
    // Adds sizes from the largest index backwards: room for 80 pixels, 30-pixel rows and a largest
    // index of 9 give 8, since a third row would need 90. If even the last one does not fit, the
    // answer stays the largest index.
    for (int32_t i = maxIndex; i >= low; --i) {
      const int32_t size = metrics_.getStoredSize(i);
      if (size <= 0) {
        // Hidden runs at once: they fit whatever the room.
        const xlsRowColInfo* run = info->lookup(i);
        const int32_t from = run == nullptr ? low : std::max(std::min(run->first, i), low);
        answer = from;
        i = from;
        continue;
      }
      if (px + metrics_.getSizeInPixels(i) > room) break;
      px += metrics_.getSizeInPixels(i);
      answer = i;
    }
  }
  const bool changed = answer != maxFirst_;
  maxFirst_ = answer;
  return changed;
}

// Lays out anew and tells how far an index shown both before and after has moved. `shift` is
// written only where a distance is worked out, so the caller gives it a starting value.
bool rclist::relayoutWithShift(int32_t* shift, int32_t span[2]) {
  if (prev_ == nullptr) prev_ = std::make_unique<rclist>();
  *prev_ = *this;
  // The old picture has to be kept before this call, which replaces the records and first index
  // compared below.
  layout();
  const rclist& o = *prev_;
  bool answer = false;
  if (o.firstLaid_ == lastCompleteRC_ && firstLaid_ == o.lastCompleteRC_) {
    answer = false;
  } else if (o.firstLaid_ == firstLaid_) {
    if (o.laidScrollPx_ != laidScrollPx_) {
      if (shift != nullptr) *shift = o.laidScrollPx_ - laidScrollPx_;
      answer = true;
    }
  } else if (o.firstLaid_ < firstLaid_) {
    // Forward: the last new record of an index the old layout showed.
    if (o.count() > o.frozenRecords_) {
      for (int32_t k = count() - 1; k >= frozenRecords_; --k) {
        // With 30-pixel rows from pixel 20, old rows 0 to 3 and a new first row 2, row 3 ended at
        // 140 and now ends at 80: the shift is -60.
        if (items_[static_cast<size_t>(k)].index <= o.lastLaid_) {
          if (shift != nullptr) *shift = items_[static_cast<size_t>(k)].endPx - o.items_.back().endPx;
          answer = true;
          break;
        }
      }
    }
  } else if (count() > frozenRecords_ && o.count() > o.frozenRecords_) {
    // Backward: the new record of the old first scrolling index.
    int32_t k = frozenRecords_;
    while (k < count() - 1 && items_[static_cast<size_t>(k)].index < o.firstLaid_) ++k;
    if (k > frozenRecords_ && shift != nullptr)
      *shift = items_[static_cast<size_t>(k)].endPx - o.items_[static_cast<size_t>(o.frozenRecords_)].endPx;
    answer = true;
  }
  if (span != nullptr) {
    // The stretch to repaint runs from the frozen part's end to the farther of the old and new
    // ends plus 2 pixels, within the area.
    span[0] = frozenEndPx_;
    span[1] = Saturate32(std::min<int64_t>(int64_t{std::max(o.lastPx_, lastPx_)} + 2, areaEndPx_));
  }
  return answer;
}

int32_t rclist::getFirstIndexEx(bool withFrozen) const {
  if (!withFrozen) return firstLaid_;
  return Saturate32(int64_t{reqFrozenFirst_} + std::min(reqFrozenCount_, frozenRecords_));
}

int32_t rclist::getScrollOffsetPx(bool withFrozen) const {
  const int32_t k = getFirstIndexEx(withFrozen);
  int64_t px = pxBetween(0, k);
  // Split at k, each part is rounded by itself, so the total can differ by a pixel from one
  // conversion of the whole distance.
  if (withFrozen) px += pxBetween(k, firstLaid_);
  return Saturate32(px + laidScrollPx_);
}

int32_t rclist::toAbsolutePx(int32_t pos, int32_t rangeFirst, int32_t rangeLast) const {
  // Undoes right-to-left mirroring: with start 20 and end 120, pixel 119 is the logical pixel 20.
  const int64_t logical = mirrored_ ? int64_t{startPx_} + endPx_ - 1 - pos : pos;
  int64_t px = logical - startPx_ + laidScrollPx_;
  if (frozenEndPx_ == startPx_) return Saturate32(px + pxBetween(0, firstLaid_));
  px += pxBetween(0, reqFrozenFirst_);
  const int64_t frozenEnd = int64_t{reqFrozenFirst_} + reqFrozenCount_;
  // A range lying across the end of the frozen part gets no gap added. Otherwise the jump in the
  // record indexes shows what is scrolled away: fixed 0 to 2 followed by 10 adds the pixels of 3
  // to 9, and a range within the fixed part stops before that jump.
  if (!(rangeFirst < frozenEnd && rangeLast >= frozenEnd)) {
    // The indexes scrolled away between the frozen part and the first
    // scrolling record.
    for (int32_t k = 0; k + 1 < count(); ++k) {
      const rcitem& a = items_[static_cast<size_t>(k)];
      const rcitem& b = items_[static_cast<size_t>(k) + 1];
      if (a.index > rangeLast || a.index > lastCompleteRC_) break;
      if (int64_t{b.index} - a.index >= 2) {
        px += pxBetween(a.index + 1, b.index);
        break;
      }
    }
  }
  return Saturate32(px);
}

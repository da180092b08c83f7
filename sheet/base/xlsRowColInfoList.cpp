/*
 * Stores the size, format, outline and hidden state of rows or columns as runs of equal
 * neighbouring records. The runs are sorted and cover 0 to maxIndex without gaps once init() has
 * been called. The range setters go through apply(), which splits runs at the range's ends,
 * changes the runs between and merges those that became equal. shiftRecords() rebuilds the list
 * for inserted or removed records, and copyRecords() repeats a block through setRecords(). Lookups
 * remember the last run found in cursor_, which is reset whenever the list is rebuilt or merged.
 */
#include "sheet/base/xlsRowColInfoList.h"

#include <algorithm>

void xlsRowColInfoList::init(int32_t max, int32_t size, int32_t extent, uint8_t byte) {
  maxIndex = max;
  defaultSize = size;
  headerExtent = extent;
  defaultByte = byte;
  runs_.clear();
  xlsRowColInfo run;
  run.first = 0;
  run.last = max;
  run.size = size;
  run.defaultByte = byte;
  runs_.push_back(run);
  cursor_ = 0;
}

// Back to one default run; the limits and defaults given to init() stay.
void xlsRowColInfoList::clear() { init(maxIndex, defaultSize, headerExtent, defaultByte); }

xlsObj* xlsRowColInfoList::clone(void* context) const {
  xlsRowColInfoList* copy = new xlsRowColInfoList();
  copy->copyFrom(this, context);
  return copy;
}

void xlsRowColInfoList::copyFrom(const xlsObj* source, void*) {
  const xlsRowColInfoList* s = static_cast<const xlsRowColInfoList*>(source);
  if (s == nullptr || s == this) return;
  maxIndex = s->maxIndex, defaultSize = s->defaultSize, headerExtent = s->headerExtent, defaultByte = s->defaultByte;
  runs_ = s->runs_;
  cursor_ = 0;
}

// Null for an index below 0 or past the last run. The pointer goes into runs_, so it holds only
// until the next edit.
const xlsRowColInfo* xlsRowColInfoList::lookup(int32_t index) const {
  if (index < 0 || runs_.empty() || index > runs_.back().last) return nullptr;
  // The cursor makes walks over neighbouring indexes cheap.
  if (cursor_ < runs_.size() && runs_[cursor_].first <= index && index <= runs_[cursor_].last) return &runs_[cursor_];
  // Finds the first run starting after index; the one before it holds index. With runs 0-4 and
  // 5-9, index 7 finds the end and steps back to 5-9.
  auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                             [](int32_t i, const xlsRowColInfo& r) { return i < r.first; });
  if (it == runs_.begin()) return nullptr;
  --it;
  // Written even though the method is const, so two threads must not look up in the same list at
  // once.
  cursor_ = static_cast<size_t>(it - runs_.begin());
  return &*it;
}

namespace {
// Neighbouring runs that hold the same record are one run.
bool SameRecord(const xlsRowColInfo& p, const xlsRowColInfo& r) {
  // p must be the earlier run: the last test requires r to start right after it.
  return p.size == r.size && p.extra == r.extra && p.formatIndex == r.formatIndex &&
         p.defaultSizeFlag == r.defaultSizeFlag && p.defaultByte == r.defaultByte && p.collapsed == r.collapsed &&
         p.hidden == r.hidden && p.outlineLevel == r.outlineLevel && p.last + 1 == r.first;
}
}  // namespace

size_t xlsRowColInfoList::runAt(int32_t index) const {
  auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                             [](int32_t i, const xlsRowColInfo& r) { return i < r.first; });
  // runs_.size() stands for no run found.
  return it == runs_.begin() ? runs_.size() : static_cast<size_t>(it - runs_.begin()) - 1;
}

// Makes first and last + 1 each start a run and returns the position of the run at first, or
// runs_.size() if there is none. A single run 0-99 split for 10 to 19 becomes 0-9, 10-19, 20-99,
// and the result is 1.
size_t xlsRowColInfoList::split(int32_t first, int32_t last) {
  // Found by bisection: a filter hides thousands of runs one by one.
  auto splitAt = [this](int32_t at) {
    // Makes at the first index of a run.
    const size_t i = runAt(at);
    if (i >= runs_.size()) return;
    xlsRowColInfo& r = runs_[i];
    if (r.first < at && at <= r.last) {
      // Copied before r is shortened, so the tail keeps the old end. r is not used after the
      // insert, which may move the runs.
      xlsRowColInfo tail = r;
      tail.first = at;
      r.last = at - 1;
      runs_.insert(runs_.begin() + static_cast<long>(i) + 1, tail);
    }
  };
  splitAt(first);
  if (last < maxIndex) splitAt(last + 1);
  const size_t i = runAt(first);
  return i < runs_.size() && runs_[i].first == first ? i : runs_.size();
}

// Walks the whole list, for edits that can touch runs anywhere; mergeWithin() does the same for a
// small stretch.
void xlsRowColInfoList::mergeNeighbours() {
  std::vector<xlsRowColInfo> merged;
  merged.reserve(runs_.size());
  for (const xlsRowColInfo& r : runs_) {
    if (!merged.empty() && SameRecord(merged.back(), r)) {
      merged.back().last = r.last;
      continue;
    }
    merged.push_back(r);
  }
  runs_.swap(merged);
  cursor_ = 0;
}

void xlsRowColInfoList::mergeWithin(size_t from, size_t to) {
  // Every other pair of neighbours differs already: each change merges.
  from = from > 0 ? from - 1 : 0;
  to = std::min(to + 1, runs_.size());
  if (from >= to) return;
  // Compacts in place: kept is the last run retained, and later runs are merged into it or moved
  // down behind it. After 10-19 is changed to match both neighbours in 0-9, 10-19, 20-99, kept
  // stays 0 and one run 0-99 remains.
  size_t kept = from;
  for (size_t k = from + 1; k < to; ++k) {
    if (SameRecord(runs_[kept], runs_[k]))
      runs_[kept].last = runs_[k].last;
    else
      runs_[++kept] = runs_[k];
  }
  runs_.erase(runs_.begin() + static_cast<long>(kept) + 1, runs_.begin() + static_cast<long>(to));
  cursor_ = 0;
}

template <typename F>
void xlsRowColInfoList::apply(int32_t first, int32_t last, F change) {
  // The range is clamped to the list, and one that is empty after that changes nothing. The change
  // function must leave first and last alone, as the merge depends on them.
  if (first < 0) first = 0;
  if (last > maxIndex) last = maxIndex;
  if (first > last || runs_.empty()) return;
  const size_t from = split(first, last);
  size_t i = from;
  // split() made a run end at last, so no run reaches past the range.
  for (; i < runs_.size() && runs_[i].first <= last; ++i) change(runs_[i]);
  if (from < runs_.size())
    mergeWithin(from, i);
  else
    mergeNeighbours();
}

void xlsRowColInfoList::setRecords(int32_t first, int32_t last, uint8_t sizeFlag, uint8_t byte, int32_t size,
                                   int32_t formatIndex, uint8_t level, uint8_t collapsed, uint8_t hidden) {
  apply(first, last, [&](xlsRowColInfo& r) {
    r.defaultSizeFlag = sizeFlag;
    r.defaultByte = byte;
    // A negative size keeps both the size and extra of each run.
    if (size >= 0) {
      r.size = size;
      r.extra = 0;
    }
    r.formatIndex = formatIndex;
    r.outlineLevel = level;
    r.collapsed = collapsed;
    r.hidden = hidden;
  });
}

void xlsRowColInfoList::setRecords(int32_t first, int32_t last, uint8_t sizeFlag, uint8_t byte, int32_t size,
                                   int32_t formatIndex, uint8_t level, uint8_t collapsed, uint8_t hidden,
                                   int32_t extra) {
  apply(first, last, [&](xlsRowColInfo& r) {
    r.defaultSizeFlag = sizeFlag;
    r.defaultByte = byte;
    // Here a negative size keeps only the size; extra is stored in either case.
    if (size >= 0) r.size = size;
    r.extra = extra;
    r.formatIndex = formatIndex;
    r.outlineLevel = level;
    r.collapsed = collapsed;
    r.hidden = hidden;
  });
}

void xlsRowColInfoList::setFormat(int32_t first, int32_t last, int32_t formatIndex) {
  apply(first, last, [&](xlsRowColInfo& r) { r.formatIndex = formatIndex; });
}

void xlsRowColInfoList::setSize(int32_t first, int32_t last, int32_t size, uint8_t flag) {
  apply(first, last, [&](xlsRowColInfo& r) {
    r.size = size < 0 ? 0 : size;
    r.extra = 0;
    r.defaultSizeFlag = flag;
    // Size 0 hides the records, and a positive size shows them again.
    r.hidden = size == 0 ? 1 : 0;
  });
}

void xlsRowColInfoList::setDefaultSize(int32_t size) {
  defaultSize = size;
  for (xlsRowColInfo& r : runs_) {
    // Runs with a size of their own keep it. Flagged runs that differed only in size can become
    // equal, hence the merge at the end.
    if (r.defaultSizeFlag == 0) continue;
    r.size = size;
    r.extra = 0;
  }
  mergeNeighbours();
}

void xlsRowColInfoList::hide(int32_t first, int32_t last, bool hidden) {
  apply(first, last, [&](xlsRowColInfo& r) {
    // The size survives hiding: a run of size 300 reads as 0 from sizeOrZero() while hidden and as
    // 300 once shown.
    r.hidden = hidden ? 1 : 0;
    // Shown again, a run without a size takes the default one (else it
    // would stay out of sight).
    if (!hidden && r.size <= 0) {
      r.size = defaultSize;
      r.defaultSizeFlag = 1;
      r.defaultByte = defaultByte;
    }
  });
}

int32_t xlsRowColInfoList::sizeOrZero(int32_t index) const {
  const xlsRowColInfo* r = lookup(index);
  if (r == nullptr || r->hidden) return 0;
  return r->size;
}

// Sums the sizes of the records before index, hidden ones as 0. With 0-9 of size 20 and 10-19
// hidden, index 15 is at 200. An index past the end gives the total.
int64_t xlsRowColInfoList::positionOf(int32_t index) const {
  int64_t sum = 0;
  if (index <= 0) return 0;
  for (const xlsRowColInfo& r : runs_) {
    if (r.first >= index) break;
    int32_t last = std::min(r.last, index - 1);
    // Widened before multiplying: 1048576 rows of size 2048 already reach 2^31.
    if (!r.hidden) sum += static_cast<int64_t>(r.size) * (last - r.first + 1);
  }
  return sum;
}

void xlsRowColInfoList::shiftRecords(int32_t from, int32_t count) {
  // from may be maxIndex + 1, which lets a negative count remove the last records; an insertion
  // there does nothing.
  if (count == 0 || runs_.empty() || from < 0 || from > maxIndex + 1) return;
  xlsRowColInfo fresh;
  fresh.size = defaultSize;
  fresh.defaultByte = defaultByte;
  std::vector<xlsRowColInfo> out;
  out.reserve(runs_.size() + 2);
  if (count > 0) {
    if (from > maxIndex) return;
    // The inserted records copy the one before them (a new record at 0).
    xlsRowColInfo inserted = fresh;
    if (from > 0) {
      const xlsRowColInfo* before = lookup(from - 1);
      if (before != nullptr) inserted = *before;
    }
    inserted.first = from;
    inserted.last = static_cast<int32_t>(std::min<int64_t>(int64_t{from} + count - 1, maxIndex));
    for (const xlsRowColInfo& r : runs_) {
      if (r.last < from) {
        out.push_back(r);
        continue;
      }
      if (r.first < from) {
        xlsRowColInfo head = r;
        head.last = from - 1;
        out.push_back(head);
      }
      // Adds the new run once, at the first run reaching from; after that the last run in out no
      // longer ends before it.
      if (out.empty() || out.back().last < inserted.first) out.push_back(inserted);
      xlsRowColInfo tail = r;
      tail.first = std::max(r.first, from);
      // The sums are 64-bit because from + count can pass the int32_t range. Records pushed beyond
      // maxIndex are dropped.
      const int64_t first = int64_t{tail.first} + count, last = int64_t{tail.last} + count;
      if (first > maxIndex) continue;
      tail.first = static_cast<int32_t>(first);
      tail.last = static_cast<int32_t>(std::min<int64_t>(last, maxIndex));
      out.push_back(tail);
    }
    if (out.empty() || out.back().last < inserted.first) out.push_back(inserted);
  } else {
    // A negative count removes the records just before from: from 10 with count -3 removes 7 to 9,
    // and record 10 becomes 7. The band stops at 0, so from 2 with count -5 removes only two.
    const int32_t bandFirst = std::max(0, from + count), bandLast = from - 1;
    const int32_t removed = bandLast - bandFirst + 1;
    if (removed <= 0) return;
    for (const xlsRowColInfo& r : runs_) {
      if (r.last < bandFirst) {
        out.push_back(r);
        continue;
      }
      if (r.first < bandFirst) {
        xlsRowColInfo head = r;
        head.last = bandFirst - 1;
        out.push_back(head);
      }
      if (r.last <= bandLast) continue;
      xlsRowColInfo tail = r;
      tail.first = std::max(r.first, bandLast + 1) - removed;
      tail.last = r.last - removed;
      out.push_back(tail);
    }
    const int32_t end = out.empty() ? -1 : out.back().last;
    // Removal leaves the end uncovered; a default run fills it so that the list reaches maxIndex
    // again.
    if (end < maxIndex) {
      fresh.first = end + 1;
      fresh.last = maxIndex;
      out.push_back(fresh);
    }
  }
  runs_.swap(out);
  cursor_ = 0;
  mergeNeighbours();
}

// Repeats the source block until the destination is full: two records A, B copied to 10-14 give A,
// B, A, B, A. A block reaching past the source's end is shortened, and so is the repeat.
void xlsRowColInfoList::copyRecords(const xlsRowColInfoList& source, int32_t first, int32_t last,
                                    int32_t dstFirst, int32_t dstLast) {
  if (first < 0 || last < first || dstFirst < 0 || dstLast < dstFirst) return;
  if (last > source.maxIndex) last = source.maxIndex;
  if (dstLast > maxIndex) dstLast = maxIndex;
  if (first > last || dstFirst > dstLast) return;
  // A snapshot first: the source may be this list.
  std::vector<xlsRowColInfo> pieces;
  for (int32_t i = first; i <= last;) {
    const xlsRowColInfo* r = source.lookup(i);
    if (r == nullptr) break;
    xlsRowColInfo p = *r;
    // Pieces are stored relative to first, so each repeat only adds its base.
    p.first = i - first;
    p.last = std::min(r->last, last) - first;
    pieces.push_back(p);
    i = std::min(r->last, last) + 1;
  }
  if (pieces.empty()) return;
  const int32_t period = last - first + 1;
  // base is 64-bit so that adding the period near the int32_t limit cannot overflow.
  for (int64_t base = dstFirst; base <= dstLast; base += period) {
    for (const xlsRowColInfo& p : pieces) {
      const int64_t a = base + p.first;
      if (a > dstLast) break;
      const int32_t b = static_cast<int32_t>(std::min<int64_t>(base + p.last, dstLast));
      setRecords(static_cast<int32_t>(a), b, p.defaultSizeFlag, p.defaultByte, p.size, p.formatIndex,
                 p.outlineLevel, p.collapsed, p.hidden, p.extra);
    }
    // Saves a split and merge for each index: one record copied to 1000 rows takes two
    // setRecords() calls, not 1000.
    if (pieces.size() == 1 && period == 1) {
      // One record over the whole destination at once.
      const xlsRowColInfo& p = pieces[0];
      setRecords(dstFirst, dstLast, p.defaultSizeFlag, p.defaultByte, p.size, p.formatIndex, p.outlineLevel,
                 p.collapsed, p.hidden, p.extra);
      break;
    }
  }
}

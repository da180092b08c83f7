// rclist: the rows or the columns of a sheet area as one paint lays them
// out: for each visible index (hidden ones have no record) its start and end
// pixel, from an origin pixel. Sizes come from the list's metrics (the
// sheet's row or column sizes at the paint's resolution). A view's layout
// (`layout`) gives each index its own whole pixels; an area's build (the
// paint and print pages) rounds the ends from the running sum of the stored
// sizes, so a long area does not drift from the drawing objects and page
// breaks placed by the same sums.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sheet/paint/rcmetrics.h"

class xlsSheet;
struct xlsCellPosition;
class xlsRowColInfoList;

struct rcitem {
  int32_t index = 0;
  int32_t startPx = 0;
  int32_t endPx = 0;  // one past the last pixel
  // A section ends after this record: the last of the frozen part, or the
  // last one when the layout reached the largest index the view may show
  // (not when the area simply ended).
  uint8_t bLast = 0;
};

// What a list shows for a repaint or a scan of its records: the pixels of
// its cells (start, one past the end), a record cursor, the last record
// (-1 when not worked out) and the indexes of the first and last records.
struct rcvisible {
  int32_t startPx = 0;
  int32_t endPx = 0;
  int32_t cursor = 0;
  int32_t lastRecord = -1;
  int32_t firstIndex = 0;
  int32_t lastIndex = 0;
};

class rclist {
 public:
  rclist() = default;
  // A copy takes the layout, not the kept previous one.
  rclist(const rclist& other) { copyFrom(other); }
  rclist& operator=(const rclist& other) {
    if (this != &other) copyFrom(other);
    return *this;
  }
  ~rclist();
  // Back to a fresh list's state, keeping the record storage, the kept
  // previous layout, the metrics and the visible-range record.
  void reset();
  // What turns this axis' sizes into pixels. A layout over another sheet
  // or axis than the metrics' makes fresh ones (the sheet's own window, no
  // heading test); over the same, it only takes the layout's resolution.
  // New metrics keep the resolution of the records already laid out.
  const rcmetrics& getMetrics() const { return metrics_; }
  void setMetrics(const rcmetrics& metrics);
  // Lays out first..last (inclusive) of the sheet's rows (or columns) at
  // `resolution` pixels per inch, the first index starting at `originPx`.
  // Pixels saturate at 2^30; an area that would pass it ends there.
  void build(const xlsSheet* sheet, bool rows, int32_t first, int32_t last, int32_t resolution,
             int32_t originPx);
  // The layout of a view with a frozen part: the frozen indexes
  // frozenFirst .. frozenFirst + frozenCount - 1 (those up to `last`) first,
  // from `originPx`; then the scrolling indexes from `first` (raised past
  // the frozen ones) to `last`, the first of them starting `shiftPx` pixels
  // before the frozen part's end. A frozen count of 0 is `build`.
  void buildFrozen(const xlsSheet* sheet, bool rows, int32_t frozenFirst, int32_t frozenCount,
                   int32_t first, int32_t last, int32_t resolution, int32_t originPx, int32_t shiftPx);
  // The same laying only the scrolling indexes from `layFrom` (at or past
  // the first scrolling one) to `last`, each where the whole walk from the
  // first scrolling index would place it: a screen far into the sheet
  // lays what it shows. A layFrom before the first scrolling index lays
  // from it.
  void buildFrozen(const xlsSheet* sheet, bool rows, int32_t frozenFirst, int32_t frozenCount,
                   int32_t first, int32_t layFrom, int32_t last, int32_t resolution, int32_t originPx,
                   int32_t shiftPx);
  // A screen's layout of first..last: each index where a walk from index
  // `anchor` starting at pixel `anchorPx` places it (the rounded running
  // sum of the stored sizes since the anchor), as though every index from
  // the anchor on were laid; the anchor, at or before `first`, may lie far
  // before the screen. The list's area starts at `areaStartPx` (where the
  // cells start). Pixel questions past the records take the same walk.
  void buildFrom(const xlsSheet* sheet, bool rows, int32_t anchor, int64_t anchorPx, int32_t first,
                 int32_t last, int32_t resolution, int32_t areaStartPx);
  // The index under pixel `px` (>= 0) of that walk from `anchor` at pixel
  // 0: the first shown index from the anchor whose end lies past px. The
  // size runs are walked a run at a time, never the indexes; the grid's
  // last index when the walk ends before px.
  int32_t indexAtOffset(const xlsSheet* sheet, bool rows, int32_t resolution, int32_t anchor, int64_t px);
  // The first index from `first` to `last` whose end, on the walk of the
  // size runs from `first` at pixel 0, lies past pixel `px` (`last` when
  // none does); `pixels` gives the pixels of a sum of stored sizes. A run
  // at a time, and by halves inside the run that holds px.
  static int32_t indexAtRunWalk(const xlsRowColInfoList* info, int32_t first, int32_t last, int64_t px,
                                const std::function<int64_t(int64_t)>& pixels);
  // Where `index` starts in that walk from `anchor` at pixel 0 (negative
  // for an index before the anchor).
  int64_t offsetOf(const xlsSheet* sheet, bool rows, int32_t resolution, int32_t anchor, int32_t index);
  // Where `index` starts in the walk the scrolling part was laid by (left
  // to right, from the part's first index at its pixel; for an index not
  // laid too): the place a walk from that index gives, not one from the
  // nearest record.
  int64_t walkPx(int32_t index) const;
  // Mirrors the records within [startPx, endPx) (a screen mirrored across
  // itself), which becomes the list's span.
  void mirrorWithin(int32_t startPx, int32_t endPx);
  // The records of the frozen part (they come first) and the pixel one
  // past its end (the origin when nothing is frozen), before mirroring.
  int32_t getFrozenRecords() const { return frozenRecords_; }
  int32_t getFrozenEndPx() const { return frozenEndPx_; }
  // The first index after the frozen indexes (0 when nothing is frozen).
  int32_t getFirstScrollIndex() const { return frozenFirst_ + frozenCount_; }
  int32_t getFrozenCount() const { return frozenCount_; }
  // The index of the record under a pixel (frozen records first, so one
  // wins over a scrolling record partly under it); -1 when none.
  int32_t indexAtPixel(int32_t px) const;
  // The same into the row (row list) or column (column list) of `cell`:
  // false when no record lies under the pixel, unless orNext, which answers
  // index 0 for a pixel before the cells and otherwise the index after the
  // last laid one (at most the largest index).
  bool indexAtPixel(int32_t px, xlsCellPosition* cell, bool orNext) const;
  bool hasFrozen() const { return frozenRecords_ > 0; }
  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  const rcitem& at(int32_t i) const { return items_[static_cast<size_t>(i)]; }
  // The position of a sheet index in the list, or -1 (hidden, outside).
  int32_t find(int32_t index) const;
  // The first and one past the last pixel the records cover.
  int32_t getStartPx() const { return startPx_; }
  int32_t getEndPx() const { return endPx_; }
  // Mirrors the records within the pixels they cover (a right-to-left
  // sheet: the first index ends at the right).
  void mirror();
  bool isMirrored() const { return mirrored_; }
  // The pixel span of the indexes a..b (inclusive; hidden ones count 0):
  // false when none of them is laid out.
  bool getSpan(int32_t a, int32_t b, int32_t* startPx, int32_t* endPx) const;
  // The pixels [out[0], out[1]) of the indexes first..last wherever they
  // lie, measured from the scrolling part (laidOnly) or from the frozen part:
  // indexes before or after the part's records are walked size run by size
  // run. `absolute` places the scrolling part as if it were not scrolled:
  // its first index after the frozen part starts at the frozen part's end.
  // Long forward walks hand the engine over when the time slice is spent.
  // A list that never held records answers (0, 0).
  void getSpan(int32_t first, int32_t last, int32_t out[2], bool laidOnly, bool absolute) const;
  // The same, kept for getSpanStart and getSpanEnd.
  void getSpanStore(int32_t first, int32_t last, bool laidOnly, bool absolute);
  int32_t getSpanStart() const { return spanStart_; }
  int32_t getSpanEnd() const { return spanEnd_; }

  // Twips to pixels at a resolution, rounded to nearest, 64-bit.
  static int64_t twipsToPx(int64_t twips, int32_t resolution);

  // The limits of the axis, kept across layouts: the grid's last index
  // (the engine's grid by default), the largest index a layout may reach
  // (the last valid one by default; setLastValid resets it) and the
  // smallest first index of the scrolling part (0 by default).
  void setLastValid(int32_t index);
  int32_t getLastValid() const;
  void setMaxIndex(int32_t index);
  int32_t getMaxIndex() const;
  void setMinIndex(int32_t index);
  int32_t getMinIndex() const { return minIndex_; }
  bool isRows() const { return rows_; }
  // The pixel size of one index at the layout's resolution (0 hidden).
  int32_t sizeInPixels(int32_t index) const;

  // The index under a pixel, measured from the frozen part's first index
  // (inFrozen, when a frozen part exists) or from the scrolling part's,
  // across indexes that are not laid out too: the fraction is the place
  // inside the index in 1/scale of its size, rounded. Before index 0 the
  // answer is index 0, fraction 0; past the grid's last index, that index
  // with fraction = scale. Answers the fraction; a list never laid out
  // answers index 0, fraction 0.
  int32_t hitTest(int32_t px, int32_t* index, int16_t* fraction, int16_t scale,
                  bool inFrozen) const;
  // The same, kept for getHitIndex and getHitFraction.
  void hitTestStore(int32_t px, int16_t scale, bool inFrozen);
  int32_t getHitIndex() const { return hitIndex_; }
  int16_t getHitFraction() const { return hitFraction_; }
  // The grid line nearest to a pixel of the scrolling part: the one before
  // its index when the pixel lies in the first half of it, else the one
  // after (each on the last pixel of the index it closes).
  int32_t nearestBoundary(int32_t px, int16_t scale) const;
  // The pixels to repaint for the indexes first..last, the grid lines on
  // both sides included: false when the list has no records or the range
  // neither overlaps nor touches the laid indexes (or !enable). A range
  // that only touches them, or lies wholly between two records (hidden or
  // scrolled away), gives the two pixels around their boundary.
  bool locateRange(int32_t first, int32_t last, bool enable);
  int32_t getLocStartPx() const { return locStartPx_; }
  int32_t getLocEndPx() const { return locEndPx_; }

  // ---- a view's layout: requests, then a layout that answers them ----
  // Requests only set flags; `layout` works them out. The view area runs
  // from `startPx` to one past `endPx` on this axis; the heading band takes
  // its first `headerPx` pixels and the cells start after it.
  // init: print lists, the largest index (the grid's last, also the
  // largest the view may show) and whether a record cut by the area's end
  // is dropped; every request is pending afterwards.
  void init(bool print, int32_t maxIndex, bool completeOnly);
  void setArea(int32_t startPx, int32_t endPx);
  int32_t getAreaStartPx() const { return areaStartPx_; }
  int32_t getAreaEndPx() const { return areaEndPx_; }
  void setHeaderSize(int32_t px);
  // The first index of the scrolling part (setFirstIndex), or the index to
  // end up as the last complete one (setLastIndex).
  void setFirstIndex(int32_t index);
  void setLastIndex(int32_t index);
  // Lays out again from the first laid index unless a request is pending.
  void invalidate();
  // The frozen indexes first .. first + count - 1; removing a frozen part
  // brings its indexes back into the scrolling part.
  void setFrozen(int32_t first, int32_t count);
  void clearFrozen();
  int32_t getRequestedFrozenFirst() const { return reqFrozenFirst_; }
  int32_t getRequestedFrozenCount() const { return reqFrozenCount_; }
  bool needsLayout() const { return dirty_ || scrollToLast_; }
  bool isDirty() const { return dirty_; }
  int32_t getRequestedFirst() const { return firstRC_; }
  // Pixels of the first scrolling record hidden under the frozen part or
  // the heading band: as requested, and as the last layout used them.
  void setScrollPx(int32_t px) { scrollPx_ = std::max(px, 0); }
  int32_t getScrollPx() const { return scrollPx_; }
  int32_t getLaidScrollPx() const { return laidScrollPx_; }
  void setLaidScrollPx(int32_t px) { laidScrollPx_ = px; }
  // Print mode: a layout ends its page before the next manual page break
  // and lays the frozen part only with `setPrintFixed`.
  void setPrint(bool on) { print_ = on; }
  bool isPrint() const { return print_; }
  void setPrintFixed(bool on) { printFixed_ = on; }
  void setPrintOption(bool on) { printOption_ = on; }
  bool getPrintOption() const { return printOption_; }
  void setCompleteOnly(bool on) { completeOnly_ = on; }
  void setIgnoreBreaks(bool on) { ignoreBreaks_ = on; }
  // The manual page breaks of this axis (each the first index of a new
  // page, ascending; borrowed, null: none). They are 16-bit indexes: one at
  // 32,768 or beyond is never honoured.
  void setBreaks(const std::vector<int32_t>* breaks) { breaks_ = breaks; }
  // The layout of the view area over the sheet's rows (or columns) at
  // `resolution` pixels per inch; the second form keeps the last sheet,
  // axis and resolution.
  void layout(const xlsSheet* sheet, bool rows, int32_t resolution);
  void layout();
  // The heading band and the frozen part alone.
  void layoutFixed(const xlsSheet* sheet, bool rows, int32_t resolution);
  // First and last index laid out in the scrolling part (the last one may
  // be cut by the area's end) and the last whose record ends inside it.
  int32_t getFirstIndex() const { return firstLaid_; }
  int32_t getLastIndex() const { return lastLaid_; }
  int32_t getLastCompleteIndex() const { return lastCompleteRC_; }
  // One past the last record's last pixel (the cells' start without one).
  int32_t getLastPx() const { return lastPx_; }
  // The smallest first index of the scrolling part: the window's minimum,
  // 0 while it lies inside a frozen part (not in print mode), at most the
  // largest index.
  int32_t getMinFirstIndex() const;
  bool isVisible(int32_t index) const;
  // The visible index nearest to `to` in the direction from `from`.
  int32_t findVisible(int32_t from, int32_t to) const;
  // True when any index first..last (last - 1 unless inclusive) is shown.
  bool anyVisible(int32_t first, int32_t last, bool inclusive) const;
  // Fills `record` with the list's visible extent: true when the range,
  // one index wider on each side, meets the laid indexes; without enable
  // the record is marked not worked out and the answer is false.
  bool getVisibleRange(rcvisible* record, int32_t first, int32_t last, bool enable) const;
  // Brings an index into view: it becomes the first index when it lies
  // before the scrolling part, the last complete one when it lies after
  // it; one under the frozen part is uncovered. True when a layout was
  // requested.
  bool scrollTo(int32_t index);
  // The largest first index that still fills the scrolling part (worked
  // out again after a change of the area, the limits or the layout).
  // updateMaxFirst answers whether it changed.
  bool updateMaxFirst();
  int32_t getMaxFirst() const { return maxFirst_; }
  // Lays out again and answers how far the pixels of the old layout moved
  // (`shift`, set only when true: the view may scroll the picture instead
  // of repainting) and the band [span[0], span[1]) to repaint.
  bool relayoutWithShift(int32_t* shift, int32_t span[2]);
  // The scroll position: the first index after the frozen part's laid
  // records (withFrozen) or the first laid index, and the pixels scrolled
  // away before the first laid index, the scroll bar's position.
  int32_t getFirstIndexEx(bool withFrozen) const;
  int32_t getScrollOffsetPx(bool withFrozen) const;
  // A view pixel of this axis as a pixel of the whole sheet (0 at the
  // first pixel of index 0): what is scrolled away is added. With a frozen
  // part, the indexes scrolled away between it and the first scrolling
  // record count unless the index range rangeFirst..rangeLast crosses the
  // frozen part's end.
  int32_t toAbsolutePx(int32_t pos, int32_t rangeFirst, int32_t rangeLast) const;

 private:
  void copyFrom(const rclist& other);
  // The metrics for a layout over this sheet, axis and resolution.
  void bindMetrics(const xlsSheet* sheet, bool rows, int32_t resolution);
  // Left-to-right pixels of getSpan (walks of the size runs included).
  void spanLogical(int32_t first, int32_t last, bool laidOnly, bool absolute, int64_t* start,
                   int64_t* end) const;
  // An area's build done: its laid indexes and its shift as the view's.
  void noteBuilt(int32_t shiftPx);
  // The pixels of indexes first..last-1 (rounded from their twips).
  int64_t pxBetween(int32_t first, int32_t last) const;
  int32_t nextBreakAfter(int32_t index) const;
  // The heading band and the frozen part (steps shared by both layouts);
  // answers the lower bound of the first scrolling index.
  int32_t layFixedPart(bool lay);
  // Lays first..last from `start` onto items_; answers the end pixel.
  // `complete` tells whether every index up to last was laid (the pixel
  // limit not passed).
  // No record starts at or past `stopPx`.
  // `walked`: the stored sizes from the walk's anchor (which lies at
  // `start` less their pixels) to `first`.
  int64_t lay(const xlsSheet* sheet, bool rows, int32_t first, int32_t last, int32_t resolution,
              int64_t start, bool* complete = nullptr, int64_t stopPx = INT64_MAX, int64_t walked = 0);
  // The view layout's walk: first..last from `start`, each index its own
  // pixel size; no record starts at or past `stopPx`. Answers the end.
  int64_t layEach(int32_t first, int32_t last, int64_t start, int64_t stopPx);
  // Empties the list for a layout from `originPx`.
  void begin(const xlsSheet* sheet, bool rows, int32_t resolution, int32_t originPx);
  // Lays the scrolling part first..last from `start`, within the axis'
  // limits; marks its last record when the largest index was reached.
  int64_t layScrolling(int32_t first, int32_t last, int64_t start);
  // The same from `layFrom` on (past `first`), placed as the walk from
  // `first` at `start` places it.
  int64_t layScrollingFrom(int32_t first, int32_t layFrom, int32_t last, int64_t start);
  // Pixel positions measured from a base index (its twips position) at a
  // base pixel, left to right, as the layout places them.
  int64_t positionPx(const xlsRowColInfoList* info, int32_t index, int64_t baseTwips,
                     int64_t basePx) const;
  // hitTest on a left-to-right pixel; the index's start and end too.
  int32_t hitLogical(int64_t px, int16_t scale, bool inFrozen, int32_t* index, int64_t* start,
                     int64_t* end) const;
  int64_t logicalStart(int32_t record) const;
  int64_t logicalEnd(int32_t record) const;

  std::vector<rcitem> items_;
  int32_t frozenFirst_ = 0;
  int32_t frozenCount_ = 0;
  int32_t frozenRecords_ = 0;
  int32_t frozenEndPx_ = 0;
  int32_t first_ = 0;
  int32_t origin_ = 0;
  int32_t startPx_ = 0;
  int32_t endPx_ = 0;
  bool mirrored_ = false;
  const xlsSheet* sheet_ = nullptr;  // borrowed: the sheet of the last layout
  bool rows_ = true;
  int32_t resolution_ = 96;
  int32_t lastValid_ = -1;  // -1: the engine's grid
  int32_t maxIndex_ = -1;   // -1: the last valid index
  int32_t minIndex_ = 0;
  // Where the scrolling part's first index starts (it may start under the
  // frozen part), left to right.
  int32_t scrollFirst_ = 0;
  int32_t scrollOriginPx_ = 0;
  int32_t hitIndex_ = 0;
  int16_t hitFraction_ = 0;
  int32_t locStartPx_ = 0;
  int32_t locEndPx_ = 0;
  int32_t spanStart_ = 0;
  int32_t spanEnd_ = 0;
  rcvisible visible_;
  rcmetrics metrics_;

  // The view's layout state.
  int32_t areaStartPx_ = 0;
  int32_t areaEndPx_ = 0;
  int32_t headerPx_ = 0;
  int32_t firstRC_ = 0;
  int32_t firstLaid_ = 0;
  int32_t lastLaid_ = 0;
  int32_t lastCompleteRC_ = 0;
  int32_t lastPx_ = 0;
  int32_t scrollPx_ = 0;
  int32_t laidScrollPx_ = 0;
  int32_t reqFrozenFirst_ = 0;
  int32_t reqFrozenCount_ = 0;
  int32_t maxFirst_ = 0;
  bool dirty_ = true;
  bool scrollToLast_ = false;
  bool maxFirstDirty_ = true;
  bool print_ = false;
  bool printFixed_ = false;
  bool printOption_ = true;
  bool completeOnly_ = false;
  bool ignoreBreaks_ = false;
  const std::vector<int32_t>* breaks_ = nullptr;  // borrowed
  std::unique_ptr<rclist> prev_;  // the layout before the last relayoutWithShift
};

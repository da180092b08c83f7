// rclist: the rows or the columns of a sheet area as one paint lays them
// out: for each visible index (hidden ones have no record) its start and end
// pixel, from an origin pixel. Sizes come from the sheet's row or column
// records in twips and turn into pixels at the paint's resolution; the ends
// are rounded from the running twips sum, so a long area does not drift.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class xlsSheet;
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

class rclist {
 public:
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

  // Twips to pixels at a resolution, rounded to nearest, 64-bit.
  static int64_t twipsToPx(int64_t twips, int32_t resolution);

  // The limits of the axis, kept across layouts: the grid's last index
  // (the engine's grid by default), the largest index a layout may reach
  // (the last valid one by default; setLastValid resets it) and the
  // smallest first index of the scrolling part (0 by default).
  void setLastValid(int32_t index);
  int32_t getLastValid() const;
  void setMaxIndex(int32_t index) { maxIndex_ = index; }
  int32_t getMaxIndex() const;
  void setMinIndex(int32_t index) { minIndex_ = std::max(index, 0); }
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

 private:
  // Lays first..last from `start` onto items_; answers the end pixel.
  // `complete` tells whether every index up to last was laid (the pixel
  // limit not passed).
  int64_t lay(const xlsSheet* sheet, bool rows, int32_t first, int32_t last, int32_t resolution,
              int64_t start, bool* complete = nullptr);
  // Empties the list for a layout from `originPx`.
  void begin(const xlsSheet* sheet, bool rows, int32_t resolution, int32_t originPx);
  // Lays the scrolling part first..last from `start`, within the axis'
  // limits; marks its last record when the largest index was reached.
  int64_t layScrolling(int32_t first, int32_t last, int64_t start);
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
};

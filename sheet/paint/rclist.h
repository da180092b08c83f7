// rclist: the rows or the columns of a sheet area as one paint lays them
// out: for each visible index (hidden ones have no record) its start and end
// pixel, from an origin pixel. Sizes come from the sheet's row or column
// records in twips and turn into pixels at the paint's resolution; the ends
// are rounded from the running twips sum, so a long area does not drift.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class xlsSheet;

struct rcitem {
  int32_t index = 0;
  int32_t startPx = 0;
  int32_t endPx = 0;  // one past the last pixel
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

 private:
  // Lays first..last from `start` onto items_; answers the end pixel.
  int64_t lay(const xlsSheet* sheet, bool rows, int32_t first, int32_t last, int32_t resolution,
              int64_t start);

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
};

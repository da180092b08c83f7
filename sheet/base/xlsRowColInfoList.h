// xlsRowColInfoList: the row or the column records of a sheet, kept as runs
// of consecutive indexes that share a size, a cell format and flags. A fresh
// list is one run over the whole axis with the default size and format 15.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sheet/base/xlsObj.h"

struct xlsRowColInfo {
  int32_t first = 0;
  int32_t last = 0;
  int32_t size = 0;  // twips; 0 means hidden
  int32_t extra = 0;
  int32_t formatIndex = 15;
  uint8_t defaultSizeFlag = 1;
  uint8_t defaultByte = 0;
  uint8_t collapsed = 0;
  uint8_t hidden = 0;
  uint8_t outlineLevel = 0;
};

class xlsRowColInfoList : public xlsObj {
 public:
  xlsRowColInfoList() = default;
  void init(int32_t maxIndex, int32_t defaultSize, int32_t headerExtent, uint8_t defaultByte);
  void clear() override;
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;

  // The run covering an index, or null beyond the axis (valid until the next change).
  const xlsRowColInfo* lookup(int32_t index) const;
  void setRecords(int32_t first, int32_t last, uint8_t defaultSizeFlag, uint8_t defaultByte, int32_t size,
                  int32_t formatIndex, uint8_t outlineLevel, uint8_t collapsed, uint8_t hidden);
  void setRecords(int32_t first, int32_t last, uint8_t defaultSizeFlag, uint8_t defaultByte, int32_t size,
                  int32_t formatIndex, uint8_t outlineLevel, uint8_t collapsed, uint8_t hidden, int32_t extra);
  void setFormat(int32_t first, int32_t last, int32_t formatIndex);
  void setSize(int32_t first, int32_t last, int32_t size, uint8_t flag);
  // A new default size: the list's, and that of every run still at the
  // default (its default-size flag set); sized runs keep theirs.
  void setDefaultSize(int32_t size);
  void hide(int32_t first, int32_t last, bool hidden);
  int32_t sizeOrZero(int32_t index) const;
  // The sum of the visible sizes of indexes 0 .. index-1.
  int64_t positionOf(int32_t index) const;
  int32_t runCount() const { return static_cast<int32_t>(runs_.size()); }
  // Indexes from `from` on move by count: a positive count inserts count
  // records at from (copies of the record before it, the default record at
  // 0), records pushed past the axis going; a negative one removes the
  // records from + count .. from - 1 and fills the axis's end with default
  // records.
  void shiftRecords(int32_t from, int32_t count);
  // The records of source's first..last repeated over dstFirst..dstLast.
  void copyRecords(const xlsRowColInfoList& source, int32_t first, int32_t last, int32_t dstFirst,
                   int32_t dstLast);
  // Replaces every run's format index by remap(index).
  template <typename F>
  void remapFormats(F remap) {
    for (xlsRowColInfo& r : runs_) r.formatIndex = remap(r.formatIndex);
    mergeNeighbours();
  }

  int32_t maxIndex = 0;
  int32_t defaultSize = 0;
  int32_t headerExtent = 0;
  uint8_t defaultByte = 0;

 private:
  // Splits runs so that first and last are run bounds; returns the run index of first.
  size_t split(int32_t first, int32_t last);
  // The run whose first index is the last at or before index (runs_.size() without one).
  size_t runAt(int32_t index) const;
  void mergeNeighbours();
  // Merges the runs from-1 .. to (the runs between changed, their
  // neighbours not), where the rest of the list is merged already.
  void mergeWithin(size_t from, size_t to);
  template <typename F>
  void apply(int32_t first, int32_t last, F change);

  std::vector<xlsRowColInfo> runs_;
  mutable size_t cursor_ = 0;
};

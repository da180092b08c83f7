// xlsPageBreakList: a sheet's manual page breaks along one axis, kept
// sorted and unique, telling the print settings of every change.
// Positions are rows or columns (32-bit: a large grid has more rows than
// 16 bits hold).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class xlsPageBreakList {
 public:
  // The most breaks a list keeps (one per row of the largest grid).
  static constexpr size_t kMaxBreaks = 1048576;
  // Told after every insert and remove, whether or not the list changed.
  void setListener(std::function<void()> listener) { listener_ = std::move(listener); }
  // Adds a break at `pos` (an equal one already there: unchanged); false
  // for a negative position or a full list.
  bool insert(int32_t pos);
  // Removes the break at `pos` when there is one.
  bool remove(int32_t pos);
  void clear() { breaks_.clear(); }
  int32_t count() const { return static_cast<int32_t>(breaks_.size()); }
  int32_t at(int32_t i) const {
    return i >= 0 && i < count() ? breaks_[static_cast<size_t>(i)] : -1;
  }
  bool contains(int32_t pos) const;
  const std::vector<int32_t>& positions() const { return breaks_; }
  // Copies `count` entries of `source` from `from` to this list's index
  // `to` (growing it as needed); the source may be this list. False when
  // the ranges fall outside the lists.
  bool moveBlock(const xlsPageBreakList& source, int32_t from, int32_t to, int32_t count);

 private:
  void notify() {
    if (listener_) listener_();
  }
  std::vector<int32_t> breaks_;
  std::function<void()> listener_;
};

class KrString;
// Text of the host's local encoding: UTF-8 when the bytes are valid UTF-8,
// else KS X 1001 (code page 949), else Latin-1 when no converter takes
// it; NUL units are dropped. Empty for null or
// empty text.
KrString KrStringFromLocalText(const char* text);

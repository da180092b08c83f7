// The formula ranges the sheet drew last, kept in the engine context for the
// host: for each outlined reference of the formula being typed, its area
// and its handle square (view pixels, edges included) and its colour (as the
// graphics takes it). Each drawing pass writes the record again; entries
// past `count` are left over from earlier passes.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "common/geometry/KrRect.h"

struct KrFormulaRangeRects {
  struct Entry {
    KrRect area;
    KrRect handle;
    uint32_t color = 0;
  };
  // A formula holds at most this many references worth outlining.
  static constexpr int32_t kMaxEntries = 4096;

  int32_t count = 0;
  std::vector<Entry> entries;

  void clear() { count = 0; }
  // One more entry; false when the record is full or memory fails.
  bool append(const KrRect& area, const KrRect& handle, uint32_t color) {
    if (count < 0 || count >= kMaxEntries) return false;
    try {
      if (entries.size() <= static_cast<size_t>(count))
        entries.resize(static_cast<size_t>(count) + 1);
    } catch (const std::bad_alloc&) {
      return false;
    }
    Entry& e = entries[static_cast<size_t>(count)];
    e.area = area;
    e.handle = handle;
    e.color = color;
    ++count;
    return true;
  }
  const Entry* at(int32_t i) const {
    return i >= 0 && i < count ? &entries[static_cast<size_t>(i)] : nullptr;
  }
};

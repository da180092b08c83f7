// KwpCellPositions: the x positions (twips) that layout gives a line's cells,
// one per cell plus the line's end. Values are 32-bit, but they are kept as
// small as they come, since a long document holds one for every character:
// a line of prose (positions rising by less than 256 twips a character)
// takes a byte a position, any line spanning less than 65,536 twips two
// bytes, others four. The form is chosen whenever the values change; readers
// see plain 32-bit values. Storage comes from the auxiliary pool, as an
// array's does; when the heap refuses, KrTerminate is called and, if that
// returns, the operation answers false and leaves the positions as they were.
#pragma once

#include <cstdint>

#include "kwp/base/KwpHeapNew.h"

class KwpCellPositions {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpCellPositions() = default;
  ~KwpCellPositions();
  KwpCellPositions(const KwpCellPositions&) = delete;
  KwpCellPositions& operator=(const KwpCellPositions&) = delete;

  uint32_t count() const;
  // Position i; 0 when i is not below count().
  int32_t at(uint32_t i) const;
  // The n values into out (n at most count()).
  void copyTo(int32_t* out, uint32_t n) const;

  // Replaces every position by the n values (none: empty).
  bool assign(const int32_t* values, uint32_t n);
  void clear();
  bool duplicate(const KwpCellPositions& other);
  // Position i to x (i below count()).
  bool set(uint32_t i, int32_t x);
  // A position inserted before i (i up to count()); the one at i removed.
  bool insertAt(uint32_t i, int32_t x);
  bool eraseAt(uint32_t i);
  // Keeps the first n positions (n at most count()).
  bool truncate(uint32_t n);
  // Adds dx to the first n positions.
  bool shift(int32_t dx, uint32_t n);
  // Bytes held (for the memory figures of tests and benchmarks).
  uint32_t storageBytes() const;

  // The positions decoded once, for code that reads them by index many
  // times or walks them by address. data() is null when there are none (or
  // the heap refused a long line's copy).
  class Values {
   public:
    explicit Values(const KwpCellPositions& positions);
    ~Values();
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;
    const int32_t* data() const { return m_values; }
    uint32_t count() const { return m_count; }

   private:
    static constexpr uint32_t kLocal = 256;
    int32_t m_local[kLocal];
    int32_t* m_values = nullptr;
    uint32_t m_count = 0;
  };

 private:
  struct Rep;
  Rep* m_rep = nullptr;
};

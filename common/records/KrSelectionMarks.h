// The selection-marks record of the engine context: what the host draws of
// a selected block of table cells (its corners, its handles, the size of a
// running border drag) and of a table pen stroke. 680 bytes the painter
// hands to the host as they are; fields are little-endian words at fixed
// offsets, written through the accessors below.
//
//   offset  field
//   0, 4    first corner (or pen stroke start), screen pixels
//   8, 12   second corner (or pen stroke end)
//   20, 24  block size in tenths of a millimetre (while a drag runs)
//   28      mark kind word (2 a cell block; pen: 0x20, 0x30, 0x40, 0x50)
//   36      size display (2 while a drag runs)
//   44, 48  first corner again (while a drag runs)
//   52, 56  guide point of a running border drag
//   124     selected cells on visible pages
//   148     side handle present (byte, 2)
//   152     side handle x, y; 160 its kind word
//   168     bottom handle x, y; 176 its kind word
//   348     pen feedback (byte, 1)
#pragma once

#include <cstdint>
#include <cstring>

struct KrSelectionMarks {
  static constexpr int32_t kSize = 680;
  uint8_t bytes[kSize] = {};

  void clear() { std::memset(bytes, 0, sizeof bytes); }
  void put32(int32_t at, int32_t v) {
    if (at < 0 || at + 4 > kSize) return;
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(u >> (8 * i));
  }
  int32_t get32(int32_t at) const {
    if (at < 0 || at + 4 > kSize) return 0;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return static_cast<int32_t>(u);
  }
  void put8(int32_t at, uint8_t v) {
    if (at >= 0 && at < kSize) bytes[at] = v;
  }
};
static_assert(sizeof(KrSelectionMarks) == 680, "the host reads 680 bytes");

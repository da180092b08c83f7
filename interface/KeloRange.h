// The engine's copy of a host cell range (Java class QV$RANGE, whose eight
// int fields carry these names, in this order).
#pragma once

#include <cstdint>

struct KeloRange {
  int32_t nRow1;
  int32_t nCol1;
  int32_t nRow2;
  int32_t nCol2;
  int32_t nLeft;
  int32_t nTop;
  int32_t nRight;
  int32_t nBottom;
};
static_assert(sizeof(KeloRange) == 32, "KeloRange is eight 32-bit values");

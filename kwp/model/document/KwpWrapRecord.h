// KwpWrapRecord: one entry of a page's wrap list: a floating frame's id and
// the rectangle text keeps clear of (its rectangle widened by its outer
// insets), with the frame's wrap mode, wrap side and inline flag.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

struct KwpWrapRecord {
  int32_t frameId;
  KrRect rect;
  uint8_t mode;  // 0 no wrap, 1 wrap around, 2 top and bottom, 3 no wrap
  uint8_t side;
  uint8_t inlineFlag;
};

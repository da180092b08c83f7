// KrLineEnd: one line-end decoration of a pen (arrow heads, dots, diamonds).
#pragma once

#include <cstdint>

struct KrLineEnd {
  uint8_t kind = 0;  // 0 none, 1-5
  uint8_t size = 0;  // size code 0 none, 1-9: width class x length class

  // Drawn only when both bytes are set.
  bool isSet() const { return kind != 0 && size != 0; }
};
static_assert(sizeof(KrLineEnd) == 2, "line-end record is two bytes");

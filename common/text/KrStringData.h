// The shared block behind every KrString (see KrString.h).
#pragma once

#include <cstdint>

#include "common/text/KrChar.h"

struct KrStringData {
  int32_t refs;            // handles sharing the block (not counted on the shared null)
  KrChar* units;           // from KrMalloc; null for a null string
  char* latin1;            // cached NUL-terminated 8-bit copy, from KrMalloc, or null
  int32_t length;          // units in use
  uint32_t capacity : 30;  // units the buffer holds
  uint32_t latin1Stale : 1;
  uint32_t unused : 1;
};

// Largest capacity a block can have: 30 bits, and its bytes fit a heap request.
constexpr int32_t kKrStringMaxCapacity = 0x3FFFFFFF;

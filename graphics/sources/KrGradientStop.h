// KrGradientStop: one colour stop of a gradient; also the record in which
// callers hand stop arrays to brushes and pens.
#pragma once

#include <cstdint>

struct KrGradientStop {
  uint32_t color;        // COLORREF 0x00BBGGRR
  uint8_t position;      // 0..100 along the gradient
  uint8_t transparency;  // percent, 0 = opaque
  int8_t brightness;     // percent, -100..100
  uint8_t reserved;
};
static_assert(sizeof(KrGradientStop) == 8, "stop records are 8 bytes");

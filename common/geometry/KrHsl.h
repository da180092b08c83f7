// Hue, saturation and lightness of 0x00BBGGRR colours: the colour
// transforms of the readers and the model's lighter and darker shades.
#pragma once

#include <cstdint>

struct KrHsl {
  double h;  // 0..360
  double s;  // 0..1
  double l;  // 0..1
};

KrHsl KrRgbToHsl(uint32_t colour);
// Channels round to the nearest step; values outside 0..1 are clamped.
uint32_t KrHslToRgb(const KrHsl& colour);
// The colour halfway to white in lightness: L becomes L + (100 - L) / 2 in
// whole percent; hue and saturation stay.
uint32_t KrLightenHalfway(uint32_t colour);

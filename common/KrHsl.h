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

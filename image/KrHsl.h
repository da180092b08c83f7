// HSL colour conversions: channels scaled to 0..1, hue, saturation and
// lightness each in 0..1 for in-range colours.
#pragma once

#include <cstdint>

// Three channel bytes to hue, saturation and lightness.
void RgbToHsl(int32_t red, int32_t green, int32_t blue, double* hue, double* saturation,
              double* lightness);
// One channel of HslToRgb, t already in 0..1.
double HueToRgb(double q, double p, double t);
// HSL to three channels in 0..1, not clamped.
void HslToRgb(double hue, double saturation, double lightness, double* red, double* green,
              double* blue);
// Single-precision HSL to three bytes: each channel clamped to 0..1, then the
// ceiling of 255 x channel.
void HslToRgbBytes(float hue, float saturation, float lightness, uint8_t* red, uint8_t* green,
                   uint8_t* blue);

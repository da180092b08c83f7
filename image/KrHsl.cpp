/*
 * Converts colours between channel bytes and hue, saturation and lightness. HslToRgb finds each
 * channel by reading one piecewise-linear curve, HueToRgb, at three points a third of a turn
 * apart, and HslToRgbBytes passes its floats through it and turns the results into bytes.
 */
#include "image/KrHsl.h"

#include <cmath>

void RgbToHsl(int32_t red, int32_t green, int32_t blue, double* hue, double* saturation,
              double* lightness) {
  double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
  double mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  double mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  double l = (mx + mn) / 2;
  *lightness = l;
  if (mx == mn) {
    *hue = 0;
    *saturation = 0;
    return;
  }
  double d = mx - mn;
  *saturation = l < 0.5 ? d / (2 * l) : d / (2 - 2 * l);
  // Ties go to red, then green; the sixth is multiplied in before the
  // division, which settles the last bit of the hue.
  const double sixth = 1.0 / 6;
  double h;
  if (r == mx) {
    h = ((g - b) * sixth) / d;
  } else if (g == mx) {
    h = ((b - r) * sixth) / d + 1.0 / 3;
  } else {
    h = ((r - g) * sixth) / d + 2.0 / 3;
  }
  // The red branch alone can fall below zero: red 255, green 0, blue 128 gives about -0.084, which
  // wraps to 0.916.
  if (h < 0) h += 1;
  *hue = h;
}

double HueToRgb(double q, double p, double t) {
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

void HslToRgb(double h, double s, double l, double* red, double* green, double* blue) {
  if (s == 0) {
    *red = *green = *blue = l;
    return;
  }
  double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  double p = 2 * l - q;
  *red = HueToRgb(q, p, h > 2.0 / 3 ? h - 2.0 / 3 : h + 1.0 / 3);
  *green = HueToRgb(q, p, h);
  *blue = HueToRgb(q, p, h < 1.0 / 3 ? h + 2.0 / 3 : h - 1.0 / 3);
}

static uint8_t channelByte(double c) {
  // The negated test also catches NaN, which would pass both plain range tests and leave the cast
  // to a byte undefined.
  if (!(c > 0)) c = 0;
  if (c > 1) c = 1;
  return static_cast<uint8_t>(std::ceil(255 * c));
}

void HslToRgbBytes(float hue, float saturation, float lightness, uint8_t* red, uint8_t* green,
                   uint8_t* blue) {
  double r, g, b;
  HslToRgb(hue, saturation, lightness, &r, &g, &b);
  *red = channelByte(r);
  *green = channelByte(g);
  *blue = channelByte(b);
}

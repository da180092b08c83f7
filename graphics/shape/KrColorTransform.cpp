/*
 * Two independent families of colour arithmetic share the small byte helpers below. Brightness
 * scaling splits a colour into integer hue, saturation and value, changes the value and rebuilds
 * the colour; its two entry points hand percentages below 100 to each other. The DrawingML
 * modifiers run in floating point, through linear light or HSL, and round back to bytes after each
 * step, so the order of steps affects the result. ComputeShadeColors builds its preset colours
 * from those modifiers.
 */
#include "graphics/shape/KrColorTransform.h"

#include <cmath>

#include "image/KrHsl.h"

namespace {

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
  return (r & 255) | ((g & 255) << 8) | ((b & 255) << 16);
}
uint32_t red(uint32_t c) { return c & 255; }
uint32_t green(uint32_t c) { return (c >> 8) & 255; }
uint32_t blue(uint32_t c) { return (c >> 16) & 255; }

// A channel in 0..1 (clamped) to its byte, rounded half up.
uint32_t channelByte(double c) {
  if (!(c > 0)) c = 0;
  if (c > 1) c = 1;
  return static_cast<uint32_t>(0.5 + 255 * c);
}

uint32_t fromUnit(double r, double g, double b) {
  return rgb(channelByte(r), channelByte(g), channelByte(b));
}

}  // namespace

// Ties go to red, then green, because the comparisons are strict. A hue of -1 marks black and
// greys, which have none; ColorFromHsv accepts that marker.
void ColorToHsv(uint32_t color, int32_t* hue, int32_t* saturation, int32_t* value) {
  uint32_t R = red(color), G = green(color), B = blue(color);
  int which = 0;  // 0 red, 1 green, 2 blue
  uint32_t mx = R;
  if (G > R) {
    mx = G;
    which = 1;
  }
  if (B > mx) {
    mx = B;
    which = 2;
  }
  *value = static_cast<int32_t>(mx);
  if (mx == 0) {
    *saturation = 0;
    *hue = -1;
    return;
  }
  uint32_t mn = R < G ? (R < B ? R : B) : (G < B ? G : B);
  uint32_t delta = mx - mn;
  // Integer form of 255 * delta / mx rounded half up. Since mx is at most 255, a delta of 1
  // already gives at least 1, so zero here means a pure grey and the divisions by d2 below are by
  // a nonzero number.
  uint32_t s = (510 * delta + mx) / (2 * mx);
  *saturation = static_cast<int32_t>(s);
  if (s == 0) {
    *hue = -1;
    return;
  }
  uint32_t d2 = 2 * delta;
  uint32_t h;
  if (which == 0) {
    // Adding delta keeps the unsigned difference from going below zero. The rounding can reach
    // 360: R 255, G 0, B 1 gives 300 + 30735 / 510 = 360, which ColorFromHsv wraps to 0.
    h = G >= B ? (delta + 120 * (G - B)) / d2 : 300 + (delta + 120 * (G + delta - B)) / d2;
  } else if (which == 1) {
    h = R >= B ? 60 + (delta + 120 * (B + delta - R)) / d2 : 120 + (delta + 120 * (B - R)) / d2;
  } else {
    h = R > G ? 240 + (delta + 120 * (R - G)) / d2 : 180 + (delta + 120 * (R + delta - G)) / d2;
  }
  *hue = static_cast<int32_t>(h);
}

uint32_t ColorFromHsv(int32_t hue, int32_t saturation, int32_t value) {
  if (saturation == 0 || hue == -1) return rgb(value, value, value);
  if (hue < 0) hue = 0;
  if (hue >= 360) hue %= 360;
  int64_t v = value, s = saturation;
  int32_t sector = hue / 60, f = hue - 60 * sector;
  int64_t p = (2 * v * (255 - s) + 255) / 510;
  // 30600 is 2 * 255 * 60, so q and t are rounded without fractions. Hue 30, saturation 255, value
  // 200 gives f 30, t 100 and p 0, hence the channels 200, 100, 0.
  int64_t q = (v * (30600 - 2 * s * f) + 15300) / 30600;
  int64_t t = (v * (30600 - 2 * s * (60 - f)) + 15300) / 30600;
  auto c = [](int64_t x) { return static_cast<uint32_t>(x < 0 ? 0 : (x > 255 ? 255 : x)); };
  switch (sector) {
    case 0:
      return rgb(c(v), c(t), c(p));
    case 1:
      return rgb(c(q), c(v), c(p));
    case 2:
      return rgb(c(p), c(v), c(t));
    case 3:
      return rgb(c(p), c(q), c(v));
    case 4:
      return rgb(c(t), c(p), c(v));
    default:
      return rgb(c(v), c(p), c(q));
  }
}

uint32_t ColorScaleBrightness(uint32_t color, int32_t percent) {
  if (percent < 1) return 0;
  // The reciprocal is at least 101 for 1..99, so the two functions cannot bounce a call back and
  // forth.
  if (percent < 100) return ColorDivideBrightness(color, 10000 / percent);
  int32_t h, s, v;
  ColorToHsv(color, &h, &s, &v);
  int64_t nv = static_cast<int64_t>(v) * percent / 100;
  // Value beyond 255 is taken out of the saturation, so a full colour keeps moving toward white:
  // value 200 at 150 % gives 300, stored as 255 with saturation lowered by 45.
  if (nv > 255) {
    int64_t ns = s - (nv - 255);
    s = static_cast<int32_t>(ns < 0 ? 0 : ns);
    nv = 255;
  }
  return ColorFromHsv(h, s, static_cast<int32_t>(nv));
}

uint32_t ColorDivideBrightness(uint32_t color, int32_t percent) {
  if (percent < 1) return 0;
  if (percent < 100) return ColorScaleBrightness(color, 10000 / percent);
  int32_t h, s, v;
  ColorToHsv(color, &h, &s, &v);
  return ColorFromHsv(h, s, static_cast<int32_t>(100LL * v / percent));
}

double SrgbToLinear(double x) {
  if (x < 0) return 0;
  if (x <= 0.04045) return x / 12.92;
  if (x <= 1) return std::pow((x + 0.055) / 1.055, 2.4);
  return 1;
}

double LinearToSrgb(double x) {
  if (x < 0) return 0;
  if (x <= 0.0031308) return 12.92 * x;
  if (x <= 1) return 1.055 * std::pow(x, 1 / 2.4) - 0.055;
  return 1;
}

uint32_t ColorApplyTintShade(uint32_t color, int32_t tint, int32_t shade) {
  double ch[3] = {red(color) / 255.0, green(color) / 255.0, blue(color) / 255.0};
  if (shade != 0) {
    double s = shade / 100000.0;
    for (double& c : ch) {
      double x = s * SrgbToLinear(c);
      x = x < 0 ? 0 : (x > 1 ? 1 : x);
      c = channelByte(LinearToSrgb(x)) / 255.0;
    }
  }
  if (tint != 0) {
    double t = tint / 100000.0, k = 1 - t;
    for (double& c : ch) {
      double l = SrgbToLinear(c);
      // Below 100000 the tint mixes linear light with white, so black at 40000 becomes 0.6, byte
      // 203. At exactly 100000 the factor is 1 and nothing changes; above it the channel is scaled
      // down.
      double x = k > 0 ? k + t * l : (2 - t) * l;
      c = channelByte(LinearToSrgb(x)) / 255.0;
    }
  }
  return fromUnit(ch[0], ch[1], ch[2]);
}

uint32_t ColorApplySatMod(uint32_t color, int32_t satMod) {
  if (satMod == 0) return color & 0xFFFFFF;
  double h, s, l;
  RgbToHsl(red(color), green(color), blue(color), &h, &s, &l);
  s = s * satMod / 100000.0;
  uint8_t r, g, b;
  HslToRgbBytes(static_cast<float>(h), static_cast<float>(s), static_cast<float>(l), &r, &g, &b);
  return rgb(r, g, b);
}

uint32_t ColorApplyLumMod(uint32_t color, int32_t lumMod, int32_t lumOff) {
  uint32_t c = color & 0xFFFFFF;
  if (lumMod != 0) {
    double h, s, l, r, g, b;
    RgbToHsl(red(c), green(c), blue(c), &h, &s, &l);
    HslToRgb(h, s, l * lumMod / 100000.0, &r, &g, &b);
    c = fromUnit(r, g, b);
  }
  // The offset starts from the colour already rounded to bytes by the multiplication: luminance
  // 0.4 with 75000 and 25000 goes to about 0.3, then 0.55.
  if (lumOff != 0) {
    double h, s, l, r, g, b;
    RgbToHsl(red(c), green(c), blue(c), &h, &s, &l);
    HslToRgb(h, s, l + lumOff / 100000.0, &r, &g, &b);
    c = fromUnit(r, g, b);
  }
  return c;
}

uint32_t ColorApplyMods(uint32_t color, int32_t satMod, int32_t tint, int32_t shade, int32_t lumMod,
                        int32_t lumOff) {
  uint32_t c = color & 0xFFFFFF;
  if (tint != 0 || shade != 0) c = ColorApplyTintShade(c, tint, shade);
  if (satMod != 0) c = ColorApplySatMod(c, satMod);
  if (lumMod != 0 || lumOff != 0) c = ColorApplyLumMod(c, lumMod, lumOff);
  return c;
}

bool ComputeShadeColors(uint32_t color, int32_t mode, uint32_t* c1, uint32_t* c2, uint32_t* c3) {
  double h, s, l;
  RgbToHsl(red(color), green(color), blue(color), &h, &s, &l);
  double l255 = l * 255;
  if (mode == 1) {
    if (!(l255 < 204)) return false;
    *c1 = ColorApplyMods(color, 160000, 66000, 0, 0, 0);
    *c2 = ColorApplyMods(color, 160000, 44500, 0, 0, 0);
    *c3 = ColorApplyMods(color, 160000, 23500, 0, 0, 0);
    return true;
  }
  if (mode == 2) {
    if (!(l255 > 55)) return false;
    *c1 = ColorApplyMods(color, 115000, 0, 30000, 0, 0);
    *c2 = ColorApplyMods(color, 115000, 0, 67500, 0, 0);
    *c3 = ColorApplyMods(color, 115000, 0, 100000, 0, 0);
    return true;
  }
  return false;
}

// Factor 0 keeps the channels and 255 reaches pure white or black. Channel 55 at factor 128 toward
// white: 127 * 200 / 255 truncates to 99, giving 156.
uint32_t ColorTintOrShade(uint32_t color, int32_t mode, int32_t factor) {
  uint32_t ch[3] = {red(color), green(color), blue(color)};
  if (mode == 1) {
    for (uint32_t& c : ch)
      c = 255 - static_cast<uint32_t>((255 - factor) * (255 - static_cast<int32_t>(c)) / 255);
  } else if (mode == 2) {
    for (uint32_t& c : ch)
      c = static_cast<uint32_t>((255 - factor) * static_cast<int32_t>(c) / 255);
  }
  return rgb(ch[0], ch[1], ch[2]);
}

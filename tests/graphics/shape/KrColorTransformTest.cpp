// Colour transforms: the worked values, and a table compared with a plain
// reference computed here from the textbook formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/KrTestHeap.h"
#include "graphics/shape/KrColorTransform.h"
#include "image/KrHsl.h"

namespace {

// The three fixtures add nothing to KrTestHeap. They exist so that the tests are grouped and can
// be filtered by colour model.
class ColorDrawingML : public KrTestHeap {};
class ColorHsv : public KrTestHeap {};
class Hsl : public KrTestHeap {};

// Red goes into the low byte. The channels are not clamped, so values outside 0..255 would spill
// into their neighbours.
uint32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

TEST_F(ColorHsv, WorkedValues) {
  int32_t h, s, v;
  ColorToHsv(0, &h, &s, &v);
  // -1 marks a colour without a hue: black here, and the grey below, where the saturation is 0 as
  // well.
  EXPECT_EQ(h, -1);
  EXPECT_EQ(v, 0);
  ColorToHsv(rgb(90, 90, 90), &h, &s, &v);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(h, -1);
  struct {
    uint32_t c;
    int32_t hue;
  } hues[] = {
      {rgb(255, 0, 0), 0}, {rgb(0, 255, 0), 120}, {rgb(0, 0, 255), 240}, {rgb(200, 200, 0), 60}};
  for (auto& c : hues) {
    ColorToHsv(c.c, &h, &s, &v);
    EXPECT_EQ(h, c.hue) << std::hex << c.c;
  }
  // With saturation 0 the hue of 200 plays no part and the value becomes all three channels.
  EXPECT_EQ(ColorFromHsv(200, 0, 77), rgb(77, 77, 77));
  // Hue is a circle: 360 must land in the first sector, not run past the last one.
  EXPECT_EQ(ColorFromHsv(360, 255, 255), ColorFromHsv(0, 255, 255));
  // White has no saturation left to give up, so clipping the value leaves it white.
  EXPECT_EQ(ColorScaleBrightness(0xFFFFFF, 113), 0xFFFFFFu);
  // 255 * 113 / 100 is 288. The value stops at 255 and the excess of 33 is taken from the
  // saturation, which raises green and blue to 33.
  EXPECT_EQ(ColorScaleBrightness(rgb(255, 0, 0), 113), rgb(255, 33, 33));
  EXPECT_EQ(ColorScaleBrightness(rgb(10, 20, 30), 0), 0u);
  // A divisor of 0 is answered with black instead of a division by zero.
  EXPECT_EQ(ColorDivideBrightness(rgb(10, 20, 30), 0), 0u);
  // Percent below 100 divides: 80 works as 125.
  EXPECT_EQ(ColorScaleBrightness(rgb(200, 100, 50), 80),
            ColorDivideBrightness(rgb(200, 100, 50), 125));
  uint32_t c = rgb(120, 60, 200);
  // 100 % need not return the exact colour; up to 2 per channel may be lost on the way through HSV
  // and back.
  uint32_t same = ColorScaleBrightness(c, 100);
  for (int shift : {0, 8, 16}) {
    EXPECT_NEAR(static_cast<int>((same >> shift) & 255), static_cast<int>((c >> shift) & 255), 2);
  }
}

TEST_F(ColorDrawingML, WorkedValues) {
  uint32_t c = rgb(30, 144, 255);
  // Amounts are in thousandths of a percent, so 100000 is 100 %. An amount of 0 means "not given"
  // and leaves the colour alone; it is not a shade to black.
  EXPECT_EQ(ColorApplyTintShade(c, 0, 100000), c);
  // The top byte is dropped even when there is nothing to apply.
  EXPECT_EQ(ColorApplyTintShade(0xAB000000u | c, 0, 0), c);
  EXPECT_EQ(ColorApplyTintShade(c, 100000, 0), c);
  EXPECT_EQ(ColorApplyLumMod(0xFFFFFF, 120000, 0), 0xFFFFFFu);
  // The 0 skips the factor, and the offset of minus 100 % alone takes the lightness to 0.
  EXPECT_EQ(ColorApplyLumMod(c, 0, -100000), 0u);
  EXPECT_EQ(ColorApplySatMod(c, 0), c);
  uint32_t a, b, d;
  EXPECT_FALSE(ComputeShadeColors(0xFFFFFF, 1, &a, &b, &d));
  EXPECT_FALSE(ComputeShadeColors(0, 2, &a, &b, &d));
  // The limits are tested on both sides with greys: kind 2 refuses 55 and accepts 56, kind 1
  // accepts 203 and refuses 204.
  EXPECT_FALSE(ComputeShadeColors(rgb(55, 55, 55), 2, &a, &b, &d));
  EXPECT_TRUE(ComputeShadeColors(rgb(56, 56, 56), 2, &a, &b, &d));
  EXPECT_FALSE(ComputeShadeColors(rgb(204, 204, 204), 1, &a, &b, &d));
  EXPECT_TRUE(ComputeShadeColors(rgb(203, 203, 203), 1, &a, &b, &d));
  // Kind 1 moves towards white, kind 2 towards black, and 255 goes all the way. Kind 0 ignores the
  // amount.
  EXPECT_EQ(ColorTintOrShade(c, 1, 255), 0xFFFFFFu);
  EXPECT_EQ(ColorTintOrShade(c, 2, 255), 0u);
  EXPECT_EQ(ColorTintOrShade(c, 0, 99), c);
}

// ---- an independent reference ----

double lin(double x) { return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }
// The inverse of lin. The clamp comes first, so pow does not see a negative number.
double srgb(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
}
// Rounds to the nearest byte: 0.5 gives 127.5 + 0.5, so 128.
int byteOf(double c) { return static_cast<int>(std::floor(std::clamp(c, 0.0, 1.0) * 255 + 0.5)); }

uint32_t refShade(uint32_t c, double s) {
  int ch[3];
  for (int i = 0; i < 3; ++i)
    ch[i] = byteOf(srgb(std::min(1.0, s * lin(((c >> (8 * i)) & 255) / 255.0))));
  return rgb(ch[0], ch[1], ch[2]);
}

// Below 1 the channel is mixed with white in linear light: t = 0.25 gives 0.75 + 0.25 * l. From 1
// upwards it is darkened instead: t = 1.5 halves l. Both branches give l at t = 1, so there is no
// jump.
uint32_t refTint(uint32_t c, double t) {
  int ch[3];
  for (int i = 0; i < 3; ++i) {
    double l = lin(((c >> (8 * i)) & 255) / 255.0);
    ch[i] = byteOf(srgb(t < 1 ? (1 - t) + t * l : (2 - t) * l));
  }
  return rgb(ch[0], ch[1], ch[2]);
}

// Lightness change in HSL with the textbook conversion.
uint32_t refLum(uint32_t c, double mod, double off) {
  double r = (c & 255) / 255.0, g = ((c >> 8) & 255) / 255.0, b = ((c >> 16) & 255) / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b}), l = (mx + mn) / 2, h = 0, s = 0;
  // For a grey d would be 0, so hue and saturation keep their zeros and the divisions are skipped.
  if (mx != mn) {
    double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r)
      h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    h /= 6;
  }
  // The lightness may leave 0..1 here, for example 0.9 * 1.5. It is not clamped; byteOf limits the
  // finished channels.
  l = l * mod + off;
  auto hue2 = [](double p, double q, double t) {
    // One wrap is enough: h lies in 0..1 and the callers add or subtract only a third.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
  if (s == 0) return rgb(byteOf(l), byteOf(l), byteOf(l));
  return rgb(byteOf(hue2(p, q, h + 1.0 / 3)), byteOf(hue2(p, q, h)),
             byteOf(hue2(p, q, h - 1.0 / 3)));
}

// Compares the three colour channels one by one; the top byte is not looked at.
bool near(uint32_t a, uint32_t b, int tol) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(static_cast<int>((a >> (8 * i)) & 255) - static_cast<int>((b >> (8 * i)) & 255)) >
        tol)
      return false;
  }
  return true;
}

TEST_F(ColorDrawingML, MatchesTheReference) {
  const uint32_t colours[] = {rgb(30, 144, 255), rgb(200, 30, 40),   rgb(0, 128, 0),
                              rgb(250, 250, 10), rgb(128, 128, 128), rgb(5, 6, 7)};
  for (uint32_t c : colours) {
    for (int32_t amount : {25000, 50000, 75000, 150000}) {
      // Shade is compared up to 100 % only; 150000 serves the tint and lumMod checks.
      if (amount <= 100000) {
        EXPECT_TRUE(near(ColorApplyTintShade(c, 0, amount), refShade(c, amount / 1e5), 1))
            << std::hex << c << " shade " << std::dec << amount;
      }
      EXPECT_TRUE(near(ColorApplyTintShade(c, amount, 0), refTint(c, amount / 1e5), 1))
          << std::hex << c << " tint " << std::dec << amount;
      EXPECT_TRUE(near(ColorApplyLumMod(c, amount, 0), refLum(c, amount / 1e5, 0), 1))
          << std::hex << c << " lumMod " << std::dec << amount;
    }
    // The reference is given 1 where the function gets 0, because a factor of 0 means no scaling
    // there.
    EXPECT_TRUE(near(ColorApplyLumMod(c, 0, 20000), refLum(c, 1, 0.2), 1)) << std::hex << c;
    EXPECT_TRUE(near(ColorApplyLumMod(c, 0, -20000), refLum(c, 1, -0.2), 1)) << std::hex << c;
    // satMod 100 % gives the colour back up to the rounding up of one step.
    EXPECT_TRUE(near(ColorApplySatMod(c, 100000), c, 1)) << std::hex << c;
  }
  // A fully desaturated colour is its lightness grey.
  uint32_t grey = ColorApplySatMod(rgb(200, 100, 0), 1);
  EXPECT_TRUE(near(grey, rgb(100, 100, 100), 2)) << std::hex << grey;
}

TEST_F(Hsl, RoundTrip) {
  double h, s, l, r, g, b;
  RgbToHsl(255, 0, 0, &h, &s, &l);
  EXPECT_DOUBLE_EQ(h, 0);
  EXPECT_DOUBLE_EQ(s, 1);
  EXPECT_DOUBLE_EQ(l, 0.5);
  RgbToHsl(0, 0, 255, &h, &s, &l);
  EXPECT_NEAR(h, 2.0 / 3, 1e-12);
  HslToRgb(h, s, l, &r, &g, &b);
  EXPECT_NEAR(b, 1, 1e-12);
  EXPECT_NEAR(r, 0, 1e-12);
  uint8_t R, G, B;
  // With s = 2 the two HSL bounds are 1.5 and -0.5. Hue 0.25 puts green on the upper one and blue
  // on the lower one, so a missing clamp would wrap the bytes.
  HslToRgbBytes(0.25f, 2.0f, 0.5f, &R, &G, &B);  // oversaturated: channels clamp
  EXPECT_EQ(G, 255);
  EXPECT_EQ(B, 0);
}

TEST_F(Hsl, HuesTiesAndUpwardRounding) {
  double h, s, l;
  RgbToHsl(0, 255, 0, &h, &s, &l);
  EXPECT_EQ(h, 1.0 / 3);
  RgbToHsl(255, 0, 255, &h, &s, &l);  // red wins the tie: -1/6, plus 1
  // EXPECT_EQ compares doubles exactly, so the expected value is formed by the same steps; 5.0 / 6
  // might differ in the last bit.
  EXPECT_EQ(h, -(1.0 / 6) + 1);
  RgbToHsl(0, 255, 255, &h, &s, &l);  // green before blue
  EXPECT_EQ(h, 1.0 / 2);
  RgbToHsl(128, 128, 128, &h, &s, &l);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(l, 128 / 255.0);
  struct {
    // Floats on purpose, as the byte function takes floats. Its results round up: 128.0f / 255
    // lies a hair above the true quotient, so the grey comes out as 129, not 128.
    float h, s, l;
    uint8_t r, g, b;
  } rows[] = {
      {0, 1, 0.5f, 255, 0, 0},
      // The float nearest 1/3 lies above it: blue's hue is a hair above 0.
      {1.0f / 3, 1, 0.5f, 0, 255, 1},
      {0, 0, 128.0f / 255, 129, 129, 129},
      {0, 0, 0, 0, 0, 0},
      {0, 0, 1, 255, 255, 255},
  };
  for (const auto& row : rows) {
    uint8_t r, g, b;
    HslToRgbBytes(row.h, row.s, row.l, &r, &g, &b);
    EXPECT_EQ(r, row.r) << row.h << " " << row.l;
    EXPECT_EQ(g, row.g) << row.h << " " << row.l;
    EXPECT_EQ(b, row.b) << row.h << " " << row.l;
  }
  // The first argument is the upper bound, the second the lower one. 0.1 is on the rising part, 6
  // * 0.1; 0.4 is on the upper plateau and 0.9 on the lower.
  EXPECT_DOUBLE_EQ(HueToRgb(1, 0, 0.1), 0.6);
  EXPECT_EQ(HueToRgb(1, 0, 0.4), 1);
  EXPECT_EQ(HueToRgb(1, 0, 0.9), 0);
  // There and back keeps every channel or raises it by one.
  for (int r = 0; r < 256; r += 15) {
    for (int g = 0; g < 256; g += 17) {
      for (int b = 0; b < 256; b += 51) {
        RgbToHsl(r, g, b, &h, &s, &l);
        uint8_t R, G, B;
        HslToRgbBytes(static_cast<float>(h), static_cast<float>(s), static_cast<float>(l), &R, &G, &B);
        // An ASSERT, so the first bad colour ends the test instead of filling the log. A channel
        // that comes back lower is a failure, even by one.
        ASSERT_TRUE(R - r == 0 || R - r == 1) << r << "," << g << "," << b << " -> " << int(R);
        ASSERT_TRUE(G - g == 0 || G - g == 1) << r << "," << g << "," << b << " -> " << int(G);
        ASSERT_TRUE(B - b == 0 || B - b == 1) << r << "," << g << "," << b << " -> " << int(B);
      }
    }
  }
}

}  // namespace

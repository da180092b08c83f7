/*
 * Converts colours to hue, saturation and value and back in whole numbers, rounding to the nearest
 * step. Lightening and darkening change the value in that model and convert back. Each hands
 * factors from 1 to 99 to the other as 10000 / factor, which is at least 101, so there is at most
 * one handover. PptDerivedColour turns a packed instruction into such a factor.
 */
#include "ppt/binary/PptColor.h"

PptHsv PptColorToHsv(uint32_t colour) {
  const int32_t r = static_cast<int32_t>(colour & 0xFF), g = static_cast<int32_t>((colour >> 8) & 0xFF),
                b = static_cast<int32_t>((colour >> 16) & 0xFF);
  PptHsv out;
  // The largest channel: blue only above both others, else green above red.
  const int32_t largest = b > r && b > g ? 2 : g > r ? 1 : 0;
  const int32_t v = largest == 2 ? b : largest == 1 ? g : r;
  out.value = v;
  // Black stops here, before the saturation is divided by the value.
  if (v == 0) return out;
  const int32_t smallest = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const int32_t delta = v - smallest;
  // This is 255 * delta / v rounded half up: v 200 and delta 100 give 51200 / 400 = 128.
  out.saturation = (v + 510 * delta) / (2 * v);
  // Greys keep hue -1 and must leave before q, which would divide by a delta of 0.
  if (out.saturation == 0) return out;
  // 60 n / delta, rounded half up.
  auto q = [delta](int32_t n) { return (delta + 120 * n) / (2 * delta); };
  if (largest == 0) {
    // Where the difference would be negative, delta is added and the base drops by 60, because
    // division truncates toward zero and would round negatives wrongly. Red 255, green 0, blue 255
    // gives 300 + q(0) = 300.
    out.hue = g >= b ? q(g - b) : 300 + q(g - b + delta);
  } else if (largest == 1) {
    out.hue = r >= b ? 60 + q(b - r + delta) : 120 + q(b - r);
  } else {
    out.hue = r > g ? 240 + q(r - g) : 180 + q(r - g + delta);
  }
  return out;
}

uint32_t PptColorFromHsv(int32_t hue, int32_t saturation, int32_t value) {
  auto pack = [](int32_t r, int32_t g, int32_t b) {
    auto clamp = [](int32_t c) { return static_cast<uint32_t>(c < 0 ? 0 : c > 255 ? 255 : c); };
    return clamp(r) | (clamp(g) << 8) | (clamp(b) << 16);
  };
  const int32_t v = value, s = saturation;
  if (s == 0 || hue == -1) return pack(v, v, v);
  // Rounding can bring the hue to 360, as for red 255, green 0, blue 1; it folds back to 0 here.
  const int32_t h = hue < 0 || hue > 359 ? hue % 360 : hue;
  const int32_t sector = h / 60, f = h - 60 * sector;
  // 30600 is 2 * 255 * 60, and the added halves round to nearest. Value 200 with saturation 128
  // gives p = 51055 / 510 = 100.
  const int32_t p = (2 * v * (255 - s) + 255) / 510;
  const int32_t q = (v * (30600 - 2 * s * f) + 15300) / 30600;
  const int32_t t = (v * (30600 - 2 * s * (60 - f)) + 15300) / 30600;
  switch (sector) {
    case 0:
      return pack(v, t, p);
    case 1:
      return pack(q, v, p);
    case 2:
      return pack(p, v, t);
    case 3:
      return pack(p, q, v);
    case 4:
      return pack(t, p, v);
    case 5:
      return pack(v, p, q);
    default:
      return pack(v, v, v);
  }
}

uint32_t PptColorLighten(uint32_t colour, int32_t factor) {
  if (factor < 1) return colour;
  if (factor <= 99) return PptColorDarken(colour, 10000 / factor);
  PptHsv c = PptColorToHsv(colour);
  // The product is taken in 64 bits, so a large factor can't overflow. Value 200 at factor 150
  // becomes 300; the 45 above 255 turn saturation 128 into 83.
  int64_t v = static_cast<int64_t>(c.value) * factor / 100;
  if (v > 255) {
    const int64_t s = c.saturation - (v - 255);
    c.saturation = s < 0 ? 0 : static_cast<int32_t>(s);
    v = 255;
  }
  return PptColorFromHsv(c.hue, c.saturation, static_cast<int32_t>(v));
}

uint32_t PptColorDarken(uint32_t colour, int32_t factor) {
  if (factor < 1) return colour;
  if (factor <= 99) return PptColorLighten(colour, 10000 / factor);
  const PptHsv c = PptColorToHsv(colour);
  return PptColorFromHsv(c.hue, c.saturation, static_cast<int32_t>(100LL * c.value / factor));
}

uint32_t PptDerivedColour(uint32_t value, uint32_t base) {
  base &= 0xFFFFFF;
  // Turns the amount byte into a percentage: 0x80 gives 50, which means lightening by 150 or
  // darkening by 200. At 100 percent both factors are 100 and leave the value alone.
  const int32_t k = static_cast<int32_t>(100 * ((value >> 16) & 0xFF) / 255);
  // Black has value 0, which no factor can raise. Starting from white, 50 percent gives factor 50,
  // which darkens by 200 to a grey of 127.
  if (((value >> 8) & 0xFF) == 2) {
    // Black lightens from white.
    return base == 0 ? PptColorLighten(0xFFFFFF, 100 - k) : PptColorLighten(base, 200 - k);
  }
  return PptColorDarken(base, (150 - k) * 2);
}

#include "common/geometry/KrHsl.h"

namespace {

double hueToRgb(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 1.0 / 2) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

uint32_t channel(double v) { return static_cast<uint32_t>(clamp01(v) * 255.0 + 0.5) & 0xFF; }

}  // namespace

KrHsl KrRgbToHsl(uint32_t c) {
  double r = (c & 0xFF) / 255.0, g = ((c >> 8) & 0xFF) / 255.0, b = ((c >> 16) & 0xFF) / 255.0;
  double mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  double mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  double l = (mx + mn) / 2.0, h = 0, s = 0, d = mx - mn;
  if (d > 0) {
    s = l > 0.5 ? d / (2.0 - mx - mn) : d / (mx + mn);
    if (mx == r) {
      h = (g - b) / d + (g < b ? 6 : 0);
    } else if (mx == g) {
      h = (b - r) / d + 2;
    } else {
      h = (r - g) / d + 4;
    }
    h *= 60.0;
  }
  return {h, s, l};
}

uint32_t KrHslToRgb(const KrHsl& c) {
  double l = clamp01(c.l), s = clamp01(c.s), r, g, b;
  if (s == 0) {
    r = g = b = l;
  } else {
    double h = c.h;
    while (h < 0) h += 360.0;
    while (h >= 360.0) h -= 360.0;
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    double p = 2 * l - q, t = h / 360.0;
    r = hueToRgb(p, q, t + 1.0 / 3);
    g = hueToRgb(p, q, t);
    b = hueToRgb(p, q, t - 1.0 / 3);
  }
  return channel(r) | (channel(g) << 8) | (channel(b) << 16);
}

uint32_t KrLightenHalfway(uint32_t colour) {
  KrHsl c = KrRgbToHsl(colour);
  int32_t l = static_cast<int32_t>(c.l * 100.0 + 0.5);
  l += (100 - l) / 2;
  if (l > 100) l = 100;
  c.l = l / 100.0;
  return KrHslToRgb(c);
}

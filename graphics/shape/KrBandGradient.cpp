// Band gradients: every figure is painted with the null pen and one solid
// brush whose colour changes per band; channels are interpolated in double
// and truncated to bytes.
#include "graphics/shape/KrBandGradient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrFillFormat.h"

namespace {

// Red, green and blue in that order, kept as doubles so that band steps smaller than one level are
// not lost before toByte.
struct Rgb {
  double c[3];
};

Rgb rgbOf(uint32_t color) {
  return Rgb{{double(color & 255), double((color >> 8) & 255), double((color >> 16) & 255)}};
}

int32_t channel(uint32_t color, int i) { return int32_t((color >> (8 * i)) & 255); }

// Gives the number of one-level steps between two colours in their most distant channel; the
// gradients use it to cap their band count, as more bands would only repeat colours.
int32_t largestDifference(uint32_t a, uint32_t b) {
  int32_t d = 0;
  for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(channel(a, i) - channel(b, i)));
  return d;
}

uint8_t toByte(double v) {
  // The negated test also sends NaN to 0, which a plain v <= 0 would let through to the cast.
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

// Rounded integer division for non-negative operands.
int32_t divRound(int32_t n, int32_t d) { return d == 0 ? 0 : (n + d / 2) / d; }

// The null pen and one band brush selected for the life of the scope.
class BandPainter {
 public:
  // The painter is handed pointers to this object's own pen and brush, so the object must stay in
  // place while they are selected; that is why copying is deleted. The destructor selects the
  // earlier pen and brush again where there were any.
  explicit BandPainter(KrPainter* painter) : m_pPainter(painter), m_pen(KrPen::kNullStyle, 0, 0u) {
    m_pOldPen = painter->selectPen(&m_pen);
    m_pOldBrush = painter->selectBrush(&m_brush);
  }
  ~BandPainter() {
    if (m_pOldPen != nullptr) m_pPainter->selectPen(m_pOldPen);
    if (m_pOldBrush != nullptr) m_pPainter->selectBrush(m_pOldBrush);
  }
  BandPainter(const BandPainter&) = delete;
  BandPainter& operator=(const BandPainter&) = delete;

  // Recolours the brush that is already selected, so it has to be called before the rect or
  // polygon it is meant for.
  void color(const Rgb& c) { m_brush.setRGB(toByte(c.c[0]), toByte(c.c[1]), toByte(c.c[2])); }
  void color(uint32_t c) { color(rgbOf(c)); }
  void rect(int32_t l, int32_t t, int32_t r, int32_t b) { m_pPainter->fillRect(l, t, r, b); }
  void polygon(const KrPoint* p, uint32_t n) { m_pPainter->fillPolygon(p, n); }

 private:
  KrPainter* m_pPainter;  // borrowed
  KrPen m_pen;
  KrBrush m_brush;
  KrPen* m_pOldPen = nullptr;
  KrBrush* m_pOldBrush = nullptr;
};

// k may be fractional or negative; the mirrored diagonal passes negative values to walk back from
// the end colour.
Rgb lerp(const Rgb& a, const Rgb& step, double k) {
  return Rgb{{a.c[0] + step.c[0] * k, a.c[1] + step.c[1] * k, a.c[2] + step.c[2] * k}};
}

// n must not be zero; the callers return on an empty band count before they get here.
Rgb stepOf(uint32_t from, uint32_t to, double n) {
  Rgb a = rgbOf(from), b = rgbOf(to);
  return Rgb{{(b.c[0] - a.c[0]) / n, (b.c[1] - a.c[1]) / n, (b.c[2] - a.c[2]) / n}};
}

// Bands across [start, start + extent) along x (or y), colour c0 -> c1.
void linear(BandPainter& bands, bool alongX, int32_t start, int32_t extent, int32_t otherStart,
            int32_t otherEnd, uint32_t c0, uint32_t c1) {
  // Each band is at least one pixel wide. Black to (100, 0, 0) over 250 pixels gives 100 bands of
  // width 2.5, with edges at 0, 2, 5, 7 and so on from the start. The last band has red 99, since
  // c1 itself lies one step beyond it.
  int32_t n = std::min(largestDifference(c0, c1), extent);
  if (n <= 0) return;
  Rgb a = rgbOf(c0);
  Rgb step = stepOf(c0, c1, n);
  double width = double(extent) / n;
  double edge = start;
  for (int32_t k = 0; k < n; ++k) {
    // Both edges are truncated from the same running value, so one band's end is exactly the next
    // one's start and no gap or overlap appears.
    int32_t e0 = static_cast<int32_t>(edge);
    edge += width;
    int32_t e1 = static_cast<int32_t>(edge);
    bands.color(lerp(a, step, k));
    if (alongX) {
      bands.rect(e0, otherStart, e1, otherEnd);
    } else {
      bands.rect(otherStart, e0, otherEnd, e1);
    }
  }
}

// Bands parallel to the diagonal through the two corners next to the start
// corner (top-left, or top-right when fromRight), in two sweeps.
void diagonal(BandPainter& bands, bool fromRight, bool mirrored, int32_t l, int32_t t, int32_t r,
              int32_t b, uint32_t c0, uint32_t c1) {
  int32_t w = r - l, h = b - t;
  // Limiting n by both sides keeps the bands at least one pixel apart along the top and the left
  // edge alike.
  int32_t n = std::min({largestDifference(c0, c1), w, h});
  if (n <= 0) return;
  Rgb a = rgbOf(c0);
  // The two sweeps have n bands each. Mirrored, c1 is reached at the diagonal after n steps;
  // otherwise the change is spread over both sweeps, so with n = 50 the diagonal has step 50 of
  // 100, halfway between the colours.
  Rgb step = stepOf(c0, c1, mirrored ? n : 2.0 * n);
  // Reflects x about the rectangle's vertical centre line: with l = 10 and r = 110, x = 10 becomes
  // 110. The bands are computed for a top-left start only.
  auto mx = [&](double x) { return static_cast<int32_t>(fromRight ? l + r - x : x); };
  auto xAt = [&](int32_t k) { return l + double(k) * w / n; };
  auto yAt = [&](int32_t k) { return t + double(k) * h / n; };
  for (int32_t k = 0; k < n; ++k) {
    KrPoint p[4] = {{mx(xAt(k)), t},
                    {mx(xAt(k + 1)), t},
                    {mx(l), static_cast<int32_t>(yAt(k + 1))},
                    {mx(l), static_cast<int32_t>(yAt(k))}};
    bands.color(lerp(a, step, k));
    bands.polygon(p, 4);
  }
  Rgb back = rgbOf(c1);
  // The second sweep starts on the diagonal where the first ended, and moves along the bottom and
  // the far side to the opposite corner.
  for (int32_t k = 0; k < n; ++k) {
    KrPoint p[4] = {{mx(xAt(k)), b},
                    {mx(xAt(k + 1)), b},
                    {mx(r), static_cast<int32_t>(yAt(k + 1))},
                    {mx(r), static_cast<int32_t>(yAt(k))}};
    // Mirrored bands step back from c1 towards c0; the others carry on counting at n, so the
    // colour does not jump at the diagonal.
    bands.color(mirrored ? lerp(back, step, -double(k)) : lerp(a, step, double(n + k)));
    bands.polygon(p, 4);
  }
}

// Nested L-shaped bands closing in on a corner (0 top-left, 1 top-right,
// 2 bottom-left, 3 bottom-right); c0 at the far edges, c1 at the corner.
void corner(BandPainter& bands, int32_t focus, int32_t l, int32_t t, int32_t r, int32_t b,
            uint32_t c0, uint32_t c1) {
  int32_t w = r - l, h = b - t;
  int32_t n = std::min({w, h, largestDifference(c0, c1)});
  if (n <= 0) return;
  Rgb a = rgbOf(c0);
  Rgb step = stepOf(c0, c1, n);
  // The geometry is worked out for the top-left corner alone; the other three come from reflecting
  // x, y or both.
  bool flipX = focus == 1 || focus == 3;
  bool flipY = focus == 2 || focus == 3;
  auto clampX = [&](double x) {
    // The inner max keeps the upper limit from falling below 0, as std::clamp requires its lower
    // limit not to exceed the upper.
    return std::clamp(static_cast<int32_t>(flipX ? l + r - x : x), 0, std::max(r, 0));
  };
  auto clampY = [&](double y) {
    return std::clamp(static_cast<int32_t>(flipY ? t + b - y : y), 0, std::max(b, 0));
  };
  // The L of step k for a top-left focus: top-right corner down to the
  // bottom-right and on to the bottom-left, moved in by k steps.
  auto ell = [&](int32_t k, KrPoint* out) {
    double x = r - double(k) * w / n, y = b - double(k) * h / n;
    out[0] = KrPoint(clampX(x), clampY(t));
    out[1] = KrPoint(clampX(x), clampY(y));
    out[2] = KrPoint(clampX(l), clampY(y));
  };
  for (int32_t k = 0; k < n; ++k) {
    KrPoint p[6];
    KrPoint inner[3];
    ell(k, p);
    ell(k + 1, inner);
    // The inner L is appended in reverse, so the six points run round the band once without the
    // outline crossing itself. In a 100 by 100 rectangle with n = 100 and a top-left focus, band 0
    // lies between x = 100 and x = 99 and between y = 100 and y = 99.
    p[3] = inner[2];
    p[4] = inner[1];
    p[5] = inner[0];
    bands.color(lerp(a, step, k));
    bands.polygon(p, 6);
  }
}

// Rectangles shrinking to the centre, each over the previous one.
void centre(BandPainter& bands, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c0,
            uint32_t c1) {
  double w = r - l, h = b - t;
  // The step count is half the diagonal in pixels, whatever the colours: 300 by 400 gives 250
  // rectangles. The first covers the whole area in c0, and each later one must be painted after
  // the larger one it covers.
  double d = std::sqrt(w * w + h * h) / 2.0;
  int32_t halfW = (r - l + 1) / 2, halfH = (b - t + 1) / 2;
  for (int32_t k = 0; k < d; ++k) {
    int32_t ix = static_cast<int32_t>(halfW * (k / d));
    int32_t iy = static_cast<int32_t>(halfH * (k / d));
    Rgb c;
    for (int i = 0; i < 3; ++i) {
      int32_t from = channel(c0, i), to = channel(c1, i);
      // The change is truncated, not the result: from 200 to 100 at k / d = 0.255 the change 25.5
      // becomes 25, giving 175.
      c.c[i] = from - static_cast<int32_t>((from - to) * (k / d));
    }
    bands.color(c);
    bands.rect(l + ix, t + iy, r - ix, b - iy);
  }
}

uint32_t resolved(uint32_t color) { return KrResolveColorRef(color); }

}  // namespace

// Hue comes out in degrees 0..359, saturation and value in 0..255. For (255, 128, 0) the value is
// 255, the saturation 255 and the hue 128 * 60 / 255, rounded to 30.
KrHsv KrRgbToHsv(uint32_t color) {
  int32_t r = channel(color, 0), g = channel(color, 1), b = channel(color, 2);
  int32_t hi = std::max({r, g, b}), lo = std::min({r, g, b});
  int32_t delta = hi - lo;
  // Black has no largest channel to divide by, so its saturation is set to 0; greys leave just
  // below with hue 0.
  KrHsv out{0, hi == 0 ? 0 : divRound(255 * delta, hi), hi};
  if (delta == 0) return out;
  int32_t h;
  if (hi == r) {
    // Here h is the hue times delta, which leaves a single rounded division for the end. It is
    // negative when blue exceeds green: (255, 0, 128) gives -30, which is then wrapped to 330.
    h = (g - b) * 60;
  } else if (hi == g) {
    h = 120 * delta + (b - r) * 60;
  } else {
    h = 240 * delta + (r - g) * 60;
  }
  // Rounded division that works for a negative numerator too.
  int32_t q = h >= 0 ? divRound(h, delta) : -divRound(-h, delta);
  if (q < 0) q += 360;
  out.h = q % 360;
  return out;
}

// The inverse of KrRgbToHsv up to rounding: hue 30 with saturation and value 255 gives (255, 128,
// 0) again. Saturation and value are clamped and the hue is wrapped, so -30 counts as 330.
uint32_t KrHsvToRgb(const KrHsv& hsv) {
  int32_t v = std::clamp(hsv.v, 0, 255), s = std::clamp(hsv.s, 0, 255);
  auto pack = [](int32_t r, int32_t g, int32_t b) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
  };
  if (s == 0) return pack(v, v, v);
  int32_t h = ((hsv.h % 360) + 360) % 360;
  int32_t sector = h / 60, f = h % 60;
  // p is the lowest channel, q the one falling across the sector and u the one rising; v is the
  // highest. The sector only decides which channel takes which.
  int32_t p = divRound(v * (255 - s), 255);
  int32_t q = divRound(v * (255 * 60 - s * f), 255 * 60);
  int32_t u = divRound(v * (255 * 60 - s * (60 - f)), 255 * 60);
  switch (sector) {
    case 0:
      return pack(v, u, p);
    case 1:
      return pack(q, v, p);
    case 2:
      return pack(p, v, u);
    case 3:
      return pack(p, q, v);
    case 4:
      return pack(u, p, v);
    default:
      return pack(v, p, q);
  }
}

uint32_t brighten(uint32_t color, int32_t percent) {
  if (percent < 1) return 0;
  // Percentages below 100 go to the opposite function as a reciprocal: 60 becomes darken by 166.
  // For 1 to 99 the reciprocal is at least 101, so the two functions cannot call each other back
  // and forth.
  if (percent < 100) return darken(color, 10000 / percent);
  KrHsv hsv = KrRgbToHsv(color);
  int32_t scaled = static_cast<int32_t>(int64_t(hsv.v) * percent / 100);
  if (scaled >= 256) {
    // Brightness beyond 255 is taken off the saturation, so a full colour moves towards white.
    // Value 255 at 130 percent scales to 331: the value stays at 255 and the saturation drops by
    // 76.
    hsv.s = std::max(0, hsv.s + 255 - scaled);
    scaled = 255;
  }
  hsv.v = std::min(scaled, 255);
  return KrHsvToRgb(hsv);
}

uint32_t darken(uint32_t color, int32_t percent) {
  if (percent < 1) return 0;
  if (percent < 100) return brighten(color, 10000 / percent);
  KrHsv hsv = KrRgbToHsv(color);
  // A larger percent gives a darker colour: value 255 at 114 becomes 223.
  hsv.v = 100 * hsv.v / percent;
  return KrHsvToRgb(hsv);
}

void fillBandGradient(KrPainter* painter, int32_t style, int32_t l, int32_t t, int32_t r, int32_t b,
                      uint32_t colorA, uint32_t colorB) {
  if (painter == nullptr) return;
  // Resolving comes before the mask, because KrResolveColorRef needs the whole reference, top byte
  // included; the comparison below then sees colour channels only.
  colorA = resolved(colorA) & 0xFFFFFF;
  colorB = resolved(colorB) & 0xFFFFFF;
  BandPainter bands(painter);
  // Equal colours would give the linear, diagonal and corner styles zero bands and leave the area
  // unpainted, so it is filled in one go, whatever the style number.
  if (colorA == colorB) {
    bands.color(colorA);
    bands.rect(l, t, r, b);
    return;
  }
  int32_t w = r - l, h = b - t;
  // Both halves of the two-sided styles use the same midpoint and so meet exactly: a width of 101
  // from 0 splits into 50 and 51.
  int32_t midX = l + w / 2, midY = t + h / 2;
  switch (style) {
    case 0:
      linear(bands, true, l, w, t, b, colorA, colorB);
      break;
    case 1:
      linear(bands, true, l, w, t, b, colorB, colorA);
      break;
    case 2:
      linear(bands, false, t, h, l, r, colorA, colorB);
      break;
    case 3:
      linear(bands, false, t, h, l, r, colorB, colorA);
      break;
    case 4:
    case 5: {
      uint32_t c0 = style == 4 ? colorA : colorB, c1 = style == 4 ? colorB : colorA;
      linear(bands, true, l, midX - l, t, b, c0, c1);
      linear(bands, true, midX, r - midX, t, b, c1, c0);
      break;
    }
    case 6:
    case 7: {
      uint32_t c0 = style == 6 ? colorA : colorB, c1 = style == 6 ? colorB : colorA;
      linear(bands, false, t, midY - t, l, r, c0, c1);
      linear(bands, false, midY, b - midY, l, r, c1, c0);
      break;
    }
    default:
      if (style >= 8 && style <= 15) {
        // For example, style 13 gives s = 1: it starts top-left from colour B, and being 12 or
        // above it is mirrored.
        int32_t s = style & 3;  // 0, 1 top-left; 2, 3 top-right; odd ones from B
        bool fromB = (s & 1) != 0;
        diagonal(bands, s >= 2, style >= 12, l, t, r, b, fromB ? colorB : colorA,
                 fromB ? colorA : colorB);
      } else if (style >= 20 && style <= 23) {
        // Styles 20 to 23 end with colour A at the corner, 30 to 33 with colour B; the last digit
        // picks the corner.
        corner(bands, style - 20, l, t, r, b, colorB, colorA);
      } else if (style >= 30 && style <= 33) {
        corner(bands, style - 30, l, t, r, b, colorA, colorB);
      } else if (style == 40) {
        centre(bands, l, t, r, b, colorA, colorB);
      } else if (style == 41) {
        centre(bands, l, t, r, b, colorB, colorA);
      }
      break;
  }
}

// The two fill variants follow the fill's type, while the light and dark ones paint a solid shade
// of its main colour, even for a gradient or pattern fill.
void fillShadedRect(const KrFillFormat& fill, KrPainter* painter, int32_t l, int32_t t, int32_t r,
                    int32_t b, uint8_t variant) {
  if (painter == nullptr || fill.m_nType == kFillNone || fill.m_crColor == 0xFFFFFFFFu) return;
  uint32_t color = resolved(fill.m_crColor) & 0xFFFFFF;
  KrBrush brush;
  switch (variant) {
    case kShadeFill:
    case kShadeFillAlt:
      if (fill.m_nType == kFillGradient) {
        // The unresolved colours are passed on, as fillBandGradient resolves both itself.
        fillBandGradient(painter, fill.m_nGradientStyle, l, t, r, b, fill.m_crColor,
                         fill.m_crBackColor);
        return;
      }
      if (fill.m_nType == kFillPattern) {
        // The pattern's dots in the fill colour on white.
        KrSetHatchBrush(&brush, fill.m_nPattern, color, 0xFFFFFF);
      } else if (fill.m_nType == kFillSolid) {
        brush.setColorRef(color);
      } else {
        return;
      }
      break;
    case kShadeLight113:
      brush.setColorRef(brighten(color, 113));
      break;
    case kShadeLight130:
      brush.setColorRef(brighten(color, 130));
      break;
    case kShadeDark87:
      // Below 100, brighten darkens: 87 divides the value by 1.14 and 60 by 1.66.
      brush.setColorRef(brighten(color, 87));
      break;
    case kShadeDark60:
      brush.setColorRef(brighten(color, 60));
      break;
    default:
      return;
  }
  KrBrush* previous = painter->selectBrush(&brush);
  painter->fillRect(l, t, r, b);
  if (previous != nullptr) painter->selectBrush(previous);
}

void fillPatternRect(KrPainter* painter, int32_t l, int32_t t, int32_t r, int32_t b,
                     int32_t pattern, uint32_t color) {
  KrFillFormat fill(pattern == -1 ? kFillSolid : kFillPattern);
  if (pattern != -1) fill.setPattern(pattern);
  fill.setColor(color);
  // Both special colour values turn the fill off, so nothing is painted; fillShadedRect itself
  // tests only for 0xFFFFFFFF.
  if (color == 0xFFFFFFFFu || color == 0xFFFFFFFEu) fill.m_nType = kFillNone;
  fillShadedRect(fill, painter, l, t, r, b, kShadeFill);
}

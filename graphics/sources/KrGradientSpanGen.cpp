/*
 * Fills a span of pixels with colours from a gradient table. The generic path asks the
 * interpolator for coordinates at each pixel; the specialised path reads them once and then moves
 * 16 sixteenths along x with y fixed, so it holds only for spans that advance one whole pixel at a
 * time. Many kinds are cut into ramps, drawn by running(), and flat stretches, drawn by
 * oneColour(); kind0() evaluates the distance per pixel and serves whatever is left. Table indices
 * are clamped before the lookup, and a small dither taken from the span's first pixel is added to
 * the colour.
 */
#include "graphics/sources/KrGradientSpanGen.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

int32_t sixteenths(double v) {
  const double s = v * 16.0;
  if (!(s == s)) return 0;
  if (s >= 2147483647.0) return INT32_MAX;
  if (s <= -2147483647.0) return -INT32_MAX;
  return static_cast<int32_t>(s < 0 ? s - 0.5 : s + 0.5);
}

int64_t clampI(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Saturating float to int32 truncation.
int32_t truncF(float f) {
  if (!(f == f)) return 0;
  // The limit is the largest float below 2^31, so whatever passes the test fits the cast.
  if (f >= 2147483520.0f) return INT32_MAX;
  if (f <= -2147483520.0f) return -INT32_MAX;
  return static_cast<int32_t>(f);
}

}  // namespace

// Per-span state of the specialised generators.
struct KrGradientSpanGen::Span {
  int32_t dither;
  // x16 and y16 are sixteenths for the distance function, px and py whole pixels; q is the column
  // counted in walking direction, so column 5 becomes -6 when reversed.
  int64_t x16, y16, px, py, q;
  int64_t step16;  // 16, or -16 when reversed
  int32_t lastIndex;
  agg::rgba8 last;
};

KrGradientSpanGen::KrGradientSpanGen(KrLinearInterpolator* interpolator,
                                     const KrGradientFunction* function, const agg::rgba8* table,
                                     int32_t tableSize, double d1, double d2)
    : m_pInterpolator(interpolator),
      m_pFunction(function),
      m_pTable(table),
      m_nSize(tableSize),
      m_nD1(sixteenths(d1)),
      m_nD2(sixteenths(d2)) {}

// The dither is 0 to 3, so only the upper end needs a clamp; alpha is left as it is.
agg::rgba8 KrGradientSpanGen::dithered(int32_t index, int32_t dither) const {
  agg::rgba8 c = m_pTable[index];
  const int32_t r = c.r + dither, g = c.g + dither, b = c.b + dither;
  c.r = static_cast<uint8_t>(r > 255 ? 255 : r);
  c.g = static_cast<uint8_t>(g > 255 ? 255 : g);
  c.b = static_cast<uint8_t>(b > 255 ? 255 : b);
  return c;
}

// With 255 entries, D1 = 0 and D2 = 1600, distance 800 gives entry 127. A range of zero or less
// counts as 1 so that the division stays defined.
int32_t KrGradientSpanGen::indexOf(int64_t d) const {
  const int64_t dd =
      static_cast<int64_t>(m_nD2) - m_nD1 > 1 ? static_cast<int64_t>(m_nD2) - m_nD1 : 1;
  const int64_t index = static_cast<int64_t>(m_nSize) * (d - m_nD1) / dd;
  return static_cast<int32_t>(clampI(index, 0, m_nSize - 1));
}

// The same mapping as indexOf but with its fraction and without limits; running() and oneColour()
// clamp the result.
float KrGradientSpanGen::startOf(int64_t d) const {
  const int64_t dd =
      static_cast<int64_t>(m_nD2) - m_nD1 > 1 ? static_cast<int64_t>(m_nD2) - m_nD1 : 1;
  return static_cast<float>(m_nSize) * (static_cast<float>(d) - static_cast<float>(m_nD1)) /
         static_cast<float>(dd);
}

bool KrGradientSpanGen::generate(agg::rgba8* c, int x, int y, unsigned n) {
  if (m_pTable == nullptr || m_nSize < 1 || n == 0) return false;
  // The half pixel samples at pixel centres. This has to come before either path, since both read
  // coordinates from the interpolator.
  m_pInterpolator->begin(x + 0.5, y + 0.5, n);
  if (m_bGeneric) {
    if (m_nKind >= 5 && m_nKind <= 7) return generateGenericMirrored(c, x, y, n);
    return generateGeneric(c, x, y, n);
  }
  if (m_nKind == 7) return generateGenericMirrored(c, x, y, n);

  Span s;
  s.dither = (x & 1) + 2 * (y & 1);
  int ix, iy;
  m_pInterpolator->coordinates(&ix, &iy);
  s.x16 = ix >> 4;
  s.y16 = iy >> 4;
  s.px = ix >> 8;
  s.py = iy >> 8;
  s.q = m_bReversed ? -s.px - 1 : s.px;
  s.step16 = m_bReversed ? -16 : 16;
  s.lastIndex = -1;
  // Distance of the i-th pixel of the span; x is held within 32 bits because calculate() takes
  // int32_t.
  auto dist = [&](int64_t i) {
    const int64_t xx = clampI(s.x16 + i * s.step16, -INT32_MAX, INT32_MAX);
    return m_pFunction->calculate(static_cast<int32_t>(xx), static_cast<int32_t>(s.y16), m_nD2);
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float size = static_cast<float>(m_nSize);
  switch (m_nKind) {
    case 1:
      // The generic index (integer) of the first pixel for the whole span.
      {
        // The first pixel's distance serves the whole span, which fits a function that depends on
        // y alone.
        const agg::rgba8 col = dithered(indexOf(dist(0)), s.dither);
        for (unsigned i = 0; i < n; ++i) c[i] = col;
      }
      return true;
    case 2: {
      // The shift turns sixteenths into pixels, so the step is entries per pixel: 200 entries over
      // 1600 sixteenths give 2. Without a range the step is infinite, and running() clamps every
      // pixel after the first to an end of the table.
      const int64_t div = (static_cast<int64_t>(m_nD2) - m_nD1) >> 4;
      float step = div != 0 ? size / static_cast<float>(div) : inf;
      if (m_bReversed) step = -step;
      running(s, c, 0, n, startOf(dist(0)), step, false, true);
      return true;
    }
    case 3:
    case 4: {
      const int64_t div = 2 * static_cast<int64_t>(m_nParam[0]);
      float step = div != 0 ? size / static_cast<float>(div) : inf;
      if (m_nKind == 4) step = -step;
      if (m_bReversed) step = -step;
      running(s, c, 0, n, startOf(dist(0)), step, false, true);
      return true;
    }
    case 5:
    case 6: {
      const int64_t d = dist(0);
      // With a negative D1 the distance is folded, as genericBody does when mirrored. D1 is added
      // again on the next line because startOf() subtracts it.
      const int64_t rel = m_nD1 < 0 ? std::llabs(d - m_nD1) : d - m_nD1;
      const float f0 = startOf(rel + m_nD1);
      const int64_t div = 2 * static_cast<int64_t>(m_nParam[0]);
      float step = div != 0 ? size / static_cast<float>(div) : inf;
      if (m_bReversed) step = -step;
      if (m_nKind == 6) step = -step;
      // A step as large as the table, infinity included, is dropped, and the whole span keeps the
      // first colour.
      if (std::fabs(step) >= size) step = 0;
      running(s, c, 0, n, f0, step, false, false);
      return true;
    }
    case 8: {
      const int64_t w = m_nParam[0], h = m_nParam[1], X1 = m_nParam[2], Y1 = m_nParam[3];
      // A box without area leaves the switch and is drawn by kind0().
      if (w <= 0 || h <= 0) break;
      const int64_t cy = clampI(s.py, Y1, Y1 + h - 1);
      // Number of columns on this row where the vertical distance dominates and the colour stays
      // flat: in a 200 x 100 box the tenth row gives 10 * 2 = 20.
      const int64_t b =
          truncF(static_cast<float>(cy - Y1 + 1) * (static_cast<float>(w) / static_cast<float>(h)));
      const int64_t cx = clampI(s.px, X1, X1 + w - 1);
      const int64_t o = cx - X1;
      const float f0 = std::trunc(startOf(dist(0)));
      const float step = -size / static_cast<float>(w);
      if (!m_bReversed) {
        const unsigned k = static_cast<unsigned>(clampI(b - o, 0, n));
        if (k > 0) {
          const int32_t idx = f0 < 0 ? 0 : (f0 >= size ? m_nSize - 1 : truncF(f0));
          const agg::rgba8 col = dithered(idx, s.dither);
          for (unsigned i = 0; i < k; ++i) c[i] = col;
        }
        // The ramp is filled from its right end, where the exact distance is taken, and the
        // negative step lowers the index towards the left.
        if (k < n) running(s, c, k, n, startOf(dist(n - 1)), step, true, true);
      } else {
        // A reversed span meets the ramp first and the flat columns after it, so the count runs
        // from the current column down to the boundary.
        const unsigned k = static_cast<unsigned>(clampI(o + 1 - b, 0, n));
        if (k > 0) running(s, c, 0, k, f0, step, false, true);
        if (k < n) oneColour(s, c, k, n, dist(n - 1));
      }
      return true;
    }
    case 9: {
      const int64_t w = m_nParam[0], h = m_nParam[1];
      if (w <= 0 || h <= 0) break;
      const float ratio = static_cast<float>(w) / static_cast<float>(h);
      auto squareDist = [&](int64_t i) {
        float X = static_cast<float>(clampI(s.x16 + i * s.step16, -INT32_MAX, INT32_MAX));
        float Y = static_cast<float>(s.y16);
        // The shorter axis is stretched to the longer one, so a square distance function yields
        // rectangles in the proportions of the box.
        if (w < h) {
          X = X / ratio;
        } else {
          Y = Y * ratio;
        }
        return m_pFunction->calculate(truncF(X), truncF(Y), m_nD2);
      };
      const int64_t hw = w / 2, hh = h / 2;
      const int64_t o = clampI(s.q, -hw, hw) + hw;
      const int64_t r = clampI(s.py, -hh, hh);
      // Rows 0 and -1 both give 1, which keeps the figure symmetric about the centre line.
      const int64_t rho = r >= 0 ? r + 1 : -r;
      // Width of the flat middle of the row. In a 200 x 100 box row 9 gives rho 10 and B 40,
      // leaving a ramp of 80 columns on each side.
      int64_t B = 2 * static_cast<int64_t>(truncF(static_cast<float>(rho) * ratio));
      if (B > w) B = w;
      const int64_t L = (w - B) / 2;
      // Both counts are cut to the span, which may begin inside or beyond a stretch; k1 + k2
      // therefore never exceeds n.
      const unsigned k1 = static_cast<unsigned>(clampI(L - o, 0, n));
      const unsigned k2 = static_cast<unsigned>(clampI(L + B - o - k1, 0, n - k1));
      const float step = -2.0f * size / static_cast<float>(w);
      if (k1 > 0) running(s, c, 0, k1, startOf(squareDist(0)), step, false, true);
      if (k2 > 0) oneColour(s, c, k1, k1 + k2, squareDist(k1));
      if (k1 + k2 < n) running(s, c, k1 + k2, n, startOf(squareDist(n - 1)), step, true, true);
      return true;
    }
    case 10: {
      const int64_t h = m_nParam[0] / 2;
      // Number of pixels before the walk reaches the centre column; a span that starts past the
      // centre has nothing to mirror and goes to kind0().
      int64_t m = -clampI(s.q, -h, h);
      if (m < 0) break;
      if (m > n) m = n;
      // With m = 30 and n = 50, 20 pixels are copied: c[30] from c[29], c[31] from c[28] and so
      // on. Anything beyond the copies is evaluated afresh.
      const int64_t cc = m < static_cast<int64_t>(n) - m ? m : static_cast<int64_t>(n) - m;
      kind0(s, c, 0, static_cast<unsigned>(m));
      for (int64_t j = 0; j < cc; ++j) c[m + j] = c[m - 1 - j];
      s.lastIndex = -1;
      kind0(s, c, static_cast<unsigned>(m + cc), n);
      return true;
    }
    default:
      break;
  }
  kind0(s, c, 0, n);
  return true;
}

void KrGradientSpanGen::kind0(Span& s, agg::rgba8* c, unsigned from, unsigned to) {
  for (unsigned i = from; i < to; ++i) {
    const int64_t xx = clampI(s.x16 + static_cast<int64_t>(i) * s.step16, -INT32_MAX, INT32_MAX);
    const int32_t idx = indexOf(
        m_pFunction->calculate(static_cast<int32_t>(xx), static_cast<int32_t>(s.y16), m_nD2));
    // The test on i keeps the copy inside this run, as the pixel before it may come from
    // elsewhere.
    if (idx == s.lastIndex && i > from) {
      c[i] = c[i - 1];
      continue;
    }
    s.lastIndex = idx;
    c[i] = dithered(idx, s.dither);
  }
}

// Walks f through the table from one end of the run; with backward set, f belongs to the last
// pixel and filling goes down from there.
void KrGradientSpanGen::running(Span& s, agg::rgba8* c, unsigned from, unsigned to, float f,
                                float step, bool backward, bool cache) {
  const float top = static_cast<float>(m_nSize - 1);
  int32_t previous = -1;
  for (unsigned k = 0; k < to - from; ++k) {
    const unsigned i = backward ? to - 1 - k : from + k;
    int32_t idx;
    if (f < 0) {
      // The clamp resets f itself, so the ramp continues from the table's end: f = -5 with step 1
      // gives entries 0, 1, 2.
      f = 0;
      idx = 0;
    } else if (f >= static_cast<float>(m_nSize)) {
      f = top;
      idx = m_nSize - 1;
    } else {
      idx = truncF(f);
    }
    if (cache && k > 0 && idx == previous) {
      // The neighbour already written lies to the right when filling backwards.
      c[i] = c[backward ? i + 1 : i - 1];
    } else {
      c[i] = dithered(idx, s.dither);
    }
    previous = idx;
    f += step;
  }
  s.lastIndex = -1;
}

void KrGradientSpanGen::oneColour(Span& s, agg::rgba8* c, unsigned from, unsigned to, int64_t d) {
  const float f = startOf(d);
  const int32_t idx = f < 0 ? 0 : (f >= static_cast<float>(m_nSize) ? m_nSize - 1 : truncF(f));
  const agg::rgba8 col = dithered(idx, s.dither);
  for (unsigned i = from; i < to; ++i) c[i] = col;
}

// Expects begin() to have been called, and advances the interpolator on every pixel, including
// those that reuse the previous colour.
void KrGradientSpanGen::genericBody(agg::rgba8* c, int x, int y, unsigned n, bool mirrored) {
  const int32_t dither = (x & 1) + 2 * (y & 1);
  const int64_t dd =
      static_cast<int64_t>(m_nD2) - m_nD1 > 1 ? static_cast<int64_t>(m_nD2) - m_nD1 : 1;
  int32_t previous = -1;
  for (unsigned i = 0; i < n; ++i, ++*m_pInterpolator) {
    int ix, iy;
    m_pInterpolator->coordinates(&ix, &iy);
    const int64_t d = m_pFunction->calculate(ix >> 4, iy >> 4, m_nD2);
    // For D1 = -160 and d = -200 the mirrored form gives 40 where the plain one gives -40, which
    // the clamp would turn into entry 0.
    const int64_t rel = mirrored && m_nD1 < 0 ? std::llabs(m_nD1 - d) : d - m_nD1;
    const int32_t idx =
        static_cast<int32_t>(clampI(static_cast<int64_t>(m_nSize) * rel / dd, 0, m_nSize - 1));
    if (i > 0 && idx == previous) {
      c[i] = c[i - 1];
      continue;
    }
    previous = idx;
    c[i] = dithered(idx, dither);
  }
}

bool KrGradientSpanGen::generateGeneric(agg::rgba8* c, int x, int y, unsigned n) {
  genericBody(c, x, y, n, false);
  return true;
}

bool KrGradientSpanGen::generateGenericMirrored(agg::rgba8* c, int x, int y, unsigned n) {
  genericBody(c, x, y, n, true);
  return true;
}

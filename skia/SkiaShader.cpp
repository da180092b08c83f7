/*
 * Computes a colour per pixel for gradients and repeated bitmaps. The factories validate their
 * input and go through make, which allocates the object and its stop table on the AGG heap; unref
 * releases both when the count reaches zero. shadeRow maps the first pixel centre into shader
 * space and then steps along the row: gradients turn the point into a position with positionAt and
 * into a colour with colorAt, bitmaps sample through bitmapColor. colorAt relies on the ascending
 * positions that make establishes.
 */
#include "skia/SkiaShader.h"

#include <cmath>
#include <cstring>
#include <new>

#include "graphics/KrAggHeap.h"
#include "skia/SkiaBitmap.h"

namespace krskia {

SkiaShader* SkiaShader::make(Kind kind, const uint32_t* colors, const float* pos, int32_t count) {
  if (colors == nullptr || count < 1 || count > kMaxStops) return nullptr;
  // Two allocations, either of which can throw: if the second fails, `self` is already set and is
  // given back.
  void* self = nullptr;
  void* block = nullptr;
  try {
    self = kr_agg_new_array(sizeof(SkiaShader));
    block = kr_agg_new_array(size_t(count) * (sizeof(uint32_t) + sizeof(float)));
  } catch (const std::bad_alloc&) {
    if (self != nullptr) kr_agg_delete_array(self);
    return nullptr;
  }
  SkiaShader* s = new (self) SkiaShader();
  s->m_kind = kind;
  s->m_count = count;
  s->m_colors = static_cast<uint32_t*>(block);
  // One block holds the colours first and the positions right behind them, so freeing m_colors
  // frees both.
  s->m_pos = reinterpret_cast<float*>(s->m_colors + count);
  std::memcpy(s->m_colors, colors, size_t(count) * sizeof(uint32_t));
  // Positions never fall back: a stop below its predecessor is lifted to it.
  float last = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Without positions, three stops land at 0, 0.5 and 1; the count test avoids dividing by zero
    // for a single stop.
    float p = pos != nullptr ? pos[i] : (count > 1 ? float(i) / float(count - 1) : 0.0f);
    if (!(p >= last)) p = last;  // also NaN
    if (p > 1) p = 1;
    // `last` takes the value after clamping: 0, 0.6, 0.4, 2 is stored as 0, 0.6, 0.6, 1.
    s->m_pos[i] = last = p;
  }
  return s;
}

SkiaShader* SkiaShader::makeLinear(double x0, double y0, double x1, double y1,
                                   const uint32_t* colors, const float* pos, int32_t count,
                                   bool extend) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
    return nullptr;
  }
  SkiaShader* s = make(Kind::linear, colors, pos, count);
  if (s != nullptr) s->m_x0 = x0, s->m_y0 = y0, s->m_x1 = x1, s->m_y1 = y1, s->m_extend = extend;
  return s;
}

SkiaShader* SkiaShader::makeTwoPointRadial(double x0, double y0, double r0, double x1, double y1,
                                           double r1, const uint32_t* colors, const float* pos,
                                           int32_t count, bool extend) {
  const double v[6] = {x0, y0, r0, x1, y1, r1};
  for (double d : v) {
    if (!std::isfinite(d)) return nullptr;
  }
  if (r0 < 0 || r1 < 0) return nullptr;
  SkiaShader* s = make(Kind::radial, colors, pos, count);
  if (s != nullptr) {
    s->m_x0 = x0, s->m_y0 = y0, s->m_r0 = r0, s->m_x1 = x1, s->m_y1 = y1, s->m_r1 = r1;
    s->m_extend = extend;
  }
  return s;
}

SkiaShader* SkiaShader::makeBitmapRepeat(const SkiaBitmap* bitmap, const SkiaMatrix& localMatrix,
                                         bool filter) {
  if (bitmap == nullptr || bitmap->isEmpty() || bitmap->width() < 1 || bitmap->height() < 1) {
    return nullptr;
  }
  // Shading goes from local space to bitmap pixels, so the inverse is what gets stored.
  SkiaMatrix inverse;
  if (!localMatrix.invert(&inverse)) return nullptr;
  const uint32_t none = 0;
  // make demands at least one stop, so a bitmap shader carries a single transparent one that
  // shadeRow does not read for this kind.
  SkiaShader* s = make(Kind::bitmap, &none, nullptr, 1);
  if (s == nullptr) return nullptr;
  s->m_pBitmap = bitmap;
  s->m_toBitmap = inverse;
  s->m_bFilter = filter;
  return s;
}

namespace {

// A pixel as unpremultiplied ARGB (the bitmap's getColor), its coordinates
// wrapped into the bitmap.
uint32_t wrapped(const SkiaBitmap& b, int64_t x, int64_t y) {
  const int64_t w = b.width(), h = b.height();
  x %= w;
  y %= h;
  // The remainder keeps the sign of its left operand: -1 % 4 is -1, and adding the width gives
  // column 3.
  if (x < 0) x += w;
  if (y < 0) y += h;
  return b.getColor(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

}  // namespace

uint32_t SkiaShader::bitmapColor(double u, double v) const {
  const SkiaBitmap& b = *m_pBitmap;
  // Converting a double beyond the int64 range is undefined, so non-finite and huge coordinates
  // become transparent first.
  if (!std::isfinite(u) || !std::isfinite(v) || std::fabs(u) > 1e15 || std::fabs(v) > 1e15) {
    return 0;
  }
  if (!m_bFilter) return wrapped(b, int64_t(std::floor(u)), int64_t(std::floor(v)));
  // Pixel centres lie at half coordinates. u = 2.5 gives fu = 2 and takes column 2 alone; u = 3
  // gives 2.5, an even mix of columns 2 and 3.
  const double fu = u - 0.5, fv = v - 0.5;
  const int64_t x0 = int64_t(std::floor(fu)), y0 = int64_t(std::floor(fv));
  const double ax = fu - double(x0), ay = fv - double(y0);
  const uint32_t c[4] = {wrapped(b, x0, y0), wrapped(b, x0 + 1, y0), wrapped(b, x0, y0 + 1),
                         wrapped(b, x0 + 1, y0 + 1)};
  const double wgt[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
  // Premultiplied while mixed, so transparent neighbours add no colour.
  double a = 0, r = 0, g = 0, bl = 0;
  for (int i = 0; i < 4; ++i) {
    const double pa = double(c[i] >> 24) * wgt[i];
    a += pa;
    r += double((c[i] >> 16) & 0xFF) * pa;
    g += double((c[i] >> 8) & 0xFF) * pa;
    bl += double(c[i] & 0xFF) * pa;
  }
  // Also guards the divisions by `a` in chan. Opaque red mixed evenly with a transparent pixel has
  // a = 127.5; dividing restores red to 255, while alpha rounds to 128.
  if (a <= 0) return 0;
  auto chan = [a](double v) {
    const double x = v / a + 0.5;
    return static_cast<uint32_t>(x > 255 ? 255 : x);
  };
  const uint32_t ia = static_cast<uint32_t>(a + 0.5 > 255 ? 255 : a + 0.5);
  return (ia << 24) | (chan(r) << 16) | (chan(g) << 8) | chan(bl);
}

void SkiaShader::unref() {
  if (--m_refCount > 0) return;
  // The stop block goes first, while m_colors can still be read; the object came from placement
  // new, so its destructor runs by hand before its memory is freed.
  kr_agg_delete_array(m_colors);
  this->~SkiaShader();
  kr_agg_delete_array(this);
}

bool SkiaShader::positionAt(double px, double py, double* t) const {
  if (m_kind == Kind::linear) {
    // Projects the point onto the gradient axis. *t is written even when the answer is false, so
    // callers must test the result.
    double dx = m_x1 - m_x0, dy = m_y1 - m_y0;
    double len2 = dx * dx + dy * dy;
    // A gradient without length shows its last colour.
    *t = len2 > 1e-12 ? ((px - m_x0) * dx + (py - m_y0) * dy) / len2 : 1.0;
    return m_extend || (*t >= 0 && *t <= 1);
  }
  // |p - c(t)| = r(t) with c(t) = c0 + t (c1 - c0), r(t) = r0 + t (r1 - r0).
  double cdx = m_x1 - m_x0, cdy = m_y1 - m_y0, dr = m_r1 - m_r0;
  double pdx = px - m_x0, pdy = py - m_y0;
  // Squaring both sides gives a t^2 - 2 b t + c = 0. Concentric circles of radius 0 and 10 with a
  // point at distance 5 give a = -100, b = 0, c = 25 and roots -0.5 and 0.5; the latter is taken.
  double a = cdx * cdx + cdy * cdy - dr * dr;
  double b = pdx * cdx + pdy * cdy + m_r0 * dr;
  double c = pdx * pdx + pdy * pdy - m_r0 * m_r0;
  auto radiusOk = [&](double u) {
    return m_r0 + u * dr >= 0 && (m_extend || (u >= 0 && u <= 1));
  };
  // The quadratic term vanishes when the centres are as far apart as the radii differ; the
  // equation is then linear, with the one root c / 2b.
  if (std::fabs(a) < 1e-9) {
    if (std::fabs(b) < 1e-12) return false;
    double u = c / (2 * b);
    if (!radiusOk(u)) return false;
    *t = u;
    return true;
  }
  double disc = b * b - a * c;
  if (disc < 0) return false;
  double root = std::sqrt(disc);
  double u1 = (b + root) / a, u2 = (b - root) / a;
  // A negative `a` swaps the order of the two roots, so they are sorted before the larger is tried
  // first.
  double hi = u1 > u2 ? u1 : u2, lo = u1 > u2 ? u2 : u1;
  if (radiusOk(hi)) {
    *t = hi;
    return true;
  }
  if (radiusOk(lo)) {
    *t = lo;
    return true;
  }
  return false;
}

uint32_t SkiaShader::colorAt(double t) const {
  if (!(t > m_pos[0])) return m_colors[0];  // also NaN
  if (t >= m_pos[m_count - 1]) return m_colors[m_count - 1];
  int32_t lo = 0, hi = m_count - 1;
  // Keeps m_pos[lo] <= t < m_pos[hi]. With stops at 0, 0.5, 0.5, 1 and t = 0.5 it ends on the
  // second 0.5, so doubled positions make a hard edge.
  while (hi - lo > 1) {
    int32_t mid = (lo + hi) / 2;
    if (m_pos[mid] <= t) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  double span = double(m_pos[hi]) - double(m_pos[lo]);
  double f = span > 0 ? (t - m_pos[lo]) / span : 1.0;
  uint32_t a = m_colors[lo], b = m_colors[hi], out = 0;
  // The four channels, alpha included, are mixed separately without premultiplying; halfway from 0
  // to 255 gives 127.5 and rounds to 128.
  for (int32_t shift = 0; shift < 32; shift += 8) {
    double ca = double((a >> shift) & 0xFF), cb = double((b >> shift) & 0xFF);
    uint32_t v = uint32_t(ca + (cb - ca) * f + 0.5);
    out |= (v > 255 ? 255 : v) << shift;
  }
  return out;
}

void SkiaShader::shadeRow(const SkiaMatrix& toLocal, int32_t x, int32_t y, int32_t len,
                          uint32_t* out) const {
  double lx, ly;
  toLocal.map(x + 0.5, y + 0.5, &lx, &ly);
  if (m_kind == Kind::bitmap) {
    // Both mappings are folded into one matrix, so a step of one device column is a constant (m.a,
    // m.b) in bitmap pixels.
    const SkiaMatrix m = m_toBitmap.after(toLocal);
    double u, v;
    m.map(x + 0.5, y + 0.5, &u, &v);
    for (int32_t i = 0; i < len; ++i) {
      out[i] = bitmapColor(u, v);
      u += m.a, v += m.b;
    }
    return;
  }
  for (int32_t i = 0; i < len; ++i) {
    double t;
    out[i] = positionAt(lx, ly, &t) ? colorAt(t) : 0;
    lx += toLocal.a, ly += toLocal.b;
  }
}

}  // namespace krskia

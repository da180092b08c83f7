/*
 * Keeps the paint's counted shader reference balanced through copying and destruction, which both
 * go through setShader, and checks a dash pattern before it takes effect.
 */
#include "skia/SkiaPaint.h"

#include "skia/SkiaShader.h"

namespace krskia {

// The member initialisers run first, so the assignment finds a null m_shader and releases nothing.
SkiaPaint::SkiaPaint(const SkiaPaint& other) { *this = other; }

SkiaPaint& SkiaPaint::operator=(const SkiaPaint& other) {
  if (this == &other) return *this;
  setShader(other.m_shader);
  m_color = other.m_color;
  m_style = other.m_style;
  m_cap = other.m_cap;
  m_join = other.m_join;
  m_antiAlias = other.m_antiAlias;
  m_dither = other.m_dither;
  m_filterBitmap = other.m_filterBitmap;
  m_xfermode = other.m_xfermode;
  m_strokeWidth = other.m_strokeWidth;
  m_miter = other.m_miter;
  for (int32_t i = 0; i < kMaxDash; ++i) m_dash[i] = other.m_dash[i];
  m_dashCount = other.m_dashCount;
  m_dashPhase = other.m_dashPhase;
  return *this;
}

SkiaPaint::~SkiaPaint() { setShader(nullptr); }

void SkiaPaint::setShader(SkiaShader* shader) {
  if (shader == m_shader) return;
  // Taking the new reference first keeps the shader alive if releasing the old one drops the last
  // other reference to it.
  if (shader != nullptr) shader->ref();
  if (m_shader != nullptr) m_shader->unref();
  m_shader = shader;
}

void SkiaPaint::setDash(const float* intervals, int32_t count, float phase) {
  m_dashCount = 0;
  if (intervals == nullptr || count <= 0) return;
  // Three lengths 5, 2, 1 are stored as 5, 2, 1, 5, 2, 1, so on and off still pair up.
  int32_t n = (count & 1) ? count * 2 : count;
  if (n > kMaxDash) return;
  float total = 0;
  for (int32_t i = 0; i < n; ++i) {
    float v = intervals[i % count];
    // Written as a negation so that NaN is refused as well; m_dashCount is still zero here, which
    // leaves the dash off.
    if (!(v >= 0)) return;
    m_dash[i] = v;
    total += v;
  }
  if (!(total > 0)) return;
  m_dashCount = n;
  m_dashPhase = phase;
}

}  // namespace krskia

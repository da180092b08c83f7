/*
 * Collects colour stops and turns them into a linear or two-point radial shader. addStop rescales
 * each parameter to a position within tMin to tMax, and gradientPaint cuts the geometry to that
 * same range, so stops and end points agree. Stops stay in the order added, unsorted.
 */
#include "pdf/render/PdfGradient.h"

#include <cmath>

#include "skia/SkiaPaint.h"
#include "skia/SkiaShader.h"

PdfGradient::PdfGradient(int32_t type, const double* coords, float tMin, float tMax, bool extend)
    : m_type(type), m_tMin(tMin), m_tMax(tMax), m_extend(extend) {
  int32_t n = type == 3 ? 6 : 4;
  for (int32_t i = 0; i < n; ++i) m_coords[i] = coords[i];
}

PdfGradient::~PdfGradient() {
  PdfMem::free(m_colors);
  PdfMem::free(m_positions);
}

bool PdfGradient::addStop(uint32_t argb, float t) {
  if (!std::isfinite(t)) return false;
  if (m_count == m_capacity) {
    if (m_capacity >= kMaxStops) return false;
    int32_t cap = m_capacity == 0 ? 16 : m_capacity * 2;
    if (cap > kMaxStops) cap = kMaxStops;
    auto* c = static_cast<uint32_t*>(PdfMem::reallocArray(m_colors, cap, sizeof(uint32_t)));
    if (c == nullptr) return false;
    // Stored before the second array grows: the old block may be gone, and m_capacity stays
    // unchanged if that growth fails.
    m_colors = c;
    auto* p = static_cast<float*>(PdfMem::reallocArray(m_positions, cap, sizeof(float)));
    if (p == nullptr) return false;
    m_positions = p;
    m_capacity = cap;
  }
  float span = m_tMax - m_tMin;
  // With tMin 0.25 and tMax 0.75, t = 0.5 gives 0.5; an empty range puts every stop at 0.
  float pos = span != 0 ? (t - m_tMin) / span : 0.0f;
  m_colors[m_count] = argb;
  m_positions[m_count] = pos < 0 ? 0 : pos > 1 ? 1 : pos;
  ++m_count;
  return true;
}

bool PdfGradient::gradientPaint(krskia::SkiaPaint* paint) const {
  if (m_count == 0) return false;
  const double* c = m_coords;
  // Interpolates one coordinate between the shading's ends: radii 0 and 10 at t = 0.5 give 5.
  auto at = [&](int32_t i, int32_t j, double t) { return c[i] + t * (c[j] - c[i]); };
  krskia::SkiaShader* shader = nullptr;
  if (m_type == 2) {
    shader = krskia::SkiaShader::makeLinear(at(0, 2, m_tMin), at(1, 3, m_tMin), at(0, 2, m_tMax),
                                            at(1, 3, m_tMax), m_colors, m_positions, m_count,
                                            m_extend);
  } else if (m_type == 3) {
    shader = krskia::SkiaShader::makeTwoPointRadial(
        at(0, 3, m_tMin), at(1, 4, m_tMin), at(2, 5, m_tMin), at(0, 3, m_tMax), at(1, 4, m_tMax),
        at(2, 5, m_tMax), m_colors, m_positions, m_count, m_extend);
  }
  // Other types also end here, with the paint untouched.
  if (shader == nullptr) return false;
  paint->setStyle(krskia::SkiaPaintStyle::fill);
  paint->setAntiAlias(true);
  paint->setDither(true);
  paint->setShader(shader);
  shader->unref();
  return true;
}

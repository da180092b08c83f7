#include "skia/SkiaPaint.h"

namespace krskia {

void SkiaPaint::setDash(const float* intervals, int32_t count, float phase) {
  m_dashCount = 0;
  if (intervals == nullptr || count <= 0) return;
  int32_t n = (count & 1) ? count * 2 : count;
  if (n > kMaxDash) return;
  float total = 0;
  for (int32_t i = 0; i < n; ++i) {
    float v = intervals[i % count];
    if (!(v >= 0)) return;
    m_dash[i] = v;
    total += v;
  }
  if (!(total > 0)) return;
  m_dashCount = n;
  m_dashPhase = phase;
}

}  // namespace krskia

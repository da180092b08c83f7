/*
 * Collects rectangles and tests points against them; the mode fixed at construction gates both, so
 * a list of another mode stays empty.
 */
#include "kwp/base/RectHitList.h"

RectHitList::RectHitList(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t mode)
    : m_nMode(mode) {
  add(left, top, right, bottom);
}

int32_t RectHitList::add(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (m_nMode < 0 || m_nMode > 1) return 0;
  return m_rects.append(KrRect(left, top, right, bottom)) ? 1 : 0;
}

int32_t RectHitList::hitTest(int32_t x, int32_t y) const {
  if (m_nMode < 0 || m_nMode > 1) return 0;
  // Narrowing wraps: an x of 65535 is tested as -1.
  const int16_t px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
  for (uint32_t i = 0; i < m_rects.count(); ++i) {
    const KrRect* r = m_rects.elementAt(i);
    if (r->left <= px && px < r->right && r->top <= py && py < r->bottom) return 1;
  }
  return 0;
}

/*
 * Clamps incoming rectangles to the target and keeps them as the clip and the secondary pair A and
 * B. Storing either secondary also trims A against B, so the two do not repeat rows at A's edges.
 * Hit tests read the clip alone, while output prefers the secondaries.
 */
#include "graphics/geometry/KrClipRects.h"

#include <algorithm>

void KrClipRects::storeClampedRect(Rect& slot, const Rect* rect, int32_t targetWidth,
                                   int32_t targetHeight) {
  if (!rect || rect->right == kEmptyEdge || rect->bottom == kEmptyEdge) {
    slot = Rect();
    return;
  }
  // Left and right are clamped independently: columns 50 to 80 on a target 40 wide become 50 to
  // 40, still set but containing no point.
  slot.left = std::max(rect->left, 0);
  slot.top = std::max(rect->top, 0);
  slot.right = std::min(rect->right, targetWidth);
  slot.bottom = std::min(rect->bottom, targetHeight);
}

void KrClipRects::setClipRect(const Rect* rect, int32_t targetWidth, int32_t targetHeight) {
  storeClampedRect(m_clip, rect, targetWidth, targetHeight);
}

void KrClipRects::setSecondaryClipRectA(const Rect* rect, int32_t targetWidth,
                                        int32_t targetHeight) {
  storeClampedRect(m_a, rect, targetWidth, targetHeight);
  if (rect) trimSecondaryRects();
}

void KrClipRects::setSecondaryClipRectB(const Rect* rect, int32_t targetWidth,
                                        int32_t targetHeight) {
  storeClampedRect(m_b, rect, targetWidth, targetHeight);
  // This shortens the stored A, and clearing B later does not restore its rows.
  if (rect) trimSecondaryRects();
}

void KrClipRects::trimSecondaryRects() {
  if (!isSet(m_a) || !isSet(m_b)) return;
  if (m_b.left >= m_a.right && m_a.left >= m_b.right) return;
  // With A on rows 0 to 100, B on 0 to 30 moves A's top to 30; B on 60 to 100 fails this test and
  // moves A's bottom to 60.
  if (m_a.top < m_b.bottom && m_b.bottom < m_a.bottom) {
    m_a.top = m_b.bottom;
  } else if (m_a.top < m_b.top && m_b.top < m_a.bottom) {
    m_a.bottom = m_b.top;
  }
}

bool KrClipRects::ptInClipRect(int32_t x, int32_t y) const {
  if (m_clip.right == 0 || m_clip.bottom == 0) return true;
  return m_clip.left <= x && x < m_clip.right && m_clip.top <= y && y < m_clip.bottom;
}

int KrClipRects::outputRects(const Rect* out[2]) const {
  int n = 0;
  if (isSet(m_a) || isSet(m_b)) {
    // The pointers refer to this object's members, so later setter calls change what they show.
    if (isSet(m_b)) out[n++] = &m_b;
    if (isSet(m_a)) out[n++] = &m_a;
    return n;
  }
  if (isSet(m_clip)) out[n++] = &m_clip;
  return n;
}

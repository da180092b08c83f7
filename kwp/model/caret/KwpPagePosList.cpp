/*
 * Looks pages up by 1-based number in a vector of canvas positions and falls back to the first
 * item when the number is out of range.
 */
#include "kwp/model/caret/KwpPagePosList.h"

#include <cstddef>

KwpCanvasPoint* KwpPagePosList::at(int32_t n) {
  if (m_items.empty()) clear();
  if (n < 1 || n > count()) return &m_items[0];
  return &m_items[static_cast<size_t>(n - 1)];
}

const KwpCanvasPoint* KwpPagePosList::at(int32_t n) const {
  // removeRange can leave the list empty and a const list cannot be refilled here, so callers must
  // expect null.
  if (m_items.empty()) return nullptr;
  if (n < 1 || n > count()) return &m_items[0];
  return &m_items[static_cast<size_t>(n - 1)];
}

void KwpPagePosList::clear() {
  m_items.clear();
  m_items.push_back(KwpCanvasPoint{120, 120});
}

void KwpPagePosList::removeRange(int32_t index0, int32_t n) {
  if (index0 < 0 || n <= 0 || index0 >= count()) return;
  int32_t end = index0 + n > count() ? count() : index0 + n;
  m_items.erase(m_items.begin() + index0, m_items.begin() + end);
}

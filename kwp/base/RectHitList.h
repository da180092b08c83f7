// RectHitList: a list of rectangles a point is tested against (the view's
// hit areas). Mode 0 and 1 test alike; a list of another mode holds and
// hits nothing. Coordinates are taken as signed 16-bit values, as the view
// stores them.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "common/arrays/KrTypedArray.h"
#include "kwp/base/KwpHeapNew.h"

class RectHitList {
 public:
  KWP_ENGINE_HEAP_NEW

  RectHitList(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t mode);
  virtual ~RectHitList() = default;
  RectHitList(const RectHitList&) = delete;
  RectHitList& operator=(const RectHitList&) = delete;

  // 1, or 0 for a mode above 1 or when the list cannot grow.
  int32_t add(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // 1 when left <= x < right and top <= y < bottom for some rectangle.
  int32_t hitTest(int32_t x, int32_t y) const;
  int32_t count() const { return static_cast<int32_t>(m_rects.count()); }

 private:
  KrTypedArray<KrRect> m_rects;
  int32_t m_nMode;
};

static_assert(sizeof(KrRect) == 16, "a hit rectangle is 16 bytes");

// The fixed limit the document model works with.
inline int32_t KrLayoutLimit() { return 10000; }

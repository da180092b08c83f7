// KwpHeaderFooterArea: the header or footer area record of a page: the
// distance from the page edge and the gap kept between the area and the
// body. The drawing-shape record that follows belongs to the shape code.
#pragma once

#include <cstdint>

#include "kwp/base/KwpHeapNew.h"

class KwpHeaderFooterArea {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpHeaderFooterArea() = default;
  ~KwpHeaderFooterArea() = default;

  // The margin less 10 mm (567 twips).
  void setDistance(int32_t margin) { distance = margin - 567; }

  int32_t distance = 0;
  int32_t gap = 0;
};

// KrViewport: the mapping from document units (twips) to device pixels that
// the painters use. device = twips x dpi x zoom / 14,400,000 (1440 twips per
// inch times a zoom of 10000 for 100 %), plus the page offset when asked,
// less the scroll position.
//
// The painters fill it (the view's KwpViewport adds its own fields); the
// word-processor model keeps the fields and the mappings it needs here.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "kwp/base/KwpHeapNew.h"

class KrViewport {
 public:
  KWP_ENGINE_HEAP_NEW

  KrViewport() = default;
  virtual ~KrViewport() = default;

  // In place; a rectangle holding the empty marker keeps it.
  void rectToDevice(KrRect* rect, bool withPageOffset) const;
  int32_t toDevice(int32_t twips, bool horizontal) const;

  int32_t dpiX = 300;
  int32_t dpiY = 300;
  int32_t zoom = 10000;  // hundredths of a percent
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t scrollX = 0;
  int32_t scrollY = 0;
  uint8_t flag = 0;
};

// KrTextRun: a run of a text line: UTF-16 units in one font (an index into
// the viewer document's font table). Owned by its KrRunList.
#pragma once

#include <cstdint>

#include "common/KrTypedArray.h"
#include "kwp/KrViewerHeapNew.h"

class KrTextRun {
 public:
  KR_VIEWER_HEAP_NEW

  KrTextRun() = default;
  KrTextRun(const KrTextRun&) = delete;
  KrTextRun& operator=(const KrTextRun&) = delete;

  int32_t unitCount() const { return static_cast<int32_t>(units.count()); }
  uint16_t unitAt(int32_t i) const { return *units.elementAt(static_cast<uint32_t>(i)); }
  // False when the units cannot be stored.
  bool setUnits(const uint16_t* text, int32_t count) {
    if (count < 0 || !units.resize(static_cast<uint32_t>(count) * 2)) return false;
    for (int32_t i = 0; i < count; ++i) *units.elementAt(static_cast<uint32_t>(i)) = text[i];
    return true;
  }

  uint16_t fontIndex = 0;
  uint16_t value = 65535;
  uint8_t flag = 0;
  KrTypedArray<uint16_t> units;
};

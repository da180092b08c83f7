// KrLineEndRecord: the extra record a shape format may carry for a line end
// given by a size class. The shape code makes it on demand, deletes it again
// once it holds nothing, and grows a shape's bounds by its extent. It is not
// the pen's two-byte line end (graphics/geometry/KrLineEnd.h).
#pragma once

#include <cstdint>

#include "graphics/shape/KrShapeHeap.h"

class KrLineEndRecord : public KrShapeHeapObject {
 public:
  KrLineEndRecord() = default;
  virtual ~KrLineEndRecord() = default;

  // Nothing held: both values 0. The shape code then deletes the record.
  bool isEmpty() const { return m_nFirst == 0 && m_nSecond == 0; }
  // The larger of the width and length classes of the size class (1 to 9;
  // 0 counts as 1), in twips: class x 14400 / 254 rounded, so 170, 283 or
  // 567. Size classes outside 0 .. 9 count as 1.
  int32_t extent() const;

  int32_t m_nFirst = 0;
  int32_t m_nSecond = 0;
  int32_t m_nSizeClass = 0;
  uint8_t m_flags[5] = {};
};

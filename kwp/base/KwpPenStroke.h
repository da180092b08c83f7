// KwpPenStroke: one stroke of the pen-drawing XML part ("PenDraw" with the
// child elements "PenInfo", "points", "TimeData", "FixPressure" and
// "CoordSize"). The element handler fills it attribute by attribute; the
// counts the part gives are bounded by the values really present.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/arrays/KrTypedArray.h"
#include "kwp/base/KwpHeapNew.h"

class KrVector;

class KwpPenStroke {
 public:
  KWP_ENGINE_HEAP_NEW

  // Largest number of points or values kept from one attribute.
  static constexpr int32_t kMaxValues = (INT32_MAX / 8) - 1;

  explicit KwpPenStroke(int32_t strokeId = 0) : strokeId(strokeId) {}
  virtual ~KwpPenStroke();
  KwpPenStroke(const KwpPenStroke&) = delete;
  KwpPenStroke& operator=(const KwpPenStroke&) = delete;

  // attributes: name/value pairs ending in a null name. Always 1.
  virtual int32_t onElement(const char* name, const char** attributes);
  // An element's end changes nothing: 1.
  virtual int32_t onElementEnd() { return 1; }

  int32_t strokeId;
  uint8_t penType = 0;
  uint8_t red = 255, green = 255, blue = 255;
  uint8_t alpha = 255;
  int32_t penWidth = 1;
  int32_t pointCount = 0;     // the pairs kept in points
  KrPoint* points = nullptr;  // owned, KrFree
  KrTypedArray<int32_t> timeData;
  KrTypedArray<int32_t> pressure;
  int32_t coordWidth = 0;
  int32_t coordHeight = 0;
};

// The stroke of the vector (of KwpPenStroke pointers) with that id; null
// when none.
KwpPenStroke* findStroke(const KrVector* strokes, int32_t id);

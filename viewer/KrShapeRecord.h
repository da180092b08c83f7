// KrShapeRecord: a line, rectangle or ellipse object of a record document's
// page. Its position comes from the base record's getters (for a line the
// first and second point: left/top and width/height).
#pragma once

#include <cstdint>

#include "kwp/KrDrawRecord.h"

class KrShapeRecord : public KrDrawRecord {
 public:
  static constexpr uint8_t kLine = 20;
  static constexpr uint8_t kRectangle = 1;  // any other kind draws an ellipse

  int32_t typeId() const override { return 57; }

  uint8_t shapeKind = kRectangle;
  uint16_t styleIndex = 0;     // into the document's shape style table
  uint8_t transparency = 255;  // the painter's alpha for the fill
};

// KwpGrapAttr: the line, fill, shadow and picture attributes of the selected
// object, as the engine's graphic-attribute query copies them to the host.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/text/KrString.h"
#include "kwp/base/KwpHeapNew.h"

class KwpFrame;

class KwpGrapAttr {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpGrapAttr() = default;
  virtual ~KwpGrapAttr() = default;
  KwpGrapAttr(const KwpGrapAttr&) = delete;
  KwpGrapAttr& operator=(const KwpGrapAttr&) = delete;

  void fill(const KwpFrame* frame);

  int32_t lineWidth = 0;
  int32_t lineColour = -1;
  int32_t lineValue1 = 0;
  int32_t lineValue2 = 0;
  int32_t fillKind = 0;  // 4 for pictures
  int32_t fillColour = -1;
  int32_t fillValue1 = -1;
  int32_t fillValue2 = -1;
  int32_t fillValue3 = -1;
  KrString pictureName;
  int32_t pictureId = 0;
  uint8_t pictureByte = 0;
  int32_t shadowValue = -1;
  int32_t shadowDirection = 0;
  KrPoint shadowOffset{0, 0};
  int32_t arrowStart = 0;
  int32_t arrowStartSize = 0;
  int32_t arrowEnd = 0;
  int32_t arrowEndSize = 0;
  uint8_t noArrows = 0;  // 1 while the arrowhead fields do not apply
  uint8_t isLine = 0;
  int32_t rotation = 0;
};

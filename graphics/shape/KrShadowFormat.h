// KrShadowFormat: the classic shadow of a shape (colour, highlight and
// opacity are the fill fields of its base), and a DrawingML outer shadow
// converted into that model (type 6).
#pragma once

#include "common/geometry/KrPoint.h"
#include "graphics/shape/KrFillFormat.h"

class KrShadowFormat : public KrFillFormat {
 public:
  KrShadowFormat() : KrFillFormat(kFillNone) {
    m_crColor = 0xC0C0C0;
    m_crBackColor = 0xFFFFFF;
  }
  KrShadowFormat(const KrShadowFormat& other) = default;
  KrShadowFormat& operator=(const KrShadowFormat& other) = default;
  ~KrShadowFormat() override = default;

  // The pair (25400, 25400) stands for the default offset.
  bool usesDefaultOffset() const { return m_nOffsetX == 25400 && m_nOffsetY == 25400; }

  KrPoint m_ptFrameOffset{0, 0};
  int32_t m_nShadowType = -1;
  int32_t m_nOffsetX = 25400;
  int32_t m_nOffsetY = 25400;
  int32_t m_nSecondOffsetX = 0;
  int32_t m_nSecondOffsetY = 0;
  int32_t m_nScaleXToX = 0;
  int32_t m_nScaleYToX = 0;
  int32_t m_nScaleXToY = 0;
  int32_t m_nScaleYToY = 0;
  int32_t m_nPerspectiveX = 0;
  int32_t m_nPerspectiveY = 0;
  int32_t m_nOriginX = 0;
  int32_t m_nOriginY = 0;
  uint32_t m_nWeight = 0;
  uint32_t m_nReserved = 0;
};

// KrLineFormat: a shape's outline (width in twips, cap, join, dash style,
// compound kind, colour, alpha) and its two line ends.
#pragma once

#include <cstdint>

#include "graphics/shape/KrShapeHeap.h"

// The line-end record: kinds 0 none, 1 block, 2 open, 3 classic, 4 diamond,
// 5 oval; sizes 1..9 = (width class - 1) * 3 + length class.
class KrLineEnds : public KrShapeHeapObject {
 public:
  virtual ~KrLineEnds() = default;
  int32_t startKind = 0;
  int32_t endKind = 0;
  int32_t startSize = 0;
  int32_t endSize = 0;
  uint8_t reserved = 0;
};

class KrLineFormat : public KrShapeHeapObject {
 public:
  KrLineFormat() = default;
  KrLineFormat(const KrLineFormat& other) { assign(other); }
  KrLineFormat& operator=(const KrLineFormat& other) {
    if (this != &other) assign(other);
    return *this;
  }
  virtual ~KrLineFormat();

  // Width 5, cap 0, join 1, style 1, compound 1, colour 0, no width flag;
  // keeps the line ends, the alpha and the toggle.
  void reset();
  // As reset, after deleting the line ends.
  void clear();
  // Copies every field and the line ends as a fresh record.
  void assign(const KrLineFormat& other);
  // Copies the drawing fields with the source's effective alpha baked in
  // (the toggle stays); drops the source's empty line-end record first and
  // takes a fresh copy of the ends it then has.
  void assignBaked(KrLineFormat& other);

  void setStartAdjust(int32_t a, int32_t b, int32_t c);
  void setEndAdjust(int32_t a, int32_t b, int32_t c);

  int32_t startKind() const { return m_pEnds != nullptr ? m_pEnds->startKind : 0; }
  int32_t endKind() const { return m_pEnds != nullptr ? m_pEnds->endKind : 0; }
  int32_t startSize() const { return m_pEnds != nullptr ? m_pEnds->startSize : 0; }
  int32_t endSize() const { return m_pEnds != nullptr ? m_pEnds->endSize : 0; }
  void setStartSize(int32_t size);
  void setEndSize(int32_t size);
  void setStartKind(int32_t kind);
  void setEndKind(int32_t kind);
  void setEndKinds(int32_t startKind, int32_t endKind);

  int32_t effectiveAlpha() const;
  bool isInvisible() const;
  // The style byte (low), the compound byte and the two bytes after them.
  uint32_t styleWord() const;

  int32_t m_nWidth = 5;
  uint16_t m_nCap = 0;
  uint16_t m_nJoin = 1;
  uint8_t m_nStyle = 1;
  uint8_t m_nCompound = 1;
  uint16_t m_nStyleSpare = 0;
  uint32_t m_crColor = 0;
  int32_t m_aStartAdjust[3] = {0, 0, 0};
  int32_t m_aEndAdjust[3] = {0, 0, 0};
  KrLineEnds* m_pEnds = nullptr;  // owned
  uint8_t m_bHasWidth = 0;
  int32_t m_nAlpha = 255;
  uint8_t m_bAlphaToggle = 0;

 private:
  KrLineEnds* ensureEnds();
  void normalizeEnds();
};

// The alpha toggle shared by lines and fills: set, it gives 255 below 128 and
// 50 otherwise.
int32_t KrToggledAlpha(int32_t alpha, uint8_t toggle);

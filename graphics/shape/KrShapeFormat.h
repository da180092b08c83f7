// KrShapeFormat: the formatting half of a drawable shape: line, fill, an
// optional classic shadow and picture, flips, rotation and the five optional
// DrawingML effect records. KrShape derives from it.
#pragma once

#include <cstdint>

#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrLineFormat.h"
#include "graphics/shape/KrShapeEffects.h"
#include "graphics/shape/KrShapeHeap.h"

class KrPainter;
class KrPictureFormat;
class KrShadowFormat;
struct KrPoint;
struct KrRect;

class KrShapeFormat : public KrShapeHeapObject {
 public:
  KrShapeFormat();
  KrShapeFormat(const KrShapeFormat&) = delete;
  KrShapeFormat& operator=(const KrShapeFormat&) = delete;
  virtual ~KrShapeFormat();
  // Adjustment handles (index 1 to 8) dragged to a point (twips, in the
  // coordinates of the shape's rectangle): the move step draws feedback
  // and answers whether it drew; the release stores the handle's new value
  // and answers whether one changed. A format without a preset has none.
  virtual int32_t moveAdjustHandle(KrPainter* painter, const KrRect& rect, bool proxy, int32_t index,
                                   const KrPoint& point);
  virtual int32_t applyAdjustHandle(const KrRect& rect, int32_t index, const KrPoint& point);
  // Whether the shape may draw outside its rectangle (arrows, callouts,
  // connectors and the like), so that a saved background must be the whole
  // surface.
  virtual bool drawsOutsideFrame() const { return false; }
  virtual int32_t rotation() const { return m_nRotation; }

  // Line and fill back to their defaults; the owned parts stay.
  void resetParts();

  KrShadowFormat* shadow();
  void setShadow(const KrShadowFormat& shadow);
  KrPictureFormat* picture();
  void setFill(const KrFillFormat& fill) { m_fill.assign(fill); }
  void setLine(KrLineFormat& line) { m_line.assignBaked(line); }

  const KrGlowEffect& glow() const;
  const KrReflectionEffect& reflection() const;
  const KrOuterShadowEffect& outerShadow() const;
  const KrInnerShadowEffect& innerShadow() const;
  const KrSoftEdgeEffect& softEdge() const;
  void setGlow(const KrGlowEffect& e);
  void setReflection(const KrReflectionEffect& e);
  void setOuterShadow(const KrOuterShadowEffect& e);
  void setInnerShadow(const KrInnerShadowEffect& e);
  // The soft edge is set by copying a whole format; the word-processor view
  // and the readers use this form.
  void setSoftEdge(const KrSoftEdgeEffect& e);

  bool hasShadow() const;
  bool hasEffects() const;
  bool isLineInvisible() const { return m_line.isInvisible(); }
  bool hasFillOrPicture() const;
  bool hasPictureSource() const;
  bool isFillInvisible() const;
  bool isVisible() const { return !isLineInvisible() || !isFillInvisible(); }
  int32_t flipCode() const { return (m_bFlipH ? 1 : 0) | (m_bFlipV ? 2 : 0); }

  // Deep copy into a freshly constructed format (its own parts are not
  // freed first and stay where the source has none).
  void assign(KrShapeFormat& from);

  KrLineFormat m_line;
  KrFillFormat m_fill;
  KrShadowFormat* m_pShadow = nullptr;    // owned
  KrPictureFormat* m_pPicture = nullptr;  // owned
  uint8_t m_bFlipH = 0;
  uint8_t m_bFlipV = 0;
  uint8_t m_bTileCopy = 0;
  int32_t m_nRotation = 0;
  uint8_t m_bOoxmlSource = 0;
  uint8_t m_bDocxSource = 0;
  int32_t m_nRotationOffset = 0;
  uint8_t m_bReserved = 0;
  KrGlowEffect* m_pGlow = nullptr;                // owned, KrFree
  KrReflectionEffect* m_pReflection = nullptr;    // owned, KrFree
  KrOuterShadowEffect* m_pOuterShadow = nullptr;  // owned, KrFree
  KrInnerShadowEffect* m_pInnerShadow = nullptr;  // owned, KrFree
  KrSoftEdgeEffect* m_pSoftEdge = nullptr;        // owned, KrFree
  uint32_t m_nReserved = 0;
  uint8_t m_bReserved2 = 0;
  uint8_t m_bSkipWhiteFill = 0;

 private:
  void freeEffects();
};

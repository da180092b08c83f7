// The questions a frame asks before painting a shape: is the built
// geometry or a cached rendering still good for this rectangle. Offscreen
// renderings are kept no larger than the screen, so a rectangle is first
// shrunk to it.
#include "common/services/KrUnits.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeMath.h"
#include "graphics/shape/KrShapeRenderItems.h"
#include "image/KrDib.h"

namespace {

// The rectangle shrunk to the screen; true when it was larger. Without a
// known screen nothing is shrunk.
bool ShrinkToScreen(KrRect* rect) {
  const int32_t sw = KrGetScreenWidthPx(), sh = KrGetScreenHeightPx();
  if (sw <= 0 || sh <= 0) return false;
  float scale = 1.0f;
  return ShrinkRectToFit(rect, &scale, sw, sh);
}

}  // namespace

bool KrShape::needsRebuild(KrPainter*, const KrRect& rect, int32_t flag) const {
  if (flag != 0) return false;
  if (hasPictureSource() && pictureNeedsRerender(rect, nullptr)) return true;
  if (has3D()) {
    KrRect shrunk = rect;
    return ShrinkToScreen(&shrunk);
  }
  return false;
}

bool KrShape::paintingSizeTest(KrPainter*, const KrRect& rect) const {
  const bool effects = (!effectsDisabled() && hasEffects()) || has3D();
  if (!effects) return false;
  if (m_pRenderItems == nullptr) return true;
  const ShapeRenderItem* content = m_pRenderItems->itemOfKind(1);
  if (content == nullptr) return true;
  // A picture without a header measures 0 by 0.
  int32_t w = 0, h = 0;
  const bool hasImage = content->m_pPicture != nullptr;
  if (hasImage && content->m_pPicture->dib() != nullptr) content->m_pPicture->size(&w, &h);
  return DibSizeDiffers(hasImage, w, h, rect);
}

bool KrShape::placementQuery(KrPainter* painter, const KrRect& rect) const {
  if (hasPictureSource() && pictureNeedsRedecode(rect)) return true;
  const bool effects = (!effectsDisabled() && hasEffects()) || has3D();
  if (!effects) return false;
  KrRect shrunk = rect;
  ShrinkToScreen(&shrunk);
  return paintingSizeTest(painter, shrunk);
}

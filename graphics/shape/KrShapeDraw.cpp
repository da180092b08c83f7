// The shape drawing driver: which steps run for one paint, in which order,
// and the guards around them.
#include "graphics/shape/KrShapeDraw.h"

#include "common/KibTry.h"
#include "common/KrEngineContext.h"
#include "common/KrThreadState.h"
#include "graphics/KrPainter.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapeRenderItems.h"
#include "graphics/shape/ShapePainterGuard.h"

namespace {

// The painter's clip narrowed to the shape's clip record for one step.
struct ShapeClipScope {
  ShapeClipSet set{};
  ShapePainterGuard guard;
  ShapeClipScope(KrPainter* painter, const ShapeClipRecord* record)
      : guard(painter, clipOf(record, &set).clip, set.second, set.third, set.m_bValid != 0) {}
  static const ShapeClipSet& clipOf(const ShapeClipRecord* record, ShapeClipSet* s) {
    ShapeClipSet::set(s, s, record);
    return *s;
  }
};

}  // namespace

ShapeInterruptionGuard::ShapeInterruptionGuard() {
  KrEngineContext* context = KrGetContext();
  if (context == nullptr || (context->m_nModeFlags & kModeKeepInterrupts) != 0) return;
  m_pState = KrFindThreadState(context);
  if (m_pState == nullptr) return;
  m_nSaved = m_pState->m_bTimeSliced;
  m_pState->m_bTimeSliced = 0;
}

ShapeInterruptionGuard::~ShapeInterruptionGuard() {
  if (m_pState != nullptr && m_nSaved) m_pState->m_bTimeSliced = 1;
}

ShapeModeFlagGuard::ShapeModeFlagGuard(uint16_t bits) {
  KrEngineContext* context = KrGetContext();
  if (context == nullptr) return;
  m_bHave = true;
  m_nSaved = context->m_nModeFlags;
  context->m_nModeFlags = static_cast<uint16_t>(context->m_nModeFlags | bits);
}

ShapeModeFlagGuard::~ShapeModeFlagGuard() {
  KrEngineContext* context = KrGetContext();
  if (m_bHave && context != nullptr) context->m_nModeFlags = m_nSaved;
}

bool KrShape::isGeometryCurrent(const KrRect& rect) const {
  if (!has3D()) return m_rectFrame == rect && m_rectDraw == drawBox(rect);
  return m_pExtrusionModel != nullptr && m_pRenderItems != nullptr && !m_pRenderItems->isEmpty() &&
         m_pRenderItems->contains(1);
}

// The classic shadow belongs to the shadow painter; until it exists no
// shadow is drawn.
void KrShape::drawFormatShadow(const ShapeDrawView*, KrPainter*, const KrRect&, int32_t, int32_t,
                               int32_t) {}

// The offscreen effect rendering belongs to the effect steps; until they
// exist no render item is made and the shape is drawn directly.
int32_t KrShape::prepareEffectItems(const ShapeDrawView*, KrPainter*, const KrRect&, int32_t) {
  return 0;
}

int32_t KrShape::drawPictureFill(const ShapeDrawView*, KrPainter*, const KrRect&, int32_t, int32_t,
                                 int32_t) {
  // A clipped picture fill is drawn by the picture side; without it the
  // fill goes through the shape painter.
  return 0;
}

void KrShape::draw2D(const ShapeDrawView* view, KrPainter* painter, int32_t left, int32_t top,
                     int32_t right, int32_t bottom, int32_t originX, int32_t originY,
                     bool pictureSwitch, int32_t passOn) {
  if (pictureSwitch) {
    // The picture itself is the picture side's; the fill and line are drawn
    // here.
    paintGeometry(view, painter, left, top, right, bottom, originX, originY, false, true);
    return;
  }
  if (drawPictureFill(view, painter, KrRect(left, top, right, bottom), originX, originY, passOn) !=
      0) {
    return;
  }
  paintGeometry(view, painter, left, top, right, bottom, originX, originY, false, true);
}

void KrShape::drawBody(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                       int32_t originX, int32_t originY, int32_t flag) {
  // The 3-D body is drawn flat until extrusions are drawn.
  draw2D(view, painter, rect.left, rect.top, rect.right, rect.bottom, originX, originY,
         ShapeHoldsPicture(KrShapeFormat::m_pPicture), flag);
}

void KrShape::draw(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                   int32_t originX, int32_t originY, int32_t flag) {
  if (view == nullptr || painter == nullptr) return;
  KrEngineContext* context = KrGetContext();
  if (context != nullptr && (context->m_nModeFlags & kModePrinting) != 0) {
    drawForPrint(view, painter, rect, originX, originY, flag);
    return;
  }
  if (usesEffectsRoute()) {
    if (!isVisible()) return;
    if (prepareEffectItems(view, painter, rect, flag) == 1) {
      ShapeInterruptionGuard interruption;
      ShapeClipScope clip(painter, m_pClipRects);
      if (m_pRenderItems != nullptr) {
        ShapeRenderView rv{view->resX, view->resY, view->zoom};
        m_pRenderItems->drawAll(painter, KrPoint(originX, originY), rv);
      }
      return;
    }
    ShapeInterruptionGuard interruption;
    ShapeClipScope clip(painter, m_pClipRects);
    drawBody(view, painter, rect, originX, originY, flag);
    return;
  }
  ShapeInterruptionGuard interruption;
  ShapeClipScope clip(painter, m_pClipRects);
  if (m_bEffectsEnabled && hasShadow()) drawFormatShadow(view, painter, rect, originX, originY, 0);
  drawBody(view, painter, rect, originX, originY, flag);
}

void KrShape::drawForPrint(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                           int32_t originX, int32_t originY, int32_t flag) {
  if (view == nullptr || painter == nullptr) return;
  bool picture = ShapeHoldsPicture(KrShapeFormat::m_pPicture);
  bool fast =
      !picture && ((m_nPreset == 1 && m_geometry.segments.count() == 0) || m_nPreset == 20) &&
      !(m_bEffectsEnabled && hasShadow()) && !hasEffects() && effectiveRotation() % 360 == 0 &&
      m_line.m_nCompound <= 1 && m_line.startKind() == 0 && m_line.endKind() == 0;
  if (fast && m_line.m_nStyle == 0) {
    if (m_fill.m_nType == kFillNone) return;
    if (m_fill.m_nType == kFillSolid && m_bSkipWhiteFill &&
        (m_fill.m_crColor & 0xFFFFFF) == 0xFFFFFF) {
      return;
    }
  }
  // One pass: the shadow (when visible) and the body at the origin.
  ShapeInterruptionGuard interruption;
  ShapeClipScope clip(painter, m_pClipRects);
  if (m_bEffectsEnabled && hasShadow()) drawFormatShadow(view, painter, rect, originX, originY, 0);
  drawBody(view, painter, rect, originX, originY, flag);
}

void KrShapeRenderProbe::init(KrShape* shape) {
  pShape = shape;
  pDrawable = shape;
  nState = 1;
  nNeeds = 0;
  nFrameNeeds = 0;
}

uint32_t KrShapeRenderProbe::collect() {
  nNeeds = 0;
  if (pShape == nullptr) return 0;
  if (pDrawable->hasGradientFill()) nNeeds |= 2;
  if (pDrawable->hasVisibleShadow()) nNeeds |= 4;
  if (pShape->has3D()) nNeeds |= 64;
  if (pDrawable->hasEffectsEnabled()) nNeeds |= 32;
  if (ShapeHoldsPicture(static_cast<KrShapeFormat*>(pShape)->m_pPicture)) {
    nNeeds |= 8;
    // Decoded pictures are the picture side's; none is ready until it exists.
  }
  if (pDrawable->importFlag1()) nNeeds |= 256;
  return nNeeds;
}

uint32_t KrShapeRenderProbe::collectFrame(KrPainter*, const KrRect&, int32_t, int32_t) {
  // Placement and rebuild queries belong to the 3-D state; none asks yet.
  nFrameNeeds = nNeeds != 0 ? 2 : 0;
  return nFrameNeeds;
}

void KrShapeRenderProbe::draw(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                              int32_t originX, int32_t originY, int32_t flag) {
  if (nNeeds == 0 || pShape == nullptr || view == nullptr || painter == nullptr) return;
  ShapeModeFlagGuard probing(kModeProbeDrawing);
  if ((nNeeds & (32 | 64)) != 0) {
    // Layered: render items first; without them the shape is drawn
    // directly with its effects off.
    if (pShape->prepareEffectItems(view, painter, rect, flag) == 1 &&
        pShape->m_pRenderItems != nullptr && !pShape->m_pRenderItems->isEmpty()) {
      ShapeInterruptionGuard interruption;
      ShapeClipScope clip(painter, pShape->m_pClipRects);
      ShapeRenderView rv{view->resX, view->resY, view->zoom};
      pShape->m_pRenderItems->drawAll(painter, KrPoint(originX, originY), rv);
      return;
    }
    uint8_t saved = pShape->m_bEffectsEnabled;
    pShape->m_bEffectsEnabled = 0;
    struct Restore {
      KrShape* s;
      uint8_t v;
      ~Restore() { s->m_bEffectsEnabled = v; }
    } restore{pShape, saved};
    pShape->buildGeometry(rect, view->zoom, view->resX, view->resY);
    ShapeInterruptionGuard interruption;
    pShape->draw2D(view, painter, rect.left, rect.top, rect.right, rect.bottom, originX, originY,
                   false, flag);
    return;
  }
  ShapeInterruptionGuard interruption;
  if ((nNeeds & 8) == 0) {
    pShape->draw2D(view, painter, rect.left, rect.top, rect.right, rect.bottom, originX, originY,
                   false, flag);
  }
  // With a picture that is not decoded yet nothing is drawn.
}

// The render-item cache of a shape with DrawingML effects: the content item
// drawn offscreen, the effect items derived from it in a fixed order, the
// rebuild test and the drawing of the cached items.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeEffectRender.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapeRenderItems.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/ShapeExtrusionModel.h"
#include "graphics/shape/ShapePainterGuard.h"
#include "graphics/shape/ShapeSnapshot.h"
#include "image/KrDib.h"

namespace {

// Words of a render-item list: the view and box it was rendered for and a
// stamp of the effect records, so a change of any of them rebuilds it.
enum : int {
  kWordResX = 0,
  kWordZoom = 1,
  kWordResY = 2,
  kWordWidth,
  kWordHeight,
  kWordStamp,
  kWordSilhouette,
  kWordViewZoom,
  // A 3-D body's copy is drawn on the device grid of its rectangle.
  kWordLeft,
  kWordTop
};

uint32_t mix(uint32_t h, int64_t v) {
  for (int i = 0; i < 8; ++i) {
    h ^= static_cast<uint8_t>(v >> (8 * i));
    h *= 16777619u;
  }
  return h;
}

uint32_t effectStamp(const KrShape& s) {
  uint32_t h = 2166136261u;
  if (const KrGlowEffect* g = s.m_pGlow) {
    for (int64_t v : {int64_t(1), int64_t(g->radius), int64_t(g->color), int64_t(g->alpha)})
      h = mix(h, v);
  }
  if (const KrSoftEdgeEffect* e = s.m_pSoftEdge) h = mix(mix(h, 2), e->radius);
  if (const KrInnerShadowEffect* i = s.m_pInnerShadow) {
    for (int64_t v : {int64_t(3), int64_t(i->blurRadius), int64_t(i->direction),
                      int64_t(i->distance), int64_t(i->color), int64_t(i->alpha)})
      h = mix(h, v);
  }
  if (const KrOuterShadowEffect* o = s.m_pOuterShadow) {
    for (int64_t v : {int64_t(4), int64_t(o->rotateWithShape), int64_t(o->alignment),
                      int64_t(o->blurRadius), int64_t(o->direction), int64_t(o->distance),
                      int64_t(o->skewX), int64_t(o->skewY), int64_t(o->scaleX),
                      int64_t(o->scaleY), int64_t(o->color), int64_t(o->alpha)})
      h = mix(h, v);
  }
  if (const KrReflectionEffect* r = s.m_pReflection) {
    for (int64_t v :
         {int64_t(5), int64_t(r->alignment), int64_t(r->blurRadius), int64_t(r->direction),
          int64_t(r->distance), int64_t(r->startAlpha), int64_t(r->endAlpha),
          int64_t(r->startPosition), int64_t(r->endPosition), int64_t(r->fadeDirection),
          int64_t(r->skewX), int64_t(r->skewY), int64_t(r->scaleX), int64_t(r->scaleY)})
      h = mix(h, v);
  }
  h = mix(h, s.effectiveRotation());
  return h;
}

// A stamp of everything the extruded body's picture depends on besides
// the view and the rectangle: the effect records, the built outline, fill,
// line, flips, the 3-D records and whether the picture is decoded yet.
uint32_t bodyStamp(const KrShape& s) {
  uint32_t h = effectStamp(s);
  for (int64_t v : {int64_t(s.m_nPreset), int64_t(s.m_bFlipH), int64_t(s.m_bFlipV),
                    int64_t(s.m_bOoxmlSource), int64_t(s.m_nFlags), int64_t(s.m_fill.m_nType),
                    int64_t(s.m_fill.m_crColor), int64_t(s.m_fill.m_crBackColor),
                    int64_t(s.m_fill.m_nAlpha), int64_t(s.m_fill.m_aStops.count()),
                    int64_t(s.m_line.m_nWidth), int64_t(s.m_line.m_nStyle),
                    int64_t(s.m_line.m_nCompound), int64_t(s.m_line.m_nCap),
                    int64_t(s.m_line.m_nJoin), int64_t(s.m_line.m_crColor),
                    int64_t(s.m_line.m_nAlpha)}) {
    h = mix(h, v);
  }
  for (int i = 0; i < 10; ++i) h = mix(mix(h, s.m_adjust.value[i]), s.m_adjust.given[i]);
  for (const KrTypedArray<KrPoint>* points : {&s.m_points, &s.m_pointsOutset}) {
    h = mix(h, points->count());
    for (uint32_t i = 0; i < points->count(); ++i) {
      const KrPoint& p = *points->elementAt(i);
      h = mix(h, int64_t((uint64_t(uint32_t(p.x)) << 32) | uint32_t(p.y)));
    }
  }
  auto real = [](double d) {
    int64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
  };
  if (const ShapeExtrusion* e = s.m_pExtrusion) {
    for (int64_t v :
         {real(e->m_dSpecularity), real(e->m_dDiffusity), int64_t(e->m_nShininess),
          int64_t(e->m_nEdgeThickness), int64_t(e->m_nForeDepth), int64_t(e->m_nBackDepth),
          int64_t(e->m_nExtrudePlane), int64_t(e->m_nColor), int64_t(e->m_nColorMode),
          int64_t(e->m_bFlag1), int64_t(e->m_bMetal), int64_t(e->m_bFlag3), int64_t(e->m_nFlags),
          int64_t(e->m_nBevelBottomHeight), int64_t(e->m_nBevelBottomPreset),
          int64_t(e->m_nBevelBottomWidth), int64_t(e->m_nBevelTopHeight),
          int64_t(e->m_nBevelTopPreset), int64_t(e->m_nBevelTopWidth), int64_t(e->m_nZ),
          int64_t(e->m_nContourWidth), int64_t(e->m_nMaterial), int64_t(e->m_nContourColor),
          int64_t(e->m_nExtrusionColor)}) {
      h = mix(h, v);
    }
  }
  if (const ShapeExtrusionView* w = s.m_pExtrusionView) {
    for (int64_t v :
         {real(w->m_dRotationY), real(w->m_dRotationX), real(w->m_dRotationZ),
          int64_t(w->m_nRotationAxisX), int64_t(w->m_nRotationAxisY),
          int64_t(w->m_nRotationAxisZ), real(w->m_dRotationAngle), real(w->m_dRotationCenterX),
          real(w->m_dRotationCenterY), int64_t(w->m_nRotationCenterZ), int64_t(w->m_nRenderMode),
          real(w->m_dTolerance), int64_t(w->m_nViewpointX), int64_t(w->m_nViewpointY),
          int64_t(w->m_nViewpointZ), real(w->m_dOriginX), real(w->m_dOriginY),
          real(w->m_dSkewAngle), int64_t(w->m_nSkewAmount), real(w->m_dAmbient),
          int64_t(w->m_nKeyLightX), int64_t(w->m_nKeyLightY), int64_t(w->m_nKeyLightZ),
          real(w->m_dKeyLightLevel), int64_t(w->m_nFillLightX), int64_t(w->m_nFillLightY),
          int64_t(w->m_nFillLightZ), real(w->m_dFillLightLevel),
          int64_t(w->m_bConstrainRotation), int64_t(w->m_bRotationCenterAuto),
          int64_t(w->m_bParallel), int64_t(w->m_bKeyHarsh), int64_t(w->m_nStyleFlags),
          int64_t(w->m_nLightDirection), int64_t(w->m_nLightRig), real(w->m_dLightRotX),
          real(w->m_dLightRotY), real(w->m_dLightRotZ), int64_t(w->m_nFieldOfView),
          int64_t(w->m_nCamera)}) {
      h = mix(h, v);
    }
  }
  bool decoded = false;
  if (s.hasPicture(&decoded)) h = mix(h, decoded ? 2 : 1);
  return h;
}

// Crops a rendering to what was drawn (its mask's covered part); false when
// nothing was drawn or the crop failed. drawn gets the kept part.
bool cropToCoverage(KrDib* picture, KrRect* drawn) {
  int32_t w = 0, h = 0;
  picture->size(&w, &h);
  const uint8_t* m = picture->maskBits();
  int32_t l = w, t = h, r = -1, b = -1;
  for (int32_t y = 0; m != nullptr && y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (m[size_t(y) * w + x] == 0) continue;
      l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
    }
  }
  if (r < 0) return false;
  *drawn = KrRect(l, t, r + 1, b + 1);
  return (l == 0 && t == 0 && r + 1 == w && b + 1 == h) || picture->crop(l, t, r + 1, b + 1) == 1;
}

// The picture item of a rendering cropped to what was drawn; the rendering
// goes with the item, or is deleted when there is none.
ShapeRenderItem* pictureItem(KrDib* picture, KrRect* drawn) {
  ShapeRenderItem* item =
      cropToCoverage(picture, drawn) ? ShapeRenderItem::create(1, picture) : nullptr;
  if (item == nullptr) delete picture;
  return item;
}

// Device pixels to fine units (thousandths of a twip) for a render item's
// place: exact enough that the item lands back on the same pixel.
float deviceToFine(int64_t v, int32_t zoom, int32_t res) {
  if (zoom <= 0 || res <= 0) return 0.0f;
  return static_cast<float>(double(v) * 1440.0 * 10000.0 * 1000.0 / (double(zoom) * res));
}

void viewWords(int32_t words[10], const ShapeDrawView& view, const KrRect& box, uint32_t stamp) {
  std::memset(words, 0, 10 * sizeof(int32_t));
  words[kWordResX] = view.resX;
  words[kWordZoom] = view.zoom;
  words[kWordResY] = view.resY;
  words[kWordWidth] = KrPoint::wrap(int64_t(box.right) - box.left);
  words[kWordHeight] = KrPoint::wrap(int64_t(box.bottom) - box.top);
  words[kWordStamp] = static_cast<int32_t>(stamp);
}

// The zoom the items are rendered at: the view's, lowered so that the
// shape with its effects is no larger than the screen (the items are then
// stretched when drawn). Without a screen size the view's zoom.
int32_t itemZoom(const KrShape& shape, const ShapeDrawView& view, const KrRect& box) {
  int32_t sw = KrGetScreenWidthPx(), sh = KrGetScreenHeightPx();
  if (sw <= 0 || sh <= 0 || view.zoom <= 0) return view.zoom;
  KrRectF r = shape.outerBounds(box, 0);
  double scale = double(view.zoom) / kKrTwipsZoomScale;
  double w = (double(r.right) - r.left) * view.resX * scale;
  double h = (double(r.bottom) - r.top) * view.resY * scale;
  if (!(w > sw) && !(h > sh)) return view.zoom;
  double shrink = std::max(w / sw, h / sh);
  if (!std::isfinite(shrink) || shrink <= 1) return view.zoom;
  return std::max(1, static_cast<int32_t>(view.zoom / shrink));
}

}  // namespace

bool KrShape::effectKinds(KrTypedArray<int32_t>* out) const {
  if (out == nullptr || has3D()) return false;
  if (m_pInnerShadow != nullptr) out->append(kEffectInnerShadow);
  if (m_pSoftEdge != nullptr) out->append(kEffectSoftEdge);
  if (m_pGlow != nullptr) out->append(kEffectGlow);
  if (m_pOuterShadow != nullptr) out->append(kEffectOuterShadow);
  if (m_pReflection != nullptr) out->append(kEffectReflection);
  return true;
}

ShapeRenderItem* KrShape::makeContentItem(const ShapeDrawView* view, const KrRect& box,
                                          int32_t flag) {
  if (view == nullptr) return nullptr;
  // A shadow that turns with the shape is cast from the unturned content;
  // the content and the shadow are turned afterwards.
  bool unturned = m_pOuterShadow != nullptr && m_pOuterShadow->rotateWithShape != 0;
  uint8_t savedRotation = m_bRotationEnabled;
  if (unturned) m_bRotationEnabled = 0;
  struct RotationRestore {
    KrShape* s;
    uint8_t v;
    ~RotationRestore() { s->m_bRotationEnabled = v; }
  } rotationRestore{this, savedRotation};
  // The content is the shape drawn flat off screen, kept where its mask
  // covers, with its picture as the body draws it (a picture's shadow is
  // cast by the picture); the silhouette content decodes no picture.
  (void)flag;
  ShapeSnapshot snapshot(this, box, view, ShapeHoldsPicture(KrShapeFormat::m_pPicture) ? 1 : 0);
  snapshot.m_bSilhouette = m_bSilhouetteItems != 0;
  snapshot.m_bKeepCoverage = true;
  if (snapshot.take(1) != 1) return nullptr;
  KrDib* picture = snapshot.releasePicture();
  ShapeRenderItem* item = picture != nullptr ? ShapeRenderItem::create(1, picture) : nullptr;
  if (item == nullptr) {
    delete picture;
    return nullptr;
  }
  const KrRect drawn = snapshot.m_rectDrawn;
  // The picture sits where the snapshot drew the box, a whole number of
  // pixels in: placed by the shape's unrounded offset instead, a content
  // rendered at a zoom that puts that offset between pixels lands up to a
  // pixel off its box and leaves its far edges to what lies beneath.
  const KrPoint drawnAt = ShapeDeviceToFine(snapshot.m_origin, *view);
  const KrPoint offset(KrPoint::wrap(-int64_t{drawnAt.x}), KrPoint::wrap(-int64_t{drawnAt.y}));
  KrPoint fineSize =
      ShapeDeviceToFine(KrPoint(drawn.right - drawn.left, drawn.bottom - drawn.top), *view);
  KrPoint fineCorner = ShapeDeviceToFine(KrPoint(drawn.left, drawn.top), *view);
  item->m_p2[0] = static_cast<float>(fineSize.x);
  item->m_p2[1] = static_cast<float>(fineSize.y);
  item->m_rect2[2] = fineSize.x;
  item->m_rect2[3] = fineSize.y;
  m_bRotationEnabled = savedRotation;
  item->m_nTag = effectiveRotation();
  item->m_offset[0] = static_cast<float>(double(offset.x) + fineCorner.x);
  item->m_offset[1] = static_cast<float>(double(offset.y) + fineCorner.y);
  return item;
}

int32_t KrShape::renderEffectItem(ShapeRenderItem* content, const ShapeDrawView* view,
                                  const KrRect& box, ShapeRenderItemList* list, int32_t kind) {
  if (content == nullptr) return 0;
  ShapeEffectBase base{this, view, static_cast<double>(rotation())};
  switch (kind) {
    case kEffectGlow:
      if (m_pGlow != nullptr && isVisible() && list != nullptr) {
        ShapeGlowRenderer glow(base, *m_pGlow);
        ShapeRenderItem* item = glow.render(content, box);
        if (item != nullptr) list->append(item, nullptr);
      }
      break;
    case kEffectInnerShadow:
      if (m_pInnerShadow != nullptr) ShapeInnerShadowRenderer{base, *m_pInnerShadow}.render(content);
      break;
    case kEffectOuterShadow:
      if (m_pOuterShadow != nullptr && list != nullptr) {
        if (m_pOuterShadow->rotateWithShape != 0) base.rotation = 0;
        ShapeRenderItem* item = ShapeOuterShadowRenderer{base, *m_pOuterShadow}.render(content, list);
        if (item != nullptr) list->append(item, nullptr);
        if (m_pOuterShadow->rotateWithShape != 0 && content->m_nTag > 0) {
          rotateShadowWithShape(content, view, box, list);
        }
      }
      break;
    case kEffectReflection:
      if (m_pReflection != nullptr && list != nullptr) {
        int32_t words[10] = {};
        ShapeRenderItemList items(0, words);
        ShapeReflectionRenderer{base, m_pReflection}.render(content, list, &items);
        list->append(nullptr, &items);
      }
      break;
    case kEffectSoftEdge:
      if (m_pSoftEdge != nullptr && isVisible()) {
        ShapeSoftEdgeRenderer{base, *m_pSoftEdge}.render(content);
      }
      break;
    default:
      break;
  }
  return 1;
}

void KrShape::rotateShadowWithShape(ShapeRenderItem* content, const ShapeDrawView* view,
                                    const KrRect& box, ShapeRenderItemList* list) {
  if (content == nullptr || view == nullptr || content->m_pPicture == nullptr) return;
  int32_t turn = content->m_nTag;
  KrPoint size, offset;
  if (visualBounds(view, &size, &offset, box, 1) != 1) return;
  KrDib* turned = content->m_pPicture->rotated(turn);
  if (turned == nullptr) return;
  delete content->m_pPicture;
  content->m_pPicture = turned;
  KrPoint c(KrPoint::wrap((int64_t(content->m_rect2[0]) + content->m_rect2[2]) / 2),
            KrPoint::wrap((int64_t(content->m_rect2[1]) + content->m_rect2[3]) / 2));
  KrPoint fine = ShapeDeviceToFine(size, *view);
  content->m_p1[0] = content->m_p1[1] = 0;
  content->m_p2[0] = static_cast<float>(fine.x);
  content->m_p2[1] = static_cast<float>(fine.y);
  content->m_rect2[0] = content->m_rect2[1] = 0;
  content->m_rect2[2] = fine.x;
  content->m_rect2[3] = fine.y;
  content->m_offset[0] = static_cast<float>(offset.x);
  content->m_offset[1] = static_cast<float>(offset.y);
  ShapeRenderItem* shadow = list != nullptr ? list->itemOfKind(2) : nullptr;
  if (shadow == nullptr || shadow->m_pPicture == nullptr) return;
  KrDib* shadowTurned = shadow->m_pPicture->rotated(turn);
  if (shadowTurned == nullptr) return;
  delete shadow->m_pPicture;
  shadow->m_pPicture = shadowTurned;
  // The area's corners turned about the content's old centre.
  double a = turn * 3.14159265358979323846 / 180, cs = std::cos(a), sn = std::sin(a);
  float xs[2] = {std::trunc(shadow->m_p1[0]), std::trunc(shadow->m_p2[0])};
  float ys[2] = {std::trunc(shadow->m_p1[1]), std::trunc(shadow->m_p2[1])};
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (float x : xs) {
    for (float y : ys) {
      double px = c.x + (x - c.x) * cs - (y - c.y) * sn, py = c.y + (x - c.x) * sn + (y - c.y) * cs;
      l = std::min(l, px), t = std::min(t, py), r = std::max(r, px), b = std::max(b, py);
    }
  }
  shadow->m_p1[0] = static_cast<float>(l), shadow->m_p1[1] = static_cast<float>(t);
  shadow->m_p2[0] = static_cast<float>(r), shadow->m_p2[1] = static_cast<float>(b);
}

void KrShape::freeRenderItems() {
  delete m_pRenderItems;
  m_pRenderItems = nullptr;
}

int32_t KrShape::prepareEffectItems(const ShapeDrawView* view, KrPainter* painter,
                                    const KrRect& rect, int32_t flag) {
  if (view == nullptr) return 0;
  if (has3D()) return prepareBodyItem(view, painter, rect, flag);
  KrRect box = drawBox(rect);
  int32_t words[10];
  viewWords(words, *view, box, effectStamp(*this));
  // Items of a silhouette paint are all black and kept apart from the
  // coloured ones.
  bool silhouette = painter != nullptr && (painter->m_nFlags & kPainterSilhouette) != 0;
  words[kWordSilhouette] = silhouette ? 1 : 0;
  ShapeDrawView itemView = *view;
  itemView.zoom = itemZoom(*this, *view, box);
  words[kWordZoom] = itemView.zoom;
  words[kWordViewZoom] = view->zoom;
  if (m_pRenderItems != nullptr) {
    if (!m_pRenderItems->isEmpty() && std::equal(words, words + 10, m_pRenderItems->m_words)) {
      return 1;
    }
    freeRenderItems();
  }
  m_bSilhouetteItems = silhouette ? 1 : 0;
  struct SilhouetteReset {
    KrShape* s;
    ~SilhouetteReset() { s->m_bSilhouetteItems = 0; }
  } silhouetteReset{this};
  ShapeRenderItem* content = makeContentItem(&itemView, box, flag);
  if (content == nullptr) return 0;
  auto* list = new (std::nothrow) ShapeRenderItemList(effectiveRotation(), words);
  if (list == nullptr || !list->append(content, nullptr)) {
    if (list == nullptr) ShapeRenderItem::destroy(content);
    delete list;
    return 0;
  }
  m_pRenderItems = list;
  KrTypedArray<int32_t> kinds;
  if (effectKinds(&kinds)) {
    for (uint32_t i = 0; i < kinds.count(); ++i) {
      if (renderEffectItem(content, &itemView, box, list, *kinds.elementAt(i)) == 0) break;
    }
  }
  if (silhouette) {
    // Shadows and effects keep their coverage and lose their colour.
    for (uint32_t i = 0; i < list->count(); ++i) {
      const ShapeRenderItem* item = list->at(static_cast<int32_t>(i));
      KrDib* p = item != nullptr ? item->m_pPicture : nullptr;
      if (p == nullptr || p->bits() == nullptr) continue;
      std::memset(p->bits(), 0, static_cast<size_t>(p->imageSize()));
    }
  }
  return 1;
}

ShapeRenderItem* KrShape::makeBodyItem(const ShapeDrawView* view, const KrRect& rect,
                                       const KrRect& box, uint16_t painterFlags, int32_t flag) {
  ShapeExtrusionModel* model = m_pExtrusionModel;
  if (view == nullptr || model == nullptr) return nullptr;
  // The faces are built for the paint when none are left from the last or
  // they were built for a box of another size.
  if (!hasExtrusionFaces() || !(m_rectDraw == drawBox(rect))) {
    buildGeometry(rect, view->zoom, view->resX, view->resY);
  }
  // The reach: the projected body and the flat shape on the rectangle, grown
  // by the line and a few pixels for anti-aliasing; the picture is cropped
  // to what was drawn afterwards.
  KrRect reach = computeVisualBounds(rect, ShapeHoldsPicture(KrShapeFormat::m_pPicture));
  const KrRect body = model->bounds();
  if (body.right > body.left && body.bottom > body.top) {
    reach = KrRect(KrPoint::wrap(std::min<int64_t>(reach.left, int64_t(rect.left) + body.left)),
                   KrPoint::wrap(std::min<int64_t>(reach.top, int64_t(rect.top) + body.top)),
                   KrPoint::wrap(std::max<int64_t>(reach.right, int64_t(rect.left) + body.right)),
                   KrPoint::wrap(std::max<int64_t>(reach.bottom, int64_t(rect.top) + body.bottom)));
  }
  const int64_t grow = std::clamp<int64_t>(m_line.m_nWidth, 0, 20000) + 60;
  auto at = [](int64_t v) { return KrPoint::wrap(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  const int64_t l = KrLogToPixel(at(reach.left - grow), view->resX, view->zoom) - 2;
  const int64_t t = KrLogToPixelEx(at(reach.top - grow), view->resY, false, view->zoom) - 2;
  const int64_t r = KrLogToPixel(at(int64_t(reach.right) + grow), view->resX, view->zoom) + 2;
  const int64_t b = KrLogToPixelEx(at(int64_t(reach.bottom) + grow), view->resY, false, view->zoom) + 2;
  const int64_t w = r - l, h = b - t;
  if (w < 1 || h < 1 || w > kShapeEffectMaxSide || h > kShapeEffectMaxSide ||
      w * h > kShapeEffectMaxPixels) {
    return nullptr;
  }
  KrDib* picture = KrDibNew();
  if (picture == nullptr) return nullptr;
  if (picture->create(int32_t(w), int32_t(h), 16) != 1) {
    delete picture;
    return nullptr;
  }
  {
    KrPainter painter;
    if (!painter.begin(picture) || !painter.setAlphaMode(true, false)) {
      delete picture;
      return nullptr;
    }
    painter.m_nFlags = uint16_t(painter.m_nFlags | painterFlags);
    ShapeDrawView v = *view;
    if ((painterFlags & kPainterSilhouette) != 0) v.pPainter = &painter;
    // Drawn exactly as on the target, moved by whole pixels.
    model->m_bHold = 0;
    draw3D(&v, &painter, rect.left, rect.top, rect.right, rect.bottom, int32_t(-l), int32_t(-t),
           ShapeHoldsPicture(KrShapeFormat::m_pPicture), flag);
  }
  KrRect drawn(0, 0, 0, 0);
  ShapeRenderItem* item = pictureItem(picture, &drawn);
  if (item == nullptr) return nullptr;
  // The item is drawn at the rectangle's place relative to the effects box
  // (drawRenderItems); its offset makes up the rest to the drawn corner.
  const int64_t shiftX =
      KrLogToPixel(KrPoint::wrap(int64_t(rect.left) - box.left), view->resX, view->zoom);
  const int64_t shiftY =
      KrLogToPixel(KrPoint::wrap(int64_t(rect.top) - box.top), view->resY, view->zoom);
  const int32_t pw = drawn.right - drawn.left, ph = drawn.bottom - drawn.top;
  item->m_offset[0] = deviceToFine(l + drawn.left - shiftX, view->zoom, view->resX);
  item->m_offset[1] = deviceToFine(t + drawn.top - shiftY, view->zoom, view->resY);
  item->m_p2[0] = deviceToFine(pw, view->zoom, view->resX);
  item->m_p2[1] = deviceToFine(ph, view->zoom, view->resY);
  item->m_rect2[2] = KrPoint::truncate(double(item->m_p2[0]));
  item->m_rect2[3] = KrPoint::truncate(double(item->m_p2[1]));
  item->m_nTag = effectiveRotation();
  return item;
}

int32_t KrShape::prepareBodyItem(const ShapeDrawView* view, KrPainter* painter,
                                 const KrRect& rect, int32_t flag) {
  if (view == nullptr || m_pExtrusionModel == nullptr) return 0;
  KrRect box = drawBox(rect);
  int32_t words[10];
  viewWords(words, *view, box, bodyStamp(*this));
  const uint16_t painterFlags =
      painter != nullptr ? uint16_t(painter->m_nFlags & (kPainterSilhouette | KrPainter::kFlagNoAntiAlias))
                         : 0;
  words[kWordSilhouette] = painterFlags;
  words[kWordViewZoom] = view->zoom;
  words[kWordLeft] = rect.left;
  words[kWordTop] = rect.top;
  ShapeDrawView itemView = *view;
  itemView.zoom = itemZoom(*this, *view, box);
  if (itemView.zoom != view->zoom && !hasPictureSource()) {
    // Larger than the screen: a copy would be drawn stretched, so the body
    // is drawn directly, its model held for this paint.
    m_pExtrusionModel->m_bHold = 1;
    return 0;
  }
  words[kWordZoom] = itemView.zoom;
  if (m_pRenderItems != nullptr) {
    if (!m_pRenderItems->isEmpty() && std::equal(words, words + 10, m_pRenderItems->m_words)) {
      return 1;
    }
    freeRenderItems();
  }
  ShapeRenderItem* item = makeBodyItem(&itemView, rect, box, painterFlags, flag);
  if (item == nullptr) return 0;
  // The copy may have built the outline it was drawn from.
  words[kWordStamp] = static_cast<int32_t>(bodyStamp(*this));
  auto* list = new (std::nothrow) ShapeRenderItemList(effectiveRotation(), words);
  if (list == nullptr) {
    ShapeRenderItem::destroy(item);
    return 0;
  }
  if (!list->append(item, nullptr)) {
    delete list;
    return 0;
  }
  m_pRenderItems = list;
  return 1;
}

void KrShape::releaseHeldBody() {
  if (m_pExtrusionModel != nullptr) m_pExtrusionModel->m_bHold = 0;
}

int32_t KrShape::drawRenderItems(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                                 int32_t originX, int32_t originY, int32_t kind) {
  if (view == nullptr || painter == nullptr || m_pRenderItems == nullptr ||
      m_pRenderItems->isEmpty()) {
    return 0;
  }
  // The items are placed for the effects box; the rectangle's own corner
  // moves them to where the frame put the shape.
  KrRect box = drawBox(rect);
  KrPoint at(KrPoint::wrap(int64_t(originX) +
                           KrLogToPixel(KrPoint::wrap(int64_t(rect.left) - box.left), view->resX,
                                        view->zoom)),
             KrPoint::wrap(int64_t(originY) +
                           KrLogToPixel(KrPoint::wrap(int64_t(rect.top) - box.top), view->resY,
                                        view->zoom)));
  ShapeRenderView rv{view->resX, view->resY, view->zoom};
  m_pRenderItems->drawKind(painter, at, rv, kind);
  return 1;
}

KrRectF KrShape::effectBounds(const KrRect& box) const {
  KrRectF v = visualBoundsF(box);
  KrRectF out = v;
  int32_t theta = rotation();
  auto grow = [](KrRectF r, float e) { return KrRectF{r.left - e, r.top - e, r.right + e, r.bottom + e}; };
  // The renderers work in fine units; the bounds answer in twips.
  KrRectF fine{v.left * 1000, v.top * 1000, v.right * 1000, v.bottom * 1000};
  auto twips = [](const KrRectF& r) {
    return KrRectF{r.left / 1000, r.top / 1000, r.right / 1000, r.bottom / 1000};
  };
  if (m_pGlow != nullptr && m_pGlow->radius > 0) {
    int64_t s = int64_t(m_pGlow->radius) + 2 * int64_t(0.3f * static_cast<float>(m_pGlow->radius));
    KrPoint e = RotatedSquareExtent(static_cast<int32_t>(std::min<int64_t>(s, INT32_MAX)), theta);
    KrRectF g = grow(v, std::max(e.x, e.y) / 2000.0f);
    RectFUnion(&out, out, g);
  }
  KrRectF shadow = v;
  bool haveShadow = false;
  if (const KrOuterShadowEffect* o = m_pOuterShadow) {
    KrMatrixF m = ShapeEffectMatrix(o->alignment, o->skewX, o->skewY, o->scaleX, o->scaleY, fine);
    double dir = o->direction / 60000.0 * 3.14159265358979323846 / 180.0;
    m.m[2] += static_cast<float>(std::cos(dir) * o->distance);
    m.m[5] += static_cast<float>(std::sin(dir) * o->distance);
    KrPointF c[4];
    RectFCorners(c, fine);
    for (KrPointF& p : c) {
      KrPointF q;
      MatrixMapPointF(&q, m, p);
      p = q;
    }
    KrRectF b;
    PointsFBounds(&b, c);
    KrPoint e = RotatedSquareExtent(std::max(o->blurRadius, 0), theta);
    shadow = grow(twips(b), std::max(e.x, e.y) / 2000.0f);
    haveShadow = true;
    RectFUnion(&out, out, shadow);
  }
  if (const KrReflectionEffect* r = m_pReflection) {
    int32_t ax = 1, ay = 1;
    RectAlignmentFactors(r->alignment, &ax, &ay);
    KrRectF src = haveShadow ? KrRectF{std::min(fine.left, shadow.left * 1000),
                                       std::min(fine.top, shadow.top * 1000),
                                       std::max(fine.right, shadow.right * 1000),
                                       std::max(fine.bottom, shadow.bottom * 1000)}
                             : fine;
    KrMatrixF m = ShapeEffectMatrix(r->alignment, r->skewX, r->skewY, r->scaleX, r->scaleY, fine);
    m.m[5] += static_cast<float>(double(r->distance) * (ay - 1));
    KrPointF c[4];
    RectFCorners(c, src);
    for (KrPointF& p : c) {
      KrPointF q;
      MatrixMapPointF(&q, m, p);
      p = q;
    }
    KrRectF b;
    PointsFBounds(&b, c);
    KrRectF rb = grow(twips(b), std::max(r->blurRadius, 0) / 1000.0f);
    RectFUnion(&out, out, rb);
  }
  return out;
}

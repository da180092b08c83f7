// The host's format panel on the drawing objects of a sheet: the groups of
// the shape-property record applied to every selected object, the groups
// read back from the first selected object, and the object commands that
// delete and restack the selection.
// The groups every document kind shares are read and written by
// graphics/shape/KrFrameFormatApply.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/KrMath.h"
#include "common/KrUnits.h"
#include "graphics/shape/KrColorTransform.h"
#include "graphics/shape/KrFrameFormatApply.h"
#include "graphics/shape/KrFrameFormatRecords.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShadowFormat.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/xlsSelection.h"
#include "sheet/xlsSheet.h"
#include "sheet/xlsSheetObj.h"
#include "sheet/xlsSheetOperations.h"

namespace {

// The edit a format change records: the selected ranges and the objects.
constexpr uint32_t kFormatEdit = 0x4a0008;
constexpr uint32_t kFormatCommand = 1103;
constexpr uint32_t kDeleteEdit = 0x4a0005;
constexpr uint32_t kDeleteCommand = 1101;

// A float of the record as a bounded integer (NaN and infinities give 0).
int32_t Whole(float v, int32_t low, int32_t high) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp<double>(v, low, high));
}
KrPictureFormat* PictureOf(KrShape* shape) { return shape->m_pPicture; }

KrShape* ShapeOf(xlsSheetObj* object) { return object != nullptr ? object->shape() : nullptr; }

// The painter of the frame's view, null without one.
xlsPainter* PainterOf(xlsSheetView* view) { return view != nullptr ? view->getPainter() : nullptr; }

}  // namespace

bool xlsFrame::hasShapeFormat(const xlsSheetObj* object) { return object != nullptr && object->shape() != nullptr; }

// ---- appliers ----

int32_t xlsFrame::applyFill(xlsSheetObj* object, const KR_FRAME_FORMAT_FILL* g) {
  KrShape* shape = ShapeOf(object);
  return shape != nullptr ? KrFrameSetFill(*shape, g) : 0;
}

int32_t xlsFrame::applyLineColor(xlsSheetObj* object, const KR_FRAME_FORMAT_LINE_COLOR* g) {
  KrShape* shape = ShapeOf(object);
  return shape != nullptr ? KrFrameSetLineColor(*shape, g) : 0;
}

int32_t xlsFrame::applyLineStyle(xlsSheetObj* object, const KR_FRAME_FORMAT_LINE_STYLE* g) {
  KrShape* shape = ShapeOf(object);
  return shape != nullptr ? KrFrameSetLineStyle(*shape, g, object->isLineShape(), KrDashNumbering::kSheet) : 0;
}

int32_t xlsFrame::applyShadow(xlsSheetObj* object, const KR_FRAME_FORMAT_SHADOW* g) {
  KrShape* shape = ShapeOf(object);
  return shape != nullptr ? KrFrameSetShadow(*shape, g) : 0;
}

int32_t xlsFrame::applyReflection(xlsSheetObj* object, const KR_FRAME_FORMAT_REFLECTION* g) {
  KrShape* shape = ShapeOf(object);
  return shape != nullptr ? KrFrameSetReflection(*shape, g) : 0;
}

int32_t xlsFrame::applyGlow(xlsSheetObj* object, const KR_FRAME_FORMAT_GLOW* g) {
  KrShape* shape = ShapeOf(object);
  return shape != nullptr ? KrFrameSetGlow(*shape, g) : 0;
}

int32_t xlsFrame::applyPictureCorrection(xlsSheetObj* object, const KR_FRAME_FORMAT_PICTURE_CORRECTION* g) {
  KrShape* shape = ShapeOf(object);
  if (shape == nullptr || PictureOf(shape) == nullptr) return 0;
  KrPictureFormat* picture = PictureOf(shape);
  picture->m_nBrightness = g != nullptr ? Whole(g->nBrightness, -100, 100) : 0;
  picture->m_nContrast = g != nullptr ? Whole(g->nContrast, -100, 100) : 0;
  picture->m_bChanged = 1;
  return 1;
}

int32_t xlsFrame::applyPictureColor(xlsSheetObj* object, const KR_FRAME_FORMAT_PICTURE_COLOR* g) {
  KrShape* shape = ShapeOf(object);
  if (shape == nullptr || PictureOf(shape) == nullptr) return 0;
  KrPictureFormat* picture = PictureOf(shape);
  picture->m_nBrightness = 0;
  picture->m_nContrast = 0;
  picture->m_bBilevel = 0;
  picture->m_bEffect1 = 0;
  picture->m_bEffect2 = 0;
  picture->m_nThreshold = 50;
  picture->m_bGrayscale = 0;
  picture->m_crExtra1 = picture->m_crExtra2 = picture->m_crExtra3 = 0xFCFCFC;
  picture->m_bChanged = 1;
  if (g == nullptr) return 1;
  switch (g->nColorMode) {
    case 1: picture->m_bGrayscale = 1; break;
    case 2: picture->m_bBilevel = 1; break;
    case 3: picture->m_bEffect1 = 1; break;
    case 4: picture->m_bEffect2 = 1, picture->m_nThreshold = 50; break;
    case 5: picture->m_nBrightness = 70, picture->m_nContrast = -70; break;
    case 6: picture->m_crExtra1 = g->nColors[0]; break;
    case 7: picture->m_crExtra2 = g->nColors[1]; break;
    case 8: picture->m_crExtra3 = g->nColors[2]; break;
    default: break;
  }
  return 1;
}

int32_t xlsFrame::applyCropping(xlsSheetObj* object, const KR_FRAME_FORMAT_CROPPING* g) {
  KrShape* shape = ShapeOf(object);
  if (shape == nullptr || PictureOf(shape) == nullptr) return 0;
  // Interactive cropping and cropping to a shape are not built: the mode
  // is refused and the picture keeps its outline.
  if (g != nullptr && (g->nCropSelector == 1 || g->nCropSelector == 2)) return 0;
  return 1;
}

int32_t xlsFrame::applySizeAndRotation(xlsSheetObj* object, const KR_FRAME_FORMAT_SIZE* g, int32_t selected) {
  if (object == nullptr || g == nullptr) return 0;
  xlsSheetView* view = getSheetView();
  xlsPainter* painter = PainterOf(view);
  // A size: millimetres to twips to pixels at the view's zoom, at least
  // one pixel on each side and no more than the sheet can hold.
  auto resize = [&]() {
    KrRect rect;
    if (painter == nullptr || !painter->objectRect(object, &rect)) return;
    const double mmW = std::isfinite(g->nWidth) ? std::clamp<double>(g->nWidth, 0.0, 1.0e5) : 0.0;
    const double mmH = std::isfinite(g->nHeight) ? std::clamp<double>(g->nHeight, 0.0, 1.0e5) : 0.0;
    const int32_t twW = static_cast<int32_t>(std::lround(mmW * 14400.0 / 254.0));
    const int32_t twH = static_cast<int32_t>(std::lround(mmH * 14400.0 / 254.0));
    const int32_t w = std::max(1, KrLogToPixel(twW, painter->getDpiX(), painter->getZoom()));
    const int32_t h = std::max(1, KrLogToPixel(twH, painter->getDpiY(), painter->getZoom()));
    const KrRect to(rect.left, rect.top, rect.left + w, rect.top + h);
    if (to != rect) object->applyTrackedRect(view, to, 0);
  };
  if (object->isChart()) {
    resize();
    return 1;
  }
  if (!hasShapeFormat(object)) return 0;
  const int32_t current = object->getRotation();
  switch (g->nRotationPreset) {
    case 0: {
      if (selected == 1) resize();
      // Any angle turns within one turn.
      const double degrees = std::isfinite(g->nRotation) ? std::fmod(static_cast<double>(g->nRotation), 360.0) : 0.0;
      object->setRotation(static_cast<int32_t>(degrees));
      object->setFlips(g->bMirror != 0, g->bFlip != 0);
      break;
    }
    case 1:
    case 2:
    case 3:
      object->setRotation(current + 90 * g->nRotationPreset);
      break;
    case 4:
      object->setFlips(object->isFlippedH(), !object->isFlippedV());
      object->setRotation(360 - current);
      break;
    case 5:
      object->setFlips(!object->isFlippedH(), object->isFlippedV());
      object->setRotation(360 - current);
      break;
    default:
      object->setRotation(0);
      break;
  }
  return 1;
}

int32_t xlsFrame::setShapeProperty(const KrShapePropertyRecord& r) {
  xlsSheet* sheet = getActiveSheet();
  if (sheet == nullptr || sheet->isProtected(1)) return 0;
  xlsSelection* selection = getSelection();
  if (selection == nullptr || selection->getObjectCount() == 0) return 0;
  if (m_bCropMode == 0 && r.recordUndo != 0) recordEdit(kFormatEdit, kFormatCommand);
  const int32_t selected = selection->getObjectCount();
  for (int32_t i = 0; i < selected; ++i) {
    xlsSheetObj* o = selection->objectAt(i);
    if (o == nullptr) continue;
    o->geometryChanged = 1;
    o->imageCached = 0;
    if (r.has(kKrShapeQuickStyle)) applyQuickStyle(o, &r.quickStyle);
    if (r.has(kKrShapeFill)) applyFill(o, &r.fill);
    if (r.has(kKrShapeLineColor)) applyLineColor(o, &r.lineColor);
    if (r.has(kKrShapeLineStyle)) applyLineStyle(o, &r.lineStyle);
    if (r.has(kKrShapeShadow)) applyShadow(o, &r.shadow);
    if (r.has(kKrShapeReflection)) applyReflection(o, &r.reflection);
    if (r.has(kKrShapeGlow)) applyGlow(o, &r.glow);
    if (r.has(kKrShapePictureCorrection)) applyPictureCorrection(o, &r.pictureCorrection);
    if (r.has(kKrShapePictureColor)) applyPictureColor(o, &r.pictureColor);
    if (r.has(kKrShapeCropping)) applyCropping(o, &r.cropping);
    if (r.has(kKrShapeSize)) applySizeAndRotation(o, &r.size, selected);
    xlsNotifyObjectChanged(sheet, o, 1, 0);
  }
  setModified(true);
  if (xlsSheetView* view = getSheetView()) view->invalidate();
  return 1;
}

// ---- readers ----

namespace {

int32_t ReadSize(xlsFrame* frame, const xlsSheetObj* o, KR_FRAME_FORMAT_SIZE* r) {
  xlsPainter* painter = PainterOf(frame->getSheetView());
  KrRect rect;
  if (painter != nullptr && painter->objectRect(o, &rect)) {
    const int32_t twW = KrPixelToLog(rect.right - rect.left, painter->getDpiX(), painter->getZoom());
    const int32_t twH = KrPixelToLog(rect.bottom - rect.top, painter->getDpiY(), painter->getZoom());
    r->nWidth = static_cast<float>(twW * 254.0 / 14400.0);
    r->nHeight = static_cast<float>(twH * 254.0 / 14400.0);
  }
  r->nRotation = static_cast<float>(o->getRotation());
  r->bFlip = o->isFlippedV() ? 1 : 0;
  r->bMirror = o->isFlippedH() ? 1 : 0;
  return 1;
}

}  // namespace

int32_t xlsFrame::getShapeProperty(const KrFrameFormatRequest& q) {
  xlsSelection* selection = getSelection();
  xlsSheetObj* o = selection != nullptr ? selection->objectAt(0) : nullptr;
  if (o == nullptr) return 0;
  if (q.size != nullptr) return ReadSize(this, o, q.size);
  if (q.textBox != nullptr) return 1;
  KrShape* shape = o->shape();
  if (shape == nullptr) return 0;
  if (q.quickStyle != nullptr) {
    // Only the line styles are recognised.
    if (q.quickStyle->nQuickStyleFrameType != KR_QUICK_STYLE_FRAME_LINE) return 0;
    q.quickStyle->nLinePreset = getLineQuickStyle(o);
    return 1;
  }
  // Line-like shapes have no fill to show.
  if (q.fill != nullptr) return o->isLineShape() ? 0 : KrFrameGetFill(*shape, q.fill);
  if (q.lineColor != nullptr) return KrFrameGetLineColor(*shape, q.lineColor);
  if (q.lineStyle != nullptr) return KrFrameGetLineStyle(*shape, q.lineStyle, KrDashNumbering::kSheet);
  if (q.shadow != nullptr) return KrFrameGetShadow(*shape, q.shadow);
  if (q.reflection != nullptr) return KrFrameGetReflection(*shape, q.reflection);
  if (q.glow != nullptr) return KrFrameGetGlow(*shape, q.glow);
  if (q.pictureCorrection != nullptr) {
    if (PictureOf(shape) == nullptr) return 0;
    q.pictureCorrection->nBrightness = static_cast<float>(PictureOf(shape)->m_nBrightness);
    q.pictureCorrection->nContrast = static_cast<float>(PictureOf(shape)->m_nContrast);
    return 1;
  }
  return 0;
}

// ---- object commands ----

void xlsFrame::endObjectTracking() {
  xlsSheet* sheet = getActiveSheet();
  xlsSheetObjList* list = sheet != nullptr ? sheet->getObjects() : nullptr;
  if (list == nullptr) return;
  for (int32_t i = 0; i < list->count(); ++i) {
    xlsSheetObj* o = list->at(i);
    if (o == nullptr || (o->track.tracking == 0 && o->track.placing == 0 && o->track.image == nullptr)) continue;
    o->track.tracking = 0;
    o->track.placing = 0;
    o->dropTrackingImage();
    if (m_forgetObject) m_forgetObject(o);
  }
}

int32_t xlsFrame::deleteSelectedObjects() {
  xlsSheet* sheet = getActiveSheet();
  xlsSelection* selection = getSelection();
  if (sheet == nullptr || selection == nullptr) return 0;
  if (sheet->isProtected(1)) return -5;
  if (selection->getObjectCount() == 0) return 0;
  endObjectTracking();
  recordEdit(kDeleteEdit, kDeleteCommand);
  std::vector<xlsSheetObj*> gone;
  for (int32_t i = 0; i < selection->getObjectCount(); ++i) gone.push_back(selection->objectAt(i));
  selection->clearObjects();
  for (xlsSheetObj* o : gone)
    if (o != nullptr) xlsRemoveSheetObject(sheet, o);
  setModified(true);
  if (xlsSheetView* view = getSheetView()) view->invalidate();
  return 1;
}

int32_t xlsFrame::setObjectOrder(int32_t code) {
  endObjectTracking();
  recordEdit(kFormatEdit, kFormatCommand);
  xlsSelection* selection = getSelection();
  xlsSheet* sheet = getActiveSheet();
  xlsSheetObjList* list = sheet != nullptr ? sheet->getObjects() : nullptr;
  if (selection == nullptr || list == nullptr || code < 1 || code > 4) return 1;
  // Each selected object moves once and the selection keeps its own
  // stacking: one place up is taken from the top of the list down, one
  // place down from the bottom up; to the top from the bottom, to the
  // bottom from the top.
  std::vector<xlsSheetObj*> order;
  for (int32_t i = 0; i < list->count(); ++i)
    if (selection->containsObject(list->at(i))) order.push_back(list->at(i));
  if (code == 1 || code == 4) std::reverse(order.begin(), order.end());
  bool moved = false;
  for (xlsSheetObj* o : order) {
    const int32_t before = list->indexOf(o);
    static const xlsObjectOrder kOrders[4] = {xlsObjectOrder::kForward, xlsObjectOrder::kBackward,
                                              xlsObjectOrder::kToFront, xlsObjectOrder::kToBack};
    xlsReorderSheetObject(sheet, o, kOrders[code - 1]);
    moved = moved || list->indexOf(o) != before;
  }
  if (moved) {
    setModified(true);
    if (xlsSheetView* view = getSheetView()) view->invalidate();
  }
  return 1;
}

int32_t xlsFrame::getGradientDrawColors(int32_t bright, uint32_t colour, uint32_t* c1, uint32_t* c2, uint32_t* c3) {
  xlsSelection* selection = getSelection();
  const xlsSheetObj* o = selection != nullptr ? selection->objectAt(0) : nullptr;
  if (!hasShapeFormat(o) || c1 == nullptr || c2 == nullptr || c3 == nullptr) return 0;
  return ComputeShadeColors(colour, bright != 0 ? 1 : 2, c1, c2, c3) ? 1 : 0;
}

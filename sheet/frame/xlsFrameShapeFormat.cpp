// The host's format panel on the drawing objects of a sheet: the groups of
// the shape-property record applied to every selected object, the groups
// read back from the first selected object, and the object commands that
// delete and restack the selection.
//
// Units: record colours are the engine's 0x00BBGGRR; transparency percent
// p and alpha byte a convert as a = 255 - p x 255 / 100 (p clamped to
// 0-100) and p = (255 - a) x 100 / 255; effect lengths are kept in
// thousandths of a twip (1 point = 20,000), angles in 60,000ths of a
// degree, percentages in thousandths of a percent.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/KrMath.h"
#include "common/KrUnits.h"
#include "graphics/shape/KrColorTransform.h"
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

int32_t AlphaFromPercent(int32_t percent) {
  const int32_t p = std::clamp(percent, 0, 100);
  return static_cast<int32_t>(255.0 - p / 100.0 * 255.0);
}

int32_t PercentFromAlpha(int32_t alpha) {
  const int32_t a = std::clamp(alpha, 0, 255);
  return static_cast<int32_t>((255.0 - a) / 255.0 * 100.0);
}

uint8_t OpacityByte(int32_t transparency) {
  return static_cast<uint8_t>(std::clamp((100 - std::clamp(transparency, 0, 100)) * 255 / 100, 0, 255));
}

// A float of the record as a bounded integer (NaN and infinities give 0).
int32_t Whole(float v, int32_t low, int32_t high) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp<double>(v, low, high));
}
// A float length in points as thousandths of a twip, held to what a
// 32-bit field keeps.
int32_t FineTwips(float points) {
  if (!std::isfinite(points)) return 0;
  return static_cast<int32_t>(std::clamp<double>(points * 20000.0, -2.0e9, 2.0e9));
}
float Points(int32_t fineTwips) { return static_cast<float>(fineTwips / 20000.0); }

KrPictureFormat* PictureOf(KrShape* shape) { return shape->m_pPicture; }

KrShape* ShapeOf(xlsSheetObj* object) { return object != nullptr ? object->shape() : nullptr; }

// The painter of the frame's view, null without one.
xlsPainter* PainterOf(xlsSheetView* view) { return view != nullptr ? view->getPainter() : nullptr; }

// Line dash codes of the host's dash types 0-8.
constexpr uint8_t kDashCodes[9] = {0, 1, 2, 3, 5, 6, 8, 9, 10};

}  // namespace

bool xlsFrame::hasShapeFormat(const xlsSheetObj* object) { return object != nullptr && object->shape() != nullptr; }

// ---- appliers ----

int32_t xlsFrame::applyFill(xlsSheetObj* object, const KR_FRAME_FORMAT_FILL* g) {
  KrShape* shape = ShapeOf(object);
  if (shape == nullptr) return 0;
  KrFillFormat& fill = shape->m_fill;
  fill.reset(kFillNone);
  fill.m_nPattern = 0;
  fill.m_crColor = 0xFFFFFFFFu;
  fill.m_crBackColor = 0xFFFFFFFFu;
  fill.m_nAlpha = 255;
  fill.m_aStops.resize(0);
  if (g == nullptr) return 1;
  switch (g->nFillSelector) {
    case 1:
      fill.m_nType = kFillSolid;
      fill.m_crColor = g->nSolidColor;
      fill.m_nAlpha = AlphaFromPercent(g->nSolidTransparency);
      break;
    case 2: {
      fill.m_nType = kFillGradient;
      const int32_t count = std::clamp(g->nGradientStopCount, 0, kKrMaxGradientStops);
      if (shape->isOoxml()) {
        for (int32_t i = 0; i < count; ++i)
          fill.addGradientStop(static_cast<uint8_t>(std::clamp(g->stops[i].nPosition, 0, 100)), g->stops[i].nColor,
                               0, 0);
      } else {
        fill.m_crColor = g->stops[0].nColor;
        fill.m_crBackColor = g->stops[1].nColor;
      }
      // The gradient's code by type and direction, in the model's numbering.
      static const int32_t kLegacyLinear[8] = {2, 3, 1, 0, 8, 11, 10, 9};
      static const int32_t kLegacyOther[5] = {41, 20, 21, 22, 23};
      static const int32_t kPath[5] = {54, 50, 51, 52, 53};
      static const int32_t kRadial[5] = {24, 20, 21, 22, 23};
      const int32_t d = g->nGradientDirection;
      if (g->nGradientType == 1 && d >= 1 && d <= 8) {
        fill.m_nGradientStyle = shape->isOoxml() ? 60 : kLegacyLinear[d - 1];
        if (shape->isOoxml()) fill.m_nAngle = g->nGradientAngle;
      } else if ((g->nGradientType == 2 || g->nGradientType == 3) && d >= 9 && d <= 13) {
        fill.m_nGradientStyle =
            !shape->isOoxml() ? kLegacyOther[d - 9] : (g->nGradientType == 2 ? kPath[d - 9] : kRadial[d - 9]);
      }
      break;
    }
    case 4:
      fill.m_nType = kFillPattern;
      fill.m_nPattern = std::clamp(g->nPatternIndex, 0, kHatchPatternCount - 1);
      fill.m_crColor = g->nPatternForeColor;
      fill.m_crBackColor = g->nPatternBackColor;
      break;
    default:
      // No fill (0); pictures and textures stay with the reset fill.
      break;
  }
  return 1;
}

int32_t xlsFrame::applyLineColor(xlsSheetObj* object, const KR_FRAME_FORMAT_LINE_COLOR* g) {
  KrShape* shape = ShapeOf(object);
  if (shape == nullptr) return 0;
  KrLineFormat& line = shape->m_line;
  if (g == nullptr || g->nLineColorSelector == 0) {
    line.m_nCompound = 0;
    line.m_nStyle = 0;
    return 1;
  }
  if (g->nLineColorSelector == 1) {
    if (line.m_nCompound == 0) line.m_nCompound = 1;
    if (line.m_nStyle == 0) line.m_nStyle = 1;
    line.m_crColor = g->nSolidColor;
    line.m_nAlpha = AlphaFromPercent(g->nSolidTransparency);
  }
  return 1;
}

int32_t xlsFrame::applyLineStyle(xlsSheetObj* object, const KR_FRAME_FORMAT_LINE_STYLE* g) {
  KrShape* shape = ShapeOf(object);
  if (shape == nullptr) return 0;
  KrLineFormat& line = shape->m_line;
  if (g == nullptr) {
    line.m_nWidth = 0;
    line.m_nCompound = 0;
    line.m_nStyle = 0;
    line.m_nCap = 0;
    line.m_nJoin = 1;
    if (line.m_pEnds != nullptr) {
      line.setEndKinds(0, 0);
      line.setStartSize(0);
      line.setEndSize(0);
    }
    return line.m_pEnds != nullptr ? 1 : 0;
  }
  // Widths beyond a few hundred points draw nothing sensible.
  line.m_nWidth = std::clamp(g->nWidth, 0, 20 * 1584);
  line.m_bHasWidth = 1;
  if (g->nCompoundType >= 0 && g->nCompoundType <= 5) line.m_nCompound = static_cast<uint8_t>(g->nCompoundType);
  if (g->nDashType >= 0 && g->nDashType <= 8) {
    line.m_nStyle = g->nDashType == 3 && shape->isOoxml() ? 4 : kDashCodes[g->nDashType];
  }
  static const uint16_t kCaps[4] = {0, 1, 2, 0};
  static const uint16_t kJoins[4] = {1, 3, 4, 1};
  if (g->nCapType >= 0 && g->nCapType <= 3) line.m_nCap = kCaps[g->nCapType];
  if (g->nJoinType >= 0 && g->nJoinType <= 3) line.m_nJoin = kJoins[g->nJoinType];
  const SHAPE_LINE_ARROW& a = g->stArrow;
  const bool open = object->isLineShape();
  if (open && (a.nBeginType != 0 || a.nEndType != 0) && line.m_pEnds == nullptr) line.setEndKinds(0, 0);
  if (line.m_pEnds == nullptr) return 0;
  if (a.nBeginType >= 0 && a.nBeginType <= 5) line.setStartKind(a.nBeginType);
  if (a.nEndType >= 0 && a.nEndType <= 5) line.setEndKind(a.nEndType);
  if (a.nBeginSize >= 0 && a.nBeginSize <= 9) line.setStartSize(a.nBeginSize);
  if (a.nEndSize >= 0 && a.nEndSize <= 9) line.setEndSize(a.nEndSize);
  return line.m_pEnds != nullptr ? 1 : 0;
}

int32_t xlsFrame::applyShadow(xlsSheetObj* object, const KR_FRAME_FORMAT_SHADOW* g) {
  KrShape* shape = ShapeOf(object);
  if (shape == nullptr) return 0;
  shape->setOuterShadow(KrDefaultOuterShadow());
  shape->setInnerShadow(KrDefaultInnerShadow());
  if (g == nullptr || g->nPreset == 0) {
    if (shape->m_pShadow != nullptr) shape->setShadow(KrShadowFormat());
    return 1;
  }
  const int32_t p = g->nPreset;
  const uint8_t opacity = OpacityByte(g->nTransparency);
  const int32_t blur = std::max(0, FineTwips(g->nBlur));
  const int32_t distance = FineTwips(g->nDistance);
  const int32_t direction = Whole(g->nAngle, -3600, 3600) * 60000;
  if (p >= 11 && p <= 19) {
    KrInnerShadowEffect inner = KrDefaultInnerShadow();
    inner.kind = kEffectInnerShadow;
    inner.color = g->nColor;
    inner.alpha = opacity;
    inner.blurRadius = blur;
    inner.direction = direction;
    inner.distance = distance;
    shape->setInnerShadow(inner);
    return 1;
  }
  const bool plain = (p >= 1 && p <= 10) || p == 25;
  const bool perspective = (p >= 20 && p <= 24) || p == 26 || p == 27;
  if (!plain && !perspective) return 0;
  KrOuterShadowEffect outer = KrDefaultOuterShadow();
  outer.kind = kEffectOuterShadow;
  outer.color = g->nColor;
  outer.alpha = opacity;
  outer.blurRadius = blur;
  outer.direction = direction;
  outer.distance = distance;
  outer.skewX = outer.skewY = 0;
  if (plain) {
    static const int32_t kAlign[11] = {0, 0, 5, 4, 0, 6, 7, 8, 1, 2, 3};
    outer.alignment = p == 25 ? 0 : kAlign[p];
    outer.scaleX = outer.scaleY = Whole(g->nSize, 0, 1000) * 1000;
  } else {
    outer.scaleX = outer.scaleY = 100000;
    outer.alignment = 0;
    switch (p) {
      case 20: outer.alignment = 2, outer.skewX = 1200000, outer.scaleY = 23000; break;
      case 21: outer.alignment = 1, outer.scaleY = 23000, outer.skewX = -1200000; break;
      case 22: outer.scaleX = 90000, outer.scaleY = -19000; break;
      case 23: outer.scaleY = -23000, outer.alignment = 2, outer.skewX = 800400; break;
      case 24: outer.scaleY = -23000, outer.alignment = 1, outer.skewX = -800400; break;
      case 26: outer.skewX = 195000, outer.skewY = 145000, outer.alignment = 7; break;
      case 27: outer.alignment = 1, outer.scaleY = 90000; break;
      default: break;
    }
  }
  shape->setOuterShadow(outer);
  return 1;
}

int32_t xlsFrame::applyReflection(xlsSheetObj* object, const KR_FRAME_FORMAT_REFLECTION* g) {
  KrShape* shape = ShapeOf(object);
  if (shape == nullptr) return 0;
  if (g == nullptr || g->nPreset == 0) {
    shape->setReflection(KrDefaultReflection());
    return 1;
  }
  KrReflectionEffect r = shape->reflection();
  if (shape->m_pReflection == nullptr) {
    std::memset(&r, 0, sizeof r);
    r.kind = kEffectReflection;
    r.alignment = 1;
    r.direction = 5400000;
    r.startAlpha = 100000;
    r.endPosition = 100000;
    r.fadeDirection = 5400000;
    r.scaleX = 100000;
    r.scaleY = -100000;
  }
  r.startAlpha = 100000 - std::clamp(g->nTransparency, 0, 100) * 1000;
  r.endPosition = Whole(g->nSize, 0, 100) * 1000;
  r.distance = FineTwips(g->nDistance);
  r.blurRadius = std::max(0, FineTwips(g->nBlur));
  shape->setReflection(r);
  return 1;
}

int32_t xlsFrame::applyGlow(xlsSheetObj* object, const KR_FRAME_FORMAT_GLOW* g) {
  KrShape* shape = ShapeOf(object);
  if (shape == nullptr) return 0;
  if (g == nullptr || g->nPreset == 0) {
    shape->setGlow(KrDefaultGlow());
    return 1;
  }
  KrGlowEffect e = shape->glow();
  e.kind = kEffectGlow;
  e.color = g->nColor;
  e.radius = std::max(0, FineTwips(g->nSize));
  e.alpha = OpacityByte(g->nTransparency);
  shape->setGlow(e);
  return 1;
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

int32_t ReadFill(const xlsSheetObj* o, KR_FRAME_FORMAT_FILL* r) {
  if (o->isLineShape()) return 0;
  const KrFillFormat& f = o->shape()->m_fill;
  switch (f.m_nType) {
    case kFillSolid:
      r->nFillSelector = 1;
      r->nSolidColor = f.m_crColor;
      r->nSolidTransparency = PercentFromAlpha(f.m_nAlpha);
      break;
    case kFillGradient: {
      r->nFillSelector = 2;
      const int32_t code = f.m_nGradientStyle;
      if (o->shape()->isOoxml()) {
        if (code == 60) {
          static const int32_t kByAngle[8] = {4, 5, 1, 6, 3, 8, 2, 7};
          r->nGradientType = 1;
          r->nGradientAngle = f.m_nAngle;
          r->nGradientDirection = f.m_nAngle % 45 == 0 && f.m_nAngle >= 0 && f.m_nAngle < 360 ? kByAngle[f.m_nAngle / 45] : 0;
        } else if (code >= 20 && code <= 24) {
          static const int32_t kDir[5] = {10, 11, 12, 13, 9};
          r->nGradientType = 3, r->nGradientDirection = kDir[code - 20];
        } else if (code >= 50 && code <= 54) {
          static const int32_t kDir[5] = {10, 11, 12, 13, 9};
          r->nGradientType = 2, r->nGradientDirection = kDir[code - 50];
        }
        const int32_t count = std::min<int32_t>(f.m_aStops.count(), kKrMaxGradientStops);
        r->nGradientStopCount = count;
        for (int32_t i = 0; i < count; ++i) {
          const KrGradientStop* stop = f.m_aStops.elementAt(static_cast<uint32_t>(i));
          r->stops[i].nColor = stop->color;
          r->stops[i].nPosition = stop->position;
        }
      } else {
        struct Pair {
          int32_t code, type, direction;
        };
        static const Pair kLegacy[] = {{0, 1, 4},   {1, 1, 3},   {2, 1, 1},   {3, 1, 2},   {8, 1, 5},
                                       {9, 1, 8},   {10, 1, 7},  {11, 1, 6},  {20, 3, 10}, {21, 3, 11},
                                       {22, 3, 12}, {23, 3, 13}, {41, 3, 9}};
        for (const Pair& p : kLegacy)
          if (p.code == code) r->nGradientType = p.type, r->nGradientDirection = p.direction;
        r->nGradientStopCount = 2;
        r->stops[0].nColor = f.m_crColor;
        r->stops[1].nColor = f.m_crBackColor;
        r->stops[1].nPosition = 100;
      }
      break;
    }
    case kFillPicture:
    case kFillViewPicture:
      r->nFillSelector = 3;
      r->nPictureTransparency = PercentFromAlpha(f.m_nAlpha);
      break;
    case kFillPattern:
      r->nFillSelector = 4;
      r->nPatternIndex = f.m_nPattern;
      r->nPatternForeColor = f.m_crColor;
      r->nPatternBackColor = f.m_crBackColor;
      break;
    default:
      r->nFillSelector = 0;
      break;
  }
  return 1;
}

int32_t ReadLineStyle(const xlsSheetObj* o, KR_FRAME_FORMAT_LINE_STYLE* r) {
  const KrLineFormat& line = o->shape()->m_line;
  r->nWidth = line.m_nWidth;
  r->nCompoundType = line.m_nCompound <= 5 ? line.m_nCompound : 0;
  switch (line.m_nStyle) {
    case 0: case 1: case 2: r->nDashType = line.m_nStyle; break;
    case 3: case 4: r->nDashType = 3; break;
    case 5: r->nDashType = 4; break;
    case 6: r->nDashType = 5; break;
    case 8: r->nDashType = 6; break;
    case 9: r->nDashType = 7; break;
    case 10: r->nDashType = 8; break;
    default: r->nDashType = 0; break;
  }
  r->nCapType = line.m_nCap == 1 || line.m_nCap == 2 ? line.m_nCap : 3;
  switch (line.m_nJoin) {
    case 1: case 2: case 5: r->nJoinType = 3; break;
    case 3: r->nJoinType = 1; break;
    case 4: r->nJoinType = 2; break;
    default: r->nJoinType = 0; break;
  }
  if (line.m_pEnds != nullptr) {
    auto kind = [](int32_t k) { return k >= 1 && k <= 5 ? k : 0; };
    auto size = [](int32_t s) { return s >= 1 && s <= 9 ? s : 0; };
    r->stArrow.nBeginType = kind(line.startKind());
    r->stArrow.nEndType = kind(line.endKind());
    r->stArrow.nBeginSize = size(line.startSize());
    r->stArrow.nEndSize = size(line.endSize());
  }
  return 1;
}

int32_t ReadShadow(const xlsSheetObj* o, KR_FRAME_FORMAT_SHADOW* r) {
  KrShape* shape = o->shape();
  const KrInnerShadowEffect& inner = shape->innerShadow();
  const KrOuterShadowEffect& outer = shape->outerShadow();
  if (shape->m_pOuterShadow != nullptr) {
    r->nPreset = 1;
    r->nColor = outer.color;
    r->nTransparency = PercentFromAlpha(outer.alpha);
    r->nBlur = Points(outer.blurRadius);
    r->nDistance = Points(outer.distance);
    r->nAngle = static_cast<float>(outer.direction / 60000.0);
    r->nSize = static_cast<float>(outer.scaleX / 1000.0);
    return 1;
  }
  if (shape->m_pInnerShadow != nullptr) {
    r->nPreset = 11;
    r->nColor = inner.color;
    r->nTransparency = PercentFromAlpha(inner.alpha);
    r->nBlur = Points(inner.blurRadius);
    r->nDistance = Points(inner.distance);
    r->nAngle = static_cast<float>(inner.direction / 60000.0);
    return 1;
  }
  return 1;
}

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
  if (q.fill != nullptr) return ReadFill(o, q.fill);
  if (q.lineColor != nullptr) {
    const KrLineFormat& line = shape->m_line;
    q.lineColor->nLineColorSelector = line.m_nCompound != 0 && line.m_nStyle != 0 ? 1 : 0;
    if (q.lineColor->nLineColorSelector == 1) {
      q.lineColor->nSolidColor = line.m_crColor;
      q.lineColor->nSolidTransparency = PercentFromAlpha(line.m_nAlpha);
    }
    return 1;
  }
  if (q.lineStyle != nullptr) return ReadLineStyle(o, q.lineStyle);
  if (q.shadow != nullptr) return ReadShadow(o, q.shadow);
  if (q.reflection != nullptr) {
    const KrReflectionEffect& e = shape->reflection();
    if (shape->m_pReflection != nullptr) {
      q.reflection->nPreset = 1;
      q.reflection->nTransparency = 100 - e.startAlpha / 1000;
      q.reflection->nSize = static_cast<float>(e.endPosition / 1000.0);
      q.reflection->nDistance = Points(e.distance);
      q.reflection->nBlur = Points(e.blurRadius);
    }
    return 1;
  }
  if (q.glow != nullptr) {
    const KrGlowEffect& e = shape->glow();
    if (shape->m_pGlow != nullptr) {
      q.glow->nPreset = 1;
      q.glow->nColor = e.color;
      q.glow->nSize = Points(e.radius);
      q.glow->nTransparency = static_cast<int32_t>(std::lround(100 - e.alpha / 2.55));
    }
    return 1;
  }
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

// The host's format panel on the selected frames of a text or slide
// document: the groups of the first selected frame read back, and the
// groups of a shape-property record written to every selected frame that
// takes them. The groups themselves are read and written by
// graphics/shape/KrFrameFormatApply, as sheets do.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "graphics/shape/KrFrameFormatApply.h"
#include "graphics/shape/KrFrameFormatRecords.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeRecords.h"
#include "image/ImageDecoder.h"
#include "image/KrPictureFile.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/undo/KwpUndoSlides.h"
#include "kwp/layout/OleObject.h"

namespace {

KrShape* ShapeOf(KwpFrame* frame) { return dynamic_cast<KrShape*>(frame->getShapeFormat()); }

bool IsTable(const KwpFrame* frame) { return frame->m_nType == kKwpFrameTable; }
bool IsEmbedded(const KwpFrame* frame) { return frame->m_nType == kKwpFrameEmbedded; }
// The kind of a type-28 frame's embedded object (every such content is an
// OleObject); 0 for other frames. Kind 3 objects take fills, shadows and
// glows like shapes.
int32_t EmbeddedKind(const KwpFrame* frame) {
  if (!IsEmbedded(frame) || frame->content() == nullptr) return 0;
  return static_cast<const OleObject*>(static_cast<KwpObject*>(frame->content()))->kind();
}
bool TakesShadow(const KwpFrame* frame) { return !IsEmbedded(frame) || EmbeddedKind(frame) == 3; }
bool TakesGlow(const KwpFrame* frame) {
  return IsEmbedded(frame) ? EmbeddedKind(frame) == 3 : !IsTable(frame);
}
// The content's shape kind 202 reports its colours even without a fill or
// a line.
bool ReportsColours(const KrShapeFormat* format) {
  const KrShape* shape = dynamic_cast<const KrShape*>(format);
  return shape != nullptr && shape->presetNumber() == 202;
}

// Pictures carry the picture bit of their second flag byte.
bool IsPicture(const KwpFrame* frame) { return !IsEmbedded(frame) && (frame->m_nFlags1 & 0x80) != 0; }

// The frame shows a picture of its own (a picture frame), not a fill's.
bool OwnsPicture(const KrShapeFormat* format) {
  return format->m_pPicture != nullptr && format->m_pPicture->m_nPictureId != 0;
}

float Millimetres(int32_t twips) { return static_cast<float>(std::lround(twips * 254.0 / 14400.0 * 100.0) / 100.0); }

KwpFrame* FirstSelected(KwpDoc* doc) {
  return doc != nullptr && doc->m_selFrames.getCount() > 0 ? doc->m_selFrames.firstItem() : nullptr;
}

// English Metric Units to points, rounded half away from zero.
float PointsFromEmu(int32_t emu) {
  return static_cast<float>(std::llround(static_cast<double>(emu) * 72.0 / 914400.0));
}

// The host's bevel kinds of the extrusion's bevel profiles 1 to 12.
int32_t HostBevel(int32_t bevel) {
  static const int32_t kBevels[12] = {5, 12, 1, 7, 4, 3, 9, 11, 2, 10, 8, 6};
  return bevel >= 1 && bevel <= 12 ? kBevels[bevel - 1] : 0;
}

// The host's 3-D rotation preset of a camera preset.
int32_t HostCameraPreset(int32_t camera) {
  switch (camera) {
    case 1: return 5;
    case 3: return 2;
    case 5: return 6;
    case 6: return 7;
    case 7: return 8;
    case 8: return 9;
    case 9: return 10;
    case 10: return 11;
    case 18: return 3;
    case 20: return 4;
    case 47: return 0;
    default: return 1;
  }
}

// The host's crop shape of a preset; 101 (a rectangle) for the rest.
struct CropShape {
  int16_t preset, code;
};
constexpr CropShape kCropShapes[] = {
    {1, 201}, {2, 202}, {3, 301}, {4, 306}, {5, 302}, {6, 303}, {7, 304}, {8, 305}, {9, 308}, {10, 310},
    {11, 320}, {12, 704}, {13, 401}, {15, 419}, {16, 323}, {19, 335}, {21, 321}, {22, 322}, {23, 325},
    {34, 104}, {38, 107}, {41, 811}, {42, 812}, {43, 813}, {44, 808}, {45, 809}, {46, 810}, {47, 805},
    {48, 806}, {49, 807}, {50, 814}, {51, 815}, {52, 816}, {53, 714}, {54, 713}, {55, 420}, {56, 307},
    {57, 326}, {58, 707}, {59, 710}, {60, 712}, {61, 801}, {62, 802}, {63, 803}, {64, 719}, {65, 328},
    {66, 402}, {67, 404}, {68, 403}, {69, 405}, {70, 406}, {71, 701}, {72, 702}, {73, 331}, {74, 330},
    {76, 407}, {77, 423}, {78, 421}, {79, 424}, {80, 422}, {81, 425}, {82, 426}, {83, 427}, {84, 324},
    {85, 338}, {86, 339}, {87, 340}, {88, 341}, {89, 411}, {90, 412}, {91, 409}, {92, 711}, {93, 417},
    {94, 418}, {95, 327}, {96, 329}, {97, 717}, {98, 718}, {99, 428}, {101, 410}, {102, 413}, {103, 414},
    {104, 415}, {105, 416}, {106, 804}, {107, 716}, {108, 715}, {109, 601}, {110, 603}, {111, 604},
    {112, 605}, {113, 606}, {114, 607}, {115, 608}, {116, 609}, {117, 610}, {118, 611}, {119, 612},
    {120, 613}, {121, 615}, {122, 616}, {123, 617}, {124, 618}, {125, 619}, {126, 620}, {127, 621},
    {128, 622}, {130, 623}, {131, 625}, {132, 626}, {133, 627}, {134, 628}, {135, 624}, {176, 602},
    {177, 614}, {182, 408}, {183, 332}, {184, 333}, {185, 336}, {186, 337}, {187, 703}, {188, 720},
    {189, 912}, {190, 905}, {191, 911}, {192, 906}, {193, 902}, {194, 901}, {195, 904}, {196, 903},
    {197, 907}, {198, 909}, {199, 910}, {200, 908}, {206, 110}, {300, 203}, {301, 204}, {302, 205},
    {303, 206}, {304, 207}, {305, 208}, {306, 209}, {307, 501}, {308, 502}, {309, 503}, {310, 504},
    {311, 505}, {312, 506}, {313, 309}, {314, 311}, {315, 312}, {316, 313}, {317, 314}, {318, 315},
    {319, 316}, {320, 317}, {321, 318}, {322, 319}, {323, 334}, {324, 705}, {325, 706}, {326, 708},
    {327, 709},
};

int32_t HostCropShape(int32_t preset) {
  for (const CropShape& c : kCropShapes) {
    if (c.preset == preset) return c.code;
  }
  return 101;
}

// The uncropped picture over the frame (the crop's fractions are of it),
// or the frame itself without a crop.
KrRect UncroppedRect(const KrRect& frame, const KrPictureFormat* picture) {
  const KrCropRect c = picture != nullptr ? picture->cropRect() : KrCropRect{0, 0, 0, 0, 0};
  if (c.set == 0) return frame;
  const double keptX = 1.0 - c.left - c.right, keptY = 1.0 - c.top - c.bottom;
  if (!(keptX > 0.001) || !(keptY > 0.001)) return frame;
  const double w = (double(frame.right) - frame.left) / keptX, h = (double(frame.bottom) - frame.top) / keptY;
  const double limit = double(int64_t(1) << 28);
  if (!(w < limit) || !(h < limit)) return frame;
  return KrRect(static_cast<int32_t>(std::llround(frame.left - c.left * w)),
                static_cast<int32_t>(std::llround(frame.top - c.top * h)),
                static_cast<int32_t>(std::llround(frame.right + c.right * w)),
                static_cast<int32_t>(std::llround(frame.bottom + c.bottom * h)));
}

}  // namespace

bool KwpView::isLineShape(KwpFrame* frame) {
  if (frame == nullptr) return false;
  if (frame->m_nType == kKwpFrameLine) return true;
  if (frame->m_nType != kKwpFrameTextBox) return false;
  const KrShape* shape = ShapeOf(frame);
  const int32_t kind = shape != nullptr ? shape->presetNumber() : 0;
  return kind == 20 || (kind >= 32 && kind <= 40);
}

bool KwpView::canFill(KwpFrame* frame) {
  return frame != nullptr && !isLineShape(frame) && EmbeddedKind(frame) != 3;
}

int32_t KwpView::getFrameFormat(const KrFrameFormatRequest& q) {
  KwpFrame* frame = FirstSelected(m_pDoc);
  if (frame == nullptr) return 0;
  // Size and location answer for every frame.
  if (q.size != nullptr) {
    const KrRect& r = frame->m_rect;
    q.size->nWidth = Millimetres(r.right - r.left);
    q.size->nHeight = Millimetres(r.bottom - r.top);
    q.size->nRotation = static_cast<float>(((frame->getRotation() % 360) + 360) % 360);
    q.size->bFlip = frame->isFlippedV() ? 1 : 0;
    q.size->bMirror = frame->isFlippedH() ? 1 : 0;
    return 1;
  }
  if (q.location != nullptr) {
    q.location->nX = Millimetres(frame->m_rect.left);
    q.location->nY = Millimetres(frame->m_rect.top);
    return 1;
  }
  if (q.textBox != nullptr) {
    switch (frame->m_nType) {
      case 2: case 3: case 16: case 18: case 19: case 20: return 1;
      default: return 0;
    }
  }
  KrShapeFormat* format = frame->getShapeFormat();
  if (format == nullptr) return 0;
  if (q.fill != nullptr) {
    if (!canFill(frame)) return 0;
    // Colours the frame has no value for stay -1.
    q.fill->nSolidColor = 0xFFFFFFFFu;
    q.fill->nGradientPresetColors = -1;
    q.fill->nPatternForeColor = 0xFFFFFFFFu;
    q.fill->nPatternBackColor = 0xFFFFFFFFu;
    KrFrameGetFill(*format, q.fill, KrPercentReading::kRounded);
    if (q.fill->nFillSelector == 0 && format->m_fill.m_nType == kFillNone && ReportsColours(format)) {
      q.fill->nSolidColor = format->m_fill.m_crColor;
      q.fill->nSolidTransparency = static_cast<int32_t>(
          std::lround((255 - std::clamp<int32_t>(format->m_fill.m_nAlpha, 0, 255)) / 255.0 * 100.0));
    }
    return 1;
  }
  if (q.lineColor != nullptr) {
    if (IsTable(frame)) return 0;
    // Any compound kind is a line; without one the colour shows only for
    // shape kind 202, the transparency always.
    const KrLineFormat& line = format->m_line;
    KR_FRAME_FORMAT_LINE_COLOR& g = *q.lineColor;
    g.nSolidColor = 0xFFFFFFFFu;
    g.nLineColorSelector = line.m_nCompound != 0 ? 1 : 0;
    if (g.nLineColorSelector == 1 || ReportsColours(format)) g.nSolidColor = line.m_crColor;
    g.nSolidTransparency = static_cast<int32_t>(std::lround((255 - std::clamp<int32_t>(line.m_nAlpha, 0, 255)) / 255.0 * 100.0));
    return 1;
  }
  if (q.lineStyle != nullptr) {
    if (IsTable(frame)) return 0;
    KrFrameGetLineStyle(*format, q.lineStyle, KrDashNumbering::kWord);
    // A line that is not drawn has no width to show.
    if (format->m_line.m_nCompound == 0) q.lineStyle->nWidth = 0;
    return 1;
  }
  if (q.shadow != nullptr) {
    if (!TakesShadow(frame)) return 0;
    return KrFrameGetShapeShadow(*format, q.shadow, KrPercentReading::kRounded);
  }
  if (q.reflection != nullptr)
    return IsEmbedded(frame) ? 0 : KrFrameGetReflection(*format, q.reflection, KrPercentReading::kRounded);
  if (q.glow != nullptr) {
    if (!TakesGlow(frame)) return 0;
    q.glow->nColor = 0xFFFFFFFFu;
    return KrFrameGetGlow(*format, q.glow);
  }
  if (q.pictureCorrection != nullptr) {
    if (!IsPicture(frame) || format->m_pPicture == nullptr) return 0;
    q.pictureCorrection->nBrightness = static_cast<float>(format->m_pPicture->m_nBrightness);
    q.pictureCorrection->nContrast = static_cast<float>(format->m_pPicture->m_nContrast);
    return 1;
  }
  if (q.softEdge != nullptr) return !IsEmbedded(frame) && !frame->isGroup() ? 1 : 0;
  if (q.quickStyle != nullptr) {
    if (IsEmbedded(frame)) return 0;
    KR_FRAME_FORMAT_QUICK_STYLE& g = *q.quickStyle;
    switch (g.nQuickStyleFrameType) {
      case KR_QUICK_STYLE_FRAME_SHAPE:
        if (frame->m_nType != kKwpFrameTextBox || isLineShape(frame)) return 0;
        g.nShapePreset = std::max(0, frame->getShapeStyleIndex());
        return 1;
      case KR_QUICK_STYLE_FRAME_LINE:
        if (!isLineShape(frame)) return 0;
        g.nLinePreset = std::max(0, frame->getLineStyleIndex());
        return 1;
      case KR_QUICK_STYLE_FRAME_PICTURE:
        // No picture gallery is defined to match against: a picture
        // answers with no style.
        if (!IsPicture(frame)) return 0;
        g.nPicturePreset = 0;
        return 1;
      default:
        return 1;
    }
  }
  const KrShape* shape = dynamic_cast<const KrShape*>(format);
  if (q.format3D != nullptr) {
    if (IsEmbedded(frame) || IsTable(frame)) return 0;
    const ShapeExtrusion* e = shape != nullptr ? shape->m_pExtrusion : nullptr;
    if (e == nullptr) return 1;
    KR_FRAME_FORMAT_3D_FORMAT& g = *q.format3D;
    g.nBevelTopType = HostBevel(e->m_nBevelTopPreset);
    g.nBevelTopWidth = PointsFromEmu(e->m_nBevelTopWidth);
    g.nBevelTopHeight = PointsFromEmu(e->m_nBevelTopHeight);
    g.nBevelBottomType = HostBevel(e->m_nBevelBottomPreset);
    g.nBevelBottomWidth = PointsFromEmu(e->m_nBevelBottomWidth);
    g.nBevelBottomHeight = PointsFromEmu(e->m_nBevelBottomHeight);
    g.nDepthColor = static_cast<uint32_t>(e->m_nExtrusionColor);
    g.nBackDepth = PointsFromEmu(e->m_nBackDepth);
    g.nContourColor = 0;
    g.nContourSize = 0;
    g.nSurfaceMaterial = 0;
    g.nSurfaceLight = 0;
    g.nSurfaceAngle = 0;
    return 1;
  }
  if (q.rotation3D != nullptr) {
    if (IsEmbedded(frame) || IsTable(frame) || frame->m_nType == kKwpFrameChart) return 0;
    const ShapeExtrusionView* v = shape != nullptr ? shape->m_pExtrusionView : nullptr;
    if (v == nullptr) return 0;
    KR_FRAME_FORMAT_3D_ROATION& g = *q.rotation3D;
    auto turn = [](double a) { return static_cast<float>(a < 0 ? a + 360.0 : a); };
    // Word documents saved before Word 2010 keep the older form.
    const bool olderWord = KrGetFileFormat() == 15 && m_pDoc != nullptr && m_pDoc->m_nCompatLevel < 14;
    if (format->m_bOoxmlSource == 1 && !olderWord) {
      g.nXRotation = turn(v->m_dRotationX);
      g.nYRotation = turn(-v->m_dRotationY);
      g.nZRotation = turn(-v->m_dRotationZ);
      g.nPerspectiveAngle = static_cast<float>(v->m_nFieldOfView);
    } else {
      // Older shapes keep one turn for both axes.
      g.nXRotation = g.nYRotation = turn(v->m_dRotationY);
    }
    g.nPreset = HostCameraPreset(v->m_nCamera);
    return 1;
  }
  const KrPictureFormat* picture = format->m_pPicture;
  if (q.pictureColor != nullptr) {
    if (!IsPicture(frame) || picture == nullptr) return 0;
    int32_t& mode = q.pictureColor->nColorMode;
    if (picture->m_nBrightness == 70 && picture->m_nContrast == -70) {
      mode = 5;  // washed out
    } else if (picture->m_bGrayscale != 0) {
      mode = 2;
    } else if (picture->m_bBilevel != 0) {
      mode = 3;
    } else if (picture->m_crExtra2 != KrPictureFormat::kNoColor) {
      mode = 7;  // duotone, its colour in the sixth word
      q.pictureColor->nColors[1] = picture->m_crExtra2;
    } else if (picture->m_crExtra3 != KrPictureFormat::kNoColor) {
      // A recolour; its pale grey-blue is the greyscale preset.
      if ((picture->m_crExtra3 & 0x00FFFFFFu) == 0x00E9F3FBu) {
        mode = 2;
      } else {
        mode = 8;
        q.pictureColor->nColors[2] = picture->m_crExtra3;
      }
    } else if (picture->m_crExtra1 != KrPictureFormat::kNoColor) {
      mode = 6;  // a colour change
    }
    return 1;
  }
  if (q.artisticEffect != nullptr) return IsPicture(frame) && picture != nullptr ? 1 : 0;
  if (q.cropping != nullptr) {
    if (IsEmbedded(frame) || picture == nullptr) return 0;
    KR_FRAME_FORMAT_CROPPING& g = *q.cropping;
    g.nShape = HostCropShape(shape != nullptr ? shape->presetNumber() : 0);
    KrRect r = frame->m_rect;
    r.normalize();
    const KrRect full = UncroppedRect(r, picture);
    g.nPicturePositionWidth = Millimetres(full.right - full.left);
    g.nPicturePositionHeight = Millimetres(full.bottom - full.top);
    g.nPicturePositionOffsetX =
        Millimetres(static_cast<int32_t>((int64_t(full.left) + full.right - r.left - r.right) / 2));
    g.nPicturePositionOffsetY =
        Millimetres(static_cast<int32_t>((int64_t(full.top) + full.bottom - r.top - r.bottom) / 2));
    g.nCropPositionWidth = Millimetres(r.right - r.left);
    g.nCropPositionHeight = Millimetres(r.bottom - r.top);
    g.nCropPositionLeft = Millimetres(r.left);
    g.nCropPositionTop = Millimetres(r.top);
    return 1;
  }
  return 0;
}

int32_t KwpView::setFrameFormat(const KrShapePropertyRecord& r) {
  if (m_pDoc == nullptr || m_pDoc->m_selFrames.getCount() == 0) return 0;
  int32_t changed = 0;
  // The formats the edit changes come back in one undo step, when the
  // record asks for one.
  KwpUndoManager& undo = m_pDoc->m_undo;
  const bool recording = r.recordUndo != 0 && KwpUndoSlides::recording(m_pDoc);
  const bool grouped = recording ? undo.setGrouping(true) : false;
  for (KwpObjNode* node = m_pDoc->m_selFrames.firstNode(); node != nullptr;
       node = m_pDoc->m_selFrames.nextNode(node)) {
    KwpFrame* frame = node->item;
    if (frame == nullptr) continue;
    KrShapeFormat* format = frame->getShapeFormat();
    if (format == nullptr) continue;
    KrShapeFormat* before = recording ? KwpUndoSlides::copyObjectFormat(frame) : nullptr;
    bool touched = false;
    if (r.has(kKrShapeFill) && canFill(frame)) {
      if (r.fill.nFillSelector == 3) {
        touched |= setPictureFill(frame, r.fill) != 0;
      } else {
        const bool hadPicture = format->m_fill.m_nType == kFillPicture;
        // The picture the fill showed is let go of before the fill changes.
        KrShape* shape = ShapeOf(frame);
        if (hadPicture && shape != nullptr)
          shape->releasePicture(&shape->m_pFillPicture, shape->m_fill.m_pPicture, true, false);
        touched |= KrFrameSetFill(*format, &r.fill) != 0;
        // A package's linear gradient takes the angle whatever direction
        // the record names.
        if (r.fill.nFillSelector == 2 && r.fill.nGradientType == 1 && format->m_bOoxmlSource == 1) {
          format->m_fill.m_nGradientStyle = 60;
          format->m_fill.m_nAngle = r.fill.nGradientAngle;
        }
        if (hadPicture && format->m_fill.m_nType != kFillPicture && !OwnsPicture(format))
          frame->m_nFlags1 = static_cast<uint8_t>(frame->m_nFlags1 & ~0x80);
      }
    }
    if (r.has(kKrShapeLineColor) && !IsTable(frame)) touched |= KrFrameSetLineColor(*format, &r.lineColor) != 0;
    if (r.has(kKrShapeLineStyle) && !IsTable(frame)) {
      // Arrow ends go on lines and on drawn paths that stay open.
      const bool openPath = isLineShape(frame) || (frame->isNonTextShape() && frame->hasOpenPath());
      KrFrameSetLineStyle(*format, &r.lineStyle, openPath, KrDashNumbering::kWord);
      touched = true;
    }
    if (r.has(kKrShapeShadow) && TakesShadow(frame)) {
      KrFrameSetShapeShadow(*format, &r.shadow);
      touched = true;
    }
    if (r.has(kKrShapeReflection) && !IsEmbedded(frame)) touched |= KrFrameSetReflection(*format, &r.reflection) != 0;
    if (r.has(kKrShapeGlow) && TakesGlow(frame)) touched |= KrFrameSetGlow(*format, &r.glow) != 0;
    if (touched) {
      // What the frame drew from its old format is drawn again.
      frame->releaseCache(0, 0);
      ++changed;
      if (before != nullptr) KwpUndoSlides::recordObjectFormat(m_pDoc, frame, before);
    } else {
      KwpUndoSlides::dropObjectFormat(before);
    }
  }
  if (recording) undo.setGrouping(grouped);
  return changed > 0 ? 1 : 0;
}

int32_t KwpView::setPictureFill(KwpFrame* frame, const KR_FRAME_FORMAT_FILL& g) {
  if (m_pDoc == nullptr || frame == nullptr || !canFill(frame)) return 0;
  KrShape* shape = ShapeOf(frame);
  if (shape == nullptr) return 0;
  uint32_t size = 0;
  bool tiled = false;
  uint8_t* bytes = nullptr;
  if (g.picture.nSourceKind == 1) {
    // A picture file, read whole under the insertion's bound.
    char path[sizeof g.picture.szPictureFilePath + 1] = {};
    std::memcpy(path, g.picture.szPictureFilePath, sizeof g.picture.szPictureFilePath);
    KrImageInfo info;
    if (path[0] != 0) bytes = KrReadPictureFile(path, kKrMaxPictureFileBytes, &size, &info);
  } else {
    bytes = KrFrameEncodeHostPixels(g.picture, &size, &tiled);
  }
  if (bytes == nullptr) return 0;
  // The document's pictures own the bytes from here on, kept or not.
  const uint32_t id = m_pDoc->m_pictures.addPictureBytes(bytes, size);
  if (id == 0) return 0;
  frame->releaseCache(0, 0);
  shape->releasePicture(&shape->m_pFillPicture, shape->m_fill.m_pPicture, true, false);
  KrFillFormat& fill = shape->m_fill;
  fill.reset(kFillPicture);
  // A format of a binary document paints the picture over its fill colour.
  if (!shape->isOoxml()) fill.m_crColor = 0;
  fill.m_bTile = tiled ? 1 : 0;
  fill.picture()->m_nPictureId = id;
  fill.picture()->m_bTiled = tiled ? 1 : 0;
  fill.m_nAlpha = (100 - std::clamp(g.nPictureTransparency, 0, 100)) * 255 / 100;
  shape->preparePictures(&m_pDoc->m_pictures);
  frame->m_nFlags1 = static_cast<uint8_t>(frame->m_nFlags1 | 0x80);
  return 1;
}

int32_t KwpView::set3DFormat(KwpFrame* frame, const KR_FRAME_FORMAT_3D_FORMAT* record) {
  if (frame == nullptr || record != nullptr) return 0;
  KrShape* shape = ShapeOf(frame);
  if (shape == nullptr) return 0;
  const ShapeExtrusion* e = shape->m_pExtrusion;
  const ShapeExtrusionView* v = shape->m_pExtrusionView;
  if (e == nullptr || v == nullptr || shape->m_pExtrusionModel == nullptr) return 0;
  const bool asMade = e->m_nBevelTopPreset == 0 && e->m_nBevelBottomPreset == 0 && e->m_nContourWidth == 0 &&
                      v->m_nCamera == 47;
  if (!asMade) return 0;
  frame->releaseCache(0, 0);
  shape->removeExtrusion();
  return 0;
}

int32_t KwpView::set3DRotation(KwpFrame*, const KR_FRAME_FORMAT_3D_ROATION*) { return 0; }

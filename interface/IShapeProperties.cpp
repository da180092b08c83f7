#include "interface/IShapeProperties.h"

#include <cstdint>
#include <cstring>

#include "graphics/shape/KrFrameFormatRecords.h"
#include "interface/IEventPost_p.h"
#include "interface/IHostObject_p.h"
#include "platform/BTrace.h"
#include "platform/android/bitmap.h"
#include "viewer/engine/KrFrameFormatQueries.h"

namespace {

constexpr const char* kArrowClass = "Lcom/corvane/office/qvengine/QV$SHAPE_LINE_STYLE$SHAPE_LINE_ARROW;";
constexpr const char* kPictureClass = "Lcom/corvane/office/qvengine/QV$SHAPE_FILL_PICTURE_TEXTURE_DETAIL;";
constexpr const char* kBitmapClass = "Landroid/graphics/Bitmap;";

uint32_t InColour(HostObject& o, const char* name) { return changeBGRColor(o.getLong32(name)); }
void OutColour(HostObject& o, const char* name, uint32_t colour) {
  o.setLong(name, static_cast<int32_t>(changeRGBColor(colour)));
}
uint8_t InFlag(HostObject& o, const char* name) { return o.getBool(name) ? 1 : 0; }

// The fill bitmap locked for the record's send.
struct LockedBitmap {
  JNIEnv* env = nullptr;
  jobject bitmap = nullptr;
  ~LockedBitmap() {
    if (bitmap != nullptr) AndroidBitmap_unlockPixels(env, bitmap);
  }
};

// The host bitmap's format as the record's code; false for a format the
// engine does not take.
bool BitmapFormatCode(int32_t format, int32_t* code) {
  switch (format) {
    case ANDROID_BITMAP_FORMAT_NONE: *code = 0; return true;
    case ANDROID_BITMAP_FORMAT_RGBA_8888: *code = 1; return true;
    case ANDROID_BITMAP_FORMAT_RGB_565: *code = 2; return true;
    case ANDROID_BITMAP_FORMAT_RGBA_4444: *code = 3; return true;
    case ANDROID_BITMAP_FORMAT_A_8: *code = 4; return true;
    default: return false;
  }
}

// The fill group; false when its bitmap cannot be used (nothing is sent).
bool ReadFill(JNIEnv* env, jobject host, KR_FRAME_FORMAT_FILL* fill, LockedBitmap* locked) {
  HostObject o(env, host);
  fill->nFillSelector = o.getInt("nFillSelector");
  switch (fill->nFillSelector) {
    case 1:
      fill->nSolidColor = InColour(o, "nSolidColor");
      fill->nSolidTransparency = o.getInt("nSolidTransparency");
      break;
    case 2:
      fill->nGradientType = o.getInt("nGradientType");
      fill->nGradientDirection = o.getInt("nGradientDirection");
      fill->stops[0].nColor = InColour(o, "nGradientStartColor");
      fill->stops[1].nColor = InColour(o, "nGradientEndColor");
      fill->nGradientAngle = o.getInt("nGradientAngle");
      fill->nGradientStopCount = 2;
      fill->stops[0].nPosition = 0;
      fill->stops[1].nPosition = 100;
      break;
    case 3: {
      fill->nPictureTransparency = o.getInt("nPictureTransparency");
      jobject detail = o.getObject("stPictureTextureDetail", kPictureClass);
      if (detail == nullptr) break;
      HostObject d(env, detail);
      const jint texture = d.getInt("nPictureTextureType");
      fill->picture.nTextureType = texture >= 1 && texture <= 8 ? texture + 24 : 0;
      d.getText("szPictureFilePath", fill->picture.szPictureFilePath,
                static_cast<int32_t>(sizeof fill->picture.szPictureFilePath));
      fill->picture.szPictureFilePath[sizeof fill->picture.szPictureFilePath - 1] = 0;
      // The detail names no source: it follows from what the host gave. A
      // texture type makes a texture (its pixels, when given, the bitmap's),
      // else a path a picture file, else the bitmap the host's pixels.
      fill->picture.nSourceKind =
          fill->picture.nTextureType != 0 ? 0 : fill->picture.szPictureFilePath[0] != 0 ? 1 : 0;
      jobject bitmap = d.getObject("pBitmapData", kBitmapClass);
      if (bitmap == nullptr) break;
      AndroidBitmapInfo info;
      if (AndroidBitmap_getInfo(env, bitmap, &info) != ANDROID_BITMAP_RESULT_SUCCESS) return false;
      int32_t code = 0;
      if (!BitmapFormatCode(info.format, &code)) {
        BTrace("This bitmap format is not support!");
        return false;
      }
      void* pixels = nullptr;
      if (AndroidBitmap_lockPixels(env, bitmap, &pixels) != ANDROID_BITMAP_RESULT_SUCCESS) return false;
      locked->env = env;
      locked->bitmap = bitmap;
      KrSetShapeFillPixels(&fill->picture, pixels);
      fill->picture.nPixelFormat = code;
      fill->picture.nPixelWidth = static_cast<int32_t>(info.width);
      fill->picture.nPixelHeight = static_cast<int32_t>(info.height);
      if (fill->picture.nTextureType != 0) {
        // RGBA 8888 and RGB 565 are the texture's 32 and 16 bits a pixel.
        fill->picture.nTextureFormat = code;
        fill->picture.nTextureWidth = fill->picture.nPixelWidth;
        fill->picture.nTextureHeight = fill->picture.nPixelHeight;
      } else if (fill->picture.nSourceKind == 0) {
        fill->picture.nSourceKind = 2;
      }
      break;
    }
    default:
      break;
  }
  return true;
}

void ReadLineColor(JNIEnv* env, jobject host, KR_FRAME_FORMAT_LINE_COLOR* g) {
  HostObject o(env, host);
  g->nLineColorSelector = o.getInt("nLineColorSelector");
  g->nSolidColor = InColour(o, "nSolidColor");
  g->nSolidTransparency = o.getInt("nSolidTransparency");
  g->nGradientPresetColors = o.getInt("nGradientPresetColors");
  g->nGradientType = o.getInt("nGradientType");
  g->nGradientDirection = o.getInt("nGradientDirection");
  g->nGradientAngle = o.getInt("nGradientAngle");
  g->nGradientStopNumbers = o.getInt("nGradientStopNumbers");
}

void ReadLineStyle(JNIEnv* env, jobject host, KR_FRAME_FORMAT_LINE_STYLE* g) {
  HostObject o(env, host);
  g->nWidth = o.getInt("nWidth");
  g->nCompoundType = o.getInt("nCompoundType");
  g->nDashType = o.getInt("nDashType");
  g->nCapType = o.getInt("nCapType");
  g->nJoinType = o.getInt("nJoinType");
  jobject arrow = o.getObject("stArrow", kArrowClass);
  if (arrow == nullptr) return;
  HostObject a(env, arrow);
  g->stArrow.nBeginType = a.getInt("nBeginType");
  g->stArrow.nEndType = a.getInt("nEndType");
  g->stArrow.nBeginSize = a.getInt("nBeginSize");
  g->stArrow.nEndSize = a.getInt("nEndSize");
}

void ReadShadow(JNIEnv* env, jobject host, KR_FRAME_FORMAT_SHADOW* g) {
  HostObject o(env, host);
  g->nPreset = o.getInt("nPreset");
  g->nColor = InColour(o, "nColor");
  g->nTransparency = o.getInt("nTransparency");
  g->nSize = o.getFloat("nSize");
  g->nBlur = o.getFloat("nBlur");
  g->nAngle = o.getFloat("nAngle");
  g->nDistance = o.getFloat("nDistance");
}

void ReadReflection(JNIEnv* env, jobject host, KR_FRAME_FORMAT_REFLECTION* g) {
  HostObject o(env, host);
  g->nPreset = o.getInt("nPreset");
  g->nTransparency = o.getInt("nTransparency");
  g->nSize = o.getFloat("nSize");
  g->nDistance = o.getFloat("nDistance");
  g->nBlur = o.getFloat("nBlur");
}

void ReadGlow(JNIEnv* env, jobject host, KR_FRAME_FORMAT_GLOW* g) {
  HostObject o(env, host);
  g->nPreset = o.getInt("nPreset");
  g->nColor = InColour(o, "nColor");
  g->nSize = o.getFloat("nSize");
  g->nTransparency = o.getInt("nTransparency");
}

void ReadSoftEdge(JNIEnv* env, jobject host, KR_FRAME_FORMAT_SOFTEDGE* g) {
  HostObject o(env, host);
  g->nPreset = o.getInt("nPreset");
  g->nSize = o.getFloat("nSize");
}

// Only the top bevel and the depth go to the engine; the other fields of
// the group stay 0.
void Read3DFormat(JNIEnv* env, jobject host, KR_FRAME_FORMAT_3D_FORMAT* g) {
  HostObject o(env, host);
  g->nBevelTopType = o.getInt("nBevelTopType");
  g->nBevelTopWidth = o.getFloat("nBevelTopWidth");
  g->nBevelTopHeight = o.getFloat("nBevelTopHeight");
  g->nBackDepth = o.getFloat("nBackDepth");
}

void Read3DRotation(JNIEnv* env, jobject host, KR_FRAME_FORMAT_3D_ROATION* g) {
  HostObject o(env, host);
  g->nPreset = o.getInt("nPreset");
  g->n3DCameraType = o.getInt("n3DCameraType");
  g->nXRotation = o.getFloat("nXRotation");
  g->nYRotation = o.getFloat("nYRotation");
  g->nZRotation = o.getFloat("nZRotation");
  g->nPerspectiveAngle = o.getFloat("nPerspectiveAngle");
  g->nObjectPos = o.getInt("nObjectPos");
}

void ReadPictureCorrection(JNIEnv* env, jobject host, KR_FRAME_FORMAT_PICTURE_CORRECTION* g) {
  HostObject o(env, host);
  g->nBrightness = o.getFloat("nBrightness");
  g->nContrast = o.getFloat("nContrast");
}

void ReadCropping(JNIEnv* env, jobject host, KR_FRAME_FORMAT_CROPPING* g) {
  HostObject o(env, host);
  g->nCropSelector = o.getInt("nCropSelector");
  g->bCroppingMode = o.getInt("bCroppingMode");
  g->bCroppingApply = o.getInt("bCroppingApply");
  g->nShape = o.getInt("nShape");
  g->nPicturePositionWidth = o.getFloat("nPicturePositionWidth");
  g->nPicturePositionHeight = o.getFloat("nPicturePositionHeight");
  g->nPicturePositionOffsetX = o.getFloat("nPicturePositionOffsetX");
  g->nPicturePositionOffsetY = o.getFloat("nPicturePositionOffsetY");
  g->nCropPositionWidth = o.getFloat("nCropPositionWidth");
  g->nCropPositionHeight = o.getFloat("nCropPositionHeight");
  g->nCropPositionLeft = o.getFloat("nCropPositionLeft");
  g->nCropPositionTop = o.getFloat("nCropPositionTop");
}

void ReadSize(JNIEnv* env, jobject host, KR_FRAME_FORMAT_SIZE* g) {
  HostObject o(env, host);
  g->nWidth = o.getFloat("nWidth");
  g->nHeight = o.getFloat("nHeight");
  g->nRotation = o.getFloat("nRotation");
  g->bFlip = InFlag(o, "bFlip");
  g->bMirror = InFlag(o, "bMirror");
  g->nRotationPreset = o.getInt("nRotationPreset");
}

// A getter's common form: the group cleared, asked of the engine, and
// copied into the host's object whatever the answer.
template <typename Record, typename Ask, typename Copy>
void Get(JNIEnv* env, jobject a1, Ask ask, Copy copy) {
  if (env == nullptr || a1 == nullptr) return;
  HostObject o(env, a1);
  if (!o.ok()) return;
  Record record;
  std::memset(&record, 0, sizeof record);
  ask(&record);
  copy(o, record);
}

}  // namespace

void ISetShapeProperty(JNIEnv* env, jobject, jint a1, jobject a2, jobject a3, jobject a4, jobject a5, jobject a6,
                       jobject a7, jobject a8, jobject a9, jobject a10, jobject a11, jobject a12, jobject, jobject,
                       jobject a15, jobject a16) {
  KrShapePropertyRecord record;
  std::memset(&record, 0, sizeof record);
  record.type = 342;
  record.recordUndo = 1;
  record.mask = static_cast<uint32_t>(a1);
  LockedBitmap locked;
  if (env != nullptr) {
    if (record.has(kKrShapeQuickStyle)) {
      HostObject o(env, a2);
      record.quickStyle.nQuickStyleFrameType = o.getInt("nQuickStyleFrameType");
      record.quickStyle.nShapePreset = o.getInt("nShapePreset");
      record.quickStyle.nLinePreset = o.getInt("nLinePreset");
      record.quickStyle.nPicturePreset = o.getInt("nPicturePreset");
    }
    if (record.has(kKrShapeFill) && !ReadFill(env, a3, &record.fill, &locked)) return;
    if (record.has(kKrShapeLineColor)) ReadLineColor(env, a4, &record.lineColor);
    if (record.has(kKrShapeLineStyle)) ReadLineStyle(env, a5, &record.lineStyle);
    if (record.has(kKrShapeShadow)) ReadShadow(env, a6, &record.shadow);
    if (record.has(kKrShapeReflection)) ReadReflection(env, a7, &record.reflection);
    if (record.has(kKrShapeGlow)) ReadGlow(env, a8, &record.glow);
    if (record.has(kKrShapeSoftEdge)) ReadSoftEdge(env, a9, &record.softEdge);
    if (record.has(kKrShape3DFormat)) Read3DFormat(env, a10, &record.format3D);
    if (record.has(kKrShape3DRotation)) Read3DRotation(env, a11, &record.rotation3D);
    if (record.has(kKrShapePictureCorrection)) ReadPictureCorrection(env, a12, &record.pictureCorrection);
    if (record.has(kKrShapeCropping)) ReadCropping(env, a15, &record.cropping);
    if (record.has(kKrShapeSize)) ReadSize(env, a16, &record.size);
  }
  alignas(8) uint8_t bytes[kKrShapePropertyRecordSize];
  KrEncodeShapeProperty(record, bytes);
  KrSetGUIEvent(bytes, BEventProcess);
}

void IGetShapeQuickStyleInfo(JNIEnv* env, jobject, jobject a1) {
  if (env == nullptr || a1 == nullptr) return;
  HostObject o(env, a1);
  if (!o.ok()) return;
  KR_FRAME_FORMAT_QUICK_STYLE r;
  std::memset(&r, 0, sizeof r);
  r.nQuickStyleFrameType = o.getInt("nQuickStyleFrameType");
  KrGetFrameQuickStyle_Editor(&r);
  o.setInt("nQuickStyleFrameType", r.nQuickStyleFrameType);
  o.setInt("nShapePreset", r.nShapePreset);
  o.setInt("nLinePreset", r.nLinePreset);
  o.setInt("nPicturePreset", r.nPicturePreset);
}

void IGetShapeFillInfo(JNIEnv* env, jobject, jobject a1) {
  Get<KR_FRAME_FORMAT_FILL>(env, a1, KrGetFrameFill_Editor, [](HostObject& o, const KR_FRAME_FORMAT_FILL& r) {
    o.setInt("nFillSelector", r.nFillSelector);
    OutColour(o, "nSolidColor", r.nSolidColor);
    OutColour(o, "nGradientStartColor", r.stops[0].nColor);
    OutColour(o, "nGradientEndColor", r.stops[1].nColor);
    o.setInt("nSolidTransparency", r.nSolidTransparency);
    o.setInt("nGradientType", r.nGradientType);
    o.setInt("nGradientDirection", r.nGradientDirection);
    o.setInt("nGradientAngle", r.nGradientAngle);
    o.setInt("nPictureTransparency", r.nPictureTransparency);
  });
}

void IGetShapeLineColorInfo(JNIEnv* env, jobject, jobject a1) {
  Get<KR_FRAME_FORMAT_LINE_COLOR>(env, a1, KrGetFrameLineColor_Editor,
                                  [](HostObject& o, const KR_FRAME_FORMAT_LINE_COLOR& r) {
                                    o.setInt("nLineColorSelector", r.nLineColorSelector);
                                    OutColour(o, "nSolidColor", r.nSolidColor);
                                    o.setInt("nSolidTransparency", r.nSolidTransparency);
                                    o.setInt("nGradientPresetColors", r.nGradientPresetColors);
                                    o.setInt("nGradientType", r.nGradientType);
                                    o.setInt("nGradientDirection", r.nGradientDirection);
                                    o.setInt("nGradientAngle", r.nGradientAngle);
                                    o.setInt("nGradientStopNumbers", r.nGradientStopNumbers);
                                  });
}

void IGetShapeLineStyleInfo(JNIEnv* env, jobject, jobject a1) {
  Get<KR_FRAME_FORMAT_LINE_STYLE>(env, a1, KrGetFrameLineStyle_Editor,
                                  [env](HostObject& o, const KR_FRAME_FORMAT_LINE_STYLE& r) {
                                    o.setInt("nWidth", r.nWidth);
                                    o.setInt("nCompoundType", r.nCompoundType);
                                    o.setInt("nDashType", r.nDashType);
                                    o.setInt("nCapType", r.nCapType);
                                    o.setInt("nJoinType", r.nJoinType);
                                    jobject arrow = o.getObject("stArrow", kArrowClass);
                                    if (arrow == nullptr) return;
                                    HostObject a(env, arrow);
                                    a.setInt("nBeginType", r.stArrow.nBeginType);
                                    a.setInt("nEndType", r.stArrow.nEndType);
                                    a.setInt("nBeginSize", r.stArrow.nBeginSize);
                                    a.setInt("nEndSize", r.stArrow.nEndSize);
                                  });
}

void IGetShapeShadowInfo(JNIEnv* env, jobject, jobject a1) {
  Get<KR_FRAME_FORMAT_SHADOW>(env, a1, KrGetFrameShadow_Editor, [](HostObject& o, const KR_FRAME_FORMAT_SHADOW& r) {
    o.setInt("nPreset", r.nPreset);
    OutColour(o, "nColor", r.nColor);
    o.setInt("nTransparency", r.nTransparency);
    o.setFloat("nSize", r.nSize);
    o.setFloat("nBlur", r.nBlur);
    o.setFloat("nAngle", r.nAngle);
    o.setFloat("nDistance", r.nDistance);
  });
}

void IGetShapeReflectionInfo(JNIEnv* env, jobject, jobject a1) {
  Get<KR_FRAME_FORMAT_REFLECTION>(env, a1, KrGetFrameReflection_Editor,
                                  [](HostObject& o, const KR_FRAME_FORMAT_REFLECTION& r) {
                                    o.setInt("nPreset", r.nPreset);
                                    o.setInt("nTransparency", r.nTransparency);
                                    o.setFloat("nSize", r.nSize);
                                    o.setFloat("nDistance", r.nDistance);
                                    o.setFloat("nBlur", r.nBlur);
                                  });
}

void IGetShapeGlowInfo(JNIEnv* env, jobject, jobject a1) {
  Get<KR_FRAME_FORMAT_GLOW>(env, a1, KrGetFrameGlow_Editor, [](HostObject& o, const KR_FRAME_FORMAT_GLOW& r) {
    o.setInt("nPreset", r.nPreset);
    OutColour(o, "nColor", r.nColor);
    o.setFloat("nSize", r.nSize);
    o.setInt("nTransparency", r.nTransparency);
  });
}

void IGetShapeSoftEdgeInfo(JNIEnv* env, jobject, jobject a1) {
  Get<KR_FRAME_FORMAT_SOFTEDGE>(env, a1, KrGetFrameSoftEdge_Editor,
                                [](HostObject& o, const KR_FRAME_FORMAT_SOFTEDGE& r) {
                                  o.setInt("nPreset", r.nPreset);
                                  o.setFloat("nSize", r.nSize);
                                });
}

void IGetShape3DFormatInfo(JNIEnv* env, jobject, jobject a1) {
  Get<KR_FRAME_FORMAT_3D_FORMAT>(env, a1, KrGetFrame3DFormat_Editor,
                                 [](HostObject& o, const KR_FRAME_FORMAT_3D_FORMAT& r) {
                                   o.setInt("nBevelTopType", r.nBevelTopType);
                                   o.setFloat("nBevelTopWidth", r.nBevelTopWidth);
                                   o.setFloat("nBevelTopHeight", r.nBevelTopHeight);
                                   o.setInt("nBevelBottomType", r.nBevelBottomType);
                                   o.setFloat("nBevelBottomWidth", r.nBevelBottomWidth);
                                   o.setFloat("nBevelBottomHeight", r.nBevelBottomHeight);
                                   OutColour(o, "nDepthColor", r.nDepthColor);
                                   o.setFloat("nBackDepth", r.nBackDepth);
                                   OutColour(o, "nContourColor", r.nContourColor);
                                   o.setFloat("nContourSize", r.nContourSize);
                                   o.setInt("nSurfaceMaterial", r.nSurfaceMaterial);
                                   o.setInt("nSurfaceLight", r.nSurfaceLight);
                                   o.setFloat("nSurfaceAngle", r.nSurfaceAngle);
                                 });
}

void IGetShape3DRotationInfo(JNIEnv* env, jobject, jobject a1) {
  Get<KR_FRAME_FORMAT_3D_ROATION>(env, a1, KrGetFrame3DRotation_Editor,
                                  [](HostObject& o, const KR_FRAME_FORMAT_3D_ROATION& r) {
                                    o.setInt("nPreset", r.nPreset);
                                    o.setInt("n3DCameraType", r.n3DCameraType);
                                    o.setFloat("nXRotation", r.nXRotation);
                                    o.setFloat("nYRotation", r.nYRotation);
                                    o.setFloat("nZRotation", r.nZRotation);
                                    o.setFloat("nPerspectiveAngle", r.nPerspectiveAngle);
                                    o.setInt("nObjectPos", r.nObjectPos);
                                  });
}

void IGetShapePictureCorrectionInfo(JNIEnv* env, jobject, jobject a1) {
  Get<KR_FRAME_FORMAT_PICTURE_CORRECTION>(env, a1, KrGetFramePictureCorrection_Editor,
                                          [](HostObject& o, const KR_FRAME_FORMAT_PICTURE_CORRECTION& r) {
                                            o.setFloat("nBrightness", r.nBrightness);
                                            o.setFloat("nContrast", r.nContrast);
                                          });
}

void IGetShapeSizeInfo(JNIEnv* env, jobject, jobject a1) {
  Get<KR_FRAME_FORMAT_SIZE>(env, a1, KrGetFrameSize_Editor, [](HostObject& o, const KR_FRAME_FORMAT_SIZE& r) {
    o.setFloat("nWidth", r.nWidth);
    o.setFloat("nHeight", r.nHeight);
    o.setFloat("nRotation", r.nRotation);
    o.setBool("bFlip", r.bFlip);
    o.setBool("bMirror", r.bMirror);
  });
}

void IGetGradientDrawColorInfo(JNIEnv* env, jobject, jobject a1) {
  if (env == nullptr || a1 == nullptr) return;
  HostObject o(env, a1);
  if (!o.ok()) return;
  const uint32_t colour = InColour(o, "lSelectedColor");
  const int32_t bright = o.getBool("bBright") ? 1 : 0;
  uint32_t c1 = 0, c2 = 0, c3 = 0;
  if (B_GetGradientDrawColorInfo(bright, colour, &c1, &c2, &c3) != 0) {
    OutColour(o, "lColor1", c1);
    OutColour(o, "lColor2", c2);
    OutColour(o, "lColor3", c3);
    o.setBool("bSupport", 1);
  } else {
    o.setBool("bSupport", 0);
  }
}

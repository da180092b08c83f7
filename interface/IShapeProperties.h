// The host's shape-format panel: ISetShapeProperty sends any set of the
// selected object's format groups in one shape-property record (event
// 342), and the getters read one group back each into the host's object.
// Colours travel in the host's long fields: their low 32 bits in, the
// engine's colour sign-extended out.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// a1 the mask of the groups to send; a2 quick style, a3 fill, a4 line
// colour, a5 line style, a6 shadow, a7 reflection, a8 glow, a9 soft edge,
// a10 3-D format, a11 3-D rotation, a12 picture correction, a15 cropping,
// a16 size (a13 and a14 are not used). A fill bitmap that cannot be used
// sends nothing.
KR_EXPORT_ATTR void ISetShapeProperty(JNIEnv* env, jobject host, jint a1, jobject a2, jobject a3, jobject a4,
                                      jobject a5, jobject a6, jobject a7, jobject a8, jobject a9, jobject a10,
                                      jobject a11, jobject a12, jobject a13, jobject a14, jobject a15,
                                      jobject a16);

KR_EXPORT_ATTR void IGetShapeQuickStyleInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetShapeFillInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetShapeLineColorInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetShapeLineStyleInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetShapeShadowInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetShapeReflectionInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetShapeGlowInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetShapeSoftEdgeInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetShape3DFormatInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetShape3DRotationInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetShapePictureCorrectionInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetShapeSizeInfo(JNIEnv* env, jobject host, jobject a1);
// Reads lSelectedColor and bBright; with shades: lColor1-3 and bSupport
// true, else bSupport false only.
KR_EXPORT_ATTR void IGetGradientDrawColorInfo(JNIEnv* env, jobject host, jobject a1);
KR_END_C

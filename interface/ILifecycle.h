// The host's settings, version and document-state functions, the interface
// handle functions, and the exports kept for the host that do nothing.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// Settings.
KR_EXPORT_ATTR void ISetHeapSize(JNIEnv* env, jobject host, jint a1);  // MiB
KR_EXPORT_ATTR void ISetLocale(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR void setTempFolder(JNIEnv* env, jobject host, jstring a1);
// The font-file and bookmark buffers are filled by the host itself
// (impNativeGetFontPathBuffer, impNativeGetBookmarkPathBuffer) and the
// bookmark folder comes with IOpen and INewDocument: these two change
// nothing and answer 0.
KR_EXPORT_ATTR jint ISetFontPath(JNIEnv* env, jobject host, jstring a1);
KR_EXPORT_ATTR jint ISetBookmarkPath(JNIEnv* env, jobject host, jstring a1);

// Interface handles: one engine instance per handle. Handles cross to the
// host as 64-bit values.
KR_EXPORT_ATTR jlong IInitInterfaceHandle(JNIEnv* env, jobject host);
// 1 when the handle became current (any non-zero answer of the engine), else 0.
KR_EXPORT_ATTR jint ISetInterfaceHandle(JNIEnv* env, jobject host, jlong a1);
KR_EXPORT_ATTR void IDeleteInterfaceHandle(JNIEnv* env, jobject host, jlong a1);
KR_EXPORT_ATTR jlong IGetInterfaceHandleValue(JNIEnv* env, jobject host);

// Version and document state. IGetEngineVersion is a plain function of its
// option: 1 major, 2 interface, 3 release version; 0 for any other option.
KR_EXPORT_ATTR jint IGetEngineVersion(jint a_nOpt);
KR_EXPORT_ATTR jint IGetDocType(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IDocumentModified(JNIEnv* env, jobject host);  // 1 or 0
KR_EXPORT_ATTR void ISetForceDocumentModified(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IPageModified(JNIEnv* env, jobject host, jint a1);  // 1 or 0

// Kept for the host; they do nothing.
KR_EXPORT_ATTR void IChangeDisplay(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void IPivotScreen(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void ISetPreview(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void ISetPreviewTimerCB(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void IExitPreview(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void ISetCompBackColor(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void IGetTouchInfoEX(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void IGetImgToPDF(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void IGetPageToBitmap(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void IGetShapeEffect(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void ISetShapeEffect(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void IGetShapePictureColorInfo(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void IGetShapeArtisticEffectInfo(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void IGetShapeCroppingInfo(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void IGetShapeLocationInfo(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void IGetShapeTextBoxInfo(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetShapeStyleNum(JNIEnv* env, jobject host);  // 0
KR_EXPORT_ATTR jint IGetTableDrawMode(JNIEnv* env, jobject host);  // 0
// Reads the int fields nX, nY, nPage, bSPos and bResult of a1, uses none of
// them and answers 0.
KR_EXPORT_ATTR jint IPDFGetExtBitmap(JNIEnv* env, jobject host, jobject a1);
KR_END_C

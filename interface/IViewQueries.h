// The host's questions about the view: the configuration, the viewer
// properties, the screen and page-map position, the frame-detection area,
// the touch point, the displayed pages, the invalid rectangle, the scroll
// and ruler information and the mark rectangles. Each calls its engine
// query on the host's thread and copies the answer into the host object
// (or from it into the engine); none sends an event.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// nCurPage, nTotalPages, bBGLoad, nZoomRatio, the six possibleScroll*
// booleans of scrollInfo, nRotateAngle, nMinZoom, nMaxZoom, nReflowState,
// nZoomLevel, bContinuousMode, nFitToWidthZoomValue, nFitToHeightZoomValue,
// nDocExtType, nOnlyOnePage.
KR_EXPORT_ATTR void IGetConfig(JNIEnv* env, jobject host, jobject a1);
// The viewer properties into and from a QV$PROPERTIES object (colours as
// the host's RGB).
KR_EXPORT_ATTR void IGetProperties(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void ISetProperties(JNIEnv* env, jobject host, jobject a1);
// The same with a record in the host's native memory at address a1.
KR_EXPORT_ATTR void IGetViewerProperties(JNIEnv* env, jobject host, jlong a1);
KR_EXPORT_ATTR void ISetViewerProperties(JNIEnv* env, jobject host, jlong a1);
// nX, nY, nWidth, nHeight, nMapX, nMapY, nMapWidth, nMapHeight.
KR_EXPORT_ATTR void IGetScreenPos(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetFrameDetectionArea(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void ISetFrameDetectionArea(JNIEnv* env, jobject host, jobject a1);
// Entry a1 of the multi-selection: its values 0 and 2-13 into the int
// array a2.
KR_EXPORT_ATTR void IGetMultiSelectPointInfo(JNIEnv* env, jobject host, jint a1, jintArray a2);
// Maps a1's nX, nY and nPage with its bSPos flags; bResult the answer.
KR_EXPORT_ATTR void IGetTouchInfo(JNIEnv* env, jobject host, jobject a1);
// The displayed pages into the page objects of the array a1 (up to its
// first null element).
KR_EXPORT_ATTR void IGetPageDisplayInfo(JNIEnv* env, jobject host, jobjectArray a1);
KR_EXPORT_ATTR void IGetInvalidRect(JNIEnv* env, jobject host, jobject a1);
// -1 (a1 untouched) when the query answers -1, else its answer with
// nWidth, nHeight, nCurPosX, nCurPosY and bGaroScroll copied.
KR_EXPORT_ATTR jint IGetScrollInfo_Editor(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetRulerbarPgInfo(JNIEnv* env, jobject host, jobject a1);
// Up to a2 16-bit values of marked rectangles (four each) into a1; the
// count of rectangles.
KR_EXPORT_ATTR jint IGetTextMarkRectInfo(JNIEnv* env, jobject host, jshortArray a1, jint a2);
KR_EXPORT_ATTR jint IGetCellMarkRectInfo(JNIEnv* env, jobject host, jshortArray a1, jint a2);
KR_END_C

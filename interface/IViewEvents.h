// The host's view and navigation functions: page moves, zoom, view modes,
// scrolling, rotation, screen changes, the page map, the timer, suspend and
// resume, cancel, redraw, thumbnails, flicks and the view switches. Each posts
// one GUI event and answers the dispatcher's status; an argument value with
// no event (ISetPageMap modes above 5, ISetModeStatus and ISetScreenMode
// values other than 0 and 1) answers -259 and posts nothing.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// a1 0..5 moves by direction; any other value goes to page a2.
KR_EXPORT_ATTR jint IMovePage(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint IZoomInOut(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint ISetZoom(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4, jint a5,
                             jint a6, jint a7, jint a8, jint a9, jint a10, jint a11);
KR_EXPORT_ATTR jint ISetViewMode(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IScroll(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4, jint a5);
KR_EXPORT_ATTR jint IRotatePage(JNIEnv* env, jobject host, jint a1, jint a2);
// a1 is the orientation (stored as 1 when non-zero); a2..a5 the new screen.
KR_EXPORT_ATTR jint IChangeScreen(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                                  jint a5);
KR_EXPORT_ATTR jint ISetPageMap(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                                jint a5, jint a6);
KR_EXPORT_ATTR jint ITimer(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint ISlideShowContinue(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IThreadSuspend(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ICancel(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IReDraw(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IThumbnail(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                               jint a5);
KR_EXPORT_ATTR jint IFlick(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint IGetRulerbarImage(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint IScrollAndFitToWidth(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
KR_EXPORT_ATTR jint IChangeViewMode(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                                    jint a5, jint a6);
KR_EXPORT_ATTR jint ISetModeStatus(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetWebMode(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetPrintMode(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IHIDAction(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                               jint a5, jint a6);
KR_EXPORT_ATTR jint ISetScreenMode(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IEditPageRedrawBitmap(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IPopupOffset(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                                 jint a5);
// a5 is the image path.
KR_EXPORT_ATTR jint IGetPageThumbnail(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                                      jstring a5, jint a6);
KR_EXPORT_ATTR jint INoMarginView(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IClearFrameSet(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetGuides(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint ISetPageMode(JNIEnv* env, jobject host, jint a1);
KR_END_C

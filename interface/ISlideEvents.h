// The host's slide functions: the slide manager's, slide-note and slide-show
// events (each posts one GUI event and answers the dispatcher's status
// unless said otherwise) and the slide and slide-show queries, which call
// the engine's exported queries on the host's thread.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// a1 0..9 chooses the event (1030, 1024, 1025, 1027, 1028, 1029, 1041,
// 1046, 1047, 1048); a2 and a3 go at +4 and +8. Other a1 values post
// nothing and answer -259.
KR_EXPORT_ATTR jint ISlideManage(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
KR_EXPORT_ATTR jint IInsertTextBox(JNIEnv* env, jobject host, jint a1);
// The note text of slide a1: a3 UTF-16 units of a2 (at most 2,050 and the
// string's own length); none with a null a2 or a3 <= 0.
KR_EXPORT_ATTR jint ISlideNoteInput(JNIEnv* env, jobject host, jint a1, jstring a2, jint a3);
KR_EXPORT_ATTR jint ISlideObjStart(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
KR_EXPORT_ATTR jint ISlideNote(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
KR_EXPORT_ATTR jint ISlideShow(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                               jint a5, jboolean a6, jboolean a7);
KR_EXPORT_ATTR jint ISlideObjInsert(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
KR_EXPORT_ATTR jint ISlideObjStartEx(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4);
KR_EXPORT_ATTR jint IGetMasterSlideImage(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint ISlideShowPlay(JNIEnv* env, jobject host, jint a1, jint a2, jint a3,
                                   jboolean a4);
KR_EXPORT_ATTR jint IStopSlideEffect(JNIEnv* env, jobject host);
// a2 is the host's RGB colour.
KR_EXPORT_ATTR jint ISetSlideBackgroundColor(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint ISetSlideHide(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR void ISetSlideShowEffect(JNIEnv* env, jobject host, jint a1, jint a2, jint a3,
                                        jint a4, jint a5, jint a6, jint a7);
KR_EXPORT_ATTR void ISetSlideAnimationAdd(JNIEnv* env, jobject host, jint a1, jint a2, jint a3,
                                          jint a4, jint a5, jint a6, jint a7, jint a8);
KR_EXPORT_ATTR void ISetSlideAnimation(JNIEnv* env, jobject host, jint a1, jint a2, jint a3,
                                       jint a4, jint a5, jint a6, jint a7, jint a8);
KR_EXPORT_ATTR void ISetAnimationDelete(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR void ISetAnimationMove(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint ISetPPTSlideGLSync(JNIEnv* env, jobject host);

// Queries.
KR_EXPORT_ATTR jint IGetSlideShowPlay(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint IIsSlideShow(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IIsLastSlideShow(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IIsSlideShowing(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetIsSlideHide(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IGetSlideLayout(JNIEnv* env, jobject host, jint a1);
// The host's RGB colour of the slide's background (the answer -1 passes
// through the conversion as the engine's -1 does).
KR_EXPORT_ATTR jint IGetSlideBackgroundColor(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IGetSlideAnimationList_Count(JNIEnv* env, jobject host);
// Null for a slide without notes.
KR_EXPORT_ATTR jstring IGetSlideNoteString(JNIEnv* env, jobject host, jint a1);
// Null when no video is selected.
KR_EXPORT_ATTR jstring IGetVideoPath(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IIsNoneEffect(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint IGetIsValidateScreenSlides(JNIEnv* env, jobject host);
// Slide a1's transition into a2: nEffectType, nOptionType, nDuration,
// bAdvClick, bAdvTime, nAdvTime.
KR_EXPORT_ATTR void IGetSlideShowEffect(JNIEnv* env, jobject host, jint a1, jobject a2);
// Effect a1 of the current slide into a2 (nPageNum the current slide).
KR_EXPORT_ATTR void IGetAnimationInfo(JNIEnv* env, jobject host, jint a1, jobject a2);
// The second display's point for screen point (a1, a2) into a3's nPosX
// and nPosY.
KR_EXPORT_ATTR void IGetDualViewPosForSlideShow(JNIEnv* env, jobject host, jint a1, jint a2, jobject a3);
KR_EXPORT_ATTR jint IIsNextEffect(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IStopFlicking(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IIsWaiting(JNIEnv* env, jobject host);
// The selected video's rectangle into a1's left, top, right and bottom;
// the engine's answer.
KR_EXPORT_ATTR jint IGetVideoRect(JNIEnv* env, jobject host, jobject a1);
// The video of the show at screen point (a1, a2): its rectangle into a3
// and its path; null (a3 untouched) when none lies there.
KR_EXPORT_ATTR jstring IGetSlideShowVideoInfo(JNIEnv* env, jobject host, jint a1, jint a2, jobject a3);
KR_EXPORT_ATTR void IGetSlideAreaForSlideShow(JNIEnv* env, jobject host, jobject a1);
KR_END_C

// The host's pen, memo and spelling functions: the pen and spelling events
// (each posts one GUI event and answers the dispatcher's status unless
// said otherwise), the pen-data queries, the memo (comment) commands and
// the misspelled-word query, which call the engine on the host's thread.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// ---- pen events ----
KR_EXPORT_ATTR jint ISetCorvaPenShow(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ICorvaPenAllErase(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint ISetMarkingByPen(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4);
// a1 the tool (1-17 or 22; another value posts 0), a2 its option.
KR_EXPORT_ATTR jint ISetPenMode(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint ISetClearAllPen(JNIEnv* env, jobject host, jint a1);
// a1 is the host's RGB colour.
KR_EXPORT_ATTR jint ISetPenColor(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetPenSize(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetPenTransparency(JNIEnv* env, jobject host, jint a1);
// a5 points of the four arrays (at most 100, and no more than the shortest
// array holds).
KR_EXPORT_ATTR jint ISetPenPosition(JNIEnv* env, jobject host, jintArray a1, jintArray a2, jintArray a3,
                                    jintArray a4, jint a5);

// ---- spelling events ----
// The misspelled word a1 and its place; answers 1.
KR_EXPORT_ATTR jint ISpellCheckWrong(JNIEnv* env, jobject host, jstring a1, jint a2, jint a3, jint a4, jint a5,
                                     jint a6, jint a7, jint a8);
// Replaces the misspelled word a1 by a2.
KR_EXPORT_ATTR jint IReplaceWrongSpell(JNIEnv* env, jobject host, jstring a1, jstring a2);
KR_EXPORT_ATTR jint ISpellCheckScreen(JNIEnv* env, jobject host, jint a1);

// ---- pen data ----
KR_EXPORT_ATTR jint IIsPenDataForSlideShow(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetCorvaPenDrawMode(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IGetCorvaPenDrawMode(JNIEnv* env, jobject host);
// 1 while the pen's marks are shown.
KR_EXPORT_ATTR jint IsPenDrawFrameShow(JNIEnv* env, jobject host);
// The PDF pen's fill colour, as the host gives it.
KR_EXPORT_ATTR void ISetFillColor(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IIsPenDataForFreeDraw(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IDeletePenDataForSlideShow(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IDeletePenDataForFreeDraw(JNIEnv* env, jobject host);

// ---- memos ----
// Memo command a1 with the host's memo object a2 (bShow, nMemoId, strMemo,
// nXPos, nYPos): 1 when the engine answered non-zero; 0 for commands 5 and
// above 14, which are not sent.
KR_EXPORT_ATTR jint IMemoCommand(JNIEnv* env, jobject host, jint a1, jobject a2);

// ---- spelling ----
// The misspelled word at (a1, a2), or null.
KR_EXPORT_ATTR jstring IGetWrongSpell(JNIEnv* env, jobject host, jint a1, jint a2);
KR_END_C

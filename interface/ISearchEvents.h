// The host's search, bookmark, hyperlink and bookclip functions. Each posts
// one GUI event and answers the dispatcher's status.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
KR_EXPORT_ATTR jint IBookMarkOnOff(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISaveBookMark(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IApplyBookMark(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IRemoveBookMark(JNIEnv* env, jobject host, jstring a1);
KR_EXPORT_ATTR jint IRemoveAllBookMark(JNIEnv* env, jobject host);
// a1 the search text; a5 non-zero adds option 16.
KR_EXPORT_ATTR jint ISearchStart(JNIEnv* env, jobject host, jstring a1, jint a2, jint a3, jint a4,
                                 jint a5);
// a1 the text to find, a5 its replacement (may be null).
KR_EXPORT_ATTR jint ISetReplace(JNIEnv* env, jobject host, jstring a1, jint a2, jint a3, jint a4,
                                jstring a5, jint a6);
KR_EXPORT_ATTR jint ISheetFindReplace(JNIEnv* env, jobject host, jstring a1, jstring a2, jint a3);
KR_EXPORT_ATTR jint ISearchStop(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IFindWordStart(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint IFindWordNext(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IFindWordNextByPos(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint IFindWordStop(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IHyperLink(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
KR_EXPORT_ATTR jint IHyperLinkEnd(JNIEnv* env, jobject host);
// a1 the host's bookclip object (String fields szClipName and szFilePath).
KR_EXPORT_ATTR jint IApplyBookClip(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR jint IBookmarkEditor(JNIEnv* env, jobject host, jint a1, jstring a2);
KR_EXPORT_ATTR jint IHyperlinkEditor(JNIEnv* env, jobject host, jstring a1, jstring a2);
KR_END_C

// The host's PDF functions: the outline (bookmarks), the annotation list,
// document information, rectangles for the view, the annotation-edit entries
// (which this engine does not act on) and the navigation events (go to an
// annotation or an outline entry, show annotations, count them).
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
KR_EXPORT_ATTR jint IGetPDFBookmarkCount(JNIEnv* env, jobject host, jint a1);
// Entry a3 of the children of a1 into the host object a4 (item, nTitleLen,
// szTitle, HasKids, BookmarkType, nURLLen, szURL, color, font_style); the
// whole level is read again on every call. 1 copied, 0 for an index
// outside the level (nothing copied).
KR_EXPORT_ATTR jint IGetPDFBookmarkList(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jobject a4);
// Annotation a1 into the host object a2 (nPageNum, nIndex, nType, rect,
// AnnotItem, nStyle, pText, nTime, nSubType, nLineStyle); the answer.
KR_EXPORT_ATTR jint IGetPDFAnnotationListItem(JNIEnv* env, jobject host, jint a1, jobject a2);
KR_EXPORT_ATTR jint IHasPDFAnnots(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IHasPDFText(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IPDFUpdated(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IPDFSaveAnnot(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jstring IGetPDFAuthor(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jstring IGetPDFTitle(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint ISetPDFBgColor(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR void ISetPDFAnnotationMoveable(JNIEnv* env, jobject host, jint a1);
// Page a1's rectangle (a2-a5) for mode a6 in view pixels into a7[0..3].
KR_EXPORT_ATTR void IPDFMapRectToView(JNIEnv* env, jobject host, jint a1, jfloat a2, jfloat a3, jfloat a4,
                                      jfloat a5, jint a6, jintArray a7);
KR_EXPORT_ATTR void IPDFMapRectToViewEX(JNIEnv* env, jobject host, jint a1, jintArray a2);
KR_EXPORT_ATTR void IModifyPDFAnnotation(JNIEnv* env, jobject host, jint a1, jstring a2, jint a3);
KR_EXPORT_ATTR void ICreatePDFAnnotation(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR void ICreatePDFStickyNote(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR void ICreatePDFPendraw(JNIEnv* env, jobject host);
KR_EXPORT_ATTR void IRemovePDFAnnotation(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IRemoveAllPDFAnnotation(JNIEnv* env, jobject host);

// Navigation events.
KR_EXPORT_ATTR jint IGotoAnnotation(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4, jint a5,
                                    jint a6, jint a7, jint a8, jint a9);
// The outline entry with handle a1 (KrGetPDFTOCList's item).
KR_EXPORT_ATTR jint IGotoPDFBookmark(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IAnnotationShow(JNIEnv* env, jobject host, jint a1);
// The count comes back through the host callback (message 1545).
KR_EXPORT_ATTR jint IGetPDFAnnotationCount(JNIEnv* env, jobject host, jint a1);
KR_END_C

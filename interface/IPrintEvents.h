// The host's print functions and the thumbnails made by printing: all post
// the print record (type 40) and answer the dispatcher's status.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// a1 paper size, a2 first page, a3 last page, a4 source path, a5 print option.
KR_EXPORT_ATTR jint ISetPrint(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jstring a4,
                              jint a5);
// As ISetPrint, then a6 page boundary, a7 output path, a8..a11 margins
// (left, top, right, bottom).
KR_EXPORT_ATTR jint ISetPrintEx(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jstring a4,
                                jint a5, jstring a6, jstring a7, jint a8, jint a9, jint a10,
                                jint a11);
// a1 first page, a2 last page, a3 source path, a4 print option, a5 page
// boundary, a6 output path, a7 width, a8 height.
KR_EXPORT_ATTR jint ISetThumbnailByPrint(JNIEnv* env, jobject host, jint a1, jint a2, jstring a3,
                                         jint a4, jstring a5, jstring a6, jint a7, jint a8);
// a1 paper size, a2 first page, a3 last page, a4 width, a5 height, a6 output
// path, a7 print option.
KR_EXPORT_ATTR jint ISaveThumbnailAt(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                                     jint a5, jstring a6, jint a7);
KR_END_C

// The host's lifecycle and document functions that post GUI events: start-up
// and finalise, open, open with password, close, new, save, export to PDF and
// the document edit commands. Each answers the dispatcher's status. Strings
// are copied as UTF-8, cut at their field's capacity.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// a1 screen width, a2 height, a3 scroll type, a4 bookmark type, a5
// use-bookmark flag (its low byte), a6, a7 frame-buffer swap, a8 resolution in
// dpi (0: 200).
KR_EXPORT_ATTR jint IInitialize(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                                jint a5, jint a6, jint a7, jint a8);
KR_EXPORT_ATTR jint IFinalize(JNIEnv* env, jobject host, jint a1);
// Stores the locale a12, the temporary folder a14, the bookmark folder a15 and
// the orientation a13 first, then posts the open of the path a1 with the
// background colour a5 and the text colour a6 (a6 as given for plain text).
KR_EXPORT_ATTR jint IOpen(JNIEnv* env, jobject host, jstring a1, jint a2, jint a3, jint a4, jint a5,
                          jint a6, jint a7, jint a8, jint a9, jint a10, jint a11, jint a12,
                          jint a13, jstring a14, jstring a15);
// Opens the path a1 with the password a2. The password lives only in the
// record, which is wiped before the call returns.
KR_EXPORT_ATTR jint IOpenEx(JNIEnv* env, jobject host, jstring a1, jstring a2);
KR_EXPORT_ATTR jint IClose(JNIEnv* env, jobject host, jint a1);
// As IOpen's settings: locale a6, orientation a7, temporary folder a8,
// bookmark folder a9; then posts the new document a1.
KR_EXPORT_ATTR jint INewDocument(JNIEnv* env, jobject host, jstring a1, jint a2, jint a3, jint a4,
                                 jint a5, jint a6, jint a7, jstring a8, jstring a9);
KR_EXPORT_ATTR jint ISaveDocument(JNIEnv* env, jobject host, jstring a1, jint a2);
// Exports to the path a1 the first a2 pages listed in the int array a3 (at
// most 1,024, and no more than the array holds; a2 = 0: every page).
KR_EXPORT_ATTR jint IExportPDF(JNIEnv* env, jobject host, jstring a1, jint a2, jintArray a3);
// a1 selects the command (0..6), a2 a value and a3 a text for commands 2, 3, 4
// and 6; any other a1 answers -259 and posts nothing.
KR_EXPORT_ATTR jint IEditDocument(JNIEnv* env, jobject host, jint a1, jint a2, jstring a3);
KR_END_C

// The host's editing functions: character input, caret moves and marks,
// paragraph and font attributes, page settings, headers and footers,
// tables and cells, drawing objects and shapes, and inserted pictures and
// videos. Each builds one GUI-event record at fixed offsets (bytes not
// named are 0), posts it and answers the dispatcher's status. An argument
// value with no event type answers -259 and posts nothing.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

// A call runs from the Java host through one of these entries into an event record, then to
// KrSetGUIEvent, whose status comes straight back where the entry returns jint. Nearly all
// arguments are positional jint values, so a swapped or shifted pair still compiles; check their
// order against both the definition and the Java declaration. Names with C linkage can't be
// overloaded, so a new argument list needs a new name.
KR_BEGIN_C
// Text input, caret and paragraph events.
KR_EXPORT_ATTR jint IRedoUndo(JNIEnv* env, jobject host, jint a1);
// The refusal value -259 is kKrEventRefused in interface/IEventPost_p.h. Where an argument picks
// the event type, the check has to come before the post, because a cleared record has type 0,
// which is the start-up event.
KR_EXPORT_ATTR jint IParagraphAlign(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IInputChar(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ICharInsert(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
KR_EXPORT_ATTR jint ICaretMove(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint ISelectAll(JNIEnv* env, jobject host, jint a1);
// The string arrives as a JNI local reference, valid only on this thread and until the function
// returns. Its text therefore has to be copied out during the call; a record must not keep the
// jstring itself.
KR_EXPORT_ATTR jint ISetFontAttribute(JNIEnv* env, jobject host, jstring a1, jint a2, jint a3,
                                      jint a4, jint a5, jint a6, jint a7, jint a8, jint a9,
                                      jint a10, jint a11);
KR_EXPORT_ATTR jint ISetFontStyle(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IChangeCase(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ICaretShow(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ICaretMark(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint IBulletNumbering(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
KR_EXPORT_ATTR jint IIndentation(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetParaAttribute(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                                      jint a5, jint a6, jint a7, jint a8, jint a9, jint a10);
// Once the text leaves Java its length counts in UTF-8 bytes, not characters: ten characters of
// three bytes each take 30 bytes plus the terminator. The shared helpers carry text in two ways:
// KrCopyHostText cuts it to a fixed field, while KrHeapCopyUtf8 keeps all of it in malloc memory
// that its receiver must free.
KR_EXPORT_ATTR jint IInsertString(JNIEnv* env, jobject host, jstring a1, jint a2, jint a3, jint a4);
KR_EXPORT_ATTR jint ISetLineSpace(JNIEnv* env, jobject host, jint a1);
// This takes fourteen values where ISetParaAttribute takes ten, so the two argument lists are not
// interchangeable and a call can't be moved from one to the other by changing the name alone.
KR_EXPORT_ATTR jint ISetParaAttributeMask(JNIEnv* env, jobject host, jint a1, jint a2, jint a3,
                                          jint a4, jint a5, jint a6, jint a7, jint a8, jint a9,
                                          jint a10, jint a11, jint a12, jint a13, jint a14);
// The answer is a jint, so no text comes back through the return value, whatever the name
// suggests.
KR_EXPORT_ATTR jint IGetTextToSpeachString(JNIEnv* env, jobject host, jint a1);

// Document and page settings.
KR_EXPORT_ATTR jint ISetSummaryData(JNIEnv* env, jobject host, jint a1, jstring a2, jstring a3,
                                    jstring a4);
KR_EXPORT_ATTR jint ISetHeaderFooterOption(JNIEnv* env, jobject host, jint a1, jint a2, jint a3,
                                           jint a4);
// The spelling is part of the exported symbol. Changing it here means changing the definition and
// whatever binds to the function by name at the same time.
KR_EXPORT_ATTR jint ISetHaderFooterAction(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
KR_EXPORT_ATTR jint ISetHaderFooterNavigation(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetColumn(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint ISetTextWrapType(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetPaperInfo(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                                  jint a5, jint a6, jint a7, jint a8, jint a9, jint a10);
KR_EXPORT_ATTR jint ISetFormCopyPaste(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetMemoView(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
KR_EXPORT_ATTR jint ISetRefNote(JNIEnv* env, jobject host, jint a1, jint a2);
// With a void return, neither the dispatcher's status nor a refusal can reach the host. The JNI
// descriptor is (I)V, and a Java declaration returning int would not match it.
KR_EXPORT_ATTR void ISetTableDrawMode(JNIEnv* env, jobject host, jint a1);

// Tables and cells.
KR_EXPORT_ATTR jint ISetBorder(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4, jint a5,
                               jint a6, jint a7, jint a8, jint a9, jint a10, jint a11, jint a12);
KR_EXPORT_ATTR jint ISetCellProperty(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                                     jint a5, jint a6);
KR_EXPORT_ATTR jint ISetTableProperty(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                                      jint a5, jint a6, jint a7);
KR_EXPORT_ATTR jint ICreateTable(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4);
KR_EXPORT_ATTR jint ICellEdit(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint ICellInsertDelete(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint ICellMergeSeparate(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
KR_EXPORT_ATTR jint ICellEqualWidthHeight(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetTableStyleInfo(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);

// Drawing objects and shapes.
KR_EXPORT_ATTR jint ISetShapeStyleNum(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetShapeStyle(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetShadowStyle(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetLineShape(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4);
KR_EXPORT_ATTR jint ISetTemplateShape(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint IInsertShape(JNIEnv* env, jobject host, jint a1);
// This is a separate export beside IInsertShape, not an overload of it: one takes two values, the
// other a single one.
KR_EXPORT_ATTR jint IInsertShapeStyle(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint ISetObjPos(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetColors(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
KR_EXPORT_ATTR jint ISetObjTextEdit(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetObjDelete(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetObjResize(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint ISetImageEffect(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                                    jint a5, jint a6);
KR_EXPORT_ATTR jint IShapeInsertEx(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                                   jint a5, jint a6, jint a7);
// Eleven values of one type follow each other, so a dropped argument shows up only as a wrong
// count and a swapped pair not at all. Keep new values at the end so that existing positions hold.
KR_EXPORT_ATTR jint ISetObjectAttribute(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                                        jint a5, jint a6, jint a7, jint a8, jint a9, jint a10,
                                        jint a11);
KR_EXPORT_ATTR jint ISetFrameGroup(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetMultiObjectAlign(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetMultiSelect(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IRotateFrame(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetCroppingMode(JNIEnv* env, jobject host, jint a1, jint a2);

// Pictures and videos: a path, or a host bitmap whose pixels are lent for
// the call.
KR_EXPORT_ATTR jint IImageInsert(JNIEnv* env, jobject host, jstring a1, jobject a2, jint a3, jint a4,
                                 jint a5);
// The path a1 and the string a6 have the same type, so exchanging them compiles. Since the
// bitmap's pixels are lent only for the call, an address of them placed in a record is dead once
// the function returns. The void return leaves the host without a status.
KR_EXPORT_ATTR void IVideoInsert(JNIEnv* env, jobject host, jstring a1, jobject a2, jint a3, jint a4,
                                 jint a5, jstring a6, jint a7);
KR_END_C

// The host's sheet events: cell colours, alignment, formulas and formats,
// rows, columns and cells, sorting and filters, comments, text boxes,
// hyperlinks and conditional formats, and the chart setters of charts in
// word-processor documents and slides. Each builds its GUI-event record
// (bytes not named are 0) and returns the dispatcher's status; arguments
// outside the host interface send nothing and answer -259.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"
#include "viewer/sheet/KrSheetEventRecords.h"

KR_BEGIN_C
// The host object's dwBorderStyle and its six border colours
// (dwBorderLeftColor, Top, Right, Bottom, Vertical, Horizontal).
KR_EXPORT_ATTR jint ISheetBorder(JNIEnv* env, jobject host, jobject a1);
// The fill colour (a host colour).
KR_EXPORT_ATTR jint ISheetSetColor(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISheetSetAlignment(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint ISheetSetAutoFormula(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISheetFunction(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISheetRecalculate(JNIEnv* env, jobject host, jint a1);
// Sheet tabs: a1 0 insert (a2 the name, a6 a flag), 1 nothing (logged), 2
// delete, 3 rename (a2), 4 move (a4 to a5); a3 the sheet.
KR_EXPORT_ATTR jint ISheetEdit(JNIEnv* env, jobject host, jint a1, jstring a2, jint a3, jint a4, jint a5,
                               jint a6);
KR_EXPORT_ATTR jint ISheetFixFrame(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISheetPageBreak(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISheetProtection(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISheetInsertCell(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint ISheetInsertRows(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
KR_EXPORT_ATTR jint ISheetInsertColumns(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
// a1 0 hide, 1 show (rows or columns by a2 and a3).
KR_EXPORT_ATTR jint ISheetShowHideRowCol(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
// a1 0 row height, 1 column width.
KR_EXPORT_ATTR jint ISheetSetRowColSize(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
// a1 0 contents, 1 formats, 2 all.
KR_EXPORT_ATTR jint ISheetClear(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISheetSort(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4);
KR_EXPORT_ATTR jint ISheetFocus(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISheetInputField(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISheetMerge(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISheetWrap(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ICharInput(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISheetFilter(JNIEnv* env, jobject host);
// A filter column's command: a1 the column, a2 1 for the flag, a3 the
// command text (handed to the engine as a KrCStr it owns).
KR_EXPORT_ATTR jint ISheetFilterCommand(JNIEnv* env, jobject host, jint a1, jint a2, jstring a3);
KR_EXPORT_ATTR jint ISheetInsertCommentText(JNIEnv* env, jobject host, jstring a1);
KR_EXPORT_ATTR jint ISheetDeleteCommentText(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IGetNextCommentText(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IGetPrevCommentText(JNIEnv* env, jobject host, jint a1);
// Number format (a1), decimals, separator, currency, negative, accounting,
// date, time and fraction codes, and a tenth value.
KR_EXPORT_ATTR jint ISheetFormat(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6,
                                 jint a7, jint a8, jint a9, jint a10);
KR_EXPORT_ATTR jint ISheetDrawFormulaRange(JNIEnv* env, jobject host, jint a1, jint a2);
// The current condition-format rule with a new rule type (a2) and value
// (the first a3 characters of a4): 0 and nothing sent when there is no
// rule to read.
KR_EXPORT_ATTR jint ISheetEditCF(JNIEnv* env, jobject host, jobject a1, jint a2, jint a3, jcharArray a4);
// The first seven colours of the host's int array.
KR_EXPORT_ATTR jint ISheetSetFormulaRangeColor(JNIEnv* env, jobject host, jintArray a1);
KR_EXPORT_ATTR jint ISheetSetTextboxText(JNIEnv* env, jobject host, jstring a1, jint a2);
// The host object's szHyperText and szHyperLink.
KR_EXPORT_ATTR jint ISetSheetHyperLinkInfo(JNIEnv* env, jobject host, jobject a1);

// Charts of word-processor documents and slides.
KR_EXPORT_ATTR jint ISetChartStyle(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetPPTChartEffect(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint ISetPPTChartRowColChange(JNIEnv* env, jobject host);
KR_END_C


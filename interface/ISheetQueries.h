// The host's questions about an open workbook: the cell and its ranges, the
// format, the sheets, sorting, the condition-format rule, comments, text
// boxes, hyperlinks, selection questions and printed pages. Each calls its
// engine query on the host's thread and copies the answer into the host
// object field by field (ranges as QV$RANGE objects, colours through
// changeRGBColor); none sends an event.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// The cell-information object: tRowHeader, tColumnHeader, wRowHeight,
// wColWidth, tActiveRange, tSelectedRange, tEditTextRange, and the
// formula-error object oFormulaErrInfo (nErrorType, tIndicatorPos) when the
// error kind is 0 to 9.
KR_EXPORT_ATTR void IGetCellInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetFormatInfo(JNIEnv* env, jobject host, jobject a1);
// Tab a2's sheet: szSheetName, bProtectSheet, bFreeze, bPageBreak, bArabic.
KR_EXPORT_ATTR void IGetSheetInfo(JNIEnv* env, jobject host, jobject a1, jint a2);
KR_EXPORT_ATTR jint IGetSheetCount(JNIEnv* env, jobject host);
// The sheet names (KrGetSheetCount() of them; hidden sheets are not named,
// their places stay empty); null when the buffers cannot be had.
KR_EXPORT_ATTR jobjectArray IGetSheetNameList(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint ICanExtendSortRange(JNIEnv* env, jobject host);
// The sort range into the range object a1 (whatever the answer); the answer.
KR_EXPORT_ATTR jint IGetSortRange(JNIEnv* env, jobject host, jobject a1, jint a2);
KR_EXPORT_ATTR void ISetSortRange(JNIEnv* env, jobject host, jobject a1);
// The three sort keys and the sort-by byte into the host's short array: 1,
// or 0 (array untouched) without sort keys.
KR_EXPORT_ATTR jint ISheetGetSortKeyInfo(JNIEnv* env, jobject host, jshortArray a1);
// The condition-format rule: tCFRuleRange, nRuleType, nAverageValue,
// szCFRuleValue; the answer (0 copies nothing).
KR_EXPORT_ATTR jint ISheetGetCFInfo(JNIEnv* env, jobject host, jobject a1);
// The active cell's comment, or null.
KR_EXPORT_ATTR jstring IGetCommentText(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jstring ISheetGetTextBoxText(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint ISheetIsTextBox(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetSheetTextboxRectInfo(JNIEnv* env, jobject host, jintArray a1);
KR_EXPORT_ATTR jint ISheetSetTextboxEditMode(JNIEnv* env, jobject host, jint a1);
// szHyperLink, szHyperText and nType of the active cell's link.
KR_EXPORT_ATTR void IGetSheetHyperLinkInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR jint ISheetIsWholeCols(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint ISheetIsWholeRows(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint ISheetIsSameObjSelected(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint ISheetIsClipboardData(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint ISheetIsObjClicked(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IIsRunningAutoFilter(JNIEnv* env, jobject host);
// The pages printed with a paper size (a1), page width and height (a2, a3)
// and the four margins (a4-a7).
KR_EXPORT_ATTR jint IGetSheetPrintTotalPage(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4,
                                            jint a5, jint a6, jint a7);
KR_EXPORT_ATTR jint IGetCurrentSheetIndex(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetCellType(JNIEnv* env, jobject host);
// Whether the caret of a word-processor document is in a table cell (the
// cells a cell format applies to).
KR_EXPORT_ATTR jint IGetApplyCellCount(JNIEnv* env, jobject host);
KR_END_C

// The print record the page count is asked for (2,228 bytes).
constexpr size_t kKrSheetPrintRecordSize = 2228;

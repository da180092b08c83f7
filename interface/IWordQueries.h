// The host's questions about a word-processor document and its editing
// view: caret, font and paragraph attributes, the object under edit,
// hyperlinks, bookmarks and bookclips, marked text, header and footer
// options, section and paper layout, the summary, guides, tables and cell
// borders, fonts in use, undo state and the yes-or-no questions. Each calls
// its engine query on the host's thread and copies the answer into the host
// object (a1 unless said otherwise) or returns it; none sends an event.
// Colours marked in the records go to the host as its RGB; strings are made
// from the engine's UTF-8.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// ---- records ----
// nType, nX, nY, nWidth, nHeight, bCaret, bOnlyCaretMove, nDirection,
// nFrameType.
KR_EXPORT_ATTR void IGetCaretInfo(JNIEnv* env, jobject host, jobject a1);
// nType, szFontName, nFontAtt, nFSize, nUNum, nMaskFontAtt, the colours
// nFColor, nBColor, nUColor, nWidth, nHeight.
KR_EXPORT_ATTR void IGetFontAttInfo(JNIEnv* env, jobject host, jobject a1);
// nCaretMode, nStatusOP, nObjectType.
KR_EXPORT_ATTR void IGetKWPOpInfo(JNIEnv* env, jobject host, jobject a1);
// nRow, nCol.
KR_EXPORT_ATTR void IGetKWPSplitCellMaxNum(JNIEnv* env, jobject host, jobject a1);
// The selection's graphic attributes (colours as the host's RGB).
KR_EXPORT_ATTR void IGetKWPGrapAttrInfo(JNIEnv* env, jobject host, jobject a1);
// 0 (a1 untouched) when the query answers -1, else 1 with the paragraph's
// attributes.
KR_EXPORT_ATTR jint IGetParaAttInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetBorderProperty(JNIEnv* env, jobject host, jobject a1);
// For a1's nTargetPageNum: the page, nSectionNum, nTotalSectionNum and the
// three section-page booleans.
KR_EXPORT_ATTR void IGetSectionInfo(JNIEnv* env, jobject host, jobject a1);
// For a1's a_nTargetPageNum: the header and footer links and the two
// booleans of different first and odd/even pages.
KR_EXPORT_ATTR void IGetHeaderFooterOption(JNIEnv* env, jobject host, jobject a1);

// ---- separate outputs ----
KR_EXPORT_ATTR void IGetCaretPos(JNIEnv* env, jobject host, jobject a1);
// -1 (a1 untouched) when the query answers -1, else its answer with
// nBulletMode and nBulletType.
KR_EXPORT_ATTR jint IGetBulletType(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetDrawCellLineProperty(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetCellProperty(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetTableStyleInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetPaperInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetSummaryData(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetGuides(JNIEnv* env, jobject host, jobject a1);
// 1 with the link's texts and flags; 0 with bUse, bReDraw and bAutoHyper
// cleared and the texts untouched.
KR_EXPORT_ATTR jint IGetHyperLinkInfo(JNIEnv* env, jobject host, jobject a1);
// The link at screen point (a1, a2) into a3, as above.
KR_EXPORT_ATTR jint IGetHyperLinkInfoEx(JNIEnv* env, jobject host, jint a1, jint a2, jobject a3);
// Label record a1 into a2's szLabel and szFilePath.
KR_EXPORT_ATTR void IGetBookmarkLabel(JNIEnv* env, jobject host, jint a1, jobject a2);
// Stores a1's label record (a2's low byte is the engine's flag).
KR_EXPORT_ATTR void ISetBookmarkLabel(JNIEnv* env, jobject host, jobject a1, jint a2);
// The last row and column index into elements 0 and 1 of a1; 1 when known.
KR_EXPORT_ATTR jint IGetCurrentTableMaxRowColInfo_Editor(JNIEnv* env, jobject host, jintArray a1);

// ---- bookclips (a host bookclip object: szClipName, szFilePath) ----
KR_EXPORT_ATTR jint ISetBookClip(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR jint IGetBookClipCount(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR void IGetBookClipName(JNIEnv* env, jobject host, jint a1, jobject a2);
KR_EXPORT_ATTR void IDeleteBookClip(JNIEnv* env, jobject host, jobject a1);

// ---- strings ----
// The bookmark names of the text, null without bookmarks.
KR_EXPORT_ATTR jobjectArray IGetBookmarkInfo(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jstring IGetBookmarkInfo_Editor(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jstring IGetSeparateMarkString_Editor(JNIEnv* env, jobject host);
// The selected text, never ending inside a character.
KR_EXPORT_ATTR jstring IGetMarkString(JNIEnv* env, jobject host);
// The word at screen point (a1, a2); null when there is none.
KR_EXPORT_ATTR jstring IGetTouchString(JNIEnv* env, jobject host, jint a1, jint a2);
// Up to a1 characters before or after the caret; null when there are none.
KR_EXPORT_ATTR jstring IGetCaretBeforeString(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jstring IGetCaretAfterString(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jobjectArray IGetUseFontNames(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jobjectArray IGetSystemFontNames(JNIEnv* env, jobject host);

// ---- values ----
KR_EXPORT_ATTR jint IGetUseFontCount(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetSystemFontCount(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetEditStauts(JNIEnv* env, jobject host);
// a2 line type, a3 width, a4 the host's colour; a1 is not used.
KR_EXPORT_ATTR void ISetDrawCellLineProperty(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4);
KR_EXPORT_ATTR jint ICanCellDelete(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IHasDocComments(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IIsComplexColumn(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IsLassoViewMode_Editor(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetLineSpaceUnitChange(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IGetObjectType(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR void ISetFindModeChange(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IIsSupportFocusTextToSpeach(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetTopUndoDataInfo(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetTopRedoDataInfo(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetBookmarkCounter(JNIEnv* env, jobject host);
// Sets a1's eight guide fields to 0.
KR_EXPORT_ATTR void IGetTableGuides(JNIEnv* env, jobject host, jobject a1);

// ---- the engine's answer unchanged ----
KR_EXPORT_ATTR jint IGetEditorMode(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetEditorMode_Editor(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IsWebMode(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetViewOption(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetCompatibilityModeVersion(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint ISetResetUndoData(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
KR_EXPORT_ATTR jint IGetTextWrapType(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetColumn(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetFontStyle(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IIsItalicAttr(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetBookmarkCount_Editor(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IIsInsertBookmark_Editor(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IIsStartOfSentence_Editor(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IIsContinuePageView_Editor(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetKWPCellStatusInfo(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetKWPProtectStatusInfo(JNIEnv* env, jobject host);
KR_END_C

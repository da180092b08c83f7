package com.corvane.office.qvengine;

/**
 * The host's query functions of the view, the word processor, slides and the pen, bound as they
 * are exported (the engine bridge library registers them); the events and lifecycle calls stay in
 * EngineBridge.
 */
final class QueryBridge {
  private QueryBridge() {}

  // View and configuration.
  static native void IGetConfig(Object a1);
  static native void IGetProperties(Object a1);
  static native void ISetProperties(Object a1);
  static native void IGetViewerProperties(long a1);
  static native void ISetViewerProperties(long a1);
  static native void IGetScreenPos(Object a1);
  static native void IGetFrameDetectionArea(Object a1);
  static native void ISetFrameDetectionArea(Object a1);
  static native void IGetMultiSelectPointInfo(int a1, int[] a2);
  static native void IGetTouchInfo(Object a1);
  static native void IGetPageDisplayInfo(Object[] a1);
  static native void IGetInvalidRect(Object a1);
  static native int IGetScrollInfo_Editor(Object a1);
  static native void IGetRulerbarPgInfo(Object a1);
  static native int IGetTextMarkRectInfo(short[] a1, int a2);
  static native int IGetCellMarkRectInfo(short[] a1, int a2);

  // Word-processor queries.
  static native void IGetCaretInfo(Object a1);
  static native void IGetFontAttInfo(Object a1);
  static native void IGetKWPOpInfo(Object a1);
  static native void IGetKWPSplitCellMaxNum(Object a1);
  static native void IGetKWPGrapAttrInfo(Object a1);
  static native int IGetParaAttInfo(Object a1);
  static native void IGetBorderProperty(Object a1);
  static native void IGetSectionInfo(Object a1);
  static native void IGetHeaderFooterOption(Object a1);
  static native void IGetCaretPos(Object a1);
  static native int IGetBulletType(Object a1);
  static native void IGetDrawCellLineProperty(Object a1);
  static native void IGetCellProperty(Object a1);
  static native void IGetTableStyleInfo(Object a1);
  static native void IGetPaperInfo(Object a1);
  static native void IGetSummaryData(Object a1);
  static native void IGetGuides(Object a1);
  static native int IGetHyperLinkInfo(Object a1);
  static native int IGetHyperLinkInfoEx(int a1, int a2, Object a3);
  static native void IGetBookmarkLabel(int a1, Object a2);
  static native void ISetBookmarkLabel(Object a1, int a2);
  static native int IGetCurrentTableMaxRowColInfo_Editor(int[] a1);
  static native int ISetBookClip(Object a1);
  static native int IGetBookClipCount(Object a1);
  static native void IGetBookClipName(int a1, Object a2);
  static native void IDeleteBookClip(Object a1);
  static native String[] IGetBookmarkInfo();
  static native String IGetBookmarkInfo_Editor(int a1);
  static native String IGetSeparateMarkString_Editor();
  static native String IGetMarkString();
  static native String IGetTouchString(int a1, int a2);
  static native String IGetCaretBeforeString(int a1);
  static native String IGetCaretAfterString(int a1);
  static native String[] IGetUseFontNames();
  static native String[] IGetSystemFontNames();
  static native int IGetUseFontCount();
  static native int IGetSystemFontCount();
  static native int IGetEditStauts();
  static native void ISetDrawCellLineProperty(int a1, int a2, int a3, int a4);
  static native int ICanCellDelete();
  static native int IHasDocComments();
  static native int IIsComplexColumn();
  static native int IsLassoViewMode_Editor();
  static native int IGetLineSpaceUnitChange(int a1);
  static native int IGetObjectType(int a1, int a2);
  static native void ISetFindModeChange(int a1);
  static native int IIsSupportFocusTextToSpeach();
  static native int IGetTopUndoDataInfo();
  static native int IGetTopRedoDataInfo();
  static native int IGetBookmarkCounter();
  static native void IGetTableGuides(Object a1);
  static native int IGetEditorMode();
  static native int IGetEditorMode_Editor();
  static native int IsWebMode();
  static native int IGetViewOption();
  static native int IGetCompatibilityModeVersion();
  static native int ISetResetUndoData(int a1, int a2, int a3);
  static native int IGetTextWrapType();
  static native int IGetColumn();
  static native int IGetFontStyle();
  static native int IIsItalicAttr();
  static native int IGetBookmarkCount_Editor();
  static native int IIsInsertBookmark_Editor();
  static native int IIsStartOfSentence_Editor();
  static native int IIsContinuePageView_Editor();
  static native int IGetKWPCellStatusInfo();
  static native int IGetKWPProtectStatusInfo();
}

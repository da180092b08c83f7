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

  // Pen, memo and spelling functions.
  static native int ISetCorvaPenShow(int a1);
  static native int ICorvaPenAllErase();
  static native int ISetMarkingByPen(int a1, int a2, int a3, int a4);
  static native int ISetPenMode(int a1, int a2);
  static native int ISetClearAllPen(int a1);
  static native int ISetPenColor(int a1);
  static native int ISetPenSize(int a1);
  static native int ISetPenTransparency(int a1);
  static native int ISetPenPosition(int[] a1, int[] a2, int[] a3, int[] a4, int a5);
  static native int ISpellCheckWrong(String a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);
  static native int IReplaceWrongSpell(String a1, String a2);
  static native int ISpellCheckScreen(int a1);
  static native int IIsPenDataForSlideShow(int a1);
  static native int ISetCorvaPenDrawMode(int a1);
  static native int IGetCorvaPenDrawMode();
  static native int IsPenDrawFrameShow();
  static native void ISetFillColor(int a1);
  static native int IIsPenDataForFreeDraw();
  static native int IDeletePenDataForSlideShow(int a1);
  static native int IDeletePenDataForFreeDraw();
  static native int IMemoCommand(int a1, Object a2);
  static native String IGetWrongSpell(int a1, int a2);

  // Slide-show queries.
  static native int IIsNoneEffect(int a1, int a2);
  static native int IGetIsValidateScreenSlides();
  static native void IGetSlideShowEffect(int a1, Object a2);
  static native void IGetAnimationInfo(int a1, Object a2);
  static native void IGetDualViewPosForSlideShow(int a1, int a2, Object a3);
  static native int IIsNextEffect();
  static native int IStopFlicking();
  static native int IIsWaiting();
  static native int IGetVideoRect(Object a1);
  static native String IGetSlideShowVideoInfo(int a1, int a2, Object a3);
  static native void IGetSlideAreaForSlideShow(Object a1);
}

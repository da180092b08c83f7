package com.corvane.office.qvengine;

import java.util.ArrayList;
import java.util.List;

/**
 * The host's view of the engine's lifecycle and event core. The I* methods are the engine's own
 * exported host functions bound as natives; the others reach its Kr* calls through the bridge
 * (libkrhostengine, which links the shipped libtaveloexternel). Every host message the engine
 * sends through one of the bridge's two event-process callbacks lands in {@link #messages}.
 */
public final class EngineBridge {
  private EngineBridge() {}

  static {
    System.loadLibrary("krhostengine");
  }

  /** One host message as the callback saw it. */
  public static final class Message {
    public final int which;  // 1 callback A (the I* functions' event process), 2 callback B
    public final int event;
    public final int code;
    public final int value;
    public final int first;  // first payload word of a block, or NO_PAYLOAD
    public final boolean onHostThread;

    Message(int which, int event, int code, int value, int first, boolean onHostThread) {
      this.which = which;
      this.event = event;
      this.code = code;
      this.value = value;
      this.first = first;
      this.onHostThread = onHostThread;
    }

    @Override
    public String toString() {
      return "{" + which + ": event " + event + ", code " + code + ", value " + value
          + (first == NO_PAYLOAD ? "" : ", payload " + first)
          + (onHostThread ? "" : ", OFF the host thread") + "}";
    }
  }

  /** The host's own bitmap: the last screen image the engine handed over (RGB565). */
  public static short[] screen;
  public static int screenWidth;
  public static int screenHeight;
  public static int screens;

  /** Called by the bridge with a copy of the pixels of a screen image (message 8). */
  static void onScreen(short[] pixels, int width, int height) {
    screen = pixels;
    screenWidth = width;
    screenHeight = height;
    ++screens;
  }

  /** The PDF text selections the engine told the host of (page, line count, text). */
  public static final List<String> selections = new ArrayList<>();

  /** Called by the bridge with a PDF text-selection notice. */
  static void onSelection(int page, int lines, String text) {
    synchronized (selections) {
      selections.add(page + "/" + lines + "/" + text);
    }
  }

  public static final int NO_PAYLOAD = -12345;
  public static final List<Message> messages = new ArrayList<>();
  public static Thread hostThread;

  /** Called by the bridge's callbacks for every host message. */
  static int onHostMessage(int which, int event, int code, int value, int first) {
    boolean onHost = Thread.currentThread() == hostThread;
    synchronized (messages) {
      messages.add(new Message(which, event, code, value, first, onHost));
    }
    return 1;
  }

  /** The messages received since the last call, oldest first. */
  public static List<Message> take() {
    synchronized (messages) {
      List<Message> out = new ArrayList<>(messages);
      messages.clear();
      return out;
    }
  }

  // The engine's host functions.
  public static native void ISetHeapSize(int mebibytes);
  public static native void setTempFolder(String folder);
  public static native int IInitialize(int width, int height, int scrollType, int bookmarkType,
      int useBookmark, int a6, int frameBufferSwap, int dpi);
  public static native int IFinalize(int a1);
  public static native int IClose(int a1);
  public static native int ITimer();
  public static native int IOpen(String path, int a2, int a3, int openFlags, int background,
      int text, int a7, int a8, int a9, int a10, int a11, int locale, int orientation,
      String tempFolder, String bookmarkFolder);
  public static native int IMovePage(int direction, int page);
  public static native int IReDraw(int a1);
  public static native int ISetViewMode(int mode);
  public static native int IThreadSuspend(int a1);
  public static native int ISearchStart(String text, int a2, int a3, int a4, int a5);
  public static native int IHIDAction(int action, int x, int y, int a4, int a5, int a6);
  public static native long IInitInterfaceHandle();
  public static native int ISetInterfaceHandle(long handle);
  public static native void IDeleteInterfaceHandle(long handle);
  public static native long IGetInterfaceHandleValue();
  public static native int ISheetInsertChart(int chart, QV.RANGE range, int seriesIn, String title,
      String xAxis, String yAxis, int legend, int dimension, int stacked, int percent, int cluster,
      int chartStyle, int externData, int plotVisOnly);
  public static native int ISheetInsertAllChart(int mainType, int subType, QV.RANGE range,
      int seriesIn, String title, String xAxis, String yAxis, int legend, int chartStyle,
      int externData, int plotVisOnly);
  public static native int IChartTitleInfo(int chart, int chartStyle, int showTitle,
      int plotBorder, int plotVisOnly, int chartBorder);
  public static native int IGetChartInfo(Object info);
  public static native int IGetAllChartInfo(Object info);
  public static native int IGetChartTitleInfo(Object info);
  public static native int ICharInsert(int mode, int code, int flags);
  public static native int ICaretMove(int direction, int flags);
  public static native int ISelectAll(int a1);
  public static native int IRedoUndo(int undo);
  public static native int ICaretShow(int show);
  public static native int IInsertString(String text, int a2, int a3, int a4);
  public static native int IDocumentModified();

  // The host functions of sheets, document charts and PDF files.
  public static native int ISheetBorder(Object a1);
  public static native int ISheetSetColor(int a1);
  public static native int ISheetSetAlignment(int a1, int a2);
  public static native int ISheetSetAutoFormula(int a1);
  public static native int ISheetFunction(int a1);
  public static native int ISheetRecalculate(int a1);
  public static native int ISheetEdit(int a1, String a2, int a3, int a4, int a5, int a6);
  public static native int ISheetFixFrame(int a1);
  public static native int ISheetPageBreak(int a1);
  public static native int ISheetProtection(int a1);
  public static native int ISheetInsertCell(int a1, int a2);
  public static native int ISheetInsertRows(int a1, int a2, int a3);
  public static native int ISheetInsertColumns(int a1, int a2, int a3);
  public static native int ISheetShowHideRowCol(int a1, int a2, int a3);
  public static native int ISheetSetRowColSize(int a1, int a2, int a3);
  public static native int ISheetClear(int a1);
  public static native int ISheetSort(int a1, int a2, int a3, int a4);
  public static native int ISheetFocus(int a1);
  public static native int ISheetInputField(int a1);
  public static native int ISheetMerge(int a1);
  public static native int ISheetWrap(int a1);
  public static native int ICharInput(int a1);
  public static native int ISheetFilter();
  public static native int ISheetFilterCommand(int a1, int a2, String a3);
  public static native int ISheetInsertCommentText(String a1);
  public static native int ISheetDeleteCommentText(int a1);
  public static native int IGetNextCommentText(int a1);
  public static native int IGetPrevCommentText(int a1);
  public static native int ISheetFormat(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9, int a10);
  public static native int ISheetDrawFormulaRange(int a1, int a2);
  public static native int ISheetEditCF(Object a1, int a2, int a3, char[] a4);
  public static native int ISheetSetFormulaRangeColor(int[] a1);
  public static native int ISheetSetTextboxText(String a1, int a2);
  public static native int ISetSheetHyperLinkInfo(Object a1);
  public static native int ISetChartStyle(int a1);
  public static native int ISetPPTChartEffect(int a1);
  public static native int ISetPPTChartRowColChange();
  public static native void IGetCellInfo(Object a1);
  public static native void IGetFormatInfo(Object a1);
  public static native void IGetSheetInfo(Object a1, int a2);
  public static native int IGetSheetCount();
  public static native String[] IGetSheetNameList();
  public static native int ICanExtendSortRange();
  public static native int IGetSortRange(Object a1, int a2);
  public static native void ISetSortRange(Object a1);
  public static native int ISheetGetSortKeyInfo(short[] a1);
  public static native int ISheetGetCFInfo(Object a1);
  public static native String IGetCommentText();
  public static native String ISheetGetTextBoxText();
  public static native int ISheetIsTextBox();
  public static native int IGetSheetTextboxRectInfo(int[] a1);
  public static native int ISheetSetTextboxEditMode(int a1);
  public static native void IGetSheetHyperLinkInfo(Object a1);
  public static native int ISheetIsWholeCols();
  public static native int ISheetIsWholeRows();
  public static native int ISheetIsSameObjSelected();
  public static native int ISheetIsClipboardData();
  public static native int ISheetIsObjClicked();
  public static native int IIsRunningAutoFilter();
  public static native int IGetSheetPrintTotalPage(int a1, int a2, int a3, int a4, int a5, int a6, int a7);
  public static native int IGetCurrentSheetIndex();
  public static native int IGetCellType();
  public static native int IGetApplyCellCount();
  public static native int IGetKwpChart(Object a1);
  public static native int ISetKwpChart(int a1, int a2, String[] a3, String[] a4, String[] a5, int a6, int a7, int a8, String a9, String a10, String a11, int a12, int a13, int a14, int a15);
  public static native int ISetPPTChartBorder(int a1, int a2);
  public static native int IGetPPTChartBorder(int a1);
  public static native int ISetPPTChartShowHideData(int a1);
  public static native int IGetChartEffect();
  public static native int IGetKWPChartStyle();
  public static native int IGetPDFBookmarkCount(int a1);
  public static native int IGetPDFBookmarkList(int a1, int a2, int a3, Object a4);
  public static native int IGetPDFAnnotationListItem(int a1, Object a2);
  public static native int IHasPDFAnnots();
  public static native int IHasPDFText();
  public static native int IPDFUpdated();
  public static native int IPDFSaveAnnot();
  public static native String IGetPDFAuthor();
  public static native String IGetPDFTitle();
  public static native int ISetPDFBgColor(int a1);
  public static native void ISetPDFAnnotationMoveable(int a1);
  public static native void IPDFMapRectToView(int a1, float a2, float a3, float a4, float a5, int a6, int[] a7);
  public static native void IPDFMapRectToViewEX(int a1, int[] a2);
  public static native void IModifyPDFAnnotation(int a1, String a2, int a3);
  public static native void ICreatePDFAnnotation(int a1);
  public static native void ICreatePDFStickyNote(int a1, int a2);
  public static native void ICreatePDFPendraw();
  public static native void IRemovePDFAnnotation(int a1);
  public static native int IRemoveAllPDFAnnotation();
  public static native int IGotoAnnotation(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9);
  public static native int IGotoPDFBookmark(int a1);
  public static native int IAnnotationShow(int a1);
  public static native int IGetPDFAnnotationCount(int a1);

  public static native void ISetShapeProperty(int mask, Object a2, Object a3, Object a4, Object a5, Object a6,
      Object a7, Object a8, Object a9, Object a10, Object a11, Object a12, Object a13, Object a14, Object a15,
      Object a16);
  public static native void IGetShapeQuickStyleInfo(Object a1);
  public static native void IGetShapeFillInfo(Object a1);
  public static native void IGetShapeLineColorInfo(Object a1);
  public static native void IGetShapeLineStyleInfo(Object a1);
  public static native void IGetShapeShadowInfo(Object a1);
  public static native void IGetShapeReflectionInfo(Object a1);
  public static native void IGetShapeGlowInfo(Object a1);
  public static native void IGetShapeSoftEdgeInfo(Object a1);
  public static native void IGetShape3DFormatInfo(Object a1);
  public static native void IGetShape3DRotationInfo(Object a1);
  public static native void IGetShapePictureCorrectionInfo(Object a1);
  public static native void IGetShapeSizeInfo(Object a1);
  public static native void IGetGradientDrawColorInfo(Object a1);
  public static native int ISetCroppingMode(int a1, int a2);

  /** SetJNIEnv with callback A and a binding record holding the VM; its answer. */
  public static native int installHost();
  /** KrSetGUIEvent(record, callback 1, 2 or 0 for none); a null record stays null. */
  public static native int sendEvent(byte[] record, int callback);
  public static native long createHandle();
  public static native long currentHandle();
  public static native int setHandle(long handle, int callback);
  public static native void deleteHandle(long handle, int callback);
  /** KrGetDocumentType of the path (null stays null). */
  public static native int documentType(String path);
  /** KrGetConfig's page count. */
  public static native int pageCount();
  /** The selected text as the host copies it. */
  public static native String markString();
  /** A rectangle of page units (left, top, right, bottom) in view pixels, or null. */
  public static native int[] pdfRectToView(int page, float l, float t, float r, float b);
  /** A PDF page's text, or null. */
  public static native String pdfText(int page);

  /** A zeroed GUI-event record of `size` bytes with its 16-bit type set (little-endian). */
  public static byte[] event(int type, int size) {
    byte[] r = new byte[size];
    r[0] = (byte) type;
    r[1] = (byte) (type >>> 8);
    return r;
  }

  public static byte[] put32(byte[] r, int offset, int value) {
    for (int i = 0; i < 4; ++i) r[offset + i] = (byte) (value >>> (8 * i));
    return r;
  }

  /** The IInitialize record built by the host itself (for a start through callback B). */
  public static byte[] initRecord(int width, int height) {
    return put32(put32(event(0, 44), 8, width), 12, height);
  }
}

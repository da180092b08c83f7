package com.corvane.office.qvengine;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Every host function of sheet events and queries, document charts and PDF files, called from a
 * table with nothing open, a text document, a workbook, PDF files and a word document with a
 * chart, each with usual and with bad arguments: none may crash or leave a JNI fault, no event
 * of the families answers -259 (no handler), and the answers the host reads back are the
 * document's.
 */
final class HostFunctionsTest {
  private HostFunctionsTest() {}

  /** The cell-information object the cell query fills. */
  static final class CELL_INFO {
    public QV.RANGE tRowHeader = new QV.RANGE(), tColumnHeader = new QV.RANGE();
    public int wRowHeight, wColWidth;
    public QV.RANGE tActiveRange = new QV.RANGE(), tSelectedRange = new QV.RANGE();
    public QV.RANGE tEditTextRange = new QV.RANGE();
    public QV.SHEET_FORMULA_ERR_INFO oFormulaErrInfo = new QV.SHEET_FORMULA_ERR_INFO();
  }

  /** The sheet-information object. */
  static final class SHEET_INFO {
    public String szSheetName;
    public boolean bProtectSheet, bFreeze, bPageBreak, bArabic;
  }

  /** The chart data of a document's chart. */
  static final class KWP_CHART {
    public int nChartType, nSerialCnt, nItemCnt, nSeriesIn, nLegend, nDimension, nBarType, nStyleID;
    public String[] strItemName, strSerialName, serialData;
    public String szTitle, szXAxis, szYAxis;
    public boolean bPlotVisOnly, bExistHideCell, bSeriesInRows;
  }

  /** One outline entry of a PDF file. */
  static final class PDF_BOOKMARK {
    public long item;
    public int nTitleLen, BookmarkType, nURLLen, font_style;
    public String szTitle, szURL;
    public boolean HasKids;
    public float[] color;
  }

  /** One annotation of a PDF file. */
  static final class PDF_ANNOT {
    public int nPageNum, nIndex, nType, AnnotItem, nStyle, nSubType, nLineStyle;
    public float[] rect;
    public String pText;
    public long nTime;
  }

  interface Call {
    Object run();
  }

  /** A host function: whether it posts an event, its call with usual and with bad arguments. */
  static final class Row {
    final String name;
    final boolean posts;
    final Call usual;
    final Call bad;

    Row(String name, boolean posts, Call usual, Call bad) {
      this.name = name;
      this.posts = posts;
      this.usual = usual;
      this.bad = bad;
    }
  }

  private static final int BIG = Integer.MAX_VALUE;
  private static final int SMALL = Integer.MIN_VALUE;

  private static QV.RANGE range() {
    QV.RANGE r = new QV.RANGE();
    r.nRow2 = 2;
    r.nCol2 = 1;
    return r;
  }

  private static String[] texts(int n, String prefix) {
    String[] a = new String[n];
    for (int i = 0; i < n; ++i) a[i] = prefix + i;
    return a;
  }

  private static List<Row> queries() {
    List<Row> t = new ArrayList<>();
    // Sheet queries.
    t.add(new Row("IGetCellInfo", false, () -> { EngineBridge.IGetCellInfo(new CELL_INFO()); return null; },
        () -> { EngineBridge.IGetCellInfo(null); EngineBridge.IGetCellInfo(new Object()); return null; }));
    t.add(new Row("IGetFormatInfo", false, () -> { EngineBridge.IGetFormatInfo(new Object()); return null; },
        () -> { EngineBridge.IGetFormatInfo(null); return null; }));
    t.add(new Row("IGetSheetInfo", false, () -> { EngineBridge.IGetSheetInfo(new SHEET_INFO(), 0); return null; },
        () -> { EngineBridge.IGetSheetInfo(new SHEET_INFO(), -1); EngineBridge.IGetSheetInfo(null, BIG); return null; }));
    t.add(new Row("IGetSheetCount", false, EngineBridge::IGetSheetCount, EngineBridge::IGetSheetCount));
    t.add(new Row("IGetSheetNameList", false, EngineBridge::IGetSheetNameList, EngineBridge::IGetSheetNameList));
    t.add(new Row("ICanExtendSortRange", false, EngineBridge::ICanExtendSortRange, EngineBridge::ICanExtendSortRange));
    t.add(new Row("IGetSortRange", false, () -> EngineBridge.IGetSortRange(range(), 1),
        () -> EngineBridge.IGetSortRange(null, SMALL)));
    t.add(new Row("ISetSortRange", false, () -> { EngineBridge.ISetSortRange(range()); return null; },
        () -> { EngineBridge.ISetSortRange(null); EngineBridge.ISetSortRange(new Object()); return null; }));
    t.add(new Row("ISheetGetSortKeyInfo", false, () -> EngineBridge.ISheetGetSortKeyInfo(new short[4]),
        () -> EngineBridge.ISheetGetSortKeyInfo(new short[0]) + EngineBridge.ISheetGetSortKeyInfo(null)));
    t.add(new Row("ISheetGetCFInfo", false, () -> EngineBridge.ISheetGetCFInfo(new Object()),
        () -> EngineBridge.ISheetGetCFInfo(null)));
    t.add(new Row("IGetCommentText", false, EngineBridge::IGetCommentText, EngineBridge::IGetCommentText));
    t.add(new Row("ISheetGetTextBoxText", false, EngineBridge::ISheetGetTextBoxText, EngineBridge::ISheetGetTextBoxText));
    t.add(new Row("ISheetIsTextBox", false, EngineBridge::ISheetIsTextBox, EngineBridge::ISheetIsTextBox));
    t.add(new Row("IGetSheetTextboxRectInfo", false, () -> EngineBridge.IGetSheetTextboxRectInfo(new int[4]),
        () -> EngineBridge.IGetSheetTextboxRectInfo(new int[1]) + EngineBridge.IGetSheetTextboxRectInfo(null)));
    t.add(new Row("ISheetSetTextboxEditMode", false, () -> EngineBridge.ISheetSetTextboxEditMode(0),
        () -> EngineBridge.ISheetSetTextboxEditMode(BIG)));
    t.add(new Row("IGetSheetHyperLinkInfo", false, () -> { EngineBridge.IGetSheetHyperLinkInfo(new Object()); return null; },
        () -> { EngineBridge.IGetSheetHyperLinkInfo(null); return null; }));
    t.add(new Row("ISheetIsWholeCols", false, EngineBridge::ISheetIsWholeCols, EngineBridge::ISheetIsWholeCols));
    t.add(new Row("ISheetIsWholeRows", false, EngineBridge::ISheetIsWholeRows, EngineBridge::ISheetIsWholeRows));
    t.add(new Row("ISheetIsSameObjSelected", false, EngineBridge::ISheetIsSameObjSelected, EngineBridge::ISheetIsSameObjSelected));
    t.add(new Row("ISheetIsClipboardData", false, EngineBridge::ISheetIsClipboardData, EngineBridge::ISheetIsClipboardData));
    t.add(new Row("ISheetIsObjClicked", false, EngineBridge::ISheetIsObjClicked, EngineBridge::ISheetIsObjClicked));
    t.add(new Row("IIsRunningAutoFilter", false, EngineBridge::IIsRunningAutoFilter, EngineBridge::IIsRunningAutoFilter));
    t.add(new Row("IGetSheetPrintTotalPage", false, () -> EngineBridge.IGetSheetPrintTotalPage(0, 1, 1, 0, 0, 0, 0),
        () -> EngineBridge.IGetSheetPrintTotalPage(SMALL, BIG, SMALL, BIG, -1, -1, -1)));
    t.add(new Row("IGetCurrentSheetIndex", false, EngineBridge::IGetCurrentSheetIndex, EngineBridge::IGetCurrentSheetIndex));
    t.add(new Row("IGetCellType", false, EngineBridge::IGetCellType, EngineBridge::IGetCellType));
    t.add(new Row("IGetApplyCellCount", false, EngineBridge::IGetApplyCellCount, EngineBridge::IGetApplyCellCount));
    // Document charts.
    t.add(new Row("IGetKwpChart", false, () -> EngineBridge.IGetKwpChart(new KWP_CHART()),
        () -> EngineBridge.IGetKwpChart(null)));
    t.add(new Row("IGetPPTChartBorder", false, () -> EngineBridge.IGetPPTChartBorder(0),
        () -> EngineBridge.IGetPPTChartBorder(SMALL)));
    t.add(new Row("IGetChartEffect", false, EngineBridge::IGetChartEffect, EngineBridge::IGetChartEffect));
    t.add(new Row("IGetKWPChartStyle", false, EngineBridge::IGetKWPChartStyle, EngineBridge::IGetKWPChartStyle));
    // PDF.
    t.add(new Row("IGetPDFBookmarkCount", false, () -> EngineBridge.IGetPDFBookmarkCount(0),
        () -> EngineBridge.IGetPDFBookmarkCount(BIG) + EngineBridge.IGetPDFBookmarkCount(-1)));
    t.add(new Row("IGetPDFBookmarkList", false, () -> EngineBridge.IGetPDFBookmarkList(0, 0, 0, new PDF_BOOKMARK()),
        () -> EngineBridge.IGetPDFBookmarkList(0, 0, BIG, new PDF_BOOKMARK())
            + EngineBridge.IGetPDFBookmarkList(0, 0, -1, null) + EngineBridge.IGetPDFBookmarkList(SMALL, 0, 0, null)));
    t.add(new Row("IGetPDFAnnotationListItem", false, () -> EngineBridge.IGetPDFAnnotationListItem(0, new PDF_ANNOT()),
        () -> EngineBridge.IGetPDFAnnotationListItem(BIG, new PDF_ANNOT()) + EngineBridge.IGetPDFAnnotationListItem(-1, null)));
    t.add(new Row("IHasPDFAnnots", false, EngineBridge::IHasPDFAnnots, EngineBridge::IHasPDFAnnots));
    t.add(new Row("IHasPDFText", false, EngineBridge::IHasPDFText, EngineBridge::IHasPDFText));
    t.add(new Row("IPDFUpdated", false, EngineBridge::IPDFUpdated, EngineBridge::IPDFUpdated));
    t.add(new Row("IGetPDFAuthor", false, EngineBridge::IGetPDFAuthor, EngineBridge::IGetPDFAuthor));
    t.add(new Row("IGetPDFTitle", false, EngineBridge::IGetPDFTitle, EngineBridge::IGetPDFTitle));
    t.add(new Row("ISetPDFBgColor", false, () -> EngineBridge.ISetPDFBgColor(0xFFFFFF),
        () -> EngineBridge.ISetPDFBgColor(-1)));
    t.add(new Row("ISetPDFAnnotationMoveable", false, () -> { EngineBridge.ISetPDFAnnotationMoveable(1); return null; },
        () -> { EngineBridge.ISetPDFAnnotationMoveable(SMALL); EngineBridge.ISetPDFAnnotationMoveable(0); return null; }));
    t.add(new Row("IPDFMapRectToView", false, () -> { EngineBridge.IPDFMapRectToView(1, 0, 0, 10, 10, 0, new int[4]); return null; },
        () -> { EngineBridge.IPDFMapRectToView(BIG, Float.NaN, -1e30f, 1e30f, 0, BIG, null);
                EngineBridge.IPDFMapRectToView(0, 0, 0, 0, 0, 0, new int[1]); return null; }));
    t.add(new Row("IPDFMapRectToViewEX", false, () -> { EngineBridge.IPDFMapRectToViewEX(1, new int[4]); return null; },
        () -> { EngineBridge.IPDFMapRectToViewEX(SMALL, null); return null; }));
    return t;
  }

  private static List<Row> posters() {
    List<Row> t = new ArrayList<>();
    // Sheet events.
    t.add(new Row("ISheetBorder", true, () -> EngineBridge.ISheetBorder(new Object()), () -> EngineBridge.ISheetBorder(null)));
    t.add(new Row("ISheetSetColor", true, () -> EngineBridge.ISheetSetColor(0xFF), () -> EngineBridge.ISheetSetColor(SMALL)));
    t.add(new Row("ISheetSetAlignment", true, () -> EngineBridge.ISheetSetAlignment(1, 1), () -> EngineBridge.ISheetSetAlignment(BIG, SMALL)));
    t.add(new Row("ISheetSetAutoFormula", true, () -> EngineBridge.ISheetSetAutoFormula(0), () -> EngineBridge.ISheetSetAutoFormula(BIG)));
    t.add(new Row("ISheetFunction", true, () -> EngineBridge.ISheetFunction(0), () -> EngineBridge.ISheetFunction(-1)));
    t.add(new Row("ISheetRecalculate", true, () -> EngineBridge.ISheetRecalculate(0), () -> EngineBridge.ISheetRecalculate(BIG)));
    t.add(new Row("ISheetEdit", true, () -> EngineBridge.ISheetEdit(0, "12", 0, 0, 0, 0),
        () -> EngineBridge.ISheetEdit(BIG, null, SMALL, BIG, -1, -1)));
    t.add(new Row("ISheetFixFrame", true, () -> EngineBridge.ISheetFixFrame(0), () -> EngineBridge.ISheetFixFrame(BIG)));
    t.add(new Row("ISheetPageBreak", true, () -> EngineBridge.ISheetPageBreak(0), () -> EngineBridge.ISheetPageBreak(SMALL)));
    t.add(new Row("ISheetProtection", true, () -> EngineBridge.ISheetProtection(0), () -> EngineBridge.ISheetProtection(BIG)));
    t.add(new Row("ISheetInsertCell", true, () -> EngineBridge.ISheetInsertCell(0, 0), () -> EngineBridge.ISheetInsertCell(BIG, SMALL)));
    t.add(new Row("ISheetInsertRows", true, () -> EngineBridge.ISheetInsertRows(0, 0, 1), () -> EngineBridge.ISheetInsertRows(-1, SMALL, -1)));
    t.add(new Row("ISheetInsertColumns", true, () -> EngineBridge.ISheetInsertColumns(0, 0, 1), () -> EngineBridge.ISheetInsertColumns(-1, SMALL, -1)));
    t.add(new Row("ISheetShowHideRowCol", true, () -> EngineBridge.ISheetShowHideRowCol(0, 0, 0), () -> EngineBridge.ISheetShowHideRowCol(BIG, BIG, BIG)));
    t.add(new Row("ISheetSetRowColSize", true, () -> EngineBridge.ISheetSetRowColSize(0, 0, 300), () -> EngineBridge.ISheetSetRowColSize(SMALL, -1, BIG)));
    t.add(new Row("ISheetClear", true, () -> EngineBridge.ISheetClear(0), () -> EngineBridge.ISheetClear(BIG)));
    t.add(new Row("ISheetSort", true, () -> EngineBridge.ISheetSort(0, 0, 0, 0), () -> EngineBridge.ISheetSort(BIG, SMALL, BIG, SMALL)));
    t.add(new Row("ISheetFocus", true, () -> EngineBridge.ISheetFocus(0), () -> EngineBridge.ISheetFocus(BIG)));
    t.add(new Row("ISheetInputField", true, () -> EngineBridge.ISheetInputField(0), () -> EngineBridge.ISheetInputField(SMALL)));
    t.add(new Row("ISheetMerge", true, () -> EngineBridge.ISheetMerge(0), () -> EngineBridge.ISheetMerge(BIG)));
    t.add(new Row("ISheetWrap", true, () -> EngineBridge.ISheetWrap(0), () -> EngineBridge.ISheetWrap(BIG)));
    t.add(new Row("ICharInput", true, () -> EngineBridge.ICharInput('a'), () -> EngineBridge.ICharInput(SMALL)));
    t.add(new Row("ISheetFilter", true, EngineBridge::ISheetFilter, EngineBridge::ISheetFilter));
    t.add(new Row("ISheetFilterCommand", true, () -> EngineBridge.ISheetFilterCommand(0, 0, "2"),
        () -> EngineBridge.ISheetFilterCommand(BIG, SMALL, null)));
    t.add(new Row("ISheetInsertCommentText", true, () -> EngineBridge.ISheetInsertCommentText("note"),
        () -> EngineBridge.ISheetInsertCommentText(null)));
    t.add(new Row("ISheetDeleteCommentText", true, () -> EngineBridge.ISheetDeleteCommentText(0), () -> EngineBridge.ISheetDeleteCommentText(BIG)));
    t.add(new Row("IGetNextCommentText", true, () -> EngineBridge.IGetNextCommentText(0), () -> EngineBridge.IGetNextCommentText(SMALL)));
    t.add(new Row("IGetPrevCommentText", true, () -> EngineBridge.IGetPrevCommentText(0), () -> EngineBridge.IGetPrevCommentText(BIG)));
    t.add(new Row("ISheetFormat", true, () -> EngineBridge.ISheetFormat(0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        () -> EngineBridge.ISheetFormat(BIG, SMALL, BIG, SMALL, BIG, SMALL, BIG, SMALL, BIG, SMALL)));
    t.add(new Row("ISheetDrawFormulaRange", true, () -> EngineBridge.ISheetDrawFormulaRange(0, 0),
        () -> EngineBridge.ISheetDrawFormulaRange(BIG, SMALL)));
    t.add(new Row("ISheetEditCF", true, () -> EngineBridge.ISheetEditCF(new Object(), 0, 0, new char[] {'1'}),
        () -> EngineBridge.ISheetEditCF(null, BIG, SMALL, null)));
    t.add(new Row("ISheetSetFormulaRangeColor", true, () -> EngineBridge.ISheetSetFormulaRangeColor(new int[] {1, 2, 3}),
        () -> EngineBridge.ISheetSetFormulaRangeColor(null) + EngineBridge.ISheetSetFormulaRangeColor(new int[10000])));
    t.add(new Row("ISheetSetTextboxText", true, () -> EngineBridge.ISheetSetTextboxText("box", 0),
        () -> EngineBridge.ISheetSetTextboxText(null, BIG)));
    t.add(new Row("ISetSheetHyperLinkInfo", true, () -> EngineBridge.ISetSheetHyperLinkInfo(new Object()),
        () -> EngineBridge.ISetSheetHyperLinkInfo(null)));
    // The chart setters.
    t.add(new Row("ISetChartStyle", true, () -> EngineBridge.ISetChartStyle(3), () -> EngineBridge.ISetChartStyle(SMALL)));
    t.add(new Row("ISetPPTChartEffect", true, () -> EngineBridge.ISetPPTChartEffect(2), () -> EngineBridge.ISetPPTChartEffect(BIG)));
    t.add(new Row("ISetPPTChartRowColChange", true, EngineBridge::ISetPPTChartRowColChange, EngineBridge::ISetPPTChartRowColChange));
    t.add(new Row("ISetKwpChart", true,
        () -> EngineBridge.ISetKwpChart(0x0200, 0, texts(6, "1"), texts(2, "S"), texts(3, "I"), 3, 2, 0, "T", "X", "Y", 0, 0, 0, 2),
        // Counts past 20 are cut; arrays shorter than the counts say, or none.
        () -> EngineBridge.ISetKwpChart(-1, BIG, texts(3, "9"), null, texts(1, "I"), 25, 40, BIG, null, null, null, SMALL, BIG, SMALL, BIG)
            + EngineBridge.ISetKwpChart(0x0200, 0, null, null, null, BIG, BIG, 0, null, null, null, 0, 0, 0, 0)));
    t.add(new Row("ISetPPTChartBorder", true, () -> EngineBridge.ISetPPTChartBorder(0, 1), () -> EngineBridge.ISetPPTChartBorder(BIG, SMALL)));
    t.add(new Row("ISetPPTChartShowHideData", true, () -> EngineBridge.ISetPPTChartShowHideData(1),
        () -> EngineBridge.ISetPPTChartShowHideData(SMALL)));
    // The document search, which a workbook reads with its own, longer layout.
    t.add(new Row("ISearchStart", true, () -> EngineBridge.ISearchStart("Sheet", 0, 0, 0, 0),
        () -> EngineBridge.ISearchStart(null, BIG, SMALL, BIG, SMALL)));
    // PDF events and setters.
    t.add(new Row("IGotoAnnotation", true, () -> EngineBridge.IGotoAnnotation(0, 0, 2, 0, 0, 0, 0, 0, 0),
        () -> EngineBridge.IGotoAnnotation(BIG, SMALL, BIG, SMALL, BIG, SMALL, BIG, SMALL, BIG)));
    t.add(new Row("IGotoPDFBookmark", true, () -> EngineBridge.IGotoPDFBookmark(1), () -> EngineBridge.IGotoPDFBookmark(SMALL)));
    t.add(new Row("IAnnotationShow", true, () -> EngineBridge.IAnnotationShow(1), () -> EngineBridge.IAnnotationShow(BIG)));
    t.add(new Row("IGetPDFAnnotationCount", true, () -> EngineBridge.IGetPDFAnnotationCount(0),
        () -> EngineBridge.IGetPDFAnnotationCount(SMALL)));
    t.add(new Row("IPDFSaveAnnot", false, EngineBridge::IPDFSaveAnnot, EngineBridge::IPDFSaveAnnot));
    t.add(new Row("IModifyPDFAnnotation", false, () -> { EngineBridge.IModifyPDFAnnotation(0, "note", 0); return null; },
        () -> { EngineBridge.IModifyPDFAnnotation(BIG, null, SMALL); return null; }));
    t.add(new Row("ICreatePDFAnnotation", false, () -> { EngineBridge.ICreatePDFAnnotation(0); return null; },
        () -> { EngineBridge.ICreatePDFAnnotation(BIG); return null; }));
    t.add(new Row("ICreatePDFStickyNote", false, () -> { EngineBridge.ICreatePDFStickyNote(10, 10); return null; },
        () -> { EngineBridge.ICreatePDFStickyNote(SMALL, BIG); return null; }));
    t.add(new Row("ICreatePDFPendraw", false, () -> { EngineBridge.ICreatePDFPendraw(); return null; },
        () -> { EngineBridge.ICreatePDFPendraw(); return null; }));
    t.add(new Row("IRemovePDFAnnotation", false, () -> { EngineBridge.IRemovePDFAnnotation(0); return null; },
        () -> { EngineBridge.IRemovePDFAnnotation(SMALL); return null; }));
    t.add(new Row("IRemoveAllPDFAnnotation", false, EngineBridge::IRemoveAllPDFAnnotation, EngineBridge::IRemoveAllPDFAnnotation));
    return t;
  }

  /**
   * Calls every row both ways. With usual arguments a poster never answers -259 (its event has a
   * handler); bad arguments may be refused with it, as the functions check them first.
   */
  private static void callAll(String state) {
    List<Row> rows = new ArrayList<>(queries());
    rows.addAll(posters());
    for (Row row : rows) {
      Object answer = row.usual.run();
      if (row.posts && answer instanceof Integer) {
        HostTestMain.check((Integer) answer != -259, state + ": " + row.name + " has a handler");
      }
      if (row.posts) HostTestMain.pumpUntilIdle(400);
      row.bad.run();
      if (row.posts) HostTestMain.pumpUntilIdle(400);
    }
    HostTestMain.pumpUntilIdle(2000);
    for (EngineBridge.Message m : EngineBridge.take()) {
      HostTestMain.check(m.onHostThread, state + ": message " + m + " on the host thread");
    }
  }

  private static void open(String path, java.nio.file.Path folder) {
    HostTestMain.equal(1, HostTestMain.opened(path, folder), "opens " + path);
    HostTestMain.pumpUntilIdle(20000);
  }

  private static void close() {
    HostTestMain.equal(1, EngineBridge.IClose(0), "IClose");
    HostTestMain.pumpUntilIdle(200);
  }

  static void run() throws java.io.IOException {
    EngineBridge.hostThread = Thread.currentThread();
    HostTestMain.equal(1, EngineBridge.installHost(), "SetJNIEnv");
    java.nio.file.Path folder = java.nio.file.Files.createTempDirectory("kr-host-functions");
    String corpus = System.getProperty("kr.corpus");
    HostTestMain.check(corpus != null, "the corpus is given");
    long handle = EngineBridge.IInitInterfaceHandle();
    HostTestMain.equal(1, EngineBridge.ISetInterfaceHandle(handle), "a current handle");
    EngineBridge.ISetHeapSize(256);
    HostTestMain.equal(1, HostTestMain.start(620, 877), "start-up");
    HostTestMain.pumpUntilIdle(200);

    // Nothing open: the queries answer their empty values.
    HostTestMain.equal(0, EngineBridge.IGetSheetCount(), "no sheets");
    HostTestMain.equal(-1, EngineBridge.IGetCurrentSheetIndex(), "no current sheet");
    HostTestMain.equal(-1, EngineBridge.IGetCellType(), "no cell");
    HostTestMain.equal(0, EngineBridge.IGetApplyCellCount(), "no cell to apply a format to");
    HostTestMain.equal(null, EngineBridge.IGetCommentText(), "no comment");
    HostTestMain.equal(0, EngineBridge.IGetPDFBookmarkCount(0), "no outline");
    KWP_CHART none = new KWP_CHART();
    HostTestMain.equal(1, EngineBridge.IGetKwpChart(none), "the chart query answers 1");
    HostTestMain.equal(0, none.nSerialCnt, "no series");
    callAll("nothing open");

    open(System.getProperty("kr.sample"), folder);
    HostTestMain.equal(0, EngineBridge.IGetSheetCount(), "a text document has no sheets");
    callAll("a text document");
    close();

    // A workbook: its sheets, its cursor, its first sheet's record.
    open(corpus + "/xlsx/SampleSS.xlsx", folder);
    HostTestMain.equal(3, EngineBridge.IGetSheetCount(), "the workbook's sheets");
    HostTestMain.equal(new String[] {"First Sheet", "Sheet Number 2", "Sheet3"}, EngineBridge.IGetSheetNameList(),
        "their names");
    HostTestMain.equal(0, EngineBridge.IGetCurrentSheetIndex(), "the first sheet is current");
    CELL_INFO cell = new CELL_INFO();
    cell.tActiveRange.nRow1 = 77;
    EngineBridge.IGetCellInfo(cell);
    HostTestMain.equal(new int[] {3, 0, 3, 0}, Arrays.copyOf(cell.tActiveRange.values(), 4), "the cursor at A4, as saved");
    HostTestMain.check(cell.tActiveRange.nRight > cell.tActiveRange.nLeft, "the cell has its place on the screen");
    SHEET_INFO sheet = new SHEET_INFO();
    EngineBridge.IGetSheetInfo(sheet, 0);
    HostTestMain.equal("First Sheet", sheet.szSheetName, "the sheet record's name");
    callAll("a workbook");
    close();

    // PDF files: annotations, then the outline.
    open(corpus + "/pdf/pdfium-annots.pdf", folder);
    PDF_ANNOT annot = new PDF_ANNOT();
    HostTestMain.equal(1, EngineBridge.IGetPDFAnnotationListItem(3, annot), "the fourth annotation");
    HostTestMain.equal(2, annot.nPageNum, "on the second page");
    HostTestMain.equal(28, annot.nType, "its kind");
    HostTestMain.equal(4, annot.rect == null ? -1 : annot.rect.length, "its rectangle");
    HostTestMain.equal(0, EngineBridge.IGetPDFAnnotationListItem(4, new PDF_ANNOT()), "no fifth one");
    callAll("a PDF with annotations");
    close();
    open(corpus + "/pdf/qpdf-outlines-with-actions.pdf", folder);
    HostTestMain.equal(2, EngineBridge.IGetPDFBookmarkCount(0), "two top-level outline entries");
    PDF_BOOKMARK first = new PDF_BOOKMARK();
    HostTestMain.equal(1, EngineBridge.IGetPDFBookmarkList(0, 0, 0, first), "the first entry");
    HostTestMain.equal("Potato 1 -> 5: /XYZ null null null", first.szTitle, "its title");
    HostTestMain.check(first.HasKids, "it has entries below it");
    HostTestMain.equal(0, EngineBridge.IGetPDFBookmarkList(0, 0, 2, new PDF_BOOKMARK()), "no third top-level entry");
    callAll("a PDF with an outline");
    close();

    // A word document with a chart: its data.
    open(corpus + "/docx/CU001-Chart-Cached-Data-01.docx", folder);
    KWP_CHART chart = new KWP_CHART();
    HostTestMain.equal(1, EngineBridge.IGetKwpChart(chart), "the chart query");
    HostTestMain.equal(3, chart.nSerialCnt, "three series");
    HostTestMain.equal(4, chart.nItemCnt, "four items");
    HostTestMain.equal(new String[] {"Car", "Truck", "Van"}, chart.strSerialName, "the series names");
    HostTestMain.equal(12, chart.serialData == null ? -1 : chart.serialData.length, "a value for each");
    callAll("a word document with a chart");
    close();

    HostTestMain.equal(1, EngineBridge.IFinalize(0), "IFinalize");
    EngineBridge.IDeleteInterfaceHandle(handle);
    String[] left = folder.toFile().list();
    HostTestMain.equal(0, left == null ? -1 : left.length, "the engine leaves the host's folder empty");
    java.nio.file.Files.deleteIfExists(folder);
  }
}

package com.corvane.office.qvengine;

import java.util.ArrayList;
import java.util.List;

/** The word-processor queries: caret, attributes, links, bookmarks, tables, paper, fonts, state. */
final class WordQueriesTest {
  private WordQueriesTest() {}

  private static final int BIG = Integer.MAX_VALUE;
  private static final int SMALL = Integer.MIN_VALUE;

  static final String[][] DOCUMENTS = {
      {"a word-processor document", "docx/bookmarks.docx"},
      {"a presentation", "pptx/keyframes.pptx"},
      {"a workbook", "xlsx/SampleSS.xlsx"},
      {"a PDF file", "pdf/pdfium-annots.pdf"},
  };

  static final class CARET {
    public int nType, nX, nY, nWidth, nHeight, bCaret = -1, bOnlyCaretMove, nDirection, nFrameType;
  }

  static final class FONT_ATT {
    public int nType, nFontAtt, nFSize = -1, nUNum, nMaskFontAtt, nFColor, nBColor, nUColor, nWidth, nHeight;
    public String szFontName;
  }

  static final class OP_INFO {
    public int nCaretMode = 9, nStatusOP, nObjectType;
  }

  static final class SPLIT {
    public int nRow, nCol;
  }

  static final class GRAP_ATTR {
    public int nFillColor, nGradient, nBorderColor, nBorderWidth, nBorderStyle, nArrowType, nWidth, nHeight, nRate;
    public int eObjectType, nBright, nContrast, nTransparency, nShadowStyle, nShapeStyle, bMirror, bFlip, nShapeType;
    public int nTableStyleID, nTableStyleOption, bRotationAllowed, bReplacementAllowed, bHyperlinkAllowed;
  }

  static final class PARA_ATT {
    public int nVAlignType = -5, nHAlignType, nLeftMarginValue, nRightMarginValue, FirstLineType, FirstLineValue;
    public int nLineSpace, nLineSpaceValue, ParaTopValue, ParaBottomValue, nLineHeight, nParaDirection, nTextFlow;
  }

  static final class BORDER {
    public int nType, nStyleID, nBorderMask, nBorderStyle, nBorderWidth, nBorderLeftColor, nBorderTopColor;
    public int nBorderRightColor, nBorderBottomColor, nBorderVerticalColor, nBorderHorizontalColor, nCellColor;
    public boolean bBorderVerticalEnabled, bBorderHorizantalEnabled;
  }

  static final class SECTION {
    public int nTargetPageNum = 1, nSectionNum = -1, nTotalSectionNum = -1;
    public boolean bSectionFirstPage, bSectionOddPage, bSectionEvenPage;
  }

  static final class HEADER_FOOTER {
    public int a_nTargetPageNum = 1, a_linkToPrevHeader = -1, a_linkToPrevFooter = -1;
    public boolean a_diffFirstPage, a_diffOddEvenPages;
  }

  static final class CARET_POS {
    public int bCorrectValue = -1, nParaPos = -1, nColPos = -1;
  }

  static final class BULLET {
    public int nBulletMode = 7, nBulletType = 7;
  }

  static final class CELL_LINE {
    public int a_Type, a_Width, a_Color;
  }

  static final class CELL_PROPERTY {
    public int a_CellColor, a_BorderColor, a_CellBorderType, a_BorderLineWidthType, a_BorderLineStyle;
  }

  static final class TABLE_STYLE {
    public int nID = -1, nOption = -1;
  }

  static final class PAPER {
    public int a_OrientationType = -1, a_SizeType = -1, a_MarginType = -1, a_Column = -1;
    public int a_Left = -1, a_Top = -1, a_Right = -1, a_Bottom = -1;
  }

  static final class SUMMARY {
    public String szTitle, szAuthor, szModifiedBy;
    public int nPage = -1, nWords = -1;
  }

  static final class GUIDES {
    public boolean a_SmartGuides, a_Sides, a_Center;
  }

  static final class HYPERLINK {
    public String szHyperText = "kept", szHyperLink = "kept";
    public int bUse = 5, bReDraw = 5, bAutoHyper = 5;
  }

  static final class LABEL {
    public String szLabel, szFilePath;
  }

  static final class TABLE_GUIDES {
    public int a_row_left = 1, a_row_top = 1, a_row_right = 1, a_row_bottom = 1;
    public int a_col_left = 1, a_col_top = 1, a_col_right = 1, a_col_bottom = 1;
  }

  private static HostQueriesTest.Row row(String name, HostQueriesTest.Call usual, HostQueriesTest.Call bad) {
    return new HostQueriesTest.Row(name, usual, bad);
  }

  private static HostQueriesTest.Row value(String name, HostQueriesTest.Call call) {
    return new HostQueriesTest.Row(name, call, call);
  }

  private static List<HostQueriesTest.Row> rows(java.nio.file.Path clips) {
    List<HostQueriesTest.Row> t = new ArrayList<>();
    t.add(row("IGetCaretInfo", () -> QueryBridge.IGetCaretInfo(new CARET()), () -> QueryBridge.IGetCaretInfo(null)));
    t.add(row("IGetFontAttInfo", () -> QueryBridge.IGetFontAttInfo(new FONT_ATT()), () -> QueryBridge.IGetFontAttInfo(null)));
    t.add(row("IGetKWPOpInfo", () -> QueryBridge.IGetKWPOpInfo(new OP_INFO()), () -> QueryBridge.IGetKWPOpInfo(null)));
    t.add(row("IGetKWPSplitCellMaxNum", () -> QueryBridge.IGetKWPSplitCellMaxNum(new SPLIT()),
        () -> QueryBridge.IGetKWPSplitCellMaxNum(new Object())));
    t.add(row("IGetKWPGrapAttrInfo", () -> QueryBridge.IGetKWPGrapAttrInfo(new GRAP_ATTR()),
        () -> QueryBridge.IGetKWPGrapAttrInfo(null)));
    t.add(row("IGetParaAttInfo", () -> QueryBridge.IGetParaAttInfo(new PARA_ATT()), () -> QueryBridge.IGetParaAttInfo(null)));
    t.add(row("IGetBorderProperty", () -> QueryBridge.IGetBorderProperty(new BORDER()),
        () -> QueryBridge.IGetBorderProperty(null)));
    t.add(row("IGetSectionInfo", () -> QueryBridge.IGetSectionInfo(new SECTION()), () -> {
      SECTION s = new SECTION();
      s.nTargetPageNum = BIG;
      QueryBridge.IGetSectionInfo(s);
      s.nTargetPageNum = SMALL;
      QueryBridge.IGetSectionInfo(s);
      QueryBridge.IGetSectionInfo(null);
    }));
    t.add(row("IGetHeaderFooterOption", () -> QueryBridge.IGetHeaderFooterOption(new HEADER_FOOTER()), () -> {
      HEADER_FOOTER h = new HEADER_FOOTER();
      h.a_nTargetPageNum = -1;
      QueryBridge.IGetHeaderFooterOption(h);
      QueryBridge.IGetHeaderFooterOption(null);
    }));
    t.add(row("IGetCaretPos", () -> QueryBridge.IGetCaretPos(new CARET_POS()), () -> QueryBridge.IGetCaretPos(null)));
    t.add(row("IGetBulletType", () -> QueryBridge.IGetBulletType(new BULLET()), () -> QueryBridge.IGetBulletType(null)));
    t.add(row("IGetDrawCellLineProperty", () -> QueryBridge.IGetDrawCellLineProperty(new CELL_LINE()),
        () -> QueryBridge.IGetDrawCellLineProperty(null)));
    t.add(row("IGetCellProperty", () -> QueryBridge.IGetCellProperty(new CELL_PROPERTY()),
        () -> QueryBridge.IGetCellProperty(null)));
    t.add(row("IGetTableStyleInfo", () -> QueryBridge.IGetTableStyleInfo(new TABLE_STYLE()),
        () -> QueryBridge.IGetTableStyleInfo(null)));
    t.add(row("IGetPaperInfo", () -> QueryBridge.IGetPaperInfo(new PAPER()), () -> QueryBridge.IGetPaperInfo(null)));
    t.add(row("IGetSummaryData", () -> QueryBridge.IGetSummaryData(new SUMMARY()), () -> QueryBridge.IGetSummaryData(null)));
    t.add(row("IGetGuides", () -> QueryBridge.IGetGuides(new GUIDES()), () -> QueryBridge.IGetGuides(null)));
    t.add(row("IGetHyperLinkInfo", () -> QueryBridge.IGetHyperLinkInfo(new HYPERLINK()),
        () -> QueryBridge.IGetHyperLinkInfo(null)));
    t.add(row("IGetHyperLinkInfoEx", () -> QueryBridge.IGetHyperLinkInfoEx(100, 100, new HYPERLINK()), () -> {
      QueryBridge.IGetHyperLinkInfoEx(BIG, SMALL, new HYPERLINK());
      QueryBridge.IGetHyperLinkInfoEx(0, 0, null);
    }));
    t.add(row("IGetBookmarkLabel", () -> QueryBridge.IGetBookmarkLabel(0, new LABEL()), () -> {
      QueryBridge.IGetBookmarkLabel(BIG, new LABEL());
      QueryBridge.IGetBookmarkLabel(-1, null);
    }));
    t.add(row("ISetBookmarkLabel", () -> QueryBridge.ISetBookmarkLabel(new LABEL(), 0),
        () -> QueryBridge.ISetBookmarkLabel(null, BIG)));
    t.add(row("IGetCurrentTableMaxRowColInfo_Editor", () -> QueryBridge.IGetCurrentTableMaxRowColInfo_Editor(new int[2]),
        () -> { QueryBridge.IGetCurrentTableMaxRowColInfo_Editor(null); QueryBridge.IGetCurrentTableMaxRowColInfo_Editor(new int[1]); }));
    QV.BOOKCLIP clip = new QV.BOOKCLIP();
    clip.szClipName = "first";
    clip.szFilePath = clips.toString();
    t.add(row("IGetBookClipCount", () -> QueryBridge.IGetBookClipCount(clip), () -> {
      QueryBridge.IGetBookClipCount(null);
      QueryBridge.IGetBookClipCount(new QV.BOOKCLIP());
    }));
    t.add(row("IGetBookClipName", () -> QueryBridge.IGetBookClipName(0, new QV.BOOKCLIP()), () -> {
      QueryBridge.IGetBookClipName(BIG, clip);
      QueryBridge.IGetBookClipName(-1, null);
    }));
    t.add(row("IDeleteBookClip", () -> QueryBridge.IDeleteBookClip(new QV.BOOKCLIP()), () -> QueryBridge.IDeleteBookClip(null)));
    t.add(value("IGetBookmarkInfo", QueryBridge::IGetBookmarkInfo));
    t.add(row("IGetBookmarkInfo_Editor", () -> QueryBridge.IGetBookmarkInfo_Editor(0), () -> {
      QueryBridge.IGetBookmarkInfo_Editor(BIG);
      QueryBridge.IGetBookmarkInfo_Editor(SMALL);
    }));
    t.add(value("IGetSeparateMarkString_Editor", QueryBridge::IGetSeparateMarkString_Editor));
    t.add(value("IGetMarkString", QueryBridge::IGetMarkString));
    t.add(row("IGetTouchString", () -> QueryBridge.IGetTouchString(100, 100), () -> QueryBridge.IGetTouchString(SMALL, BIG)));
    t.add(row("IGetCaretBeforeString", () -> QueryBridge.IGetCaretBeforeString(10), () -> {
      QueryBridge.IGetCaretBeforeString(BIG);
      QueryBridge.IGetCaretBeforeString(SMALL);
    }));
    t.add(row("IGetCaretAfterString", () -> QueryBridge.IGetCaretAfterString(10), () -> {
      QueryBridge.IGetCaretAfterString(BIG);
      QueryBridge.IGetCaretAfterString(-1);
    }));
    t.add(value("IGetUseFontNames", QueryBridge::IGetUseFontNames));
    t.add(value("IGetSystemFontNames", QueryBridge::IGetSystemFontNames));
    t.add(value("IGetUseFontCount", QueryBridge::IGetUseFontCount));
    t.add(value("IGetSystemFontCount", QueryBridge::IGetSystemFontCount));
    t.add(value("IGetEditStauts", QueryBridge::IGetEditStauts));
    t.add(row("ISetDrawCellLineProperty", () -> QueryBridge.ISetDrawCellLineProperty(0, 6, 20, 0xFF0000),
        () -> QueryBridge.ISetDrawCellLineProperty(BIG, SMALL, BIG, -1)));
    t.add(value("ICanCellDelete", QueryBridge::ICanCellDelete));
    t.add(value("IHasDocComments", QueryBridge::IHasDocComments));
    t.add(value("IIsComplexColumn", QueryBridge::IIsComplexColumn));
    t.add(value("IsLassoViewMode_Editor", QueryBridge::IsLassoViewMode_Editor));
    t.add(row("IGetLineSpaceUnitChange", () -> QueryBridge.IGetLineSpaceUnitChange(1), () -> {
      QueryBridge.IGetLineSpaceUnitChange(0);
      QueryBridge.IGetLineSpaceUnitChange(SMALL);
    }));
    t.add(row("IGetObjectType", () -> QueryBridge.IGetObjectType(100, 100), () -> QueryBridge.IGetObjectType(BIG, SMALL)));
    t.add(row("ISetFindModeChange", () -> { QueryBridge.ISetFindModeChange(1); QueryBridge.ISetFindModeChange(0); },
        () -> QueryBridge.ISetFindModeChange(SMALL)));
    t.add(value("IIsSupportFocusTextToSpeach", QueryBridge::IIsSupportFocusTextToSpeach));
    t.add(value("IGetTopUndoDataInfo", QueryBridge::IGetTopUndoDataInfo));
    t.add(value("IGetTopRedoDataInfo", QueryBridge::IGetTopRedoDataInfo));
    t.add(value("IGetBookmarkCounter", QueryBridge::IGetBookmarkCounter));
    t.add(row("IGetTableGuides", () -> QueryBridge.IGetTableGuides(new TABLE_GUIDES()), () -> QueryBridge.IGetTableGuides(null)));
    t.add(value("IGetEditorMode", QueryBridge::IGetEditorMode));
    t.add(value("IGetEditorMode_Editor", QueryBridge::IGetEditorMode_Editor));
    t.add(value("IsWebMode", QueryBridge::IsWebMode));
    t.add(value("IGetViewOption", QueryBridge::IGetViewOption));
    t.add(value("IGetCompatibilityModeVersion", QueryBridge::IGetCompatibilityModeVersion));
    t.add(value("IGetTextWrapType", QueryBridge::IGetTextWrapType));
    t.add(value("IGetColumn", QueryBridge::IGetColumn));
    t.add(value("IGetFontStyle", QueryBridge::IGetFontStyle));
    t.add(value("IIsItalicAttr", QueryBridge::IIsItalicAttr));
    t.add(value("IGetBookmarkCount_Editor", QueryBridge::IGetBookmarkCount_Editor));
    t.add(value("IIsInsertBookmark_Editor", QueryBridge::IIsInsertBookmark_Editor));
    t.add(value("IIsStartOfSentence_Editor", QueryBridge::IIsStartOfSentence_Editor));
    t.add(value("IIsContinuePageView_Editor", QueryBridge::IIsContinuePageView_Editor));
    t.add(value("IGetKWPCellStatusInfo", QueryBridge::IGetKWPCellStatusInfo));
    t.add(value("IGetKWPProtectStatusInfo", QueryBridge::IGetKWPProtectStatusInfo));
    // Last: the reset of the undo data.
    t.add(row("ISetResetUndoData", () -> QueryBridge.ISetResetUndoData(0, 0, 0),
        () -> QueryBridge.ISetResetUndoData(BIG, SMALL, BIG)));
    return t;
  }

  private static void none(String state) {
    HYPERLINK link = new HYPERLINK();
    HostTestMain.equal(0, QueryBridge.IGetHyperLinkInfo(link), state + ": no link");
    HostTestMain.equal(new int[] {0, 0, 0}, new int[] {link.bUse, link.bReDraw, link.bAutoHyper}, state + ": its flags cleared");
    HostTestMain.equal("kept", link.szHyperText, state + ": its texts untouched");
    CELL_PROPERTY cell = new CELL_PROPERTY();
    QueryBridge.IGetCellProperty(cell);
    HostTestMain.equal(new int[] {-1, -1, 0, 0, -1}, new int[] {cell.a_CellColor, cell.a_BorderColor, cell.a_CellBorderType,
        cell.a_BorderLineWidthType, cell.a_BorderLineStyle}, state + ": no cell is selected");
    SPLIT split = new SPLIT();
    QueryBridge.IGetKWPSplitCellMaxNum(split);
    HostTestMain.equal(new int[] {2, 2}, new int[] {split.nRow, split.nCol}, state + ": the split outside a cell");
    TABLE_GUIDES guides = new TABLE_GUIDES();
    QueryBridge.IGetTableGuides(guides);
    HostTestMain.equal(0, guides.a_row_left + guides.a_row_top + guides.a_row_right + guides.a_row_bottom
        + guides.a_col_left + guides.a_col_top + guides.a_col_right + guides.a_col_bottom, state + ": the guides cleared");
    HostTestMain.equal(null, QueryBridge.IGetBookmarkInfo(), state + ": no bookmark names");
    HostTestMain.equal(null, QueryBridge.IGetCaretBeforeString(5), state + ": no text before a caret");
    HostTestMain.equal(null, QueryBridge.IGetTouchString(10, 10), state + ": no word under a touch");
    HostTestMain.equal(0, QueryBridge.IGetUseFontCount(), state + ": no fonts in use");
    HostTestMain.equal(0, QueryBridge.IGetEditorMode(), state + ": no editor");
  }

  private static java.nio.file.Path clipFile;

  private static void open(String state) {
    switch (state) {
      case "a word-processor document": {
        // A bookclip of this place in the host's bookclip file, then read back and deleted.
        QV.BOOKCLIP clip = new QV.BOOKCLIP();
        clip.szClipName = "chapter one";
        clip.szFilePath = clipFile.toString();
        HostTestMain.equal(0, QueryBridge.ISetBookClip(clip), state + ": the bookclip is added");
        HostTestMain.equal(1, QueryBridge.IGetBookClipCount(clip), state + ": the document's bookclips");
        QV.BOOKCLIP named = new QV.BOOKCLIP();
        named.szFilePath = clipFile.toString();
        QueryBridge.IGetBookClipName(0, named);
        HostTestMain.equal("chapter one", named.szClipName, state + ": its name");
        HostTestMain.equal(clipFile.toString(), named.szFilePath, state + ": and its file");
        QueryBridge.IDeleteBookClip(clip);
        HostTestMain.equal(0, QueryBridge.IGetBookClipCount(clip), state + ": deleted");

        HostTestMain.equal(1, QueryBridge.IGetEditorMode(), state + ": the word-processor editor");
        HostTestMain.equal(1, QueryBridge.IGetEditorMode_Editor(), state + ": the same under its second name");
        String[] used = QueryBridge.IGetUseFontNames();
        HostTestMain.equal(8, QueryBridge.IGetUseFontCount(), state + ": eight fonts in use");
        HostTestMain.equal(8, used == null ? -1 : used.length, state + ": their names");
        if (used != null && used.length == 8) {
          HostTestMain.equal("Times New Roman", used[0], state + ": the first font in use");
        }
        String[] system = QueryBridge.IGetSystemFontNames();
        HostTestMain.equal(QueryBridge.IGetSystemFontCount(), system == null ? -1 : system.length,
            state + ": a name for each system font");

        FONT_ATT font = new FONT_ATT();
        QueryBridge.IGetFontAttInfo(font);
        HostTestMain.check(font.szFontName != null && !font.szFontName.isEmpty(), state + ": the caret's face");
        HostTestMain.check(font.nFSize > 0, state + ": its size (" + font.nFSize + ")");

        PAPER paper = new PAPER();
        QueryBridge.IGetPaperInfo(paper);
        HostTestMain.check(paper.a_OrientationType == 0, state + ": portrait paper");
        HostTestMain.check(paper.a_Left > 5 && paper.a_Left < 60, state + ": a left margin in millimetres (" + paper.a_Left + ")");
        HostTestMain.check(paper.a_Column >= 0 && paper.a_Column <= 1, state + ": one column (" + paper.a_Column + ")");


        // The pen line that draws cells: host type 6 is stored as a code read back as 17.
        QueryBridge.ISetDrawCellLineProperty(0, 6, 20, 0xFF0000);
        CELL_LINE line = new CELL_LINE();
        QueryBridge.IGetDrawCellLineProperty(line);
        HostTestMain.equal(new int[] {17, 20}, new int[] {line.a_Type, line.a_Width}, state + ": the cell line");

        HostTestMain.equal(new String[] {"poi", "xwpf"}, QueryBridge.IGetBookmarkInfo(), state + ": the bookmarks' names");
        HostTestMain.equal("xwpf", QueryBridge.IGetBookmarkInfo_Editor(1), state + ": the second by its index");
        HostTestMain.equal(0, QueryBridge.IGetKWPProtectStatusInfo(), state + ": not protected");
        HostTestMain.equal(-1, QueryBridge.IGetTextWrapType(), state + ": no frame selected");

        EngineBridge.ISelectAll(0);
        HostTestMain.pumpUntilIdle(2000);
        String marked = QueryBridge.IGetMarkString();
        HostTestMain.check(marked != null && marked.startsWith("Sample Word Document"),
            state + ": the selected text (" + marked + ")");
        break;
      }
      case "a presentation":
        // Presentations are held in the word-processor model but are slide documents.
        HostTestMain.equal(3, QueryBridge.IGetEditorMode(), state + ": the slide class");
        break;
      case "a workbook":
        HostTestMain.equal(2, QueryBridge.IGetEditorMode(), state + ": the workbook's class");
        HostTestMain.equal(0, QueryBridge.IGetKWPProtectStatusInfo(), state + ": the sheet is not protected");
        break;
      default:
        break;
    }
  }

  static void run() throws java.io.IOException {
    java.nio.file.Path clips = java.nio.file.Files.createTempDirectory("kr-host-bookclips");
    clipFile = clips.resolve("clips.dat");
    HostQueriesTest.family("word", DOCUMENTS, rows(clipFile), WordQueriesTest::none,
        WordQueriesTest::open);
    java.io.File[] left = clips.toFile().listFiles();
    if (left != null) {
      for (java.io.File f : left) java.nio.file.Files.deleteIfExists(f.toPath());
    }
    java.nio.file.Files.deleteIfExists(clips);
  }
}

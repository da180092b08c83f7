package com.corvane.office.qvengine;

import java.util.ArrayList;
import java.util.List;

/**
 * The host's query functions, one group a family: each runs its table of calls with nothing open
 * and on a document of each class (a word-processor document, a presentation, a workbook, a PDF
 * file), with usual and with bad arguments, so that none may crash or leave a JNI fault; then the
 * answers the host reads back are checked where the document decides them.
 */
final class HostQueriesTest {
  private HostQueriesTest() {}

  private static final int BIG = Integer.MAX_VALUE;
  private static final int SMALL = Integer.MIN_VALUE;

  interface Call {
    void run();
  }

  /** A query: its name, its call with usual arguments and with bad ones. */
  static final class Row {
    final String name;
    final Call usual;
    final Call bad;

    Row(String name, Call usual, Call bad) {
      this.name = name;
      this.usual = usual;
      this.bad = bad;
    }
  }

  /** The documents each family is asked on, by their class. */
  static final String[][] DOCUMENTS = {
      {"a word-processor document", "docx/par-hyperlinks.docx"},
      {"a presentation", "pptx/keyframes.pptx"},
      {"a workbook", "xlsx/SampleSS.xlsx"},
      {"a PDF file", "pdf/pdfium-annots.pdf"},
  };

  // ---- the host's record objects ------------------------------------------------

  static final class SCREEN_POS {
    public int nX = -7, nY, nWidth, nHeight, nMapX, nMapY, nMapWidth, nMapHeight;
  }

  static final class FRAME_DETECTION {
    public int m_nCtrlBoxMargin = 5, m_nRotCtrlBoxHeight, m_nFrameDetectionMargin, m_nSheetDetectionMargin;
    public int m_nVMLShapeHandlePosMargin, m_nAdjustHandleDetectionMargin;
    public double m_dDeviceDIP = 1.5;
  }

  static final class TOUCH {
    public int nX, nY, nPage, bSPos, bResult = -1;

    TOUCH(int x, int y, int page, int flags) {
      nX = x;
      nY = y;
      nPage = page;
      bSPos = flags;
    }
  }

  static final class PAGE_DISPLAY {
    public int nPageNum = -1, nPageWidth, nPageHeight, nScreenPagePosX, nScreenPagePosY, nPageDisplayPosX;
    public int nPageDisplayPosY, nPageDisplayWidth, nPageDisplayHeight, nPageHeaderBoundaryHeight;
    public int nPageFooterBoundaryHeight;
  }

  static final class INVALID_RECT {
    public int nLeft = -1, nRight = -1, nTop = -1, nBottom = -1, bInvalidFlag = -1;
  }

  static final class SCROLL_INFO {
    public int nWidth = -1, nHeight = -1, nCurPosX = -1, nCurPosY = -1, bGaroScroll = -1;
  }

  static final class RULERBAR {
    public int nPageLeftLogical = 9, nTextLeftPos = 9, nTextRightPos = 9, nPageRightPos = 9;
    public int nPageRightLogical = 9, nReturn = 9;
  }

  // ---- the run ------------------------------------------------------------------

  private static void runAll(List<Row> rows, String state) {
    for (Row row : rows) {
      row.usual.run();
      row.bad.run();
    }
    HostTestMain.pumpUntilIdle(2000);
    for (EngineBridge.Message m : EngineBridge.take()) {
      HostTestMain.check(m.onHostThread, state + ": message " + m + " on the host thread");
    }
  }

  interface Checks {
    void run(String state) throws java.io.IOException;
  }

  /**
   * Starts the engine, runs the rows and `none` with nothing open, then opens each document,
   * runs `open` and the rows on it, and closes it.
   */
  static void family(String name, List<Row> rows, Checks none, Checks open) throws java.io.IOException {
    family(name, DOCUMENTS, rows, none, open);
  }

  static void family(String name, String[][] documents, List<Row> rows, Checks none, Checks open)
      throws java.io.IOException {
    EngineBridge.hostThread = Thread.currentThread();
    HostTestMain.equal(1, EngineBridge.installHost(), "SetJNIEnv");
    java.nio.file.Path folder = java.nio.file.Files.createTempDirectory("kr-host-" + name);
    String corpus = System.getProperty("kr.corpus");
    HostTestMain.check(corpus != null, "the corpus is given");
    long handle = EngineBridge.IInitInterfaceHandle();
    HostTestMain.equal(1, EngineBridge.ISetInterfaceHandle(handle), "a current handle");
    EngineBridge.ISetHeapSize(256);
    HostTestMain.equal(1, HostTestMain.start(620, 877), "start-up");
    HostTestMain.pumpUntilIdle(200);

    none.run("nothing open");
    runAll(rows, "nothing open");
    for (String[] document : documents) {
      String path = corpus + "/" + document[1];
      HostTestMain.equal(1, HostTestMain.opened(path, folder), "opens " + path);
      HostTestMain.pumpUntilIdle(20000);
      open.run(document[0]);
      runAll(rows, document[0]);
      HostTestMain.equal(1, EngineBridge.IClose(0), "IClose");
      HostTestMain.pumpUntilIdle(200);
    }

    HostTestMain.equal(1, EngineBridge.IFinalize(0), "IFinalize");
    EngineBridge.IDeleteInterfaceHandle(handle);
    // The bookclip file a bookclip without a path of its own goes to.
    for (String own : new String[] {"kmvbookclip.dat"}) {
      java.nio.file.Files.deleteIfExists(folder.resolve(own));
    }
    String[] left = folder.toFile().list();
    HostTestMain.equal(0, left == null ? -1 : left.length, "the engine leaves the host's folder empty "
        + java.util.Arrays.toString(left));
    java.nio.file.Files.deleteIfExists(folder);
  }

  // ---- view and configuration ------------------------------------------------------

  private static List<Row> viewRows() {
    List<Row> t = new ArrayList<>();
    t.add(new Row("IGetConfig", () -> QueryBridge.IGetConfig(new QV.CONFIG_INFO()),
        () -> { QueryBridge.IGetConfig(null); QueryBridge.IGetConfig(new Object()); }));
    t.add(new Row("IGetProperties", () -> QueryBridge.IGetProperties(new QV.PROPERTIES()),
        () -> { QueryBridge.IGetProperties(null); QueryBridge.IGetProperties(new Object()); }));
    t.add(new Row("ISetProperties", () -> {
          QV.PROPERTIES p = new QV.PROPERTIES();
          QueryBridge.IGetProperties(p);
          QueryBridge.ISetProperties(p);
        }, () -> { QueryBridge.ISetProperties(null); QueryBridge.ISetProperties(new Object()); }));
    t.add(new Row("IGetViewerProperties", () -> QueryBridge.IGetViewerProperties(0),
        () -> QueryBridge.ISetViewerProperties(0)));
    t.add(new Row("IGetScreenPos", () -> QueryBridge.IGetScreenPos(new SCREEN_POS()),
        () -> QueryBridge.IGetScreenPos(null)));
    t.add(new Row("IGetFrameDetectionArea", () -> QueryBridge.IGetFrameDetectionArea(new FRAME_DETECTION()),
        () -> QueryBridge.IGetFrameDetectionArea(null)));
    t.add(new Row("ISetFrameDetectionArea", () -> QueryBridge.ISetFrameDetectionArea(new FRAME_DETECTION()),
        () -> { QueryBridge.ISetFrameDetectionArea(null); QueryBridge.ISetFrameDetectionArea(new Object()); }));
    t.add(new Row("IGetMultiSelectPointInfo", () -> QueryBridge.IGetMultiSelectPointInfo(0, new int[13]),
        () -> { QueryBridge.IGetMultiSelectPointInfo(BIG, new int[1]); QueryBridge.IGetMultiSelectPointInfo(SMALL, null); }));
    t.add(new Row("IGetTouchInfo", () -> QueryBridge.IGetTouchInfo(new TOUCH(100, 100, 1, 1)),
        () -> {
          QueryBridge.IGetTouchInfo(new TOUCH(BIG, SMALL, BIG, 0));
          QueryBridge.IGetTouchInfo(new TOUCH(SMALL, BIG, SMALL, 0x11));
          QueryBridge.IGetTouchInfo(null);
        }));
    t.add(new Row("IGetPageDisplayInfo", () -> QueryBridge.IGetPageDisplayInfo(new PAGE_DISPLAY[] {new PAGE_DISPLAY()}),
        () -> {
          QueryBridge.IGetPageDisplayInfo(null);
          QueryBridge.IGetPageDisplayInfo(new Object[] {new Object(), null});
          QueryBridge.IGetPageDisplayInfo(new Object[0]);
        }));
    t.add(new Row("IGetInvalidRect", () -> QueryBridge.IGetInvalidRect(new INVALID_RECT()),
        () -> QueryBridge.IGetInvalidRect(null)));
    t.add(new Row("IGetScrollInfo_Editor", () -> QueryBridge.IGetScrollInfo_Editor(new SCROLL_INFO()),
        () -> QueryBridge.IGetScrollInfo_Editor(null)));
    t.add(new Row("IGetRulerbarPgInfo", () -> QueryBridge.IGetRulerbarPgInfo(new RULERBAR()),
        () -> QueryBridge.IGetRulerbarPgInfo(null)));
    t.add(new Row("IGetTextMarkRectInfo", () -> QueryBridge.IGetTextMarkRectInfo(new short[64], 64),
        () -> {
          QueryBridge.IGetTextMarkRectInfo(null, 64);
          QueryBridge.IGetTextMarkRectInfo(new short[2], BIG);
          QueryBridge.IGetTextMarkRectInfo(new short[8], SMALL);
        }));
    t.add(new Row("IGetCellMarkRectInfo", () -> QueryBridge.IGetCellMarkRectInfo(new short[64], 64),
        () -> { QueryBridge.IGetCellMarkRectInfo(null, BIG); QueryBridge.IGetCellMarkRectInfo(new short[1], -1); }));
    return t;
  }

  private static void viewNone(String state) {
    QV.CONFIG_INFO config = new QV.CONFIG_INFO();
    config.nTotalPages = 5;
    config.scrollInfo.possibleScrollLeft = true;
    QueryBridge.IGetConfig(config);
    HostTestMain.equal(0, config.nTotalPages, state + ": no pages");
    HostTestMain.check(!config.scrollInfo.possibleScrollLeft, state + ": no scroll");
    HostTestMain.check(config.nMaxZoom >= config.nMinZoom, state + ": the zoom range");

    // The properties go through the host's colours and the fields' widths.
    QV.PROPERTIES p = new QV.PROPERTIES();
    QueryBridge.IGetProperties(p);
    p.dwBgColor = 0xFF112233;
    p.nScrollType = 0x10003;
    p.byPageEdgeWidth = 0x102;
    p.pagemapProperties.nPagemapWidth = 77;
    QueryBridge.ISetProperties(p);
    QV.PROPERTIES back = new QV.PROPERTIES();
    QueryBridge.IGetProperties(back);
    HostTestMain.equal(0xFF112233, back.dwBgColor, state + ": the background colour comes back");
    HostTestMain.equal(3, back.nScrollType, state + ": the scroll type's low 16 bits");
    HostTestMain.equal(2, back.byPageEdgeWidth, state + ": the edge width's low byte");
    HostTestMain.equal(77, back.pagemapProperties.nPagemapWidth, state + ": the page map's width");

    TOUCH touch = new TOUCH(10, 20, 3, 1);
    QueryBridge.IGetTouchInfo(touch);
    HostTestMain.equal(new int[] {10, 20, 3, 1, 0}, new int[] {touch.nX, touch.nY, touch.nPage, touch.bSPos,
        touch.bResult}, state + ": an unmapped point stays as it was");

    FRAME_DETECTION area = new FRAME_DETECTION();
    QueryBridge.IGetFrameDetectionArea(area);
    HostTestMain.equal(0, area.m_nCtrlBoxMargin, state + ": no detection area is kept");
    HostTestMain.check(area.m_dDeviceDIP == 0.0, state + ": nor its scale");

    int[] points = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    QueryBridge.IGetMultiSelectPointInfo(0, points);
    HostTestMain.equal(new int[13], points, state + ": no multi-selection");

    RULERBAR ruler = new RULERBAR();
    QueryBridge.IGetRulerbarPgInfo(ruler);
    HostTestMain.equal(new int[] {0, 0, 0, 0, 0, 0}, new int[] {ruler.nPageLeftLogical, ruler.nTextLeftPos,
        ruler.nTextRightPos, ruler.nPageRightPos, ruler.nPageRightLogical, ruler.nReturn},
        state + ": the ruler's cleared values and answer");

    INVALID_RECT invalid = new INVALID_RECT();
    QueryBridge.IGetInvalidRect(invalid);
    HostTestMain.equal(0, invalid.nRight, state + ": no invalid rectangle");

    PAGE_DISPLAY shown = new PAGE_DISPLAY();
    QueryBridge.IGetPageDisplayInfo(new PAGE_DISPLAY[] {shown});
    HostTestMain.equal(-1, shown.nPageNum, state + ": no page displayed");
  }

  private static void viewOpen(String state) {
    QV.CONFIG_INFO config = new QV.CONFIG_INFO();
    QueryBridge.IGetConfig(config);
    HostTestMain.check(config.nTotalPages >= 1, state + ": its pages (" + config.nTotalPages + ")");
    HostTestMain.check(config.nZoomRatio > 0, state + ": its zoom (" + config.nZoomRatio + ")");

    SCREEN_POS pos = new SCREEN_POS();
    QueryBridge.IGetScreenPos(pos);
    HostTestMain.check(pos.nWidth > 0 && pos.nHeight > 0, state + ": the screen position's size");

    // Displayed pages: a host array longer than the pages fills as many objects; a null element
    // stops the filling.
    PAGE_DISPLAY[] pages = {new PAGE_DISPLAY(), null, new PAGE_DISPLAY()};
    QueryBridge.IGetPageDisplayInfo(pages);
    if (!state.equals("a workbook")) {
      HostTestMain.check(pages[0].nPageNum >= 1 && pages[0].nPageWidth > 0,
          state + ": the first displayed page (" + pages[0].nPageNum + ")");
    }
    HostTestMain.equal(-1, pages[2].nPageNum, state + ": nothing past a null element");

    if (state.equals("a word-processor document") || state.equals("a presentation")) {
      // A page point to the screen and back.
      TOUCH there = new TOUCH(1440, 1440, 1, 0);
      QueryBridge.IGetTouchInfo(there);
      HostTestMain.equal(1, there.bResult, state + ": the page point maps to the screen");
      TOUCH back = new TOUCH(there.nX, there.nY, 0, 1);
      QueryBridge.IGetTouchInfo(back);
      HostTestMain.equal(1, back.bResult, state + ": and the screen point to the page");
      HostTestMain.equal(1, back.nPage, state + ": on the first page");
      HostTestMain.check(Math.abs(back.nX - 1440) <= 30 && Math.abs(back.nY - 1440) <= 30,
          state + ": at the same place (" + back.nX + ", " + back.nY + ")");
      // Just above the page's top corner, within the gap between pages: refused, unless the
      // flags take points outside the pages.
      TOUCH corner = new TOUCH(0, 0, 1, 0);
      QueryBridge.IGetTouchInfo(corner);
      HostTestMain.equal(1, corner.bResult, state + ": the page's corner maps to the screen");
      final int aboveY = corner.nY - 2;
      TOUCH outside = new TOUCH(corner.nX + 5, aboveY, 0, 1);
      QueryBridge.IGetTouchInfo(outside);
      HostTestMain.equal(0, outside.bResult, state + ": a point above the page is refused");
      HostTestMain.equal(aboveY, outside.nY, state + ": and left as it was");
      TOUCH taken = new TOUCH(corner.nX + 5, aboveY, 0, 0x11);
      QueryBridge.IGetTouchInfo(taken);
      HostTestMain.equal(1, taken.bResult, state + ": bit 4 takes it");
      HostTestMain.check(taken.nY < 0, state + ": above the page (" + taken.nY + ")");
    }
    if (state.equals("a word-processor document")) {
      // Marked text: select all, then its rectangles.
      EngineBridge.ISelectAll(0);
      HostTestMain.pumpUntilIdle(2000);
      short[] rects = new short[4 * 16];
      int n = QueryBridge.IGetTextMarkRectInfo(rects, rects.length);
      HostTestMain.check(n >= 1, state + ": the selection has rectangles (" + n + ")");
      if (n >= 1) HostTestMain.check(rects[2] > rects[0] && rects[3] > rects[1], state + ": a real rectangle");
      short[] small = new short[3];
      HostTestMain.equal(0, QueryBridge.IGetTextMarkRectInfo(small, 3), state + ": no room for one rectangle");
    }
    SCROLL_INFO scroll = new SCROLL_INFO();
    int answer = QueryBridge.IGetScrollInfo_Editor(scroll);
    // A workbook's sheet gives only where it is scrolled to (no extent: -1).
    if (answer == 1 && state.equals("a workbook")) HostTestMain.equal(-1, scroll.nWidth, state + ": no scroll extent");
    else if (answer == 1) HostTestMain.check(scroll.nWidth > 0, state + ": the scroll extent (" + scroll.nWidth + ")");
  }

  static void viewQueries() throws java.io.IOException {
    family("view", viewRows(), HostQueriesTest::viewNone, HostQueriesTest::viewOpen);
  }
}

// The sheet window over a grid page: positions, scrolling a cell at a time
// and inside cells larger than the screen, hidden rows, the grid lines and
// the current cell's edges, the page-grid counts and the layout of cell
// text into words and lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "graphics/painter/KrPainter.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRunList.h"
#include "kwp/records/KrRecordView.h"
#include "sheet/seams/SheetViewSeam.h"
#include "sheet/frame/xlsFrame.h"
#include "tests/common/KrTestHeap.h"
#include "tests/sheet/XlsxFixture.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrFileKind.h"
#include "viewer/screen/records/RecordDocument.h"
#include "viewer/screen/records/RecordPainters.h"
#include "viewer/screen/records/ViewerGridWindow.h"
#include "viewer/screen/records/ViewerViewServices.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/zoom/ViewerViewGeometry.h"

namespace {

// At 96 dpi and 100 %: a row of 360 twips is 24 pixels, a column of 1800
// twips 120 pixels.
constexpr int32_t kRowTwips = 360;
constexpr int32_t kColTwips = 1800;
constexpr int32_t kRowPx = 24;
constexpr int32_t kColPx = 120;

class GridWindow : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    m_grid = new KrCellGrid();
    m_grid->rowExtent = kRowTwips;
    m_grid->columnExtent = kColTwips;
    m_grid->option = 1;  // grid lines shown
  }
  void TearDown() override {
    delete m_grid;
    KrTestHeap::TearDown();
  }
  // A grid of rows x cols at the default sizes, its window at the origin
  // and a screen of w x h pixels.
  ViewerGridFrame frame(int32_t rows, int32_t cols, int32_t w = 600, int32_t h = 400) {
    m_window = ViewerGridWindow();
    m_window.mode = ViewerGridWindow::kSheetWindow;
    m_window.rowCount = rows;
    m_window.colCount = cols;
    m_window.rowLimit = rows - 1;
    m_window.colLimit = cols - 1;
    ViewerGridFrame f;
    f.grid = m_grid;
    f.window = &m_window;
    f.screenW = w;
    f.screenH = h;
    return f;
  }

  KrCellGrid* m_grid = nullptr;
  ViewerGridWindow m_window;
};

// Records the lines drawn.
class LinePainter : public KrPainter {
 public:
  std::vector<KrRect> lines;
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    lines.push_back(KrRect(x1, y1, x2, y2));
  }
};

TEST_F(GridWindow, DragsLockToTheirMainAxisAndStepAWholeCell) {
  struct Case {
    int32_t dx, dy;
    int32_t row, col;
  } cases[] = {
      {100, 15, 0,
       1},  // mostly sideways: horizontal only, a step shorter than the cell takes it whole
      {100, 30, 1, 1},   // both ways
      {15, 100, 4, 0},   // mostly down: 100 px passes four rows and ends inside the fifth
      {0, 48, 2, 0},     // exactly two rows
      {-50, -50, 0, 0},  // before the start stays at the start
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ViewerGridFrame f = frame(50, 20);
    ViewerGridScroll(f, c.dx, c.dy);
    EXPECT_EQ(m_window.firstRow, c.row) << c.dx << "," << c.dy;
    EXPECT_EQ(m_window.firstCol, c.col) << c.dx << "," << c.dy;
    EXPECT_EQ(m_window.rowSubOffset, 0);
    EXPECT_EQ(m_window.colSubOffset, 0);
  }
}

TEST_F(GridWindow, OriginsAndPositionsSkipHiddenRows) {
  // Rows 2-4 hidden, row 6 twice as high.
  m_grid->appendSpan(KrGridSpan::kRows, 2, 4, 0, 0);
  m_grid->appendSpan(KrGridSpan::kRows, 6, 6, 2 * kRowTwips, 0);
  ViewerGridFrame f = frame(30, 5);
  EXPECT_EQ(ViewerGridRowSize(f, 3), 0);
  EXPECT_EQ(ViewerGridRowSize(f, 6), 2 * kRowTwips);
  EXPECT_EQ(ViewerGridRowSize(f, 7), kRowTwips);

  struct Case {
    int32_t y;
    int32_t row;
    int32_t origin;
  } cases[] = {
      {10, 0, 0},     // inside row 0: it stays first
      {24, 1, 24},    // exactly row 0
      {48, 2, 48},    // rows 0 and 1 exactly: the next row, hidden or not
      {80, 6, 72},    // inside the tall row 6
      {120, 7, 120},  // the end of row 6
      {100000, 28,
       624},  // past the end: the walk stops at row count - 3, the row after it comes first
  };
  for (const Case& c : cases) {
    frame(30, 5);
    ViewerGridPositionAt(f, 0, c.y, 0, 0);
    EXPECT_EQ(m_window.firstRow, c.row) << c.y;
    int32_t rowOrigin = -1, colOrigin = -1;
    ViewerGridOrigin(f, &rowOrigin, &colOrigin);
    EXPECT_EQ(rowOrigin, c.origin) << c.y;
    EXPECT_EQ(colOrigin, 0);
  }

  // A first row on a hidden row moves down off it when it came from above,
  // up when it came from below.
  frame(30, 5);
  m_window.firstRow = 3;
  ViewerGridSkipHidden(f);
  EXPECT_EQ(m_window.firstRow, 5);
  m_window.savedFirstRow = 10;
  m_window.firstRow = 4;
  ViewerGridSkipHidden(f);
  EXPECT_EQ(m_window.firstRow, 1);
}

TEST_F(GridWindow, ACellTallerThanTheScreenScrollsInsideItAndJumpsShowTheLastRowsBottom) {
  // Every row is 600 pixels high on a 400-pixel screen.
  m_grid->appendSpan(KrGridSpan::kRows, 0, 19, 9000, 0);
  ViewerGridFrame f = frame(20, 5);
  EXPECT_EQ(ViewerGridCellClip(f, 0, 0), 2);

  ViewerGridScroll(f, 0, 100);
  EXPECT_EQ(m_window.firstRow, 0);
  EXPECT_EQ(m_window.rowSubOffset, 100);
  ViewerGridScroll(f, 0, 150);
  EXPECT_EQ(m_window.rowSubOffset, 250);
  // The step that reaches the cell's end moves on to the next row's top.
  ViewerGridScroll(f, 0, 400);
  EXPECT_EQ(m_window.firstRow, 1);
  EXPECT_EQ(m_window.rowSubOffset, 0);

  // To the end: the last row comes first, its bottom part in view.
  ViewerGridScroll(f, 0, 32767);
  EXPECT_EQ(m_window.firstRow, 19);
  EXPECT_EQ(m_window.rowSubOffset, 600 - 400);
  // Back to the start, arriving from below: the first row's bottom part.
  ViewerGridScroll(f, 0, -32767);
  EXPECT_EQ(m_window.firstRow, 0);
  EXPECT_EQ(m_window.rowSubOffset, 600 - 400);
}

TEST_F(GridWindow, ACellWiderThanTheScreenScrollsSideways) {
  // Columns of 14400 twips: 960 pixels on a 600-pixel screen.
  m_grid->appendSpan(KrGridSpan::kColumns, 0, 9, 14400, 0);
  ViewerGridFrame f = frame(20, 10);
  EXPECT_EQ(ViewerGridCellClip(f, 0, 0), 1);
  ViewerGridScroll(f, 300, 0);
  EXPECT_EQ(m_window.firstCol, 0);
  EXPECT_EQ(m_window.colSubOffset, 300);
  ViewerGridScroll(f, 32767, 0);
  EXPECT_EQ(m_window.firstCol, 9);
  EXPECT_EQ(m_window.colSubOffset, 960 - 600);
}

TEST_F(GridWindow, ScrollToCellPutsTheCellNearTheTop) {
  ViewerGridFrame f = frame(200, 20);
  // Half the 400-pixel screen holds 8 rows of 24 pixels: the cell's row and
  // the seven above it.
  ViewerGridScrollToCell(f, 100, 7);
  EXPECT_EQ(m_window.firstRow, 93);
  EXPECT_EQ(m_window.firstCol, 7);
  ViewerGridScrollToCell(f, 3, 0);
  EXPECT_EQ(m_window.firstRow, 1);  // the walk up stops at row 1
  ViewerGridScrollToCell(f, 5000, 5000);
  EXPECT_EQ(m_window.firstCol, 19);
}

TEST_F(GridWindow, GridLinesFallWhereTheCellsAreAndTheCurrentCellIsPlaced) {
  ViewerGridFrame f = frame(100, 30, 300, 100);
  m_window.firstRow = 10;
  m_window.firstCol = 2;
  m_window.currentRow = 11;
  m_window.currentCol = 3;
  LinePainter painter;
  ViewerGridDrawLines(f, &painter);
  // Columns at 120, 240, 360 (the one passing the 300-pixel screen ends
  // the walk); rows every 24 pixels to 120.
  std::vector<int32_t> verticals, horizontals;
  for (const KrRect& l : painter.lines) {
    if (l.left == l.right) verticals.push_back(l.left);
    if (l.top == l.bottom) horizontals.push_back(l.top);
  }
  EXPECT_EQ(verticals, (std::vector<int32_t>{120, 240, 360}));
  EXPECT_EQ(horizontals, (std::vector<int32_t>{24, 48, 72, 96, 120}));
  EXPECT_EQ(m_window.lastCol, 4);
  EXPECT_EQ(m_window.lastRow, 14);
  EXPECT_EQ(m_window.cellEdges[0], 120);
  EXPECT_EQ(m_window.cellEdges[1], 24);
  EXPECT_EQ(m_window.cellEdges[2], 240);
  EXPECT_EQ(m_window.cellEdges[3], 48);

  // A merged current cell starting before the window and ending past it.
  auto* merge = new KrMergeRange();
  merge->firstColumn = 0;
  merge->lastColumn = 8;
  merge->firstRow = 11;
  merge->lastRow = 11;
  m_grid->merges().append(merge);
  m_grid->merges().build();
  ViewerGridDrawLines(f, nullptr);
  EXPECT_EQ(m_window.cellEdges[0], -2);
  EXPECT_EQ(m_window.cellEdges[2], 302);
}

TEST_F(GridWindow, GridLinesAreDrawnOnScreenOnlyWhenTheGridsLineByteIsSet) {
  struct Case {
    uint8_t option, print;
    bool lines;
  } cases[] = {{1, 0, true}, {0, 0, false}, {1, 1, false}, {0, 1, false}};
  for (const Case& c : cases) {
    ViewerGridFrame f = frame(100, 30, 300, 100);
    m_grid->option = c.option;
    m_window.print = c.print;
    m_window.firstRow = 10;
    m_window.firstCol = 2;
    m_window.currentRow = 11;
    m_window.currentCol = 3;
    LinePainter painter;
    ViewerGridDrawLines(f, &painter);
    EXPECT_EQ(!painter.lines.empty(), c.lines) << int(c.option) << " " << int(c.print);
    // The walk runs either way: the last row and column and the current
    // cell's edges are found without lines too.
    EXPECT_EQ(m_window.lastCol, 4);
    EXPECT_EQ(m_window.lastRow, 14);
    EXPECT_EQ(m_window.cellEdges[0], 120);
    EXPECT_EQ(m_window.cellEdges[3], 48);
  }
}

TEST_F(GridWindow, APaintedGridRecordShowsLinesOnScreenOnlyWithItsLineByte) {
  // Two rows of two cells without text, painted as a page's record.
  auto* row0 = new KrGridRow();
  row0->resize(2);
  auto* row1 = new KrGridRow();
  row1->resize(2);
  m_grid->setRowCount(2);
  m_grid->setRow(0, row0);
  m_grid->setRow(1, row1);
  struct Case {
    uint8_t option, printRender;
    bool lines;
  } cases[] = {{1, 0, true}, {0, 0, false}, {1, 1, false}};
  for (const Case& c : cases) {
    m_grid->option = c.option;
    KrDocView view;
    view.m_bPrintRender = c.printRender;
    LinePainter painter;
    painter.m_nWidth = 600;
    painter.m_nHeight = 400;
    view.m_pPainter = &painter;
    ViewerPaintCellGrid(&view, m_grid);
    view.m_pPainter = nullptr;
    EXPECT_EQ(!painter.lines.empty(), c.lines) << int(c.option) << " " << int(c.printRender);
    if (c.lines) {
      // A line under and after each of the four cells.
      EXPECT_EQ(painter.lines.size(), 8u);
      EXPECT_EQ(painter.lines.front(), KrRect(0, kRowPx, kColPx, kRowPx));
    }
  }
}

TEST_F(GridWindow, PageGridCountsNeverDivideByZeroNorPassTheLargestGrid) {
  struct Case {
    int32_t width, height, tile;
    bool fit;
    bool ok;
    int32_t rows, cols;
  } cases[] = {
      {2550, 1020, 255, false, true, 4, 10},
      {2550, 1020, 255, true, true, 4, 1},
      {0, 1020, 255, false, false, 1, 1},
      {2550, -5, 255, false, false, 1, 1},
      {100, 100, 0, false, true, 100, 100},  // a tile of 0 counts as 1
      {INT_MAX, INT_MAX, 1, false, true, ViewerGridWindow::kMaxRows, ViewerGridWindow::kMaxColumns},
      {10, 10, 255, false, true, 1, 1},  // smaller than a tile: one of each
  };
  for (const Case& c : cases) {
    int32_t rows = -1, cols = -1;
    EXPECT_EQ(ViewerGridPageGridCounts(c.width, c.height, c.tile, c.fit, &rows, &cols), c.ok)
        << c.width;
    EXPECT_EQ(rows, c.rows) << c.width << "x" << c.height;
    EXPECT_EQ(cols, c.cols) << c.width << "x" << c.height;
  }
}

TEST_F(GridWindow, AWorkbookPageGivesItsCountsAndScrollsToItsLastCell) {
  // A workbook's exported page: a grid of settings only, the page list's
  // height and width the row and column counts.
  KrRecordView doc("");
  doc.docType = 10;
  KrObjectList list;
  auto* grid = new KrCellGrid();
  grid->rowExtent = 255;
  grid->columnExtent = 800;
  grid->option = 1;  // grid lines shown, as an exported page sets it
  ASSERT_TRUE(list.append(grid));
  list.markLastItem();
  KrDocView view;
  struct Case {
    int32_t width, height;
    int32_t rows, cols;
  } cases[] = {
      {6, 101, 101, 6},
      {0, 0, 1, 1},
      {INT_MAX, INT_MAX, ViewerGridWindow::kMaxRows, ViewerGridWindow::kMaxColumns},
  };
  for (const Case& c : cases) {
    list.width = c.width;
    list.height = c.height;
    EXPECT_EQ(ViewerGridBindPage(&view, &list, &doc), ViewerGridWindow::kSheetWindow);
    EXPECT_EQ(view.m_gridWindow.rowCount, c.rows);
    EXPECT_EQ(view.m_gridWindow.colCount, c.cols);
    EXPECT_EQ(view.m_gridWindow.firstRow, 0);
  }

  list.width = 6;
  list.height = 101;
  ViewerGridBindPage(&view, &list, &doc);
  ViewerGridFrame f;
  f.grid = grid;
  f.window = &view.m_gridWindow;
  f.screenW = 300;
  f.screenH = 200;
  // Step down and right until the window stops: it ends on the last rows
  // and columns, and the lines drawn are the cells' edges from there.
  for (int32_t i = 0; i < 400; ++i) ViewerGridScroll(f, 0, 40);
  for (int32_t i = 0; i < 20; ++i) ViewerGridScroll(f, 200, 0);
  EXPECT_EQ(view.m_gridWindow.firstRow, 99);  // the walk ends at row count - 3, the next row first
  EXPECT_EQ(view.m_gridWindow.firstCol, 5);
  LinePainter painter;
  ViewerGridDrawLines(f, &painter);
  EXPECT_EQ(view.m_gridWindow.lastRow, 100);
  EXPECT_EQ(view.m_gridWindow.lastCol, 5);
  std::vector<int32_t> verticals, horizontals;
  for (const KrRect& l : painter.lines) {
    if (l.left == l.right) verticals.push_back(l.left);
    if (l.top == l.bottom) horizontals.push_back(l.top);
  }
  EXPECT_EQ(verticals, (std::vector<int32_t>{53}));        // 800 twips
  EXPECT_EQ(horizontals, (std::vector<int32_t>{17, 34}));  // 255 twips each

  // A page with cells counts them and is as large as they are (binding it
  // again, as a page read back from the cache is, gives the same).
  auto* row = new KrGridRow();
  row->resize(3);
  grid->setRowCount(10);
  grid->setRow(9, row);
  for (int32_t again = 0; again < 2; ++again) {
    ViewerGridBindPage(&view, &list, &doc);
    EXPECT_EQ(view.m_gridWindow.rowCount, 10);
    EXPECT_EQ(view.m_gridWindow.colCount, 3);
    EXPECT_EQ(list.width, 3 * 800);
    EXPECT_EQ(list.height, 10 * 255);
  }

  // A page without a grid has no window.
  KrObjectList plain;
  EXPECT_EQ(ViewerGridBindPage(&view, &plain, &doc), ViewerGridWindow::kNone);
}

TEST_F(GridWindow, AnExportedSheetPageScrollsToItsLastRowWithLinesAtItsCells) {
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"40\"><c r=\"C40\"><v>3</v></c></row></sheetData>"};
  const std::string path = "/tmp/viewer-grid-window-" + std::to_string(getpid()) + ".xlsx";
  const std::string bytes = f.build();
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  KrGetContext()->m_status.nStatus = 1;
  SheetPageRequest request;
  request.keepPageRecords = 1;
  ASSERT_EQ(OpenSheetDocument(path.c_str(), 1, &request), 1);
  std::remove(path.c_str());
  ASSERT_NE(request.recordView, nullptr);
  ASSERT_NE(request.pageList, nullptr);
  KrDocView view;
  EXPECT_EQ(ViewerGridBindPage(&view, request.pageList, request.recordView),
            ViewerGridWindow::kSheetWindow);
  // The sheet's rows through row 40 and the row after them.
  EXPECT_EQ(view.m_gridWindow.rowCount, 41);
  ViewerGridFrame frame;
  frame.grid = ViewerGridOfPage(request.pageList);
  frame.window = &view.m_gridWindow;
  frame.screenW = 300;
  frame.screenH = 100;
  ASSERT_NE(frame.grid, nullptr);
  ViewerGridScroll(frame, 0, 32767);
  EXPECT_EQ(view.m_gridWindow.firstRow, 39);
  // An exported sheet page leaves the grid's line byte clear: the walk
  // finds the last row but draws no lines.
  EXPECT_EQ(frame.grid->option, 0);
  LinePainter bare;
  ViewerGridDrawLines(frame, &bare);
  EXPECT_TRUE(bare.lines.empty());
  EXPECT_EQ(view.m_gridWindow.lastRow, 40);
  const_cast<KrCellGrid*>(frame.grid)->option = 1;
  LinePainter painter;
  ViewerGridDrawLines(frame, &painter);
  EXPECT_EQ(view.m_gridWindow.lastRow, 40);
  // One line under each of the two rows left (the page's rows are 255
  // twips: 17 pixels at 96 dpi).
  std::vector<int32_t> horizontals;
  for (const KrRect& l : painter.lines) {
    if (l.top == l.bottom) horizontals.push_back(l.top);
  }
  EXPECT_EQ(horizontals, (std::vector<int32_t>{17, 34}));
  delete request.pageList;
  delete request.recordView;
  CloseSheetFrame();
}

TEST_F(GridWindow, TheViewsScrollFollowsItsWindowAndTheWindowFollowsAMovedView) {
  // A viewer file's view showing a grid page of 50 rows.
  KrDocView view;
  ASSERT_EQ(ViewerLoadViewerFile(
                &view, (std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/grid.kmv").c_str()),
            1);
  view.m_nResX = view.m_nResY = 96;
  view.m_nZoom = 10000;
  KrGetContext()->m_nCurScreenWidth = 300;
  KrGetContext()->m_nCurScreenHeight = 100;
  KrObjectList page;
  auto* grid = new KrCellGrid();
  grid->rowExtent = kRowTwips;
  grid->columnExtent = kColTwips;
  grid->setRowCount(50);
  auto* row = new KrGridRow();
  row->resize(6);
  grid->setRow(49, row);
  ASSERT_TRUE(page.append(grid));
  view.m_pPageRecord = &page;
  ASSERT_EQ(ViewerGridBindPage(&view, &page, nullptr), ViewerGridWindow::kSheetWindow);
  ASSERT_TRUE(ViewerGridIsActive(&view));

  int32_t moved[2] = {0, 0};
  ASSERT_TRUE(ViewerGridScrollView(&view, 0, 10, moved));
  EXPECT_EQ(view.m_nScrollY, kRowPx);
  EXPECT_EQ(moved[1], kRowPx);
  // Something else puts row 10 at the top (5 pixels into it): the next
  // step goes on from there.
  view.m_nScrollY = 10 * kRowPx + 5;
  ASSERT_TRUE(ViewerGridScrollView(&view, 0, 10, moved));
  EXPECT_EQ(view.m_gridWindow.firstRow, 11);
  EXPECT_EQ(view.m_nScrollY, 11 * kRowPx);
  EXPECT_EQ(moved[1], kRowPx - 5);

  // A cell put in view: its row near the top (the row above it fits in
  // half the 100-pixel screen), its column first.
  ASSERT_TRUE(ViewerGridShowCell(&view, 30, 2));
  EXPECT_EQ(view.m_nScrollY, 29 * kRowPx);
  EXPECT_EQ(view.m_nScrollX, 2 * kColPx);

  // A search hit in a workbook page's cell (its row and column in the
  // search state) is brought into view the same way; other documents keep
  // no cell there.
  KrRecordView doc("");
  view.m_pDocModel = &doc;
  doc.state[6] = 40;
  doc.state[7] = 1;
  EXPECT_FALSE(ViewerGridScrollToSelection(&view));
  doc.docType = 10;
  ASSERT_TRUE(ViewerGridScrollToSelection(&view));
  EXPECT_EQ(view.m_nScrollY, 39 * kRowPx);
  EXPECT_EQ(view.m_nScrollX, kColPx);
  doc.state[6] = -1;
  EXPECT_FALSE(ViewerGridScrollToSelection(&view));
  view.m_pDocModel = nullptr;

  // Marking the text of a workbook page goes to the cell it marked.
  doc.state[6] = doc.state[7] = -1;
  auto* marked = new KrGridCell();
  marked->text = KrString("total");
  grid->rowAt(49)->setCell(3, marked);
  view.m_pDocModel = &doc;
  view.m_nScrollX = view.m_nScrollY = 0;
  ASSERT_EQ(ViewerMarkRecordText(&view, 1, 1, 0, 0), 1);
  EXPECT_EQ(marked->markSpan[0], 0);
  EXPECT_EQ(view.m_nScrollY, 48 * kRowPx);
  EXPECT_EQ(view.m_nScrollX, 3 * kColPx);
  ViewerGetTextZoomSettings()->nTextMarkMode = 0;
  view.m_pDocModel = nullptr;

  // Without a grid page nothing is done.
  view.m_pPageRecord = nullptr;
  EXPECT_FALSE(ViewerGridScrollView(&view, 0, 10, moved));
  EXPECT_FALSE(ViewerGridShowCell(&view, 1, 1));
}

TEST_F(GridWindow, TheCellConversionsReadThePagesGrid) {
  KrObjectList list;
  EXPECT_EQ(SheetGridOf(&list), nullptr);
  auto* grid = new KrCellGrid();
  grid->rowExtent = 300;
  grid->columnExtent = 1000;
  grid->appendSpan(KrGridSpan::kColumns, 2, 4, 0, 0);
  grid->appendSpan(KrGridSpan::kRows, 1, 1, 600, 0);
  grid->setRowCount(7);
  ASSERT_TRUE(list.append(grid));
  const ViewerSheetGrid* sheet = SheetGridOf(&list);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->defaultColumnWidth(), 1000);
  EXPECT_EQ(sheet->defaultRowHeight(), 300);
  EXPECT_EQ(sheet->rowCount(), 7);
  int32_t last = -1, size = -1;
  bool hidden = false;
  ASSERT_TRUE(sheet->lookup(0, 3, &last, &hidden, &size));
  EXPECT_EQ(last, 4);
  EXPECT_TRUE(hidden);
  ASSERT_TRUE(sheet->lookup(1, 1, &last, &hidden, &size));
  EXPECT_FALSE(hidden);
  EXPECT_EQ(size, 600);
  EXPECT_FALSE(sheet->lookup(1, 5, &last, &hidden, &size));
}

// ---- cell text

// Every character 10 pixels wide, the white square 7, U+FFFF not measurable.
int32_t FixedWidth(uint16_t c, const uint16_t*, int32_t) {
  if (c == 0xFFFF) return -1;
  return c == 0x25A1 ? 7 : 10;
}

std::vector<ViewerGridRun> OneRun(const std::u16string& text, int32_t lineHeight = 20) {
  ViewerGridRun run;
  run.end = static_cast<int32_t>(text.size());
  run.lineHeight = lineHeight;
  run.measure = FixedWidth;
  return {run};
}

std::vector<std::string> Lines(const std::vector<ViewerGridLine>& lines) {
  std::vector<std::string> out;
  for (const ViewerGridLine& line : lines) {
    std::string s;
    for (const auto& segment : line.segments) {
      for (uint16_t c : segment.chars) s += c == '\n' ? '|' : static_cast<char>(c);
    }
    out.push_back(s + "/" + std::to_string(line.width));
  }
  return out;
}

TEST_F(GridWindow, CellTextBreaksIntoLinesByItsWrapFlag) {
  struct Case {
    std::u16string text;
    int32_t width;
    int32_t flags;
    std::vector<std::string> lines;
  } cases[] = {
      // Without wrapping a line feed stays, measured as the white square.
      {u"ab\ncd", 30, 0, {"ab|cd/47"}},
      // With wrapping it ends the line and the spaces before it go.
      {u"ab  \ncd", 100, kGridTextWrap, {"ab/20", "cd/20"}},
      // Words fill a line; the spaces before a word that does not fit go.
      {u"one two three", 80, kGridTextWrap, {"one two/70", "three/50"}},
      // A word wider than the line is cut between characters.
      {u"abcdefgh", 35, kGridTextWrap, {"abc/30", "def/30", "gh/20"}},
      // A character the font cannot measure is skipped.
      {u"a\uffffb", 100, 0, {"ab/20"}},
  };
  ViewerGridWindow window;
  ViewerGridFrame f;
  f.window = &window;
  for (const Case& c : cases) {
    const auto* text = reinterpret_cast<const uint16_t*>(c.text.data());
    const auto lines = ViewerGridTextLines(f, text, static_cast<int32_t>(c.text.size()),
                                           OneRun(c.text), c.width, 1000, 1000, c.flags, nullptr);
    EXPECT_EQ(Lines(lines), c.lines) << std::string(c.text.begin(), c.text.end());
  }
}

TEST_F(GridWindow, ArabicCharactersAreMeasuredWithTheirContext) {
  const std::u16string text = u"\u0627\u0644\u0639 x";
  std::vector<int32_t> contexts;
  auto measure = [&](uint16_t, const uint16_t*, int32_t count) {
    contexts.push_back(count);
    return 10;
  };
  int32_t pos = 0;
  const auto* units = reinterpret_cast<const uint16_t*>(text.data());
  const ViewerGridWord word = ViewerGridTextWord(units, &pos, 3, 1000, 0, measure);
  EXPECT_EQ(word.chars.size(), 3u);
  EXPECT_EQ(pos, 3);
  // Two characters of context, then one, then none before the limit.
  EXPECT_EQ(contexts, (std::vector<int32_t>{2, 1, 0}));
}

TEST_F(GridWindow, TextInACellLargerThanTheScreenIsBroughtIntoView) {
  struct Case {
    int32_t flags;
    int32_t colSub;
    int32_t rowSub;
  } cases[] = {
      {kGridTextLeft | kGridTextTop, 2, 0},
      {kGridTextRight | kGridTextBottom, 1000 - 40, 900 - 20},
      {kGridTextCentre | kGridTextMiddle, (1000 - 40) / 2 + 2, 450 - 10},
  };
  const std::u16string text = u"abcd";
  for (const Case& c : cases) {
    ViewerGridWindow window;
    ViewerGridFrame f;
    f.window = &window;
    f.screenW = 500;
    f.screenH = 400;
    ViewerGridTextPlace(f, 1000, 900, c.flags, reinterpret_cast<const uint16_t*>(text.data()), 4,
                        OneRun(text));
    EXPECT_EQ(window.colSubOffset, c.colSub) << c.flags;
    EXPECT_EQ(window.rowSubOffset, c.rowSub) << c.flags;
  }
}

TEST_F(GridWindow, AlignmentFlagsFollowTheCellFormat) {
  struct Case {
    int32_t h, v;
    bool wrap, number;
    int32_t flags;
  } cases[] = {
      {0, 0, false, true, kGridTextRight | kGridTextTop},
      {0, 0, false, false, kGridTextLeft | kGridTextTop},
      {2, 1, false, false, kGridTextCentre | kGridTextMiddle},
      {3, 2, true, false, kGridTextRight | kGridTextBottom | kGridTextWrap},
      {5, 0, false, false, kGridTextLeft | kGridTextTop | kGridTextWrap},
      {6, 3, false, false, kGridTextCentre | kGridTextMiddle | kGridTextWrap},
      {7, 0, false, false, kGridTextTop | kGridTextWrap},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewerGridAlignFlags(c.h, c.v, c.wrap, c.number), c.flags) << c.h << "/" << c.v;
  }
}

}  // namespace

namespace {

// With the print settings' view mode at 1, the first row of a page whose
// cells come with other objects goes only as far down as those objects'
// height takes the 100-pixel screen.
TEST_F(GridWindow, OtherObjectsOfThePageLimitTheFirstRow) {
  KrGetContext()->m_nCurScreenWidth = 300;
  KrGetContext()->m_nCurScreenHeight = 100;
  KrCommandState* state = KrCurrentCommandState();
  ASSERT_NE(state, nullptr);
  const int32_t savedWord = state->nViewModeWord;
  const struct {
    const char* what;
    int32_t viewMode;
    std::vector<int32_t> heights;  // of the other objects, twips (15 a pixel)
    int32_t limit;
  } cases[] = {
      // 100 + 84 pixels: 84 / 24 + 1 rows.
      {"objects past the screen", 0x10, {1500, 1260}, 4},
      {"exactly a screen", 0x10, {1500}, 1},
      {"less than a screen", 0x10, {1485}, 49},
      {"no other objects", 0x10, {}, 49},
      {"another view mode", 0x20, {1500, 1260}, 49},
      {"view mode bits elsewhere", 0x101, {1500, 1260}, 49},
  };
  for (const auto& c : cases) {
    KrDocView view;
    view.m_nResX = view.m_nResY = 96;
    view.m_nZoom = 10000;
    KrObjectList page;
    auto* grid = new KrCellGrid();
    grid->rowExtent = kRowTwips;
    grid->columnExtent = kColTwips;
    grid->setRowCount(50);
    auto* row = new KrGridRow();
    row->resize(6);
    grid->setRow(49, row);
    ASSERT_TRUE(page.append(grid));
    for (int32_t h : c.heights) {
      auto* text = new KrRunList();
      text->w = 1000;
      text->h = h;
      ASSERT_TRUE(page.append(text));
    }
    state->nViewModeWord = c.viewMode;
    ASSERT_EQ(ViewerGridBindPage(&view, &page, nullptr), ViewerGridWindow::kSheetWindow) << c.what;
    EXPECT_EQ(view.m_gridWindow.rowLimit, c.limit) << c.what;
    page.clearItems();
  }
  state->nViewModeWord = savedWord;
}

}  // namespace

namespace {

// The record pages of the markup documents are walked as 255-unit tiles;
// pages of other documents without a grid have no window.
TEST_F(GridWindow, MarkupPagesAreWalkedAsTiles) {
  const int8_t savedFormat = static_cast<int8_t>(KrGetFileFormat());
  const struct {
    int32_t format;
    int32_t docClass;
    int32_t width, height;
    int32_t mode, rows, cols;
  } cases[] = {
      {1, 0, 2550, 25500, ViewerGridWindow::kPageGrid, 100, 10},   // HTML
      {14, 0, 2600, 600, ViewerGridWindow::kPageGrid, 2, 10},      // MHT: whole tiles
      {17, 0, 100, 100, ViewerGridWindow::kPageGrid, 1, 1},        // less than a tile
      {1, 0, 0, 25500, ViewerGridWindow::kNone, 0, 0},             // a page without a size
      {4, 0, 2550, 25500, ViewerGridWindow::kNone, 0, 0},          // plain text
      {1, 1, 2550, 25500, ViewerGridWindow::kNone, 0, 0},          // a word-processor view
  };
  for (const auto& c : cases) {
    KrSetFileFormat(static_cast<int8_t>(c.format));
    KrDocView view;
    view.m_nDocumentClass = c.docClass;
    KrObjectList page;
    page.width = c.width;
    page.height = c.height;
    EXPECT_EQ(ViewerGridBindPage(&view, &page, nullptr), c.mode) << c.format << " " << c.width;
    if (c.mode != ViewerGridWindow::kPageGrid) continue;
    EXPECT_EQ(view.m_gridWindow.rowCount, c.rows) << c.format;
    EXPECT_EQ(view.m_gridWindow.colCount, c.cols) << c.format;
    EXPECT_EQ(view.m_gridWindow.rowLimit, c.rows - 1) << c.format;
  }
  KrSetFileFormat(savedFormat);
}

// Pages fitted to the screen's width: a page walked as tiles has one
// column, and a sideways scroll leaves the first column where it was; a
// web page at its fixed width counts only for the web formats.
TEST_F(GridWindow, PagesFittedToTheWidthKeepTheirFirstColumn) {
  KrEngineContext* ctx = KrGetContext();
  ASSERT_NE(ctx, nullptr);
  const int8_t savedFormat = static_cast<int8_t>(KrGetFileFormat());
  const int8_t savedHost = ctx->m_docOptions.nHostFormatCode;
  const struct {
    int8_t host;
    int8_t fixedWidth;
    bool fits;
  } cases[] = {
      {11, 0, true}, {8, 1, true}, {7, 1, true}, {8, 0, false}, {3, 1, false}, {0, 0, false},
  };
  KrSetFileFormat(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "host format " << int(c.host) << " fixed width " << int(c.fixedWidth));
    ctx->m_docOptions.nHostFormatCode = c.host;
    ViewerSetFixedWidth(c.fixedWidth);
    EXPECT_EQ(ViewerGridFitsWidth(), c.fits);
    KrDocView view;
    KrObjectList page;
    page.width = 2550;
    page.height = 25500;
    ASSERT_EQ(ViewerGridBindPage(&view, &page, nullptr), ViewerGridWindow::kPageGrid);
    EXPECT_EQ(view.m_gridWindow.colCount, c.fits ? 1 : 10);
    ViewerGridFrame f = frame(50, 20);
    ViewerGridScroll(f, 300, 0);
    EXPECT_EQ(m_window.firstCol == 0, c.fits) << m_window.firstCol;
  }
  ViewerSetFixedWidth(0);
  ctx->m_docOptions.nHostFormatCode = savedHost;
  KrSetFileFormat(savedFormat);
}

}  // namespace

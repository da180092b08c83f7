// Touch on the screen the frame laid out: taps and drags select cells,
// whole rows and columns (shift extends, control adds a range), the corner
// handles drag the selection's corners, the row-height handle sets heights
// held to their bounds and undoes; the selection record the host reads has
// its kinds, handle points and host units; the touch menu is named by what
// is selected; touches off the screen or before any layout change nothing.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "sheet/seams/SheetTouchSeam.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/frame/xlsHostSelectionInfo.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/window/xlsCellTouchItems.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsViewItem.h"
#include "sheet/window/xlsSheetController.h"
#include "sheet/window/xlsTouchItems.h"
#include "sheet/window/CellEditState.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "graphics/shape/KrShape.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

constexpr int32_t kDown = 513, kMove = 512, kUp = 514, kLongPress = 4353;
constexpr int32_t kShift = 9, kControl = 17, kPlain = 1;

std::string Name(const xlsRange& r) {
  auto cell = [](int32_t row, int32_t col) {
    std::string letters;
    for (int32_t c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
  };
  return r.row1 == r.row2 && r.col1 == r.col2 ? cell(r.row1, r.col1) : cell(r.row1, r.col1) + ":" + cell(r.row2, r.col2);
}

// The selection's ranges as "A1 B2:C3".
std::string Ranges(const xlsSelection* s) {
  std::string out;
  for (int32_t i = 0; i < s->getRangeCount(); ++i) out += (i > 0 ? " " : "") + Name(xlsRangeHeldToGrid(*s->getRangeAt(i)));
  return out;
}

class FrameTouchTest : public OpenedWorkbookTest {
 protected:
  // Numbers in A1:F30, a merged area B10:C11, row and column headings on.
  xlsFrame* open() {
    XlsxFixture f;
    std::string rows;
    for (int32_t r = 1; r <= 30; ++r) {
      rows += "<row r=\"" + std::to_string(r) + "\">";
      for (char c = 'A'; c <= 'F'; ++c)
        rows += std::string("<c r=\"") + c + std::to_string(r) + "\"><v>" + std::to_string(r) + "</v></c>";
      rows += "</row>";
    }
    f.sheets = {"<sheetData>" + rows + "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"B10:C11\"/></mergeCells>"};
    xlsFrame* frame = openPath(write(f, "frame-touch"), true);
    if (frame == nullptr) return nullptr;
    frame->setHeadingMode(1);
    layout(frame);
    return frame;
  }
  static void layout(xlsFrame* frame) {
    xlsHostView view;
    view.page = 1;
    view.dpiX = view.dpiY = 96;
    view.zoom = 10000;
    ASSERT_EQ(frame->layoutForView(view), 1);
  }
  // The centre of a cell on the screen.
  static void centre(xlsFrame* frame, int32_t row, int32_t col, int32_t* x, int32_t* y) {
    KrRect r;
    frame->screenPainter()->getRangeRect(row, col, row, col, &r, true, true);
    *x = (r.left + r.right) / 2;
    *y = (r.top + r.bottom) / 2;
  }
  static int32_t tap(xlsFrame* frame, int32_t row, int32_t col, int32_t modifier = kPlain) {
    int32_t x = 0, y = 0;
    centre(frame, row, col, &x, &y);
    const int32_t down = frame->handlePointer(x, y, kDown, modifier, 1, 0, 0);
    frame->handlePointer(x, y, kUp, modifier, 1, 0, 0);
    return down;
  }
  static void drag(xlsFrame* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    frame->handlePointer(x1, y1, kDown, kPlain, 1, 0, 0);
    for (int32_t i = 1; i <= 4; ++i)
      frame->handlePointer(x1 + (x2 - x1) * i / 4, y1 + (y2 - y1) * i / 4, kMove, kPlain, 1, 0, 0);
    frame->handlePointer(x2, y2, kUp, kPlain, 1, 0, 0);
  }
};

}  // namespace

TEST_F(FrameTouchTest, TapsAndDragsSelectCellsRowsAndColumns) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSelection* selection = frame->getSelection();
  const xlsSelectionOverlay o = frame->rebuildOverlay();
  ASSERT_TRUE(o.laidOut);
  ASSERT_GT(o.rowHeadingRight, 0);
  ASSERT_GT(o.columnHeadingBottom, 0);
  struct Case {
    const char* what;
    int32_t row, col, modifier;
    const char* ranges;
  };
  // Far from the cells tapped, so that no handle lies over them.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(25, 5, 25, 5));
  const Case taps[] = {
      {"a cell", 2, 1, kPlain, "B3"},
      {"shift extends from the active cell", 4, 3, kShift, "B3:D5"},
      {"control adds a range", 7, 0, kControl, "B3:D5 A8"},
      {"a plain tap starts over", 0, 0, kPlain, "A1"},
      {"a merged area is taken whole", 10, 2, kPlain, "B10:C11"},
  };
  for (const Case& c : taps) {
    EXPECT_EQ(tap(frame, c.row, c.col, c.modifier), 1) << c.what;
    EXPECT_EQ(Ranges(selection), c.ranges) << c.what;
  }
  EXPECT_EQ(selection->getActiveCell().row, 9);
  EXPECT_EQ(selection->getActiveCell().col, 1);
  // A drag from B2 to D4 selects B2:D4.
  int32_t x1, y1, x2, y2;
  centre(frame, 1, 1, &x1, &y1);
  centre(frame, 3, 3, &x2, &y2);
  drag(frame, x1, y1, x2, y2);
  EXPECT_EQ(Ranges(selection), "B2:D4");
  // The heading bands: a row, then a drag down the row headings, a column.
  int32_t x = 0, y = 0;
  centre(frame, 4, 0, &x, &y);
  const int32_t rowBand = (o.rowHeadingLeft + o.rowHeadingRight) / 2;
  const int32_t colBand = (o.columnHeadingTop + o.columnHeadingBottom) / 2;
  drag(frame, rowBand, y, rowBand, y);
  EXPECT_EQ(Ranges(selection), "A5:" + Name(xlsRange(4, xlsLastColumn(), 4, xlsLastColumn())));
  // A drag down the row headings from row 2 to row 4 (the row-height
  // handle of row 5 lies too far to take it).
  centre(frame, 1, 0, &x, &y);
  centre(frame, 3, 0, &x2, &y2);
  const int32_t height = frame->getCurrentSheet()->getRowHeight(4);
  drag(frame, rowBand, y, rowBand, y2);
  EXPECT_EQ(Ranges(selection), "A2:" + Name(xlsRange(3, xlsLastColumn(), 3, xlsLastColumn())));
  EXPECT_EQ(frame->getCurrentSheet()->getRowHeight(4), height);
  centre(frame, 0, 2, &x, &y);
  drag(frame, x, colBand, x, colBand);
  EXPECT_EQ(Ranges(selection), "C1:" + Name(xlsRange(xlsLastRow(), 2, xlsLastRow(), 2)));
  // The corner takes nothing; neither does a point off the screen.
  const std::string before = Ranges(selection);
  for (const KrPoint& p : {KrPoint(1, 1), KrPoint(-50000, 20), KrPoint(INT32_MAX / 2, INT32_MAX / 2)}) {
    EXPECT_EQ(frame->handlePointer(p.x, p.y, kDown, kPlain, 1, 0, 0), 0) << p.x << "," << p.y;
    frame->handlePointer(p.x, p.y, kUp, kPlain, 1, 0, 0);
  }
  EXPECT_EQ(Ranges(selection), before);
}

namespace {
std::vector<std::string> g_dataRangeCalls;
}  // namespace

TEST_F(FrameTouchTest, ADragOfCellsTellsTheHostTheRangeItReaches) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  g_dataRangeCalls.clear();
  xlsCellItem::setDataRangeSenders(
      [](const int32_t* r) {
        g_dataRangeCalls.push_back("set " + std::to_string(r[0]) + "," + std::to_string(r[1]) + " " +
                                   std::to_string(r[2]) + "," + std::to_string(r[3]));
      },
      [] { g_dataRangeCalls.push_back("end"); });
  ASSERT_TRUE(frame->getDocWindow()->selectRange(25, 5, 25, 5));
  // From D5 up and left to B2: the anchor stays at D5, the end follows.
  int32_t x1, y1, x2, y2;
  centre(frame, 4, 3, &x1, &y1);
  centre(frame, 1, 1, &x2, &y2);
  frame->handlePointer(x1, y1, kDown, kPlain, 1, 0, 0);
  frame->handlePointer(x2, y2, kMove, kPlain, 1, 0, 0);
  frame->handlePointer(x2, y2, kUp, kPlain, 1, 0, 0);
  xlsCellItem::setDataRangeSenders(nullptr, nullptr);
  ASSERT_FALSE(g_dataRangeCalls.empty());
  // The press's hit test first says no range is drawn any more.
  EXPECT_EQ(g_dataRangeCalls.front(), "end");
  EXPECT_EQ(g_dataRangeCalls.back(), "set 4,3 1,1");
  EXPECT_EQ(Ranges(frame->getSelection()), "B2:D5");
}

TEST_F(FrameTouchTest, TheSheetTouchHandlerRoutesGesturesToTheTouchItems) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSelection* selection = frame->getSelection();
  ASSERT_TRUE(frame->getDocWindow()->selectRange(25, 5, 25, 5));
  // The handler never reads the view itself; any view stands for the
  // workbook's.
  int32_t viewStandIn = 0;
  KrDocView* view = reinterpret_cast<KrDocView*>(&viewStandIn);
  auto touch = [&](int32_t code, int32_t x, int32_t y, int32_t modifier) {
    SheetTouchEvent e;
    e.code = code, e.x = x, e.y = y, e.modifier = modifier;
    return SheetTouch(view, &e);
  };
  int32_t x1, y1, x2, y2;
  centre(frame, 2, 1, &x1, &y1);  // B3
  centre(frame, 5, 3, &x2, &y2);  // D6
  struct Step {
    const char* what;
    int32_t code, x, y, modifier, answer;
    const char* ranges;
  };
  const Step steps[] = {
      {"a press selects its cell", kDown, x1, y1, kPlain, 1, "B3"},
      {"a move drags the range", kMove, x2, y2, kPlain, 1, "B3:D6"},
      {"the release keeps it", kUp, x2, y2, kPlain, 1, "B3:D6"},
      {"a shift press on C6 extends from the active cell", kDown, x1 + (x2 - x1) / 3, y2, kShift, 1, "B3:C6"},
      {"", kUp, x1 + (x2 - x1) / 3, y2, kShift, 1, "B3:C6"},
      {"a code the frame does not know is not handled", 600, x1, y1, kPlain, 0, "B3:C6"},
      {"a press off the screen is not handled", kDown, -50000, 20, kPlain, 0, "B3:C6"},
      {"", kUp, -50000, 20, kPlain, 0, "B3:C6"},
      {"a long press outside the selection takes the cell", kLongPress, x1, y1 + (y2 - y1) * 2, kPlain, 1, nullptr},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(touch(s.code, s.x, s.y, s.modifier), s.answer) << s.what;
    if (s.ranges != nullptr) EXPECT_EQ(Ranges(selection), s.ranges) << s.what;
  }
  EXPECT_EQ(selection->getRangeCount(), 1);
  EXPECT_EQ(frame->getTouchMenu(), "CellMouserItems");
  // Without a view or an event nothing is touched.
  const std::string before = Ranges(selection);
  SheetTouchEvent press;
  press.code = kDown, press.x = x2, press.y = y2;
  EXPECT_EQ(SheetTouch(nullptr, &press), 0);
  EXPECT_EQ(SheetTouch(view, nullptr), 0);
  EXPECT_EQ(Ranges(selection), before);
}

TEST_F(FrameTouchTest, CornerHandlesDragTheSelectionsCorners) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSelection* selection = frame->getSelection();
  ASSERT_TRUE(frame->getDocWindow()->selectRange(2, 2, 3, 3));  // C3:D4
  const xlsSelectionOverlay o = frame->rebuildOverlay();
  ASSERT_TRUE(o.hasEndHandle);
  ASSERT_TRUE(o.hasStartHandle);
  // The end handle to where F6 is (the touch keeps its place on the handle).
  int32_t x = 0, y = 0;
  centre(frame, 5, 5, &x, &y);
  const int32_t hx = (o.endHandle.left + o.endHandle.right) / 2, hy = (o.endHandle.top + o.endHandle.bottom) / 2;
  drag(frame, hx, hy, hx + (x - o.selection.right), hy + (y - o.selection.bottom));
  EXPECT_EQ(Ranges(selection), "C3:F6");
  // The start handle up and left to B2.
  const xlsSelectionOverlay o2 = frame->rebuildOverlay();
  ASSERT_TRUE(o2.hasStartHandle);
  centre(frame, 1, 1, &x, &y);
  const int32_t sx = (o2.startHandle.left + o2.startHandle.right) / 2, sy = (o2.startHandle.top + o2.startHandle.bottom) / 2;
  drag(frame, sx, sy, sx + (x - o2.selection.left), sy + (y - o2.selection.top));
  EXPECT_EQ(Ranges(selection), "B2:F6");
  // A range from A1 has no start handle; fill mode takes the handles away
  // from the selection.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 1, 1));
  EXPECT_FALSE(frame->rebuildOverlay().hasStartHandle);
  EXPECT_TRUE(frame->rebuildOverlay().hasEndHandle);
  frame->setFillMode(true);
  const KrSheetSelectionRecord& r = frame->publishSelection();
  ASSERT_EQ(r.pointCount, 2);
  EXPECT_EQ(r.points[0][2], KrSheetSelectionRecord::kEndHandleFill);
  EXPECT_EQ(r.points[1][2], KrSheetSelectionRecord::kCorner);
}

TEST_F(FrameTouchTest, TheSelectionRecordHasItsKindsPointsAndHostUnits) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  using S = KrSheetSelectionRecord;
  struct Case {
    const char* what;
    int32_t row1, col1, row2, col2;
    int32_t kind;
    std::vector<int32_t> types;  // the point types in order
  };
  const Case cases[] = {
      {"cells", 2, 1, 4, 3, S::kCells, {S::kEndHandle, S::kStartHandle, S::kCorner}},
      {"cells from A1", 0, 0, 1, 1, S::kCells, {S::kEndHandle, S::kCorner}},
      {"whole rows", 3, 0, 4, xlsLastColumn(), S::kWholeRows, {S::kHeaderHandle, S::kCorner}},
      {"whole columns", 0, 1, xlsLastRow(), 2, S::kWholeColumns, {S::kHeaderHandle, S::kCorner}},
      {"the whole sheet", 0, 0, xlsLastRow(), xlsLastColumn(), S::kNothing, {S::kCorner}},
      {"cells scrolled out of the screen", 5000, 100, 5001, 101, S::kNothing, {S::kCorner}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row1, c.col1, c.row2, c.col2));
    const S& r = frame->publishSelection();
    EXPECT_EQ(r.kind, c.kind);
    ASSERT_EQ(r.pointCount, c.types.size());
    for (size_t i = 0; i < c.types.size(); ++i) EXPECT_EQ(r.points[i][2], c.types[i]) << i;
    const int32_t* corner = r.points[r.pointCount - 1];
    EXPECT_EQ(corner[0], frame->getOverlay().rowHeadingRight + 1);
    EXPECT_EQ(corner[1], frame->getOverlay().columnHeadingBottom + 1);
    if (c.kind == S::kNothing) {
      EXPECT_EQ(r.width, 0);
      continue;
    }
    EXPECT_GT(r.right, r.left);
    // Host units at 96 dpi and 100 %: 15 twips a pixel, x 254 / 14,400.
    EXPECT_EQ(r.width, static_cast<int32_t>(int64_t{r.right - r.left} * 15 * 254 / 14400));
    EXPECT_EQ(r.height, static_cast<int32_t>(int64_t{r.bottom - r.top} * 15 * 254 / 14400));
  }
  // Whole columns that are all hidden: the header point says so (when
  // the hidden columns still show as the line between their neighbours).
  sheet->setColumnsHidden(1, 2, true);
  layout(frame);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, xlsLastRow(), 3));
  EXPECT_EQ(frame->publishSelection().points[0][2], S::kHeaderHandle);  // A and D show
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 1, xlsLastRow(), 2));
  const S& hidden = frame->publishSelection();
  if (hidden.kind == S::kWholeColumns) {
    ASSERT_GE(hidden.pointCount, 1);
    EXPECT_EQ(hidden.points[0][2], S::kHeaderHandleHidden);
  }
}

TEST_F(FrameTouchTest, TheResizeGuideIsPublishedForTheLinesItResizes) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  using S = KrSheetSelectionRecord;
  struct Case {
    const char* what;
    bool rows;         // whole rows selected, else whole columns
    int32_t mode;      // the guide shown: 1 a column edge, 2 a row edge
    bool published;
  };
  const Case cases[] = {
      {"a column edge over whole columns", false, 1, true},
      {"a row edge over whole rows", true, 2, true},
      {"a row edge over whole columns", false, 2, false},
      {"a column edge over whole rows", true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.rows ? frame->getDocWindow()->selectRange(3, 0, 4, xlsLastColumn())
                       : frame->getDocWindow()->selectRange(0, 1, xlsLastRow(), 2));
    frame->rebuildOverlay();
    const KrRect sel = frame->getOverlay().selection;
    frame->setResizeGuide(c.mode, 123);
    const S& r = frame->publishSelection();
    frame->setResizeGuide(0, 0);
    ASSERT_EQ(r.kind, c.rows ? S::kWholeRows : S::kWholeColumns);
    if (!c.published) {
      EXPECT_EQ(r.resizeMode, 0);
      continue;
    }
    EXPECT_EQ(r.resizeMode, 2);
    EXPECT_EQ(r.guide[0], sel.left);
    EXPECT_EQ(r.guide[1], sel.top);
    EXPECT_EQ(r.guide[2], c.rows ? sel.right : 123);
    EXPECT_EQ(r.guide[3], c.rows ? 123 : sel.bottom);
  }
}

TEST_F(FrameTouchTest, TheRowHeightHandleSetsHeightsWithinBoundsAndUndoes) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  const int32_t was = sheet->getRowHeight(3);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(2, 0, 3, xlsLastColumn()));  // rows 3 and 4
  const xlsSelectionOverlay o = frame->rebuildOverlay();
  KrRect row;
  frame->screenPainter()->getRangeRect(3, 0, 3, 0, &row, true, true);
  const int32_t x = (o.rowHeadingLeft + o.rowHeadingRight) / 2;
  // 30 pixels down at 96 dpi: 450 twips more, on both selected rows.
  drag(frame, x, row.bottom, x, row.bottom + 30);
  EXPECT_EQ(frame->getResizeMode(), 0);
  const int32_t taller = sheet->getRowHeight(3);
  EXPECT_NEAR(taller, was + 450, 20);
  EXPECT_EQ(sheet->getRowHeight(2), taller);
  EXPECT_EQ(Ranges(frame->getSelection()), "A3:" + Name(xlsRange(3, xlsLastColumn(), 3, xlsLastColumn())));
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(sheet->getRowHeight(3), was);
  // Two thousand pixels down are held to 28,800 twips.
  layout(frame);
  frame->screenPainter()->getRangeRect(3, 0, 3, 0, &row, true, true);
  drag(frame, x, row.bottom, x, row.bottom + 2000);
  EXPECT_EQ(sheet->getRowHeight(3), xlsRowHeightItem::kMaxTwips);
  xlsRowHeightItem item(nullptr);
  EXPECT_EQ(item.heightAt(100, 0), 0);  // no resolution: no division
  EXPECT_EQ(item.heightAt(100, -96), 0);
  EXPECT_EQ(item.heightAt(INT32_MAX, 96), xlsRowHeightItem::kMaxTwips);
  EXPECT_EQ(item.heightAt(INT32_MIN, 96), 0);
  // A protected sheet keeps its heights.
  layout(frame);
  frame->screenPainter()->getRangeRect(3, 0, 3, 0, &row, true, true);
  sheet->setProtected(true);
  const int32_t kept = sheet->getRowHeight(3);
  drag(frame, x, row.bottom, x, row.bottom + 40);
  EXPECT_EQ(sheet->getRowHeight(3), kept);
}

// The edge of the selected columns' last column in the column headings:
// dragged, it shows its guide where it goes and sets the selected widths.
TEST_F(FrameTouchTest, TheColumnWidthItemShowsItsGuideAndSetsTheSelectedWidths) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  xlsSheetController* controller = frame->getDocWindow()->getController();
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 1, xlsLastRow(), 3));  // B:D
  layout(frame);
  const xlsSelectionOverlay o = frame->rebuildOverlay();
  KrRect d;
  frame->screenPainter()->getRangeRect(0, 3, 0, 3, &d, true, true);
  const int32_t y = (o.columnHeadingTop + o.columnHeadingBottom) / 2;
  const int32_t wasB = sheet->getColumnWidth(1), wasF = sheet->getColumnWidth(5);
  ColumnWidthItem item(controller);
  ASSERT_TRUE(item.hitTest(d.right, y));
  EXPECT_FALSE(item.hitTest(d.right, o.cells.top + 20));  // not in the headings
  // A tap that ends where it began changes nothing.
  item.begin(d.right, y);
  EXPECT_EQ(frame->getResizeMode(), 1);
  item.end(d.right, y);
  EXPECT_EQ(frame->getResizeMode(), 0);
  EXPECT_EQ(sheet->getColumnWidth(1), wasB);
  ASSERT_TRUE(item.hitTest(d.right, y));
  item.begin(d.right, y);
  item.move(d.right + 30, y);
  EXPECT_EQ(frame->getResizeMode(), 1);
  item.end(d.right + 30, y);
  EXPECT_EQ(frame->getResizeMode(), 0);
  EXPECT_GT(sheet->getColumnWidth(3), wasB);
  EXPECT_EQ(sheet->getColumnWidth(1), sheet->getColumnWidth(3));
  EXPECT_EQ(sheet->getColumnWidth(2), sheet->getColumnWidth(3));
  EXPECT_EQ(sheet->getColumnWidth(5), wasF);
  // Through the screen's touch: the edge is dragged, not the columns selected.
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(sheet->getColumnWidth(3), wasB);
  layout(frame);
  drag(frame, d.right, y, d.right + 40, y);
  EXPECT_EQ(frame->getResizeMode(), 0);
  EXPECT_GT(sheet->getColumnWidth(3), wasB);
  EXPECT_EQ(sheet->getColumnWidth(1), sheet->getColumnWidth(3));
  EXPECT_EQ(Ranges(frame->getSelection()), "B1:D1048576");
}

TEST_F(FrameTouchTest, ALongPressNamesTheTouchMenuOfTheSelection) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  struct Case {
    std::vector<xlsRange> ranges;
    const char* menu;
  };
  const int32_t lastRow = xlsLastRow(), lastCol = xlsLastColumn();
  const Case cases[] = {
      {{xlsRange(1, 1, 2, 2)}, "CellMouserItems"},
      {{xlsRange(1, 0, 2, lastCol)}, "WholeRowCellMouserItems"},
      {{xlsRange(0, 1, lastRow, 1)}, "WholeColCellMouserItems"},
      {{xlsRange(1, 0, 1, lastCol), xlsRange(4, 0, 5, lastCol)}, "WholeRowCellMouserItems"},
      {{xlsRange(0, 1, lastRow, 1), xlsRange(0, 3, lastRow, 3)}, "WholeColCellMouserItems"},
      {{xlsRange(1, 0, 1, lastCol), xlsRange(0, 3, lastRow, 3)}, "CellMouserItems"},
  };
  xlsSelection* selection = frame->getSelection();
  for (const Case& c : cases) {
    selection->clear();
    for (const xlsRange& r : c.ranges) selection->addRangeFrom(r);
    EXPECT_STREQ(xlsTouchMenuName(selection), c.menu);
  }
  // On the screen: a long press inside the selection keeps it.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 1, lastRow, 1));
  int32_t x = 0, y = 0;
  centre(frame, 3, 1, &x, &y);
  EXPECT_EQ(frame->handlePointer(x, y, kLongPress, kPlain, 1, 0, 0), 1);
  EXPECT_EQ(frame->getTouchMenu(), "WholeColCellMouserItems");
  // Outside it, the cell there is selected first.
  centre(frame, 3, 4, &x, &y);
  EXPECT_EQ(frame->handlePointer(x, y, kLongPress, kPlain, 1, 0, 0), 1);
  EXPECT_EQ(frame->getTouchMenu(), "CellMouserItems");
  EXPECT_EQ(Ranges(selection), "E4");
}

TEST_F(FrameTouchTest, FrozenExtentsScrollingAndAShrinkingViewKeepTheCursorInSight) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  xlsSheetWindow* settings = frame->getSheetView()->getSettings();
  ASSERT_NE(settings, nullptr);
  // No frozen panes: both extents 0.
  EXPECT_EQ(frame->getFrozenExtent(0, 96, 10000), 0);
  EXPECT_EQ(frame->getFrozenExtent(1, 96, 10000), 0);
  settings->setFrozenFirstRow(0);
  settings->setFrozenRows(3);
  settings->setFrozenFirstCol(0);
  settings->setFrozenCols(2);
  const int32_t rowPx = static_cast<int32_t>(rclist::twipsToPx(sheet->getRowHeight(0), 96));
  const int32_t colPx = static_cast<int32_t>(rclist::twipsToPx(sheet->getColumnWidth(0), 96));
  struct Case {
    int32_t axis, dpi, zoom, pixels;
  };
  const Case cases[] = {
      {1, 96, 10000, 3 * rowPx}, {0, 96, 10000, 2 * colPx}, {1, 192, 10000, 2 * 3 * rowPx},
      {1, 96, 20000, 2 * 3 * rowPx}, {1, 0, 10000, 0},      {1, 96, -5, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(frame->getFrozenExtent(c.axis, c.dpi, c.zoom), c.pixels, 2) << c.axis << " " << c.dpi << " " << c.zoom;
  sheet->setRowsHidden(1, 1, true);
  EXPECT_NEAR(frame->getFrozenExtent(1, 96, 10000), 2 * rowPx, 2);  // a hidden row takes nothing
  sheet->setRowsHidden(1, 1, false);
  settings->setFrozenRows(0);
  settings->setFrozenCols(0);

  // The view shrinks under the active cell (a keyboard opens): the rows
  // scroll so that it stands about a third down what is left.
  ASSERT_EQ(frame->resetView(800, 900, 2, 0, 1), 1);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(25, 1, 25, 1));
  settings->setFirstRow(0);
  ASSERT_EQ(frame->onViewResize(800, 200, 96, 10000, false), 1);
  const int32_t first = settings->getFirstRow();
  EXPECT_GT(first, 10);
  EXPECT_LE(first, 25);
  // The cursor stands in the upper half of what shows.
  int64_t above = 0;
  for (int32_t r = first; r < 25; ++r) above += sheet->getRowHeight(r);
  EXPECT_LT(above, 200 * 15 / 2);
  // Growing never scrolls; nor does a shrink that leaves the cursor shown.
  settings->setFirstRow(0);
  ASSERT_EQ(frame->onViewResize(800, 900, 96, 10000, false), 1);
  EXPECT_EQ(settings->getFirstRow(), 0);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(2, 1, 2, 1));
  ASSERT_EQ(frame->onViewResize(800, 300, 96, 10000, false), 1);
  EXPECT_EQ(settings->getFirstRow(), 0);
  // A cursor above the first row shown becomes the first; odd sizes and
  // resolutions change nothing else.
  settings->setFirstRow(20);
  ASSERT_EQ(frame->onViewResize(800, 200, 96, 10000, false), 1);
  EXPECT_EQ(settings->getFirstRow(), 2);
  for (const Case& c : {Case{0, 0, 10000, 0}, Case{0, 96, 0, 0}, Case{-100, 96, 10000, 0}})
    EXPECT_EQ(frame->onViewResize(800, c.axis, c.dpi, c.zoom, false), 1);
  EXPECT_EQ(settings->getFirstRow(), 2);

  // Scrolling to a position in pixels, and reading it back.
  EXPECT_EQ(frame->scrollTo(100, 100, false, 10000), 0);  // the view does not scroll itself yet
  ASSERT_TRUE(frame->startViewScrolling(96, 96, 10000));
  settings->setFirstRow(0);
  ASSERT_EQ(frame->scrollTo(0, 0, false, 10000), 1);
  ASSERT_EQ(frame->scrollTo(3 * colPx, 5 * rowPx + 7, false, 10000), 1);
  int32_t h = -1, v = -1;
  ASSERT_EQ(frame->getScrollInfo(&h, &v), 1);
  EXPECT_EQ(h, 3 * colPx);
  EXPECT_EQ(v, 5 * rowPx + 7);
  // Given at 100 % and taken at 150 %.
  ASSERT_EQ(frame->scrollTo(2 * colPx, 4 * rowPx, true, 15000), 1);
  ASSERT_EQ(frame->getScrollInfo(&h, &v), 1);
  EXPECT_EQ(h, 3 * colPx);
  EXPECT_EQ(v, 6 * rowPx);
  ASSERT_EQ(frame->setScrollPosition(0, rowPx), 1);  // the content a row further up
  ASSERT_EQ(frame->getScrollInfo(&h, &v), 1);
  EXPECT_EQ(v, 7 * rowPx);
}

// Rows of 300 twips (20 px at 96 dpi and 100 %) under a heading band of
// 320 (the rows' standard size): a view H pixels high has 15 H - 320
// twips for its rows, so a view of 900 shows rows from the first on for
// 13,180 twips (43 rows whole) and one of 200 has 2,680 for them (8 rows
// whole).
TEST_F(FrameTouchTest, AShrinkingViewKeepsTheCursorRowInSight) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  xlsSheetView* view = frame->getSheetView();
  xlsSheetWindow* settings = view->getSettings();
  ASSERT_EQ(sheet->getRowHeight(0), 300);
  ASSERT_EQ(xlsPainter::headingBandHeightTwips(sheet), 320);
  struct Case {
    const char* what;
    int32_t first, frozen, tallRow, oldHeight, newHeight, cursor, expected;
  };
  const Case cases[] = {
      // Shown before and hidden now: rows 23-25 take 900 twips, more
      // than half of the 1,780 left below them; the cursor row stands
      // 600 twips, about a third, down the 2,680.
      {"falls below what still shows", 0, 0, -1, 900, 200, 25, 23},
      // Below the 13 rows a view of 300 showed: the last row wholly shown
      // (8 rows from 18).
      {"below all the view showed", 0, 0, -1, 300, 200, 25, 18},
      {"above the first row shown", 20, 0, -1, 900, 200, 2, 2},
      {"still shown", 0, 0, -1, 900, 200, 5, 0},
      {"growing", 0, 0, -1, 200, 900, 25, 0},
      // A row of 4,000 twips fills the 2,700 alone: it comes first.
      {"taller than the rows' height", 0, 0, 25, 900, 200, 25, 25},
      // Three frozen rows leave 1,780 twips: rows 24-25 take more than
      // half of what is left, never the frozen rows.
      {"beside frozen rows", 3, 3, -1, 900, 200, 25, 24},
      {"in the frozen rows", 10, 3, -1, 900, 200, 1, 10},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.cursor, 1, c.cursor, 1)) << c.what;
    settings->setFrozenFirstRow(0);
    settings->setFrozenRows(c.frozen);
    settings->setFirstRow(c.first);
    if (c.tallRow >= 0) sheet->setRowHeights(c.tallRow, c.tallRow, 4000, 0);
    frame->viewState().viewWidth = 800;
    frame->viewState().viewHeight = c.oldHeight;
    EXPECT_EQ(frame->onViewResize(800, c.newHeight, 96, 10000, false), 1) << c.what;
    EXPECT_EQ(settings->getFirstRow(), c.expected) << c.what;
    EXPECT_EQ(view->getBounds().bottom, c.newHeight) << c.what;  // the view took its size
    EXPECT_EQ(view->repaintState(), 2) << c.what;                // and is painted whole
    if (c.tallRow >= 0) sheet->setRowHeights(c.tallRow, c.tallRow, 300, 0);
  }
  settings->setFrozenRows(0);

  // While a formula points at cells with the arrows, the cell they point
  // at is kept in sight, not the cell being edited.
  xlsSheetController* controller = frame->getDocWindow()->getController();
  ASSERT_TRUE(frame->getDocWindow()->selectRange(2, 1, 2, 1));
  settings->setFirstRow(0);
  ASSERT_TRUE(controller->beginEdit(0, 0, 0, '=', nullptr));
  int32_t pointedRow = -1, pointedCol = -1;
  for (int32_t i = 0; i < 40 && pointedRow < 25; ++i) {
    ASSERT_TRUE(controller->onKey(40, false));
    ASSERT_TRUE(controller->getReferenceCursor(&pointedRow, &pointedCol));
  }
  ASSERT_EQ(pointedRow, 25);
  ASSERT_TRUE(frame->isCapturingReference());
  frame->viewState().viewHeight = 900;
  ASSERT_EQ(frame->onViewResize(800, 200, 96, 10000, false), 1);
  EXPECT_EQ(settings->getFirstRow(), 23);  // as for the cursor row above
  controller->cancelEdit();

  // The screen painted last shows a single row (every other one hidden):
  // nothing moves, not even for a cursor above the first row.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 1, 0, 1));
  sheet->setRowsHidden(1, xlsLastRow(), true);
  layout(frame);
  ASSERT_EQ(frame->getPaneInfo(1)->count(), 1);
  settings->setFirstRow(5);
  frame->viewState().viewHeight = 900;
  ASSERT_EQ(frame->onViewResize(800, 200, 96, 10000, false), 1);
  EXPECT_EQ(settings->getFirstRow(), 5);
  sheet->setRowsHidden(1, xlsLastRow(), false);
  layout(frame);
  frame->viewState().viewHeight = 900;
  ASSERT_EQ(frame->onViewResize(800, 200, 96, 10000, false), 1);
  EXPECT_EQ(settings->getFirstRow(), 0);
}

// The pixel offsets into the first row and column: the row's goes with
// every shrink, the column's only while the cell being edited stands in
// the first column.
TEST_F(FrameTouchTest, AShrinkingViewDropsTheOffsetsIntoItsFirstRowAndTheEditedColumn) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheetView* view = frame->getSheetView();
  xlsSheetWindow* settings = view->getSettings();
  xlsSheetController* controller = frame->getDocWindow()->getController();
  ASSERT_TRUE(frame->startViewScrolling(96, 96, 10000));
  struct Case {
    const char* what;
    int32_t editedCol;  // -1: no edit
    bool endEdit;
    int32_t colOffset;
  };
  const Case cases[] = {
      {"edited in the first column", 0, false, 0},
      {"edited in another column", 2, false, 10},
      {"no edit", -1, false, 10},
      {"the edit committed first", 0, true, 10},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(frame->getDocWindow()->selectRange(2, std::max(c.editedCol, 0), 2,
                                                   std::max(c.editedCol, 0)))
        << c.what;
    settings->setFirstRow(0);
    settings->setFirstCol(0);
    view->resetScrollOffset(true);
    view->resetScrollOffset(false);
    if (c.editedCol >= 0) ASSERT_TRUE(controller->beginEdit(0, 0, 0, '5', nullptr)) << c.what;
    ASSERT_EQ(view->scrollByPixels(-10, -7), 1) << c.what;
    ASSERT_EQ(settings->getFirstCol(), 0) << c.what;
    ASSERT_EQ(view->getScrollOffset(true), 7) << c.what;
    frame->viewState().viewWidth = 800;
    frame->viewState().viewHeight = 900;
    ASSERT_EQ(frame->onViewResize(800, 200, 96, 10000, c.endEdit), 1) << c.what;
    EXPECT_EQ(settings->getFirstRow(), 0) << c.what;  // the cursor row still shows
    EXPECT_EQ(view->getScrollOffset(true), 0) << c.what;
    EXPECT_EQ(view->getScrollOffset(false), c.colOffset) << c.what;
    controller->cancelEdit();
  }
}

// A selected drawing object, not the active cell, is what a shrinking
// view keeps in sight (the rows as above: 9 whole ones in a view of 200).
TEST_F(FrameTouchTest, AShrinkingViewKeepsTheSelectedObjectInSight) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  xlsSheetWindow* settings = frame->getSheetView()->getSettings();
  auto* box = new xlsSheetObj(sheet);  // the sheet's list owns it
  ASSERT_TRUE(sheet->getObjects()->add(box));
  box->setShape(KrShape::create(1, KrRect(0, 0, 0, 0)));
  box->setShapeType(1);
  struct Case {
    const char* what;
    int32_t row1, row2, col1, col2;
    uint8_t anchorKind;
    int32_t frozenRows, frozenCols, first, firstCol, expectedRow, expectedCol;
  };
  const Case cases[] = {
      // Rows 21-23 (900 twips) pass half of the 1,780 left below them.
      {"its last row falls below", 20, 23, 1, 2, 2, 0, 0, 0, 0, 21, 0},
      // The walk goes no higher than the row above the object (21),
      // where rows 21-23 take 900 twips.
      {"a short object below", 22, 23, 1, 2, 2, 0, 0, 0, 0, 21, 0},
      {"still shown", 3, 5, 1, 2, 2, 0, 0, 0, 0, 0, 0},
      // The active cell (row 25) would have moved the rows: not the object.
      {"kept in place on the sheet", 12, 14, 3, 4, 0, 0, 0, 0, 0, 12, 3},
      {"kept in place in the frozen rows", 0, 1, 3, 4, 0, 3, 0, 3, 0, 3, 3},
      {"kept in place in the frozen columns", 12, 14, 0, 1, 0, 0, 2, 0, 2, 12, 2},
      {"below, its rows frozen", 0, 2, 1, 2, 2, 3, 0, 3, 0, 3, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(frame->getDocWindow()->selectRange(25, 1, 25, 1)) << c.what;
    box->anchor.row1 = c.row1, box->anchor.row2 = c.row2, box->anchor.col1 = c.col1,
    box->anchor.col2 = c.col2;
    box->anchorKind = c.anchorKind;
    box->extHeight = (c.row2 - c.row1 + 1) * 300;
    box->extWidth = (c.col2 - c.col1 + 1) * 1080;
    frame->getSelection()->selectObject(box);
    ASSERT_EQ(frame->getSelection()->getObjectCount(), 1) << c.what;
    settings->setFrozenFirstRow(0);
    settings->setFrozenRows(c.frozenRows);
    settings->setFrozenFirstCol(0);
    settings->setFrozenCols(c.frozenCols);
    settings->setFirstRow(c.first);
    settings->setFirstCol(c.firstCol);
    frame->viewState().viewWidth = 800;
    frame->viewState().viewHeight = 900;
    EXPECT_EQ(frame->onViewResize(800, 200, 96, 10000, false), 1) << c.what;
    EXPECT_EQ(settings->getFirstRow(), c.expectedRow) << c.what;
    EXPECT_EQ(settings->getFirstCol(), c.expectedCol) << c.what;
  }
}

TEST_F(FrameTouchTest, TheViewMovesByLinesAndPagesAndKeepsCellsInSight) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheetView* view = frame->getSheetView();
  xlsSheetWindow* settings = view->getSettings();
  xlsSheet* sheet = frame->getCurrentSheet();
  // Rows of one height: the view shows `shown` of them whole.
  const int32_t rowPx = static_cast<int32_t>(rclist::twipsToPx(sheet->getRowHeight(0), 96));
  const int32_t band = settings->isShowColHeadings()
                           ? static_cast<int32_t>(rclist::twipsToPx(xlsPainter::headingBandHeightTwips(sheet), 96))
                           : 0;
  const int32_t shown = 10;
  view->layout(KrRect(0, 0, 2000, band + shown * rowPx + rowPx / 2));
  settings->setFirstRow(0);
  struct Step {
    const char* what;
    int32_t code, position, answer, first;
  };
  const Step steps[] = {
      {"a line forward", 1, 0, 1, 1},
      {"a page forward: the line after the last shown comes first", 4, 0, 1, 1 + shown},
      {"a page back: the line before the first is the last shown", 3, 0, 1, 1},
      {"a line back", 2, 0, 1, 0},
      {"no line before the first", 2, 0, 0, 0},
      {"to a line", 601, 20, 1, 20},
      {"to a line past the used ones: the sheet goes on", 601, 5000, 1, 5000},
      {"past the grid's last line", 601, 2000000, 1, xlsLastRow()},
      {"an unknown code", 77, 0, 0, xlsLastRow()},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(view->scrollLine(1, s.code, s.position), s.answer) << s.what;
    EXPECT_EQ(settings->getFirstRow(), s.first) << s.what;
  }
  settings->setFirstRow(5);
  EXPECT_NE(view->scrollBy(0, 2, true, false), 0);  // absolute: the first index moves by -2
  EXPECT_EQ(settings->getFirstRow(), 3);
  EXPECT_NE(view->scrollBy(0, -1, false, false), 0);
  EXPECT_EQ(settings->getFirstRow(), 4);
  EXPECT_EQ(view->scrollBy(0, 0, false, false), 0);
  // Keeping cells in sight: below the view it becomes the last line shown,
  // above it the first; one in sight moves nothing.
  settings->setFirstRow(0);
  EXPECT_TRUE(view->isRangeVisible(3, 0, 3, 0));
  EXPECT_FALSE(view->isRangeVisible(25, 0, 26, 0));
  EXPECT_FALSE(view->ensureVisible(3, 0));
  EXPECT_TRUE(view->ensureVisible(25, 0));
  EXPECT_EQ(settings->getFirstRow(), 25 - shown + 1);
  EXPECT_TRUE(view->isRangeVisible(25, 0, 25, 0));
  EXPECT_TRUE(view->ensureVisible(2, 0));
  EXPECT_EQ(settings->getFirstRow(), 2);
  // A frozen row is always in sight.
  settings->setFrozenFirstRow(0);
  settings->setFrozenRows(1);
  settings->setFirstRow(10);
  EXPECT_FALSE(view->ensureVisible(0, 0));
  EXPECT_TRUE(view->isRangeVisible(0, 0, 0, 0));
  settings->setFrozenRows(0);
  // The selection set without moving the view, then with.
  settings->setFirstRow(0);
  ASSERT_EQ(view->setSelection(27, 1, 27, 1, 27, 1, true), 1);
  EXPECT_EQ(settings->getFirstRow(), 0);
  ASSERT_EQ(view->setSelection(27, 1, 28, 2, 28, 2, false), 1);
  EXPECT_TRUE(view->isRangeVisible(28, 2, 28, 2));
  EXPECT_EQ(frame->getActiveRow(), 28);
  // A view with no room at all shows nothing and moves to the line asked.
  view->layout(KrRect(0, 0, 0, 0));
  settings->setFirstRow(0);
  EXPECT_TRUE(view->ensureVisible(12, 0));
  EXPECT_EQ(settings->getFirstRow(), 12);
}

namespace {

// An item that drags from a cell of its own and notes what the view tells
// it.
class AnchoredItem : public xlsViewItem {
 public:
  AnchoredItem() : xlsViewItem(nullptr, 54, 1) {}
  bool heldRange(xlsRange* out) const override {
    if (anchorRow < 0) return false;
    *out = xlsRange(anchorRow, anchorCol, anchorRow, anchorCol);
    return true;
  }
  void autoScrolled(int32_t colCode, int32_t rowCode) override {
    cols = colCode != 0 ? colCode : cols;
    rows = rowCode != 0 ? rowCode : rows;
  }
  int32_t anchorRow = -1, anchorCol = 0;
  int32_t cols = 0, rows = 0;
};

}  // namespace

TEST_F(FrameTouchTest, ADragNearTheViewsEdgeScrollsItALineTowardIt) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheetView* view = frame->getSheetView();
  xlsSheetWindow* settings = view->getSettings();
  xlsSheet* sheet = frame->getCurrentSheet();
  const int32_t W = 600, H = 400;
  view->layout(KrRect(0, 0, W, H));
  const int32_t top = settings->isShowColHeadings()
                          ? static_cast<int32_t>(rclist::twipsToPx(xlsPainter::headingBandHeightTwips(sheet), 96))
                          : 0;
  const int32_t left =
      settings->isShowRowHeadings()
          ? static_cast<int32_t>(rclist::twipsToPx(
                xlsPainter::headingBandWidthTwips(sheet, xlsPainter::pageArea(sheet)), 96))
          : 0;
  const int32_t rowPx = static_cast<int32_t>(rclist::twipsToPx(sheet->getRowHeight(0), 96));
  ASSERT_GT(rowPx, 0);
  struct Case {
    const char* what;
    int32_t firstRow, firstCol;
    int32_t frozenRows;
    int32_t anchorRow;       // -1: the selection anchors
    uint8_t tracksCols, tracksRows;
    int32_t state;
    int32_t x, y;
    int32_t wantRow, wantCol, heardCols, heardRows;
  };
  const int32_t midX = (left + W) / 2, midY = (top + H) / 2;
  const Case cases[] = {
      {"inside the area nothing moves", 3, 3, 0, -1, 1, 1, 2, midX, midY, 3, 3, 0, 0},
      {"near the bottom edge one row forward", 3, 3, 0, -1, 1, 1, 2, midX, H - 5, 4, 3, 0, 1},
      {"past the bottom edge one row forward", 3, 3, 0, -1, 1, 1, 2, midX, H + 300, 4, 3, 0, 1},
      {"near the right edge one column forward", 3, 3, 0, -1, 1, 1, 2, W - 19, midY, 3, 4, 1, 0},
      {"in both corners both move", 3, 3, 0, -1, 1, 1, 2, W - 1, H - 1, 4, 4, 1, 1},
      {"over the column headings one row back", 3, 3, 0, -1, 1, 1, 2, midX, top / 2, 2, 3, 0, 2},
      {"over the row headings one column back", 3, 3, 0, -1, 1, 1, 2, left / 2, midY, 3, 2, 2, 0},
      {"no row before the first", 0, 0, 0, -1, 1, 1, 2, midX, -40, 0, 0, 0, 2},
      {"an item that follows rows only keeps the columns", 3, 3, 0, -1, 0, 1, 2, W - 1, H - 1, 4, 3, 0, 1},
      {"an item that follows nothing moves nothing", 3, 3, 0, -1, 0, 0, 2, W - 1, H - 1, 3, 3, 0, 0},
      {"nothing moves while the view pans", 3, 3, 0, -1, 1, 1, 4, W - 1, H - 1, 3, 3, 0, 0},
      // Two frozen rows: the scrolled area starts below them.
      {"anchored in the frozen rows, the drag brings the first scrolled row back", 10, 0, 2, 0, 1, 1, 2, midX,
       top + 2 * rowPx + 30, 2, 0, 0, 601},
      {"anchored in the frozen rows, over them nothing moves", 10, 0, 2, 0, 1, 1, 2, midX, top + rowPx / 2, 10, 0, 0,
       0},
      {"anchored below them, over the frozen rows one row back", 10, 0, 2, 12, 1, 1, 2, midX, top + rowPx / 2, 9, 0,
       0, 2},
  };
  for (const Case& c : cases) {
    settings->setFrozenFirstRow(0);
    settings->setFrozenRows(c.frozenRows);
    settings->setFirstRow(c.firstRow);
    settings->setFirstCol(c.firstCol);
    view->setState(c.state);
    ASSERT_EQ(view->setSelection(15, 2, 15, 2, 15, 2, true), 1);
    AnchoredItem item;
    item.anchorRow = c.anchorRow;
    item.setFlagA(c.tracksCols);
    item.setFlagB(c.tracksRows);
    view->autoScroll(&item, c.x, c.y);
    EXPECT_EQ(settings->getFirstRow(), c.wantRow) << c.what;
    EXPECT_EQ(settings->getFirstCol(), c.wantCol) << c.what;
    EXPECT_EQ(item.cols, c.heardCols) << c.what;
    EXPECT_EQ(item.rows, c.heardRows) << c.what;
    // The scroll bars follow a view that moved.
    if (c.wantRow != c.firstRow || c.wantCol != c.firstCol) {
      EXPECT_FALSE(view->areScrollBarsDirty()) << c.what;
      EXPECT_EQ(view->getScrollBarRange(0).position, c.wantRow) << c.what;
      EXPECT_EQ(view->getScrollBarRange(1).position, c.wantCol) << c.what;
    }
  }
  view->setState(2);
  settings->setFrozenRows(0);
  // The vertical bar: the rows in sight and a page past the last used row.
  settings->setFirstRow(0);
  view->updateScrollBars();
  const xlsSheetView::ScrollBarRange& bar = view->getScrollBarRange(0);
  EXPECT_EQ(bar.position, 0);
  EXPECT_EQ(bar.visible, (H - top) / rowPx);
  EXPECT_EQ(bar.end, 29 + bar.visible);
  // Without an item nothing happens.
  view->autoScroll(nullptr, W - 1, H - 1);
  EXPECT_EQ(settings->getFirstRow(), 0);
}

TEST_F(FrameTouchTest, ASelectionDraggedToTheViewsBottomScrollsAViewThatScrollsItself) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheetView* view = frame->getSheetView();
  xlsSheetWindow* settings = view->getSettings();
  struct Case {
    const char* what;
    bool scrollsItself;
    int32_t toRow;
    bool scrolls;
  };
  const Case cases[] = {
      {"a drag that stays inside", true, 4, false},
      {"a drag to the bottom edge", true, 8, true},
      {"a view the host scrolls is left alone", false, 8, false},
  };
  for (const Case& c : cases) {
    if (c.scrollsItself)
      ASSERT_TRUE(frame->startViewScrolling(96, 96, 10000));
    else
      view->setPixelScrolling(0, 0);
    settings->setFirstRow(0);
    // Far from the cells dragged, so that no handle lies over them.
    ASSERT_TRUE(frame->getDocWindow()->selectRange(25, 5, 25, 5));
    // The screen where the view is scrolled to.
    xlsHostView screen;
    frame->getViewScroll(1, 96, 96, 10000, &screen.scrollX, &screen.scrollY);
    ASSERT_EQ(frame->layoutForView(screen), 1);
    int32_t x1, y1, x2, y2, xb, yb;
    centre(frame, 1, 1, &x1, &y1);        // B2
    centre(frame, c.toRow, 1, &x2, &y2);  // where the drag ends
    centre(frame, 8, 1, &xb, &yb);        // B9
    // The view ends just below B9's centre.
    view->layout(KrRect(0, 0, 2000, yb + 5));
    drag(frame, x1, y1, x1, y2);
    EXPECT_EQ(settings->getFirstRow() > 0, c.scrolls) << c.what;
    ASSERT_EQ(frame->getSelection()->getRangeCount(), 1) << c.what;
    // The drag reaches the rows the scroll brought into sight.
    const xlsRange r = xlsRangeHeldToGrid(*frame->getSelection()->getRangeAt(0));
    EXPECT_EQ(r.row1, 1) << c.what;
    if (c.scrolls)
      EXPECT_GT(r.row2, c.toRow) << c.what;
    else
      EXPECT_EQ(r.row2, c.toRow) << c.what;
  }
}

TEST_F(FrameTouchTest, TheFillHandleFillsAlongTheAxisDraggedFurthest) {
  struct Case {
    const char* what;
    int32_t row, col;
    const char* target;
  };
  const xlsRange source(1, 1, 2, 2);  // B2:C3
  const Case cases[] = {
      {"inside the source", 2, 1, "B2:C3"},
      {"down", 6, 2, "B2:C7"},
      {"right", 2, 5, "B2:F3"},
      {"up", 0, 1, "B1:C3"},
      {"down from before the first column", 4, 0, "B2:C5"},
      {"as far down as right: the source", 4, 4, "B2:C3"},
      {"right and a little down", 3, 6, "B2:G3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Name(xlsFillItem::targetOf(source, c.row, c.col)), c.target) << c.what;

  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 1, 0, 1));
  ASSERT_EQ(frame->enterCellText(KrString("10")), 1);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(1, 1, 1, 1));
  ASSERT_EQ(frame->enterCellText(KrString("20")), 1);
  layout(frame);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 1, 1, 1));  // B1:B2
  frame->setFillMode(true);
  const xlsSelectionOverlay o = frame->rebuildOverlay();
  ASSERT_TRUE(o.hasEndHandle);
  int32_t x = 0, y = 0;
  centre(frame, 4, 1, &x, &y);  // B5
  const int32_t hx = (o.endHandle.left + o.endHandle.right) / 2, hy = (o.endHandle.top + o.endHandle.bottom) / 2;
  drag(frame, hx, hy, hx + (x - o.selection.right), hy + (y - o.selection.bottom));
  EXPECT_EQ(Ranges(frame->getSelection()), "B1:B5");
  EXPECT_FALSE(frame->isFillMode());
  const char* filled[] = {"10", "20", "30", "40", "50"};
  for (int32_t r = 0; r < 5; ++r) {
    const KrString t = sheet->getPlainTextString(r, 1);
    std::string text;
    for (int32_t i = 0; i < t.length(); ++i) text += static_cast<char>(t.at(i).unicode());
    EXPECT_EQ(text, filled[r]) << r;
  }
  ASSERT_EQ(frame->undo(false), 1);
  const KrString back = sheet->getPlainTextString(3, 1);
  EXPECT_EQ(back.length(), 1);
  EXPECT_EQ(back.at(0).unicode(), '4');
  // Undone, the source is selected again; redone, the filled target.
  EXPECT_EQ(Ranges(frame->getSelection()), "B1:B2");
  ASSERT_EQ(frame->redo(), 1);
  EXPECT_EQ(Ranges(frame->getSelection()), "B1:B5");
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Ranges(frame->getSelection()), "B1:B2");
  // A drag that ends inside the source fills nothing.
  layout(frame);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 1, 1, 1));
  frame->setFillMode(true);
  const int32_t edits = frame->getEditCount();
  const xlsSelectionOverlay o2 = frame->rebuildOverlay();
  centre(frame, 0, 1, &x, &y);
  drag(frame, x, y, x + 1, y + 1);
  EXPECT_EQ(frame->getEditCount(), edits);
  EXPECT_EQ(Ranges(frame->getSelection()), "B1:B2");
  (void)o2;
}

TEST_F(FrameTouchTest, SelectedObjectsArePublishedOneRecordEachAndALineByItsEndPoints) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  auto add = [&](int32_t r1, int32_t c1, int32_t r2, int32_t c2, int32_t shapeType) {
    auto* o = new xlsSheetObj(sheet);  // the sheet's list owns it
    EXPECT_TRUE(sheet->getObjects()->add(o));
    o->anchor.row1 = r1, o->anchor.col1 = c1, o->anchor.row2 = r2, o->anchor.col2 = c2;
    o->setShape(KrShape::create(1, KrRect(0, 0, 0, 0)));
    o->setShapeType(shapeType);
    return o;
  };
  xlsSheetObj* box = add(2, 1, 5, 3, 1);
  xlsSheetObj* line = add(8, 1, 12, 2, 20);
  xlsSheetObj* other = add(14, 0, 16, 1, 1);
  layout(frame);
  xlsSelection* selection = frame->getSelection();
  using R = KrSheetObjectRecord;
  // One object: the single record; the cells show no handles.
  selection->selectObject(box);
  const KrSheetSelectionRecord& s = frame->publishSelection();
  EXPECT_EQ(s.kind, KrSheetSelectionRecord::kNothing);
  ASSERT_EQ(s.pointCount, 1);
  EXPECT_EQ(s.points[0][2], KrSheetSelectionRecord::kCorner);
  EXPECT_EQ(frame->getObjectRecordCount(), 1);
  const R& r = frame->getObjectRecord();
  EXPECT_EQ(r.valid, 1);
  EXPECT_EQ(r.kind, R::kShape);
  EXPECT_EQ(r.editable, 1);
  KrRect cell;
  frame->screenPainter()->getRangeRect(2, 1, 2, 1, &cell, true, true);
  EXPECT_GT(r.right, r.left);
  EXPECT_EQ(r.width, static_cast<int32_t>(int64_t{r.right - r.left} * 15 * 254 / 14400));
  EXPECT_EQ(r.offsetX, static_cast<int32_t>(int64_t{r.left - cell.left} * 15 * 254 / 14400));
  // A line gives its end points, swapped by its flips.
  selection->selectObject(line);
  frame->publishSelection();
  const R plain = frame->getObjectRecord();
  EXPECT_EQ(plain.kind, R::kLine);
  line->setFlips(true, false);
  frame->publishSelection();
  const R flipped = frame->getObjectRecord();
  EXPECT_EQ(flipped.flip, 1);
  EXPECT_EQ(flipped.left, plain.right);
  EXPECT_EQ(flipped.right, plain.left);
  EXPECT_EQ(flipped.top, plain.top);
  EXPECT_EQ(flipped.minX, std::min(plain.left, plain.right));
  // Three objects: a list of three and no single record.
  selection->selectObject(box);
  selection->addObject(line);
  selection->addObject(other);
  frame->publishSelection();
  EXPECT_EQ(frame->getObjectRecordCount(), 3);
  ASSERT_EQ(frame->getObjectRecords().size(), 3u);
  EXPECT_EQ(frame->getObjectRecord().valid, 0);
  for (const R& each : frame->getObjectRecords()) EXPECT_EQ(each.valid, 1);
  // A tap on a cell lets the objects go.
  EXPECT_EQ(tap(frame, 20, 4), 1);
  EXPECT_EQ(selection->getObjectCount(), 0);
  EXPECT_EQ(Ranges(selection), "E21");
  frame->publishSelection();
  EXPECT_EQ(frame->getObjectRecordCount(), 0);
  // On a protected sheet nothing is editable.
  sheet->setProtected(true);
  selection->selectObject(box);
  frame->publishSelection();
  EXPECT_EQ(frame->getObjectRecord().editable, 0);
}

TEST_F(FrameTouchTest, AFormulaTakingReferencesShowsTheEndHandleAndSaysWhenItStops) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  using S = KrSheetSelectionRecord;
  xlsSheetController* controller = frame->getDocWindow()->getController();
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(2, 2, 3, 3));  // C3:D4
  auto types = [](const S& r) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < r.pointCount; ++i) out.push_back(r.points[i][2]);
    return out;
  };
  EXPECT_EQ(types(frame->publishSelection()), (std::vector<int32_t>{S::kEndHandle, S::kStartHandle, S::kCorner}));
  // "=1+" takes references: the start handle goes, no reference stands yet.
  ASSERT_TRUE(controller->beginEdit(0, 0, 0, '=', nullptr));
  controller->onChar('1');
  controller->onChar('+');
  ASSERT_TRUE(frame->isCapturingReference());
  EXPECT_FALSE(frame->hasActiveReference());
  CellEditState* edit = controller->editState();
  ASSERT_NE(edit, nullptr);
  edit->flagA = 3;
  edit->flagB = 1;
  const S& taking = frame->publishSelection();
  EXPECT_EQ(taking.kind, S::kCells);
  EXPECT_EQ(types(taking), (std::vector<int32_t>{S::kEndHandle, S::kCorner}));
  // A reference pointed at: its flag and the edit's state with its
  // one-shot mark, which the next publish no longer carries.
  controller->insertReference(xlsRange(5, 5, 5, 5));
  ASSERT_TRUE(frame->hasActiveReference());
  struct Case {
    const char* what;
    int32_t kind;
  };
  const Case withReference[] = {
      {"first publish", S::kCells | S::kActiveReference | (3 << S::kEditStateShift) | S::kEditOneShot},
      {"the mark is spent", S::kCells | S::kActiveReference | (3 << S::kEditStateShift)},
  };
  for (const Case& c : withReference) EXPECT_EQ(frame->publishSelection().kind, c.kind) << c.what;
  // The edit ends: the first publish after says capture was left, once.
  controller->cancelEdit();
  EXPECT_FALSE(frame->isCapturingReference());
  EXPECT_EQ(frame->publishSelection().kind, S::kCells | S::kLeftCapture | (3 << S::kEditStateShift));
  const S& after = frame->publishSelection();
  EXPECT_EQ(after.kind, S::kCells);
  EXPECT_EQ(types(after), (std::vector<int32_t>{S::kEndHandle, S::kStartHandle, S::kCorner}));
  // A formula whose last reference is off the screen still publishes it.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(5000, 100, 5000, 100));
  EXPECT_EQ(frame->publishSelection().kind, S::kNothing);
  ASSERT_TRUE(controller->beginEdit(0, 0, 0, '=', nullptr));
  controller->onChar('2');
  controller->onChar('*');
  ASSERT_TRUE(frame->isCapturingReference());
  const S& far = frame->publishSelection();
  EXPECT_EQ(far.kind, S::kCells);
  EXPECT_GT(far.right, far.left);
  controller->cancelEdit();
}

TEST_F(FrameTouchTest, GroupMembersAndObjectsBeingPlacedArePublishedAsKind19) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  using R = KrSheetObjectRecord;
  auto* box = new xlsSheetObj(sheet);  // the sheet's list owns it
  ASSERT_TRUE(sheet->getObjects()->add(box));
  box->anchor.row1 = 2, box->anchor.col1 = 1, box->anchor.row2 = 5, box->anchor.col2 = 3;
  box->setShape(KrShape::create(1, KrRect(0, 0, 0, 0)));
  box->setShapeType(1);
  layout(frame);
  xlsSelection* selection = frame->getSelection();
  selection->selectObject(box);
  frame->publishSelection();
  EXPECT_EQ(frame->getObjectRecord().kind, R::kShape);
  EXPECT_EQ(frame->getObjectRecord().editable, 1);
  // Both anchor cells start on the screen where the painter puts them.
  ASSERT_EQ(frame->getAnchorPointCount(), 2);
  KrRect from, to;
  frame->screenPainter()->getRangeRect(2, 1, 2, 1, &from, true, true);
  frame->screenPainter()->getRangeRect(5, 3, 5, 3, &to, true, true);
  EXPECT_EQ(frame->getAnchorPoints()[0].x, from.left);
  EXPECT_EQ(frame->getAnchorPoints()[0].y, from.top);
  EXPECT_EQ(frame->getAnchorPoints()[1].x, to.left);
  EXPECT_EQ(frame->getAnchorPoints()[1].y, to.top);
  // A member of a group edited on its own: kind 19, not editable, no
  // anchors listed.
  xlsSheetObj parent(sheet);
  box->setParent(&parent);
  frame->publishSelection();
  EXPECT_EQ(frame->getObjectRecord().kind, R::kGroupMember);
  EXPECT_EQ(frame->getObjectRecord().editable, 0);
  EXPECT_EQ(frame->getAnchorPointCount(), -1);
  box->setParent(nullptr);
  // A new object being placed: its tracking box, ordered.
  box->track.placing = 1;
  box->track.tracking = 1;
  box->track.rect = KrRect(300, 200, 100, 120);
  frame->publishSelection();
  const R& placed = frame->getObjectRecord();
  EXPECT_EQ(frame->getObjectRecordCount(), 1);
  EXPECT_EQ(placed.kind, R::kGroupMember);
  EXPECT_EQ(placed.valid, 1);
  EXPECT_EQ(placed.left, 100);
  EXPECT_EQ(placed.top, 120);
  EXPECT_EQ(placed.right, 300);
  EXPECT_EQ(placed.bottom, 200);
  EXPECT_EQ(placed.width, static_cast<int32_t>(int64_t{200} * 15 * 254 / 14400));
  box->track.placing = 0;
  box->track.tracking = 0;
  selection->clearObjects();
}

TEST_F(FrameTouchTest, AConnectorReportsItsOrderedRectangleTurned) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  struct Case {
    int32_t shapeType;
    bool turned;
  };
  const Case cases[] = {{20, true}, {32, true}, {40, true}, {1, false}, {41, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shapeType);
    auto* o = new xlsSheetObj(sheet);  // the sheet's list owns it
    ASSERT_TRUE(sheet->getObjects()->add(o));
    o->anchor.row1 = 2, o->anchor.col1 = 1, o->anchor.row2 = 4, o->anchor.col2 = 5;  // wide and low
    o->setShape(KrShape::create(1, KrRect(0, 0, 0, 0)));
    o->setShapeType(c.shapeType);
    o->setRotation(90);
    layout(frame);
    frame->getSelection()->selectObject(o);
    frame->publishSelection();
    const KrSheetObjectRecord& r = frame->getObjectRecord();
    const int32_t w = r.maxX - r.minX, h = r.maxY - r.minY;
    KrRect place;
    ASSERT_TRUE(frame->screenPainter()->objectRect(o, &place));
    if (c.turned) {
      EXPECT_NEAR(w, place.bottom - place.top, 1);
      EXPECT_NEAR(h, place.right - place.left, 1);
    } else {
      EXPECT_EQ(w, place.right - place.left);
      EXPECT_EQ(h, place.bottom - place.top);
    }
    frame->getSelection()->clearObjects();
    sheet->getObjects()->removeAt(sheet->getObjects()->count() - 1);
  }
}

TEST_F(FrameTouchTest, AScreenChangeTakesThePanesZoomUnlessItFits) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheetView* view = frame->getSheetView();
  xlsSheetWindow* pane = view->getSettings();
  pane->setZoom(12000);
  xlsHostView record;
  record.zoom = 15000;
  // Not fitted: the record goes on with the pane's zoom.
  frame->onScreenChange(&record, false, 600, 900);
  EXPECT_EQ(record.zoom, 12000);
  EXPECT_EQ(pane->getZoom(), 12000);
  EXPECT_EQ(view->getBounds().right, 600);
  EXPECT_EQ(view->getBounds().bottom, 900);
  // Fitted: the record keeps its zoom, and so does the pane.
  record.zoom = 15000;
  frame->onScreenChange(&record, true, 900, 600);
  EXPECT_EQ(record.zoom, 15000);
  EXPECT_EQ(pane->getZoom(), 12000);
  EXPECT_EQ(view->getBounds().right, 900);
  EXPECT_EQ(view->getBounds().bottom, 600);
  frame->onScreenChange(nullptr, false, 10, 10);  // no record: nothing
  EXPECT_EQ(view->getBounds().right, 900);
}

TEST_F(FrameTouchTest, ScrollBarCommandsMoveTheirAxisUnlessTheViewIsBusy) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheetView* view = frame->getSheetView();
  xlsSheetWindow* settings = view->getSettings();
  view->layout(KrRect(0, 0, 400, 300));
  settings->setFirstRow(0);
  settings->setFirstCol(0);
  struct Step {
    const char* what;
    int32_t bar, code, position, answer, firstRow, firstCol;
  };
  const Step steps[] = {
      {"vertical a line on", 0, 1, 0, 1, 1, 0},
      {"horizontal a line on", 1, 1, 0, 1, 1, 1},
      {"vertical to a row", 0, 601, 12, 1, 12, 1},
      {"horizontal a line back", 1, 2, 0, 1, 12, 0},
      {"horizontal before the first column", 1, 2, 0, 0, 12, 0},
      {"another bar", 2, 1, 0, 0, 12, 0},
      {"an unknown code", 0, 77, 0, 0, 12, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(frame->onScrollBar(s.bar, s.code, s.position), s.answer) << s.what;
    EXPECT_EQ(settings->getFirstRow(), s.firstRow) << s.what;
    EXPECT_EQ(settings->getFirstCol(), s.firstCol) << s.what;
  }
  EXPECT_FALSE(view->areScrollBarsDirty());
  // While the view flushes, a command is ignored.
  view->setBusy(true);
  EXPECT_EQ(frame->onScrollBar(0, 1, 0), 0);
  EXPECT_EQ(settings->getFirstRow(), 12);
  view->setBusy(false);
  EXPECT_EQ(frame->onScrollBar(0, 1, 0), 1);
  EXPECT_EQ(settings->getFirstRow(), 13);
}

TEST_F(FrameTouchTest, TheOverlaysFillLeavesOutTheActiveCellAndTheDrawingObjects) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  auto* box = new xlsSheetObj(sheet);  // the sheet's list owns it
  ASSERT_TRUE(sheet->getObjects()->add(box));
  box->anchor.row1 = 3, box->anchor.col1 = 2, box->anchor.row2 = 5, box->anchor.col2 = 3;
  box->setShape(KrShape::create(1, KrRect(0, 0, 0, 0)));
  box->setShapeType(1);
  layout(frame);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(1, 1, 8, 4));  // B2:E9 over the object
  const xlsSelectionOverlay o = frame->rebuildOverlay();
  KrRect object;
  ASSERT_TRUE(frame->screenPainter()->objectRect(box, &object));
  ASSERT_FALSE(o.selectionFill.empty());
  for (const auto* region : {&o.selectionFill, &o.innerFrame, &o.outerFrame}) {
    for (const KrRect& r : *region) {
      EXPECT_FALSE(xlsSelectionOverlay::meets(r, object)) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
      // The active cell B2 is never shaded (its sides on the selection's
      // edge one pixel in).
      if (region == &o.selectionFill) {
        const KrRect inner(o.active.left + 1, o.active.top + 1, o.active.right - 1, o.active.bottom - 1);
        EXPECT_FALSE(xlsSelectionOverlay::meets(r, inner));
      }
    }
  }
  // Fill, frames and the active cell's frame lie in the cell area (the
  // marks in the headings).
  for (const auto* region : {&o.selectionFill, &o.innerFrame, &o.outerFrame, &o.activeInner, &o.activeOuter})
    for (const KrRect& r : *region) {
      EXPECT_GE(r.left, o.cells.left);
      EXPECT_GE(r.top, o.cells.top);
    }
  ASSERT_EQ(o.headerMarks.size(), 2u);
  EXPECT_EQ(o.headerMarks[0].right, o.rowHeadingRight);
  EXPECT_EQ(o.headerMarks[1].bottom, o.columnHeadingBottom);
  // Whole columns: the fill handle sits in the column headings at the
  // selection's far edge.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 1, xlsLastRow(), 2));
  const xlsSelectionOverlay columns = frame->rebuildOverlay();
  ASSERT_TRUE(columns.hasFillHandle);
  EXPECT_TRUE(xlsSelectionOverlay::contains(columns.fillHandle, columns.selection.right - 18,
                                            (columns.columnHeadingTop + columns.columnHeadingBottom) / 2));
  // A selected object: its outline, so no cell frame is painted.
  frame->getSelection()->selectObject(box);
  EXPECT_EQ(frame->rebuildOverlay().objects.size(), 1u);
  frame->getSelection()->clearObjects();
  // Nor on a protected sheet any fill handle.
  sheet->setProtected(true);
  EXPECT_FALSE(frame->rebuildOverlay().hasFillHandle);
}

TEST_F(FrameTouchTest, FrozenPanesSplitTheLayoutTheOverlayAndTheObjectsShown) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  xlsSheetWindow* window = sheet->getWindow();
  ASSERT_NE(window, nullptr);
  // Rows 1-3 and column A frozen; the scrolling part scrolled by five rows
  // and one column, so rows 4-8 and column B hide under the frozen part.
  window->setFrozenFirstRow(0);
  window->setFrozenRows(3);
  window->setFrozenFirstCol(0);
  window->setFrozenCols(1);
  const int32_t rowPx = static_cast<int32_t>(rclist::twipsToPx(sheet->getRowHeight(0), 96));
  const int32_t colPx = static_cast<int32_t>(rclist::twipsToPx(sheet->getColumnWidth(1), 96));
  auto addObject = [&](int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    auto* o = new xlsSheetObj(sheet);  // the sheet's list owns it
    EXPECT_TRUE(sheet->getObjects()->add(o));
    o->anchor.row1 = r1, o->anchor.col1 = c1, o->anchor.row2 = r2, o->anchor.col2 = c2;
    o->setShape(KrShape::create(1, KrRect(0, 0, 0, 0)));
    o->setShapeType(1);
    return o;
  };
  xlsSheetObj* frozenOnly = addObject(0, 2, 1, 3);
  xlsSheetObj* across = addObject(1, 2, 10, 3);
  xlsSheetObj* scrolled = addObject(5, 2, 10, 3);
  xlsHostView view;
  view.page = 1;
  xlsHostView origin = view;
  ASSERT_EQ(frame->layoutForView(origin), 1);
  const int32_t top0 = frame->screenPainter()->layoutOf(true)->getStartPx();
  const int32_t left0 = frame->screenPainter()->layoutOf(false)->getStartPx();
  int32_t x = 0, y = 0;
  frame->getViewScroll(1, 96, 96, 10000, &x, &y);
  view.scrollX = x + colPx;
  view.scrollY = y + 5 * rowPx;
  ASSERT_EQ(frame->layoutForView(view), 1);
  xlsPainter* painter = frame->screenPainter();
  const rclist* rows = painter->layoutOf(true);
  const rclist* cols = painter->layoutOf(false);
  ASSERT_TRUE(rows->hasFrozen());
  ASSERT_TRUE(cols->hasFrozen());
  // Scrolled past the page's margins, the frozen part stands at the
  // screen's top left (after the headings); the first scrolling row shown
  // starts at its end.
  EXPECT_EQ(rows->getStartPx(), top0 - y);
  EXPECT_EQ(cols->getStartPx(), left0 - x);
  const int32_t top = rows->getStartPx();
  const int32_t frozenY = rows->getFrozenEndPx(), frozenX = cols->getFrozenEndPx();
  KrRect cell;
  painter->getRangeRect(1, 0, 1, 0, &cell, true, true);
  EXPECT_EQ(cell.top + 1, top + rowPx);
  painter->getRangeRect(8, 2, 8, 2, &cell, true, true);
  EXPECT_EQ(cell.top + 1, frozenY);
  EXPECT_EQ(cell.left + 1, frozenX);

  // The overlay keeps each part of a selection in the pane that shows it.
  struct Case {
    const char* what;
    xlsRange range;
    bool inFrozenRows;  // some of it shows in the frozen rows
  };
  const Case cases[] = {
      {"scrolling rows partly under the frozen ones", xlsRange(4, 2, 11, 3), false},
      {"from the frozen rows into the scrolling ones", xlsRange(1, 2, 11, 3), true},
      {"from the frozen column into the scrolling ones", xlsRange(12, 0, 12, 3), false},
  };
  KrRect panes[4];
  for (int32_t p = 0; p < 4; ++p) ASSERT_TRUE(painter->getPaneRect(p, &panes[p])) << p;
  for (const Case& c : cases) {
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.range.row1, c.range.col1, c.range.row2, c.range.col2));
    const xlsSelectionOverlay o = frame->rebuildOverlay();
    ASSERT_TRUE(o.hasSelection) << c.what;
    EXPECT_EQ(o.selection.top < frozenY - 1, c.inFrozenRows) << c.what;
    ASSERT_FALSE(o.selectionFill.empty()) << c.what;
    for (const auto* region : {&o.selectionFill, &o.innerFrame, &o.outerFrame}) {
      for (const KrRect& r : *region) {
        // No piece straddles a pane boundary.
        int32_t within = 0;
        for (const KrRect& p : panes)
          if (r.left >= p.left && r.right <= p.right && r.top >= p.top && r.bottom <= p.bottom) ++within;
        EXPECT_EQ(within, 1) << c.what << ": " << r.left << " " << r.top << " " << r.right << " " << r.bottom;
        // Nothing of the selection covers the frozen rows unless it has
        // some of them.
        if (!c.inFrozenRows) EXPECT_GE(r.top, frozenY) << c.what;
      }
    }
  }

  // Objects: one wholly in the frozen part keeps its rectangle, one
  // reaching from it into the scrolling rows loses the five rows hidden
  // under it, one in the scrolling part starts at the frozen end.
  KrRect frozenRect, acrossRect;
  ASSERT_TRUE(painter->objectRect(frozenOnly, &frozenRect));
  xlsSelection* selection = frame->getSelection();
  using R = KrSheetObjectRecord;
  selection->selectObject(frozenOnly);
  frame->publishSelection();
  R r = frame->getObjectRecord();
  EXPECT_EQ(r.top, frozenRect.top);
  EXPECT_EQ(r.bottom, frozenRect.bottom);
  selection->selectObject(across);
  frame->publishSelection();
  r = frame->getObjectRecord();
  ASSERT_TRUE(painter->objectRect(across, &acrossRect));
  EXPECT_EQ(r.top, top + rowPx);
  EXPECT_NEAR(r.bottom, top + 10 * rowPx - 5 * rowPx, 2);  // row 11's top, less five hidden rows
  selection->selectObject(scrolled);
  frame->publishSelection();
  r = frame->getObjectRecord();
  EXPECT_EQ(r.top, frozenY);
  EXPECT_NEAR(r.bottom, frozenY + 2 * rowPx, 2);  // rows 9 and 10 show
  selection->clearObjects();
  window->setFrozenRows(0);
  window->setFrozenCols(0);
}

TEST_F(FrameTouchTest, AScreenChangeMakesThePendingSheetSwitchAndReadsTheSheetItShows) {
  XlsxFixture f;
  f.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>"
               "<sheet name=\"Three\" sheetId=\"3\" r:id=\"rId3\"/>";
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>",
              "<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c></row></sheetData>",
              "<sheetData><row r=\"1\"><c r=\"A1\"><v>3</v></c></row></sheetData>"};
  xlsFrame* frame = openPath(write(f, "frame-switch"), false);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->getCurrentSheetIndex(), 0);
  ASSERT_EQ(frame->getSheetCount(), 3);
  ASSERT_NE(frame->getBook()->getSheet(2), nullptr);
  ASSERT_EQ(frame->getBook()->getSheet(2)->loaded, 0);  // not read yet
  KrEngineContext* ctx = KrGetContext();
  struct Case {
    const char* what;
    uint8_t pending;
    int32_t index;
    int32_t current;  // the sheet on view afterwards
  };
  const Case cases[] = {
      {"no switch pending", 0, 2, 0},
      {"a pending switch to a sheet not read yet", 1, 2, 2},
      {"back to the first sheet", 1, 0, 0},
      {"an index past the sheets switches nothing", 1, 7, 0},
      {"nor does a negative one", 1, -1, 0},
  };
  for (const Case& c : cases) {
    ctx->m_bPendingSheetSwitch = c.pending;
    ctx->m_nPendingSheetIndex = c.index;
    xlsHostView record;
    frame->onScreenChange(&record, false, 600, 900);
    EXPECT_EQ(frame->getCurrentSheetIndex(), c.current) << c.what;
    EXPECT_EQ(ctx->m_bPendingSheetSwitch, 0) << c.what;
    EXPECT_NE(frame->getCurrentSheet()->loaded, 0) << c.what;
  }
  // The sheet switched to was read: its cell is there.
  const xlsCellRecord* cell = frame->getBook()->getSheet(2)->getCell(0, 0);
  EXPECT_NE(cell, nullptr);
}

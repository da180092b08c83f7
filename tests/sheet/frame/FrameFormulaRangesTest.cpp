// A formula typed into a cell of an opened workbook outlines its references
// while it is typed; the outlines go when the entry is committed or
// cancelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsFormulaRangeInfoWindow.h"
#include "sheet/window/xlsViewItem.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "tests/sheet/XlsxPackageFixture.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

class FrameFormulaRangesTest : public OpenedWorkbookTest {
 protected:
  xlsFrame* open() {
    XlsxFixture f;
    f.workbook =
        "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Sheet2\" sheetId=\"2\" "
        "r:id=\"rId2\"/>";
    const std::string sheet =
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
        "<row r=\"7\"><c r=\"F7\"><f>A1*2</f><v>2</v></c></row></sheetData>";
    f.sheets = {sheet, sheet};
    xlsFrame* frame = openPath(write(f, "ranges"), true);
    if (frame == nullptr) return nullptr;
    // Laid out for a screen, so that ranges have their pixels.
    xlsHostView view;
    view.page = 1;
    view.dpiX = view.dpiY = 96;
    view.zoom = 10000;
    if (frame->layoutForView(view) != 1) return nullptr;
    return frame;
  }
  // Pixels of the screen in the first outline colour (pure blue).
  static int32_t bluePixels(xlsFrame* frame) {
    KrDib dib;
    EXPECT_EQ(dib.create(640, 480, 16), 1);
    dib.fill(0xFFFFFF, 255);
    KrPainter painter;
    EXPECT_TRUE(painter.begin(&dib));
    frame->paintViewScreen(1, &painter, 96, 96, 10000);
    const auto* bits = reinterpret_cast<const uint16_t*>(dib.bits());
    int32_t n = 0;
    for (int32_t i = 0; i < dib.imageSize() / 2; ++i) n += bits[i] == 0x001F ? 1 : 0;
    return n;
  }
  // Pixels of the first colour laid over white at the handle's opacity:
  // blue kept whole, red and green lowered by about a quarter.
  static int32_t tintedPixels(xlsFrame* frame) {
    KrDib dib;
    EXPECT_EQ(dib.create(640, 480, 16), 1);
    dib.fill(0xFFFFFF, 255);
    KrPainter painter;
    EXPECT_TRUE(painter.begin(&dib));
    frame->paintViewScreen(1, &painter, 96, 96, 10000);
    const auto* bits = reinterpret_cast<const uint16_t*>(dib.bits());
    int32_t n = 0;
    for (int32_t i = 0; i < dib.imageSize() / 2; ++i) {
      const int32_t r = (bits[i] >> 11) & 31, g = (bits[i] >> 5) & 63, b = bits[i] & 31;
      n += b == 31 && r >= 20 && r <= 26 && g >= 40 && g <= 52 ? 1 : 0;
    }
    return n;
  }
  static void type(xlsFrame* frame, const char* text) {
    for (const char* c = text; *c != '\0'; ++c)
      ASSERT_EQ(frame->inputChar(static_cast<unsigned char>(*c)), 1) << text;
  }
};

}  // namespace

TEST_F(FrameFormulaRangesTest, TypedReferencesAreOutlinedInTheirColours) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(9, 4, 9, 4));  // E10
  type(frame, "=SUM(A1:B3,Sheet2!C4)+D5");
  xlsFormulaRangeState* ranges = frame->getFormulaRanges();
  ASSERT_EQ(ranges->getCount(), 3);
  EXPECT_EQ(ranges->getWindow(1)->sheetIndex, 1);
  const std::vector<xlsFormulaRangeOutline> outlines =
      ranges->outlines(KrRect(-100000, -100000, 100000, 100000));
  ASSERT_EQ(outlines.size(), 2u);  // the reference to the other sheet is not drawn here
  EXPECT_EQ(outlines[0].color, xlsFormulaRangeColors::forGraphics(0));
  EXPECT_EQ(outlines[1].color, xlsFormulaRangeColors::forGraphics(2));
  // A1:B3 lies above and left of D5 on the screen.
  EXPECT_LT(outlines[0].area.left, outlines[1].area.left);
  EXPECT_LT(outlines[0].area.top, outlines[1].area.top);
  EXPECT_GT(outlines[0].area.bottom, outlines[0].area.top);
  // The entry committed: no ranges.
  int32_t code = 0;
  EXPECT_EQ(frame->inputField(&code), 1);
  EXPECT_EQ(ranges->getCount(), 0);

  // Typed text that does not parse yet shows the formula the cell holds.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(6, 5, 6, 5));  // F7, =A1*2
  type(frame, "=A1*(");
  ASSERT_EQ(ranges->getCount(), 1);
  EXPECT_EQ(ranges->getWindow(0)->anchorRow, 0);
  EXPECT_EQ(ranges->getWindow(0)->textStart, -1);
  code = 1;  // cancelled
  EXPECT_EQ(frame->inputField(&code), 1);
  EXPECT_EQ(ranges->getCount(), 0);
  // Plain text is no formula.
  type(frame, "abc");
  EXPECT_EQ(ranges->getCount(), 0);
  EXPECT_EQ(frame->leaveEditing(false), 1);
}

TEST_F(FrameFormulaRangesTest, TheOutlinesAreDrawnOnTheScreenWhileTyped) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(9, 4, 9, 4));
  EXPECT_EQ(bluePixels(frame), 0);
  type(frame, "=B2:C4");
  const int32_t outlined = bluePixels(frame);
  // The outline of B2:C4, two pixels wide, and its handle.
  EXPECT_GT(outlined, 2 * 40);
  // The host's switches leave out the frames, then the handles too.
  const uint8_t noFrames[4] = {0, 0, 0, 1}, none[4] = {0, 0, 0, 0}, both[4] = {0, 0, 1, 1};
  frame->setFormulaRangeDrawFlags(noFrames);
  // The handle alone: a translucent square, nothing of it fully blue.
  EXPECT_EQ(bluePixels(frame), 0);
  const int32_t handleOnly = tintedPixels(frame);
  EXPECT_GT(handleOnly, 0);
  frame->setFormulaRangeDrawFlags(none);
  EXPECT_EQ(bluePixels(frame), 0);
  EXPECT_EQ(tintedPixels(frame), 0);
  frame->setFormulaRangeDrawFlags(both);
  int32_t cancel = 1;
  EXPECT_EQ(frame->inputField(&cancel), 1);
  EXPECT_EQ(bluePixels(frame), 0);
}

TEST_F(FrameFormulaRangesTest, PointerPicksCellsAndDragsHandlesWhileAFormulaIsTyped) {
  constexpr int32_t kDown = 513, kMove = 512, kUp = 514, kPlain = 1;
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(9, 4, 9, 4));  // E10
  auto centre = [frame](int32_t row, int32_t col, int32_t* x, int32_t* y) {
    KrRect r;
    frame->screenPainter()->getRangeRect(row, col, row, col, &r, true, true);
    *x = (r.left + r.right) / 2;
    *y = (r.top + r.bottom) / 2;
  };
  auto formulaAt = [frame](int32_t row, int32_t col) {
    const xlsCellRecord* cell = frame->getBook()->getSheet(0)->getCell(row, col);
    if (cell == nullptr || !cell->isFormula()) return std::string();
    return static_cast<const xlsFormulaCell*>(cell)->formula()->toText();
  };
  // A tap on C4 puts its reference into the formula; the edit goes on.
  type(frame, "=SUM(");
  int32_t x = 0, y = 0;
  centre(3, 2, &x, &y);
  frame->handlePointer(x, y, kDown, kPlain, 1, 0, 0);
  frame->handlePointer(x, y, kUp, kPlain, 1, 0, 0);
  EXPECT_TRUE(frame->isCellEditing());
  type(frame, ")+D5");
  xlsFormulaRangeState* ranges = frame->getFormulaRanges();
  ASSERT_EQ(ranges->getCount(), 2);
  // C4's handle dragged to the middle of E6: the reference becomes C4:E6.
  const KrRect handle = ranges->getWindow(0)->handleRect();
  const int32_t hx = (handle.left + handle.right) / 2, hy = (handle.top + handle.bottom) / 2;
  int32_t tx = 0, ty = 0;
  centre(5, 4, &tx, &ty);
  EXPECT_EQ(frame->handlePointer(hx, hy, kDown, kPlain, 1, 0, 0), 1);
  for (int32_t i = 1; i <= 4; ++i)
    frame->handlePointer(hx + (tx - hx) * i / 4, hy + (ty - hy) * i / 4, kMove, kPlain, 1, 0, 0);
  EXPECT_EQ(frame->handlePointer(tx, ty, kUp, kPlain, 1, 0, 0), 1);
  EXPECT_TRUE(frame->isCellEditing());
  int32_t code = 0;
  ASSERT_EQ(frame->inputField(&code), 1);
  EXPECT_EQ(formulaAt(9, 4), "SUM(C4:E6)+D5");
}

namespace {

std::vector<std::pair<int32_t, int32_t>> gNotices;
void KeepNotice(int32_t code, int32_t value) { gNotices.emplace_back(code, value); }

}  // namespace

TEST_F(FrameFormulaRangesTest, TheHostReadsTheLastPassesRectanglesAndHearsOfPresses) {
  constexpr int32_t kDown = 513, kMove = 512, kUp = 514, kPlain = 1;
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  const KrFormulaRangeRects& record = KrGetContext()->m_formulaRangeRects;
  ASSERT_TRUE(frame->getDocWindow()->selectRange(9, 4, 9, 4));  // E10
  type(frame, "=SUM(A1:B3,Sheet2!C4)+D5");
  bluePixels(frame);
  // The two ranges of the sheet shown, each with its handle and colour.
  ASSERT_EQ(record.count, 2);
  xlsFormulaRangeState* ranges = frame->getFormulaRanges();
  const int32_t windows[2] = {0, 2};
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const xlsFormulaRangeInfoWindow* w = ranges->getWindow(windows[i]);
    KrRect area;
    frame->screenPainter()->getRangeRect(w->anchorRow, w->anchorCol, w->cornerRow, w->cornerCol, &area, true, true);
    EXPECT_TRUE(record.at(i)->area == area);
    EXPECT_TRUE(record.at(i)->handle == w->handleRect());
    EXPECT_EQ(record.at(i)->color, xlsFormulaRangeColors::forGraphics(windows[i]));
  }
  EXPECT_EQ(record.at(2), nullptr);
  // A longer formula: the next pass rewrites the record.
  type(frame, "+F1");
  bluePixels(frame);
  EXPECT_EQ(record.count, 3);
  // A press on a handle and one on the grid turn the host's reference
  // selection on.
  xlsSetControllerNoticeHook(KeepNotice);
  gNotices.clear();
  const KrRect handle = ranges->getWindow(0)->handleRect();
  const int32_t hx = (handle.left + handle.right) / 2, hy = (handle.top + handle.bottom) / 2;
  EXPECT_EQ(frame->handlePointer(hx, hy, kDown, kPlain, 1, 0, 0), 1);
  frame->handlePointer(hx + 1, hy, kMove, kPlain, 1, 0, 0);
  frame->handlePointer(hx + 1, hy, kUp, kPlain, 1, 0, 0);
  ASSERT_FALSE(gNotices.empty());
  EXPECT_EQ(gNotices.front(), std::make_pair(kControllerFormulaSelection, 1));
  gNotices.clear();
  frame->handlePointer(400, 400, kDown, kPlain, 1, 0, 0);
  ASSERT_FALSE(gNotices.empty());
  EXPECT_EQ(gNotices.front(), std::make_pair(kControllerFormulaSelection, 1));
  frame->handlePointer(400, 400, kUp, kPlain, 1, 0, 0);
  xlsSetControllerNoticeHook(nullptr);
  // The edit ended: no rectangles.
  int32_t cancel = 1;
  EXPECT_EQ(frame->inputField(&cancel), 1);
  EXPECT_EQ(record.count, 0);
}

TEST_F(FrameFormulaRangesTest, AHandleDraggedToTheViewsBottomScrollsAViewThatScrollsItself) {
  constexpr int32_t kDown = 513, kMove = 512, kUp = 514, kPlain = 1;
  const struct {
    const char* what;
    bool scrollsItself;
    bool scrolls;
  } kCases[] = {
      {"a view that scrolls itself follows the handle", true, true},
      {"a view the host scrolls is left alone", false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    xlsFrame* frame = open();
    ASSERT_NE(frame, nullptr);
    xlsSheetView* view = frame->getSheetView();
    xlsSheetWindow* settings = view->getSettings();
    if (c.scrollsItself) {
      ASSERT_TRUE(frame->startViewScrolling(96, 96, 10000));
    } else {
      view->setPixelScrolling(0, 0);
    }
    settings->setFirstRow(0);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 6, 0, 6));  // G1
    xlsHostView screen;
    frame->getViewScroll(1, 96, 96, 10000, &screen.scrollX, &screen.scrollY);
    ASSERT_EQ(frame->layoutForView(screen), 1);
    type(frame, "=B2");
    xlsFormulaRangeState* ranges = frame->getFormulaRanges();
    ASSERT_EQ(ranges->getCount(), 1);
    // The view ends just below B6's centre; the handle is dragged there.
    KrRect b6;
    frame->screenPainter()->getRangeRect(5, 1, 5, 1, &b6, true, true);
    const int32_t bottom = (b6.top + b6.bottom) / 2;
    view->layout(KrRect(0, 0, 2000, bottom + 5));
    const KrRect handle = ranges->getWindow(0)->handleRect();
    const int32_t hx = (handle.left + handle.right) / 2, hy = (handle.top + handle.bottom) / 2;
    ASSERT_EQ(frame->handlePointer(hx, hy, kDown, kPlain, 1, 0, 0), 1);
    for (int32_t i = 1; i <= 4; ++i)
      frame->handlePointer(hx, hy + (bottom - hy) * i / 4, kMove, kPlain, 1, 0, 0);
    EXPECT_EQ(settings->getFirstRow() > 0, c.scrolls);
    frame->handlePointer(hx, bottom, kUp, kPlain, 1, 0, 0);
    // The reference reaches the rows the scroll brought into sight.
    ASSERT_EQ(ranges->getCount(), 1);
    const xlsFormulaRangeInfoWindow* w = ranges->getWindow(0);
    EXPECT_EQ(std::min(w->anchorRow, w->cornerRow), 1);
    if (c.scrolls) {
      EXPECT_GT(std::max(w->anchorRow, w->cornerRow), 5);
    } else {
      EXPECT_EQ(std::max(w->anchorRow, w->cornerRow), 5);
    }
    EXPECT_EQ(frame->leaveEditing(false), 1);
    CloseSheetFrame();
  }
}

TEST_F(FrameFormulaRangesTest, TheOutlinesComeAndGoOnAScreenKeptForScrolling) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  frame->screenPainter()->setKeepScreen(true);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(9, 4, 9, 4));
  EXPECT_EQ(bluePixels(frame), 0);
  type(frame, "=B2:C4");
  EXPECT_GT(bluePixels(frame), 2 * 40);
  // Taken back to "=1": the reference gone, its outline too.
  for (int32_t i = 0; i < 5; ++i) ASSERT_EQ(frame->inputChar(8), 1);
  type(frame, "1");
  EXPECT_EQ(bluePixels(frame), 0);
  type(frame, "+B2");
  EXPECT_GT(bluePixels(frame), 0);
  // Left without keeping it: no outline stays.
  EXPECT_EQ(frame->leaveEditing(false), 1);
  EXPECT_EQ(bluePixels(frame), 0);
}

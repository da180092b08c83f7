// A view layout of the sheet view's painter on screen marks the view for a
// whole repaint and notes the layout change (scroll bars and the largest
// first indexes are worked out again); a print layout marks nothing.
#include <gtest/gtest.h>

#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsSheetView.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

class ViewLayoutFlagsTest : public OpenedWorkbookTest {};

}  // namespace

TEST_F(ViewLayoutFlagsTest, AScreenLayoutMarksTheViewAndAPrintLayoutDoesNot) {
  for (const bool print : {false, true}) {
    SCOPED_TRACE(print ? "print" : "screen");
    XlsxFixture f;
    f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"};
    xlsFrame* frame = openPath(write(f, "view-layout-flags"), true);
    ASSERT_NE(frame, nullptr);
    xlsSheetView* view = frame->getSheetView();
    ASSERT_NE(view, nullptr);
    xlsPainter* painter = view->getPainter();
    ASSERT_NE(painter, nullptr);
    painter->listOf(true)->setPrint(print);
    // Laid out and painted: nothing is pending.
    view->layout(KrRect(0, 0, 300, 200));
    view->repaint(nullptr, 0, 0, 10, 10);
    view->refreshScrollBars();
    ASSERT_EQ(view->repaintState(), 1);
    ASSERT_FALSE(view->isLayoutChanged());
    painter->setViewRect(KrRect(0, 0, 300, 200));
    ASSERT_TRUE(painter->relayout());
    EXPECT_EQ(view->repaintState(), print ? 1 : 2);
    EXPECT_EQ(view->isLayoutChanged(), !print);
    EXPECT_EQ(view->isMaxFirstStale(), !print);
    view->refreshScrollBars();
    EXPECT_FALSE(view->isMaxFirstStale());
    CloseSheetFrame();
  }
}

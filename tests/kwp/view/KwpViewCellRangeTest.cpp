// The cell range of a table-drawing drag: its start, the move steps that
// select the block between the start cell and the cell under the pointer,
// and the press step; and the view's fit zoom and top limit helpers.
#include <gtest/gtest.h>

#include <vector>

#include "common/context/KrEngineContext.h"
#include "image/KrDib.h"
#include "kwp/base/KwpEngineLinks.h"
#include "kwp/model/caret/KwpPointerState.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/view/KwpViewerScroll.h"
#include "tests/kwp/KwpPaintFixture.h"
#include "tests/kwp/KwpTableBuild.h"

namespace {

class KwpViewCellRangeTest : public KwpPaintTestBase {
 protected:
  void SetUp() override {
    KwpPaintTestBase::SetUp();
    view()->resX = view()->resY = 1440;
    // A table of two rows of two cells, 1000 twips each.
    m_table = placed(kKwpFrameTable, page(), KrRect(0, 0, 2000, 2000));
    KwpFillTable(doc(), m_table, page(),
                 {{{0, 0, 1000, 1000}, {1000, 0, 2000, 1000}}, {{0, 1000, 1000, 2000}, {1000, 1000, 2000, 2000}}});
  }

  void TearDown() override {
    sel().clear();
    delete m_table;
    KwpPaintTestBase::TearDown();
  }

  KwpView* view() { return &doc()->m_view; }
  KwpPage* page() { return doc()->m_pages.getAt(1); }
  KwpTableSelection& sel() { return doc()->m_tableSel; }
  KwpCell* cell(int r, int c) { return m_table->table()->getRowAt(r)->getCellAt(c); }

  // The screen point of a document point of the page.
  KrPoint screen(int32_t x, int32_t y) {
    KrPoint p(x, y);
    view()->docToScreenPoint(page(), &p);
    return p;
  }

  void set(KwpPointerState* r, int32_t message, const KrPoint& at, KwpFrame* hit) {
    r->message = message;
    r->currentPoint = at;
    r->hitPage = page();
    r->hitFrame = hit;
  }

  KwpFrame* m_table = nullptr;
};

TEST_F(KwpViewCellRangeTest, StartTakesOnlyATableDrawingDragWithoutAPointerMode) {
  KwpPointerState r;
  set(&r, kKwpMsgPress, screen(500, 500), m_table);
  struct Case {
    int32_t mode, action;
    bool page, started;
    int side;
  } cases[] = {
      {0, 3, true, true, 1},
      {0, 4, true, true, 0},
      {1, 3, true, false, 0},  // a pointer mode is on
      {0, 5, true, false, 0},  // not table drawing
      {0, 3, false, false, 0},
  };
  for (const Case& c : cases) {
    sel().cellRange().side = 0;
    view()->pointerMode = c.mode;
    view()->pointerState = c.action;
    r.hitPage = c.page ? page() : nullptr;
    EXPECT_EQ(view()->startCellSelection(&r), c.started) << c.mode << " " << c.action;
    EXPECT_EQ(sel().cellRange().side, c.side);
    if (c.started) {
      EXPECT_EQ(sel().currentTable(), m_table->table());
      for (const KrPoint& corner : view()->cellRangeCorners) EXPECT_EQ(corner.x, r.currentPoint.x);
    }
  }
  view()->pointerMode = 0;
  view()->pointerState = 0;
}

TEST_F(KwpViewCellRangeTest, MovesSelectTheBlockFromTheStartCellToThePointer) {
  view()->pointerState = 3;
  KwpPointerState press;
  set(&press, kKwpMsgPress, screen(500, 500), m_table);
  ASSERT_TRUE(view()->startCellSelection(&press));
  KwpPointerState move;
  set(&move, kKwpMsgMove, screen(1500, 1500), m_table);
  ASSERT_TRUE(view()->cellRangeStep(nullptr, nullptr, 0, &move));
  EXPECT_EQ(sel().cellRange().startCell, cell(0, 0));
  EXPECT_EQ(sel().cellRange().row, 0);
  EXPECT_EQ(sel().cellRange().column, 0);
  EXPECT_EQ(sel().anchorCell(), cell(0, 0));
  EXPECT_EQ(sel().focusCell(), cell(1, 1));
  EXPECT_EQ(view()->cellRangeCorners[1].x, move.currentPoint.x) << "the end corner follows the pointer";
  // The same point again changes nothing.
  sel().cellRange().ready = 7;
  EXPECT_TRUE(view()->cellRangeStep(nullptr, nullptr, 0, &move));
  EXPECT_EQ(sel().cellRange().ready, 7);
  // Off the table the drag keeps its range on the start side only.
  KwpPointerState off;
  set(&off, kKwpMsgMove, screen(2500, 500), nullptr);
  EXPECT_TRUE(view()->cellRangeStep(nullptr, nullptr, 0, &off));
  sel().cellRange().side = 0;
  EXPECT_FALSE(view()->cellRangeStep(nullptr, nullptr, 0, &off));
  EXPECT_EQ(sel().focusCell(), cell(1, 1));
  view()->pointerState = 0;
}

TEST_F(KwpViewCellRangeTest, APressOutsideATableAnswersNothing) {
  view()->lastPoint = screen(2500, 2500);
  KwpPointerState outside;
  set(&outside, kKwpMsgPress, view()->lastPoint, nullptr);
  EXPECT_FALSE(view()->cellRangeStep(nullptr, nullptr, 0, &outside));
  KwpPointerState inside;
  set(&inside, kKwpMsgPress, screen(500, 1500), m_table);
  view()->lastPoint = inside.currentPoint;
  EXPECT_TRUE(view()->cellRangeStep(nullptr, nullptr, 0, &inside));
  EXPECT_EQ(sel().anchorCell(), cell(1, 0)) << "the range starts at the cell pressed";
  // A release is no step of the range.
  KwpPointerState release;
  set(&release, kKwpMsgRelease, inside.currentPoint, nullptr);
  EXPECT_TRUE(view()->cellRangeStep(nullptr, nullptr, 0, &release));
  // No page: nothing.
  release.hitPage = nullptr;
  EXPECT_FALSE(view()->cellRangeStep(nullptr, nullptr, 0, &release));
}

// ---- the fit zoom and the top limit ----

struct FakeViewer {
  int32_t fit = 0;
  int32_t zoom = 0;
  int32_t refreshed = 0;
};

TEST_F(KwpViewCellRangeTest, FitZoomIsStoredAndNeverLowersTheViewersZoom) {
  KwpViewerZoomHooks hooks;
  hooks.fitZoom = [](void* v) { return static_cast<FakeViewer*>(v)->fit; };
  hooks.zoom = [](void* v) { return static_cast<FakeViewer*>(v)->zoom; };
  hooks.setZoom = [](void* v, int32_t z) { static_cast<FakeViewer*>(v)->zoom = z; };
  hooks.refreshPages = [](void* v) { ++static_cast<FakeViewer*>(v)->refreshed; };
  KwpSetViewerZoomHooks(hooks);
  FakeViewer raised{12000, 8000, 0};
  view()->applyFitZoom(&raised);
  EXPECT_EQ(raised.zoom, 12000);
  EXPECT_EQ(KwpViewEnv::current().fitZoom, 12000);
  EXPECT_EQ(raised.refreshed, 1);
  FakeViewer kept{6000, 8000, 0};
  view()->applyFitZoom(&kept);
  EXPECT_EQ(kept.zoom, 8000) << "never lowered";
  EXPECT_EQ(KwpViewEnv::current().fitZoom, 6000);
  KwpSetViewerZoomHooks(KwpViewerZoomHooks());
  KwpViewEnv::current().fitZoom = 0;
}

// The limit keeps the text column on the screen: it bounds the horizontal
// offset by the pages' smallest left and right margins.
TEST_F(KwpViewCellRangeTest, TopLimitKeepsTheViewerInsideTheDocument) {
  // At 1440 dpi and 100 % a twip is a pixel.
  view()->minLeftMargin = 380;   // a = 500
  view()->minRightMargin = 300;  // b = 300
  struct Case {
    int32_t top, height, offset, fit, expected;
  } cases[] = {
      {100, 5000, 0, 0, 490},       // above the floor: a - 10
      {100, 5000, 0, 10000, 488},   // at the fit zoom: a - 12
      {2000, 5000, 0, 0, 2000},     // inside: unchanged
      {4900, 5000, 200, 0, 4510},   // past the ceiling: height + 10 - b - offset
      {2000, 5000, 0, 10000, 488},  // at the fit zoom the floor wins
  };
  for (const Case& c : cases) {
    KwpViewerScroll viewer;
    viewer.zoom = 10000;
    viewer.scrollX = c.top;
    viewer.scrollY = 777;
    KwpViewEnv::current().fitZoom = c.fit;
    view()->limitViewerTop(&viewer, c.height, c.offset);
    EXPECT_EQ(viewer.scrollX, c.expected) << c.top << " " << c.offset << " " << c.fit;
    EXPECT_EQ(viewer.scrollY, 777) << "the vertical offset is not its to limit";
  }
  KwpViewEnv::current().fitZoom = 0;
}

}  // namespace

namespace {

TEST_F(KwpViewCellRangeTest, DragDirectionAndTextDragStart) {
  KwpViewEnv::current().pressPoint = KrPoint(100, 100);
  struct Case {
    KrPoint at;
    bool horizontal;
  } cases[] = {
      {KrPoint(110, 110), false},  // a tie counts as vertical
      {KrPoint(111, 110), true},
      {KrPoint(90, 95), true},
      {KrPoint(100, 80), false},
  };
  for (const Case& c : cases) {
    KwpPointerState r;
    r.currentPoint = c.at;
    EXPECT_EQ(view()->isMostlyHorizontalDrag(&r), c.horizontal) << c.at.x << "," << c.at.y;
    EXPECT_EQ(view()->pressPoint.x, c.at.x) << "the view keeps the point as its press point";
  }
  KwpPointerState r;
  set(&r, kKwpMsgMove, KrPoint(40, 50), m_table);
  view()->pointerState = 4;
  EXPECT_EQ(view()->startTextDrag(&r), 1);
  EXPECT_EQ(view()->pointerState, 8);
  EXPECT_EQ(view()->prevPointerState, 4);
  EXPECT_EQ(view()->editFrame, m_table);
  EXPECT_EQ(view()->dragCur.x, 40);
  EXPECT_EQ(view()->redrawKind, 18);
  view()->pointerState = 0;
  view()->editFrame = nullptr;
  KwpViewEnv::current().pressPoint = KrPoint(0, 0);
}

}  // namespace

namespace {

TEST_F(KwpViewCellRangeTest, WalkingToACellAtTheScreensEdgeScrollsItIntoView) {
  view()->layoutFlags = 0;  // one page at a time, no page offset
  view()->setSurfaceSize(2000, 1010);
  view()->updateDocExtent();
  view()->setScrollPixels(0, 0);
  sel().setView(view());
  sel().selectTable(m_table->table());
  ASSERT_NE(sel().selectCell(cell(0, 0)), 0);
  ASSERT_TRUE(sel().hasBlock());
  // The cell below starts at 1,000 pixels, in the screen's bottom band.
  view()->onKey(kKwpKeyDown, false, false);
  EXPECT_EQ(sel().anchorCell(), cell(1, 0));
  EXPECT_EQ(view()->scrollY, 400) << "one step of 400 pixels (a twip is a pixel here)";
  // Across the table the cell to the right is still on the screen: no
  // sideways step.
  view()->onKey(kKwpKeyRight, false, false);
  EXPECT_EQ(sel().anchorCell(), cell(1, 1));
  EXPECT_EQ(view()->scrollX, 0);
  sel().endBlock(true);
}

// Over a block of cells the arrow keys walk from cell to cell with the
// control key held as well.
TEST_F(KwpViewCellRangeTest, ControlArrowsWalkTheCellsOfABlock) {
  sel().setView(view());
  sel().selectTable(m_table->table());
  ASSERT_NE(sel().selectCell(cell(0, 0)), 0);
  view()->onKey(kKwpKeyDown, false, true);
  EXPECT_EQ(sel().anchorCell(), cell(1, 0));
  view()->onKey(kKwpKeyRight, false, true);
  EXPECT_EQ(sel().anchorCell(), cell(1, 1));
  view()->onKey(kKwpKeyUp, false, true);
  EXPECT_EQ(sel().anchorCell(), cell(0, 1));
  sel().endBlock(true);
}

// Delete over a cell block does nothing: an object selected beside the
// block stays, and so does the block.
TEST_F(KwpViewCellRangeTest, DeleteOverACellBlockDoesNothing) {
  KwpFrame* box = doc()->createFrame(kKwpFramePicture);
  box->setContent(box->createContent(kKwpFramePicture));
  box->setId(77, 0);
  box->m_rect = KrRect(3000, 0, 4000, 1000);
  box->setPage(page(), 0);
  doc()->m_floatFrames.insertByOrder(box, kKwpOrderAppend);
  sel().setView(view());
  sel().selectTable(m_table->table());
  ASSERT_NE(sel().selectCell(cell(0, 0)), 0);
  doc()->m_selFrames.append(box);
  for (const int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    view()->pointerMode = mode;
    view()->onKey(kKwpKeyDelete, false, false);
    EXPECT_TRUE(sel().hasBlock());
    EXPECT_EQ(sel().anchorCell(), cell(0, 0));
    EXPECT_EQ(doc()->m_selFrames.firstItem(), box);
    EXPECT_EQ(box->storedPage(), page());
  }
  view()->pointerMode = 0;
  doc()->m_selFrames.clear(false);
  sel().endBlock(true);
}

// A block of cells whose page has left the screen ends with the host's
// marks; while its page shows it stays.
TEST_F(KwpViewCellRangeTest, ABlockThatLeftTheScreenEnds) {
  sel().setView(view());
  sel().selectTable(m_table->table());
  for (const bool away : {false, true}) {
    SCOPED_TRACE(away);
    ASSERT_NE(sel().selectCell(cell(0, 0)), 0);
    ASSERT_TRUE(sel().hasBlock());
    view()->selectionHandles.markerState = 2;
    KrEngineContext* ctx = KrGetContext();
    ASSERT_NE(ctx, nullptr);
    ctx->m_selectionMarks.put32(0, 7);  // the cell marks the host reads
    view()->firstVisiblePage = view()->lastVisiblePage = away ? 2 : 1;
    view()->dropOffscreenSelection();
    EXPECT_EQ(sel().hasBlock(), !away);
    EXPECT_EQ(view()->selectionHandles.markerState, away ? 0 : 2);
    EXPECT_EQ(ctx->m_selectionMarks.get32(0), away ? 0 : 7);
  }
  view()->firstVisiblePage = view()->lastVisiblePage = 1;
  sel().endBlock(true);
}

}  // namespace

// Grid snapping of moved and resized edges (a grid centred on the page)
// and the limit that keeps a moved selection on its page.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"

namespace {

class KwpViewSnapTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
    page->getSize()->width = 11906;
    page->getSize()->height = 16838;
    view()->setResolution(96, 96);
    view()->zoom = 10000;
    KwpViewEnv::current() = KwpViewEnv();
  }
  void TearDown() override {
    KwpViewEnv::current() = KwpViewEnv();
    KwpDocTestBase::TearDown();
  }
  KwpView* view() { return &doc()->m_view; }
  KwpFrame* shape(int32_t id, const KrRect& r, int32_t angle = 0) {
    KwpFrame* f = doc()->createFrame(kKwpFrameTextBox);
    f->setContent(f->createContent(kKwpFrameTextBox));
    f->setId(id, 0);
    f->m_rect = r;
    f->setShapeFormat(KwpLinkCreateShapeFormat(&f->m_rect));
    f->setRotation(angle);
    f->setPage(page, 0);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  KwpPage* page = nullptr;
};

TEST_F(KwpViewSnapTest, GridStepFromMillimetres) {
  const struct {
    uint32_t mm;
    int32_t step;
    uint32_t after;
  } cases[] = {{2, 113, 2}, {15, 850, 15}, {0, 113, 2}, {1, 57, 1}};
  for (const auto& c : cases) {
    view()->setOption(12, c.mm);
    EXPECT_EQ(view()->gridStep(), c.step) << c.mm;
    EXPECT_EQ(view()->getOption(12), c.after) << c.mm;
  }
}

TEST_F(KwpViewSnapTest, OneAxisSnapsToTheNearerLineOfAPageCentredGrid) {
  // Step 113 on a page 11,906 wide: lines at 77, 190, 303, ...
  const struct {
    int32_t x, right, answer, snapped, delta;
  } cases[] = {
      {190, 500, 0, 190, 0},        // on a line
      {77, 500, 1, 77, 0},          // the origin line itself
      {200, 500, 1, 190, -10},      // nearer the line below
      {290, 500, 2, 303, 13},       // nearer the line above
      {290, 11900, 1, 190, -100},   // above would push the right edge off the page
      {0, 500, 0, 0, 0},            // below 1
      {-50, 500, 0, -50, 0},
      {30, 500, 1, 77, 47},         // below the origin: up to it
  };
  for (const auto& c : cases) {
    int32_t x = c.x, d = 99;
    EXPECT_EQ(view()->snapToGridX(page, &x, 113, KrRect(0, 0, c.right, 0), &d), c.answer) << c.x;
    EXPECT_EQ(x, c.snapped) << c.x;
    EXPECT_EQ(d, c.delta) << c.x;
  }
  // The vertical twin uses the page height: 16,838 mod 226 = 114, origin 57.
  int32_t y = 150, d = 0;
  EXPECT_EQ(view()->snapToGridY(page, &y, 113, KrRect(0, 0, 0, 500), &d), 2);
  EXPECT_EQ(y, 170);
  EXPECT_EQ(d, 20);
  // No step, no page, a far coordinate: answered at once.
  int32_t x = 500;
  EXPECT_EQ(view()->snapToGridX(page, &x, 0, KrRect(), &d), 0);
  EXPECT_EQ(view()->snapToGridX(nullptr, &x, 113, KrRect(), &d), 0);
  x = INT32_MAX;
  EXPECT_NE(view()->snapToGridX(page, &x, 113, KrRect(0, 0, 0, 0), &d), 0);
  EXPECT_LE(x, INT32_MAX);
}

TEST_F(KwpViewSnapTest, RectanglesSnapTheirCornerOrTheGrabbedEdges) {
  view()->setOption(12, 2);
  KrRect r(200, 290, 1200, 1290);
  ASSERT_EQ(view()->snapRectToGrid(page, &r, true), 1);
  EXPECT_EQ(r, KrRect(190, 283, 1190, 1283));  // y lines at 57, 170, 283: 290 is nearer 283
  // Resize from the bottom-right handle: only the right and bottom edges.
  KwpViewEnv::current().anchorCode = 8;
  r = KrRect(200, 290, 1200, 1290);
  ASSERT_EQ(view()->snapRectToGrid(page, &r, false), 1);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 290);
  EXPECT_EQ(r.right, 1207);   // x lines 1094, 1207
  EXPECT_EQ(r.bottom, 1300);  // y lines 1187, 1300
  // The right-middle handle moves the right edge alone.
  KwpViewEnv::current().anchorCode = 3;
  r = KrRect(200, 290, 1200, 1290);
  ASSERT_EQ(view()->snapRectToGrid(page, &r, false), 1);
  EXPECT_EQ(r, KrRect(200, 290, 1207, 1290));
  // The rotation handle is no resize handle.
  KwpViewEnv::current().anchorCode = 10;
  EXPECT_EQ(view()->snapRectToGrid(page, &r, false), 0);
}

TEST_F(KwpViewSnapTest, ResizeCommitSnapsASingleFrameWhenTheGridIsOn) {
  KwpFrame* f = shape(11, KrRect(1000, 1000, 2000, 2000));
  doc()->m_selFrames.append(f);
  view()->setOption(9, 1);
  view()->setOption(12, 2);
  // Dragged from the bottom-right (anchor top-left) to 1.5 times.
  KwpViewEnv::current().anchorCode = 6;
  view()->resizeScaleX = 1.5f;
  view()->resizeScaleY = 1.5f;
  view()->commitResize(&doc()->m_selFrames, true);
  EXPECT_EQ(f->m_rect.left, 1000);
  EXPECT_EQ(f->m_rect.top, 1000);
  EXPECT_EQ(f->m_rect.right, 2450);   // x lines 2,450 and 2,563: the nearer
  EXPECT_EQ(f->m_rect.bottom, 2543);  // y lines 2,430 and 2,543: the nearer
  EXPECT_EQ(KwpViewEnv::current().anchorCode, 8);  // the grabbed handle now
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(f->m_rect, KrRect(1000, 1000, 2000, 2000));
}

TEST_F(KwpViewSnapTest, MovesStopWhereTheRotatedOutlineMeetsThePageEdge) {
  KwpFrame* f = shape(21, KrRect(1500, 1500, 3000, 3000));
  doc()->m_selFrames.append(f);
  KrRect r = f->m_rect;
  view()->docToScreenRect(page, &r);
  KrRect p(0, 0, page->getWidth(), page->getHeight());
  view()->docToScreenRect(page, &p);
  KrPoint d(-10000, 5);
  view()->keepMoveOnPage(&doc()->m_selFrames, &d);
  EXPECT_EQ(r.left + d.x, p.left);
  EXPECT_EQ(d.y, 5);
  d = KrPoint(5, 100000);
  view()->keepMoveOnPage(&doc()->m_selFrames, &d);
  EXPECT_EQ(r.bottom + d.y, p.bottom);
  // Turned by 45 degrees the outline overhangs the rectangle.
  f->setRotation(45);
  d = KrPoint(-10000, 0);
  view()->keepMoveOnPage(&doc()->m_selFrames, &d);
  EXPECT_GT(r.left + d.x, p.left + 10);
  d = KrPoint(INT32_MIN, INT32_MAX);
  view()->keepMoveOnPage(&doc()->m_selFrames, &d);
  EXPECT_GT(r.left + d.x, p.left);
}

}  // namespace

// Panning, flicking, the reflow switch and zoom changes that keep the caret's
// screen place.
#include <gtest/gtest.h>

#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/layout/KwpPageFlow.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/view/KwpViewerScroll.h"

namespace {

class KwpViewPanZoomTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    view()->setResolution(96, 96);
    view()->zoom = 10000;
    view()->setSurfaceSize(800, 600);
    viewer.screenWidth = 800;
    viewer.screenHeight = 600;
    view()->growPageTable(doc()->getPageSet(), 1);
  }
  KwpView* view() { return &doc()->m_view; }
  KwpViewerScroll viewer;
};

TEST_F(KwpViewPanZoomTest, AFlickDecaysByTwentyThenByTwoAndStops) {
  struct Case {
    int32_t start;
    std::vector<int32_t> steps;
  } cases[] = {
      {45, {45, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1}},
      {2, {2}},
      {-41, {-41, -21, -19, -17, -15, -13, -11, -9, -7, -5, -3, -1}},
  };
  for (const Case& c : cases) {
    view()->extentHeight = 100000000;  // far more than the flick needs
    viewer.scrollY = 100000;
    view()->flickVelocityY = c.start;
    std::vector<int32_t> steps;
    for (int32_t guard = 0; guard < 100 && view()->flickVelocityY != 0; ++guard) {
      int32_t before = viewer.scrollY;
      view()->flickStep(&viewer);
      steps.push_back(viewer.scrollY - before);
    }
    EXPECT_EQ(steps, c.steps) << c.start;
    EXPECT_EQ(view()->redrawKind, 19) << "the viewer's bitmap was scrolled";
  }
}

TEST_F(KwpViewPanZoomTest, AFlickStopsAtTheEdgeItMovesToward) {
  view()->extentHeight = KwpView::toTwips(700, view()->scaleY());  // 100 pixels to scroll
  viewer.scrollY = 50;
  view()->flickVelocityY = 45;
  view()->flickStep(&viewer);
  EXPECT_EQ(viewer.scrollY, 95);
  view()->flickStep(&viewer);
  EXPECT_EQ(viewer.scrollY, 100) << "cut at the end of the extent";
  view()->flickStep(&viewer);
  EXPECT_EQ(view()->flickVelocityY, 0);
}

TEST_F(KwpViewPanZoomTest, PansAreClampedAgainstTheExtent) {
  view()->extentWidth = KwpView::toTwips(1000, view()->scaleX());
  view()->extentHeight = KwpView::toTwips(1000, view()->scaleY());
  struct Case {
    int32_t x, y, dx, dy;
    int32_t result, wantX, wantY;
  } cases[] = {
      {0, 0, 0, -10, 0, 0, 0},      // already at the top
      {0, 0, 0, 30, 1, 0, 30},      // down into the extent
      {0, 400, 0, 30, 0, 0, 400},   // the extent ends at the screen's bottom
      {150, 0, 100, 0, 1, 200, 0},  // cut at the right end
      {0, 0, -5, 0, 0, 0, 0},       // at the left edge
      {0, 0, 0, 0, 0, 0, 0},        // nothing asked
  };
  for (const Case& c : cases) {
    viewer.scrollX = c.x;
    viewer.scrollY = c.y;
    EXPECT_EQ(view()->panBy(&viewer, c.dx, c.dy, false), c.result) << c.dx << " " << c.dy;
    EXPECT_EQ(viewer.scrollX, c.wantX) << c.dx << " " << c.dy;
    EXPECT_EQ(viewer.scrollY, c.wantY) << c.dx << " " << c.dy;
  }
  view()->pointerMode = 5;  // a drawing tool owns the pointer
  EXPECT_EQ(view()->panBy(&viewer, 0, 10, false), 0);
  // With the pen's draw mode on, the page still pans under a drawing tool.
  doc()->m_nPenDrawMode = 1;
  viewer.scrollX = viewer.scrollY = 0;
  EXPECT_EQ(view()->panBy(&viewer, 0, 10, false), 1);
  EXPECT_EQ(viewer.scrollY, 10);
  doc()->m_nPenDrawMode = 0;
  view()->pointerMode = 0;
}

// A pan that moves the view ends a drag preview still shown over the old
// screen and asks for the screen to be painted again; a pan that moves
// nothing leaves it.
TEST_F(KwpViewPanZoomTest, APanEndsTheDragPreview) {
  view()->extentWidth = KwpView::toTwips(1000, view()->scaleX());
  view()->extentHeight = KwpView::toTwips(1000, view()->scaleY());
  viewer.scrollX = viewer.scrollY = 0;
  view()->dragPreviewCount = 1;
  EXPECT_EQ(view()->panBy(&viewer, 0, -10, false), 0);
  EXPECT_EQ(view()->dragPreviewCount, 1);
  EXPECT_EQ(view()->panBy(&viewer, 0, 30, false), 1);
  EXPECT_EQ(view()->dragPreviewCount, 0);
  EXPECT_EQ(view()->repaintPending[0], 1);
  EXPECT_EQ(view()->repaintPending[1], 1);
}

TEST_F(KwpViewPanZoomTest, AtTheFitZoomASidewaysPanKeepsToThePage) {
  view()->extentWidth = KwpView::toTwips(2000, view()->scaleX());
  view()->extentHeight = KwpView::toTwips(2000, view()->scaleY());
  const int32_t margin = KwpView::toPixels(KwpView::kPageMargin, view()->scaleX());  // 8 pixels at 96 dpi
  struct Case {
    int32_t fit, viewKind, x, dx;
    int32_t wantX;
  } cases[] = {
      {0, 1, 0, 50, 50},                  // no fit zoom kept: the pan moves
      {10000, 1, 0, 50, 0},               // at the fit zoom, inside the margin: no sideways move
      {10000, 1, margin + 1, 50, margin + 51},  // already scrolled past the margin
      {10000, 3, margin + 1, 50, margin + 1},   // a slide never moves sideways
      {12000, 1, 0, 50, 50},              // another zoom than the fit zoom
  };
  for (const Case& c : cases) {
    KwpViewEnv::current().fitZoom = c.fit;
    doc()->m_nViewKind = static_cast<uint8_t>(c.viewKind);
    viewer.scrollX = c.x;
    viewer.scrollY = 0;
    view()->panBy(&viewer, c.dx, 0, false);
    EXPECT_EQ(viewer.scrollX, c.wantX) << c.fit << " " << c.viewKind << " " << c.x;
  }
  KwpViewEnv::current().fitZoom = 0;
  doc()->m_nViewKind = 1;
}

TEST_F(KwpViewPanZoomTest, SwitchingReflowTwiceRestoresTheViewState) {
  view()->zoom = 15000;
  view()->firstVisiblePage = 1;
  view()->lastVisiblePage = 1;
  view()->scrollY = view()->originY = 700;
  view()->savedZoom = 10000;
  KwpViewEnv::current().pressPoint = KrPoint(33, 44);
  ASSERT_EQ(view()->setReflow(true, false, true), 1);
  EXPECT_EQ(view()->zoom, 10000);
  EXPECT_NE(doc()->m_flags[3] & 0x40, 0);
  EXPECT_EQ(KwpLayoutEnv::current().busy, 0) << "the busy byte is lowered again";
  EXPECT_EQ(KwpViewEnv::current().pressPoint.x, 0) << "the press of the old page set is forgotten";
  ASSERT_EQ(view()->setReflow(false, false, true), 1);
  EXPECT_EQ(view()->zoom, 15000);
  EXPECT_EQ(view()->scrollY, 700);
  EXPECT_EQ(view()->originY, 700);
  EXPECT_EQ(doc()->m_flags[3] & 0x40, 0);
}

TEST_F(KwpViewPanZoomTest, AZoomChangeKeepsTheCaretOnItsScreenPlace) {
  for (int32_t flags : {0, 2}) {
    clearFrame(body());
    KwpLine* line = paragraph("hello world");
    paragraph("second line");
    layoutAll(body());
    view()->layoutFlags = flags;
    view()->zoom = 10000;
    viewer.scrollX = 30;
    viewer.scrollY = 40;
    view()->setScrollPixels(30, 40);
    doc()->m_caret.setLine(line, 6, kKwpCaretInsert, false, false);
    KwpFrame* f = line->ownerFrame();
    // The caret's point on the canvas (pages are placed only in layout 2).
    int64_t cx = KwpLayout::getCharOffset(doc(), line, 6) + f->m_rect.left +
                 (flags != 0 ? view()->pageX(1) : 0);
    int64_t cy =
        line->m_nTop - line->getHeight() + f->m_rect.top + (flags != 0 ? view()->pageY(1) : 0);
    auto onScreenX = [&]() { return KwpView::toPixels(cx, view()->scaleX()) - viewer.scrollX; };
    auto onScreenY = [&]() { return KwpView::toPixels(cy, view()->scaleY()) - viewer.scrollY; };
    int32_t sx = onScreenX();
    int32_t sy = onScreenY();
    viewer.requestedZoom = 20000;
    ASSERT_EQ(view()->zoomKeepCaret(&viewer), 1);
    EXPECT_EQ(view()->zoom, 20000);
    EXPECT_EQ(viewer.zoom, 20000);
    EXPECT_EQ(viewer.requestedZoom, 0);
    EXPECT_NEAR(onScreenX(), sx, 1) << "layout " << flags;
    EXPECT_NEAR(onScreenY(), sy, 1) << "layout " << flags;
    EXPECT_EQ(view()->pointerState, 0);
    EXPECT_EQ(view()->redrawKind, 1);
  }
}

TEST_F(KwpViewPanZoomTest, AZoomCommandWithoutAChangeStillAsksForAFullRedraw) {
  KwpPage* page = doc()->getPageSet()->getAt(1);
  page->m_nPageFlags |= 0x20;
  view()->pointerState = 7;
  viewer.requestedZoom = view()->zoom;
  view()->zoomKeepCaret(&viewer);
  EXPECT_NE(page->m_nPageFlags & 0x20, 0) << "page images stay valid";
  EXPECT_EQ(view()->pointerState, 0);
  EXPECT_EQ(view()->prevPointerState, 7);
  EXPECT_EQ(view()->redrawKind, 1);
  viewer.requestedZoom = 0;  // no request: the zoom stays
  view()->zoomKeepCaret(&viewer);
  EXPECT_EQ(view()->zoom, 10000);
}

TEST_F(KwpViewPanZoomTest, TheFirstScrollLandsOnTheBodyWhenItIsTallerThanTheScreen) {
  paragraph("text");
  view()->layoutFlags = 0;
  view()->scrollY = view()->originY = 0;
  viewer.zoom = 10000;
  view()->placeInitialScroll(&viewer);
  // The body (1701..15398) is far taller than 600 pixels.
  EXPECT_EQ(view()->scrollY, 1701 + 20);
  EXPECT_EQ(view()->originY, 1701 + 20);
  EXPECT_EQ(viewer.scrollY, KwpView::toPixels(1721, view()->scaleY()));
  // The body is narrower than 800 pixels: x stays.
  EXPECT_EQ(view()->scrollX, 0);
  EXPECT_EQ(viewer.scrollX, 0);
}


// The page-edge flags follow the current page, also before the view's
// current-page word is first set: the top edge of page 1 is on the screen,
// its bottom edge (1,122 pixels down) is not.
TEST_F(KwpViewPanZoomTest, PageEdgeFlagsFollowTheCurrentPage) {
  paragraph("text");
  view()->layoutFlags = 0;
  view()->firstVisiblePage = view()->lastVisiblePage = 1;
  view()->currentPage = 0;
  view()->scrollX = view()->originX = 0;
  view()->scrollY = view()->originY = 0;
  view()->layoutExtra = 0;
  view()->updatePageEdgeFlags();
  EXPECT_EQ(view()->layoutExtra, 1);
  view()->layoutFlags = 2;  // continuous pages: no flags
  view()->updatePageEdgeFlags();
  EXPECT_EQ(view()->layoutExtra, 0);
}

// Scrolling to the caret: a caret below the screen brings its line into
// view; a visible caret, a dual view or a caret in no mode move nothing.
TEST_F(KwpViewPanZoomTest, ScrollingToTheCaretBringsItsLineOnScreen) {
  std::vector<KwpLine*> lines;
  for (int i = 0; i < 60; ++i) lines.push_back(paragraph("line of text"));
  layoutAll(body());
  view()->layoutFlags = 2;
  view()->growPageTable(doc()->getPageSet(), 1);
  view()->updateDocExtent();
  view()->updateVisiblePages();
  doc()->m_nViewKind = 1;
  KwpCaret& caret = doc()->m_caret;
  view()->caret = &caret;
  auto screenTop = [&](KwpLine* l) {
    KrPoint p(0, l->m_nTop - l->getHeight());
    view()->frameToScreenPoint(l->ownerFrame(), &p);
    return p.y;
  };
  KwpLine* last = lines.back();
  ASSERT_FALSE(KwpLineState::unplaced(last));
  view()->setScrollPixels(0, 0);
  ASSERT_GT(screenTop(last), 600);

  struct Case {
    uint8_t dual;
    int32_t mode;
    bool moves;
  } cases[] = {{1, kKwpCaretInsert, false}, {0, kKwpCaretNone, false}, {0, kKwpCaretInsert, true}};
  for (const Case& c : cases) {
    view()->setScrollPixels(0, 0);
    view()->dualView = c.dual;
    caret.setLine(last, 2, kKwpCaretInsert, false, false);
    caret.mode = c.mode;
    view()->scrollToCaret(last, 2, 0, false);
    EXPECT_EQ(view()->scrollY != 0, c.moves) << "dual " << int(c.dual) << " mode " << c.mode;
  }
  EXPECT_GE(screenTop(last), 0);
  EXPECT_LT(screenTop(last), 600);
  // Now visible: a second call leaves the scroll alone.
  const int64_t y = view()->scrollY;
  view()->scrollToCaret(last, 2, 0, false);
  EXPECT_EQ(view()->scrollY, y);
  // Back to the first line: scrolled up to it.
  caret.setLine(lines.front(), 0, kKwpCaretInsert, false, false);
  view()->scrollToCaret(lines.front(), 0, 36, false);
  EXPECT_GE(screenTop(lines.front()), 0);
  EXPECT_LT(screenTop(lines.front()), 600);
  view()->scrollToCaret(nullptr, 0, 0, false);  // no line: nothing
}

}  // namespace

namespace {

// Three pages below each other; the view shows the first.
class KwpViewFlickPagesTest : public KwpViewPanZoomTest {
 protected:
  void SetUp() override {
    KwpViewPanZoomTest::SetUp();
    KwpLayout::insertPage(doc(), doc()->getPageCount(), false, true, false);
    KwpLayout::insertPage(doc(), doc()->getPageCount(), false, true, false);
    ASSERT_EQ(doc()->getPageCount(), 3);
    view()->layoutFlags = 2;
    view()->growPageTable(doc()->getPageSet(), 1);
    view()->updateDocExtent();
    view()->setScrollPixels(0, 0);
    view()->currentPage = 1;
    view()->updateVisiblePages();
  }
};

// During a flick in continuous pages the current page follows the screen
// at every step, not only once the flick comes to rest.
TEST_F(KwpViewFlickPagesTest, TheCurrentPageFollowsAFlick) {
  KwpPage* second = doc()->getPageAt(2);
  ASSERT_NE(second, nullptr);
  KrPoint top(0, 0);
  view()->docToScreenPoint(second, &top);  // the second page's top on the screen
  viewer.scrollX = viewer.scrollY = 0;
  ASSERT_EQ(view()->panBy(&viewer, 0, top.y + 10, true), 1);
  EXPECT_EQ(view()->currentPage, 2);
  // A pan without the flick leaves the page to the caller.
  view()->currentPage = 1;
  ASSERT_EQ(view()->panBy(&viewer, 0, 5, false), 1);
  EXPECT_EQ(view()->currentPage, 1);
}

// Where pixels and twips do not divide evenly, a pan whose deltas would
// move the page by a pixel less goes one pixel further.
TEST_F(KwpViewFlickPagesTest, APanThatRoundingWouldShortenGoesAPixelFurther) {
  int32_t nudged = 0, exact = 0;
  for (int32_t zoom : {10000, 4367, 5625, 6883}) {
    view()->zoom = zoom;
    for (int32_t dy : {1, 3, 7, 13}) {
      view()->setScrollPixels(0, 100);
      viewer.scrollX = 0;
      viewer.scrollY = 100;
      KwpPage* page = doc()->getPageAt(1);
      KrPoint before(0, 0);
      view()->docToScreenPoint(page, &before);
      view()->setScrollPixels(0, 100 + dy);
      KrPoint plain(0, 0);
      view()->docToScreenPoint(page, &plain);
      view()->setScrollPixels(0, 100);
      view()->currentPage = 1;
      view()->extentHeight = 100000000;  // nothing clamps the pan
      ASSERT_EQ(view()->panBy(&viewer, 0, dy, false), 1);
      const int32_t moved = viewer.scrollY - 100;
      if (before.y - plain.y == dy) {
        EXPECT_EQ(moved, dy) << zoom << " " << dy;
        ++exact;
      } else {
        EXPECT_EQ(moved, dy + 1) << zoom << " " << dy;
        ++nudged;
      }
    }
  }
  EXPECT_GT(exact, 0);
  EXPECT_GT(nudged, 0) << "some zoom in the table must round";
  view()->zoom = 10000;
}

}  // namespace

namespace {

// Fitting the reflow page without keeping its width gives it the default
// width and the reflow margins, and resets its body to them.
TEST_F(KwpViewPanZoomTest, AReflowPageFittedToTheDefaultWidthResetsItsBody) {
  KwpPage* page = doc()->getPageSet()->getAt(1);
  ASSERT_NE(page, nullptr);
  KwpFrame* body = page->getFirstFrame();
  ASSERT_NE(body, nullptr);
  body->m_rect = KrRect(0, 0, 5, 5);
  view()->fitReflowPage(false);
  EXPECT_EQ(page->getWidth(), 11906);
  // 10 pixels across and 11 down at 96 dpi and 100 %.
  EXPECT_EQ(body->m_rect.left, 150);
  EXPECT_EQ(body->m_rect.top, 165);
  EXPECT_EQ(body->m_rect.right, 11906 - 150);
  EXPECT_EQ(body->m_rect.bottom, page->getHeight() - 165);
}

}  // namespace

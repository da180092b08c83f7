// Scrolling of the PDF document controller on a 30-page document
// (qpdf-lin1.pdf) with a stubbed clock: the bounds of the scroll origin in
// each layout mode, snapping to pages and pairs, swipes that flip a page on
// the third try at a page's end and wait after a flip, page flips to the
// start or end of the neighbouring page, and flings held by the page in
// view.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/services/KrUnits.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/viewer/PdfDocView.h"
#include "platform/BTime.h"
#include "tests/common/KrTestHeap.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

uint32_t g_nowUs = 1000000;
uint32_t Ticks() { return g_nowUs; }
const BClock kClock = {Ticks, nullptr};

class Host : public PdfDocHost {
 public:
  bool isPaging() const override { return paging; }
  void pageEvent(int32_t code) override { events.push_back(code); }
  bool paging = false;
  std::vector<int32_t> events;
};

class Listener : public PdfBackendSink {
 public:
  void notify(int32_t, int32_t) override {}
};

class PdfDocViewScrollTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    BSetClock(&kClock);
    KrSetEngineSetting(100);  // a zoom of 100 % lays pages out at 100 dpi
    view = new PdfDocView(400, 600);
    const std::string path = KrCorpusDir() + "/pdf/qpdf-lin1.pdf";
    ASSERT_NE(view->open(&host, &listener, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr,
                         0xFFFFFF),
              nullptr);
    ASSERT_NE(view->layout(), nullptr);
    ASSERT_EQ(view->getPageCount(), 30);
  }
  void TearDown() override {
    delete view;
    BSetClock(nullptr);
    KrTestHeap::TearDown();
  }
  // Layout mode and zoom, then page `page`.
  void mode(uint32_t m, float zoom, int32_t page = 1) {
    view->getDocument()->setViewMode(m, false);
    view->setZoom(0, zoom, nullptr, 0);
    view->gotoPage(page, nullptr, true);
  }
  void later(uint32_t ms) { g_nowUs += ms * 1000; }
  // Runs the view animator to its end, a tick each 16 ms.
  void settle() {
    for (int i = 0; i < 400 && view->animator().isRunning(); ++i) {
      later(16);
      view->animator().step();
    }
  }
  PdfLayoutRect page(int32_t p) { return view->layout()->pageRect(p, false); }
  int32_t x() { return view->getDocument()->scrollX; }
  int32_t y() { return view->getDocument()->scrollY; }

  Host host;
  Listener listener;
  PdfDocView* view = nullptr;
};

TEST_F(PdfDocViewScrollTest, TheOriginKeepsTheBoundsOfEachLayoutMode) {
  struct Case {
    const char* what;
    uint32_t mode;
    float zoom;
    int32_t kind;     // the gesture
    int32_t dx, dy;   // far beyond any edge
    // What holds afterwards (edges with the layout's margin): 0 x at the
    // page's left edge, 1 x at its right edge less the view, 2 x centring
    // a narrow page, 3 y at the page's bottom less the view, 4 y anywhere
    // in the document (past page 1), 5 x at the document's left, 6 y at
    // the page's top.
    std::vector<int32_t> holds;
  } const cases[] = {
      {"continuous, wide page, dragged left", 1, 150, 1, -100000, 0, {0}},
      {"continuous, wide page, dragged right", 1, 150, 1, 100000, 0, {1}},
      {"continuous, narrow page stays centred", 1, 30, 1, 100000, 0, {2}},
      {"continuous, fit width snaps to the page", 1, kPdfZoomFitWidth, 4, 100000, 0, {5}},
      {"single page, a swipe stays on the page", 2, 150, 4, 0, 100000, {3}},
      {"single page, a drag goes on to the next", 2, 150, 1, 0, 100000, {4}},
      {"single page, narrow page centred across", 2, 30, 1, 100000, 0, {2}},
      {"single page, a swipe up stops at the top", 2, 150, 4, 0, -100000, {6}},
      {"facing, a drag keeps the document", 4, 30, 1, 0, 100000, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mode(c.mode, c.zoom, 1);
    view->scrollBy(c.dx, c.dy, c.kind, false);
    const PdfLayoutRect p = page(1);
    for (int32_t h : c.holds) {
      switch (h) {
        case 0:
          EXPECT_EQ(x(), p.left - view->layout()->marginX());
          break;
        case 1:
          EXPECT_EQ(x(), p.right + view->layout()->marginX() - view->viewWidth());
          break;
        case 2:
          EXPECT_EQ(x(), p.left - (view->viewWidth() - (p.right - p.left)) / 2);
          break;
        case 3:
          EXPECT_EQ(y(), p.bottom + view->layout()->marginY() - view->viewHeight());
          break;
        case 4:
          EXPECT_GT(y(), p.bottom);
          break;
        case 5:
          EXPECT_EQ(x(), 0);
          break;
        case 6:
          EXPECT_EQ(y(), p.top - view->layout()->marginY());
          break;
      }
    }
  }
  // Pages flowing across mirror the rules: a swipe stays on the page.
  mode(0x10000u, 0, 1);
  mode(2, 150, 1);
  view->scrollBy(100000, 0, 4, false);
  EXPECT_EQ(x(), page(1).right + view->layout()->marginX() - view->viewWidth());
  mode(0x20000u, 150, 1);
}

TEST_F(PdfDocViewScrollTest, SnappingInFacingModesTakesOddPagesAndTheirPartners) {
  mode(4, 30, 1);
  EXPECT_FALSE(view->snapToPage(2, false));  // the right half of a pair
  ASSERT_TRUE(view->snapToPage(5, true));
  settle();
  const PdfLayoutRect left = page(5), right = page(6);
  const int32_t pairTop = std::min(left.top, right.top);
  const int32_t pairHeight = std::max(left.bottom, right.bottom) - pairTop;
  EXPECT_EQ(y(), pairTop - (view->viewHeight() - pairHeight) / 2);
  EXPECT_EQ(view->getCurrentPage(), 5);
  // Where it is already, nothing moves.
  EXPECT_FALSE(view->snapToPage(5, false));
  // With a cover the pairs are the same odd pages.
  mode(8, 30, 1);
  EXPECT_FALSE(view->snapToPage(4, false));
  EXPECT_TRUE(view->snapToPage(3, false));
  // Continuous pages align the page's corner with the view's, less margins.
  mode(1, 150, 1);
  ASSERT_TRUE(view->snapToPage(3, false));
  EXPECT_EQ(y(), page(3).top - view->layout()->marginY());
  // A glide there lands on the same place (not twice as far down).
  mode(1, 150, 1);
  ASSERT_TRUE(view->snapToPage(5, true));
  settle();
  EXPECT_EQ(y(), page(5).top - view->layout()->marginY());
}

TEST_F(PdfDocViewScrollTest, GlidesMoveAsDragsEndAtTheEdgeAndFollowThePageAtTheirEnd) {
  // A glide that cannot move the view (the top of the document above it)
  // ends at its first step instead of running out its time.
  mode(1, 150, 1);
  ASSERT_EQ(y(), 0);
  view->animator().startScroll(0, -3000, 500);
  later(16);
  view->animator().step();
  EXPECT_FALSE(view->animator().isRunning());
  EXPECT_EQ(y(), 0);
  // A glide down to page 5 moves the view as a drag does: the page in view
  // is taken up once the motion has ended, not on the way.
  mode(1, 150, 1);
  ASSERT_EQ(view->getCurrentPage(), 1);
  const int32_t target = page(5).top - view->layout()->marginY();
  view->animator().startScroll(0, target - y(), 500);
  for (int i = 0; i < 10; ++i) {
    later(16);
    view->animator().step();
  }
  ASSERT_TRUE(view->animator().isRunning());
  EXPECT_GT(y(), page(2).top);
  EXPECT_EQ(view->getCurrentPage(), 1);
  settle();
  EXPECT_EQ(y(), target);
  EXPECT_EQ(view->getCurrentPage(), 5);
}

TEST_F(PdfDocViewScrollTest, ASwipeAtAPagesEndFlipsOnTheThirdTry) {
  mode(2, 150, 1);
  // To the end of page 1.
  view->scrollBy(0, 100000, 4, false);
  ASSERT_EQ(y(), page(1).bottom + view->layout()->marginY() - view->viewHeight());
  later(1000);
  struct Step {
    int32_t dy;
    uint32_t after;  // ms since the step before
    bool result;
    int32_t page;    // once settled
  } const steps[] = {
      {300, 0, false, 1},    // first swipe down at the end: swallowed
      {300, 600, false, 1},  // second
      {-300, 600, false, 1}, // the other way restarts the count (and is swallowed)
      {300, 600, false, 1},  // down again: first of a new count
      {300, 600, false, 1},
      {300, 600, true, 2},   // third: the page changes
      {300, 100, false, 2},  // within 500 ms of a flip: ignored
  };
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    SCOPED_TRACE(i);
    const Step& s = steps[i];
    later(s.after);
    // Going up from the end of page 1 moves it: keep to the end there.
    if (s.dy < 0) {
      EXPECT_EQ(view->scrollBy(0, s.dy, 6, false), true);
      view->scrollBy(0, 100000, 4, false);
      continue;
    }
    EXPECT_EQ(view->scrollBy(0, s.dy, 6, false), s.result);
    const uint32_t before = g_nowUs;
    settle();
    g_nowUs = before;  // the debounce counts from the swipe
    EXPECT_EQ(view->getCurrentPage(), s.page);
  }
  // Page 2 starts at its top.
  EXPECT_EQ(y(), page(2).top - view->layout()->marginY());
}

TEST_F(PdfDocViewScrollTest, FlipsShowTheStartOrTheEndOfTheNeighbour) {
  mode(2, 150, 1);
  EXPECT_FALSE(view->flipPage(false, true, false));  // before page 1
  EXPECT_TRUE(view->flipPage(true, true, false));
  EXPECT_EQ(view->getCurrentPage(), 1);  // a dry run moves nothing
  ASSERT_TRUE(view->flipPage(true, false, false));
  EXPECT_EQ(view->getCurrentPage(), 2);
  EXPECT_EQ(y(), page(2).top);
  ASSERT_TRUE(view->flipPage(false, false, false));
  EXPECT_EQ(view->getCurrentPage(), 1);
  EXPECT_EQ(y(), page(1).bottom - view->viewHeight());
  view->gotoPage(30, nullptr, true);
  EXPECT_FALSE(view->flipPage(true, false, false));
  EXPECT_EQ(view->getCurrentPage(), 30);
  // Facing pages flip by pairs.
  mode(4, 30, 1);
  ASSERT_TRUE(view->flipPage(true, false, false));
  EXPECT_EQ(view->getCurrentPage(), 3);
}

TEST_F(PdfDocViewScrollTest, FlingsInSinglePageModeStayOnThePageUnlessFastAtItsEdge) {
  struct Case {
    const char* what;
    int32_t startDy;  // scrolled from the page's top (kind 1)
    int32_t vy;       // the finger's velocity
    int32_t page;     // afterwards
    std::vector<int32_t> events;
  } const cases[] = {
      {"a slow fling up the page stays on it", 200, -400, 1, {}},
      {"a fast fling in the middle stays on it", 200, -3000, 1, {}},
      {"a fast fling with the end in view goes on", 100000, -3000, 2, {6}},
      {"a slow fling with the end in view does not", 100000, -499, 1, {}},
      {"a fast fling down at the top of page 2 goes back", 0, 3000, 1, {3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mode(2, 150, c.page == 1 && c.vy > 0 ? 2 : 1);
    view->scrollBy(0, c.startDy, 4, false);
    host.events.clear();
    EXPECT_TRUE(view->fling(0, c.vy));
    settle();
    EXPECT_EQ(view->getCurrentPage(), c.page);
    EXPECT_EQ(host.events, c.events);
    const PdfLayoutRect p = page(view->getCurrentPage());
    EXPECT_GE(y(), p.top - view->layout()->marginY());
    EXPECT_LE(y(), p.bottom + view->layout()->marginY() - view->viewHeight());
  }
  // Continuous pages fling past their pages.
  mode(1, 150, 1);
  EXPECT_TRUE(view->fling(0, -4000));
  settle();
  EXPECT_GT(y(), page(1).bottom);
}

TEST_F(PdfDocViewScrollTest, PagingFlingsReportTheChangeAndSnap) {
  host.paging = true;
  mode(2, 30, 1);
  // The press at page 1, the origin moved on to page 3 by a drag.
  view->notePress(10, 10);
  view->scrollBy(0, page(3).top - y() + 10, 1, false);
  EXPECT_TRUE(view->fling(0, -100));
  settle();
  EXPECT_EQ(host.events, (std::vector<int32_t>{6}));
  EXPECT_EQ(view->getCurrentPage(), 3);
  host.events.clear();
  view->notePress(10, 10);
  view->gotoPage(30, nullptr, true);
  view->notePress(10, 10);
  view->fling(0, -100);
  EXPECT_EQ(host.events, (std::vector<int32_t>{4}));
}

TEST_F(PdfDocViewScrollTest, CountingSwipesOnlyCountsKindSix) {
  EXPECT_TRUE(view->countFling(6, 10, 0));
  EXPECT_TRUE(view->countFling(6, 10, 0));
  EXPECT_FALSE(view->countFling(6, 10, 0));  // third: passes, counters reset
  EXPECT_TRUE(view->countFling(6, 10, 0));
  EXPECT_FALSE(view->countFling(4, 10, 0));  // another kind resets
  EXPECT_TRUE(view->countFling(6, 0, -10));
  EXPECT_TRUE(view->countFling(6, 0, 10));  // the other way starts again
  EXPECT_TRUE(view->countFling(6, 0, 10));
  EXPECT_FALSE(view->countFling(6, 0, 10));
}

}  // namespace

// The view's page / canvas / screen mappings, scroll clamping, page placement
// and the reset state, at several zooms and scrolls and beyond 2^24 twips.
#include <gtest/gtest.h>

#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/model/text/KwpLinkedText.h"

#include "kwp/model/frames/KwpFrameList.h"

#include "kwp/model/caret/KwpCaret.h"

#include <cstdint>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/caret/KwpView.h"
#include "image/KrDib.h"
#include "tests/kwp/KwpDocFixture.h"
#include <algorithm>
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpLineGeometry.h"

namespace {

class KwpViewMapTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    view()->setResolution(96, 96);
    view()->zoom = 10000;
    view()->setSurfaceSize(800, 600);
  }
  KwpView* view() { return &doc()->m_view; }

  // Brings the shown page set to n pages of the given size.
  void makePages(int32_t n, int32_t width, int32_t height) {
    KwpPageArray* set = doc()->getPageSet();
    while (set->getCount() < n) set->insertAt(set->getCount(), new KwpPage(set));
    if (set->getCount() > n) set->removePages(n + 1, set->getCount() - n, true);
    for (int32_t p = 1; p <= n; ++p) {
      set->getAt(p)->getSize()->width = width;
      set->getAt(p)->getSize()->height = height;
    }
    set->renumber(1);
  }
};

TEST_F(KwpViewMapTest, TwipsToPixelsRoundHalfAwayFromZero) {
  view()->layoutFlags = 0;  // single page: no page offset
  struct Case {
    int32_t zoom;
    int32_t twips;
    int32_t pixels;
  } cases[] = {
      {10000, 1440, 96}, {10000, 15, 1}, {10000, 7, 0},      {10000, 8, 1},
      {10000, -8, -1},   {10000, -7, 0}, {20000, 1440, 192}, {5000, 1440, 48},
      {5000, 15, 1},     {2500, 15, 0},  {40000, 1, 0},      {40000, 2, 1},
  };
  for (const Case& c : cases) {
    view()->zoom = c.zoom;
    EXPECT_EQ(view()->docToScreenX(nullptr, c.twips), c.pixels) << c.zoom << " " << c.twips;
    EXPECT_EQ(view()->docToScreenY(nullptr, c.twips), c.pixels) << c.zoom << " " << c.twips;
  }
}

TEST_F(KwpViewMapTest, PagePositionAndOriginAreAppliedInContinuousViewOnly) {
  makePages(3, 11906, 16838);
  view()->setPagePos(3, 120, 35000);
  view()->originX = 60;
  view()->originY = 20000;
  KrPoint pt(0, 0);
  view()->layoutFlags = 2;
  view()->docToScreenPoint(doc()->getPageSet()->getAt(3), &pt);
  EXPECT_EQ(pt.x, 4);     // (120 - 60) / 15
  EXPECT_EQ(pt.y, 1000);  // (35000 - 20000) / 15
  pt = KrPoint(0, 0);
  view()->layoutFlags = 0;
  view()->docToScreenPoint(doc()->getPageSet()->getAt(3), &pt);
  EXPECT_EQ(pt.x, -4);
  EXPECT_EQ(pt.y, -1333);
}

TEST_F(KwpViewMapTest, ScreenAndPageRoundTripAtSeveralZoomsAndScrolls) {
  makePages(4, 11906, 16838);
  KwpPage* page = doc()->getPageSet()->getAt(4);
  for (int32_t zoom : {2500, 7500, 10000, 15000, 40000}) {
    for (int64_t scroll : {int64_t{0}, int64_t{12345}, int64_t{-700}}) {
      view()->zoom = zoom;
      view()->originX = scroll / 3;
      view()->originY = view()->pageY(4) + scroll;
      // A whole number of pixels maps back to the same pixel.
      for (int32_t px : {0, 17, 399, 799}) {
        int32_t doc = view()->screenToDocX(page, px);
        EXPECT_NEAR(view()->docToScreenX(page, doc), px, 1) << zoom << " " << scroll;
        int32_t docY = view()->screenToDocY(page, px);
        EXPECT_NEAR(view()->docToScreenY(page, docY), px, 1) << zoom << " " << scroll;
      }
      KrRect r(100, 200, 5000, 9000);
      KrRect s = r;
      view()->docToScreenRect(page, &s);
      view()->screenToDocRect(page, &s);
      int32_t tolerance = static_cast<int32_t>(14400000 / (96 * zoom)) + 1;
      EXPECT_NEAR(s.left, r.left, tolerance);
      EXPECT_NEAR(s.bottom, r.bottom, tolerance);
    }
  }
}

TEST_F(KwpViewMapTest, CanvasBeyond32BitsKeepsItsPrecision) {
  // Far beyond 2^24 (and 2^31) twips: 233,000 A4 pages reach about 4e9.
  const int64_t farY = int64_t{233000} * (16838 + 240) + 120;
  makePages(3, 11906, 16838);
  view()->setPagePos(3, 120, farY);
  view()->originY = farY - 1500 + 1;  // an odd origin: single precision would drop the 1
  KrPoint pt(0, 0);
  view()->docToScreenPoint(doc()->getPageSet()->getAt(3), &pt);
  EXPECT_EQ(pt.y, 100);  // 1499 twips = 99.93 pixels
  int64_t cx = 0;
  int64_t cy = 0;
  view()->screenToCanvas(0, 100, &cx, &cy);
  EXPECT_EQ(cy, farY - 1500 + 1 + 1500);
  EXPECT_EQ(view()->screenToDocY(doc()->getPageSet()->getAt(3), 100), 1);
  // One twip of difference still moves the mapped pixel when it crosses a half.
  view()->originY = farY - 8;
  EXPECT_EQ(view()->docToScreenY(doc()->getPageSet()->getAt(3), 0), 1);
  view()->originY = farY - 7;
  EXPECT_EQ(view()->docToScreenY(doc()->getPageSet()->getAt(3), 0), 0);
}

TEST_F(KwpViewMapTest, PageTableGrowsAndShrinksWithoutWrapping) {
  makePages(3, 11906, 8000);
  makePages(5, 11906, 8000);
  ASSERT_EQ(view()->pagePositions().count(), 5);
  const int64_t ys[] = {120, 8360, 16600, 24840, 33080};
  for (int32_t p = 1; p <= 5; ++p) {
    EXPECT_EQ(view()->pageX(p), 120);
    EXPECT_EQ(view()->pageY(p), ys[p - 1]) << p;
  }
  makePages(3, 11906, 8000);
  EXPECT_EQ(view()->pagePositions().count(), 3);
  EXPECT_EQ(view()->extentHeight, 16600 + 8000 + 120);
  EXPECT_EQ(view()->extentWidth, 120 + 11906 + 120);

  // Pages a billion twips high: the third starts past 2^31 twips.
  makePages(3, 11906, 1000000000);
  EXPECT_EQ(view()->pageY(3), 120 + 2 * int64_t{1000000240});
  EXPECT_EQ(view()->extentHeight, view()->pageY(3) + 1000000000 + 120);
  int32_t w = 0;
  int32_t h = 0;
  view()->getScrollExtent(&w, &h, nullptr);
  EXPECT_EQ(h, (view()->extentHeight * 96 * 10000 + 7200000) / 14400000);
}

TEST_F(KwpViewMapTest, PagePositionLookupFallsBackToTheFirstPage) {
  makePages(2, 11906, 16838);
  view()->setPagePos(1, 333, 444);
  for (int32_t n : {0, -1, 3, 32767}) {
    EXPECT_EQ(view()->pageX(n), 333) << n;
    EXPECT_EQ(view()->pageY(n), 444) << n;
  }
}

TEST_F(KwpViewMapTest, ResetRestoresTheFreshGeometry) {
  makePages(3, 11906, 16838);
  view()->zoom = 20000;
  view()->extentWidth = 1;
  view()->originY = 99;
  view()->reset(true);
  EXPECT_EQ(view()->zoom, 20000);
  EXPECT_EQ(view()->extentWidth, 1);
  EXPECT_EQ(view()->originY, 0);
  EXPECT_EQ(view()->pagePositions().count(), 1);
  EXPECT_EQ(view()->doc(), nullptr);
  KwpInkContent* ink = view()->ink;
  view()->reset(false);
  EXPECT_EQ(view()->ink, ink);  // created once
  EXPECT_EQ(view()->zoom, 10000);
  EXPECT_EQ(view()->extentWidth, 12146);
  EXPECT_EQ(view()->extentHeight, 17078);
  EXPECT_EQ(view()->firstVisiblePage, 1);
  EXPECT_EQ(view()->lastVisiblePage, 1);
  EXPECT_EQ(view()->pageX(1), 120);
  EXPECT_EQ(view()->pageY(1), 120);
  EXPECT_EQ(view()->getOption(12), 15u);
  doc()->m_nViewKind = 3;
  view()->attach(doc());
  EXPECT_EQ(view()->getOption(21), 1u);  // a presentation keeps object snapping
  doc()->m_nViewKind = 1;
  view()->attach(doc());
  EXPECT_EQ(view()->getOption(21), 0u);  // a word-processing document
  EXPECT_EQ(view()->doc(), doc());
}

// Loading another file into the same document clears and initialises it
// again; the view starts afresh with it, and nothing of the old gestures
// (which point into the freed lines and frames) survives.
TEST_F(KwpViewMapTest, InitialisingTheDocumentAgainResetsTheView) {
  doc()->init(0, -1, 1, 0, 1);
  KwpFrame* frame = makeFrame(3, {makeLine("abc")});
  KwpView* v = view();
  v->zoom = 20000;
  v->scrollY = 5000;
  v->layoutFlags = 8;
  v->pointerMode = 5;
  v->findHitShown = 1;
  v->findHitLine = KwpFrame::firstLine(frame);
  v->findHitStart = 0;
  v->findHitEnd = 2;
  v->cropMode = 1;
  v->cropFrame = frame;
  v->cropImages[0] = new KrDib();
  v->dragPreviewCount = 3;
  v->pendingRectCount = 2;
  v->resizeScaleX = 2.5f;
  v->wordDragStart = 4;
  v->wordDragEnd = 7;
  delete frame;
  doc()->clear(true);
  doc()->init(0, -1, 1, 0, 1);
  EXPECT_EQ(v->doc(), doc());
  EXPECT_EQ(v->zoom, 10000);
  EXPECT_EQ(v->scrollY, 0);
  EXPECT_EQ(v->layoutFlags, 2);
  EXPECT_EQ(v->pointerMode, 0);
  EXPECT_EQ(v->findHitShown, 0);
  EXPECT_EQ(v->findHitLine, nullptr);
  EXPECT_EQ(v->findHitStart, -1);
  EXPECT_EQ(v->findHitEnd, -1);
  EXPECT_EQ(v->cropMode, 0);
  EXPECT_EQ(v->cropFrame, nullptr);
  EXPECT_EQ(v->cropImages[0], nullptr);  // freed, not leaked (the heap check)
  EXPECT_EQ(v->dragPreviewCount, 0);
  EXPECT_EQ(v->pendingRectCount, 0);
  EXPECT_EQ(v->resizeScaleX, 1.0f);
  EXPECT_EQ(v->wordDragStart, -1);
  EXPECT_EQ(v->wordDragEnd, -1);
}

TEST_F(KwpViewMapTest, ScaleLength) {
  view()->drawScale = 0.1f;
  EXPECT_EQ(view()->scaleLength(18), 3);
  EXPECT_EQ(view()->scaleLength(100), 10);
  view()->drawScale = -1.0f;
  EXPECT_EQ(view()->scaleLength(18), 18);
}

TEST_F(KwpViewMapTest, ClampAndCentreScroll) {
  // 800 x 600 pixels at 96 dpi = 12000 x 9000 twips.
  view()->extentWidth = 10000;
  view()->extentHeight = 50000;
  view()->scrollX = 500;
  view()->scrollY = 48000;
  view()->clampScroll();
  EXPECT_EQ(view()->scrollX, -1000);         // narrower: centred
  EXPECT_EQ(view()->scrollY, 50000 - 9000);  // past the end: pulled back
  view()->scrollY = -5;
  view()->clampScroll();
  EXPECT_EQ(view()->scrollY, 0);

  view()->extentWidth = 30000;  // 2000 px
  KrPoint pt(5000, -3);
  view()->centreScrollPixels(&pt);
  EXPECT_EQ(pt.x, 5000);  // no upper clamp
  EXPECT_EQ(pt.y, 0);
  view()->extentWidth = 6000;  // 400 px in 800
  pt = KrPoint(10, 10);
  view()->centreScrollPixels(&pt);
  EXPECT_EQ(pt.x, -200);

  view()->setScrollPixels(-15, 30);
  EXPECT_EQ(view()->originX, -225);
  EXPECT_EQ(view()->scrollY, 450);
}

TEST_F(KwpViewMapTest, PageAtPointAndVisiblePages) {
  makePages(3, 11906, 16838);
  int32_t number = -1;
  // Page 2 starts at canvas y 120 + 16838 + 240 = 17198.
  view()->originY = 17198 - 150;  // 10 pixels of gap above page 2
  EXPECT_EQ(view()->findPageAtPoint(100, 5, false, &number, false), nullptr);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(view()->findPageAtPoint(100, 10, false, &number, false), doc()->getPageSet()->getAt(2));
  EXPECT_EQ(number, 2);
  // The right edge (x = 120 + 11906) is outside.
  view()->originX = 0;
  int32_t rightPx = KwpView::toPixels(120 + 11906, view()->scaleX());
  EXPECT_EQ(view()->findPageAtPoint(rightPx, 20, false, &number, false), nullptr);

  view()->originY = 0;
  view()->updateVisiblePages();
  EXPECT_EQ(view()->firstVisiblePage, 1);
  EXPECT_EQ(view()->lastVisiblePage, 1);
  view()->originY = 17198 - 4000;  // the bottom of page 1 and the top of page 2
  view()->updateVisiblePages();
  EXPECT_EQ(view()->firstVisiblePage, 1);
  EXPECT_EQ(view()->lastVisiblePage, 2);
}

TEST_F(KwpViewMapTest, ArrangementSideBySide) {
  makePages(4, 11906, 16838);
  view()->setArrangement(8);
  EXPECT_EQ(view()->pageX(1), 120);
  EXPECT_EQ(view()->pageY(1), 0);
  EXPECT_EQ(view()->pageX(2), 11906 + 240);
  EXPECT_EQ(view()->pageY(2), 0);
  EXPECT_EQ(view()->pageX(3), 120);
  EXPECT_EQ(view()->pageY(3), 16838 + 240);
  view()->setArrangement(0);
  EXPECT_EQ(view()->layoutFlags & 8, 0);
  EXPECT_EQ(view()->pageY(2), 120 + 16838 + 240);
}

// A presentation's canvas is measured from its slide size and slide count,
// not from the page records: slides still being loaded take their room.
TEST_F(KwpViewMapTest, PresentationExtentFollowsTheSlideSize) {
  const int32_t w = 14400, h = 10800;
  struct Case {
    int32_t layoutFlags;
    uint8_t dualView;
    int64_t width, height;
  } cases[] = {
      {0, 0, w, h},                                   // one slide at a time
      {8, 0, (w + 180) * 2, h},                       // one pair of slides at a time
      {2, 1, w, h},                                   // dual view: one slide
      {2, 0, w + 240, 5 * (h + 240)},                 // a column of five slides
      {10, 0, (w + 180) * 2, 3 * int64_t{h} + 600},   // five slides in pairs
  };
  for (const Case& c : cases) {
    makePages(5, 1000, 1000);  // page records smaller than the slides
    doc()->getPageSet()->getAt(4)->getSize()->height = 1;
    doc()->m_nViewKind = 3;
    doc()->m_nSlideW = w;
    doc()->m_nSlideH = h;
    view()->layoutFlags = c.layoutFlags;
    view()->dualView = c.dualView;
    view()->maxExtentHeight = 0;
    view()->updateDocExtent();
    EXPECT_EQ(view()->extentWidth, c.width) << c.layoutFlags << " " << int(c.dualView);
    EXPECT_EQ(view()->extentHeight, c.height) << c.layoutFlags << " " << int(c.dualView);
    EXPECT_GT(view()->maxExtentHeight, 0) << c.layoutFlags;
  }
  // A document keeps measuring its pages.
  doc()->m_nViewKind = 1;
  view()->layoutFlags = 2;
  view()->dualView = 0;
  view()->updateDocExtent();
  EXPECT_EQ(view()->extentWidth, view()->pageX(1) + 1000 + 120);
}

// While a slide strip is flicked, the slide shown as current is the one
// that fills most of the window; a tie keeps the earlier slide.
TEST_F(KwpViewMapTest, FlickedSlidesShowTheTallestSlideAsCurrent) {
  makePages(3, 4800, 3600);  // 320 x 240 pixels; tops at 8, 264 and 520 pixels
  doc()->m_nViewKind = 3;
  doc()->m_nSlideW = 4800;
  doc()->m_nSlideH = 3600;
  view()->layoutFlags = 2;
  view()->growPageTable(doc()->getPageSet(), 1);
  view()->firstVisiblePage = 1;
  view()->lastVisiblePage = 3;
  view()->currentPage = 1;
  struct Case {
    int64_t originY;
    int32_t expected;
  } cases[] = {
      {1500, 2},  // 148, 240 and 180 pixels of the three slides show
      {0, 1},     // 240 and 240: the earlier slide keeps it
      {6000, 3},  // slide 2 shows 104 pixels, slide 3 all of its 240
  };
  for (const Case& c : cases) {
    view()->originY = c.originY;
    view()->startFlick(0, 10);
    EXPECT_EQ(view()->getCurrentPageNumber(1), c.expected) << c.originY;
    EXPECT_EQ(view()->currentPage, c.expected) << c.originY;
    view()->stopFlick(false, false);
  }
}

// Without a visible current page the page that shows tallest becomes
// current, after a scroll (a later page must show 2 pixels more) and when
// the view updates its current page (a later page must show more).
TEST_F(KwpViewMapTest, TheTallestShownPageBecomesCurrent) {
  makePages(3, 4800, 3600);  // 320 x 240 pixels; tops at 8, 264 and 520 pixels
  view()->layoutFlags = 2;
  view()->growPageTable(doc()->getPageSet(), 1);
  view()->firstVisiblePage = 1;
  view()->lastVisiblePage = 3;
  struct Case {
    int64_t originY;
    int32_t expected;
  } cases[] = {
      {1500, 2},  // 148, 240 and 180 pixels of the three pages show
      {0, 1},     // 240 and 240: the earlier page keeps it
      {6000, 3},  // page 2 shows 104 pixels, page 3 all of its 240
  };
  for (const Case& c : cases) {
    view()->originY = c.originY;
    view()->currentPage = 9;  // not on the screen
    view()->afterScroll(false);
    EXPECT_EQ(view()->currentPage, c.expected) << "after a scroll, origin " << c.originY;
    view()->currentPage = 0;
    view()->updateCurrentPage(nullptr, 0);
    EXPECT_EQ(view()->currentPage, c.expected) << "update, origin " << c.originY;
    // A visible page given while the current page is off the screen.
    view()->currentPage = 9;
    view()->updateCurrentPage(doc()->getPageSet()->getAt(1), 0);
    EXPECT_EQ(view()->currentPage, c.expected) << "given page 1, origin " << c.originY;
  }
}

// Short of memory in a slide show, the shapes of the slides outside the
// window let their rendered content go: their slide's images become stale.
TEST_F(KwpViewMapTest, ReleasingPagesReachesTheShapesOfOtherSlides) {
  makePages(3, 4800, 3600);
  doc()->m_nViewKind = 3;
  view()->layoutFlags = 2;
  view()->growPageTable(doc()->getPageSet(), 1);
  view()->firstVisiblePage = view()->lastVisiblePage = 1;
  view()->dualView = 1;  // the window is the visible slide alone
  for (int32_t p = 1; p <= 3; ++p) {
    KwpPage* page = doc()->getPageSet()->getAt(p);
    KwpFrame* f = new KwpFrame();
    f->m_nType = 4;
    f->setContent(f->createContent(4));
    f->setId(doc()->issueFrameId(), 0);
    f->m_rect = KrRect(100, 100, 900, 900);
    f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80);  // rendered content
    page->bodyRing()->insertByOrder(f, kKwpOrderAppend);
    f->setPage(page, 0);
    page->m_nPageFlags = static_cast<uint8_t>(page->m_nPageFlags & ~KwpPage::kImagesStale);
  }
  view()->releaseOffscreenPages(INT32_MAX);  // more than any heap has free
  for (int32_t p = 1; p <= 3; ++p) {
    const bool stale = (doc()->getPageSet()->getAt(p)->m_nPageFlags & KwpPage::kImagesStale) != 0;
    EXPECT_EQ(stale, p != 1) << "slide " << p;
  }
  view()->dualView = 0;
}

// After a scroll of a presentation a visible slide whose image is not valid,
// or that is missing, asks for a redraw; slides drawn already do not.
TEST_F(KwpViewMapTest, AScrollOntoASlideNotDrawnAsksForARedraw) {
  makePages(3, 4800, 3600);
  doc()->m_nViewKind = 3;
  view()->layoutFlags = 2;
  view()->growPageTable(doc()->getPageSet(), 1);
  struct Case {
    const char* name;
    int32_t first, last;
    bool staleTwo;
    bool redraw;
  } cases[] = {
      {"drawn slides", 1, 2, false, false},
      {"slide 2 not drawn", 1, 2, true, true},
      {"slide 2 not drawn, off the screen", 1, 1, true, false},
      {"a slide past the last", 3, 4, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t p = 1; p <= 3; ++p) {
      KwpPage* page = doc()->getPageSet()->getAt(p);
      page->m_nPageFlags = static_cast<uint8_t>(page->m_nPageFlags & ~KwpPage::kImagesStale);
    }
    if (c.staleTwo) {
      KwpPage* two = doc()->getPageSet()->getAt(2);
      two->m_nPageFlags = static_cast<uint8_t>(two->m_nPageFlags | KwpPage::kImagesStale);
    }
    view()->firstVisiblePage = c.first;
    view()->lastVisiblePage = c.last;
    view()->currentPage = c.first;
    view()->redrawKind = 0;
    view()->redrawPending = 0;
    view()->afterScroll(false);
    EXPECT_EQ(view()->redrawPending != 0, c.redraw);
  }
}

// Outside a show, a heap that is not low yet has too little room when less
// than 5 MiB are free while a screen image is large: the shapes of pages
// outside the window let their rendered content go. With room to spare
// nothing is released.
TEST_F(KwpViewMapTest, ReleasingPagesWhenLessThanFiveMiBAreFreeForALargeScreen) {
  makePages(3, 4800, 3600);
  doc()->m_nViewKind = 3;
  view()->layoutFlags = 2;
  view()->growPageTable(doc()->getPageSet(), 1);
  view()->firstVisiblePage = view()->lastVisiblePage = 1;
  view()->dualView = 0;
  view()->zoom = 20000;  // no neighbours kept: the window is slide 1
  context()->m_nCurScreenWidth = 1024;  // a screen image of more than 786,432 bytes
  context()->m_nCurScreenHeight = 768;
  context()->m_nColorDepth = 16;
  std::vector<KwpFrame*> frames;
  for (int32_t p = 1; p <= 3; ++p) {
    KwpPage* page = doc()->getPageSet()->getAt(p);
    KwpFrame* f = new KwpFrame();
    f->m_nType = 4;
    f->setContent(f->createContent(4));
    f->setId(doc()->issueFrameId(), 0);
    f->m_rect = KrRect(100, 100, 900, 900);
    f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80);  // rendered content
    page->bodyRing()->insertByOrder(f, kKwpOrderAppend);
    f->setPage(page, 0);
    frames.push_back(f);
  }
  auto staleSlides = [&]() {
    std::vector<int32_t> stale;
    for (int32_t p = 1; p <= 3; ++p) {
      KwpPage* page = doc()->getPageSet()->getAt(p);
      if ((page->m_nPageFlags & KwpPage::kImagesStale) != 0) stale.push_back(p);
      page->m_nPageFlags = static_cast<uint8_t>(page->m_nPageFlags & ~KwpPage::kImagesStale);
    }
    return stale;
  };
  staleSlides();
  view()->releaseOffscreenPages(0);
  EXPECT_EQ(staleSlides(), std::vector<int32_t>{}) << "64 MiB free: nothing to release";
  const int32_t budget = heap()->limit;
  heap()->limit = 9 << 19;  // 4.5 MiB: not low, but under 5 MiB free
  int64_t free = 0;
  ASSERT_FALSE(KrHeapIsLow(&free, nullptr, nullptr));
  ASSERT_LT(free, 0x500000);
  view()->releaseOffscreenPages(0);
  EXPECT_EQ(staleSlides(), (std::vector<int32_t>{2, 3}));
  heap()->limit = budget;
  view()->zoom = 10000;
}

// Slides still being loaded have no page record but keep their place: a
// point on one names its number, and the slides after it stay reachable.
TEST_F(KwpViewMapTest, PointOnASlideNotLoadedYet) {
  makePages(2, 4800, 3600);
  KwpPageArray* set = doc()->getPageSet();
  ASSERT_TRUE(set->resize(4));
  set->setAt(3, new KwpPage(set));  // slide 4 is there, slide 3 not yet
  set->getAt(4)->getSize()->width = 4800;
  set->getAt(4)->getSize()->height = 3600;
  doc()->m_nViewKind = 3;
  doc()->m_nSlideW = 4800;
  doc()->m_nSlideH = 3600;
  view()->setDefaultPageSize(4800, 3600);
  view()->layoutFlags = 2;
  set->renumber(1);
  view()->originX = view()->originY = 0;
  // Tops at 120, 3960, 7800 and 11640 twips; x from 120 on.
  auto pixel = [](int64_t twips) { return static_cast<int32_t>(twips / 15); };
  int32_t number = -1;
  EXPECT_EQ(view()->findPageAtPoint(pixel(600), pixel(7800 + 600), false, &number, false), nullptr);
  EXPECT_EQ(number, 3);
  EXPECT_EQ(view()->findPageAtPoint(pixel(600), pixel(11640 + 600), false, &number, false), set->getAt(4));
  EXPECT_EQ(number, 4);
  // A document has no such places: a missing page ends the search.
  doc()->m_nViewKind = 1;
  EXPECT_EQ(view()->findPageAtPoint(pixel(600), pixel(11640 + 600), false, &number, false), nullptr);
  EXPECT_EQ(number, 0);
  // The proportional page counts the missing slide by the slide height:
  // bottoms 3720, 7560, 11400 and 15240 twips scale to 1540, 3130, 4720
  // and 6310 of the scrollable 6360 (extent 15360, window 9000).
  doc()->m_nViewKind = 3;
  view()->setResolution(96, 96);
  view()->updateDocExtent();
  ASSERT_EQ(view()->extentHeight, 4 * (3600 + 240));
  view()->proportionalPages = 1;
  view()->firstVisiblePage = 1;
  view()->lastVisiblePage = 4;
  view()->originY = 4000;
  EXPECT_EQ(view()->getCurrentPageNumber(0), 3);
  view()->proportionalPages = 0;
}

// In reflow the flow page is far taller than its text: the canvas ends a
// line and the margins past the last line (or past the lowest object), and
// 100,000 twips past the last placed line while layout is still running.
TEST_F(KwpViewMapTest, ReflowExtentEndsWithTheText) {
  doc()->init(0, -1, 1, 0, 1);
  KwpLayoutDocState::setReflow(doc(), true);
  view()->attach(doc());
  KwpPage* page = doc()->getPageSet()->getAt(1);
  ASSERT_NE(page, nullptr);
  ASSERT_GT(page->getHeight(), 100000000);
  KwpFrame* body = page->getFirstFrame();
  ASSERT_NE(body, nullptr);
  KwpLine* lines[3] = {makeLine("one"), makeLine("two"), makeLine("six")};
  const int32_t tops[3] = {1000, 20000, 40000};
  for (int i = 0; i < 3; ++i) {
    body->linkedText()->append(lines[i]);
    lines[i]->m_nTop = tops[i];
  }
  for (KwpLine* l = KwpFrame::firstLine(body); l != nullptr; l = l->nextInFlow()) KwpLineState::setPending(l, false);
  view()->updateDocExtent();
  const int32_t advance = KwpLayout::getLineBottom(body, lines[2]) - 40000;
  EXPECT_EQ(view()->extentHeight,
            40000 + page->getTopMargin() + page->getBottomMargin() + 240 + std::max(advance, 0));
  // Layout still running: the last placed line before the first waiting one.
  KwpLineState::setPending(lines[2], true);
  view()->updateDocExtent();
  EXPECT_EQ(view()->extentHeight, 20000 + 100000);
  KwpLineState::setPending(KwpFrame::firstLine(body), true);
  view()->updateDocExtent();
  EXPECT_EQ(view()->extentHeight, 1000000);
  // An object below the text stretches the canvas.
  for (KwpLine* l = KwpFrame::firstLine(body); l != nullptr; l = l->nextInFlow()) KwpLineState::setPending(l, false);
  KwpFrame* object = makeFrame(4);
  object->m_rect = KrRect(100, 250000, 20000, 300000);
  object->setPage(page, 0);
  doc()->m_floatFrames.insertByOrder(object, kKwpOrderAppend);
  KrRect bounds;
  object->getBounds(&bounds, 2, false);
  view()->updateDocExtent();
  EXPECT_EQ(view()->extentHeight, int64_t{bounds.bottom} + 240);
  EXPECT_GE(view()->extentWidth, int64_t{bounds.right} + 240);
  // Never shorter than the window (600 pixels at the engine's resolution).
  object->m_rect = KrRect(0, 0, 100, 100);
  for (KwpLine* l : lines) l->m_nTop = 10;
  view()->updateDocExtent();
  EXPECT_EQ(view()->extentHeight, KwpView::toTwips(600, view()->resY * view()->zoom));
}

TEST_F(KwpViewMapTest, FlickDecay) {
  int32_t v = 45;
  std::vector<int32_t> steps;
  while (v != 0) {
    steps.push_back(v);
    v = KwpView::decayFlickVelocity(v);
  }
  ASSERT_GE(steps.size(), 4u);
  EXPECT_EQ(steps[0], 45);
  EXPECT_EQ(steps[1], 25);
  EXPECT_EQ(steps[2], 23);
  EXPECT_EQ(steps[3], 21);
  EXPECT_EQ(steps.back(), 1);
  EXPECT_EQ(KwpView::decayFlickVelocity(2), 0);
  EXPECT_EQ(KwpView::decayFlickVelocity(-45), -25);
}

TEST_F(KwpViewMapTest, SetZoomInvalidatesPageImagesOnlyOnChange) {
  makePages(2, 11906, 16838);
  KwpPage* page = doc()->getPageSet()->getAt(2);
  page->m_nPageFlags |= 0x20;
  view()->setZoom(10000, true);
  EXPECT_NE(page->m_nPageFlags & 0x20, 0);
  view()->setZoom(20000, true);
  EXPECT_EQ(page->m_nPageFlags & 0x20, 0);
  EXPECT_EQ(view()->zoom, 20000);
}

}  // namespace

#include "kwp/view/KwpViewerScroll.h"

namespace {

// The current page: the page of the caret's frame while it is visible
// (kept as the current page unless only the number to show is asked), the
// visible current page without one, the first visible page otherwise; in
// proportional mode by the scroll position.
TEST_F(KwpViewMapTest, CurrentPageFollowsTheCaretsFrame) {
  makePages(3, 11906, 16838);
  KwpPageArray* set = doc()->getPageSet();
  view()->firstVisiblePage = 1;
  view()->lastVisiblePage = 2;
  view()->currentPage = 1;
  EXPECT_EQ(view()->getCurrentPageNumber(0), 1) << "no caret: the visible current page";
  view()->currentPage = 3;
  EXPECT_EQ(view()->getCurrentPageNumber(0), 1) << "not visible: the first visible page";
  // A caret in a frame of page 2.
  KwpFrame* frame = doc()->createFrame(kKwpFrameTextBox);
  frame->setContent(frame->createContent(kKwpFrameTextBox));
  frame->setPage(set->getAt(2), 0);
  set->getAt(2)->secondRing()->insertByOrder(frame, kKwpOrderAppend);
  KwpLine* line = makeLine("ab");
  frame->linkedText()->append(line);
  KwpCaret& caret = doc()->m_caret;
  caret.setLine(line, 1, kKwpCaretInsert, false, false);
  caret.frame = frame;
  view()->currentPage = 1;
  EXPECT_EQ(view()->getCurrentPageNumber(1), 2) << "the number to show";
  EXPECT_EQ(view()->currentPage, 1) << "left alone for display";
  EXPECT_EQ(view()->getCurrentPageNumber(0), 2);
  EXPECT_EQ(view()->currentPage, 2);
  EXPECT_EQ(view()->getCurrentPage(0), set->getAt(2));
  // The caret's page scrolled out of sight.
  view()->lastVisiblePage = 1;
  EXPECT_EQ(view()->getCurrentPageNumber(0), 1);
  caret.setMode(kKwpCaretNone);
  caret.frame = nullptr;
  // Proportional mode: the first visible page whose bottom, scaled into the
  // scrollable range, reaches the scroll position.
  view()->proportionalPages = 1;
  view()->firstVisiblePage = 1;
  view()->lastVisiblePage = 3;
  view()->updateDocExtent();
  view()->originY = 0;
  EXPECT_EQ(view()->getCurrentPageNumber(0), 1);
  view()->originY = view()->extentHeight;
  EXPECT_EQ(view()->getCurrentPageNumber(0), 3) << "past every bottom: the last visible page";
  view()->proportionalPages = 0;
  set->getAt(2)->secondRing()->unlink(frame);
  delete frame;
}

TEST_F(KwpViewMapTest, GoToPageScrollsToItsTopAndStopsAtTheEnd) {
  makePages(5, 11906, 16838);
  KwpViewerScroll viewer;
  viewer.screenWidth = 800;
  viewer.screenHeight = 600;
  view()->goToPage(&viewer, 3);
  EXPECT_EQ(view()->currentPage, 3);
  EXPECT_EQ(viewer.page, 3);
  EXPECT_EQ(viewer.scrollY, KwpView::toPixels(view()->pageY(3) - 120, view()->scaleY()));
  EXPECT_EQ(view()->firstVisiblePage, 3);
  EXPECT_EQ(view()->lastVisiblePage, 3);  // page 4 starts 16958 twips down, below the window

  // Pages shorter than the screen: going to the last one would show space below it,
  // so the end of the canvas is pulled to the bottom of the screen.
  makePages(5, 11906, 6000);
  view()->goToPage(&viewer, 5);
  EXPECT_EQ(view()->originY, view()->extentHeight - 9000);
  EXPECT_EQ(view()->scrollY, view()->originY);
  EXPECT_EQ(viewer.scrollY, KwpView::toPixels(view()->extentHeight, view()->scaleY()) - 600);
  EXPECT_EQ(view()->lastVisiblePage, 5);
}

}  // namespace

namespace {

// A pinch keeps the canvas point under the fingers in place: zooming from
// 100 % to 200 % about a point in the window doubles the scroll plus that
// point's offset. In a reflowed text only the vertical scroll follows.
TEST_F(KwpViewMapTest, APinchKeepsItsPointAndAReflowedTextOnlyScrollsDown) {
  makePages(3, 11906, 16838);
  view()->layoutFlags = 1;
  struct Case {
    const char* name;
    bool reflow;
    int32_t scrollX;
  } cases[] = {{"page layout", false, 2 * 100 + 200}, {"reflowed text", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpLayoutDocState::setReflow(doc(), c.reflow);
    view()->zoom = 10000;
    KwpViewerScroll viewer;
    viewer.scrollX = 100;
    viewer.scrollY = 300;
    view()->setScrollPixels(viewer.scrollX, viewer.scrollY);
    const KrRect client = view()->getClientRect();
    const KrPoint point(client.left + 200, client.top + 150);
    view()->zoomAroundPoint(&viewer, 10000, 20000, point, 0);
    EXPECT_EQ(view()->zoom, 20000);
    EXPECT_NEAR(viewer.scrollX, c.scrollX, 2);
    EXPECT_NEAR(viewer.scrollY, 2 * 300 + 150, 2);
  }
  KwpLayoutDocState::setReflow(doc(), false);
}

// A zoom without a point of its own centres the selected object that is
// on screen at the new zoom, or brings it to the client's top-left edge
// where it does not fit.
TEST_F(KwpViewMapTest, AZoomWithoutAPointCentresTheSelectedObject) {
  makePages(3, 11906, 16838);
  view()->layoutFlags = 1;
  KwpPage* first = doc()->getPageSet()->getAt(1);
  KwpFrame* object = new KwpFrame();
  object->m_nType = kKwpFrameRect;
  object->setContent(object->createContent(kKwpFrameRect));
  object->setId(doc()->issueFrameId(), 0);
  doc()->m_floatFrames.insertByOrder(object, kKwpOrderAppend);
  object->setPage(first, 0);
  struct Case {
    const char* name;
    KrRect rect;  // twips on the first page
    bool fitsAcross, fitsDown;
  } cases[] = {
      {"small object", KrRect(6000, 3000, 7440, 4440), true, true},
      {"wider than the screen", KrRect(100, 3000, 11800, 3600), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    object->m_rect = c.rect;
    doc()->m_selFrames.clear(false);
    doc()->m_selFrames.append(object);
    view()->zoom = 10000;
    KwpViewerScroll viewer;
    viewer.scrollX = 0;
    viewer.scrollY = 100;
    view()->setScrollPixels(viewer.scrollX, viewer.scrollY);
    const KrRect client = view()->getClientRect();
    view()->zoomAroundPoint(&viewer, 10000, 15000, KrPoint(client.right + 50, client.bottom + 50), 0);
    ASSERT_EQ(view()->zoom, 15000);
    KrRect at = c.rect;
    view()->docToScreenRect(first, &at);
    const int32_t cw = client.right - client.left, ch = client.bottom - client.top;
    const int32_t w = at.right - at.left, h = at.bottom - at.top;
    if (c.fitsAcross) {
      EXPECT_NEAR(at.left - client.left, (cw - w) / 2 + 1, 2);
    } else {
      EXPECT_NEAR(at.left - client.left, 0, 2);
    }
    if (c.fitsDown) EXPECT_NEAR(at.top - client.top, (ch - h) / 2 + 1, 2);
  }
  doc()->m_selFrames.clear(false);
}

}  // namespace

// The floating frames of one page let their caches go; only a frame that
// holds rendered content makes its page's images stale.
TEST_F(KwpViewMapTest, ReleasingTheFramesOfOnePage) {
  makePages(3, 4800, 3600);
  struct Placed {
    int32_t page;
    bool rendered;
  };
  for (const Placed& p : {Placed{1, true}, Placed{2, true}, Placed{2, false}, Placed{3, false}}) {
    KwpPage* page = doc()->getPageSet()->getAt(p.page);
    KwpFrame* f = new KwpFrame();
    f->m_nType = 4;
    f->setContent(f->createContent(4));
    f->setId(doc()->issueFrameId(), 0);
    f->m_rect = KrRect(100, 100, 900, 900);
    if (p.rendered) f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    f->setPage(page, 0);
  }
  auto stalePages = [&]() {
    std::vector<int32_t> stale;
    for (int32_t p = 1; p <= 3; ++p) {
      KwpPage* page = doc()->getPageSet()->getAt(p);
      if ((page->m_nPageFlags & KwpPage::kImagesStale) != 0) stale.push_back(p);
      page->m_nPageFlags = static_cast<uint8_t>(page->m_nPageFlags & ~KwpPage::kImagesStale);
    }
    return stale;
  };
  stalePages();
  view()->releasePageFrames(2, 1, 0);
  EXPECT_EQ(stalePages(), std::vector<int32_t>{2});
  view()->releasePageFrames(3, 1, 0);
  EXPECT_EQ(stalePages(), std::vector<int32_t>{}) << "no rendered content on page 3";
  view()->releasePageFrames(7, 1, 0);
  EXPECT_EQ(stalePages(), std::vector<int32_t>{});
}

// A floating frame dragged onto the next page joins that page where it was
// let go; let go between the pages it stays on its own page; undo takes it
// back to its page.
TEST_F(KwpViewMapTest, AnObjectDraggedOntoTheNextPageJoinsIt) {
  makePages(2, 4800, 3600);  // 320 x 240 pixels each
  view()->layoutFlags = 2;
  view()->growPageTable(doc()->getPageSet(), 1);
  view()->firstVisiblePage = 1;
  view()->lastVisiblePage = 2;
  KwpPage* one = doc()->getPageSet()->getAt(1);
  KwpPage* two = doc()->getPageSet()->getAt(2);
  KwpFrame* f = doc()->createFrame(kKwpFrameRect);
  f->setContent(f->createContent(kKwpFrameRect));
  f->setId(doc()->issueFrameId(), 0);
  f->m_rect = KrRect(600, 600, 1200, 1200);
  f->setPage(one, 0);
  doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  doc()->m_selFrames.clear(false);
  doc()->m_selFrames.append(f);
  KrPoint press(900, 900);
  view()->docToScreenPoint(one, &press);
  KwpViewEnv::current().pressPoint = press;
  KrPoint drop(900, 1500);
  view()->docToScreenPoint(two, &drop);
  view()->commitMove(drop, true);
  EXPECT_EQ(f->getPage(), two);
  EXPECT_EQ(f->m_rect, KrRect(600, 1200, 1200, 1800));
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(f->getPage(), one);
  EXPECT_EQ(f->m_rect, KrRect(600, 600, 1200, 1200));
  // Let go near the next page's right edge: it lands whole on that page.
  KrPoint edge(4700, 1500);
  view()->docToScreenPoint(two, &edge);
  view()->commitMove(edge, true);
  EXPECT_EQ(f->getPage(), two);
  EXPECT_EQ(f->m_rect, KrRect(4200, 1200, 4800, 1800));
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(f->m_rect, KrRect(600, 600, 1200, 1200));
  // With snapping on, let go a few pixels from the next page's left edge:
  // it snaps to that page's edge.
  view()->setOption(21, 1);
  view()->setOption(10, 1);
  view()->setOption(12, 30);  // 10 pixels
  KrPoint near(900 - 600 + 45, 1500);
  view()->docToScreenPoint(two, &near);
  view()->commitMove(near, true);
  EXPECT_EQ(f->getPage(), two);
  EXPECT_EQ(f->m_rect.left, 0);
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  view()->setOption(21, 0);
  view()->setOption(10, 0);
  // Let go below the last page: pulled inside the frame's own page.
  KrPoint below(900, 3590);
  view()->docToScreenPoint(two, &below);
  below.y += 40;
  view()->commitMove(below, true);
  EXPECT_EQ(f->getPage(), one);
  doc()->m_selFrames.clear(false);
}

#include "kwp/base/KwpBinding.h"
#include "kwp/model/document/KwpPageProps.h"

namespace {

// The spread of the current page: without binding both sides are the page's
// own settings; with binding the page pairs with the page after it (before
// it at the end) on its side of the spread, and a page alone gets a partner
// with its margins mirrored across the binding.
TEST_F(KwpViewMapTest, FacingPagesPairTheCurrentPageWithItsNeighbour) {
  struct Case {
    int32_t pages, current, kind, firstSide;
    int32_t leftPage, rightPage;  // 0: the current page's mirrored copy
  } cases[] = {
      {3, 2, 0, 0, 2, 2},  // no binding
      {3, 3, 1, 1, 3, 2},  // odd pages first: page 3 has no page 4, pairs with 2
      {3, 1, 1, 1, 1, 2},
      {3, 2, 1, 1, 1, 2},  // page 2 is on the other side
      {3, 2, 1, 0, 2, 3},  // even pages first
      {1, 1, 1, 1, 1, 0},  // alone: left and right margins exchanged
      {1, 1, 2, 1, 1, 0},  // top-bottom binding: top and bottom exchanged
  };
  for (const Case& c : cases) {
    makePages(c.pages, 11906, 16838);
    KwpPageArray* set = doc()->getPageSet();
    for (int32_t i = 1; i <= c.pages; ++i) {
      KwpPageProps* props = set->getAt(i)->getPageProps();
      props->leftMargin = 100 * i;
      props->rightMargin = 100 * i + 1;
      props->topMargin = 100 * i + 2;
      props->bottomMargin = 100 * i + 3;
    }
    doc()->m_nBinding = static_cast<uint8_t>(c.kind);
    doc()->m_nBindingFirstSide = static_cast<uint8_t>(c.firstSide);
    view()->firstVisiblePage = view()->lastVisiblePage = view()->currentPage = c.current;
    KwpPageProps left, right;
    left.side = right.side = 7;
    KwpBinding binding;
    KwpPageSize size;
    size.width = size.height = 0;
    ASSERT_EQ(view()->getFacingPageSetup(&binding, &size, &left, &right), c.current);
    EXPECT_EQ(binding.kind, c.kind);
    EXPECT_EQ(size.width, 11906);
    EXPECT_EQ(left.side, 0);
    EXPECT_EQ(right.side, 1);
    const std::string at = std::to_string(c.pages) + " pages, page " + std::to_string(c.current) + ", kind " +
                           std::to_string(c.kind);
    EXPECT_EQ(left.leftMargin, 100 * c.leftPage) << at;
    if (c.rightPage != 0) {
      EXPECT_EQ(right.leftMargin, 100 * c.rightPage) << at;
    } else if (c.kind == 1) {
      EXPECT_EQ(right.leftMargin, 101) << at;
      EXPECT_EQ(right.rightMargin, 100) << at;
      EXPECT_EQ(right.topMargin, 102) << at;
    } else {
      EXPECT_EQ(right.leftMargin, 100) << at;
      EXPECT_EQ(right.topMargin, 103) << at;
      EXPECT_EQ(right.bottomMargin, 102) << at;
    }
    KwpPageProps left2, right2;
    EXPECT_EQ(view()->getFacingPageProps(&left2, &right2), c.current);
    EXPECT_EQ(left2.leftMargin, left.leftMargin);
    EXPECT_EQ(right2.rightMargin, right.rightMargin);
  }
}

}  // namespace

// The PDF document controller and its page layout: facing rows and the
// horizontal flow, the view-mode word, the link index, opening, going to
// pages and destinations, zooms and fit codes, pinch and rectangle limits,
// coordinates both ways, and a repaint that stops half-way.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/render/PdfDisplayList.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfViewerLock.h"
#include "pdf/viewer/PdfPageTable.h"
#include "pdf/viewer/PdfPageTool.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfViewer.h"
#include "pdf/viewer/PdfViewerGlue.h"
#include "pdf/PdfViewer.h"
#include "platform/BFile.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfXRef.h"
#include "tests/common/KrTestHeap.h"
#include "storage/KrContainerTimeCheck.h"
#include "tests/pdf/PdfTestPages.h"
#include "tests/pdf/PdfTestPdf.h"
#include "skia/SkiaPath.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

class Sizes : public PdfPageSizeSource {
 public:
  explicit Sizes(std::vector<std::pair<int32_t, int32_t>> s) : m_sizes(std::move(s)) {}
  int32_t layoutPageCount() const override { return static_cast<int32_t>(m_sizes.size()); }
  void layoutPageSize(int32_t page, int32_t dpiX, int32_t dpiY, int32_t* w,
                      int32_t* h) const override {
    *w = m_sizes[size_t(page - 1)].first * dpiX / 300;
    *h = m_sizes[size_t(page - 1)].second * dpiY / 300;
  }

 private:
  std::vector<std::pair<int32_t, int32_t>> m_sizes;
};

std::string WriteFile(int pages) { return PdfWriteHalfRedPages(pages, "pdf-docview"); }

class Host : public PdfDocHost {
 public:
  uint32_t backgroundColor() const override {
    if (raiseOnPaint) KibRaise(KrGetContext(), 9);
    return 0xFF808080u;
  }
  int32_t portraitZoomRule() const override { return portrait; }
  int32_t landscapeZoomRule() const override { return landscape; }
  bool isSpecialMode() const override { return special; }
  int32_t doubleTapZoomRule() const override { return tap; }
  void notify(int32_t code, int32_t argument) override {
    if (code == 12) events.push_back(argument);
  }
  int32_t portrait = 1, landscape = 1, tap = 2;
  bool special = false;
  mutable bool raiseOnPaint = false;
  std::vector<int32_t> events;
};

class Listener : public PdfBackendSink {
 public:
  void notify(int32_t code, int32_t) override { codes.push_back(code); }
  std::vector<int32_t> codes;
};

class PdfDocViewTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrSetEngineSetting(100);  // a zoom of 100 % lays pages out at 100 dpi
  }
  void TearDown() override {
    delete view;
    view = nullptr;
    if (!path.empty()) std::remove(path.c_str());
    KrTestHeap::TearDown();
  }
  // Opens a file of `pages` pages in a view of w x h.
  void open(int pages, int32_t w = 400, int32_t h = 600) {
    path = WriteFile(pages);
    view = new PdfDocView(w, h);
    ASSERT_NE(view->open(&host, &listener, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr,
                         0xFFFFFF),
              nullptr);
    ASSERT_NE(view->layout(), nullptr);
  }
  // Records every visible page that has no drawing yet.
  void recordVisible() {
    PdfDocBackend* b = view->backend();
    for (int32_t i = 0; i < 20 && b->queuedRequests() > 0; ++i) b->runNextRequest();
    for (int32_t p = view->firstVisiblePage(); p <= view->lastVisiblePage(); ++p) {
      if (!b->pageTable()->isReady(p, 1)) b->renderPage(p, 300, 300, 0, false);
    }
  }

  Host host;
  Listener listener;
  PdfDocView* view = nullptr;
  std::string path;
};

TEST_F(PdfDocViewTest, FacingPagesShareRowsAndHorizontalPagesShareOne) {
  Sizes sizes(std::vector<std::pair<int32_t, int32_t>>(5, {600, 900}));
  PdfPageLayout facing(&sizes, 800, 600, 7200, 0, kPdfLayoutFacing | 0x20000u, 0);
  facing.setZoom(100, 1);  // 200 x 300 pixels
  const PdfLayoutRect p1 = facing.pageRect(1, false), p2 = facing.pageRect(2, false),
                      p3 = facing.pageRect(3, false), p5 = facing.pageRect(5, false);
  EXPECT_EQ(p1.top, p2.top);
  EXPECT_EQ(p2.left, p1.right + 1);  // the right page touches its partner
  EXPECT_EQ(p1.left, (800 - 400) / 2);
  EXPECT_GE(p3.top, p1.bottom);
  EXPECT_EQ(p3.left, p1.left);
  EXPECT_EQ(p5.left, (800 - 400) / 2);  // the last odd page keeps a pair's place
  EXPECT_EQ(facing.pageAt(facing.flowOf(0, p3.top)), 3);
  EXPECT_EQ(facing.firstVisiblePage(p1.bottom + 1), 3);

  PdfPageLayout row(&sizes, 400, 600, 7200, 0, kPdfLayoutContinuous | 0x10000u, 0);
  row.setZoom(100, 1);
  const PdfLayoutRect r1 = row.pageRect(1, false), r2 = row.pageRect(2, false);
  EXPECT_EQ(r1.top, r2.top);
  EXPECT_EQ(r2.left, r1.right + row.marginX());
  EXPECT_EQ(r1.top, (600 - 300) / 2);  // centred across the flow
  int32_t w = 0, h = 0;
  row.documentSize(&w, &h);
  EXPECT_EQ(w, row.pageRect(5, false).right + row.marginX());
  EXPECT_EQ(h, 300 + 2 * row.marginY());
  EXPECT_EQ(row.firstVisiblePage(r2.left), 2);
  EXPECT_EQ(row.lastVisiblePage(2, r2.left), 3);  // 400 pixels show pages 2 and part of 3
  // Fit width of facing pages measures the pair.
  EXPECT_NEAR(facing.fitWidthZoom(), (800 - 10) * 300.0 / 1200, 1.0);
}

TEST_F(PdfDocViewTest, FacingPairsTakeTheGapsTheViewLeavesThem) {
  Sizes sizes(std::vector<std::pair<int32_t, int32_t>>(5, {600, 900}));
  // Down the view: a row's gap is half of what the view leaves the pages'
  // height, plus 4 (at least 40).
  PdfPageLayout down(&sizes, 800, 600, 7200, 0, kPdfLayoutFacing | 0x20000u, 0);
  down.setZoom(100, 1);  // 200 x 300 pixels
  EXPECT_EQ(down.marginY(), (600 - 300) / 2 + 4);
  EXPECT_EQ(down.pageRect(1, false).top, 154);
  EXPECT_EQ(down.pageRect(3, false).top, 300 + 2 * 154);
  // Sideways: each pair is set off by half of what the view leaves beside
  // it, plus a pixel; the two pages of a pair touch.
  PdfPageLayout side(&sizes, 800, 600, 7200, 0, kPdfLayoutFacing | 0x10000u, 0);
  side.setZoom(100, 1);
  const PdfLayoutRect p1 = side.pageRect(1, false), p2 = side.pageRect(2, false),
                      p3 = side.pageRect(3, false), p5 = side.pageRect(5, false);
  EXPECT_EQ(p1.left, (800 - 400) / 2 + 1);
  EXPECT_EQ(p2.left, p1.right + 1);
  EXPECT_EQ(p3.left - p2.right, 200 + 1);
  EXPECT_EQ(p5.left, 800 + 3 * 201 + 2);  // the lone last page keeps a pair's gap
  EXPECT_EQ(p1.top, p2.top);
  // The document ends half a view's leave behind the last page's pair width.
  int32_t w = 0, h = 0;
  side.documentSize(&w, &h);
  EXPECT_EQ(w, p5.left + 400 + (800 - 400) / 2);
  EXPECT_EQ(h, 300 + 2 * side.marginY());
  // A narrow view still keeps 40 pixels before the first pair.
  PdfPageLayout narrow(&sizes, 300, 600, 7200, 0, kPdfLayoutFacing | 0x10000u, 0);
  narrow.setZoom(100, 1);
  EXPECT_EQ(narrow.pageRect(1, false).left, 40 + 1);
  EXPECT_EQ(narrow.pageRect(3, false).left - narrow.pageRect(2, false).right, 40 + 1);
}

// The layout's own queries: fit zooms for the upright view and for a given
// page, page-at-a-time turning (no margin across the flow, the fit taking
// the whole view), the page under a view point, visibility and the page
// outlines.
TEST_F(PdfDocViewTest, LayoutQueriesAndPageFlipMargins) {
  Sizes sizes({{600, 900}, {1200, 900}, {600, 900}});
  // 7200 dpi: zoom z lays pages out at z pixels per 100 page units.
  PdfPageLayout wide(&sizes, 1920, 1080, 7200, 0, kPdfLayoutContinuous | 0x20000u, 0);
  PdfPageLayout tall(&sizes, 1080, 1920, 7200, 0, kPdfLayoutContinuous | 0x20000u, 0);
  EXPECT_DOUBLE_EQ(tall.fitPortraitZoom(), tall.fitPageZoom());
  // The wide view measures the page against 1070 x 1910 when upright.
  EXPECT_DOUBLE_EQ(wide.fitPortraitZoom(), std::min(1070.0 * 30000 / 600, 1910.0 * 30000 / 900) / 100);
  EXPECT_DOUBLE_EQ(wide.fitPageZoomFor(2), std::min(1910.0 * 30000 / 1200, 1070.0 * 30000 / 900) / 100);
  EXPECT_DOUBLE_EQ(wide.fitPageZoomFor(9), wide.fitPageZoomFor(1));

  const uint32_t flipMode = kPdfLayoutSinglePage | kPdfLayoutPageFlip | 0x20000u;
  PdfPageLayout single(&sizes, 800, 600, 7200, 0, kPdfLayoutSinglePage | 0x20000u, 0xFFDADADAu);
  PdfPageLayout flip(&sizes, 800, 600, 7200, 0, flipMode, 0xFFDADADAu);
  // A new layout has no margins until its first zoom or view mode.
  for (PdfPageLayout* l : {&single, &flip}) EXPECT_EQ(l->marginX() + l->marginY(), 0);
  single.setViewMode(kPdfLayoutSinglePage | 0x20000u);
  flip.setViewMode(flipMode);
  EXPECT_EQ(single.marginX(), 5);
  EXPECT_EQ(flip.marginX(), 0);
  // Turning pages, the fit takes the whole view (10 pixels more each way).
  EXPECT_DOUBLE_EQ(flip.fitPageZoom(), std::min(800.0 * 30000 / 600, 600.0 * 30000 / 900) / 100);
  EXPECT_DOUBLE_EQ(single.fitPageZoom(), std::min(790.0 * 30000 / 600, 590.0 * 30000 / 900) / 100);

  Sizes four({{600, 900}, {600, 900}, {600, 900}, {600, 900}});
  PdfPageLayout column(&four, 800, 600, 7200, 0, kPdfLayoutContinuous | 0x20000u, 0xFFDADADAu);
  column.setZoom(100, 4);  // 100 dpi: pages of 200 x 300 pixels, one below the other; page 4 current
  const PdfLayoutRect r1 = column.pageRect(1, false), r2 = column.pageRect(2, false);
  column.setScrollOrigin(0, r1.top);
  EXPECT_EQ(column.pageAtViewPoint(r2.left + 10, r2.top - r1.top + 20), 2);
  EXPECT_EQ(column.pageAtViewPoint(r1.left + 10, 20), 1);
  EXPECT_TRUE(column.isPageVisible(1));
  EXPECT_TRUE(column.isPageVisible(2));
  EXPECT_FALSE(column.isPageVisible(3));  // below the view
  EXPECT_TRUE(column.isPageVisible(4));   // the current page
  krskia::SkiaPath outline;
  EXPECT_TRUE(column.pageRectsToPath(1, 2, &outline));
  EXPECT_FALSE(outline.isEmpty());
  EXPECT_FALSE(column.pageRectsToPath(2, 1, &outline));
}

TEST_F(PdfDocViewTest, ZoomingFacingPagesInGoesToSinglePagesAndOutComesBack) {
  open(4);
  PdfViewDocument* doc = view->getDocument();
  struct Step {
    const char* what;
    uint32_t mode;  // the layout word before the step (0: as it is)
    float zoomAboveFit;  // the zoom: the fit-page zoom plus this, or the minimum when < -1000
    bool switched;
    uint32_t after;
  } const steps[] = {
      {"facing, zooming in", kPdfLayoutFacing, 50, true, kPdfLayoutSinglePage},
      {"single pages, further in", 0, 100, false, kPdfLayoutSinglePage},
      {"back at the smallest zoom", 0, -2000, true, kPdfLayoutFacing},
      {"facing, at the fit", 0, 0, false, kPdfLayoutFacing},
      {"with a cover, zooming in", kPdfLayoutCover, 10, true, kPdfLayoutSinglePage},
      {"and out again", 0, -2000, true, kPdfLayoutCover},
      {"single pages never switch", kPdfLayoutSinglePage, -2000, false, kPdfLayoutSinglePage},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.mode != 0) doc->setViewMode(s.mode, false);
    const float zoom = s.zoomAboveFit < -1000 ? host.minimumZoom()
                                              : float(view->layout()->fitPageZoom()) + s.zoomAboveFit;
    EXPECT_EQ(view->animatorSwitchLayout(zoom), s.switched);
    EXPECT_EQ(doc->viewMode & 0xFFFFu, s.after);
  }
}

// The end of a pinch follows the same rule: past the fit-page zoom a
// spread shows single pages, back at the smallest zoom the spread returns.
TEST_F(PdfDocViewTest, APinchEndingPastTheFitOfASpreadShowsSinglePages) {
  open(4);
  PdfViewDocument* doc = view->getDocument();
  struct Step {
    const char* what;
    uint32_t mode;  // the layout word before the pinch (0: as it is)
    float factor;   // of the zoom at the pinch's start
    uint32_t after;
  } const steps[] = {
      {"facing, pinched in", kPdfLayoutFacing, 2.0f, kPdfLayoutSinglePage},
      {"single pages, pinched further", 0, 1.5f, kPdfLayoutSinglePage},
      {"pinched out to the smallest", 0, 0.001f, kPdfLayoutFacing},
      {"a cover spread, pinched in", kPdfLayoutCover, 3.0f, kPdfLayoutSinglePage},
      {"and out again", 0, 0.001f, kPdfLayoutCover},
      {"continuous pages stay", kPdfLayoutContinuous, 3.0f, kPdfLayoutContinuous},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.mode != 0) {
      doc->setViewMode(s.mode, false);
      view->setZoom(0, kPdfZoomFitPage, nullptr, 0);
    }
    view->beginPinch(200, 300);
    view->pinchZoom(s.factor, 0);
    view->endPinch();
    EXPECT_EQ(doc->viewMode & 0xFFFFu, s.after);
  }
}

TEST_F(PdfDocViewTest, ViewModeWordKeepsOrReplacesItsParts) {
  const uint8_t none[4] = {0, 0, 0, 0};
  struct Case {
    uint32_t before, mode;
    bool special;
    uint32_t after;
  } cases[] = {
      {0x20001u, 0x10000u, false, 0x10001u},  // a direction keeps the layout mode
      {0x10004u, 0x20000u, false, 0x20004u},
      {0x20001u, 32, true, 0x60022u},         // page flip, vertical, special
      {0x20004u, 5, false, 0x20000u},         // no such mode: low part 0
      {0x10001u, 8, false, 0x10008u},
      {0x20001u, 0x80000u, false, 0x20010u},
  };
  for (const Case& c : cases) {
    PdfViewDocument doc(c.before, none);
    doc.setViewMode(c.mode, c.special);
    EXPECT_EQ(doc.viewMode, c.after) << std::hex << c.before << " " << c.mode;
  }
}

TEST_F(PdfDocViewTest, LinkIndexFindsPagesAndRectanglesHoldTheirTopLeftEdges) {
  PdfLinkIndex index;
  int32_t first = 7, end = 7;
  EXPECT_FALSE(index.findPage(3, &first, &end));
  EXPECT_EQ(first, -1);
  EXPECT_EQ(end, -1);
  const PdfLinkItem* empty = index.getItem(4);  // nothing indexed: an empty item
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(pdfRectContains(empty->rect, 0, 0));
  const PdfLinkItem a[2] = {{{0, 0, 10, 10}, 4}, {{20, 20, 30, 30}, 3}};
  const PdfLinkItem b[1] = {{{5, 5, 6, 6}, 4}};
  ASSERT_TRUE(index.addPage(2, a, 2));
  ASSERT_TRUE(index.addPage(5, b, 1));
  EXPECT_TRUE(index.findPage(5, &first, &end));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(index.getItem(99)->rect[0], 5);  // clamped to the last
  index.clear();
  EXPECT_FALSE(index.findPage(2, &first, &end));

  const float r[4] = {10, 20, 30, 40};
  EXPECT_TRUE(pdfRectContains(r, 10, 20));
  EXPECT_FALSE(pdfRectContains(r, 30, 25));
  EXPECT_FALSE(pdfRectContains(r, 15, 40));
  const float flat[4] = {10, 20, 10, 40};
  EXPECT_FALSE(pdfRectContains(flat, 10, 30));
}

TEST_F(PdfDocViewTest, OpeningNeedsAPathOrABufferAndTellsTheListener) {
  PdfDocView bare(300, 300);
  EXPECT_EQ(bare.open(&host, &listener, "", nullptr, 0, nullptr, 1, 5, nullptr, 0), nullptr);
  EXPECT_EQ(bare.getDocument(), nullptr);
  EXPECT_EQ(bare.getVisiblePage(), 1);
  EXPECT_EQ(bare.selectedAnnot()[0], -1);
  EXPECT_EQ(bare.hoveredLink(), -1);
  EXPECT_EQ(bare.highlightColor(), 0x4D008FE1u);
  EXPECT_EQ(bare.annotsMovable, 1);  // until the host says otherwise
  bare.redraw();  // nothing to draw, nothing breaks

  // A missing file: the backend says so, no layout is made.
  PdfDocBackend* b = bare.open(&host, &listener, "/nonexistent/x.pdf", nullptr, 0, nullptr, 1, 5,
                               nullptr, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->openFailed());
  EXPECT_EQ(bare.layout(), nullptr);
  bare.redraw();

  open(3);
  EXPECT_EQ(view->getPageCount(), 3);
  bool opened = false;
  for (int32_t c : listener.codes) opened = opened || c == kPdfNotifyOpened;
  EXPECT_TRUE(opened);
  // A view of 0 x 0 still lays out at 1 x 1.
  PdfDocView tiny(0, 0);
  const std::string second = WriteFile(1);
  ASSERT_NE(tiny.open(&host, &listener, second.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0),
            nullptr);
  ASSERT_NE(tiny.layout(), nullptr);
  EXPECT_EQ(tiny.layout()->viewWidth(), 1);
  std::remove(second.c_str());
}

// The display resolution is the engine's resolution x 72: a zoom of 100 %
// lays pages out at the engine's dots per inch, and fitting the page gives
// the same page size at any resolution (a zoom that scales with it).
TEST_F(PdfDocViewTest, TheDisplayResolutionFollowsTheEngines) {
  static const struct {
    int32_t resolution;
    int32_t dpi;
  } kCases[] = {{100, 7200}, {160, 11520}, {320, 23040}};
  double fitted = 0;
  for (const auto& c : kCases) {
    KrSetEngineSetting(c.resolution);
    open(2);
    EXPECT_EQ(view->getDisplayDpi(), c.dpi) << c.resolution;
    view->setZoom(0, 100, nullptr, 0);
    EXPECT_DOUBLE_EQ(view->layout()->resolution(), c.resolution) << c.resolution;
    view->setZoom(0, kPdfZoomFitPage, nullptr, 0);
    if (fitted == 0) fitted = view->layout()->resolution();
    EXPECT_NEAR(view->layout()->resolution(), fitted, 1e-6) << c.resolution;
    EXPECT_NEAR(view->getZoom() * c.resolution, fitted * 100, 1e-3) << c.resolution;
    delete view;
    view = nullptr;
    std::remove(path.c_str());
    path.clear();
  }
}

TEST_F(PdfDocViewTest, PagesZoomsAndFitCodes) {
  open(6);
  view->getDocument()->setViewMode(4, false);  // facing
  view->gotoPage(4, nullptr, true);
  EXPECT_EQ(view->getCurrentPage(), 3);  // page 4 shows as the right half of 3 and 4
  view->getDocument()->setViewMode(1, false);
  view->gotoPage(1, nullptr, true);

  // 1.0 is fit width, never one percent.
  view->setZoom(0, kPdfZoomFitWidth, nullptr, 0);
  EXPECT_TRUE(view->isFitWidth());
  EXPECT_NEAR(view->getZoom(), view->layout()->fitWidthZoom(), 1e-3);
  EXPECT_GT(view->getZoom(), 50);
  view->setZoom(0, 150, nullptr, 0);
  EXPECT_FLOAT_EQ(view->getZoom(), 150);
  EXPECT_FALSE(view->isFitWidth());
  EXPECT_DOUBLE_EQ(view->layout()->resolution(), 150);

  // Rectangles and pinches stop at 400 percent.
  view->zoomToRect(100, 100, 101, 101);
  EXPECT_FLOAT_EQ(view->getZoom(), 400);
  view->beginPinch(200, 300);
  view->pinchZoom(3.0f, 0);
  EXPECT_FLOAT_EQ(view->getZoom(), 400);
  view->pinchZoom(0.001f, 0);
  EXPECT_GE(view->getZoom(), host.minimumZoom());
  view->endPinch();

  // Double tap: towards fit width, and from there back to fit page.
  view->setZoom(0, kPdfZoomFitPage, nullptr, 0);
  ASSERT_TRUE(view->doubleTapZoom(200, 300));
  EXPECT_NEAR(view->getZoom(), view->layout()->fitWidthZoom(), 1.0);
  ASSERT_TRUE(view->doubleTapZoom(200, 300));
  EXPECT_TRUE(view->isFitPage());
  host.tap = 0;
  EXPECT_FALSE(view->doubleTapZoom(200, 300));

  // The host's zoom rule: a plain percentage, or a fit zoom of the layout.
  host.portrait = 150;
  EXPECT_FLOAT_EQ(view->applyHostZoomRule(), 150);
  host.portrait = 2;
  EXPECT_NEAR(view->applyHostZoomRule(), view->layout()->fitWidthZoom(), 1e-3);
}

// The fourth zoom rule is the page's fit against the upright view: in a
// wide view it measures the page as the view stood on its side.
TEST_F(PdfDocViewTest, TheFourthZoomRuleFitsThePageUpright) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 288] >>");  // twice as high as wide
  f.finish();
  path = ::testing::TempDir() + "/pdf-docview-upright-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  view = new PdfDocView(600, 400);
  ASSERT_NE(view->open(&host, &listener, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
            nullptr);
  ASSERT_NE(view->layout(), nullptr);
  host.landscape = 4;
  const double upright = view->layout()->fitPortraitZoom();
  EXPECT_NE(upright, view->layout()->fitPageZoom());
  EXPECT_NEAR(view->applyHostZoomRule(), upright, 1e-3);
  host.landscape = 3;
  EXPECT_NEAR(view->applyHostZoomRule(), view->layout()->fitHeightZoom(), 1e-3);
}

// A zoom animation's centre is a point of the current page: at its end that
// point is shown at the middle of the view.
TEST_F(PdfDocViewTest, AnimatedZoomCentresThePagePointItWasGiven) {
  open(1);
  view->setZoom(0, 100, nullptr, 0);
  static uint32_t now = 0;
  view->animator().clock = [] { return now; };
  struct Case {
    int32_t x, y;  // page units
  } const cases[] = {{300, 360}, {240, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    view->setZoom(0, 100, nullptr, 0);
    now = 1000;
    view->animator().startZoom(400, c.x, c.y);
    for (int i = 0; i < 40 && view->animator().isRunning(); ++i) {
      now += 50;
      view->animator().step();
    }
    ASSERT_FALSE(view->animator().isRunning());
    EXPECT_NEAR(view->getZoom(), 400, 1);
    double vx = 0, vy = 0;
    view->pageToView(1, c.x, c.y, &vx, &vy);
    EXPECT_NEAR(vx, 200, 2);
    EXPECT_NEAR(vy, 300, 2);
  }
  view->animator().clock = nullptr;
}

// In the host's special mode a single page at fit-height in a portrait view
// is entered at its middle and its top; otherwise at its top-left margin.
TEST_F(PdfDocViewTest, TheSpecialModeEntersAFitHeightPageAtItsMiddle) {
  open(3);
  PdfViewDocument* doc = view->getDocument();
  doc->setViewMode(kPdfLayoutSinglePage, false);
  struct Case {
    const char* what;
    bool special;
    float zoom;
    bool centred;
  } const cases[] = {
      {"special, fit height", true, kPdfZoomFitHeight, true},
      {"special, fit page", true, kPdfZoomFitPage, false},
      {"plain, fit height", false, kPdfZoomFitHeight, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.special = c.special;
    view->gotoPage(1, nullptr, true);
    view->setZoom(0, c.zoom, nullptr, 0);
    view->gotoPage(2, nullptr, true);
    ASSERT_EQ(view->getCurrentPage(), 2);
    const PdfLayoutRect r = view->layout()->pageRect(2, false);
    if (c.centred) {
      ASSERT_GT(r.right - r.left, 400);  // wider than the view: there is a middle to show
      EXPECT_EQ(doc->scrollX, r.left + ((r.right - r.left) - 400) / 2);
      EXPECT_EQ(doc->scrollY, r.top);
    } else {
      EXPECT_LE(doc->scrollX, r.left);
    }
  }
  host.special = false;
}

// In single-page mode a page whose own fit is larger than the zoom is zoomed
// up to that fit, centred, when it is gone to; other pages and the other
// modes keep the zoom.
TEST_F(PdfDocViewTest, ASinglePageSmallerThanTheZoomWasSetForIsZoomedToItsFit) {
  // Page 1 of 576 x 864 points, page 2 of 144 x 216, page 3 as page 1.
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 576 864] >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 216] >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 576 864] >>");
  f.finish();
  path = ::testing::TempDir() + "/pdf-docview-sizes-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  view = new PdfDocView(400, 600);
  ASSERT_NE(view->open(&host, &listener, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
            nullptr);
  PdfViewDocument* doc = view->getDocument();
  struct Case {
    const char* what;
    uint32_t mode;
    int32_t page;
    bool zoomsToFit;
  } const cases[] = {
      {"single page, the small page", kPdfLayoutSinglePage, 2, true},
      {"single page, a page as large as the first", kPdfLayoutSinglePage, 3, false},
      {"continuous pages, the small page", 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc->setViewMode(c.mode, false);
    view->gotoPage(1, nullptr, true);
    const double first = view->layout()->fitPageZoomFor(1);
    view->setZoom(0, float(first), nullptr, 0);
    view->gotoPage(c.page, nullptr, true);
    ASSERT_EQ(view->getCurrentPage(), c.page);
    const double own = view->layout()->fitPageZoomFor(c.page);
    if (c.zoomsToFit) {
      ASSERT_GT(own, first * 2);  // the small page fits at a much larger zoom
      EXPECT_NEAR(view->getZoom(), own, own * 0.02);
      const PdfLayoutRect r = view->layout()->pageRect(c.page, false);
      EXPECT_NEAR((r.left + r.right) / 2 - doc->scrollX, 200, 3);
      EXPECT_NEAR((r.top + r.bottom) / 2 - doc->scrollY, 300, 3);
    } else {
      EXPECT_NEAR(view->getZoom(), first, 0.01);
    }
  }
}

// A double tap or a pinch zooms on the page under the point, also where the
// A double tap's code 4 is the layout's fourth fit rule; at or above its
// target a tap goes back to the host's special-mode zoom in that mode, to
// the whole page otherwise.
// A zoom with a refresh brings the point under the anchor to the middle of
// the view, asks the page's text again, and in text reflow takes the
// percent as the reflow zoom.
TEST_F(PdfDocViewTest, AZoomWithARefreshCentresItsAnchor) {
  open(4);
  PdfViewDocument* doc = view->getDocument();
  doc->setViewMode(1, false);
  view->gotoPage(1, nullptr, true);
  view->setZoom(0, 100, nullptr, 0);
  // A point of page 2, below the current page 1: its place relative to
  // page 1's rectangle.
  const PdfLayoutRect p2 = view->layout()->pageRect(2, false);
  const int32_t anchor[2] = {(p2.left + p2.right) / 2 - doc->scrollX, (p2.top + p2.bottom) / 2 - doc->scrollY};
  ASSERT_TRUE(anchor[1] > 0 && anchor[1] < 600) << anchor[1];
  const PdfLayoutRect b = view->layout()->pageRect(1, true);
  const double ry = double(anchor[1] + doc->scrollY - b.top) / (b.bottom - b.top);
  doc->textRequested = 1;
  view->setZoomAndRefresh(200, anchor);
  EXPECT_FLOAT_EQ(view->getZoom(), 200);
  EXPECT_EQ(doc->textRequested, 0);
  const PdfLayoutRect a = view->layout()->pageRect(1, true);
  const double y = a.top + ry * (a.bottom - a.top) - doc->scrollY;
  EXPECT_NEAR(y, 300, 1.5) << "the anchor's point in the middle of the view";
  // In text reflow the percent is the reflow zoom (hundredths).
  view->setZoom(1, 10000, nullptr, 0);
  ASSERT_TRUE(view->isReflowMode());
  view->setZoomAndRefresh(150, nullptr);
  EXPECT_FLOAT_EQ(doc->reflowZoom, 15000);
  view->setZoom(0, 100, nullptr, 0);
}

TEST_F(PdfDocViewTest, ADoubleTapKnowsTheFourthFitAndTheSpecialModesZoom) {
  // A page twice as high as wide in a view wider than high: the fourth fit
  // (the view taken upright) differs from the whole-page fit.
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 288] /Contents 4 0 R >>");
  const std::string content = "1 0 0 rg 0 0 72 144 re f";
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  f.finish();
  path = ::testing::TempDir() + "/pdf-docview-tall-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  view = new PdfDocView(600, 400);
  ASSERT_NE(view->open(&host, &listener, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF), nullptr);
  ASSERT_NE(view->layout(), nullptr);
  view->getDocument()->setViewMode(1, false);
  view->gotoPage(1, nullptr, true);
  const double fourth = view->layout()->fitPortraitZoom(), page = view->layout()->fitPageZoom();
  ASSERT_GT(std::fabs(fourth - page), 5.0) << fourth << " " << page;
  host.tap = 4;
  view->setZoom(0, 20, nullptr, 0);
  ASSERT_TRUE(view->doubleTapZoom(300, 200));
  EXPECT_NEAR(view->getZoom(), std::fmin(fourth, 400.0), 1.0);
  const struct {
    bool special;
    int32_t portrait, landscape;
    float back;  // 0: the whole page
  } kCases[] = {{true, 1, 150, 150}, {true, 150, 75, 75}, {false, 1, 150, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.special << " " << c.landscape);
    host.tap = 2;
    host.special = c.special, host.portrait = c.portrait, host.landscape = c.landscape;
    view->setZoom(0, 390, nullptr, 0);  // above the width fit
    ASSERT_TRUE(view->doubleTapZoom(300, 200));
    if (c.back > 0) {
      EXPECT_NEAR(view->getZoom(), c.back, 0.5);
    } else {
      EXPECT_TRUE(view->isFitPage());
    }
  }
  host.special = false, host.portrait = 1, host.landscape = 1, host.tap = 2;
}

// pages flow across the view.
TEST_F(PdfDocViewTest, DoubleTapsAndPinchesTakeThePageUnderThePointAlongTheFlow) {
  open(4);
  PdfViewDocument* doc = view->getDocument();
  struct Case {
    const char* what;
    uint32_t flow;
  } const cases[] = {{"across", kPdfViewHorizontal}, {"down", kPdfViewVertical}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc->setViewMode(c.flow, false);
    doc->setViewMode(kPdfLayoutContinuous, false);
    view->gotoPage(1, nullptr, true);
    view->setZoom(0, 100, nullptr, 0);
    const PdfLayoutRect r = view->layout()->pageRect(2, false);
    const int32_t x = (r.left + r.right) / 2 - doc->scrollX, y = (r.top + r.bottom) / 2 - doc->scrollY;
    ASSERT_TRUE(x > 0 && x < 400 && y > 0 && y < 600) << x << ", " << y;  // page 2 is in view
    ASSERT_EQ(view->getCurrentPage(), 1);
    ASSERT_TRUE(view->doubleTapZoom(x, y));
    EXPECT_EQ(view->getCurrentPage(), 2);
    // A pinch between the fingers does the same, and a handle being
    // dragged lets go of it.
    view->gotoPage(1, nullptr, true);
    view->setZoom(0, 100, nullptr, 0);
    view->selectionMode = 4;
    view->beginPinch(x, y);
    EXPECT_EQ(view->getCurrentPage(), 2);
    EXPECT_EQ(view->selectionMode, 2);
    view->endPinch();
    view->selectionMode = 0;
  }
}

TEST_F(PdfDocViewTest, DestinationsAndHistory) {
  open(4);
  view->setZoom(0, 200, nullptr, 0);  // 400 x 400 pixel pages in a 400 x 600 view
  EXPECT_EQ(view->gotoDestination(9, 8, 0, 0, false), 4);  // beyond the document
  EXPECT_EQ(view->getCurrentPage(), 1);
  // End of page 3: its bottom at the view's bottom.
  EXPECT_EQ(view->gotoDestination(3, 5, 0, 0, true), 0);
  EXPECT_EQ(view->getCurrentPage(), 3);
  const PdfLayoutRect r3 = view->layout()->pageRect(3, false);
  EXPECT_EQ(view->getDocument()->scrollY, r3.bottom - 600);
  EXPECT_EQ(view->historyCount(), 1);
  EXPECT_EQ(view->historyEntry(0)->page, 1);
  // An offset inside page 2.
  view->gotoDestination(2, 6, 0, 50, true);
  const PdfLayoutRect r2 = view->layout()->pageRect(2, false);
  EXPECT_EQ(view->getDocument()->scrollY, r2.top + 50);
  EXPECT_EQ(view->historyCount(), 2);
  // The page under the scroll origin becomes current when it follows.
  EXPECT_TRUE(view->followPages);
  view->scrollTo(0, view->layout()->pageRect(4, false).top);
  EXPECT_FALSE(view->followScrollPage());
  EXPECT_EQ(view->getCurrentPage(), 4);
  EXPECT_TRUE(view->followScrollPage());
}

TEST_F(PdfDocViewTest, PageUnitsAndViewPixelsConvertBothWays) {
  open(2);
  view->setZoom(0, 150, nullptr, 0);  // half of 300 dpi
  view->scrollTo(0, 0);
  const PdfLayoutRect r = view->layout()->pageRect(1, false);
  double vx = 0, vy = 0;
  view->pageToView(1, 100, 200, &vx, &vy);
  EXPECT_DOUBLE_EQ(vx, r.left + 50);
  EXPECT_DOUBLE_EQ(vy, r.top + 100);
  int32_t x = 0, y = 0;
  view->viewToPage(1, vx, vy, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);
  int32_t out[4];
  view->pageRectToView(1, 1, 1, 3, 3, out);  // 0.5 .. 2 pixels: rounded outward
  EXPECT_EQ(out[0], r.left);
  EXPECT_EQ(out[2], r.left + 2);
  // A quarter turn: the page's top-left corner goes to the rectangle's top-right.
  view->setRotation(90);
  view->scrollTo(0, 0);
  const PdfLayoutRect turned = view->layout()->pageRect(1, false);
  EXPECT_EQ(turned.right - turned.left, r.bottom - r.top);  // laid out the other way round
  EXPECT_EQ(turned.bottom - turned.top, r.right - r.left);
  view->pageToView(1, 0, 0, &vx, &vy);
  EXPECT_DOUBLE_EQ(vx, turned.right - view->getDocument()->scrollX);
  EXPECT_DOUBLE_EQ(vy, turned.top - view->getDocument()->scrollY);
  view->viewToPage(1, vx - 10, vy + 20, &x, &y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 20);
  view->setRotation(45);  // not a quarter: kept at 90
  EXPECT_EQ(view->getDocument()->rotation, 90);
}

TEST_F(PdfDocViewTest, RepaintDrawsVisiblePagesAndAStopStillReachesTheHost) {
  open(3, 300, 400);
  view->gotoPage(1, nullptr, true);
  recordVisible();
  view->redraw();
  EXPECT_EQ(view->paintedOnce, 1);
  int32_t w = 0, h = 0;
  ASSERT_NE(view->getViewBitmap(&w, &h), nullptr);
  EXPECT_EQ(w, 300);
  const PdfLayoutRect r = view->layout()->pageRect(1, false);
  krskia::SkiaBitmap* bm = view->viewBitmap();
  const int32_t cy = (r.top + r.bottom) / 2 - view->getDocument()->scrollY;
  EXPECT_EQ(bm->getColor(r.left + 3, cy) & 0xFFF8FCF8u, 0xFFF80000u);   // red left half
  EXPECT_EQ(bm->getColor(r.right - 3, cy) & 0xFFF8FCF8u, 0xFFF8FCF8u);  // white paper
  EXPECT_EQ(bm->getColor(0, 0) & 0xFFF8FCF8u, 0xFF808080u);             // background

  // A stop during the paint: the host still hears the pending event, the
  // stop reaches the caller's frame, the next paint works.
  host.pendingEvent = 77;
  host.raiseOnPaint = true;
  int32_t code = 0;
  KIB_TRY(KrGetContext()) { view->redraw(); }
  KIB_CATCH(failure) { code = failure.code(); }
  EXPECT_EQ(code, 9);
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0], 77);
  host.raiseOnPaint = false;
  view->redraw();
  EXPECT_EQ(bm->getColor(r.left + 3, cy) & 0xFFF8FCF8u, 0xFFF80000u);

  // A new size: the layout is rebuilt on the next paint, and fit page
  // becomes the zoom the old layout had fitted the page at.
  view->setZoom(0, kPdfZoomFitPage, nullptr, 0);
  const double fitted = view->layout()->fitPageZoom();
  view->resize(500, 300);
  ASSERT_NE(view->layout(), nullptr);
  EXPECT_EQ(view->layout()->viewWidth(), 500);
  EXPECT_FALSE(view->isFitPage());
  EXPECT_NEAR(view->getDocument()->zoom, fitted, 1e-3);
  ASSERT_NE(view->getViewBitmap(&w, &h), nullptr);
  EXPECT_EQ(w, 500);
  EXPECT_EQ(h, 300);
}

}  // namespace

namespace {

uint32_t Rgb(const void* px, int32_t w, int32_t x, int32_t y) {
  const uint16_t v = static_cast<const uint16_t*>(px)[int64_t(y) * w + x];
  return uint32_t((v >> 11) << 3) << 16 | uint32_t(((v >> 5) & 63) << 2) << 8 | uint32_t((v & 31) << 3);
}

TEST_F(PdfDocViewTest, ThePageViewShowsFacingPagesSideBySide) {
  path = WriteFile(4);
  PdfPageView pv(800, 400);
  ASSERT_TRUE(pv.open(path.c_str(), nullptr, 1));
  pv.setViewMode(kPdfLayoutFacing);
  pv.setZoom(10000);  // 72 dpi: pages of 144 x 144
  pv.gotoPage(2);
  EXPECT_EQ(pv.currentPage(), 1);
  for (int32_t i = 0; i < 40 && pv.hasPendingWork(); ++i) pv.step();
  int32_t w = 0, h = 0;
  const void* px = pv.screenImage(&w, &h);
  for (int32_t i = 0; i < 40 && pv.hasPendingWork(); ++i) pv.step();
  px = pv.screenImage(&w, &h);
  ASSERT_NE(px, nullptr);
  ASSERT_EQ(w, 800);
  PdfPageLayout* l = pv.layout();
  ASSERT_NE(l, nullptr);
  const PdfLayoutRect r1 = l->pageRect(1, false), r2 = l->pageRect(2, false);
  EXPECT_EQ(r1.top, r2.top);
  const int32_t y = (r1.top + r1.bottom) / 2 - l->scrollY();
  ASSERT_GT(y, 0);
  ASSERT_LT(y, h);
  EXPECT_EQ(Rgb(px, w, r1.left + 10 - l->scrollX(), y) & 0xF8F8F8u, 0xF80000u);
  EXPECT_EQ(Rgb(px, w, r2.left + 10 - l->scrollX(), y) & 0xF8F8F8u, 0xF80000u);
  EXPECT_EQ(Rgb(px, w, r2.right - 10 - l->scrollX(), y) & 0xF8F8F8u, 0xF8F8F8u);
  // Back to one page per screen: the page view composes it again.
  pv.setViewMode(kPdfLayoutSinglePage);
  EXPECT_NE(pv.screenImage(&w, &h), nullptr);
  pv.setViewMode(99);  // unknown: kept
  EXPECT_EQ(pv.viewMode(), kPdfLayoutSinglePage);
}

}  // namespace

namespace {

// A page tree whose count says three pages holds one: the pages it does not
// have are drawn as empty pages of the size the layout gives them (not the
// size of the page drawn before), and the page-missing flag the document
// record raised is cleared by the backend that read it.
TEST_F(PdfDocViewTest, PagesThePageTreeDoesNotHoldDrawEmptyAtTheirOwnSize) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 3 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R >>");
  const std::string content = "0 0 1 rg 10 10 100 100 re f";
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  f.finish();
  const std::string bytes = "%PDF-1.4\n" + f.bytes;
  view = new PdfDocView(300, 400);
  PdfDocBackend* b =
      view->open(&host, &listener, nullptr, bytes.data(), int64_t(bytes.size()), nullptr, 1, 5, nullptr, 0);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(view->getPageCount(), 3);
  b->renderPage(1, 300, 300, 0, false);
  const PdfDisplayList* first = b->getDisplayList(1);
  ASSERT_NE(first, nullptr);
  EXPECT_GT(first->count(), 0);
  b->renderPage(2, 300, 300, 0, false);
  const PdfDisplayList* missing = b->getDisplayList(2);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->count(), 0);
  int32_t w = 0, h = 0;
  b->getPageSizeAt(2, 300, 300, &w, &h);
  EXPECT_NE(w, first->width()) << "a missing page has the default size";
  EXPECT_EQ(missing->width(), w);
  EXPECT_EQ(missing->height(), h);
  EXPECT_FALSE(PdfTakePageMissing());
  // The document record alone raises the flag for a page it cannot find.
  b->document()->displayPage(nullptr, 3, 72, 72, 0, false, true, false, false, false, false, nullptr, nullptr,
                             nullptr, nullptr);
  EXPECT_TRUE(PdfTakePageMissing());
  EXPECT_FALSE(PdfTakePageMissing());
}

int g_budgetChecks = 0;
void CountBudgetCheck() { ++g_budgetChecks; }

// The readers' time-budget checks reach the scheduler's check (through the
// container readers' hook) except while the thread holds the viewer's lock,
// and again inside a host call, which lets go of it; a long table read
// outside the viewer checks every 2,501 entries.
TEST_F(PdfDocViewTest, TheTimeBudgetIsCheckedOutsideTheViewersLockOnly) {
  const KrContainerTimeCheckFn kept = KrGetContainerTimeCheck();
  KrSetContainerTimeCheck(CountBudgetCheck);
  g_budgetChecks = 0;
  PdfCheckTimeBudget();
  EXPECT_EQ(g_budgetChecks, 1);
  {
    PdfViewerLock lock;
    PdfCheckTimeBudget();
    {
      PdfViewerLock again;
      PdfCheckTimeBudget();
    }
    EXPECT_EQ(g_budgetChecks, 1);
    {
      PdfViewerHostCall host;
      PdfCheckTimeBudget();
      EXPECT_EQ(g_budgetChecks, 2);
    }
    PdfCheckTimeBudget();
    EXPECT_EQ(g_budgetChecks, 2);
  }
  PdfCheckTimeBudget();
  EXPECT_EQ(g_budgetChecks, 3);
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [] /Count 0 >>");
  for (int i = 0; i < 6000; ++i) f.add("0");
  f.finish();
  g_budgetChecks = 0;
  PdfMemStream* str = PdfTestStream(f.bytes);
  PdfXRef* xref = new PdfXRef(str);
  EXPECT_TRUE(xref->isOk());
  EXPECT_EQ(g_budgetChecks, 2);
  delete xref;
  delete str;
  KrSetContainerTimeCheck(kept);
}

TEST_F(PdfDocViewTest, DocumentsOpenFromMemoryToo) {
  path = WriteFile(2);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 100u);
  view = new PdfDocView(300, 400);
  PdfDocBackend* b = view->open(&host, &listener, nullptr, bytes.data(), int64_t(bytes.size()),
                                nullptr, 2, 5, nullptr, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->openFailed());
  EXPECT_EQ(view->getPageCount(), 2);
  EXPECT_EQ(view->getCurrentPage(), 2);
  // The backend keeps its own copy: the caller's bytes may go.
  bytes.assign(bytes.size(), 'x');
  b->renderPage(2, 300, 300, 0, false);
  EXPECT_NE(b->getDisplayList(2), nullptr);
  // Bytes that are no PDF fail cleanly; none at all make nothing.
  PdfDocBackend other(0, 16000000, 5, 0, 0, 1);
  EXPECT_FALSE(other.openBuffer(bytes.data(), int64_t(bytes.size()), nullptr, nullptr));
  EXPECT_TRUE(other.openFailed());
  EXPECT_FALSE(other.openBuffer(nullptr, 10, nullptr, nullptr));
  EXPECT_FALSE(other.openBuffer(bytes.data(), 0, nullptr, nullptr));
}

}  // namespace

namespace {

TEST_F(PdfDocViewTest, TheBackendKnowsWhenTheDocumentChanged) {
  path = WriteFile(1);
  PdfDocBackend b(0, 16000000, 5, 0, 0, 1);
  EXPECT_EQ(b.isModified(), 0);  // no document
  ASSERT_TRUE(b.openFile(path.c_str(), nullptr, nullptr));
  EXPECT_EQ(b.isModified(), 0);
  PdfObject n;
  n.initInt(5);
  b.document()->getXRef()->setObject(&n, 3, 0);
  EXPECT_EQ(b.isModified(), 1);
  b.close();
  EXPECT_EQ(b.isModified(), 0);
}

}  // namespace

namespace {

TEST_F(PdfDocViewTest, AScrolledPaintKeepsPixelsAndMatchesAFullOne) {
  open(4, 300, 400);
  view->setZoom(0, 150, nullptr, 0);
  view->gotoPage(1, nullptr, true);
  for (int32_t p = 1; p <= 4; ++p) view->backend()->renderPage(p, 300, 300, 0, false);
  view->invalidateAndRedraw();
  EXPECT_FALSE(view->lastPaintWasPartial());
  int32_t w = 0, h = 0;
  struct Move {
    int32_t dx, dy;
  } moves[] = {{0, 37}, {0, -12}, {0, 250}, {0, 0}, {0, 399}};
  for (const Move& m : moves) {
    SCOPED_TRACE(m.dy);
    view->scrollTo(view->layout()->scrollX() + m.dx, view->layout()->scrollY() + m.dy);
    view->redraw();
    EXPECT_TRUE(view->lastPaintWasPartial());
    const auto* px = static_cast<const uint16_t*>(view->getViewBitmap(&w, &h));
    ASSERT_NE(px, nullptr);
    std::vector<uint16_t> kept(px, px + size_t(w) * size_t(h));
    view->invalidateAndRedraw();
    EXPECT_FALSE(view->lastPaintWasPartial());
    px = static_cast<const uint16_t*>(view->getViewBitmap(&w, &h));
    size_t differing = 0;
    for (size_t i = 0; i < kept.size(); ++i) differing += kept[i] != px[i];
    EXPECT_EQ(differing, 0u);
  }
  // A new zoom draws everything.
  view->setZoom(0, 120, nullptr, 0);
  view->redraw();
  EXPECT_FALSE(view->lastPaintWasPartial());
}

TEST_F(PdfDocViewTest, ATurnedDocumentDrawsItsPagesTurned) {
  // Two pages of 200 x 100 points (833 x 416 page units), red for x < 100.
  PdfTestFile f;
  f.bytes = "%PDF-1.4\n";
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 5 0 R >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 5 0 R >>");
  const std::string content = "1 0 0 rg 0 0 100 100 re f";
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
        "\nendstream");
  f.finish();
  path = ::testing::TempDir() + "/pdf-docview-turned-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << f.bytes;
  view = new PdfDocView(300, 400);
  ASSERT_NE(view->open(&host, &listener, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr,
                       0xFFFFFF),
            nullptr);
  view->setZoom(0, 100, nullptr, 0);
  const PdfLayoutRect upright = view->layout()->pageRect(1, false);
  struct Probe {
    int32_t x, y;  // page units
    bool red;
  } probes[] = {{40, 40, true}, {380, 380, true}, {40, 380, true},
                {460, 40, false}, {790, 380, false}, {790, 40, false}};
  for (int32_t rotation : {90, 180, 270, 0}) {
    SCOPED_TRACE(rotation);
    view->setRotation(rotation);
    ASSERT_EQ(view->getDocument()->rotation, rotation);
    const PdfLayoutRect r = view->layout()->pageRect(1, false);
    const bool quarter = rotation == 90 || rotation == 270;
    EXPECT_EQ(r.right - r.left,
              quarter ? upright.bottom - upright.top : upright.right - upright.left);
    view->scrollTo(0, 0);
    recordVisible();
    view->invalidateAndRedraw();
    krskia::SkiaBitmap* bm = view->viewBitmap();
    for (const Probe& p : probes) {
      double vx = 0, vy = 0;
      view->pageToView(1, p.x, p.y, &vx, &vy);
      const int32_t x = int32_t(vx), y = int32_t(vy);
      ASSERT_TRUE(x >= 0 && y >= 0 && x < bm->width() && y < bm->height()) << p.x << "," << p.y;
      EXPECT_EQ(bm->getColor(x, y) & 0xFFF8FCF8u, p.red ? 0xFFF80000u : 0xFFF8FCF8u)
          << p.x << "," << p.y << " at " << x << "," << y;
    }
    // A scrolled paint of the turned pages keeps its pixels exactly.
    view->scrollTo(view->layout()->scrollX(), view->layout()->scrollY() + 23);
    view->redraw();
    int32_t w = 0, h = 0;
    const auto* px = static_cast<const uint16_t*>(view->getViewBitmap(&w, &h));
    ASSERT_NE(px, nullptr);
    std::vector<uint16_t> kept(px, px + size_t(w) * size_t(h));
    view->invalidateAndRedraw();
    px = static_cast<const uint16_t*>(view->getViewBitmap(&w, &h));
    size_t differing = 0;
    for (size_t i = 0; i < kept.size(); ++i) differing += kept[i] != px[i];
    EXPECT_EQ(differing, 0u);
  }
}

}  // namespace

namespace {

TEST_F(PdfDocViewTest, APageWithoutItsRecordingShowsItsCachedImageMeanwhile) {
  open(2);
  recordVisible();
  view->redraw();
  PdfPageLayout* l = view->layout();
  EXPECT_EQ(l->pageState(1), PdfPageLayout::kPageDrawn);
  // The page's recording goes; a page image (all blue) stays.
  PdfPageTable* table = view->backend()->pageTable();
  auto* image = new (std::nothrow) krskia::SkiaBitmap();
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(image->allocPixels(krskia::SkiaConfig::rgb565, 30, 30));
  image->eraseColor(0xFF0000FFu);
  table->setBitmap(1, image);
  table->dropDisplayList(1);
  // Drawn again (pixels of the last paint are not kept).
  view->invalidateAndRedraw();
  EXPECT_EQ(l->pageState(1), PdfPageLayout::kPageFromCache);
  int32_t w = 0, h = 0;
  const auto* px = static_cast<const uint16_t*>(view->getViewBitmap(&w, &h));
  ASSERT_NE(px, nullptr);
  int32_t r[4];
  view->pageRectToView(1, 0, 0, 600, 600, r);
  const int32_t cx = (r[0] + r[2]) / 2, cy = (r[1] + r[3]) / 2;
  ASSERT_TRUE(cx >= 0 && cx < w && cy >= 0 && cy < h);
  EXPECT_EQ(px[size_t(cy) * size_t(w) + size_t(cx)], 0x001F);
  // Another zoom, or a move of the view, forgets what the pages showed.
  view->setZoom(0, 300, nullptr, 0);
  EXPECT_EQ(view->layout()->pageState(1), PdfPageLayout::kPageNotDrawn);
  view->redraw();
  EXPECT_EQ(view->layout()->pageState(1), PdfPageLayout::kPageFromCache);
  view->scrollTo(0, 40);
  EXPECT_EQ(view->layout()->pageState(1), PdfPageLayout::kPageNotDrawn);
}

}  // namespace

namespace {

TEST_F(PdfDocViewTest, BackgroundWorkStopsAndTheTimerRestsWhenNothingIsLeft) {
  path = WriteFile(3);
  PdfPageView pv(400, 400);
  ASSERT_TRUE(pv.open(path.c_str(), nullptr, 1));
  pv.setViewMode(kPdfLayoutContinuous);
  PdfDocBackend* b = pv.backend();
  PdfIdleState idle;
  // Page work queued, the view not painted yet: the timer waits for a paint.
  ASSERT_TRUE(pv.hasPendingWork());
  pv.controller()->paintedOnce = 0;
  pv.getIdleState(&idle);
  EXPECT_EQ(idle.animating, 0);
  EXPECT_EQ(idle.timer, 0);
  pv.controller()->redraw();
  pv.getIdleState(&idle);
  EXPECT_EQ(idle.timer, 1);
  // A stop drops the queue; a render asked for meanwhile ends unrecorded.
  pv.stopBackgroundWork();
  EXPECT_FALSE(pv.hasPendingWork());
  EXPECT_TRUE(b->isStopRequested());
  b->renderPage(3, 300, 300, 0, false);
  EXPECT_EQ(b->getDisplayList(3), nullptr);
  // The step that finds nothing to do lets the timer rest.
  EXPECT_FALSE(pv.step());
  pv.getIdleState(&idle);
  EXPECT_EQ(idle.timer, 0);
  // The next page request starts the work again.
  ASSERT_TRUE(pv.gotoPage(3));
  EXPECT_FALSE(b->isStopRequested());
  for (int32_t i = 0; i < 40 && pv.hasPendingWork(); ++i) pv.step();
  EXPECT_NE(b->getDisplayList(3), nullptr);
  EXPECT_FALSE(pv.isBusy());
}

TEST_F(PdfDocViewTest, AStopRequestEndsOnePaintAndTheNextDrawsThePages) {
  path = WriteFile(2);
  PdfPageView pv(400, 400);
  ASSERT_TRUE(pv.open(path.c_str(), nullptr, 1));
  pv.setViewMode(kPdfLayoutContinuous);
  for (int32_t i = 0; i < 40 && pv.hasPendingWork(); ++i) pv.step();
  PdfDocView* c = pv.controller();
  PdfPageLayout* l = pv.layout();
  ASSERT_NE(pv.backend()->getDisplayList(1), nullptr);
  c->getDocument()->openReported = 1;
  pv.cancelRenderingSafely();
  EXPECT_EQ(c->getDocument()->openReported, 0);
  l->invalidate();
  l->clearPageStates();
  c->redraw();
  EXPECT_EQ(l->pageState(1), PdfPageLayout::kPageNotDrawn);
  EXPECT_FALSE(l->isCancelled());
  EXPECT_GT(l->dirtyCount(), 0);
  c->redraw();
  EXPECT_EQ(l->pageState(1), PdfPageLayout::kPageDrawn);
  // Without a document nothing breaks.
  PdfPageView empty(100, 100);
  empty.requestStop();
  empty.cancelRenderingSafely();
  empty.stopBackgroundWork();
  EXPECT_EQ(empty.clearSearchHighlight(), 0);
  PdfIdleState idle;
  empty.getIdleState(&idle);
  EXPECT_EQ(idle.timer, 0);
}

}  // namespace

namespace {

// Two pictures (a 2 x 2 image drawn at 144 x 144 points, once more at
// 72 x 72) beside a line of text, on a page of 400 x 400 points.
std::string WritePicturePage(const std::string& path) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  const std::string content =
      "q 144 0 0 144 20 200 cm /Im1 Do Q q 72 0 0 72 250 50 cm /Im1 Do Q "
      "BT /F1 12 Tf 20 100 Td (some words) Tj ET";
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Resources << /XObject << /Im1 5 0 R "
        ">> /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /Contents 4 0 R >>");
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  const std::string pixels("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
  f.add("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
        "/BitsPerComponent 8 /Length 12 >>\nstream\n" + pixels + "\nendstream");
  f.finish();
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  return path;
}

TEST_F(PdfDocViewTest, APagesPicturesComeBackWithTheirPixelsAndViewRectangles) {
  path = WritePicturePage(::testing::TempDir() + "/pdf-docview-images-" + std::to_string(getpid()) + ".pdf");
  PdfPageView pv(400, 400);
  ASSERT_TRUE(pv.open(path.c_str(), nullptr, 1));
  pv.setViewMode(kPdfLayoutContinuous);
  // Nothing kept of the page's text yet: no answer.
  EXPECT_EQ(pv.collectPageImages(1), nullptr);
  for (int32_t i = 0; i < 40 && pv.hasPendingWork(); ++i) pv.step();
  ASSERT_NE(pv.backend()->getDisplayList(1), nullptr);
  ASSERT_NE(pv.backend()->textPage(1), nullptr);
  PdfPageImageList* list = pv.collectPageImages(1);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  PdfDocView* c = pv.controller();
  const float expect[2][4] = {{20, 56, 164, 200}, {250, 278, 322, 350}};  // points from the top
  for (int32_t i = 0; i < 2; ++i) {
    const PdfPageImage* image = list->at(i);
    EXPECT_EQ(image->page, 1);
    EXPECT_EQ(image->index, i);
    EXPECT_FALSE(image->bitmap.isEmpty());
    double l, t, r, b;
    c->pageToView(1, expect[i][0] * 300 / 72.0, expect[i][1] * 300 / 72.0, &l, &t);
    c->pageToView(1, expect[i][2] * 300 / 72.0, expect[i][3] * 300 / 72.0, &r, &b);
    EXPECT_NEAR(image->rect[0], l, 2) << i;
    EXPECT_NEAR(image->rect[1], t, 2) << i;
    EXPECT_NEAR(image->rect[2], r, 2) << i;
    EXPECT_NEAR(image->rect[3], b, 2) << i;
  }
  EXPECT_FALSE(pv.isBusy());
  delete list;
  EXPECT_EQ(pv.collectPageImages(2), nullptr);
}

// The page's pictures written for the host: a folder of the document's
// name under the base folder, one "<page>_page" folder, a JPEG (mode 1) or
// the raw rows (other modes) per picture; nothing for other pages.
TEST_F(PdfDocViewTest, APagesPicturesAreSavedUnderTheDocumentsName) {
  const std::string base = ::testing::TempDir() + "/pdf-pictures-" + std::to_string(getpid()) + "/";
  path = WritePicturePage(base.substr(0, base.size() - 1) + ".pdf");
  ASSERT_EQ(BMakeDirectory(base.c_str()), 1);
  PdfViewerInstall();
  ASSERT_NE(PdfViewerLoad(path.c_str(), nullptr, nullptr, nullptr), nullptr);
  auto* viewer = static_cast<PdfViewer*>(PdfViewerCurrent());
  PdfPageView& pv = *viewer->pageView();
  pv.setScreenSize(400, 400);
  pv.setViewMode(kPdfLayoutContinuous);
  for (int32_t i = 0; i < 200 && pv.hasPendingWork(); ++i) pv.step();
  ASSERT_NE(pv.backend()->textPage(1), nullptr);
  std::unique_ptr<PdfPageImageList> list(pv.collectPageImages(1));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const std::string folder = base + name.substr(0, name.size() - 4) + "/1_page/";
  auto fileSize = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    return in ? int64_t(in.tellg()) : int64_t(-1);
  };
  for (int32_t mode : {1, 0}) {
    EXPECT_EQ(viewer->savePagePictures(mode, base.c_str(), 1), 2) << mode;
    for (int32_t i = 1; i <= 2; ++i) {
      const krskia::SkiaBitmap& b = list->at(i - 1)->bitmap;
      const int32_t bits = b.config() == krskia::SkiaConfig::rgb565 ? 16 : 32;
      const std::string stem = folder + std::to_string(i) + "P(" + std::to_string(b.width()) + "_" +
                               std::to_string(b.height()) + ")";
      if (mode == 1) {
        std::ifstream in(stem + ".jpg", std::ios::binary);
        ASSERT_TRUE(in.good()) << stem;
        EXPECT_EQ(in.get(), 0xFF);
        EXPECT_EQ(in.get(), 0xD8);
      } else {
        EXPECT_EQ(fileSize(stem + "_" + std::to_string(bits) + "bit.raw"),
                  int64_t(b.width()) * b.height() * bits / 8)
            << stem;
      }
    }
  }
  // A page past the end, a page without pictures, a folder that cannot be made.
  EXPECT_EQ(viewer->savePagePictures(1, base.c_str(), 2), 0);
  EXPECT_EQ(viewer->savePagePictures(1, (path + "/").c_str(), 1), 0);
  PdfViewerClose();
  std::filesystem::remove_all(base);
}

}  // namespace

namespace {

TEST_F(PdfDocViewTest, PreparingTheVisiblePagesDrawsThemAfreshAndDropsTheOthersBitmaps) {
  path = WriteFile(6);
  PdfPageView pv(400, 300);
  ASSERT_TRUE(pv.open(path.c_str(), nullptr, 1));
  pv.setViewMode(kPdfLayoutContinuous);
  for (int32_t i = 0; i < 80 && pv.hasPendingWork(); ++i) pv.step();
  PdfDocBackend* b = pv.backend();
  PdfDocView* c = pv.controller();
  c->redraw();
  const int32_t first = c->firstVisiblePage(), last = c->lastVisiblePage();
  ASSERT_GE(first, 1);
  auto queuedScaled = [&](int32_t page) {
    for (int32_t i = 0; i < b->queuedRequests(); ++i) {
      const PdfQueuedRequest* r = b->queuedRequest(i);
      if (r->kind == 3 && r->page == page) return true;
    }
    return false;
  };
  // A value of 0 before any other does nothing.
  while (b->queuedRequests() > 0) b->runNextRequest();
  EXPECT_EQ(pv.prepareVisiblePages(0), 1);
  EXPECT_EQ(b->reflowWord(), 0);
  for (int32_t p = first; p <= last; ++p) EXPECT_FALSE(queuedScaled(p)) << p;
  EXPECT_EQ(pv.refreshVisiblePages(3, true), 1);
  EXPECT_EQ(b->reflowWord(), 3);
  int32_t recorded = 0;
  for (int32_t p = first; p <= last; ++p) {
    if (b->getDisplayList(p) == nullptr) continue;
    ++recorded;
    EXPECT_TRUE(queuedScaled(p)) << p;
  }
  EXPECT_GT(recorded, 0);
  for (int32_t p = 1; p <= pv.pageCount(); ++p) {
    if (p < first || p > last) EXPECT_FALSE(b->pageTable()->isReady(p, 0)) << p;
  }
  EXPECT_FALSE(pv.isBusy());
  PdfPageView empty(100, 100);
  EXPECT_EQ(empty.prepareVisiblePages(1), 0);
  EXPECT_EQ(empty.refreshVisiblePages(1, true), 0);
}

}  // namespace

namespace {

TEST_F(PdfDocViewTest, ThePageViewsDocumentQueriesAndTheirNeutralAnswers) {
  path = WriteFile(2);
  PdfPageView pv(400, 300);
  PdfPageView empty(400, 300);
  ASSERT_TRUE(pv.open(path.c_str(), nullptr, 2));
  pv.setViewMode(kPdfLayoutContinuous);
  struct Row {
    PdfPageView* view;
    int32_t current, width, height;
    bool zooms;
  } rows[] = {{&pv, 2, 144, 144, true}, {&empty, 1, 0, 0, false}};
  for (const Row& r : rows) {
    EXPECT_EQ(r.view->getCurrentPage(), r.current);
    EXPECT_EQ(r.view->getPageWidth(1), r.width);
    EXPECT_EQ(r.view->getPageHeight(2), r.height);
    EXPECT_EQ(r.view->getDocInfo("Title").length(), 0);
    EXPECT_EQ(r.view->getFitWidthZoom() > 0, r.zooms);
    EXPECT_EQ(r.view->getFitHeightZoom() > 0, r.zooms);
    EXPECT_FALSE(r.view->isAnimating());
    char a[8] = "x", b[8] = "x";
    int32_t word = 3;
    EXPECT_FALSE(r.view->findLinkInSelection(a, b, &word));
    EXPECT_EQ(word, 3);
  }
  EXPECT_EQ(pv.getDocInfo(nullptr).length(), 0);
}

}  // namespace

namespace {

// The annotation-selection tool: annotations of a made page, selected,
// found, counted and bounded.
TEST_F(PdfDocViewTest, ThePageToolKeepsTheSelectedAnnotations) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R 5 0 R 6 0 R] >>");
  f.add("<< /Type /Annot /Subtype /Square /Rect [10.7 20 50 60] /Border [0 0 3] >>");
  f.add("<< /Type /Annot /Subtype /Text /Rect [70 70 90 90] >>");
  f.add("<< /Type /Annot /Subtype /Ink /Rect [100 100 150 150] /InkList [[100 100 150 150]] >>");
  f.finish();
  PdfMemStream* stream = PdfTestStream("%PDF-1.4\n" + f.bytes);
  struct Free {
    PdfMemStream* s;
    ~Free() { delete s; }
  } freeStream{stream};  // the table borrows it: freed after the table
  PdfXRef xref(stream);
  ASSERT_TRUE(xref.isOk());
  PdfObject annots;
  annots.initArray(&xref);
  for (int num : {4, 5, 6}) {
    PdfObject ref;
    ref.initRef(num, 0);
    annots.array->add(&ref);
  }
  PdfPageAnnots list(&xref, nullptr, &annots);
  annots.free();
  ASSERT_EQ(list.getCount(), 3);
  PdfAnnot* square = list.get(0);
  PdfAnnot* note = list.get(1);
  PdfAnnot* ink = list.get(2);

  PdfPageObj tool(nullptr);
  EXPECT_TRUE(tool.isSelectionEmpty());
  EXPECT_EQ(tool.mode(), 3);
  EXPECT_EQ(tool.state(), 0);
  ASSERT_TRUE(tool.select(square, false));
  ASSERT_TRUE(tool.select(note, false));
  EXPECT_TRUE(tool.contains(square));
  EXPECT_FALSE(tool.contains(ink));
  EXPECT_EQ(tool.countShapes(), 1);
  // Selecting it again with replace keeps one, at the end.
  ASSERT_TRUE(tool.select(square, true));
  EXPECT_EQ(tool.count(), 2);
  ASSERT_TRUE(tool.select(ink, false));
  EXPECT_EQ(tool.countShapes(), 2);
  EXPECT_EQ(tool.find(ink), ink);

  int32_t b[4];
  PdfPageObj::getShapeBounds(b, square);  // truncated, grown by twice the border
  EXPECT_EQ(std::vector<int32_t>(b, b + 4), (std::vector<int32_t>{4, 14, 56, 66}));
  PdfPageObj::getShapeBounds(b, note);    // no shape
  EXPECT_EQ(std::vector<int32_t>(b, b + 4), (std::vector<int32_t>{0, 0, 0, 0}));
  PdfPageObj::getShapeBounds(b, ink);     // border 1: not grown
  EXPECT_EQ(std::vector<int32_t>(b, b + 4), (std::vector<int32_t>{100, 100, 150, 150}));

  EXPECT_FALSE(tool.isEditMode());
  tool.setSelectMode(5);
  EXPECT_TRUE(tool.isEditMode());
  const int32_t bounds[4] = {1, 2, 3, 4};
  tool.setBounds(bounds);
  tool.stop(false);  // the list only
  EXPECT_TRUE(tool.isSelectionEmpty());
  EXPECT_TRUE(tool.isEditMode());
  EXPECT_EQ(tool.state(), 0);
  tool.stop(true);
  EXPECT_FALSE(tool.isEditMode());
  EXPECT_EQ(tool.bounds()[0], 0);
  PdfPageTool base(nullptr);
  base.stop(true);
  EXPECT_EQ(base.state(), 4);
  EXPECT_TRUE(base.isSelectionEmpty());
}

}  // namespace

// Zoom rules and view geometry of the viewer's own page views: fit zooms,
// clamping, steps, zoom-state flags, zoom kept across page changes, the
// dragged-rectangle zoom, page centring, turned rectangles and sheet cells.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/cache/ViewerGeometry.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/zoom/ViewerViewGeometry.h"
#include "viewer/screen/zoom/ViewerZoom.h"
#include "viewer/screen/services/ViewerScreen.h"

namespace {

int g_dummyDocument = 0;

class ZoomRules : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ViewerResetProperties();
    *ViewerGetTextZoomSettings() = ViewerTextZoomSettings{};
    setScreen(720, 1280);
    view = std::make_unique<KrDocView>();
    view->m_pDocModel = &g_dummyDocument;
    view->m_nViewKind = 0;
    view->m_nResX = view->m_nResY = 96;
    setPage(600, 800);
    view->m_nZoom = 10000;
    view->m_nDefaultZoom = 7500;
    view->m_nZoomStep = 1000;
    view->m_nCurPage = 1;
    context()->m_pDocument = view.get();
  }
  void TearDown() override {
    context()->m_pDocument = nullptr;
    view.reset();
    KrTestHeap::TearDown();
  }
  void setScreen(int32_t w, int32_t h) {
    context()->m_nScreenWidth = context()->m_nCurScreenWidth = w;
    context()->m_nScreenHeight = context()->m_nCurScreenHeight = h;
  }
  // A page of w x h pixels at 100 % (at 96 dpi), however the extent is read.
  void setPage(int32_t w, int32_t h) {
    view->m_nPageW100 = w;
    view->m_nPageH100 = h;
    view->m_nPageW = w * 15;
    view->m_nPageH = h * 15;
  }
  std::unique_ptr<KrDocView> view;
};

// The zoom and text-mark settings are the engine context's: a second
// engine's opening or marking never shows in the first.
TEST_F(ZoomRules, ZoomSettingsBelongToTheirContext) {
  ViewerGetTextZoomSettings()->bOpening = 1;
  ViewerGetTextZoomSettings()->nCacheWindow = 4;
  KrEngineContext other;
  other.init(nullptr);
  KrSetContext(&other);
  EXPECT_EQ(ViewerGetTextZoomSettings()->bOpening, 0);
  EXPECT_EQ(ViewerGetTextZoomSettings()->nCacheWindow, 10);
  ViewerGetTextZoomSettings()->bMarkAllHits = 1;
  ViewerForgetProperties(&other);
  KrSetContext(context());
  EXPECT_EQ(ViewerGetTextZoomSettings()->bOpening, 1);
  EXPECT_EQ(ViewerGetTextZoomSettings()->nCacheWindow, 4);
  EXPECT_EQ(ViewerGetTextZoomSettings()->bMarkAllHits, 0);
}

TEST_F(ZoomRules, FitZoomsOfAPortraitPage) {
  const KrPoint e = ViewerGetPageExtent(view.get(), 10000, 1);
  ASSERT_EQ(e.x, 600);
  ASSERT_EQ(e.y, 800);
  EXPECT_EQ(ViewerGetFitZoom(view.get(), kViewerFitWidth), (720 - 8) * 10000 / 600);  // 11866
  EXPECT_EQ(ViewerGetFitZoom(view.get(), kViewerFitHeight), 1280 * 10000 / 800);
  EXPECT_EQ(ViewerGetFitZoom(view.get(), kViewerFitPage), 11866);
  // The focus reading mode keeps 23 pixels free.
  view->m_wFlags |= kDocViewRestricted;
  EXPECT_EQ(ViewerGetFitZoom(view.get(), kViewerFitWidth), (720 - 8 - 23) * 10000 / 600);
  // Quarter turns exchange the screen's sides.
  view->m_wFlags = 0;
  view->m_nRotation = 90;
  EXPECT_EQ(ViewerGetFitZoom(view.get(), kViewerFitWidth), (1280 - 8) * 10000 / 600);
  // The alternate display mode always answers its default zoom.
  view->m_nRotation = 0;
  view->m_wFlags = kDocViewAltMode;
  EXPECT_EQ(ViewerGetFitZoom(view.get(), kViewerFitWidth), 7500);
}

TEST_F(ZoomRules, FitZoomStaysPositiveAndBoundedOnExtremeScreens) {
  ViewerGetProperties()->nPageMargin = 10;
  setScreen(10, 10);  // smaller than its margins
  EXPECT_GE(ViewerGetFitZoom(view.get(), kViewerFitPage), 1);
  setScreen(4096, 4096);
  setPage(1, 1);
  EXPECT_EQ(ViewerGetFitZoom(view.get(), kViewerFitPage), kViewerMaxZoom);
  setPage(0, 0);  // an unknown page counts as one pixel
  EXPECT_EQ(ViewerGetFitZoom(view.get(), kViewerFitHeight), kViewerMaxZoom);
}

TEST_F(ZoomRules, SetZoomClampsByMode) {
  struct Case {
    uint16_t flags;
    int32_t hostFormat;
    int32_t from, request, expected;
  } cases[] = {
      {0, 0, 10000, 50000, 40000},                // zoom-in capped
      {kDocViewAltMode, 0, 10000, 50000, 20000},  // alternate mode cap
      {0, 0, 20000, 1000, 11866},                 // zoom-out stops at the fit zoom
      {0, 11, 20000, 1000, 10000},                // SMS documents stop at 100 %
      {kDocViewAltMode, 0, 10000, 1000, 7500},    // alternate mode: its default zoom
  };
  for (const Case& c : cases) {
    view->m_wFlags = c.flags;
    context()->m_docOptions.nHostFormatCode = static_cast<int8_t>(c.hostFormat);
    view->m_nZoom = c.from;
    EXPECT_EQ(ViewerSetZoom(view.get(), c.request), 1);
    EXPECT_EQ(view->m_nZoom, c.expected) << "request " << c.request << " flags " << c.flags;
    EXPECT_EQ(view->m_nPrevZoom, c.from);
  }
}

TEST_F(ZoomRules, SetZoomSpecialCases) {
  ViewerGetTextZoomSettings()->bVariableScale = 1;
  EXPECT_EQ(ViewerSetZoom(view.get(), 30000), 1);
  EXPECT_EQ(view->m_nZoom, 1000);
  ViewerGetTextZoomSettings()->bVariableScale = 0;

  ViewerGetProperties()->nDisplayMode = 1;  // any zoom accepted unchanged
  EXPECT_EQ(ViewerSetZoom(view.get(), 123), 1);
  EXPECT_EQ(view->m_nZoom, 123);
  EXPECT_EQ(ViewerSetZoom(view.get(), -5), 1);
  EXPECT_GE(view->m_nZoom, 1) << "a zoom of 0 or less would divide by zero later";
  ViewerGetProperties()->nDisplayMode = 0;

  view->m_pDocModel = nullptr;
  EXPECT_EQ(ViewerSetZoom(view.get(), 20000), -1);
  EXPECT_EQ(ViewerZoomToFit(view.get(), kViewerFitPage), -1);
  int32_t lo = 1, hi = 1;
  ViewerGetZoomRange(view.get(), &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  EXPECT_EQ(ViewerSetZoom(nullptr, 20000), -1);
}

// The word-processor and presentation views zoom to at most 200 % while
// their flags hold the small-zoom bit (the alternate display mode's), else
// to 400 %.
TEST_F(ZoomRules, WordProcessorViewsReachTheirLargestZoom) {
  const struct {
    int32_t kind;
    uint16_t flags;
    int32_t largest;
  } kCases[] = {
      {1, 0, 40000},
      {1, kDocViewAltMode, 20000},
      {3, 0, 40000},
      {3, kDocViewAltMode, 20000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind * 100 + c.flags);
    view->m_nViewKind = c.kind;
    view->m_wFlags = c.flags;
    int32_t lo = 0, hi = 0;
    ViewerGetZoomRange(view.get(), &lo, &hi);
    EXPECT_EQ(hi, c.largest);
    EXPECT_EQ(ViewerKwpSmallZoom(view.get()), c.flags != 0 ? 1 : 0);
  }
}

TEST_F(ZoomRules, ResetZoomSetsStepAndRange) {
  ViewerGetTextZoomSettings()->nZoomPhase = 5;
  ViewerResetZoom(view.get());
  EXPECT_EQ(view->m_nZoom, 11866);
  EXPECT_EQ(context()->m_nZoomMin, 11866);
  EXPECT_EQ(context()->m_nZoomMax, 40000);
  EXPECT_EQ(view->m_nZoomStep, (40000 - 11866) / 5 + 1);

  // Image documents get the fixed step unless zoom phases override it.
  ViewerGetTextZoomSettings()->nZoomPhase = 0;
  view->m_wDocKind = 16;
  ViewerResetZoom(view.get());
  EXPECT_EQ(view->m_nZoomStep, 1625);
}

TEST_F(ZoomRules, ZoomStateFlags) {
  view->m_wFlags = kDocViewAltMode;  // minimum 7500 (default zoom), maximum 20000
  view->m_nZoomStep = 1000;
  ViewerGetTextZoomSettings()->nZoomPhase = 5;
  struct Case {
    int32_t zoom, expected;
  } cases[] = {
      {7500 + 1000, kZoomStateNearMin | kZoomStateInside},  // exactly one step above
      {7500, kZoomStateBelowMax | kZoomStateFitPage | kZoomStateFitWidth | kZoomStateFitHeight},
      {20000, kZoomStateAtMax},
      {19000, kZoomStateNearMax | kZoomStateInside},
  };
  for (const Case& c : cases) {
    view->m_nZoom = c.zoom;
    EXPECT_EQ(ViewerGetZoomState(view.get()), c.expected) << c.zoom;
  }
  // Outside the alternate mode the step follows the zoom when no phases are set.
  view->m_wFlags = 0;
  ViewerGetTextZoomSettings()->nZoomPhase = 0;
  view->m_nZoomStep = 1000;
  view->m_nZoom = 11866;
  EXPECT_EQ(ViewerGetZoomState(view.get()),
            kZoomStateBelowMax | kZoomStateFitPage | kZoomStateFitWidth);
}

TEST_F(ZoomRules, ZoomForPageKeepsOrRestores) {
  view->m_nZoom = 20000;
  ViewerGetProperties()->bKeepZoom = 1;
  EXPECT_EQ(ViewerZoomForPage(view.get(), 15000, 1, 0), 20000);
  EXPECT_EQ(view->m_nPendingZoom, 15000);
  ViewerGetProperties()->bKeepZoom = 0;
  EXPECT_EQ(ViewerZoomForPage(view.get(), 0, 1, 0), 15000);
  EXPECT_EQ(view->m_nPendingZoom, 0);
  // A portrait page at or below the fit-to-width zoom takes the fit-to-width zoom.
  view->m_nZoom = 9000;
  EXPECT_EQ(ViewerZoomForPage(view.get(), 0, 1, 0), 11866);
  // Without a page change: the minimum when the current zoom is at or below it.
  EXPECT_EQ(ViewerZoomForPage(view.get(), 0, 0, 0), 11866);
  view->m_nZoom = 30000;
  EXPECT_EQ(ViewerZoomForPage(view.get(), 0, 0, 0), 30000);
}

TEST_F(ZoomRules, ZoomToRect) {
  view->m_nZoom = 11866;
  // A dragged rectangle without width zooms to the maximum.
  ViewerZoomToRect(view.get(), 100, 100, 100, 300);
  EXPECT_EQ(view->m_nZoom, kViewerMaxZoom);
  // A rectangle much smaller than the page zooms in up to the maximum.
  view->m_nZoom = 10000;
  view->m_nScrollX = view->m_nScrollY = 0;
  ViewerZoomToRect(view.get(), 300, 200, 150, 300);  // corners in any order, 150 x 100
  EXPECT_EQ(view->m_nZoom, 40000);
  // A rectangle beside the centred page does nothing.
  view->m_nZoom = 10000;
  ViewerZoomToRect(view.get(), 680, 1100, 700, 1200);
  EXPECT_EQ(view->m_nZoom, 10000);
}

TEST(ViewGeometry, RotateRectNegativeAngleEqualsPositive) {
  const KrRect r(10, 20, 110, 70);
  for (int32_t a : {0, 90, 180, 270}) {
    EXPECT_EQ(ViewerRotateRect(r, a - 360, 400, 300), ViewerRotateRect(r, a, 400, 300)) << a;
  }
  // Right angles land where a turned screen puts them (within the unit the
  // single-precision turn loses).
  for (int32_t a : {0, 90, 180, 270}) {
    const KrRect got = ViewerRotateRect(r, a, 400, 300);
    const KrRect want = ViewerTurnRect(r, a, 400, 300);
    EXPECT_LE(std::abs(got.left - want.left), 1) << a;
    EXPECT_LE(std::abs(got.top - want.top), 1) << a;
    EXPECT_LE(std::abs(got.right - want.right), 1) << a;
    EXPECT_LE(std::abs(got.bottom - want.bottom), 1) << a;
    EXPECT_LE(got.left, got.right);
    EXPECT_LE(got.top, got.bottom);
  }
}

TEST(ViewGeometry, VisiblePartScrolledOutAndCompare) {
  EXPECT_EQ(ViewerVisiblePart(KrRect(100, 100, 500, 700), KrRect(0, 0, 300, 200)),
            KrRect(0, 0, 200, 100));
  EXPECT_TRUE(ViewerVisiblePart(KrRect(100, 100, 500, 700), KrRect(0, 0, 50, 50)).isEmpty());
  const KrPoint out = ViewerScrolledOut(KrRect(-30, 5, 100, 100));
  EXPECT_EQ(out.x, 30);
  EXPECT_EQ(out.y, 0);
  const int32_t a[5] = {0, 0, 0, 4, 9};
  const int32_t b[5] = {0, 0, 0, 2, 9};
  EXPECT_EQ(ViewerCompareByRowColumn(a, a), -1);
  EXPECT_EQ(ViewerCompareByRowColumn(a, b), 1);
  EXPECT_EQ(ViewerCompareByRowColumn(b, a), -1);
}

TEST(ViewGeometry, TileMappingClipsToTheScreen) {
  KrRect src, dst;
  ASSERT_TRUE(ViewerTileDrawMapping(KrPoint(256, 0), 256, 256, KrRect(0, 0, 300, 200),
                                    KrPoint(100, 50), &src, &dst));
  EXPECT_EQ(dst, KrRect(156, 0, 300, 200));
  EXPECT_EQ(src, KrRect(0, 50, 144, 250));
  EXPECT_FALSE(ViewerTileDrawMapping(KrPoint(0, 0), 64, 64, KrRect(0, 0, 300, 200),
                                     KrPoint(1000, 0), &src, &dst));
}

TEST_F(ZoomRules, PageCentringOffset) {
  ViewerGetProperties()->byPageEdgeWidth = 6;
  struct Case {
    int32_t position, pageW, x;
  } cases[] = {
      {0, 600, 60 - 3}, {1, 600, 57}, {2, 600, 63},
      {3, 600, 63},     {4, 600, 60}, {2, 720, 0},  // exactly as wide as the screen
  };
  for (const Case& c : cases) {
    ViewerGetProperties()->byPageEdgePosition = static_cast<uint8_t>(c.position);
    EXPECT_EQ(ViewerPageCentringOffset(context(), c.pageW, 2000, 720, 1280).x, c.x) << c.position;
  }
  context()->m_docOptions.nFileFormat = 19;  // a spreadsheet is never centred
  const KrPoint p = ViewerPageCentringOffset(context(), 100, 100, 720, 1280);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
}

TEST_F(ZoomRules, ContinuousFitZoomAndExtentTracking) {
  ViewerPageSizeInfo info;
  EXPECT_EQ(ViewerLayoutFitZoom(info, view.get(), KrRect(0, 0, 720, 1280)), 0);
  EXPECT_TRUE(ViewerTrackPageExtent(&info, 9000, 12000, 96, 96));  // 600 x 800 px at 100 %
  EXPECT_EQ(info.nMaxWPx, 6);
  EXPECT_EQ(info.nMaxHPx, 8);
  EXPECT_FALSE(ViewerTrackPageExtent(&info, 9000, 100, 96, 96));
  EXPECT_TRUE(ViewerTrackPageExtent(&info, 9015, 100, 96, 96));  // 6.01 px: rounded up to even
  EXPECT_EQ(info.nMaxWPx, 6);
  EXPECT_EQ(ViewerLayoutFitZoom(info, view.get(), KrRect(0, 0, 720, 1280)),
            std::min(100 * (1280 - 8) / 8, 100 * (720 - 8) / 6));
}

// A sheet of 10 columns (the third a hidden run, the fifth and sixth 2000
// units wide) and 5 rows of the default height.
class FakeGrid : public ViewerSheetGrid {
 public:
  int32_t defaultColumnWidth() const override { return 1440; }
  int32_t defaultRowHeight() const override { return 288; }
  int32_t columnCount() const override { return 10; }
  int32_t rowCount() const override { return 5; }
  bool lookup(int32_t kind, int32_t index, int32_t* last, bool* hidden,
              int32_t* size) const override {
    if (kind != 0) return false;
    if (index == 2) {
      *last = 2;
      *hidden = true;
      *size = 1440;
      return true;
    }
    if (index == 4 || index == 5) {
      *last = 5;
      *hidden = false;
      *size = 2000;
      return true;
    }
    return false;
  }
};

// The scroll mask's bit 1 survives a direction along the screen's axis
// (right or left upright and upside down, down or up when turned), never
// for an image, always for a word-processor document.
TEST(ViewGeometry, ScrollDirectionFilterKeepsBitOneAlongTheAxis) {
  static const struct {
    uint16_t kind;
    int32_t rotation, direction, mask, kept;
  } kCases[] = {
      {1, 0, 1, 7, 7},    {1, 0, 4, 7, 7},     {1, 0, 2, 7, 5},     {1, 180, 8, 3, 1},
      {1, 90, 2, 7, 7},   {1, 270, 8, 2, 2},   {1, 90, 1, 7, 5},    {1, 270, 5, 6, 4},
      {16, 0, 1, 7, 5},   {16, 90, 2, 2, 0},   {2, 90, 1, 7, 7},    {0x1002, 0, 2, 7, 7},
      {1, 45, 2, 7, 7},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.rotation << " " << c.direction);
    KrDocView view;
    view.m_wDocKind = c.kind;
    view.m_nRotation = c.rotation;
    EXPECT_EQ(ViewerFilterScrollDirection(&view, c.direction, c.mask), c.kept);
  }
}

TEST(ViewGeometry, SheetCellsToPixelsAndBack) {
  FakeGrid grid;
  // Columns 0, 1 (96 px each), 2 hidden, 3 (96), 4 and 5 (133 px each).
  struct Case {
    int32_t col, row, x, y;
  } cases[] = {{0, 0, 0, 0}, {3, 1, 192, 19}, {6, 4, 288 + 266, 76}, {10, 0, 0, 0}, {0, 5, 0, 0}};
  for (const Case& c : cases) {
    const KrPoint p =
        ViewerSheetCellToPixel(&grid, KrPoint(c.col, c.row), KrPoint(0, 0), 96, 96, 10000);
    EXPECT_EQ(p.x, c.x) << c.col;
    EXPECT_EQ(p.y, c.y) << c.row;
  }
  EXPECT_EQ(ViewerSheetCellToPixel(nullptr, KrPoint(1, 1), KrPoint(0, 0), 96, 96, 10000).x, 0);

  const SheetCellAnchor start(KrPoint(0, 0), KrPoint(0, 0), KrPoint(0, 0));
  // 300 px = 4500 units: columns 0, 1 and 3 end at 4320, column 4 starts there.
  SheetCellAnchor a = ViewerSheetPixelToCell(&grid, start, KrPoint(300, 30), 96, 96, 10000);
  EXPECT_EQ(a.cellIndex.x, 4);
  EXPECT_EQ(a.cellOrigin.x, 4320);
  EXPECT_EQ(a.cellOffset.x, 180);
  EXPECT_EQ(a.cellIndex.y, 1);
  EXPECT_EQ(a.cellOffset.y, 450 - 288);
  // Past the last column the default width continues.
  a = ViewerSheetPixelToCell(&grid, start, KrPoint(2000, 0), 96, 96, 10000);
  EXPECT_GE(a.cellIndex.x, 10);
  EXPECT_EQ((30000 - a.cellOrigin.x) / 1440, 0);
}

}  // namespace

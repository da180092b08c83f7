// The viewer's steering of a workbook on view: zoom to a width, zoom around
// an anchor and its preview image, sheet positions in pixels, flings and
// pointer actions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/values/xlsTextBuffer.h"
#include "sheet/book/xlsSheet.h"
#include "storage/KrDecryptContext.h"
#include "tests/KrCorpusFiles.h"
#include "tests/sheet/XlsxFixture.h"
#include "tests/viewer/SheetViewTestSupport.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/sheetpages/SheetViewHost.h"
#include "viewer/sheet/SheetViewZoom.h"
#include "viewer/dispatch/KrActionEvent.h"
#include "viewer/host/KrHostMessage.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "viewer/events/KrFlickMotion.h"
#include "platform/BTime.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/zoom/ViewerZoom.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/cache/PageCache.h"

namespace {

constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

class SheetViewZoom : public SheetViewFixture {
 protected:
  void SetUp() override {
    SheetViewFixture::SetUp();
    KrGetContext()->m_nZoomMin = 2500;
    KrGetContext()->m_nZoomMax = 40000;
  }
  // A workbook whose first row is 600 twips high (30 pt), its first column
  // 2 x its default width; headings never shown.
  void open() {
    XlsxFixture f;
    f.sheets = {"<cols><col min=\"1\" max=\"1\" width=\"20\" customWidth=\"1\"/></cols><sheetData>"
                "<row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>"
                "<row r=\"40\"><c r=\"Z40\"><v>1</v></c></row></sheetData>"};
    open(f);
  }
  void open(const XlsxFixture& f) {
    ASSERT_TRUE(openWorkbook(f, TempName("sheet-view-zoom")));
    GetSheetFrame()->setHeadingMode(2);
    view->m_nViewKind = 2;
  }
  xlsSheet* sheet() { return GetSheetFrame()->getCurrentSheet(); }
};

uint16_t Pixel(const KrDib& dib, int32_t x, int32_t y) {
  const uint8_t* row = dib.bits() + static_cast<size_t>(y) * dib.bytesPerLine(32);
  return static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
}

uint16_t Rgb565(uint32_t colorref) {
  const uint32_t r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

TEST_F(SheetViewZoom, EveryOperationAnswersNothingWithoutAWorkbook) {
  SheetZoomRecord record;
  record.width = 7200;
  KrPoint origin(5, 5);
  int32_t x = 0, y = 0, w = 0, h = 0;
  EXPECT_EQ(SheetZoomEvent(view.get(), &record), 0);
  EXPECT_EQ(SheetSetZoom(view.get(), 20000, 0, 0), 0);
  EXPECT_EQ(view->m_nZoom, 10000);
  EXPECT_EQ(SheetLogToPanePixels(view.get(), 1, 600), 0);
  EXPECT_EQ(SheetGetScrollOrigin(view.get(), &origin), 0);
  EXPECT_EQ(SheetGetScreenPos(&x, &y, &w, &h), 0);
  EXPECT_EQ(SheetFlingEvent(view.get(), 0, 100), 0);
  EXPECT_EQ(SheetFlingStep(view.get()), 2);
  EXPECT_EQ(SheetPointerEvent(view.get(), 0, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(SheetZoomPreview(view.get()), nullptr);
}

TEST_F(SheetViewZoom, SheetPositionsBecomePixelsIndexByIndex) {
  open();
  const int32_t row1 = sheet()->getRowHeight(1);  // a default row
  const int32_t col0 = sheet()->getColumnWidth(0), col1 = sheet()->getColumnWidth(1);
  ASSERT_EQ(sheet()->getRowHeight(0), 600);
  ASSERT_GT(col0, col1);
  const struct {
    int32_t zoom, direction, position;
    int64_t twipsAt100;  // the position's pixels at 96 dpi are twips / 15 x zoom
  } cases[] = {
      {10000, 1, 0, 0},          {10000, 1, 300, 300},       {10000, 1, 600, 600},
      {10000, 1, 600 + row1, 600 + row1}, {20000, 1, 900, 900},  {10000, 0, col0 + col1, col0 + col1},
      {5000, 0, col0 / 2, col0 / 2},
  };
  for (const auto& c : cases) {
    view->m_nZoom = c.zoom;
    EXPECT_NEAR(SheetLogToPanePixels(view.get(), c.direction, c.position),
                static_cast<double>(c.twipsAt100) / 15.0 * c.zoom / 10000.0, 1.0)
        << c.zoom << " " << c.direction << " " << c.position;
  }
  // Hidden rows have no place: a position counts the shown rows only.
  view->m_nZoom = 10000;
  sheet()->setRowHeights(2, 2, 2 * row1, 0);
  sheet()->setRowsHidden(1, 1, true);
  // Half-way into row 2 (twice a default row) after row 0.
  EXPECT_NEAR(SheetLogToPanePixels(view.get(), 1, 600 + row1), (600 + row1) / 15.0, 1.0);
  EXPECT_EQ(sheet()->getRowHeight(1), 0);
}

TEST_F(SheetViewZoom, ZoomToAWidthFitsTheScreenAndIsCappedAtTheLargestZoom) {
  open();
  const struct {
    int32_t width;
    int32_t answer, zoom;
  } cases[] = {
      {7200, 1, 15000},    // 720 px / (7200 twips at 96 dpi = 480 px)
      {10800, 1, 10000},   // exactly the screen
      {21600, 1, 5000},
      {0, 0, 5000},        // nothing to fit: unchanged
      {-40, 0, 5000},
      {100, 1, 40000},     // capped
  };
  for (const auto& c : cases) {
    SheetZoomRecord record;
    record.width = c.width;
    EXPECT_EQ(SheetZoomEvent(view.get(), &record), c.answer) << c.width;
    EXPECT_EQ(view->m_nZoom, c.zoom) << c.width;
    EXPECT_EQ(GetSheetFrame()->getZoomPercent(), c.zoom) << c.width;
  }
}

TEST_F(SheetViewZoom, PinchZoomKeepsThePointUnderTheAnchorAndEndsItsMode) {
  open();
  xlsFrameViewState& state = GetSheetFrame()->viewState();
  // Held within the engine's range.
  const struct {
    int32_t asked, got;
  } clamps[] = {{1000, 2500}, {99999, 40000}, {12000, 12000}, {10000, 10000}};
  for (const auto& c : clamps) {
    EXPECT_EQ(SheetSetZoom(view.get(), c.asked, 0, 0), 1);
    EXPECT_EQ(view->m_nZoom, c.got) << c.asked;
  }
  view->m_nScrollX = view->m_nScrollY = 0;
  SheetSetZoomAnchor(view.get(), 100, 200);
  ASSERT_EQ(SheetSetZoom(view.get(), 20000, 1, 0), 1);
  EXPECT_EQ(state.zoomMode, 1);
  EXPECT_EQ(state.zoomBase, 10000);
  // The page point under (100, 200) was (100, 200); at twice the size it is
  // (200, 400), so the view scrolled by the anchor.
  EXPECT_EQ(view->m_nScrollX, 100);
  EXPECT_EQ(view->m_nScrollY, 200);
  // A further step keeps the base the pinch started from.
  ASSERT_EQ(SheetSetZoom(view.get(), 30000, 1, 0), 1);
  EXPECT_EQ(state.zoomBase, 10000);
  // The end leaves the zoom mode and forgets the anchor.
  ASSERT_EQ(SheetSetZoom(view.get(), 30000, 0, 0), 1);
  EXPECT_EQ(state.zoomMode, 0);
  EXPECT_EQ(state.anchorX, -1);
  EXPECT_EQ(SheetZoomPreview(view.get()), nullptr);
  KrPoint origin(0, 0);
  ASSERT_EQ(SheetGetScrollOrigin(view.get(), &origin), 1);
  EXPECT_EQ(origin.x, -view->m_nScrollX);
  EXPECT_EQ(origin.y, -view->m_nScrollY);
  int32_t x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(SheetGetScreenPos(&x, &y, &w, &h), 1);
  // 720 px at 300 % and 96 dpi: 720 x 15 / 3 twips.
  EXPECT_EQ(w, 3600);
  EXPECT_EQ(h, 6400);
  EXPECT_EQ(x, view->m_nScrollX * 5);
}

TEST_F(SheetViewZoom, ScrollingToAPositionAt100AndTheAreasExtent) {
  EXPECT_EQ(SheetScrollViewTo(view.get(), 10, 10), 0);
  EXPECT_EQ(SheetGetPaneExtent(view.get(), 0), 0);
  open();
  const int32_t w100 = SheetGetPaneExtent(view.get(), 0), h100 = SheetGetPaneExtent(view.get(), 1);
  // 26 columns (A to Z) and 40 rows, the first ones larger.
  EXPECT_GT(w100, 26 * sheet()->getColumnWidth(1) / 15);
  EXPECT_GT(h100, 40 * sheet()->getRowHeight(1) / 15);
  ASSERT_EQ(SheetSetZoom(view.get(), 20000, 0, 0), 1);
  EXPECT_NEAR(SheetGetPaneExtent(view.get(), 0), 2 * w100, 1);
  EXPECT_NEAR(SheetGetPaneExtent(view.get(), 1), 2 * h100, 1);
  view->m_nScrollX = view->m_nScrollY = 0;
  // (50, 120) at 100 % is (100, 240) at 200 %.
  EXPECT_EQ(SheetScrollViewTo(view.get(), 50, 120), 1);
  EXPECT_EQ(view->m_nScrollX, 100);
  EXPECT_EQ(view->m_nScrollY, 240);
  EXPECT_EQ(SheetScrollViewTo(view.get(), 50, 120), 0);  // already there
}

TEST_F(SheetViewZoom, PointerActionsMapToTheFrameCodesAndStopAFling) {
  const struct {
    int32_t action, code;
  } codes[] = {{0, 513}, {1, 512}, {2, 514}, {3, 515}, {4, 4353}, {5, 4352}, {6, 0}, {-1, 0}};
  for (const auto& c : codes) EXPECT_EQ(SheetPointerCode(c.action), c.code) << c.action;
  const struct {
    int32_t given, taken;
  } modifiers[] = {{16, 9}, {17, 17}, {0, 1}, {18, 1}};
  for (const auto& m : modifiers) EXPECT_EQ(SheetPointerModifier(m.given), m.taken) << m.given;
  open();
  xlsFrameViewState& state = GetSheetFrame()->viewState();
  view->m_nZoom = 20000;
  SheetRefreshAfterZoom(view.get(), 0);
  view->m_nScrollY = 0;
  // Flung upwards the sheet scrolls down; a press stops it.
  ASSERT_EQ(SheetFlingEvent(view.get(), 0, -300), 1);
  EXPECT_EQ(state.flingActive, 1);
  EXPECT_GT(view->m_nScrollY, 0);
  EXPECT_EQ(SheetPointerEvent(view.get(), 6, 10, 10, 0, 0, 0), 0);
  EXPECT_EQ(state.flingActive, 0);
  EXPECT_EQ(SheetPointerEvent(view.get(), 0, 10, 10, 16, 0, 0), 0);
  EXPECT_EQ(state.lastPointerCode, 513);
  EXPECT_EQ(state.lastPointerModifier, 9);
  // Flung downwards at the top, nothing moves: the fling stops at once.
  view->m_nScrollY = 0;
  ASSERT_EQ(SheetFlingEvent(view.get(), 0, 300), 1);
  EXPECT_EQ(state.flingActive, 0);
  EXPECT_EQ(SheetFlingStep(view.get()), 2);
}

class SheetZoomPreviewImage : public KrTestHeap {};

TEST_F(SheetZoomPreviewImage, TheCellAreaScalesAboutTheAnchorAndHeadingsStay) {
  KrDib source, target;
  ASSERT_EQ(source.create(100, 100, 16), 1);
  ASSERT_EQ(target.create(100, 100, 16), 1);
  // Heading bands 10 px (white), the cells red on the left half, blue on the right.
  ViewerDibFillRect(&source, KrRect(0, 0, 100, 100), kWhite);
  ViewerDibFillRect(&source, KrRect(11, 11, 55, 100), kRed);
  ViewerDibFillRect(&source, KrRect(55, 11, 100, 100), kBlue);
  SheetPreviewPanes panes;
  panes.headerEndX = panes.headerEndY = 10;
  // Zoomed in twice without an anchor: the left half fills the cell area.
  ASSERT_TRUE(SheetDrawZoomPreview(&target, &source, 2.0f, panes, -1, -1));
  EXPECT_EQ(Pixel(target, 90, 50), Rgb565(kRed));
  EXPECT_EQ(Pixel(target, 5, 50), Rgb565(kWhite));  // the row headings stay
  // About an anchor on the right, the right half stays under it.
  ASSERT_TRUE(SheetDrawZoomPreview(&target, &source, 2.0f, panes, 90, 50));
  EXPECT_EQ(Pixel(target, 90, 50), Rgb565(kBlue));
  // Zoomed out to half: the cells take the top-left quarter, white around.
  ViewerDibFillRect(&target, KrRect(0, 0, 100, 100), 0);
  ASSERT_TRUE(SheetDrawZoomPreview(&target, &source, 0.5f, panes, -1, -1));
  EXPECT_EQ(Pixel(target, 20, 20), Rgb565(kRed));
  EXPECT_EQ(Pixel(target, 50, 30), Rgb565(kBlue));
  EXPECT_EQ(Pixel(target, 80, 80), Rgb565(kWhite));
  // Nothing to scale.
  EXPECT_FALSE(SheetDrawZoomPreview(&target, &source, 0.0f, panes, -1, -1));
  KrDib empty;
  EXPECT_FALSE(SheetDrawZoomPreview(&target, &empty, 1.0f, panes, -1, -1));
}

TEST_F(SheetViewZoom, TheViewersZoomOfAWorkbookGoesThroughTheSheetView) {
  open();
  xlsFrame* frame = GetSheetFrame();
  const int32_t fileZoom = frame->getZoomPercent();
  // The host's first display asks a zoom: the workbook keeps the scale it
  // shows; so does a fit of the page.
  ASSERT_EQ(ViewerSetZoom(view.get(), 5000), 1);
  EXPECT_EQ(view->m_nZoom, 10000);
  EXPECT_EQ(frame->getZoomPercent(), fileZoom);
  ViewerSheetPrepareFit(view.get());
  ASSERT_EQ(ViewerSetZoom(view.get(), 100), 1);
  EXPECT_EQ(view->m_nZoom, 10000);
  EXPECT_EQ(frame->getZoomPercent(), fileZoom);
  EXPECT_EQ(frame->viewState().fitPending, 0);
  // Later zooms reach the sheet view.
  ASSERT_EQ(ViewerSetZoom(view.get(), 20000), 1);
  EXPECT_EQ(view->m_nZoom, 20000);
  EXPECT_EQ(frame->getZoomPercent(), 20000);
  ASSERT_EQ(ViewerSetZoom(view.get(), 90000), 1);
  EXPECT_EQ(view->m_nZoom, 40000);  // the largest zoom
  // Zooming out stops at the whole page, and within the engine's range.
  ASSERT_EQ(ViewerSetZoom(view.get(), 100), 1);
  EXPECT_EQ(view->m_nZoom, std::max(2500, ViewerGetFitZoom(view.get(), kViewerFitPage)));
  // A zoom about a point keeps that point where it is.
  ASSERT_EQ(SheetSetZoom(view.get(), 10000, 0, 0), 1);
  view->m_nScrollX = view->m_nScrollY = 0;
  ASSERT_EQ(ViewerZoomAbout(view.get(), 20000, 100, 200), 1);
  EXPECT_EQ(view->m_nScrollX, 100);
  EXPECT_EQ(view->m_nScrollY, 200);
  EXPECT_EQ(frame->viewState().anchorX, -1);  // used and forgotten
  // The origin as the viewer reads and sets it is the scroll position.
  ViewerSheetSetOrigin(view.get(), 30, 40);
  int32_t x = 0, y = 0;
  ViewerSheetGetOrigin(view.get(), &x, &y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
}

TEST_F(SheetViewZoom, ResizingAndResettingTheSheetView) {
  int32_t a = 0;
  EXPECT_EQ(ViewerResizeSheetView(view.get(), 0, 0, 0, 1, 1, 0), 0);
  EXPECT_EQ(SheetResetView(view.get(), 10, 10, 2, 1, 0, 0), 0);
  EXPECT_EQ(SheetScrollCommand(1, 10), 0);
  EXPECT_EQ(SheetSetPaneViewSize(10, 10), 0);
  EXPECT_EQ(SheetGetLoadedCounts(&a, &a, &a), 0);
  EXPECT_EQ(SheetReadHiddenPage(), 0);
  EXPECT_EQ(SheetSetPaneFlag(1), 0);
  EXPECT_EQ(SheetResizeToScreen(view.get(), 0), 0);
  EXPECT_EQ(SheetSetRCInfoFromPainter(view.get()), 0);
  EXPECT_EQ(SheetSyncLayout(view.get()), 0);
  EXPECT_EQ(SheetTextExtract(1, &a), "");
  open();
  xlsFrame* frame = GetSheetFrame();
  const xlsFrameViewState& state = frame->viewState();
  // Modes 0 and 1 fit the view to the screen (0 x 0: the engine's size).
  const struct {
    int32_t mode, answer, kind;
    uint8_t full;
  } modes[] = {{0, 1, 2, 0}, {1, 1, 4, 1}, {2, 0, 4, 1}, {-1, 0, 4, 1}};
  for (const auto& m : modes) {
    view->m_nPageState = 0;
    EXPECT_EQ(ViewerResizeSheetView(view.get(), m.mode, 0, 0, 1, 0, 0), m.answer) << m.mode;
    EXPECT_EQ(state.viewKind, m.kind) << m.mode;
    EXPECT_EQ(state.redrawFull, m.full) << m.mode;
    if (m.answer == 1) {
      EXPECT_EQ(view->m_nPageState, 2);
      EXPECT_EQ(state.viewWidth, 720);
      EXPECT_EQ(state.viewHeight, 1280);
      EXPECT_NE(view->m_pPageRecord, nullptr);  // made anew
      EXPECT_EQ(view->m_nCurPage, 1);
    }
  }
  EXPECT_EQ(state.displayFlagA, 1);
  EXPECT_EQ(state.displayFlagB, 0);
  // A reset takes its size and kind; sizes below 0 count as 0.
  const int32_t redraws = state.redrawCount;
  EXPECT_EQ(SheetResetView(view.get(), -5, 300, 1, 1, 0, 0), 1);
  EXPECT_EQ(state.viewWidth, 0);
  EXPECT_EQ(state.viewHeight, 300);
  EXPECT_EQ(state.redrawCount, redraws + 1);
  EXPECT_EQ(SheetResetView(view.get(), 5, 5, 3, 0, 0, 0), 1);
  EXPECT_EQ(state.redrawCount, redraws + 1);  // no redraw asked
  EXPECT_EQ(SheetSetPaneViewSize(640, -1), 1);
  EXPECT_EQ(state.paneWidth, 640);
  EXPECT_EQ(state.paneHeight, 0);
  EXPECT_EQ(SheetSetPaneFlag(7), 1);
  EXPECT_EQ(state.paneFlag, 1);
  EXPECT_EQ(SheetResizeToScreen(view.get(), 0), 1);
  EXPECT_EQ(state.viewWidth, 720);
  int32_t visible = -1, all = -1, hidden = -1;
  EXPECT_EQ(SheetGetLoadedCounts(&visible, &all, &hidden), 1);
  EXPECT_EQ(visible, 1);
  EXPECT_EQ(hidden, 0);
  EXPECT_EQ(SheetReadHiddenPage(), 1);  // none to read
  EXPECT_EQ(SheetSetRCInfoFromPainter(view.get()), 1);
  EXPECT_EQ(view->m_nSheetFirstRow, 0);
  view->m_nPageW = 0;
  EXPECT_EQ(SheetSyncLayout(view.get()), 1);
  EXPECT_GT(view->m_nPageW, 0);
  EXPECT_EQ(SheetTextExtract(1, &a), "a 1 ");
  EXPECT_EQ(a, 0);
  // No objects are selected on the page view.
  int32_t w = 5, h = 5;
  EXPECT_EQ(SheetGetFrameSize(&w, &h), 0);
  EXPECT_EQ(w, 0);
}

TEST_F(SheetViewZoom, ScrollCommandsMoveThePageView) {
  open();
  view->m_nZoom = 20000;
  ViewerUpdatePageExtent(view.get());
  view->m_nScrollX = view->m_nScrollY = 0;
  EXPECT_EQ(SheetScrollCommand(1, 50), 1);
  EXPECT_EQ(view->m_nScrollY, 50);
  EXPECT_EQ(view->m_nScrollX, 0);
  EXPECT_EQ(SheetScrollCommand(0, 30), 1);
  EXPECT_EQ(view->m_nScrollX, 30);
  EXPECT_EQ(SheetScrollCommand(0, -1000), 1);  // held at the page's start
  EXPECT_EQ(view->m_nScrollX, 0);
  EXPECT_EQ(SheetScrollCommand(0, -10), 0);  // nothing left to move
  EXPECT_EQ(SheetScrollCommand(1, 0), 0);
}

}  // namespace

namespace {

uint32_t g_flingTicks = 0;  // microseconds
uint32_t FlingTicks() { return g_flingTicks; }
const BClock kFlingClock = {FlingTicks, nullptr};

}  // namespace

TEST_F(SheetViewZoom, TheTimerCarriesAFlingOnUntilItStops) {
  g_flingTicks = 5000000;
  BSetClock(&kFlingClock);
  open();
  xlsFrameViewState& state = GetSheetFrame()->viewState();
  view->m_nZoom = 20000;
  SheetRefreshAfterZoom(view.get(), 0);
  view->m_nScrollY = 0;
  ASSERT_EQ(SheetFlingEvent(view.get(), 0, -300), 1);
  ASSERT_EQ(state.flingActive, 1);
  KrGestureRequest gesture;
  gesture.nType = 61;
  // One tick 30 ms later moves the sheet as far as the motion goes in 30 ms
  // (ticks are microseconds: read as milliseconds the step would be a
  // second's worth).
  KrFlickMotion motion;
  motion.velocity.x = state.flingVx;
  motion.velocity.y = state.flingVy;
  KrVector3 expected;
  KrFlickStep(&expected, &motion, 30);
  const int32_t before = view->m_nScrollY;
  g_flingTicks += 30000;
  uint8_t drain = 1;
  EXPECT_EQ(ProcessActionEvent(&drain, &gesture, nullptr), 1);
  EXPECT_EQ(drain, 0);
  EXPECT_EQ(view->m_nScrollY - before, -std::llround(expected.y));
  EXPECT_EQ(gesture.nType, 61) << "the fling goes on";
  // Ticks go on until the motion has died away; then the gesture ends.
  for (int i = 0; i < 200 && gesture.nType != 0; ++i) {
    g_flingTicks += 30000;
    ProcessActionEvent(&drain, &gesture, nullptr);
  }
  EXPECT_EQ(gesture.nType, 0);
  EXPECT_EQ(state.flingActive, 0);
  // A gesture the ticks do not continue is left alone and moves nothing.
  const int32_t rest = view->m_nScrollY;
  gesture.nType = 5;
  EXPECT_EQ(ProcessActionEvent(&drain, &gesture, nullptr), 1);
  EXPECT_EQ(view->m_nScrollY, rest);
  BSetClock(nullptr);
}

// What the host hears of a fling the timer carries on: each step answers
// as the flick's edit command 30 (message 37 with the step's answer) and
// then message 8; the stopping step (answer 2) also asks for a refresh.
namespace {

struct FlingHeard {
  int32_t event, code, answer;
};
std::vector<FlingHeard> g_flingHeard;
int32_t HearFling(void* message, intptr_t, void*) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  int32_t answer = 0;
  if (m->nCode == 37 && m->pPayload != nullptr) std::memcpy(&answer, m->pPayload, sizeof answer);
  g_flingHeard.push_back({m->nEvent, m->nCode, answer});
  return 1;
}

}  // namespace

TEST_F(SheetViewZoom, EachFlingStepIsToldToTheHost) {
  g_flingTicks = 5000000;
  BSetClock(&kFlingClock);
  open();
  xlsFrameViewState& state = GetSheetFrame()->viewState();
  view->m_nZoom = 20000;
  SheetRefreshAfterZoom(view.get(), 0);
  view->m_nScrollY = 0;
  ASSERT_EQ(SheetFlingEvent(view.get(), 0, -300), 1);
  KrGestureRequest gesture;
  gesture.nType = 61;
  uint8_t drain = 0;
  g_flingHeard.clear();
  g_flingTicks += 30000;
  ASSERT_EQ(ProcessActionEvent(&drain, &gesture, HearFling), 1);
  ASSERT_EQ(gesture.nType, 61);
  ASSERT_EQ(g_flingHeard.size(), 2u);
  EXPECT_EQ(g_flingHeard[0].event, 61);
  EXPECT_EQ(g_flingHeard[0].code, 37);
  EXPECT_EQ(g_flingHeard[0].answer, 1);
  EXPECT_EQ(g_flingHeard[1].event, 61);
  EXPECT_EQ(g_flingHeard[1].code, 8);
  for (int i = 0; i < 200 && gesture.nType != 0; ++i) {
    g_flingHeard.clear();
    g_flingTicks += 30000;
    ProcessActionEvent(&drain, &gesture, HearFling);
  }
  ASSERT_EQ(gesture.nType, 0);
  EXPECT_EQ(state.flingActive, 0);
  ASSERT_EQ(g_flingHeard.size(), 3u);
  EXPECT_EQ(g_flingHeard[0].code, 37);
  EXPECT_EQ(g_flingHeard[0].answer, 2);
  EXPECT_EQ(g_flingHeard[1].code, 8);
  EXPECT_EQ(g_flingHeard[2].code, 2048);
  // No fling running: nothing is told and the gesture ends.
  g_flingHeard.clear();
  gesture.nType = 61;
  EXPECT_EQ(ProcessActionEvent(&drain, &gesture, HearFling), 1);
  EXPECT_TRUE(g_flingHeard.empty());
  EXPECT_EQ(gesture.nType, 0);
  BSetClock(nullptr);
}

TEST_F(SheetViewZoom, APageShownTellsTheViewItsUsedRowsAndColumns) {
  open();
  // The last value stands in Z40.
  EXPECT_EQ(view->m_nSheetRows, 40);
  EXPECT_EQ(view->m_nSheetCols, 26);
}

TEST_F(SheetViewZoom, OriginAndScrollAvailabilityFollowTheSheetScroll) {
  int32_t v = -1, h = -1;
  EXPECT_EQ(SheetGetOrigin(view.get(), &v, &h), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(SheetGetScrollAvailability(&v, &h), 0);
  open();
  view->m_nScrollX = 30;
  view->m_nScrollY = 70;
  ASSERT_EQ(SheetGetOrigin(view.get(), &v, &h), 1);
  EXPECT_EQ(v, 70);
  EXPECT_EQ(h, 30);
  ASSERT_EQ(SheetGetScrollAvailability(&v, &h), 1);
  EXPECT_GT(v, 0) << "can go up";
  EXPECT_NE(h, 0) << "can go left";
  view->m_nScrollX = view->m_nScrollY = 0;
  SheetGetScrollAvailability(&v, &h);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(h, 0);
  // The painter's resolution notice reaches the frame.
  SheetPainterSetResolution(150, 0);
  EXPECT_EQ(GetSheetFrame()->getResolution(), 150);
}

namespace {

void Le16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Le32(std::string* out, uint32_t v) {
  Le16(out, v & 0xFFFF);
  Le16(out, v >> 16);
}
void Biff(std::string* out, uint16_t id, const std::string& data) {
  Le16(out, id);
  Le16(out, static_cast<uint32_t>(data.size()));
  *out += data;
}
std::string BiffBof(uint16_t type) {
  std::string d;
  Le16(&d, 0x0600);
  Le16(&d, type);
  d.append(12, '\0');
  return d;
}
std::string BiffNumber(uint16_t row, uint16_t col, double v) {
  std::string d;
  Le16(&d, row);
  Le16(&d, col);
  Le16(&d, 15);
  uint64_t bits = 0;
  std::memcpy(&bits, &v, 8);
  Le32(&d, static_cast<uint32_t>(bits));
  Le32(&d, static_cast<uint32_t>(bits >> 32));
  return d;
}

// A BIFF8 workbook stream of two sheets ("S1", "S2", a number in A1 of
// each, the second with a formula in B1), with an UNCALCED record in its
// globals when `uncalced`.
std::string TwoSheetBook(bool uncalced) {
  std::string g;
  Biff(&g, 0x0809, BiffBof(0x0005));
  if (uncalced) Biff(&g, 0x005E, std::string(2, '\0'));
  size_t bound[2];
  for (int i = 0; i < 2; ++i) {
    bound[i] = g.size() + 4;
    std::string b;
    Le32(&b, 0);
    b += std::string("\0\0\2\0S", 5);
    b.push_back(static_cast<char>('1' + i));
    Biff(&g, 0x0085, b);
  }
  Biff(&g, 0x000A, "");
  for (int i = 0; i < 2; ++i) {
    const uint32_t at = static_cast<uint32_t>(g.size());
    for (int k = 0; k < 4; ++k) g[bound[i] + k] = static_cast<char>((at >> (8 * k)) & 0xFF);
    Biff(&g, 0x0809, BiffBof(0x0010));
    Biff(&g, 0x0203, BiffNumber(0, 0, i + 1));
    if (i == 1) {
      // B1 = $A$1+1, with a stale cached 99.
      std::string f = BiffNumber(0, 1, 99);
      Le16(&f, 0);
      Le32(&f, 0);
      Le16(&f, 9);
      f += std::string("\x24\0\0\0\0\x1E\x01\0\x03", 9);
      Biff(&g, 0x0006, f);
    }
    Biff(&g, 0x000A, "");
  }
  return g;
}

// A compound file (512-byte sectors) holding `stream` as its "Workbook"
// stream: the header, one FAT sector, one directory sector, then the
// stream's sectors (the stream padded to at least 4096 bytes so that it
// lies in the regular sectors).
std::string CompoundFile(std::string stream) {
  if (stream.size() < 4096) stream.resize(4096, '\0');
  if (stream.size() % 512 != 0) stream.resize(stream.size() + 512 - stream.size() % 512, '\0');
  const uint32_t sectors = static_cast<uint32_t>(stream.size() / 512);
  std::string h("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  h.append(16, '\0');
  Le16(&h, 0x003E);
  Le16(&h, 3);
  Le16(&h, 0xFFFE);
  Le16(&h, 9);
  Le16(&h, 6);
  h.append(6, '\0');
  Le32(&h, 0);            // directory sectors (version 3)
  Le32(&h, 1);            // FAT sectors
  Le32(&h, 1);            // first directory sector
  Le32(&h, 0);
  Le32(&h, 4096);         // mini-stream cut-off
  Le32(&h, 0xFFFFFFFE);   // no mini FAT
  Le32(&h, 0);
  Le32(&h, 0xFFFFFFFE);   // no DIFAT sectors
  Le32(&h, 0);
  Le32(&h, 0);            // the FAT is sector 0
  for (int i = 1; i < 109; ++i) Le32(&h, 0xFFFFFFFF);
  std::string fat;
  Le32(&fat, 0xFFFFFFFD);
  Le32(&fat, 0xFFFFFFFE);
  for (uint32_t s = 0; s < sectors; ++s) Le32(&fat, s + 1 < sectors ? s + 3 : 0xFFFFFFFE);
  while (fat.size() < 512) Le32(&fat, 0xFFFFFFFF);
  auto entry = [](const char* name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    std::string e;
    const size_t n = std::strlen(name);
    for (size_t i = 0; i < n; ++i) Le16(&e, static_cast<uint8_t>(name[i]));
    e.resize(64, '\0');
    Le16(&e, n > 0 ? static_cast<uint32_t>(2 * (n + 1)) : 0);
    e.push_back(static_cast<char>(type));
    e.push_back(1);
    Le32(&e, 0xFFFFFFFF);
    Le32(&e, 0xFFFFFFFF);
    Le32(&e, child);
    e.append(36, '\0');
    Le32(&e, start);
    Le32(&e, size);
    Le32(&e, 0);
    return e;
  };
  std::string dir = entry("Root Entry", 5, 1, 0xFFFFFFFE, 0) +
                    entry("Workbook", 2, 0xFFFFFFFF, 2, static_cast<uint32_t>(stream.size())) +
                    entry("", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0) + entry("", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0);
  return h + fat + dir + stream;
}

}  // namespace

class SheetViewSwitch : public SheetViewZoom {
 protected:
  void openXls(bool uncalced) {
    path_ = "/tmp/sheet-view-switch-" + std::to_string(getpid()) + ".xls";
    const std::string bytes = CompoundFile(TwoSheetBook(uncalced));
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(ViewerLoadSheetDocument(view.get(), path_.c_str()), 1);
    int32_t page = 1;
    ASSERT_NE(ViewerRenderSheetPage(view.get(), &page), nullptr);
    ASSERT_EQ(GetSheetFrame()->getVisibleSheetCount(), 2);
    view->m_nViewKind = 2;
  }
  static std::string Shown(int32_t row, int32_t col) {
    xlsTextBuffer b;
    GetSheetFrame()->getCurrentSheet()->getPlainText(row, col, &b);
    std::string out;
    for (int32_t i = 0; i < b.getLength(); ++i) out += static_cast<char>(b.charAt(i));
    return out;
  }
  static std::array<int32_t, 4> Selected() {
    const xlsRange* r = GetSheetFrame()->getSelection()->getActiveRange();
    return r != nullptr ? std::array<int32_t, 4>{r->row1, r->col1, r->row2, r->col2} : std::array<int32_t, 4>{};
  }
};

TEST_F(SheetViewSwitch, TheCompactViewCarriesTheSelectionOverToTheSheetShown) {
  openXls(false);
  xlsFrame* frame = GetSheetFrame();
  const xlsFrameViewState& state = frame->viewState();
  // The full view starts over on each sheet: the sheet shows its own
  // selection, and the one left on the other sheet stays with that sheet.
  frame->getSelection()->select(2, 1, 4, 3, 2, 1);
  frame->viewState().viewKind = 0;
  ASSERT_EQ(ViewerSelectSheet(view.get(), 2), 1);
  EXPECT_EQ(frame->getCurrentPage(), 2);
  EXPECT_EQ(state.viewKind, 2);
  EXPECT_EQ(Selected(), (std::array<int32_t, 4>{0, 0, 0, 0}));
  ASSERT_EQ(ViewerSelectSheet(view.get(), 1), 1);
  EXPECT_EQ(Selected(), (std::array<int32_t, 4>{2, 1, 4, 3}));
  // The compact view is not reset and selects the same cells on the new sheet.
  frame->viewState().compactMode = 1;
  frame->viewState().viewKind = 0;
  frame->getSelection()->select(5, 2, 6, 4, 5, 2);
  ASSERT_EQ(ViewerSelectSheet(view.get(), 2), 1);
  EXPECT_EQ(frame->getCurrentPage(), 2);
  EXPECT_EQ(state.viewKind, 0);
  EXPECT_EQ(Selected(), (std::array<int32_t, 4>{5, 2, 6, 4}));
  EXPECT_EQ(frame->getActiveRow(), 5);
  EXPECT_EQ(frame->getActiveCol(), 2);
  // The sheet already shown keeps what it has.
  ASSERT_EQ(ViewerSelectSheet(view.get(), 2), 1);
  EXPECT_EQ(Selected(), (std::array<int32_t, 4>{5, 2, 6, 4}));
}

// A sheet switch leaves the picture cropping mode first, the crop kept.
TEST_F(SheetViewSwitch, ASheetSwitchLeavesTheCroppingMode) {
  openXls(false);
  xlsFrame* frame = GetSheetFrame();
  ASSERT_EQ(frame->insertPictureFile((KrCorpusDir() + "/images/basn6a08.png").c_str(), false, true, 300, 150), 1);
  ASSERT_EQ(frame->setCropMode(true), 1);
  (void)frame->takeHostNotice();
  ASSERT_EQ(ViewerSelectSheet(view.get(), 2), 1);
  EXPECT_EQ(frame->isCropMode(), 0);
  EXPECT_EQ(frame->takeHostNotice(), 7);  // the host is told the mode ended
  EXPECT_EQ(frame->getCurrentPage(), 2);
}

TEST_F(SheetViewSwitch, AStaleWorkbookIsRecalculatedOnceASheetIsRead) {
  const struct {
    bool uncalced;
    int32_t afterFirstSwitch, afterAll;
    const char* formula;  // B1 of sheet 2 as shown
  } kCases[] = {
      // Saved without recalculating: the switch that read sheet 2 (after
      // sheet 1 was read) recalculates once; switches to sheets already
      // read do not.
      {true, 1, 1, "3"},
      {false, 0, 0, "99"},
  };
  for (const auto& c : kCases) {
    openXls(c.uncalced);
    xlsFrame* frame = GetSheetFrame();
    EXPECT_EQ(frame->activation().recalc, c.uncalced ? 1 : 0) << c.uncalced;
    ASSERT_EQ(ViewerSelectSheet(view.get(), 2), 1);
    EXPECT_EQ(frame->viewState().recalcCount, c.afterFirstSwitch) << c.uncalced;
    EXPECT_EQ(Shown(0, 1), c.formula) << c.uncalced;
    EXPECT_EQ(frame->activation().recalc, 0) << c.uncalced;
    ASSERT_EQ(ViewerSelectSheet(view.get(), 1), 1);
    ASSERT_EQ(ViewerSelectSheet(view.get(), 2), 1);
    EXPECT_EQ(frame->viewState().recalcCount, c.afterAll) << c.uncalced;
    ViewerReleaseSheetDocument(view.get());
  }
}

TEST_F(SheetViewSwitch, TheLoadersRecalculationRequestIsCarriedOutOnce) {
  openXls(true);
  xlsFrame* frame = GetSheetFrame();
  xlsBook* book = frame->getBook();
  // The globals asked for it; the host's recalculation command does it, and
  // reading the second sheet afterwards asks nothing more.
  EXPECT_TRUE(book->isRecalcRequested());
  ASSERT_EQ(frame->recalculate(), 1);
  EXPECT_FALSE(book->isRecalcRequested());
  ASSERT_EQ(ViewerSelectSheet(view.get(), 2), 1);
  EXPECT_EQ(frame->viewState().recalcCount, 1);
  EXPECT_EQ(frame->activation().recalc, 0);
  ViewerReleaseSheetDocument(view.get());
  // A file saved after recalculating asks for none.
  openXls(false);
  EXPECT_FALSE(GetSheetFrame()->getBook()->isRecalcRequested());
}

TEST_F(SheetViewSwitch, TheLargestPageNumberSelectsTheFirstSheet) {
  openXls(false);
  xlsFrame* frame = GetSheetFrame();
  KrEngineContext* ctx = KrGetContext();
  ASSERT_EQ(ViewerSelectSheet(view.get(), 2), 1);
  ASSERT_EQ(frame->getCurrentPage(), 2);
  EXPECT_EQ(ViewerSelectSheet(view.get(), kSheetFirstPageRequest), 1);
  EXPECT_EQ(frame->getCurrentPage(), 1);
  EXPECT_EQ(view->m_nCurPage, 1);
  EXPECT_EQ(Shown(0, 0), "1");
  // Other pages past the sheets are refused, the load status cleared.
  for (int32_t page : {0, 3, -1, kSheetFirstPageRequest - 1}) {
    ctx->m_nLoadError = ctx->m_nOpenResult = 1;
    EXPECT_EQ(ViewerSelectSheet(view.get(), page), 0) << page;
    EXPECT_EQ(ctx->m_nLoadError, 0) << page;
    EXPECT_EQ(ctx->m_nOpenResult, 0) << page;
    EXPECT_EQ(frame->getCurrentPage(), 1) << page;
  }
}

TEST_F(SheetViewSwitch, ARefusedSheetGivesTheFramesStatusAsTheLoadStatus) {
  openXls(false);
  xlsFrame* frame = GetSheetFrame();
  KrEngineContext* ctx = KrGetContext();
  // The second sheet is gone from under the frame: it cannot be shown.
  xlsBook* book = frame->getBook();
  xlsObj* second = book->getAt(1);
  book->setAt(1, nullptr);
  ctx->m_nLoadError = 1;
  EXPECT_EQ(ViewerSelectSheet(view.get(), 2), -1);
  EXPECT_EQ(ctx->m_nLoadError, -1);
  EXPECT_EQ(frame->getCurrentPage(), 1);
  book->setAt(1, second);
  // With the sheet back, the switch works.
  EXPECT_EQ(ViewerSelectSheet(view.get(), 2), 1);
  EXPECT_EQ(Shown(0, 0), "2");
}

TEST_F(SheetViewSwitch, TheSheetShownStartsAtItsOriginWithItsMarksReset) {
  for (int32_t compact : {0, 1}) {
    openXls(false);
    xlsFrame* frame = GetSheetFrame();
    frame->viewState().compactMode = compact;
    // Scrolled and searched on the first sheet.
    view->m_nScrollX = 700;
    view->m_nScrollY = 1200;
    view->m_nFindWords[0] = 3;
    view->m_nFindWords[1] = 4;
    view->m_nSheetRows = view->m_nSheetCols = 0;
    ASSERT_EQ(ViewerSelectSheet(view.get(), 2), 1) << compact;
    EXPECT_EQ(view->m_nScrollX, 0) << compact;
    EXPECT_EQ(view->m_nScrollY, 0) << compact;
    EXPECT_EQ(view->m_nFindWords[0], 0) << compact;
    EXPECT_EQ(view->m_nFindWords[1], 0) << compact;
    EXPECT_EQ(view->m_nCurPage, 2) << compact;
    // The used rows and columns of the sheet shown (A1:B1).
    int32_t rows = 0, cols = 0;
    ASSERT_EQ(frame->checkMaxRC2Doc(&rows, &cols), 1);
    EXPECT_EQ(view->m_nSheetRows, rows) << compact;
    EXPECT_EQ(view->m_nSheetCols, cols) << compact;
    EXPECT_GT(view->m_nSheetCols, 0) << compact;
    ViewerReleaseSheetDocument(view.get());
  }
}

// The screen keeps a sheet's frozen rows and columns in place while it
// scrolls; a tile of the page image and a sheet without them scroll whole.
TEST_F(SheetViewZoom, TheScreenKeepsFrozenPanesInPlace) {
  static const struct {
    const char* pane;
    int32_t viewKind;
    bool frozenShows;
  } kCases[] = {
      {"<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" state=\"frozen\"/>", 2, true},
      {"<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" state=\"frozen\"/>", 5, false},
      {"", 2, false},
  };
  for (const auto& c : kCases) {
    XlsxFixture f;
    f.styles =
        "<fills count=\"4\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/>"
        "</patternFill></fill><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF0000FF\"/></patternFill>"
        "</fill></fills><cellXfs count=\"3\"><xf fillId=\"0\"/><xf fillId=\"2\"/><xf fillId=\"3\"/></cellXfs>";
    // A1 red; every cell of row 80 from B blue.
    std::string row80;
    for (char col = 'B'; col <= 'L'; ++col)
      row80 += std::string("<c r=\"") + col + "80\" s=\"2\"><v>1</v></c>";
    f.sheets = {std::string("<sheetViews><sheetView>") + c.pane + "</sheetView></sheetViews><sheetData>"
                "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row><row r=\"80\">" + row80 +
                "</row></sheetData>"};
    open(f);
    KrDib dib;
    ASSERT_EQ(dib.create(300, 200, 16), 1);
    ViewerDibFillRect(&dib, KrRect(0, 0, 300, 200), 0);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&dib));
    KrPainter* kept = view->m_pPainter;
    view->m_pPainter = &painter;
    view->m_nViewKind = c.viewKind;
    // Row 80 lies about 1,580 pixels down the page.
    view->m_nScrollX = 0;
    view->m_nScrollY = 1500;
    SheetPageRecord record;
    record.page = 1;
    ViewerPaintSheetRecord(view.get(), &record);
    view->m_pPainter = kept;
    int32_t red = 0, blue = 0;
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 300; ++x) {
        red += Pixel(dib, x, y) == Rgb565(kRed);
        blue += Pixel(dib, x, y) == Rgb565(kBlue);
      }
    EXPECT_EQ(red > 0, c.frozenShows) << c.pane << " kind " << c.viewKind;
    // Row 80 shows either way (under the frozen rows or not).
    EXPECT_GT(blue, 0) << c.pane << " kind " << c.viewKind;
    ViewerReleaseSheetDocument(view.get());
    std::remove(path_.c_str());
  }
}

// An XLS workbook is the sheet painter's view: it scrolls and steps by its
// sheet view's cells, not by a page; an XLSX, a markup document laid out by
// the word processor and the alternate display mode are not.
TEST_F(SheetViewSwitch, AnXlsIsDrawnByTheSheetPainterAndScrollsByItsSheet) {
  openXls(false);
  ASSERT_EQ(KrGetFileFormat(), 10);
  // The sheet's extent as a page of 6 columns and 9 rows tells it.
  view->m_nSheetCols = 6;
  view->m_nSheetRows = 9;
  EXPECT_EQ(ViewerIsSheetPainted(view.get()), 1);
  // The scroll state needs a layout and a document model; stand-ins do.
  static int64_t layout[8], model[8];
  view->m_pLayout = reinterpret_cast<ContinuousLayout*>(layout);
  view->m_pDocModel = model;
  struct Restore {
    KrDocView* v;
    ~Restore() {
      v->m_pLayout = nullptr;
      v->m_pDocModel = nullptr;
    }
  } restore{view.get()};

  // At the sheet's first cell: it can go on right and down, never turns a
  // page though the workbook has a second one.
  view->m_nScrollX = view->m_nScrollY = 0;
  view->nSheetOriginX = view->nSheetOriginY = 0;
  EXPECT_EQ(ViewerGetScrollState(view.get()), kScrollCanRight | kScrollCanDown);
  // At its last column and row (the origin two rows above the last).
  view->nSheetOriginX = view->m_nSheetCols - 1;
  view->nSheetOriginY = view->m_nSheetRows - 2;
  EXPECT_EQ(ViewerGetScrollState(view.get()), 0) << "no next-page bit at the end";
  // Scrolled into the sheet: up and left, and the bits are not turned.
  view->m_nScrollX = 30;
  view->m_nScrollY = 70;
  EXPECT_EQ(ViewerGetScrollOriginX(view.get()), 30);
  EXPECT_EQ(ViewerGetScrollOriginY(view.get()), 70);
  EXPECT_EQ(ViewerGetScrollState(view.get()), kScrollCanUp | kScrollCanLeft);
  view->m_nRotation = 90;
  EXPECT_EQ(ViewerGetScrollState(view.get()), kScrollCanUp | kScrollCanLeft);

  // Steps: a column or a row at a time, the axes swapped on a turned view.
  ViewerResizePageCache(view.get(), 2);
  EXPECT_EQ(ViewerGetScrollStepCount(view.get(), 0), view->m_nSheetRows);
  EXPECT_EQ(ViewerGetScrollStepCount(view.get(), 1), view->m_nSheetCols);
  view->m_nRotation = 0;
  EXPECT_EQ(ViewerGetScrollStepCount(view.get(), 0), view->m_nSheetCols);
  EXPECT_EQ(ViewerGetScrollStepCount(view.get(), 1), view->m_nSheetRows);

  // The current page size is the sheet page's, and the content origin
  // leaves the sheet's scroll alone.
  view->m_nSheetPageW = 12345;
  view->m_nSheetPageH = 23456;
  ViewerUpdateDefaultPageSize(view.get());
  EXPECT_EQ(ViewerGetProperties()->nDefaultPageW, 12345);
  EXPECT_EQ(ViewerGetProperties()->nDefaultPageH, 23456);
  // A page-table size is the viewer's page's, not the sheet's: the extent
  // is the sheet page's (1440 twips an inch at 96 dpi).
  auto* entry = static_cast<PageCacheEntry*>(view->m_pPageTable);
  entry->nPageTwipsW = entry->nPageTwipsH = 14400;
  view->m_nSheetPageW = 2880;
  view->m_nSheetPageH = 4320;
  const KrPoint extent = ViewerGetPageExtent(view.get(), 10000, 1);
  EXPECT_EQ(extent.x, 192);
  EXPECT_EQ(extent.y, 288);
  view->m_bShowPage = 0;
  ViewerApplyContentOrigin(view.get());
  EXPECT_EQ(view->m_nScrollX, 30);
  EXPECT_EQ(view->m_nScrollY, 70);

  // Not the sheet painter's: the alternate display mode, an XLSX, and the
  // markup kinds outside the viewer's own page view.
  view->m_wFlags |= kDocViewAltMode;
  EXPECT_EQ(ViewerIsSheetPainted(view.get()), 0);
  view->m_wFlags &= static_cast<uint16_t>(~kDocViewAltMode);
  struct Case {
    int32_t format, viewKind, painted;
  };
  for (const Case c : {Case{19, 2, 0}, Case{10, 2, 1}, Case{1, 0, 1}, Case{14, 0, 1}, Case{17, 0, 1},
                       Case{1, 1, 0}, Case{14, 3, 0}, Case{4, 0, 0}}) {
    KrSetFileFormat(c.format);
    view->m_nViewKind = c.viewKind;
    EXPECT_EQ(ViewerIsSheetPainted(view.get()), c.painted) << c.format << " kind " << c.viewKind;
  }
  EXPECT_EQ(ViewerIsSheetPainted(nullptr), 0);
  KrSetFileFormat(10);
  view->m_nViewKind = 2;
}

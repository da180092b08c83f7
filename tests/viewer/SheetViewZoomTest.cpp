// The viewer's steering of a workbook on view: zoom to a width, zoom around
// an anchor and its preview image, sheet positions in pixels, flings and
// pointer actions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "common/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "image/KrDib.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/xlsSheet.h"
#include "storage/KrDecryptContext.h"
#include "tests/sheet/XlsxFixture.h"
#include "viewer/KrDocView.h"
#include "viewer/SheetPage.h"
#include "viewer/SheetViewZoom.h"
#include "viewer/ViewerLifecycle.h"
#include "viewer/ViewerDibOps.h"

namespace {

constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

class SheetViewZoom : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrEngineContext* ctx = KrGetContext();
    ctx->m_status.nStatus = 1;
    ctx->m_nScreenWidth = ctx->m_nCurScreenWidth = 720;
    ctx->m_nScreenHeight = ctx->m_nCurScreenHeight = 1280;
    ctx->m_nZoomMin = 2500;
    ctx->m_nZoomMax = 40000;
    view = std::make_unique<KrDocView>();
    view->m_nResX = view->m_nResY = 96;
    view->m_nZoom = 10000;
    ctx->m_pDocument = view.get();
  }
  void TearDown() override {
    if (view) {
      ViewerReleaseSheetDocument(view.get());
      ViewerResizePageCache(view.get(), 0);
    }
    KrDestroyDecryptContext();
    KrGetContext()->m_pDocument = nullptr;
    view.reset();
    std::remove(path_.c_str());
    KrTestHeap::TearDown();
  }
  // A workbook whose first row is 600 twips high (30 pt), its first column
  // 2 x its default width; headings never shown.
  void open() {
    XlsxFixture f;
    f.sheets = {"<cols><col min=\"1\" max=\"1\" width=\"20\" customWidth=\"1\"/></cols><sheetData>"
                "<row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>"
                "<row r=\"40\"><c r=\"Z40\"><v>1</v></c></row></sheetData>"};
    path_ = "/tmp/sheet-view-zoom-" + std::to_string(getpid()) + ".xlsx";
    const std::string bytes = f.build();
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(ViewerLoadSheetDocument(view.get(), path_.c_str()), 1);
    int32_t page = 1;
    ASSERT_NE(ViewerRenderSheetPage(view.get(), &page), nullptr);
    GetSheetFrame()->setHeadingMode(2);
    view->m_nViewKind = 2;
  }
  xlsSheet* sheet() { return GetSheetFrame()->getCurrentSheet(); }
  std::unique_ptr<KrDocView> view;
  std::string path_;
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

}  // namespace

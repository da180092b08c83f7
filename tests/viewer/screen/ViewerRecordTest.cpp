// The view record and viewer start-up, page extents and scrolling, the view
// lifecycle (render buffers, page table, display modes, page moves) and the
// image helpers. The engine is started through the IInitialize event.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <cstdio>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap_p.h"
#include "common/services/KrUnits.h"
#include "image/KrDib.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrShapeObject.h"
#include "tests/KrCorpusFiles.h"
#include "tests/kwp/KmvTestWriter.h"
#include "kwp/records/KrPageText.h"
#include "kwp/records/KrRunList.h"
#include "viewer/screen/zoom/PageEntry.h"
#include "viewer/state/KrContextAccess.h"
#include "tests/viewer/KrDispatcherTestSupport.h"
#include "thread/KrThreadManager.h"
#include "viewer/host/HostThreadRecord.h"
#include "viewer/state/KrDocView.h"
#include "viewer/jobs/KrDocumentLoad.h"
#include "viewer/state/KrDocumentViewState.h"
#include "viewer/state/KrFileKind.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/cache/TileGrid.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/cache/ViewTile.h"
#include "viewer/sheet/ViewerScreenCompose.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/extent/ViewerDocView.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/extent/ViewerModeSwitch.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/views/ViewerJobQueue.h"

namespace {

using kr_test::InitRecord;
using kr_test::Send;

// A drawing record of a chosen kind at a position in twips.
class TestRecord : public KrDrawRecord {
 public:
  TestRecord(int32_t kind, int32_t left, int32_t top) : m_nKind(kind) {
    x = left;
    y = top;
    w = h = 100;
  }
  int32_t typeId() const override { return m_nKind; }

 private:
  int32_t m_nKind;
};

// Counts the deletions of slide-show objects.
struct CountedShowObject : KrDocView::SlideShowObject {
  explicit CountedShowObject(int* counter) : m_pCounter(counter) {}
  ~CountedShowObject() override { ++*m_pCounter; }
  int* m_pCounter;
};

// Twips for a length in pixels at 144 dpi and 100 %.
constexpr int32_t Twips(int32_t px) { return px * 10; }

class ViewerRecordTest : public kr_test::EngineFixture {
 protected:
  void SetUp() override {
    kr_test::EngineFixture::SetUp();
    ASSERT_EQ(Send(InitRecord(480, 800, 144)), 1);
    ViewerGetFileKindState()->docKind = 0;
    ctx->m_docOptions.nFileFormat = 0;
  }
  void TearDown() override {
    for (KrDocView* v : m_views) Release(v);
    ViewerGetFileKindState()->docKind = 0;
    kr_test::EngineFixture::TearDown();
  }

  // A view record set up as the opener does; released in TearDown.
  KrDocView* NewView() {
    auto* view = new KrDocView();
    ViewerInitDocView(view);
    m_views.push_back(view);
    return view;
  }
  static void Release(KrDocView* view) {
    delete static_cast<KrObjectList*>(view->m_pPageRecord);
    view->m_pPageRecord = nullptr;
    delete static_cast<KrRecordView*>(view->m_pDocModel);
    view->m_pDocModel = nullptr;
    if (view->m_pLayout == FakeLayout()) view->m_pLayout = nullptr;
    ViewerReleaseViewRecord(view);
    KrForgetViewState(view);
    delete view;
  }
  // A page of w x h pixels (144 dpi, 100 %) as the view's page record.
  static void SetPage(KrDocView* view, int32_t w, int32_t h) {
    auto* page = static_cast<KrObjectList*>(view->m_pPageRecord);
    if (!page) page = new KrObjectList();
    page->width = Twips(w);
    page->height = Twips(h);
    view->m_pPageRecord = page;
    ViewerUpdateDefaultPageSize(view);
  }
  // Stands for a layout object where the continuous layout is not built in.
  static ContinuousLayout* FakeLayout() {
    static int64_t storage[8];
    return reinterpret_cast<ContinuousLayout*>(storage);
  }

  std::vector<KrDocView*> m_views;
};

TEST_F(ViewerRecordTest, StartupRegistersTheHostThreadAndSetsViewerDefaults) {
  // The host thread's record holds the engine's turn and never runs work.
  EXPECT_EQ(KrGetCurrentThreadRecord(KrContextThreadManager(ctx)), &ctx->m_hostThreadState);
  HostThreadRecord& host = ctx->m_hostThreadState;
  EXPECT_EQ(host.run(ctx), ctx);
  EXPECT_EQ(ctx->m_bStarted, 1);

  const ViewerProperties* p = ViewerGetProperties();
  EXPECT_EQ(p->dwTileBgColor, 0xFFFFFFu);
  EXPECT_EQ(p->dwBgColor, 0xDCDCDCu);
  EXPECT_EQ(p->dwEdgeColor, 0x787878u);
  EXPECT_EQ(p->dwOutlineColor, 0xBEBEBEu);
  EXPECT_EQ(p->dwPageMapColor, 0x808080u);
  EXPECT_EQ(p->dwPageMapViewColor, 0x975300u);
  EXPECT_EQ(p->byPageEdgeWidth, 4);
  EXPECT_EQ(p->byPageEdgePosition, 0);
  EXPECT_EQ(p->bPageOutline, 1);
  EXPECT_EQ(p->nPageMargin, 4);
  EXPECT_EQ(p->wEngineFlags, 4);
  EXPECT_EQ(p->bShowPageOverlays, 1);
  EXPECT_EQ(ctx->m_docOptions.nWords[0], 180);
  EXPECT_EQ(ctx->m_docOptions.nWords[1], 100);
  EXPECT_EQ(ctx->m_docOptions.nWords[2], 3);
  EXPECT_EQ(KrGetEngineSetting(), 144);
}

TEST_F(ViewerRecordTest, InitDocViewSetsTheRecordDefaults) {
  KrDocView* v = NewView();
  EXPECT_EQ(v->m_nResX, 144);
  EXPECT_EQ(v->m_nResY, 144);
  EXPECT_EQ(v->m_nZoom, 5000);  // the first display replaces it
  EXPECT_EQ(v->m_nZoomStep, 2500);
  EXPECT_EQ(v->m_nPrevZoom, 5000);
  EXPECT_EQ(v->m_wFlags, 9);
  EXPECT_EQ(v->m_wSavedFlags, 9);
  EXPECT_EQ(v->m_nCurPage, 0);
  EXPECT_EQ(v->m_nRotation, 0);
  EXPECT_EQ(v->m_bShowPage, 1);
  EXPECT_EQ(v->m_nDefaultZoom, 7500);
  EXPECT_FLOAT_EQ(v->m_fScale, -1.0f);
  EXPECT_EQ(v->m_nTouchX, -1);
  EXPECT_EQ(v->m_nTouchY, -1);
  EXPECT_EQ(v->m_nModeWord, -1);
  EXPECT_EQ(v->m_rcMark.left, -1);
  EXPECT_EQ(v->m_rcMark.bottom, -1);
  EXPECT_EQ(v->m_rcInvalid.right, KrRect::kEmptyEdge);
  ASSERT_NE(v->m_pPainter, nullptr);
  ASSERT_NE(v->m_pPageGrid, nullptr);
  ASSERT_NE(v->m_pCounter, nullptr);
  EXPECT_EQ(*v->m_pCounter, 0);
  EXPECT_NE(v->m_pTypedArray, nullptr);
  EXPECT_EQ(v->m_pPageTable, nullptr);
  EXPECT_EQ(v->m_pDocModel, nullptr);
  // The event core's names reach the same words.
  KrDocumentViewState* names = KrViewStateOf(v);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->nZoom, 5000);
  names->nScrollY = 77;
  EXPECT_EQ(v->m_nScrollY, 77);
}

// The page grid's tiles are the document's frames: clearing them marks
// every tile to be painted again but keeps its pixels on screen meanwhile;
// a reset (a page move) empties the grid.
TEST_F(ViewerRecordTest, ClearingTheFramesKeepsTheirPixelsAndAResetEmptiesTheGrid) {
  KrDocView* v = NewView();
  TileGrid* grid = v->m_pPageGrid;
  ASSERT_NE(grid, nullptr);
  const KrRect area(0, 0, 250, 150);
  ASSERT_TRUE(grid->layout(10000, 100, 100, area, area));
  ASSERT_EQ(grid->tileCount(), 6);
  for (int32_t i = 0; i < grid->tileCount(); ++i) {
    ViewTile* tile = grid->tileAt(i);
    auto* image = new KrDib();
    ASSERT_TRUE(image->create(tile->rect.right - tile->rect.left, tile->rect.bottom - tile->rect.top, 16));
    tile->attachBitmap(image);
    tile->valid = (i % 2) == 0;  // some drawn, some not
  }
  ViewerClearFrames(v);
  ASSERT_EQ(grid->tileCount(), 6);
  for (int32_t i = 0; i < grid->tileCount(); ++i) {
    EXPECT_FALSE(grid->tileAt(i)->valid) << "tile " << i;
    EXPECT_NE(grid->tileAt(i)->bitmap, nullptr) << "tile " << i << " keeps its pixels";
  }
  ViewerResetFrameList(v);
  EXPECT_EQ(grid->tileCount(), 0);
  EXPECT_EQ(grid->zoom, 0);
  // Documents without a grid, and no document, are left alone.
  ViewerClearFrames(nullptr);
  ViewerResetFrameList(nullptr);
  TileGrid* kept = v->m_pPageGrid;
  v->m_pPageGrid = nullptr;
  ViewerClearFrames(v);
  ViewerResetFrameList(v);
  v->m_pPageGrid = kept;
}

// The layout's screen size is the record's old screen size, once a layout
// or a screen change recorded one.
TEST_F(ViewerRecordTest, TheLayoutScreenSizeIsTheRecordsOldScreenSize) {
  KrDocView* v = NewView();
  struct Row {
    int32_t w, h;
    bool known;
  } rows[] = {{0, 0, false}, {794, 0, false}, {-1, 1123, false}, {794, 1123, true}};
  for (const Row& r : rows) {
    v->m_nOldScreenW = r.w;
    v->m_nOldScreenH = r.h;
    int32_t out[2] = {7, 7};
    EXPECT_EQ(ViewerGetLayoutScreenSize(v, out), r.known) << r.w << "x" << r.h;
    EXPECT_EQ(out[0], r.known ? r.w : 7);
    EXPECT_EQ(out[1], r.known ? r.h : 7);
  }
  int32_t out[2] = {0, 0};
  EXPECT_FALSE(ViewerGetLayoutScreenSize(nullptr, out));
  EXPECT_FALSE(ViewerGetLayoutScreenSize(v, nullptr));
}

TEST_F(ViewerRecordTest, InitDocViewKeepsTheFullDocumentKindAndTheSheetRectangle) {
  ViewerGetFileKindState()->docKind = 4100;
  EXPECT_EQ(NewView()->m_wDocKind, 4100);
  // A spreadsheet outside the alternate mode keeps the all-zero rectangle.
  ctx->m_docOptions.nFileFormat = 10;
  KrDocView* sheet = NewView();
  EXPECT_EQ(sheet->m_rcInvalid.left, 0);
  EXPECT_EQ(sheet->m_rcInvalid.right, 0);
}

TEST_F(ViewerRecordTest, ReleasingTheRecordGivesEveryHeapByteBack) {
  // The heap counts the arenas it grew; a first round grows what the record
  // needs, and every later round must come back to the same count. A leak
  // shows only once it fills a new arena (64 KB), so there are rounds enough
  // for a small one to: the font list's names, lost every round, hid behind
  // three.
  auto round = [this] {
    auto* view = new KrDocView();
    ViewerInitDocView(view);
    ASSERT_NE(view->m_pFontList, nullptr);
    ASSERT_EQ(ViewerAllocRenderBuffer(view, 1, 480, 800), 1);
    ViewerResizePageCache(view, 12);
    ViewerReleaseViewRecord(view);
    EXPECT_EQ(view->m_pPainter, nullptr);
    EXPECT_EQ(view->m_pPageGrid, nullptr);
    EXPECT_EQ(view->m_pRenderBuffer, nullptr);
    EXPECT_EQ(view->m_pPageTable, nullptr);
    EXPECT_EQ(view->m_pFontList, nullptr);
    KrForgetViewState(view);
    delete view;
    KrHeapFlushQuarantine();  // sanitizer builds hold freed blocks back
  };
  round();
  const uint32_t before = ctx->m_pHeap->inUse;
  for (int i = 0; i < 40; ++i) round();
  EXPECT_EQ(ctx->m_pHeap->inUse, before);
}

TEST_F(ViewerRecordTest, SlideShowResetDeletesOwnedObjectsOnly) {
  KrDocView* v = NewView();
  ViewerResetSlideShowObjects(v);  // all null: only the fields
  int deleted = 0;
  v->m_pSlideShow[0] = new CountedShowObject(&deleted);
  v->m_pSlideShow[4] = new CountedShowObject(&deleted);
  v->m_bPlay = 1;
  v->m_nRequestW = 640;
  v->m_nSlideWords[2] = 9;
  ViewerResetSlideShowObjects(v);
  EXPECT_EQ(deleted, 2);
  for (auto* object : v->m_pSlideShow) EXPECT_EQ(object, nullptr);
  EXPECT_EQ(v->m_bPlay, 0);
  EXPECT_EQ(v->m_nRequestW, 0);
  EXPECT_EQ(v->m_nSlideWords[2], 0);
}

TEST_F(ViewerRecordTest, ResolutionOfZeroOrLessKeepsThePreviousOne) {
  KrDocView* v = NewView();
  ctx->m_pDocument = v;
  ViewerSetResolution(200, 0);
  EXPECT_EQ(KrGetEngineSetting(), 200);
  EXPECT_EQ(v->m_nResX, 200);
  EXPECT_EQ(v->m_nResY, 200);
  for (int16_t bad : {int16_t{0}, int16_t{-5}}) {
    ViewerSetResolution(bad, 0);
    EXPECT_EQ(KrGetEngineSetting(), 200);
    EXPECT_EQ(v->m_nResX, 200) << bad;
    // Every conversion keeps a divisor.
    EXPECT_EQ(KrPixelToLog(200, v->m_nResX, 10000), 1440);
  }
  ctx->m_pDocument = nullptr;
}

TEST_F(ViewerRecordTest, OpeningATextDocumentBuildsItsViewRecord) {
  const std::string path = KrCorpusDir() + "/text/sample-english.bom.txt";
  ASSERT_EQ(KrLoadDocument(path.c_str(), nullptr, kr_test::CallbackA), 1);
  KrDocView* v = ctx->m_pDocument;
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->m_bViewInitDone, 1);
  EXPECT_EQ(v->m_wDocKind, kViewerKindWord);
  EXPECT_NE(v->m_pPainter, nullptr);
  EXPECT_NE(v->m_pPageGrid, nullptr);
  EXPECT_EQ(v->m_bEngineOwned, 1);
  // A word document gets the continuous layout.
  EXPECT_NE(ctx->m_nOpenFlags & 0x20, 0);
  KrCloseDocument();
  EXPECT_EQ(ctx->m_pDocument, nullptr);
}

// ---- Render buffers.

TEST_F(ViewerRecordTest, RenderBufferSizesFollowTheLayoutRules) {
  ctx->m_nCurScreenWidth = 480;
  ctx->m_nCurScreenHeight = 320;
  struct Row {
    int32_t viewKind;
    int32_t recreate;
    int32_t w, h;
    int32_t bufferW, bufferH;
  } rows[] = {
      {0, 1, 480, 320, 800, 480},    // single, small screen: the standard size
      {0, 0, 480, 320, 480, 320},    // single, no buffer yet: exactly the screen
      {3, 1, 720, 1280, 720, 2560},  // double: page image and screen image
      {3, 1, 100, 100, 800, 960},    // double, small request: the standard size
      {1, 0, 200, 300, 200, 600},    // double, no buffer yet: exactly w x 2h
  };
  for (const Row& r : rows) {
    KrDocView* v = NewView();
    ViewerFreeRenderBuffer(v);  // whatever the layout made at set-up
    v->m_nViewKind = r.viewKind;
    ASSERT_EQ(ViewerAllocRenderBuffer(v, r.recreate, r.w, r.h), 1) << r.viewKind;
    EXPECT_EQ(v->m_nRenderW, r.bufferW) << r.viewKind << " " << r.w;
    EXPECT_EQ(v->m_nRenderH, r.bufferH) << r.viewKind << " " << r.w;
  }
}

TEST_F(ViewerRecordTest, ScreenImageIsRgb565InsideTheBufferAtEveryRotation) {
  for (int32_t rotation : {0, 90, 180, 270}) {
    KrDocView* v = NewView();
    v->m_nRotation = rotation;
    v->m_nViewKind = 1;
    ASSERT_EQ(ViewerAllocRenderBuffer(v, 0, 480, 800), 1);
    KrDib* screen = v->m_dibScreen.pDib;
    ASSERT_NE(screen, nullptr);
    int32_t w = 0, h = 0;
    screen->size(&w, &h);
    EXPECT_EQ(w, KrGetRotatedScreenWidth(rotation));
    EXPECT_EQ(h, KrGetRotatedScreenHeight(rotation));
    EXPECT_EQ(screen->bitCount(), 16);
    EXPECT_EQ(screen->bytesPerLine(8), 2 * w);
    // Both images lie inside the buffer, the screen after the page image.
    const uint8_t* start = v->m_pRenderBuffer;
    const uint8_t* end = start + v->m_nRenderBytes;
    EXPECT_GE(screen->bits(), v->m_dibScreen2.pDib->bits() + 480 * 800 * 2);
    EXPECT_LE(screen->bits() + int64_t{w} * h * 2, end);
    // Filled with 0xFF bytes (white).
    EXPECT_EQ(screen->bits()[0], 0xFF);
    EXPECT_EQ(screen->bits()[int64_t{w} * h * 2 - 1], 0xFF);
  }
}

TEST_F(ViewerRecordTest, ScreenImageFollowsTheTurnedScreen) {
  KrDocView* v = NewView();
  ViewerFreeRenderBuffer(v);
  EXPECT_EQ(ViewerGetScreenImage(v), nullptr);  // no image
  ASSERT_EQ(ViewerAllocRenderBuffer(v, 0, 480, 800), 1);
  v->m_nRotation = 90;
  KrDib* screen = ViewerGetScreenImage(v);
  ASSERT_NE(screen, nullptr);
  int32_t w = 0, h = 0;
  screen->size(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(screen->bitCount(), 16);
}

TEST_F(ViewerRecordTest, BareRecordsGetTheEventCoreStartValues) {
  KrDocView bare{};
  KrDocumentViewState* names = KrViewStateOf(&bare);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(bare.m_nZoom, 10000);
  EXPECT_EQ(names->nScrollAnchor[0], -1);
  // A record the viewer set up keeps its zoom when the open job resets it.
  KrDocView* v = NewView();
  v->m_nZoom = 6400;
  v->m_fScrollFraction = 0.5f;
  KrResetViewState(v);
  EXPECT_EQ(v->m_nZoom, 6400);
  EXPECT_FLOAT_EQ(v->m_fScrollFraction, -1.0f);
  KrForgetViewState(&bare);
}

TEST_F(ViewerRecordTest, RenderBufferFromTinyToLargestScreens) {
  for (int32_t side : {10, 4096}) {
    ctx->m_nCurScreenWidth = ctx->m_nCurScreenHeight = side;
    KrDocView* v = NewView();
    const int32_t ok = ViewerAllocRenderBuffer(v, 0, side, side);
    if (ok) {
      int32_t w = 0, h = 0;
      v->m_dibScreen.pDib->size(&w, &h);
      EXPECT_EQ(w, side);
      EXPECT_EQ(h, side);
    } else {
      EXPECT_EQ(v->m_pRenderBuffer, nullptr) << side;  // the budget refused: no half state
    }
    ViewerFreeRenderBuffer(v);
  }
}

TEST_F(ViewerRecordTest, RenderBufferOutOfBudgetFailsAndKeepsTheEngineUsable) {
  KrDocView* v = NewView();
  ViewerFreeRenderBuffer(v);
  const int32_t limit = ctx->m_pHeap->limit;
  ctx->m_pHeap->limit = static_cast<int32_t>(ctx->m_pHeap->inUse) + 200000;
  EXPECT_EQ(ViewerAllocRenderBuffer(v, 1, 2000, 2000), 0);
  EXPECT_EQ(v->m_pRenderBuffer, nullptr);
  ctx->m_pHeap->limit = limit;
  EXPECT_EQ(ViewerAllocRenderBuffer(v, 1, 480, 800), 1);
}

TEST_F(ViewerRecordTest, PageTableGrowsWithSpareEntriesAndFreesAtZero) {
  KrDocView* v = NewView();
  ViewerResizePageCache(v, 10);
  EXPECT_EQ(v->m_nPageTableCount, 10);
  auto* first = static_cast<PageCacheEntry*>(v->m_pPageTable);
  first[3].nWords[1] = 42;
  first[3].nPageW = 900;
  ViewerResizePageCache(v, 11);
  EXPECT_EQ(v->m_nPageTableCount, 523);
  auto* grown = static_cast<PageCacheEntry*>(v->m_pPageTable);
  EXPECT_EQ(grown[3].nWords[1], 42);  // moved over
  EXPECT_EQ(grown[3].nPageW, 0);      // sizes start again
  ViewerResizePageCache(v, 100);      // fits: nothing
  EXPECT_EQ(v->m_pPageTable, grown);
  ViewerResizePageCache(v, std::numeric_limits<int32_t>::max());  // cannot grow: kept
  EXPECT_EQ(v->m_pPageTable, grown);
  ViewerResizePageCache(v, 0);
  EXPECT_EQ(v->m_pPageTable, nullptr);
  EXPECT_EQ(v->m_nPageTableCount, 0);
}

// ---- Page extents and scrolling.

// The job area of the viewer's own queue is the part of the page on the
// screen (480 x 800), in page pixels; a page scrolled off the screen leaves
// an empty area, and the queue then has nothing to draw, only the page to
// render.
TEST_F(ViewerRecordTest, TheJobAreaIsThePartOfThePageOnTheScreen) {
  struct Row {
    int32_t pageW, pageH, scrollX, scrollY;
    int32_t area[4];
    int32_t work;  // the queue's answer for a page without an image
  } rows[] = {
      {1000, 1500, 0, 0, {0, 0, 480, 800}, kKrViewerJobRender | kKrViewerJobDraw},
      {1000, 1500, 600, 1000, {600, 1000, 1000, 1500}, kKrViewerJobRender | kKrViewerJobDraw},
      {300, 400, 0, 0, {0, 0, 300, 400}, kKrViewerJobRender | kKrViewerJobDraw},
      {300, 400, -50, -20, {0, 0, 300, 400}, kKrViewerJobRender | kKrViewerJobDraw},
      {1000, 1500, 2000, 0, {2000, 0, 2000, 800}, kKrViewerJobRender},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.pageW << "x" << row.pageH << " at " << row.scrollX << ","
                                    << row.scrollY);
    KrDocView* v = NewView();
    v->m_nZoom = 10000;
    SetPage(v, row.pageW, row.pageH);
    v->m_nScrollX = row.scrollX;
    v->m_nScrollY = row.scrollY;
    v->m_nCurPage = 1;
    alignas(8) uint8_t bytes[kKrCommandHeaderSize] = {};
    auto* command = reinterpret_cast<KrEngineCommand*>(bytes);
    command->nLength = kKrCommandHeaderSize;
    command->nCode = 17;
    void* area = ViewerGetJobArea(v);
    ASSERT_NE(area, nullptr);
    const auto* words = static_cast<const int32_t*>(area);
    EXPECT_EQ(std::vector<int32_t>(words, words + 4), std::vector<int32_t>(row.area, row.area + 4));
    // Only a viewer drawing its own pages takes jobs.
    EXPECT_EQ(ViewerSubmitJob(v, command, area), 0);
    KrViewStateOf(v)->nViewerMode = 1;
    EXPECT_EQ(ViewerSubmitJob(v, command, area), row.work);
    // The job made the page's image: its list yields that one page, once,
    // and the queue holds no more work.
    KrViewStateOf(v)->pPageImage = bytes;
    ViewerJobQueueStartList(v, command);
    EXPECT_EQ(ViewerJobQueueNextItem(v), kKrViewerJobItemPage);
    EXPECT_EQ(ViewerJobQueueNextItem(v), 0);
    ViewerJobQueueCloseList(v);
    EXPECT_EQ(ViewerSubmitJob(v, command, area), 0);
    KrViewStateOf(v)->pPageImage = nullptr;
    KrViewStateOf(v)->nViewerMode = 0;
  }
}

TEST_F(ViewerRecordTest, PageSizesRoundUpToEvenUnlessExact) {
  KrDocView* v = NewView();
  v->m_nZoom = 10000;
  SetPage(v, 801, 1001);
  EXPECT_EQ(ViewerGetPageWidth(v, 10000, 0), 802);
  EXPECT_EQ(ViewerGetPageWidth(v, 10000, 1), 801);
  EXPECT_EQ(ViewerGetPageHeight(v, 10000, 0), 1002);
  EXPECT_EQ(ViewerGetPageWidth(v, 20000, 1), 1602);
  const KrPoint extent = ViewerGetPageExtent(v, 10000, 1);
  EXPECT_EQ(extent.x, 802);
  EXPECT_EQ(extent.y, 1002);
  ViewerUpdatePageExtent(v);
  EXPECT_EQ(v->m_nPageW100, 802);
  EXPECT_EQ(v->m_nPageH100, 1002);
  // The largest zoom saturates instead of wrapping.
  SetPage(v, 1000000, 1000);
  const int32_t huge = ViewerGetPageWidth(v, std::numeric_limits<int32_t>::max(), 0);
  EXPECT_EQ(huge, 2147483646);
}

TEST_F(ViewerRecordTest, ScrollCommandsStayInsideThePage) {
  KrDocView* v = NewView();  // screen 480 x 800
  v->m_nZoom = 10000;
  SetPage(v, 1000, 2000);
  ctx->m_nScrollStep = 40;
  struct Row {
    int32_t startX, startY;
    uint8_t unit;
    int32_t command;
    int32_t x, y;
    int32_t moved;
  } rows[] = {
      {0, 10, 0, kViewerScrollUp, 0, 0, 1},  // a step of 40 stops at 0
      {0, 0, 0, kViewerScrollUp, 0, 0, 0},   // already at the top
      {0, 100, 0, kViewerScrollDown, 0, 140, 1},
      {0, 0, 2, kViewerScrollDown, 0, 1200, 1},    // unit 2: to the end in one call
      {0, 0, 1, kViewerScrollDown, 0, 800, 1},     // unit 1: one screen
      {500, 0, 0, kViewerScrollRight, 520, 0, 1},  // at most page - screen
      {520, 0, 2, kViewerScrollRight, 520, 0, 0},  // at the right edge
      {30, 0, 0, kViewerScrollLeft, 0, 0, 1},
      {0, 0, 0, 99, 0, 0, 0},  // not a scroll command
  };
  for (const Row& r : rows) {
    v->m_nScrollX = r.startX;
    v->m_nScrollY = r.startY;
    v->m_nScrollUnit = r.unit;
    EXPECT_EQ(ViewerScrollByCommand(v, r.command), r.moved) << r.command << " " << r.startY;
    EXPECT_EQ(v->m_nScrollX, r.x) << r.command;
    EXPECT_EQ(v->m_nScrollY, r.y) << r.command;
  }
  v->m_nScrollX = v->m_nScrollY = 0;
  v->m_nScrollUnit = 0;
  const KrPoint delta = ViewerScrollCommandDelta(v, kViewerScrollDown);
  EXPECT_EQ(delta.x, 0);
  EXPECT_EQ(delta.y, 40);
}

TEST_F(ViewerRecordTest, ScrollingAtTheLargestZoomNeverOverflows) {
  KrDocView* v = NewView();
  SetPage(v, 1000000, 2000000);  // beyond the 32-bit range at this zoom
  v->m_nZoom = std::numeric_limits<int32_t>::max();
  v->m_nScrollUnit = 2;  // "to the end" steps: a few reach the end of this page
  for (int i = 0; i < 8 && ViewerScrollByCommand(v, kViewerScrollRight); ++i) {
  }
  EXPECT_EQ(v->m_nScrollX, 2147483646 - 480);
  for (int i = 0; i < 8 && ViewerScrollByCommand(v, kViewerScrollDown); ++i) {
  }
  EXPECT_EQ(v->m_nScrollY, 2147483646 - 800);
  EXPECT_EQ(ViewerScrollByDelta(v, std::numeric_limits<int32_t>::max(), 0), 1);
  EXPECT_EQ(v->m_nScrollX, 2147483646 - 480);
  EXPECT_EQ(ViewerScrollByDelta(v, std::numeric_limits<int32_t>::min(), 0), 1);
  EXPECT_EQ(v->m_nScrollX, 0);
  EXPECT_EQ(ViewerScrollByDelta(v, 0, 0), 0);
  ViewerClampScrollOrigin(v, std::numeric_limits<int32_t>::max(), 0);
  EXPECT_EQ(v->m_nScrollX, 2147483646 - 480);
}

// A workbook view scrolls over its sheet's screen, the rows and columns to
// the sheet's last ones, which the sheet pages measure: its page is only the
// print page of the used area, and the view's scroll state (from the
// sheet's row and column extents) says it scrolls on past that. Without the
// sheet's measure it scrolls over its page.
bool WideSheetScreen(KrDocView*, int32_t, int32_t* width, int32_t* height) {
  *width = 3000;
  *height = 9000;
  return true;
}

TEST_F(ViewerRecordTest, AWorkbookViewScrollsOverItsSheetsScreen) {
  KrDocView* v = NewView();
  v->m_nZoom = 10000;
  ctx->m_docOptions.nFileFormat = 10;
  v->m_nSheetPageW = Twips(1000);
  v->m_nSheetPageH = Twips(1200);
  struct Case {
    ViewerSheetScreenExtentFn extent;
    int32_t maxX, maxY;
  } cases[] = {{&WideSheetScreen, 3000 - 480, 9000 - 800}, {nullptr, 1000 - 480, 1200 - 800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extent != nullptr ? "the sheet's screen" : "the page");
    ViewerInstallSheetScreenExtent(c.extent);
    v->m_nScrollX = v->m_nScrollY = 1 << 20;
    ViewerClampScrollOrigin(v, 0, 0);
    EXPECT_EQ(v->m_nScrollX, c.maxX);
    EXPECT_EQ(v->m_nScrollY, c.maxY);
    v->m_nScrollX = v->m_nScrollY = 0;
    ViewerScrollBy(v, -(1 << 20), -(1 << 20));
    EXPECT_EQ(v->m_nScrollX, c.maxX);
    EXPECT_EQ(v->m_nScrollY, c.maxY);
  }
  ViewerInstallSheetScreenExtent(ViewerSheetScreenExtent);
  ctx->m_docOptions.nFileFormat = 0;
}

TEST_F(ViewerRecordTest, SmallPageInAViewerPageViewStaysAtZero) {
  KrDocView* v = NewView();
  v->m_nZoom = 10000;
  SetPage(v, 300, 500);  // smaller than the 480 x 800 screen
  v->m_nScrollX = 50;
  ViewerScrollBy(v, 0, 0);
  EXPECT_EQ(v->m_nScrollX, 0);
  EXPECT_EQ(v->m_nScrollY, 0);
}

TEST_F(ViewerRecordTest, ScrollStateBitsTurnWithTheView) {
  KrDocView* v = NewView();
  if (!v->m_pLayout) v->m_pLayout = FakeLayout();
  v->m_pDocModel = new KrRecordView();
  v->m_nZoom = 10000;
  SetPage(v, 480, 2000);  // as wide as the screen, taller
  ctx->m_docOptions.nPageCount = 5;
  v->m_nCurPage = 3;
  EXPECT_EQ(ViewerGetScrollState(v), kScrollCanDown | kScrollHasPrevPage);  // 24
  v->m_nRotation = 90;
  ctx->m_nCurScreenWidth = 800;  // the turned screen shows the same 480 x 800
  ctx->m_nCurScreenHeight = 480;
  EXPECT_EQ(ViewerGetScrollState(v), kScrollCanLeft | kScrollHasPrevPage);  // 17
  v->m_nRotation = 0;
  ctx->m_nCurScreenWidth = 480;
  ctx->m_nCurScreenHeight = 800;
  v->m_nScrollY = 1200;  // at the bottom: the next page is open
  EXPECT_EQ(ViewerGetScrollState(v), kScrollCanUp | kScrollHasNextPage);
  v->m_pDocModel = nullptr;
  EXPECT_EQ(ViewerGetScrollState(v), 0);  // no document model
}

// A flick turns the page only when the view has reached an edge with a page
// beyond it, and turns back to none while a screen change's layout is due.
TEST_F(ViewerRecordTest, AFlickTurnsPagesOnlyPastAnEdgeWithAPageBeyond) {
  KrDocView* v = NewView();
  if (!v->m_pLayout) v->m_pLayout = FakeLayout();
  KrRecordView model;
  v->m_pDocModel = &model;
  v->m_nZoom = 10000;
  SetPage(v, 480, 2000);  // as wide as the 480 x 800 screen, taller
  struct Row {
    int32_t pages, page, scrollY;
    bool turns;
  } rows[] = {
      {5, 3, 0, true},      // at the top of page 3: page 2 is before it
      {5, 3, 600, false},   // inside the page: it scrolls
      {5, 3, 1200, true},   // at the bottom: page 4 follows
      {1, 1, 0, false},     // one page, at its top
      {1, 1, 1200, false},  // and at its bottom
      {5, 1, 0, false},     // the first page's top
      {5, 5, 1200, false},  // the last page's bottom
  };
  for (const Row& r : rows) {
    ctx->m_docOptions.nPageCount = r.pages;
    v->m_nCurPage = r.page;
    v->m_nScrollY = r.scrollY;
    EXPECT_EQ(ViewerCanTurnPages(v), r.turns) << "page " << r.page << " of " << r.pages << " at " << r.scrollY;
  }
  v->m_pDocModel = nullptr;
  EXPECT_FALSE(ViewerCanTurnPages(v));  // nothing open
  EXPECT_FALSE(ViewerCanTurnPages(nullptr));

  EXPECT_FALSE(ViewerHasPendingLayout(v));
  v->m_bRelayoutPending = 1;
  EXPECT_TRUE(ViewerHasPendingLayout(v));
  v->m_bRelayoutPending = 0;
  EXPECT_FALSE(ViewerHasPendingLayout(nullptr));
}

// A pinch or a drag in progress shows the page as its grid holds it,
// stretched to the gesture's zoom at the gesture's offset; the screen
// around it takes the colour around pages.
TEST_F(ViewerRecordTest, ThePageImageIsDrawnAtTheGesturesZoomAndOffset) {
  KrDocView* v = NewView();
  SetPage(v, 200, 300);
  v->m_nZoom = 10000;
  ASSERT_EQ(ViewerAllocRenderBuffer(v, 0, 480, 800), 1);
  KrDib* screen = v->m_dibScreen.pDib;
  ASSERT_NE(screen, nullptr);
  TileGrid* grid = v->m_pPageGrid;
  ASSERT_NE(grid, nullptr);
  const KrRect area(0, 0, 200, 300);
  ASSERT_TRUE(grid->layout(10000, 100, 100, area, area));
  for (int32_t i = 0; i < grid->tileCount(); ++i) {
    ViewTile* tile = grid->tileAt(i);
    auto* image = new KrDib();
    ASSERT_TRUE(image->create(tile->rect.right - tile->rect.left, tile->rect.bottom - tile->rect.top, 16));
    image->fill(0xFF0000, 255);  // blue
    tile->attachBitmap(image);
    tile->valid = true;
  }
  auto pixel = [&](int32_t x, int32_t y) {
    const uint8_t* row = screen->bits() + static_cast<int64_t>(y) * screen->bytesPerLine(8);
    return static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
  };
  constexpr uint16_t kBlue = 0x001F;
  struct Row {
    int32_t zoom, dx, dy, w, h;  // the page on the screen: (dx, dy) and w x h
  } rows[] = {{10000, 40, 60, 200, 300}, {5000, 10, 20, 100, 150}, {20000, 20, 50, 400, 600}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.zoom);
    screen->fill(0x00FF00, 255);  // green: what the screen showed before
    ViewerDrawPageImageAt(v, r.zoom, r.dx, r.dy);
    EXPECT_EQ(pixel(r.dx + 1, r.dy + 1), kBlue);
    EXPECT_EQ(pixel(r.dx + r.w - 2, r.dy + r.h - 2), kBlue);
    EXPECT_NE(pixel(r.dx + r.w + 8, r.dy + r.h / 2), kBlue);  // past the page
    EXPECT_NE(pixel(r.dx / 2, r.dy / 2), kBlue);               // before it
    EXPECT_NE(pixel(479, 799), 0x07E0) << "the old screen is gone";
  }
  // A page dragged past the screen's top-left corner covers what it meets.
  ViewerDrawPageImageAt(v, 20000, -100, -200);
  EXPECT_EQ(pixel(0, 0), kBlue);
  EXPECT_EQ(pixel(299, 399), kBlue);
  EXPECT_NE(pixel(320, 300), kBlue);
  // Nothing to draw from: no grid tiles, no zoom, no view.
  ViewerDrawPageImageAt(v, 0, 0, 0);
  ViewerDrawPageImageAt(nullptr, 10000, 0, 0);
}

TEST_F(ViewerRecordTest, GrowingScreenKeepsThePageCentred) {
  KrDocView* v = NewView();
  ViewerProperties* p = ViewerGetProperties();
  v->m_nScrollX = 200;
  v->m_nScrollY = 100;
  ViewerKeepPageCentred(v, 580, 800, 480, 800);  // 100 wider, edge 4 at position 0
  EXPECT_EQ(v->m_nScrollX, 200 - 50 + 2);
  EXPECT_EQ(v->m_nScrollY, 100);
  p->byPageEdgePosition = 2;
  ViewerKeepPageCentred(v, 580, 900, 580, 800);
  EXPECT_EQ(v->m_nScrollY, 100 - 50 - 2);
  ViewerKeepPageCentred(v, 500, 900, 580, 900);  // shrank: nothing
  EXPECT_EQ(v->m_nScrollX, 152);
}

TEST_F(ViewerRecordTest, TouchCentreAndStepCounts) {
  KrDocView* v = NewView();
  KrPoint c = ViewerGetTouchCentre(v);
  EXPECT_EQ(c.x, 240);
  EXPECT_EQ(c.y, 400);
  v->m_nTouchX = 10;
  v->m_nTouchY = 20;
  c = ViewerGetTouchCentre(v);
  EXPECT_EQ(c.x, 10);
  EXPECT_EQ(c.y, 20);
  v->m_wFlags = 6;
  c = ViewerGetTouchCentre(v);
  EXPECT_EQ(c.x, 0);
  v->m_wFlags = 9;

  v->m_nZoom = 10000;
  SetPage(v, 480, 2000);
  ctx->m_nScrollStep = 40;
  EXPECT_EQ(ViewerGetScrollStepCount(v, 1), 0);  // no page table
  ViewerResizePageCache(v, 5);
  EXPECT_EQ(ViewerGetScrollStepCount(v, 1), (2000 - 800) / 40 + 1);
  EXPECT_EQ(ViewerGetScrollStepCount(v, 0), 1);
}

TEST_F(ViewerRecordTest, ContentOriginLeavesRoomAboveTextBoxes) {
  KrDocView* v = NewView();
  auto* page = new KrObjectList();
  page->width = Twips(2000);
  page->height = Twips(3000);
  page->append(new TestRecord(55, Twips(100), Twips(20)));  // text box
  page->append(new TestRecord(56, Twips(300), Twips(400)));
  page->append(new TestRecord(12, Twips(5), Twips(5)));  // not content
  v->m_pPageRecord = page;
  v->m_nZoom = 10000;
  KrPoint o = ViewerGetContentOrigin(v, page);
  EXPECT_EQ(o.x, 90);
  // 20 - 30 is raised to 0, which counts as unset: the next candidate wins.
  EXPECT_EQ(o.y, 390);
  v->m_nZoom = 20000;  // 40 - 50 above 100 %
  o = ViewerGetContentOrigin(v, page);
  EXPECT_EQ(o.x, 190);
  EXPECT_EQ(o.y, 790);
  EXPECT_EQ(ViewerGetContentOrigin(v, nullptr).x, 0);
}

TEST_F(ViewerRecordTest, ScreenPointsBecomePagePoints) {
  KrDocView* v = NewView();
  v->m_nZoom = 10000;
  SetPage(v, 1000, 2000);
  v->m_nScrollX = 10;
  v->m_nScrollY = 20;
  int32_t page = 0, x = 100, y = 50;
  EXPECT_EQ(ViewerScreenToPage(v, &page, &x, &y, 1), v->m_pPageRecord);
  EXPECT_EQ(x, 110);
  EXPECT_EQ(y, 70);
  x = 100;
  y = 50;
  ViewerScreenToPage(v, &page, &x, &y, 0);
  EXPECT_EQ(x, Twips(110));
  EXPECT_EQ(y, Twips(70));
}

// ---- Display modes, page moves, close.

TEST_F(ViewerRecordTest, ToggleTwiceRestoresTheView) {
  KrDocView* v = NewView();
  v->m_nZoom = 7300;
  v->m_nScrollX = 11;
  v->m_nScrollY = 22;
  v->m_wFlags = 9;
  ViewerToggleDisplayMode(v);
  EXPECT_EQ(v->m_wFlags, 6);
  EXPECT_EQ(v->m_nZoom, 10000);
  v->m_wFlags |= kDocViewKeepBit;  // taken from the flags at the second toggle
  v->m_nScrollX = 300;
  ViewerToggleDisplayMode(v);
  EXPECT_EQ(v->m_wFlags, 9 | kDocViewKeepBit);
  EXPECT_EQ(v->m_nZoom, 7300);
  EXPECT_EQ(v->m_nScrollX, 11);
  EXPECT_EQ(v->m_nScrollY, 22);
  // Image and record documents have no display modes.
  v->m_wDocKind = kViewerKindImage;
  EXPECT_EQ(ViewerToggleDisplayMode(v), 0);
  EXPECT_EQ(v->m_nZoom, 7300);
}

TEST_F(ViewerRecordTest, ClearFindNeedsAModelAndAPage) {
  KrDocView* v = NewView();
  std::strcpy(v->m_szSearchText, "needle");
  EXPECT_EQ(ViewerClearFind(v), 0);
  EXPECT_EQ(ctx->m_status.nSearchState, 8192);
  v->m_pDocModel = new KrRecordView();
  SetPage(v, 100, 100);
  EXPECT_EQ(ViewerClearFind(v), 1);
  EXPECT_EQ(v->m_szSearchText[0], '\0');
  EXPECT_EQ(v->m_wHitMarker, 65535);
  EXPECT_EQ(static_cast<KrRecordView*>(v->m_pDocModel)->searchIndex, -1);
}

// A strip entry's page record loses the find marks its page text carried
// when the view clears its search; an entry without a record has nothing to
// clear.
TEST_F(ViewerRecordTest, AStripEntryClearsTheFindMarksOfItsPageRecord) {
  KrDocView* v = NewView();
  auto* model = new KrRecordView();
  v->m_pDocModel = model;
  auto* list = new KrObjectList();
  KrRunList* line = KmvTextLine(0, 300, 0, 240, u"xabyab");
  ASSERT_NE(line, nullptr);
  list->append(line);
  auto marks = [&] {
    std::string out;
    for (int32_t r = 0; r < line->runCount(); ++r) {
      for (int32_t i = 0; i < line->runAt(r)->unitCount(); ++i)
        out += static_cast<char>('0' + line->runAt(r)->markAt(i));
    }
    return out;
  };
  ASSERT_EQ(KrPageTextFind(model, KrString("ab"), false, true, true, list, 0), 1);
  ASSERT_EQ(marks(), "022011");
  PageEntry entry(1, KrRect(0, 0, 100, 100));
  entry.owner = v;
  entry.record = list;  // the entry owns it from here
  entry.resetRecordMarks(v);
  EXPECT_EQ(marks(), "000000");
  PageEntry empty(2, KrRect(0, 100, 100, 200));
  empty.resetRecordMarks(v);
  EXPECT_EQ(empty.record, nullptr);
}

// The text a search found is brought to the middle of the screen: above the
// first half screen the page stays at its top, in the last half screen it
// shows its end, and a page that fits stays at its origin.
TEST_F(ViewerRecordTest, TheFoundTextIsScrolledToTheMiddleOfTheScreen) {
  struct Case {
    const char* name;
    int32_t pageH, hitY;  // pixels (144 dpi, 100 %), the line's baseline
    int32_t scrollY;      // -1: the hit's middle stands at the screen's middle
  } const cases[] = {
      {"near the top", 3000, 200, 0},
      {"in the middle", 3000, 1500, -1},
      {"in the last half screen", 3000, 2900, 2200},
      {"a page that fits", 700, 500, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KrDocView* v = NewView();  // screen 480 x 800
    v->m_nZoom = 10000;
    SetPage(v, 1000, c.pageH);
    auto* model = new KrRecordView();
    v->m_pDocModel = model;
    auto* list = static_cast<KrObjectList*>(v->m_pPageRecord);
    KrRunList* line = KmvTextLine(Twips(40), Twips(c.hitY), 0, Twips(24), u"xxabyy");
    ASSERT_NE(line, nullptr);
    list->append(line);
    ASSERT_EQ(KrPageTextFind(model, KrString("ab"), false, true, true, list, 0), 1);
    v->m_nScrollX = v->m_nScrollY = 77;
    ViewerScrollToFoundText(v);
    if (c.scrollY >= 0) {
      EXPECT_EQ(v->m_nScrollY, c.scrollY);
    } else {
      const int32_t middle = c.hitY - 12;  // the line stands 24 pixels above its baseline
      EXPECT_NEAR(v->m_nScrollY + 400, middle, 8);
    }
    EXPECT_EQ(v->m_nScrollX, 0) << "the hit lies in the first half screen across";
  }
}

// A named anchor is the point text holding the name: the alternate display
// mode scrolls to it; in every mode the origin stays on the page and the
// name is used up.
TEST_F(ViewerRecordTest, ANamedAnchorIsScrolledToInTheAlternateMode) {
  struct Case {
    const char* name;
    const char* anchor;
    bool alternate;
    int32_t x, y;
  } const cases[] = {
      {"found", "part2", true, 300, 900},
      {"not the alternate mode", "part2", false, 0, 0},
      {"no such anchor", "other", true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KrDocView* v = NewView();  // screen 480 x 800
    v->m_nZoom = 10000;
    SetPage(v, 1000, 3000);
    auto* list = static_cast<KrObjectList*>(v->m_pPageRecord);
    auto* point = new KrPointText();
    point->x = Twips(300);
    point->y = Twips(900);
    point->text = KrString("part2");
    list->append(point);
    if (c.alternate) v->m_wFlags |= kDocViewAltMode;
    v->m_pAnchorName = new KrString(c.anchor);
    ViewerScrollToNamedAnchor(v);
    EXPECT_EQ(v->m_nScrollX, c.x);
    EXPECT_EQ(v->m_nScrollY, c.y);
    EXPECT_EQ(v->m_pAnchorName, nullptr);
  }
}

TEST_F(ViewerRecordTest, PageMovesOutsideTheKnownPagesAreRefused) {
  KrDocView* v = NewView();
  auto* model = new KrRecordView();
  model->pageCount = 5;
  v->m_pDocModel = model;
  v->m_nCurPage = 2;
  EXPECT_EQ(ViewerGetTotalPages(v, 1), 5);
  for (int32_t page : {0, -1, 6}) {
    EXPECT_EQ(ViewerGotoPage(v, page, 0, 0), 0) << page;
    EXPECT_EQ(v->m_nCurPage, 2);
  }
}

TEST_F(ViewerRecordTest, CloseReturnsTheViewToAnEmptyState) {
  KrDocView* v = NewView();
  v->m_pDocModel = new KrRecordView();
  SetPage(v, 100, 100);
  v->m_nZoom = 15000;
  v->m_nScrollX = v->m_nScrollY = 30;
  v->m_nCurPage = 4;
  v->m_wDocKind = kViewerKindRecord;
  v->m_nViewKind = 5;
  v->nSheetOriginX = 3;
  ViewerCloseDocumentState(v);
  EXPECT_EQ(v->m_pDocModel, nullptr);
  EXPECT_EQ(v->m_pPageRecord, nullptr);
  EXPECT_EQ(v->m_nZoom, 10000);
  EXPECT_EQ(v->m_nScrollX, 0);
  EXPECT_EQ(v->m_nCurPage, 0);
  EXPECT_EQ(v->m_wDocKind, 0);
  EXPECT_EQ(v->m_nViewKind, 0);
  EXPECT_EQ(v->nSheetOriginX, 0);
}

TEST_F(ViewerRecordTest, DisplayModeAtOpen) {
  KrDocView* v = NewView();
  v->m_wDocKind = kViewerKindWord;
  ctx->m_nOpenFlags = 0;
  EXPECT_EQ(ViewerInitDisplayMode(v), 1);
  EXPECT_EQ(v->m_wFlags, 9);
  ctx->m_nOpenFlags = 0x10;
  EXPECT_EQ(ViewerInitDisplayMode(v), 1);
  EXPECT_EQ(v->m_wFlags, 6);
  // A native document that cannot be read leaves no model behind.
  v->m_wDocKind = 0;
  ctx->m_docOptions.szPath[0] = '\0';
  EXPECT_EQ(ViewerInitDisplayMode(v), 0);
  EXPECT_EQ(v->m_pDocModel, nullptr);
}

TEST_F(ViewerRecordTest, BackgroundColourByViewState) {
  KrDocView* v = NewView();
  EXPECT_EQ(ViewerBackgroundColour(ctx, v), 0xDCDCDCu);
  v->m_wFlags = 2;
  EXPECT_EQ(ViewerBackgroundColour(ctx, v), 0xFFFFFFu);
  v->m_bBlankScreen = 1;
  EXPECT_EQ(ViewerBackgroundColour(ctx, v), 0u);
  v->m_bBlankScreen = 0;
  v->m_wFlags = 9;
  ViewerGetProperties()->dwBgColor = 0xF0123456u;  // unset: the default
  EXPECT_EQ(ViewerBackgroundColour(ctx, v), 0xDCDCDCu);
}

// ---- Image helpers.

TEST_F(ViewerRecordTest, FitPageImageLimitsTheLargerSideTo3000) {
  // On a screen of the largest size the fitted page is wider than 3000.
  ctx->m_nCurScreenWidth = ctx->m_nCurScreenHeight = 4096;
  KrDocView* v = NewView();
  SetPage(v, 8000, 4000);
  KrDib image;
  ASSERT_EQ(image.create(4000, 2000, 16), 1);
  ASSERT_EQ(ViewerFitPageImage(v, &image), 1);
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  EXPECT_EQ(w, 3000);
  EXPECT_EQ(h, 1500);
  // An image that fits stays as it is.
  const void* bits = image.bits();
  EXPECT_EQ(ViewerFitPageImage(v, &image), 1);
  EXPECT_EQ(image.bits(), bits);
}

TEST_F(ViewerRecordTest, ImageInfoOnlyForImageDocuments) {
  KrDocView* v = NewView();
  v->m_wDocKind = kViewerKindWord;
  int32_t kind = -7, w = -7, h = -7, dx = -7, dy = -7;
  EXPECT_EQ(ViewerGetImageInfo(v, &kind, &w, &h, &dx, &dy), 0);
  EXPECT_EQ(kind, -7);
  EXPECT_EQ(w, -7);
}

// The exported picture query hands out the current document's picture
// kind, width and height: a PNG answers kind 3 with its size; a document
// that is no picture leaves the host's values as they were.
TEST_F(ViewerRecordTest, TheExportedImageInfoIsTheCurrentPicturesKindAndSize) {
  KrDocView* v = NewView();
  const std::string png = KrCorpusDir() + "/images/basn0g08.png";
  std::snprintf(ctx->m_docOptions.szPath, sizeof ctx->m_docOptions.szPath, "%s", png.c_str());
  KrDocView* before = ctx->m_pDocument;
  ctx->m_pDocument = v;
  const struct {
    uint16_t docKind;
    int32_t kind, width, height;
  } kCases[] = {{kViewerKindImage, 3, 32, 32},
                {kViewerKindWord, -7, -7, -7},
                {kViewerKindRecord, -7, -7, -7}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.docKind);
    v->m_wDocKind = c.docKind;
    int32_t kind = -7, w = -7, h = -7;
    KrGetImageInfo(&kind, &w, &h);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
  v->m_wDocKind = kViewerKindImage;
  KrGetImageInfo(nullptr, nullptr, nullptr);  // no output asked: nothing written, no fault
  ctx->m_pDocument = before;
}

// XLS pages put their text boxes in reading order (top edge, then left
// edge) in the slots the boxes held; other records and other formats keep
// their order.
TEST_F(ViewerRecordTest, SheetTextBoxesAreSortedIntoTheirOwnSlots) {
  auto box = [](uint16_t sub, int32_t left, int32_t top) {
    auto* r = new KrShapeObject();
    r->index = sub;
    r->x = left;
    r->y = top;
    return r;
  };
  auto build = [&](KrObjectList* list, std::vector<const KrDrawRecord*>* order) {
    const KrDrawRecord* made[] = {box(211, 0, 300), new TestRecord(50, 0, 0), box(75, 50, 100),
                                  box(5, 0, 0), box(211, 10, 100)};
    for (const KrDrawRecord* r : made) {
      ASSERT_TRUE(list->append(const_cast<KrDrawRecord*>(r)));
      order->push_back(r);
    }
  };
  const int32_t formatBefore = KrGetFileFormat();
  struct Row {
    int32_t format;
    std::vector<int32_t> expected;  // which made record each slot holds
  };
  const Row rows[] = {{10, {4, 1, 2, 3, 0}}, {19, {0, 1, 2, 3, 4}}, {3, {0, 1, 2, 3, 4}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    KrSetFileFormat(row.format);
    KrObjectList list;
    std::vector<const KrDrawRecord*> made;
    build(&list, &made);
    ViewerSortSheetObjects(&list);
    ASSERT_EQ(list.count(), 5);
    for (int32_t i = 0; i < 5; ++i) {
      EXPECT_EQ(list.storedAt(i), made[static_cast<size_t>(row.expected[static_cast<size_t>(i)])])
          << "slot " << i;
    }
  }
  KrSetFileFormat(10);
  ViewerSortSheetObjects(nullptr);
  KrObjectList empty;
  ViewerSortSheetObjects(&empty);
  EXPECT_EQ(empty.count(), 0);
  KrSetFileFormat(formatBefore);
}

}  // namespace

// The continuous layout, its tile passes and its events: pages placed as a
// strip and clamped to the document, tiles rendered and re-rendered only
// where needed (also across time-slice breaks and low memory), the screen
// composed from the tiles, and the screen buffers at every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap_p.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "platform/BTime.h"
#include "tests/kwp/KmvTestWriter.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/extent/KrReflow.h"
#include "common/services/KrUnits.h"
#include "tests/common/KrTestHeap.h"
#include "thread/KrThreadManager.h"
#include "viewer/engine/KrEngineHandle.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/zoom/PageEntry.h"
#include "viewer/screen/cache/TileGrid.h"
#include "viewer/screen/cache/TilePaintRequest.h"
#include "viewer/screen/cache/ViewTile.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/ViewerTilesTestUtil.h"
#include "viewer/screen/zoom/ViewerZoomAnimation.h"

namespace {

// Page sizes at zoom 10000 (pixels); page 3 may be made wider.
int32_t g_pageW = 400;
int32_t g_pageH = 600;
int32_t g_wideW = 400;

KrPoint FakeExtent(KrDocView*, int32_t zoom, int32_t page) {
  const int64_t w = (page == 3 ? g_wideW : g_pageW) * int64_t{zoom} / 10000;
  const int64_t h = g_pageH * int64_t{zoom} / 10000;
  auto even = [](int64_t v) {
    return static_cast<int32_t>(std::min<int64_t>(INT32_MAX - 1, (v + 1) & ~1LL));
  };
  return KrPoint(even(w), even(h));
}

struct PaintCall {
  int32_t page;
  bool partial;
};
std::vector<PaintCall> g_calls;
int g_raiseAt = -1;  // raise a time-slice break at this call (counted from 0)

uint32_t PageColour(int32_t page) {
  static const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
  return colours[page & 3];
}

int32_t FakePaint(KrDocView* view, KrDib* target) {
  if (g_raiseAt >= 0 && static_cast<int>(g_calls.size()) == g_raiseAt) {
    g_raiseAt = -1;
    KibRaise(KrGetContext(), 2);
  }
  g_calls.push_back({view->m_nCurPage, view->m_bPartialRepaint != 0});
  int32_t w = 0, h = 0;
  target->size(&w, &h);
  KrRect area(0, 0, w, h);
  if (view->m_bPartialRepaint && view->m_pPainter) {
    const KrRect clip = view->m_pPainter->getClipRect();
    area = KrRect(clip.left, clip.top, clip.right + 1, clip.bottom + 1);
  }
  ViewerDibFillRect(target, area, PageColour(view->m_nCurPage));
  return 1;
}

KrEngineCommand* MakeCommand(std::vector<uint8_t>* storage, uint16_t code, uint16_t eventType,
                             std::initializer_list<int32_t> words) {
  storage->assign(kKrCommandPayloadOffset + 4 * words.size(), 0);
  KrInitCommand(storage->data(), code, static_cast<uint16_t>(storage->size()), eventType, nullptr);
  size_t offset = 0;
  for (int32_t w : words) {
    KrPutI32(KrPayload(storage->data()), offset, w);
    offset += 4;
  }
  return reinterpret_cast<KrEngineCommand*>(storage->data());
}

// A scroll step record: {u16 kind, u16 direction}, page flag, dx, dy, action.
KrEngineCommand* ScrollCommand(std::vector<uint8_t>* storage, uint16_t direction, int32_t dx,
                               int32_t dy, int32_t action) {
  const int32_t first = static_cast<int32_t>(uint32_t{direction} << 16 | 1u);
  return MakeCommand(storage, 21, 21, {first, 0, dx, dy, action});
}

int ValidTiles(const TileGrid& grid) {
  int n = 0;
  for (int32_t i = 0; i < grid.tileCount(); ++i) n += grid.tileAt(i)->valid ? 1 : 0;
  return n;
}

class ContinuousTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ctx = context();
    setScreen(480, 800);
    ctx->m_nColorDepth = 16;
    ctx->m_docOptions.nPageCount = 5;
    ctx->m_docOptions.nFileFormat = 4;
    ctx->m_docOptions.nHostFormatCode = 0;
    ctx->m_nZoomMin = 1000;
    ctx->m_nZoomMax = 40000;
    ctx->m_nScrollStep = 40;
    g_pageW = 400;
    g_pageH = 600;
    g_wideW = 400;
    g_calls.clear();
    g_raiseAt = -1;
    previousExtent = ContinuousLayout::setPageExtentSource(&FakeExtent);
    previousPaint = TileRenderSetPaint(&FakePaint);
    view = std::make_unique<KrDocView>();
    view->m_nResX = 96;
    view->m_nResY = 96;
    view->m_nCurPage = 1;
    view->m_nPageCount = 5;
    view->m_nViewKind = 0;
    view->m_pCounter = &direction;
    layout = new ContinuousLayout(view.get(), ctx);
    view->m_pLayout = layout;
    // Largest page 400 x 600 at 100 %, that is 4 x 6 at 1 %.
    layout->pageSizeInfo = {400, 600, 4, 6};
    fit = layout->fitZoom();
    view->m_nZoom = fit;
    ctx->m_nZoomMin = fit;  // the layout keeps the minimum zoom at its fit zoom
  }

  void TearDown() override {
    // A redraw the strip posted may have started the engine loop: its thread
    // goes before the heap that holds it, as at the engine's end.
    for (int slot = 0; slot < 3; ++slot) KrStopWorkerThread(slot, 3);
    delete layout;
    view->m_pLayout = nullptr;
    ViewerFreeRenderBuffer(view.get());
    PageCache::destroy(view.get());
    view->m_pCounter = nullptr;
    ContinuousLayout::setPageExtentSource(previousExtent);
    TileRenderSetPaint(previousPaint);
    view.reset();
    KrTestHeap::TearDown();
  }

  void setScreen(int32_t w, int32_t h) {
    ctx->m_nScreenWidth = ctx->m_nCurScreenWidth = w;
    ctx->m_nScreenHeight = ctx->m_nCurScreenHeight = h;
  }

  // Continuous mode at the current zoom with page `page` at the top.
  void startAt(int32_t page) {
    view->m_nCurPage = page;
    layout->resetToPage(page, 1);
    layout->placeCurrentPage(nullptr);
  }

  void renderAll() {
    std::vector<uint8_t> storage;
    KrEngineCommand* event = MakeCommand(&storage, 17, 50, {0, 0, 0});
    ViewerRenderAfterEvent(view.get(), event);
  }

  KrEngineContext* ctx = nullptr;
  std::unique_ptr<KrDocView> view;
  ContinuousLayout* layout = nullptr;
  int32_t direction = 0;
  int32_t fit = 0;
  ContinuousLayout::PageExtentFn previousExtent = nullptr;
  TilePaintFn previousPaint = nullptr;
};

// ---- Scroll exposure.

TEST(ScrollExposureTest, StripsFollowTheDelta) {
  const KrRect screen(0, 0, 480, 800);
  struct Row {
    KrPoint delta;
    KrRect a;
    KrRect b;
  };
  const Row rows[] = {
      {KrPoint(0, 40), KrRect(0, 760, 480, 800), KrRect()},
      {KrPoint(0, -40), KrRect(0, 0, 480, 40), KrRect()},
      {KrPoint(30, 0), KrRect(), KrRect(450, 0, 480, 800)},
      {KrPoint(-30, 0), KrRect(), KrRect(0, 0, 30, 800)},
      {KrPoint(30, 40), KrRect(0, 760, 480, 800), KrRect(450, 0, 480, 800)},
      {KrPoint(0, 800), screen, KrRect()},  // a whole screen: all new
      {KrPoint(0, -5000), screen, KrRect()},
      {KrPoint(INT32_MAX, INT32_MAX), screen, KrRect()},  // no overflow at the extremes
  };
  for (const Row& row : rows) {
    const TilePaintRequest r = ScrollExposure(nullptr, screen, screen, row.delta);
    EXPECT_EQ(r.exposedA, row.a) << row.delta.x << "," << row.delta.y;
    EXPECT_EQ(r.exposedB, row.b) << row.delta.x << "," << row.delta.y;
  }
  const TilePaintRequest none = ScrollExposure(nullptr, screen, screen, KrPoint(0, 0));
  EXPECT_FALSE(none.isScrollPass());
}

// ---- Page entries.

TEST_F(ContinuousTest, EntriesStaySortedAndPageAtPicksTheNearerCentre) {
  for (int32_t page : {3, 1, 2, 3}) {
    ASSERT_TRUE(layout->entries.insertSorted(
        new PageEntry(page, KrRect(0, (page - 1) * 110, 100, (page - 1) * 110 + 100))));
  }
  ASSERT_EQ(layout->entries.entryCount(), 4);
  for (int32_t i = 0; i + 1 < 4; ++i) {
    EXPECT_LE(layout->entries.entryAt(i)->page, layout->entries.entryAt(i + 1)->page);
  }
  // Between page 1 (0..100) and page 2 (110..210): y 104 is nearer page 1's centre.
  EXPECT_EQ(layout->entries.pageAt(KrPoint(50, 104))->page, 1);
  EXPECT_EQ(layout->entries.pageAt(KrPoint(50, 108))->page, 2);
  EXPECT_EQ(layout->entries.pageAt(KrPoint(50, 150))->page, 2);
  int32_t first = -1, last = -1;
  EXPECT_TRUE(layout->entries.visibleRange(KrRect(0, 50, 100, 150), &first, &last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 1);
  layout->entries.dropOutside(KrRect(0, 0, 100, 100));
  ASSERT_EQ(layout->entries.entryCount(), 1);
  layout->entries.removePage(1);
  EXPECT_EQ(layout->entries.entryCount(), 0);
  EXPECT_EQ(layout->entries.pageAt(KrPoint(0, 0)), nullptr);
}

// An entry owns the page records of record documents only; a view without a
// model of its own borrows its pages from the document, which frees them.
TEST_F(ContinuousTest, EntriesFreeOnlyTheRecordsTheViewOwns) {
  int32_t modelStandIn = 0;
  for (bool ownModel : {false, true}) {
    SCOPED_TRACE(ownModel ? "record document" : "borrowed pages");
    view->m_pDocModel = ownModel ? &modelStandIn : nullptr;
    auto* list = new KrObjectList();  // its release shows in the heap's count
    ASSERT_NE(list, nullptr);
    void* record = list;
    const uint32_t before = KrGetContext()->m_pHeap->inUse;
    auto* entry = new PageEntry(1, KrRect(0, 0, 100, 100));
    entry->owner = view.get();
    entry->record = record;
    view->m_pPageRecord = record;
    delete entry;
    KrHeapFlushQuarantine();  // sanitizer builds hold freed blocks back
    EXPECT_EQ(view->m_pPageRecord, nullptr);
    if (ownModel) {
      EXPECT_LT(KrGetContext()->m_pHeap->inUse, before) << "the entry freed its record";
    } else {
      EXPECT_EQ(KrGetContext()->m_pHeap->inUse, before) << "the borrowed record is left alone";
      delete list;
    }
  }
  view->m_pDocModel = nullptr;
}

// A page reflowed in the strip gives its entry the reflowed size in pixels,
// each rounded up to an even number; the entry's corner stays. Outside the
// strip no entry changes.
TEST_F(ContinuousTest, AReflowedPageGivesItsStripEntryTheNewSize) {
  startAt(1);
  PageEntry* entry = layout->entries.find(1);
  ASSERT_NE(entry, nullptr);
  KrObjectList list;
  for (int i = 0; i < 3; ++i) {  // three screens of pictures: the page grows
    auto* picture = new KrStyledBox();
    picture->index = 0;
    picture->w = 301;
    picture->h = 20001;
    list.append(picture);
  }
  entry->record = &list;
  view->m_pPageRecord = &list;
  view->m_wFlags = 2;  // reflow
  struct Case {
    int32_t mode;
    bool resized;
  } cases[] = {{1, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    layout->mode = c.mode;
    entry->pageRect = KrRect(7, 9, 17, 19);
    list.reflowed = 0;
    KrReflowPage(view.get(), 0, 0);
    ASSERT_EQ(list.reflowed, 1);
    const int32_t w = KrLogToPixel(list.reflowWidth, 96, view->m_nZoom);
    const int32_t h = KrLogToPixelEx(list.reflowHeight, 96, false, view->m_nZoom);
    ASSERT_GT(h, 800);
    if (c.resized) {
      EXPECT_EQ(entry->pageRect, KrRect(7, 9, 7 + ((w + 1) & ~1), 9 + ((h + 1) & ~1)));
      EXPECT_EQ(entry->width() % 2, 0);
      EXPECT_EQ(entry->height() % 2, 0);
    } else {
      EXPECT_EQ(entry->pageRect, KrRect(7, 9, 17, 19));
    }
  }
  entry->record = nullptr;
  view->m_pPageRecord = nullptr;
  view->m_wFlags = 0;
}

// A drawing record that counts its deletions: a page record deleted deletes
// its records.
int g_recordsFreed = 0;
struct CountedRecord : KrDrawRecord {
  ~CountedRecord() override { ++g_recordsFreed; }
  int32_t typeId() const override { return 0; }
};

// A page record holding one counted record.
KrObjectList* CountedPage() {
  auto* list = new KrObjectList();
  if (list != nullptr) list->append(new CountedRecord());
  return list;
}

// Closing a viewer file shown as a strip frees every page record: those of
// the strip's entries and the one the view shows that no entry holds. The
// model went first, after which the entries took their records for pages
// the document lends them and kept them.
TEST_F(ContinuousTest, ClosingAStripFreesItsPagesRecords) {
  view->m_pDocModel = new KrRecordView("");
  view->m_wDocKind = 0;
  startAt(1);
  ASSERT_EQ(layout->mode, 1);
  const int32_t entries = layout->entries.entryCount();
  ASSERT_GT(entries, 1);
  for (int32_t i = 0; i < entries; ++i)
    layout->setPageRecord(CountedPage(), layout->entries.entryAt(i)->page);
  view->m_pPageRecord = CountedPage();  // a page no entry holds
  g_recordsFreed = 0;
  ViewerCloseDocumentState(view.get());
  layout = nullptr;  // the close destroyed the strip
  EXPECT_EQ(view->m_pLayout, nullptr);
  EXPECT_EQ(view->m_pDocModel, nullptr);
  EXPECT_EQ(view->m_pPageRecord, nullptr);
  EXPECT_EQ(g_recordsFreed, entries + 1);
}

// The pages around the screen of a viewer file load their records; the view
// stays on its own page with its own record. Documents that keep one page
// record at a time (workbooks, word-processor documents), PDF pages and an
// unreadable file load nothing.
TEST_F(ContinuousTest, VisiblePagesLoadTheirRecordsAndTheViewKeepsItsOwn) {
  const std::string file = testing::TempDir() + "continuous-load.kmv";
  ASSERT_TRUE(KmvWriteSample("mixed", file));
  struct Case {
    const char* what;
    uint16_t docKind;
    const char* path;
    bool loads;
  } cases[] = {{"viewer file", 0, file.c_str(), true},
               {"unreadable viewer file", 0, "/nonexistent/none.kmv", false},
               {"pdf", 8, file.c_str(), false},
               {"workbook", 2, file.c_str(), false},
               {"word processor", 1, file.c_str(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KrRecordView model("");
    model.sourcePath = KrString(c.path);
    model.pageCount = 4;
    view->m_pDocModel = &model;
    view->m_wDocKind = c.docKind;
    view->m_nPageCount = 4;
    ctx->m_docOptions.nPageCount = 4;
    auto* own = new KrObjectList();  // the view's own page, owned elsewhere
    view->m_pPageRecord = own;
    startAt(1);
    std::vector<uint8_t> storage;
    layout->loadVisiblePages(MakeCommand(&storage, 17, 50, {0, 0, 0}));
    EXPECT_EQ(view->m_pPageRecord, own);
    EXPECT_EQ(view->m_nCurPage, 1);
    int loaded = 0;
    ASSERT_GT(layout->entries.entryCount(), 0);
    for (int32_t i = 0; i < layout->entries.entryCount(); ++i) {
      const PageEntry* entry = layout->entries.entryAt(i);
      if (entry->record == nullptr) continue;
      ++loaded;
      EXPECT_EQ(static_cast<const KrObjectList*>(entry->record)->pageNumber, entry->page);
    }
    if (c.loads) {
      EXPECT_EQ(loaded, layout->entries.entryCount()) << "every page around the screen loaded";
    } else {
      EXPECT_EQ(loaded, 0);
    }
    layout->resetToPage(1, 0);  // the entries free their records
    view->m_pPageRecord = nullptr;
    delete own;
    PageCache::destroy(view.get());
    view->m_pDocModel = nullptr;
  }
  view->m_wDocKind = 0;
  std::remove(file.c_str());
}

// ---- Placement and clamping.

TEST_F(ContinuousTest, PagesFormACentredStripHalfAGapBelowTheTopAtTheFitZoom) {
  g_wideW = 300;  // page 3 is narrower: centred on its neighbour
  startAt(1);
  const PageEntry* p1 = layout->entries.find(1);
  const PageEntry* p2 = layout->entries.find(2);
  ASSERT_NE(p1, nullptr);
  ASSERT_NE(p2, nullptr);
  const int32_t gap = layout->pageGap;
  EXPECT_EQ(p1->pageRect.top, gap / 2);
  EXPECT_EQ(p2->pageRect.top, p1->pageRect.bottom + gap);
  const KrPoint size = FakeExtent(nullptr, fit, 1);
  EXPECT_EQ(p1->width(), size.x);
  EXPECT_EQ(p1->pageRect.left, p2->pageRect.left);
  // Nothing kept beyond the screen (plain text: the pre-render area is the screen).
  for (int32_t i = 0; i < layout->entries.entryCount(); ++i) {
    EXPECT_LT(layout->entries.entryAt(i)->pageRect.top, 800);
  }
  // A horizontal scroll of a page narrower than the screen moves nothing.
  EXPECT_EQ(layout->clampScroll(KrPoint(50, 0)).x, 0);
  EXPECT_EQ(layout->clampScroll(KrPoint(-50, 0)).x, 0);
}

TEST_F(ContinuousTest, ScrollingStopsHalfAGapBeyondTheFirstAndLastPage) {
  startAt(1);
  EXPECT_EQ(layout->clampScroll(KrPoint(0, -100)).y, 0);  // page 1 already at the half gap
  // Down to the end: the last page's bottom stops half a gap above the screen bottom.
  for (int i = 0; i < 40; ++i) layout->scrollBy(0, layout->clampScroll(KrPoint(0, 500)).y);
  const PageEntry* last = layout->entries.entryAt(layout->entries.entryCount() - 1);
  ASSERT_EQ(last->page, 5);
  EXPECT_EQ(last->pageRect.bottom, 800 - layout->pageGap / 2);
  EXPECT_EQ(layout->clampScroll(KrPoint(0, 10)).y, 0);
  EXPECT_TRUE(layout->updateCurrentPage() || view->m_nCurPage == 5);
  EXPECT_EQ(view->m_nCurPage, 5);
  // And all the way back up.
  for (int i = 0; i < 40; ++i) layout->scrollBy(0, layout->clampScroll(KrPoint(0, -500)).y);
  EXPECT_EQ(layout->entries.entryAt(0)->page, 1);
  EXPECT_EQ(layout->entries.entryAt(0)->pageRect.top, layout->pageGap / 2);
}

// Points taken outside the pages: a box widened by the page gap at the zoom
// takes those beside and between pages, the first box in order first; a
// point far from every page maps to none.
TEST_F(ContinuousTest, OutsidePointsGoToThePageWhoseBoxWidenedByTheGapHoldsThem) {
  startAt(1);
  const PageEntry* p1 = layout->entries.find(1);
  const PageEntry* p2 = layout->entries.find(2);
  ASSERT_NE(p1, nullptr);
  ASSERT_NE(p2, nullptr);
  view->m_nZoom = fit * 2;
  const int32_t extent = ViewerGetPageBoxExtent(view.get());
  EXPECT_EQ(extent, layout->pageGap * 2);
  view->m_nZoom = fit;
  EXPECT_EQ(ViewerGetPageBoxExtent(view.get()), layout->pageGap);
  const int32_t gap = layout->pageGap;
  const int32_t midY = (p1->pageRect.top + p1->pageRect.bottom) / 2;
  struct Case {
    int32_t x, y, widen, page;
  } cases[] = {
      {p1->pageRect.left + 5, midY, 0, 1},
      {p1->pageRect.left - 1, midY, 0, 0},         // beside the page, exact boxes
      {p1->pageRect.left - 1, midY, gap, 1},       // within the gap beside it
      {p1->pageRect.left - gap - 1, midY, gap, 0},  // beyond the gap
      {p1->pageRect.left + 5, p1->pageRect.bottom + gap / 2, gap, 1},  // between pages: the first box
      {p1->pageRect.left + 5, p2->pageRect.top - 1, gap, 1},  // nearer page 2, in both boxes: the first
      {p1->pageRect.left + 5, p2->pageRect.top + 1, gap, 2},
      {-100000, -100000, gap, 0},
  };
  for (const Case& c : cases) {
    KrRect box(0, 0, 0, 0);
    EXPECT_EQ(ViewerLayoutPageAt(view.get(), c.x, c.y, &box, nullptr, c.widen), c.page) << c.x << "," << c.y;
    if (c.page > 0) {
      EXPECT_EQ(box, layout->entries.find(c.page)->pageRect);
    }
  }
}

TEST_F(ContinuousTest, LargestZoomDoesNotOverflow) {
  view->m_nZoom = 40000;
  startAt(2);
  layout->zoomAt(KrPoint(240, 400), 40000, INT32_MAX / 2);
  view->m_nZoom = INT32_MAX / 2;
  for (int32_t i = 0; i < layout->entries.entryCount(); ++i) {
    const KrRect& r = layout->entries.entryAt(i)->pageRect;
    EXPECT_LE(r.left, r.right);
    EXPECT_LE(r.top, r.bottom);
  }
  const KrPoint d = layout->clampScroll(KrPoint(INT32_MAX, INT32_MAX));
  EXPECT_GE(d.x, 0);
  EXPECT_GE(d.y, 0);
}

TEST_F(ContinuousTest, ModeSwitchRefusals) {
  EXPECT_EQ(layout->setMode(0), -1);  // already single page
  ctx->m_docOptions.nPageCount = 1;
  EXPECT_EQ(layout->setMode(1), -3);
  ctx->m_docOptions.nPageCount = 5;
  view->m_nOverlay = 1;
  EXPECT_EQ(layout->setMode(1), -4);
  view->m_nOverlay = 0;
  view->m_nViewKind = 1;
  EXPECT_EQ(layout->setMode(1), -2);
  view->m_nViewKind = 0;
  EXPECT_EQ(layout->setMode(1), 1);
  EXPECT_EQ(layout->mode, 1);
  EXPECT_NE(layout->entries.find(1), nullptr);
  EXPECT_EQ(layout->setMode(1), -1);
}

// A slide deck opens in the mode the host's page mode asks for: the
// host's orientation (here KrPivotScreen's first argument, which is kept
// even without a document) 0 gives the strip of pages, 1 one page at a
// time; other files and other values keep the strip.
TEST_F(ContinuousTest, SlidesOpenInTheModeOfTheHostsPageMode) {
  struct Case {
    int32_t hostFormat, orientation, mode;
  } cases[] = {{19, 0, 1}, {19, 1, 0}, {1, 1, 0}, {1, 0, 1}, {19, 5, 0}, {0, 1, 1}};
  for (const Case& c : cases) {
    ctx->m_docOptions.nHostFormatCode = c.hostFormat;
    int32_t w = 480, h = 800;
    EXPECT_EQ(KrPivotScreen(c.orientation, &w, &h, nullptr), nullptr);
    EXPECT_EQ(layout->preferredMode(), c.mode) << c.hostFormat << " " << c.orientation;
  }
  int32_t w = 480, h = 800;
  KrPivotScreen(0, &w, &h, nullptr);
}

// The single page's scroll preview (the zoom back image) goes when the
// strip of pages takes over, the painters' further image when the screen
// changes size; images the view only borrows keep their pixels.
TEST_F(ContinuousTest, ModeAndScreenChangesReleaseTheImagesMadeForTheOldView) {
  struct Case {
    const char* what;
    KrDibRef KrDocView::*image;
    bool borrowed;
    int step;  // 0 setMode(1), 1 enterFromSinglePage, 2 resizeScreen, 3 refused resize
    bool released;
  } cases[] = {
      {"preview, strip mode", &KrDocView::m_dibZoomBack, false, 0, true},
      {"borrowed preview, strip mode", &KrDocView::m_dibZoomBack, true, 0, false},
      {"preview, from the single page", &KrDocView::m_dibZoomBack, false, 1, true},
      {"further image, new screen", &KrDocView::m_dibRender, false, 2, true},
      {"borrowed further image, new screen", &KrDocView::m_dibRender, true, 2, false},
      {"further image, refused screen", &KrDocView::m_dibRender, false, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layout->setMode(0);
    setScreen(480, 800);
    KrDib image;
    ASSERT_TRUE(image.create(40, 30, 16));
    KrDibRef& ref = (*view).*(c.image);
    ref.pDib = &image;
    ref.bBorrowed = c.borrowed ? 1 : 0;
    switch (c.step) {
      case 0:
        ASSERT_EQ(layout->setMode(1), 1);
        break;
      case 1:
        layout->enterFromSinglePage(KrRect(40, 100, 440, 700), view->m_nZoom);
        break;
      case 2:
        ASSERT_TRUE(layout->resizeScreen(600, 900));
        break;
      default:
        ASSERT_FALSE(layout->resizeScreen(0, 900));
        break;
    }
    EXPECT_EQ(image.bits() == nullptr, c.released);
    ref.pDib = nullptr;
    ref.bBorrowed = 0;
  }
  layout->setMode(0);
}

// ---- Tile passes.

TEST_F(ContinuousTest, FullPassRendersVisibleTilesOnceAndScrollOnlyExposedStrips) {
  view->m_nZoom = 2 * fit;  // pages larger than the screen: several tiles a page
  startAt(1);
  renderAll();
  const PageEntry* p1 = layout->entries.find(1);
  ASSERT_NE(p1, nullptr);
  ASSERT_GT(p1->grid.tileCount(), 1);
  EXPECT_TRUE(p1->isRenderedWithin(layout->screenRect));
  const size_t fullCalls = g_calls.size();
  EXPECT_GT(fullCalls, 0u);
  // Everything on screen is valid: a second pass paints nothing.
  renderAll();
  EXPECT_EQ(g_calls.size(), fullCalls);

  // A scroll step down: only the exposed strip of the tiles below is painted.
  g_calls.clear();
  ctx->m_gesture.nType = 21;
  std::vector<uint8_t> storage;
  EXPECT_EQ(layout->onScroll(ScrollCommand(&storage, 12, 0, 0, 1)), 1);
  EXPECT_EQ(direction & 2, 2);  // moving down
  ASSERT_FALSE(g_calls.empty());
  for (const PaintCall& c : g_calls) EXPECT_TRUE(c.partial);
  // The engine loop then completes the exposed tiles with full passes.
  g_calls.clear();
  renderAll();
  for (const PaintCall& c : g_calls) EXPECT_FALSE(c.partial);
  EXPECT_TRUE(layout->entries.find(1)->isRenderedWithin(layout->screenRect));
  ctx->m_gesture.clear();
}

// What the strip's events tell the host: a scroll step that brings another
// page to the top answers the page move's message 7 {1, page, count}
// before the view's answer, message 8.
std::vector<std::vector<int32_t>> g_hostMessages;
int32_t CaptureHostMessage(void* message, intptr_t, void*) {
  const auto* words = static_cast<const int32_t*>(message);
  g_hostMessages.push_back({words[0], words[1]});
  return 1;
}

TEST_F(ContinuousTest, StripEventsTellTheHostWhatChanged) {
  startAt(1);
  g_hostMessages.clear();
  ctx->m_gesture.nType = 21;
  std::vector<uint8_t> storage;
  // A page scroll down (the page flag set): a screen height.
  KrEngineCommand* step =
      MakeCommand(&storage, 21, 21, {static_cast<int32_t>(12u << 16 | 1u), 1, 0, 0, 1});
  step->pfnCallback = CaptureHostMessage;
  EXPECT_EQ(layout->onScroll(step), 1);
  ctx->m_gesture.clear();
  EXPECT_EQ(view->m_nCurPage, 2);
  ASSERT_FALSE(g_hostMessages.empty());
  EXPECT_EQ(g_hostMessages[0], (std::vector<int32_t>{21, 7}));
  EXPECT_EQ(g_hostMessages.back(), (std::vector<int32_t>{21, 8}));
}

// Cached page images show a page only while one page shows at a time, in a
// document that is neither a word-processor nor a slide document, outside
// its alternate display mode and while no command holds the view.
TEST_F(ContinuousTest, PageImagesShowOnlyASinglePageOfAViewerDocument) {
  struct Case {
    int32_t cls, mode;
    uint16_t flags;
    uint8_t hold;
    bool images;
  } cases[] = {{0, 0, 0, 0, true},  {2, 0, 0, 0, true},  {0, 1, 0, 0, false}, {1, 0, 0, 0, false},
               {3, 0, 0, 0, false}, {0, 0, 2, 0, false}, {0, 0, 0, 1, false}, {0, 0, 4, 0, true}};
  for (const Case& c : cases) {
    view->m_nDocumentClass = c.cls;
    layout->mode = c.mode;
    view->m_wFlags = c.flags;
    view->m_bHold = c.hold;
    EXPECT_EQ(ViewerUsesPageImage(view.get()), c.images)
        << c.cls << " " << c.mode << " " << c.flags << " " << int{c.hold};
  }
  EXPECT_FALSE(ViewerUsesPageImage(nullptr));
  view->m_nDocumentClass = 0;
  layout->mode = 0;
  view->m_wFlags = 0;
  view->m_bHold = 0;
}

TEST_F(ContinuousTest, RenderingResumesWhereATimeSliceBreakStoppedIt) {
  view->m_nZoom = 2 * fit;
  startAt(1);
  layout->scrollBy(0, 100);  // two rows of tiles on the screen
  g_raiseAt = 1;             // the second tile is broken off
  int32_t code = 0;
  KIB_TRY(ctx) { renderAll(); }
  KIB_CATCH(failure) { code = failure.code(); }
  EXPECT_EQ(code, 2);
  EXPECT_FALSE(layout->entries.find(1)->isRenderedWithin(layout->screenRect));
  const int validBefore = ValidTiles(layout->entries.find(1)->grid);
  EXPECT_EQ(validBefore, 1);
  g_calls.clear();
  renderAll();
  EXPECT_TRUE(layout->entries.find(1)->isRenderedWithin(layout->screenRect));
  // The tile finished before the break is not painted again.
  const TileGrid& grid = layout->entries.find(1)->grid;
  int visibleTiles = 0;
  for (int32_t i = 0; i < grid.tileCount(); ++i) {
    const KrRect r = grid.tileAt(i)->rect;
    const KrRect& page = layout->entries.find(1)->pageRect;
    const KrRect onScreen(r.left + page.left, r.top + page.top, r.right + page.left,
                          r.bottom + page.top);
    if (onScreen.left < 480 && onScreen.right > 0 && onScreen.top < 800 && onScreen.bottom > 0) {
      ++visibleTiles;
    }
  }
  int page1Calls = 0;
  for (const PaintCall& c : g_calls) page1Calls += c.page == 1 ? 1 : 0;
  EXPECT_EQ(page1Calls, visibleTiles - validBefore);
}

TEST_F(ContinuousTest, PassRefusesAPageOfAnotherSizeAndStopsWhenMemoryIsShort) {
  TileGrid grid(fit, 100, 100, KrRect(0, 0, 400, 400), KrRect(0, 0, 480, 800));
  const TilePaintRequest full(ctx, KrRect(0, 0, 480, 800), KrRect(0, 0, 480, 800));
  EXPECT_FALSE(TileGridRenderTiles(full, view.get(), &grid, KrRect(0, 0, 300, 400)));
  EXPECT_TRUE(g_calls.empty());

  // A pre-render pass needs eight screen images of free heap.
  const TilePaintRequest pre(ctx, KrRect(0, 0, 200, 200), KrRect(-200, -200, 600, 600));
  const int32_t limit = heap()->limit;
  heap()->limit = static_cast<int32_t>(heap()->inUse) + 100000;
  EXPECT_FALSE(TileGridRenderTiles(pre, view.get(), &grid, KrRect(0, 0, 400, 400)));
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(ViewerGetRenderProgress().bRunning, 0);
  heap()->limit = limit;
  EXPECT_TRUE(TileGridRenderTiles(pre, view.get(), &grid, KrRect(0, 0, 400, 400)));
  EXPECT_TRUE(TileGridIsRenderedWithin(&grid, KrRect(0, 0, 400, 400)));
  EXPECT_EQ(ViewerGetRenderProgress().bEnded, 1);
  // All valid: nothing more to do.
  g_calls.clear();
  EXPECT_TRUE(TileGridRenderTiles(full, view.get(), &grid, KrRect(0, 0, 400, 400)));
  EXPECT_TRUE(g_calls.empty());
}

// ---- Events.

TEST_F(ContinuousTest, ZoomStepsRespectTheLimitsAndInvalidateTiles) {
  startAt(1);
  renderAll();
  std::vector<uint8_t> storage;
  view->m_nZoom = ctx->m_nZoomMax;
  EXPECT_EQ(layout->onZoom(MakeCommand(&storage, 5, 12, {1, 0})), 0);  // at the maximum
  view->m_nZoom = fit;
  view->m_nZoomStep = 1000;
  EXPECT_EQ(layout->onZoom(MakeCommand(&storage, 5, 12, {1, 0})), 1);
  EXPECT_GT(view->m_nZoom, fit);
  for (int32_t i = 0; i < layout->entries.entryCount(); ++i) {
    EXPECT_EQ(ValidTiles(layout->entries.entryAt(i)->grid), 0);
  }
  // Zooming out to the minimum at the first page keeps page 1 half a gap
  // below the top.
  view->m_nZoom = 2 * fit;
  layout->placeCurrentPage(nullptr);
  view->m_nTouchX = 240;
  view->m_nTouchY = 400;
  EXPECT_EQ(layout->onZoom(MakeCommand(&storage, 5, 14, {1, fit})), 1);
  EXPECT_EQ(view->m_nZoom, fit);
  EXPECT_EQ(layout->entries.find(1)->pageRect.top, layout->pageGap / 2);
  EXPECT_EQ(layout->onZoom(MakeCommand(&storage, 5, 13, {1, 0})), 0);  // at the minimum
}

// A clock the test moves by hand (microsecond ticks).
uint32_t g_ticks = 0;
uint32_t SteppedTicks() { return g_ticks; }

class SteppedClock {
 public:
  SteppedClock() {
    g_ticks = 1000000;
    BSetClock(&m_clock);
  }
  ~SteppedClock() { BSetClock(nullptr); }
  void advanceMs(uint32_t ms) { g_ticks += ms * 1000u; }

 private:
  BClock m_clock{&SteppedTicks, nullptr};
};

TEST(ZoomAnimationTest, ReachesItsTargetInWholeStepsAndEnds) {
  SteppedClock clock;
  struct Row {
    const char* what;
    int32_t from, to, durationMs;
    std::vector<int32_t> steps;  // the value after each further 50 ms
  };
  const Row rows[] = {
      {"zoom in", 10000, 20000, 250, {12000, 14000, 16000, 18000, 20000}},
      {"zoom out", 20000, 5000, 150, {15000, 10000, 5000}},
      {"a duration below one step ends at the first step", 10000, 11000, 10, {11000}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    KrZoomAnimation a;
    KrZoomAnimationStart(&a, row.from, row.to, row.durationMs);
    ASSERT_EQ(a.nTarget, row.to);
    EXPECT_EQ(KrZoomAnimationStep(&a, row.from, kZoomAnimationStepMs), row.from)
        << "no whole step has passed yet";
    int32_t zoom = row.from;
    for (int32_t expected : row.steps) {
      clock.advanceMs(30);
      EXPECT_EQ(KrZoomAnimationStep(&a, zoom, kZoomAnimationStepMs), zoom)
          << "part of a step keeps the value of the step before";
      clock.advanceMs(20);
      zoom = KrZoomAnimationStep(&a, zoom, kZoomAnimationStepMs);
      EXPECT_EQ(zoom, expected);
    }
    EXPECT_EQ(a.nTarget, 0) << "the target ends the animation";
    clock.advanceMs(50);
    EXPECT_EQ(KrZoomAnimationStep(&a, 7777, kZoomAnimationStepMs), 7777);
  }
  // Nothing to animate, and calls without a state or step.
  KrZoomAnimation none;
  KrZoomAnimationStart(&none, 10000, 10000);
  EXPECT_EQ(none.nTarget, 0);
  KrZoomAnimationStart(&none, 10000, 0);
  EXPECT_EQ(none.nTarget, 0);
  EXPECT_EQ(KrZoomAnimationStep(nullptr, 4000, kZoomAnimationStepMs), 4000);
  KrZoomAnimation running;
  KrZoomAnimationStart(&running, 10000, 20000);
  clock.advanceMs(50);
  EXPECT_EQ(KrZoomAnimationStep(&running, 10000, 0), 10000);
  // A late event jumps to the value of the time that passed.
  clock.advanceMs(100);
  EXPECT_EQ(KrZoomAnimationStep(&running, 10000, kZoomAnimationStepMs), 16000);
}

TEST_F(ContinuousTest, ZoomEventsFollowARunningAnimationToItsTarget) {
  SteppedClock clock;
  startAt(1);
  renderAll();
  std::vector<uint8_t> storage;
  view->m_nZoom = fit;
  const int32_t goal = 2 * fit;
  KrZoomAnimationStart(&layout->zoomAnimation, fit, goal, 4 * kZoomAnimationStepMs);
  std::vector<int32_t> seen;
  for (int i = 0; i < 6 && layout->zoomAnimation.nTarget != 0; ++i) {
    clock.advanceMs(kZoomAnimationStepMs);
    EXPECT_EQ(layout->onZoom(MakeCommand(&storage, 5, 12, {1, 0})), 1);
    seen.push_back(view->m_nZoom);
  }
  const int32_t quarter = (goal - fit) / 4;
  EXPECT_EQ(seen,
            (std::vector<int32_t>{fit + quarter, fit + 2 * quarter, fit + 3 * quarter, goal}));
  EXPECT_EQ(layout->zoomAnimation.nTarget, 0);
  // Once it has ended, a zoom-in event takes an ordinary step again.
  view->m_nZoomStep = 1000;  // a tenth of the zoom
  EXPECT_EQ(layout->onZoom(MakeCommand(&storage, 5, 12, {1, 0})), 1);
  EXPECT_EQ(view->m_nZoom, goal + (goal + 5) / 10);
}

TEST_F(ContinuousTest, ZoomToARectangleFillsTheScreenWithIt) {
  startAt(1);
  const int32_t before = view->m_nZoom;
  // A quarter-size rectangle in the middle of page 1: the zoom doubles.
  layout->zoomToRect(KrRect(120, 200, 360, 600));
  EXPECT_EQ(view->m_nZoom, 2 * before);
  const PageEntry* p1 = layout->entries.find(1);
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1->width(), FakeExtent(nullptr, 2 * before, 1).x);
  // A tiny rectangle stops at the largest zoom.
  layout->zoomToRect(KrRect(240, 400, 241, 401));
  EXPECT_EQ(view->m_nZoom, 40000);
}

TEST_F(ContinuousTest, ResizedPageShiftsTheFollowingPages) {
  startAt(1);
  const PageEntry* p1 = layout->entries.find(1);
  const PageEntry* p2 = layout->entries.find(2);
  ASSERT_NE(p2, nullptr);
  const int32_t top2 = p2->pageRect.top;
  layout->entries.resizePage(true, layout->screenRect, p1->width(), p1->height() + 50, 1, false);
  EXPECT_EQ(p2->pageRect.top, top2 + 50);
  layout->entries.resizePage(true, layout->screenRect, 10, 10, 99, false);  // no such page
  EXPECT_EQ(p2->pageRect.top, top2 + 50);
}

TEST_F(ContinuousTest, ComposedScreenIsRgb565OfTheScreenSizeInEveryRotation) {
  for (int32_t angle : {0, 90, 180, 270}) {
    SCOPED_TRACE(angle);
    view->m_nRotation = angle;
    layout->screenRect = layout->rotatedScreen();
    ASSERT_TRUE(ContinuousLayout::allocBackBuffers(view.get(), 480, 800));
    startAt(1);
    renderAll();
    int32_t w = 0, h = 0;
    KrDib* image = layout->composeScreen(&w, &h);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 800);
    EXPECT_EQ(image->bitCount(), 16);
    EXPECT_EQ(image->bytesPerLine(32), 2 * 480);
    // The middle of the screen lies on page 1 whatever the rotation.
    EXPECT_EQ(PixelAt(image, 240, 400), Rgb(PageColour(1)));
  }
}

TEST_F(ContinuousTest, CompositionWritesNothingPastTheScreenImage) {
  setScreen(470, 800);
  layout->screenRect = layout->rotatedScreen();
  ASSERT_TRUE(ContinuousLayout::allocBackBuffers(view.get(), 470, 800));
  KrDib* image = view->m_dibScreen.pDib;
  const uint8_t* end = image->bits() + image->imageSize();
  uint8_t* bufferEnd = view->m_pRenderBuffer + view->m_nRenderBytes;
  ASSERT_LT(end, bufferEnd);  // the buffer keeps its minimum size: a tail to watch
  std::fill(const_cast<uint8_t*>(end), bufferEnd, 0xA5);
  startAt(1);
  renderAll();
  int32_t w = 0, h = 0;
  ASSERT_EQ(layout->composeScreen(&w, &h), image);
  EXPECT_EQ(w, 470);
  for (const uint8_t* p = end; p < bufferEnd; ++p) ASSERT_EQ(*p, 0xA5);
}

TEST_F(ContinuousTest, WordProcessorViewsKeepTheirOwnScreenImage) {
  view->m_nViewKind = 1;  // the word-processor view paints the first screen image itself
  ASSERT_TRUE(ContinuousLayout::allocBackBuffers(view.get(), 480, 800));
  KrDib* image = view->m_dibScreen.pDib;
  image->fill(0x123456, 255);
  const uint16_t before = PixelAt(image, 240, 400);
  startAt(1);
  renderAll();
  EXPECT_TRUE(g_calls.empty());
  int32_t w = 0, h = 0;
  ASSERT_EQ(layout->composeScreen(&w, &h), image);
  EXPECT_EQ(PixelAt(image, 240, 400), before);
}

TEST_F(ContinuousTest, BackBuffersForTinyAndHugeScreens) {
  ASSERT_TRUE(ContinuousLayout::allocBackBuffers(view.get(), 10, 10));
  int32_t w = 0, h = 0;
  view->m_dibScreen.pDib->size(&w, &h);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(view->m_nRenderW, 800);  // the buffer keeps its minimum size
  EXPECT_EQ(view->m_nRenderH, 480);

  view->m_nViewKind = 1;  // two images
  ASSERT_TRUE(ContinuousLayout::allocBackBuffers(view.get(), 480, 800));
  EXPECT_NE(view->m_dibScreen.pDib->bits(), nullptr);
  EXPECT_NE(view->m_dibScreen2.pDib->bits(), nullptr);
  EXPECT_NE(view->m_dibScreen.pDib->bits(), view->m_dibScreen2.pDib->bits());
  uint8_t* kept = view->m_pRenderBuffer;
  ASSERT_TRUE(ContinuousLayout::allocBackBuffers(view.get(), 400, 800));
  EXPECT_EQ(view->m_pRenderBuffer, kept);  // large enough: reused

  // 4096 x 4096 twice does not fit the test heap: a clear failure, no crash.
  const int32_t limit = heap()->limit;
  heap()->limit = static_cast<int32_t>(heap()->inUse) + (40 << 20);
  EXPECT_FALSE(ContinuousLayout::allocBackBuffers(view.get(), 4096, 4096));
  EXPECT_EQ(view->m_pRenderBuffer, kept);  // the old buffer stays usable
  heap()->limit = limit;
  view->m_nViewKind = 0;
  ASSERT_TRUE(ContinuousLayout::allocBackBuffers(view.get(), 4096, 4096));
  view->m_dibScreen.pDib->size(&w, &h);
  EXPECT_EQ(w, 4096);
  EXPECT_EQ(h, 4096);
}

TEST_F(ContinuousTest, ScreenRotationTurnsThroughEveryAngleAndFailsCleanly) {
  // A record document whose file cannot be read: its pages never load.
  KrRecordView model;
  view->m_pDocModel = &model;
  startAt(1);
  EXPECT_FALSE(layout->rotateScreen(0, 800, 90));  // no zero-sized screen
  const int32_t angles[] = {90, 180, 270, 0};
  for (int32_t angle : angles) {
    SCOPED_TRACE(angle);
    const bool portrait = angle == 0 || angle == 180;
    ASSERT_TRUE(layout->rotateScreen(portrait ? 480 : 800, portrait ? 800 : 480, 90));
    EXPECT_EQ(view->m_nRotation, angle);
    EXPECT_EQ(layout->screenRect, KrRect(0, 0, 480, 800));  // the content keeps its frame
    renderAll();
    // The screen image has the turned screen's shape, the pages upright in it.
    int32_t w = 0, h = 0;
    KrDib* image = layout->composeScreen(&w, &h);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 800);
    EXPECT_FALSE(layout->entries.find(1) == nullptr);
  }
  // Without room for the buffers the old screen stays.
  const int32_t limit = heap()->limit;
  heap()->limit = static_cast<int32_t>(heap()->inUse) + 4096;
  EXPECT_FALSE(layout->rotateScreen(4096, 4096, 90));
  heap()->limit = limit;
  EXPECT_EQ(ctx->m_nCurScreenWidth, 480);
  EXPECT_EQ(ctx->m_nCurScreenHeight, 800);
  EXPECT_EQ(view->m_nRotation, 0);
  int32_t w = 0, h = 0;
  ASSERT_NE(layout->composeScreen(&w, &h), nullptr);  // the old screen image is still there
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 800);
  view->m_pDocModel = nullptr;
  EXPECT_FALSE(layout->rotateScreen(800, 480, 90));  // no document
}

TEST_F(ContinuousTest, PivotShowsTheTurnedScreenAtOnce) {
  startAt(1);
  renderAll();
  KrDib* image = layout->pivot(false, 800, 480, 0);
  ASSERT_NE(image, nullptr);
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(layout->screenRect, KrRect(0, 0, 800, 480));
}

TEST_F(ContinuousTest, DisplayModeToggleSavesAndRestoresFlagsAndScroll) {
  view->m_wFlags = 0x10;
  view->m_nScrollX = 7;
  view->m_nScrollY = 9;
  layout->toggleDisplayMode();
  EXPECT_EQ(view->m_wFlags, 18);
  EXPECT_EQ(view->m_wSavedFlags, 0x10);
  view->m_nScrollX = view->m_nScrollY = 0;
  layout->toggleDisplayMode();
  EXPECT_EQ(view->m_wFlags, 0x10);
  EXPECT_EQ(view->m_nScrollX, 7);
  EXPECT_EQ(view->m_nScrollY, 9);
  view->m_wDocKind = 32;  // record documents keep their mode
  layout->toggleDisplayMode();
  EXPECT_EQ(view->m_wFlags, 0x10);
}

}  // namespace

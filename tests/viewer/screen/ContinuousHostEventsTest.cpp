// The strip of pages driven the host's way: a viewer file of four pages is
// opened through KrSetGUIEvent, shown as a strip, and the host's scroll,
// zoom, turn, screen-change and pivot events move and scale its page
// entries and tell the host what changed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "image/KrDib.h"
#include "interface/KrGUIEventRecords.h"
#include "kwp/records/KrObjectList.h"
#include "tests/viewer/KrDispatcherTestSupport.h"
#include "thread/KrThreadManager.h"
#include "viewer/engine/KrEngineHandle.h"
#include "viewer/engine/KrViewerProperties.h"
#include "viewer/jobs/KrDocumentLoad.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/screen/cache/ViewTile.h"
#include "viewer/screen/zoom/PageEntry.h"
#include "viewer/state/KrDocView.h"

namespace {

using kr_test::Event;
using kr_test::HostMessage;
using kr_test::Recorder;

using kr_test::OpenRecord;

// IScroll (20 bytes): +4 step (-2 a page), +16 phase (0 a whole step).
Event ScrollRecord(uint16_t type, int32_t step) { return Event(type, 20).i32(4, step); }
// ISetZoom and IZoomInOut (32 bytes): +4 zoom value, +28 phase (0 a whole step).
Event ZoomRecord(uint16_t type) { return Event(type, 32); }
// IMovePage (8 bytes): type 11 moves to the page at +4, 8 to the next page.
Event MoveRecord(uint16_t type, int32_t page = 0) { return Event(type, 8).i32(4, page); }
// IChangeScreen (28 bytes): +4 width, +8 height.
Event ScreenRecord(int32_t width, int32_t height) {
  return Event(44, 28).i32(4, width).i32(8, height);
}

bool Sent(const std::vector<HostMessage>& messages, int32_t event, int32_t code) {
  for (const HostMessage& m : messages) {
    if (m.event == event && m.code == code) return true;
  }
  return false;
}

class ContinuousHostEventsTest : public kr_test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Start();
    OpenViewerFile();
    view = ctx->m_pDocument;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->m_bLoaded);
    ASSERT_NE(view->m_pLayout, nullptr);
    strip = view->m_pLayout;
    // A viewer file of several pages opens as a strip of its pages.
    ASSERT_EQ(strip->mode, 1);
    Recorder::get().clear();
  }
  void TearDown() override {
    kr_test::Send(Event(4, 4));  // close before the engine goes
    EngineFixture::TearDown();
  }

  // Opens the viewer file of four pages through the host's open event.
  void OpenViewerFile() {
    ASSERT_EQ(kr_test::Send(OpenRecord(std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/mixed.kmv")),
              1);
    std::vector<uint8_t> job;
    for (auto& d : Recorder::get().takeDispatched()) {
      if (d.code == 0) job = d.bytes;
    }
    if (KrIsWorkerBusy(2)) {
      for (int i = 0; i < 5000 && KrIsWorkerBusy(2); ++i) KrPumpEngine(20);
    } else if (!job.empty()) {
      KrRunOpenJob(reinterpret_cast<const KrEngineCommand*>(job.data()));
    }
    Recorder::get().clear();
  }

  int32_t top(int32_t page) const {
    const KrRect r = strip->pageRect(page);
    return r.top;
  }

  KrDocView* view = nullptr;
  ContinuousLayout* strip = nullptr;
};

// A page scroll down moves the whole strip up by a screen height, makes
// page 2 the current page and tells the host so (the page
// move's message 7) before the view's answer (message 8); a scroll back up
// returns it to page 1. Routed the old way, the single page's scroll origin
// moved and the strip stayed where it was.
TEST_F(ContinuousHostEventsTest, ScrollsMoveTheStripAndTellTheHostTheNewPage) {
  ASSERT_EQ(view->m_nCurPage, 1);
  const int32_t screenH = strip->screenRect.bottom - strip->screenRect.top;
  const int32_t before = top(2);
  ASSERT_GT(before, screenH / 2) << "page 1 fills most of the screen";

  EXPECT_EQ(kr_test::Send(ScrollRecord(22, -2)), 1);
  const std::vector<HostMessage> down = Recorder::get().takeMessages();
  EXPECT_EQ(top(2), before - screenH) << "a page scroll is a screen height";
  EXPECT_EQ(view->m_nCurPage, 2);
  EXPECT_TRUE(Sent(down, 22, 7));
  EXPECT_TRUE(Sent(down, 22, 8));
  EXPECT_EQ(ctx->m_gesture.nType, 0) << "the gesture ends with its last step";

  EXPECT_EQ(kr_test::Send(ScrollRecord(21, -2)), 1);
  EXPECT_EQ(top(2), before);
  EXPECT_EQ(view->m_nCurPage, 1);
  EXPECT_TRUE(Sent(Recorder::get().takeMessages(), 21, 7));
}

// Zoom steps scale the strip by the zoom rules' step (a share of the zoom,
// at the default step a quarter), about the touch centre, and the pages
// stay one below the other; zoom-out steps go down to the least zoom, the
// strip's own fit zoom, where a further step out changes nothing. With
// zoom levels set, steps are of a fixed size.
TEST_F(ContinuousHostEventsTest, ZoomStepsScaleTheStripByTheZoomRulesStep) {
  const int32_t fit = view->m_nZoom;
  const int32_t width = strip->pageRect(1).right - strip->pageRect(1).left;
  ASSERT_GT(width, 0);
  EXPECT_EQ(kr_test::Send(ZoomRecord(12)), 1);
  const int32_t step =
      static_cast<int32_t>((static_cast<int64_t>(fit) * view->m_nZoomStep + 5000) / 10000);
  EXPECT_EQ(view->m_nZoom, std::min(fit + std::max(step, 1), ctx->m_nZoomMax));
  const KrRect p1 = strip->pageRect(1);
  EXPECT_NEAR(static_cast<double>(p1.right - p1.left) / width,
              static_cast<double>(view->m_nZoom) / fit, 0.02);
  if (!strip->pageRect(2).isEmpty()) {
    EXPECT_GT(top(2), p1.bottom) << "page 2 below page 1";
  }
  EXPECT_TRUE(Sent(Recorder::get().takeMessages(), 12, 8));

  const int32_t in = view->m_nZoom;
  EXPECT_EQ(kr_test::Send(ZoomRecord(13)), 1);
  const int32_t outStep =
      static_cast<int32_t>((static_cast<int64_t>(in) * view->m_nZoomStep + 5000) / 10000);
  EXPECT_EQ(view->m_nZoom, std::max(in - outStep, ctx->m_nZoomMin));
  ASSERT_GT(strip->fitZoom(), 0) << "the strip knows its pages' size";
  EXPECT_EQ(ctx->m_nZoomMin, strip->fitZoom());
  for (int i = 0; i < 8 && view->m_nZoom > ctx->m_nZoomMin; ++i) kr_test::Send(ZoomRecord(13));
  const int32_t zoom = view->m_nZoom;
  EXPECT_EQ(zoom, ctx->m_nZoomMin);
  kr_test::Send(ZoomRecord(13));
  EXPECT_EQ(view->m_nZoom, zoom);

  // With five zoom levels (the viewer property nZoomPhase) a step is the
  // fixed distance between two levels, whatever the zoom.
  KrViewerPropertiesRecord properties{};
  KrGetViewerProperties(&properties);
  properties.nZoomPhase = 5;
  KrSetViewerProperties(&properties);
  const int32_t level = (ctx->m_nZoomMax - ctx->m_nZoomMin) / 5 + 1;
  ASSERT_EQ(view->m_nZoomStep, level);
  EXPECT_EQ(kr_test::Send(ZoomRecord(12)), 1);
  EXPECT_EQ(view->m_nZoom, std::min(zoom + level, ctx->m_nZoomMax));
  EXPECT_EQ(kr_test::Send(ZoomRecord(12)), 1);
  EXPECT_EQ(view->m_nZoom, std::min(zoom + 2 * level, ctx->m_nZoomMax));
  properties.nZoomPhase = 0;
  KrSetViewerProperties(&properties);
}

// A quarter turn turns the strip's screen (the layout's screen rectangle
// is the rotated one), a screen change gives it the new size and answers
// message 11, and a pivot turns it.
TEST_F(ContinuousHostEventsTest, TurnsAndScreenChangesReachTheStrip) {
  const KrRect screen = strip->screenRect;
  EXPECT_EQ(kr_test::Send(Event(31, 8)), 1);
  EXPECT_EQ(view->m_nRotation, 90);
  EXPECT_EQ(strip->screenRect.right, screen.bottom);
  EXPECT_EQ(strip->screenRect.bottom, screen.right);
  EXPECT_EQ(kr_test::Send(Event(32, 8)), 1);  // three quarters more: upright again
  EXPECT_EQ(view->m_nRotation, 0);
  Recorder::get().clear();

  EXPECT_EQ(kr_test::Send(ScreenRecord(600, 1000)), 1);
  EXPECT_EQ(ctx->m_nCurScreenWidth, 600);
  EXPECT_EQ(strip->screenRect.right, 600);
  EXPECT_EQ(strip->screenRect.bottom, 1000);
  EXPECT_TRUE(Sent(Recorder::get().takeMessages(), 44, 11)) << "message 11 reports the change";

  // While the load's timer engine call runs, a pivot only resizes the
  // strip (the load redraws); with its argument 1 the turned screen comes
  // back at once, the size of the new screen.
  ASSERT_EQ(ctx->m_bTimerEngineCall, 1);
  struct Case {
    uint16_t timerArgument;
    int32_t width, height;
    bool image;
  } cases[] = {{0, 1000, 600, false}, {1, 480, 800, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timerArgument);
    ctx->m_nTimerEngineCallArg = c.timerArgument;
    int32_t w = c.width, h = c.height;
    void* pixels = KrPivotScreen(1, &w, &h, kr_test::CallbackA);
    EXPECT_EQ(pixels != nullptr, c.image);
    EXPECT_EQ(strip->screenRect.right, c.width);
    EXPECT_EQ(strip->screenRect.bottom, c.height);
    if (c.image) {
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
    }
    EXPECT_EQ(strip->mode, 1);
  }
  ctx->m_nTimerEngineCallArg = 0;
}

// A page move on the strip: the page comes to the strip's top, half a gap
// down at the strip's fit zoom, with the next page below it; it becomes the
// current page, the view shows its record and the engine's current page
// follows, so that a next-page move goes on from it, and from the page a
// scroll reached; the host hears the page (message 7) and the view's answer
// (message 8). The last page stands half a gap above the screen's bottom.
// Routed the old way, the move's job read the page into the view alone and
// the strip stayed on page 1.
TEST_F(ContinuousHostEventsTest, PageMovesBringThePageToTheTopOfTheStrip) {
  const int32_t hg = strip->halfGap(view->m_nZoom, view->m_nZoom);
  ASSERT_GT(hg, 0);
  // At the strip's fit zoom its end pages keep half a gap from the screen's edges.
  for (int i = 0; i < 8 && view->m_nZoom > ctx->m_nZoomMin; ++i) kr_test::Send(ZoomRecord(13));
  ASSERT_EQ(view->m_nZoom, strip->fitZoom());
  Recorder::get().clear();

  EXPECT_EQ(kr_test::Send(MoveRecord(11, 3)), 1);
  const std::vector<HostMessage> moved = Recorder::get().takeMessages();
  EXPECT_TRUE(Sent(moved, 11, 7));
  EXPECT_TRUE(Sent(moved, 11, 8));
  EXPECT_EQ(view->m_nCurPage, 3);
  EXPECT_EQ(ctx->m_nCurrentPage, 3);
  const KrRect r3 = strip->pageRect(3);
  EXPECT_EQ(r3.top, strip->screenRect.top + hg);
  const PageEntry* e3 = strip->entries.find(3);
  ASSERT_NE(e3, nullptr);
  ASSERT_NE(e3->record, nullptr) << "the rendering after the move loads the page";
  EXPECT_EQ(view->m_pPageRecord, e3->record) << "the view shows the current page's record";
  ASSERT_LT(r3.bottom, strip->screenRect.bottom);
  EXPECT_EQ(top(4), r3.bottom + strip->scaledGap(view->m_nZoom)) << "page 4 follows below";
  EXPECT_TRUE(strip->pageRect(2).isEmpty()) << "page 2 is off the strip's area";

  EXPECT_EQ(kr_test::Send(MoveRecord(8)), 1);
  EXPECT_EQ(view->m_nCurPage, 4);
  EXPECT_EQ(strip->pageRect(4).bottom, strip->screenRect.bottom - hg);
  EXPECT_EQ(kr_test::Send(MoveRecord(8)), -257) << "no page after the last";

  // A scroll up a screen makes page 3 current; the next page from there is 4.
  EXPECT_EQ(kr_test::Send(ScrollRecord(21, -2)), 1);
  ASSERT_EQ(view->m_nCurPage, 3);
  EXPECT_EQ(ctx->m_nCurrentPage, 3);
  EXPECT_EQ(kr_test::Send(MoveRecord(8)), 1);
  EXPECT_EQ(view->m_nCurPage, 4);
  const PageEntry* e4 = strip->entries.find(4);
  ASSERT_NE(e4, nullptr);
  EXPECT_EQ(view->m_pPageRecord, e4->record);
}

// The content the pages show changed (the thumbnail strip ended: IThumbnail
// mode 0 redraws with type 54): the strip reads its pages again and draws
// every tile anew, and the host is answered (message 8). Other redraws
// leave the pages as they are.
TEST_F(ContinuousHostEventsTest, AContentChangeReadsThePagesAgainAndDrawsThemAnew) {
  KrViewerPropertiesRecord properties{};
  KrGetViewerProperties(&properties);
  properties.bMakeThumbnailImage = 1;
  KrSetViewerProperties(&properties);
  EXPECT_EQ(kr_test::Send(Event(kKrEvReDraw, 8)), 1);  // the strip drawn
  PageEntry* entry = strip->entries.find(1);
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->record, nullptr);
  ASSERT_GT(entry->grid.tileCount(), 0);
  // Marks on the page's record and its tiles: a page read again and drawn
  // anew has none.
  auto mark = [&] {
    static_cast<KrObjectList*>(strip->entries.find(1)->record)->pageNumber = 99;
    TileGrid& grid = strip->entries.find(1)->grid;
    for (int32_t t = 0; t < grid.tileCount(); ++t) {
      if (KrDib* bitmap = grid.tileAt(t)->bitmap) bitmap->fill(0, 255);
    }
  };
  auto blackTiles = [&] {
    int32_t black = 0;
    const TileGrid& grid = strip->entries.find(1)->grid;
    for (int32_t t = 0; t < grid.tileCount(); ++t) {
      const KrDib* bitmap = grid.tileAt(t)->bitmap;
      if (bitmap != nullptr && bitmap->bits() != nullptr && bitmap->bits()[0] == 0 &&
          bitmap->bits()[1] == 0) {
        ++black;
      }
    }
    return black;
  };

  mark();
  EXPECT_EQ(kr_test::Send(Event(kKrEvReDraw, 8)), 1);  // a plain redraw
  EXPECT_EQ(static_cast<KrObjectList*>(strip->entries.find(1)->record)->pageNumber, 99);
  EXPECT_GT(blackTiles(), 0);
  Recorder::get().clear();

  KrThumbnailEvent thumbnails{};
  thumbnails.type = kKrEvThumbnail;
  thumbnails.nArgs[0] = 0;  // mode 0: the strip of thumbnails ends
  EXPECT_EQ(KrSetGUIEvent(&thumbnails, kr_test::CallbackA), 1);
  const PageEntry* after = strip->entries.find(1);
  ASSERT_NE(after, nullptr);
  ASSERT_NE(after->record, nullptr);
  EXPECT_EQ(static_cast<const KrObjectList*>(after->record)->pageNumber, 1) << "read again";
  EXPECT_EQ(view->m_pPageRecord, after->record);
  EXPECT_EQ(blackTiles(), 0) << "every tile drawn anew";
  EXPECT_TRUE(Sent(Recorder::get().takeMessages(), 54, 8));
  properties.bMakeThumbnailImage = 0;
  KrSetViewerProperties(&properties);
}

// A quarter turn there and back: the screen image takes the turned
// screen's shape each time (the host's capture reads it whole), and every
// page keeps its size at the zoom. The strip's page images, kept in the
// page cache at their pixel size, were read back as the page's size in
// twips: page 1 came back a few pixels large.
TEST_F(ContinuousHostEventsTest, ATurnThereAndBackKeepsThePagesAndTheScreensShape) {
  const int32_t zoom = view->m_nZoom;
  const KrRect before = strip->pageRect(1);
  ASSERT_FALSE(before.isEmpty());
  auto screenImage = [&] {
    int32_t w = 0, h = 0;
    if (view->m_dibScreen.pDib != nullptr) view->m_dibScreen.pDib->size(&w, &h);
    return std::make_pair(w, h);
  };
  EXPECT_EQ(screenImage(), std::make_pair(480, 800));
  EXPECT_EQ(kr_test::Send(Event(31, 8)), 1);
  EXPECT_EQ(screenImage(), std::make_pair(800, 480)) << "landscape after a quarter turn";
  EXPECT_EQ(kr_test::Send(Event(32, 8)), 1);
  EXPECT_EQ(view->m_nRotation, 0);
  EXPECT_EQ(screenImage(), std::make_pair(480, 800));
  ASSERT_EQ(view->m_nZoom, zoom) << "a zoom off the strip's fit zoom is kept";
  for (int32_t i = 0; i < strip->entries.entryCount(); ++i) {
    const PageEntry* entry = strip->entries.entryAt(i);
    SCOPED_TRACE(entry->page);
    EXPECT_EQ(entry->width(), before.right - before.left);
    EXPECT_EQ(entry->height(), before.bottom - before.top);
  }
}

}  // namespace

namespace {

// The host's screen position of a strip: the strip's height is the page
// height times the page count, converted once (not a page's rounded pixels
// summed), and the position reaches as far down as the pages above the
// first visible one.
TEST_F(ContinuousHostEventsTest, TheScreenPositionSumsTheStripInDocumentUnits) {
  int32_t first = 0, last = 0;
  ASSERT_TRUE(strip->entries.visibleRange(strip->screenRect, &first, &last));
  const PageEntry* entry = strip->entries.entryAt(first);
  ASSERT_NE(entry, nullptr);
  int64_t pageH = 0;
  for (int32_t i = first; i <= last && pageH == 0; ++i) {
    const PageEntry* e = strip->entries.entryAt(i);
    if (e != nullptr && e->record != nullptr) {
      pageH = static_cast<const KrObjectList*>(e->record)->height;
    }
  }
  ASSERT_GT(pageH, 0);
  ASSERT_GT(view->m_nPageCount, 1);
  // A zoom whose page height in pixels is not whole: rounding per page and
  // once for the strip differ.
  KrPoint pos, ext;
  for (int32_t zoom : {view->m_nZoom, 3333, 7777}) {
    view->m_nZoom = zoom;
    strip->screenPosition(&pos, &ext);
    EXPECT_EQ(ext.y, KrLogToPixelEx(static_cast<int32_t>(pageH * view->m_nPageCount), view->m_nResY,
                                    false, zoom))
        << zoom;
    EXPECT_GT(ext.x, 0);
    const int32_t above =
        KrLogToPixelEx(static_cast<int32_t>(pageH * (entry->page - 1)), view->m_nResY, false, zoom);
    EXPECT_EQ(pos.y, std::max(0, -entry->pageRect.top) + above) << zoom;
  }
}

}  // namespace

// The strip of pages driven the host's way: a viewer file of four pages is
// opened through KrSetGUIEvent, shown as a strip, and the host's scroll,
// zoom, turn, screen-change and pivot events move and scale its page
// entries and tell the host what changed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "tests/viewer/KrDispatcherTestSupport.h"
#include "thread/KrThreadManager.h"
#include "viewer/engine/KrEngineHandle.h"
#include "viewer/engine/KrViewerProperties.h"
#include "viewer/jobs/KrDocumentLoad.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/screen/zoom/PageEntry.h"
#include "viewer/state/KrDocView.h"

namespace {

using kr_test::Event;
using kr_test::HostMessage;
using kr_test::Recorder;

// The IOpen record: path at +2, open flags at +1026.
Event OpenRecord(const std::string& path) {
  Event e(2, 1352);
  std::memcpy(&e.bytes.at(2), path.data(), path.size() < 1024 ? path.size() : 1024);
  return e;
}

// IScroll (20 bytes): +4 step (-2 a page), +16 phase (0 a whole step).
Event ScrollRecord(uint16_t type, int32_t step) { return Event(type, 20).i32(4, step); }
// ISetZoom and IZoomInOut (32 bytes): +4 zoom value, +28 phase (0 a whole step).
Event ZoomRecord(uint16_t type) { return Event(type, 32); }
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
    view = ctx->m_pDocument;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->m_bLoaded);
    ASSERT_NE(view->m_pLayout, nullptr);
    strip = view->m_pLayout;
    // A viewer file opens one page at a time; the host's view shows it as a
    // strip of its pages.
    ASSERT_EQ(strip->setMode(1), 1);
    Recorder::get().clear();
  }
  void TearDown() override {
    kr_test::Send(Event(4, 4));  // close before the engine goes
    EngineFixture::TearDown();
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
// stay one below the other; a zoom-out step comes back to the fit zoom,
// where a further step out changes nothing. With zoom levels set, steps
// are of a fixed size.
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

  EXPECT_EQ(kr_test::Send(ZoomRecord(13)), 1);
  EXPECT_EQ(view->m_nZoom, std::max(fit, ctx->m_nZoomMin));
  const int32_t zoom = view->m_nZoom;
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

}  // namespace

// Zoom, scroll and flick gesture steps: the motion model, the axis snap of
// flicks, page turns by flick, and the in-progress and end steps of pinch
// zooms and drags.
#include <gtest/gtest.h>

#include <cmath>

#include "common/context/KrEventQueue.h"
#include "viewer/KrCommandTestSupport.h"
#include "viewer/events/KrFlickMotion.h"
#include "viewer/dispatch/KrActionEvent.h"
#include "viewer/dispatch/KrGestureSteps.h"
#include "viewer/jobs/KrJobs.h"

using namespace kr_cmdtest;

namespace {

// The cap works on the length of the vector, not on each axis. {600, 800} has length 1000, so both
// parts are halved to {300, 400} and the direction stays. {300, 400} is exactly 500 long and
// passes unchanged.
TEST(FlickMotion, StartCapsTheSpeedAt500) {
  struct Row {
    double vx, vy, ex, ey;
  } rows[] = {{900, 0, 500, 0}, {0, -300, 0, -300}, {300, 400, 300, 400}, {600, 800, 300, 400}};
  for (const Row& r : rows) {
    KrFlickMotion m;
    KrFlickStart(&m, r.vx, r.vy);
    EXPECT_NEAR(m.velocity.x, r.ex, 1e-9) << r.vx << "," << r.vy;
    EXPECT_NEAR(m.velocity.y, r.ey, 1e-9) << r.vx << "," << r.vy;
  }
}

TEST(FlickMotion, StepsUnderFriction) {
  // Time counts in units of 100 ms and a unit of friction takes a fifth of the speed. For 30 ms
  // the distance is 100 x 0.3 - 20 x 0.09 / 2 = 29.1 and the speed 100 - 6 = 94. For 40 over 1100
  // ms the speed would be 40 - 8 x 11 = -48, a reversal, so the motion ends there. For 12 it would
  // be 9.6, under the limit of 10.
  struct Row {
    double v;
    int32_t ms;
    double displacement, velocity;
  } rows[] = {
      {100, 100, 90, 80},     // 100 x 1 - 0.2 x 100 x 1 / 2
      {100, 30, 29.1, 94},    // t = 0.3
      {-100, 100, -90, -80},  // both signs
      {40, 1100, 40, 0},      // the motion turned: the velocity's value, stopped
      {12, 100, 10.8, 0},     // slowed below 10: stops
  };
  for (const Row& r : rows) {
    KrFlickMotion m;
    KrFlickStart(&m, r.v, 0);
    KrVector3 d;
    KrFlickStep(&d, &m, r.ms);
    EXPECT_NEAR(d.x, r.displacement, 1e-9) << r.v << " over " << r.ms;
    EXPECT_NEAR(m.velocity.x, r.velocity, 1e-9) << r.v << " over " << r.ms;
    EXPECT_EQ(d.y, 0);
  }
}

TEST(FlickMotion, StepsStampTheInjectedClock) {
  // The fake clock goes in before the start, because the start already stamps nTick.
  InstallFakeClock();
  KrFlickMotion m;
  KrFlickStart(&m, 100, 0);
  EXPECT_EQ(m.nTick, FakeTicks());
  AdvanceClock(30000);
  KrVector3 d;
  KrFlickStep(&d, &m, 30);
  // The stamp is read from the clock and not added up from the elapsed time passed to the step.
  EXPECT_EQ(m.nTick, FakeTicks());
  RemoveFakeClock();
}

TEST(FlickMotion, Vectors) {
  KrVector3 v{3, 4, 0};
  NormalizeVector3(&v);
  EXPECT_NEAR(v.x, 0.6, 1e-12);
  EXPECT_NEAR(v.y, 0.8, 1e-12);
  KrVector3 zero;
  // A zero vector has no length to divide by, so it must come back as zero and not as NaN.
  NormalizeVector3(&zero);
  EXPECT_EQ(zero.x, 0);
  KrVector3 scaled;
  // The number is the length wanted, not a factor: {0, -2, 0} becomes -5, where a factor would
  // give -10.
  ScaleVector3(&scaled, KrVector3{0, -2, 0}, 5);
  EXPECT_NEAR(scaled.y, -5, 1e-12);
}

// The step is the whole way from start to target times elapsed over duration: 10000 x 50 / 500 =
// 1000. From 19500 that would reach 20500, and from 20400 going down 19400, so both stop at 20000.
// A duration of zero jumps to the target, with no division.
TEST(EaseToward, StepsWithoutPassingTheTarget) {
  KrGestureRequest g{};
  g.nValue = 20000;
  struct Row {
    int32_t start, duration, current, elapsed, expected;
  } rows[] = {{10000, 500, 10000, 50, 11000},
              {10000, 500, 19500, 50, 20000},
              {30000, 500, 30000, 50, 29000},
              {30000, 500, 20400, 50, 20000},
              {10000, 0, 10000, 50, 20000}};
  for (const Row& r : rows) {
    EXPECT_EQ(KrEaseToward(&g, r.start, r.duration, r.current, r.elapsed), r.expected);
  }
}

class GestureSteps : public CommandFixture {};

// The smaller part is dropped when the flick lies within 20 degrees of an axis. {10, 3} is off by
// atan(0.3), about 17 degrees, and loses its y. The snapped values are written back into words 1
// and 2 of the command, which is where the test reads them.
TEST_F(GestureSteps, FlickSnapsToAnAxisWithin20Degrees) {
  doc.m_nDocumentClass = 1;
  struct Row {
    int32_t rotation, x, y, ex, ey;
  } rows[] = {
      {0, 10, 3, 10, 0},                          // about 17 degrees off the x axis
      {0, 10, 5, 10, 5},                          // about 27 degrees: both stay
      {0, -2, -10, 0, -10},                       // about 11 degrees off straight up
      {0, -10, 1, -10, 0},  {90, 10, 0, 0, -10},  // rotated into page terms
  };
  for (const Row& r : rows) {
    // At a rotation of 90 a flick of (10, 0) comes out as (0, -10), so later stages work with page
    // directions, not screen directions.
    doc.m_nRotation = r.rotation;
    Cmd flick(30, 61, 24);
    flick.word(1, r.x).word(2, r.y);
    Dispatch(flick);
    EXPECT_EQ(flick.getWord(1), r.ex) << r.x << "," << r.y << " at " << r.rotation;
    EXPECT_EQ(flick.getWord(2), r.ey) << r.x << "," << r.y << " at " << r.rotation;
    EXPECT_EQ(ctx->m_gesture.nType, 61);
  }
  EXPECT_EQ(SeamLog::get().take().size(), 5u) << "each flick also reaches the edit stage";
}

TEST_F(GestureSteps, DownwardFlickTurnsToTheNextPageWithin60Degrees) {
  // A page turn needs both this answer from the seam and the option bit set below.
  SeamLog::get().canTurnPages = true;
  ctx->m_nScrollOption = 0x20;
  struct Row {
    double degreesOffVertical;
    bool turns;
  } rows[] = {{30, true}, {0, true}, {65, false}};
  for (const Row& r : rows) {
    // A command left from the row before would still be the newest in the queue and make a row
    // that must not turn look as if it did.
    KrQueueClear();
    ctx->m_gesture.clear();
    const double a = r.degreesOffVertical * 3.14159265358979 / 180;
    Cmd flick(30, 61, 24);
    // Positive y points down. At 30 degrees the flick is (150, 260), at 65 degrees (272, 127),
    // which is too flat to turn the page.
    flick.word(1, static_cast<int32_t>(std::lround(300 * std::sin(a))))
        .word(2, static_cast<int32_t>(std::lround(300 * std::cos(a))));
    Dispatch(flick);
    const KrEngineCommand* queued = KrQueuePeekNewest();
    if (r.turns) {
      // The assertion ends the test on null, before the pointer is read.
      ASSERT_NE(queued, nullptr) << r.degreesOffVertical;
      EXPECT_EQ(queued->nCode, 3);
      EXPECT_EQ(queued->nEventType, 8) << "next page";
      EXPECT_EQ(state->flick.velocity.x, 0) << "the motion stops";
      EXPECT_EQ(state->flick.velocity.y, 0);
    } else {
      EXPECT_EQ(queued, nullptr) << r.degreesOffVertical;
      EXPECT_EQ(ctx->m_gesture.nType, 61) << "it scrolls instead";
      EXPECT_GT(view->nScrollY, 0);
    }
  }
}

// Bit 0x20 allows the next page and 0x10 the previous one. An upward flick with only 0x20 set must
// queue nothing.
TEST_F(GestureSteps, UpwardFlickNeedsItsOwnOptionBit) {
  SeamLog::get().canTurnPages = true;
  ctx->m_nScrollOption = 0x20;  // next page only
  Cmd flick(30, 61, 24);
  flick.word(1, 0).word(2, -300);
  Dispatch(flick);
  EXPECT_EQ(KrQueuePeekNewest(), nullptr);
  ctx->m_nScrollOption = 0x10;
  // The first flick may have left a gesture behind, so it is cleared to give the second the same
  // starting point.
  ctx->m_gesture.clear();
  Cmd again(30, 61, 24);
  again.word(1, 0).word(2, -300);
  Dispatch(again);
  ASSERT_NE(KrQueuePeekNewest(), nullptr);
  EXPECT_EQ(KrQueuePeekNewest()->nEventType, 6) << "previous page";
}

struct ZoomRow {
  const char* name;
  uint16_t type;
  int32_t phase;
  int32_t value;
  int32_t start;
  int32_t expectedZoom;
  // Codes of the host messages the step must send, in order. An empty list means the host hears
  // nothing.
  std::vector<int32_t> messages;
};

// Zoom stays between 2500 and 40000. An in-progress step that would not change the zoom is silent,
// but an end step answers even then, so the host learns that the gesture is over.
TEST_F(GestureSteps, ZoomStepsOnAWordDocument) {
  doc.m_nDocumentClass = 1;
  const ZoomRow rows[] = {
      {"zoom in by a tenth", 12, 1, 0, 10000, 11000, {8}},
      {"zoom in stops at the maximum", 12, 1, 0, 39500, 40000, {8}},
      {"zoom in at the maximum does nothing", 12, 1, 0, 40000, 40000, {}},
      {"the same step ending still answers", 12, 2, 0, 40000, 40000, {8}},
      {"zoom out stops at the minimum", 13, 1, 0, 2600, 2500, {8}},
      {"zoom out at the minimum does nothing", 13, 1, 0, 2500, 2500, {}},
      {"set zoom", 14, 1, 20000, 10000, 20000, {8}},
      {"set zoom already there does nothing", 14, 1, 20000, 20000, 20000, {}},
      {"set zoom below the range is raised to it", 14, 1, 100, 10000, 2500, {8}},
      {"end with a zoom value", 14, 2, 30000, 10000, 30000, {8}},
  };
  for (const ZoomRow& r : rows) {
    SCOPED_TRACE(r.name);
    // Zoom and gesture are set again for each row, because an end step clears the gesture.
    view->nZoom = r.start;
    ctx->m_gesture.nType = r.type;
    Cmd zoom(23, r.type, 32);
    // Word 1 is the phase, 1 for in progress and 2 for the end. Word 2 is the zoom wanted, and
    // with 0 there the gesture's type decides the step.
    zoom.word(1, r.phase).word(2, r.value);
    Dispatch(zoom);
    EXPECT_EQ(view->nZoom, r.expectedZoom);
    EXPECT_EQ(Codes(Messages::get().take()), r.messages);
    EXPECT_FALSE(KrIsWorkerBusy(2)) << "word documents render without a job";
    if (r.phase == 2) {
      EXPECT_EQ(ctx->m_gesture.nType, 0) << "the end clears the gesture";
    }
  }
}

// An eased zoom (the gesture's target set) moves by a tenth of what is left
// at each in-progress step (50 ms of a 500 ms ease), not by a fixed amount.
TEST_F(GestureSteps, AnEasedZoomClosesAShareOfWhatIsLeftEachStep) {
  doc.m_nDocumentClass = 1;
  view->nZoom = 10000;
  ctx->m_gesture.nType = 12;
  ctx->m_gesture.nValue = 20000;
  state->nEaseDuration = 500;
  // With 10000 left the step is 1000, then 9000 left gives 900, then 8100 gives 810. A fixed step
  // would reach 13000.
  for (int32_t expected : {11000, 11900, 12710}) {
    Cmd zoom(23, 12, 32);
    // Word 2 stays unset, so the target comes from the gesture request.
    zoom.word(1, 1);
    Dispatch(zoom);
    EXPECT_EQ(view->nZoom, expected);
    Messages::get().take();
  }
  // The target was never reached, so the request is still active and has to be dropped by hand.
  KrClearGestureRequest();
}

// While a job renders, the timer carries an eased zoom on over the page
// images; outside PDF only when the view's flag bit 2 is clear.
TEST_F(GestureSteps, AnEasedPdfZoomGoesOnOverPageImagesWhileAJobRuns) {
  {
    // The inner block releases the lock before the job thread is started.
    std::lock_guard<std::mutex> g(SeamLog::get().lock);
    SeamLog::get().usesPageImage = true;
  }
  // With bit 2 set, only the PDF format may carry the zoom on. That makes format 12 queue a step
  // and format 15 not.
  doc.m_wFlags = static_cast<uint16_t>(doc.m_wFlags | 0x04);
  doc.m_nZoom = 10000;
  ctx->m_gesture.nType = 14;
  ctx->m_gesture.nValue = 20000;
  KrSetFileFormat(12);
  Cmd job(17, 50, 32);
  ASSERT_EQ(KrStartJobThread(job.get()), 1);
  // The cases below mean something only while the job is running, so the test stops here if it is
  // not.
  ASSERT_TRUE(KrIsWorkerBusy(2));
  struct Case {
    int32_t format;
    bool queued;
  };
  for (const Case& c : {Case{12, true}, Case{15, false}}) {
    SCOPED_TRACE(c.format);
    // The step queued for format 12 must not count for format 15.
    KrQueueClear();
    KrSetFileFormat(c.format);
    uint8_t drain = 0;
    EXPECT_EQ(ProcessActionEvent(&drain, &ctx->m_gesture, Callback), 1);
    EXPECT_EQ(KrQueueHasType(23) != 0, c.queued);
  }
  // Queue, format and gesture are put back, so that they do not reach into later tests.
  KrQueueClear();
  KrSetFileFormat(0);
  KrClearGestureRequest();
}

// During the pinch only the zoom value and the screen notice change. The render job waits for the
// end step, so one pinch does not start a job for each movement.
TEST_F(GestureSteps, ZoomGestureOnAKrDocViewRendersAtTheEnd) {
  view->nZoom = 10000;
  ctx->m_gesture.nType = 12;
  Cmd step(23, 12, 32);
  step.word(1, 1);
  Dispatch(step);
  EXPECT_EQ(view->nZoom, 11000);
  // This flag is raised by the in-progress step and must be lowered by the end step below.
  EXPECT_EQ(state->bZoomInProgress, 1);
  EXPECT_FALSE(KrIsWorkerBusy(2)) << "no rendering while the pinch goes on";
  auto messages = Messages::get().take();
  ASSERT_EQ(Codes(messages), (std::vector<int32_t>{8}));
  // The view message (value 1) carries the host's screen notice, drawn at
  // the new zoom; the zoom itself never stands where the pixel pointer goes.
  EXPECT_EQ(messages[0].value, 1);
  EXPECT_TRUE(messages[0].hasBlock);
  EXPECT_NE(messages[0].words[0], 11000);

  Cmd end(23, 12, 32);
  end.word(1, 2);
  Dispatch(end);
  EXPECT_TRUE(KrIsWorkerBusy(2)) << "the end step starts the render job";
  EXPECT_EQ(ctx->m_gesture.nType, 0);
  EXPECT_EQ(state->bZoomInProgress, 0);
}

TEST_F(GestureSteps, DragScrollsAndRecordsItsDirection) {
  view->nScrollX = 100;
  view->nScrollY = 100;
  ctx->m_gesture.nType = 27;
  Cmd drag(24, 27, 32);
  // Words 3 and 4 are the offsets and word 5 the phase: 100 + 20 = 120 across and 100 - 30 = 70
  // down.
  drag.half(0, 2).word(3, 20).word(4, -30).word(5, 1);
  Dispatch(drag);
  EXPECT_EQ(view->nScrollX, 120);
  EXPECT_EQ(view->nScrollY, 70);
  // Bit 0 is set for a move to the right and bit 1 for a move down, so (20, -30) gives 1.
  EXPECT_EQ(doc.m_nDirection & 3, 1) << "right yes, down no";
  auto messages = Messages::get().take();
  ASSERT_EQ(Codes(messages), (std::vector<int32_t>{8}));
  EXPECT_EQ(messages[0].value, 1) << "the view message, with the screen notice";
  EXPECT_NE(messages[0].words[2], -30) << "the notice's size words, not the offsets";
  EXPECT_FALSE(KrIsWorkerBusy(2));

  Cmd end(24, 27, 32);
  // The end step carries no offsets. It closes the drag and starts the rendering that the earlier
  // step held back.
  end.half(0, 2).word(5, 2);
  Dispatch(end);
  EXPECT_TRUE(KrIsWorkerBusy(2));
  EXPECT_EQ(ctx->m_gesture.nType, 0);
}

// A drag step counts only while a scroll gesture is active, so one that arrives during a zoom must
// neither move the view nor send a message.
TEST_F(GestureSteps, ScrollStepsWithoutAScrollGestureDoNothing) {
  ctx->m_gesture.nType = 12;  // a zoom gesture runs
  Cmd drag(24, 27, 32);
  drag.half(0, 2).word(3, 20).word(5, 1);
  Dispatch(drag);
  EXPECT_EQ(view->nScrollX, 0);
  EXPECT_TRUE(Messages::get().take().empty());
  // While the page request runs no job may start: the gesture is dropped.
  ctx->m_gesture.nType = 27;
  ctx->m_status.nSearchState = 8193;
  // The same command is sent again. Now the gesture type fits, and the running page request alone
  // makes the difference.
  Dispatch(drag);
  EXPECT_EQ(ctx->m_gesture.nType, 0);
  ctx->m_status.nSearchState = 8192;
}

}  // namespace

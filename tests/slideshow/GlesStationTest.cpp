// Station control with the stubbed clock: when a station ends (also across
// the 32-bit wrap of the microsecond counter), the after-transition wait,
// backward stations, the hand-over to the slide's object animations, the
// effects that end at once, and the idle ticks after an effect.
#include <GLES2/gl2.h>

#include "tests/slideshow/SlideShowFixture.h"

using namespace slideshow_test;

namespace {

// 0.3 s before the counter wraps.
constexpr uint32_t kBeforeWrap = 0xFFFFFFFFu - 300000u;
// Clock values are in microseconds while StubClock::at adds milliseconds. This start leaves the
// counter far from its wrap, as the ordinary case beside kBeforeWrap.
constexpr uint32_t kBase = 7000000u;

class StationTest : public RendererFixture {
 protected:
  // Whether the target picture shows the new slide.
  bool targetShowsNewSlide() const {
    int32_t w = 0, h = 0;
    target.size(&w, &h);
    const uint8_t* bits = target.bits();
    // Samples a grid instead of every pixel and stops at the first difference. The pixels are read
    // low byte first from rows without padding, hence (y * w + x) * 2.
    for (int32_t y = 0; y < h; y += 7) {
      for (int32_t x = 0; x < w; x += 5) {
        const uint16_t v =
            static_cast<uint16_t>(bits[(y * w + x) * 2] | (bits[(y * w + x) * 2 + 1] << 8));
        if (v != newPixel(x, y)) return false;
      }
    }
    return true;
  }
};

}  // namespace

// While a station runs, m_nIndex is the elapsed time in milliseconds; -1 means it is over. From
// kBeforeWrap, 600 ms later the counter reads 299999, and the unsigned difference is still 600000
// microseconds. Comparing the raw clock values instead would break here.
TEST_F(StationTest, EndsOnTheTickThatPassesItsDurationAlsoAcrossTheWrap) {
  for (uint32_t base : {kBase, kBeforeWrap}) {
    startStation(base, 8, 1000);
    // A fatal assertion inside a helper returns from the helper alone, so the test has to look for
    // the failure itself before going on.
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(renderer.m_nIndex, 0);
    StubClock::at(base, 600);  // past the wrap for kBeforeWrap
    renderer.nextStation();
    EXPECT_EQ(renderer.m_nIndex, 600) << base;
    StubClock::at(base, 999);
    renderer.nextStation();
    EXPECT_EQ(renderer.m_nIndex, 999) << base;
    EXPECT_FALSE(targetShowsNewSlide());
    // The tick comes 40 ms late. Progress must stop at 1 and not reach 1.04, or the last frame
    // would overshoot.
    StubClock::at(base, 1040);
    renderer.nextStation();
    EXPECT_EQ(renderer.m_nIndex, -1) << "the station is over";
    EXPECT_FLOAT_EQ(renderer.m_fProgress, 1.0f) << "its last frame is drawn complete";
    EXPECT_TRUE(targetShowsNewSlide());
    EXPECT_TRUE(renderer.isEffect()) << "an effect above 0 keeps the timer going";
    renderer.stopStation(false);
  }
}

TEST_F(StationTest, AfterTimeWaitThenMovesOn) {
  struct Row {
    // Both rows fit a window covering the last 500 ms of the wait: 2000 - 500 = 1500, while a wait
    // of 300 is shorter than the window and lies inside it from the start.
    int32_t afterTime;
    int32_t finishWaitAt;  // first ms of the wait at which isFinishWait holds
  } rows[] = {{300, 0}, {2000, 1500}};
  for (uint32_t base : {kBase, kBeforeWrap}) {
    for (const Row& row : rows) {
      navigations.clear();
      startStation(base, 8, 100, 1, row.afterTime);
      ASSERT_FALSE(HasFailure());
      StubClock::at(base, 100);
      renderer.nextStation();  // the station ends and the wait begins at 100 ms
      ASSERT_EQ(renderer.m_isWaiting, 1) << row.afterTime;
      EXPECT_TRUE(renderer.isEffect());
      // The wait is counted from the tick that ended the station and not from the station's start.
      // For kBeforeWrap this is still 200 ms before the wrap, so both waits run across it.
      const uint32_t waitStart = base + 100u * 1000u;
      // When the window opens at 0 there is no earlier moment of the wait to test.
      if (row.finishWaitAt > 0) {
        StubClock::at(waitStart, row.finishWaitAt - 1);
        EXPECT_FALSE(renderer.isFinishWait()) << row.afterTime;
      }
      StubClock::at(waitStart, row.finishWaitAt);
      EXPECT_TRUE(renderer.isFinishWait()) << row.afterTime;
      StubClock::at(waitStart, row.afterTime - 1);
      EXPECT_EQ(renderer.nextStation(), 1);
      EXPECT_TRUE(navigations.empty()) << "the wait redraws until its time is up";
      EXPECT_EQ(renderer.m_isWaiting, 1);
      // The move happens on the tick that reaches the time exactly. nextStation returns 1 before
      // and after it, so the recorded navigation is what tells the two apart.
      StubClock::at(waitStart, row.afterTime);
      EXPECT_EQ(renderer.nextStation(), 1);
      EXPECT_EQ(navigations, std::vector<int32_t>{2}) << row.afterTime << " " << base;
      EXPECT_EQ(renderer.m_isWaiting, 0);
      renderer.stopStation(false);
    }
  }
}

// Auto-advance and a wait of 300 ms are both given, as in the test above; the last argument, which
// makes the station run backward, is what suppresses the wait.
TEST_F(StationTest, BackwardStationsDoNotWait) {
  startStation(kBase, 8, 100, 1, 300, 1);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(renderer.m_bReverse, 1);
  StubClock::at(kBase, 200);
  renderer.nextStation();
  EXPECT_EQ(renderer.m_nIndex, -1);
  EXPECT_EQ(renderer.m_isWaiting, 0);
}

TEST_F(StationTest, StopStationDuringTheWaitEndsItWithoutDrawing) {
  // The wait of 5000 ms is far from over when stopStation is called, so the call itself must be
  // what ends it.
  startStation(kBase, 8, 100, 1, 5000);
  ASSERT_FALSE(HasFailure());
  StubClock::at(kBase, 100);
  renderer.nextStation();
  ASSERT_EQ(renderer.m_isWaiting, 1);
  const int before = redraws;
  renderer.stopStation(true);
  EXPECT_EQ(renderer.m_isWaiting, 0);
  EXPECT_EQ(redraws, before);
  EXPECT_GT(playStateClears, 0);
}

// Stopping early has to leave the same picture as running to the end: the target receives the new
// slide and exactly one redraw is asked for.
TEST_F(StationTest, StopStationDuringAStationDrawsTheFinalPicture) {
  startStation(kBase, 8, 1000);
  ASSERT_FALSE(HasFailure());
  StubClock::at(kBase, 300);
  renderer.nextStation();
  EXPECT_FALSE(targetShowsNewSlide());
  const int before = redraws;
  renderer.stopStation(true);
  EXPECT_TRUE(targetShowsNewSlide());
  EXPECT_EQ(redraws, before + 1);
  EXPECT_EQ(renderer.m_nIndex, -1);
}

// Class 2 is handed over when its trigger is 1 or 8, or with any trigger tried here once the slide
// advances by itself. Class 5 is refused even where both would allow it.
TEST_F(StationTest, HandsOverOnlyToAnimationsThatStartByThemselves) {
  struct Row {
    int32_t entryClass, trigger;
    uint8_t autoAdvance;
    bool handOver;
  } rows[] = {
      {2, 1, 0, true},   // after the previous one
      {2, 8, 0, true},   // with the previous one
      {2, 3, 0, false},  // waits for a click
      {2, 3, 1, true},   // the slide moves on by itself
      {5, 1, 0, false},  // class 5 never plays here
      {5, 3, 1, false},
  };
  for (const Row& row : rows) {
    hasAnimation = true;
    animationClass = row.entryClass;
    animationTrigger = row.trigger;
    navigations.clear();
    // A wait of 60000 ms cannot be over at 100 ms, so a navigation recorded there can only be the
    // hand-over.
    startStation(kBase, 8, 100, row.autoAdvance, 60000);
    ASSERT_FALSE(HasFailure());
    StubClock::at(kBase, 100);
    renderer.nextStation();
    EXPECT_EQ(!navigations.empty(), row.handOver)
        << "class " << row.entryClass << " trigger " << row.trigger << " auto "
        << int(row.autoAdvance);
    renderer.stopStation(false);
  }
  hasAnimation = false;
  navigations.clear();
  startStation(kBase, 8, 100, 0, 0);
  StubClock::at(kBase, 100);
  renderer.nextStation();
  EXPECT_TRUE(navigations.empty()) << "a slide without animations";
}

// Both ids end inside updateStation despite the duration of 1000. They differ afterwards: id 3 is
// above 0, so isEffect stays true and the timer keeps running, whereas id 0 leaves no effect and
// asks for a redraw.
TEST_F(StationTest, NoTransitionEndsAtOnce) {
  struct Row {
    int32_t id;
    bool notice;  // id 0 asks the host to repaint itself
    bool effectAfter;
  } rows[] = {{0, true, false}, {3, false, true}};
  for (const Row& row : rows) {
    startStation(kBase, 0, 0);  // the old slide is shown
    ASSERT_FALSE(HasFailure());
    // Counted after startStation, so that redraws from setting up the show are left out.
    const int before = redraws;
    ASSERT_EQ(renderer.updateStation(row.id, 1000, 0, 0, 0, 2), 1);
    EXPECT_EQ(renderer.m_nIndex, -1) << row.id;
    EXPECT_EQ(redraws > before, row.notice) << row.id;
    EXPECT_EQ(renderer.isEffect(), row.effectAfter) << row.id;
    renderer.stopStation(false);
  }
}

// An id without a drawing keeps its full duration: the frame stays black, the station is alive at
// 399 ms and over at 400, and the target still receives the new slide.
TEST_F(StationTest, RandomAndUnknownIdsDrawNothingButEndOnTime) {
  for (int32_t id : {58, 200, -4}) {
    startStation(kBase, id, 400);
    ASSERT_FALSE(HasFailure());
    const auto frame = gl.readPixels();
    EXPECT_EQ(maxChannelDiff(framePixel(frame, 40, 40), Rgb{0, 0, 0}), 0) << id;
    StubClock::at(kBase, 399);
    renderer.nextStation();
    EXPECT_EQ(renderer.m_nIndex, 399) << id;
    StubClock::at(kBase, 400);
    renderer.nextStation();
    EXPECT_EQ(renderer.m_nIndex, -1) << id;
    EXPECT_TRUE(targetShowsNewSlide()) << id;
    renderer.stopStation(false);
  }
}

TEST_F(StationTest, DurationZeroDrawsOneCompleteFrame) {
  startStation(kBase, 8, 0);
  ASSERT_FALSE(HasFailure());
  // The station is over before any tick: the complete frame is drawn while it starts.
  EXPECT_EQ(renderer.m_nIndex, -1);
  EXPECT_FLOAT_EQ(renderer.m_fProgress, 1.0f);
  const auto frame = gl.readPixels();
  EXPECT_EQ(maxChannelDiff(framePixel(frame, 10, 10), widen(newPixel(10, 10))), 0);
}

TEST_F(StationTest, IdleTicksShowTheSlideAndAllocateNothing) {
  startStation(kBase, 40, 500);
  ASSERT_FALSE(HasFailure());
  StubClock::at(kBase, 500);
  renderer.nextStation();
  ASSERT_EQ(renderer.m_nIndex, -1);
  // Pointer and size are noted after the station has ended. Ticks go on for as long as the effect
  // id stays, so an allocation in each of them would add up.
  const uint8_t* buffer = renderer.m_pPixels;
  const size_t size = renderer.m_nPixelsSize;
  for (int i = 1; i <= 3; ++i) {
    StubClock::at(kBase, 500 + 40 * i);
    EXPECT_EQ(renderer.nextStation(), 1);
    EXPECT_EQ(renderer.m_pPixels, buffer);
    EXPECT_EQ(renderer.m_nPixelsSize, size);
    EXPECT_EQ(renderer.m_pStepTable, nullptr);
    EXPECT_TRUE(renderer.isEffect());
  }
  const auto frame = gl.readPixels();
  int64_t off = 0;
  for (int32_t y = 0; y < kH; y += 3) {
    for (int32_t x = 0; x < kW; x += 3)
      off += maxChannelDiff(framePixel(frame, x, y), widen(newPixel(x, y))) != 0;
  }
  EXPECT_EQ(off, 0);
}

TEST_F(StationTest, ASlideOfAnotherSizeHasABlackOldSlide) {
  startStation(kBase, 0, 0);
  ASSERT_FALSE(HasFailure());
  // The slide is resized in place, so the renderer must take the size again in updateStation. At
  // 161 columns an RGB row is 483 bytes, which is not a multiple of GL's default unpack alignment
  // of 4.
  ASSERT_EQ(slide->create(kW / 2 + 1, kH / 2, 16), 1);  // odd width
  paint(slide, newPixel);
  ASSERT_EQ(renderer.updateStation(8, 1000, 0, 0, 0, 2), 1);
  EXPECT_EQ(renderer.m_fWidth, kW / 2 + 1);
  StubClock::at(kBase, 500);
  renderer.nextStation();
  const auto frame = gl.readPixels();
  // The viewport sits at the top left of the screen: picture row y is
  // framebuffer row kH - 1 - y.
  EXPECT_EQ(maxChannelDiff(framePixel(frame, kW / 4 + 20, 10), Rgb{0, 0, 0}), 0)
      << "old part black";
  EXPECT_EQ(maxChannelDiff(framePixel(frame, 10, 10), widen(newPixel(10, 10))), 0) << "new part";
  StubClock::at(kBase, 1000);
  renderer.nextStation();
  const auto last = gl.readPixels();
  // Index 160 is the last of 161 columns, the first to go wrong if the odd width were rounded
  // down.
  EXPECT_EQ(maxChannelDiff(framePixel(last, kW / 2, 3), widen(newPixel(kW / 2, 3))), 0)
      << "last column, odd width";
}

// The limit is met in updateStation, with a show already running. The refusal must reset the
// effect id to 0, otherwise isEffect would keep the timer going for a transition that does not
// exist.
TEST_F(StationTest, ALaterSlideTheGLCannotHoldChangesPlainly) {
  startStation(kBase, 0, 0);
  ASSERT_FALSE(HasFailure());
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  ASSERT_GT(maxSize, 0);
  ASSERT_EQ(slide->create(maxSize + 1, 4, 16), 1);
  paint(slide, newPixel);
  EXPECT_EQ(renderer.updateStation(8, 1000, 0, 0, 0, 2), 0);
  EXPECT_EQ(renderer.m_tEffect.sfType, 0);
  EXPECT_FALSE(renderer.isEffect());
  EXPECT_FALSE(renderer.isPlaying());
  // The new slide is on the target all the same (as far as the target goes).
  const uint8_t* bits = target.bits();
  EXPECT_EQ(static_cast<uint16_t>(bits[2 * 7] | (bits[2 * 7 + 1] << 8)), newPixel(7, 0));
}

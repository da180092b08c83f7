// Every effect id of the table, 0 to 146: over tiny, odd and large slides
// each station plays, draws and ends on the tick past its duration; at 320 x
// 240 its first frame shows the old slide and the tick after its end the new
// slide exactly. Layered ids get four layer pictures. Even ids play
// backward.
#include "tests/slideshow/TransitionFrames.h"

using namespace slideshow_test;

namespace {

struct Size {
  int32_t w, h;
};

class EveryTransitionTest : public TurnFramesFixture, public ::testing::WithParamInterface<Size> {
 protected:
  void fillSlots(int32_t w, int32_t h) {
    renderer.createTextureSlots();
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(renderer.textureSlot(k)->create(w, h, 16), 1);
      paint(renderer.textureSlot(k), k % 2 == 0 ? newPixel : oldPixel);
    }
  }
};

// Ids whose first frame is the old slide: all but the random id (nothing is
// drawn for it), the wedge (a sliver of the new slide from the start), the
// curl-in (the new slide's roll at the top) and the fan lift (faintly fanned
// from the start). A backward station starts where the forward one ends:
// the ripple's outer rings and the peeling curls' last roll still show.
bool startsOld(int32_t id, bool backward) {
  if (id == 58 || id == 10 || id == 129 || id == 130 || id == 134) return false;
  return !(backward && ((id >= 64 && id <= 68) || (id >= 137 && id <= 140)));
}

TEST_P(EveryTransitionTest, EveryIdPlaysAndEndsOnTime) {
  const Size s = GetParam();
  KrDib screen;
  ASSERT_EQ(screen.create(s.w, s.h, 16), 1);
  for (int32_t id = 0; id <= 146; ++id) {
    SCOPED_TRACE("id " + std::to_string(id) + " at " + std::to_string(s.w) + " x " +
                 std::to_string(s.h));
    srand48(id);
    StubClock::at(kFramesBase, 0);
    KrDib* first = makeSlide(oldPixel, s.w, s.h);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(renderer.initStation(screen.dib(), 0, 0, first, 0, 0, 0, 0, 0, 0), 1);
    paint(first, newPixel);
    const bool layered = !GlesSlideShowRenderer::SlideTransitionIsPlain(id);
    if (layered) fillSlots(s.w, s.h);
    const int32_t direction = id % 2 == 0 ? 1 : 2;
    ASSERT_EQ(renderer.updateStation(id, 300, 0, 0, 0, direction), 1);
    const bool plays = id != 0 && id != 3;
    if (s.w == kW && s.h == kH && plays && startsOld(id, direction == 1)) {
      const int64_t off = pixelsOff(gl.readPixels(), oldPixel, 3);
      EXPECT_LE(off * 1000, static_cast<int64_t>(kW) * kH * 5)
          << "the first frame shows the old slide";
    }
    for (int32_t ms : {0, 60, 150, 240, 299}) {
      StubClock::at(kFramesBase, ms);
      EXPECT_EQ(renderer.nextStation(), 1);
      if (plays) {
        EXPECT_EQ(renderer.m_nIndex, ms) << "still playing";
      }
      EXPECT_FALSE(renderer.g_isMemErr);
    }
    StubClock::at(kFramesBase, 340);
    EXPECT_EQ(renderer.nextStation(), 1);
    EXPECT_EQ(renderer.m_nIndex, -1) << "ended past the duration";
    EXPECT_FALSE(renderer.isPlaying());
    if (s.w == kW && s.h == kH) {
      StubClock::at(kFramesBase, 380);
      EXPECT_EQ(renderer.nextStation(), 1);
      const auto frame = gl.readPixels();
      // The layered ids' new background and content are both the stripes.
      EXPECT_EQ(pixelsOff(frame, newPixel, 0), 0) << "the idle tick shows the new slide";
    }
    renderer.stopStation(false);
    renderer.destroy();
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EveryTransitionTest,
                         ::testing::Values(Size{1, 1}, Size{2, 3}, Size{320, 240}, Size{1280, 720}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace

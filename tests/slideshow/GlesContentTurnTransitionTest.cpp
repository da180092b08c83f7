// The content turns of layered slides: the wheel swing (108, 109), the
// centre turn (112 to 115) and the box-face turn (118 to 121). Each starts
// on the old slide and ends on the new one with its content, matches its
// reference frames, and on the first station of a show draws no old
// content. The layered galleries (110, 111) share that last check.
#include "tests/slideshow/TransitionFrames.h"

using namespace slideshow_test;

namespace {

const int32_t kIds[] = {108, 109, 112, 113, 114, 115, 118, 119, 120, 121};

class ContentTurnFramesTest : public TurnFramesFixture,
                              public ::testing::WithParamInterface<int32_t> {};

TEST_P(ContentTurnFramesTest, StartsOldEndsNewAndMatchesReferences) {
  checkFrames(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Effects, ContentTurnFramesTest, ::testing::ValuesIn(kIds),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return "id" + std::to_string(info.param);
                         });

class ContentTurnTest : public TurnFramesFixture {};

// The first station of a show: the backgrounds and the incoming content
// only, so nothing of the old red box shows at any step.
TEST_F(ContentTurnTest, FirstStationDrawsNoOldContent) {
  for (int32_t id : {108, 109, 110, 111, 112, 115, 118, 121}) {
    SCOPED_TRACE(id);
    StubClock::at(kFramesBase, 0);
    slide = makeSlide(newLayered);
    ASSERT_NE(slide, nullptr);
    renderer.createTextureSlots();
    ASSERT_EQ(renderer.textureSlot(0)->create(kW, kH, 16), 1);
    paint(renderer.textureSlot(0), newPixel);
    paintBoxLayer(renderer.textureSlot(2), rgb565(255, 255, 255), 200);
    ASSERT_EQ(renderer.initStation(target.dib(), 0, 0, slide, id, 1000, 0, 0, 0, 0), 1);
    for (int32_t ms : {250, 500, 750}) {
      StubClock::at(kFramesBase, ms);
      renderer.nextStation();
      const auto frame = gl.readPixels();
      for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
          const Rgb c = framePixel(frame, x, y);
          EXPECT_FALSE(c.r > 128 && c.g < 64 && c.b < 64) << ms << " at " << x << "," << y;
          if (HasFailure()) break;
        }
        if (HasFailure()) break;
      }
    }
    StubClock::at(kFramesBase, 1000);
    renderer.nextStation();
    EXPECT_LE(pixelsOff(gl.readPixels(), newLayered, 3) * 1000, static_cast<int64_t>(kW) * kH * 5)
        << "ends on the new slide";
    renderer.stopStation(false);
    renderer.destroy();
  }
}

}  // namespace

// The tile vortex and the shred: each starts on the old slide, ends on the
// new one, matches its reference frames with the random orders seeded, and
// runs backward as the forward effect of the exchanged slides. The shred's
// tear lines hold for a whole station and are drawn anew for the next.
#include "tests/slideshow/TransitionFrames.h"

using namespace slideshow_test;

namespace {

const int32_t kIds[] = {78, 79, 80, 81, 82, 83, 84, 85};

class VortexFramesTest : public TurnFramesFixture, public ::testing::WithParamInterface<int32_t> {};

TEST_P(VortexFramesTest, StartsOldEndsNewAndMatchesReferences) { checkFrames(GetParam()); }

TEST_P(VortexFramesTest, BackwardIsTheForwardEffectOfTheExchangedSlides) {
  checkBackward(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Effects, VortexFramesTest, ::testing::ValuesIn(kIds),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return "id" + std::to_string(info.param);
                         });

class ShredTest : public TurnFramesFixture {
 protected:
  std::vector<float> tearLines() const {
    if (renderer.m_pShredTable == nullptr) return {};
    return std::vector<float>(renderer.m_pShredTable, renderer.m_pShredTable + 73);
  }
};

// The tear lines: 49 boundaries from the right edge down, never below 0,
// then 24 heights inside the middle three quarters; the same on every step
// of a station, dropped when it ends, kept when it is broken off.
TEST_F(ShredTest, TearLinesHoldForTheStation) {
  for (int32_t id : {82, 83}) {
    SCOPED_TRACE(id);
    begin(id, 2, oldPixel, newPixel, false);
    ASSERT_FALSE(HasFailure());
    StubClock::at(kFramesBase, 100);
    renderer.nextStation();
    const std::vector<float> lines = tearLines();
    ASSERT_EQ(lines.size(), 73u);
    EXPECT_EQ(lines[0], static_cast<float>(kW));
    for (int i = 1; i < 49; ++i) {
      EXPECT_LE(lines[i], lines[i - 1]) << i;
      EXPECT_GE(lines[i], 0.0f) << i;
    }
    for (int j = 0; j < 24; ++j) {
      EXPECT_GE(lines[49 + j], 0.125f * kH) << j;
      EXPECT_LT(lines[49 + j], 0.875f * kH) << j;
    }
    StubClock::at(kFramesBase, 600);
    renderer.nextStation();
    EXPECT_EQ(tearLines(), lines) << "the same tears on every step";
    StubClock::at(kFramesBase, 1000);
    renderer.nextStation();
    EXPECT_EQ(renderer.m_pShredTable, nullptr) << "the station's end drops them";

    begin(id, 2, oldPixel, newPixel, false);
    StubClock::at(kFramesBase, 100);
    renderer.nextStation();
    const std::vector<float> broken = tearLines();
    ASSERT_EQ(broken.size(), 73u);
    renderer.stopStation(false);
    EXPECT_EQ(tearLines(), broken) << "a station broken off keeps them";
    renderer.destroy();
    EXPECT_EQ(renderer.m_pShredTable, nullptr);
  }
}

// Slides under 2 pixels high have no room for a tear: the shred draws
// nothing for them (it used to divide by zero), and the station still
// ends on time; taller slides down to 2 x 3 tear.
TEST_F(ShredTest, FlatSlidesAreNotTorn) {
  struct Size {
    int32_t w, h;
    bool torn;
  } sizes[] = {{1, 1, false}, {64, 1, false}, {2, 3, true}, {3, 2, true}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    KrDib screen;
    ASSERT_EQ(screen.create(s.w, s.h, 16), 1);
    StubClock::at(kFramesBase, 0);
    KrDib* first = makeSlide(oldPixel, s.w, s.h);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(renderer.initStation(screen.dib(), 0, 0, first, 0, 0, 0, 0, 0, 0), 1);
    paint(first, newPixel);
    ASSERT_EQ(renderer.updateStation(82, 300, 0, 0, 0, 2), 1);
    for (int32_t ms : {0, 100, 299}) {
      StubClock::at(kFramesBase, ms);
      EXPECT_EQ(renderer.nextStation(), 1);
      EXPECT_EQ(renderer.m_nIndex, ms);
    }
    EXPECT_EQ(renderer.m_pShredTable != nullptr, s.torn);
    StubClock::at(kFramesBase, 300);
    renderer.nextStation();
    EXPECT_EQ(renderer.m_nIndex, -1);
    renderer.stopStation(false);
    renderer.destroy();
  }
}

// The shred shows the old picture until the middle (when its pieces have
// flown out of sight) and the new one after it; the vortex shows only the
// old picture a quarter of the way and only the new one three quarters of
// the way.
TEST_F(ShredTest, PicturesChangeAroundTheMiddle) {
  struct Row {
    int32_t id;
    int step;
    bool oldShown, newShown;
  } rows[] = {{82, 1, true, false}, {84, 1, true, false}, {82, 3, false, true},
              {85, 3, false, true}, {78, 1, true, false}, {81, 3, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE("id " + std::to_string(row.id) + " at " + std::to_string(kSteps[row.step]));
    const auto frames = play(row.id);
    ASSERT_EQ(frames.size(), 6u);
    int64_t oldish = 0, newish = 0;
    countColours(frames[row.step], &oldish, &newish);
    const int64_t some = static_cast<int64_t>(kW) * kH / 100;
    EXPECT_EQ(oldish > some, row.oldShown) << oldish;
    EXPECT_EQ(newish > some, row.newShown) << newish;
  }
}

}  // namespace

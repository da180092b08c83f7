// The doors, the box turn and the card flip: each starts on the old slide,
// ends on the new one, matches its reference frames and runs backward as
// the forward turn of the exchanged slides.
#include "tests/slideshow/TransitionFrames.h"

using namespace slideshow_test;

namespace {

const int32_t kIds[] = {96, 97, 98, 99, 100, 101, 88, 89};

class DoorsFramesTest : public TurnFramesFixture, public ::testing::WithParamInterface<int32_t> {};

TEST_P(DoorsFramesTest, StartsOldEndsNewAndMatchesReferences) { checkFrames(GetParam()); }

TEST_P(DoorsFramesTest, BackwardIsTheForwardTurnOfTheExchangedSlides) { checkBackward(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Effects, DoorsFramesTest, ::testing::ValuesIn(kIds),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return "id" + std::to_string(info.param);
                         });

class DoorsTest : public TurnFramesFixture {};

// The card shows its front (the old slide; the back face only peeks out at
// its edge) until it has turned past 90 degrees, then its back (the new
// slide); the box turn and the doors show both slides half-way.
TEST_F(DoorsTest, FacesShowOnTheirSideOfTheTurn) {
  struct Row {
    int32_t id;
    int step;  // index into kSteps
    bool oldShown, newShown;
  } rows[] = {
      {88, 1, true, false}, {88, 3, false, true}, {89, 1, true, false}, {89, 3, false, true},
      {98, 2, true, true},  {100, 2, true, true}, {96, 2, true, true},  {97, 2, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("id " + std::to_string(row.id) + " at " + std::to_string(kSteps[row.step]));
    const auto frames = play(row.id);
    ASSERT_EQ(frames.size(), 6u);
    int64_t oldish = 0, newish = 0;
    countColours(frames[row.step], &oldish, &newish);
    const int64_t some = static_cast<int64_t>(kW) * kH / 25;  // beyond an edge peeking out
    EXPECT_EQ(oldish > some, row.oldShown) << oldish;
    EXPECT_EQ(newish > some, row.newShown) << newish;
  }
}

// Half-way the card's back is mirrored top to bottom against the new slide
// and turned upright again at the end: its top row then carries the new
// slide's top row.
TEST_F(DoorsTest, TheCardsBackIsUprightAtTheEnd) {
  const auto frames = play(88);
  ASSERT_EQ(frames.size(), 6u);
  int64_t off = 0;
  for (int32_t x = 0; x < kW; ++x) {
    off += maxChannelDiff(framePixel(frames[4], x, 1), widen(newPixel(x, 1))) > 3 ? 1 : 0;
    off += maxChannelDiff(framePixel(frames[4], x, kH - 2), widen(newPixel(x, kH - 2))) > 3 ? 1 : 0;
  }
  EXPECT_LE(off, 4);
}

}  // namespace

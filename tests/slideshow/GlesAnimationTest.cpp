// The object-animation station on a surfaceless context: a made step over
// the quadrant background with two objects (a magenta box animated, a blue box
// standing), played on the stubbed clock; the records' progress, the default
// durations, groups, exits, pictures without pixels, and a table of effects
// checked at the box's place.
#include <GLES2/gl2.h>

#include "tests/slideshow/SlideShowFixture.h"

using namespace slideshow_test;

namespace {

constexpr uint32_t kBase = 11000000u;
// The boxes: 40 x 30 at (100, 60) and (220, 150), from the top left.
constexpr int32_t kBoxW = 40, kBoxH = 30;
constexpr int32_t kRedX = 100, kRedY = 60, kBlueX = 220, kBlueY = 150;
const int kRedBox = 1, kBlueBox = 2;  // the objects' identities

class AnimationTest : public RendererFixture {
 protected:
  static KrDib* box(uint16_t colour) {
    return makeSlide([colour](int32_t, int32_t, int32_t, int32_t) { return colour; }, kBoxW, kBoxH);
  }

  // Shows the slide, then prepares a step of `records` on the magenta box (the
  // blue one stands) and starts it at kBase. `pictureless` leaves the magenta
  // box's picture without pixels.
  void startStep(std::vector<SlideAnimationItem> records, bool pictureless = false) {
    StubClock::at(kBase, 0);
    slide = makeSlide(newPixel);
    ASSERT_NE(slide, nullptr);
    ASSERT_EQ(renderer.initStation(target.dib(), 0, 0, slide, 0, 0, 0, 0, 0, 0), 1);
    renderer.clearAnimation(true);
    renderer.setFrameAnimating();
    PictureSet* statics = renderer.staticSet();
    statics->objects = {&kRedBox, &kBlueBox};
    statics->pictures = {box(kBoxColour), box(rgb565(0, 0, 255))};
    // Positions name the left column and the bottom row.
    statics->positions = {{kRedX, kRedY + kBoxH - 1}, {kBlueX, kBlueY + kBoxH - 1}};
    KrDib* background = renderer.bgPicture();
    ASSERT_EQ(background->create(kW, kH, 16), 1);
    paint(background, oldPixel);
    for (SlideAnimationItem& r : records) {
      r.Frame = &kRedBox;
      r.TargetId = 7;
    }
    *renderer.animEntries() = records;
    PictureSet* animated = renderer.animSet();
    std::vector<KrDib*>* pictures = renderer.addPicturePairs(static_cast<int32_t>(records.size()));
    ASSERT_EQ(pictures->size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      animated->objects.push_back(&kRedBox);
      animated->positions.push_back({kRedX, kRedY + kBoxH - 1});
      if (!pictureless) {
        ASSERT_EQ((*pictures)[i]->create(kBoxW, kBoxH, 16), 1);
        paint((*pictures)[i], [](int32_t, int32_t, int32_t, int32_t) { return kBoxColour; });
      }
      KrDib* alt = renderer.altPicture(static_cast<int32_t>(i));
      ASSERT_EQ(alt->create(kBoxW, kBoxH, 16), 1);
      paint(alt, [](int32_t, int32_t, int32_t, int32_t) { return rgb565(0, 255, 0); });
    }
    renderer.prepareAnimation();
    renderer.buildGroups();
    ASSERT_EQ(renderer.startAnimation(0, 0, 0, 0, 0), 1);
  }

  Rgb at(int32_t ms, int32_t x, int32_t y) {
    StubClock::at(kBase, ms);
    renderer.nextStation();
    return framePixel(gl.readPixels(), x, y);
  }

  static SlideAnimationItem record(int32_t type, int32_t cls, int32_t duration, int32_t delay = 0,
                                   int32_t subtype = 0) {
    SlideAnimationItem r;
    r.Type = type;
    r.PresetType = cls;
    r.Duration = duration;
    r.Delay = delay;
    r.Subtype = subtype;
    return r;
  }

  // Unlike any colour of the background (its quadrants and grid).
  static constexpr uint16_t kBoxColour = 0xF81F;
  const Rgb boxColour = widen(kBoxColour);
  const Rgb blue = widen(rgb565(0, 0, 255));
  const Rgb green = widen(rgb565(0, 255, 0));
  Rgb background(int32_t x, int32_t y) const { return widen(oldPixel(x, y)); }
  // The middle of the magenta box's place.
  static constexpr int32_t kMidX = kRedX + kBoxW / 2, kMidY = kRedY + kBoxH / 2;
};

}  // namespace

TEST_F(AnimationTest, AFadeInRunsOnTheStepClockOverTheBackground) {
  startStep({record(22, 2, 1000)});
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(renderer.isPlaying());
  EXPECT_EQ(renderer.m_nAnimTotal, 1000);
  const Rgb bg = background(kMidX + 1, kMidY + 1);
  EXPECT_LE(maxChannelDiff(at(0, kMidX + 1, kMidY + 1), bg), 1) << "progress 0: not yet visible";
  const Rgb half = at(500, kMidX + 1, kMidY + 1);
  const Rgb want = {(boxColour.r + bg.r) / 2, (boxColour.g + bg.g) / 2, (boxColour.b + bg.b) / 2};
  EXPECT_LE(maxChannelDiff(half, want), 3);
  // The standing object is drawn where it stands all the while.
  EXPECT_EQ(maxChannelDiff(at(600, kBlueX + 5, kBlueY + 5), blue), 0);
  EXPECT_EQ(maxChannelDiff(framePixel(gl.readPixels(), kBlueX - 3, kBlueY + 5),
                           background(kBlueX - 3, kBlueY + 5)),
            0);
  // The step ends on its clock and leaves the slide as the viewer painted it.
  at(1000, kMidX, kMidY);
  EXPECT_FALSE(renderer.isPlaying());
  EXPECT_EQ(renderer.m_bFrameAnimating, 0);
}

TEST_F(AnimationTest, RecordsWithoutDurationGetTheDefaults) {
  startStep({record(0, 2, 0), record(0, 1, 0, 300), record(0, 1, 0, 2500)});
  ASSERT_FALSE(HasFailure());
  const auto& entries = *renderer.animEntries();
  // Only as far as the slide has standing objects (two here).
  EXPECT_EQ(entries[0].Duration, 1000);
  EXPECT_EQ(entries[1].Duration, 800);
  EXPECT_EQ(entries[2].Duration, 0);
  EXPECT_EQ(renderer.m_nAnimTotal, 2500);
  ASSERT_EQ(renderer.m_groups.size(), 1u) << "one object, one group";
  EXPECT_EQ(renderer.m_groups[0], (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(AnimationTest, AnExitLeavesWhenItEnds) {
  startStep({record(0, 3, 400)});
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(maxChannelDiff(at(200, kMidX + 1, kMidY + 1), boxColour), 0);
  EXPECT_EQ(maxChannelDiff(at(400, kMidX + 1, kMidY + 1), background(kMidX + 1, kMidY + 1)), 0)
      << "gone at progress 1";
}

TEST_F(AnimationTest, ADelayedEntranceWaitsAtProgressZero) {
  startStep({record(1, 2, 1000, 500, 7)});  // flies in from the left edge
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(maxChannelDiff(at(300, kMidX, kMidY), background(kMidX, kMidY)), 0)
      << "still off the slide";
  // Half-way: its left edge is half-way between -w and its place.
  const int32_t left = (-kBoxW + kRedX) / 2;
  EXPECT_EQ(maxChannelDiff(at(1000, left + 5, kMidY), boxColour), 0);
  EXPECT_EQ(
      maxChannelDiff(framePixel(gl.readPixels(), left - 5, kMidY), background(left - 5, kMidY)), 0);
}

TEST_F(AnimationTest, AnObjectWithTwoRecordsIsDrawnOnceWhereTheFirstLeftIt) {
  // A flight in from the left, then a lighter emphasis that starts when it
  // has landed: half-way through the flight the emphasis (the last record)
  // draws the object, unlit, where the flight has taken it.
  startStep({record(1, 2, 1000, 0, 7), record(82, 1, 500, 1000)});
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(renderer.m_groups.size(), 1u);
  const int32_t left = (-kBoxW + kRedX) / 2;
  EXPECT_EQ(maxChannelDiff(at(500, left + 5, kMidY), boxColour), 0);
  EXPECT_EQ(maxChannelDiff(framePixel(gl.readPixels(), kMidX + 1, kMidY + 1),
                           background(kMidX + 1, kMidY + 1)),
            0)
      << "drawn once";
  EXPECT_EQ(renderer.m_nAnimTotal, 1500);
  EXPECT_LE(maxChannelDiff(at(1499, kMidX + 1, kMidY + 1), Rgb{255, 127, 255}), 3)
      << "lit at the end, in place";
}

TEST_F(AnimationTest, APictureWithoutPixelsIsNotABlackBox) {
  startStep({record(0, 2, 1000)}, true);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(maxChannelDiff(at(500, kMidX, kMidY), background(kMidX, kMidY)), 0);
}

TEST_F(AnimationTest, RecordsTakenAwayAfterTheGroupsWereBuiltAreNotRead) {
  startStep({record(0, 2, 1000), record(0, 1, 1000, 200)});
  ASSERT_FALSE(HasFailure());
  renderer.animEntries()->resize(1);
  // The object's group is left alone: the object shows as it stands.
  EXPECT_EQ(maxChannelDiff(at(500, kMidX + 1, kMidY + 1), boxColour), 0);
  EXPECT_EQ(renderer.drawEntry(5), 0);
}

TEST_F(AnimationTest, AStepWithoutRecordsEndsAtOnce) {
  startStep({});
  ASSERT_FALSE(HasFailure());
  EXPECT_FALSE(renderer.isPlaying());
}

// Effects at the middle of the magenta box at a point of their record.
namespace {
struct EffectCase {
  const char* what;
  int32_t type, cls, subtype;
  int32_t ms;  // of a record of 1,000 ms
  enum Want { kBox, kBackground, kGreen, kLighter, kRotated, kHalfBox } want;
};

class ObjectEffectTest : public AnimationTest, public ::testing::WithParamInterface<EffectCase> {};
}  // namespace

TEST_P(ObjectEffectTest, AtTheBoxsPlace) {
  const EffectCase c = GetParam();
  startStep({record(c.type, c.cls, 1000, 0, c.subtype)});
  ASSERT_FALSE(HasFailure());
  const Rgb got = at(c.ms, kMidX + 1, kMidY + 1);
  const Rgb bg = background(kMidX + 1, kMidY + 1);
  Rgb want = boxColour;
  switch (c.want) {
    case EffectCase::kBox:
      want = boxColour;
      break;
    case EffectCase::kRotated:
      want = {255, 255, 0};  // magenta turned one colour on: yellow
      break;
    case EffectCase::kBackground:
      want = bg;
      break;
    case EffectCase::kGreen:
      want = green;
      break;
    case EffectCase::kLighter:
      want = {255, 127, 255};
      break;
    case EffectCase::kHalfBox:
      want = {(boxColour.r + bg.r) / 2, (boxColour.g + bg.g) / 2, (boxColour.b + bg.b) / 2};
      break;
  }
  EXPECT_LE(maxChannelDiff(got, want), 3)
      << c.what << ": " << got.r << "," << got.g << "," << got.b;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ObjectEffectTest,
    ::testing::Values(
        EffectCase{"appear", 0, 2, 0, 10, EffectCase::kBox},
        EffectCase{"appear at the end of the step only", 9, 2, 0, 500, EffectCase::kBackground},
        EffectCase{"exit kept until it ends", 9, 3, 0, 500, EffectCase::kBox},
        EffectCase{"flash entrance first half", 17, 2, 0, 400, EffectCase::kBox},
        EffectCase{"flash entrance second half", 17, 2, 0, 600, EffectCase::kBackground},
        EffectCase{"flash exit first half", 17, 3, 0, 400, EffectCase::kBackground},
        EffectCase{"fade out half-way", 22, 3, 0, 500, EffectCase::kHalfBox},
        EffectCase{"fly in from below, not there yet", 1, 2, 4, 0, EffectCase::kBackground},
        EffectCase{"fly in with no edge: in place", 1, 2, 5, 300, EffectCase::kBox},
        EffectCase{"zoom with an unknown subtype: nothing", 32, 2, 99, 500,
                   EffectCase::kBackground},
        EffectCase{"zoom in arrived", 32, 2, 11, 999, EffectCase::kBox},
        EffectCase{"flip face-on at the end", 21, 2, 0, 999, EffectCase::kBox},
        EffectCase{"changed look at once", 64, 1, 0, 10, EffectCase::kGreen},
        EffectCase{"changed look in the middle flash", 72, 1, 0, 550, EffectCase::kGreen},
        EffectCase{"not in the flash", 72, 1, 0, 700, EffectCase::kBox},
        EffectCase{"lighter", 82, 1, 0, 999, EffectCase::kLighter},
        EffectCase{"colour rotation done", 75, 1, 0, 999, EffectCase::kRotated},
        EffectCase{"hidden kind", 67, 1, 0, 500, EffectCase::kBackground},
        EffectCase{"shows up half-way", 90, 1, 0, 400, EffectCase::kBackground},
        EffectCase{"a full turn ends upright", 21, 1, 0, 999, EffectCase::kBox},
        EffectCase{"wipe up, half: the lower half", 11, 2, 4, 500, EffectCase::kBox},
        EffectCase{"wipe up, not yet", 11, 2, 4, 400, EffectCase::kBackground},
        EffectCase{"wipe from the left, not yet", 11, 2, 7, 500, EffectCase::kBackground},
        EffectCase{"wipe from the left, past", 11, 2, 7, 600, EffectCase::kBox},
        EffectCase{"split of no known subtype", 8, 2, 15, 500, EffectCase::kBackground},
        EffectCase{"split from the middle", 8, 2, 17, 500, EffectCase::kBox},
        EffectCase{"blinds half-way", 5, 2, 9, 500, EffectCase::kBox},
        EffectCase{"blinds early", 5, 2, 9, 100, EffectCase::kBackground},
        EffectCase{"checkerboard half-way", 4, 2, 9, 500, EffectCase::kBox},
        EffectCase{"diagonal wipe past", 6, 2, 3, 600, EffectCase::kBox},
        EffectCase{"diagonal wipe not yet", 6, 2, 3, 400, EffectCase::kBackground},
        EffectCase{"dissolve done", 18, 2, 0, 1000, EffectCase::kBox},
        EffectCase{"random lines done", 13, 2, 5, 1000, EffectCase::kBox},
        EffectCase{"eight spokes done", 12, 2, 27, 1000, EffectCase::kBox},
        EffectCase{"eight spokes at the start", 12, 2, 27, 0, EffectCase::kBackground},
        EffectCase{"two-way wheel done", 19, 2, 0, 999, EffectCase::kBox},
        EffectCase{"circle in, small", 15, 2, 15, 200, EffectCase::kBox},
        EffectCase{"box out: a hole in the middle", 3, 2, 11, 500, EffectCase::kBackground},
        EffectCase{"plus in, half-way", 14, 2, 15, 500, EffectCase::kBox},
        EffectCase{"peek from the left: the right half shows", 10, 2, 7, 500,
                   EffectCase::kBackground},
        EffectCase{"bounce lands in place", 38, 2, 0, 999, EffectCase::kBox},
        EffectCase{"scroll in ends above the slide", 44, 2, 0, 999, EffectCase::kBackground},
        EffectCase{"scroll out starts above the slide", 44, 3, 0, 0, EffectCase::kBackground},
        EffectCase{"drop and swing at rest", 42, 2, 0, 600, EffectCase::kBox},
        EffectCase{"drop and swing exit gone after the half", 42, 3, 0, 600,
                   EffectCase::kBackground},
        EffectCase{"tumble exit gone after the half", 46, 3, 0, 600, EffectCase::kBackground},
        EffectCase{"arc in starts transparent", 50, 2, 0, 0, EffectCase::kBackground},
        EffectCase{"arc in ends in place", 50, 2, 0, 999, EffectCase::kBox},
        EffectCase{"shrink of no edge", 56, 3, 3, 500, EffectCase::kBox},
        EffectCase{"shrink to the centre line", 56, 3, 9, 999, EffectCase::kBackground},
        EffectCase{"spin in ends in place", 37, 2, 0, 999, EffectCase::kBox},
        EffectCase{"drift out half-way", 31, 3, 0, 500, EffectCase::kHalfBox},
        EffectCase{"stretch in half-way", 23, 2, 0, 500, EffectCase::kHalfBox},
        EffectCase{"rise and settle ends in place", 26, 2, 0, 999, EffectCase::kBox}),
    [](const ::testing::TestParamInfo<EffectCase>& info) {
      return "case" + std::to_string(info.index);
    });

TEST(GlesSlideShowRandom, RandomRecordsTakeAKindAndItsDefaultDirection) {
  srand48(91);
  bool sawReplacement = false;
  for (int i = 0; i < 400; ++i) {
    SlideAnimationItem r;
    r.Type = 16;
    r.Subtype = 99;
    GlesSlideShowRenderer::randomEntryKind(&r);
    ASSERT_NE(r.Type, 16);
    ASSERT_GE(r.Type, 1);
    ASSERT_LE(r.Type, 63);
    if (r.Type > 50) {
      EXPECT_EQ(r.Type, 63);
      EXPECT_EQ(r.Subtype, 0);
      sawReplacement = true;
      continue;
    }
    const int32_t defaults[][2] = {{1, 1},  {6, 3},   {7, 7},   {8, 17}, {10, 7},
                                   {11, 1}, {12, 23}, {32, 11}, {47, 9}};
    int32_t want = 0;
    for (const auto& d : defaults) {
      if (d[0] == r.Type) want = d[1];
    }
    EXPECT_EQ(r.Subtype, want) << r.Type;
  }
  EXPECT_TRUE(sawReplacement) << "kind 16 itself is drawn as 63";
}

// A group's records by target: each object its own group (the members of an
// animated group share the group's shape id but are objects of their own);
// records without an object go by their shape id.
TEST(GlesSlideShowGroups, RecordsGroupByTheirObject) {
  static const int kA = 0, kB = 0;
  struct Case {
    const char* name;
    std::vector<std::pair<const void*, int32_t>> records;  // object, shape id
    std::vector<std::vector<int32_t>> groups;
  } cases[] = {
      {"one object twice", {{&kA, 7}, {&kA, 7}}, {{0, 1}}},
      {"two members of one group", {{&kA, 7}, {&kB, 7}, {&kA, 7}}, {{0, 2}, {1}}},
      {"no objects: by shape id", {{nullptr, 7}, {nullptr, 8}, {nullptr, 7}}, {{0, 2}, {1}}},
  };
  for (const Case& c : cases) {
    GlesSlideShowRenderer renderer;
    std::vector<SlideAnimationItem>& entries = *renderer.animEntries();
    for (const auto& r : c.records) {
      SlideAnimationItem item;
      item.Frame = r.first;
      item.TargetId = r.second;
      entries.push_back(item);
    }
    renderer.buildGroups();
    EXPECT_EQ(renderer.m_groups, c.groups) << c.name;
  }
}

// The galleries: whole slides with their reflections (ids 90, 91) and the
// content layers of layered slides (110, 111). Both start on the old slide,
// end on the new one and match their reference frames; the whole-slide
// gallery runs backward as the forward one of the exchanged slides, and the
// wall's pose follows its three phases.
#include <GLES2/gl2.h>

#include <vector>

#include "common/context/KrHeap.h"

#include "tests/slideshow/TransitionFrames.h"

using namespace slideshow_test;

namespace {

struct FramesCase {
  int32_t id;
  bool layered;
};

class GalleryFramesTest : public TurnFramesFixture,
                          public ::testing::WithParamInterface<FramesCase> {};

TEST_P(GalleryFramesTest, StartsOldEndsNewAndMatchesReferences) {
  checkFrames(GetParam().id, GetParam().layered);
}

INSTANTIATE_TEST_SUITE_P(Effects, GalleryFramesTest,
                         ::testing::Values(FramesCase{90, false}, FramesCase{91, false},
                                           FramesCase{110, true}, FramesCase{111, true}),
                         [](const ::testing::TestParamInfo<FramesCase>& info) {
                           return "id" + std::to_string(info.param.id);
                         });

class GalleryTest : public TurnFramesFixture {};

TEST_F(GalleryTest, BackwardIsTheForwardGalleryOfTheExchangedSlides) {
  for (int32_t id : {90, 91}) checkBackward(id);
}

// The wall's pose over a station of 1,000 ms: t1 = 333, t2 = 666, half =
// 167, the spacing 1.1 W = 352 and its eased table ending on 176.
TEST_F(GalleryTest, TheWallTurnsSlidesAndTurnsBack) {
  begin(90, 2, oldPixel, newPixel, false);
  ASSERT_FALSE(HasFailure());
  struct Row {
    int32_t id, e;
    bool backward;
    int32_t phase;
    float angle;
    float off;  // < 0: not checked
  } rows[] = {
      {90, 0, false, 0, 0, 0},
      {90, 111, false, 0, 15.0f * 111 / 333, 0},
      {90, 333, false, 1, 15, 0},    // the slide phase starts at table[0], about 0
      {90, 665, false, 1, 15, 352},  // and ends near the whole spacing
      {90, 666, false, 2, 15, 0},
      {90, 833, false, 2, 15.0f * 167 / 334, 0},
      {90, 1000, false, 2, 0, 0},
      {91, 111, false, 0, -15.0f * 111 / 333, 0},
      {91, 1000, false, 2, 0, 0},
      {90, 1000, true, 0, 0, 0},  // backward: the phases in reverse
      {90, 889, true, 0, 15.0f * 111 / 333, 0},
      {90, 167, true, 2, 15.0f * 167 / 334, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("id " + std::to_string(row.id) + " e " + std::to_string(row.e) +
                 (row.backward ? " backward" : ""));
    renderer.m_tEffect.sfType = row.id;
    renderer.m_nIndex = row.e;
    renderer.m_bReverse = row.backward ? 1 : 0;
    GlesSlideShowRenderer::GalleryPose pose;
    ASSERT_TRUE(renderer.galleryPose(&pose));
    EXPECT_EQ(pose.phase, row.phase);
    EXPECT_NEAR(pose.angle, row.angle, 1e-4f);
    EXPECT_NEAR(pose.dist, 352, 1e-3f);
    if (row.phase == 1) {
      EXPECT_NEAR(pose.off, row.off, 2.0f);
    }
  }
  // The slide phase moves one way only and stays within the spacing: a
  // tenth of the way it has moved less than a tenth of the spacing.
  renderer.m_tEffect.sfType = 90;
  renderer.m_bReverse = 0;
  GlesSlideShowRenderer::GalleryPose pose;
  float last = -1;
  for (int32_t e = 333; e < 666; ++e) {
    renderer.m_nIndex = e;
    ASSERT_TRUE(renderer.galleryPose(&pose));
    EXPECT_GE(pose.off, last) << e;
    EXPECT_LE(pose.off, 352) << e;
    if (e == 333 + 33) {
      EXPECT_LT(pose.off, 35.2f);
    }
    last = pose.off;
  }
  renderer.stopStation(false);
}

// A station too short for its phases plays and ends without dividing by
// zero.
TEST_F(GalleryTest, ShortStationsEndFlat) {
  for (int32_t duration : {0, 1, 2}) {
    SCOPED_TRACE(duration);
    StubClock::at(kFramesBase, 0);
    slide = makeSlide(oldPixel);
    ASSERT_NE(slide, nullptr);
    ASSERT_EQ(renderer.initStation(target.dib(), 0, 0, slide, 0, 0, 0, 0, 0, 0), 1);
    paint(slide, newPixel);
    ASSERT_EQ(renderer.updateStation(91, duration, 0, 0, 0, 2), 1);
    StubClock::at(kFramesBase, 5);
    renderer.nextStation();
    EXPECT_EQ(renderer.m_nIndex, -1);
    EXPECT_EQ(pixelsOff(gl.readPixels(), newPixel, 0), 0);
    renderer.stopStation(false);
    renderer.destroy();
  }
}

// A reflection: the slide's bottom fifth mirrored below it, opaque at the
// slide's lower edge and fading to nothing a fifth of the height further
// down. Drawn flat (no turn) half a slide up, it shows in the frame.
TEST_F(GalleryTest, AReflectionMirrorsAndFadesTheBottomFifth) {
  begin(90, 2, oldPixel, newPixel, false);
  ASSERT_FALSE(HasFailure());
  renderer.resetFrame();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(renderer.m_texBack));
  renderer.setPosOffset(0, -1.01f * kH + kH / 2, 0);
  renderer.drawFadingEdgeRows();
  glDisable(GL_BLEND);
  const auto frame = gl.readPixels();
  // The slide's lower edge would stand at y = kH / 2 from the top; the
  // reflection starts 0.01 H (2 rows) below it.
  const int32_t top = kH / 2 + 3;
  const int32_t x = 100;  // inside the blue quadrant, off the grid
  const Rgb nearEdge = framePixel(frame, x, top);
  const Rgb farther = framePixel(frame, x, top + kH / 5 - 6);
  const Rgb source = widen(oldPixel(x, kH - 4));
  EXPECT_LE(maxChannelDiff(nearEdge, source), 12) << "opaque just below the edge";
  EXPECT_LT(farther.b, source.b / 4) << "nearly gone a fifth further down";
  EXPECT_EQ(maxChannelDiff(framePixel(frame, x, kH / 2 - 10), Rgb{0, 0, 0}), 0)
      << "nothing above the edge";
  renderer.stopStation(false);
}

// A step whose step table cannot be had draws nothing at all: neither the
// moving layers nor the cross-fade of the backgrounds under them, and the
// memory error is raised.
TEST_F(GalleryTest, AStepWithoutItsTableDrawsNothing) {
  for (int32_t id : {90, 110}) {
    SCOPED_TRACE(id);
    begin(id, 2, oldPixel, newPixel, id == 110);
    ASSERT_FALSE(HasFailure());
    renderer.m_nIndex = 500;
    renderer.resetFrame();
    KrFree(renderer.m_pStepTable);
    renderer.m_pStepTable = nullptr;
    renderer.m_nStepTableCap = 0;
    renderer.g_isMemErr = false;
    const int32_t limit = heap()->limit;
    heap()->limit = static_cast<int32_t>(heap()->inUse);  // no room to grow
    std::vector<void*> filler;  // and the arenas' free space taken
    for (int32_t size : {65536, 4096, 256, 16}) {
      while (void* block = KrMallocOrNull(size)) filler.push_back(block);
    }
    if (id == 110) {
      renderer.drawLayerGalleryTransition();
    } else {
      renderer.drawGalleryTransition();
    }
    for (void* block : filler) KrFree(block);
    heap()->limit = limit;
    EXPECT_TRUE(renderer.g_isMemErr);
    const auto frame = gl.readPixels();
    int64_t lit = 0;
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) lit += maxChannelDiff(framePixel(frame, x, y), Rgb{0, 0, 0}) != 0;
    }
    EXPECT_EQ(lit, 0) << "pixels drawn";
    renderer.stopStation(false);
  }
}

}  // namespace

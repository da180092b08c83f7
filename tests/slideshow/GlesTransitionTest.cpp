// Transitions drawn on a surfaceless context: 320 x 240, the old slide four
// quadrants with a grid, the new one stripes, a stubbed clock and a station
// of 1,000 ms read back at p = 0, 0.25, 0.5, 0.75 and 1. Fade, wipe and push
// are checked against their formulas; the other effects against reference
// pictures in tests/data/slideshow (KR_WRITE_REFS=1 writes them: look at
// them before committing).
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/slideshow/SlideShowFixture.h"

using namespace slideshow_test;

namespace {

constexpr uint32_t kBase = 5000000u;
const float kProgress[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};

class TransitionTest : public RendererFixture {
 protected:
  // Frames of effect `id` at each progress of kProgress.
  std::vector<std::vector<uint8_t>> playFrames(int32_t id, int32_t direction = 2) {
    std::vector<std::vector<uint8_t>> frames;
    startStation(kBase, id, 1000, 0, 0, direction);
    if (HasFailure()) return frames;
    if (renderer.g_isFirstPlay)
      renderer.nextStation();  // effects whose clock starts at their second step
    frames.push_back(gl.readPixels());
    for (int i = 1; i < 5; ++i) {
      StubClock::at(kBase, static_cast<int32_t>(kProgress[i] * 1000.0f));
      renderer.nextStation();
      frames.push_back(gl.readPixels());
    }
    return frames;
  }

  // Count of pixels whose colour is off the slide's by more than `tolerance`.
  template <typename Fn>
  int64_t pixelsOff(const std::vector<uint8_t>& frame, Fn slidePixel, int tolerance) const {
    int64_t off = 0;
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        if (maxChannelDiff(framePixel(frame, x, y), widen(slidePixel(x, y, kW, kH))) > tolerance)
          ++off;
      }
    }
    return off;
  }
};

// RGB rows top first, for the reference pictures.
std::vector<uint8_t> topDownRgb(const std::vector<uint8_t>& frame) {
  std::vector<uint8_t> rgb(static_cast<size_t>(kW) * kH * 3);
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      const size_t from = (static_cast<size_t>(kH - 1 - y) * kW + x) * 4,
                   to = (static_cast<size_t>(y) * kW + x) * 3;
      for (int k = 0; k < 3; ++k) rgb[to + k] = frame[from + k];
    }
  }
  return rgb;
}

void expectMatchesReference(const std::vector<uint8_t>& frame, const std::string& name) {
  const std::string path = std::string(KR_SLIDESHOW_DATA_DIR) + "/" + name + ".png";
  const std::vector<uint8_t> rgb = topDownRgb(frame);
  png_image io{};
  io.version = PNG_IMAGE_VERSION;
  if (std::getenv("KR_WRITE_REFS") != nullptr) {
    io.width = kW;
    io.height = kH;
    io.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&io, path.c_str(), 0, rgb.data(), 0, nullptr)) << path;
    return;
  }
  ASSERT_TRUE(png_image_begin_read_from_file(&io, path.c_str())) << path;
  io.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> ref(PNG_IMAGE_SIZE(io));
  ASSERT_TRUE(png_image_finish_read(&io, nullptr, ref.data(), 0, nullptr)) << path;
  ASSERT_EQ(static_cast<int32_t>(io.width), kW);
  ASSERT_EQ(static_cast<int32_t>(io.height), kH);
  int64_t beyond3 = 0, beyond64 = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    int worst = 0;
    for (int k = 0; k < 3; ++k)
      worst = std::max(worst, std::abs(int(rgb[i + k]) - int(ref[i + k])));
    if (worst > 3) ++beyond3;
    if (worst > 64) ++beyond64;
  }
  const int64_t pixels = static_cast<int64_t>(kW) * kH;
  EXPECT_LE(beyond3 * 1000, pixels * 5) << path << ": " << beyond3 << " pixels off by more than 3";
  EXPECT_EQ(beyond64, 0) << path;
}

}  // namespace

TEST_F(TransitionTest, FadeBlendsBothSlidesOverBlack) {
  const auto frames = playFrames(1);
  ASSERT_EQ(frames.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const float p = kProgress[i];
    int64_t off = 0;
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        const Rgb o = widen(oldPixel(x, y)), n = widen(newPixel(x, y)),
                  got = framePixel(frames[i], x, y);
        const float k = (1 - p) * (1 - p);
        const Rgb want = {static_cast<int>(p * n.r + k * o.r + 0.5f),
                          static_cast<int>(p * n.g + k * o.g + 0.5f),
                          static_cast<int>(p * n.b + k * o.b + 0.5f)};
        if (maxChannelDiff(got, want) > 2) ++off;
      }
    }
    EXPECT_EQ(off, 0) << "p = " << p;
  }
  EXPECT_EQ(pixelsOff(frames[0], oldPixel, 0), 0);
  EXPECT_EQ(pixelsOff(frames[4], newPixel, 0), 0);
}

TEST_F(TransitionTest, WipeFromTheLeftShowsTheNewSlideLeftOfTheEdge) {
  const auto frames = playFrames(8);
  ASSERT_EQ(frames.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const float edge = kProgress[i] * kW;
    int64_t off = 0;
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        if (x >= edge - 1 && x <= edge + 1) continue;
        const Rgb want = x < edge ? widen(newPixel(x, y)) : widen(oldPixel(x, y));
        if (maxChannelDiff(framePixel(frames[i], x, y), want) != 0) ++off;
      }
    }
    EXPECT_EQ(off, 0) << "p = " << kProgress[i];
  }
  EXPECT_EQ(pixelsOff(frames[0], oldPixel, 0), 0);
  EXPECT_EQ(pixelsOff(frames[4], newPixel, 0), 0);
}

TEST_F(TransitionTest, PushToTheRightMovesBothSlidesHalfWayAtTheHalf) {
  const auto frames = playFrames(40);
  ASSERT_EQ(frames.size(), 5u);
  int64_t off = 0;
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      if (x >= kW / 2 - 1 && x <= kW / 2 + 1) continue;
      const Rgb want = x > kW / 2 ? widen(oldPixel(x - kW / 2, y)) : widen(newPixel(x + kW / 2, y));
      if (maxChannelDiff(framePixel(frames[2], x, y), want) != 0) ++off;
    }
  }
  EXPECT_EQ(off, 0);
  EXPECT_EQ(pixelsOff(frames[0], oldPixel, 0), 0);
  EXPECT_EQ(pixelsOff(frames[4], newPixel, 0), 0);
  // Eased: a quarter of the time moves the slides less than a quarter of the way.
  EXPECT_GT(pixelsOff(frames[1], oldPixel, 0), 0);
  EXPECT_LT(pixelsOff(frames[1], oldPixel, 0), static_cast<int64_t>(kW) * kH / 4);
}

TEST_F(TransitionTest, PushBackwardRunsTheOtherWay) {
  const auto forward = playFrames(39);
  renderer.stopStation(false);
  const auto backward = playFrames(39, 1);
  ASSERT_EQ(forward.size(), 5u);
  ASSERT_EQ(backward.size(), 5u);
  // Both start on the old slide and end on the new one, but a quarter of the
  // way the forward push brings the new slide in from the right and the
  // backward one from the left.
  EXPECT_EQ(pixelsOff(backward[0], oldPixel, 0), 0);
  EXPECT_EQ(pixelsOff(backward[4], newPixel, 0), 0);
  auto isStripe = [this](const std::vector<uint8_t>& frame, int32_t x) {
    const Rgb c = framePixel(frame, x, 40);
    return maxChannelDiff(c, widen(newPixel(0, 0))) == 0 ||
           maxChannelDiff(c, widen(newPixel(12, 0))) == 0;
  };
  EXPECT_FALSE(isStripe(forward[1], 1));
  EXPECT_TRUE(isStripe(forward[1], kW - 2));
  EXPECT_TRUE(isStripe(backward[1], 1));
  EXPECT_FALSE(isStripe(backward[1], kW - 2));
}

// Every other effect: the first frame is the old slide and the last the new
// one; the frames between match their reference pictures.
namespace {
struct EffectCase {
  int32_t id;
  bool exactStart;  // the wedge leaves a sliver of the new slide at p = 0
  bool endsNew;     // the cut ends black, the ripple's outer rings still fading in
};

class EffectFramesTest : public TransitionTest, public ::testing::WithParamInterface<EffectCase> {};
}  // namespace

TEST_P(EffectFramesTest, StartsOldEndsNewAndMatchesReferences) {
  const EffectCase c = GetParam();
  // The tiles' random order repeats from run to run.
  srand48(c.id);
  const auto frames = playFrames(c.id);
  ASSERT_EQ(frames.size(), 5u);
  const int64_t pixels = static_cast<int64_t>(kW) * kH;
  if (c.exactStart) {
    EXPECT_LE(pixelsOff(frames[0], oldPixel, 3) * 1000, pixels * 5) << "id " << c.id;
  }
  if (c.endsNew) {
    EXPECT_LE(pixelsOff(frames[4], newPixel, 3) * 1000, pixels * 5) << "id " << c.id;
    EXPECT_EQ(pixelsOff(frames[4], newPixel, 64), 0) << "id " << c.id;
  }
  for (int i = 1; i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%d-%.2f", c.id, kProgress[i]);
    expectMatchesReference(frames[i], name);
  }
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectFramesTest,
                         ::testing::Values(EffectCase{2, true, true}, EffectCase{4, true, false},
                                           EffectCase{63, true, true}, EffectCase{6, true, true},
                                           EffectCase{30, true, true}, EffectCase{33, true, true},
                                           EffectCase{26, true, true}, EffectCase{29, true, true},
                                           EffectCase{19, true, true}, EffectCase{20, true, true},
                                           EffectCase{34, true, true}, EffectCase{35, true, true},
                                           EffectCase{36, true, true}, EffectCase{10, false, true},
                                           EffectCase{21, true, true}, EffectCase{25, true, true},
                                           EffectCase{126, true, true}, EffectCase{37, true, true},
                                           EffectCase{38, true, true}, EffectCase{102, true, true},
                                           EffectCase{103, true, true}, EffectCase{86, true, true},
                                           EffectCase{64, true, false},
                                           EffectCase{65, true, false},
                                           EffectCase{50, true, true}, EffectCase{51, true, true},
                                           EffectCase{52, true, true}, EffectCase{53, true, true},
                                           EffectCase{70, true, true}, EffectCase{75, true, true},
                                           EffectCase{69, true, true}),
                         [](const ::testing::TestParamInfo<EffectCase>& info) {
                           return "id" + std::to_string(info.param.id);
                         });

// The layered wipes: each slide comes as a background and its objects over a
// transparent plane. Old: the quadrants with a red box; new: the stripes
// with a white box.
class LayeredTransitionTest : public TransitionTest {
 protected:
  static bool inBox(int32_t x, int32_t y, int32_t left) {
    return x >= left && x < left + 80 && y >= 80 && y < 160;
  }
  static uint16_t oldComposite(int32_t x, int32_t y, int32_t w, int32_t h) {
    return inBox(x, y, 40) ? rgb565(255, 0, 0) : oldPixel(x, y, w, h);
  }
  static uint16_t newComposite(int32_t x, int32_t y, int32_t w, int32_t h) {
    return inBox(x, y, 200) ? rgb565(255, 255, 255) : newPixel(x, y, w, h);
  }
  static void paintLayer(KrDib* slot, uint16_t colour, int32_t left) {
    ASSERT_EQ(slot->create(kW, kH, 16), 1);
    paint(slot, [colour](int32_t, int32_t, int32_t, int32_t) { return colour; });
    std::vector<uint8_t> mask(static_cast<size_t>(kW) * kH, 0);
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x)
        mask[static_cast<size_t>(y) * kW + x] = inBox(x, y, left) ? 255 : 0;
    }
    ASSERT_EQ(slot->createMask(mask.data(), 0), 1);
  }

  std::vector<std::vector<uint8_t>> playLayered(int32_t id) {
    std::vector<std::vector<uint8_t>> frames;
    StubClock::at(kBase, 0);
    slide = makeSlide(oldComposite);
    EXPECT_EQ(renderer.initStation(target.dib(), 0, 0, slide, 0, 0, 0, 0, 0, 0), 1);
    paint(slide, newComposite);
    renderer.createTextureSlots();
    EXPECT_EQ(renderer.textureSlot(0)->create(kW, kH, 16), 1);
    paint(renderer.textureSlot(0), newPixel);
    EXPECT_EQ(renderer.textureSlot(1)->create(kW, kH, 16), 1);
    paint(renderer.textureSlot(1), oldPixel);
    paintLayer(renderer.textureSlot(2), rgb565(255, 255, 255), 200);
    paintLayer(renderer.textureSlot(3), rgb565(255, 0, 0), 40);
    if (HasFailure()) return frames;
    EXPECT_EQ(renderer.updateStation(id, 1000, 0, 0, 0, 2), 1);
    frames.push_back(gl.readPixels());
    for (int i = 1; i < 5; ++i) {
      StubClock::at(kBase, static_cast<int32_t>(kProgress[i] * 1000.0f));
      renderer.nextStation();
      frames.push_back(gl.readPixels());
    }
    return frames;
  }
};

TEST_F(LayeredTransitionTest, BackgroundsAndObjectLayersMeetAtTheEnds) {
  for (int32_t id : {59, 61}) {
    const auto frames = playLayered(id);
    ASSERT_EQ(frames.size(), 5u) << id;
    const int64_t pixels = static_cast<int64_t>(kW) * kH;
    EXPECT_LE(pixelsOff(frames[0], oldComposite, 3) * 1000, pixels * 5) << id;
    EXPECT_LE(pixelsOff(frames[4], newComposite, 3) * 1000, pixels * 5) << id;
    for (int i = 1; i < 4; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%d-%.2f", id, kProgress[i]);
      expectMatchesReference(frames[i], name);
    }
    renderer.stopStation(false);
    EXPECT_EQ(renderer.textureSlot(0), nullptr) << "the station's end lets the layers go";
  }
}

// The piece-by-piece reveals: each starts on the old slide and ends on the
// new one byte for byte; half-way, exactly half of their cells or lines
// (rounded down) show the new slide whole, the rest the old slide whole, in
// the same random order on every step.
TEST_F(TransitionTest, DissolveAndRandomBarsRevealWholeCellsInOneOrder) {
  struct Row {
    int32_t id;
    int32_t cellW, cellH;  // the pieces, in pixels
  };
  const Row rows[] = {{5, 15, 15}, {56, kW, 1}, {57, 1, kH}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    const auto frames = playFrames(row.id);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(pixelsOff(frames[0], oldPixel, 0), 0);
    EXPECT_EQ(pixelsOff(frames[4], newPixel, 0), 0);
    // Pieces counted from the bottom left, as the show's frame is y-up.
    const int32_t cols = (kW + row.cellW - 1) / row.cellW, rowsN = (kH + row.cellH - 1) / row.cellH;
    int32_t whollyNew = 0, mixed = 0;
    std::vector<int32_t> firstHalf;
    for (int32_t cy = 0; cy < rowsN; ++cy) {
      for (int32_t cx = 0; cx < cols; ++cx) {
        int32_t asNew = 0, asOld = 0, count = 0;
        for (int32_t y = cy * row.cellH; y < std::min(kH, (cy + 1) * row.cellH); ++y) {
          for (int32_t x = cx * row.cellW; x < std::min(kW, (cx + 1) * row.cellW); ++x) {
            const int32_t sy = kH - 1 - y;  // the slide's own row
            const Rgb got = framePixel(frames[2], x, sy);
            const bool n = maxChannelDiff(got, widen(newPixel(x, sy))) == 0;
            const bool o = maxChannelDiff(got, widen(oldPixel(x, sy))) == 0;
            asNew += n && !o ? 1 : 0;
            asOld += o && !n ? 1 : 0;
            count += n || o ? 1 : 0;
          }
        }
        const int32_t pixels = (std::min(kW, (cx + 1) * row.cellW) - cx * row.cellW) *
                               (std::min(kH, (cy + 1) * row.cellH) - cy * row.cellH);
        EXPECT_EQ(count, pixels) << cx << "," << cy;
        if (asNew > 0 && asOld > 0) ++mixed;
        if (asNew > 0 && asOld == 0) {
          ++whollyNew;
          firstHalf.push_back(cy * cols + cx);
        }
      }
    }
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(whollyNew, cols * rowsN / 2);
    // At 0.75 the pieces of the half are still shown: the order is kept.
    for (int32_t c : firstHalf) {
      const int32_t x = (c % cols) * row.cellW, y = (c / cols) * row.cellH, sy = kH - 1 - y;
      EXPECT_EQ(maxChannelDiff(framePixel(frames[3], x, sy), widen(newPixel(x, sy))), 0) << c;
    }
  }
}

// The comb: its strips of the old slide move out over the new slide and are
// gone at the end; vertical strips move together, alternately up and down;
// horizontal rows start one after another from the bottom.
TEST_F(TransitionTest, CombStripsSlideOutAlternately) {
  for (int32_t id : {54, 55}) {
    SCOPED_TRACE(id);
    const auto frames = playFrames(id);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(pixelsOff(frames[0], oldPixel, 0), 0);
    EXPECT_EQ(pixelsOff(frames[4], newPixel, 0), 0);
  }
  // Id 55 half-way: strip 0 (x < 32) has moved up, strip 1 down, by the
  // same distance: the old slide's rows reappear shifted both ways.
  const auto frames = playFrames(55);
  int32_t shift = -1;
  for (int32_t d = 1; d < kH && shift < 0; ++d) {
    bool all = true;
    for (int32_t sy = d; sy < kH && all; sy += 7) {
      all = maxChannelDiff(framePixel(frames[2], 5, sy - d), widen(oldPixel(5, sy))) == 0;
    }
    if (all) shift = d;
  }
  ASSERT_GT(shift, kH / 4) << "strip 0 moved up about half the height";
  ASSERT_LT(shift, 3 * kH / 4);
  for (int32_t sy = 0; sy + shift < kH; sy += 7) {
    EXPECT_EQ(maxChannelDiff(framePixel(frames[2], 40, sy + shift), widen(oldPixel(40, sy))), 0) << sy;
  }
  // Id 54 at a quarter: the bottom row has started, the top row not yet.
  const auto rows = playFrames(54);
  int32_t bottomMoved = 0, topMoved = 0;
  for (int32_t x = 0; x < kW; ++x) {
    bottomMoved += maxChannelDiff(framePixel(rows[1], x, kH - 2), widen(oldPixel(x, kH - 2))) != 0;
    topMoved += maxChannelDiff(framePixel(rows[1], x, 1), widen(oldPixel(x, 1))) != 0;
  }
  EXPECT_GT(bottomMoved, kW / 4);
  EXPECT_EQ(topMoved, 0);
}

// Strips and tiles turned in 3-D: the old slide at the start, the new one
// byte for byte at the end, both ways; half-way some of each shows (the
// frames between are checked against pictures with the other effects).
TEST_F(TransitionTest, PrismStripsAndCheckerTilesTurnFromOldToNew) {
  for (int32_t id : {50, 51, 52, 53, 69, 70, 71, 72, 73, 74, 75, 76, 77}) {
    for (int32_t direction : {2, 1}) {
      SCOPED_TRACE(std::to_string(id) + (direction == 1 ? " backward" : ""));
      const auto frames = playFrames(id, direction);
      ASSERT_EQ(frames.size(), 5u);
      EXPECT_EQ(pixelsOff(frames[0], oldPixel, 0), 0);
      EXPECT_EQ(pixelsOff(frames[4], newPixel, 0), 0);
      const int64_t all = static_cast<int64_t>(kW) * kH;
      EXPECT_GT(pixelsOff(frames[2], oldPixel, 3), all / 20);
      EXPECT_GT(pixelsOff(frames[2], newPixel, 3), all / 20);
      renderer.stopStation(false);
    }
  }
}

// The piece-by-piece and turned-piece effects on slides down to one pixel
// and up to a large screen: nothing breaks and each station ends on time.
TEST_F(TransitionTest, PieceEffectsEndOnTimeAtEverySlideSize) {
  struct Size {
    int32_t w, h;
  };
  const Size sizes[] = {{1, 1}, {2, 3}, {320, 240}, {1280, 720}};
  const int32_t ids[] = {5, 50, 51, 52, 53, 54, 55, 56, 57, 69, 70, 71, 72, 73, 74, 75, 76, 77};
  for (const Size& size : sizes) {
    for (int32_t id : ids) {
      SCOPED_TRACE(std::to_string(id) + " on " + std::to_string(size.w) + "x" + std::to_string(size.h));
      StubClock::at(kBase, 0);
      KrDib* picture = makeSlide(oldPixel, size.w, size.h);
      ASSERT_NE(picture, nullptr);
      ASSERT_EQ(renderer.initStation(target.dib(), 0, 0, picture, 0, 0, 0, 0, 0, 0), 1);
      paint(picture, newPixel);
      ASSERT_EQ(renderer.updateStation(id, 1000, 1, 0, 0, 2), 1);
      if (renderer.g_isFirstPlay) renderer.nextStation();
      StubClock::at(kBase, 999);
      renderer.nextStation();
      EXPECT_TRUE(renderer.isPlaying());
      StubClock::at(kBase, 1000);
      renderer.nextStation();
      EXPECT_FALSE(renderer.isPlaying());
      renderer.stopStation(false);
    }
  }
}

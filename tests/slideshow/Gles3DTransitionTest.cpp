// The 3-D transitions on a surfaceless context, as the flat ones are tested:
// 320 x 240, a stubbed clock, a station of 1,000 ms read back at p = 0, 0.25,
// 0.5, 0.75 and 1. The first frame is the old slide, the last the new one
// byte for byte; the frames between match reference pictures in
// tests/data/slideshow (KR_WRITE_REFS=1 writes them: look at them before
// committing). Backward stations mirror forward ones with the slides
// exchanged, and every id plays over slides of any size.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "common/context/KrHeap.h"

#include "tests/slideshow/SlideShowFixture.h"

using namespace slideshow_test;

namespace {

constexpr uint32_t kBase = 7000000u;
const float kProgress[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
using PixelFn = uint16_t (*)(int32_t, int32_t, int32_t, int32_t);

// The ids of the 3-D renderers here; the layered ones are played with four
// layer pictures.
const int32_t kPlainIds[] = {11, 12, 13, 14, 15, 16, 17, 18, 42, 43, 44, 45,
                             46, 47, 48, 49, 92, 93, 94, 95, 127, 128, 129, 130,
                             131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141,
                             142, 143, 144, 145, 146};
const int32_t kLayeredIds[] = {104, 105, 106, 107, 116, 117, 122, 123, 124, 125};

std::vector<uint8_t> topDownRgb(const std::vector<uint8_t>& frame, int32_t w, int32_t h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const size_t from = (static_cast<size_t>(h - 1 - y) * w + x) * 4,
                   to = (static_cast<size_t>(y) * w + x) * 3;
      for (int k = 0; k < 3; ++k) rgb[to + k] = frame[from + k];
    }
  }
  return rgb;
}

// Whether two RGB pictures agree: at most 0.5 % of the pixels off by more
// than 3 in a channel, none by more than 64.
::testing::AssertionResult closeEnough(const std::vector<uint8_t>& a,
                                       const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
  int64_t beyond3 = 0, beyond64 = 0;
  for (size_t i = 0; i + 2 < a.size(); i += 3) {
    int worst = 0;
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(a[i + k]) - int(b[i + k])));
    if (worst > 3) ++beyond3;
    if (worst > 64) ++beyond64;
  }
  const int64_t pixels = static_cast<int64_t>(a.size() / 3);
  if (beyond3 * 1000 > pixels * 5 || beyond64 != 0) {
    return ::testing::AssertionFailure()
           << beyond3 << " pixels off by more than 3, " << beyond64 << " by more than 64";
  }
  return ::testing::AssertionSuccess();
}

void expectMatchesReference(const std::vector<uint8_t>& frame, const std::string& name) {
  const std::string path = std::string(KR_SLIDESHOW_DATA_DIR) + "/" + name + ".png";
  const std::vector<uint8_t> rgb = topDownRgb(frame, kW, kH);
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
  EXPECT_TRUE(closeEnough(rgb, ref)) << path;
}

// The layered slides: old, the quadrants with a red box; new, the stripes
// with a white box; each background and box layer in its own slot.
bool inBox(int32_t x, int32_t y, int32_t left) {
  return x >= left && x < left + 80 && y >= 80 && y < 160;
}
uint16_t oldComposite(int32_t x, int32_t y, int32_t w, int32_t h) {
  return inBox(x, y, 40) ? rgb565(255, 0, 0) : oldPixel(x, y, w, h);
}
uint16_t newComposite(int32_t x, int32_t y, int32_t w, int32_t h) {
  return inBox(x, y, 200) ? rgb565(255, 255, 255) : newPixel(x, y, w, h);
}

class Transition3DTest : public RendererFixture {
 protected:
  // A station of `id` from a slide painted by `from` to one painted by `to`.
  void begin(int32_t id, int32_t direction, PixelFn from, PixelFn to, bool layered) {
    StubClock::at(kBase, 0);
    slide = makeSlide(layered ? oldComposite : from);
    ASSERT_NE(slide, nullptr);
    ASSERT_EQ(renderer.initStation(target.dib(), 0, 0, slide, 0, 0, 0, 0, 0, 0), 1);
    paint(slide, layered ? newComposite : to);
    if (layered) {
      renderer.createTextureSlots();
      ASSERT_EQ(renderer.textureSlot(0)->create(kW, kH, 16), 1);
      paint(renderer.textureSlot(0), newPixel);
      ASSERT_EQ(renderer.textureSlot(1)->create(kW, kH, 16), 1);
      paint(renderer.textureSlot(1), oldPixel);
      paintLayer(renderer.textureSlot(2), rgb565(255, 255, 255), 200);
      paintLayer(renderer.textureSlot(3), rgb565(255, 0, 0), 40);
    }
    ASSERT_EQ(renderer.updateStation(id, 1000, 0, 0, 0, direction), 1);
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

  // Frames at each progress of kProgress.
  std::vector<std::vector<uint8_t>> play(int32_t id, int32_t direction = 2,
                                         PixelFn from = oldPixel, PixelFn to = newPixel,
                                         bool layered = false, bool idleTick = false) {
    std::vector<std::vector<uint8_t>> frames;
    begin(id, direction, from, to, layered);
    if (HasFailure()) return frames;
    frames.push_back(gl.readPixels());
    for (int i = 1; i < 5; ++i) {
      StubClock::at(kBase, static_cast<int32_t>(kProgress[i] * 1000.0f));
      renderer.nextStation();
      frames.push_back(gl.readPixels());
    }
    if (idleTick) {
      StubClock::at(kBase, 1040);
      renderer.nextStation();
      frames.push_back(gl.readPixels());
    }
    renderer.stopStation(false);
    return frames;
  }

  int64_t pixelsOff(const std::vector<uint8_t>& frame, PixelFn slidePixel, int tolerance) const {
    int64_t off = 0;
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        if (maxChannelDiff(framePixel(frame, x, y), widen(slidePixel(x, y, kW, kH))) > tolerance)
          ++off;
      }
    }
    return off;
  }

  // `startPermille`: the share of pixels at p = 0 that may differ from the
  // old slide (the curl-in shows the new slide's roll at the top from the
  // start; the fan lift starts faintly fanned, checked against its own
  // reference picture when `startPermille` is negative). `flatEnd`: the frame at p = 1 is the new slide itself; the
  // peeling curls and the half-page turns still show the last of their roll
  // there. Either way the tick after the end shows the new slide exactly.
  void checkEndsAndReferences(int32_t id, bool layered, int startPermille = 5,
                              bool flatEnd = true) {
    auto frames = play(id, 2, oldPixel, newPixel, layered, true);
    ASSERT_EQ(frames.size(), 6u) << "id " << id;
    const int64_t pixels = static_cast<int64_t>(kW) * kH;
    if (startPermille >= 0) {
      EXPECT_LE(pixelsOff(frames[0], layered ? oldComposite : oldPixel, 3) * 1000,
                pixels * startPermille)
          << "id " << id << " starts on the old slide";
    } else {
      expectMatchesReference(frames[0], std::to_string(id) + "-0.00");
    }
    if (flatEnd) {
      EXPECT_LE(pixelsOff(frames[4], layered ? newComposite : newPixel, 3) * 1000, pixels * 5)
          << "id " << id << " draws the new slide at its end";
    }
    EXPECT_EQ(pixelsOff(frames[5], layered ? newComposite : newPixel, 0), 0)
        << "id " << id << " ends on the new slide";
    for (int i = 1; i < 4; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%d-%.2f", id, kProgress[i]);
      expectMatchesReference(frames[i], name);
    }
  }
};

class Plain3DFramesTest : public Transition3DTest,
                          public ::testing::WithParamInterface<int32_t> {};

TEST_P(Plain3DFramesTest, StartsOldEndsNewAndMatchesReferences) {
  const int32_t id = GetParam();
  const bool curlIn = id == 129 || id == 130;
  const bool rollLeft = id == 137 || id == 138 || id == 139 || id == 140;
  checkEndsAndReferences(id, false, curlIn ? 30 : id == 134 ? -1 : 5, !rollLeft);
}

INSTANTIATE_TEST_SUITE_P(Effects, Plain3DFramesTest, ::testing::ValuesIn(kPlainIds),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return "id" + std::to_string(info.param);
                         });

class Layered3DFramesTest : public Transition3DTest,
                            public ::testing::WithParamInterface<int32_t> {};

TEST_P(Layered3DFramesTest, StartsOldEndsNewAndMatchesReferences) {
  checkEndsAndReferences(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Effects, Layered3DFramesTest, ::testing::ValuesIn(kLayeredIds),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return "id" + std::to_string(info.param);
                         });

// A backward station at p is the forward station at 1 - p from the new
// slide to the old one.
TEST_F(Transition3DTest, BackwardFramesMirrorForwardOnesOfTheExchangedSlides) {
  for (int32_t id : kPlainIds) {
    const auto backward = play(id, 1);
    const auto forward = play(id, 2, newPixel, oldPixel);
    ASSERT_EQ(backward.size(), 5u) << id;
    ASSERT_EQ(forward.size(), 5u) << id;
    for (int i = 1; i < 4; ++i) {
      EXPECT_TRUE(closeEnough(topDownRgb(backward[i], kW, kH), topDownRgb(forward[4 - i], kW, kH)))
          << "id " << id << " at p = " << kProgress[i];
    }
  }
}

// The first station of a show has no old content: the layered renderers
// then draw only the backgrounds and the incoming content, and the cube only
// its incoming face, so half-way nothing of the old boxes shows.
TEST_F(Transition3DTest, FirstStationDrawsNoOldContent) {
  for (int32_t id : {104, 116, 122, 125, 92, 94}) {
    const bool layered = id >= 104;
    StubClock::at(kBase, 0);
    slide = makeSlide(layered ? newComposite : newPixel);
    ASSERT_NE(slide, nullptr);
    if (layered) {
      renderer.createTextureSlots();
      ASSERT_EQ(renderer.textureSlot(0)->create(kW, kH, 16), 1);
      paint(renderer.textureSlot(0), newPixel);
      paintLayer(renderer.textureSlot(2), rgb565(255, 255, 255), 200);
    }
    ASSERT_EQ(renderer.initStation(target.dib(), 0, 0, slide, id, 1000, 0, 0, 0, 0), 1) << id;
    StubClock::at(kBase, 250);
    renderer.nextStation();
    const auto frame = gl.readPixels();
    int64_t red = 0, quadrant = 0;
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        const Rgb c = framePixel(frame, x, y);
        if (c.r > 128 && c.g < 64 && c.b < 64) ++red;
        if (c.g > 128 && c.r < 64 && c.b < 64) ++quadrant;
      }
    }
    EXPECT_EQ(red, 0) << "id " << id << ": no old box";
    EXPECT_EQ(quadrant, 0) << "id " << id << ": no old slide";
    renderer.stopStation(false);
    renderer.destroy();
  }
}

// On the first station the zooms still bring the incoming content in, those
// that draw the outgoing content first (123, 125) as well: near the end the
// new white box stands at its place.
TEST_F(Transition3DTest, FirstStationZoomsShowTheIncomingContent) {
  for (int32_t id : {122, 123, 124, 125}) {
    StubClock::at(kBase, 0);
    slide = makeSlide(newComposite);
    ASSERT_NE(slide, nullptr);
    renderer.createTextureSlots();
    ASSERT_EQ(renderer.textureSlot(0)->create(kW, kH, 16), 1);
    paint(renderer.textureSlot(0), newPixel);
    paintLayer(renderer.textureSlot(2), rgb565(255, 255, 255), 200);
    ASSERT_EQ(renderer.initStation(target.dib(), 0, 0, slide, id, 1000, 0, 0, 0, 0), 1) << id;
    StubClock::at(kBase, 900);
    renderer.nextStation();
    const auto frame = gl.readPixels();
    int64_t white = 0;
    for (int32_t y = 80; y < 160; ++y) {
      for (int32_t x = 200; x < 280; ++x) {
        const Rgb c = framePixel(frame, x, y);
        if (c.r > 220 && c.g > 220 && c.b > 220) ++white;
      }
    }
    EXPECT_GT(white, 3000) << "id " << id << ": the new box";
    renderer.stopStation(false);
    renderer.destroy();
  }
}

// The curl's bend: a corner on the flat side of the fold line stays; one on
// the curled side rolls round the cylinder of radius r and, past half a
// turn, lies flat on top on the other side of the line.
TEST(CurlVertex, RollsCornersAboutTheFoldLine) {
  GlesSlideShowRenderer r;
  r.m_fWidth = 320;
  r.m_fHeight = 240;
  const float radius = 24, pi = 3.14159265f;
  const float k = 0.5f, m = -1, span = 400;  // fold line y = -x + 200
  const float nx = 1 / std::sqrt(2.0f), ny = nx;
  struct Row {
    float t;         // signed distance of the corner from the line
    float wantT, wantZ;
  } rows[] = {
      {10, 10, 0},                          // flat side
      {0, 0, 0},                            // on the line
      {-radius * pi / 2, -radius, radius},  // a quarter turn: the cylinder's side
      {-radius * pi, 0, 2 * radius},        // half a turn: back over the line
      {-radius * pi - 30, 30, 2 * radius},  // beyond: flat on top, on the other side
  };
  for (const Row& row : rows) {
    GlesSlideShowRenderer::Corner c{100 + row.t * nx, 100 + row.t * ny, 0, 7, 9};
    r.curlVertex(k, m, span, &c, radius);
    const float t = (c.x - 100) * nx + (c.y - 100) * ny;
    const float along = (c.x - 100) * nx - (c.y - 100) * ny;
    EXPECT_NEAR(t, row.wantT, 1e-3f) << row.t;
    EXPECT_NEAR(along, 0, 1e-3f) << row.t << ": the corner moves across the line only";
    EXPECT_NEAR(c.z, row.wantZ, 1e-3f) << row.t;
    EXPECT_EQ(c.tx, 7) << "the picture point stays";
    EXPECT_EQ(c.ty, 9);
  }
}

// The page turn's bend leaves a page at rest flat and never moves a corner
// up or down; at the end of a whole-slide turn the page lies over the other
// side of its hinge.
TEST(RollVertex, BendsAcrossTheHingeOnly) {
  GlesSlideShowRenderer r;
  r.m_fWidth = 320;
  r.m_fHeight = 240;
  r.m_tEffect.sfType = 142;  // hinge at the right edge, turning left to right
  for (float x : {0.0f, 80.0f, 160.0f, 319.0f}) {
    GlesSlideShowRenderer::Corner c{x, 50, 0, x, 50};
    r.rollVertex(0, 320, 320, -1, &c, 6, 4);
    EXPECT_EQ(c.x, x);
    EXPECT_EQ(c.z, 0);
    for (float q : {0.3f, 0.7f, 1.0f}) {
      GlesSlideShowRenderer::Corner b{x, 50, 0, x, 50};
      r.rollVertex(q, 320, 320, -1, &b, 6, 4);
      EXPECT_EQ(b.y, 50) << x << " at " << q;
      if (q == 1.0f) {
        EXPECT_GT(b.x, 320 - 1) << x << " has turned past the hinge";
      }
    }
  }
}

// The shatter and the crumple take their vertex arrays from the heap at
// every step: when the heap has no room left the station ends at once, with
// the memory flag raised, and draws nothing from a missing array.
TEST_F(Transition3DTest, OutOfMemoryEndsTheStation) {
  for (int32_t id : {135, 136}) {
    begin(id, 2, oldPixel, newPixel, false);
    ASSERT_FALSE(HasFailure());
    StubClock::at(kBase, 250);
    ASSERT_EQ(renderer.nextStation(), 1);
    ASSERT_EQ(renderer.m_nIndex, 250) << id;
    const int32_t limit = heap()->limit;
    heap()->limit = static_cast<int32_t>(heap()->inUse);  // no room to grow
    std::vector<void*> filler;  // and the arenas' free space taken
    for (int32_t size : {65536, 4096, 256, 16}) {
      while (void* block = KrMallocOrNull(size)) filler.push_back(block);
    }
    StubClock::at(kBase, 500);
    EXPECT_EQ(renderer.nextStation(), 1) << id;
    for (void* block : filler) KrFree(block);
    heap()->limit = limit;
    EXPECT_TRUE(renderer.g_isMemErr) << id;
    EXPECT_EQ(renderer.m_nIndex, -1) << id << ": the station ended";
    // The show goes on: the next station plays.
    renderer.stopStation(false);
    renderer.destroy();
    begin(id, 2, oldPixel, newPixel, false);
    StubClock::at(kBase, 500);
    EXPECT_EQ(renderer.nextStation(), 1);
    EXPECT_FALSE(renderer.g_isMemErr) << id;
    EXPECT_EQ(renderer.m_nIndex, 500) << id;
    renderer.stopStation(false);
    renderer.destroy();
  }
}

// Every id here over tiny, odd and large slides: nothing crashes, each frame
// draws, and the station ends on the tick past its duration.
TEST_F(Transition3DTest, EverySizePlaysAndEndsOnTime) {
  struct Size {
    int32_t w, h;
  };
  const Size sizes[] = {{1, 1}, {2, 3}, {320, 240}, {1280, 720}};
  std::vector<int32_t> ids(std::begin(kPlainIds), std::end(kPlainIds));
  ids.insert(ids.end(), std::begin(kLayeredIds), std::end(kLayeredIds));
  for (const Size s : sizes) {
    KrDib screen;
    ASSERT_EQ(screen.create(s.w, s.h, 16), 1);
    for (int32_t id : ids) {
      SCOPED_TRACE("id " + std::to_string(id) + " at " + std::to_string(s.w) + " x " +
                   std::to_string(s.h));
      StubClock::at(kBase, 0);
      KrDib* first = makeSlide(oldPixel, s.w, s.h);
      ASSERT_NE(first, nullptr);
      ASSERT_EQ(renderer.initStation(screen.dib(), 0, 0, first, 0, 0, 0, 0, 0, 0), 1);
      paint(first, newPixel);
      if (!GlesSlideShowRenderer::SlideTransitionIsPlain(id)) {
        renderer.createTextureSlots();
        for (int k = 0; k < 4; ++k) {
          ASSERT_EQ(renderer.textureSlot(k)->create(s.w, s.h, 16), 1);
          paint(renderer.textureSlot(k), k % 2 == 0 ? newPixel : oldPixel);
        }
      }
      ASSERT_EQ(renderer.updateStation(id, 300, 0, 0, 0, id % 2 == 0 ? 1 : 2), 1);
      for (int32_t ms : {0, 60, 150, 240, 299}) {
        StubClock::at(kBase, ms);
        EXPECT_EQ(renderer.nextStation(), 1);
        EXPECT_EQ(renderer.m_nIndex, ms) << "still playing";
      }
      StubClock::at(kBase, 340);
      EXPECT_EQ(renderer.nextStation(), 1);
      EXPECT_EQ(renderer.m_nIndex, -1) << "ended past the duration";
      EXPECT_FALSE(renderer.isPlaying());
      renderer.stopStation(false);
      renderer.destroy();
    }
  }
}

}  // namespace

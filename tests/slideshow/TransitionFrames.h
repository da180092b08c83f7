// Frames of one transition station for the tile, strip and gallery turns:
// 320 x 240, a stubbed clock, a station of 1,000 ms read back at p = 0,
// 0.25, 0.5, 0.75 and 1 and on the idle tick after it, with the random
// orders seeded. Frames between the ends are compared with reference
// pictures in tests/data/slideshow (KR_WRITE_REFS=1 writes them: look at
// them before committing).
#pragma once

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/slideshow/SlideShowFixture.h"

namespace slideshow_test {

constexpr uint32_t kFramesBase = 9000000u;
constexpr float kSteps[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
using PixelFn = uint16_t (*)(int32_t, int32_t, int32_t, int32_t);

inline std::vector<uint8_t> topDown(const std::vector<uint8_t>& frame) {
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

// At most 0.5 % of the pixels off by more than 3 in a channel, none by more
// than 64.
inline ::testing::AssertionResult nearlySame(const std::vector<uint8_t>& a,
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

inline void matchReference(const std::vector<uint8_t>& frame, const std::string& name) {
  const std::string path = std::string(KR_SLIDESHOW_DATA_DIR) + "/" + name + ".png";
  const std::vector<uint8_t> rgb = topDown(frame);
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
  EXPECT_TRUE(nearlySame(rgb, ref)) << path;
}

// Layered slides: old, the quadrants with a red box; new, the stripes with a
// white box; each background and box layer in its own slot.
inline bool inLayerBox(int32_t x, int32_t y, int32_t left) {
  return x >= left && x < left + 80 && y >= 80 && y < 160;
}
inline uint16_t oldLayered(int32_t x, int32_t y, int32_t w, int32_t h) {
  return inLayerBox(x, y, 40) ? rgb565(255, 0, 0) : oldPixel(x, y, w, h);
}
inline uint16_t newLayered(int32_t x, int32_t y, int32_t w, int32_t h) {
  return inLayerBox(x, y, 200) ? rgb565(255, 255, 255) : newPixel(x, y, w, h);
}

class TurnFramesFixture : public RendererFixture {
 protected:
  static void paintBoxLayer(KrDib* slot, uint16_t colour, int32_t left, int32_t w = kW,
                            int32_t h = kH) {
    ASSERT_EQ(slot->create(w, h, 16), 1);
    paint(slot, [colour](int32_t, int32_t, int32_t, int32_t) { return colour; });
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x)
        mask[static_cast<size_t>(y) * w + x] = inLayerBox(x, y, left) ? 255 : 0;
    }
    ASSERT_EQ(slot->createMask(mask.data(), 0), 1);
  }

  // The four layer pictures of a change from the old layered slide to the
  // new one.
  void fillLayerSlots() {
    renderer.createTextureSlots();
    ASSERT_EQ(renderer.textureSlot(0)->create(kW, kH, 16), 1);
    paint(renderer.textureSlot(0), newPixel);
    ASSERT_EQ(renderer.textureSlot(1)->create(kW, kH, 16), 1);
    paint(renderer.textureSlot(1), oldPixel);
    paintBoxLayer(renderer.textureSlot(2), rgb565(255, 255, 255), 200);
    paintBoxLayer(renderer.textureSlot(3), rgb565(255, 0, 0), 40);
  }

  // A station of `id` from a slide painted by `from` to one painted by `to`,
  // the random orders seeded with the id.
  void begin(int32_t id, int32_t direction, PixelFn from, PixelFn to, bool layered) {
    srand48(id);
    StubClock::at(kFramesBase, 0);
    slide = makeSlide(layered ? oldLayered : from);
    ASSERT_NE(slide, nullptr);
    ASSERT_EQ(renderer.initStation(target.dib(), 0, 0, slide, 0, 0, 0, 0, 0, 0), 1);
    paint(slide, layered ? newLayered : to);
    if (layered) fillLayerSlots();
    ASSERT_EQ(renderer.updateStation(id, 1000, 0, 0, 0, direction), 1);
    // Effects with a slow first step start their clock at the next step.
    if (renderer.g_isFirstPlay) renderer.nextStation();
  }

  // Frames at each progress of kSteps, then the idle tick's.
  std::vector<std::vector<uint8_t>> play(int32_t id, int32_t direction = 2, PixelFn from = oldPixel,
                                         PixelFn to = newPixel, bool layered = false) {
    std::vector<std::vector<uint8_t>> frames;
    begin(id, direction, from, to, layered);
    if (HasFatalFailure()) return frames;
    frames.push_back(gl.readPixels());
    for (int i = 1; i < 5; ++i) {
      StubClock::at(kFramesBase, static_cast<int32_t>(kSteps[i] * 1000.0f));
      renderer.nextStation();
      frames.push_back(gl.readPixels());
    }
    StubClock::at(kFramesBase, 1040);
    renderer.nextStation();
    frames.push_back(gl.readPixels());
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

  // The old slide at p = 0, the new one at p = 1 and exactly on the idle
  // tick; the frames between as their reference pictures.
  void checkFrames(int32_t id, bool layered = false) {
    const auto frames = play(id, 2, oldPixel, newPixel, layered);
    ASSERT_EQ(frames.size(), 6u) << "id " << id;
    const int64_t pixels = static_cast<int64_t>(kW) * kH;
    EXPECT_LE(pixelsOff(frames[0], layered ? oldLayered : oldPixel, 3) * 1000, pixels * 5)
        << "id " << id << " starts on the old slide";
    EXPECT_LE(pixelsOff(frames[4], layered ? newLayered : newPixel, 3) * 1000, pixels * 5)
        << "id " << id << " draws the new slide at its end";
    EXPECT_EQ(pixelsOff(frames[5], layered ? newLayered : newPixel, 0), 0)
        << "id " << id << " ends on the new slide";
    for (int i = 1; i < 4; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%d-%.2f", id, kSteps[i]);
      matchReference(frames[i], name);
    }
  }

  // A backward station at p against the forward one at 1 - p from the new
  // slide to the old one.
  void checkBackward(int32_t id) {
    const auto backward = play(id, 1);
    const auto forward = play(id, 2, newPixel, oldPixel);
    ASSERT_EQ(backward.size(), 6u) << id;
    ASSERT_EQ(forward.size(), 6u) << id;
    for (int i = 0; i < 5; ++i) {
      EXPECT_TRUE(nearlySame(topDown(backward[i]), topDown(forward[4 - i])))
          << "id " << id << " at p = " << kSteps[i];
    }
  }

  // Pixels of the frame near one of the old slide's colours (red, green,
  // blue) and near one of the new slide's (yellow, purple).
  void countColours(const std::vector<uint8_t>& frame, int64_t* oldish, int64_t* newish) const {
    *oldish = *newish = 0;
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        const Rgb c = framePixel(frame, x, y);
        const bool yellow = c.r > 160 && c.g > 140 && c.b < 60;
        const bool purple = c.r > 60 && c.r < 180 && c.g < 70 && c.b > 120;
        const bool red = c.r > 120 && c.g < 40 && c.b < 40;
        const bool green = c.g > 120 && c.r < 40 && c.b < 40;
        const bool blue = c.b > 120 && c.r < 40 && c.g < 40;
        *oldish += red || green || blue ? 1 : 0;
        *newish += yellow || purple ? 1 : 0;
      }
    }
  }
};

}  // namespace slideshow_test

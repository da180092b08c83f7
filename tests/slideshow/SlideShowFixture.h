// Shared pieces of the slide-show tests: a stubbed engine clock, the two test
// slides (four flat quadrants with a black grid every 16 pixels, and
// diagonal stripes), a renderer on a surfaceless context, and pixel access to
// what it drew.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/KrTestHeap.h"
#include "image/KrDib.h"
#include "platform/BTime.h"
#include "slideshow/GlesSlideShowRenderer.h"
#include "tools/gles/KrGlesSurfaceless.h"

namespace slideshow_test {

// The engine clock, in microseconds, set by the tests.
inline uint32_t& fakeTicks() {
  static uint32_t ticks = 0;
  return ticks;
}
inline uint32_t readFakeTicks() { return fakeTicks(); }
inline bool noLocalTime(int*, int*, int*, int*, int*, int*, int*) { return false; }

class StubClock {
 public:
  explicit StubClock(uint32_t startMicros) {
    fakeTicks() = startMicros;
    BSetClock(&kClock);
  }
  ~StubClock() { BSetClock(nullptr); }
  // Moves the clock to `ms` milliseconds after `base` (wrapping as the real
  // counter does).
  static void at(uint32_t base, int32_t ms) {
    fakeTicks() = base + static_cast<uint32_t>(ms) * 1000u;
  }

 private:
  static constexpr BClock kClock = {&readFakeTicks, &noLocalTime};
};

constexpr int32_t kW = 320;
constexpr int32_t kH = 240;

inline uint16_t rgb565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The picture pixel (x, y from the top) of the old slide.
inline uint16_t oldPixel(int32_t x, int32_t y, int32_t w = kW, int32_t h = kH) {
  if (x % 16 == 0 || y % 16 == 0) return 0;
  const bool right = x >= w / 2, bottom = y >= h / 2;
  if (!bottom) return right ? rgb565(0, 255, 0) : rgb565(255, 0, 0);
  return right ? rgb565(255, 255, 255) : rgb565(0, 0, 255);
}

inline uint16_t newPixel(int32_t x, int32_t y, int32_t = kW, int32_t = kH) {
  return ((x + y) / 12) % 2 != 0 ? rgb565(255, 224, 0) : rgb565(128, 32, 200);
}

// What the renderer's conversion makes of a 565 pixel.
struct Rgb {
  int r, g, b;
};
inline Rgb widen(uint16_t p) {
  const uint32_t r = (p >> 8) & 0xF8u, g = (p >> 3) & 0xFCu, b = (p << 3) & 0xF8u;
  return {static_cast<int>(r != 0 ? r | 7 : 0), static_cast<int>(g != 0 ? g | 3 : 0),
          static_cast<int>(b != 0 ? b | 7 : 0)};
}

template <typename Fn>
void paint(KrDib* dib, Fn pixel) {
  int32_t w = 0, h = 0;
  dib->size(&w, &h);
  uint8_t* bits = dib->bits();
  const int32_t stride = w * 2;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint16_t v = pixel(x, y, w, h);
      bits[y * stride + 2 * x] = static_cast<uint8_t>(v);
      bits[y * stride + 2 * x + 1] = static_cast<uint8_t>(v >> 8);
    }
  }
}

// A renderer on a surfaceless context with a 16-bit target of the screen's
// size. `slide` stays borrowed here: the renderer owns it from initStation.
class RendererFixture : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    if (!gl.open(kW, kH)) GTEST_SKIP() << "no surfaceless OpenGL ES: " << gl.error();
    ASSERT_EQ(target.create(kW, kH, 16), 1);
    host.context = this;
    host.firstAnimation = [](void* c, int32_t* cls, int32_t* trigger) {
      auto* self = static_cast<RendererFixture*>(c);
      if (!self->hasAnimation) return false;
      *cls = self->animationClass;
      *trigger = self->animationTrigger;
      return true;
    };
    host.navigate = [](void* c, int32_t direction) {
      auto* self = static_cast<RendererFixture*>(c);
      self->navigations.push_back(direction);
      return 0;
    };
    host.notifyRedraw = [](void* c, intptr_t, int32_t, int32_t) {
      ++static_cast<RendererFixture*>(c)->redraws;
    };
    host.clearPlayState = [](void* c) { ++static_cast<RendererFixture*>(c)->playStateClears; };
    renderer.setHost(&host);
  }
  void TearDown() override {
    renderer.stopStation(true);
    renderer.destroy();
    target.release();
    gl.close();
    KrTestHeap::TearDown();
  }

  // A new slide bitmap of the size painted by `pixel`.
  template <typename Fn>
  static KrDib* makeSlide(Fn pixel, int32_t w = kW, int32_t h = kH) {
    KrDib* dib = KrDibNew();
    if (dib == nullptr || dib->create(w, h, 16) != 1) {
      delete dib;
      return nullptr;
    }
    paint(dib, pixel);
    return dib;
  }

  // Shows the old slide (a station that ends at once), then starts a station
  // of `id` to the new slide at clock `base`.
  void startStation(uint32_t base, int32_t id, int32_t duration, uint8_t autoAdvance = 0,
                    int32_t afterTime = 0, int32_t direction = 2) {
    StubClock::at(base, 0);
    slide = makeSlide(oldPixel);
    ASSERT_NE(slide, nullptr);
    ASSERT_EQ(renderer.initStation(target.dib(), 0, 0, slide, 0, 0, 0, 0, 0, 0), 1);
    paint(slide, newPixel);
    ASSERT_EQ(renderer.updateStation(id, duration, 1, afterTime, autoAdvance, direction), 1);
  }

  // The framebuffer pixel at (x, y), y from the top of the slide.
  Rgb framePixel(const std::vector<uint8_t>& frame, int32_t x, int32_t y) const {
    const size_t at = (static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 4;
    return {frame[at], frame[at + 1], frame[at + 2]};
  }

  StubClock clock{1000000u};
  KrGlesSurfaceless gl;
  KrDib target;
  KrDib* slide = nullptr;  // borrowed: the renderer's slide bitmap
  GlesSlideShowRenderer renderer;
  GlesShowHost host;
  bool hasAnimation = false;
  int32_t animationClass = 0, animationTrigger = 0;
  std::vector<int32_t> navigations;
  int redraws = 0;
  int playStateClears = 0;
};

inline int maxChannelDiff(Rgb a, Rgb b) {
  return std::max(std::abs(a.r - b.r), std::max(std::abs(a.g - b.g), std::abs(a.b - b.b)));
}

}  // namespace slideshow_test

// A small RGB565 target with a raster context attached, over the test heap.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "common/KrTestHeap.h"
#include "graphics/raster/KrPixelWriter565.h"
#include "graphics/raster/KrRasterContext.h"
#include "image/KrDib.h"

// Sets up the heap first, then target and context, and tears down in reverse, because the context
// is attached to the target. Tests start with 64 x 48 pixels of 0x1234.
class KrRasterFixture : public KrTestHeap {
 protected:
  static constexpr uint16_t kBackground = 0x1234;

  void SetUp() override {
    KrTestHeap::SetUp();
    m_target = std::make_unique<KrDib>();
    m_ctx = std::make_unique<KrRasterContext>();
    makeTarget(64, 48);
  }
  void TearDown() override {
    m_ctx.reset();
    m_target.reset();
    KrTestHeap::TearDown();
  }

  // May be called again for another size: the context lets go of the old pixels before create
  // replaces them. clear writes straight to the bitmap, so it works while detached.
  void makeTarget(int32_t w, int32_t h) {
    m_ctx->detach();
    ASSERT_EQ(m_target->create(w, h, 16), 1);
    clear(kBackground);
    ASSERT_TRUE(m_ctx->attach(m_target.get()));
  }
  void clear(uint16_t value) {
    int32_t w = 0, h = 0;
    m_target->size(&w, &h);
    auto* p = reinterpret_cast<uint16_t*>(m_target->bits());
    for (int32_t i = 0; i < w * h; ++i) p[i] = value;
  }
  uint16_t px(int x, int y) const { return m_ctx->m_view.row16(y)[x]; }
  // Pixels that differ from `value` outside [x1, x2) x [y1, y2).
  int changedOutside(int x1, int y1, int x2, int y2, uint16_t value = kBackground) const {
    int n = 0;
    for (int y = 0; y < m_ctx->height(); ++y) {
      for (int x = 0; x < m_ctx->width(); ++x) {
        const bool in = x >= x1 && x < x2 && y >= y1 && y < y2;
        if (!in && px(x, y) != value) ++n;
      }
    }
    return n;
  }
  // An empty rectangle contains no pixel, so the whole target is counted.
  int changedCount(uint16_t value = kBackground) const { return changedOutside(0, 0, 0, 0, value); }

 public:
  // The expected pixel of a fill over pixel p.
  static uint16_t fillBlend(uint16_t p, uint8_t r, uint8_t g, uint8_t b, uint32_t colourAlpha,
                            uint32_t cover) {
    const uint32_t a = (colourAlpha * (cover + 1)) >> 8;
    if (a == 0) return p;
    // Reached only with full alpha and full cover, since 255 * 255 >> 8 is already 254. A weight
    // of 255 / 256 would fall short of the colour.
    if (a == 255) return KrPixelWriter565::pack(r, g, b);
    // Written out from the formula, not through the writer.
    const int R8 = (p >> 8) & 0xF8, G8 = (p >> 3) & 0xFC, B8 = (p << 3) & 0xFF;
    // 0x1234 opens to 16, 68 and 160; toward (255, 0, 0) at weight 127 it becomes 0x810A.
    const int R = (R8 << 8) + static_cast<int>(a) * (r - R8);
    const int G = (G8 << 8) + static_cast<int>(a) * (g - G8);
    const int B = (B8 << 8) + static_cast<int>(a) * (b - B8);
    return static_cast<uint16_t>((R & 0xF800) | ((G >> 5) & 0x7E0) | (B >> 11));
  }

 protected:
  std::unique_ptr<KrDib> m_target;
  std::unique_ptr<KrRasterContext> m_ctx;
};

// Bitmap geometry: sizes are checked in 64 bits before anything is taken.
#include <gtest/gtest.h>

#include <vector>

#include "common/KrTestHeap.h"
#include "skia/SkiaBitmap.h"

using namespace krskia;

namespace {

class SkiaBitmapTest : public KrTestHeap {};

// A refused size must leave the bitmap empty. For 60,000 square at four bytes the true size is
// 14,400,000,000, but in 32 bits it would wrap to 1,515,098,112 and look plausible. The last two
// rows show that the limit is inclusive: 100 x 100 x 2 is exactly 20,000.
TEST_F(SkiaBitmapTest, AllocationTable) {
  struct Case {
    SkiaConfig config;
    int32_t w, h;
    uint64_t maxBytes;
    bool ok;
    int32_t rowBytes;
  } cases[] = {
      {SkiaConfig::rgb565, 10, 3, SkiaBitmap::kDefaultMaxBytes, true, 20},
      {SkiaConfig::rgb565, 11, 3, SkiaBitmap::kDefaultMaxBytes, true, 24},  // rows 4-aligned
      {SkiaConfig::argb8888, 7, 2, SkiaBitmap::kDefaultMaxBytes, true, 28},
      {SkiaConfig::argb8888, 0, 5, SkiaBitmap::kDefaultMaxBytes, false, 0},
      {SkiaConfig::rgb565, 5, -1, SkiaBitmap::kDefaultMaxBytes, false, 0},
      {SkiaConfig::none, 5, 5, SkiaBitmap::kDefaultMaxBytes, false, 0},
      // 60,000 px square (a 200-inch page at 300 dpi): the 32-bit product wraps.
      {SkiaConfig::argb8888, 60000, 60000, SkiaBitmap::kDefaultMaxBytes, false, 0},
      {SkiaConfig::rgb565, 0x7FFFFFFF, 0x7FFFFFFF, ~uint64_t(0), false, 0},
      {SkiaConfig::rgb565, 100, 100, 19999, false, 0},
      {SkiaConfig::rgb565, 100, 100, 20000, true, 200},
  };
  for (const Case& c : cases) {
    SkiaBitmap bm;
    EXPECT_EQ(bm.allocPixels(c.config, c.w, c.h, c.maxBytes), c.ok) << c.w << "x" << c.h;
    EXPECT_EQ(bm.isEmpty(), !c.ok);
    if (c.ok) {
      EXPECT_EQ(bm.rowBytes(), c.rowBytes);
      // Fresh pixels are zero. 5-6-5 has no alpha and reads as opaque black; the 32-bit form reads
      // as fully transparent.
      EXPECT_EQ(bm.getColor(c.w - 1, c.h - 1), c.config == SkiaConfig::rgb565 ? 0xFF000000u : 0u);
    }
  }
}

TEST_F(SkiaBitmapTest, RefusedByTheHeapLeavesAnEmptyBitmap) {
  // The bitmap needs 4,194,304 bytes and the heap may hand out 1,048,576.
  context()->m_pHeap->limit = 1 << 20;
  SkiaBitmap bm;
  EXPECT_FALSE(bm.allocPixels(SkiaConfig::argb8888, 1024, 1024));
  EXPECT_TRUE(bm.isEmpty());
}

TEST_F(SkiaBitmapTest, ExternalPixelsAreBorrowed) {
  uint16_t pixels[4 * 3] = {};
  SkiaBitmap bm;
  // Four 5-6-5 pixels take 8 bytes, so a stride of 6 would make rows overlap.
  EXPECT_FALSE(bm.setExternalPixels(SkiaConfig::rgb565, 4, 3, 6, pixels));  // row too short
  ASSERT_TRUE(bm.setExternalPixels(SkiaConfig::rgb565, 4, 3, 8, pixels));
  bm.eraseColor(0xFFFF0000u);
  EXPECT_EQ(pixels[11], 0xF800);
  bm.reset();  // must not free the caller's array
  EXPECT_EQ(pixels[0], 0xF800);
}

TEST_F(SkiaBitmapTest, ErasingFillsEveryRowUpToItsWidthOnly) {
  // Rows past the first are copies of it: a row stride wider than the row
  // keeps the bytes between rows, whatever the width.
  for (int32_t width : {1, 3, 4, 5, 9}) {
    for (uint32_t colour : {0xFFFF0000u, 0xFFFFFFFFu, 0xFF123456u}) {
      // Counted in pixels and doubled into bytes for the call. Width 4 gives 14 bytes, so borrowed
      // rows need not be a multiple of four.
      const int32_t stride = width + 3;
      // 0x5A5A marks the three spare pixels of each row; a fill that ran past the width would
      // overwrite it.
      std::vector<uint16_t> pixels(size_t(stride) * 4, 0x5A5A);
      SkiaBitmap bm;
      ASSERT_TRUE(bm.setExternalPixels(SkiaConfig::rgb565, width, 4, stride * 2, pixels.data()));
      bm.eraseColor(colour);
      const uint16_t v = SkiaPack565((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
      for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < stride; ++x) {
          EXPECT_EQ(pixels[size_t(y) * stride + x], x < width ? v : 0x5A5A)
              << width << " " << std::hex << colour << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(SkiaBitmapTest, ColoursRoundTrip) {
  // Widening repeats a channel's high bits: red 0x12 is stored as 2 and comes back as 0x10, blue
  // 0x56 as 10 and comes back as 0x52. With alpha 0 premultiplying wipes the colour, so
  // transparent red returns as plain zero.
  struct Case {
    SkiaConfig config;
    uint32_t in, out;
  } cases[] = {
      {SkiaConfig::rgb565, 0xFF123456u, 0xFF103452u},  // 5-6-5 widened again
      {SkiaConfig::rgb565, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {SkiaConfig::argb8888, 0xFF123456u, 0xFF123456u},
      {SkiaConfig::argb8888, 0x80FF0000u, 0x80FF0000u},  // premultiplied inside
      {SkiaConfig::argb8888, 0x00FF0000u, 0x00000000u},
  };
  for (const Case& c : cases) {
    SkiaBitmap bm;
    ASSERT_TRUE(bm.allocPixels(c.config, 2, 2));
    bm.eraseColor(c.in);
    EXPECT_EQ(bm.getColor(1, 1), c.out) << std::hex << c.in;
  }
}

}  // namespace

// Page images encoded on encoder threads of their own against the engine's
// one-thread encoder: every image comes back in the order given, at the
// default level byte for byte what the engine's encoder writes, at a fast
// level the same pixels; at most threads + 1 images wait.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"
#include "image/PngEncodeQueue.h"
#include "tests/image/PngTestDecode.h"

namespace {

class PngEncodeQueueTest : public KrTestHeap {};

// A 16-bit page of w x h: white paper, a few runs of ink and a gradient
// that differs with `seed`.
std::unique_ptr<KrDib> Page(int32_t w, int32_t h, uint32_t seed) {
  auto dib = std::make_unique<KrDib>();
  if (!dib->create(w, h, 16)) return nullptr;
  uint8_t* bits = dib->bits();
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint16_t v = 0xFFFF;
      if ((y + seed) % 7 < 2 && x % 11 < 6) v = 0x0000;
      if (y > h / 2) v = static_cast<uint16_t>((x * 37 + y * 11 + seed * 101) & 0xFFFF);
      std::memcpy(bits + (static_cast<size_t>(y) * w + x) * 2, &v, 2);
    }
  }
  dib->setResolution(3937, 3937);
  return dib;
}

// The engine's own encoder: the bytes a print file gets one page at a time.
std::vector<uint8_t> OneThreadBytes(const KrDib& dib) {
  int32_t size = 0;
  uint8_t* data = PngEncodeDibToMemory(dib.dib(), -1, &size, nullptr);
  std::vector<uint8_t> out;
  if (data != nullptr) out.assign(data, data + size);
  KrFree(data);
  return out;
}

std::vector<uint8_t> Rgb(const std::vector<uint8_t>& png) { return DecodePngRgb(png.data(), png.size()); }

TEST_F(PngEncodeQueueTest, PagesComeBackInTheirOrderWithTheOneThreadEncodersBytes) {
  for (int32_t threads : {0, 1, 3}) {
    for (int32_t level : {-1, 1}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, level " << level);
      PngEncodeQueue queue(threads, level);
      std::vector<std::vector<uint8_t>> plain;
      std::vector<int32_t> tags;
      std::vector<PngEncodeQueue::Page> back;
      for (int32_t i = 0; i < 9; ++i) {
        // Pages of different sizes take different times, so later pages
        // often finish first.
        std::unique_ptr<KrDib> page = Page(i % 3 == 0 ? 402 : 40, i % 3 == 0 ? 300 : 24, static_cast<uint32_t>(i));
        ASSERT_NE(page, nullptr);
        plain.push_back(OneThreadBytes(*page));
        while (queue.full()) back.push_back(queue.pop());
        queue.push(std::move(page), 100 + i);
      }
      while (!queue.empty()) back.push_back(queue.pop());
      ASSERT_EQ(back.size(), plain.size());
      for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].tag, 100 + static_cast<int32_t>(i));
        ASSERT_TRUE(back[i].encoded) << i;
        ASSERT_NE(back[i].image, nullptr);
        if (level < 0) {
          EXPECT_TRUE(back[i].bytes == plain[i]) << "page " << i << " differs from the one-thread file";
        } else {
          const std::vector<uint8_t> pixels = Rgb(back[i].bytes);
          EXPECT_FALSE(pixels.empty()) << i;
          EXPECT_TRUE(pixels == Rgb(plain[i])) << "page " << i << " has other pixels";
        }
      }
    }
  }
}

TEST_F(PngEncodeQueueTest, AtMostOneImageMoreThanThreadsWaits) {
  PngEncodeQueue queue(2, 1);
  EXPECT_TRUE(queue.empty());
  EXPECT_FALSE(queue.frontDone());
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(queue.full()) << i;
    queue.push(Page(64, 64, static_cast<uint32_t>(i)), i);
  }
  EXPECT_TRUE(queue.full());
  EXPECT_EQ(queue.pop().tag, 0);
  EXPECT_FALSE(queue.full());
  // A queue bounded by bytes still takes one image of any size.
  PngEncodeQueue small(2, 1, 1);
  small.push(Page(64, 64, 1), 7);
  EXPECT_TRUE(small.full());
  const PngEncodeQueue::Page page = small.pop();
  EXPECT_EQ(page.tag, 7);
  EXPECT_TRUE(page.encoded);
  // An image that is not there comes back as not encoded.
  small.push(nullptr, 8);
  EXPECT_FALSE(small.pop().encoded);
}

}  // namespace

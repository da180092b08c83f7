// The host's PNG writer: images encoded on worker threads are written in
// the order they were handed over, byte for byte as the serial writer
// writes them, with a bounded number waiting; a failed write stops the
// queue at that image. (Also run under ThreadSanitizer.)
#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/tools/KmvTempDir.h"
#include "tools/kmvhost/KmvPng.h"
#include "tests/image/PngTestDecode.h"

namespace {

// An RGB565 page image: a flat background with text-like strokes and a
// gradient band, different for every seed.
std::vector<uint8_t> pageImage(int width, int height, unsigned seed) {
  std::vector<uint8_t> px(size_t(width) * size_t(height) * 2, 0xFF);
  unsigned state = seed * 2654435761u + 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      uint16_t v = 0xFFFF;
      if ((y / 12) % 3 == 0 && (state >> 24) < 90) v = 0x0000;  // strokes
      if (y > height - 20) v = static_cast<uint16_t>(((x * 31 / width) << 11) | (seed & 0x3F) << 5);
      px[(size_t(y) * width + x) * 2] = static_cast<uint8_t>(v);
      px[(size_t(y) * width + x) * 2 + 1] = static_cast<uint8_t>(v >> 8);
    }
  }
  return px;
}

struct Page {
  int width, height;
};
const Page kPages[] = {{300, 400}, {400, 300}, {123, 77}, {640, 480}, {1, 1},
                       {300, 400}, {257, 33},  {96, 128}, {500, 700}, {64, 64}};

std::string name(const std::string& dir, size_t i) {
  char n[32];
  std::snprintf(n, sizeof n, "/p%02zu.png", i);
  return dir + n;
}

TEST(KmvPngQueue, ParallelWritesGiveTheSerialBytes) {
  TempDir serial{"kmv-png"}, parallel{"kmv-png"};
  ASSERT_FALSE(serial.path().empty());
  for (size_t i = 0; i < std::size(kPages); ++i) {
    const std::vector<uint8_t> px = pageImage(kPages[i].width, kPages[i].height, unsigned(i));
    std::string error;
    ASSERT_TRUE(KmvWritePng(name(serial.path(), i), px.data(), kPages[i].width, kPages[i].height,
                            kPages[i].width * 2, error))
        << error;
  }
  for (const int workers : {0, 1, 3, 8}) {
    SCOPED_TRACE(workers);
    {
      KmvPngQueue queue(workers, kKmvDefaultPngLevel, 2);
      std::string error;
      for (size_t i = 0; i < std::size(kPages); ++i) {
        ASSERT_TRUE(queue.add(name(parallel.path(), i),
                              pageImage(kPages[i].width, kPages[i].height, unsigned(i)),
                              kPages[i].width, kPages[i].height, error))
            << error;
      }
      ASSERT_TRUE(queue.finish(error)) << error;
      EXPECT_EQ(queue.written(), int(std::size(kPages)));
    }
    for (size_t i = 0; i < std::size(kPages); ++i) {
      const std::string want = KrReadFile(name(serial.path(), i));
      ASSERT_FALSE(want.empty());
      EXPECT_TRUE(KrReadFile(name(parallel.path(), i)) == want) << "image " << i << " differs";
      std::remove(name(parallel.path(), i).c_str());
    }
  }
}

// Every level gives a valid file of the same image; level 9 is no larger
// than level 1 on a page image.
TEST(KmvPngQueue, LevelsChangeOnlyTheCompression) {
  const std::vector<uint8_t> px = pageImage(400, 500, 7);
  std::vector<uint8_t> fast, small, stored;
  std::string error;
  ASSERT_TRUE(KmvEncodePng(fast, px.data(), 400, 500, 800, 1, error)) << error;
  ASSERT_TRUE(KmvEncodePng(small, px.data(), 400, 500, 800, 9, error)) << error;
  ASSERT_TRUE(KmvEncodePng(stored, px.data(), 400, 500, 800, 0, error)) << error;
  EXPECT_LE(small.size(), fast.size());
  EXPECT_GT(stored.size(), size_t(400) * 500);                           // level 0 stores the rows
  EXPECT_FALSE(KmvEncodePng(fast, px.data(), 400, 500, 799, 1, error));  // a stride too short
}

std::vector<uint8_t> decodedRgb(const std::vector<uint8_t>& png, bool* palette) {
  return DecodePngRgb(png.data(), png.size(), palette);
}

// An image of at most 256 colours (a page of text) is written with a
// palette, a byte a pixel; one of more colours as RGB. Both give back the
// RGB565 values with their 5 and 6 bits widened to 8.
TEST(KmvPngQueue, PagesOfFewColoursAreWrittenWithAPalette) {
  struct Case {
    const char* what;
    int colours;
    bool palette;
  } const cases[] = {{"two colours", 2, true}, {"256 colours", 256, true}, {"257 colours", 257, false},
                     {"a photograph's many", 4000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int w = 120, h = 90;
    std::vector<uint8_t> px(size_t(w) * h * 2);
    std::vector<uint8_t> want(size_t(w) * h * 3);
    for (int i = 0; i < w * h; ++i) {
      const unsigned v = unsigned(i % c.colours) * 40503u & 0xFFFF;
      px[2 * size_t(i)] = uint8_t(v);
      px[2 * size_t(i) + 1] = uint8_t(v >> 8);
      const unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
      want[3 * size_t(i)] = uint8_t((r << 3) | (r >> 2));
      want[3 * size_t(i) + 1] = uint8_t((g << 2) | (g >> 4));
      want[3 * size_t(i) + 2] = uint8_t((b << 3) | (b >> 2));
    }
    for (int level : {0, 1, 6}) {
      std::vector<uint8_t> png;
      std::string error;
      ASSERT_TRUE(KmvEncodePng(png, px.data(), w, h, w * 2, level, error)) << error;
      bool palette = false;
      EXPECT_TRUE(decodedRgb(png, &palette) == want) << "level " << level;
      EXPECT_EQ(palette, c.palette) << "level " << level;
    }
  }
}

// Pages are mostly runs of one colour, which the palette pass takes four
// pixels at a time: runs of every length, rows that start with a colour
// other than the last row's end, and the bytes past each row's end (of
// another colour) must all come back as they were.
TEST(KmvPngQueue, RunsOfOneColourComeBackPixelForPixel) {
  // r red, w white, k black, g grey; rows 13 pixels, 16 apart (blue between).
  const char* const rows[] = {"rrwwwwwwwwwkk", "wwwwwkkkkkkkw", "kkkkkwwwwwwww", "wwwwwwwwwwwww",
                              "kkkkkkkkkkkkk", "gwgwgwwwwwkkk", "wwwwgggggrrrr"};
  const int w = 13, h = 7, stride = 2 * 16;
  auto colour = [](char c) -> uint16_t {
    return c == 'r' ? 0xF800 : c == 'w' ? 0xFFFF : c == 'k' ? 0x0000 : c == 'g' ? 0x8410 : 0x001F;
  };
  std::vector<uint8_t> px(size_t(stride) * h);
  std::vector<uint8_t> want(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < stride / 2; ++x) {
      const uint16_t v = colour(x < w ? rows[y][x] : 'b');
      px[size_t(y) * stride + 2 * x] = uint8_t(v);
      px[size_t(y) * stride + 2 * x + 1] = uint8_t(v >> 8);
      if (x >= w) continue;
      const unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
      uint8_t* o = &want[3 * (size_t(y) * w + x)];
      o[0] = uint8_t((r << 3) | (r >> 2)), o[1] = uint8_t((g << 2) | (g >> 4)),
      o[2] = uint8_t((b << 3) | (b >> 2));
    }
  }
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(KmvEncodePng(png, px.data(), w, h, stride, 1, error)) << error;
  bool palette = false;
  EXPECT_TRUE(decodedRgb(png, &palette) == want);
  EXPECT_TRUE(palette);
}

// The queue's encoders turn a page of few colours into its palette entries
// in the page's own memory and give it back once the PNG is made. A page
// whose 257th colour comes late (after runs and rows of a few) is put back
// as it was and written as RGB; rows with padding are never overwritten.
TEST(KmvPngQueue, AnEncoderTurnsAPageIntoItsEntriesInPlaceOrLeavesItAsItWas) {
  const int w = 61, h = 40;
  for (int stride : {2 * w, 2 * 64})
    for (bool late : {false, true}) {
      SCOPED_TRACE(std::string(late ? "a 257th colour in the last rows" : "a few colours") +
                   (stride > 2 * w ? ", padded rows" : ""));
      std::vector<uint8_t> px(size_t(stride) * h, 0xA5);  // the padding stays 0xA5
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          uint16_t v = (x / 7 + y) % 5 == 0 ? uint16_t(0x0841 * (y % 3)) : uint16_t(0xFFFF);
          // The last six rows: a colour a pixel, 366 in all.
          if (late && y >= h - 6) v = uint16_t((y * w + x) * 37 + 11);
          px[size_t(y) * stride + 2 * x] = uint8_t(v);
          px[size_t(y) * stride + 2 * x + 1] = uint8_t(v >> 8);
        }
      }
      const std::vector<uint8_t> original(px);
      std::vector<uint8_t> plain, viaSource;
      std::string error;
      ASSERT_TRUE(KmvEncodePng(plain, original.data(), w, h, stride, 1, error)) << error;
      ASSERT_TRUE(KmvEncodePng(viaSource, px.data(), w, h, stride, 1, error, &px)) << error;
      EXPECT_EQ(viaSource, plain);
      if (late || stride > 2 * w) {
        EXPECT_TRUE(px == original) << "the page is as it was";
      } else {
        EXPECT_TRUE(px.empty());
      }
      bool palette = false;
      EXPECT_FALSE(decodedRgb(viaSource, &palette).empty());
      EXPECT_EQ(palette, !late);
    }
}

// A page that cannot be written stops the queue: the pages before it are
// written, the error names the page, and later pages are refused.
TEST(KmvPngQueue, AFailedWriteStopsAtThatPage) {
  TempDir dir{"kmv-png"};
  for (const int workers : {0, 4}) {
    SCOPED_TRACE(workers);
    KmvPngQueue queue(workers, kKmvDefaultPngLevel, 3);
    std::string error;
    ASSERT_TRUE(queue.add(dir.path() + "/ok1.png", pageImage(50, 50, 1), 50, 50, error));
    ASSERT_TRUE(queue.add(dir.path() + "/missing/bad.png", pageImage(50, 50, 2), 50, 50, error) ||
                workers == 0);
    bool refused = false;
    for (int i = 0; i < 20 && !refused; ++i) {
      refused = !queue.add(dir.path() + "/late" + std::to_string(i) + ".png", pageImage(50, 50, 3),
                           50, 50, error);
      if (!refused) queue.finish(error);
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(queue.finish(error));
    EXPECT_NE(error.find("missing/bad.png"), std::string::npos) << error;
    EXPECT_EQ(queue.written(), 1);
    EXPECT_FALSE(KrReadFile(dir.path() + "/ok1.png").empty());
    EXPECT_TRUE(KrReadFile(dir.path() + "/late0.png").empty());
  }
}

}  // namespace

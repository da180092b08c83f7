// Area-average scaling: weight tables, exact averages against a plain
// reference, the dithered 16-bit packing, and split runs against single ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/KrTestHeap.h"
#include "image/KrDibScale.h"
#include "image/KrDibSplit.h"
#include "tests/image/KrDibTestImages.h"

namespace {

using DibPtr = std::unique_ptr<KrBitmapInfoHeader, DibDeleter>;

class DibScaleTest : public KrTestHeap {
 protected:
  void TearDown() override {
    KrDibSetSplitPolicy(KrDibSplitPolicy::kByThreadUse);
    KrTestHeap::TearDown();
  }
};

std::vector<AreaWeight> Table(int32_t count, int32_t other, int32_t mode) {
  AreaWeight* t = AreaWeightsNew(count, other, mode);
  std::vector<AreaWeight> v(t, t + count + 2);
  KrFree(t);
  return v;
}

TEST_F(DibScaleTest, WeightTables) {
  auto r = Table(3, 2, 1);
  EXPECT_EQ(r[0].weight, 2730);
  EXPECT_EQ(r[0].next, 0);
  EXPECT_EQ(r[1].weight, 1366);
  EXPECT_EQ(r[1].next, 1365);
  EXPECT_EQ(r[2].weight, 2731);
  EXPECT_EQ(r[2].next, -1);
  EXPECT_EQ(r[3].weight, 0);  // the spare entries are zero
  auto e = Table(3, 2, 0);
  EXPECT_EQ(e[0].weight, 4096);
  EXPECT_EQ(e[0].next, 0);
  EXPECT_EQ(e[1].weight, 2048);
  EXPECT_EQ(e[1].next, 2048);
  EXPECT_EQ(e[2].weight, 4096);
  EXPECT_EQ(e[2].next, -1);
  auto id = Table(4, 4, 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(id[i].weight, 4096);
    EXPECT_EQ(id[i].next, -1);
  }
  // Every destination sample of a reduction gets exactly 4096.
  for (int n : {7, 100, 1001}) {
    for (int m : {1, 3, 7}) {
      auto t = Table(n, m, 1);
      int64_t sum = 0;
      int outputs = 0;
      for (int i = 0; i < n; ++i) {
        sum += t[i].weight;
        if (t[i].next != 0) {
          EXPECT_EQ(sum, 4096) << n << "->" << m << " at " << i;
          sum = t[i].next > 0 ? t[i].next : 0;
          ++outputs;
        }
      }
      EXPECT_EQ(outputs, m);
    }
  }
  EXPECT_EQ(AreaWeightsNew(0, 3, 1), nullptr);
}

TEST_F(DibScaleTest, BlackWhitePaletteRowAveragesTo127) {
  DibPtr src(MakeGrey8(4, 1, [](int x, int) { return x % 2 ? 255 : 0; }));
  DibPtr out(DibScale(src.get(), 2, 1));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->biBitCount, 16);
  const uint16_t expected = 15 << 11 | 31 << 5 | 15;
  EXPECT_EQ(Px16(out.get(), 0, 0), expected);
  EXPECT_EQ(Px16(out.get(), 1, 0), expected);
}

// Plain reference: the exact area mean of a grey picture, in doubles.
double AreaMean(const std::vector<int>& grey, int sw, int sh, int dw, int dh, int x, int y) {
  const double fx = static_cast<double>(sw) / dw, fy = static_cast<double>(sh) / dh;
  double sum = 0, area = 0;
  for (int sy = 0; sy < sh; ++sy) {
    const double oy = std::min(sy + 1.0, (y + 1) * fy) - std::max<double>(sy, y * fy);
    if (oy <= 0) continue;
    for (int sx = 0; sx < sw; ++sx) {
      const double ox = std::min(sx + 1.0, (x + 1) * fx) - std::max<double>(sx, x * fx);
      if (ox <= 0) continue;
      sum += ox * oy * grey[sy * sw + sx];
      area += ox * oy;
    }
  }
  return sum / area;
}

TEST_F(DibScaleTest, ReductionsAndEnlargementsMatchTheAreaMean) {
  struct Case {
    int sw, sh, dw, dh;
  } cases[] = {{9, 7, 4, 3}, {10, 10, 3, 7}, {5, 4, 12, 9}, {3, 3, 7, 2}, {8, 3, 3, 8}, {6, 6, 6, 2}};
  for (const Case& c : cases) {
    std::vector<int> grey(c.sw * c.sh);
    for (int i = 0; i < c.sw * c.sh; ++i) grey[i] = (i * 37 + (i / c.sw) * 11) % 256;
    DibPtr src(MakeGrey8(c.sw, c.sh, [&](int x, int y) { return grey[y * c.sw + x]; }));
    DibPtr out(DibScale(src.get(), c.dw, c.dh));
    ASSERT_TRUE(out) << c.sw << "x" << c.sh;
    for (int y = 0; y < c.dh; ++y) {
      for (int x = 0; x < c.dw; ++x) {
        // Palette sources are packed by truncation: compare the green field.
        const double mean = AreaMean(grey, c.sw, c.sh, c.dw, c.dh, x, y);
        const int green = (Px16(out.get(), x, y) >> 5) & 63;
        EXPECT_NEAR(green, mean / 4, 1.01)
            << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(DibScaleTest, WhiteStaysWhiteAndBlackPicksUpDither) {
  DibPtr white(Make16(9, 9, [](int, int) { return 0xFFFF; }));
  DibPtr w(DibScale(white.get(), 4, 4));
  ASSERT_TRUE(w);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Px16(w.get(), x, y), 0xFFFF);
  }
  DibPtr black(Make16(9, 9, [](int, int) { return 0; }));
  DibPtr b(DibScale(black.get(), 4, 4));
  ASSERT_TRUE(b);
  int lit = 0;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) lit += Px16(b.get(), x, y) != 0;
  }
  EXPECT_GT(lit, 0);
}

TEST_F(DibScaleTest, AReductionsPackingCarriesOnFromRowToRow) {
  // One column of a flat 16-bit picture: the dither of an odd-width row is
  // 1 on even rows and 3 on odd ones, and what a row's packing drops comes
  // to the next row's, so the low bits add up to a step every few rows
  // (green every second row, red and blue every fourth); a carry that
  // started again on every row never made one.
  DibPtr src(Make16(2, 8, [](int, int) { return Pack565(128, 64, 32); }));
  DibPtr out(DibScale(src.get(), 1, 4));
  ASSERT_TRUE(out);
  const int red[4] = {16, 16, 16, 17}, green[4] = {16, 17, 16, 17}, blue[4] = {4, 4, 4, 5};
  for (int y = 0; y < 4; ++y) {
    const uint16_t p = Px16(out.get(), 0, y);
    EXPECT_EQ(p >> 11, red[y]) << y;
    EXPECT_EQ((p >> 5) & 63, green[y]) << y;
    EXPECT_EQ(p & 31, blue[y]) << y;
  }
}

TEST_F(DibScaleTest, SameSizeIsACropAndBadRectanglesAreRefused) {
  DibPtr src(Make16(10, 8, [](int x, int y) { return x * 100 + y; }));
  DibPtr crop(DibScaleRect(src.get(), 4, 3, 2, 1, 6, 4));
  ASSERT_TRUE(crop);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Px16(crop.get(), x, y), (x + 2) * 100 + y + 1);
  }
  EXPECT_EQ(DibScaleRect(src.get(), 4, 3, 0, 0, 11, 8), nullptr);
  EXPECT_EQ(DibScaleRect(src.get(), 4, 3, -1, 0, 5, 8), nullptr);
  EXPECT_EQ(DibScaleRect(src.get(), 0, 3, 0, 0, 5, 8), nullptr);
  EXPECT_EQ(DibScaleRect(src.get(), 3, 3, 4, 0, 4, 8), nullptr);
  EXPECT_EQ(DibScale(nullptr, 3, 3), nullptr);
  // A target beyond the size cap is refused before any pass runs.
  EXPECT_EQ(DibScale(src.get(), 1 << 16, 1 << 16), nullptr);
  EXPECT_EQ(DibScale(src.get(), INT32_MAX, 2), nullptr);
}

TEST_F(DibScaleTest, MixedAxesGoThroughOneBuffer) {
  // Wider and shorter, then narrower and taller: a flat picture stays flat
  // (each of the two dithered passes may add up to one step).
  DibPtr src(Make16(20, 10, [](int, int) { return Pack565(128, 64, 32); }));
  for (auto size : {std::pair<int, int>{40, 5}, {7, 30}}) {
    DibPtr out(DibScale(src.get(), size.first, size.second));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->biWidth, size.first);
    EXPECT_EQ(out->biHeight, size.second);
    for (int y = 0; y < size.second; ++y) {
      for (int x = 0; x < size.first; ++x) {
        const uint16_t p = Px16(out.get(), x, y);
        EXPECT_NEAR(p >> 11, 16, 2);
        EXPECT_NEAR((p >> 5) & 63, 16, 2);
        EXPECT_NEAR(p & 31, 4, 2);
      }
    }
  }
}

TEST_F(DibScaleTest, MaskedReductionCarriesOpacity) {
  DibPtr src(Make16(8, 8, [](int, int) { return 0xF800; }));
  DibPtr mask(MakePlane(8, 8, [](int x, int) { return x < 4 ? 0 : 255; }));
  DibPtr dst(DibAlloc(2, 2, 16));
  std::vector<uint8_t> dstMask(4, 77);
  ScaleJob job;
  job.srcBits = DibPixels(src.get());
  job.srcWidth = job.srcHeight = 8;
  job.srcStride = 16;
  job.srcBitCount = 16;
  job.dstBits = DibPixels(dst.get());
  job.dstWidth = job.dstHeight = 2;
  job.dstStride = 4;
  job.srcMask = DibPixels(mask.get());
  job.srcMaskStride = 8;
  job.dstMask = dstMask.data();
  ASSERT_EQ(AreaScale(&job, 1), 1);
  EXPECT_EQ(dstMask[0], 0);
  EXPECT_EQ(dstMask[1], 255);
  EXPECT_EQ(dstMask[2], 0);
  EXPECT_EQ(dstMask[3], 255);
  // The colour is stored as computed (low bits filled: red 255).
  EXPECT_EQ(Px16(dst.get(), 0, 0), 0xF800 | (3 >> 2) << 5 | 7 >> 3);
}

// Two 16-bit pictures of one size whose fields differ by at most `steps`.
bool NearPixels(KrBitmapInfoHeader* a, KrBitmapInfoHeader* b, int steps) {
  if (!a || !b || a->biWidth != b->biWidth || a->biHeight != b->biHeight || a->biBitCount != 16 ||
      b->biBitCount != 16) {
    return false;
  }
  for (int y = 0; y < a->biHeight; ++y) {
    for (int x = 0; x < a->biWidth; ++x) {
      const int p = Px16(a, x, y), q = Px16(b, x, y);
      if (std::abs((p >> 11) - (q >> 11)) > steps ||
          std::abs(((p >> 5) & 63) - ((q >> 5) & 63)) > steps || std::abs((p & 31) - (q & 31)) > steps) {
        return false;
      }
    }
  }
  return true;
}

// Split runs write disjoint rows with the same arithmetic: identical pixels,
// except that a reduction's packing carries start again at the second half,
// which may move a field by a step (two where an enlargement follows).
TEST_F(DibScaleTest, SplitAndSingleRunsAreIdentical) {
  struct Case {
    int sw, sh, dw, dh;
    int steps;  // how far a split reduction's fields may move
  } cases[] = {
      {150, 76, 149, 75, 1},   // just below the thread threshold (source + destination)
      {150, 78, 149, 77, 1},   // just above it
      {301, 203, 100, 67, 1},  // reduction
      {97, 61, 301, 199, 0},   // enlargement
      {200, 50, 90, 170, 2},   // mixed axes
      {64, 3, 10, 2, 1},       // two destination rows
  };
  for (const Case& c : cases) {
    DibPtr src(Make16(c.sw, c.sh, [](int x, int y) { return (x * 2654435761u + y * 40503u) >> 7; }));
    KrDibSetSplitPolicy(KrDibSplitPolicy::kNever);
    DibPtr single(DibScale(src.get(), c.dw, c.dh));
    KrDibSetSplitPolicy(KrDibSplitPolicy::kAlways);
    const uint32_t before = KrDibSplitCount();
    DibPtr split(DibScale(src.get(), c.dw, c.dh));
    EXPECT_GT(KrDibSplitCount(), before) << c.sw << "x" << c.sh;
    KrDibSetSplitPolicy(KrDibSplitPolicy::kByThreadUse);
    DibPtr policy(DibScale(src.get(), c.dw, c.dh));
    if (c.steps > 0) {
      EXPECT_TRUE(NearPixels(single.get(), split.get(), c.steps)) << c.sw << "x" << c.sh;
      EXPECT_TRUE(NearPixels(single.get(), policy.get(), c.steps)) << c.sw << "x" << c.sh;
    } else {
      EXPECT_TRUE(SamePixels(single.get(), split.get())) << c.sw << "x" << c.sh;
      EXPECT_TRUE(SamePixels(single.get(), policy.get())) << c.sw << "x" << c.sh;
    }
  }
}

TEST_F(DibScaleTest, PaletteDepthsReadTheirIndices) {
  // 1- and 4-bit rows: a 2x reduction of alternating indices averages them.
  for (int bits : {1, 4}) {
    DibPtr src(DibAlloc(8, 2, bits));
    uint8_t* pal = DibPalette(src.get());
    std::memset(pal, 0, 4 << bits);
    pal[4 * 1 + 0] = pal[4 * 1 + 1] = pal[4 * 1 + 2] = 200;
    for (int y = 0; y < 2; ++y) {
      uint8_t* row = DibRow(src.get(), y);
      if (bits == 1) {
        row[0] = 0x55;  // 0 1 0 1 ...
      } else {
        for (int i = 0; i < 4; ++i) row[i] = 0x01;
      }
    }
    DibPtr out(DibScale(src.get(), 4, 1));
    ASSERT_TRUE(out);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Px16(out.get(), x, 0), Pack565(100, 100, 100)) << bits;
  }
}

}  // namespace

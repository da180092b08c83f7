// The bitmap transformer behind the image operations and the blitters:
// quarter turns, shears, clipped scaled draws and stretches through a mask,
// with the raster layer's drawing installed, and the software paths that
// run without it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "common/KrTestHeap.h"
#include "common/context/KrEngineContext.h"
#include "common/geometry/KrRect.h"
#include "graphics/raster/KrBitmapTransformerAgg.h"
#include "image/DibAlloc.h"
#include "image/KrBitmapTransformer.h"
#include "image/KrDib.h"
#include "image/KrDibBlit.h"
#include "image/KrDibPixels_p.h"
#include "image/KrDibRotate.h"

namespace {

// The reference lets the tests both write and read a pixel. DibRow finds the start of row y, and x
// then counts 16-bit words, not bytes. Nothing checks the range, so callers stay inside the
// picture.
uint16_t& Px16(const KrBitmapInfoHeader* dib, int32_t x, int32_t y) {
  return reinterpret_cast<uint16_t*>(DibRow(dib, y))[x];
}
// One byte per pixel, used for mask levels, palette indices and 8-bit planes alike.
uint8_t& Px8(const KrBitmapInfoHeader* dib, int32_t x, int32_t y) { return DibRow(dib, y)[x]; }

// Lets a unique_ptr own the blocks that DibAlloc, DibAllocLevelPlane and DibRotateNew return. A
// test's local variables are destroyed before TearDown runs, so these blocks are freed before the
// base fixture is torn down.
struct Freed {
  void operator()(KrBitmapInfoHeader* p) const { KrFree(p); }
};
using Dib = std::unique_ptr<KrBitmapInfoHeader, Freed>;

// Each test starts with the drawing installed and mode bit 12 off. Both are state outside the
// fixture object, so TearDown has to undo them or they would leak into later tests.
class BitmapTransformerTest : public KrTestHeap {
 protected:
  // The base fixture comes up first. KrSetModeBit12 hands back the old setting as it sets the new
  // one, and that value is kept for TearDown.
  void SetUp() override {
    KrTestHeap::SetUp();
    KrInstallBitmapTransformer();
    m_previousFlag = KrSetModeBit12(0);
  }
  // Undoes SetUp in reverse, with the base fixture last. A test may change the mode bit or remove
  // the drawing itself and leave the cleaning up to this.
  void TearDown() override {
    KrSetModeBit12(m_previousFlag);
    DibInstallBitmapTransformer(nullptr);
    KrTestHeap::TearDown();
  }
  // A w x h 16-bit picture with pixel f(x, y), optionally with a mask m(x, y).
  template <class F>
  static void Fill16(KrDib& pic, int32_t w, int32_t h, F f) {
    // A failed ASSERT returns from the function it stands in, which must return void; here that
    // skips the fill loops.
    ASSERT_EQ(pic.allocate(w, h, 16, 0, 0), 1);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) Px16(pic.dib(), x, y) = static_cast<uint16_t>(f(x, y));
    }
  }
  template <class F>
  static void Mask(KrDib& pic, F m) {
    // Every byte is overwritten below, so the levels createMask starts with do not matter. A test
    // can call Mask again to give the same picture other levels.
    ASSERT_EQ(pic.createMask(nullptr, 1), 1);
    for (int32_t y = 0; y < pic.maskDib()->biHeight; ++y) {
      for (int32_t x = 0; x < pic.maskDib()->biWidth; ++x) {
        Px8(pic.maskDib(), x, y) = static_cast<uint8_t>(m(x, y));
      }
    }
  }
  int m_previousFlag = 0;
};

// Distinct RGB565 words that survive a round trip through 8-bit channels.
uint16_t Word(int32_t x, int32_t y) { return static_cast<uint16_t>((x * 7 + 3) << 11 | (y * 9 + 5) << 5 | (x + y)); }

// At flag 0 the 16-bit and 32-bit sources and the 8-bit mask plane are taken. A plain 8-bit or a
// 24-bit source needs the flag, and 4-bit and 1-bit ones are refused even with it.
TEST_F(BitmapTransformerTest, AcceptsSourcesByDepthMaskAndFlag) {
  struct Case {
    uint16_t bits;
    bool mask;
    int32_t flag;
    int32_t accepted;
  } cases[] = {
      {16, false, 0, 1}, {32, false, 0, 1}, {8, true, 0, 1},  {8, false, 0, 0}, {8, false, 1, 1},
      {24, false, 0, 0}, {24, false, 1, 1}, {4, false, 1, 0}, {1, false, 1, 0},
  };
  KrBitmapTransformer transformer;
  for (const Case& c : cases) {
    // The mask row does not use c.bits, because DibAllocLevelPlane takes no depth.
    Dib dib(c.mask ? DibAllocLevelPlane(2, 2, 0) : DibAlloc(2, 2, c.bits));
    ASSERT_TRUE(dib);
    EXPECT_EQ(transformer.acceptsSource(dib.get(), c.flag), c.accepted)
        << c.bits << " bits, mask " << c.mask << ", flag " << c.flag;
  }
  EXPECT_EQ(transformer.setTarget(nullptr), 0);
  // setSkew returns the pair it replaces: 0 from a fresh transformer here, then the 3 and 4 just
  // set on the next call.
  EXPECT_EQ(transformer.setSkew(3, 4).x, 0);
  const KrSkewPair previous = transformer.setSkew(0, 0);
  EXPECT_EQ(previous.x, 3);
  EXPECT_EQ(previous.y, 4);
}

TEST_F(BitmapTransformerTest, AQuarterTurnMovesEveryPixelAndMaskByte) {
  KrDib pic;
  // Five columns are the most Word can tell apart: x = 4 gives 31, which fills the five red bits,
  // while x = 5 would give 38 and lose its top bit in the cast.
  Fill16(pic, 5, 3, Word);
  // 270 and -90 are the same turn. DibRotateNew is given -90 as 270, so both are compared with the
  // same exact picture.
  for (const int32_t angle : {90, 270, -90}) {
    std::unique_ptr<KrDib> turned(pic.rotate(angle));
    ASSERT_TRUE(turned);
    const KrBitmapInfoHeader* t = turned->dib();
    ASSERT_EQ(t->biWidth, 3);
    ASSERT_EQ(t->biHeight, 5);
    // The same pixels as the exact quarter turn; the landing rectangle,
    // filled in the mask, covers the whole new picture.
    Dib exact(DibRotateNew(pic.dib(), angle < 0 ? angle + 360 : angle));
    ASSERT_TRUE(exact);
    ASSERT_NE(turned->maskDib(), nullptr) << "a turn off the half turns has a mask";
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 3; ++x) {
        EXPECT_EQ(Px16(t, x, y), Px16(exact.get(), x, y)) << angle << " at " << x << "," << y;
        EXPECT_EQ(Px8(turned->maskDib(), x, y), 255) << angle << " at " << x << "," << y;
      }
    }
  }
  // A mask of its own is turned the same way.
  Mask(pic, [](int32_t x, int32_t) { return x == 0 ? 0 : 200; });
  std::unique_ptr<KrDib> turned(pic.rotate(90));
  ASSERT_TRUE(turned && turned->maskDib());
  // The level 200 differs from the 255 of a filled landing rectangle, so this comparison shows
  // that the mask's own bytes were turned.
  Dib exactMask(DibRotateNew(pic.maskDib(), 90));
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 3; ++x) {
      EXPECT_EQ(Px8(turned->maskDib(), x, y), Px8(exactMask.get(), x, y)) << x << "," << y;
    }
  }
  // A half turn of a picture without a mask has none.
  KrDib plain;
  Fill16(plain, 4, 2, Word);
  std::unique_ptr<KrDib> half(plain.rotate(180));
  ASSERT_TRUE(half);
  EXPECT_EQ(half->maskDib(), nullptr);
  // A half turn brings the last pixel, (3, 1) of the 4 x 2 picture, to the top left.
  EXPECT_EQ(Px16(half->dib(), 0, 0), Word(3, 1));
}

TEST_F(BitmapTransformerTest, AnOddTurnLeavesItsCornersWhiteAndTransparent) {
  KrDib pic;
  // With one solid colour, a covered pixel has a known value wherever in the source it was
  // sampled.
  Fill16(pic, 40, 20, [](int32_t, int32_t) { return 0x001F; });
  std::unique_ptr<KrDib> turned(pic.rotate(45));
  ASSERT_TRUE(turned && turned->maskDib());
  int32_t w = 0, h = 0;
  turned->size(&w, &h);
  // At 45 degrees both sides are (40 + 20) times the root of one half, 42.43, cut to 42.
  EXPECT_EQ(w, static_cast<int32_t>(60 * std::sqrt(0.5)));
  EXPECT_EQ(h, w);
  for (const auto& corner : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1},
                             std::pair{w - 1, h - 1}}) {
    EXPECT_EQ(Px16(turned->dib(), corner.first, corner.second), 0xFFFF);
    EXPECT_EQ(Px8(turned->maskDib(), corner.first, corner.second), 0);
  }
  EXPECT_EQ(Px16(turned->dib(), w / 2, h / 2), 0x001F);
  EXPECT_EQ(Px8(turned->maskDib(), w / 2, h / 2), 255);
  // Clockwise: the picture's long axis runs from top left to bottom right.
  EXPECT_EQ(Px8(turned->maskDib(), w / 4, h / 4), 255);
  // Here (31, 10) lies about 15 pixels from the centre across the long axis, where the picture
  // reaches only 10. The point before it, (10, 10), is as far out along the axis, where the
  // picture reaches 20.
  EXPECT_EQ(Px8(turned->maskDib(), 3 * w / 4, h / 4), 0);
}

TEST_F(BitmapTransformerTest, AShearLeansTheTopRightAndMarksItsMask) {
  KrDib pic;
  Fill16(pic, 40, 20, [](int32_t, int32_t) { return 0xF800; });
  // The angles are turned round: -20 leans the top to the right.
  std::unique_ptr<KrDib> leaned(pic.skew(-20, 0, 1));
  ASSERT_TRUE(leaned && leaned->maskDib());
  int32_t w = 0, h = 0;
  // The lean is 20 x 0.349 = 6.98, cut to 6, so the result is 46 wide. A tangent in place of the
  // angle would give 7.28 and a width of 47.
  leaned->size(&w, &h);
  // 20 degrees in radians times the height.
  EXPECT_EQ(w, 40 + static_cast<int32_t>(20 * (20 * M_PI / 180)));
  EXPECT_EQ(h, 20);
  EXPECT_EQ(leaned->dib()->biBitCount, 16);
  EXPECT_NE(leaned->dib()->biClrImportant & 4u, 0u) << "a result with a mask is marked";
  const KrBitmapInfoHeader* m = leaned->maskDib();
  // The top edge has moved right, so the empty wedges are at the top left and bottom right, and
  // the other two corners stay covered.
  EXPECT_EQ(Px8(m, 0, 0), 0);
  EXPECT_EQ(Px8(m, w - 1, 0), 255);
  EXPECT_EQ(Px8(m, 0, h - 1), 255);
  EXPECT_EQ(Px8(m, w - 1, h - 1), 0);
  EXPECT_EQ(Px16(leaned->dib(), 0, 0), 0xFFFF) << "uncovered: white";
  EXPECT_EQ(Px16(leaned->dib(), w / 2, h / 2), 0xF800);
  // Without withMask there is no mask.
  std::unique_ptr<KrDib> bare(pic.skew(0, -20, 0));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->maskDib(), nullptr);
  bare->size(&w, &h);
  EXPECT_EQ(w, 40);
  // 40 x 0.349 = 13.96 is cut to 13, which makes the result 33 rows high.
  EXPECT_EQ(h, 20 + static_cast<int32_t>(40 * (20 * M_PI / 180)));
  // Vertically the right side rises.
  EXPECT_EQ(Px16(bare->dib(), 0, 0), 0xFFFF);
  EXPECT_EQ(Px16(bare->dib(), w - 1, 0), 0xF800);
  EXPECT_EQ(Px16(bare->dib(), 0, h - 2), 0xF800);
  EXPECT_EQ(Px16(bare->dib(), w - 1, h - 1), 0xFFFF);

  // An 8-bit picture with a mask keeps its depth, its indices and palette.
  KrDib indexed;
  ASSERT_EQ(indexed.allocate(40, 20, 8, 0, 0), 1);
  // Clears all 256 four-byte entries, so the red byte set next, at offset 14, is the only one that
  // is not zero.
  std::memset(DibPalette(indexed.dib()), 0, 1024);
  DibPalette(indexed.dib())[4 * 3 + 2] = 255;  // entry 3: red
  std::memset(indexed.bits(), 3, indexed.dib()->biSizeImage);
  ASSERT_EQ(indexed.createMask(nullptr, 1), 1);
  std::unique_ptr<KrDib> leanedIndexed(indexed.skew(-20, 0, 1));
  ASSERT_TRUE(leanedIndexed && leanedIndexed->maskDib());
  leanedIndexed->size(&w, &h);
  EXPECT_EQ(leanedIndexed->dib()->biBitCount, 8);
  // The index itself must come through. A blend of indices, or a trip through colours, could end
  // on another palette entry.
  EXPECT_EQ(Px8(leanedIndexed->dib(), w / 2, h / 2), 3);
  EXPECT_EQ(DibPalette(leanedIndexed->dib())[4 * 3 + 2], 255);
  EXPECT_EQ(Px8(leanedIndexed->maskDib(), w / 2, h / 2), 255);
  EXPECT_EQ(Px8(leanedIndexed->maskDib(), 0, 0), 0);

  // A mask picture shears into a new transparent mask.
  KrDib maskPic;
  // The last argument 1 makes an opaque plane, where 0 makes a transparent one. The raw block is
  // handed to the picture rather than held in a Dib, so the test does not free it itself.
  maskPic.setDib(DibAllocLevelPlane(40, 20, 1));
  std::unique_ptr<KrDib> leanedMask(maskPic.skew(-20, 0, 0));
  ASSERT_TRUE(leanedMask);
  const KrBitmapInfoHeader* lm = leanedMask->dib();
  ASSERT_EQ(lm->biBitCount, 8);
  EXPECT_NE(lm->biClrImportant & KrDib::kDibIsMask, 0u);
  EXPECT_EQ(Px8(lm, 0, 0), 0);
  EXPECT_EQ(Px8(lm, lm->biWidth - 1, 0), 255);
}

TEST_F(BitmapTransformerTest, AClippedDrawFollowsBothRectanglesOnce) {
  // A 2 x 2 source at half opacity scaled onto 20 x 20: nearest blocks,
  // drawn through the union of the two rectangles, their overlap once.
  KrDib source;
  const uint16_t colours[2][2] = {{0xF800, 0x07E0}, {0x001F, 0xFFFF}};
  Fill16(source, 2, 2, [&](int32_t x, int32_t y) { return colours[y][x]; });
  Mask(source, [](int32_t, int32_t) { return 255; });
  // Right and bottom edges are exclusive, so the two rectangles share columns and rows 8 to 11.
  const KrRect clip(0, 0, 12, 12), second(8, 8, 20, 20);
  KrDib target;
  Fill16(target, 20, 20, [](int32_t, int32_t) { return 0; });
  ASSERT_EQ(target.drawClippedFrom(0, 0, 20, 20, &clip, &second, &source, 0), 1);
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      // For example (10, 10) is in both rectangles, (9, 3) only in the first, (15, 15) only in the
      // second and (15, 3) in neither, where the target must stay 0.
      const bool inside = (x < 12 && y < 12) || (x >= 8 && y >= 8);
      const uint16_t want = inside ? colours[y / 10][x / 10] : 0;
      EXPECT_EQ(Px16(target.dib(), x, y), want) << x << "," << y;
    }
  }
  // Through the source's half-opaque mask: the overlap is blended once, the
  // same as the rest of the union.
  Mask(source, [](int32_t, int32_t) { return 128; });
  KrDib half;
  Fill16(half, 20, 20, [](int32_t, int32_t) { return 0; });
  ASSERT_EQ(half.drawClippedFrom(0, 0, 20, 20, &clip, &second, &source, 0), 1);
  EXPECT_NE(Px16(half.dib(), 10, 10), 0);
  EXPECT_NE(Px16(half.dib(), 10, 10), 0xFFFF);
  // Both points show the white source pixel, but only (10, 10) lies in the overlap. A second blend
  // there would make it brighter than (15, 15).
  EXPECT_EQ(Px16(half.dib(), 10, 10), Px16(half.dib(), 15, 15)) << "overlap drawn twice";
  // withoutSourceMask draws opaque; one rectangle alone clips alone.
  KrDib opaque;
  Fill16(opaque, 20, 20, [](int32_t, int32_t) { return 0; });
  // The half-opaque mask is still attached, so full white at (15, 15) shows that the last argument
  // 1 made the draw ignore it.
  ASSERT_EQ(opaque.drawClippedFrom(0, 0, 20, 20, nullptr, &second, &source, 1), 1);
  EXPECT_EQ(Px16(opaque.dib(), 15, 15), 0xFFFF);
  EXPECT_EQ(Px16(opaque.dib(), 5, 5), 0);
}

TEST_F(BitmapTransformerTest, AStretchDrawsThroughTheSourceMaskAndUpdatesTheTargetMask) {
  const uint16_t colours[2][2] = {{0xF800, 0x07E0}, {0x001F, 0xFFE0}};
  Dib src(DibAlloc(2, 2, 16));
  Dib srcMask(DibAllocLevelPlane(2, 2, 0));
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 2; ++x) {
      Px16(src.get(), x, y) = colours[y][x];
      // A checkerboard: the top right and bottom left source pixels are opaque, the other two
      // transparent.
      Px8(srcMask.get(), x, y) = (x + y) % 2 ? 255 : 0;
    }
  }
  struct Case {
    // The three cases are a masked draw, a draw that copies colours whatever the mask says, and a
    // masked draw that starts four columns left of the target.
    int32_t dx, copyOnly;
  } cases[] = {{0, 0}, {0, 1}, {-4, 0}};
  for (const Case& c : cases) {
    Dib dst(DibAlloc(8, 8, 16));
    Dib dstMask(DibAllocLevelPlane(8, 8, 0));
    for (int32_t y = 0; y < 8; ++y) {
      // The target starts black, so a pixel the mask holds back can be told from a drawn one.
      for (int32_t x = 0; x < 8; ++x) Px16(dst.get(), x, y) = 0;
    }
    DibStretchBlit(dst.get(), dstMask.get(), c.dx, 0, 8, 8, src.get(), srcMask.get(), 0, 0, 2, 2,
                   c.copyOnly);
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < 8; ++x) {
        const int32_t sx = (x - c.dx) / 4, sy = y / 4;
        // With dx = -4, column 0 shows source column 1, and from column 4 on nothing is drawn.
        // This test must come before the lookups below, since sx is 2 there and would index past
        // colours.
        if (x - c.dx >= 8) {
          EXPECT_EQ(Px16(dst.get(), x, y), 0) << "beyond the drawn rectangle";
          EXPECT_EQ(Px8(dstMask.get(), x, y), 0);
          continue;
        }
        const bool opaque = (sx + sy) % 2 != 0;
        const uint16_t want = c.copyOnly || opaque ? colours[sy][sx] : 0;
        EXPECT_EQ(Px16(dst.get(), x, y), want) << c.dx << "/" << c.copyOnly << " at " << x << "," << y;
        // The target mask takes the source mask's levels even when copyOnly draws the colours of
        // transparent pixels.
        EXPECT_EQ(Px8(dstMask.get(), x, y), opaque ? 255 : 0) << x << "," << y;
      }
    }
  }
  // Without a source mask the target mask's rectangle becomes opaque.
  Dib dst(DibAlloc(8, 8, 16));
  Dib dstMask(DibAllocLevelPlane(8, 8, 0));
  // The rectangle covers columns and rows 2 to 5, so the checks below take its first and last
  // pixel and the nearest ones outside.
  DibStretchBlit(dst.get(), dstMask.get(), 2, 2, 4, 4, src.get(), nullptr, 0, 0, 2, 2, 0);
  EXPECT_EQ(Px8(dstMask.get(), 2, 2), 255);
  EXPECT_EQ(Px8(dstMask.get(), 5, 5), 255);
  EXPECT_EQ(Px8(dstMask.get(), 1, 1), 0);
  EXPECT_EQ(Px8(dstMask.get(), 6, 6), 0);
  EXPECT_EQ(Px16(dst.get(), 5, 5), colours[1][1]);
  // A 24-bit source (red first) is taken with a mask, a 32-bit one (blue
  // first) without.
  Dib rgb(DibAlloc(1, 1, 24));
  Dib rgbMask(DibAllocLevelPlane(1, 1, 1));
  DibRow(rgb.get(), 0)[0] = 255, DibRow(rgb.get(), 0)[1] = 0, DibRow(rgb.get(), 0)[2] = 0;
  Dib bgrx(DibAlloc(1, 1, 32));
  DibRow(bgrx.get(), 0)[0] = 255, DibRow(bgrx.get(), 0)[1] = 0, DibRow(bgrx.get(), 0)[2] = 0;
  // The two draws land in opposite corners of the same target, pixels 0 to 1 and 6 to 7, so
  // neither disturbs the other.
  DibStretchBlit(dst.get(), nullptr, 0, 0, 2, 2, rgb.get(), rgbMask.get(), 0, 0, 1, 1, 0);
  DibStretchBlit(dst.get(), nullptr, 6, 6, 2, 2, bgrx.get(), nullptr, 0, 0, 1, 1, 0);
  EXPECT_EQ(Px16(dst.get(), 1, 1), 0xF800);
  EXPECT_EQ(Px16(dst.get(), 7, 7), 0x001F);
}

TEST_F(BitmapTransformerTest, TheRenderFlagSmoothsTheStretch) {
  Dib src(DibAlloc(2, 1, 16));
  Px16(src.get(), 0, 0) = 0;
  Px16(src.get(), 1, 0) = 0xFFFF;
  // Set after SetUp has cleared it; TearDown puts the earlier setting back.
  KrSetModeBit12(1);
  Dib dst(DibAlloc(8, 1, 16));
  DibStretchBlit(dst.get(), nullptr, 0, 0, 8, 1, src.get(), nullptr, 0, 0, 2, 1, 0);
  // Nearest sampling would give four black pixels and four white ones. One value in between is
  // enough to prove smoothing, while both ends must stay pure.
  bool between = false;
  for (int32_t x = 0; x < 8; ++x) {
    const uint16_t p = Px16(dst.get(), x, 0);
    between = between || (p != 0 && p != 0xFFFF);
  }
  EXPECT_TRUE(between);
  EXPECT_EQ(Px16(dst.get(), 0, 0), 0);
  EXPECT_EQ(Px16(dst.get(), 7, 0), 0xFFFF);
}

TEST_F(BitmapTransformerTest, WithoutTheDrawingTheSoftwarePathsRun) {
  // Takes out what SetUp installed, so the same calls as in the tests above go through the
  // software code.
  DibInstallBitmapTransformer(nullptr);
  KrBitmapTransformer transformer;
  Dib sixteen(DibAlloc(2, 2, 16));
  // Even a 16-bit source with the flag set is refused when no drawing is installed.
  EXPECT_EQ(transformer.acceptsSource(sixteen.get(), 1), 0);
  KrDib pic;
  Fill16(pic, 5, 3, Word);
  std::unique_ptr<KrDib> turned(pic.rotate(90));
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->maskDib(), nullptr) << "the exact quarter turn makes no mask";
  // Clockwise, the source's top left pixel goes to the top right, which is column 2 of a picture 3
  // wide.
  EXPECT_EQ(Px16(turned->dib(), 2, 0), Word(0, 0));
  std::unique_ptr<KrDib> odd(pic.rotate(30));
  ASSERT_TRUE(odd && odd->maskDib());
  std::unique_ptr<KrDib> leaned(pic.skew(-20, 0, 1));
  ASSERT_TRUE(leaned && leaned->maskDib());
  // Unlike the shear with the drawing installed, this one returns a mask but leaves the mark bit
  // clear.
  EXPECT_EQ(leaned->dib()->biClrImportant & 4u, 0u);
  KrDib target;
  Fill16(target, 10, 10, [](int32_t, int32_t) { return 0; });
  const KrRect clip(0, 0, 5, 10);
  ASSERT_EQ(target.drawClippedFrom(0, 0, 10, 10, &clip, nullptr, &pic, 1), 1);
  // Word is not 0 for any pixel of the 5 x 3 picture, so a value other than 0 means drawn. Column
  // 4 is the last inside the clip and column 5 the first outside.
  EXPECT_NE(Px16(target.dib(), 4, 4), 0);
  EXPECT_EQ(Px16(target.dib(), 5, 4), 0);
}

}  // namespace

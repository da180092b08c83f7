// Blits, composites and clips onto 16-bit surfaces; tent-filter resampling;
// quarter turns and mirroring.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/KrTestHeap.h"
#include "image/KrDibBlit.h"
#include "image/KrDibResample.h"
#include "image/KrDibRotate.h"
#include "image/KrDibSplit.h"
#include "tests/image/KrDibTestImages.h"

namespace {

using DibPtr = std::unique_ptr<KrBitmapInfoHeader, DibDeleter>;

// The split policy is global to the process, so this fixture restores the default after each test.
class DibBlitTest : public KrTestHeap {
 protected:
  // Without this, a policy such as kAlways set by one test would govern the tests after it. It is
  // put back before the base class runs its own closing steps.
  void TearDown() override {
    KrDibSetSplitPolicy(KrDibSplitPolicy::kByThreadUse);
    KrTestHeap::TearDown();
  }
};

TEST_F(DibBlitTest, ClippingMovesTheSourceOnlyForNegativeDestinations) {
  DibPtr dst(Make16(20, 5, [](int, int) { return 0; }));
  DibPtr src(Make16(20, 5, [](int x, int) { return x + 1; }));
  // The destination starts 3 columns outside, so the source start moves along by 3 and 7 of the 10
  // columns remain: column 0 gets source column 3, whose value is 4. Column 7 is no longer covered
  // and stays 0.
  DibCopyRectTo565(dst.get(), -3, 0, src.get(), 0, 0, 10, 1);
  for (int x = 0; x < 7; ++x) EXPECT_EQ(Px16(dst.get(), x, 0), x + 4) << x;
  EXPECT_EQ(Px16(dst.get(), 7, 0), 0);
  // A negative source start is handled differently: the source is cut to column 0 and the width to
  // 7, but the destination stays at 5 instead of moving to 8. Column 5 therefore gets value 1, and
  // column 12 is untouched.
  DibCopyRectTo565(dst.get(), 5, 1, src.get(), -3, 0, 10, 1);
  for (int x = 0; x < 7; ++x) EXPECT_EQ(Px16(dst.get(), 5 + x, 1), x + 1) << x;
  EXPECT_EQ(Px16(dst.get(), 12, 1), 0);
  int32_t dx = 25, dy = 0, sx = 0, sy = 0, w = 3, h = 1;
  // Column 25 lies beyond the 20 columns of the destination; a result of 0 tells the caller that
  // nothing is left to draw.
  EXPECT_EQ(DibClipCopyRect(dst.get(), &dx, &dy, src.get(), &sx, &sy, &w, &h), 0);
}

TEST_F(DibBlitTest, BandMovedDownWithinOnePictureDoesNotSmear) {
  DibPtr pic(Make16(4, 6, [](int x, int y) { return y * 10 + x; }));
  // Rows 0 to 3 move to rows 1 to 4 of the same picture. Copying from the top would overwrite row
  // 1 before it is read and spread row 0 over the whole band. Row 4 has to end with 31 in column
  // 1, the old value of row 3, and not with 1.
  DibCopyRectTo565(pic.get(), 1, 1, pic.get(), 1, 0, 2, 4);
  for (int y = 1; y < 5; ++y) {
    EXPECT_EQ(Px16(pic.get(), 1, y), (y - 1) * 10 + 1);
    EXPECT_EQ(Px16(pic.get(), 2, y), (y - 1) * 10 + 2);
  }
}

TEST_F(DibBlitTest, PaletteAndTwentyFourBitSourcesConvert) {
  DibPtr dst(Make16(4, 1, [](int, int) { return 0; }));
  DibPtr grey(MakeGrey8(2, 1, [](int x, int) { return x ? 200 : 16; }));
  DibCopyRectTo565(dst.get(), 0, 0, grey.get(), 0, 0, 2, 1);
  EXPECT_EQ(Px16(dst.get(), 0, 0), Pack565(16, 16, 16));
  EXPECT_EQ(Px16(dst.get(), 1, 0), Pack565(200, 200, 200));
  DibPtr rgb(DibAlloc(2, 1, 24));
  // 24-bit pixels are stored red first here, the reverse of the usual DIB order. Swapped channels
  // would show at once, as 0x001F and 0xF800 would change places.
  const uint8_t bytes[6] = {255, 0, 0, 0, 0, 255};  // red, blue (red first)
  std::memcpy(DibPixels(rgb.get()), bytes, 6);
  DibCopyRectTo565(dst.get(), 2, 0, rgb.get(), 0, 0, 2, 1);
  EXPECT_EQ(Px16(dst.get(), 2, 0), 0xF800);
  EXPECT_EQ(Px16(dst.get(), 3, 0), 0x001F);
}

TEST_F(DibBlitTest, CompositeThroughTheMask) {
  DibPtr dst(Make16(3, 1, [](int, int) { return 0; }));
  // 9 is neither 0 nor any opacity of the source, so a mask pixel that was not written would be
  // noticed.
  DibPtr dstMask(MakePlane(3, 1, [](int, int) { return 9; }));
  DibPtr src(Make16(3, 1, [](int, int) { return 0xFFFF; }));
  DibPtr mask(MakePlane(3, 1, [](int x, int) { return x == 0 ? 128 : x == 1 ? 0 : 255; }));
  ASSERT_EQ(DibBlitToSurface(dst.get(), dstMask.get(), 0, 0, src.get(), mask.get(), 0, 0, 3, 1, 0), 1);
  // Opacity 128 over black leaves about half of each channel, rounded down: 15 of 31 for red and
  // blue, 31 of 63 for green.
  EXPECT_EQ(Px16(dst.get(), 0, 0), 15 << 11 | 31 << 5 | 15);  // truncated half white
  EXPECT_EQ(Px16(dst.get(), 1, 0), 0);
  EXPECT_EQ(Px16(dst.get(), 2, 0), 0xFFFF);
  // The source opacity replaces the old 9 and is not combined with it, even where it is 0 and the
  // colour stays as it was. DibCompositeWithAlpha, tested further down, does combine the two.
  EXPECT_EQ(Px8(dstMask.get(), 0, 0), 128);  // the source opacity is copied
  EXPECT_EQ(Px8(dstMask.get(), 1, 0), 0);
  // No source mask: the drawn rectangle of the destination mask is opaque.
  DibPtr other(MakePlane(3, 1, [](int, int) { return 0; }));
  DibBlitToSurface(dst.get(), other.get(), 1, 0, src.get(), nullptr, 0, 0, 1, 1, 0);
  EXPECT_EQ(Px8(other.get(), 0, 0), 0);
  EXPECT_EQ(Px8(other.get(), 1, 0), 255);
  EXPECT_EQ(Px8(other.get(), 2, 0), 0);
  // A mask of another size is not taken for the picture's.
  DibPtr wrong(MakePlane(2, 1, [](int, int) { return 0; }));
  DibBlitToSurface(dst.get(), nullptr, 0, 0, src.get(), wrong.get(), 0, 0, 3, 1, 0);
  EXPECT_EQ(Px16(dst.get(), 1, 0), 0xFFFF);
}

TEST_F(DibBlitTest, SecondClipSkipsTheRowsOfTheFirst) {
  DibPtr dst(Make16(4, 30, [](int, int) { return 0; }));
  DibPtr src(Make16(4, 30, [](int, int) { return 1; }));
  DibPtr mask(MakePlane(4, 30, [](int, int) { return 0; }));
  // The four numbers are left, top, right and bottom, with right and bottom exclusive: the second
  // clip covers rows 5 to 19 and shares rows 5 to 9 with the first.
  const KrRect clip1(0, 0, 4, 10), clip2(0, 5, 4, 20);
  // With no source mask each drawn pixel sets the destination mask to 255, so the mask records
  // which rows were reached: 0 to 19, the union of the clips.
  DibBlitClipped(dst.get(), mask.get(), 0, 0, &clip1, &clip2, src.get(), nullptr, 1);
  for (int y = 0; y < 30; ++y) EXPECT_EQ(Px8(mask.get(), 0, y), y < 20 ? 255 : 0) << y;
  DibPtr mask2(MakePlane(4, 30, [](int, int) { return 0; }));
  // A missing first clip does not mean the whole picture. The second clip alone still limits the
  // drawing, so row 4 stays 0 and row 5 is drawn.
  DibBlitClipped(dst.get(), mask2.get(), 0, 0, nullptr, &clip2, src.get(), nullptr, 1);
  EXPECT_EQ(Px8(mask2.get(), 0, 4), 0);
  EXPECT_EQ(Px8(mask2.get(), 0, 5), 255);
}

TEST_F(DibBlitTest, AlphaOverUpdatesPixelsAndMask) {
  DibPtr dst(Make16(2, 1, [](int, int) { return 0; }));
  // Pixel 0 of the destination is fully transparent and pixel 1 opaque black, the two ends of the
  // alpha-over rule.
  DibPtr dstMask(MakePlane(2, 1, [](int x, int) { return x ? 255 : 0; }));
  DibPtr src(Make16(2, 1, [](int, int) { return 0xF800; }));
  DibPtr srcMask(MakePlane(2, 1, [](int, int) { return 128; }));
  DibCompositeWithAlpha(dst.get(), dstMask.get(), 0, 0, src.get(), srcMask.get(), 0, 0, 2, 1);
  EXPECT_EQ(Px8(dstMask.get(), 0, 0), 128);
  EXPECT_EQ(Px16(dst.get(), 0, 0), 0xF800);  // over nothing: the source colour
  // The new opacity is the source's 128 plus the 127 that it leaves of the opaque destination, 255
  // in all. Over the transparent pixel there is nothing to add, so 128 remains and the colour is
  // not darkened.
  EXPECT_EQ(Px8(dstMask.get(), 1, 0), 127 + 128);
  // Red 31 expands to 248; 248 * 128 / 255 is 124, and shifted back to 5 bits that is 15.
  EXPECT_EQ(Px16(dst.get(), 1, 0) >> 11, 248 * 128 / 255 >> 3);
}

TEST_F(DibBlitTest, StretchOfAPalettePictureScalesInSoftware) {
  DibPtr dst(Make16(10, 10, [](int, int) { return 0; }));
  DibPtr dstMask(MakePlane(10, 10, [](int, int) { return 0; }));
  DibPtr src(MakeGrey8(2, 2, [](int, int) { return 255; }));
  // The 2 x 2 source fills the 4 x 4 rectangle at (2, 2), so columns and rows 2 to 5 change. The
  // border around it shows that neither the pixels nor the mask are written outside.
  DibStretchBlit(dst.get(), dstMask.get(), 2, 2, 4, 4, src.get(), nullptr, 0, 0, 2, 2, 0);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool in = x >= 2 && x < 6 && y >= 2 && y < 6;
      EXPECT_EQ(Px16(dst.get(), x, y), in ? 0xFFFF : 0) << x << "," << y;
      EXPECT_EQ(Px8(dstMask.get(), x, y), in ? 255 : 0) << x << "," << y;
    }
  }
  // A destination rectangle reaching outside: only the visible part, mapped.
  DibPtr ramp(Make16(8, 1, [](int x, int) { return x; }));
  DibPtr line(Make16(4, 1, [](int, int) { return 0xFFFF; }));
  // The scale comes from the full rectangle, 8 columns onto 8, and clipping happens after that.
  // The visible half shows ramp columns 4 to 7; fitting the whole ramp into the 4 visible columns
  // would give other values.
  DibStretchBlit(line.get(), nullptr, -4, 0, 8, 1, ramp.get(), nullptr, 0, 0, 8, 1, 1);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Px16(line.get(), x, 0), x + 4);
}

TEST_F(DibBlitTest, MaskedCompositeBandsSplitLikeOneRun) {
  // Colours and opacities vary in both directions, so a band that starts at a wrong row would show
  // up in the comparison.
  DibPtr src(Make16(300, 600, [](int x, int y) { return x * 7 + y * 13; }));
  DibPtr mask(MakePlane(300, 600, [](int x, int y) { return (x * y) & 0xFF; }));
  DibPtr a(Make16(310, 620, [](int x, int y) { return x ^ y; }));
  DibPtr b(Make16(310, 620, [](int x, int y) { return x ^ y; }));
  DibCompositeMaskJob job{};
  // The range covers the whole destination with an exclusive end. It is larger than the 300 x 600
  // source, so the job itself has to keep to the rows and columns the source really has.
  job.range.first = 0;
  job.range.end = 620;
  job.firstCol = 0;
  job.endCol = 310;
  job.offsetX = 5;
  job.offsetY = 10;
  job.src = src.get();
  job.mask = mask.get();
  job.dst = a.get();
  KrDibSetSplitPolicy(KrDibSplitPolicy::kNever);
  DibCompositeMask(&job);
  job.dst = b.get();
  KrDibSetSplitPolicy(KrDibSplitPolicy::kAlways);
  // The counter proves that the second run was split. If it had quietly run as one piece, equal
  // pictures would say nothing about the bands.
  const uint32_t before = KrDibSplitCount();
  DibCompositeMask(&job);
  EXPECT_GT(KrDibSplitCount(), before);
  EXPECT_TRUE(SamePixels(a.get(), b.get()));
  // A band reaching past both pictures touches only what lies inside them.
  DibPtr small(Make16(4, 4, [](int, int) { return 7; }));
  // The row and column limits reach far outside the 4 x 4 picture, and the large negative offsets
  // leave the source hardly any overlap. Pixel (3, 3) lies outside that overlap and keeps its 7.
  DibCompositeMaskRows(small.get(), src.get(), nullptr, mask.get(), 0, -5, 100, -5, 100, -298, -598);
  EXPECT_EQ(Px16(small.get(), 3, 3), 7);
}

// A copy of one table entry: the source range that feeds one output pixel, with both ends
// included, and a weight for each source pixel in it. The weights are fixed point, where 65536
// stands for 1.
struct TableEntry {
  int32_t first, last;
  std::vector<uint32_t> weights;
};

// Builds the table for n output pixels from m source pixels and copies it out, so that the table
// can be freed before the checks run. As last is inclusive, an entry has last - first + 1 weights.
std::vector<TableEntry> Entries(int n, int m) {
  ResampleTable* t = ResampleTableNew(n, m);
  std::vector<TableEntry> v;
  for (int i = 0; i < n; ++i) {
    const int32_t* e = ResampleEntry(t, i);
    const uint32_t* w = ResampleWeights(t, i);
    v.push_back({e[0], e[1], std::vector<uint32_t>(w, w + e[1] - e[0] + 1)});
  }
  ResampleTableFree(t);
  return v;
}

TEST_F(DibBlitTest, TentTables) {
  // Enlarging 2 pixels to 4 puts output i at source position i / 2. Output 1 falls midway and
  // takes half of each neighbour; output 3, at 1.5, has no right neighbour and starts at the last
  // source pixel.
  auto up = Entries(4, 2);
  ASSERT_EQ(up.size(), 4u);
  EXPECT_EQ(up[0].first, 0);
  EXPECT_EQ(up[0].weights, std::vector<uint32_t>({65536}));
  EXPECT_EQ(up[1].weights, std::vector<uint32_t>({32768, 32768}));
  EXPECT_EQ(up[2].first, 1);
  EXPECT_EQ(up[2].weights, std::vector<uint32_t>({65536}));
  EXPECT_EQ(up[3].first, 1);
  auto down = Entries(2, 4);
  EXPECT_EQ(down[0].first, 0);
  // Halving widens the tent to the weights 1/4, 1/2, 1/4. At the left edge the outer quarter has
  // no pixel, so the remaining 1/2 and 1/4 are scaled up to 2/3 and 1/3. 43690 + 21846 is exactly
  // 65536; a smaller sum would darken the edge.
  EXPECT_EQ(down[0].weights, std::vector<uint32_t>({43690, 21846}));
  EXPECT_EQ(down[1].first, 1);
  EXPECT_EQ(down[1].weights, std::vector<uint32_t>({16384, 32768, 16384}));
}

TEST_F(DibBlitTest, GreyResamplingReadsLevelsNotThePalette) {
  // A 1-bit source: set bits count 255 whatever the palette says.
  DibPtr bits(DibAlloc(16, 10, 1));
  // Both palette entries become the same dark grey. A resampler that looked colours up would give
  // 0x40 everywhere instead of 255 and 0.
  std::memset(DibPalette(bits.get()), 0x40, 8);
  for (int y = 0; y < 10; ++y) {
    DibRow(bits.get(), y)[0] = 0xFF;
    DibRow(bits.get(), y)[1] = 0x00;
  }
  DibPtr grey(DibResampleGreyAll(bits.get(), 32, 5));
  ASSERT_TRUE(grey);
  EXPECT_EQ(Px8(grey.get(), 0, 0), 255);
  EXPECT_EQ(Px8(grey.get(), 31, 4), 0);
  // 10 x 10 to 20 x 5 (columns into a byte buffer, then rows): no stripes.
  DibPtr checker(DibAlloc(10, 10, 1));
  for (int y = 0; y < 10; ++y) {
    // All ten pixels of a row are set: eight in the first byte and two in the high bits of 0xC0.
    // The result therefore has to be an even 255, and any other value comes from the passes
    // themselves.
    DibRow(checker.get(), y)[0] = 0xFF;
    DibRow(checker.get(), y)[1] = 0xC0;
  }
  DibPtr smooth(DibResampleGreyAll(checker.get(), 20, 5));
  ASSERT_TRUE(smooth);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(Px8(smooth.get(), x, 2), 255) << x;
  // All five pass shapes of a ramp stay monotonic.
  DibPtr ramp(MakePlane(12, 12, [](int x, int) { return x * 20; }));
  // The sizes mix an unchanged, an enlarged and a reduced axis, because columns and rows go
  // through separate passes whose order and buffers depend on the case. The last row is compared,
  // so the row pass has to reach the end too.
  for (auto size : {std::pair<int, int>{12, 30}, {30, 12}, {30, 30}, {30, 5}, {5, 30}, {6, 6}}) {
    DibPtr out(DibResampleGreyAll(ramp.get(), size.first, size.second));
    ASSERT_TRUE(out) << size.first << "x" << size.second;
    for (int x = 1; x < size.first; ++x) {
      EXPECT_GE(Px8(out.get(), x, size.second - 1), Px8(out.get(), x - 1, size.second - 1));
    }
  }
  DibPtr same(DibResampleGreyAll(ramp.get(), 12, 12));
  EXPECT_TRUE(SamePixels(same.get(), ramp.get()));
  EXPECT_EQ(DibResampleGreyAll(nullptr, 3, 3), nullptr);
  DibPtr c16(Make16(2, 2, [](int, int) { return 0; }));
  // A 16-bit picture has no grey levels to read and is refused with null, as a null source is.
  EXPECT_EQ(DibResampleGreyAll(c16.get(), 3, 3), nullptr);
}

TEST_F(DibBlitTest, ColourResamplingKeepsTheMaskInStep) {
  DibPtr src(Make16(10, 10, [](int, int) { return 0x07E0; }));
  DibPtr mask(MakePlane(10, 10, [](int x, int) { return x < 5 ? 0 : 255; }));
  for (auto size : {std::pair<int, int>{15, 10}, {5, 5}, {20, 20}, {5, 20}, {20, 5}, {10, 20}}) {
    ScaleResult result;
    // The mask has to be scaled with the same geometry as the colours. Its left half is
    // transparent and its right half opaque, so opposite corners must keep 0 and 255 at each size.
    DibPtr out(DibResampleColor(&result, src.get(), size.first, size.second, 0, 0, 0, 0, mask.get()));
    ASSERT_TRUE(out) << size.first << "x" << size.second;
    // takeMask() passes ownership on, and the smart pointer frees the mask at the end of each
    // round.
    DibPtr outMask(result.takeMask());
    ASSERT_TRUE(outMask);
    EXPECT_EQ(outMask->biWidth, size.first);
    EXPECT_EQ(outMask->biHeight, size.second);
    EXPECT_EQ(Px8(outMask.get(), 0, 0), 0);
    EXPECT_EQ(Px8(outMask.get(), size.first - 1, size.second - 1), 255);
    // The source is pure green, so full weight has to give the full 63. Weights that do not add
    // up, or colour lost to the transparent half, would lower it.
    EXPECT_EQ((Px16(out.get(), size.first - 1, 0) >> 5) & 63, 63);
  }
  ScaleResult crop;
  DibPtr same(DibResampleColor(&crop, src.get(), 10, 10, 0, 0, 0, 0, mask.get()));
  EXPECT_TRUE(SamePixels(same.get(), src.get()));
  DibPtr sameMask(crop.takeMask());
  EXPECT_TRUE(SamePixels(sameMask.get(), mask.get()));
}

TEST_F(DibBlitTest, QuarterTurnsOfSixteenBits) {
  // a b c / d e f
  DibPtr src(Make16(3, 2, [](int x, int y) { return 'a' + y * 3 + x; }));
  DibPtr r90(DibRotate90(src.get()));
  DibPtr r180(DibRotate180(src.get()));
  DibPtr r270(DibRotate270(src.get()));
  ASSERT_TRUE(r90 && r180 && r270);
  EXPECT_EQ(r90->biWidth, 2);
  EXPECT_EQ(r90->biHeight, 3);
  // A turn by 90 is clockwise: the first column read from the bottom, d then a, becomes the first
  // row. The 270 table is the opposite turn, starting with the last column from the top, c then f.
  const char* e90[] = {"da", "eb", "fc"};
  const char* e270[] = {"cf", "be", "ad"};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 2; ++x) {
      EXPECT_EQ(Px16(r90.get(), x, y), e90[y][x]);
      EXPECT_EQ(Px16(r270.get(), x, y), e270[y][x]);
    }
  }
  const char* e180[] = {"fed", "cba"};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Px16(r180.get(), x, y), e180[y][x]);
  }
  EXPECT_EQ(DibRotateNew(src.get(), 45), nullptr);
  EXPECT_EQ(DibRotateInto(r90.get(), src.get(), 0), 0);
  // A destination too small for the turned picture is refused.
  DibPtr small(DibAlloc(2, 2, 16));
  // The turned picture needs 2 x 3 pixels and this one holds 2 x 2; writing the third row would
  // run past its end.
  EXPECT_EQ(DibRotate90Into(small.get(), src.get()), 0);
}

TEST_F(DibBlitTest, QuarterTurnsOfSubBytePixels) {
  DibPtr bits(DibAlloc(10, 8, 1));
  for (int y = 0; y < 8; ++y) {
    DibRow(bits.get(), y)[0] = static_cast<uint8_t>(0xA5 ^ y);
    DibRow(bits.get(), y)[1] = 0x80;
  }
  DibPtr dst(DibAlloc(8, 10, 1));
  // The destination starts with all bits set, so the turn also has to write the zeros; code that
  // merely sets bits would fail.
  std::memset(DibPixels(dst.get()), 0xFF, dst->biSizeImage);
  ASSERT_EQ(DibRotate90Into(dst.get(), bits.get()), 1);
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 8; ++c) {
      // Output row r, column c comes from source column r and row 7 - c. The leftmost pixel is the
      // highest bit of its byte, hence the shift by 7 - x % 8 on both sides.
      const int sy = 7 - c, sx = r;
      const int want = (DibRow(bits.get(), sy)[sx / 8] >> (7 - sx % 8)) & 1;
      EXPECT_EQ((DibRow(dst.get(), r)[c / 8] >> (7 - c % 8)) & 1, want) << r << "," << c;
    }
  }
  DibPtr narrow(DibAlloc(3, 8, 1));
  DibPtr turned(DibRotate90(narrow.get()));
  ASSERT_TRUE(turned);
  // 3 x 8 turns into 8 x 3, one byte for each of three rows. Rows are packed to whole bytes here
  // and not padded to four, which would give 12.
  EXPECT_EQ(turned->biSizeImage, 3u);
  // 4-bit: nibbles move, an odd width included.
  DibPtr nib(DibAlloc(3, 1, 4));
  // The pixels are 1, 2, 3, with the last low nibble as padding. Reversed they are 3, 2, 1, so the
  // bytes become 0x32 and 0x1 followed by padding, which the mask in the second check leaves out.
  // Reversing whole nibble pairs would move the padding to the front.
  DibRow(nib.get(), 0)[0] = 0x12;
  DibRow(nib.get(), 0)[1] = 0x30;
  DibPtr n180(DibRotate180(nib.get()));
  EXPECT_EQ(DibRow(n180.get(), 0)[0], 0x32);
  EXPECT_EQ(DibRow(n180.get(), 0)[1] & 0xF0, 0x10);
}

TEST_F(DibBlitTest, RotateInPlaceAndFlip) {
  DibPtr pic(Make16(4, 2, [](int x, int y) { return y * 4 + x; }));
  DibPtr work(DibAlloc(4, 2, 16));
  // The header changes along with the pixels, so pic becomes 2 x 4 while the work picture keeps
  // its own shape. Callers must read the width and height again after the call.
  ASSERT_EQ(DibRotateInPlace(pic.get(), 90, work.get()), 1);
  EXPECT_EQ(pic->biWidth, 2);
  EXPECT_EQ(pic->biHeight, 4);
  EXPECT_EQ(work->biWidth, 4);
  EXPECT_EQ(Px16(pic.get(), 0, 0), 4);  // row H-1, column 0
  EXPECT_EQ(Px16(pic.get(), 1, 0), 0);
  EXPECT_EQ(Px16(pic.get(), 0, 3), 7);
  DibPtr grey(MakeGrey8(2, 2, [](int, int) { return 0; }));
  EXPECT_EQ(DibRotateInPlace(grey.get(), 90, nullptr), 0);

  DibPtr three(Make16(3, 3, [](int x, int y) { return y * 3 + x; }));
  // The first flag turns the picture upside down and the second mirrors left to right. Both
  // together equal a half turn; the odd size checks that the middle row and column are handled as
  // well.
  ASSERT_EQ(DibFlip(three.get(), 1, 1), 1);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Px16(three.get(), x, y), (2 - y) * 3 + (2 - x));
  }
  // The mirror undoes the left-right half of the turn, leaving rows in reverse order, so the
  // corner is 6. The flip after it restores the rows, and the corner is 0 as at the start.
  ASSERT_EQ(DibFlip(three.get(), 0, 1), 1);
  EXPECT_EQ(Px16(three.get(), 0, 0), 6);
  ASSERT_EQ(DibFlip(three.get(), 1, 0), 1);
  EXPECT_EQ(Px16(three.get(), 0, 0), 0);
  // With neither direction asked for there is nothing to do, and the result is 0, the same as for
  // the 1-bit picture below, which is not supported. A caller cannot tell the two apart by the
  // result.
  EXPECT_EQ(DibFlip(three.get(), 0, 0), 0);
  DibPtr bits(DibAlloc(8, 1, 1));
  EXPECT_EQ(DibFlip(bits.get(), 1, 0), 0);
}

}  // namespace

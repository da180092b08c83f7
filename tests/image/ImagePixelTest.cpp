// Pixel conversions, fills and the block converters of reduced decoding.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "image/DibAlloc.h"
#include "image/DibFill.h"
#include "image/ImageReduce.h"
#include "image/KrDib.h"
#include "image/KrPixelFormat.h"

namespace {

// The fixture checks the heap, so the raw blocks a test gets from convertTo or DibAllocLevelPlane
// have to be freed within that test.
class ImagePixelTest : public KrTestHeap {};

// Only a full field expands to 255. Lower values are shifted up with zero low bits: red 30 gives
// 30 * 8 = 240, green 62 gives 62 * 4 = 248.
TEST_F(ImagePixelTest, ExpansionAndPacking) {
  struct Row {
    uint16_t p;
    uint8_t r, g, b;
  } rows[] = {{0x0000, 0, 0, 0}, {0xFFFF, 255, 255, 255}, {0xF800, 255, 0, 0},
              {30 << 11, 240, 0, 0}, {62 << 5, 0, 248, 0}};
  for (const Row& row : rows) {
    uint8_t rgb[3];
    Rgb565ToRgb888(rgb, &row.p);
    EXPECT_EQ(rgb[0], row.r);
    EXPECT_EQ(rgb[1], row.g);
    EXPECT_EQ(rgb[2], row.b);
  }
  // Packing drops the low bits: blue 50 becomes field 6 and returns as 48, while 200 and 100 are
  // multiples of 8 and 4 and survive the round trip.
  const uint8_t in[3] = {200, 100, 50};
  uint16_t packed;
  Rgb888ToRgb565(&packed, in);
  uint8_t out[3];
  Rgb565ToRgb888(out, &packed);
  EXPECT_EQ(out[0], 200);
  EXPECT_EQ(out[1], 100);
  EXPECT_EQ(out[2], 48);
  EXPECT_EQ(ColorRefToRgb565(0xFFFFFF), 0xFFFF);
  // A colour reference holds red in its low byte, the reverse of the 565 layout with red in the
  // top bits.
  EXPECT_EQ(ColorRefToRgb565(0x0000FF), 0xF800);
  EXPECT_EQ(ColorRefToRgb565(0xFF0000), 0x001F);
  // Blend rows: opaque writes the expansion, alpha 0 scales by 255/256.
  uint8_t dst[6] = {255, 255, 255, 10, 10, 10};
  const uint16_t px[2] = {0x0000, 0x0000};
  const uint8_t mask[2] = {0, 255};
  Rgb565RowBlendRgb888(dst, px, mask, 2);
  // 255 * 255 / 256 is 254 after truncation, so even a fully transparent pixel darkens the target
  // by one step.
  EXPECT_EQ(dst[0], 254);
  EXPECT_EQ(dst[3], 0);
  uint8_t quad[8];
  const uint8_t mask2[2] = {0, 128};
  const uint16_t white[2] = {0xFFFF, 0xFFFF};
  Rgb565RowMaskToBgra8888(quad, white, mask2, 2);
  // Alpha 0 clears the colour bytes too, but alpha 128 leaves white at 255: the colour is not
  // multiplied by its alpha.
  EXPECT_EQ(quad[0] | quad[1] | quad[2] | quad[3], 0);
  EXPECT_EQ(quad[4], 255);
  EXPECT_EQ(quad[7], 128);
}

// The row expansions and the unmasked 24-bit conversion run without the
// per-pixel tests of the single-pixel expansion: every 565 value, both
// orders, checked against it.
TEST_F(ImagePixelTest, RowExpansionAndUnmaskedConversionMatchThePixelExpansion) {
  std::vector<uint16_t> all(65536);
  // The index is 32 bits wide because a 16-bit one would wrap at 65535 and never end the loop.
  for (uint32_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint16_t>(i);
  std::vector<uint8_t> rgb(all.size() * 3), bgr(all.size() * 3);
  Rgb565RowToRgb888(rgb.data(), all.data(), static_cast<int32_t>(all.size()));
  Rgb565RowToBgr888(bgr.data(), all.data(), static_cast<int32_t>(all.size()));
  for (uint32_t i = 0; i < all.size(); ++i) {
    uint8_t want[3];
    Rgb565ToRgb888(want, &all[i]);
    ASSERT_EQ(std::memcmp(&rgb[3 * i], want, 3), 0) << i;
    Rgb565ToBgr888(want, &all[i]);
    ASSERT_EQ(std::memcmp(&bgr[3 * i], want, 3), 0) << i;
  }
  // A 256-pixel-wide image of all values (odd row bytes), whole.
  KrDib image;
  ASSERT_EQ(image.create(256, 256, 16), 1);
  for (int32_t y = 0; y < 256; ++y) {
    // Pixel (x, y) holds the value 256 * y + x, so the converted picture must equal the row
    // expansion of the whole table.
    std::memcpy(image.bits() + y * image.bytesPerLine(8), &all[256 * y], 512);
  }
  for (int32_t format : {6, 7}) {
    KrBitmapInfoHeader* out = nullptr;
    ASSERT_EQ(image.convertTo(0, format, 0, &out), 1);
    const uint8_t* px = reinterpret_cast<const uint8_t*>(out) + KrDibPixelOffset(out);
    // Format 6 stores blue first, format 7 red first.
    const std::vector<uint8_t>& want = format == 6 ? bgr : rgb;
    EXPECT_EQ(std::memcmp(px, want.data(), want.size()), 0) << format;
    KrDibFreeBlock(&out);
  }
}

TEST_F(ImagePixelTest, RectangleFillsClipAndKeepStrides) {
  KrDib image;
  ASSERT_EQ(image.create(10, 2, 16), 1);
  std::memset(image.bits(), 0, image.imageSize());
  auto* px = reinterpret_cast<uint16_t*>(image.bits());
  // The left edge moves from -3 to 0 while the width stays 5, so columns 0 to 4 are filled, not
  // just 0 and 1.
  DibFillRect(image.dib(), -3, 0, 5, 1, 0xFFFFFF, 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(px[x], x < 5 ? 0xFFFF : 0) << x;
  // Columns 8 to 12 are cut at the image width of 10, leaving 8 and 9 of the second row.
  DibFillRect(image.dib(), 8, 1, 5, 1, 0xFFFFFF, 0);
  EXPECT_EQ(px[10 + 7], 0);
  EXPECT_EQ(px[10 + 8], 0xFFFF);
  EXPECT_EQ(px[10 + 9], 0xFFFF);
  DibFillRect(image.dib(), 12, 0, 5, 1, 0, 0);
  EXPECT_EQ(px[9], 0);
  // Alpha 0 over white keeps white.
  DibFillRectBlend(image.dib(), 0, 0, 2, 1, 0x000000, 0);
  EXPECT_EQ(px[0], 0xFFFF);
  // A mask gets the alpha byte.
  KrBitmapInfoHeader* mask = DibAllocLevelPlane(4, 4, 0);
  DibFillRectBlend(mask, 1, 1, 2, 2, 0xFFFFFF, 255);
  // The plane is 4 bytes wide: byte 5 is (1, 1), the first filled pixel, and byte 4 is its left
  // neighbour.
  const uint8_t* m = reinterpret_cast<uint8_t*>(mask) + KrDibPixelOffset(mask);
  EXPECT_EQ(m[5], 255);
  EXPECT_EQ(m[4], 0);
  KrFree(mask);
  // 24-bit images are addressed at their own stride: nothing past the rows.
  KrDib rgb;
  ASSERT_EQ(rgb.create(3, 2, 24), 1);
  std::memset(rgb.bits(), 0, rgb.imageSize());
  DibFillRect(rgb.dib(), 0, 1, 3, 1, 0xFFFFFF, 0);
  EXPECT_EQ(rgb.bits()[0], 0);
  // Three 24-bit pixels take 9 bytes without padding, so byte 9 starts the second row. A stride
  // rounded up to 12 would leave it 0.
  EXPECT_EQ(rgb.bits()[9], 0xFF);
  KrSize32 fit{};
  FitSizeKeepAspect(&fit, 400, 300, 200, 200);
  EXPECT_EQ(fit.width, 200);
  EXPECT_EQ(fit.height, 150);
  // The width sets the scale here: 1000 * 500 / 100 = 5000, and the 150 does not cap the height.
  FitSizeKeepAspect(&fit, 100, 1000, 500, 150);
  EXPECT_EQ(fit.height, 5000);
  FitSizeKeepAspect(&fit, 60000, 60000, 50000, 50000);  // products past 31 bits
  EXPECT_EQ(fit.width, 50000);
}

TEST_F(ImagePixelTest, PaletteBlockWithATransparentIndex) {
  ImageMemStream s;
  const uint8_t rgb[4 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 90, 90, 90};
  s.setPalette(rgb, 4, 1);
  s.setTransparency(3, ImageStream::kNoIndex, ImageStream::kNoIndex);
  // Dithering is off so that the expected values are exact.
  s.m_bDither = 0;
  // 2 x 2 block: indices 0, 1 / 2, 3 (3 transparent).
  const uint8_t block[4] = {0, 1, 2, 3};
  uint16_t out = 0;
  uint8_t alpha = 255;
  s.m_nFactorX = 2;
  ImageRowIndex8(&s, &alpha, &out, block, 2, 1, 2, 2);
  // Three of four pixels are opaque: 255 * 3 / 4 = 191.
  EXPECT_EQ(alpha, 191);
  // The colour is averaged over the three opaque pixels only, 255 / 3 = 85 per channel. Dividing
  // by all four would give 63.
  EXPECT_EQ(out, PackRgb565(85, 85 | 4, 85));
  // Every pixel transparent: 0xFFFF with alpha 0.
  const uint8_t all[4] = {3, 3, 3, 3};
  ImageRowIndex8(&s, &alpha, &out, all, 2, 1, 2, 2);
  // With no opaque pixel there is nothing to average. The colour equals that of real white, so
  // only the alpha tells them apart.
  EXPECT_EQ(out, 0xFFFF);
  EXPECT_EQ(alpha, 0);
}

TEST_F(ImagePixelTest, GreenCutAndWhite) {
  ImageMemStream s;
  s.m_bDither = 0;
  struct Row {
    uint8_t green;
    uint16_t field;
  } rows[] = {{1, 1}, {4, 1}, {8, 2}, {255, 63}};
  // Green 1 would shift down to field 0 but is kept at 1. From 4 up the field is the plain green /
  // 4: 8 gives 2, 255 gives 63.
  for (const Row& row : rows) {
    const uint8_t px[3] = {0, row.green, 0};
    uint16_t out;
    ImageRowRgb(&s, nullptr, &out, px, 3, 1, 1, 1, 3);
    EXPECT_EQ((out >> 5) & 63, row.field) << int(row.green);
  }
  const uint8_t white[3] = {255, 255, 255};
  uint16_t out;
  ImageRowRgb(&s, nullptr, &out, white, 3, 1, 1, 1, 3);
  EXPECT_EQ(out, 0xFFFF);
}

// Sixteen-bit channels are summed whole and the sums divided by 256: two
// reds of 0x07FF and 0x0880 average to 8 (their high bytes alone give 7,
// which packs to a red field of 0).
TEST_F(ImagePixelTest, SixteenBitChannelsAverageTheirWholeValues) {
  ImageMemStream s;
  s.m_bDither = 0;
  auto le16 = [](std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
  };
  std::vector<uint8_t> bgra, bgr;
  for (uint16_t red : {0x07FF, 0x0880}) {
    for (uint16_t v : {uint16_t{0}, uint16_t{0}, red, uint16_t{0xFFFF}}) le16(&bgra, v);
    for (uint16_t v : {uint16_t{0}, uint16_t{0}, red}) le16(&bgr, v);
  }
  uint16_t out = 0;
  // The numbers are source row bytes, output pixels, block width, block height and bytes per
  // source pixel: two 8-byte pixels make one output. The sum 2047 + 2176 = 4223 averages to 8 in
  // the high byte, hence red field 1.
  ImageRowBgra(&s, nullptr, &out, bgra.data(), 16, 1, 2, 1, 8);
  EXPECT_EQ(out >> 11, 1);
  ImageRowBgr(&s, nullptr, &out, bgr.data(), 12, 1, 2, 1, 6);
  EXPECT_EQ(out >> 11, 1);
}

TEST_F(ImagePixelTest, LastBlockTakesTheRemainder) {
  ImageMemStream s;
  KrSize32 size{};
  // This call stores the factor and remainder in the stream, where the row converter finds them,
  // so it has to come first. 10 / 3 gives factor 3 and remainder 1.
  ASSERT_TRUE(ImageComputeReduction(&size, &s, 10, 3, 3, 1, 16, 100, nullptr));
  EXPECT_EQ(s.m_nFactorX, 3);
  EXPECT_EQ(size.width, 3);
  EXPECT_EQ(s.m_nRemainderX, 1);
  // Ten grey levels; the last output pixel averages four of them.
  std::vector<uint8_t> row(30);
  for (int i = 0; i < 10; ++i) row[3 * i] = row[3 * i + 1] = row[3 * i + 2] = static_cast<uint8_t>(i * 20);
  s.m_bDither = 0;
  uint16_t out[3];
  ImageRowRgb(&s, nullptr, out, row.data(), 30, 3, 3, 1, 3);
  // The last block spans pixels 6 to 9: 600 / 4 = 150, red field 18. Without the remainder pixel
  // it would be 420 / 3 = 140, field 17.
  EXPECT_EQ(out[2] >> 11, ((6 + 7 + 8 + 9) * 20 / 4) >> 3);
  // 8-bit outputs are never reduced.
  ASSERT_TRUE(ImageComputeReduction(&size, &s, 1000, 1000, 10, 10, 8, 80, nullptr));
  EXPECT_EQ(size.width, 1000);
}

}  // namespace

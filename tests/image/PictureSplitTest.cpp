// Split decodes over the engine's worker against one-thread decodes: the
// same pixels below and above the thresholds.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImageTestUtil.h"
#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "common/context/KrThreadUse.h"
#include "image/ImageStream.h"
#include "image/JpegCodec.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"

namespace {

// Each picture is encoded in memory, decoded once by the one-stream decoder and once by the
// decoder that takes two streams, and the two resulting blocks are compared byte for byte. The
// JPEG and PNG halves follow the same path; the PNG half also compares the masks that the readers
// hand over after decoding. Tables of sizes, colour types and fit boxes drive both. The decoded
// blocks belong to the test, which gives them back with KrFree at the end of each row.
class JpegSplitTest : public KrTestHeap {};

// The two-part decode gives the pixels of the one-thread decode, below and
// above the split threshold, at full and fitted sizes.
TEST_F(JpegSplitTest, SplitAndSingleThreadDecodesAreIdentical) {
  // 333 x 211 is no multiple of the 8-pixel JPEG block: 333 = 41 * 8 + 5 and 211 = 26 * 8 + 3, so
  // the last column and row of blocks are partly filled. The fitted rows keep the 4:3 shape and
  // shrink by 3.2 (640 to 200), 12 (1200 to 100) and 6.4 (640 to 100).
  struct Row {
    int32_t w, h, components, fitW, fitH;
  } rows[] = {{100, 100, 3, 0, 0},   {110, 110, 3, 0, 0},     {333, 211, 3, 0, 0},
              {640, 480, 3, 200, 150}, {640, 480, 1, 0, 0}, {1200, 900, 3, 100, 75},
              {640, 480, 1, 100, 75}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.w << "x" << row.h << " c" << row.components);
    const std::string jpeg = MakeJpeg(row.w, row.h, row.components);
    const auto n = static_cast<int32_t>(jpeg.size());
    // Three streams are opened over the same bytes, so that no decode shares a stream object with
    // another; the split decode takes two of them.
    ImageMemStream a, b, c;
    ASSERT_EQ(a.Open(jpeg.data(), 0, n), 1);
    ASSERT_EQ(b.Open(jpeg.data(), 0, n), 1);
    ASSERT_EQ(c.Open(jpeg.data(), 0, n), 1);
    KrBitmapInfoHeader* one = JpegDecodeOneStream(&a, row.fitW, row.fitH, nullptr, 100, nullptr);
    KrBitmapInfoHeader* two = JpegDecodeToDib(&b, &c, row.fitW, row.fitH, nullptr, 100, nullptr);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // Equal sizes must be settled first, because the memcmp below uses the size of one block to
    // read both.
    ASSERT_EQ(KrDibBlockSize(one), KrDibBlockSize(two));
    EXPECT_EQ(std::memcmp(one, two, static_cast<size_t>(KrDibBlockSize(one))), 0);
    KrFree(one);
    KrFree(two);
  }
  // On a machine with two cores the large rows did go to the worker.
  if (KrUseThreadsFor(14, 640, 480, 0)) {
    // This shows that a worker exists after the loop, not which row called for it. Where threads
    // are not used, the test rests on the pixel comparison alone.
    EXPECT_NE(context()->m_pWorker, nullptr);
  }
}

}  // namespace

namespace {

class PngSplitTest : public KrTestHeap {};

// A PNG of the given colour type made by libpng from a pattern.
std::string MakePng(int32_t w, int32_t h, int colorType) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A lambda without captures is needed to convert to libpng's plain function pointer, so it
  // reaches the output string through the io pointer registered here.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  // The blue value wraps at 256: entry 100 becomes (100, 155, 44), since 300 - 256 = 44. With 256
  // entries, every byte the pattern can produce is a valid index.
  for (int i = 0; i < 256; ++i) palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 3)};
  // The palette has to be set before png_write_info, which writes the chunks that precede the
  // pixel data.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  // At 8 bits a sample, palette and grey pictures both take one byte per pixel.
  const int channels = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
  std::vector<uint8_t> row(size_t(w) * channels);
  for (int32_t y = 0; y < h; ++y) {
    // The sum is cut to its low byte. For i = 10, y = 3 it is 50 + 33 + 30 / 7 = 87; the product
    // term keeps rows from being plain shifted copies of each other.
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 5 + y * 11 + (i * y) / 7);
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST_F(PngSplitTest, SplitAndSingleThreadDecodesAreIdentical) {
  struct Row {
    int32_t w, h, type, fitW, fitH;
  } rows[] = {{130, 130, PNG_COLOR_TYPE_RGB, 0, 0},        {140, 140, PNG_COLOR_TYPE_RGB, 0, 0},
              {301, 203, PNG_COLOR_TYPE_RGB_ALPHA, 0, 0},  {640, 480, PNG_COLOR_TYPE_RGB, 160, 120},
              {640, 480, PNG_COLOR_TYPE_PALETTE, 0, 0},    {640, 480, PNG_COLOR_TYPE_PALETTE, 200, 150},
              {500, 400, PNG_COLOR_TYPE_GRAY, 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.w << "x" << row.h << " type " << row.type);
    const std::string png = MakePng(row.w, row.h, row.type);
    const auto n = static_cast<int32_t>(png.size());
    ImageMemStream a, b, c;
    ASSERT_EQ(a.Open(png.data(), 0, n), 1);
    ASSERT_EQ(b.Open(png.data(), 0, n), 1);
    ASSERT_EQ(c.Open(png.data(), 0, n), 1);
    // One reader per decode, because the mask stays with the reader until takeMask; a shared
    // reader would mix up the two results.
    PngReader ra, rb;
    KrBitmapInfoHeader* one = PngDecodeToDibOneStream(&ra, &a, row.fitW, row.fitH, nullptr, 100);
    KrBitmapInfoHeader* two = PngDecodeToDib(&rb, &b, &c, row.fitW, row.fitH, nullptr, 100);
    KrBitmapInfoHeader* maskOne = ra.takeMask();
    KrBitmapInfoHeader* maskTwo = rb.takeMask();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(KrDibBlockSize(one), KrDibBlockSize(two));
    EXPECT_EQ(std::memcmp(one, two, static_cast<size_t>(KrDibBlockSize(one))), 0);
    // Both decodes must have a mask or neither, which lets the test of maskOne below stand for
    // maskTwo as well.
    ASSERT_EQ(maskOne != nullptr, maskTwo != nullptr);
    if (maskOne) {
      // The pixels (a level plane's palette area is never written).
      EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(maskOne) + KrDibPixelOffset(maskOne),
                            reinterpret_cast<uint8_t*>(maskTwo) + KrDibPixelOffset(maskTwo),
                            maskOne->biSizeImage),
                0);
    }
    KrFree(one);
    KrFree(two);
    KrFree(maskOne);
    KrFree(maskTwo);
  }
}

}  // namespace

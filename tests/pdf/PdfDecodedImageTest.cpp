// Decoding PDF images into the renderer's bitmaps: the 5-6-5, grey, palette,
// stencil, keyed and masked forms, sampling down, and the ways a decode
// ends early (abort, empty stream).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "image/KrDibSplit.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/gfx/PdfColorSpace.h"
#include "pdf/gfx/PdfImageColorMap.h"
#include "pdf/render/PdfDecodedImage.h"
#include "pdf/stream/PdfMemStream.h"

using krskia::SkiaConfig;

namespace {

// Keeps the streams and colour maps that the requests point to. The helpers register what they
// make, so a test frees just its decoded images, and an ASSERT that leaves a test early does not
// leak the inputs.
class PdfDecodedImageTest : public KrTestHeap {
 protected:
  void TearDown() override {
    // The split policy is global, and the worker-thread test changes it. Setting it here covers
    // the case where a failed ASSERT returns from that test midway.
    KrDibSetSplitPolicy(KrDibSplitPolicy::kByThreadUse);
    for (PdfStream* s : streams) delete s;
    for (PdfImageColorMap* m : maps) delete m;
    KrTestHeap::TearDown();
  }
  PdfStream* stream(const std::string& data) {
    // The stream is told to free its buffer, so it needs a PdfMem copy and not the string's own
    // memory. The extra byte keeps the request above zero for empty data; the stream is given the
    // length without it.
    char* copy = static_cast<char*>(PdfMem::alloc(int64_t(data.size()) + 1));
    std::memcpy(copy, data.data(), data.size());
    PdfObject d = PdfTestParse("<< >>");
    PdfMemStream* s = new PdfMemStream(copy, 0, int64_t(data.size()), &d);
    s->setNeedFree(true);
    streams.push_back(s);
    return s;
  }
  // Takes the colour space and the decode array as PDF source text. The parsed space is handed to
  // the map and not freed here, unlike the two parsed objects.
  PdfImageColorMap* map(const std::string& space, int32_t bits, const std::string& decode = "null") {
    PdfObject cso = PdfTestParse(space);
    PdfColorSpace* cs = PdfColorSpace::parse(&cso, 0);
    cso.free();
    PdfObject d = PdfTestParse(decode);
    auto* m = new PdfImageColorMap(bits, &d, cs);
    d.free();
    maps.push_back(m);
    return m;
  }
  std::vector<PdfStream*> streams;
  std::vector<PdfImageColorMap*> maps;
};

// Returns the stored value without converting it: 16 bits for 5-6-5, 32 bits for ARGB, otherwise
// one byte. Expected values therefore have to be written in the bitmap's own format.
uint32_t Pixel(const krskia::SkiaBitmap& b, int32_t x, int32_t y) {
  switch (b.config()) {
    case SkiaConfig::rgb565:
      return reinterpret_cast<const uint16_t*>(b.row(y))[x];
    case SkiaConfig::argb8888:
      return reinterpret_cast<const uint32_t*>(b.row(y))[x];
    default:
      return b.row(y)[x];
  }
}

TEST_F(PdfDecodedImageTest, ImagesDecodeToThePixelFormOfTheirKind) {
  struct Case {
    const char* name;
    std::string space;
    int32_t bits, width, height;
    // Built with an explicit length where it holds zero bytes, since a string made from a bare
    // literal would end at the first one. In the 2-bit row, 0x1B is 00 01 10 11, so it picks
    // palette entries 0, 1, 2 and 3.
    std::string data;
    SkiaConfig config;
    bool grey;
    // In 5-6-5 the low bits are dropped: grey 0x80 becomes 16, 32, 16, which packs to 0x8410, and
    // (35, 31, 32) becomes 4, 7, 4, which packs to 0x20E4.
    std::vector<uint32_t> pixels;  // row by row
  } cases[] = {
      {"palette entries red and blue", "[/Indexed /DeviceRGB 1 <FF00000000FF>]", 8, 2, 2,
       std::string("\x00\x01\x01\x00", 4), SkiaConfig::rgb565, false,
       {0xF800, 0x001F, 0x001F, 0xF800}},
      {"2-bit palette", "[/Indexed /DeviceRGB 3 <000000FFFFFF00FF00808080>]", 2, 4, 1,
       std::string("\x1B", 1), SkiaConfig::rgb565, false, {0x0000, 0xFFFF, 0x07E0, 0x8410}},
      {"white and mid grey in RGB", "/DeviceRGB", 8, 2, 2,
       std::string("\xFF\xFF\xFF\x80\x80\x80\x00\x00\x00\xFF\x00\x00", 12), SkiaConfig::rgb565,
       false, {0xFFFF, 0x8410, 0x0000, 0xF800}},
      // Full black ink is the conversion's (35, 31, 32).
      {"CMYK through its conversion", "/DeviceCMYK", 8, 1, 2,
       std::string("\x00\x00\x00\x00\x00\x00\x00\xFF", 8), SkiaConfig::rgb565, false,
       {0xFFFF, 0x20E4}},
      {"grey samples stay grey", "/DeviceGray", 8, 3, 2, std::string("\x00\x80\xFF\x10\x20\x30", 6),
       SkiaConfig::a8, true, {0x00, 0x80, 0xFF, 0x10, 0x20, 0x30}},
      {"1-bit grey", "/DeviceGray", 1, 8, 1, std::string("\xA5", 1), SkiaConfig::a8, true,
       {255, 0, 255, 0, 0, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfImageDecodeRequest r;
    r.stream = stream(c.data);
    r.width = c.width, r.height = c.height;
    r.colourMap = map(c.space, c.bits);
    ASSERT_TRUE(r.colourMap->isOk());
    PdfDecodedImage* d = decodePdfImage(r);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->image, nullptr);
    EXPECT_EQ(d->image->config(), c.config);
    EXPECT_EQ(d->useGray != 0, c.grey);
    EXPECT_EQ(d->outWidth, c.width);
    EXPECT_EQ(d->outHeight, c.height);
    std::vector<uint32_t> got;
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) got.push_back(Pixel(*d->image, x, y));
    }
    EXPECT_EQ(got, c.pixels);
    // A constant 25 plus the bytes of the bitmap. Row bytes are used and not width times pixel
    // size, because rows may be padded.
    EXPECT_EQ(d->memoryEstimate(), 25 + int64_t(d->image->rowBytes()) * c.height);
    freeDecodedImage(d);
  }
}

TEST_F(PdfDecodedImageTest, StencilsKeysAndMasks) {
  // A stencil paints its 0 bits (its 1 bits when inverted) and keeps its
  // fill colour.
  const int32_t fill[3] = {1, 2, 3};
  // The data byte 0x0F is 00001111, so pixel 0 has a 0 bit and pixel 7 a 1 bit; inverting swaps
  // which of the two is painted.
  for (bool invert : {false, true}) {
    PdfImageDecodeRequest r;
    r.stream = stream("\x0F");
    r.width = 8, r.height = 1;
    r.stencil = true, r.invert = invert;
    // For a stencil this array is the three-part fill colour. With a colour map, as in the next
    // block, the same field holds key ranges.
    r.maskColours = fill;
    PdfDecodedImage* d = decodePdfImage(r);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->image, nullptr);
    EXPECT_EQ(d->image->config(), SkiaConfig::a8);
    EXPECT_EQ(Pixel(*d->image, 0, 0), invert ? 0u : 255u);
    EXPECT_EQ(Pixel(*d->image, 7, 0), invert ? 255u : 0u);
    ASSERT_EQ(d->maskColourCount, 3);
    EXPECT_EQ(d->maskColours[2], 3);
    // The 12 is the kept fill colour, three 32-bit values.
    EXPECT_EQ(d->memoryEstimate(), 25 + 12 + int64_t(d->image->rowBytes()));
    freeDecodedImage(d);
  }
  // Colour keys covering every sample: every pixel see-through.
  {
    // A low and a high bound for each component, here spanning the full 8-bit range.
    const int32_t keys[6] = {0, 255, 0, 255, 0, 255};
    PdfImageDecodeRequest r;
    r.stream = stream(std::string("\x10\x20\x30\xFF\x00\x80", 6));
    r.width = 2, r.height = 1;
    r.colourMap = map("/DeviceRGB", 8);
    r.maskColours = keys;
    PdfDecodedImage* d = decodePdfImage(r);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->image, nullptr);
    EXPECT_EQ(d->image->config(), SkiaConfig::argb8888);
    EXPECT_EQ(Pixel(*d->image, 0, 0), 0u);
    EXPECT_EQ(Pixel(*d->image, 1, 0), 0u);
    freeDecodedImage(d);
  }
  // A masked image keeps its colour and its 8-bit mask apart.
  {
    PdfImageDecodeRequest r;
    r.stream = stream(std::string("\xFF\x00\x00\x00\x00\xFF", 6));
    r.width = 2, r.height = 1;
    r.colourMap = map("/DeviceRGB", 8);
    r.maskStream = stream("\x40");
    // The mask has its own size, 4 wide over an image 2 wide, and is not scaled to fit. Its byte
    // 0x40 starts with the bits 0 and 1, which become 255 and 0.
    r.maskWidth = 4, r.maskHeight = 1;
    PdfDecodedImage* d = decodePdfImage(r);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->image, nullptr);
    ASSERT_NE(d->mask, nullptr);
    EXPECT_EQ(d->image->config(), SkiaConfig::argb8888);
    // Alpha stays at FF because the mask is not multiplied into the colour pixels.
    EXPECT_EQ(Pixel(*d->image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(d->mask->width(), 4);
    EXPECT_EQ(Pixel(*d->mask, 0, 0), 255u);  // a 0 bit shows the image
    EXPECT_EQ(Pixel(*d->mask, 1, 0), 0u);
    freeDecodedImage(d);
  }
}

TEST_F(PdfDecodedImageTest, SamplingDownKeepsEveryStepthSample) {
  std::string data;
  for (int32_t y = 0; y < 5; ++y) {
    // Each sample encodes its own position, row in the high four bits and column in the low four,
    // so a wrong pick can be traced to its source.
    for (int32_t x = 0; x < 5; ++x) data.push_back(char(y * 16 + x));
  }
  PdfImageDecodeRequest r;
  r.stream = stream(data);
  r.width = 5, r.height = 5;
  r.colourMap = map("/DeviceGray", 8);
  // Of the indices 0 to 4, step 2 keeps 0, 2 and 4, so 5 becomes 3, rounded up. Output (2, 2) is
  // then source (4, 4), value 68, and output (1, 0) is source (2, 0), value 2.
  r.step = 2;
  PdfDecodedImage* d = decodePdfImage(r);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->image, nullptr);
  EXPECT_EQ(d->outWidth, 3);
  EXPECT_EQ(d->outHeight, 3);
  EXPECT_EQ(Pixel(*d->image, 2, 2), uint32_t(4 * 16 + 4));
  EXPECT_EQ(Pixel(*d->image, 1, 0), 2u);
  freeDecodedImage(d);
}

bool AlwaysAbort(void*) { return true; }

int32_t g_checks = 0;
// Counts calls, not rows: the first two return false and those from the third on return true. The
// count is global, so it must be zeroed before a decode uses it.
bool AbortOnSecondRow(void*) { return ++g_checks > 2; }

TEST_F(PdfDecodedImageTest, AbortAndEmptyStreamsEndTheDecode) {
  PdfImageColorMap* rgb = map("/DeviceRGB", 8);
  // An abort asked for before decoding: nothing made.
  {
    PdfImageDecodeRequest r;
    r.stream = stream(std::string(12, '\x7F'));
    r.width = 2, r.height = 2;
    r.colourMap = rgb;
    r.abortCheck = AlwaysAbort;
    EXPECT_EQ(decodePdfImage(r), nullptr);
  }
  // An abort while the rows come: nothing kept.
  {
    g_checks = 0;
    PdfImageDecodeRequest r;
    // 2 x 5 pixels of 3 bytes, the full image, so running out of data cannot be what ends this
    // decode.
    r.stream = stream(std::string(30, '\x7F'));
    r.width = 2, r.height = 5;
    r.colourMap = rgb;
    r.abortCheck = AbortOnSecondRow;
    EXPECT_EQ(decodePdfImage(r), nullptr);
  }
  // A stream without data: the record, no image, error word 16.
  struct Case {
    const char* name;
    bool stencil;
  } cases[] = {{"colour", false}, {"stencil", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared on each pass; otherwise the 16 left by the first case would satisfy the check in the
    // second.
    PdfSetError(0);
    PdfImageDecodeRequest r;
    r.stream = stream("");
    r.width = 4, r.height = 4;
    r.stencil = c.stencil;
    r.colourMap = c.stencil ? nullptr : rgb;
    PdfDecodedImage* d = decodePdfImage(r);
    // Unlike an abort, an empty stream still returns a record, which has to be freed although its
    // image is null.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->image, nullptr);
    EXPECT_EQ(PdfGetError(), 16);
    EXPECT_EQ(d->memoryEstimate(), 25);
    freeDecodedImage(d);
  }
  PdfSetError(0);
  // Sizes the bitmap cap refuses: nothing made, no wrap to a small buffer.
  {
    PdfImageDecodeRequest r;
    r.stream = stream(std::string(12, '\x7F'));
    // 10,000,000,000 pixels do not fit in 32 bits. Cut to that width the count would be
    // 1,410,065,408, a positive number that does not look wrong, so the size must be refused
    // before any such cut.
    r.width = 100000, r.height = 100000;
    r.colourMap = rgb;
    EXPECT_EQ(decodePdfImage(r), nullptr);
  }
  PdfSetError(0);
}

// Every decode gets a fresh stream, so a and b match although their stream objects differ. The
// third request changes the option as well, and that is enough to break the match.
TEST_F(PdfDecodedImageTest, MatchingRecordsShareADecode) {
  PdfImageColorMap* rgb = map("/DeviceRGB", 8);
  PdfImageDecodeRequest r;
  r.stream = stream(std::string(12, '\x7F'));
  r.width = 2, r.height = 2;
  r.colourMap = rgb;
  PdfDecodedImage* a = decodePdfImage(r);
  r.stream = stream(std::string(12, '\x7F'));
  PdfDecodedImage* b = decodePdfImage(r);
  r.stream = stream(std::string(12, '\x7F'));
  r.option = 1;
  PdfDecodedImage* c = decodePdfImage(r);
  ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
  EXPECT_TRUE(a->matches(*b));
  EXPECT_FALSE(a->matches(*c));
  freeDecodedImage(a);
  freeDecodedImage(b);
  freeDecodedImage(c);
}

}  // namespace

namespace {

// Converting rows in two halves (one on the worker thread) gives the pixels
// of converting them on one thread, for every kind of output and colour
// spaces with and without functions.
TEST_F(PdfDecodedImageTest, RowsConvertedOnTheWorkerMatchOneThread) {
  struct Case {
    const char* name;
    std::string space;
    int32_t components;
    bool keyed;
  } const cases[] = {
      {"RGB to 5-6-5", "/DeviceRGB", 3, false},
      {"CMYK to 5-6-5", "/DeviceCMYK", 4, false},
      {"a spot colour through its function",
       "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] "
       "/C1 [0.2 0.4 0.9] /N 1.5 >>]",
       1, false},
      {"grey", "/DeviceGray", 1, false},
      {"keyed RGB to 32-bit pixels", "/DeviceRGB", 3, true},
  };
  // Large enough to give both threads rows to convert: 150 rows of 300 pixels.
  const int32_t w = 300, h = 150;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data(size_t(w) * h * size_t(c.components), '\0');
    // A fixed seed gives the same noise on every run. The top byte is taken because the low bits
    // of this kind of generator repeat after short periods.
    uint32_t seed = 12345;
    for (char& ch : data) {
      seed = seed * 1103515245u + 12345u;
      ch = char(seed >> 24);
    }
    // Red from 0 to 40 with any green and blue is keyed out, about 41 in 256 of the random pixels,
    // so see-through and opaque pixels both occur.
    const int32_t keys[6] = {0, 40, 0, 255, 0, 255};
    std::vector<std::vector<uint8_t>> pixels;
    // The unsplit pass comes first and is the reference in pixels[0]; the split pass lands in
    // pixels[1].
    for (KrDibSplitPolicy policy : {KrDibSplitPolicy::kNever, KrDibSplitPolicy::kAlways}) {
      KrDibSetSplitPolicy(policy);
      // The counter runs on across decodes, so it is compared with its value just before this one.
      const uint32_t splits = KrDibSplitCount();
      PdfImageDecodeRequest r;
      r.stream = stream(data);
      r.width = w, r.height = h;
      r.colourMap = map(c.space, 8);
      ASSERT_TRUE(r.colourMap->isOk());
      if (c.keyed) r.maskColours = keys;
      PdfDecodedImage* d = decodePdfImage(r);
      ASSERT_NE(d, nullptr);
      ASSERT_NE(d->image, nullptr);
      if (policy == KrDibSplitPolicy::kAlways) {
        // Without this check the comparison below could pass with both decodes done on one thread.
        EXPECT_GT(KrDibSplitCount(), splits) << "the rows went to both threads";
      } else {
        EXPECT_EQ(KrDibSplitCount(), splits);
      }
      const krskia::SkiaBitmap& b = *d->image;
      std::vector<uint8_t> bytes;
      for (int32_t y = 0; y < b.height(); ++y) {
        // Copies just the pixel bytes, for example 600 for a 5-6-5 row of 300. Padding at the end
        // of a row is left out, as its content is not part of the image and could differ between
        // the passes.
        const int32_t rowLength = b.width() * krskia::SkiaBitmap::bytesPerPixel(b.config());
        bytes.insert(bytes.end(), b.row(y), b.row(y) + rowLength);
      }
      pixels.push_back(bytes);
      freeDecodedImage(d);
    }
    ASSERT_EQ(pixels.size(), 2u);
    EXPECT_EQ(pixels[0], pixels[1]);
    // Not every pixel alike: the rows really were converted.
    EXPECT_NE(std::count(pixels[0].begin(), pixels[0].end(), pixels[0][0]),
              std::ptrdiff_t(pixels[0].size()));
  }
}

}  // namespace

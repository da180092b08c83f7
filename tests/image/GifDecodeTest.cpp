// GIF fixtures made here: interlace order, transparency, two-colour output,
// data that ends early, and corrupt LZW data; file savers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <cstring>
#include <string>
#include <vector>

#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "image/BmpCodec.h"
#include "image/DibAlloc.h"
#include "image/GifDecoder.h"
#include "image/ImageKind.h"
#include "image/ImageStream.h"
#include "image/JpegCodec.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"
#include "storage/KrContainerTimeCheck.h"
#include "platform/BTime.h"

namespace {

class GifDecodeTest : public KrTestHeap {};

// LZW codes of the given width, least significant bit first, in sub-blocks.
class CodeWriter {
 public:
  void put(uint32_t code, int width) {
    for (int i = 0; i < width; ++i, ++bits_) {
      if (bits_ % 8 == 0) bytes_.push_back(0);
      if (code & (1u << i)) bytes_.back() |= static_cast<uint8_t>(1 << (bits_ % 8));
    }
  }
  std::string blocks() const {
    std::string out;
    for (size_t at = 0; at < bytes_.size(); at += 255) {
      const size_t n = std::min<size_t>(255, bytes_.size() - at);
      out.push_back(static_cast<char>(n));
      out.append(reinterpret_cast<const char*>(&bytes_[at]), n);
    }
    return out;
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t bits_ = 0;
};

// A GIF whose image data is literal codes with a clear code often enough
// that the code width never grows.
std::string MakeGif(int w, int h, const std::vector<uint8_t>& indices, int depth, bool interlaced,
                    int transIndex, bool terminate = true) {
  std::string g = "GIF89a";
  auto le16 = [&](int v) {
    g.push_back(static_cast<char>(v & 0xFF));
    g.push_back(static_cast<char>(v >> 8));
  };
  le16(w);
  le16(h);
  g.push_back(static_cast<char>(0x80 | ((depth - 1) << 4) | (depth - 1)));
  g.push_back(0);
  g.push_back(0);
  for (int i = 0; i < (1 << depth); ++i) {
    g.push_back(static_cast<char>(i * 40));
    g.push_back(static_cast<char>(255 - i * 30));
    g.push_back(static_cast<char>(i * 7));
  }
  if (transIndex >= 0) {
    g += std::string("\x21\xF9\x04\x01\x00\x00", 6);
    g.push_back(static_cast<char>(transIndex));
    g.push_back(0);
  }
  g.push_back(',');
  le16(0);
  le16(0);
  le16(w);
  le16(h);
  g.push_back(interlaced ? 0x40 : 0);
  const int m = std::max(depth, 2);
  g.push_back(static_cast<char>(m));
  const uint32_t clear = 1u << m;
  CodeWriter codes;
  const int per = static_cast<int>(clear) - 2;
  for (size_t i = 0; i < indices.size(); ++i) {
    if (i % per == 0) codes.put(clear, m + 1);
    codes.put(indices[i], m + 1);
  }
  codes.put(clear + 1, m + 1);
  g += codes.blocks();
  if (terminate) g += std::string("\0;", 2);
  return g;
}

struct Result {
  KrBitmapInfoHeader* dib = nullptr;
  KrBitmapInfoHeader* mask = nullptr;
  ~Result() {
    KrFree(dib);
    KrFree(mask);
  }
};

void Decode(const std::string& bytes, int32_t w, int32_t h, Result* r) {
  ImageMemStream s;
  ASSERT_EQ(s.Open(bytes.data(), 0, static_cast<int32_t>(bytes.size())), 1);
  GifDecoder d;
  r->dib = GifDecodeImage(&d, &s, w, h, nullptr, 100);
  r->mask = d.takeMask();
}

const uint8_t* Row(const KrBitmapInfoHeader* dib, int32_t y) {
  return reinterpret_cast<const uint8_t*>(dib) + KrDibPixelOffset(dib) +
         static_cast<int64_t>((dib->biBitCount * dib->biWidth + 7) / 8) * y;
}

TEST_F(GifDecodeTest, InterlacedRowsGoToTheirPasses) {
  // Sixteen rows; the n-th row in the data holds index n.
  std::vector<uint8_t> px;
  for (int r = 0; r < 16; ++r) px.insert(px.end(), 16, static_cast<uint8_t>(r));
  Result res;
  Decode(MakeGif(16, 16, px, 8, true, -1), 0, 0, &res);
  ASSERT_NE(res.dib, nullptr);
  ASSERT_EQ(res.dib->biBitCount, 8);
  EXPECT_EQ(Row(res.dib, 0)[0], 0);
  EXPECT_EQ(Row(res.dib, 8)[0], 1);
  EXPECT_EQ(Row(res.dib, 4)[0], 2);
  EXPECT_EQ(Row(res.dib, 12)[0], 3);
  EXPECT_EQ(Row(res.dib, 2)[0], 4);
  EXPECT_EQ(Row(res.dib, 1)[0], 8);
}

TEST_F(GifDecodeTest, TransparentIndexMasksExactlyItsPixels) {
  std::vector<uint8_t> px = {0, 1, 0, 2, 3, 0, 1, 1, 0};
  Result res;
  Decode(MakeGif(3, 3, px, 2, true, 0), 0, 0, &res);  // interlaced: palette path
  ASSERT_NE(res.dib, nullptr);
  ASSERT_NE(res.mask, nullptr);
  const uint8_t* m = reinterpret_cast<const uint8_t*>(res.mask) + KrDibPixelOffset(res.mask);
  // Interlaced 3 rows: data rows 0, 1, 2 land on rows 0, 2, 1.
  const int rowOf[3] = {0, 2, 1};
  for (int i = 0; i < 9; ++i) {
    const int y = rowOf[i / 3], x = i % 3;
    EXPECT_EQ(m[y * 3 + x], px[i] == 0 ? 0 : 255) << i;
  }
  // Not interlaced with a transparent index: 16-bit output, same mask.
  Result flat;
  Decode(MakeGif(3, 3, px, 2, false, 0), 0, 0, &flat);
  ASSERT_NE(flat.dib, nullptr);
  EXPECT_EQ(flat.dib->biBitCount, 16);
  ASSERT_NE(flat.mask, nullptr);
  const uint8_t* fm = reinterpret_cast<const uint8_t*>(flat.mask) + KrDibPixelOffset(flat.mask);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(fm[i], px[i] == 0 ? 0 : 255) << i;
}

TEST_F(GifDecodeTest, TwoColoursPackIntoOneBit) {
  std::vector<uint8_t> px = {1, 0, 1, 1, 0, 0, 0, 1, 1, 1};
  Result res;
  Decode(MakeGif(10, 1, px, 1, false, -1), 0, 0, &res);
  ASSERT_NE(res.dib, nullptr);
  EXPECT_EQ(res.dib->biBitCount, 1);
  EXPECT_EQ(Row(res.dib, 0)[0], 0xB1);
  EXPECT_EQ(Row(res.dib, 0)[1] & 0xC0, 0xC0);
}

TEST_F(GifDecodeTest, DataEndingEarlyKeepsTheDecodedRows) {
  std::vector<uint8_t> px;
  for (int r = 0; r < 8; ++r) px.insert(px.end(), 8, static_cast<uint8_t>(r + 1));
  std::string gif = MakeGif(8, 8, px, 8, false, -1, false);
  gif.resize(gif.size() - 30);  // cut inside the image data
  Result res;
  Decode(gif, 0, 0, &res);
  ASSERT_NE(res.dib, nullptr);
  EXPECT_EQ(Row(res.dib, 0)[0], 1);
  EXPECT_EQ(Row(res.dib, 1)[7], 2);
  EXPECT_EQ(Row(res.dib, 7)[7], 0);  // never decoded: cleared, not left over
}

TEST_F(GifDecodeTest, CorruptLzwIsRefused) {
  std::vector<uint8_t> px(16, 1);
  const std::string good = MakeGif(4, 4, px, 8, false, -1);
  // The LZW minimum code size byte sits after the 13 + 768 + 10 header bytes.
  const size_t at = 13 + 768 + 10;
  ASSERT_EQ(good[at], 8);
  std::string wide = good;
  wide[at] = 12;  // codes wider than 12 bits
  Result a;
  Decode(wide, 0, 0, &a);
  EXPECT_EQ(a.dib, nullptr);
  // A first code that is neither a clear code nor a defined one.
  std::string g = good.substr(0, at + 1);
  CodeWriter bad;
  bad.put(300, 9);
  bad.put(257, 9);
  g += bad.blocks() + std::string("\0;", 2);
  Result b;
  Decode(g, 0, 0, &b);
  EXPECT_EQ(b.dib, nullptr);
  // A wrong signature.
  std::string sig = good;
  sig[4] = '8';
  Result c;
  Decode(sig, 0, 0, &c);
  EXPECT_EQ(c.dib, nullptr);
  // Screen information.
  KrImageInfo info;
  EXPECT_EQ(GifReadInfoFromMemory(reinterpret_cast<const uint8_t*>(good.data()),
                                  static_cast<int32_t>(good.size()), &info),
            1);
  EXPECT_EQ(info.kind, 2);
  EXPECT_EQ(info.width, 4);
}

TEST_F(GifDecodeTest, ReducedDecodesAverageBlocks) {
  std::vector<uint8_t> px(40 * 40, 3);
  Result res;
  Decode(MakeGif(40, 40, px, 8, false, -1), 10, 10, &res);
  ASSERT_NE(res.dib, nullptr);
  EXPECT_EQ(res.dib->biBitCount, 16);
  EXPECT_LT(res.dib->biWidth, 40);
}

std::string TempPath(const char* ext) {
  char name[] = "/tmp/kr_image_saveXXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  std::remove(name);
  return std::string(name) + ext;
}

TEST_F(GifDecodeTest, FileSaversWriteWhatTheDecodersRead) {
  KrDib image;
  ASSERT_EQ(image.create(9, 5, 16), 1);
  for (int i = 0; i < 45; ++i) reinterpret_cast<uint16_t*>(image.bits())[i] = static_cast<uint16_t>(i * 1111);
  const std::string png = TempPath(".png"), jpg = TempPath(".jpg"), bmp = TempPath(".bmp");
  EXPECT_TRUE(PngSaveDibToFile(png.c_str(), image.dib(), -1, nullptr));
  EXPECT_EQ(JpegSaveDibToFile(jpg.c_str(), image.dib()), 1);
  EXPECT_EQ(DibSaveBmp(bmp.c_str(), image.dib()), 1);
  for (const std::string& path : {png, jpg, bmp}) {
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    uint8_t head[8] = {};
    EXPECT_EQ(std::fread(head, 1, 8, f), 8u);
    std::fclose(f);
    EXPECT_NE(ImageDetectKind(head, 8, 100), 0) << path;
    std::remove(path.c_str());
  }
  EXPECT_FALSE(PngSaveDibToFile("/nonexistent-dir/x.png", image.dib(), -1, nullptr));
  EXPECT_EQ(JpegSaveDibToFile("/nonexistent-dir/x.jpg", image.dib()), 0);
  EXPECT_EQ(DibSaveBmp("/nonexistent-dir/x.bmp", image.dib()), 0);
}

}  // namespace

namespace {

class PictureCancelTest : public KrTestHeap {};

// A job cancelled in the time-slice check of a BMP or GIF decode unwinds
// through the decoder, whose buffers are all freed on the way (the fixture
// checks the heap).
TEST_F(PictureCancelTest, CancelledDecodesFreeEverything) {
  static int calls = 0;
  KrSetContainerTimeCheck([] {
    if (++calls == 2) throw std::runtime_error("cancelled");
  });
  std::vector<uint8_t> px(64 * 64, 2);
  const std::string gif = MakeGif(64, 64, px, 8, false, 1);
  calls = 0;
  Result r;
  EXPECT_THROW(Decode(gif, 0, 0, &r), std::runtime_error);
  calls = 0;
  EXPECT_THROW(Decode(gif, 16, 16, &r), std::runtime_error);
  // A 24-bit BMP: 20 x 40 rows of 60 bytes.
  std::string bmp("BM", 2);
  auto le = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bmp.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  le(54 + 60 * 40, 4);
  le(0, 4);
  le(54, 4);
  le(40, 4);
  le(20, 4);
  le(40, 4);
  le(1, 2);
  le(24, 2);
  le(0, 4);
  le(0, 4);
  le(0, 4);
  le(0, 4);
  le(0, 4);
  le(0, 4);
  bmp += std::string(60 * 40, '\x40');
  calls = 0;
  auto decodeBmp = [&] {
    ImageMemStream s;
    s.Open(bmp.data(), 0, static_cast<int32_t>(bmp.size()));
    BmpDecoder d;
    KrFree(BmpDecode(&d, &s, 0, 0, nullptr, 100, 0));
  };
  EXPECT_THROW(decodeBmp(), std::runtime_error);
  KrSetContainerTimeCheck(nullptr);
  calls = 0;
  decodeBmp();  // usable afterwards
}


// The long loops of the coders test the engine's time budget (the check
// hands the engine over when the running slice is spent): the GIF decoder
// after every source row, the PNG decoder every tenth of the picture's rows
// (every row under ten rows), the JPEG decoder every tenth of its output
// rows, the PNG and JPEG encoders whenever more than 100 ms of the engine's
// clock have passed since their last test.
int g_budgetTests = 0;
uint32_t g_tick = 0, g_tickStep = 0;
uint32_t StepClock() { return g_tick += g_tickStep; }

TEST_F(PictureCancelTest, LongCodersTestTheTimeBudgetAtTheirSteps) {
  const KrContainerTimeCheckFn saved = KrGetContainerTimeCheck();
  KrSetContainerTimeCheck([] { ++g_budgetTests; });
  std::vector<uint8_t> px(64 * 64, 2);
  const auto gifTests = [&](int32_t w, int32_t h) {
    g_budgetTests = 0;
    Result r;
    Decode(MakeGif(64, 64, px, 8, false, -1), w, h, &r);
    EXPECT_NE(r.dib, nullptr);
    return g_budgetTests;
  };
  EXPECT_EQ(gifTests(0, 0), 64) << "palette rows";
  EXPECT_EQ(gifTests(16, 16), 64) << "reduced: every source row";
  const auto pngOf = [](int32_t height) {
    std::vector<uint16_t> rows(static_cast<size_t>(4 * height), 0x07E0);
    int32_t size = 0;
    uint8_t* png = PngEncodeToMemory(4, height, 16, rows.data(), &size);
    std::string bytes(reinterpret_cast<const char*>(png), static_cast<size_t>(size));
    KrFree(png);
    return bytes;
  };
  struct PngCase {
    int32_t height, tests;
  } pngCases[] = {{100, 10}, {35, 11}, {7, 7}};
  for (const PngCase& c : pngCases) {
    SCOPED_TRACE(c.height);
    const std::string bytes = pngOf(c.height);
    ImageMemStream s;
    ASSERT_EQ(s.Open(bytes.data(), 0, static_cast<int32_t>(bytes.size())), 1);
    PngReader reader;
    g_budgetTests = 0;
    KrBitmapInfoHeader* dib = PngDecodeToDibOneStream(&reader, &s, 0, 0, nullptr, 100);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->biHeight, c.height);
    EXPECT_EQ(g_budgetTests, c.tests);
    KrFree(dib);
  }
  // The JPEG decoder: every tenth of its output rows.
  {
    std::vector<uint8_t> rgb(8 * 3 * 120, 0x80);
    uint8_t* jpeg = nullptr;
    const int32_t size = JpegEncodeBitsToMemory(8, 120, 24, rgb.data(), &jpeg);
    ASSERT_GT(size, 0);
    ImageMemStream s;
    ASSERT_EQ(s.Open(jpeg, 0, size), 1);
    g_budgetTests = 0;
    KrBitmapInfoHeader* dib = JpegDecodeOneStream(&s, 0, 0, nullptr, 100, nullptr);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(g_budgetTests, 10);
    KrFree(dib);
    KrFree(jpeg);
  }
  // The encoders by the clock: 100 rows with the clock stepping on at every
  // reading of it.
  const BClock clock{&StepClock, nullptr};
  BSetClock(&clock);
  struct ClockCase {
    uint32_t stepMs;
    int tests;
  } clockCases[] = {{0, 0}, {40, 33}, {150, 100}};
  std::vector<uint16_t> rows(4 * 100, 0xF800);
  for (const ClockCase& c : clockCases) {
    SCOPED_TRACE(c.stepMs);
    g_tickStep = c.stepMs * 1000;
    g_budgetTests = 0;
    int32_t size = 0;
    uint8_t* png = PngEncodeToMemory(4, 100, 16, rows.data(), &size);
    ASSERT_NE(png, nullptr);
    KrFree(png);
    EXPECT_EQ(g_budgetTests, c.tests) << "PNG";
    g_budgetTests = 0;
    uint8_t* jpeg = nullptr;
    ASSERT_GT(JpegEncodeBitsToMemory(4, 100, 16, rows.data(), &jpeg), 0);
    KrFree(jpeg);
    EXPECT_EQ(g_budgetTests, c.tests) << "JPEG";
  }
  BSetClock(nullptr);
  KrSetContainerTimeCheck(saved);
}

// A job cancelled in the time-budget test of a PNG or JPEG encode or decode
// unwinds through the coder, which frees its buffers and the library's
// structures.
TEST_F(PictureCancelTest, CancelledPngAndJpegCodersFreeEverything) {
  const KrContainerTimeCheckFn saved = KrGetContainerTimeCheck();
  static int calls = 0;
  KrSetContainerTimeCheck([] {
    if (++calls == 3) throw std::runtime_error("cancelled");
  });
  std::vector<uint16_t> rows(8 * 200, 0x001F);
  int32_t size = 0;
  calls = -1000;
  uint8_t* png = PngEncodeToMemory(8, 200, 16, rows.data(), &size);
  ASSERT_NE(png, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(png), static_cast<size_t>(size));
  KrFree(png);
  calls = 0;
  {
    ImageMemStream s;
    ASSERT_EQ(s.Open(bytes.data(), 0, static_cast<int32_t>(bytes.size())), 1);
    PngReader reader;
    EXPECT_THROW(PngDecodeToDibOneStream(&reader, &s, 0, 0, nullptr, 100), std::runtime_error);
  }
  {
    std::vector<uint8_t> rgb(8 * 3 * 200, 0x40);
    uint8_t* jpeg = nullptr;
    calls = -1000;
    const int32_t length = JpegEncodeBitsToMemory(8, 200, 24, rgb.data(), &jpeg);
    ASSERT_GT(length, 0);
    calls = 0;
    ImageMemStream s;
    ASSERT_EQ(s.Open(jpeg, 0, length), 1);
    EXPECT_THROW(JpegDecodeOneStream(&s, 0, 0, nullptr, 100, nullptr), std::runtime_error);
    KrFree(jpeg);
  }
  const BClock clock{&StepClock, nullptr};
  BSetClock(&clock);
  g_tickStep = 150 * 1000;
  calls = 0;
  EXPECT_THROW(PngEncodeToMemory(8, 200, 16, rows.data(), &size), std::runtime_error);
  calls = 0;
  uint8_t* jpeg = nullptr;
  EXPECT_THROW(JpegEncodeBitsToMemory(8, 200, 16, rows.data(), &jpeg), std::runtime_error);
  BSetClock(nullptr);
  KrSetContainerTimeCheck(saved);
}
}  // namespace

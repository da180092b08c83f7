// Streams deflated on the writer's threads while pages go on being drawn:
// the file is the one a writer without threads makes, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "pdf/base/PdfString.h"
#include "common/text/KrString.h"
#include "pdf/writer/PdfWriter.h"
#include "pdf/writer/PdfWriterTarget.h"
#include "PdfWrittenFile.h"

namespace {

class PdfWriterThreadsTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    dir = PdfTestScratch("writer-threads");
  }
  void TearDown() override {
    PdfTestRemoveTree(dir);
    KrTestHeap::TearDown();
  }
  std::string dir;
};

// A w x h picture and its alpha plane: bands of colour that differ with
// `seed`, clear at the edges as a raster flush's are.
struct Picture {
  std::vector<uint8_t> rgb, alpha;
  int32_t w, h;
};

Picture MakePicture(int32_t w, int32_t h, uint32_t seed) {
  Picture p{std::vector<uint8_t>(size_t(w) * h * 3), std::vector<uint8_t>(size_t(w) * h), w, h};
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      const uint32_t v = (x / 7 + y / 5 + seed) * 2654435761u;
      p.rgb[3 * i] = uint8_t(v >> 8), p.rgb[3 * i + 1] = uint8_t(v >> 16),
      p.rgb[3 * i + 2] = uint8_t(seed * 40 + y);
      p.alpha[i] = (x < 2 || y < 2 || x >= w - 2) ? 0 : 255;
    }
  }
  return p;
}

// Pages of text and pictures of many sizes, the big ones deflating long
// after the small ones placed behind them; some pictures come again (found
// again, not written again); the writer's threads as given (-1: default).
std::string WriteDocument(const std::string& path, int32_t threads, bool end) {
  PdfWriter w;
  if (threads >= 0) w.setCompressionThreads(threads);
  const float box[4] = {0, 0, 612, 792};
  PdfString name(path.c_str());
  EXPECT_EQ(w.beginDocument(5, box, &name), kPdfWriteOk);
  for (int32_t page = 0; page < 5; ++page) {
    EXPECT_EQ(w.newPage(page), kPdfWriteOk);
    EXPECT_EQ(w.setPageBoxes(page, box), kPdfWriteOk);
    for (int32_t i = 0; i < 14; ++i) {
      PdfWriterStream* content = w.getContentStream();
      EXPECT_NE(content, nullptr);
      if (content != nullptr) content->appendf("%d %d m %d %d l S\n", page, i, i * 13, page * 7);
      const bool big = i % 5 == 0;
      const Picture p = MakePicture(big ? 700 : 3 + 11 * i, big ? 500 : 1 + 3 * i,
                                    uint32_t(i % 4 == 3 ? 99 : page * 31 + i));
      const PdfRawBitmap colour = {p.w, p.h, 3, p.rgb.data()};
      const PdfRawBitmap alpha = {p.w, p.h, 1, p.alpha.data()};
      const float rect[4] = {float(i * 20), float(page * 30 + i), float(i * 20 + p.w / 4),
                             float(page * 30 + i + p.h / 4)};
      EXPECT_EQ(w.drawBitmapWithAlpha(&colour, &alpha, rect, 0, nullptr), kPdfWriteOk);
    }
    EXPECT_EQ(w.finishPage(page), kPdfWriteOk);
  }
  if (!end) return std::string();  // destroyed with streams still waiting
  EXPECT_EQ(w.endDocument(1), kPdfWriteOk);
  return PdfTestReadAll(path);
}

TEST_F(PdfWriterThreadsTest, FilesWrittenWithThreadsAreTheOneThreadFile) {
  const std::string plain = WriteDocument(dir + "/plain.pdf", 0, true);
  ASSERT_GT(plain.size(), 1000u);
  EXPECT_TRUE(PdfQpdfChecks(dir + "/plain.pdf"));
  EXPECT_EQ(PdfQpdfPages(dir + "/plain.pdf"), 5);
  for (int32_t threads : {1, 4, -1}) {
    const std::string path = dir + "/threads" + std::to_string(threads) + ".pdf";
    EXPECT_TRUE(WriteDocument(path, threads, true) == plain)
        << threads << " threads wrote another file";
  }
}

TEST_F(PdfWriterThreadsTest, AWriterGoneBeforeItsEndLeavesNoFile) {
  const std::string path = dir + "/gone.pdf";
  WriteDocument(path, 4, false);
  EXPECT_FALSE(PdfTestExists(path));
  EXPECT_FALSE(PdfTestExists(path + ".part"));
  // A document ended without its write flag, streams still waiting.
  {
    PdfWriter w;
    w.setCompressionThreads(2);
    const float box[4] = {0, 0, 100, 100};
    PdfString name(path.c_str());
    ASSERT_EQ(w.beginDocument(1, box, &name), kPdfWriteOk);
    ASSERT_EQ(w.newPage(0), kPdfWriteOk);
    const Picture p = MakePicture(800, 600, 3);
    const PdfRawBitmap colour = {p.w, p.h, 3, p.rgb.data()};
    const PdfRawBitmap alpha = {p.w, p.h, 1, p.alpha.data()};
    const float rect[4] = {0, 0, 50, 50};
    ASSERT_EQ(w.drawBitmapWithAlpha(&colour, &alpha, rect, 0, nullptr), kPdfWriteOk);
    EXPECT_EQ(w.endDocument(0), kPdfWriteOk);
  }
  EXPECT_FALSE(PdfTestExists(path));
  EXPECT_FALSE(PdfTestExists(path + ".part"));
}

// Pages of text in several scripts through the export target: the fonts'
// character maps are filled as the document ends and deflated then, on
// the threads too.
std::string WriteText(const std::string& path, int32_t threads) {
  PdfWriterTarget t;
  const int32_t page[4] = {0, 0, 612, 792};
  EXPECT_EQ(t.beginDocument(path.c_str(), page, 3), 1);
  if (t.writer() != nullptr) t.writer()->setCompressionThreads(threads);
  const char16_t* lines[] = {u"Plain Latin text, 2024", u"\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440",
                             u"\u4E2D\u6587\u6587\u672C", u"\u0141\u00F3d\u017A \u00E9t\u00E9",
                             u"\u03B1\u03B2\u03B3 \u0394\u03A3"};
  std::vector<uint16_t> arial;
  for (const char16_t* c = u"Arial"; *c != 0; ++c) arial.push_back(uint16_t(*c));
  for (int32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(t.nextPage(page), 1);
    t.setTextAttributes(10 + p, 0, 0xFFFFFF, 0xFFFFFFFFu, 0, 100, p == 1, p == 2);
    t.setFontName(arial.data(), int32_t(arial.size()));
    for (int32_t i = 0; i < 40; ++i) {
      std::vector<uint16_t> u;
      for (const char16_t* c = lines[i % 5]; *c != 0; ++c) u.push_back(uint16_t(*c));
      const int32_t at[2] = {40 + (i % 3) * 150, 40 + i * 17};
      EXPECT_EQ(t.drawText(KrString(reinterpret_cast<const KrChar*>(u.data()), int32_t(u.size())),
                           140, at, nullptr),
                1);
    }
  }
  EXPECT_EQ(t.endDocument(1), 1);
  return PdfTestReadAll(path);
}

TEST_F(PdfWriterThreadsTest, TextFilesWrittenWithThreadsAreTheOneThreadFile) {
  const std::string plain = WriteText(dir + "/text0.pdf", 0);
  ASSERT_GT(plain.size(), 1000u);
  EXPECT_TRUE(PdfQpdfChecks(dir + "/text0.pdf"));
  EXPECT_NE(plain.find("/ToUnicode"), std::string::npos);
  for (int32_t threads : {1, 4}) {
    const std::string path = dir + "/text" + std::to_string(threads) + ".pdf";
    EXPECT_TRUE(WriteText(path, threads) == plain) << threads << " threads wrote another file";
  }
}

}  // namespace

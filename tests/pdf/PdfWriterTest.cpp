// The new-file writer: the skeleton of a document, the spelling of values,
// stream objects, the table and trailer, and what a failed write leaves.
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <sstream>

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include "common/context/KrFile.h"
#include "common/KrTestHeap.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfObject.h"
#include "pdf/base/PdfString.h"
#include "pdf/stream/PdfOutStream.h"
#include "pdf/writer/PdfValueWriter.h"
#include "pdf/writer/PdfWriter.h"
#include "PdfTestPdf.h"
#include "PdfWrittenFile.h"

namespace {

// Each test gets its own scratch directory. The base heap is set up before the directory is made
// and torn down only after the tree is removed, so the fixture's own work happens while the heap
// is in place.
class PdfWriterTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    dir = PdfTestScratch("writer");
  }
  void TearDown() override {
    PdfTestRemoveTree(dir);
    KrTestHeap::TearDown();
  }
  std::string dir;
};

// The text a value is written as.
std::string Spelt(const PdfObject& value, const std::string& dir) {
  const std::string path = dir + "/value.bin";
  KrFile* file = KrFileOpen(path.c_str(), "wb", 0, 1, 0);
  {
    // The stream and the value writer live in an inner scope so that both are gone before the file
    // is closed. The text is read back only after the close, when nothing can still be pending.
    PdfFileOutStream out(file, 0);
    PdfValueWriter w(&out);
    EXPECT_TRUE(w.writeValue(&value));
  }
  KrFileClose(file);
  return PdfTestReadAll(path);
}

TEST_F(PdfWriterTest, RealsAreShortPlainDecimals) {
  struct Row {
    double value;
    const char* text;
  };
  // The rows fix the edges of the format: 123456.789012345 keeps ten significant digits
  // (123456.7890) and drops the trailing zero, magnitudes above 1e15 are held at 1e15, and a value
  // as small as 1e-12 becomes 0. Minus zero loses its sign, and NaN and infinity, which PDF cannot
  // spell, come out as 0.
  const Row rows[] = {
      {0, "0"},          {1, "1"},           {-0.0, "0"},          {0.5, "0.5"},
      {595.28, "595.28"}, {1.0 / 3, "0.3333333333"}, {123456.789012345, "123456.789"},
      {1e20, "1000000000000000"}, {-1e20, "-1000000000000000"}, {1e-12, "0"},
      {std::nan(""), "0"}, {1.0 / 0.0, "0"},
  };
  for (const Row& r : rows) {
    // PdfFormatReal is given no size, so the buffer has to be large enough beforehand. The longest
    // text expected here, the negative limit, takes 17 characters and a terminator.
    char buf[40];
    PdfFormatReal(r.value, buf);
    EXPECT_STREQ(buf, r.text) << r.value;
  }
}

TEST_F(PdfWriterTest, ValuesAreSpeltTokenByToken) {
  struct Row {
    const char* source;
    const char* written;
  };
  // A scalar, name or reference brings its own trailing space, while closing brackets bring none.
  // So "[null null]" gains a space before the bracket and has nothing after it. Tokens stay apart
  // without the writer looking at what comes next.
  const Row rows[] = {
      {"true", "true "},
      {"-12", "-12 "},
      {"2.5", "2.5 "},
      {"(a\\(b\\)\\\\)", "(a\\(b\\)\\\\) "},
      {"/A#20b", "/A#20b "},
      {"[null null]", "[null null ]"},
      {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
       "<</Type /Page /Parent 2 0 R /MediaBox [0 0 595 842 ]>>"},
      // A carriage return in a string survives a reader's line-end rule.
      {"(x\\ry)", "(x\\ry) "},
  };
  for (const Row& r : rows) {
    PdfObject v = PdfTestParse(r.source);
    EXPECT_EQ(Spelt(v, dir), r.written) << r.source;
    v.free();
  }
}

TEST_F(PdfWriterTest, OnePageWithoutDrawingHasTheSkeleton) {
  const std::string path = dir + "/empty.pdf";
  PdfWriter w;
  const float box[4] = {0, 0, 595, 842};
  PdfString name(path.c_str());
  ASSERT_EQ(w.beginDocument(1, box, &name), kPdfWriteOk);
  ASSERT_EQ(w.newPage(0), kPdfWriteOk);
  ASSERT_EQ(w.setPageBoxes(0, box), kPdfWriteOk);
  // Until the end nothing has the document's name.
  EXPECT_FALSE(PdfTestExists(path));
  ASSERT_EQ(w.finishPage(0), kPdfWriteOk);
  ASSERT_EQ(w.endDocument(1), kPdfWriteOk);
  EXPECT_FALSE(PdfTestExists(path + ".part"));
  const std::string bytes = PdfTestReadAll(path);
  EXPECT_EQ(bytes.substr(0, 10), "%PDF-1.6\r\n");
  // The page is object 4 and its parent is object 2. Both boxes appear because setPageBoxes was
  // called, and whole-number floats are spelt without a decimal point.
  EXPECT_NE(bytes.find("4 0 obj\n<</Type /Page /Parent 2 0 R /MediaBox [0 0 595 842 ]/CropBox "
                       "[0 0 595 842 ]>>\nendobj\r\n"),
            std::string::npos);
  // Objects 1 to 5 plus entry 0 make six entries, hence "0 6" here and /Size 6 in the trailer.
  // With the only page made, no other number is free, so entry 0 names itself as the end of the
  // free chain.
  EXPECT_NE(bytes.find("xref\r\n0 6\r\n0000000000 65535 f\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("/Size 6 /Root 1 0 R /Info 5 0 R"), std::string::npos);
  EXPECT_EQ(bytes.find("/Group"), std::string::npos);
  EXPECT_NE(bytes.find("(Tavelo PDFViewer)"), std::string::npos);
  EXPECT_TRUE(PdfQpdfChecks(path));
  EXPECT_EQ(PdfQpdfPages(path), 1);
}

TEST_F(PdfWriterTest, PagesNeverMadeLeaveTheTree) {
  const std::string path = dir + "/short.pdf";
  PdfWriter w;
  const float box[4] = {0, 0, 200, 300};
  PdfString name(path.c_str());
  ASSERT_EQ(w.beginDocument(3, box, &name), kPdfWriteOk);
  ASSERT_EQ(w.newPage(1), kPdfWriteOk);
  // Page indices run from 0 to 2 here, so 3 is the first one out of range. The refusal does not
  // spoil the document: it still ends well with the one page that was made.
  EXPECT_EQ(w.newPage(3), kPdfWritePageIndex);
  // Page 1 was never passed to finishPage, so this also covers ending a document while a page is
  // open.
  ASSERT_EQ(w.endDocument(1), kPdfWriteOk);
  EXPECT_TRUE(PdfQpdfChecks(path));
  EXPECT_EQ(PdfQpdfPages(path), 1);
}

// Free entries (pages announced and never made, here every other one)
// chain from entry 0, each naming the next free one, the last naming 0.
TEST_F(PdfWriterTest, FreeEntriesChainFromEntryZeroToTheLast) {
  const std::string path = dir + "/free.pdf";
  PdfWriter w;
  const float box[4] = {0, 0, 200, 300};
  PdfString name(path.c_str());
  ASSERT_EQ(w.beginDocument(400, box, &name), kPdfWriteOk);
  // Pages 0, 2, 4 and so on are made one after another without finishPage, which leaves 200 page
  // objects in use and 200 announced ones free.
  for (int32_t i = 0; i < 400; i += 2) ASSERT_EQ(w.newPage(i), kPdfWriteOk);
  ASSERT_EQ(w.endDocument(1), kPdfWriteOk);
  EXPECT_TRUE(PdfQpdfChecks(path));
  EXPECT_EQ(PdfQpdfPages(path), 200);
  const std::string bytes = PdfTestReadAll(path);
  const size_t at = bytes.find("xref\r\n0 ");
  ASSERT_NE(at, std::string::npos);
  // Skipping 6 characters passes "xref" and its two-byte line end, so the first numbers read are
  // the section's start and count. The search pattern has already fixed the start at 0, which lets
  // the loop counter below serve as the object number.
  std::istringstream table(bytes.substr(at + 6));
  int32_t first = 0, count = 0;
  table >> first >> count;
  std::vector<int32_t> freeOnes, named;
  for (int32_t num = 0; num < count; ++num) {
    // In a free entry this field holds the number of the next free object, not a byte offset. It
    // is ten digits wide, more than 32 bits can always hold.
    long long offset = 0;
    int32_t gen = 0;
    char kind = 0;
    ASSERT_TRUE(table >> offset >> gen >> kind) << num;
    if (kind == 'f') {
      freeOnes.push_back(num);
      named.push_back(static_cast<int32_t>(offset));
    }
  }
  // The 200 pages never made, plus entry 0.
  ASSERT_EQ(freeOnes.size(), 201u);
  for (size_t i = 0; i < freeOnes.size(); ++i) {
    // If entries 0, 5 and 7 were free, the numbers they name would have to be 5, 7 and 0.
    EXPECT_EQ(named[i], i + 1 < freeOnes.size() ? freeOnes[i + 1] : 0) << freeOnes[i];
  }
}

TEST_F(PdfWriterTest, TheTableGrowsWithoutMovingEarlierObjects) {
  const std::string path = dir + "/many.pdf";
  PdfWriter w;
  const float box[4] = {0, 0, 100, 100};
  PdfString name(path.c_str());
  ASSERT_EQ(w.beginDocument(1, box, &name), kPdfWriteOk);
  for (int i = 0; i < 120; ++i) {
    PdfObject v;
    v.initInt(i);
    ASSERT_EQ(w.addValue(&v), kPdfWriteOk);
    // Numbers up to 5 are taken when the document begins, even though newPage comes only after
    // this loop. The first value therefore gets 6 and the last, with i = 119, gets 125.
    EXPECT_EQ(w.lastObjectNumber(), 6 + i);
  }
  // The first and last values are looked up after all the additions, when each local v is long
  // gone, so growth must have kept both number and content.
  EXPECT_EQ(w.objectValue(6)->intg, 0);
  EXPECT_EQ(w.objectValue(125)->intg, 119);
  ASSERT_EQ(w.newPage(0), kPdfWriteOk);
  ASSERT_EQ(w.endDocument(1), kPdfWriteOk);
  EXPECT_TRUE(PdfQpdfChecks(path));
}

TEST_F(PdfWriterTest, AFailedWriteLeavesNoFileAtTheName) {
  // A file-size limit below the document: the writes fail (the signal the
  // limit raises is ignored, as a host does).
  const std::string path = dir + "/limited.pdf";
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit return an
  // error, which is what the writer has to handle.
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered. An unprivileged process could not raise a lowered hard limit
  // again, and the tests that follow need the old one back.
  small.rlim_cur = 2000;
  setrlimit(RLIMIT_FSIZE, &small);
  int32_t status;
  {
    PdfWriter w;
    const float box[4] = {0, 0, 100, 100};
    PdfString name(path.c_str());
    ASSERT_EQ(w.beginDocument(1, box, &name), kPdfWriteOk);
    ASSERT_EQ(w.newPage(0), kPdfWriteOk);
    PdfWriterStream* s = w.getContentStream();
    ASSERT_NE(s, nullptr);
    // Text that deflates badly: a few kilobytes of numbers.
    for (int i = 0; i < 800; ++i) s->appendf("%d %d m\n", i * 7919 % 1000, i * 104729 % 997);
    // Finishing the page still succeeds; the failure is expected from endDocument.
    ASSERT_EQ(w.finishPage(0), kPdfWriteOk);
    status = w.endDocument(1);
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(status, kPdfWriteFailed);
  EXPECT_FALSE(PdfTestExists(path));
  EXPECT_FALSE(PdfTestExists(path + ".part"));
}

// Bytes that do not shrink when deflated.
std::string Noise(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (char& c : s) {
    seed = seed * 1664525u + 1013904223u;
    c = char(seed >> 24);
  }
  return s;
}

TEST_F(PdfWriterTest, FlateStreamsInflateBackToTheirBytes) {
  std::string text;
  for (int i = 0; i < 40000; ++i) text += std::to_string(i % 97) + " 0 0 RG 1 w 0 0 m 10 10 l S\n";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"one byte", "q"},
      {"short operators", "q 1 0 0 1 0 0 cm Q\n"},
      {"long operators", text},
      {"noise", Noise(700000, 7)},
  };
  PdfFlateEncoder encoder;  // one for all, as a document keeps it
  for (const auto& c : cases) {
    const uLong n = uLong(c.bytes.size());
    std::vector<uint8_t> packed(compressBound(n));
    // The length goes in as the room available and comes back as the number of bytes packed.
    int32_t length = int32_t(packed.size());
    ASSERT_EQ(encoder.compress(packed.data(), &length,
                               reinterpret_cast<const uint8_t*>(c.bytes.data()), int32_t(n)),
              0)
        << c.what;
    // One byte more than needed: output that is too long shows up in the comparison, and the empty
    // case still has a real buffer.
    std::vector<uint8_t> unpacked(n + 1);
    uLongf got = uLongf(unpacked.size());
    ASSERT_EQ(uncompress(unpacked.data(), &got, packed.data(), uLong(length)), Z_OK) << c.what;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(unpacked.data()), got), c.bytes) << c.what;
  }
  // Room too small is said, not overrun.
  const std::string noise = Noise(5000, 3);
  // Only the first 100 bytes are offered. The 16 behind them are a guard whose pattern must be
  // unchanged after the refused call.
  std::vector<uint8_t> small(100 + 16, 0xA5);
  int32_t length = 100;
  EXPECT_EQ(encoder.compress(small.data(), &length, reinterpret_cast<const uint8_t*>(noise.data()),
                             int32_t(noise.size())),
            -5);
  for (size_t i = 100; i < small.size(); ++i) EXPECT_EQ(small[i], 0xA5);
}

// A document of one A4 page begun at `path`, deflating on `threads`
// threads: 0, else the first failure.
int32_t BeginOnePage(PdfWriter* w, const std::string& path, int32_t threads) {
  w->setCompressionThreads(threads);
  const float box[4] = {0, 0, 595, 842};
  PdfString name(path.c_str());
  int32_t r = w->beginDocument(1, box, &name);
  if (r == kPdfWriteOk) r = w->newPage(0);
  if (r == kPdfWriteOk) r = w->setPageBoxes(0, box);
  return r;
}

// A page of operator text and a picture that do not shrink: the room given
// to their deflate, on the writer's threads or without them, holds them.
TEST_F(PdfWriterTest, StreamsThatDoNotShrinkAreWritten) {
  // Declared outside the loop, the noise outlives each writer, including any work its threads
  // still do on the picture.
  const std::string noise = Noise(600 * 400 * 3, 11);
  for (int32_t threads : {0, 4}) {
    const std::string path = dir + "/noise" + std::to_string(threads) + ".pdf";
    PdfWriter w;
    ASSERT_EQ(BeginOnePage(&w, path, threads), kPdfWriteOk);
    PdfWriterStream* content = w.getContentStream();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->append(noise.data(), 400000), kPdfWriteOk);
    const PdfRawBitmap colour = {600, 400, 3,
                                 reinterpret_cast<const uint8_t*>(noise.data())};
    // One byte per pixel, 240000 in all. Starting at byte 7 it ends well inside the 720000 bytes
    // and differs from the colour data.
    const PdfRawBitmap alpha = {600, 400, 1,
                                reinterpret_cast<const uint8_t*>(noise.data()) + 7};
    const float rect[4] = {10, 10, 310, 210};
    EXPECT_EQ(w.drawBitmapWithAlpha(&colour, &alpha, rect, 0, nullptr), kPdfWriteOk) << threads;
    EXPECT_EQ(w.finishPage(0), kPdfWriteOk) << threads;
    EXPECT_EQ(w.endDocument(1), kPdfWriteOk) << threads;
    EXPECT_TRUE(PdfTestExists(path)) << threads;
  }
}

void* NoMemory(size_t) { return nullptr; }

// Without memory for a compressor the export fails plainly: no file, and
// the next document is written.
TEST_F(PdfWriterTest, ACompressorThatCannotBeMadeFailsTheDocument) {
  // Returns the first failure, yet calls endDocument even when finishPage has failed, so the
  // document is always brought to its end. The checks inside are EXPECT because a fatal ASSERT
  // cannot be used in a function that returns a value.
  auto write = [&](const std::string& path) {
    PdfWriter w;
    // Threads of their own: compressors made anew.
    EXPECT_EQ(BeginOnePage(&w, path, 4), kPdfWriteOk);
    PdfWriterStream* content = w.getContentStream();
    if (content != nullptr) content->appendf("0 0 m 10 10 l S\n");
    const int32_t finished = w.finishPage(0);
    const int32_t ended = w.endDocument(1);
    return finished != kPdfWriteOk ? finished : ended;
  };
  // On a thread of its own: a thread that deflated before keeps its
  // compressor (freed with the same free either way).
  int32_t failed = kPdfWriteOk;
  // The allocator is global to the process. It is restored only after the join, so the whole
  // failing export runs without memory and the second one has it again.
  libdeflate_set_memory_allocator(NoMemory, free);
  std::thread([&] { failed = write(dir + "/nomemory.pdf"); }).join();
  libdeflate_set_memory_allocator(malloc, free);
  EXPECT_EQ(failed, kPdfWriteCompression);
  EXPECT_FALSE(PdfTestExists(dir + "/nomemory.pdf"));
  EXPECT_FALSE(PdfTestExists(dir + "/nomemory.pdf.part"));
  EXPECT_EQ(write(dir + "/after.pdf"), kPdfWriteOk);
  EXPECT_TRUE(PdfQpdfChecks(dir + "/after.pdf"));
}

TEST_F(PdfWriterTest, AnOutStreamRemembersAFailedWrite) {
  // This device opens normally but refuses every write as if the disk were full.
  KrFile* file = KrFileOpen("/dev/full", "wb", 0, 1, 0);
  if (file == nullptr) GTEST_SKIP() << "no /dev/full";
  {
    PdfFileOutStream out(file, 0);
    // The result is not checked here, since a short text may simply be buffered. The flush has to
    // meet the error.
    out.printf("%s", "some bytes");
    EXPECT_FALSE(out.flush());
    EXPECT_TRUE(out.failed());
    // The failure sticks: later output is refused too, so a caller may check once at the end.
    EXPECT_FALSE(out.printf("more"));
  }
  KrFileClose(file);
}

}  // namespace

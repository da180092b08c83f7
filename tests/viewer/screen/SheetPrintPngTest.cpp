// A workbook's print pages as PNG files, encoded on threads of their own
// while the next page is drawn, against the pages output one at a time:
// the host hears of every file in page order once it is whole, the files
// of the default level are the bytes of the one-at-a-time encoder and a
// fast level gives the same pixels; a failed write answers as for JPEG
// files; a time slice spent between pages loses no page in flight and
// repeats none.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrEventQueue.h"
#include "common/KrTestHeap.h"
#include "storage/KrDecryptContext.h"
#include "tests/kwp/KwpTimeSliceTestSupport.h"
#include "tests/sheet/XlsxPackageFixture.h"
#include "tests/viewer/SheetViewTestSupport.h"
#include "viewer/engine/KrOutputJobs.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/host/KrHostScreen.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/screen/commands/KrPrintRequest.h"
#include "viewer/screen/print/ViewerPrintPages.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "tests/image/PngTestDecode.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<uint8_t> Rgb(const std::string& png) { return DecodePngRgb(png.data(), png.size()); }

// One page notice as the host saw it, with the file as it was then.
struct Notice {
  int32_t done;
  int32_t page;
  std::string name;
  std::string bytes;  // the file's bytes, or the buffer's
};
std::vector<Notice>* g_notices = nullptr;

int32_t Callback(void* message, intptr_t, void*) {
  if (message == nullptr || g_notices == nullptr) return 0;
  KrHostMessageView m;
  std::memcpy(&m, message, sizeof m);
  if (m.nEvent != 40 || m.nCode != 16 || m.pPayload == nullptr) return 1;
  // The print's end notice carries the print state, not a page.
  if (m.nValue >= 12288 && m.nValue <= 12292) return 1;
  KrPrintPageNotice n;
  std::memcpy(&n, m.pPayload, sizeof n);
  Notice seen{n.nDone, n.nNumber, {}, {}};
  if ((n.nMode == 0 || n.nMode == 2) && n.pData != nullptr) {
    seen.name = static_cast<const char*>(n.pData);
    seen.bytes = ReadAll(seen.name);
  } else if (n.nMode == 8 && n.pData != nullptr) {
    seen.bytes.assign(static_cast<const char*>(n.pData), static_cast<size_t>(n.nSize));
  }
  g_notices->push_back(seen);
  return 1;
}

class SheetPrintPng : public SheetViewFixture {
 protected:
  void SetUp() override {
    SheetViewFixture::SetUp();
    KrGetContext()->m_nResolution = KrGetContext()->m_nDeviceResolution = 96;
    char base[] = "/tmp/sheet-print-png-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    dir = base;
    g_notices = &notices;
  }
  void TearDown() override {
    g_notices = nullptr;
    SheetViewFixture::TearDown();
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  // A sheet of `rows` rows of numbers and words: about 45 rows a page.
  bool open(int32_t rows) {
    std::string data = "<sheetData>";
    for (int32_t r = 1; r <= rows; ++r) {
      const std::string n = std::to_string(r);
      data += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + std::to_string(r * 37 % 1000) +
              "</v></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>row " + n + "</t></is></c></row>";
    }
    XlsxFixture f;
    f.sheets = {data + "</sheetData>"};
    return openWorkbook(f, dir + "/book.xlsx");
  }
  // The print job into DIR/`folder` (made here): output mode `option`, PNG
  // level + 1 (0 the default). The job's answer.
  int32_t print(uint32_t option, int32_t pngLevel, const std::string& folder) {
    const std::string out = dir + "/" + folder;
    mkdir(out.c_str(), 0700);
    const size_t settings = kKrPrintJobTextOffset + sizeof(void*);
    std::vector<uint8_t> record(settings + 28, 0);
    KrInitCommand(record.data(), 16, static_cast<uint16_t>(record.size()), 40, &Callback);
    uint8_t* payload = KrPayload(record.data());
    KrPutU16(payload, 0, 7);
    std::memcpy(payload + 12, out.data(), std::min<size_t>(out.size(), 1023));
    KrPutI32(payload, 1036, 2);  // 100 dpi
    KrPutI32(payload, 1040, static_cast<int32_t>(option));
    KrPutI32(payload, 1044, 2);  // every visible sheet
    KrPutI32(record.data(), settings + 24, pngLevel);
    KrRequestPrintOutput(0, 0, 7);
    return KrPrintJob(reinterpret_cast<KrEngineCommand*>(record.data()));
  }
  std::string file(const std::string& folder, int32_t n, const char* extension = "png") const {
    char name[32];
    std::snprintf(name, sizeof name, "/printimg_%04d.%s", n, extension);
    return dir + "/" + folder + name;
  }
  std::vector<Notice> take() {
    std::vector<Notice> out;
    out.swap(notices);
    return out;
  }

  std::string dir;
  std::vector<Notice> notices;
};

TEST_F(SheetPrintPng, EveryPageIsHeardInPageOrderOnceItsFileIsWhole) {
  ASSERT_TRUE(open(300));
  // The one-at-a-time encoder's bytes: PNG buffers.
  ASSERT_EQ(print(8, 0, "buffers"), 1);
  const std::vector<Notice> buffers = take();
  ASSERT_GE(buffers.size(), 5u);
  ASSERT_EQ(print(2, 0, "default"), 1);
  const std::vector<Notice> plain = take();
  ASSERT_EQ(print(2, 2, "fast"), 1);
  const std::vector<Notice> fast = take();
  ASSERT_EQ(plain.size(), buffers.size());
  ASSERT_EQ(fast.size(), buffers.size());
  for (size_t i = 0; i < buffers.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "page " << i + 1);
    const int32_t page = static_cast<int32_t>(i) + 1;
    for (const std::vector<Notice>* run : {&plain, &fast}) {
      const Notice& n = (*run)[i];
      EXPECT_EQ(n.done, 1);
      EXPECT_EQ(n.page, page);
      EXPECT_EQ(n.name, file(run == &plain ? "default" : "fast", page));
      // Whole when heard: the file then is the file now, and it decodes.
      EXPECT_FALSE(n.bytes.empty());
      EXPECT_TRUE(n.bytes == ReadAll(n.name)) << "the file grew after its notice";
    }
    EXPECT_TRUE(plain[i].bytes == buffers[i].bytes) << "the default level's file is not the one-thread encoder's";
    const std::vector<uint8_t> pixels = Rgb(plain[i].bytes);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(Rgb(fast[i].bytes) == pixels) << "the fast level has other pixels";
  }
  EXPECT_NE(access(file("fast", static_cast<int32_t>(buffers.size())).c_str(), F_OK), -1);
  EXPECT_EQ(access(file("fast", static_cast<int32_t>(buffers.size()) + 1).c_str(), F_OK), -1);
}

TEST_F(SheetPrintPng, AFailedWriteAnswersAsForJpegFiles) {
  ASSERT_TRUE(open(300));
  // The second file's name is taken by a folder: every page from the
  // second on fails to write and gives its number back.
  struct Run {
    uint32_t option;
    int32_t level;
    const char* folder;
    const char* extension;
  } const runs[] = {{0, 0, "jpeg", "jpg"}, {2, 0, "png", "png"}, {2, 2, "fast", "png"}};
  std::vector<std::vector<Notice>> heard;
  for (const Run& run : runs) {
    mkdir((dir + "/" + run.folder).c_str(), 0700);
    ASSERT_EQ(mkdir(file(run.folder, 2, run.extension).c_str(), 0700), 0);
    EXPECT_EQ(print(run.option, run.level, run.folder), 0);
    EXPECT_EQ(KrCurrentCommandState()->print.nImageCounter, 1);
    heard.push_back(take());
  }
  ASSERT_GE(heard[0].size(), 3u);
  EXPECT_EQ(heard[0][0].done, 1);
  for (size_t r = 1; r < heard.size(); ++r) {
    ASSERT_EQ(heard[r].size(), heard[0].size());
    for (size_t i = 0; i < heard[0].size(); ++i) {
      EXPECT_EQ(heard[r][i].done, heard[0][i].done) << i;
      EXPECT_EQ(heard[r][i].page, heard[0][i].page) << i;
      EXPECT_EQ(heard[r][i].name.empty(), heard[0][i].name.empty()) << i;
    }
  }
  EXPECT_EQ(heard[1][0].name, file("png", 1));
  EXPECT_EQ(heard[1][1].done, 0);
}

TEST_F(SheetPrintPng, ATimeSliceSpentBetweenPagesLosesNoPageInFlight) {
  ASSERT_TRUE(open(500));
  ASSERT_EQ(print(2, 2, "whole"), 1);
  const size_t total = take().size();
  ASSERT_GE(total, 8u);
  // Budgets of more and more clock reads (a millisecond each) until one
  // breaks the run off after some pages and before the last.
  bool broken = false;
  for (uint32_t limit = 1; limit < 2000 && !broken; ++limit) {
    const std::string folder = "cut" + std::to_string(limit);
    const bool stopped = KwpRunUnderBudget(KrGetContext(), limit, [&] { print(2, 2, folder); });
    const std::vector<Notice> heard = take();
    if (!stopped || heard.empty() || heard.size() >= total) continue;
    broken = true;
    SCOPED_TRACE(::testing::Message() << "budget " << limit << ", " << heard.size() << " of " << total);
    // Pages 1 to k, each once, each file whole; no file the host did not hear of.
    for (size_t i = 0; i < heard.size(); ++i) {
      EXPECT_EQ(heard[i].done, 1);
      EXPECT_EQ(heard[i].page, static_cast<int32_t>(i) + 1);
      EXPECT_EQ(heard[i].name, file(folder, static_cast<int32_t>(i) + 1));
      EXPECT_TRUE(heard[i].bytes == ReadAll(heard[i].name));
    }
    EXPECT_EQ(access(file(folder, static_cast<int32_t>(heard.size()) + 1).c_str(), F_OK), -1)
        << "a page was written that the host never heard of";
    // The cursor stays on the first page not output: the run taken up
    // there prints the rest, each page once.
    KrPrintRequest& r = KrCurrentCommandState()->print;
    EXPECT_EQ(r.nCursor, static_cast<int32_t>(heard.size()) + 1);
    ViewerPrintPages(view.get(), nullptr, (dir + "/" + folder).c_str(), 0, 0, 0, 0, &Callback);
    const std::vector<Notice> rest = take();
    ASSERT_EQ(heard.size() + rest.size(), total);
    for (size_t i = 0; i < rest.size(); ++i) {
      EXPECT_EQ(rest[i].page, static_cast<int32_t>(heard.size() + i) + 1);
      EXPECT_EQ(rest[i].name, file(folder, static_cast<int32_t>(heard.size() + i) + 1));
    }
    // The engine goes on: a print after the break prints every page.
    ASSERT_EQ(print(2, 2, folder + "-again"), 1);
    EXPECT_EQ(take().size(), total);
  }
  EXPECT_TRUE(broken) << "no budget broke the run off between pages";
}

}  // namespace

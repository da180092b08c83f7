// The print job on a started engine: a file printed from its path (with
// or without a document open), the print's progress object that restores
// the engine and tells the host how the print ended, and the save frame's
// progress page.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrEventQueue.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "tests/KrCorpusFiles.h"
#include "tests/viewer/KrDispatcherTestSupport.h"
#include "viewer/engine/KrOutputJobs.h"
#include "viewer/jobs/KrCommandHelpers.h"
#include "viewer/jobs/KrDocumentLoad.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/screen/commands/KrPrintRequest.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"

namespace {

using kr_test::Recorder;

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

int32_t CountPrinted(const std::string& folder) {
  int32_t n = 0;
  for (int32_t p = 1; p < 200; ++p) {
    char name[64];
    std::snprintf(name, sizeof name, "/printimg_%04d.png", p);
    if (!Exists(folder + name)) break;
    ++n;
  }
  return n;
}

class PrintJobTest : public kr_test::OpeningFixture {
 protected:
  void SetUp() override {
    OpeningFixture::SetUp();
    char base[] = "/tmp/kr-printjob-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    m_dir = base;
  }
  void TearDown() override {
    KrCloseDocument();
    std::system(("rm -rf '" + m_dir + "'").c_str());
    OpeningFixture::TearDown();
  }

  // Runs a print job (PNG files into `folder`, quality code 1) whose source
  // path is `source` (none when empty), with the print option `option`.
  int32_t Print(const std::string& source, uint32_t option, const std::string& folder,
                const char* pages = nullptr) {
    const size_t settings = kKrPrintJobTextOffset + sizeof(void*);
    std::vector<uint8_t> record(settings + 28, 0);
    KrInitCommand(record.data(), 16, static_cast<uint16_t>(record.size()), 40, kr_test::CallbackA);
    uint8_t* payload = KrPayload(record.data());
    KrPutU16(payload, 0, 7);
    std::memcpy(payload + 12, folder.data(), std::min<size_t>(folder.size(), 1023));
    KrPutI32(payload, 1036, 1);
    KrPutI32(payload, 1040, static_cast<int32_t>(option));
    std::vector<char> path(source.begin(), source.end());
    path.push_back(0);
    KrPutPtr(record.data(), kKrPrintJobTitleOffset, source.empty() ? nullptr : path.data());
    // The page list as the handler makes it: a heap text, which the close
    // of print-from-file mode releases with the main pool.
    char* list = nullptr;
    if (pages != nullptr) {
      list = static_cast<char*>(KrMalloc(static_cast<int32_t>(std::strlen(pages) + 1)));
      std::strcpy(list, pages);
    }
    KrPutPtr(record.data(), kKrPrintJobTextOffset, list);
    KrRequestPrintOutput(0, 0, 7);
    return KrPrintJob(reinterpret_cast<KrEngineCommand*>(record.data()));
  }

  // The print's end notices (event 40, code 16 with the print state).
  std::vector<kr_test::HostMessage> EndNotices() {
    std::vector<kr_test::HostMessage> out;
    for (const auto& m : Recorder::get().takeMessages()) {
      if (m.event == 40 && m.code == 16 && m.value >= 12288 && m.value <= 12292) out.push_back(m);
    }
    return out;
  }

  std::string m_dir;
};

TEST_F(PrintJobTest, AFileIsPrintedFromItsPath) {
  const std::string docx = KrCorpusDir() + "/docx/Headers.docx";
  const std::string text = KrCorpusDir() + "/text/sample-french-1.txt";
  if (!Exists(docx) || !Exists(text)) GTEST_SKIP() << "corpus files missing";
  struct Row {
    const char* name;
    const char* open;  // the document open before the job, or null
    std::string source;
    uint32_t option;
    int32_t result;
    bool printsSource;
    const char* pages = nullptr;
    int32_t printed = -1;  // -1: every page of the printed document
  } rows[] = {
      // Print-from-file mode closes what is open and prints the job's file.
      {"from-file, nothing open", nullptr, docx, 2 | kPrintOtherFile, 1, true},
      {"from-file over an open text", text.c_str(), docx, 2 | kPrintOtherFile, 1, true},
      // Its page list outlives the close of the open document.
      {"from-file over an open text, pages 2-3", text.c_str(), docx, 2 | kPrintOtherFile, 1, true, "2-3", 2},
      // Without a document open the job prints its file all the same.
      {"nothing open, a source path", nullptr, docx, 2, 1, true},
      {"nothing open, no source", nullptr, "", 2, 0, false},
      {"from-file, a missing file", nullptr, m_dir + "/missing.docx", 2 | kPrintOtherFile, 0, false},
      // Outside print-from-file mode the open document is printed.
      {"a document open, a source path", text.c_str(), docx, 2, 1, false},
  };
  int i = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KrCloseDocument();
    if (r.open != nullptr) {
      ASSERT_EQ(KrLoadDocument(r.open, nullptr, kr_test::CallbackA), 1);
    }
    const std::string folder = m_dir + "/out" + std::to_string(i++);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    Recorder::get().clear();
    EXPECT_EQ(Print(r.source, r.option, folder, r.pages), r.result);
    EXPECT_EQ(ctx->m_status.nPrintState, 12292);
    if (r.result == 0) {
      EXPECT_EQ(CountPrinted(folder), 0);
      continue;
    }
    ASSERT_NE(ctx->m_pDocument, nullptr);
    const std::string current = ctx->m_docOptions.szPath;
    EXPECT_EQ(current, r.printsSource ? r.source : std::string(r.open));
    // Every page of the printed document, and only those.
    EXPECT_EQ(CountPrinted(folder), r.printed >= 0 ? r.printed : KrGetPageCount());
    EXPECT_GE(KrGetPageCount(), r.printsSource ? 3 : 1);
  }
}

TEST_F(PrintJobTest, TheProgressObjectRestoresTheEngineAndReportsTheEnd) {
  const std::string docx = KrCorpusDir() + "/docx/Headers.docx";
  if (!Exists(docx)) GTEST_SKIP() << "corpus file missing";
  ASSERT_EQ(KrLoadDocument(docx.c_str(), nullptr, kr_test::CallbackA), 1);
  KrLoadRemainingPages();
  struct Row {
    const char* name;
    bool goodFolder;
    int32_t result;
    int32_t mode;  // the notice's first word: 2 printed, 0 failed
  } rows[] = {{"printed", true, 1, 2}, {"no folder to write to", false, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const int32_t resolution = KrGetEngineSetting();
    const int32_t width = ctx->m_nCurScreenWidth, height = ctx->m_nCurScreenHeight;
    const std::string folder = r.goodFolder ? m_dir : m_dir + "/no/such/folder";
    Recorder::get().clear();
    EXPECT_EQ(Print("", 2, folder), r.result);
    const auto notices = EndNotices();
    ASSERT_EQ(notices.size(), 1u) << "one end notice from the progress object";
    EXPECT_EQ(notices[0].value, 12292);
    EXPECT_EQ(notices[0].first, r.mode);
    EXPECT_EQ(KrGetEngineSetting(), resolution);
    EXPECT_EQ(ctx->m_nCurScreenWidth, width);
    EXPECT_EQ(ctx->m_nCurScreenHeight, height);
    KrCommandState* state = KrCurrentCommandState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->nPrintSize[0][0], width);
    EXPECT_EQ(state->nPrintSize[1][1], height);
    // Nothing is left on the thread for a later end to run.
    Recorder::get().clear();
    KrRunThreadEndCommand();
    EXPECT_TRUE(EndNotices().empty());
  }
}

}  // namespace

// The host's text queries on a thread of their own while the engine side
// moves between pages, paints them, selects and searches: every query sees
// whole text pages and the right text (run under ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "KrCorpusFiles.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/PdfViewer.h"
#include "pdf/viewer/PdfViewerGlue.h"
#include "pdf/viewer/PdfViewerHostApi.h"
#include "tests/common/KrTestHeap.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

int32_t NoHost(void*, intptr_t, void*) { return 0; }

class PdfViewerThreadsTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    PdfViewerInstall();
  }
  void TearDown() override {
    PdfViewerClose();
    KrTestHeap::TearDown();
  }
};

TEST_F(PdfViewerThreadsTest, TextQueriesOnTheHostThreadWhilePagesPaint) {
  const std::string path = KrCorpusDir() + "/pdf/qpdf-lin1.pdf";
  ASSERT_NE(PdfViewerLoad(path.c_str(), nullptr, &NoHost, nullptr), nullptr);
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0}, answered{0};
  // The host: page texts (more pages than the cache keeps, so pages go out
  // of it while the engine side reads them), the selection, the outline.
  std::thread host([&] {
    for (int i = 0; !done.load() || i < 60; ++i) {
      if (KrHasPDFText() != 1) ++wrong;
      const int32_t page = 1 + (i * 7) % 30;
      char* text = KrGetPDFText(page);
      const std::string want = "Potato " + std::to_string(page - 1);
      if (text == nullptr || std::strstr(text, want.c_str()) == nullptr) ++wrong;
      KrReleaseData(text, 0);
      char mark[64];
      PdfViewerGetMarkString(mark, sizeof mark);
      if (mark[0] != 0 && std::strncmp(mark, "Potato", 6) != 0) ++wrong;
      KrGetPDFTOCCount(0);
      ++answered;
      if (i > 2000) break;
    }
  });
  // The engine side: to a page (which paints it), select it all, search.
  for (int round = 0; round < 40; ++round) {
    const int32_t page = 1 + (round * 11) % 30;
    PdfViewerQuery(12, page, 0, -1, nullptr);
    PdfViewerQuery(38, 0, 0, -1, nullptr);
    KrPdfSearchRecord find = {};
    std::strcpy(find.text, round % 2 == 0 ? "Potato 2" : "missing");
    find.direction = round % 3 == 0 ? 1 : 0;
    PdfViewerQuery(25, 0, 0, -1, &find);
  }
  done = true;
  host.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GE(answered.load(), 60);
}

}  // namespace

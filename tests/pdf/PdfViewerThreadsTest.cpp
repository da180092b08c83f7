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
#include "pdf/viewer/PdfViewer.h"
#include "pdf/viewer/PdfViewerHostApi.h"
#include "tests/common/KrTestHeap.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

int32_t NoHost(void*, intptr_t, void*) { return 0; }

// The host's pen mode (type 1280, the tool at +2) and pointer action (type
// 284: the action at +4, x at +8, y at +12) records.
void PenMode(uint16_t tool) {
  uint8_t r[32] = {};
  const uint16_t type = 1280;
  std::memcpy(r, &type, 2);
  std::memcpy(r + 2, &tool, 2);
  PdfViewerHandleEvent(r, &NoHost);
}
void Pointer(int32_t action, int32_t x, int32_t y) {
  uint8_t r[32] = {};
  const uint16_t type = 284;
  std::memcpy(r, &type, 2);
  std::memcpy(r + 4, &action, 4);
  std::memcpy(r + 8, &x, 4);
  std::memcpy(r + 12, &y, 4);
  PdfViewerHandleEvent(r, &NoHost);
}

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

// The engine side draws, retexts and removes annotations and moves between
// pages while the host reads the annotation list: the store and the list
// change only under the viewer's lock.
TEST_F(PdfViewerThreadsTest, AnnotationEditsWhileTheHostReadsTheList) {
  const std::string path = KrCorpusDir() + "/pdf/qpdf-lin1.pdf";
  ASSERT_NE(PdfViewerLoad(path.c_str(), nullptr, &NoHost, nullptr), nullptr);
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0}, answered{0};
  std::thread host([&] {
    for (int i = 0; !done.load() || i < 60; ++i) {
      KrGetPDFAnnotCount();
      KrPdfAnnotRecord r;
      for (int32_t k = 0; k < 50 && KrGetPDFAnnotListItem(k, &r) == 1; ++k) {
        if (r.nPageNum < 1 || r.nPageNum > 30) ++wrong;
      }
      KrHasPDFAnnots();
      KrHasPDFAnnotsForPage(1 + i % 30);
      KrIsPDFUpdated();
      ++answered;
      if (i > 2000) break;
    }
  });
  static const uint16_t kTools[] = {13, 9, 14, 15, 16};
  int32_t info[6] = {0, 0, 0, 0, 0, 0};
  for (int round = 0; round < 30; ++round) {
    if (round % 3 == 2) {
      PdfViewerQuery(12, 1 + (round * 7) % 30, 0, -1, nullptr);  // another page, painted
      PdfViewerQuery(12, 1, 0, -1, nullptr);
      continue;
    }
    PdfViewerGetPageInfo(1, info);
    const int32_t x = info[0] + info[2] / 4, y = info[1] + info[3] / 4;
    PenMode(kTools[round % 5]);
    Pointer(0, x, y);
    for (int i = 1; i < 6; ++i) Pointer(1, x + i * 10, y + i * 8);
    Pointer(2, x + 60, y + 48);
    PenMode(0);
    if (round % 4 == 1) {
      KrPdfAnnotEditRecord edit = {};
      const char* text = "words";
      edit.text = text;
      edit.text32 = uint32_t(uintptr_t(text));
      KrEditPDFAnnotation(&edit);
    }
    if (round % 5 == 4) KrRemovePDFAnnotation(1);
  }
  done = true;
  host.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GE(answered.load(), 60);
  EXPECT_EQ(KrHasPDFAnnots(), 1);
}

}  // namespace

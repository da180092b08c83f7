// The engine's search step on an open PDF document: the find record of the
// search command reaches the viewer's search with its text and options,
// and every step leaves the search state finished; on corpus documents a
// search ends on the page it started from, wraps once and stops when asked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/PdfViewer.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfViewer.h"
#include "pdf/viewer/PdfViewerGlue.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestPdf.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrEngineCommand.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// Two pages of Helvetica text: "Alpha beta" and "alphabet Gamma".
std::string WriteTwoPageText() {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  const char* font = "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
                     "/BaseFont /Helvetica >> >> >>";
  f.add(std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] ") + font +
        " /Contents 5 0 R >>");
  f.add(std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] ") + font +
        " /Contents 6 0 R >>");
  for (const char* text : {"(Alpha beta)", "(alphabet Gamma)"}) {
    const std::string content = std::string("BT /F1 12 Tf 20 100 Td ") + text + " Tj ET";
    f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
          "\nendstream");
  }
  f.finish();
  const std::string path =
      ::testing::TempDir() + "/pdf-findtext-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  return path;
}

// A search command (code 13) as the search handler builds it outside
// workbooks, `payload` bytes long.
std::vector<uint8_t> FindCommand(const std::string& text, int matchCase, int wholeWord,
                                 int backward, uint32_t payload = 548) {
  std::vector<uint8_t> bytes(kKrCommandPayloadOffset + 548);
  KrInitCommand(bytes.data(), 13, KrCommandSize(12 + payload), 10, nullptr);
  uint8_t* p = KrPayload(bytes.data());
  std::memcpy(p, text.data(), std::min<size_t>(text.size(), 255));
  KrPutU16(p, 256, static_cast<uint16_t>(matchCase));
  KrPutU16(p, 258, static_cast<uint16_t>(wholeWord));
  KrPutU16(p, 260, static_cast<uint16_t>(backward));
  return bytes;
}

class PdfFindTextTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    PdfViewerInstall();
    m_path = WriteTwoPageText();
  }
  void TearDown() override {
    PdfViewerClose();
    KrSetFileFormat(0);
    std::remove(m_path.c_str());
    KrTestHeap::TearDown();
  }
  PdfDocView* open() {
    if (PdfViewerLoad(m_path.c_str(), nullptr, nullptr, nullptr) == nullptr) return nullptr;
    KrSetFileFormat(12);
    return static_cast<PdfViewer*>(PdfViewerCurrent())->pageView()->controller();
  }
  std::string m_path;
};

TEST_F(PdfFindTextTest, TheFindRecordReachesTheViewersSearch) {
  struct Case {
    const char* text;
    int matchCase, wholeWord, backward;
    int32_t hitPage;  // 0: no hit
  };
  const Case cases[] = {
      {"beta", 0, 0, 0, 1},
      {"gamma", 0, 0, 0, 2},
      {"ALPHA", 1, 0, 0, 0},      // the case of both words differs
      {"Gamma", 1, 0, 0, 2},
      {"alphabet", 0, 1, 0, 2},   // whole word: not inside "Alpha beta"
      {"Alpha", 0, 1, 1, 1},      // backward from page 1 wraps round to page 1
      {"missing", 0, 0, 0, 0},
      {"   ", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PdfDocView* view = open();
    ASSERT_NE(view, nullptr);
    std::vector<uint8_t> command = FindCommand(c.text, c.matchCase, c.wholeWord, c.backward);
    KrGetContext()->m_status.nSearchState = 8192;
    EXPECT_EQ(KrFindText(reinterpret_cast<KrEngineCommand*>(command.data())), 1);
    EXPECT_EQ(KrGetContext()->m_status.nSearchState, 8196);
    const PdfTextHit* hit = view->currentHit();
    EXPECT_EQ(hit != nullptr ? hit->page : 0, c.hitPage);
    PdfViewerClose();
  }
}

TEST_F(PdfFindTextTest, ARepeatedFindStepsOnToTheNextHit) {
  PdfDocView* view = open();
  ASSERT_NE(view, nullptr);
  std::vector<uint8_t> command = FindCommand("alpha", 0, 0, 0);
  auto* cmd = reinterpret_cast<KrEngineCommand*>(command.data());
  ASSERT_EQ(KrFindText(cmd), 1);
  ASSERT_NE(view->currentHit(), nullptr);
  EXPECT_EQ(view->currentHit()->page, 1);
  ASSERT_EQ(KrFindText(cmd), 1);
  ASSERT_NE(view->currentHit(), nullptr);
  EXPECT_EQ(view->currentHit()->page, 2);
}

// Nothing is searched, and the step still ends (1) so that its job's
// completion tells the host.
TEST_F(PdfFindTextTest, WithoutAPdfOrAWholeRecordNothingIsSearched) {
  PdfDocView* view = open();
  ASSERT_NE(view, nullptr);
  // A record cut before its flags.
  std::vector<uint8_t> shortCommand = FindCommand("beta", 0, 0, 0, 200);
  KrGetContext()->m_status.nSearchState = 8193;
  EXPECT_EQ(KrFindText(reinterpret_cast<KrEngineCommand*>(shortCommand.data())), 1);
  EXPECT_EQ(KrGetContext()->m_status.nSearchState, 8196);
  EXPECT_EQ(view->currentHit(), nullptr);
  EXPECT_EQ(KrFindText(nullptr), 1);
  // Another document kind: the PDF viewer is not asked.
  KrSetFileFormat(1);
  std::vector<uint8_t> command = FindCommand("beta", 0, 0, 0);
  EXPECT_EQ(KrFindText(reinterpret_cast<KrEngineCommand*>(command.data())), 1);
  EXPECT_EQ(KrGetContext()->m_status.nSearchState, 8196);
  EXPECT_EQ(view->currentHit(), nullptr);
}

}  // namespace

namespace {

// The search on corpus documents, straight on the controller: where it
// ends, how often it wraps, and a stop asked for by the host.
class SearchHost : public PdfDocHost {
 public:
  bool isAborted() override {
    ++asked;
    return abortAt > 0 && asked >= abortAt;
  }
  int32_t asked = 0, abortAt = 0;
};

class NullSink : public PdfBackendSink {
 public:
  void notify(int32_t, int32_t) override {}
};

class PdfSearchEndTest : public KrTestHeap {
 protected:
  void TearDown() override {
    delete view;
    KrTestHeap::TearDown();
  }
  void open(const char* name) {
    delete view;
    view = new PdfDocView(400, 600);
    const std::string path = KrCorpusDir() + "/pdf/" + name;
    ASSERT_NE(view->open(&host, &sink, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
              nullptr);
  }
  SearchHost host;
  NullSink sink;
  PdfDocView* view = nullptr;
};

TEST_F(PdfSearchEndTest, AMissingWordEndsInBothDirectionsOnTheStartPage) {
  struct Case {
    const char* file;
    int32_t start;
  } const cases[] = {{"pdfium-about_blank.pdf", 1}, {"pdfium-hello_world.pdf", 1},
                     {"qpdf-lin1.pdf", 1},          {"qpdf-lin1.pdf", 17},
                     {"qpdf-lin1.pdf", 30}};
  for (const Case& c : cases) {
    for (int32_t direction : {0, 1}) {
      SCOPED_TRACE(std::string(c.file) + " from " + std::to_string(c.start) +
                   (direction == 0 ? " forward" : " backward"));
      open(c.file);
      view->gotoPage(c.start, nullptr, true);  // the page in view, not only current
      EXPECT_FALSE(view->findText("zanzibar", direction, false, false));
      EXPECT_EQ(view->searchStatus(), 2);
      EXPECT_EQ(view->getCurrentPage(), c.start);
      EXPECT_EQ(view->currentHit(), nullptr);
      // Asked again, it searches afresh and ends the same way.
      EXPECT_FALSE(view->findText("zanzibar", direction, false, false));
      EXPECT_EQ(view->searchStatus(), 2);
      EXPECT_EQ(view->getCurrentPage(), c.start);
    }
  }
}

TEST_F(PdfSearchEndTest, AFoundWordWrapsOnceThenEndsOnTheStartPage) {
  // "Potato 1" is on page 2 and on pages 11 to 20 ("Potato 10" ...): from
  // page 25 forward the search wraps once to page 2 and ends after page 20.
  open("qpdf-lin1.pdf");
  view->gotoPage(25, nullptr, true);
  std::vector<int32_t> pages;
  while (view->findText("Potato 1", 0, false, false) && pages.size() < 40) {
    EXPECT_EQ(view->searchStatus(), 1);
    pages.push_back(view->currentHit()->page);
    EXPECT_EQ(view->getCurrentPage(), pages.back());
  }
  std::vector<int32_t> want = {2};
  for (int32_t p = 11; p <= 20; ++p) want.push_back(p);
  EXPECT_EQ(pages, want);
  EXPECT_EQ(view->searchStatus(), 16);
  EXPECT_EQ(view->getCurrentPage(), 25);
  // Backward the same hits come the other way round.
  pages.clear();
  while (view->findText("Potato 1", 1, false, false) && pages.size() < 40) {
    pages.push_back(view->currentHit()->page);
  }
  EXPECT_EQ(pages, std::vector<int32_t>(want.rbegin(), want.rend()));
  EXPECT_EQ(view->getCurrentPage(), 25);
  // Turned round half-way, the search ends on the page it turned on.
  pages.clear();
  // Each hit glides into view; the search goes on from where it came to.
  static uint32_t now = 0;
  view->animator().clock = [] { return now += 1000; };
  auto glide = [&] {
    for (int i = 0; i < 10 && view->animator().isRunning(); ++i) view->animator().step();
  };
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(view->findText("Potato 1", 0, false, false));
    glide();
  }
  ASSERT_EQ(view->getVisiblePage(), 13);  // hits on 2, 11, 12 and 13
  while (view->findText("Potato 1", 1, false, false) && pages.size() < 40) {
    pages.push_back(view->currentHit()->page);
    glide();
  }
  view->animator().clock = nullptr;
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.front(), 12);
  EXPECT_EQ(view->searchStatus(), 16);
  EXPECT_EQ(view->getCurrentPage(), 13);
  // One page, two hits ("Hello, world!" and "Goodbye, world!"): each shown
  // once, then the end.
  open("pdfium-hello_world.pdf");
  ASSERT_TRUE(view->findText("world", 0, false, false));
  const int32_t first = view->currentHit()->first;
  ASSERT_TRUE(view->findText("world", 0, false, false));
  EXPECT_GT(view->currentHit()->first, first);
  EXPECT_FALSE(view->findText("world", 0, false, false));
  EXPECT_EQ(view->searchStatus(), 16);
  EXPECT_EQ(view->getCurrentPage(), 1);
}

// A search starts from the page in view, also when a drag brought it there
// without making it the current page.
TEST_F(PdfSearchEndTest, ASearchStartsOnThePageUnderTheScrollOrigin) {
  open("qpdf-lin1.pdf");
  view->getDocument()->setViewMode(kPdfLayoutContinuous, false);
  view->setZoom(0, 100, nullptr, 0);
  const int32_t top = view->layout()->pageRect(17, false).top;
  view->scrollBy(0, top + 5 - view->getDocument()->scrollY, 1, false);
  ASSERT_EQ(view->getVisiblePage(), 17);
  ASSERT_EQ(view->getCurrentPage(), 1);  // a drag leaves the current page
  ASSERT_TRUE(view->findText("Potato 1", 0, false, false));
  EXPECT_EQ(view->currentHit()->page, 17);
}

TEST_F(PdfSearchEndTest, AStopStopsTheSearchAtTheNextCheckpoint) {
  open("qpdf-lin1.pdf");
  host.asked = 0;
  host.abortAt = 2;  // the first ask is at the start; the second at the 20th page
  EXPECT_FALSE(view->findText("zanzibar", 0, false, false));
  EXPECT_EQ(host.asked, 2);
  // Pages up to the checkpoint were read, none after it.
  EXPECT_NE(view->backend()->heldTextPage(19), nullptr);
  EXPECT_EQ(view->backend()->heldTextPage(20), nullptr);
  EXPECT_EQ(view->backend()->heldTextPage(21), nullptr);
  EXPECT_EQ(view->getCurrentPage(), 1);
  // A stop asked for before the search starts searches nothing.
  host.asked = 0;
  host.abortAt = 1;
  EXPECT_FALSE(view->findText("Potato", 0, false, false));
  EXPECT_EQ(view->currentHit(), nullptr);
}

}  // namespace

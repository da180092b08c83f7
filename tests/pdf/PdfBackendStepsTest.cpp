// The backend's page work around the recording: a recorded page asks for
// its text, the text step builds it and tells it, the page in view gets it
// at once when asked, the links over the text are attached to it, pages
// are classified by their script, and the annotated pages are prepared
// once per document.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "pdf/PdfOperatorTable.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "pdf/viewer/PdfPageTable.h"
#include "pdf/viewer/PdfTextPage.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestPdf.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

struct Page {
  std::string text;    // shown at (20, 100)
  std::string annots;  // the page's Annots entry, empty for none
  bool hebrew = false; // F1 names "A" to "C" Hebrew letters
};

// One page per entry, 200 x 200 points; the file's path.
std::string WritePdf(const std::string& tag, const std::vector<Page>& pages) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  f.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  for (size_t i = 0; i < pages.size(); ++i) {
    const Page& p = pages[i];
    const std::string font =
        p.hebrew ? std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << "
                               "/Differences [65 /afii57664 /afii57665 /afii57666] >> >>")
                 : std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.add(std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /") +
          (p.hebrew ? "F2 " : "F1 ") + font +
          " >> >> " + (p.annots.empty() ? "" : "/Annots " + p.annots) + " /Contents " +
          std::to_string(4 + 2 * i) + " 0 R >>");
    const std::string content =
        std::string("BT /") + (p.hebrew ? "F2" : "F1") + " 12 Tf 20 100 Td (" + p.text + ") Tj ET";
    f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  f.finish();
  const std::string path =
      ::testing::TempDir() + "/pdf-backend-steps-" + std::to_string(getpid()) + "-" + tag + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  return path;
}

class Sink : public PdfBackendSink {
 public:
  void notify(int32_t code, int32_t argument) override { codes.push_back({code, argument}); }
  int32_t count(int32_t code, int32_t page) const {
    int32_t n = 0;
    for (const auto& c : codes) n += c.first == code && c.second == page ? 1 : 0;
    return n;
  }
  std::vector<std::pair<int32_t, int32_t>> codes;
};

class PdfBackendStepsTest : public KrTestHeap {
 protected:
  void TearDown() override {
    for (const std::string& p : paths) std::remove(p.c_str());
    KrTestHeap::TearDown();
  }
  bool open(PdfDocBackend* b, const std::vector<Page>& pages, Sink* sink) {
    paths.push_back(WritePdf(std::to_string(paths.size()), pages));
    return b->openFile(paths.back().c_str(), nullptr, sink);
  }
  static int32_t queuedText(const PdfDocBackend& b, int32_t page) {
    int32_t n = 0;
    for (int32_t i = 0; i < b.queuedRequests(); ++i) {
      const PdfQueuedRequest* r = b.queuedRequest(i);
      n += r->kind == 2 && r->page == page ? 1 : 0;
    }
    return n;
  }
  std::vector<std::string> paths;
};

const char* const kLink =
    "[<< /Type /Annot /Subtype /Link /Rect [15 95 60 115] /A << /S /URI /URI (http://a.example) >> >>]";

TEST_F(PdfBackendStepsTest, ARecordedPageAsksForItsTextWhichTheTextStepBuildsWithItsLinks) {
  PdfDocBackend b(0, 16000000, 5, 0, 0, 1);
  Sink sink;
  ASSERT_TRUE(open(&b, {{"Hello", kLink}, {"World", kLink}, {"Third", ""}}, &sink));
  // Recorded: nothing more is asked for yet.
  b.requestMainRender(1, 1, 300, 300, 96, 96, 0, 0, 0, 1, 0);
  ASSERT_TRUE(b.runNextRequest());
  ASSERT_TRUE(b.pageTable()->isReady(1, 1));
  EXPECT_FALSE(b.hasCompleteText(1));
  EXPECT_EQ(sink.count(kPdfNotifyNotRendered, 1), 0);
  // Asked again while recorded: its text is asked for, the page is not
  // told as recorded already.
  sink.codes.clear();
  b.requestMainRender(1, 1, 300, 300, 96, 96, 0, 0, 0, 1, 0);
  ASSERT_TRUE(b.runNextRequest());
  EXPECT_EQ(queuedText(b, 1), 1);
  EXPECT_EQ(sink.count(kPdfNotifyNotRendered, 1), 0);
  EXPECT_FALSE(b.hasCompleteText(1));
  // The text step builds it, tells it and attaches its link.
  ASSERT_TRUE(b.runNextRequest());
  ASSERT_TRUE(b.hasCompleteText(1));
  EXPECT_EQ(sink.count(kPdfNotifyTextReady, 1), 1);
  const PdfTextPage* text = b.heldTextPage(1);
  ASSERT_TRUE(text->hasLinkList());
  ASSERT_EQ(text->linkCount(), 1);
  EXPECT_EQ(text->linkAt(0).kind, 3);
  EXPECT_STREQ(text->linkAt(0).uri, "http://a.example");
  EXPECT_LT(text->linkAt(0).first, text->linkAt(0).end);
  // With its text kept, the page is told as recorded and nothing is asked.
  sink.codes.clear();
  b.requestMainRender(1, 1, 300, 300, 96, 96, 0, 0, 0, 1, 0);
  ASSERT_TRUE(b.runNextRequest());
  EXPECT_EQ(sink.count(kPdfNotifyNotRendered, 1), 1);
  EXPECT_EQ(queuedText(b, 1), 0);
  // A text request for a page with complete text does nothing.
  b.requestText(3, 1, 0, 1);
  sink.codes.clear();
  ASSERT_TRUE(b.runNextRequest());
  EXPECT_TRUE(sink.codes.empty());

  // The page in view asked with b2 gets its text at once; its link list is
  // left out with b0 set on a text request.
  sink.codes.clear();
  b.requestMainRender(1, 2, 300, 300, 96, 96, 0, 0, 0, 1, 1);
  ASSERT_TRUE(b.runNextRequest());
  EXPECT_TRUE(b.hasCompleteText(2));
  EXPECT_EQ(sink.count(kPdfNotifyTextReady, 2), 1);
  EXPECT_EQ(b.renderPhase(), 0);
  EXPECT_TRUE(b.heldTextPage(2)->hasLinkList());
  // A text request for a page not recorded builds nothing.
  b.requestText(3, 3, 1, 1);
  ASSERT_TRUE(b.runNextRequest());
  EXPECT_FALSE(b.hasCompleteText(3));
  b.requestMainRender(1, 3, 300, 300, 96, 96, 0, 0, 1, 1, 0);  // b0: no link list
  ASSERT_TRUE(b.runNextRequest());
  b.requestText(3, 3, 1, 1);
  ASSERT_TRUE(b.runNextRequest());
  ASSERT_TRUE(b.hasCompleteText(3));
  EXPECT_FALSE(b.heldTextPage(3)->hasLinkList());
}

TEST_F(PdfBackendStepsTest, PagesOfRightToLeftTextAreNotReflowableWhileClassifying) {
  PdfDocBackend b(0, 16000000, 5, 0, 0, 1);
  ASSERT_TRUE(open(&b, {{"Hello", ""}, {"ABC", "", true}, {"Later", ""}}, nullptr));
  for (int32_t p = 1; p <= 2; ++p) {
    b.renderPage(p, 300, 300, 0, false);
    EXPECT_EQ(b.pageClass(p), 0) << p;
    EXPECT_NE(b.textPage(p), nullptr);
  }
  EXPECT_EQ(b.pageClass(1), 2);
  EXPECT_EQ(b.pageClass(2), 1);
  struct Case {
    bool classify;
    int32_t page, reflowable;
  } const cases[] = {{false, 1, 1}, {false, 2, 1}, {true, 1, 1}, {true, 2, 0}, {true, 3, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(b.setClassifyEnabled(c.classify), 1);
    EXPECT_EQ(b.isReflowable(c.page), c.reflowable) << c.classify << " " << c.page;
  }
  // Closing forgets the classes and switches classifying off: the page
  // of the document opened again reflows.
  b.close();
  EXPECT_EQ(b.pageClass(1), 0);
  ASSERT_TRUE(b.openFile(paths.back().c_str(), nullptr, nullptr));
  b.renderPage(2, 300, 300, 0, false);
  ASSERT_NE(b.textPage(2), nullptr);
  EXPECT_EQ(b.pageClass(2), 1);
  EXPECT_EQ(b.isReflowable(2), 1);
}

TEST_F(PdfBackendStepsTest, AnnotatedPagesArePreparedOncePerDocument) {
  PdfDocBackend b(0, 16000000, 5, 0, 0, 1);
  const char* highlight =
      "[<< /Type /Annot /Subtype /Highlight /Rect [15 95 60 115] /QuadPoints [15 115 60 115 15 95 60 95] >>]";
  const char* widget = "[<< /Type /Annot /Subtype /Widget /Rect [15 95 60 115] >>]";
  const char* square = "[<< /Type /Annot /Subtype /Square /Rect [15 15 60 60] >>]";
  ASSERT_TRUE(open(&b, {{"One", ""}, {"Two", highlight}, {"Three", widget}, {"Four", square}}, nullptr));
  EXPECT_EQ(b.prepareAnnotatedPages(), 1);
  const bool prepared[4] = {false, true, false, true};
  for (int32_t p = 1; p <= 4; ++p) {
    EXPECT_EQ(b.pageTable()->isReady(p, 1), prepared[p - 1]) << p;
    EXPECT_EQ(b.hasCompleteText(p), prepared[p - 1]) << p;
    EXPECT_EQ(b.annotStore()->hasPage(p), prepared[p - 1]) << p;
  }
  EXPECT_EQ(b.prepareAnnotatedPages(), 0);  // once
  // A document without such pages prepares none.
  PdfDocBackend plain(0, 16000000, 5, 0, 0, 1);
  ASSERT_TRUE(open(&plain, {{"One", widget}}, nullptr));
  EXPECT_EQ(plain.prepareAnnotatedPages(), 0);
  EXPECT_FALSE(plain.pageTable()->isReady(1, 1));
}

}  // namespace

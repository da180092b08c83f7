// The engine's search step on an open PDF document: the find record of the
// search command reaches the viewer's search with its text and options,
// and every step leaves the search state finished.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/PdfOperatorTable.h"
#include "pdf/PdfViewer.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfViewer.h"
#include "pdf/viewer/PdfViewerGlue.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestPdf.h"
#include "viewer/KrCommandSeams.h"
#include "viewer/KrEngineCommand.h"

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

TEST_F(PdfFindTextTest, WithoutAPdfOrAWholeRecordNothingIsSearched) {
  PdfDocView* view = open();
  ASSERT_NE(view, nullptr);
  // A record cut before its flags.
  std::vector<uint8_t> shortCommand = FindCommand("beta", 0, 0, 0, 200);
  KrGetContext()->m_status.nSearchState = 8193;
  EXPECT_EQ(KrFindText(reinterpret_cast<KrEngineCommand*>(shortCommand.data())), 0);
  EXPECT_EQ(KrGetContext()->m_status.nSearchState, 8196);
  EXPECT_EQ(view->currentHit(), nullptr);
  EXPECT_EQ(KrFindText(nullptr), 0);
  // Another document kind: the PDF viewer is not asked.
  KrSetFileFormat(1);
  std::vector<uint8_t> command = FindCommand("beta", 0, 0, 0);
  EXPECT_EQ(KrFindText(reinterpret_cast<KrEngineCommand*>(command.data())), 0);
  EXPECT_EQ(KrGetContext()->m_status.nSearchState, 8196);
  EXPECT_EQ(view->currentHit(), nullptr);
}

}  // namespace

// The host's queries of the open PDF document: annotations of the pages and
// their records, saving permission and unsaved changes, document
// information, page text, selection and rectangles for the view; every one
// harmless without a PDF document.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "pdf/PdfOperatorTable.h"
#include "pdf/PdfViewer.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfViewer.h"
#include "pdf/viewer/PdfViewerGlue.h"
#include "pdf/viewer/PdfViewerHostApi.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestPdf.h"
#include "viewer/KrHostMessage.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// A file whose page i has the annotation dictionaries annots[i] (written as
// objects of their own; an entry starting with "!" is the page's raw
// Annots value instead) and optionally an information dictionary.
std::string WriteAnnotPdf(const std::string& tag, const std::vector<std::vector<std::string>>& annots,
                          const std::string& info = "") {
  PdfTestFile f;
  f.bytes = "%PDF-1.4\n";
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  const int pages = static_cast<int>(annots.size());
  // Pages are objects 3 .. 2 + pages, then one content stream, then annotations.
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  f.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  int next = 3 + pages + 1;
  std::vector<std::string> pageAnnots;
  for (const auto& list : annots) {
    std::string value;
    if (!list.empty() && list[0][0] == '!') {
      value = list[0].substr(1);
    } else {
      value = "[";
      for (size_t k = 0; k < list.size(); ++k) value += " " + std::to_string(next++) + " 0 R";
      value += " ]";
    }
    pageAnnots.push_back(value);
  }
  for (int i = 0; i < pages; ++i) {
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents " +
          std::to_string(3 + pages) + " 0 R /Annots " + pageAnnots[i] + " >>");
  }
  const std::string content = "0 0 1 rg 10 10 50 50 re f";
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  for (const auto& list : annots) {
    if (!list.empty() && list[0][0] == '!') continue;
    for (const std::string& a : list) f.add(a);
  }
  std::string trailer = "/Root 1 0 R";
  if (!info.empty()) trailer += " /Info " + std::to_string(f.add(info)) + " 0 R";
  f.finish(trailer);
  const std::string path = ::testing::TempDir() + "/pdf-hostapi-" + tag + "-" +
                           std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << f.bytes;
  return path;
}

const char* const kLink = "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>";
const char* const kSquare = "<< /Type /Annot /Subtype /Square /Rect [200 150 100 50] /F 4 >>";
const char* const kPopup = "<< /Type /Annot /Subtype /Popup /Rect [0 0 50 50] >>";
const char* const kText = "<< /Type /Annot /Subtype /Text /Rect [20 30 40 60] >>";
const char* const kWidget = "<< /Type /Annot /Subtype /Widget /Rect [0 0 80 20] >>";

struct Delivery {
  int32_t code;
  intptr_t payload;
};
std::vector<Delivery> g_deliveries;

int32_t Host(void* message, intptr_t, void*) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  g_deliveries.push_back({m->nCode, reinterpret_cast<intptr_t>(m->pPayload)});
  return 7;
}

class PdfViewerHostApiTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    PdfViewerInstall();
    g_deliveries.clear();
  }
  void TearDown() override {
    PdfViewerClose();
    for (const std::string& p : m_files) std::remove(p.c_str());
    KrTestHeap::TearDown();
  }
  PdfViewer* load(const std::string& path) {
    m_files.push_back(path);
    if (PdfViewerLoad(path.c_str(), nullptr, &Host, nullptr) == nullptr) return nullptr;
    return static_cast<PdfViewer*>(PdfViewerCurrent());
  }
  std::vector<std::string> m_files;
};

TEST_F(PdfViewerHostApiTest, WithoutAPdfDocumentEveryQueryAnswersNone) {
  int32_t out[4] = {5, 5, 5, 5};
  KrPdfAnnotRecord record;
  std::memset(&record, 0x5A, sizeof record);
  EXPECT_EQ(KrHasPDFText(), 0);
  EXPECT_EQ(KrHasPDFAnnots(), 0);
  EXPECT_EQ(KrHasPDFAnnotsForPage(1), 0);
  EXPECT_EQ(KrIsPDFUpdated(), 0);
  EXPECT_EQ(KrIsPDFSaveAble(), 0);
  EXPECT_EQ(KrPDFSaveAnnots(nullptr), 0);
  EXPECT_EQ(KrSelectPdfObject(1), 0);
  EXPECT_EQ(KrGetPDFAnnotRectForView(1, 0, 0, 10, 10, 0, &out[0], &out[1], &out[2], &out[3]), 0);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(KrGetPDFAnnotCount(), 0);
  EXPECT_TRUE(g_deliveries.empty());
  EXPECT_EQ(KrGetPDFAnnotListItem(0, &record), 0);
  EXPECT_EQ(record.nPageNum, 0x5A5A5A5A);
  EXPECT_STREQ(KrGetPropString("Title"), "");
  EXPECT_EQ(KrGetPDFText(1), nullptr);
  EXPECT_EQ(KrGetScrollInfo_Pdf(out), 0);
  EXPECT_EQ(KrGetPDFTOCCount(0), 0);
  KrSetPDFAnnotMoveable(1);  // nothing to set
  KrReleaseData(nullptr, 0);
}

TEST_F(PdfViewerHostApiTest, AnnotationsOfThePagesLinksAndHelpersLeftOut) {
  PdfViewer* viewer = load(WriteAnnotPdf("annots", {{kLink},
                                                    {kSquare, kPopup, kLink},
                                                    {kWidget, kText},
                                                    {}}));
  ASSERT_NE(viewer, nullptr);
  struct Row {
    int32_t page, has;
  } rows[] = {{1, 0}, {2, 1}, {3, 1}, {4, 0}, {0, 0}, {5, 0}, {-1, 0}};
  for (const Row& r : rows) EXPECT_EQ(KrHasPDFAnnotsForPage(r.page), r.has) << "page " << r.page;
  EXPECT_EQ(KrHasPDFAnnots(), 1);

  // The count goes to the host as message 1545; the listing holds the markup
  // annotations in page order (no links, pop-ups or form fields).
  EXPECT_EQ(KrGetPDFAnnotCount(), 7);
  ASSERT_EQ(g_deliveries.size(), 1u);
  EXPECT_EQ(g_deliveries[0].code, 1545);
  EXPECT_EQ(g_deliveries[0].payload, 2);
  KrPdfAnnotRecord record;
  ASSERT_EQ(KrGetPDFAnnotListItem(0, &record), 1);
  EXPECT_EQ(record.nPageNum, 2);
  EXPECT_EQ(record.nIndex, 0);
  EXPECT_EQ(record.nType, 28);
  const float square[4] = {100, 50, 200, 150};  // normalised
  for (int k = 0; k < 4; ++k) EXPECT_EQ(record.rect[k], square[k]);
  EXPECT_EQ(record.nAnnotItem, 1u);
  ASSERT_EQ(KrGetPDFAnnotListItem(1, &record), 1);
  EXPECT_EQ(record.nPageNum, 3);
  EXPECT_EQ(record.nIndex, 0);  // the first one of its page
  EXPECT_EQ(record.nType, 26);
  std::memset(&record, 0x5A, sizeof record);
  EXPECT_EQ(KrGetPDFAnnotListItem(2, &record), 0);
  EXPECT_EQ(KrGetPDFAnnotListItem(-1, &record), 0);
  EXPECT_EQ(record.nPageNum, 0x5A5A5A5A);
}

TEST_F(PdfViewerHostApiTest, OnlyLinksOrDamagedArraysMeanNoAnnotations) {
  PdfViewer* viewer =
      load(WriteAnnotPdf("links", {{kLink, kLink}, {"!99 0 R"}, {"![ 1 2 /Name (text) ]"}, {"!7"}}));
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(KrHasPDFAnnots(), 0);
  for (int32_t page = 1; page <= 4; ++page) EXPECT_EQ(KrHasPDFAnnotsForPage(page), 0);
  // An empty list is not posted (the host reads no count of none).
  EXPECT_EQ(KrGetPDFAnnotCount(), 0);
  EXPECT_TRUE(g_deliveries.empty());
  KrPdfAnnotRecord record;
  EXPECT_EQ(KrGetPDFAnnotListItem(0, &record), 0);
  // The viewer stays usable.
  EXPECT_EQ(PdfViewerQuery(1, 0, 0, -1, nullptr), 1);
}

TEST_F(PdfViewerHostApiTest, SavingNeedsTheChangePermissionOrTheOwnerPassword) {
  PdfViewer* viewer = load(WriteAnnotPdf("save", {{}, {}}));
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(KrIsPDFSaveAble(), 1);
  PdfXRef* xref = viewer->pageView()->backend()->document()->getXRef();
  const uint8_t key[16] = {};
  xref->setEncryption(0xFFFC & ~8, false, key, 16, 2, 3, PdfCryptAlgorithm{});
  EXPECT_EQ(KrIsPDFSaveAble(), 0);
  xref->setEncryption(0xFFFC & ~8, true, key, 16, 2, 3, PdfCryptAlgorithm{});
  EXPECT_EQ(KrIsPDFSaveAble(), 1);
  // The file cannot be written back: saving says so.
  EXPECT_EQ(KrPDFSaveAnnots(nullptr), 0);
}

TEST_F(PdfViewerHostApiTest, AnObjectChangedInMemoryIsAnUnsavedChange) {
  PdfViewer* viewer = load(WriteAnnotPdf("updated", {{}}));
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(KrIsPDFUpdated(), 0);
  PdfObject value;
  value.initInt(5);
  viewer->pageView()->backend()->document()->getXRef()->setObject(&value, 1, 0);
  value.free();
  EXPECT_EQ(KrIsPDFUpdated(), 1);
}

TEST_F(PdfViewerHostApiTest, DocumentInformationAsUtf8) {
  // "Grüße" in UTF-16BE with its mark; the author in plain bytes.
  const std::string info =
      "<< /Title <FEFF0047007200FC00DF0065> /Author (Ann Lee) /Subject () >>";
  PdfViewer* viewer = load(WriteAnnotPdf("info", {{}}, info));
  ASSERT_NE(viewer, nullptr);
  EXPECT_STREQ(KrGetPropString("Title"), "Gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_STREQ(KrGetPropString("Author"), "Ann Lee");
  EXPECT_STREQ(KrGetPropString("Subject"), "");
  EXPECT_STREQ(KrGetPropString("Keywords"), "");
  EXPECT_STREQ(KrGetPropString(nullptr), "");
}

TEST_F(PdfViewerHostApiTest, PageTextIsATerminatedBufferTheHostReleases) {
  PdfViewer* viewer = load(WriteAnnotPdf("text", {{}, {}}));
  ASSERT_NE(viewer, nullptr);
  for (int32_t page : {1, 2, 3, 0}) {
    char* text = KrGetPDFText(page);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[0], 0);
    KrReleaseData(text, 0);
  }
  EXPECT_EQ(KrHasPDFText(), 0);
}

TEST_F(PdfViewerHostApiTest, RectanglesMapToTheViewAndTextModesNeedText) {
  PdfViewer* viewer = load(WriteAnnotPdf("rects", {{}, {}}));
  ASSERT_NE(viewer, nullptr);
  PdfPageView* view = viewer->pageView();
  int32_t expect[4];
  view->controller()->pageRectToView(1, 30, 60, 300, 150, expect);
  int32_t out[4] = {-7, -7, -7, -7};
  for (int32_t mode : {0, 3}) {
    ASSERT_EQ(KrGetPDFAnnotRectForView(1, 30, 60, 330, 210, mode, &out[0], &out[1], &out[2],
                                       &out[3]),
              1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], expect[k]) << "mode " << mode;
  }
  EXPECT_LT(out[0], out[2]);
  EXPECT_LT(out[1], out[3]);
  // Words and lines come from the page's text, which no page has here.
  std::fill(out, out + 4, -7);
  for (int32_t mode : {1, 2})
    EXPECT_EQ(KrGetPDFAnnotRectForView(1, 30, 60, 330, 210, mode, &out[0], &out[1], &out[2],
                                       &out[3]),
              0);
  // Pages outside the document and rectangles that are not numbers.
  EXPECT_EQ(KrGetPDFAnnotRectForView(3, 0, 0, 1, 1, 0, &out[0], &out[1], &out[2], &out[3]), 0);
  EXPECT_EQ(KrGetPDFAnnotRectForView(1, NAN, 0, 1, 1, 0, &out[0], &out[1], &out[2], &out[3]), 0);
  EXPECT_EQ(KrGetPDFAnnotRectForView(1, 0, 0, INFINITY, 1, 0, &out[0], &out[1], &out[2], &out[3]),
            0);
  EXPECT_EQ(out[0], -7);
  // Huge rectangles are kept inside 32 bits instead of wrapping.
  ASSERT_EQ(KrGetPDFAnnotRectForView(1, -3e9f, -3e9f, 3e9f, 3e9f, 0, &out[0], &out[1], &out[2],
                                     &out[3]),
            1);
  EXPECT_LT(out[0], out[2]);
}

TEST_F(PdfViewerHostApiTest, SelectionCommandsAndTheMovableOption) {
  PdfViewer* viewer = load(WriteAnnotPdf("select", {{}}));
  ASSERT_NE(viewer, nullptr);
  PdfDocView* controller = viewer->pageView()->controller();
  struct Row {
    uint8_t code;
    int32_t mode;
  } rows[] = {{2, 3}, {1, 4}, {9, 4}, {0, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(KrSelectPdfObject(r.code), 1);
    EXPECT_EQ(controller->selectionMode, r.mode) << "code " << int(r.code);
  }
  KrSetPDFAnnotMoveable(7);
  EXPECT_EQ(controller->annotsMovable, 1);
  KrSetPDFAnnotMoveable(0);
  EXPECT_EQ(controller->annotsMovable, 0);
  int32_t scroll[4] = {-1, -1, -1, -1};
  EXPECT_EQ(KrGetScrollInfo_Pdf(scroll), 1);
  EXPECT_GT(scroll[2], 0);
}

}  // namespace

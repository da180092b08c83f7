// The host's queries of the open PDF document: annotations of the pages and
// their records, saving permission and unsaved changes, document
// information, page text, selection and rectangles for the view; every one
// harmless without a PDF document.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "image/KrDib.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/PdfViewer.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/render/PdfBitmap.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfNoteIcon.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfViewer.h"
#include "pdf/viewer/PdfViewerGlue.h"
#include "pdf/viewer/PdfViewerHostApi.h"
#include "skia/SkiaBitmap.h"
#include "tests/KrCorpusFiles.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestPdf.h"
#include "viewer/kwp/KrEditorTextQueries.h"
#include "viewer/host/KrHostMessage.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// A file whose page i has the annotation dictionaries annots[i] (written as
// objects of their own; an entry starting with "!" is the page's raw
// Annots value instead) and optionally an information dictionary.
std::string WriteAnnotPdf(const std::string& tag,
                          const std::vector<std::vector<std::string>>& annots,
                          const std::string& info = "", const std::string& media = "[0 0 200 300]",
                          const std::string& content = "0 0 1 rg 10 10 50 50 re f") {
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
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox " + media + " /Contents " +
          std::to_string(3 + pages) + " 0 R /Annots " + pageAnnots[i] + " >>");
  }
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  for (const auto& list : annots) {
    if (!list.empty() && list[0][0] == '!') continue;
    for (const std::string& a : list) f.add(a);
  }
  std::string trailer = "/Root 1 0 R";
  if (!info.empty()) trailer += " /Info " + std::to_string(f.add(info)) + " 0 R";
  f.finish(trailer);
  const std::string path =
      ::testing::TempDir() + "/pdf-hostapi-" + tag + "-" + std::to_string(getpid()) + ".pdf";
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
  PdfViewer* viewer =
      load(WriteAnnotPdf("annots", {{kLink}, {kSquare, kPopup, kLink}, {kWidget, kText}, {}}));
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

// Each record carries its annotation's text as UTF-8 (the /Contents string
// in PDFDocEncoding, UTF-16 or UTF-8), counted past the links, pop-ups and
// form fields of its page; one without text carries none.
TEST_F(PdfViewerHostApiTest, EachAnnotationRecordCarriesItsText) {
  const std::string plain = "<< /Type /Annot /Subtype /Text /Rect [20 30 40 60] /Contents (Caf\\351 note) >>";
  const std::string utf16 =
      "<< /Type /Annot /Subtype /Square /Rect [0 0 9 9] /Contents <FEFF00480069002000E9> >>";
  const std::string utf8 = "<< /Type /Annot /Subtype /Square /Rect [0 0 9 9] /Contents <EFBBBF41C3A9> >>";
  PdfViewer* viewer = load(WriteAnnotPdf("annottext", {{kLink, plain, kPopup, utf16}, {kWidget, kText, utf8}}));
  ASSERT_NE(viewer, nullptr);
  struct Row {
    int32_t index, page, indexInPage;
    const char* text;  // null: none
  } rows[] = {{0, 1, 0, "Caf\xC3\xA9 note"}, {1, 1, 1, "Hi \xC3\xA9"}, {2, 2, 0, nullptr}, {3, 2, 1, "A\xC3\xA9"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.index);
    KrPdfAnnotRecord record;
    std::memset(&record, 0x5A, sizeof record);
    ASSERT_EQ(KrGetPDFAnnotListItem(r.index, &record), 1);
    EXPECT_EQ(record.nPageNum, r.page);
    EXPECT_EQ(record.nIndex, r.indexInPage);
    const char* text = KrPdfAnnotRecordText(record);
    if (r.text == nullptr) {
      EXPECT_EQ(text, nullptr);
      EXPECT_EQ(record.nText, 0u);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, r.text);
      EXPECT_EQ(record.nText, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text) & 0xFFFFFFFFu));
    }
  }
}

// What the annotation notices told, read while they are lent.
struct AnnotNotices {
  int32_t reported = 0, reportedIndex = -1, reportedNextPage = -1;
  int32_t navigated = 0, navEvent = 0, navMode = -1, foundPage = -1, foundIndex = -1;
  float navRect[4] = {0, 0, 0, 0};
} g_notices;

int32_t AnnotHost(void* message, intptr_t, void*) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  if (m->nEvent == 1537 && m->nCode == 1541) {
    const auto* n = static_cast<const KrPdfAnnotNotice*>(m->pPayload);
    ++g_notices.reported;
    g_notices.reportedIndex = n->current->index;
    g_notices.reportedNextPage = n->next != nullptr ? n->next->page : 0;
  } else if (m->nCode == 1550) {
    const auto* n = static_cast<const KrPdfAnnotNavNotice*>(m->pPayload);
    ++g_notices.navigated;
    g_notices.navEvent = m->nEvent;
    g_notices.navMode = n->mode;
    std::memcpy(g_notices.navRect, n->rect, sizeof n->rect);
    g_notices.foundPage = n->found != nullptr ? n->found->page : 0;
    g_notices.foundIndex = n->found != nullptr ? n->found->index : -1;
  }
  return 7;
}

TEST_F(PdfViewerHostApiTest, TheHostGoesToAnnotationsAndStepsThroughThem) {
  const std::string path = WriteAnnotPdf("annotnav", {{kSquare, kText}, {kLink}, {kText}});
  m_files.push_back(path);
  ASSERT_NE(PdfViewerLoad(path.c_str(), nullptr, &AnnotHost, nullptr), nullptr);
  PdfPageView* pv = static_cast<PdfViewer*>(PdfViewerCurrent())->pageView();
  g_notices = AnnotNotices();
  // The host's records carry the entries' words: the note's icon (Note,
  // as it names none) and a creation time.
  KrGetPDFAnnotCount();
  ASSERT_EQ(static_cast<PdfViewer*>(PdfViewerCurrent())->annots().count(), 3);
  KrPdfAnnotRecord record;
  ASSERT_EQ(KrGetPDFAnnotListItem(1, &record), 1);
  EXPECT_EQ(record.nType, 26);
  EXPECT_EQ(record.nSubType, 10);
  EXPECT_NE(record.nTime, 0);
  // All shown entries of the document, links left out.
  const PdfValueArray* all = pv->collectAllAnnotations();
  ASSERT_NE(all, nullptr);
  ASSERT_EQ(all->count, 3);
  EXPECT_EQ(static_cast<PdfAnnotEntry* const*>(all->data)[2]->page(), 3);
  EXPECT_EQ(pv->collectAllAnnotations()->count, 3);  // made afresh, the old list freed
  // Going to an annotation by its own rectangle selects it.
  const float own[4] = {0, 0, 0, 0};
  EXPECT_EQ(pv->gotoAnnotation(3, 0, 0, own), 1);
  EXPECT_EQ(pv->controller()->getCurrentPage(), 3);
  EXPECT_EQ(pv->controller()->selectedAnnot()[0], 3);
  EXPECT_EQ(pv->controller()->selectedAnnot()[1], 0);
  EXPECT_EQ(pv->gotoAnnotation(2, 0, 0, own), 0);  // the link is not walked
  // Navigation: next of the note on page 1 is the note on page 3, previous
  // of the first is none; mode 0 sends nothing.
  KrPdfAnnotNavRequest next = {1600, 1550, 2, 1, 1, {0, 0, 0, 0}};
  pv->postAnnotNavigation(next);
  ASSERT_EQ(g_notices.navigated, 1);
  EXPECT_EQ(g_notices.navEvent, 1600);
  EXPECT_EQ(g_notices.navMode, 2);
  EXPECT_EQ(g_notices.foundPage, 3);
  EXPECT_EQ(g_notices.foundIndex, 0);
  EXPECT_GT(g_notices.navRect[2], g_notices.navRect[0]);  // the note's own rectangle
  KrPdfAnnotNavRequest previous = {1600, 1550, 1, 1, 0, {1, 2, 3, 4}};
  pv->postAnnotNavigation(previous);
  ASSERT_EQ(g_notices.navigated, 2);
  EXPECT_EQ(g_notices.foundPage, 0);
  EXPECT_EQ(g_notices.navRect[3], 4.0f);  // the request's rectangle
  previous.mode = 0;
  pv->postAnnotNavigation(previous);
  EXPECT_EQ(g_notices.navigated, 2);
  // The editing notices: a rectangle, and two values (none for no value).
  g_deliveries.clear();
  PdfViewerClose();
  ASSERT_NE(PdfViewerLoad(path.c_str(), nullptr, &Host, nullptr), nullptr);
  PdfPageView* again = static_cast<PdfViewer*>(PdfViewerCurrent())->pageView();
  const int32_t words[4] = {1, 2, 3, 4};
  int32_t value = 9;
  again->postHostRect(words);
  again->postHostValueA(&value);
  again->postHostValueB(&value);
  again->postHostValueA(nullptr);
  again->postHostRect(nullptr);
  std::vector<int32_t> codes;
  for (const Delivery& d : g_deliveries) codes.push_back(d.code);
  EXPECT_EQ(codes, (std::vector<int32_t>{1554, 1541, 1541}));
  PdfViewerClose();
  ASSERT_NE(PdfViewerLoad(path.c_str(), nullptr, &AnnotHost, nullptr), nullptr);
  pv = static_cast<PdfViewer*>(PdfViewerCurrent())->pageView();
  // The controller's neighbours report reaches the host.
  pv->controller()->reportAnnotNeighbours(1, 0);
  ASSERT_EQ(g_notices.reported, 1);
  EXPECT_EQ(g_notices.reportedIndex, 0);
  EXPECT_EQ(g_notices.reportedNextPage, 1);
  PdfViewerClose();
}

TEST_F(PdfViewerHostApiTest, PagesDrawnWholeShowTheAnnotationsWithoutAppearances) {
  const std::string path = WriteAnnotPdf(
      "overlay", {{"<< /Type /Annot /Subtype /Highlight /Rect [20 200 180 260] /C [1 0 0] "
                   "/QuadPoints [20 260 180 260 20 200 180 200] >>"}});
  PdfViewer* viewer = load(path);
  ASSERT_NE(viewer, nullptr);
  krskia::SkiaBitmap bitmap;
  ASSERT_TRUE(bitmap.allocPixels(krskia::SkiaConfig::rgb565, 200, 300));
  ASSERT_TRUE(viewer->pageView()->drawPageInto(1, &bitmap));
  auto red = [&](int32_t x, int32_t y) {
    const uint16_t v = reinterpret_cast<const uint16_t*>(bitmap.row(y))[x];
    return ((v >> 11) & 31) > 28 && ((v >> 5) & 63) < 8 && (v & 31) < 4;
  };
  EXPECT_TRUE(red(100, 70));    // inside the highlight (points 230 up a 300-point page)
  EXPECT_FALSE(red(100, 150));  // below it
}

TEST_F(PdfViewerHostApiTest, OnlyLinksOrDamagedArraysMeanNoAnnotations) {
  PdfViewer* viewer = load(
      WriteAnnotPdf("links", {{kLink, kLink}, {"!99 0 R"}, {"![ 1 2 /Name (text) ]"}, {"!7"}}));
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
  // The document goes back over its own file.
  EXPECT_EQ(KrPDFSaveAnnots(nullptr), 1);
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

// A load that opened its document leaves event 2 for the host after the
// first paint, and the page view's current page in the engine's document.
TEST_F(PdfViewerHostApiTest, AnOpenedDocumentLeavesEventTwoForTheNextPaint) {
  PdfViewer* viewer = load(WriteAnnotPdf("opened", {{}, {}}));
  ASSERT_NE(viewer, nullptr);
  int32_t code = -1;
  EXPECT_EQ(viewer->pageView()->getPendingEvent(&code), nullptr);
  EXPECT_EQ(code, 2);
}

// A load sets the engine's progress out of 100 from 1, so the open's own
// steps move it (a total left at 0 from an earlier job held it still).
TEST_F(PdfViewerHostApiTest, ALoadCountsItsProgressOutOfAHundred) {
  for (int32_t before : {0, 100}) {
    context()->m_status.nProgressTarget = before;
    context()->m_status.nProgress = before;
    ASSERT_NE(load(WriteAnnotPdf("progress", {{}, {}, {}})), nullptr);
    EXPECT_EQ(context()->m_status.nProgressTarget, 100) << before;
    EXPECT_GE(context()->m_status.nProgress, 1) << before;
    EXPECT_LT(context()->m_status.nProgress, 100) << before;
  }
}

TEST_F(PdfViewerHostApiTest, DocumentInformationAsUtf8) {
  // "Grüße" in UTF-16BE with its mark; the author in plain bytes.
  const std::string info = "<< /Title <FEFF0047007200FC00DF0065> /Author (Ann Lee) /Subject () >>";
  PdfViewer* viewer = load(WriteAnnotPdf("info", {{}}, info));
  ASSERT_NE(viewer, nullptr);
  EXPECT_STREQ(KrGetPropString("Title"),
               "Gr\xC3\xBC\xC3\x9F"
               "e");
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

// The host asks for a page's text on its own thread, outside any engine
// work: a page whose drawing runs out of heap there ended the process
// ("throw outside of kib_try scope"). The call answers no text and the
// viewer goes on.
TEST_F(PdfViewerHostApiTest, PageTextOfAPageThatExhaustsTheHeapIsNone) {
  const std::string content = "0 0 1 rg 10 10 m 50 10 l 10 50 l f BT ET";
  PdfViewer* viewer = load(WriteAnnotPdf("exhausted", {{}}, "", "[0 0 200 300]", content));
  ASSERT_NE(viewer, nullptr);
  ASSERT_FALSE(KrHasRecoveryPoint());
  // Room for the document as it is and little more: the first path of the
  // page finds the heap too low to go on.
  heap()->limit = static_cast<int32_t>(bytesTaken()) + (256 << 10);
  char* text = KrGetPDFText(1);
  EXPECT_EQ(text, nullptr);
  KrReleaseData(text, 0);
  heap()->limit = 64 << 20;
  context()->m_status.nStatus = 1;
  text = KrGetPDFText(1);
  EXPECT_NE(text, nullptr) << "with room again the page gives its text";
  KrReleaseData(text, 0);
  EXPECT_EQ(KrHasPDFAnnots(), 0);
}

TEST_F(PdfViewerHostApiTest, AnnotationRectanglesOfNotesAreTheirIcons) {
  PdfViewer* viewer = load(WriteAnnotPdf("annotrects", {{}, {}}));
  ASSERT_NE(viewer, nullptr);
  PdfPageView* view = viewer->pageView();
  const float rect[4] = {30, 60, 330, 210};
  int32_t whole[4], corner[4];
  view->controller()->pageRectToView(1, 30, 60, 300, 150, whole);
  view->controller()->pageRectToView(1, 30, 60, 0, 0, corner);
  const int32_t side = PdfNoteIcons::kSide;
  struct Case {
    int32_t mode, kind, written;
    std::vector<float> want;
  } cases[] = {
      // Mode 3: a note is its icon at the corner, other kinds up to 26 none.
      {3, 26, 1, {float(corner[0]), float(corner[1]), float(corner[0] + side), float(corner[1] + side)}},
      {3, 2, 1, {0, 0, 0, 0}},
      {3, 9, 1, {0, 0, 0, 0}},
      // Kinds above 26 and other modes map the rectangle itself.
      {3, 28, 1, {float(whole[0]), float(whole[1]), float(whole[2]), float(whole[3])}},
      {0, 26, 1, {float(whole[0]), float(whole[1]), float(whole[2]), float(whole[3])}},
  };
  for (const Case& c : cases) {
    float out[4] = {-7, -7, -7, -7};
    const PdfAnnotRectRequest request = {1, rect, 1, c.mode, c.kind};
    ASSERT_EQ(view->getAnnotRectsForView(request, out, 1), c.written) << c.mode << "/" << c.kind;
    EXPECT_EQ(std::vector<float>(out, out + 4), c.want) << c.mode << "/" << c.kind;
  }
  // Outside the document or without room: nothing.
  float out[4] = {-7, -7, -7, -7};
  EXPECT_EQ(view->getAnnotRectsForView({5, rect, 1, 3, 26}, out, 1), 0);
  EXPECT_EQ(view->getAnnotRectsForView({1, rect, 1, 3, 26}, out, 0), 0);
  EXPECT_EQ(out[0], -7);
}

TEST_F(PdfViewerHostApiTest, RectanglesMapToTheViewAndTextModesNeedText) {
  PdfViewer* viewer = load(WriteAnnotPdf("rects", {{}, {}}));
  ASSERT_NE(viewer, nullptr);
  PdfPageView* view = viewer->pageView();
  int32_t expect[4];
  view->controller()->pageRectToView(1, 30, 60, 300, 150, expect);
  int32_t out[4] = {-7, -7, -7, -7};
  for (int32_t mode : {0, 3}) {
    ASSERT_EQ(
        KrGetPDFAnnotRectForView(1, 30, 60, 330, 210, mode, &out[0], &out[1], &out[2], &out[3]), 1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], expect[k]) << "mode " << mode;
  }
  EXPECT_LT(out[0], out[2]);
  EXPECT_LT(out[1], out[3]);
  // Words and lines come from the page's text, which no page has here.
  std::fill(out, out + 4, -7);
  for (int32_t mode : {1, 2})
    EXPECT_EQ(
        KrGetPDFAnnotRectForView(1, 30, 60, 330, 210, mode, &out[0], &out[1], &out[2], &out[3]), 0);
  // Pages outside the document and rectangles that are not numbers.
  EXPECT_EQ(KrGetPDFAnnotRectForView(3, 0, 0, 1, 1, 0, &out[0], &out[1], &out[2], &out[3]), 0);
  EXPECT_EQ(KrGetPDFAnnotRectForView(1, NAN, 0, 1, 1, 0, &out[0], &out[1], &out[2], &out[3]), 0);
  EXPECT_EQ(KrGetPDFAnnotRectForView(1, 0, 0, INFINITY, 1, 0, &out[0], &out[1], &out[2], &out[3]),
            0);
  EXPECT_EQ(out[0], -7);
  // Huge rectangles are kept inside 32 bits instead of wrapping.
  ASSERT_EQ(
      KrGetPDFAnnotRectForView(1, -3e9f, -3e9f, 3e9f, 3e9f, 0, &out[0], &out[1], &out[2], &out[3]),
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

// ---- Pages drawn into bitmaps of their own ---------------------------------

TEST(PdfLargePageDpiTest, PagesOverAnA4SheetAreDrawnCoarser) {
  const double mm = 2.83333;
  struct Row {
    double wmm, hmm;
    int32_t dpi, expect;
  } rows[] = {
      {210, 297, 300, 300},   // A4
      {300, 210, 300, 300},   // 63,000 mm2: one sheet still
      {297, 420, 300, 270},   // A3: two sheets, 0.9
      {420, 594, 200, 140},   // A2: four sheets, 0.7
      {841, 1189, 300, 30},   // A0: sixteen sheets, a tenth
      {5080, 5080, 300, 30},  // 200 inches square: still a tenth
      {0, 0, 300, 300},       // empty
      {-297, -420, 100, 90},  // boxes the other way round
  };
  for (const Row& r : rows) {
    EXPECT_EQ(PdfLargePageDpi(r.wmm * mm + std::copysign(0.001, r.wmm),
                              r.hmm * mm + std::copysign(0.001, r.hmm), r.dpi),
              r.expect)
        << r.wmm << " x " << r.hmm;
  }
  EXPECT_EQ(PdfLargePageDpi(NAN, 100, 300), 300);
  EXPECT_EQ(PdfLargePageDpi(1e30, 1e30, 300), 30);
}

TEST_F(PdfViewerHostApiTest, APageIntoABitmapFitsTheScreenByDefault) {
  // Red over the left half of an A4 page.
  PdfViewer* viewer =
      load(WriteAnnotPdf("bitmap", {{}}, "", "[0 0 595 842]", "1 0 0 rg 0 0 297 842 re f"));
  ASSERT_NE(viewer, nullptr);
  PdfPageView* view = viewer->pageView();
  view->setScreenSize(1000, 800);
  int32_t w300 = 0, h300 = 0;
  view->backend()->getPageSizeAt(1, 300, 300, &w300, &h300);
  ASSERT_EQ(h300, 3508);
  const int32_t d = std::min(300 * 1000 / w300, 300 * 800 / h300);
  ASSERT_EQ(d, 68);
  PdfBitmap* bitmap = view->renderPageToBitmap(1, -1, false);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->width(), w300 * 68 / 300);
  EXPECT_EQ(bitmap->height(), 795);
  EXPECT_FALSE(bitmap->hasAlpha());  // 5-6-5
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int da = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
      if (da > 24 || da < -24) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(bitmap->getPixel(10, 400), 0xFF0000u));
  EXPECT_TRUE(near(bitmap->getPixel(bitmap->width() - 10, 400), 0xFFFFFFu));
  delete bitmap;
  // An explicit resolution, and pages that are not there.
  bitmap = view->renderPageToBitmap(1, 72, false);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->height(), 3508 * 72 / 300);
  delete bitmap;
  EXPECT_EQ(view->renderPageToBitmap(2, 72, false), nullptr);
  EXPECT_EQ(view->renderPageToBitmap(0, 72, false), nullptr);
  EXPECT_EQ(view->renderPageToBitmap(1, 0, false), nullptr);
}

// Query 27: the page image at a resolution, as the viewer's painting and
// the print run ask for it; failures leave no image behind.
TEST_F(PdfViewerHostApiTest, APageImageAtAResolutionComesAsA16BitImage) {
  // Red over the left half of an A4 page.
  ASSERT_NE(load(WriteAnnotPdf("image27", {{}}, "", "[0 0 595 842]", "1 0 0 rg 0 0 297 842 re f")),
            nullptr);
  KrDib* image = nullptr;
  ASSERT_EQ(PdfViewerQuery(27, 1, 96, -1, &image), 1);
  ASSERT_NE(image, nullptr);
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  EXPECT_EQ(image->bitCount(), 16);
  EXPECT_EQ(w, 595 * 96 / 72);
  EXPECT_EQ(h, 842 * 96 / 72);
  // 5-6-5 pixels, first row at the top: red left, white right, at the top
  // and at the bottom.
  const auto* px = reinterpret_cast<const uint16_t*>(image->bits());
  for (int32_t y : {2, h / 2, h - 3}) {
    EXPECT_EQ(px[size_t(y) * w + 10], 0xF800u) << y;
    EXPECT_EQ(px[size_t(y) * w + w - 10], 0xFFFFu) << y;
  }
  delete image;

  struct Bad {
    int32_t page, dpi;
    bool record;
  } const kBad[] = {{0, 96, true}, {2, 96, true}, {-1, 96, true},
                    {1, 0, true},  {1, -5, true}, {1, 96, false}};
  for (const Bad& b : kBad) {
    KrDib* none = reinterpret_cast<KrDib*>(&w);  // must be cleared
    EXPECT_EQ(PdfViewerQuery(27, b.page, b.dpi, -1, b.record ? &none : nullptr), 0)
        << b.page << " " << b.dpi;
    if (b.record) EXPECT_EQ(none, nullptr) << b.page << " " << b.dpi;
  }
  PdfViewerClose();
  KrDib* none = nullptr;
  EXPECT_EQ(PdfViewerQuery(27, 1, 96, -1, &none), 0);
  EXPECT_EQ(none, nullptr);
}

TEST_F(PdfViewerHostApiTest, AnEmptyOrHugePageGivesNoBitmap) {
  PdfViewer* viewer = load(WriteAnnotPdf("empty", {{}}, "", "[0 0 0.4 300]"));
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->pageView()->renderPageToBitmap(1, 300, false), nullptr);
  EXPECT_EQ(viewer->pageView()->renderThumbnailOfPage(1, 100, 100, false), nullptr);
  PdfViewerClose();
  // 14,400 points square at 7,200 dpi would be 1.44 million pixels a side:
  // refused by the bitmap cap, not wrapped into a small buffer.
  viewer = load(WriteAnnotPdf("huge", {{}}, "", "[0 0 14400 14400]"));
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->pageView()->renderPageToBitmap(1, 7200, false), nullptr);
  // Drawn at the large-page rule's tenth it fits.
  PdfBitmap* bitmap = viewer->pageView()->renderPageToBitmap(1, 100, false);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->width(), 2000);
  delete bitmap;
}

TEST_F(PdfViewerHostApiTest, AThumbnailShowsItsAreaInTheAreasShape) {
  PdfViewer* viewer =
      load(WriteAnnotPdf("thumb", {{}}, "", "[0 0 200 100]", "1 0 0 rg 0 0 100 100 re f"));
  ASSERT_NE(viewer, nullptr);
  PdfPageView* view = viewer->pageView();
  // The whole page (2:1) into 100 x 100: 100 x 50, red on the left.
  PdfBitmap* thumb = view->renderThumbnailOfPage(1, 100, 100, true);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->width(), 100);
  EXPECT_EQ(thumb->height(), 50);
  EXPECT_EQ(thumb->getPixel(20, 25) & 0xF8F8F8u, 0xF80000u);
  EXPECT_EQ(thumb->getPixel(80, 25) & 0xF8F8F8u, 0xF8F8F8u);
  delete thumb;
  // Only the right half (in 1/7,200 inch): all paper. 7,200 x 40 / 10,000
  // gives 28 dpi, so 38 pixels.
  const int32_t right[4] = {10000, 0, 20000, 10000};
  thumb = view->renderThumbnail(1, 40, 40, right, true);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->width(), 38);
  EXPECT_EQ(thumb->height(), 38);
  EXPECT_EQ(thumb->getPixel(5, 20) & 0xF8F8F8u, 0xF8F8F8u);
  delete thumb;
  const int32_t left[4] = {0, 0, 10000, 10000};
  thumb = view->renderThumbnail(1, 40, 40, left, true);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->getPixel(33, 20) & 0xF8F8F8u, 0xF80000u);
  delete thumb;
  // Empty areas and sizes.
  const int32_t flat[4] = {0, 5, 100, 5};
  EXPECT_EQ(view->renderThumbnail(1, 40, 40, flat, true), nullptr);
  EXPECT_EQ(view->renderThumbnail(1, 0, 40, left, true), nullptr);
  EXPECT_EQ(view->renderThumbnail(1, 40, 40, nullptr, true), nullptr);
}

// ---- The corpus ----------------------------------------------------------------

std::vector<std::string> CorpusPdfs(const std::string& folder) {
  std::vector<std::string> files;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0)
        files.push_back(folder + "/" + name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(PdfViewerHostApiTest, CorpusFilesAnswerTheHostsQueries) {
  const std::string dir = KrCorpusDir() + "/pdf";
  std::vector<std::string> files = CorpusPdfs(dir);
  if (files.empty()) GTEST_SKIP() << "no PDF corpus at " << dir;
  for (const std::string& f : CorpusPdfs(dir + "/hostile")) files.push_back(f);
  int32_t opened = 0, withText = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    if (PdfViewerLoad(file.c_str(), nullptr, &Host, nullptr) == nullptr) continue;
    ++opened;
    auto* viewer = static_cast<PdfViewer*>(PdfViewerCurrent());
    const int32_t pages = viewer->pageView()->pageCount();
    bool anyPage = false;
    for (int32_t p = 1; p <= pages && p <= 50; ++p) anyPage |= KrHasPDFAnnotsForPage(p) != 0;
    if (pages <= 50) EXPECT_EQ(KrHasPDFAnnots(), anyPage ? 1 : 0);
    g_deliveries.clear();
    KrGetPDFAnnotCount();
    const int32_t n = viewer->annots().count();
    if (n > 0) {
      ASSERT_EQ(g_deliveries.size(), 1u);
      EXPECT_EQ(g_deliveries[0].payload, n);
    }
    for (int32_t i = 0; i < n; ++i) {
      KrPdfAnnotRecord r;
      ASSERT_EQ(KrGetPDFAnnotListItem(i, &r), 1);
      EXPECT_GE(r.nPageNum, 1);
      EXPECT_LE(r.nPageNum, pages);
      EXPECT_NE(r.nType, 9);  // no links
      EXPECT_LE(r.rect[0], r.rect[2]);
    }
    (void)KrGetPropString("Title");
    char* text = KrGetPDFText(1);
    if (text != nullptr && text[0] != 0) ++withText;
    KrReleaseData(text, 0);
    // Links lead to pages of the document or to openable addresses; a
    // search over the first pages ends.
    for (int32_t p = 1; p <= pages && p <= 3; ++p) {
      int32_t count = 0;
      PdfLinkItem* links = viewer->pageView()->backend()->getPageLinks(p, &count);
      for (int32_t i = 0; i < count; ++i) {
        if (links[i].kind == 3) {
          EXPECT_GE(links[i].destPage, 1);
          EXPECT_LE(links[i].destPage, pages);
        } else {
          ASSERT_EQ(links[i].kind, 4);
          ASSERT_NE(links[i].uri, nullptr);
          const std::string uri = links[i].uri;
          EXPECT_TRUE(uri.rfind("http", 0) == 0 || uri.rfind("mailto:", 0) == 0 ||
                      uri.rfind("tel:", 0) == 0 || uri.rfind("HTTP", 0) == 0)
              << uri;
        }
        EXPECT_GE(links[i].rect[2], 0);
        EXPECT_GE(links[i].rect[3], 0);
        PdfMem::free(links[i].uri);
      }
      PdfMem::free(links);
    }
    {
      // The annotation entries walk forward through the document and each
      // step lands on an entry that exists; a tap in the middle of the view
      // finds one or none.
      PdfDocView* c = viewer->pageView()->controller();
      PdfAnnotInfo info;
      int32_t steps = 0;
      for (bool more = c->firstAnnotFrom(1, 0, &info); more && steps < 200; ++steps) {
        PdfAnnotInfo same;
        ASSERT_TRUE(c->annotAt(info.page, info.index, &same));
        EXPECT_EQ(same.kind, info.kind);
        EXPECT_LE(info.rect.left, info.rect.right);
        const int32_t page = info.page, index = info.index;
        more = c->nextAnnot(page, index, &info);
        if (more) {
          EXPECT_TRUE(info.page > page || (info.page == page && info.index == index + 1));
        }
      }
      PdfAnnotInfo hit, previous, next;
      (void)c->hitTestAnnotations(float(c->viewWidth() / 2), float(c->viewHeight() / 2), &hit,
                                  &previous, &next);
    }
    if (pages <= 20) {
      PdfDocView* c = viewer->pageView()->controller();
      for (int i = 0; i < 3 && c->findText("e", 0, false, false); ++i) {
        EXPECT_NE(c->currentHit(), nullptr);
      }
      c->clearSearch();
    }
    PdfBitmap* thumb = viewer->pageView()->renderThumbnailOfPage(1, 60, 80, false);
    if (thumb != nullptr) {
      EXPECT_LE(thumb->width(), 60);
      EXPECT_LE(thumb->height(), 80);
    }
    delete thumb;
    PdfViewerClose();
  }
  EXPECT_GT(opened, 0);
  // Most ordinary files have text on their first page.
  EXPECT_GT(withText, opened / 3);
  // A file with highlights lists them.
  ASSERT_NE(PdfViewerLoad((dir + "/pdfium-annots.pdf").c_str(), nullptr, &Host, nullptr), nullptr);
  EXPECT_EQ(KrHasPDFAnnots(), 1);
  KrGetPDFAnnotCount();
  auto* viewer = static_cast<PdfViewer*>(PdfViewerCurrent());
  bool highlight = false;
  for (int32_t i = 0; i < viewer->annots().count(); ++i)
    highlight |= viewer->annots().at(i)->kind == 2;
  EXPECT_TRUE(highlight);
}

}  // namespace

namespace {

TEST_F(PdfViewerHostApiTest, SelectedTextAndTheLinkUnderItReachTheHost) {
  const std::string content = "BT /F1 12 Tf 20 100 Td (see www.example.org and more here) Tj ET";
  PdfTestFile f;
  f.bytes = "%PDF-1.4\n";
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Resources << /Font << /F1 << "
        "/Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /Contents 4 0 R /Annots [<< "
        "/Subtype /Link /Rect [44 95 128 110] /A << /S /URI /URI (www.example.org) >> >>] >>");
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  f.finish();
  const std::string path = ::testing::TempDir() + "/pdf-hostapi-mark-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << f.bytes;
  // Without an open document (or without a buffer) nothing is answered.
  char small[10];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(KrGetMarkString_Editor(small, int32_t(sizeof small)), 0);
  EXPECT_EQ(PdfViewerGetMarkString(small, int32_t(sizeof small)), 0);
  EXPECT_EQ(small[0], 0);
  std::vector<char> text(kKrHyperLinkBufferSize, 'x'), target(kKrHyperLinkBufferSize, 'x');
  int32_t use = 0, autoLink = 5, kind = 0, value = 0;
  uint8_t redraw = 9;
  EXPECT_EQ(KrGetHyperLinkInfo_Editor(&use, text.data(), target.data(), &redraw, &autoLink, &kind,
                                      &value),
            0);
  PdfViewer* viewer = load(path);
  ASSERT_NE(viewer, nullptr);
  // Nothing selected yet.
  EXPECT_EQ(PdfViewerGetMarkString(small, int32_t(sizeof small)), 0);
  EXPECT_EQ(PdfViewerGetHyperLinkInfo(&use, text.data(), target.data(), &redraw, &autoLink), 0);
  EXPECT_EQ(use, 0);
  EXPECT_EQ(text[0], 'x');
  PdfDocView* c = viewer->pageView()->controller();
  ASSERT_TRUE(c->findText("www.example.org and more", 0, false, false));
  // A ten-byte buffer takes nine bytes and the terminator.
  EXPECT_EQ(PdfViewerGetMarkString(small, int32_t(sizeof small)), 1);
  EXPECT_STREQ(small, "www.examp");
  ASSERT_EQ(PdfViewerGetHyperLinkInfo(&use, text.data(), target.data(), &redraw, &autoLink), 1);
  EXPECT_EQ(use, 1);
  EXPECT_EQ(autoLink, 0);
  EXPECT_EQ(redraw, 9);
  EXPECT_STREQ(text.data(), "http://www.example.org");
  EXPECT_STREQ(target.data(), "http://www.example.org");
  // Text beside the link touches none.
  c->clearSearch();
  ASSERT_TRUE(c->findText("here", 0, false, false));
  use = 0;
  EXPECT_EQ(PdfViewerGetHyperLinkInfo(&use, text.data(), target.data(), &redraw, &autoLink), 0);
  EXPECT_EQ(use, 0);
}

}  // namespace

// Text markups written for marked text give their QuadPoints corners in the
// order of the text's direction, and link entries read from a page carry
// what following the link does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/PdfOperatorTable.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/base/PdfString.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/doc/PdfLink.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestPdf.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// Page 1 (rotation given) with the given Annots, page 2 empty.
std::string Write(const std::string& tag, const std::string& annots, int32_t rotate = 0) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Rotate " + std::to_string(rotate) +
        (annots.empty() ? "" : " /Annots " + annots) + " /Contents 5 0 R >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 5 0 R >>");
  f.add("<< /Length 0 >>\nstream\n\nendstream");
  f.finish();
  const std::string path =
      ::testing::TempDir() + "/pdf-annot-markup-" + std::to_string(getpid()) + "-" + tag + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  return path;
}

using PdfAnnotMarkupTest = KrTestHeap;

TEST_F(PdfAnnotMarkupTest, MarkedTextRunningDownThePageGivesItsCornersColumnWise) {
  // The corner order of the written QuadPoints: across a row first
  // (highlight: lower row, then upper; underline and strike-out: upper row,
  // then lower) or down a column first (vertical text, or a page turned by
  // 90: left column, then right).
  enum Order { kRowsLowerFirst, kRowsUpperFirst, kColumns };
  struct Case {
    const char* what;
    int32_t kind;
    bool vertical;
    int32_t rotate;
    Order order;
  } const cases[] = {
      {"highlight", kPdfAnnotHighlight, false, 0, kRowsLowerFirst},
      {"underline", kPdfAnnotUnderline, false, 0, kRowsUpperFirst},
      {"strike-out", kPdfAnnotStrikeOut, false, 0, kRowsUpperFirst},
      {"vertical highlight", kPdfAnnotHighlight, true, 0, kColumns},
      {"vertical underline", kPdfAnnotUnderline, true, 0, kColumns},
      {"highlight on a page turned by 90", kPdfAnnotHighlight, false, 90, kColumns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("quads", "", c.rotate);
    PdfDocBackend b(0, 16000000, 5, 0, 0, 1);
    ASSERT_TRUE(b.openFile(path.c_str(), nullptr, nullptr));
    PdfAnnotStore* store = b.annotStore();
    ASSERT_NE(store, nullptr);
    PdfAnnotEntry* e =
        PdfAnnotEntry::makeRect(1, {50, 100, 400, 160}, kPdfAnnotGeometryText, c.kind, 0xFFFFFF00u, 0);
    ASSERT_NE(e, nullptr);
    e->setVerticalText(c.vertical);
    ASSERT_TRUE(store->addEntry(e));
    ASSERT_GT(e->objectNumber(), 0);
    PdfObject annot, quads;
    b.document()->getXRef()->fetch(e->objectNumber(), e->objectGeneration(), &annot);
    ASSERT_TRUE(annot.isDict());
    ASSERT_TRUE(annot.dict->lookup("QuadPoints", &quads)->isArray());
    ASSERT_EQ(quads.array->getLength(), 8);
    double q[8];
    for (int32_t i = 0; i < 8; ++i) {
      PdfObject v;
      q[i] = quads.array->get(i, &v)->getNum();
      v.free();
    }
    quads.free();
    annot.free();
    switch (c.order) {
      case kRowsLowerFirst:  // (x0 y0) (x1 y0) (x0 y1) (x1 y1)
        EXPECT_LT(q[0], q[2]);
        EXPECT_EQ(q[1], q[3]);
        EXPECT_LT(q[1], q[5]);
        EXPECT_EQ(q[5], q[7]);
        break;
      case kRowsUpperFirst:  // (x0 y1) (x1 y1) (x0 y0) (x1 y0)
        EXPECT_LT(q[0], q[2]);
        EXPECT_EQ(q[1], q[3]);
        EXPECT_GT(q[1], q[5]);
        EXPECT_EQ(q[5], q[7]);
        break;
      case kColumns:  // (x0 y0) (x0 y1) (x1 y0) (x1 y1)
        EXPECT_EQ(q[0], q[2]);
        EXPECT_LT(q[1], q[3]);
        EXPECT_LT(q[0], q[4]);
        EXPECT_EQ(q[4], q[6]);
        break;
    }
    // A copy keeps the direction with the rectangles.
    PdfAnnotEntry* copy = PdfAnnotEntry::clone(*e);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->isVerticalText(), c.vertical);
    delete copy;
    b.close();
    std::remove(path.c_str());
  }
}

TEST_F(PdfAnnotMarkupTest, LinkEntriesCarryTheirActions) {
  const std::string path = Write(
      "links",
      "[<< /Subtype /Link /Rect [10 10 50 30] /A << /S /URI /URI (http://a.example) >> >> "
      "<< /Subtype /Link /Rect [10 40 50 60] /Dest [4 0 R /XYZ 0 300 0] >> "
      "<< /Subtype /Link /Rect [10 70 50 90] /A << /S /JavaScript /JS (app.alert) >> >> "
      "<< /Subtype /Link /Rect [10 100 50 120] /A << /S /Named /N /NextPage >> >>]");
  PdfDocBackend b(0, 16000000, 5, 0, 0, 1);
  ASSERT_TRUE(b.openFile(path.c_str(), nullptr, nullptr));
  b.renderPage(1, 300, 300, 0, false);
  b.textPage(1);
  PdfAnnotStore* store = b.annotStore();
  ASSERT_NE(store, nullptr);
  store->loadPage(1);
  const PdfValueArray* list = store->pageList(1);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 4);
  const int32_t kinds[4] = {actionURI, actionGoTo, -1, actionNamed};  // -1: no action made
  for (int32_t i = 0; i < 4; ++i) {
    const PdfAnnotEntry* e = static_cast<PdfAnnotEntry* const*>(list->data)[i];
    EXPECT_EQ(e->kind(), kPdfAnnotLink) << i;
    const PdfLinkAction* a = e->linkAction();
    EXPECT_EQ(a != nullptr ? a->getKind() : -1, kinds[i]) << i;
  }
  const PdfAnnotEntry* uri = static_cast<PdfAnnotEntry* const*>(list->data)[0];
  ASSERT_NE(uri->linkAction(), nullptr);
  EXPECT_STREQ(static_cast<const PdfLinkURI*>(uri->linkAction())->m_uri->getCString(),
               "http://a.example");
  // A copy carries no action.
  PdfAnnotEntry* copy = PdfAnnotEntry::clone(*uri);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->linkAction(), nullptr);
  delete copy;
  b.close();
  std::remove(path.c_str());
}

}  // namespace

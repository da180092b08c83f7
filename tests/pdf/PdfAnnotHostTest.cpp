// Annotations through the host's entries: the pen mode picks a tool, the
// pointer draws with it, the annotation list shows what was made, its text
// is edited and it is removed again; the save of the open document writes
// what the list shows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/PdfOperatorTable.h"
#include "pdf/PdfViewer.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfViewer.h"
#include "pdf/viewer/PdfViewerGlue.h"
#include "pdf/viewer/PdfViewerHostApi.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestOpen.h"
#include "tests/pdf/PdfTestPdf.h"
#include "tests/pdf/PdfWrittenFile.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

using Obj = PdfObjectHolder;

int32_t NoHost(void*, intptr_t, void*) { return 0; }

// The host's records: the pen mode (type 1280, the tool at +2) and one
// pointer action (type 284, the action at +4, x at +8, y at +12).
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
void Drag(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Pointer(0, x1, y1);
  for (int i = 1; i < 8; ++i) Pointer(1, x1 + (x2 - x1) * i / 8, y1 + (y2 - y1) * i / 8);
  Pointer(2, x2, y2);
}

// The annotation list as the host reads it: the count job builds it.
std::vector<KrPdfAnnotRecord> AnnotList() {
  KrGetPDFAnnotCount();
  std::vector<KrPdfAnnotRecord> out;
  KrPdfAnnotRecord r;
  for (int32_t i = 0; i < 1000 && KrGetPDFAnnotListItem(i, &r) == 1; ++i) out.push_back(r);
  return out;
}

class PdfAnnotHostTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    PdfViewerInstall();
    dir = PdfTestScratch("annot-host");
    path = dir + "/doc.pdf";
    PdfTestFile f;
    f.bytes = "%PDF-1.4\n";
    f.add("<< /Type /Catalog /Pages 2 0 R >>");
    f.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
    f.finish();
    std::ofstream(path, std::ios::binary) << f.bytes;
  }
  void TearDown() override {
    PdfViewerClose();
    PdfTestRemoveTree(dir);
    KrTestHeap::TearDown();
  }
  // Opens the document and lets its first page draw; the page's place in
  // the view into page[].
  bool load() {
    if (PdfViewerLoad(path.c_str(), nullptr, &NoHost, nullptr) == nullptr) return false;
    auto* viewer = static_cast<PdfViewer*>(PdfViewerCurrent());
    for (int i = 0; i < 100 && viewer->pageView()->hasPendingWork(); ++i) viewer->pageView()->step();
    return PdfViewerGetPageInfo(1, page) == 1 && page[2] > 20 && page[3] > 20;
  }
  // The view point a fraction (fx, fy) across page 1.
  int32_t px(double fx) const { return page[0] + int32_t(page[2] * fx); }
  int32_t py(double fy) const { return page[1] + int32_t(page[3] * fy); }

  std::string dir, path;
  int32_t page[6] = {0, 0, 0, 0, 0, 0};
};

TEST_F(PdfAnnotHostTest, ThePenDrawsTheListShowsEditsAndRemovals) {
  ASSERT_TRUE(load());
  EXPECT_TRUE(AnnotList().empty());
  PenMode(13);  // square
  Drag(px(0.2), py(0.2), px(0.6), py(0.4));
  PenMode(9);  // ink
  Drag(px(0.1), py(0.7), px(0.8), py(0.8));
  PenMode(0);
  std::vector<KrPdfAnnotRecord> list = AnnotList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].nPageNum, 1);
  EXPECT_EQ(list[0].nType, kPdfAnnotSquare);
  EXPECT_EQ(list[1].nType, kPdfAnnotInk);
  EXPECT_EQ(KrHasPDFAnnots(), 1);
  EXPECT_EQ(KrIsPDFUpdated(), 1);

  // The text of the last one made, then of the first by its handle.
  KrPdfAnnotEditRecord edit = {};
  edit.nFirst = 0;
  edit.nThird = 0;
  const char* text = "Ink words";
  edit.text = text;
  edit.text32 = uint32_t(uintptr_t(text));
  EXPECT_EQ(KrEditPDFAnnotation(&edit), 1);
  edit.nFirst = int32_t(list[0].nAnnotItem);
  const char* title = "Square words";
  edit.text = title;
  edit.text32 = uint32_t(uintptr_t(title));
  EXPECT_EQ(KrEditPDFAnnotation(&edit), 1);
  edit.nFirst = 99;
  EXPECT_EQ(KrEditPDFAnnotation(&edit), 0);

  const std::string saved = dir + "/saved.pdf";
  ASSERT_EQ(PdfViewerSave(saved.c_str(), nullptr, 0), 1);
  EXPECT_TRUE(PdfQpdfChecks(saved));
  {
    int err = 0;
    PdfDocument* doc = PdfTestOpen(saved, nullptr, nullptr, &err);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->loadCatalog());
    Obj annots;
    doc->getCatalog()->getPage(1)->getAnnotsObject(annots.get());
    ASSERT_TRUE(annots->isArray());
    ASSERT_EQ(annots->array->getLength(), 2);
    std::vector<std::string> contents;
    for (int32_t i = 0; i < 2; ++i) {
      Obj a, c;
      annots->array->get(i, a.get());
      ASSERT_TRUE(a->isDict());
      a->dict->lookup("Contents", c.get());
      std::string s;
      if (c->isString()) {
        // UTF-16BE of ASCII: every second byte.
        for (int32_t k = 3; k < c->string->getLength(); k += 2) s += c->string->getCString()[k];
      }
      contents.push_back(s);
    }
    EXPECT_EQ(contents, (std::vector<std::string>{"Square words", "Ink words"}));
    delete doc;
  }

  EXPECT_EQ(KrRemovePDFAnnotation(int32_t(list[0].nAnnotItem)), 1);
  list = AnnotList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].nType, kPdfAnnotInk);
  EXPECT_EQ(KrRemovePDFAnnotation(42), 0);
  // Saved over its own file, the document keeps the ink alone.
  ASSERT_EQ(PdfViewerSave(nullptr, nullptr, 0), 1);
  EXPECT_TRUE(PdfQpdfChecks(path));
  PdfViewerClose();
  ASSERT_TRUE(load());
  list = AnnotList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].nType, kPdfAnnotInk);
}

TEST_F(PdfAnnotHostTest, ListedPagesAreSavedAsANewDocument) {
  ASSERT_TRUE(load());
  PenMode(16);  // note
  Pointer(0, px(0.5), py(0.5));
  Pointer(2, px(0.5), py(0.5));
  PenMode(0);
  ASSERT_EQ(AnnotList().size(), 1u);
  const std::string part = dir + "/part.pdf";
  const int32_t pages[2] = {2, 1};
  ASSERT_EQ(PdfViewerSave(part.c_str(), pages, 2), 1);
  EXPECT_TRUE(PdfQpdfChecks(part));
  EXPECT_EQ(PdfQpdfPages(part), 2);
  int err = 0;
  PdfDocument* doc = PdfTestOpen(part, nullptr, nullptr, &err);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->loadCatalog());
  // The note's page is second now.
  Obj first, second;
  doc->getCatalog()->getPage(1)->getAnnotsObject(first.get());
  doc->getCatalog()->getPage(2)->getAnnotsObject(second.get());
  EXPECT_FALSE(first->isArray() && first->array->getLength() > 0);
  ASSERT_TRUE(second->isArray());
  EXPECT_EQ(second->array->getLength(), 2);  // the note and its pop-up
  delete doc;
  const int32_t bad[1] = {3};
  EXPECT_EQ(PdfViewerSave((dir + "/bad.pdf").c_str(), bad, 1), 0);
  EXPECT_FALSE(PdfTestExists(dir + "/bad.pdf"));
}

}  // namespace

// The viewer's annotation entries: built from the pages' PDF annotations in
// page units, named, filtered by kind, walked page by page and found under
// a tap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/PdfOperatorTable.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/viewer/PdfAnnotEditor.h"
#include "pdf/render/PdfDisplayItem.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfPageTable.h"
#include "tests/common/KrTestHeap.h"
#include "skia/SkiaBitmap.h"
#include "tests/pdf/PdfTestPdf.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// Page units per point.
constexpr double kUnit = 300.0 / 72.0;

// Three pages of 200 x 300 points; the annotations of pages 1 and 3 are
// objects 7 to 15, page 2 has none.
std::string WriteAnnotFile() {
  PdfTestFile f;
  f.bytes = "%PDF-1.4\n";
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 6 0 R ";
  f.add(page + "/Annots [7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R] >>");
  f.add(page + ">>");
  f.add(page + "/Annots [13 0 R 14 0 R 15 0 R] >>");
  // A blue square low on every page, and a grey band under the left part
  // of page 1's highlight.
  const std::string content = "0 0 1 rg 10 10 50 50 re f 0.5 g 20 250 30 20 re f";
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  f.add("<< /Subtype /Highlight /Rect [20 250 120 270] /C [1 1 0] "
        "/QuadPoints [20 270 120 270 20 250 120 250] >>");                                   // 7
  f.add("<< /Subtype /FreeText /Rect [20 200 80 220] /DA (/Helv 12 Tf) >>");                // 8
  f.add("<< /Subtype /Link /Rect [100 200 150 220] /A << /S /URI /URI (http://x.org) >> >>");  // 9
  f.add("<< /Subtype /Text /Rect [150 20 170 40] /Name /Comment /T <FEFF004100E9> "
        "/Contents (note) /Subj (Re) /C [0 0 1] /CA 0.5 >>");                                // 10
  f.add("<< /Subtype /Ink /Rect [10 140 190 160] /InkList [[20 150 180 150]] /C [1 0 0] "
        "/BS << /W 1 >> >>");                                                                // 11
  f.add("<< /Subtype /Underline /Rect [20 100 120 110] "
        "/QuadPoints [20 110 120 110 20 100 120 100] >>");                                   // 12
  f.add("<< /Subtype /Square /Rect [50 50 150 150] /C [0 1 0] /BS << /W 3 >> >>");           // 13
  f.add("<< /Subtype /Circle /Rect [10 10 30 30] /C [0] >>");                                // 14
  f.add("<< /Subtype /Highlight /Rect [0 280 50 290] /C [1 0 0] "
        "/QuadPoints [0 0 500 0 0 10 500 10] >>");                                           // 15
  f.finish();
  const std::string path =
      ::testing::TempDir() + "/pdf-annotstore-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << f.bytes;
  return path;
}

using PdfAnnotEntryTest = KrTestHeap;

class NeighbourHost : public PdfDocHost {
 public:
  void reportAnnotations(const PdfAnnotInfo* c, const PdfAnnotInfo* p,
                         const PdfAnnotInfo* n) override {
    ++calls;
    current = c != nullptr ? c->index : -1;
    previousPage = p != nullptr ? p->page : 0;
    nextPage = n != nullptr ? n->page : 0;
  }
  int32_t editTool() const override { return tool; }
  // The host reads the annotation's handle during the paint's notice; the
  // paint clears it at its end.
  void notify(int32_t code, int32_t) override {
    if (code == 12 && view != nullptr) handle = view->annotHandle;
  }
  // A paint of `v` as the host sees it: its handle record while it paints.
  const PdfDocView::PdfAnnotHandleRecord& paintAndRead(PdfDocView* v) {
    view = v;
    handle = PdfDocView::PdfAnnotHandleRecord();
    pendingEvent = 1;
    v->invalidateAndRedraw();
    return handle;
  }
  int calls = 0, current = -1, previousPage = -1, nextPage = -1;
  int32_t tool = 0;
  PdfDocView* view = nullptr;
  PdfDocView::PdfAnnotHandleRecord handle;
};

// A shape annotation of one path through `points` (page units).
PdfAnnotEntry* Shape(int32_t page, int32_t kind, std::vector<PdfAnnotPoint> points, uint32_t color,
                     int32_t width, float opacity = 1.0f) {
  PdfValueArray paths;
  PdfValueArray::init(&paths, kPdfValueObjects);
  auto* list = static_cast<PdfValueArray*>(PdfMem::alloc(sizeof(PdfValueArray)));
  if (list == nullptr) return nullptr;
  PdfValueArray::init(list, kPdfValueBlock);
  for (const PdfAnnotPoint& p : points) PdfValueArray::append(list, &p, sizeof p);
  PdfValueArray::append(&paths, &list, sizeof list);
  PdfAnnotEntry* e = PdfAnnotEntry::makePaths(page, &paths, kind, color, width, opacity, "shape", 0, 0);
  PdfValueArray::destroy(&paths);
  return e;
}

class PdfAnnotStoreTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    m_path = file();
    m_view = new PdfDocView(600, 600);
    ASSERT_NE(m_view->open(&m_host, nullptr, m_path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr,
                           0xFFFFFF),
              nullptr);
    ASSERT_NE(m_view->layout(), nullptr);
    m_view->redraw();
    m_store = m_view->backend()->annotStore();
    ASSERT_NE(m_store, nullptr);
  }
  void TearDown() override {
    delete m_view;
    std::remove(m_path.c_str());
    KrTestHeap::TearDown();
  }
  virtual std::string file() { return WriteAnnotFile(); }
  // The view with page 1 rendered and the entries drawn over it.
  krskia::SkiaBitmap* drawPage1() {
    PdfDocBackend* b = m_view->backend();
    for (int32_t i = 0; i < 20 && b->queuedRequests() > 0; ++i) b->runNextRequest();
    if (!b->pageTable()->isReady(1, 1)) b->renderPage(1, 300, 300, 0, false);
    m_view->invalidateAndRedraw();
    return m_view->viewBitmap();
  }
  // The 16-bit view pixel at point (x, y) of page 1 (points, PDF space).
  uint16_t pixelAt(krskia::SkiaBitmap* bitmap, double x, double y) {
    double vx, vy;
    m_view->pageToView(1, x * kUnit, (300 - y) * kUnit, &vx, &vy);
    const int32_t px = int32_t(vx), py = int32_t(vy);
    const bool inside = px >= 0 && py >= 0 && px < bitmap->width() && py < bitmap->height();
    EXPECT_TRUE(inside);
    return inside ? reinterpret_cast<const uint16_t*>(bitmap->row(py))[px] : 0;
  }
  std::vector<const PdfAnnotEntry*> entries(int32_t page, bool filtered, bool links) {
    PdfValueArray list;
    std::vector<const PdfAnnotEntry*> out;
    if (m_store->getPageAnnots(page, filtered, links, &list)) {
      for (int32_t i = 0; i < list.count; ++i) out.push_back(static_cast<PdfAnnotEntry**>(list.data)[i]);
    }
    PdfValueArray::clear(&list);
    return out;
  }
  std::vector<int32_t> kinds(int32_t page, bool filtered, bool links) {
    std::vector<int32_t> out;
    for (const PdfAnnotEntry* e : entries(page, filtered, links)) out.push_back(e->kind());
    return out;
  }
  // The view point of page-unit point (x, y) on page 1.
  void tapAt(double x, double y, float* vx, float* vy) {
    double a, b;
    m_view->pageToView(1, x, y, &a, &b);
    *vx = float(a), *vy = float(b);
  }
  std::string m_path;
  NeighbourHost m_host;
  PdfDocView* m_view = nullptr;
  PdfAnnotStore* m_store = nullptr;
};

TEST_F(PdfAnnotEntryTest, UniqueNamesCarryKindPageAndObject) {
  struct Case {
    int32_t page, kind, object;
    const char* name;
  } const cases[] = {
      {3, kPdfAnnotHighlight, 12, "Annotation_Highlight_3page(12)"},
      {1, kPdfAnnotText, 7, "Annotation_StickyNote_1page(7)"},
      {20, kPdfAnnotPolyLine, 0, "Annotation_PolyLine_20page(0)"},
      {2, kPdfAnnotFreeText, 5, "Annotation_Common2page(5)"},
  };
  for (const Case& c : cases) {
    char* name = PdfAnnotStore::uniqueName(c.page, c.kind, c.object);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, c.name);
    PdfMem::free(name);
  }
}

TEST_F(PdfAnnotEntryTest, TextsInUtf16BecomeUtf8AndCopiesAreDeep) {
  PdfAnnotEntry e(1, kPdfAnnotGeometryRects, kPdfAnnotText, 0xFF0000FFu);
  const char utf16[] = {'\xFE', '\xFF', 0, 'A', 0, '\xE9'};
  e.setTitle(utf16, sizeof utf16);
  EXPECT_STREQ(e.getTitle(), "A\xC3\xA9");
  e.setContents("plain", 5);
  e.setContents(nullptr, 3);  // nothing: the text stays
  e.setContents("x", 0);
  EXPECT_STREQ(e.getContents(), "plain");
  // A lone FE FF gives an empty text; an odd tail byte is dropped.
  const char odd[] = {'\xFE', '\xFF', 0, 'B', 'C'};
  e.setSubject(odd, sizeof odd);
  EXPECT_STREQ(e.getSubject(), "B");
  ASSERT_TRUE(e.addRect({1, 2, 3, 4}));
  PdfAnnotEntry* copy = PdfAnnotEntry::clone(e);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->getTitle(), e.getTitle());
  EXPECT_STREQ(copy->getTitle(), e.getTitle());
  ASSERT_EQ(copy->rectCount(), 1);
  EXPECT_EQ(copy->rectAt(0)->bottom, 4.0f);
  // Unwritten entries of one kind and time are the same annotation.
  EXPECT_TRUE(e.sameAnnotation(copy));
  copy->setObject(9, 0);
  EXPECT_FALSE(e.sameAnnotation(copy));
  EXPECT_TRUE(copy->sameAnnotation(copy));
  EXPECT_FALSE(e.sameAnnotation(nullptr));
  delete copy;
}

// A display item that counts its own destruction.
class CountedItem : public PdfDisplayItem {
 public:
  explicit CountedItem(int* gone) : m_gone(gone) {}
  ~CountedItem() override { ++*m_gone; }
  int32_t kind() const override { return 3; }
  int64_t byteSize() const override { return 0; }
  void draw(const PdfRenderContext&) const override {}

 private:
  int* m_gone;
};

TEST_F(PdfAnnotEntryTest, AnEntryOwnsItsDrawing) {
  int gone = 0;
  auto* e = new PdfAnnotEntry(1, kPdfAnnotGeometryRects, kPdfAnnotSquare, 0xFF0000FFu);
  auto* first = new CountedItem(&gone);
  e->setDrawing(first, 4);
  EXPECT_EQ(e->drawing(), first);
  EXPECT_EQ(e->drawingWord(), 4);
  e->setDrawing(first, 5);  // the same item again is kept
  EXPECT_EQ(gone, 0);
  e->setDrawing(new CountedItem(&gone), 6);  // the old one is released
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(e->drawingWord(), 6);
  PdfAnnotEntry* copy = PdfAnnotEntry::clone(*e);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->drawing(), nullptr);
  delete copy;
  delete e;  // and the last with the entry
  EXPECT_EQ(gone, 2);
}

TEST_F(PdfAnnotStoreTest, PagesListTheirEntriesFilteredByKind) {
  EXPECT_EQ(kinds(1, false, false),
            (std::vector<int32_t>{kPdfAnnotHighlight, kPdfAnnotFreeText, kPdfAnnotLink,
                                  kPdfAnnotText, kPdfAnnotInk, kPdfAnnotUnderline}));
  EXPECT_EQ(kinds(1, true, false), (std::vector<int32_t>{kPdfAnnotHighlight, kPdfAnnotText,
                                                         kPdfAnnotInk, kPdfAnnotUnderline}));
  EXPECT_EQ(kinds(1, true, true),
            (std::vector<int32_t>{kPdfAnnotHighlight, kPdfAnnotLink, kPdfAnnotText, kPdfAnnotInk,
                                  kPdfAnnotUnderline}));
  EXPECT_TRUE(kinds(2, false, false).empty());
  EXPECT_FALSE(m_store->hasPage(2));
  EXPECT_TRUE(m_store->hasPage(1));
  EXPECT_TRUE(kinds(4, false, false).empty());
  EXPECT_FALSE(m_store->isModified());
}

TEST_F(PdfAnnotStoreTest, EntriesAreInPageUnitsWithTheirWords) {
  const auto page1 = entries(1, false, false);
  ASSERT_EQ(page1.size(), 6u);
  const PdfAnnotEntry* highlight = page1[0];
  EXPECT_EQ(highlight->geometryKind(), kPdfAnnotGeometryText);
  EXPECT_EQ(highlight->color(), 0xFFFFFF00u);
  EXPECT_STREQ(highlight->name(), "Annotation_Highlight_1page(7)");
  ASSERT_EQ(highlight->rectCount(), 1);
  EXPECT_NEAR(highlight->rectAt(0)->left, 20 * kUnit, 0.01);
  EXPECT_NEAR(highlight->rectAt(0)->top, 30 * kUnit, 0.01);  // 300 - 270 points from the top
  EXPECT_NEAR(highlight->rectAt(0)->right, 120 * kUnit, 0.01);
  EXPECT_NEAR(highlight->rectAt(0)->bottom, 50 * kUnit, 0.01);
  EXPECT_EQ(highlight->objectNumber(), 7);

  const PdfAnnotEntry* note = page1[3];
  EXPECT_EQ(note->kind(), kPdfAnnotText);
  EXPECT_EQ(note->attribute(0), 3);   // the Comment icon
  EXPECT_EQ(note->attribute(1), 17);  // on a square
  EXPECT_STREQ(note->getTitle(), "A\xC3\xA9");
  EXPECT_STREQ(note->getContents(), "note");
  EXPECT_STREQ(note->getSubject(), "Re");
  EXPECT_FLOAT_EQ(note->opacity(), 0.5f);
  EXPECT_EQ(note->color(), 0xFF0000FFu);

  const PdfAnnotEntry* ink = page1[4];
  ASSERT_EQ(ink->pathCount(), 1);
  int32_t n = 0;
  const PdfAnnotPoint* p = ink->pathAt(0, &n);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(p[1].x, 180 * kUnit, 0.01);
  EXPECT_NEAR(p[1].y, 150 * kUnit, 0.01);
  // The bounding rectangle of the points, in whole units.
  EXPECT_EQ(ink->rectAt(0)->left, std::trunc(float(20 * kUnit)));
  EXPECT_EQ(ink->rectAt(0)->top, ink->rectAt(0)->bottom);
  EXPECT_EQ(page1[5]->color(), 0xFF00FF00u);  // no C: an underline's green

  const auto page3 = entries(3, false, false);
  ASSERT_EQ(page3.size(), 3u);
  EXPECT_EQ(page3[0]->borderWidth(), 3);
  EXPECT_EQ(page3[1]->color(), 0xFF000000u);  // grey 0
  // Quadrilaterals outside their rectangle still give the highlight's
  // place: producers leave the rectangle empty or short of the text.
  ASSERT_EQ(page3[2]->rectCount(), 1);
  EXPECT_NEAR(page3[2]->rectAt(0)->right, 500 * kUnit, 0.01);
  EXPECT_NEAR(page3[2]->rectAt(0)->top, 290 * kUnit, 0.01);
}

TEST_F(PdfAnnotStoreTest, WalkingGoesAcrossPagesAndStopsAtTheEnds) {
  struct Case {
    const char* what;
    int32_t op;  // 0 first from, 1 next, 2 previous, 3 last before
    int32_t page, index;
    bool found;
    int32_t gotPage, gotIndex, gotKind;
  } const cases[] = {
      {"first", 0, 1, 0, true, 1, 0, kPdfAnnotHighlight},
      {"first from an empty page", 0, 2, 0, true, 3, 0, kPdfAnnotSquare},
      {"first past the last", 0, 3, 3, false, 0, 0, 0},
      {"next on the page", 1, 1, 0, true, 1, 1, kPdfAnnotText},
      {"next over the empty page", 1, 1, 3, true, 3, 0, kPdfAnnotSquare},
      {"next after the last", 1, 3, 2, false, 0, 0, 0},
      {"previous on the page", 2, 1, 2, true, 1, 1, kPdfAnnotText},
      {"previous over the empty page", 2, 3, 0, true, 1, 3, kPdfAnnotUnderline},
      {"previous before the first", 2, 1, 0, false, 0, 0, 0},
      {"last before an empty page", 3, 2, -1, true, 1, 3, kPdfAnnotUnderline},
      {"entry 1 at or before page 3", 3, 3, 1, true, 3, 1, kPdfAnnotCircle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdfAnnotInfo info;
    std::memset(&info, 0, sizeof info);
    bool found = false;
    switch (c.op) {
      case 0: found = m_view->firstAnnotFrom(c.page, c.index, &info); break;
      case 1: found = m_view->nextAnnot(c.page, c.index, &info); break;
      case 2: found = m_view->previousAnnot(c.page, c.index, &info); break;
      default: found = m_view->lastAnnotBefore(c.page, c.index, &info); break;
    }
    ASSERT_EQ(found, c.found);
    if (!found) continue;
    EXPECT_EQ(info.valid, 1);
    EXPECT_EQ(info.page, c.gotPage);
    EXPECT_EQ(info.index, c.gotIndex);
    EXPECT_EQ(info.kind, c.gotKind);
  }
  float r[4];
  EXPECT_FALSE(m_view->annotRect(1, 4, r));
  EXPECT_FALSE(m_view->annotRect(0, 0, r));
  ASSERT_TRUE(m_view->annotRect(3, 0, r));
  EXPECT_NEAR(r[2], 150 * kUnit, 1.0);
  m_view->reportAnnotNeighbours(3, 0);
  EXPECT_EQ(m_host.calls, 1);
  EXPECT_EQ(m_host.current, 0);
  EXPECT_EQ(m_host.previousPage, 1);
  EXPECT_EQ(m_host.nextPage, 3);
  m_view->reportAnnotNeighbours(2, 0);  // nothing there: nothing told
  EXPECT_EQ(m_host.calls, 1);
}

TEST_F(PdfAnnotStoreTest, ATapFindsTheEntryUnderIt) {
  struct Case {
    const char* what;
    double x, y;  // page units on page 1
    int32_t index;  // -1: no hit
  } const cases[] = {
      {"40 units above the ink stroke", 400, 150 * kUnit - 40, 2},
      {"60 units above the ink stroke", 400, 150 * kUnit - 60, -1},
      {"on the coloured highlight", 300, 40 * kUnit, 0},
      {"on the underline without colour (green)", 300, 195 * kUnit, 3},
      {"on the note", 160 * kUnit, 270 * kUnit, 1},
      {"on the link (not walked)", 125 * kUnit, 90 * kUnit, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float vx, vy;
    tapAt(c.x, c.y, &vx, &vy);
    PdfAnnotInfo hit, previous, next;
    std::memset(&hit, 0, sizeof hit);
    const bool found = m_view->hitTestAnnotations(vx, vy, &hit, &previous, &next);
    ASSERT_EQ(found, c.index >= 0);
    if (!found) continue;
    EXPECT_EQ(hit.page, 1);
    EXPECT_EQ(hit.index, c.index);
    // The first entry has no previous one; the others have theirs.
    EXPECT_EQ(previous.valid, c.index > 0 ? 1 : 0);
    EXPECT_EQ(next.valid, 1);
  }
  // Outside every page nothing is hit.
  PdfAnnotInfo hit;
  EXPECT_FALSE(m_view->hitTestAnnotations(-50, -50, &hit, nullptr, nullptr));
}

TEST_F(PdfAnnotStoreTest, AddedAndRemovedEntriesMarkTheStoreAndCloseDropsIt) {
  PdfAnnotRect r = {10, 10, 30, 30};
  PdfAnnotEntry* note = PdfAnnotEntry::makeNote(2, r, 0xFFFF0000u, 1.0f, "mine", 5);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(m_view->backend()->isModified(), 0);
  ASSERT_TRUE(m_store->addEntry(note));
  EXPECT_TRUE(m_store->isModified());
  EXPECT_EQ(m_view->backend()->isModified(), 1);  // an unsaved change of the document
  EXPECT_EQ(kinds(2, true, false), (std::vector<int32_t>{kPdfAnnotText}));
  // The note was written into the document: its objects stay changed
  // until the document is saved.
  EXPECT_GT(note->objectNumber(), 0);
  m_store->clearModified();
  EXPECT_EQ(m_view->backend()->isModified(), 1);
  EXPECT_TRUE(m_store->removeEntry(note));
  EXPECT_TRUE(m_store->isModified());
  EXPECT_TRUE(kinds(2, true, false).empty());
  PdfAnnotEntry stranger(2, kPdfAnnotGeometryRects, kPdfAnnotText, 0);
  EXPECT_FALSE(m_store->removeEntry(&stranger));
  m_store->clear(false);
  EXPECT_FALSE(m_store->hasPage(1));
  EXPECT_EQ(kinds(1, true, false).size(), 4u);  // loaded again
  m_view->backend()->close();
  EXPECT_EQ(m_view->backend()->annotStore(), nullptr);
}

// Annotations without appearances are drawn by the viewer over the page.
TEST_F(PdfAnnotStoreTest, EntriesWithoutAppearancesAreDrawnOverThePage) {
  krskia::SkiaBitmap* bitmap = drawPage1();
  ASSERT_EQ(bitmap->config(), krskia::SkiaConfig::rgb565);
  // The colour at point (x, y) of page 1 (points, PDF space).
  auto rgb = [&](double x, double y) {
    const uint16_t v = pixelAt(bitmap, x, y);
    return std::vector<int>{((v >> 11) & 31) * 255 / 31, ((v >> 5) & 63) * 255 / 63,
                            (v & 31) * 255 / 31};
  };
  auto near = [](const std::vector<int>& got, const std::vector<int>& want) {
    for (int k = 0; k < 3; ++k) {
      if (std::abs(got[k] - want[k]) > 24) return false;
    }
    return true;
  };
  struct Case {
    const char* what;
    double x, y;
    std::vector<int> want;
  } const cases[] = {
      {"the opaque highlight over paper", 100, 260, {255, 255, 0}},
      {"the opaque highlight multiplies the grey under it", 35, 260, {128, 128, 0}},
      {"the ink stroke", 100, 150, {255, 0, 0}},
      {"beside the ink stroke", 100, 170, {255, 255, 255}},
      {"the underline without colour draws nothing", 70, 101, {255, 255, 255}},
      {"the link draws nothing", 125, 210, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int> got = rgb(c.x, c.y);
    EXPECT_TRUE(near(got, c.want)) << got[0] << "," << got[1] << "," << got[2];
  }
  // The half-opaque blue note shows its icon (a comment bubble) at the top
  // left of its rectangle: blue over paper inside the bubble, its outline
  // dark, and nothing beyond the icon.
  {
    double nx, ny;
    m_view->pageToView(1, 150 * kUnit, (300 - 40) * kUnit, &nx, &ny);
    auto at = [&](int32_t dx, int32_t dy) {
      const uint16_t v = reinterpret_cast<const uint16_t*>(
          bitmap->row(int32_t(std::floor(ny)) + dy))[int32_t(std::floor(nx)) + dx];
      return std::vector<int>{((v >> 11) & 31) * 255 / 31, ((v >> 5) & 63) * 255 / 63,
                              (v & 31) * 255 / 31};
    };
    EXPECT_TRUE(near(at(12, 6), {128, 128, 255})) << "inside the bubble";
    EXPECT_TRUE(near(at(1, 1), {255, 255, 255})) << "the icon's transparent corner";
    const std::vector<int> outline = at(12, 4);
    EXPECT_LT(outline[0] + outline[1], 400) << "the bubble's outline";
    EXPECT_TRUE(near(at(12, 30), {255, 255, 255})) << "below the icon";
  }
  // The selected markup gets its frame; its inside keeps the highlight.
  m_view->selectAnnotation(1, 0);
  m_view->invalidateAndRedraw();
  double vx, vy;
  m_view->pageToView(1, 70 * kUnit, 30 * kUnit, &vx, &vy);
  bool framed = false;
  for (int32_t dy = -2; dy <= 2 && !framed; ++dy) {
    const uint16_t v = reinterpret_cast<const uint16_t*>(bitmap->row(int32_t(vy) + dy))[int32_t(vx)];
    framed = std::abs(int((v >> 11) & 31) * 255 / 31 - 0x59) <= 24 &&
             std::abs(int(v & 31) * 255 / 31 - 0xCF) <= 24;
  }
  EXPECT_TRUE(framed);
  EXPECT_TRUE(near(rgb(100, 260), {255, 255, 0}));
}

// One page of 200 x 300 points holding Ink annotations without appearances
// whose ink lists hold a point list of an odd length (no points).
class PdfAnnotStoreInkTest : public PdfAnnotStoreTest {
 protected:
  std::string file() override {
    PdfTestFile f;
    f.bytes = "%PDF-1.4\n";
    f.add("<< /Type /Catalog /Pages 2 0 R >>");
    f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Annots [4 0 R 5 0 R] >>");
    f.add("<< /Subtype /Ink /Rect [40 240 80 270] /InkList [[50 250 60 260 70]] /C [1 0 0] >>");
    f.add("<< /Subtype /Ink /Rect [10 140 190 160] /InkList [[20 150 180 150] [30 30 40]] "
          "/C [1 0 0] >>");
    f.finish();
    const std::string path =
        ::testing::TempDir() + "/pdf-annotstore-ink-" + std::to_string(getpid()) + ".pdf";
    std::ofstream(path, std::ios::binary) << f.bytes;
    return path;
  }
};

// An ink list of no usable points draws nothing: its annotation's rectangle
// is no stroke (a line was drawn across it, corner to corner).
TEST_F(PdfAnnotStoreInkTest, InkWithoutPointsDrawsNoStrokeAcrossItsRectangle) {
  const auto page = entries(1, false, false);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0]->pathCount(), 0);
  ASSERT_EQ(page[1]->pathCount(), 1);  // the odd list gives no path
  int32_t n = 0;
  page[1]->pathAt(0, &n);
  EXPECT_EQ(n, 2);

  krskia::SkiaBitmap* bitmap = drawPage1();
  ASSERT_EQ(bitmap->config(), krskia::SkiaConfig::rgb565);
  auto white = [&](double x, double y) { return pixelAt(bitmap, x, y) == 0xFFFF; };
  EXPECT_TRUE(white(60, 255)) << "the empty ink's rectangle is stroked";
  EXPECT_FALSE(white(100, 150)) << "the other ink's stroke is missing";
}

TEST_F(PdfAnnotStoreTest, ATapReportsTheAnnotationAndSelectsNotesAndMarkups) {
  struct Case {
    const char* what;
    double x, y;  // page units on page 1
    bool reported;
    int32_t selected;  // index on page 1, -1 none
  } const cases[] = {
      {"the highlight", 300, 40 * kUnit, true, 0},
      {"the ink stroke", 400, 150 * kUnit, true, -1},
      {"the note", 160 * kUnit, 270 * kUnit, true, 1},
      {"empty paper", 400, 230 * kUnit, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = m_host.calls;
    float vx, vy;
    tapAt(c.x, c.y, &vx, &vy);
    EXPECT_EQ(m_view->tap(vx, vy), c.reported);
    EXPECT_EQ(m_host.calls - before, c.reported ? 1 : 0);
    EXPECT_EQ(m_view->selectedAnnot()[0], c.selected >= 0 ? 1 : 0);
    if (c.selected >= 0) {
      EXPECT_EQ(m_view->selectedAnnot()[1], c.selected);
    }
  }
}

}  // namespace

namespace {

TEST_F(PdfAnnotStoreTest, AnEntryAddedBeforeItsPageLoadedKeepsThePagesOwn) {
  m_store->clear(false);
  ASSERT_FALSE(m_store->hasPage(1));
  PdfAnnotEntry* note = PdfAnnotEntry::makeNote(1, {10, 10, 30, 30}, 0xFFFF0000u, 1.0f, "mine", 5);
  ASSERT_NE(note, nullptr);
  ASSERT_TRUE(m_store->addEntry(note));
  // The file's four shown entries and the new note.
  EXPECT_EQ(kinds(1, true, false).size(), 5u);
}

TEST_F(PdfAnnotStoreTest, PageFlipInkBecomesInkAnnotationsOnlyInPageFlipMode) {
  PdfAnnotStore* ink = m_view->backend()->flipInkStore();
  ASSERT_NE(ink, nullptr);
  ASSERT_NE(ink, m_store);
  // The ink store never reads the file's annotations.
  PdfValueArray list;
  EXPECT_FALSE(ink->getPageAnnots(1, false, false, &list));
  PdfValueArray::clear(&list);
  auto* stroke = new PdfAnnotEntry(2, kPdfAnnotGeometryRects, kPdfAnnotInk, 0xFF0000FFu);
  ASSERT_TRUE(stroke->addRect({5, 5, 50, 50}));
  ASSERT_TRUE(ink->addEntry(stroke));
  const size_t before = kinds(2, false, false).size();
  EXPECT_EQ(m_view->commitPendingInk(), 0);  // not in page-flip mode
  EXPECT_EQ(kinds(2, false, false).size(), before);
  m_view->getDocument()->setViewMode(32, false);  // page flip
  EXPECT_EQ(m_view->commitPendingInk(), 1);
  const std::vector<int32_t> after = kinds(2, false, false);
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_EQ(after.back(), kPdfAnnotInk);
  // A copy of its own: the stroke stays in the ink store.
  ASSERT_NE(ink->pageList(2), nullptr);
  EXPECT_EQ(ink->pageList(2)->count, 1);
  // Another layout mode drops the strokes; the annotation made stays.
  m_view->getDocument()->setViewMode(1, false);
  EXPECT_EQ(ink->pageList(2)->count, 0);
  EXPECT_FALSE(ink->isModified());
  EXPECT_EQ(kinds(2, false, false).size(), before + 1);
  // The editor holds nothing and so lets go at once; no edit state is kept.
  PdfAnnotEditor* editor = m_view->annotEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(m_view->resetAnnotEditor(true), editor);
  EXPECT_EQ(m_view->queryAnnotState(1, 2, 3, 4), 0);
  m_view->backend()->close();
  EXPECT_EQ(m_view->backend()->flipInkStore(), nullptr);
}

TEST_F(PdfAnnotStoreTest, TheEditedShapeShowsThePenToolAndTheDragInItsBox) {
  // A blue circle with a yellow inside, 4 points wide, and a blue line, on
  // page 1 (page units).
  PdfAnnotEntry* circle = Shape(1, kPdfAnnotCircle, {{200, 300}, {600, 700}}, 0xFF0000FFu, 4);
  ASSERT_NE(circle, nullptr);
  circle->setAttribute(2, int32_t(0xFFFFFF00u));
  ASSERT_TRUE(m_store->addEntry(circle));
  PdfAnnotEntry* line = Shape(1, kPdfAnnotLine, {{200, 800}, {600, 1100}}, 0xFF0000FFu, 1);
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(m_store->addEntry(line));
  int32_t circleAt = -1, lineAt = -1;
  const std::vector<const PdfAnnotEntry*> shown = entries(1, true, false);
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i]->kind() == kPdfAnnotCircle) circleAt = int32_t(i);
    if (shown[i]->kind() == kPdfAnnotLine) lineAt = int32_t(i);
  }
  ASSERT_GE(circleAt, 0);
  ASSERT_GE(lineAt, 0);
  PdfDocBackend* b = m_view->backend();
  if (!b->pageTable()->isReady(1, 1)) b->renderPage(1, 300, 300, 0, false);
  krskia::SkiaBitmap* bitmap = m_view->viewBitmap();
  auto pixel = [&](int32_t px, int32_t py) {
    const uint16_t v = reinterpret_cast<const uint16_t*>(bitmap->row(py))[px];
    return std::vector<int>{int((v >> 11) & 31) * 255 / 31, int((v >> 5) & 63) * 255 / 63,
                            int(v & 31) * 255 / 31};
  };
  auto at = [&](double x, double y) {
    double vx, vy;
    m_view->pageToView(1, x, y, &vx, &vy);
    return pixel(int32_t(vx), int32_t(vy));
  };
  auto near = [](const std::vector<int>& got, const std::vector<int>& want) {
    for (int k = 0; k < 3; ++k) {
      if (std::abs(got[k] - want[k]) > 24) return false;
    }
    return true;
  };
  // Any pixel of the box's top edge row (or one either side of it) grey.
  auto greyTopEdge = [&]() {
    double vx, vy;
    m_view->pageToView(1, 230, 300, &vx, &vy);
    for (int32_t dy = -1; dy <= 1; ++dy) {
      if (near(pixel(int32_t(vx), int32_t(std::floor(vy)) + dy), {128, 128, 128})) return true;
    }
    return false;
  };
  const std::vector<int> yellow = {255, 255, 0}, blue = {0, 0, 255};
  const std::vector<int> box = {221, 255, 255};     // 0x2200FFFF over paper
  const std::vector<int> moving = {195, 255, 157};  // 0x999BFF5C over paper
  struct Case {
    const char* what;
    int32_t tool;
    bool dragging, moving;
    std::vector<int> inside, stroke, corner;  // the circle's middle and left edge, inside the box's corner
    bool grey;
    int32_t handle;
  } const cases[] = {
      {"edited", 0, false, false, yellow, blue, box, false, 19},
      {"edited with the pen: colours inverted", 9, false, false, blue, yellow, box, false, 19},
      {"another tool keeps the colours", 10, false, false, yellow, blue, box, false, 19},
      {"dragged: a grey edge and no handle", 0, true, false, yellow, blue, box, true, 0},
      {"moved: the moving box", 0, true, true, yellow, blue, moving, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_host.tool = c.tool;
    m_view->selectAnnotation(1, circleAt);
    PdfAnnotEditor* editor = m_view->annotEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->liveCopy(1, circleAt), nullptr);
    editor->setDragState(c.dragging, c.moving);
    const int32_t handle = m_host.paintAndRead(m_view).kind;
    std::vector<int> got = at(400, 500);
    EXPECT_TRUE(near(got, c.inside)) << got[0] << "," << got[1] << "," << got[2];
    got = at(200, 500);
    EXPECT_TRUE(near(got, c.stroke)) << got[0] << "," << got[1] << "," << got[2];
    got = at(240, 340);
    EXPECT_TRUE(near(got, c.corner)) << got[0] << "," << got[1] << "," << got[2];
    EXPECT_EQ(greyTopEdge(), c.grey);
    EXPECT_EQ(handle, c.handle);
    EXPECT_EQ(m_view->annotHandle.kind, 0);  // cleared at the end of the paint
  }
  // A line being dragged has no box at all.
  m_host.tool = 0;
  for (bool dragging : {false, true}) {
    SCOPED_TRACE(dragging ? "line dragged" : "line edited");
    m_view->selectAnnotation(1, lineAt);
    ASSERT_NE(m_view->annotEditor()->liveCopy(1, lineAt), nullptr);
    m_view->annotEditor()->setDragState(dragging, false);
    const int32_t handle = m_host.paintAndRead(m_view).kind;
    const std::vector<int> got = at(560, 850);  // in the line's box, off the line
    EXPECT_TRUE(near(got, dragging ? std::vector<int>{255, 255, 255} : box))
        << got[0] << "," << got[1] << "," << got[2];
    EXPECT_EQ(handle, dragging ? 0 : 9);
  }
  // Letting the annotation go ends its drag.
  m_view->selectAnnotation(0, 0);
  EXPECT_FALSE(m_view->annotEditor()->isDragging());
}

// A half-transparent square or circle with an opaque inside multiplies the
// page under it: the grey band below stays as dark in the red channel as
// it was, where a plain blend would lighten it halfway to red.
TEST_F(PdfAnnotStoreTest, AnOpaqueInsideOfATranslucentShapeMultipliesThePage) {
  struct Case {
    const char* what;
    int32_t kind;
    float opacity;
    std::vector<int> onGrey, onPaper;
    uint32_t colour = 0xFF0000FFu;  // the border's
  } const cases[] = {
      {"translucent square", kPdfAnnotSquare, 0.5f, {132, 66, 0}, {255, 128, 128}},
      {"translucent circle", kPdfAnnotCircle, 0.5f, {132, 66, 0}, {255, 128, 128}},
      {"opaque square covers", kPdfAnnotSquare, 1.0f, {255, 0, 0}, {255, 0, 0}},
      // A shape without a border colour still shows its inside.
      {"borderless square", kPdfAnnotSquare, 1.0f, {255, 0, 0}, {255, 0, 0}, 0x00000000u},
  };
  auto near = [](const std::vector<int>& got, const std::vector<int>& want) {
    for (int k = 0; k < 3; ++k) {
      if (std::abs(got[k] - want[k]) > 24) return false;
    }
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Over the grey band (page units 83..208 across, 125..208 down) under
    // the yellow highlight, and the paper right of the highlight.
    PdfAnnotEntry* e = Shape(1, c.kind, {{60, 100}, {600, 230}}, c.colour, 1, c.opacity);
    ASSERT_NE(e, nullptr);
    e->setAttribute(2, int32_t(0xFFFF0000u));
    ASSERT_TRUE(m_store->addEntry(e));
    krskia::SkiaBitmap* bitmap = drawPage1();
    auto at = [&](double x, double y) {
      double vx, vy;
      m_view->pageToView(1, x, y, &vx, &vy);
      const uint16_t v = reinterpret_cast<const uint16_t*>(bitmap->row(int32_t(vy)))[int32_t(vx)];
      return std::vector<int>{int((v >> 11) & 31) * 255 / 31, int((v >> 5) & 63) * 255 / 63,
                              int(v & 31) * 255 / 31};
    };
    std::vector<int> got = at(150, 165);
    EXPECT_TRUE(near(got, c.onGrey)) << got[0] << "," << got[1] << "," << got[2];
    got = at(550, 165);
    EXPECT_TRUE(near(got, c.onPaper)) << got[0] << "," << got[1] << "," << got[2];
    ASSERT_TRUE(m_store->removeEntry(e));
  }
}

// One blank page of 200 x 300 points without annotations.
class PdfAnnotStoreBlankTest : public PdfAnnotStoreTest {
 protected:
  std::string file() override {
    PdfTestFile f;
    f.bytes = "%PDF-1.4\n";
    f.add("<< /Type /Catalog /Pages 2 0 R >>");
    f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
    f.finish();
    const std::string path =
        ::testing::TempDir() + "/pdf-annotstore-blank-" + std::to_string(getpid()) + ".pdf";
    std::ofstream(path, std::ios::binary) << f.bytes;
    return path;
  }
};

// One page of 200 x 300 points with "HHHH" in 40-point Helvetica from
// x = 20 pt on the baseline 200 pt up, under an underline and a
// strike-out whose rectangles (no quadrilaterals, no appearance) reach far
// below the text.
class PdfAnnotStoreTextTest : public PdfAnnotStoreTest {
 protected:
  std::string file() override {
    PdfTestFile f;
    f.bytes = "%PDF-1.4\n";
    f.add("<< /Type /Catalog /Pages 2 0 R >>");
    f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 4 0 R "
          "/Resources << /Font << /F1 5 0 R >> >> /Annots [6 0 R] >>");
    const std::string content = "BT /F1 40 Tf 20 200 Td (HHHH) Tj ET";
    f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    f.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.add("<< /Subtype /Underline /Rect [10 120 190 260] /C [1 0 0] >>");
    f.finish();
    const std::string path =
        ::testing::TempDir() + "/pdf-annotstore-text-" + std::to_string(getpid()) + ".pdf";
    std::ofstream(path, std::ios::binary) << f.bytes;
    return path;
  }
};

// A text markup covers the text its rectangles take in: an underline lies
// on the text's baseline, not at the bottom of the annotation's rectangle,
// and its selection frame goes round the text.
TEST_F(PdfAnnotStoreTextTest, AnUnderlineLiesOnTheBaselineOfTheTextItCovers) {
  const auto page = entries(1, false, false);
  ASSERT_EQ(page.size(), 1u);
  ASSERT_FALSE(page[0]->hasAppearance());
  krskia::SkiaBitmap* bitmap = drawPage1();
  ASSERT_EQ(bitmap->config(), krskia::SkiaConfig::rgb565);
  auto red = [&](double x, double y) {
    const uint16_t v = pixelAt(bitmap, x, y);
    return ((v >> 11) & 31) >= 28 && ((v >> 5) & 63) <= 8 && (v & 31) <= 4;
  };
  // Just under the baseline, between the two strokes of the first H (its
  // left stem ends near 25 pt, the right one starts near 44 pt).
  EXPECT_TRUE(red(35, 199));
  EXPECT_FALSE(red(35, 121)) << "the band at the rectangle's bottom";
  EXPECT_FALSE(red(35, 215)) << "inside the letter's gap above the baseline";
  // Selected: the frame follows the text (the glyphs' boxes stand above
  // 190 pt), not the rectangle's bottom at 120 pt.
  m_view->selectAnnotation(1, 0);
  m_view->invalidateAndRedraw();
  auto framed = [&](double x, double y) {
    const uint16_t v = pixelAt(bitmap, x, y);
    return std::abs(int((v >> 11) & 31) * 255 / 31 - 0x59) <= 24 && std::abs(int(v & 31) * 255 / 31 - 0xCF) <= 24;
  };
  bool low = false;
  for (double y = 118; y <= 124; y += 0.25) low = low || framed(100, y);
  EXPECT_FALSE(low);
}

// The same text turned a quarter left, running up from (100, 50) pt, its
// glyphs' feet to the right, under a strike-out and an underline.
class PdfAnnotStoreTurnedTextTest : public PdfAnnotStoreTest {
 protected:
  std::string file() override {
    PdfTestFile f;
    f.bytes = "%PDF-1.4\n";
    f.add("<< /Type /Catalog /Pages 2 0 R >>");
    f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 4 0 R "
          "/Resources << /Font << /F1 5 0 R >> >> /Annots [6 0 R] >>");
    const std::string content = "BT /F1 40 Tf 0 1 -1 0 100 50 Tm (HHHH) Tj ET";
    f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    f.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.add("<< /Subtype /Underline /Rect [30 40 170 250] /C [1 0 0] >>");
    f.finish();
    const std::string path =
        ::testing::TempDir() + "/pdf-annotstore-turned-" + std::to_string(getpid()) + ".pdf";
    std::ofstream(path, std::ios::binary) << f.bytes;
    return path;
  }
};

// Along turned text the underline is a band five pixels wide at the
// text's right edge, running the text's length.
TEST_F(PdfAnnotStoreTurnedTextTest, AnUnderlineOfTurnedTextRunsDownItsEdge) {
  krskia::SkiaBitmap* bitmap = drawPage1();
  ASSERT_EQ(bitmap->config(), krskia::SkiaConfig::rgb565);
  double vx, vy;
  m_view->pageToView(1, 0, 0, &vx, &vy);
  int32_t minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
  for (int32_t y = 0; y < bitmap->height(); ++y) {
    const uint16_t* row = reinterpret_cast<const uint16_t*>(bitmap->row(y));
    for (int32_t x = 0; x < bitmap->width(); ++x) {
      const uint16_t v = row[x];
      if (((v >> 11) & 31) >= 28 && ((v >> 5) & 63) <= 8 && (v & 31) <= 4) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    }
  }
  ASSERT_GE(maxX, 0) << "no underline";
  EXPECT_LE(maxX - minX + 1, 6) << minX << ".." << maxX;
  // Its right edge at the glyphs' feet (100 pt), its length the text's
  // (taller than it is wide), not the rectangle's bottom edge.
  double fx, fy;
  m_view->pageToView(1, 100 * kUnit, (300 - 100) * kUnit, &fx, &fy);
  EXPECT_NEAR(maxX, fx, 3);
  EXPECT_GT(maxY - minY, 50);
}

// Cloudy borders: scallops of radius 15 (style 7) or 25 (style 8) at 100 %,
// every 2d (d = r cos 30) from the corner along each side, each arc after
// the first starting 200 degrees past the side's direction, so that its
// start reaches 10 degrees into the scallop before it.
TEST_F(PdfAnnotStoreBlankTest, CloudyBordersPlaceTheirScallopsFromTheCorner) {
  m_view->setZoom(0, 200, nullptr, 0);
  PdfPageLayout* layout = m_view->layout();
  ASSERT_NE(layout, nullptr);
  const double scale = layout->resolution() / layout->resolutionFor(100.0);
  struct Case {
    const char* what;
    int32_t kind, style;
  } const cases[] = {
      {"square, style 7", kPdfAnnotSquare, 7},
      {"square, style 8", kPdfAnnotSquare, 8},
      {"polygon, style 8", kPdfAnnotPolygon, 8},
  };
  // A rectangle of 340 x 240 view pixels from view point (150, 150), on
  // the page's paper.
  double ox, oy, ux, uy;
  m_view->pageToView(1, 0, 0, &ox, &oy);
  m_view->pageToView(1, 1000, 1000, &ux, &uy);
  const float x0 = float((150 - ox) * 1000 / (ux - ox)), y0 = float((150 - oy) * 1000 / (uy - oy));
  const float x1 = float((490 - ox) * 1000 / (ux - ox)), y1 = float((390 - oy) * 1000 / (uy - oy));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PdfAnnotPoint> points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (c.kind == kPdfAnnotSquare) points = {{x0, y0}, {x1, y1}};
    PdfAnnotEntry* e = Shape(1, c.kind, points, 0xFF000000u, 0);
    ASSERT_NE(e, nullptr);
    e->setAttribute(1, c.style);
    ASSERT_TRUE(m_store->addEntry(e));
    double left, top;
    m_view->pageToView(1, x0, y0, &left, &top);
    krskia::SkiaBitmap* bitmap = drawPage1();
    const double r = std::lround((c.style == 7 ? 15 : 25) * scale);
    ASSERT_GE(r, 20) << "the zoom makes the scallops too small to tell apart";
    const double d = std::sqrt(r * r - r * r / 4);
    auto inked = [&](double x, double y) {
      const int32_t px = int32_t(std::floor(x)), py = int32_t(std::floor(y));
      if (px < 0 || py < 0 || px >= bitmap->width() || py >= bitmap->height()) return false;
      return reinterpret_cast<const uint16_t*>(bitmap->row(py))[px] != 0xFFFF;
    };
    auto onArc = [&](double cx, double cy, double degrees) {
      const double a = degrees * 3.14159265358979 / 180;
      const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (inked(x + dx, y + dy)) return true;
      return false;
    };
    // The second scallop of the top side: its top, and its start inside the
    // first one (inside the cloud, off any other arc).
    EXPECT_TRUE(onArc(left + 2 * d, top, 270));
    EXPECT_TRUE(onArc(left + 2 * d, top, 202));
    // The corner's scallop turns round the corner: its left side.
    EXPECT_TRUE(onArc(left, top, 180));
    // Nothing of the border stands higher than a radius above the side.
    EXPECT_FALSE(inked(left + 2 * d, top - r - 3));
    ASSERT_TRUE(m_store->removeEntry(e));
  }
}

TEST_F(PdfAnnotStoreTest, TheEditedAnnotationShowsItsBoxAndHandsItsHandleToTheHost) {
  // Page 1 shows a highlight, a note, ink and an underline (0..3).
  struct Case {
    int32_t index;
    bool edited;
    int32_t handle;
  } cases[] = {{2, true, 19}, {1, true, 0}, {0, false, 0}, {3, false, 0}};
  PdfDocBackend* b = m_view->backend();
  if (!b->pageTable()->isReady(1, 1)) b->renderPage(1, 300, 300, 0, false);
  for (const Case& c : cases) {
    m_view->selectAnnotation(1, c.index);
    const PdfDocView::PdfAnnotHandleRecord handle = m_host.paintAndRead(m_view);
    PdfAnnotEditor* editor = m_view->annotEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->liveCopy(1, c.index) != nullptr, c.edited) << c.index;
    EXPECT_EQ(editor->isSelected(1, c.index), c.edited) << c.index;
    // Notes keep their frame; shapes and ink get the box and the handle.
    EXPECT_EQ(handle.kind, c.handle) << c.index;
    if (c.handle != 0) {
      EXPECT_EQ(handle.selected, c.index + 1);
      EXPECT_LT(handle.rect[0], handle.rect[2]);
      EXPECT_LT(handle.rect[1], handle.rect[3]);
    }
    EXPECT_EQ(m_view->annotHandle.kind, 0) << c.index;  // the paint's end clears it
  }
  // Nothing selected: no copy, no handle; the handles of a text selection
  // (kind 3) stay, any other selection handles go.
  for (int32_t kind : {3, 1}) {
    m_view->selectionHandle.words[7] = kind;
    m_view->selectionHandle.words[0] = 17;
    m_view->annotHandle.kind = 19;
    m_view->selectAnnotation(0, 0);
    EXPECT_EQ(m_view->selectionHandle.words[0], kind == 3 ? 17 : 0) << kind;
    EXPECT_EQ(m_view->selectionHandle.kind(), kind == 3 ? 3 : 0) << kind;
    EXPECT_EQ(m_view->annotHandle.kind, 0) << kind;
  }
  m_view->selectionHandle = PdfDocView::PdfSelectionHandleRecord();
  EXPECT_EQ(m_view->annotEditor()->liveCopy(1, 2), nullptr);
  EXPECT_EQ(m_host.paintAndRead(m_view).kind, 0);
  // Another page lets the editor go.
  m_view->selectAnnotation(1, 2);
  m_view->gotoPage(2);
  EXPECT_EQ(m_view->annotEditor()->liveCopy(1, 2), nullptr);
}

}  // namespace

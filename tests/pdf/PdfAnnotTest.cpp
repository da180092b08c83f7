// Annotations drawn with their pages: which ones show, where their
// appearances land, the state an appearance dictionary picks, link borders,
// broken annotation arrays, and the form list boxes of a corpus file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "PdfTestOpen.h"
#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "skia/SkiaBitmap.h"
#include "skia/SkiaCanvas.h"

using namespace krskia;

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlack = 0xFF000000u;

// An appearance stream object filling its 10 x 10 box in `rgb`.
std::string Fill(const char* rgb) {
  std::string data = std::string(rgb) + " rg 0 0 10 10 re f";
  return "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length " +
         std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

class PdfAnnotTest : public KrTestHeap {
 protected:
  void TearDown() override {
    bm.reset();
    delete doc;
    doc = nullptr;
    KrTestHeap::TearDown();
  }

  // A 100 x 100 point page whose corner (0..10) is black, with `annots`
  // as its Annots value and `objects` numbered from 5.
  bool open(const std::string& annots, const std::vector<std::string>& objects,
            const std::string& pageExtra = "") {
    PdfTestFile f;
    f.add("<< /Type /Catalog /Pages 2 0 R >>");
    f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
      f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R " + pageExtra +
          " /Annots " + annots + " >>");
    const std::string content = "0 g 0 0 10 10 re f";
    f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
          "\nendstream");
    for (const std::string& o : objects) f.add(o);
    f.finish();
    const std::string path = ::testing::TempDir() + "/pdf-annot-" + std::to_string(getpid()) +
                             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             ".pdf";
    std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
    int err = 0;
    doc = PdfTestOpen(path, nullptr, nullptr, &err);
    std::remove(path.c_str());
    return doc != nullptr && err == 0 && doc->loadCatalog();
  }
  // Renders the page at 72 dpi (one pixel per point, y down).
  void render(bool skipAnnots = false, bool printing = false, bool markupFirst = false) {
    PdfSkiaOutputDevice dev;
    doc->displayPage(&dev, 1, 72, 72, 0, false, true, printing, skipAnnots, false, markupFirst,
                     nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(bm.allocPixels(SkiaConfig::argb8888, 100, 100));
    bm.eraseColor(kWhite);
    SkiaCanvas canvas(&bm);
    PdfRenderContext ctx;
    ctx.canvas = &canvas;
    ctx.window = SkiaIRect::make(0, 0, 100, 100);
    dev.drawItems(ctx);
  }
  // The pixel at user point (x, y).
  uint32_t at(int32_t x, int32_t y) { return bm.getColor(x, 99 - y); }

  PdfDocument* doc = nullptr;
  SkiaBitmap bm;
};

TEST_F(PdfAnnotTest, ShownAnnotationsDrawTheirAppearanceOverTheirRectangle) {
  ASSERT_TRUE(open("[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R]",
                   {
                       // 5: a square, its rectangle given corner to corner backwards.
                       "<< /Type /Annot /Subtype /Square /Rect [40 40 20 20] /AP << /N 11 0 R >> >>",
                       // 6: hidden; 7: not for the screen.
                       "<< /Subtype /Square /F 2 /Rect [50 20 70 40] /AP << /N 11 0 R >> >>",
                       "<< /Subtype /Square /F 36 /Rect [20 50 40 70] /AP << /N 11 0 R >> >>",
                       // 8: a check box in its Off state.
                       "<< /Subtype /Widget /Rect [50 50 70 70] /AS /Off "
                       "/AP << /N << /On 11 0 R /Off 12 0 R >> >> >>",
                       // 9: a pop-up (shown only when opened).
                       "<< /Subtype /Popup /Rect [80 80 95 95] /AP << /N 11 0 R >> >>",
                       // 10: a link asking for a green border of 2.
                       "<< /Subtype /Link /Rect [75 10 95 30] /Border [0 0 2] /C [0 1 0] >>",
                       Fill("1 0 0"),
                       Fill("0 0 1"),
                   }));
  render();
  EXPECT_EQ(at(5, 5), kBlack);  // the page's own content stays under them
  EXPECT_EQ(at(30, 30), kRed);
  EXPECT_EQ(at(19, 30), kWhite);
  EXPECT_EQ(at(41, 30), kWhite);
  EXPECT_EQ(at(60, 30), kWhite);  // hidden
  EXPECT_EQ(at(30, 60), kWhite);  // no view
  EXPECT_EQ(at(60, 60), kBlue);   // the Off appearance
  EXPECT_EQ(at(88, 88), kWhite);  // pop-up
  EXPECT_EQ(at(75, 20), kGreen);  // link border, left edge
  EXPECT_EQ(at(85, 20), kWhite);  // inside the link

  // Skipped on request; on paper only annotations with the print flag.
  bm.reset();
  render(true);
  EXPECT_EQ(at(30, 30), kWhite);
  EXPECT_EQ(at(5, 5), kBlack);
  bm.reset();
  render(false, true);
  EXPECT_EQ(at(30, 30), kWhite);  // no print flag
  EXPECT_EQ(at(30, 60), kRed);    // 36 = print + no view
}

TEST_F(PdfAnnotTest, HighlightsCanGoUnderThePageAndOthersStayOver) {
  // A highlight builds its own appearance from its quadrilaterals (its AP
  // is not used): yellow, multiplied into what lies under it.
  ASSERT_TRUE(open("[5 0 R 6 0 R]",
                   {"<< /Subtype /Highlight /Rect [0 0 20 4] /C [1 1 0] "
                    "/QuadPoints [0 4 20 4 0 0 20 0] /AP << /N 7 0 R >> >>",
                    "<< /Subtype /Square /Rect [5 5 15 15] /AP << /N 8 0 R >> >>", Fill("0 0 1"),
                    Fill("0 0 1")}));
  for (bool markupFirst : {true, false}) {
    SCOPED_TRACE(markupFirst);
    bm.reset();
    render(false, false, markupFirst);
    EXPECT_EQ(at(2, 2), kBlack);         // the page's square, under or over
    EXPECT_EQ(at(15, 2), 0xFFFFFF00u);   // the highlight on white
    EXPECT_EQ(at(12, 12), kBlue);
    EXPECT_EQ(at(7, 7), kBlue);  // the square over the page
  }
}

TEST_F(PdfAnnotTest, OnATurnedPageAppearancesTurnWithThePage) {
  // The square (20..40, 20..40) on a page turned a quarter clockwise: user
  // (x, y) lands on pixel (y, x) of the turned page.
  ASSERT_TRUE(open("[5 0 R]", {"<< /Subtype /Square /Rect [20 20 40 40] /AP << /N 6 0 R >> >>",
                               Fill("1 0 0")},
                   "/Rotate 90"));
  render();
  int32_t red = 0;
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) red += bm.getColor(x, y) == kRed;
  EXPECT_NEAR(red, 400, 60);  // the whole 20 x 20 rectangle
  EXPECT_EQ(bm.getColor(30, 30), kRed);
}

TEST_F(PdfAnnotTest, BrokenAnnotationEntriesAreLeftOutAndThePageStillDraws) {
  struct Case {
    const char* name;
    std::string annots;
    std::vector<std::string> objects;
  } cases[] = {
      {"not an array", "5 0 R", {"<< /Subtype /Square >>"}},
      {"numbers and missing objects", "[1 2 99 0 R /Name]", {}},
      {"no rectangle", "[5 0 R]", {"<< /Subtype /Square /AP << /N 6 0 R >> >>", Fill("1 0 0")}},
      {"short rectangle", "[5 0 R]",
       {"<< /Subtype /Square /Rect [1 2 3] /AP << /N 6 0 R >> >>", Fill("1 0 0")}},
      {"state without AS", "[5 0 R]",
       {"<< /Subtype /Widget /Rect [20 20 40 40] /AP << /N << /On 6 0 R >> >> >>", Fill("1 0 0")}},
      {"appearance not a stream", "[5 0 R]",
       {"<< /Subtype /Square /Rect [20 20 40 40] /AP << /N 42 >> >>"}},
      {"appearance without a box", "[5 0 R]",
       {"<< /Subtype /Square /Rect [20 20 40 40] /AP << /N 6 0 R >> >>",
        "<< /Length 21 >>\nstream\n1 0 0 rg 0 0 9 9 re f\nendstream"}},
      {"appearance drawing itself", "[5 0 R]",
       {"<< /Subtype /Square /Rect [20 20 40 40] /AP << /N 6 0 R >> >>",
        "<< /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /S 6 0 R >> >> "
        "/Length 5 >>\nstream\n/S Do\nendstream"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delete doc;
    doc = nullptr;
    ASSERT_TRUE(open(c.annots, c.objects));
    bm.reset();
    render();
    EXPECT_EQ(at(5, 5), kBlack);
    EXPECT_EQ(at(30, 30), kWhite);
  }
}

TEST_F(PdfAnnotTest, ListsKeepUsableAnnotationsAndDropThemByReference) {
  ASSERT_TRUE(open("[5 0 R 6 0 R << /Subtype /Ink /Rect [0 0 1 1] /InkList [[0 0 1 1]] >> 7 0 R]",
                   {"<< /Subtype /Highlight /Rect [0 0 5 5] >>", "<< /Subtype /Text >>",
                    "<< /Subtype /Frobnicate /Rect [1 1 2 2] /F 2 >>"}));
  PdfPage* page = doc->getCatalog()->getPage(1);
  ASSERT_NE(page, nullptr);
  PdfPageAnnots list(doc->getXRef(), doc->getCatalog(), page->getAnnotsNF());
  // The Text note has no rectangle and the unknown kind is hidden.
  ASSERT_EQ(list.getCount(), 2);
  EXPECT_EQ(list.get(0)->kind(), kPdfAnnotHighlight);
  EXPECT_EQ(list.get(0)->refNum(), 5);
  EXPECT_EQ(list.get(1)->kind(), kPdfAnnotInk);
  EXPECT_EQ(list.get(1)->refNum(), 0);  // direct dictionary
  EXPECT_FALSE(list.allLinks());
  EXPECT_EQ(list.findByRef(5, 0), list.get(0));
  list.removeByRef(5, 0);
  ASSERT_EQ(list.getCount(), 1);
  EXPECT_EQ(list.get(0)->kind(), kPdfAnnotInk);
  list.removeByRef(99, 0);
  EXPECT_EQ(list.getCount(), 1);
  EXPECT_EQ(list.get(5), nullptr);
  EXPECT_EQ(PdfAnnotKindOf("Circle"), kPdfAnnotCircle);
  EXPECT_EQ(PdfAnnotKindOf("3D"), kPdfAnnot3D);
  EXPECT_EQ(PdfAnnotKindOf(nullptr), kPdfAnnotOther);
}

// The corpus's list boxes have no appearances: each is built from its
// field, its selected options on black bands. An option scrolled below the
// box shows nothing of its band.
TEST_F(PdfAnnotTest, CorpusListBoxesShowTheirOptionsAndOnlyTheVisibleSelections) {
  const std::string path = KrCorpusDir() + "/pdf/pdfium-listbox_form.pdf";
  if (KrReadFile(path).empty()) GTEST_SKIP() << "no corpus";
  int err = 0;
  doc = PdfTestOpen(path, nullptr, nullptr, &err);
  ASSERT_TRUE(doc != nullptr && err == 0 && doc->loadCatalog());
  PdfSkiaOutputDevice dev;
  doc->displayPage(&dev, 1, 72, 72, 0, false, true, false, false, false, false, nullptr, nullptr,
                   nullptr, nullptr);
  ASSERT_TRUE(bm.allocPixels(SkiaConfig::argb8888, 300, 600));
  bm.eraseColor(kWhite);
  SkiaCanvas canvas(&bm);
  PdfRenderContext ctx;
  ctx.canvas = &canvas;
  ctx.window = SkiaIRect::make(0, 0, 300, 600);
  dev.drawItems(ctx);
  auto dark = [this](int32_t x, double y) {
    const uint32_t c = bm.getColor(x, 599 - int32_t(y));
    return ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255) < 3 * 96;
  };
  // Dark pixels on the row at y (user space) from x0 to x1.
  auto darkRun = [&](int32_t x0, int32_t x1, double y) {
    int32_t n = 0;
    for (int32_t x = x0; x < x1; ++x) n += dark(x, y);
    return n;
  };
  // Rows (12 point text) are 13.2 points apart from the top; a band
  // spans 2.4 points under a row's baseline to 10.8 above it.
  struct Box {
    const char* field;
    int32_t bottom;
    int32_t bandRow;  // the row on a band, -1 for none
  } const boxes[] = {
      {"single choice, no value", 350, -1},
      {"V of one option", 400, 1},
      {"read-only, no value", 500, -1},
      {"I alone", 250, 1},
      {"V of options below the box", 200, -1},
      {"V beside I: V stands", 150, 0},
      {"top index at the selection", 100, 0},
  };
  for (const Box& b : boxes) {
    int32_t textInk = 0;
    for (int32_t y = b.bottom + 1; y < b.bottom + 30; ++y) textInk += darkRun(102, 130, y);
    EXPECT_GT(textInk, 20) << b.field << ": no options drawn";
    for (int32_t row = 0; row < 2; ++row) {
      const double middle = b.bottom + 30 - 13.2 * (row + 1) + 4.2;
      EXPECT_EQ(darkRun(182, 198, middle), row == b.bandRow ? 16 : 0) << b.field << " row " << row;
    }
    EXPECT_EQ(darkRun(102, 198, b.bottom + 0.5), 0) << b.field << ": a bar along the bottom";
  }
}

}  // namespace

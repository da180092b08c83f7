// Links of PDF pages in the viewer: addresses made openable, links read
// from Link annotations (web addresses, places in the document, named
// destinations) in page units, and taps, presses and releases that follow
// them or not.
#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/text/KrUtf8.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/doc/PdfLink.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfTextPage.h"
#include "pdf/viewer/PdfViewer.h"
#include "viewer/host/KrHostMessage.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestPdf.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

std::string Latin(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out.push_back(char(s.unicode()[i].ucs));
  return out;
}

using PdfUriTest = KrTestHeap;

TEST_F(PdfUriTest, AuthorsTargetsBecomeAddressesAHostOpens) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"http://example.org", "http://example.org"},
      {"HTTPS://Example.org/A", "HTTPS://Example.org/A"},
      {"MailTo:someone@example.org", "MailTo:someone@example.org"},
      {"tel:+1 555", "tel:+1 555"},
      {"www.example.org", "http://www.example.org"},
      {"someone@example.org", "mailto:someone@example.org"},
      {"(030) 123-45.67", "tel:(030) 123-45.67"},
      {"", "tel:"},
      {"javascript:alert(1)", ""},
      {"file:///etc/passwd", ""},
      {"ftp://example.org", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Latin(PdfNormaliseUri(KrString(c.in))), c.out) << c.in;
  }
}

class RecordingHost : public PdfDocHost {
 public:
  void reportLink(const char* uri, const int32_t rect[4]) override {
    links.push_back(uri);
    lastRect[0] = rect[0], lastRect[1] = rect[1], lastRect[2] = rect[2], lastRect[3] = rect[3];
  }
  std::vector<std::string> links;
  int32_t lastRect[4] = {0, 0, 0, 0};
};

// Three pages of 300 x 300 points. Page 1 has four links side by side along
// the top (a web address, a place on page 3, a named place on page 2, a bare
// destination of page 2) and below them two that lead nowhere (another
// scheme, an action of another kind).
std::string WriteLinkFile() {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R /Dests << /chapter [4 0 R /XYZ 0 150 0] >> >>");
  f.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  const std::string annots =
      "[<< /Type /Annot /Subtype /Link /Rect [0 250 50 300] /A << /S /URI /URI (www.example.org) "
      ">> >> << /Subtype /Link /Rect [60 250 110 300] /A << /S /GoTo /D [5 0 R /Fit] >> >> "
      "<< /Subtype /Link /Rect [120 250 170 300] /A << /S /GoTo /D (chapter) >> >> "
      "<< /Subtype /Link /Rect [180 250 230 300] /Dest [4 0 R /XYZ 0 300 0] >> "
      "<< /Subtype /Link /Rect [0 150 50 200] /A << /S /URI /URI (javascript:alert) >> >> "
      "<< /Subtype /Link /Rect [60 150 110 200] /A << /S /Launch /F (x.exe) >> >> "
      "<< /Subtype /Text /Rect [120 150 170 200] >>]";
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots " + annots + " >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Rotate 90 /Annots [<< /Subtype "
        "/Link /Rect [0 0 30 60] /A << /S /URI /URI (http://a.example) >> >>] >>");
  f.finish();
  const std::string path = ::testing::TempDir() + "/pdf-links-" + std::to_string(getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  return path;
}

class PdfDocLinksTest : public KrTestHeap {
 protected:
  void TearDown() override {
    delete view;
    if (!path.empty()) std::remove(path.c_str());
    KrTestHeap::TearDown();
  }
  void open() {
    path = WriteLinkFile();
    view = new PdfDocView(600, 600);
    ASSERT_NE(view->open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
              nullptr);
    ASSERT_NE(view->layout(), nullptr);
  }
  // The view point of page-unit point (x, y) on `page`.
  void at(int32_t page, double x, double y, float* vx, float* vy) {
    double a, b;
    view->pageToView(page, x, y, &a, &b);
    *vx = float(a), *vy = float(b);
  }
  RecordingHost host;
  PdfDocView* view = nullptr;
  std::string path;
};

TEST_F(PdfDocLinksTest, LinksComeFromLinkAnnotationsInPageUnits) {
  open();
  PdfDocBackend* b = view->backend();
  int32_t n = 0;
  PdfLinkItem* items = b->getPageLinks(1, &n);
  ASSERT_EQ(n, 4);
  // 50 points are 208.3 page units; the top row is at the top of the page.
  EXPECT_EQ(items[0].kind, 4);
  EXPECT_STREQ(items[0].uri, "http://www.example.org");
  EXPECT_NEAR(items[0].rect[0], 0, 0.5);
  EXPECT_NEAR(items[0].rect[1], 0, 0.5);
  EXPECT_NEAR(items[0].rect[2], 50 * 300 / 72.0, 0.5);
  EXPECT_NEAR(items[0].rect[3], 50 * 300 / 72.0, 0.5);
  EXPECT_EQ(items[1].kind, 3);
  EXPECT_EQ(items[1].destPage, 3);
  EXPECT_FLOAT_EQ(items[1].destTop, -1);
  EXPECT_EQ(items[2].kind, 3);
  EXPECT_EQ(items[2].destPage, 2);
  EXPECT_NEAR(items[2].destTop, 150 * 300 / 72.0, 0.5);  // y 150 of 300 points
  EXPECT_EQ(items[3].kind, 3);
  EXPECT_EQ(items[3].destPage, 2);
  EXPECT_NEAR(items[3].destTop, 0, 0.5);
  for (int32_t i = 0; i < n; ++i) PdfMem::free(items[i].uri);
  PdfMem::free(items);
  EXPECT_EQ(b->getPageLinks(2, &n), nullptr);
  EXPECT_EQ(n, 0);
  // A turned page: the link in the lower left corner of the unturned page
  // lands in the upper left of the turned one.
  items = b->getPageLinks(3, &n);
  ASSERT_EQ(n, 1);
  EXPECT_NEAR(items[0].rect[0], 0, 0.5);
  EXPECT_NEAR(items[0].rect[1], 0, 0.5);
  EXPECT_NEAR(items[0].rect[2], 60 * 300 / 72.0, 0.5);
  EXPECT_NEAR(items[0].rect[3], 30 * 300 / 72.0, 0.5);
  PdfMem::free(items[0].uri);
  PdfMem::free(items);
  EXPECT_EQ(b->getPageLinks(9, &n), nullptr);
}

TEST_F(PdfDocLinksTest, TapsFollowLinksAndReleasesElsewhereDoNot) {
  open();
  view->gotoPage(1, nullptr, true);
  float x, y;
  // A web link is reported to the host with its place in the view.
  at(1, 100, 100, &x, &y);
  ASSERT_TRUE(view->tap(x, y));
  ASSERT_EQ(host.links.size(), 1u);
  EXPECT_EQ(host.links[0], "http://www.example.org");
  EXPECT_LE(host.lastRect[0], x);
  EXPECT_GT(host.lastRect[2], x);
  EXPECT_EQ(view->getCurrentPage(), 1);
  // Links that lead nowhere and text annotations are no links.
  at(1, 100, 500, &x, &y);
  EXPECT_FALSE(view->tap(x, y));
  at(1, 350, 500, &x, &y);
  EXPECT_FALSE(view->tap(x, y));
  // A press on the place link released outside it stays put...
  at(1, 350, 100, &x, &y);
  view->pressOnLink(x, y);
  float ox, oy;
  at(1, 350, 900, &ox, &oy);
  view->releaseOnLink(ox, oy);
  EXPECT_EQ(view->getCurrentPage(), 1);
  // ...released on it, it goes to page 3.
  view->pressOnLink(x, y);
  view->releaseOnLink(x, y);
  EXPECT_EQ(view->getCurrentPage(), 3);
  // The named place leads to page 2, its point 96 pixels from the view's
  // top, and the history holds the way back.
  view->gotoPage(1, nullptr, true);
  const int32_t history = view->historyCount();
  at(1, 600, 100, &x, &y);
  ASSERT_TRUE(view->tap(x, y));
  EXPECT_EQ(view->getCurrentPage(), 2);
  double vx = 0, vy = 0;
  view->pageToView(2, 0, 150 * 300 / 72.0, &vx, &vy);
  EXPECT_NEAR(vy, 96, 1.5);
  EXPECT_EQ(view->historyCount(), history + 1);
  // A tap while a selection is being made only lets it go.
  view->gotoPage(1, nullptr, true);
  view->setSelectionMode(4);
  ASSERT_EQ(view->selectionMode, 4);
  at(1, 600, 100, &x, &y);
  EXPECT_TRUE(view->tap(x, y));
  EXPECT_EQ(view->selectionMode, 0);
  EXPECT_EQ(view->getCurrentPage(), 1);
}

// A destination's left is kept with the link: a view whose pages run
// across the screen brings it to the view's left edge (less the inset)
// as a vertical one does its top.
TEST_F(PdfDocLinksTest, ALinkCarriesItsDestinationsLeft) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [<< /Subtype /Link "
        "/Rect [0 250 50 300] /Dest [4 0 R /XYZ 144 200 0] >> << /Subtype /Link "
        "/Rect [60 250 110 300] /Dest [4 0 R /FitH 200] >>] >>");
  for (int k = 0; k < 3; ++k) f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
  f.finish();
  path = ::testing::TempDir() + "/pdf-links-left-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  view = new PdfDocView(600, 600);
  ASSERT_NE(view->open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
            nullptr);
  int32_t n = 0;
  PdfLinkItem* items = view->backend()->getPageLinks(1, &n);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(items[0].destLeft, 144 * 300 / 72.0, 0.5);  // page units
  EXPECT_NEAR(items[0].destTop, 100 * 300 / 72.0, 0.5);   // 200 of 300 points from the bottom
  EXPECT_FLOAT_EQ(items[1].destLeft, -1);                 // FitH keeps the view's left
  for (int32_t i = 0; i < n; ++i) PdfMem::free(items[i].uri);
  PdfMem::free(items);
  // Pages side by side: the destination's left comes to the inset.
  view->getDocument()->setViewMode(kPdfViewHorizontal, false);
  view->getDocument()->setViewMode(kPdfViewContinuous, false);
  view->setZoom(0, 100, nullptr, 0);
  view->gotoPage(1, nullptr, true);
  float x, y;
  at(1, 100, 100, &x, &y);
  view->pressOnLink(x, y);
  view->releaseOnLink(x, y);
  ASSERT_EQ(view->getCurrentPage(), 2);
  double vx = 0, vy = 0;
  view->pageToView(2, 144 * 300 / 72.0, 0, &vx, &vy);
  EXPECT_NEAR(vx, 96, 1.5) << "mode " << view->getDocument()->viewMode << " scroll "
                           << view->getDocument()->scrollX << " page2 "
                           << view->layout()->pageRect(2, false).left << " horiz "
                           << view->layout()->isHorizontal();
}

// Once a link is hovered, the next index build tells the document that
// the page is to be drawn again (event 18); without a hovered link it says
// nothing.
TEST_F(PdfDocLinksTest, AHoveredLinkRepaintsItsPage) {
  struct Codes : PdfBackendSink {
    void notify(int32_t code, int32_t) override { codes.push_back(code); }
    std::vector<int32_t> codes;
  } sink;
  path = WriteLinkFile();
  view = new PdfDocView(600, 600);
  ASSERT_NE(view->open(&host, &sink, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
            nullptr);
  view->gotoPage(1, nullptr, true);
  float x, y, ox, oy;
  at(1, 350, 100, &x, &y);   // the place link
  at(1, 350, 900, &ox, &oy);  // no link
  auto eighteens = [&] { return std::count(sink.codes.begin(), sink.codes.end(), 18); };
  view->pressOnLink(ox, oy);
  view->pressOnLink(ox, oy);
  EXPECT_EQ(eighteens(), 0);
  view->pressOnLink(x, y);  // becomes hovered after this build
  const auto before = eighteens();
  view->pressOnLink(x, y);
  EXPECT_EQ(eighteens(), before + 1);
}

// The Link annotation under a point: only links drawn in a colour count (an
// empty colour array is transparent; no colour at all takes a link's
// default red), other annotations are no link, and a point beside every
// link hits nothing.
TEST_F(PdfDocLinksTest, OnlyColouredLinkAnnotationsAreHit) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [<< /Subtype /Link "
        "/Rect [0 250 50 300] /C [] /Dest [4 0 R /Fit] >> << /Subtype /Link /Rect [60 250 110 300] "
        "/C [0 0 1] /A << /S /URI /URI (http://a.example) >> >> << /Subtype /Link "
        "/Rect [120 250 170 300] /Dest [4 0 R /Fit] >> << /Subtype /Text /Rect [180 250 230 300] "
        ">>] >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
  f.finish();
  path = ::testing::TempDir() + "/pdf-link-annots-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  view = new PdfDocView(600, 600);
  ASSERT_NE(view->open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
            nullptr);
  view->gotoPage(1, nullptr, true);
  struct Case {
    double x, y;  // page units (50 points are 208 of them)
    bool hit;
    uint32_t color;
  };
  const Case cases[] = {
      {100, 100, false, 0},            // transparent link
      {350, 100, true, 0xFF0000FFu},   // blue web link
      {600, 100, true, 0xFFFF0000u},   // link without a colour: red
      {850, 100, false, 0},            // a note
      {350, 500, false, 0},            // below the links
      {1200, 100, false, 0},           // beside them
  };
  for (const Case& c : cases) {
    float x, y;
    at(1, c.x, c.y, &x, &y);
    const PdfAnnotEntry* e = reinterpret_cast<const PdfAnnotEntry*>(1);
    EXPECT_EQ(view->linkAnnotAtPoint(x, y, &e), c.hit) << c.x << "," << c.y;
    if (!c.hit) {
      EXPECT_EQ(e, nullptr) << c.x << "," << c.y;
      continue;
    }
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind(), kPdfAnnotLink);
    EXPECT_EQ(e->color(), c.color) << c.x;
  }
  // Off every page nothing is hit either.
  EXPECT_FALSE(view->linkAnnotAtPoint(-5, -5, nullptr));
}

}  // namespace

namespace {

struct Notice {
  int32_t event, code;
  std::string text;
  int32_t rect[4];
};
std::vector<Notice> g_notices;

int32_t RecordNotice(void* message, intptr_t, void* data) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  Notice n{m->nEvent, m->nCode, "", {0, 0, 0, 0}};
  if (const auto* link = static_cast<const KrPdfLinkNotice*>(data)) {
    n.text.assign(link->text, size_t(link->length));
    for (int k = 0; k < 4; ++k) n.rect[k] = link->rect[k];
  }
  g_notices.push_back(n);
  return 1;
}

using PdfLinkNoticeTest = KrTestHeap;

TEST_F(PdfLinkNoticeTest, AFollowedWebLinkReachesTheHostAsItsOpenLinkNotice) {
  const std::string path = WriteLinkFile();
  g_notices.clear();
  {
    PdfPageView page(600, 600);
    page.setHostCallback(RecordNotice);
    ASSERT_TRUE(page.open(path.c_str(), nullptr, 1));
    PdfDocView* c = page.controller();
    ASSERT_NE(c, nullptr);
    double x, y;
    c->pageToView(1, 100, 100, &x, &y);
    ASSERT_TRUE(c->tap(float(x), float(y)));
    // Without a host function nothing is sent and nothing breaks.
    page.setHostCallback(nullptr);
    ASSERT_TRUE(c->tap(float(x), float(y)));
  }
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0].event, 21);
  EXPECT_EQ(g_notices[0].code, 53);
  EXPECT_EQ(g_notices[0].text, "http://www.example.org");
  EXPECT_LT(g_notices[0].rect[0], g_notices[0].rect[2]);
  std::remove(path.c_str());
}

}  // namespace

namespace {

using PdfTouchTest = KrTestHeap;

TEST_F(PdfTouchTest, TouchesScrollTapLinksAndPickWords) {
  const std::string path = WriteLinkFile();
  {
    PdfViewer viewer(nullptr);
    ASSERT_TRUE(viewer.open(path.c_str(), nullptr, 1));
    PdfDocView* c = viewer.pageView()->controller();
    ASSERT_NE(c, nullptr);
    c->setZoom(0, 200, nullptr, 0);  // a document taller than the view
    c->gotoPage(1, nullptr, true);
    c->redraw();
    // A tap on the place link: confirmed by the timer after 500 ms.
    double x, y;
    c->pageToView(1, 350, 100, &x, &y);
    uint32_t now = 10000;
    viewer.touch(0, int32_t(x), int32_t(y), now);
    viewer.touch(1, int32_t(x), int32_t(y), now + 50);
    viewer.touchTimer(now + 300);
    EXPECT_EQ(c->getCurrentPage(), 1);
    viewer.touchTimer(now + 600);
    EXPECT_EQ(c->getCurrentPage(), 3);
    // A drag moves the view by the finger's way.
    c->gotoPage(1, nullptr, true);
    PdfPageView* pv = viewer.pageView();
    auto origin = [&] {
      return c->layout()->isSinglePage() ? pv->singlePageScrollY() : c->layout()->scrollY();
    };
    pv->setZoom(40000);  // the single page four times the screen
    const int32_t before = origin();
    now += 1000;
    viewer.touch(0, 200, 400, now);
    viewer.touch(2, 200, 350, now + 300);
    viewer.touch(2, 200, 300, now + 600);
    viewer.touch(1, 200, 300, now + 900);
    EXPECT_EQ(origin(), before + 100);
    // No tap follows a drag.
    viewer.touchTimer(now + 2000);
    EXPECT_EQ(c->getCurrentPage(), 1);
    // A release clears the handle records the host read.
    c->selectionHandle.words[7] = 3;
    c->annotHandle.kind = 19;
    viewer.touch(0, 200, 300, now + 3000);
    EXPECT_EQ(c->selectionHandle.kind(), 3);
    viewer.touch(1, 200, 300, now + 3050);
    EXPECT_EQ(c->selectionHandle.kind(), 0);
    EXPECT_EQ(c->annotHandle.kind, 0);
    // A move without a press pans the laid-out pages.
    pv->setViewMode(kPdfLayoutContinuous);
    viewer.touchTimer(now + 5000);
    const int32_t at = c->layout()->scrollY();
    viewer.touch(2, 200, 250, now + 6000);
    EXPECT_EQ(c->layout()->scrollY(), at + 50);
  }
  std::remove(path.c_str());
}

}  // namespace

namespace {

using PdfLinkInSelectionTest = KrTestHeap;

TEST_F(PdfLinkInSelectionTest, TheLinkUnderTheSelectedTextIsFound) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  const std::string content = "BT /F1 12 Tf 20 100 Td (see www.example.org and more here) Tj ET";
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Resources << /Font << /F1 << "
        "/Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /Contents 4 0 R /Annots [<< "
        "/Subtype /Link /Rect [44 95 128 110] /A << /S /URI /URI (www.example.org) >> >>] >>");
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  f.finish();
  const std::string path = ::testing::TempDir() + "/pdf-linksel-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  {
    RecordingHost host;
    PdfDocView view(400, 300);
    ASSERT_NE(view.open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
              nullptr);
    std::vector<char> a(PdfDocView::kLinkBufferSize, 'x'), b(PdfDocView::kLinkBufferSize, 'x');
    int32_t word = 7;
    // Nothing selected: nothing found, buffers untouched.
    EXPECT_FALSE(view.findLinkInSelection(a.data(), b.data(), &word));
    EXPECT_EQ(a[0], 'x');
    ASSERT_TRUE(view.findText("example", 0, false, false));
    ASSERT_TRUE(view.findLinkInSelection(a.data(), b.data(), &word));
    EXPECT_STREQ(a.data(), "http://www.example.org");
    EXPECT_STREQ(b.data(), "http://www.example.org");
    EXPECT_EQ(a.back(), 0);
    EXPECT_EQ(word, 0);
    // Text beside the link touches none.
    view.clearSearch();
    ASSERT_TRUE(view.findText("here", 0, false, false));
    EXPECT_FALSE(view.findLinkInSelection(a.data(), b.data(), &word));
  }
  std::remove(path.c_str());
}

// A press away from a link: only a long one picks the word under it; on a
// link, even a long press stays the link's.
TEST_F(PdfLinkInSelectionTest, OnlyALongPressOffALinkPicksAWord) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  const std::string content = "BT /F1 12 Tf 20 100 Td (see www.example.org and more here) Tj ET";
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Resources << /Font << /F1 << "
        "/Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /Contents 4 0 R /Annots [<< "
        "/Subtype /Link /Rect [44 95 128 110] /A << /S /URI /URI (www.example.org) >> >>] >>");
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  f.finish();
  const std::string path = ::testing::TempDir() + "/pdf-linkpress-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  {
    RecordingHost host;
    PdfDocView view(400, 300);
    ASSERT_NE(view.open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
              nullptr);
    const double unit = 300 / 72.0;  // page units per point
    double wx, wy, lx, ly;
    view.pageToView(1, 170 * unit, 95 * unit, &wx, &wy);  // "more", beside the link
    view.pageToView(1, 80 * unit, 95 * unit, &lx, &ly);   // on the link
    struct Case {
      double x, y;
      int32_t kind;
      int32_t mode;  // the selection mode after the press
    } cases[] = {
        {wx, wy, 0, 0},
        {wx, wy, PdfDocView::kLongPressKind, 5},
        {lx, ly, PdfDocView::kLongPressKind, 0},
    };
    for (const Case& c : cases) {
      view.endSelection(false);
      ASSERT_TRUE(view.pressOnLink(float(c.x), float(c.y), c.kind));
      EXPECT_EQ(view.selectionMode, c.mode) << c.kind << " at " << c.x;
    }
    EXPECT_TRUE(host.links.empty());
  }
  std::remove(path.c_str());
}

using PdfLinkResultsTest = KrTestHeap;

TEST_F(PdfLinkResultsTest, LinksOverTextComeBackWithTheirRectanglesAndTelephoneCheck) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>");
  const std::string content =
      "BT /F1 12 Tf 20 700 Td (0123 456 789) Tj 0 -100 Td (12345) Tj 0 -100 Td "
      "(www.example.org) Tj 0 -100 Td (chapter two) Tj ET";
  auto link = [](int y, const std::string& action) {
    return "<< /Subtype /Link /Rect [15 " + std::to_string(y - 10) + " 300 " +
           std::to_string(y + 15) + "] " + action + " >>";
  };
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 800] /Resources << /Font << /F1 << "
        "/Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /Contents 4 0 R /Annots [" +
        link(700, "/A << /S /URI /URI (tel:0123456789) >>") +
        link(600, "/A << /S /URI /URI (tel:12345) >>") +
        link(500, "/A << /S /URI /URI (www.example.org) >>") + link(400, "/Dest [6 0 R /Fit]") +
        link(300, "/A << /S /URI /URI (http://nothing.under.it) >>") + "] >>");
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  f.add("<< >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 800] >>");
  f.finish();
  const std::string path =
      ::testing::TempDir() + "/pdf-linkresults-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  {
    RecordingHost host;
    PdfDocView view(400, 600);
    ASSERT_NE(view.open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
              nullptr);
    agg::pod_bvector<PdfLinkResult*> results;
    ASSERT_TRUE(view.getLinkResults(1, &results));
    ASSERT_EQ(results.size(), 3u);
    // Web addresses first; the five-digit "telephone" and the link over
    // no text are left out.
    EXPECT_EQ(results[0]->kind, 4);
    EXPECT_STREQ(results[0]->uri, "tel:0123456789");
    EXPECT_EQ(results[1]->kind, 4);
    EXPECT_STREQ(results[1]->uri, "http://www.example.org");
    EXPECT_EQ(results[2]->kind, 3);
    EXPECT_EQ(results[2]->value, 2);
    for (unsigned i = 0; i < results.size(); ++i) {
      ASSERT_EQ(results[i]->rects.size(), 4u);  // one line each
      EXPECT_GT(results[i]->rects[2], 0);
    }
    PdfFreeLinkResults(&results);
    EXPECT_FALSE(view.getLinkResults(2, &results));  // no text there
    EXPECT_EQ(results.size(), 0u);
    // The links of a page the backend is no longer on are not answered.
    ASSERT_NE(view.backend(), nullptr);
    view.backend()->setCurrentPage(2);
    EXPECT_FALSE(view.getLinkResults(1, &results));
    EXPECT_EQ(results.size(), 0u);
    view.backend()->setCurrentPage(1);
    ASSERT_TRUE(view.getLinkResults(1, &results));
    EXPECT_EQ(results.size(), 3u);
    PdfFreeLinkResults(&results);
    // The visible text is the current page's.
    const KrString visible = view.getVisibleText(false);
    std::string utf8;
    KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(visible.unicode()),
                        size_t(visible.length()));
    EXPECT_NE(utf8.find("www.example.org"), std::string::npos);
    view.visibleTextState = 3;
    view.refreshVisibleText();
    EXPECT_EQ(view.visibleTextState, 2);
    EXPECT_EQ(view.visibleText.length(), visible.length());
    // A zoom ends with the refresh the state word asks for.
    view.visibleTextState = 3;
    view.visibleText = KrString();
    view.setZoom(0, 150, nullptr, 0);
    EXPECT_EQ(view.visibleTextState, 2);
    EXPECT_GT(view.visibleText.length(), 0);
  }
  std::remove(path.c_str());
}

}  // namespace


namespace {

// Three pages of 300 x 300 points (1,250 page units) and actions as objects
// 6 on: a place on page 2, a named place on page 3 (no top given), a page by
// number, a destination on an object that is no page, an unknown name, a
// web address, another document.
std::string WriteActionFile() {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R /Dests << /chapter [5 0 R /XYZ null null null] >> >>");
  f.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  for (int i = 0; i < 3; ++i) f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
  f.add("<< /S /GoTo /D [4 0 R /XYZ 0 150 0] >>");
  f.add("<< /S /GoTo /D (chapter) >>");
  f.add("<< /S /GoTo /D [1 /XYZ 0 300 0] >>");
  f.add("<< /S /GoTo /D [2 0 R /Fit] >>");
  f.add("<< /S /GoTo /D (missing) >>");
  f.add("<< /S /URI /URI (www.example.org) >>");
  f.add("<< /S /GoToR /F (other.pdf) /D [0 /Fit] >>");
  f.finish();
  const std::string path = ::testing::TempDir() + "/pdf-actions-" + std::to_string(getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  return path;
}

using PdfActionTest = KrTestHeap;

TEST_F(PdfActionTest, ActivatedActionsLeadToTheirPageAndPoint) {
  const std::string path = WriteActionFile();
  struct Case {
    int object;
    int32_t page;       // the page shown afterwards
    int32_t linkPage;   // the page the destination named
    double unitsY;      // page-unit y shown 96 pixels from the top (< 0: not checked)
    const char* notice; // the link notice to the host, if any
  } cases[] = {
      {6, 2, 2, 625, nullptr},
      {7, 3, 3, -1, nullptr},
      {8, 2, 2, 0, nullptr},
      {9, 1, 0, -1, nullptr},
      {10, 1, -1, -1, nullptr},
      {11, 1, -1, -1, "http://www.example.org"},
      {12, 1, -1, -1, nullptr},
  };
  for (const Case& c : cases) {
    g_notices.clear();
    PdfPageView page(400, 300);
    page.setHostCallback(RecordNotice);
    ASSERT_TRUE(page.open(path.c_str(), nullptr, 1));
    page.setViewMode(kPdfLayoutContinuous);
    PdfDocView* view = page.controller();
    view->redraw();
    PdfObject obj;
    page.backend()->document()->getXRef()->fetch(c.object, 0, &obj);
    PdfLinkAction* action = PdfLinkAction::parse(&obj, nullptr);
    obj.free();
    ASSERT_NE(action, nullptr) << c.object;
    page.activateAction(action);
    delete action;
    EXPECT_EQ(view->getCurrentPage(), c.page) << c.object;
    EXPECT_EQ(page.lastLinkPage(), c.linkPage < 0 ? 0 : c.linkPage) << c.object;
    EXPECT_FALSE(page.isBusy());
    if (c.unitsY >= 0) {
      double x, y;
      view->pageToView(c.page, 0, c.unitsY, &x, &y);
      EXPECT_NEAR(y, 96, 2) << c.object;
    }
    if (c.notice != nullptr) {
      ASSERT_EQ(g_notices.size(), 1u);
      EXPECT_EQ(g_notices[0].text, c.notice);
      EXPECT_EQ(g_notices[0].rect[0], -1);
    } else {
      EXPECT_TRUE(g_notices.empty()) << c.object;
    }
  }
  std::remove(path.c_str());
}

TEST_F(PdfActionTest, ClearingTheSearchHighlightShowsNoHitAndStartsTheSearchAfresh) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  const std::string content = "BT /F1 12 Tf 20 100 Td (one two one) Tj ET";
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Resources << /Font << /F1 << "
        "/Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /Contents 4 0 R >>");
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  f.finish();
  const std::string path = ::testing::TempDir() + "/pdf-highlight-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  {
    PdfPageView page(400, 300);
    ASSERT_TRUE(page.open(path.c_str(), nullptr, 1));
    PdfDocView* view = page.controller();
    // Stopped background work leaves the host's own requests whole.
    page.stopBackgroundWork();
    page.backend()->releaseTextPages();
    const PdfTextPage* text = page.backend()->textPage(1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->charCount(), 11);
    ASSERT_TRUE(page.findText("one", 0, false, false));
    ASSERT_NE(view->currentHit(), nullptr);
    const int32_t first = view->currentHit()->first;
    ASSERT_TRUE(page.findText("one", 0, false, false));
    EXPECT_NE(view->currentHit()->first, first);
    EXPECT_EQ(page.clearSearchHighlight(), 1);
    EXPECT_EQ(view->currentHit(), nullptr);
    EXPECT_FALSE(page.isBusy());
    // The same text again starts from the first occurrence.
    ASSERT_TRUE(page.findText("one", 0, false, false));
    EXPECT_EQ(view->currentHit()->first, first);
  }
  std::remove(path.c_str());
}

}  // namespace

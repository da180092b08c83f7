// The controller's paint cycle around its pages: a layout made again after
// a new size or a turn keeps the zoom the old one showed, highlights are
// composed over the pages without drawing them, the handle records live
// for one paint, a document record not opened yet opens on the next paint,
// the host's held answer goes out after the paint, and page images for
// thumbnails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/render/PdfBitmap.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfPageTable.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestPdf.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/state/KrEngineCommand.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// `pages` pages of 144 x 144 points: the left half red, a word at the bottom.
std::string WriteFile(int pages, const char* tag) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  f.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  const std::string content = "1 0 0 rg 0 0 72 144 re f BT /F1 12 Tf 80 20 Td (Hello) Tj ET";
  for (int i = 0; i < pages; ++i) {
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 144] /Resources << /Font << /F1 << "
          "/Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /Contents " +
          std::to_string(4 + 2 * i) + " 0 R >>");
    f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
          "\nendstream");
  }
  f.finish();
  const std::string path = ::testing::TempDir() + "/pdf-docview-paint-" + std::to_string(getpid()) +
                           "-" + tag + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  return path;
}

// `pages` pages of 144 x 144 points, those from `shortFrom` on 144 x 72.
std::string WriteMixedFile(int pages, int shortFrom, const char* tag) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  f.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  const std::string content = "0 0 1 rg 0 0 72 72 re f";
  for (int i = 0; i < pages; ++i) {
    const char* box = i + 1 >= shortFrom ? "[0 0 144 72]" : "[0 0 144 144]";
    f.add(std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + box + " /Contents " +
          std::to_string(4 + 2 * i) + " 0 R >>");
    f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  f.finish();
  const std::string path = ::testing::TempDir() + "/pdf-docview-paint-" + std::to_string(getpid()) +
                           "-" + tag + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  return path;
}

class Host : public PdfDocHost {
 public:
  uint32_t backgroundColor() const override { return 0xFF808080u; }
  float minimumZoom() const override { return minimum; }
  void notify(int32_t code, int32_t argument) override {
    if (code != 12) return;
    events.push_back(argument);
    if (view != nullptr) seenKind = view->selectionHandle.kind();
  }
  PdfBitmap* renderPageImage(int32_t page, int32_t width, int32_t height, int32_t flags) override {
    asked.push_back({page, width, height, flags});
    if (!drawImages) return nullptr;
    PdfBitmap* b = PdfBitmap::create(30, 20, krskia::SkiaConfig::rgb565);
    if (b != nullptr) b->erase(0xFF00FF00u);
    return b;
  }
  float minimum = 10;
  bool drawImages = true;
  PdfDocView* view = nullptr;
  int32_t seenKind = -1;
  std::vector<int32_t> events;
  std::vector<std::vector<int32_t>> asked;
};

class Listener : public PdfBackendSink {
 public:
  void notify(int32_t code, int32_t) override { codes.push_back(code); }
  int32_t hostItemCount(int32_t page) override { return page == 2 ? 3 : 0; }
  std::vector<int32_t> codes;
};

class PdfDocViewPaintTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrSetEngineSetting(100);
  }
  void TearDown() override {
    delete view;
    view = nullptr;
    for (const std::string& p : paths) std::remove(p.c_str());
    KrTestHeap::TearDown();
  }
  void open(int pages, int32_t w, int32_t h) {
    paths.push_back(WriteFile(pages, "open"));
    view = new PdfDocView(w, h);
    ASSERT_NE(view->open(&host, &listener, paths.back().c_str(), nullptr, 0, nullptr, 1, 5, nullptr,
                         0xFFFFFF),
              nullptr);
    ASSERT_NE(view->layout(), nullptr);
    host.view = view;
  }
  void recordVisible() {
    PdfDocBackend* b = view->backend();
    for (int32_t i = 0; i < 20 && b->queuedRequests() > 0; ++i) b->runNextRequest();
    for (int32_t p = view->firstVisiblePage(); p <= view->lastVisiblePage(); ++p) {
      if (!b->pageTable()->isReady(p, 1)) b->renderPage(p, 300, 300, 0, false);
    }
  }
  uint32_t colorAt(int32_t x, int32_t y) { return view->viewBitmap()->getColor(x, y) & 0xFFF8FCF8u; }

  Host host;
  Listener listener;
  PdfDocView* view = nullptr;
  std::vector<std::string> paths;
};

TEST_F(PdfDocViewPaintTest, ANewLayoutKeepsTheZoomTheOldOneShowed) {
  // Fit codes, and a zoom that rounds to the fit-page zoom, become the
  // number the old layout had fitted at; other zooms stay, raised to the
  // host's minimum.
  enum Kind { kPage, kWidth, kHeight, kNearPage, kNumber, kTiny };
  struct Case {
    const char* what;
    Kind kind;
  } const cases[] = {{"fit page", kPage},       {"fit width", kWidth},     {"fit height", kHeight},
                     {"near fit page", kNearPage}, {"a zoom of 55", kNumber}, {"below the minimum", kTiny}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    delete view;
    view = nullptr;
    open(3, 300, 400);
    host.minimum = 10;
    PdfPageLayout* l = view->layout();
    const double page = l->fitPageZoom(), width = l->fitWidthZoom(), height = l->fitHeightZoom();
    float zoom = 0;
    double expect = 0;
    switch (c.kind) {
      case kPage: zoom = kPdfZoomFitPage, expect = page; break;
      case kWidth: zoom = kPdfZoomFitWidth, expect = width; break;
      case kHeight: zoom = kPdfZoomFitHeight, expect = height; break;
      case kNearPage: zoom = float(page) + 0.2f, expect = page; break;
      case kNumber: zoom = 55, expect = 55; break;
      case kTiny: zoom = 4, expect = 10; break;
    }
    view->setZoom(0, zoom, nullptr, 0);
    view->resize(500, 300);
    ASSERT_NE(view->layout(), nullptr);
    EXPECT_EQ(view->layout()->viewWidth(), 500);
    EXPECT_NEAR(view->getDocument()->zoom, expect, 0.01);
  }
  // A turn that did not lay the pages out again is caught by the next
  // paint: the fit code becomes a number there, and stays one after.
  view->setZoom(0, kPdfZoomFitPage, nullptr, 0);
  view->redraw();
  EXPECT_TRUE(view->isFitPage());  // nothing changed: the layout stays
  const double fitted = view->layout()->fitPageZoom();
  view->getDocument()->rotation = 90;
  view->redraw();
  EXPECT_EQ(view->getDocument()->layoutRotation, 90);
  EXPECT_FALSE(view->isFitPage());
  EXPECT_NEAR(view->getDocument()->zoom, fitted, 0.01);
}

// Every page in view has a black border on the pixels around its paper
// and a dark grey shadow two pixels deep along its right and bottom edges;
// the background starts beyond them.
// A paint reads the sizes of the two pages on each side of the one in view;
// where pages before it turn out shorter than the layout guessed, the view
// moves with that page, which stays where it was on the screen.
TEST_F(PdfDocViewPaintTest, APaintReadsTheNeighboursSizesAndKeepsThePageInPlace) {
  paths.push_back(WriteMixedFile(14, 11, "mixed"));
  view = new PdfDocView(300, 400);
  ASSERT_NE(view->open(&host, &listener, paths.back().c_str(), nullptr, 0, nullptr, 1, 5, nullptr,
                       0xFFFFFF),
            nullptr);
  PdfPageLayout* l = view->layout();
  ASSERT_NE(l, nullptr);
  // The pages beyond the first ten are not read when the layout is made:
  // they stand at the first page's size until a paint reads them.
  const PdfLayoutRect tall = l->pageRect(1, true);
  const PdfLayoutRect guessed = l->pageRect(12, false);
  ASSERT_EQ(guessed.bottom - guessed.top, tall.bottom - tall.top);
  // The view on page 13 (the layout's guess of its place), then a paint.
  const int32_t guessedTop = l->pageRect(13, false).top;
  l->setScrollOrigin(l->scrollX(), guessedTop - 20);
  view->redraw();
  for (int32_t p : {11, 12, 14}) {
    const PdfLayoutRect r = l->pageRect(p, false);
    EXPECT_NEAR(r.bottom - r.top, (tall.bottom - tall.top) / 2, 1) << p;
  }
  // Pages 11 and 12 came out half as high: page 13 moved up by that much,
  // and the view with it; page 13, shorter than the view and half as high
  // as guessed too, keeps its middle where it was on the screen.
  const PdfLayoutRect now = l->pageRect(13, false);
  EXPECT_LT(now.top, guessedTop - (tall.bottom - tall.top) / 2);
  EXPECT_NEAR(now.top + (now.bottom - now.top) / 2.0 - l->scrollY(), 20 + (tall.bottom - tall.top) / 2.0, 1);
  EXPECT_EQ(view->getDocument()->scrollY, l->scrollY());
}

TEST_F(PdfDocViewPaintTest, PagesAreFramedWithABorderAndAShadow) {
  open(2, 300, 400);
  view->gotoPage(1, nullptr, true);
  recordVisible();
  view->redraw();
  const PdfLayoutRect r = view->layout()->pageRect(1, true);
  const int32_t left = r.left - view->getDocument()->scrollX;
  const int32_t top = r.top - view->getDocument()->scrollY;
  const int32_t right = r.right - view->getDocument()->scrollX;
  const int32_t bottom = r.bottom - view->getDocument()->scrollY;
  ASSERT_GT(left, 3);
  ASSERT_GT(top, 3);
  const int32_t midX = (left + right) / 2, midY = (top + bottom) / 2;
  const uint32_t black = 0xFF000000u, shadow = 0xFF404440u, paper = 0xFFF8FCF8u, red = 0xFFF80000u;
  const uint32_t background = 0xFF808080u;
  struct Probe {
    const char* where;
    int32_t x, y;
    uint32_t want;
  } probes[] = {
      {"left border", left - 1, midY, black},     {"top border", midX, top - 1, black},
      {"right border", right, midY, black},       {"bottom border", midX, bottom, black},
      {"right shadow", right + 1, midY, shadow},  {"right shadow 2", right + 2, midY, shadow},
      {"bottom shadow", midX, bottom + 1, shadow}, {"bottom shadow 2", midX, bottom + 2, shadow},
      {"beyond the shadow", right + 3, midY, background}, {"left of the border", left - 2, midY, background},
      {"the paper's red half", left, midY, red},  {"the paper's white half", right - 1, top + 2, paper},
  };
  for (const Probe& p : probes) EXPECT_EQ(colorAt(p.x, p.y), p.want) << p.where;
}

TEST_F(PdfDocViewPaintTest, HighlightsAreComposedOverThePagesWithoutDrawingThem) {
  open(1, 300, 400);
  view->gotoPage(1, nullptr, true);
  recordVisible();
  // The page's drawing goes: composing shows the page as painted, a
  // repaint would not.
  ASSERT_TRUE(view->findText("Hello", 0, false, false));
  view->redraw();
  const PdfLayoutRect r = view->layout()->pageRect(1, false);
  const int32_t redX = r.left + 3 - view->getDocument()->scrollX;
  const int32_t midY = (r.top + r.bottom) / 2 - view->getDocument()->scrollY;
  ASSERT_EQ(colorAt(redX, midY), 0xFFF80000u);
  view->backend()->pageTable()->dropDisplayList(1);
  view->composeView();
  EXPECT_EQ(colorAt(redX, midY), 0xFFF80000u);
  // The hit is drawn over the pages; ending the search composes them bare.
  const PdfTextHit* hit = view->currentHit();
  ASSERT_NE(hit, nullptr);
  int32_t box[4] = {0, 0, 0, 0};
  ASSERT_GT(view->currentHitViewRects(box, 4), 0);
  const int32_t hx = (box[0] + box[2]) / 2, hy = (box[1] + box[3]) / 2;
  const uint32_t highlighted = colorAt(hx, hy);
  EXPECT_NE(highlighted, 0xFFF8FCF8u);
  view->clearSearch();
  view->composeView();
  EXPECT_NE(colorAt(hx, hy), highlighted);
  EXPECT_EQ(colorAt(redX, midY), 0xFFF80000u);
  // Without a paint to compose from it paints.
  PdfDocView fresh(200, 200);
  fresh.composeView();
  EXPECT_EQ(fresh.paintedOnce, 1);
}

TEST_F(PdfDocViewPaintTest, TheHandleRecordsLastOnePaintUnlessTheSelectionKeepsItsHandles) {
  open(1, 300, 400);
  struct Case {
    int32_t kind;
    bool kept;
  } const cases[] = {{3, true}, {0, false}, {5, false}};
  for (bool compose : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.kind);
      view->selectionHandle.words[0] = 17;
      view->selectionHandle.words[7] = c.kind;
      view->annotHandle.kind = 19;
      host.pendingEvent = 5;
      host.seenKind = -1;
      if (compose) {
        view->composeView();
      } else {
        view->redraw();
      }
      EXPECT_EQ(host.seenKind, c.kind);  // the host read it during the paint
      EXPECT_EQ(view->selectionHandle.kind(), c.kept ? c.kind : 0);
      EXPECT_EQ(view->selectionHandle.words[0], c.kept ? 17 : 0);
      EXPECT_EQ(view->annotHandle.kind, 0);
    }
  }
}

TEST_F(PdfDocViewPaintTest, ARecordNotOpenedYetOpensOnTheNextPaintUnlessItsOpenFailed) {
  const std::string path = WriteFile(2, "pending");
  paths.push_back(path);
  view = new PdfDocView(300, 300);
  PdfDocView* v = view;
  PdfDocHost plain;
  // A failed open (a missing file) leaves its record pending.
  ASSERT_NE(v->open(&plain, &listener, "/nonexistent/x.pdf", nullptr, 0, nullptr, 1, 5, nullptr, 0),
            nullptr);
  ASSERT_TRUE(v->backend()->openFailed());
  ASSERT_EQ(v->getDocument()->openPending, 1);
  listener.codes.clear();
  v->redraw();  // a failed open is not tried again
  EXPECT_TRUE(listener.codes.empty());
  EXPECT_FALSE(v->backend()->isOpen());
  EXPECT_EQ(v->getDocument()->openPending, 0);

  // A record made without an open: the paint opens its path, telling 2
  // before the backend's 3.
  v->newDocument(path.c_str(), 5, 1, nullptr);
  ASSERT_EQ(v->getDocument()->openPending, 1);
  v->redraw();
  EXPECT_TRUE(v->backend()->isOpen());
  EXPECT_EQ(v->getDocument()->openPending, 0);
  ASSERT_GE(listener.codes.size(), 2u);
  EXPECT_EQ(listener.codes[0], 2);
  EXPECT_EQ(listener.codes[1], kPdfNotifyOpened);
  // Opened meanwhile: the paint only tells it.
  listener.codes.clear();
  v->getDocument()->openPending = 1;
  v->redraw();
  EXPECT_EQ(listener.codes, std::vector<int32_t>{kPdfNotifyOpened});
  // Nothing pending: nothing happens.
  listener.codes.clear();
  v->redraw();
  EXPECT_TRUE(listener.codes.empty());
}

int32_t g_answers = 0;
int32_t g_answerCode = 0;
int32_t RecordAnswer(void* message, intptr_t value, void*) {
  ++g_answers;
  g_answerCode = static_cast<int32_t>(value);
  (void)message;
  return 1;
}

TEST_F(PdfDocViewPaintTest, AHeldHostAnswerGoesOutAfterThePaintAndLeavesItsEventPending) {
  open(1, 300, 400);
  std::vector<uint8_t> command(KrCommandSize(12), 0);
  KrInitCommand(command.data(), 3, KrCommandSize(12), 5, RecordAnswer);
  g_answers = 0;
  host.pendingCall.command = reinterpret_cast<const KrEngineCommand*>(command.data());
  host.pendingCall.nextEvent = 44;
  host.pendingEvent = 7;  // replaced by the call's own
  view->redraw();
  EXPECT_EQ(g_answers, 1);
  EXPECT_EQ(g_answerCode, 8);
  EXPECT_EQ(host.pendingCall.command, nullptr);
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(host.pendingEvent, 44);
  // The next paint posts the event the call left.
  view->redraw();
  EXPECT_EQ(g_answers, 1);
  EXPECT_EQ(host.events, std::vector<int32_t>{44});
  EXPECT_EQ(host.pendingEvent, -1);
}

TEST_F(PdfDocViewPaintTest, PageImagesComeFromThePagesBitmapOrFromTheHost) {
  open(3, 300, 400);
  int32_t w = -1, h = -1;
  // No bitmap of the page yet: the host draws it for the view's size.
  void* pixels = view->getPageImage(&w, &h, 2, 0);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 20);
  ASSERT_EQ(host.asked.size(), 1u);
  EXPECT_EQ(host.asked[0], (std::vector<int32_t>{2, 300, 400, 0}));
  // A page with a bitmap gives it when no flags are asked for, the host's
  // drawing otherwise.
  PdfDocBackend* b = view->backend();
  if (!b->pageTable()->isReady(1, 1)) b->renderPage(1, 300, 300, 0, false);
  b->requestScaledRender(3, 1, 50, 60, 96, 96, 0, 1);
  while (b->queuedRequests() > 0) b->runNextRequest();
  const krskia::SkiaBitmap* cached = b->pageTable()->getRecord(1, false)->bitmap;
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(view->getPageImage(&w, &h, 1, 0), cached->pixels());
  EXPECT_EQ(w, cached->width());
  EXPECT_EQ(host.asked.size(), 1u);
  EXPECT_NE(view->getPageImage(&w, &h, 1, 1), cached->pixels());
  EXPECT_EQ(w, 30);
  EXPECT_EQ(host.asked.size(), 2u);
  // Nothing drawn: nothing given.
  host.drawImages = false;
  EXPECT_EQ(view->getPageImage(&w, &h, 3, 0), nullptr);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  // The display scale and the listener's own items.
  EXPECT_EQ(view->getDisplayScale(), 7200 / 768);
  EXPECT_TRUE(view->hasHostItems(2));
  EXPECT_FALSE(view->hasHostItems(1));
}

}  // namespace

namespace {

TEST_F(PdfDocViewPaintTest, AnotherPageEndsTheSelectionAndASearchNotMovingItself) {
  open(3, 300, 400);
  view->gotoPage(1, nullptr, true);
  recordVisible();
  struct Case {
    bool keepState;
    bool searchKept;
  } const cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keepState);
    view->gotoPage(1, nullptr, true);
    view->selectAll();
    ASSERT_GT(view->selectionEnd(), view->selectionStart());
    ASSERT_TRUE(view->findText("Hello", 0, false, false));
    ASSERT_NE(view->currentHit(), nullptr);
    view->gotoPage(3, nullptr, true, c.keepState);
    EXPECT_EQ(view->selectionEnd(), 0);
    EXPECT_EQ(view->selectionMode, 0);
    EXPECT_EQ(view->currentHit() != nullptr, c.searchKept);
    view->clearSearch();
  }
  // The same page keeps both.
  view->gotoPage(1, nullptr, true);
  view->selectAll();
  const int32_t end = view->selectionEnd();
  view->gotoPage(1, nullptr, true);
  EXPECT_EQ(view->selectionEnd(), end);
}

}  // namespace

namespace {

TEST_F(PdfDocViewPaintTest, TheSelectionAndTheSearchHitLeaveTheirHandlesInTheRecord) {
  open(1, 300, 400);
  view->gotoPage(1, nullptr, true);
  recordVisible();
  // A selected line: its enclosing rectangle, one line, the start handle
  // at its left and bottom, the end handle at its right and top.
  view->selectAll();
  view->redraw();
  const int32_t* w = view->selectionHandle.words;
  ASSERT_EQ(view->selectionHandle.kind(), 3);
  EXPECT_EQ(w[31], 1);
  EXPECT_LT(w[0], w[2]);
  EXPECT_LT(w[1], w[3]);
  EXPECT_EQ(w[37], 2);
  EXPECT_EQ(w[38], w[0]);
  EXPECT_EQ(w[39], w[3]);
  EXPECT_EQ(w[42], w[2]);
  EXPECT_EQ(w[43], w[1]);
  EXPECT_EQ(w[40], 3);
  EXPECT_EQ(w[44], 3);
  const int32_t selected[4] = {w[0], w[1], w[2], w[3]};
  // Kept across paints; the end of the selection clears it.
  view->redraw();
  EXPECT_EQ(view->selectionHandle.kind(), 3);
  view->endSelection(false);
  EXPECT_EQ(view->selectionHandle.kind(), 0);
  // A search hit: its corners, inside the selected line's rectangle.
  ASSERT_TRUE(view->findText("Hello", 0, false, false));
  view->redraw();
  ASSERT_EQ(view->selectionHandle.kind(), 3);
  EXPECT_EQ(w[31], 1);
  EXPECT_EQ(w[38], w[0]);
  EXPECT_EQ(w[39], w[1]);
  EXPECT_EQ(w[42], w[2]);
  EXPECT_EQ(w[43], w[3]);
  EXPECT_GE(w[0], selected[0] - 1);
  EXPECT_LE(w[2], selected[2] + 1);
  view->clearSearch();
  EXPECT_EQ(view->selectionHandle.kind(), 0);
}

}  // namespace

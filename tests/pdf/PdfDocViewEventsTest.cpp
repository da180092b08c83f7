// The controller's handling of the document's events: events of pages out
// of view are ignored, the ready event makes the view, the others set the
// record's flags, repaint (only while the host shows the view), tell the
// listener the page and drop bitmaps when memory runs short; a failure
// marks the document closed and goes on to the caller.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfPageTable.h"
#include "skia/SkiaBitmap.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestPages.h"
#include "tests/pdf/PdfTestPdf.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

std::string WriteFile(int pages) { return PdfWriteHalfRedPages(pages, "pdf-docview-events"); }

class Host : public PdfDocHost {
 public:
  uint32_t backgroundColor() const override {
    if (raise) KibRaise(KrGetContext(), 9);
    return 0xFF808080u;
  }
  bool showsView() const override { return shows; }
  bool shows = true;
  mutable bool raise = false;
};

class Listener : public PdfBackendSink {
 public:
  void notify(int32_t code, int32_t) override { codes.push_back(code); }
  void pageChanged(int32_t page) override { changed.push_back(page); }
  std::vector<int32_t> codes, changed;
};

class PdfDocViewEventsTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrSetEngineSetting(100);
    path = WriteFile(12);
    // 300 x 200 pixels at 100 %: one page of 200 x 200 in view at a time.
    view = new PdfDocView(300, 200);
    ASSERT_NE(view->open(&host, &listener, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0),
              nullptr);
    view->setZoom(0, 100, nullptr, 0);
    view->gotoPage(1, nullptr, true);
    doc = view->getDocument();
  }
  void TearDown() override {
    delete view;
    std::remove(path.c_str());
    KrTestHeap::TearDown();
  }
  // A repaint since the mark.
  bool repainted() {
    const bool r = view->paintedOnce != 0;
    view->paintedOnce = 0;
    return r;
  }

  Host host;
  Listener listener;
  PdfDocView* view = nullptr;
  PdfViewDocument* doc = nullptr;
  std::string path;
};

TEST_F(PdfDocViewEventsTest, ThePagesEventsSetTheRecordRepaintAndTellTheListener) {
  ASSERT_EQ(doc->ready, 1);  // the open's ready event
  ASSERT_TRUE(view->isPageVisible(1));
  ASSERT_FALSE(view->isPageVisible(9));
  struct Case {
    int32_t event, page;
    bool repaint;
    uint8_t PdfViewDocument::*flag;
    int32_t toldPage;  // pageChanged, 0 none
  } const cases[] = {
      {9, 1, true, &PdfViewDocument::finished, 0},    {9, 9, false, nullptr, 0},
      {10, 1, true, &PdfViewDocument::shown, 1},      {10, 9, false, nullptr, 0},
      {13, 9, false, nullptr, 1},                     {15, 9, false, &PdfViewDocument::rendered, 0},
      {18, 1, true, nullptr, 0},                      {18, 9, false, nullptr, 0},
      {1, 0, true, &PdfViewDocument::closed, 0},      {2, 0, false, nullptr, 0},
      {7, 9, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event * 100 + c.page);
    doc->finished = doc->shown = doc->rendered = doc->closed = 0;
    listener.changed.clear();
    listener.codes.clear();
    repainted();
    EXPECT_EQ(view->onDocumentEvent(c.event, c.page), 0);
    EXPECT_EQ(repainted(), c.repaint);
    if (c.flag != nullptr) EXPECT_EQ(doc->*c.flag, 1);
    EXPECT_EQ(doc->finished + doc->shown + doc->rendered + doc->closed, c.flag != nullptr ? 1 : 0);
    EXPECT_EQ(listener.changed, c.toldPage != 0 ? std::vector<int32_t>{c.toldPage} : std::vector<int32_t>{});
    EXPECT_TRUE(listener.codes.empty());  // the listener hears the sink's events only
  }
  EXPECT_EQ(doc->dirty, 1);     // with the recorded page
  EXPECT_EQ(doc->pageChanged, 1);  // with the shown text
  // The sink hands its events to both.
  doc->sink->notify(13, 1);
  EXPECT_EQ(listener.codes, std::vector<int32_t>{13});
  EXPECT_EQ(listener.changed, std::vector<int32_t>{1});
  // Before the view is ready the page events do nothing.
  doc->ready = 0;
  listener.changed.clear();
  EXPECT_EQ(view->onDocumentEvent(13, 1), 0);
  EXPECT_EQ(view->onDocumentEvent(9, 1), 0);
  EXPECT_TRUE(listener.changed.empty());
  EXPECT_EQ(doc->finished, 0);
  // A host that does not show the view sees no repaint.
  doc->ready = 1;
  host.shows = false;
  repainted();
  view->onDocumentEvent(18, 1);
  EXPECT_FALSE(repainted());
}

TEST_F(PdfDocViewEventsTest, TheReadyEventMakesTheViewAtTheRestoredPage) {
  delete doc->layout;
  doc->layout = nullptr;
  doc->ready = 0;
  doc->restorePage = 1;
  doc->savedPage = 40;  // past the end: the last page
  doc->zoom = 150;
  view->onDocumentEvent(3, 0);
  ASSERT_NE(view->layout(), nullptr);
  EXPECT_EQ(doc->ready, 1);
  EXPECT_EQ(doc->currentPage, 12);
  EXPECT_TRUE(view->isFitPage());
  EXPECT_TRUE(view->isPageVisible(12));
}

TEST_F(PdfDocViewEventsTest, ShortMemoryDropsTheBitmapsOfPagesOutOfView) {
  PdfDocBackend* b = view->backend();
  PdfPageTable* table = b->pageTable();
  for (int32_t p : {1, 5, 9}) {
    auto* image = new krskia::SkiaBitmap();
    ASSERT_TRUE(image->allocPixels(krskia::SkiaConfig::rgb565, 10, 10));
    table->setBitmap(p, image);
  }
  repainted();
  EXPECT_EQ(view->onDocumentEvent(14, 5), 0);
  EXPECT_TRUE(repainted());
  EXPECT_NE(table->getRecord(1, false)->bitmap, nullptr);
  EXPECT_EQ(table->getRecord(5, false)->bitmap, nullptr);
  EXPECT_EQ(table->getRecord(9, false)->bitmap, nullptr);
  // Links loaded: the pages in view are asked for.
  while (b->queuedRequests() > 0) b->runNextRequest();
  table->dropPage(1);
  view->onDocumentEvent(17, 1);
  EXPECT_EQ(doc->loaded, 1);
  ASSERT_GT(b->queuedRequests(), 0);
  EXPECT_EQ(b->queuedRequest(0)->page, 1);
  // A stop for a page in view reaches the layout.
  view->onDocumentEvent(12, 1);
  EXPECT_TRUE(view->layout()->isCancelled());
}

TEST_F(PdfDocViewEventsTest, AFailureMarksTheDocumentClosedAndReachesTheCaller) {
  host.raise = true;
  int32_t code = 0;
  KIB_TRY(KrGetContext()) { view->onDocumentEvent(18, 1); }
  KIB_CATCH(failure) { code = failure.code(); }
  host.raise = false;
  EXPECT_EQ(code, 9);
  EXPECT_EQ(doc->closed, 1);
}

}  // namespace

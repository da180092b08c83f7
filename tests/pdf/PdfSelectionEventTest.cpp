// The text-selection notice: a long press on a word and a drag of the
// selection's handle each tell the host once, with the page, the line
// rectangles in page units and the text the host copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/PdfViewer.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfTextPage.h"
#include "pdf/viewer/PdfViewer.h"
#include "pdf/viewer/PdfViewerGlue.h"
#include "pdf/viewer/PdfViewerHostApi.h"
#include "tests/common/KrTestHeap.h"
#include "viewer/host/KrHostMessage.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

struct Notice {
  int32_t page;
  std::vector<float> rects;
  std::string text;
};
std::vector<Notice> g_notices;

int32_t Host(void* message, intptr_t, void*) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  if (m->nEvent == 1536 && m->nCode == 1541) {
    const auto* n = static_cast<const KrPdfSelectionNotice*>(m->pPayload);
    Notice copy;
    copy.page = n->page;
    copy.rects.assign(n->rects, n->rects + 4 * n->count);
    copy.text.assign(n->text, size_t(n->length));
    EXPECT_EQ(std::strlen(n->text), size_t(n->length));
    g_notices.push_back(copy);
  }
  return 0;
}

class PdfSelectionEventTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    PdfViewerInstall();
    g_notices.clear();
  }
  void TearDown() override {
    PdfViewerClose();
    KrTestHeap::TearDown();
  }
  std::string copied() {
    char buffer[256];
    PdfViewerGetMarkString(buffer, sizeof buffer);
    return buffer;
  }
};

TEST_F(PdfSelectionEventTest, ALongPressAndAHandleDragEachTellTheHostOnce) {
  const std::string path = KrCorpusDir() + "/pdf/pdfium-hello_world.pdf";
  ASSERT_NE(PdfViewerLoad(path.c_str(), nullptr, &Host, nullptr), nullptr);
  auto* viewer = static_cast<PdfViewer*>(PdfViewerCurrent());
  PdfDocView* c = viewer->pageView()->controller();
  c->redraw();
  const PdfTextPage* t = c->backend()->textPage(1);
  ASSERT_NE(t, nullptr);
  // The first "world" of the text (the upper line, "Goodbye, world!"): its
  // middle in view pixels.
  const std::string text = [&] {
    std::string s;
    for (int32_t i = 0; i < t->text().length(); ++i) s.push_back(char(t->text().unicode()[i].ucs));
    return s;
  }();
  const size_t at = text.find("world");
  ASSERT_NE(at, std::string::npos);
  const PdfTextChar* w = t->charOfIndex(int32_t(at) + 2);
  ASSERT_NE(w, nullptr);
  double vx = 0, vy = 0;
  c->pageToView(1, (w->left + w->right) / 2, (w->top + w->bottom) / 2, &vx, &vy);

  // Press long, lift: one notice, the word.
  viewer->touch(0, int32_t(vx), int32_t(vy), 1000);
  viewer->touch(7, int32_t(vx), int32_t(vy), 1600);
  viewer->touch(1, int32_t(vx), int32_t(vy), 1700);
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0].page, 1);
  EXPECT_EQ(g_notices[0].text, "world");
  EXPECT_EQ(g_notices[0].text, copied());
  ASSERT_EQ(g_notices[0].rects.size(), 4u);
  // The rectangle is the word's, in page units, left top right bottom.
  const PdfTextChar* first = t->charOfIndex(int32_t(at));
  const PdfTextChar* last = t->charOfIndex(int32_t(at) + 4);
  EXPECT_NEAR(g_notices[0].rects[0], first->left, 0.5);
  EXPECT_NEAR(g_notices[0].rects[2], last->right, 0.5);
  EXPECT_LT(g_notices[0].rects[1], g_notices[0].rects[3]);
  EXPECT_EQ(c->selectionMode, 2);

  // Drag the end handle (right of and below the word's end) down to the end
  // of the lower line: one more notice, the two lines.
  double ex = 0, ey = 0;
  c->pageToView(1, last->right, last->bottom, &ex, &ey);
  const PdfTextChar* end = t->charOfIndex(t->textLength() - 2);  // the final "!"
  ASSERT_NE(end, nullptr);
  double tx = 0, ty = 0;
  c->pageToView(1, end->right + 1, (end->top + end->bottom) / 2, &tx, &ty);
  viewer->touch(0, int32_t(ex) + 2, int32_t(ey) + 14, 3000);
  EXPECT_EQ(c->selectionMode, 4);
  viewer->touch(2, int32_t(tx), int32_t(ty), 3100);
  viewer->touch(1, int32_t(tx), int32_t(ty), 3200);
  ASSERT_EQ(g_notices.size(), 2u);
  EXPECT_EQ(g_notices[1].text, copied());
  EXPECT_EQ(g_notices[1].text.rfind("world", 0), 0u);
  EXPECT_NE(g_notices[1].text.find("Hello, world!"), std::string::npos);
  EXPECT_EQ(g_notices[1].rects.size(), 8u);  // two lines
  // A press away from the handles lets the selection go without a notice.
  viewer->touch(0, 2, 2, 5000);
  viewer->touch(1, 2, 2, 5050);
  EXPECT_EQ(g_notices.size(), 2u);
  EXPECT_EQ(copied(), "");
}

TEST_F(PdfSelectionEventTest, WithoutHandlesTheSelectionEndsOnceTold) {
  const std::string path = KrCorpusDir() + "/pdf/pdfium-hello_world.pdf";
  ASSERT_NE(PdfViewerLoad(path.c_str(), nullptr, &Host, nullptr), nullptr);
  PdfDocView* c = static_cast<PdfViewer*>(PdfViewerCurrent())->pageView()->controller();
  c->handlesEnabled = 0;
  c->selectAll();
  ASSERT_EQ(g_notices.size(), 1u);
  // The page draws "Hello" below "Goodbye": the text reads from the top.
  EXPECT_EQ(g_notices[0].text, "Goodbye, world!\nHello, world!\n");
  EXPECT_EQ(c->selectionMode, 0);
  EXPECT_EQ(copied(), "");
}

}  // namespace

// Highlighter strokes on page-record views: each stroke becomes one mark of
// the current page in twips, reported to the host; repeats, previews and the
// finishing stroke follow their flags. The heap fixture fails any test that
// leaves a block behind.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/KrTestHeap.h"
#include "common/services/KrUnits.h"
#include "kwp/records/KrObjectList.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/screen/zoom/ContinuousNeeds.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/zoom/PageEntry.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/cache/TilesNeeds.h"
#include "viewer/screen/cache/ViewerProperties.h"

namespace {

int g_model = 0;
std::vector<KrRect> g_notices;

int32_t CaptureMarks(void* message, intptr_t, void*) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  if (m->nEvent != 71 || m->nCode != 50 || m->pPayload == nullptr) return 0;
  const auto* w = static_cast<const int32_t*>(m->pPayload);
  g_notices.push_back(KrRect(w[0], w[1], w[2], w[3]));
  return 1;
}

class MarkSegments : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ViewerResetProperties();
    view = std::make_unique<KrDocView>();
    view->m_pDocModel = &g_model;
    view->m_pPageRecord = &g_model;
    view->m_nCurPage = 1;
    view->m_nZoom = 10000;
    view->m_nResX = view->m_nResY = 96;
    view->m_nScrollX = 40;
    view->m_nScrollY = 100;
    g_notices.clear();
  }
  void TearDown() override {
    ViewerFreeMarks(view.get());
    view.reset();
    KrTestHeap::TearDown();
  }
  // flags, x1, y, x2, three style values, one unused word.
  uint8_t stroke(int32_t flags, int32_t x1, int32_t y, int32_t x2) {
    const int32_t values[8] = {flags, x1, y, x2, 7, 8, 9, 0};
    return ViewerRunPointRequest(view.get(), values, CaptureMarks);
  }
  std::unique_ptr<KrDocView> view;
};

int32_t Twips(int32_t px) { return KrPixelToLog(px, 96, 10000); }

TEST_F(MarkSegments, StrokesBecomeMarksOfThePageInTwips) {
  struct Case {
    int32_t flags, x1, y, x2;
    uint8_t answer;   // added and the stroke goes on
    int32_t marks;    // marks of page 1 after the stroke
    bool reported;
  } cases[] = {
      {0, 100, 200, 300, 1, 1, true},   // left to right
      {0, 500, 260, 400, 1, 2, true},   // right to left: left < right
      {0, 100, 200, 300, 0, 2, false},  // the same stroke again
      {0x100, 50, 300, 80, 0, 3, true}, // the finishing stroke: added, answer 0
      {0x10, 10, 20, 30, 1, 4, false},  // a preview: kept in pixels, not reported
  };
  for (const Case& c : cases) {
    const size_t before = g_notices.size();
    EXPECT_EQ(stroke(c.flags, c.x1, c.y, c.x2), c.answer) << c.x1 << " " << c.flags;
    EXPECT_EQ(ViewerMarkCount(view.get(), 1), c.marks) << c.x1;
    EXPECT_EQ(g_notices.size() > before, c.reported) << c.x1;
  }
  KrRect m;
  ASSERT_TRUE(ViewerMarkAt(view.get(), 1, 1, &m));
  EXPECT_EQ(m, KrRect(Twips(400 + 40), Twips(260 + 100), Twips(500 + 40), Twips(260 + 100)));
  ASSERT_FALSE(g_notices.empty());
  EXPECT_EQ(g_notices[1], m) << "the host hears left, top, right, bottom";
  ASSERT_TRUE(ViewerMarkAt(view.get(), 1, 3, &m));
  EXPECT_EQ(m, KrRect(10, 20, 30, 20)) << "a preview keeps its pixels";
  EXPECT_EQ(ViewerMarkCount(view.get(), 2), 0);
  EXPECT_FALSE(ViewerMarkAt(view.get(), 1, 4, &m));
  EXPECT_EQ(view->m_nNextMarkId, 4);
  EXPECT_EQ(ViewerGetProperties()->nMarkStyle[2], 9);
}

TEST_F(MarkSegments, NothingWithoutAPageRecordAndManyStrokesStayBounded) {
  view->m_pPageRecord = nullptr;
  EXPECT_EQ(stroke(0, 1, 2, 3), 0);
  EXPECT_EQ(ViewerMarkCount(view.get(), 1), 0);
  view->m_pPageRecord = &g_model;
  for (int32_t i = 0; i < 5000; ++i) stroke(0, 0, i, 10);
  EXPECT_EQ(ViewerMarkCount(view.get(), 1), 4096) << "the list stops at its limit";
}

}  // namespace

namespace {

// The page loader of the strip, as the engine's loader would answer: a new
// page list for the page asked for.
int g_loads = 0;
int32_t g_loadedPage = 0;

}  // namespace

bool KrLoadPage(KrDocView*, int32_t page, void** record, const KrEngineCommand*) {
  ++g_loads;
  g_loadedPage = page;
  *record = new KrObjectList();
  return true;
}

namespace {

// A stroke on a page of the strip that has no objects yet loads them into
// the page's entry first; a page that has them is not loaded again.
TEST_F(MarkSegments, AStripPageWithoutObjectsLoadsThemFirst) {
  KrEngineContext* ctx = KrGetContext();
  ctx->m_nScreenWidth = ctx->m_nCurScreenWidth = 200;
  ctx->m_nScreenHeight = ctx->m_nCurScreenHeight = 300;
  view->m_nPageCount = 3;
  auto* layout = new ContinuousLayout(view.get(), ctx);
  view->m_pLayout = layout;
  layout->mode = 1;
  auto* first = new PageEntry(2, KrRect(0, 0, 200, 150));
  auto* second = new PageEntry(3, KrRect(0, 160, 200, 310));
  first->owner = view.get();
  second->owner = view.get();
  ASSERT_TRUE(layout->entries.insertSorted(first));
  ASSERT_TRUE(layout->entries.insertSorted(second));
  g_loads = 0;
  EXPECT_EQ(stroke(0, 10, 200, 60), 1);  // on page 3
  EXPECT_EQ(g_loads, 1);
  EXPECT_EQ(g_loadedPage, 3);
  EXPECT_NE(ViewerLayoutPageRecord(view.get(), 3), nullptr);
  EXPECT_EQ(ViewerMarkCount(view.get(), 3), 1);
  EXPECT_EQ(stroke(0, 10, 220, 60), 1);  // loaded already
  EXPECT_EQ(g_loads, 1);
  EXPECT_EQ(stroke(0, 10, 400, 60), 0);  // below the strip
  EXPECT_EQ(g_loads, 1);
  view->m_pLayout = nullptr;
  delete layout;
  ViewerFreeRenderBuffer(view.get());
}

}  // namespace

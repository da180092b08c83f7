// The configuration and screen-position queries on a started engine with
// real documents: a workbook's background-loading flag and screen
// position, a running search's page, the reflow state and a viewer file's
// page at the zoom (a PDF's position: tests/tools/KmvDocScriptTest.cpp).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "common/context/KrEngineContext.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "tests/KrCorpusFiles.h"
#include "tests/viewer/KrDispatcherTestSupport.h"
#include "viewer/engine/KrEngineQueries.h"
#include "viewer/jobs/KrDocumentLoad.h"
#include "viewer/kwp/KrEditorQueries.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/sheet/SheetViewZoom.h"
#include "viewer/state/KrDocView.h"


namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class StatusQueriesTest : public kr_test::OpeningFixture {
 protected:
  void TearDown() override {
    ctx->m_status.nSearchState = 8192;
    KrCloseDocument();
    OpeningFixture::TearDown();
  }
  bool Load(const std::string& path) {
    if (!Exists(path)) return false;
    return KrLoadDocument(path.c_str(), nullptr, kr_test::CallbackA) == 1;
  }
  struct Config {
    int32_t w[20] = {};
  };
  Config Query() {
    Config c;
    EXPECT_EQ(KrGetConfig(c.w), 1);
    return c;
  }
};

TEST_F(StatusQueriesTest, AWorkbookLoadsInTheBackgroundUntilEveryVisibleSheetIsRead) {
  // Eighteen sheets: the open reads the first, the load steps the others.
  const std::string path = KrCorpusDir() + "/xlsx/ConditionalFormattingSamples.xlsx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  // Sheets are read one load step at a time.
  bool sawLoading = false;
  for (int guard = 0; guard < 100; ++guard) {
    const bool ready = GetSheetConfigFlagA() != 0 && GetSheetConfigFlagB() != 0;
    EXPECT_EQ(Query().w[2], ready ? 0 : 1) << "step " << guard;
    if (!ready) sawLoading = true;
    if (ViewerReadNextSheet(ctx->m_pDocument) == 0) break;
  }
  EXPECT_EQ(GetSheetConfigFlagB(), 1);
  EXPECT_EQ(Query().w[2], 0);
  // With view flag bit 1 set the word processor's session decides: idle.
  ctx->m_pDocument->m_wFlags |= 0x02;
  EXPECT_EQ(Query().w[2], 0);
  ctx->m_pDocument->m_wFlags &= ~0x02;
  EXPECT_TRUE(sawLoading) << "the open read every sheet: no background load was seen";
}

TEST_F(StatusQueriesTest, ASearchReportsItsPageAndNoPageCount) {
  const std::string path = KrCorpusDir() + "/docx/Headers.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  KrLoadRemainingPages();
  const Config idle = Query();
  EXPECT_GE(idle.w[1], 3);
  struct Row {
    int32_t state;
    int32_t page;
    int32_t word0, word1;
  } rows[] = {{8194, 3, 3, 0}, {8194, 7, 7, 0}, {8196, 7, idle.w[0], idle.w[1]}, {8193, 2, idle.w[0], idle.w[1]}};
  for (const Row& r : rows) {
    ctx->m_status.nSearchState = r.state;
    KrSetSearchPage(r.page);
    const Config c = Query();
    EXPECT_EQ(c.w[0], r.word0) << r.state << " " << r.page;
    EXPECT_EQ(c.w[1], r.word1) << r.state << " " << r.page;
  }
}

TEST_F(StatusQueriesTest, TheReflowStateStaysUntilTheDocumentCloses) {
  OpenDocument(0);
  struct Step {
    int32_t viewKind;
    int32_t expected;
  } steps[] = {{1, 0}, {16, 2}, {1, 2}, {32, 2}, {4, 2}};
  for (const Step& s : steps) {
    doc.m_nViewKind = s.viewKind;
    EXPECT_EQ(Query().w[11], s.expected) << "view kind " << s.viewKind;
  }
  ctx->m_pDocument = nullptr;
  KrCloseDocument();
  OpenDocument(0);
  doc.m_nViewKind = 1;
  EXPECT_EQ(Query().w[11], 0) << "a new document starts without it";
}

TEST_F(StatusQueriesTest, TheScreenPositionOfEachKindOfDocument) {
  // A workbook: the sheet window's origin and the screen at its zoom.
  const std::string book = KrCorpusDir() + "/xlsx/123233_charts.xlsx";
  if (Exists(book)) {
    ASSERT_TRUE(Load(book)) << book;
    int32_t x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(SheetGetScreenPos(&x, &y, &w, &h), 1);
    int32_t block[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(KrGetScreenPos(block), 1);
    EXPECT_EQ(block[0], x);
    EXPECT_EQ(block[1], y);
    EXPECT_EQ(block[2], w);
    EXPECT_EQ(block[3], h);
    EXPECT_NE(block[2], ctx->m_nCurScreenWidth) << "document units, not the screen's pixels";
    for (int i = 4; i < 8; ++i) EXPECT_EQ(block[i], 0) << "page map word " << i;
  }
  // A viewer file: its page's size at the zoom on view.
  const std::string kmv = std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/text.kmv";
  if (Exists(kmv)) {
    ASSERT_TRUE(Load(kmv)) << kmv;
    KrDocView* view = ctx->m_pDocument;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->m_pPageRecord, nullptr);
    int32_t block[8] = {};
    EXPECT_EQ(KrGetScreenPos(block), 1);
    EXPECT_EQ(block[0], view->m_nScrollX);
    EXPECT_EQ(block[1], view->m_nScrollY);
    EXPECT_EQ(block[2], ViewerGetPageWidth(view, view->m_nZoom, 0));
    EXPECT_EQ(block[3], ViewerGetPageHeight(view, view->m_nZoom, 0));
    EXPECT_GT(block[3], 0);
  }
}

}  // namespace

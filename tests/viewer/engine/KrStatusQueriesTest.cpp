// The configuration and screen-position queries on a started engine with
// real documents: a workbook's background-loading flag and screen
// position, a running search's page, the reflow state and a viewer file's
// page at the zoom (a PDF's position: tests/tools/KmvDocScriptTest.cpp).
#include <gtest/gtest.h>

#include "viewer/engine/KrViewEntries.h"
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/records/KrChartData.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "tests/KrCorpusFiles.h"
#include "tests/viewer/KrDispatcherTestSupport.h"
#include "viewer/engine/KrEngineQueries.h"
#include "viewer/jobs/KrDocumentLoad.h"
#include "viewer/engine/KrEditEntries.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/kwp/KrEditorQueries.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "sheet/chart/draw/xlsChartFrameCommands.h"
#include "viewer/sheet/KrDocumentCharts.h"
#include "viewer/sheet/SheetViewZoom.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"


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

// Where the drawn screen image starts: 0, 0 and an answer for every open
// document that is neither a workbook nor a slide being drawn on, nothing
// without a document.
TEST_F(StatusQueriesTest, TheDrawScreenOffsetOfDocumentsThatAreNoWorkbook) {
  int32_t none[2] = {7, 7};
  EXPECT_EQ(KrGetDrawScreenImageOffset(none), 0);
  EXPECT_EQ(none[0], 7) << "nothing is filled without a document";
  const std::string files[] = {KrCorpusDir() + "/docx/55733.docx",
                               KrCorpusDir() + "/pptx/45545_Comment.pptx",
                               std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/text.kmv"};
  int tried = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    if (!Exists(path)) continue;
    ASSERT_TRUE(Load(path));
    ++tried;
    int32_t point[2] = {7, 7};
    EXPECT_EQ(KrGetDrawScreenImageOffset(point), 1);
    EXPECT_EQ(point[0], 0);
    EXPECT_EQ(point[1], 0);
    KrCloseDocument();
  }
  if (tried == 0) GTEST_SKIP() << "no corpus";
}

// The chart effect panel's answer is the group of eight chart styles the
// style lies in (2 gives 1, 4 gives 2, 6 gives 6, any other 0); -1 while no
// document is ready; a selected chart answers from its style, and without
// a selected chart the style is -1 (its group 0).
TEST_F(StatusQueriesTest, TheChartEffectIsTheStylesGroup) {
  struct Case {
    int32_t style, answer;
  } cases[] = {{-1, 0}, {0, 0}, {1, 0}, {8, 0}, {9, 1}, {16, 1}, {17, 0}, {25, 2},
               {32, 2}, {33, 0}, {41, 6}, {48, 6}, {49, 0}, {-9, 0}};
  for (const Case& c : cases) EXPECT_EQ(KrChartStyleGroupAnswer(c.style), c.answer) << c.style;
  EXPECT_EQ(KrGetChartEffect_Editor(), -1) << "no document";
  const std::string path = KrCorpusDir() + "/docx/testWORD_charts.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  EXPECT_EQ(KrGetChartStyle_Editor(), -1) << "no chart selected";
  EXPECT_EQ(KrGetChartEffect_Editor(), 0);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  KwpFrame* chart = nullptr;
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr && chart == nullptr; f = doc->m_floatFrames.next(f)) {
    if (f->m_nType == kKwpFrameChart) chart = f;
  }
  if (chart == nullptr) GTEST_SKIP() << "no chart frame among the floating frames";
  doc->m_selFrames.append(chart);
  const int32_t style = KrGetChartStyle_Editor();
  ASSERT_GE(style, 0) << "the selected chart";
  EXPECT_EQ(KrGetChartEffect_Editor(), KrChartStyleGroupAnswer(style));
  doc->m_selFrames.remove(chart);
}

// The view's chart queries read the selected chart of a document: the
// same axes record as the host's query, and its data.
TEST_F(StatusQueriesTest, TheViewsChartQueriesReadTheSelectedChart) {
  const std::string path = KrCorpusDir() + "/docx/testWORD_charts.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  KwpChartFrame* chart = nullptr;
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr && chart == nullptr; f = doc->m_floatFrames.next(f)) {
    if (f->m_nType == kKwpFrameChart) chart = static_cast<KwpChartFrame*>(f);
  }
  if (chart == nullptr) GTEST_SKIP() << "no chart frame among the floating frames";
  while (doc->m_selFrames.getCount() > 0) doc->m_selFrames.remove(doc->m_selFrames.firstItem());
  std::vector<uint8_t> axes(kSheetChartAxesRecordSize, 0);
  EXPECT_EQ(doc->m_view.getChartAxes(axes.data()), 0) << "nothing selected";
  doc->m_selFrames.append(chart);
  std::vector<uint8_t> host(kSheetChartAxesRecordSize, 0);
  ASSERT_EQ(KrDocumentChartAxesInfo(host.data()), 1);
  EXPECT_EQ(doc->m_view.getChartAxes(axes.data()), 1);
  EXPECT_TRUE(axes == host) << "the host query's record";
  std::vector<uint8_t> viewData(sizeof(KrChartData), 0), frameData(sizeof(KrChartData), 0);
  EXPECT_EQ(doc->m_view.getChartData(reinterpret_cast<KrChartData*>(viewData.data())), 1);
  ASSERT_TRUE(chart->getChartData(reinterpret_cast<KrChartData*>(frameData.data())));
  EXPECT_TRUE(viewData == frameData);
  EXPECT_GT(reinterpret_cast<const KrChartData*>(viewData.data())->nSerialCnt, 0);
  doc->m_selFrames.remove(chart);
}

// The row/column switch turns the selected chart only: with no chart
// selected (though one is on the page) it changes nothing and answers 0;
// with the chart selected its series and items change places, and a
// second switch gives back the first orientation.
TEST_F(StatusQueriesTest, TheRowColumnSwitchTurnsTheSelectedChartOnly) {
  const std::string path = KrCorpusDir() + "/docx/testWORD_charts.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  KwpChartFrame* chart = nullptr;
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr && chart == nullptr; f = doc->m_floatFrames.next(f)) {
    if (f->m_nType == kKwpFrameChart) chart = static_cast<KwpChartFrame*>(f);
  }
  if (chart == nullptr) GTEST_SKIP() << "no chart frame among the floating frames";
  auto data = [&] {
    std::vector<uint8_t> bytes(sizeof(KrChartData), 0);
    EXPECT_TRUE(chart->getChartData(reinterpret_cast<KrChartData*>(bytes.data())));
    return bytes;
  };
  std::vector<uint8_t> bytes(kKrCommandPayloadOffset + 16, 0);
  KrInitCommand(bytes.data(), 576, static_cast<uint16_t>(bytes.size()), 576, kr_test::CallbackA);
  auto* command = reinterpret_cast<KrEngineCommand*>(bytes.data());
  while (doc->m_selFrames.getCount() > 0) doc->m_selFrames.remove(doc->m_selFrames.firstItem());
  const std::vector<uint8_t> before = data();
  EXPECT_EQ(KrDocumentChartCommand(KrGetDocument(), command), 0) << "no chart selected";
  EXPECT_TRUE(data() == before) << "the chart on the page is left as it was";
  doc->m_selFrames.append(chart);
  EXPECT_EQ(KrDocumentChartCommand(KrGetDocument(), command), 1) << "the selected chart";
  const std::vector<uint8_t> once = data();
  const auto* d0 = reinterpret_cast<const KrChartData*>(before.data());
  const auto* d1 = reinterpret_cast<const KrChartData*>(once.data());
  EXPECT_EQ(d1->nSerialCnt, d0->nItemCnt) << "the items became the series";
  EXPECT_EQ(d1->nItemCnt, d0->nSerialCnt);
  EXPECT_STREQ(d1->seriesNames[0], d0->itemNames[0]);
  EXPECT_EQ(KrDocumentChartCommand(KrGetDocument(), command), 1) << "switched back";
  const std::vector<uint8_t> twice = data();
  const auto* d2 = reinterpret_cast<const KrChartData*>(twice.data());
  EXPECT_EQ(d2->nSerialCnt, d0->nSerialCnt) << "twice: the first orientation";
  EXPECT_EQ(d2->nItemCnt, d0->nItemCnt);
  EXPECT_STREQ(d2->seriesNames[0], d0->seriesNames[0]);
  EXPECT_STREQ(d2->itemNames[0], d0->itemNames[0]);
  doc->m_selFrames.remove(chart);
}

// The scroll capabilities a viewer file's page gives: pages before and
// after it, and room to scroll once the page is larger than the screen.
TEST_F(StatusQueriesTest, TheScrollCapabilitiesFollowThePageAndTheView) {
  const std::string kmv = std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/mixed.kmv";
  ASSERT_TRUE(Load(kmv));
  ASSERT_GE(KrGetPageCount(), 3);
  EXPECT_EQ(Query().w[5] & 0x30, 0x20) << "page 1: a next page only";
  ASSERT_EQ(KrLoadTargetPage(2, 8, 1, 0), 1);
  EXPECT_EQ(Query().w[5] & 0x30, 0x30) << "page 2: both";
  ASSERT_EQ(KrLoadTargetPage(KrGetPageCount(), 8, 1, 0), 1);
  EXPECT_EQ(Query().w[5] & 0x30, 0x10) << "the last page: a previous page only";
  // At four times the zoom the page is larger than the screen: from its
  // top left corner it scrolls down and right; scrolled on, also up and left.
  ASSERT_NE(KrSetZoom(2, 0, 40000, 0, 0), 0);
  int32_t moved[2] = {0, 0};
  KrScrollView(2, 0, 0, -100000, -100000, moved);
  EXPECT_EQ(Query().w[5] & 0x0F, 4 | 8);
  KrScrollView(2, 0, 0, 100, 100, moved);
  EXPECT_EQ(Query().w[5] & 0x0F, 1 | 2 | 4 | 8);
}

// A page entered from below (the page-move transition 32) is scrolled on
// from its top once loaded; other modes show it from the top. The busy
// word is clear afterwards.
TEST_F(StatusQueriesTest, APageEnteredFromBelowIsScrolledOn) {
  const std::string kmv = std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/mixed.kmv";
  ASSERT_TRUE(Load(kmv));
  ASSERT_GE(KrGetPageCount(), 3);
  ASSERT_NE(KrSetZoom(2, 0, 40000, 0, 0), 0);
  KrDocView* view = ctx->m_pDocument;
  ASSERT_EQ(KrLoadTargetPage(2, 8, 1, 0), 1);
  int32_t moved[2] = {0, 0};
  KrScrollView(2, 0, 0, -100000, -100000, moved);
  const int32_t topY = view->m_nScrollY;
  ASSERT_EQ(KrLoadTargetPage(3, 32, 1, 0), 1);
  EXPECT_GT(view->m_nScrollY, topY) << "scrolled on";
  EXPECT_EQ(view->m_bScrollFlag, 0);
  EXPECT_EQ(KrViewStateBusy(), 0);
}

// A page move starts from a cleared page-range request: the lead word and
// the two trailing words 0, the eight index words -1, whatever was left in
// them before.
TEST_F(StatusQueriesTest, APageMoveClearsThePageRangeRequest) {
  const std::string kmv = std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/mixed.kmv";
  ASSERT_TRUE(Load(kmv));
  ASSERT_GE(KrGetPageCount(), 2);
  ctx->m_nPageRangeLead = 7;
  for (int32_t& word : ctx->m_nPageRange) word = 5;
  ctx->m_nPageRangeTail[0] = 9;
  ctx->m_nPageRangeTail[1] = 11;
  ASSERT_EQ(KrLoadTargetPage(2, 64, 1, 0), 1);
  EXPECT_EQ(ctx->m_nPageRangeLead, 0);
  for (int32_t word : ctx->m_nPageRange) EXPECT_EQ(word, -1);
  EXPECT_EQ(ctx->m_nPageRangeTail[0], 0);
  EXPECT_EQ(ctx->m_nPageRangeTail[1], 0);
}

// The arrow keys of a viewer file with page turning on: the key that leads
// on at the page's rotation loads the next page, the one that leads back
// the previous page; past the last page nothing moves.
TEST_F(StatusQueriesTest, ArrowKeysTurnThePagesAsTheRotationTurnsThem) {
  const std::string kmv = std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/mixed.kmv";
  ASSERT_TRUE(Load(kmv));
  const int32_t pages = KrGetPageCount();
  ASSERT_GE(pages, 3);
  KrDocView* view = ctx->m_pDocument;
  ctx->m_nScrollOption = 4;
  struct Row {
    int32_t code, rotation, from, to, answer;
  } rows[] = {
      {277, 0, 2, 3, 1},   {278, 90, 2, 3, 1},  {276, 180, 2, 3, 1}, {279, 270, 2, 3, 1},
      {276, 0, 2, 1, 1},   {279, 90, 2, 1, 1},  {277, 180, 2, 1, 1}, {278, 270, 2, 1, 1},
      {277, 0, pages, pages, 1},  // no page after the last: the view scrolls instead
      {276, 0, 1, 1, 1},          // no page before the first: the view scrolls instead
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.code) + " at " + std::to_string(r.rotation) + " from page " +
                 std::to_string(r.from));
    view->m_nRotation = 0;
    ASSERT_EQ(KrLoadTargetPage(r.from, 8, 1, 0), 1);
    view->m_nRotation = r.rotation;
    const int32_t answer = KrRunKeyCommand(r.code, 0, 0, 0, 0);
    EXPECT_EQ(answer, r.answer) << "caps " << KrGetScrollCaps();
    EXPECT_EQ(view->m_nCurPage, r.to);
  }
  view->m_nRotation = 0;
  ctx->m_nScrollOption = 0;
}

}  // namespace

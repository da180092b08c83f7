// The command dispatcher: which stage and processor a command reaches by
// code and document class, the host messages each case sends (in order),
// and the engine state the view cases change.
#include <gtest/gtest.h>

#include "common/services/KrUnits.h"
#include "viewer/jobs/KrCommandHelpers.h"
#include "viewer/KrCommandTestSupport.h"
#include "viewer/state/KrContextAccess.h"

using namespace kr_cmdtest;

namespace {

// Sends single command records through the dispatcher and checks what they leave behind: the
// stages logged in SeamLog, the host messages held in Messages, the job thread on slot 2, and the
// fields of the document, view and engine context. Both logs are emptied when they are taken, so a
// test takes them once per dispatch or lets several dispatches add up before comparing. Jobs are
// started but not waited for; a test that dispatches again after starting one stops slot 2 first.
// The last test needs no dispatcher: it sets up a context of its own and tries the start-a-job
// rule directly.
class CommandDispatch : public CommandFixture {};

struct RouteRow {
  const char* name;
  uint16_t code;
  // The event type, which the host's answer carries back: a page move of type 11 is answered with
  // event 11.
  uint16_t type;
  // 1 is a word document, 2 a sheet, 3 a slide and 0 a viewer document. Class 0 is the one whose
  // page moves and rotations start a job here.
  int32_t documentClass;
  // Can decide the route in place of the class: the two new-document rows share class 1, yet
  // format 19 goes to the sheet stage and format 3 to the engine stage.
  int8_t fileFormat;
  // Each entry is the stage's name and the command code, such as "sheet:272"; an empty list means
  // that no stage ran.
  std::vector<std::string> stages;  // the processors that ran, in order
  std::vector<int32_t> messages;    // host message codes, in order
  bool job;                         // a job thread was started
};

TEST_F(CommandDispatch, RoutesByCodeAndDocumentClass) {
  const RouteRow rows[] = {
      {"view mode on, word", 256, 256, 1, 3, {"engine:256"}, {}, false},
      {"view mode on, XLS", 256, 256, 2, 10, {"sheet:256"}, {}, false},
      {"new document, XLSX", 261, 261, 1, 19, {"sheet:261"}, {}, false},
      {"new document, DOC", 261, 261, 1, 3, {"engine:261"}, {}, false},
      {"page mode, sheet", 258, 258, 2, 10, {"engine:258"}, {}, false},
      {"caret, word", 272, 272, 1, 3, {"engine:272"}, {}, false},
      {"caret, slide", 272, 272, 3, 11, {"engine:272"}, {}, false},
      {"caret, class 4", 272, 272, 4, 3, {"engine:272"}, {}, false},
      {"caret, sheet", 272, 272, 2, 10, {"sheet:272"}, {}, false},
      {"caret, viewer document", 272, 272, 0, 4, {}, {}, false},
      {"end of loading", 1023, 46, 0, 10, {"sheet:1023"}, {}, false},
      {"general scroll, word: nothing at all", 19, 28, 1, 3, {}, {}, false},
      {"general scroll, slide: nothing at all", 19, 28, 3, 11, {}, {}, false},
      {"general scroll, sheet: edit stage only", 19, 28, 2, 10, {"sheet:19"}, {}, false},
      {"redraw, idle viewer document", 17, 50, 0, 4, {}, {8}, false},
      {"redraw after a search stop", 17, 51, 0, 4, {}, {}, true},
      {"page move, word", 3, 5, 1, 3, {"engine:3"}, {7, 8}, false},
      {"page move, viewer document", 3, 5, 0, 4, {}, {7, 8}, true},
      {"bookmark display", 12, 34, 1, 3, {"engine:12"}, {17}, false},
      {"rotation, viewer document", 7, 31, 0, 4, {}, {8}, true},
      {"scroll, word", 6, 21, 1, 3, {"engine:6"}, {8}, false},
      {"save job", 262, 262, 0, 4, {}, {}, true},
      {"unknown code, word", 900, 900, 1, 3, {"engine:900"}, {}, false},
      {"shape command, word", 61, 61, 1, 3, {}, {290, 8}, false},
      {"shape command, sheet", 61, 61, 2, 10, {"sheet:61"}, {}, false},
      {"shape command 298", 298, 298, 1, 3, {}, {291, 8}, false},
      {"refused shape command 292", 292, 292, 1, 3, {}, {}, false},
      {"refused frame command 290", 290, 290, 1, 3, {}, {}, false},
      {"unknown code, viewer document", 900, 900, 0, 4, {}, {}, false},
  };
  for (const RouteRow& row : rows) {
    SCOPED_TRACE(row.name);
    doc.m_nDocumentClass = row.documentClass;
    // The page-move rows leave the document on page 5, so each row starts again from page 3.
    doc.m_nCurPage = 3;
    ctx->m_nCurrentPage = 3;
    KrSetFileFormat(row.fileFormat);
    // A gesture still under way would keep the redraw rows from answering.
    ctx->m_gesture.clear();
    Cmd c(row.code, row.type);
    if (row.code == 3) c.word(1, 5).word(2, 64);
    if (row.code == 12) c.byte(0, 1);
    if (row.code == 6) c.half(0, 1).half(2, 308);
    Dispatch(c);
    // Must be read before the stop below, which ends the job and would make each row look idle.
    EXPECT_EQ(KrIsWorkerBusy(2), row.job);
    KrStopWorkerThread(2, 3);
    EXPECT_EQ(SeamLog::get().take(), row.stages);
    EXPECT_EQ(Codes(Messages::get().take()), row.messages);
  }
}

TEST_F(CommandDispatch, PageMoveChangesThePageAndAnswersWithIt) {
  doc.m_nDocumentClass = 1;
  Cmd move(3, 11);
  move.word(1, 7).word(2, 64);
  Dispatch(move);
  EXPECT_EQ(doc.m_nCurPage, 7);
  const auto messages = Messages::get().take();
  ASSERT_EQ(Codes(messages), (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(messages[0].event, 11);
  EXPECT_EQ(messages[0].words[0], 1);
  EXPECT_EQ(messages[0].words[1], 7);
  EXPECT_EQ(messages[0].words[2], 10);
  EXPECT_EQ(messages[1].words[0], 0) << "nothing was drawn: the standard answer has no screen";
}

// Page 0 is no valid target, so the page stays at 3, but the command is not dropped: the redraw
// job still starts.
TEST_F(CommandDispatch, PageMoveToPageZeroKeepsThePageAndStillRedraws) {
  Cmd move(3, 5);
  move.word(1, 0).word(2, 64);
  Dispatch(move);
  EXPECT_EQ(doc.m_nCurPage, 3);
  EXPECT_TRUE(KrIsWorkerBusy(2)) << "the page is rendered again";
}

// Class 1 matters here: outside this mode even an unknown code reaches the engine stage for a word
// document, so the empty log shows that the command ended before that stage.
TEST_F(CommandDispatch, ViewerQueueModeSilencesCommands14To21) {
  doc.m_nDocumentClass = 1;
  view->nViewerMode = 1;
  for (uint16_t code : {14, 15, 20, 21}) {
    SCOPED_TRACE(code);
    Cmd c(code, 39);
    c.half(0, 1);
    Dispatch(c);
    EXPECT_TRUE(SeamLog::get().take().empty()) << "not even the edit stage";
    EXPECT_TRUE(Messages::get().take().empty());
    EXPECT_FALSE(KrIsWorkerBusy(2));
  }
}

TEST_F(CommandDispatch, RedrawWaitsForRunningWorkAndGestures) {
  ctx->m_gesture.nType = 27;
  Cmd redraw(17, 50);
  Dispatch(redraw);
  EXPECT_TRUE(Messages::get().take().empty()) << "no answer during a gesture";
  ctx->m_gesture.clear();
  ctx->m_ThumbRequest.nState = 2;
  Dispatch(redraw);
  EXPECT_EQ(ctx->m_ThumbRequest.nState, 0) << "thumbnail mode 2 ends with a redraw";
  EXPECT_EQ(Codes(Messages::get().take()), (std::vector<int32_t>{8}));
  EXPECT_FALSE(KrIsWorkerBusy(2));
}

TEST_F(CommandDispatch, RotationKeepsFitWidthOnlyForAFitWidthDocument) {
  // The fit-width zoom of the stand-in viewer is 10000.
  struct Row {
    // The 15000 row is the telling one: had the fit-width zoom been applied to it, it would have
    // come out as 10000. The 10000 row gives the same number whether kept or worked out anew.
    int32_t zoom;
    int32_t expected;
  } rows[] = {{10000, 10000}, {15000, 15000}};
  for (const Row& row : rows) {
    view->nZoom = row.zoom;
    // Each turn adds 90 to this, and the absolute rotations after the loop rely on the 90 that the
    // last row leaves.
    doc.m_nRotation = 0;
    Cmd rotate(7, 31);
    Dispatch(rotate);
    // Also lets the idle check after the refused rotation mean something, as no earlier job is
    // left on the slot.
    KrStopWorkerThread(2, 3);
    EXPECT_EQ(doc.m_nRotation, 90);
    EXPECT_EQ(view->nZoom, row.expected);
    EXPECT_EQ(view->nScrollAnchor[0], -1);
  }
  // An absolute rotation to the angle already set is refused: nothing happens.
  Messages::get().take();
  Cmd same(7, 30);
  same.word(1, 90);
  Dispatch(same);
  EXPECT_TRUE(Messages::get().take().empty());
  EXPECT_FALSE(KrIsWorkerBusy(2));
  Cmd full(7, 30);
  full.word(1, 360);
  Dispatch(full);
  EXPECT_EQ(doc.m_nRotation, 0) << "360 counts as 0";
}

TEST_F(CommandDispatch, ScreenChangeToTheSameSizeAnswersResultZeroAndStartsNoJob) {
  Cmd screen(8, 44, 28);
  // Taken from the engine, so the sizes match whatever the fixture has set.
  screen.word(1, KrGetScreenWidth()).word(2, KrGetScreenHeight());
  Dispatch(screen);
  const auto messages = Messages::get().take();
  ASSERT_EQ(Codes(messages), (std::vector<int32_t>{11}));
  EXPECT_EQ(messages[0].words[0], 0);
  EXPECT_FALSE(KrIsWorkerBusy(2));
}

TEST_F(CommandDispatch, ScreenChangeToANewSizeTakesItAndRenders) {
  Cmd screen(8, 44, 28);
  // Has to differ from the current size, or the answer would be the single message 11 with result
  // 0. Here message 11 carries 1, 800 and 480, and the redraw answer follows it.
  screen.word(1, 800).word(2, 480);
  Dispatch(screen);
  EXPECT_EQ(ctx->m_nCurScreenWidth, 800);
  EXPECT_EQ(ctx->m_nCurScreenHeight, 480);
  const auto messages = Messages::get().take();
  ASSERT_EQ(Codes(messages), (std::vector<int32_t>{11, 8}));
  EXPECT_EQ(messages[0].words[0], 1);
  EXPECT_EQ(messages[0].words[1], 800);
  EXPECT_EQ(messages[0].words[2], 480);
  EXPECT_TRUE(KrIsWorkerBusy(2));
}

TEST_F(CommandDispatch, DisplayScaleHalvesOrDoublesTheScreen) {
  struct Row {
    uint8_t scaled;
    int32_t width;
    int32_t height;
  } rows[] = {{1, 240, 400}, {0, 960, 1600}};
  for (const Row& row : rows) {
    // Without this reset the second row would double the 240 x 400 left by the first and end at
    // 480 x 800.
    ctx->m_nCurScreenWidth = 480;
    ctx->m_nCurScreenHeight = 800;
    Cmd scale(60, 107, 16);
    scale.byte(0, row.scaled);
    Dispatch(scale);
    KrStopWorkerThread(2, 3);
    EXPECT_EQ(view->bDisplayScale, row.scaled);
    EXPECT_EQ(ctx->m_nCurScreenWidth, row.width);
    EXPECT_EQ(ctx->m_nCurScreenHeight, row.height);
  }
}

TEST_F(CommandDispatch, ScrollMovesTheViewAndAnswers) {
  doc.m_nDocumentClass = 1;
  Cmd scroll(6, 27, 28);
  scroll.half(0, 2).word(3, 30).word(4, 50);
  Dispatch(scroll);
  EXPECT_EQ(view->nScrollX, 30);
  EXPECT_EQ(view->nScrollY, 50);
  Cmd back(6, 27, 28);
  // Offsets are relative and stop at the page edge: 30 - 100 is held at 0, while 50 - 10 gives 40.
  back.half(0, 2).word(3, -100).word(4, -10);
  Dispatch(back);
  EXPECT_EQ(view->nScrollX, 0) << "the view stays on the page";
  EXPECT_EQ(view->nScrollY, 40);
  EXPECT_EQ(Codes(Messages::get().take()), (std::vector<int32_t>{8, 8}));
}

TEST_F(CommandDispatch, ShortRecordsReadZerosAndHeaderlessRecordsAreDropped) {
  doc.m_nDocumentClass = 1;
  // A page move whose record ends at the header: the target reads as 0.
  Cmd shortMove(3, 5, 12);
  Dispatch(shortMove);
  EXPECT_EQ(doc.m_nCurPage, 3);
  Cmd broken(272, 272, 12);
  // A length of 4 is shorter than the 12-byte header, so the record is dropped before any stage;
  // otherwise the log would also hold "engine:272".
  broken.get()->nLength = 4;
  Dispatch(broken);
  EXPECT_EQ(SeamLog::get().take(), (std::vector<std::string>{"engine:3"}));
}

TEST_F(CommandDispatch, WithoutADocumentViewCasesDoNothing) {
  ctx->m_pDocument = nullptr;
  for (uint16_t code : {2, 3, 5, 6, 7, 10, 17, 23, 24, 30, 54}) {
    SCOPED_TRACE(code);
    Cmd c(code, 50);
    Dispatch(c);
  }
  EXPECT_TRUE(Messages::get().take().empty());
  EXPECT_TRUE(SeamLog::get().take().empty());
  EXPECT_FALSE(KrIsWorkerBusy(2));
}

TEST_F(CommandDispatch, ViewModeAnswerCarriesTheModeOfTheRequest) {
  doc.m_nDocumentClass = 1;
  struct Row {
    uint16_t type;
    int32_t value;
  } rows[] = {{18, 3}, {16, 1}, {12, 7}};
  for (const Row& r : rows) {
    // Mode 2 with a zoom of 10000 (the layout the zoom handler writes for 18).
    Cmd zoom(5, r.type, 36);
    // Adding the type gives each row its own zoom (10018, 10016, 10012), so a value left by the
    // row before cannot pass.
    zoom.half(0, 3).half(2, 2).word(2, 10000 + r.type);
    Dispatch(zoom);
    const auto messages = Messages::get().take();
    ASSERT_EQ(Codes(messages), (std::vector<int32_t>{8})) << r.type;
    EXPECT_EQ(messages[0].value, r.value) << r.type;
    EXPECT_EQ(view->nZoom, 10000 + r.type);
  }
}

TEST_F(CommandDispatch, PageMapAnswersOnlyWhenEnabled) {
  Cmd off(11, 42, 28);
  // Byte 1 is the value stored in the page-map flag, while byte 0 decides whether an answer is
  // sent. This record stores 1 silently; the next stores 0 and is answered.
  off.byte(1, 1);
  Dispatch(off);
  EXPECT_EQ(ctx->m_bPageMap, 1);
  EXPECT_TRUE(Messages::get().take().empty());
  Cmd on(11, 42, 28);
  on.byte(0, 1);
  Dispatch(on);
  EXPECT_EQ(ctx->m_bPageMap, 0);
  EXPECT_EQ(Codes(Messages::get().take()), (std::vector<int32_t>{8}));
}

TEST(CommandHelpers, CanStartJob) {
  KrEngineContext context;
  KrSetContext(&context);
  EXPECT_EQ(KrCanStartJob(), 1) << "no document";
  KrDocView d;
  context.m_pDocument = &d;
  EXPECT_EQ(KrCanStartJob(), 0) << "not loaded";
  d.m_bLoaded = 1;
  context.m_status = {};
  EXPECT_EQ(KrCanStartJob(), 1);
  struct Row {
    // The first three fill nSearchState, nPrintState and nActivity, in that order. Against 8192,
    // 12288 and 16384, one field raised by 1 or 2 refuses the job, while 12292 and 16388, raised
    // by 4, allow it.
    int32_t page, save, activity, expected;
  } rows[] = {{8193, 12288, 16384, 0}, {8194, 12288, 16384, 0}, {8192, 12289, 16384, 0},
              {8192, 12290, 16384, 0}, {8192, 12288, 16385, 0}, {8192, 12288, 16386, 0},
              {8192, 12292, 16388, 1}};
  for (const Row& r : rows) {
    context.m_status.nSearchState = r.page;
    context.m_status.nPrintState = r.save;
    context.m_status.nActivity = r.activity;
    EXPECT_EQ(KrCanStartJob(), r.expected) << r.page << " " << r.save << " " << r.activity;
  }
  // A PDF may start a job before it has loaded.
  d.m_bLoaded = 0;
  // Leaves the file format as the only reason for the answer: the same unloaded document was
  // refused above.
  context.m_status = {};
  context.m_docOptions.nFileFormat = 12;
  EXPECT_EQ(KrCanStartJob(), 1);
  // The document and the context are locals, so both pointers to them are cleared before they go
  // out of scope.
  context.m_pDocument = nullptr;
  KrSetContext(nullptr);
}

}  // namespace

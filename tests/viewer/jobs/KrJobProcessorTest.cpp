// The job processor on the job thread: work runs only in the host's time
// slices, the completion answers on the host's thread, a running job can be
// cancelled and a close ends it first; the jobs run directly; thread-end
// commands.
#include <gtest/gtest.h>

#include "common/context/KrFileContext_p.h"
#include "common/context/KrWorkBuffer.h"
#include "common/services/KrUnits.h"
#include "thread/KrEngineLoopThread.h"
#include "thread/KrThreadHolder.h"
#include "viewer/jobs/KrCommandHelpers.h"
#include "viewer/KrCommandTestSupport.h"
#include "viewer/jobs/KrJobProcessor.h"
#include "viewer/jobs/KrPrintEndCommand.h"
#include "viewer/jobs/KrViewEndCommand.h"
#include "viewer/screen/zoom/ViewerZoom.h"

using namespace kr_cmdtest;

namespace {

// The fixture of these tests. It adds a way to start a render job of known length and a way to
// read how far that job has come; ctx, doc, view and state are inherited from CommandFixture.
class JobProcessor : public CommandFixture {
 protected:
  // The step count and the progress are set before the dispatch, so the job finds them in place
  // when it gets its first slice. The lock is needed because the job works with the same record on
  // its own thread. ASSERT_TRUE only compiles in a function returning void, so this helper cannot
  // hand back a result.
  void StartRenderJob(int steps) {
    InstallFakeClock();
    {
      std::lock_guard<std::mutex> g(SeamLog::get().lock);
      SeamLog::get().renderSteps = steps;
      SeamLog::get().renderProgress = 0;
    }
    Cmd redraw(17, 51, 12);
    Dispatch(redraw);
    ASSERT_TRUE(KrIsWorkerBusy(2));
  }
  // Takes the lock itself, so it must not be called by a test that already holds it: the mutex is
  // not recursive.
  int Progress() {
    std::lock_guard<std::mutex> g(SeamLog::get().lock);
    return SeamLog::get().renderProgress;
  }
};

TEST_F(JobProcessor, RendersInTheHostsTimeSlicesAndAnswersOnTheHostThread) {
  StartRenderJob(5);
  EXPECT_EQ(Progress(), 0) << "the job waits for time from the host";
  EXPECT_TRUE(Messages::get().take().empty());
  KrPumpEngine(50);
  EXPECT_EQ(Progress(), 0) << "the first slice only lets the job start";
  KrPumpEngine(50);
  // Each step takes 30 ms of the 50 ms slice: the slice ends after two.
  EXPECT_EQ(Progress(), 2);
  EXPECT_TRUE(KrIsWorkerBusy(2));
  // Three of the five steps are left. At two steps a slice they need one slice for two and another
  // for the last, hence at least two pumps.
  const int pumps = PumpUntilJobDone();
  EXPECT_GE(pumps, 2);
  EXPECT_EQ(Progress(), 5);
  EXPECT_FALSE(KrIsWorkerBusy(2));
  const auto messages = Messages::get().take();
  ASSERT_EQ(Codes(messages), (std::vector<int32_t>{8, 8}));
  for (const Message& m : messages) {
    EXPECT_EQ(m.event, 51);
    // Each message records the thread it was delivered on, which is compared here with the thread
    // running the test.
    EXPECT_EQ(m.thread, std::this_thread::get_id()) << "answers reach the host on its thread";
  }
  EXPECT_EQ(view->nLayoutState, 2);
}

TEST_F(JobProcessor, CancelEndsARunningJobWithoutItsAnswer) {
  // A thousand steps cannot end in the two pumps below: the first only starts the job and the
  // second does about two steps. The job is therefore surely in the middle of its work when the
  // cancel comes.
  StartRenderJob(1000);
  KrPumpEngine(50);
  KrPumpEngine(50);
  ASSERT_GT(Progress(), 0);
  ASSERT_TRUE(KrIsWorkerBusy(2));
  kr_test::Event cancel(49, 8);
  EXPECT_EQ(KrSetGUIEvent(cancel.data(), Callback), 1);
  // No pump stands between the cancel and this check, so the job must have ended by the time
  // KrSetGUIEvent returns.
  EXPECT_FALSE(KrIsWorkerBusy(2));
  // Shows that the job was cut short and not simply run to its end inside the cancel call.
  EXPECT_LT(Progress(), 1000);
  const auto messages = Messages::get().take();
  ASSERT_EQ(Codes(messages), (std::vector<int32_t>{18})) << "only the cancel notice";
  EXPECT_EQ(ctx->m_status.nActivity, 16388);
  // The engine goes on: the next job runs to its end.
  StartRenderJob(1);
  // The helper has set the progress back to 0 and the length to one step, so nothing of the
  // cancelled job counts here. The usual pair of answers shows that the worker can be used again.
  PumpUntilJobDone();
  EXPECT_EQ(Codes(Messages::get().take()), (std::vector<int32_t>{8, 8}));
}

TEST_F(JobProcessor, CloseWhileAJobRunsEndsTheJobFirst) {
  StartRenderJob(1000);
  KrPumpEngine(50);
  KrPumpEngine(50);
  ASSERT_GT(Progress(), 0);
  ASSERT_TRUE(KrIsWorkerBusy(2));
  kr_test::Event close(4, 8);
  EXPECT_EQ(KrSetGUIEvent(close.data(), Callback), 1);
  EXPECT_FALSE(KrIsWorkerBusy(2));
  // The document is already gone when the close call returns, so the job had to end within that
  // same call.
  EXPECT_EQ(ctx->m_pDocument, nullptr);
  std::lock_guard<std::mutex> g(SeamLog::get().lock);
  // The render step notes whether it ever found no document. The final values alone would not show
  // a job that went on for one more step after the close.
  EXPECT_FALSE(SeamLog::get().renderSawNoDocument) << "the job never ran on a closed document";
}

TEST_F(JobProcessor, EngineLoopWaitsForTheJobItStarted) {
  // Code 14 without a page list starts a job and, on the engine loop, waits
  // for it before it answers: the job's answers come first.
  InstallFakeClock();
  SeamLog::get().renderSteps = 3;
  Cmd internal(14, 38, 16);
  internal.half(0, 1);
  // The command is queued and not dispatched, so that the engine loop started below takes it up
  // itself. Dispatching it would give the host-side behaviour of the next test.
  ASSERT_EQ(KrQueuePost(internal.get()), 1);
  KrThreadHolder* loop = KrNewEngineThread(ctx, 0);
  ASSERT_NE(loop, nullptr);
  ASSERT_EQ(KrStartEngineThread(KrContextThreadManager(ctx), loop), 1);
  // Both workers must be idle before the messages are taken, as the last answer follows the end of
  // the job. The limit of 400 pumps turns a loop that never ends into a failed check instead of a
  // hanging test.
  for (int i = 0; i < 400 && (KrIsWorkerBusy(0) || KrIsWorkerBusy(2)); ++i) KrPumpEngine(50);
  EXPECT_FALSE(KrIsWorkerBusy(0));
  const auto messages = Messages::get().take();
  EXPECT_EQ(Codes(messages), (std::vector<int32_t>{8, 8, 14}));
  for (const Message& m : messages) EXPECT_EQ(m.thread, std::this_thread::get_id());
}

TEST_F(JobProcessor, OnTheHostSideCode14AnswersWithoutWaiting) {
  Cmd internal(14, 38, 16);
  internal.half(0, 1);
  Dispatch(internal);
  EXPECT_TRUE(KrIsWorkerBusy(2)) << "the job was started";
  // Nothing has pumped the engine yet, so the job is still waiting and its two answers of code 8
  // cannot be in the list.
  const auto messages = Messages::get().take();
  ASSERT_EQ(Codes(messages), (std::vector<int32_t>{14}));
  EXPECT_EQ(messages[0].event, 38);
  EXPECT_EQ(messages[0].value, 1) << "the mode";
}

// Mode 6 of code 14 marks the document pending and answers with message
// 14 carrying the mode and the open result.
TEST_F(JobProcessor, Code14Mode6AnswersWithTheOpenResult) {
  // A positive and a negative result, to show that the value reaches the answer unchanged and
  // keeps its sign.
  for (int32_t openResult : {1, -5}) {
    SCOPED_TRACE(openResult);
    ctx->m_nOpenResult = openResult;
    Cmd internal(14, 38, 16);
    internal.half(0, 6);
    EXPECT_EQ(ProcessJobCommand(nullptr, ctx, internal.get()), 0);
    const auto messages = Messages::get().take();
    ASSERT_FALSE(messages.empty());
    // Only the last message is checked, so others may come before it.
    const Message& last = messages.back();
    EXPECT_EQ(last.code, 14);
    EXPECT_EQ(last.value, 6);
    ASSERT_TRUE(last.hasBlock);
    EXPECT_EQ(last.words[0], openResult);
  }
  ctx->m_nOpenResult = 1;
}

TEST_F(JobProcessor, SaveRunsTheSaverOnlyForFormatsItWrites) {
  struct Row {
    int8_t format;
    int32_t saveAnswer;
    bool saved;
    int32_t value;
  } rows[] = {{4, 1, true, 1}, {4, 0, true, 0}, {3, 1, true, 1}, {14, 1, true, 1}, {27, 1, false, 0}};
  // The answer's value is 0 both when the saver ran and answered 0 (format 4, second row) and when
  // it was never called (format 27). Only the call log tells the two apart, so it is checked as
  // well.
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.format));
    KrSetFileFormat(r.format);
    SeamLog::get().saveAnswer = r.saveAnswer;
    Cmd save(262, 262, 48);
    EXPECT_EQ(ProcessJobCommand(nullptr, ctx, save.get()), 1);
    // Taking the log empties it, so each row sees only its own calls.
    EXPECT_EQ(SeamLog::get().take(),
              r.saved ? std::vector<std::string>{"save"} : std::vector<std::string>{});
    const auto messages = Messages::get().take();
    // A save that runs first tells the host's timer (message 2) that a job works.
    ASSERT_EQ(Codes(messages), r.saved ? (std::vector<int32_t>{2, 261}) : (std::vector<int32_t>{261}));
    EXPECT_EQ(messages.back().event, 262);
    EXPECT_EQ(messages.back().value, r.value);
  }
}

TEST_F(JobProcessor, PageMoveTransitionReplacesTheLoadMode) {
  struct Row {
    int32_t transition;
    int32_t mode;
  } rows[] = {{0, 64}, {8, 8}, {32, 32}, {16, 64}};
  for (const Row& r : rows) {
    Cmd move(3, 9, 28);
    // Word 2 carries the load mode in and word 4 the transition. The processor changes the command
    // in place, so the test reads word 2 back afterwards: transitions 8 and 32 replace the 64,
    // while 0 and 16 leave it.
    move.word(1, 4).word(2, 64).word(4, r.transition);
    ProcessJobCommand(nullptr, ctx, move.get());
    EXPECT_EQ(move.getWord(2), r.mode) << r.transition;
  }
}

TEST_F(JobProcessor, SameSizePlaceholderSkipsTheRepaint) {
  SeamLog::get().usesPageImage = true;
  int image = 0;
  view->nPageWidth = 400;
  view->nPageHeight = 600;
  view->nZoom = 15000;  // the page is 600 x 900 pixels at this zoom
  struct Row {
    // The repaint is skipped only if the image has the page's size, the switch is on and the code
    // is 5. Each later row breaks one of these: 480 x 720 is the page at zoom 12000, then the
    // switch is 0, then the code is 13.
    int32_t imageWidth, imageHeight, placeholderSwitch;
    uint16_t code;
    bool repaint;
  } rows[] = {{600, 900, 1, 5, false},
              {480, 720, 1, 5, true},
              {600, 900, 0, 5, true},
              {600, 900, 1, 13, true}};
  for (const Row& r : rows) {
    view->pPageImage = &image;
    view->nImageWidth = r.imageWidth;
    view->nImageHeight = r.imageHeight;
    view->nPlaceholderSwitch = r.placeholderSwitch;
    Cmd c(r.code, 14, 36);
    EXPECT_EQ(FinishJobCommand(nullptr, ctx, c.get()), 1);
    const auto calls = SeamLog::get().take();
    EXPECT_EQ(calls.size() == 1 && calls[0] == "repaint", r.repaint)
        << r.imageWidth << " switch " << r.placeholderSwitch << " code " << r.code;
    // The host gets its answer in every row, with or without a repaint.
    EXPECT_EQ(Codes(Messages::get().take()), (std::vector<int32_t>{8}));
  }
  // The view outlives the local variable it points to, so the pointer is cleared before the test
  // returns.
  view->pPageImage = nullptr;
}

// The zoom floor comes from the document's range as it is now, not from a
// minimum left in the context by an earlier document or screen: the
// placeholder, a zoom by the host (types 16-19) and code 257 read it first.
TEST_F(JobProcessor, TheZoomFloorIsTheDocumentsRangeReadAfresh) {
  doc.m_pLoaded = &doc;  // a picture-like document: its range is the whole-page fit
  int32_t lo = 0, hi = 0;
  ViewerGetZoomRange(&doc, &lo, &hi);
  // The rows subtract up to 800 from the floor, so it must be large enough for those zooms and
  // stale minimums to stay positive.
  ASSERT_GT(lo, 1000) << "the fixture's document has a zoom range";
  ASSERT_GE(hi, lo);
  struct Row {
    const char* what;
    bool finish;
    uint16_t code, type;
    // With a floor of 2000, the first row leaves a stale minimum of 4000 and a zoom of 2500: the
    // zoom must stay, though the stale value would have raised it. The last row has a stale
    // minimum of 1200 and a zoom of 1500: the zoom must rise to 2000, though the stale value would
    // have let it pass.
    int32_t staleMin, zoomBefore, zoomAfter;
  } rows[] = {
      {"placeholder, stale floor above", true, 5, 14, lo * 2, lo + 500, lo + 500},
      {"placeholder, stale floor below", true, 5, 14, 0, lo - 500, lo},
      {"code 257, stale floor above", false, 257, 14, lo * 2, lo + 500, lo + 500},
      {"code 257, stale floor below", false, 257, 14, lo - 800, lo - 500, lo},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ctx->m_nZoomMin = r.staleMin;
    // A wrong maximum as well, so that the check against hi below proves both ends were read
    // again.
    ctx->m_nZoomMax = 1;
    view->nZoom = r.zoomBefore;
    Cmd c(r.code, r.type, 36);
    if (r.finish) {
      FinishJobCommand(nullptr, ctx, c.get());
    } else {
      ProcessJobCommand(nullptr, ctx, c.get());
      EXPECT_EQ(state->nLastZoom, r.zoomAfter);
    }
    EXPECT_EQ(view->nZoom, r.zoomAfter);
    EXPECT_EQ(ctx->m_nZoomMin, lo);
    EXPECT_EQ(ctx->m_nZoomMax, hi);
    SeamLog::get().take();
    Messages::get().take();
  }
  // A workbook showing a sheet is left alone by code 257: neither the floor
  // nor the last-zoom word.
  KrSetFileFormat(19);
  doc.m_pPageRecord = &doc;
  // Marker values that no step here would produce, with a zoom below the floor. If code 257 did
  // act on the sheet, at least one of the three would change.
  ctx->m_nZoomMin = 12345;
  view->nZoom = lo - 500;
  state->nLastZoom = 7;
  {
    Cmd c(257, 14, 36);
    ProcessJobCommand(nullptr, ctx, c.get());
  }
  EXPECT_EQ(view->nZoom, lo - 500);
  EXPECT_EQ(ctx->m_nZoomMin, 12345);
  EXPECT_EQ(state->nLastZoom, 7);
  // Page record and format are put back, because the case that follows expects the range to be
  // read again.
  doc.m_pPageRecord = nullptr;
  KrSetFileFormat(0);
  SeamLog::get().take();
  Messages::get().take();
  // A zoom by the host reads the range before the zoom is set.
  ctx->m_nZoomMin = 0;
  ctx->m_nZoomMax = 0;
  Cmd zoom(5, 16, 36);
  // Only the range is checked here, not the zoom that results. Both ends start at 0, so finding lo
  // and hi afterwards shows they were filled in by this command.
  ProcessJobCommand(nullptr, ctx, zoom.get());
  EXPECT_EQ(ctx->m_nZoomMin, lo);
  EXPECT_EQ(ctx->m_nZoomMax, hi);
  SeamLog::get().take();
  Messages::get().take();
  doc.m_pLoaded = nullptr;
}

// A finished job answers the host and gives the drawing scratch buffers
// back, whether the job rendered or not.
TEST_F(JobProcessor, AFinishedJobGivesTheDrawingBuffersBack) {
  for (const uint16_t code : {uint16_t{5}, uint16_t{17}, uint16_t{14}}) {
    KrWorkBuffer shared{};
    ASSERT_EQ(KrGetWorkBuffer(100, &shared, 0), 1);
    ASSERT_EQ(shared.kind, kKrWorkBufferShared);
    KrWorkBuffer reusable{};
    ASSERT_EQ(KrGetWorkBuffer(4096, &reusable, kKrWorkBufferFromReusable), 1);
    // The test gives up its own hold on both buffers first. What is checked after the job is the
    // context's record of them, where the pointers and the size must be cleared.
    KrReleaseWorkBuffer(&shared);
    KrReleaseWorkBuffer(&reusable);
    Cmd c(code, 14, 36);
    EXPECT_EQ(FinishJobCommand(nullptr, ctx, c.get()), 1);
    const KrFileContextBuffers* buffers = KrFileContextWorkBuffers();
    ASSERT_NE(buffers, nullptr);
    EXPECT_EQ(buffers->shared, nullptr) << "code " << code;
    EXPECT_EQ(buffers->reusable, nullptr) << "code " << code;
    EXPECT_EQ(buffers->reusableSize, 0) << "code " << code;
    SeamLog::get().take();
    Messages::get().take();
  }
}

TEST_F(JobProcessor, RenderNeedsByImageState) {
  // The checks build on each other: each keeps the state set by the ones before it, so their order
  // matters.
  EXPECT_EQ(KrNeedsPageRender(&doc, 3, nullptr), 1) << "viewer document without an image";
  doc.m_nDocumentClass = 1;
  EXPECT_EQ(KrNeedsPageRender(&doc, 3, nullptr), 0) << "word documents paint themselves";
  int image = 0;
  view->pPageImage = &image;
  EXPECT_EQ(KrNeedsPageRender(&doc, 3, nullptr), 0);
  view->bImageStale = 1;
  // The document class is still 1 here, so a stale image asks for a render even in a document that
  // needed none without an image.
  EXPECT_EQ(KrNeedsPageRender(&doc, 3, nullptr), 1);
  doc.m_wFlags = 2;  // page images at the screen's size
  view->nImageWidth = ctx->m_nCurScreenWidth;
  view->nImageHeight = ctx->m_nCurScreenHeight;
  view->nImageZoom = view->nZoom;
  // The stale mark is still set, yet the answer is 0: with this flag, an image matching the
  // screen's size and the current zoom is enough.
  EXPECT_EQ(KrNeedsPageRender(&doc, 3, nullptr), 0);
  view->nImageZoom = view->nZoom + 1;
  EXPECT_EQ(KrNeedsPageRender(&doc, 3, nullptr), 2) << "made at another zoom";
  view->pPageImage = nullptr;
}

TEST_F(JobProcessor, PrintEndRestoresTheSettingsAndReportsThePages) {
  state->nViewModeWord = 0x4000;  // the PDF-view form of the answer
  state->nPrintCounter = 5;
  state->nPrintPages[0] = 2;
  state->nPrintPages[1] = 3;
  state->nPrintResult = 1;
  doc.m_bPagePrepResult = 7;
  ctx->m_status.nPrintState = 12290;
  Cmd header(16, 40, 12);
  KrPrintEndCommand end(header.get(), 210, 297, 150);
  // The command is run directly on the test's thread, so its message can be taken without pumping.
  end.run();
  EXPECT_EQ(state->nPrintSize[0][0], 210);
  EXPECT_EQ(state->nPrintSize[1][1], 297);
  EXPECT_EQ(KrGetEngineSetting(), 150);
  EXPECT_EQ(doc.m_bPagePrepResult, 0);
  EXPECT_EQ(ctx->m_status.nPrintState, 12292);
  const auto messages = Messages::get().take();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].event, 40);
  EXPECT_EQ(messages[0].code, 16);
  EXPECT_EQ(messages[0].value, 12292);
  // Two halves in one word: 2, the first page, in the low half and 5 in the high half, together
  // 327682.
  EXPECT_EQ(messages[0].words[0], 2 + 5 * 65536) << "pages 2 to 3 of 5 counted";
  EXPECT_EQ(messages[0].words[1], 1 + 16) << "kind 1, no flag";
}

// A thread whose work leaves an end command on its record.
struct EndCommandThread : KrThreadState {
  uint8_t kind;
  bool release;
  EndCommandThread(KrEngineContext* owner, uint8_t k, bool r) : kind(k), release(r) {
    // The owner is a field of the base record, so it is set in the body and not in the initializer
    // list.
    m_pOwner = owner;
    m_bTimeSliced = 1;
  }
  void* run(KrEngineContext*) override {
    Cmd header(263, 263, 12);
    // The new command is handed over to the thread's record. Nothing in this method runs or
    // deletes it.
    KrSetThreadEndCommand(new KrViewEndCommand(header.get(), kind));
    // Dropping the command before the thread ends means that no message reaches the host, as the
    // last row of the test below expects.
    if (release) KrReleaseThreadEndCommand();
    return nullptr;
  }
};

TEST_F(JobProcessor, ThreadEndCommandRunsWhenItsThreadEnds) {
  struct Row {
    uint8_t kind;
    bool release;
    uint8_t closePending;
    std::vector<int32_t> codes;
    int32_t answer;
  } rows[] = {{1, false, 0, {261}, 48},
              {3, false, 1, {261}, -1},
              {2, false, 0, {262}, 48},
              {2, false, 1, {262}, -1},
              {1, true, 0, {}, 0}};
  for (const Row& r : rows) {
    // Set before the thread starts, because the end command's answer depends on it: 48 without a
    // pending close, -1 with one.
    ctx->m_bClosePending = r.closePending;
    KrThreadHolder* holder =
        KrNewThreadHolder(ctx, KrNewThreadRecord<EndCommandThread>(ctx, r.kind, r.release));
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(KrStartEngineThread(KrContextThreadManager(ctx), holder), 1);
    // Pumps until the thread and its end command are done, with a limit so that stuck work cannot
    // hang the test.
    for (int i = 0; i < 100 && KrIsEngineWorkPending(); ++i) KrPumpEngine(20);
    KrDeleteThreadHolder(holder);
    ctx->m_bClosePending = 0;
    const auto messages = Messages::get().take();
    ASSERT_EQ(Codes(messages), r.codes) << static_cast<int>(r.kind);
    // The released command leaves no message, so there is no first element to look at.
    if (r.codes.empty()) continue;
    // Kind 2 answers with message 262 and puts its result in the first word of the block; kinds 1
    // and 3 answer with 261 and put it in the value.
    const int32_t answer = r.kind == 2 ? messages[0].words[0] : messages[0].value;
    EXPECT_EQ(answer, r.answer) << static_cast<int>(r.kind);
    EXPECT_EQ(messages[0].event, 263);
    // The command was created on the engine thread, but its answer must still arrive on the
    // host's.
    EXPECT_EQ(messages[0].thread, std::this_thread::get_id());
  }
}

}  // namespace

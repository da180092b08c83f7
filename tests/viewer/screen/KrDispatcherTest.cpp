#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/context/KibTry.h"
#include "common/context/KrEventQueue.h"
#include "common/context/KrHeap.h"
#include "kwp/records/KrRecordView.h"
#include "pdf/PdfViewer.h"
#include "platform/BTime.h"
#include "storage/KrContainerTimeCheck.h"
#include "storage/KrDecryptContext.h"
#include "thread/KrThreadManager.h"
#include "tests/KrCorpusFiles.h"
#include "tests/kwp/KmvTestWriter.h"
#include "viewer/KrDispatcherTestSupport.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/dispatch/KrSearchControl.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/screen/records/RecordDocument.h"
#include "viewer/state/KrEngineTempFolder.h"

using namespace kr_test;

namespace {

constexpr int32_t kNoPayload = -12345;

bool HasMessage(const std::vector<HostMessage>& all, int which, int32_t event, int32_t code) {
  for (const HostMessage& m : all) {
    if (m.which == which && m.event == event && m.code == code) return true;
  }
  return false;
}

// ---- entry and admission --------------------------------------------------

TEST(DispatcherEntry, NullRecordAndNoContext) {
  KrSetContext(nullptr);
  EXPECT_EQ(KrSetGUIEvent(nullptr, CallbackA), -259);
  Event timer(46, 8);
  EXPECT_EQ(KrSetGUIEvent(timer.data(), CallbackA), -256);
}

class Dispatcher : public EngineFixture {};

TEST_F(Dispatcher, BeforeStartOnlyStartAndMacroPass) {
  EXPECT_EQ(Send(Event(46, 8)), -256);
  EXPECT_EQ(Send(Event(2, 1352)), -256);
  EXPECT_EQ(Send(Event(4, 8)), -256);
  // The macro control reaches its handler before start-up: subtype 0 resets
  // the macro manager (1), an unknown subtype answers 0.
  EXPECT_EQ(Send(Event(1568, 2060)), 1);
  Event unknown(1568, 2060);
  static_cast<uint8_t*>(unknown.data())[2] = 9;
  EXPECT_EQ(Send(unknown), 0);
  EXPECT_EQ(KrSetGUIEvent(nullptr, CallbackA), -259);
}

TEST_F(Dispatcher, StartupInstallsTheContainerTimeCheck) {
  KrSetContainerTimeCheck(nullptr);
  Start();
  EXPECT_EQ(KrGetContainerTimeCheck(), &KrCheckTimeSlice);
  KrContainerTimeCheck();  // off the engine threads: returns at once
}

TEST_F(Dispatcher, UnknownTypesAnswerNotSupported) {
  Start();
  for (uint16_t type : {105, 541, 581, 582, 584, 1570, 2000, 65535}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Send(Event(type, 1200)), -259);
  }
}

TEST_F(Dispatcher, AdmissionRefusals) {
  Start();
  EXPECT_EQ(Send(Event(50, 8)), -257) << "redraw without a document";
  EXPECT_EQ(Send(Event(5, 12)), -257) << "page move without a document";
  EXPECT_EQ(Send(Event(12, 56)), -257) << "zoom without a document";
  EXPECT_EQ(Send(Event(45, 292)), -257) << "search without a document";
  EXPECT_EQ(Send(Event(262, 5144)), -257) << "save without a document";

  ctx->m_nViewLock = 1;
  EXPECT_EQ(Send(Event(30, 8)), -260);
  EXPECT_EQ(Send(Event(42, 36)), -260);
  EXPECT_EQ(Send(Event(29, 56)), -260);
  ctx->m_nViewLock = 0;

  OpenDocument(2);  // a sheet refuses what sheets do not support
  EXPECT_EQ(Send(Event(52, 16)), -259);
  EXPECT_EQ(Send(Event(30, 8)), -259);

  OpenDocument(1);
  ctx->m_status.nActivity = 16385;  // a save runs
  EXPECT_EQ(Send(Event(12, 56)), -261);
  ctx->m_status.nActivity = 16384;

  doc.m_wFlags = kViewerDocRestricted;
  EXPECT_EQ(Send(Event(12, 56)), -257);
  EXPECT_EQ(Send(Event(8, 12)), 1) << "page moves stay open for a restricted document";
  doc.m_wFlags = 0;
  doc.m_bRefuseScreen = 1;
  EXPECT_EQ(Send(Event(50, 8)), -259);
}

TEST_F(Dispatcher, BookmarkDisplayBeforeOpenIsAccepted) {
  Start();
  EXPECT_EQ(Send(Event(34, 1036).i32(4, 1)), 1);
  EXPECT_EQ(ctx->m_bBookmarkDisplay, 1);
  EXPECT_EQ(Send(Event(35, 1036)), -259);
  EXPECT_EQ(Send(Event(37, 1036)), -259);
}

// ---- start-up and finalise ---------------------------------------------------

TEST_F(Dispatcher, StartupRefusals) {
  struct Case {
    const char* name;
    int32_t width, height;
    uint32_t heapMiB;
  } cases[] = {
      {"width 9", 9, 800, 256},
      {"height 9", 480, 9, 256},
      {"no memory", 480, 800, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    impNativeSetHeapSize(c.heapMiB);
    Recorder::get().clear();
    EXPECT_EQ(Send(InitRecord(c.width, c.height)), -256);
    const auto messages = Recorder::get().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].event, 0);
    EXPECT_EQ(messages[0].code, 0);
    EXPECT_EQ(messages[0].first, 0);
    EXPECT_EQ(ctx->m_bStarted, 0);
    EXPECT_EQ(ctx->m_pHeap, nullptr);
  }
  impNativeSetHeapSize(1);  // exactly 1 MiB is enough
  EXPECT_EQ(Send(InitRecord(10, 10)), 1);
}

TEST_F(Dispatcher, StartupSucceedsOnceAndStoresTheScreen) {
  EXPECT_EQ(Send(InitRecord(480, 800, 0, 0)), 1);
  auto messages = Recorder::get().takeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].code, 0);
  EXPECT_EQ(messages[0].first, 1);
  EXPECT_EQ(ctx->m_bStarted, 1);
  EXPECT_EQ(ctx->m_nScreenWidth, 480);
  EXPECT_EQ(ctx->m_nCurScreenHeight, 800);
  EXPECT_EQ(ctx->m_nColorDepth, 16);
  EXPECT_EQ(ctx->m_nResolution, 200);
  EXPECT_EQ(ctx->m_nDeviceResolution, 200);
  EXPECT_EQ(ctx->m_nBookmarkType, 1);
  EXPECT_EQ(ctx->m_status.nActivity, 16384);
  EXPECT_EQ(ctx->m_status.nDocumentState, 4096);
  EXPECT_EQ(ctx->m_nMakeThumbnailPages, 100);

  // A second start while running is refused with the start-up message 0.
  EXPECT_EQ(Send(InitRecord(480, 800)), -256);
  messages = Recorder::get().takeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, 0);
  EXPECT_EQ(ctx->m_bStarted, 1) << "the running engine is left alone";
}

TEST_F(Dispatcher, ResolutionKeepsItsLow16Bits) {
  EXPECT_EQ(Send(InitRecord(480, 800, 70000, 3)), 1);
  EXPECT_EQ(ctx->m_nResolution, 70000 & 0xFFFF);
  EXPECT_EQ(ctx->m_nBookmarkType, 3);
}

TEST_F(Dispatcher, FinaliseWithCloseThenStartAgain) {
  Start();
  OpenDocument();
  EXPECT_EQ(Send(Event(1, 8).u16(2, 1)), 1);
  const auto messages = Recorder::get().takeMessages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].code, 6);
  EXPECT_EQ(messages[0].event, 1);
  EXPECT_EQ(messages[1].code, 10);
  EXPECT_EQ(messages[2].code, 1);
  EXPECT_EQ(messages[2].event, 1);
  EXPECT_EQ(ctx->m_pDocument, nullptr);
  EXPECT_EQ(ctx->m_bStarted, 0);
  EXPECT_EQ(ctx->m_pHeap, nullptr);

  EXPECT_EQ(Send(Event(46, 8)), -256) << "no events after finalise";
  EXPECT_EQ(Send(InitRecord(480, 800)), 1) << "the engine starts again";
  EXPECT_EQ(ctx->m_bStarted, 1);
}

TEST_F(Dispatcher, CloseSendsIdleThenClosed) {
  Start();
  OpenDocument();
  EXPECT_EQ(Send(Event(4, 8)), 1);
  const auto messages = Recorder::get().takeMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].code, 10);
  EXPECT_EQ(messages[1].code, 6);
  EXPECT_EQ(messages[1].event, 4);
  EXPECT_EQ(ctx->m_pDocument, nullptr);
  EXPECT_EQ(ctx->m_bStarted, 1);
}

// ---- failures inside an event ------------------------------------------------

// A PDF viewer whose events fail: -1 runs out of heap, other values but 0
// raise that code.
int32_t g_failure = 0;
int32_t FailingPdfEvent(const void*, KrEventProcessFn) {
  if (g_failure == -1) KrTerminate();
  if (g_failure != 0) KibRaise(KrGetContext(), g_failure);
  return 1;
}
int32_t NoPdfQuery(int32_t, int32_t, int32_t, int32_t, void*) { return 0; }

// An event straight from the host runs outside any engine work: a failure in
// its handler (a PDF page drawn for a touch that runs out of heap) ended the
// process ("throw outside of kib_try scope"). It ends only that event, which
// answers -1 and tells the host the engine is idle again.
TEST_F(Dispatcher, AFailureInsideAHostEventEndsOnlyThatEvent) {
  Start();
  OpenDocument();
  ctx->m_docOptions.nFileFormat = 12;
  PdfViewerHooks hooks{};
  hooks.handleEvent = FailingPdfEvent;
  hooks.query = NoPdfQuery;
  PdfViewerSetHooks(&hooks);
  for (int32_t failure : {-1, 2, 1}) {
    g_failure = failure;
    EXPECT_EQ(Send(Event(284, 16)), -1) << failure;
    EXPECT_FALSE(KrHasRecoveryPoint());
    const auto messages = Recorder::get().takeMessages();
    ASSERT_FALSE(messages.empty()) << failure;
    EXPECT_EQ(messages.back().code, 10) << failure;
    // The engine takes the next event.
    g_failure = 0;
    EXPECT_EQ(Send(Event(284, 16)), 1) << failure;
    Recorder::get().clear();
  }
  PdfViewerSetHooks(nullptr);
}

// A PDF document's search result is its viewer's answer once the host asks
// whether there is one.
int32_t PdfSearchAnswer(int32_t request, int32_t, int32_t, int32_t, void*) {
  return request == 26 ? 37 : 0;
}

TEST_F(Dispatcher, APdfSearchResultIsTheViewersAnswer) {
  Start();
  OpenDocument();
  ctx->m_docOptions.nFileFormat = 12;
  PdfViewerHooks hooks{};
  hooks.query = PdfSearchAnswer;
  PdfViewerSetHooks(&hooks);
  KrCommandState* state = KrCurrentCommandState();
  ASSERT_NE(state, nullptr);
  state->nActiveValue = -5;
  EXPECT_TRUE(KrHasSearchResult());
  EXPECT_EQ(state->nActiveValue, 37);
  PdfViewerSetHooks(nullptr);
}

// ---- suspend, resume, timer -------------------------------------------------

// The idle timer's loading step carries the time since the last tick in
// milliseconds (the ticks count microseconds).
uint32_t g_fakeTick = 0;
uint32_t FakeTick() { return g_fakeTick; }

TEST_F(Dispatcher, TheLoadingStepCarriesMillisecondsSinceTheLastTick) {
  Start();
  OpenDocument();
  ctx->m_bProgressiveLoading = 1;
  doc.m_bLoading = 1;
  doc.m_bLoadFinished = 0;
  static const BClock kClock = {FakeTick, nullptr};
  BSetClock(&kClock);
  struct Case {
    uint32_t last, now, ms;
  } cases[] = {{1000000, 1300000, 300}, {0, 2500000, 2500}, {4294967000u, 999704, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    Recorder::get().clear();
    ctx->m_nLastTick = c.last;
    g_fakeTick = c.now;
    EXPECT_EQ(Send(Event(46, 8)), 1);
    const auto run = Recorder::get().takeDispatched();
    ASSERT_EQ(run.size(), 1u);
    ASSERT_EQ(run[0].code, 10);
    uint16_t elapsed = 0;
    std::memcpy(&elapsed, run[0].bytes.data() + kKrCommandPayloadOffset, 2);
    EXPECT_EQ(elapsed, c.ms);
  }
  BSetClock(nullptr);
  ctx->m_bProgressiveLoading = 0;
}

TEST_F(Dispatcher, SuspendRefusesUntilResume) {
  Start();
  OpenDocument();
  EXPECT_EQ(Send(Event(47, 8).i32(4, 1)), 1);
  auto messages = Recorder::get().takeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].code, 10);
  for (uint16_t type : {50, 46, 5, 2, 0, 12, 49}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Send(Event(type, 1352)), -258);
  }
  EXPECT_EQ(Send(Event(48, 8)), 1);
  messages = Recorder::get().takeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].code, 9);
  EXPECT_EQ(ctx->m_bSuspended, 0);
  EXPECT_EQ(Send(Event(50, 8)), 1);
}

TEST_F(Dispatcher, CloseWhileSuspendedResumes) {
  Start();
  EXPECT_EQ(Send(Event(47, 8)), 1);
  EXPECT_EQ(Send(Event(4, 8)), 1);
  EXPECT_EQ(ctx->m_bSuspended, 0);
}

TEST_F(Dispatcher, IdleTimerWithoutDocumentSendsIdle) {
  Start();
  EXPECT_EQ(Send(Event(46, 8)), 1);
  const auto messages = Recorder::get().takeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].code, 10);
  EXPECT_TRUE(Recorder::get().takeDispatched().empty());
}

TEST_F(Dispatcher, IdleTimerWithDocumentStepsToTheNextPage) {
  Start();
  OpenDocument();
  EXPECT_EQ(Send(Event(46, 8)), 1);
  const auto run = Recorder::get().takeDispatched();
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run[0].code, 9);
  EXPECT_EQ(run[0].eventType, 46);
  EXPECT_EQ(KrGetI32(KrPayload(run[0].bytes.data()), 0), 4);
}

// A viewer file with nothing else to do reads one page of the window around
// the current page into its cache at each idle tick, and the host still
// hears that the engine is idle.
TEST_F(Dispatcher, IdleTimerReadsAPageAheadIntoTheCache) {
  Start();
  OpenDocument(0);
  const std::string file = testing::TempDir() + "idle-fill.kmv";
  ASSERT_TRUE(KmvWriteSample("mixed", file));
  ASSERT_EQ(ViewerLoadViewerFile(&doc, file.c_str()), 1);
  doc.m_bLoaded = 1;
  KrRecordView model("");
  model.sourcePath = KrString(file.c_str());
  model.pageCount = doc.m_nPageCount;
  doc.m_pDocModel = &model;
  doc.m_nResX = doc.m_nResY = 96;
  doc.m_nZoom = 5000;
  auto cached = [&] {
    int32_t n = 0;
    for (int32_t p = 1; p <= doc.m_nPageCount; ++p) {
      n += PageCache::recordData(&doc, p, nullptr, nullptr) != nullptr ? 1 : 0;
    }
    return n;
  };
  ASSERT_GT(doc.m_nPageCount, 2);
  EXPECT_EQ(cached(), 0);
  for (int32_t tick = 1; tick <= 2; ++tick) {
    EXPECT_EQ(Send(Event(46, 8)), 1);
    EXPECT_EQ(cached(), tick) << "one page a tick";
    const auto messages = Recorder::get().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].code, 10) << "idle";
    EXPECT_TRUE(Recorder::get().takeDispatched().empty());
  }
  EXPECT_EQ(doc.m_nCurPage, 1) << "the view keeps its page";
  PageCache::destroy(&doc);
  doc.m_pDocModel = nullptr;
  std::remove(file.c_str());
}

// ---- routing ----------------------------------------------------------------

struct Route {
  const char* name;
  Event event;
  uint16_t code;
  uint32_t size32;  // the record's 32-bit-target size
  uint16_t eventType;
  size_t count;
};

TEST_F(Dispatcher, EachTypeQueuesItsCommand) {
  Start();
  const uint32_t printSize = 1096 + 2 * (sizeof(void*) - 4);
  const Route routes[] = {
      {"first page", Event(5, 12), 3, 28, 5, 1},
      {"previous page", Event(6, 12), 3, 28, 6, 1},
      {"previous with effect", Event(7, 12), 3, 28, 7, 1},
      {"next page", Event(8, 12), 3, 28, 8, 1},
      {"next with effect", Event(9, 12), 3, 28, 9, 1},
      {"last page", Event(10, 12), 3, 28, 10, 1},
      {"page 5", Event(11, 12).i32(4, 5), 3, 28, 11, 1},
      {"zoom in, one step", Event(12, 56), 23, 32, 12, 2},
      {"zoom out, in progress", Event(13, 56).i32(28, 1), 23, 32, 13, 1},
      {"zoom to rectangle", Event(15, 56), 5, 36, 15, 1},
      {"view mode 16", Event(16, 56), 5, 36, 16, 1},
      {"view mode 29", Event(29, 56), 5, 36, 29, 1},
      {"scroll down", Event(22, 20), 6, 28, 22, 1},
      {"scroll by", Event(28, 20).i32(8, -10).i32(12, 4), 19, 28, 28, 1},
      {"rotate", Event(30, 8).i32(4, 90), 7, 16, 30, 1},
      {"screen change 33", Event(33, 28), 8, 28, 33, 1},
      {"bookmark on", Event(34, 1036).i32(4, 1), 12, 1040, 34, 1},
      {"bookmark remove", Event(37, 1036).text(12, "mark"), 12, 1040, 37, 1},
      {"event 39", Event(39, 24), 21, 24, 39, 1},
      {"print", Event(40, 2228).text(16, "a.doc").text(1052, "1-2"), 16, printSize, 40, 1},
      {"page map", Event(42, 36).i32(4, 1), 11, 28, 42, 1},
      {"screen size change", Event(44, 28).i32(4, 800).i32(8, 480), 8, 28, 44, 1},
      {"same screen size", Event(44, 28).i32(4, 480).i32(8, 800), 17, 12, 44, 1},
      {"redraw", Event(50, 8), 17, 12, 50, 1},
      {"find word", Event(52, 16).u16(2, 1).i32(4, 1), 18, 24, 52, 1},
      {"hyperlink", Event(53, 20).i32(4, 2), 20, 24, 53, 1},
      {"bookclip", Event(60, 1282).text(2, "clip"), 29, 1292, 60, 1},
      {"flick", Event(61, 16).i32(4, 3), 30, 24, 61, 1},
      {"scroll and fit", Event(111, 20), 64, 28, 111, 1},
      {"view mode change", Event(256, 16), 256, 24, 256, 1},
      {"save", Event(262, 5144).text(2, "C:\\out.docx"), 262, 5148, 262, 1},
      {"hardware key", Event(284, 36).i32(4, 19), 284, 32, 284, 1},
      {"cell property", Event(340, 32).i32(28, 7), 326, 44, 340, 1},
      {"screen mode", Event(292, 8), 292, 12, 292, 1},
      {"page redraw", Event(522, 8), 522, 12, 522, 1},
      {"bookmark editor", Event(531, 132).u16(2, 1).text(4, "b"), 531, 144, 531, 1},
      {"hyperlink editor", Event(532, 4168).text(2, "t"), 532, 4180, 532, 1},
      {"popup offset", Event(533, 24), 533, 24, 533, 1},
      {"page thumbnail", Event(545, 1060).i32(4, 2), 545, 44, 545, 1},
      {"no margin view", Event(553, 8), 553, 12, 553, 1},
      {"clear frame set", Event(563, 8), 563, 12, 563, 1},
      {"guides", Event(568, 24), 568, 32, 568, 1},
      {"page mode", Event(1545, 8).i32(4, 1), 1541, 16, 1545, 1},
      {"new document", Event(261, 1056).text(2, "/tmp/new.docx"), 261, 1064, 261, 1},
      {"open", Event(2, 1352).text(2, "/tmp/a.doc"), 0, 1100, 2, 1},
      {"open with password", Event(3, 2056).text(2, "/tmp/a.doc"), 1, 2060, 3, 1},
  };
  for (Route route : routes) {
    SCOPED_TRACE(route.name);
    OpenDocument();
    ctx->m_gesture.clear();
    // Screen changes take effect now; every row starts from the start-up size.
    ctx->m_nCurScreenWidth = 480;
    ctx->m_nCurScreenHeight = 800;
    Recorder::get().clear();
    EXPECT_EQ(Send(route.event), 1);
    const auto run = Recorder::get().takeDispatched();
    ASSERT_EQ(run.size(), route.count);
    for (const Dispatched& d : run) {
      EXPECT_EQ(d.code, route.code);
      EXPECT_EQ(d.length, KrCommandSize(route.size32));
      EXPECT_EQ(d.eventType, route.eventType);
      EXPECT_EQ(d.thread, std::this_thread::get_id()) << "drained on the host's thread";
    }
    EXPECT_EQ(KrQueuePeekNewest(), nullptr) << "the drain empties the queue";
  }
}

TEST_F(Dispatcher, PageMovesAtTheEdgesAreRefused) {
  Start();
  struct Case {
    uint16_t type;
    int32_t page;  // current page
    int32_t target;
  } cases[] = {{5, 1, 0}, {6, 1, 0}, {7, 1, 0}, {8, 10, 0}, {9, 10, 0}, {10, 10, 0}, {11, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    OpenDocument();
    doc.m_nCurPage = c.page;
    ctx->m_nCurrentPage = c.page;
    EXPECT_EQ(Send(Event(c.type, 12).i32(4, c.target)), -257);
  }
  EXPECT_TRUE(Recorder::get().takeDispatched().empty());
}

TEST_F(Dispatcher, ThumbnailOverviewTurnsPageMovesIntoCode4) {
  Start();
  OpenDocument();
  ctx->m_ThumbRequest.nState = 3;
  EXPECT_EQ(Send(Event(8, 12)), 1);
  const auto run = Recorder::get().takeDispatched();
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run[0].code, 4);
  EXPECT_EQ(run[0].eventType, 11);
  EXPECT_EQ(KrGetI32(KrPayload(run[0].bytes.data()), 0), 4);
}

TEST_F(Dispatcher, WorkbookScrollToStartOrEndQueuesNothing) {
  Start();
  OpenDocument(2);
  KrSetFileFormat(10);
  EXPECT_EQ(Send(Event(25, 20)), 0);
  EXPECT_EQ(Send(Event(26, 20)), 0);
  EXPECT_TRUE(Recorder::get().takeDispatched().empty());
  // Arrow scrolls of a workbook become cursor keys.
  EXPECT_EQ(Send(Event(21, 20)), 1);
  const auto run = Recorder::get().takeDispatched();
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run[0].code, 276);
}

// Event 593 takes its one text as both texts of a search command: in a
// workbook the sheet search's record (option word 0), elsewhere the search
// record with replace mode 3. (Searches run on the engine loop: the record
// is read from the queue.)
TEST_F(Dispatcher, Event593SearchesForItsTextAsBothTexts) {
  Start();
  for (bool workbook : {false, true}) {
    SCOPED_TRACE(workbook);
    OpenDocument(workbook ? 2 : 1);
    KrQueueClear();
    Event e = Event(593, 132).text(2, "needle");
    ASSERT_EQ(KrHandleSearchSameText(e.data(), CallbackA, workbook), 1);
    const KrEngineCommand* queued = KrQueuePeekNewest();
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->nCode, 13);
    EXPECT_EQ(queued->nEventType, 593);
    EXPECT_EQ(queued->nLength, KrCommandSize(workbook ? 768 : 548));
    const uint8_t* p = KrPayload(queued);
    EXPECT_STREQ(reinterpret_cast<const char*>(p), "needle");
    if (workbook) {
      EXPECT_STREQ(reinterpret_cast<const char*>(p + 256), "needle");
      EXPECT_EQ(KrGetI32(p, 752), 0);
    } else {
      EXPECT_EQ(KrGetI32(p, 268), 3);
      EXPECT_STREQ(reinterpret_cast<const char*>(p + 272), "needle");
    }
    KrQueueClear();
  }
}

TEST_F(Dispatcher, ScrollStepRules) {
  Start();
  OpenDocument();
  struct Case {
    int32_t step;
    int8_t expected;
  } cases[] = {{0, 40}, {7, 7}, {80, 80}, {-5, 1}, {500, 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(Send(Event(22, 20).i32(4, c.step)), 1);
    EXPECT_EQ(ctx->m_nScrollStep, c.expected);
  }
  ctx->m_nScrollStep = 20;
  Recorder::get().clear();
  EXPECT_EQ(Send(Event(22, 20).i32(4, -1)), 1);
  EXPECT_EQ(ctx->m_nScrollStep, 20);
  const auto run = Recorder::get().takeDispatched();
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(KrGetI32(KrPayload(run[0].bytes.data()), 4), 2) << "step -1 sets the flag to 2";
}

TEST_F(Dispatcher, AbsoluteZoomIsClampedToTheRange) {
  Start();
  OpenDocument();
  ctx->m_nZoomMin = 2500;
  ctx->m_nZoomMax = 40000;
  EXPECT_EQ(Send(Event(14, 56).i32(4, 90000).i32(24, 1)), 1);
  EXPECT_EQ(ctx->m_gesture.nValue, 40000);
  EXPECT_EQ(ctx->m_gesture.nType, 14);
}

// A sideways scroll where the view cannot go further sideways but can go
// up wraps onto the line above (the kind-2 move to the line's end) when the
// navigation options' bit 1 asks for it. The view drops that bit for a
// picture, and where it cannot scroll sideways at all, except in a workbook.
TEST_F(Dispatcher, ASideScrollWrapsOnlyWhereTheViewKeepsTheWrapOption) {
  Start();
  const struct {
    uint16_t kind;
    int32_t rotation;
    int32_t scrollBits;  // the view's: 1 left, 2 up, 4 right, 8 down
    bool wraps;
  } kCases[] = {
      {32, 0, 2 | 4, true},  // a page view that can scroll right
      {32, 0, 2, false},     // nowhere sideways: no wrap
      {32, 180, 2 | 4, true}, {32, 180, 2, false}, {16, 0, 2 | 4, false},  // a picture never wraps
      {2, 0, 2, true},  // a workbook keeps the option
      {4098, 0, 2, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.rotation) + " bits " +
                 std::to_string(c.scrollBits));
    OpenDocument(0);
    doc.m_wDocKind = c.kind;
    doc.m_nRotation = c.rotation;
    // The document keeps the host's bits, which the handler turns into
    // the page's: the case's page bits are turned out first.
    const int32_t turns = c.rotation / 90;
    int32_t bits = c.scrollBits;
    for (int i = 0; i < turns; ++i) bits = ((bits << 1) | (bits >> 3)) & 0xF;
    doc.m_nScrollBits = bits;
    ctx->m_nScrollOption = 2;
    ctx->m_gesture.clear();
    Recorder::get().clear();
    // A host scroll left; at 180 degrees the page's left is the host's right.
    EXPECT_EQ(Send(Event(c.rotation == 180 ? 24 : 23, 20)), 1);
    const auto run = Recorder::get().takeDispatched();
    ASSERT_FALSE(run.empty());
    const uint8_t* p = KrPayload(run[0].bytes.data());
    EXPECT_EQ(KrGetU16(p, 0), c.wraps ? 2 : 1) << "the move's kind";
    if (c.wraps) EXPECT_EQ(KrGetI32(p, 8), 32767) << "to the end of the line above";
    KrQueueClear();
  }
}

// ISetZoom's focus point, on the host's screen (480 x 800 here), is kept in
// the view's own frame for the page's rotation; a point off the screen, or
// an event without the focus flag, keeps no focus (-1, -1).
TEST_F(Dispatcher, TheZoomFocusIsTurnedBackForThePagesRotation) {
  Start();
  const struct {
    int32_t rotation, x, y;
    uint16_t flag;
    int32_t fx, fy;
  } kCases[] = {
      {0, 100, 200, 1, 100, 200},   {90, 100, 200, 1, 200, 379}, {180, 100, 200, 1, 379, 599},
      {270, 100, 200, 1, 599, 100}, {0, 480, 10, 1, -1, -1},     {0, 10, -1, 1, -1, -1},
      {90, 100, 200, 0, -1, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.rotation) + ": " + std::to_string(c.x) + ", " +
                 std::to_string(c.y));
    OpenDocument();
    doc.m_nRotation = c.rotation;
    doc.m_nFocusX = doc.m_nFocusY = 12345;
    ctx->m_gesture.clear();
    // +4 zoom, +8/+12 focus point, +16 focus flag, +28 phase 1 (in progress).
    EXPECT_EQ(Send(Event(14, 56).i32(4, 12000).i32(8, c.x).i32(12, c.y).u16(16, c.flag).i32(28, 1)),
              1);
    EXPECT_EQ(doc.m_nFocusX, c.fx);
    EXPECT_EQ(doc.m_nFocusY, c.fy);
    KrQueueClear();
  }
}

TEST_F(Dispatcher, PageMapDuringAGestureStoresTheFlagOnly) {
  Start();
  OpenDocument();
  ctx->m_gesture.nType = 27;
  Event map(42, 36);
  map.i32(4, 1).i32(8, 1);
  EXPECT_EQ(KrSetGUIEvent(map.data(), CallbackA), 1);
  EXPECT_EQ(ctx->m_bPageMap, 1);
  EXPECT_EQ(KrGetI32(map.data(), 4), 0) << "the declined enable argument is cleared";
  EXPECT_TRUE(Recorder::get().takeDispatched().empty());
}

TEST_F(Dispatcher, OpenNormalisesThePathAndChoosesColours) {
  Start();
  struct Case {
    const char* path;
    uint16_t flags;
    uint32_t background, text;
  } cases[] = {
      {"C:\\docs\\a.txt", 0x40, 0x112233, 0x445566},
      {"C:\\docs\\a.doc", 0x40, 0xFFFFFF, 0},
      {"C:\\docs\\a.doc", 0x10, 0x112233, 0x445566},
      {"C:\\docs\\a.txt", 0x00, 0xFFFFFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " flags " + std::to_string(c.flags));
    Event open(2, 1352);
    open.text(2, c.path).u16(1026, c.flags).i32(1036, 0x112233).i32(1040, 0x445566);
    EXPECT_EQ(Send(open), 1);
    const auto run = Recorder::get().takeDispatched();
    ASSERT_EQ(run.size(), 1u);
    const uint8_t* payload = KrPayload(run[0].bytes.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload)).find('\\'), std::string::npos);
    EXPECT_EQ(static_cast<uint32_t>(KrGetI32(payload, 1028 + 4 * 10)), c.background);
    EXPECT_EQ(static_cast<uint32_t>(KrGetI32(payload, 1028 + 4 * 11)), c.text);
  }
}

// The handler sets the format the job runs under; the job then closes the
// old document and opens the new one (here a file that is not there, so
// nothing stays open).
TEST_F(Dispatcher, NewDocumentNeedsAKnownExtension) {
  Start();
  static int32_t formatAtDispatch;
  formatAtDispatch = -1;
  KrSetDispatchObserver([](const KrEngineCommand* command) {
    if (command->nCode == 261) formatAtDispatch = KrGetFileFormat();
    Observe(command);
  });
  EXPECT_EQ(Send(Event(261, 1056).text(2, "/tmp/a.Note")), 1);
  EXPECT_EQ(formatAtDispatch, 27);
  EXPECT_EQ(ctx->m_pDocument, nullptr) << "no file, no document";
  EXPECT_EQ(Send(Event(261, 1056).text(2, "/tmp/a.pdf")), -261);
  EXPECT_EQ(Send(Event(261, 1056)), 0) << "an empty path posts nothing";
}

// A new-document request starts from a closed document: one for a kind it
// cannot make is refused with the open document already closed (it stayed
// open), and one with no path at all leaves the document alone.
TEST_F(Dispatcher, ARefusedNewDocumentLeavesNoDocumentOpen) {
  Start();
  struct Row {
    const char* path;  // null: no path
    int32_t answer;
    bool stillOpen;
  } rows[] = {{"/tmp/a.pdf", -261, false}, {"/tmp/a.jpeg12345", -261, false}, {nullptr, 0, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path != nullptr ? row.path : "(none)");
    OpenDocument();
    KrSetFileFormat(15);
    Recorder::get().clear();
    EXPECT_EQ(Send(row.path != nullptr ? Event(261, 1056).text(2, row.path) : Event(261, 1056)),
              row.answer);
    EXPECT_TRUE(Recorder::get().takeDispatched().empty()) << "nothing posted";
    EXPECT_EQ(ctx->m_pDocument != nullptr, row.stillOpen);
    EXPECT_EQ(KrGetFileFormat(), row.stillOpen ? 15 : 0);
    ctx->m_pDocument = nullptr;
  }
}

// INewDocument on a file that is there: the job closes what was open, opens
// the file for the view at the job's screen size (the host hears of the
// new size first, message 11 of event 44), and tells the host the new
// document's page and pages (message 512) before the standard answer.
TEST_F(Dispatcher, ANewDocumentOpensTheFileAtTheJobsScreenSize) {
  Start();
  const std::string path = KrCorpusDir() + "/docx/Headers.docx";
  ASSERT_LT(path.size(), 1000u);
  EXPECT_EQ(Send(Event(261, 1056).text(2, path.c_str()).i32(1032, 600).i32(1036, 900)), 1);
  ASSERT_NE(ctx->m_pDocument, nullptr);
  EXPECT_EQ(ctx->m_pDocument->m_bLoaded, 1);
  EXPECT_EQ(KrGetFileFormat(), 15);
  EXPECT_EQ(ctx->m_nCurScreenWidth, 600);
  EXPECT_EQ(ctx->m_nCurScreenHeight, 900);
  const auto messages = Recorder::get().takeMessages();
  EXPECT_TRUE(HasMessage(messages, 1, 44, 11)) << "the new screen size";
  bool notified = false;
  for (const HostMessage& m : messages) {
    if (m.event == 261 && m.code == 512) notified = true;
  }
  EXPECT_TRUE(notified);
  EXPECT_TRUE(HasMessage(messages, 1, 261, 8)) << "the standard answer";
  EXPECT_EQ(KrGetPageCount(), 3);

  // A job without a size opens on the screen there is, without a notice.
  EXPECT_EQ(Send(Event(261, 1056).text(2, path.c_str())), 1);
  ASSERT_NE(ctx->m_pDocument, nullptr);
  EXPECT_FALSE(HasMessage(Recorder::get().takeMessages(), 1, 44, 11));
  Send(Event(4, 8));
}

TEST_F(Dispatcher, PasswordStaysInTheJobAndIsWipedWhenFreed) {
  Start();
  EXPECT_EQ(Send(Event(3, 2056).text(2, "C:\\a.docx").text(1026, "pa\\ss")), 1);
  const auto run = Recorder::get().takeDispatched();
  ASSERT_EQ(run.size(), 1u);
  const auto* payload = reinterpret_cast<const char*>(KrPayload(run[0].bytes.data()));
  EXPECT_STREQ(payload, "C:/a.docx");
  EXPECT_STREQ(payload + 1024, "pa\\ss") << "the password is carried unchanged";

  // The queue wipes the password of a job it frees: a fresh block from the
  // same pool does not hold it.
  std::vector<uint8_t> job(run[0].bytes);
  KrEngineCommand* copy = KrQueueCopyRecord(reinterpret_cast<KrEngineCommand*>(job.data()));
  ASSERT_NE(copy, nullptr);
  void* where = copy;
  KrFreeRecord(copy);
  void* again = KrPoolAlloc(static_cast<int32_t>(job.size()));
  ASSERT_NE(again, nullptr);
  if (again == where) {
    // Compared as bytes: the fresh block's bytes are not a terminated text.
    EXPECT_NE(std::memcmp(static_cast<char*>(again) + kKrOpenExSecretOffset, "pa\\ss", 6), 0);
  }
  KrPoolFree(again);
}

TEST_F(Dispatcher, CloseRequestedByACommandDiscardsTheRest) {
  Start();
  OpenDocument();
  Recorder::get().closeOnFirstCommand = true;
  EXPECT_EQ(Send(Event(12, 56)), 1);  // one step: two queued commands
  const auto run = Recorder::get().takeDispatched();
  EXPECT_EQ(run.size(), 1u) << "the second command was discarded";
  EXPECT_EQ(ctx->m_pDocument, nullptr);
  EXPECT_EQ(ctx->m_bClosePending, 0);
  const auto messages = Recorder::get().takeMessages();
  EXPECT_TRUE(HasMessage(messages, 1, 46, 19));
  EXPECT_EQ(KrQueuePeekNewest(), nullptr);
}

// ---- engine handles -----------------------------------------------------------

TEST_F(Dispatcher, SwitchingHandlesSuspendsAndResumes) {
  Start();
  const int64_t other = KrCreateKMVHandle();
  ASSERT_NE(other, 0);
  EXPECT_EQ(KrSetInterfaceHandle(handle, CallbackB), 0) << "already current";
  EXPECT_EQ(ctx->m_pfnEventProcess, &CallbackA) << "the callback is kept";
  EXPECT_EQ(KrSetInterfaceHandle(0, CallbackA), 0);
  EXPECT_EQ(KrSetInterfaceHandle(other, nullptr), 0);

  Recorder::get().clear();
  ASSERT_EQ(KrSetInterfaceHandle(other, CallbackB), 1);
  EXPECT_EQ(KrGetInterfaceHandleValue(), other);
  auto messages = Recorder::get().takeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].which, 1) << "the old handle hears through its own callback";
  EXPECT_EQ(messages[0].code, 10);
  EXPECT_EQ(ctx->m_bSuspended, 1);
  ASSERT_EQ(Send(InitRecord(320, 240), CallbackB), 1);
  Recorder::get().clear();

  ASSERT_EQ(KrSetInterfaceHandle(handle, CallbackA), 1);
  messages = Recorder::get().takeMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].which, 2);
  EXPECT_EQ(messages[0].code, 10) << "the other handle is suspended";
  EXPECT_EQ(messages[1].which, 1);
  EXPECT_EQ(messages[1].code, 9) << "the suspended handle resumes";
  EXPECT_EQ(ctx->m_bSuspended, 0);

  // Deleting another handle leaves the current one current.
  KrDeleteKMVHandle(other, CallbackB);
  EXPECT_EQ(KrGetInterfaceHandleValue(), handle);
  EXPECT_EQ(ctx->m_bSuspended, 0);
  EXPECT_EQ(ctx->m_bStarted, 1);
}

TEST(EngineHandles, DeletingTheCurrentHandleLeavesNone) {
  KrSetContext(nullptr);
  const int64_t h = KrCreateKMVHandle();
  ASSERT_EQ(KrSetInterfaceHandle(h, CallbackA), 1);
  ASSERT_EQ(Send(InitRecord(480, 800)), 1);
  KrDeleteKMVHandle(h, CallbackA);
  EXPECT_EQ(KrGetInterfaceHandleValue(), 0);
  EXPECT_EQ(KrPivotScreen(1, nullptr, nullptr, CallbackA), nullptr);
  Recorder::get().clear();
}

// ---- temporary folder -----------------------------------------------------------

TEST_F(Dispatcher, FinaliseRemovesOnlyTheEnginesOwnFolder) {
  char base[] = "/tmp/kr-dispatch-XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  impNativeSetTempPathUtf8(base);
  const std::string foreign = std::string(base) + "/host-file.txt";
  std::FILE* f = std::fopen(foreign.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);

  Start();
  const char* own = KrEngineTempFolder();
  ASSERT_NE(own, nullptr);
  const std::string ownPath = own;
  EXPECT_EQ(ownPath.rfind(base, 0), 0u) << "inside the host's folder";
  const std::string inner = ownPath + "work.bin";
  f = std::fopen(inner.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ASSERT_EQ(symlink(foreign.c_str(), (ownPath + "link").c_str()), 0);

  EXPECT_EQ(Send(Event(1, 8)), 1);
  struct stat st;
  EXPECT_NE(stat(ownPath.c_str(), &st), 0) << "the engine's folder is gone";
  EXPECT_EQ(stat(foreign.c_str(), &st), 0) << "the host's file stays, also behind a link";
  unlink(foreign.c_str());
  rmdir(base);
}

// An encrypted document's decrypted package goes when the document closes,
// not at the next open: a workbook closed and never followed by another
// open left its plain text on disk.
TEST_F(Dispatcher, CloseRemovesTheDecryptedPackage) {
  char base[] = "/tmp/kr-dispatch-XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  impNativeSetTempPathUtf8(base);
  Start();
  KrDecryptContext* decrypt = KrGetDecryptContext(0);
  ASSERT_NE(decrypt, nullptr);
  const int fd = decrypt->createPackageFile();
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string package = decrypt->packagePath();
  struct stat st;
  ASSERT_EQ(stat(package.c_str(), &st), 0);
  KrCloseDocument();
  EXPECT_NE(stat(package.c_str(), &st), 0) << package;
  EXPECT_EQ(KrGetDecryptContext(1), nullptr);
  EXPECT_EQ(Send(Event(1, 8)), 1);
  rmdir(base);
}

// ---- re-entry from a host callback ---------------------------------------------

int32_t g_reentryAnswer = 0;

int32_t ReenteringCallback(void* message, intptr_t, void*) {
  if (static_cast<KrHostMessage*>(message)->nCode == 10) {
    Event timer(46, 8);
    g_reentryAnswer = KrSetGUIEvent(timer.data(), ReenteringCallback);
  }
  return 1;
}

TEST_F(Dispatcher, CallbackThatCallsBackWhileAMessageIsDeliveredIsRefused) {
  Start();
  g_reentryAnswer = 0;
  EXPECT_EQ(Send(Event(46, 8), ReenteringCallback), 1);
  EXPECT_EQ(g_reentryAnswer, -257);
  EXPECT_EQ(Send(Event(46, 8)), 1) << "after the delivery the engine takes events again";
}

}  // namespace

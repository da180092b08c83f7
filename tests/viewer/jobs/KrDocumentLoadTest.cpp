// The open, load and close road of the event core: open jobs posted through
// KrSetGUIEvent, the load commands that run them, the load-data thread that
// the timer's page steps start, cancelling, and the failures of bad files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/base/KwpTimeSlice.h"
#include "tests/KrCorpusFiles.h"
#include "tests/viewer/KrDispatcherTestSupport.h"
#include "thread/KrThreadHolder.h"
#include "thread/KrThreadManager.h"
#include "viewer/dispatch/PaintKwpSave.h"
#include "viewer/screen/session/DocLoadSession.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/state/KrDocView.h"
#include "viewer/jobs/KrDocumentLoad.h"
#include "viewer/engine/KrEngineStartup.h"
#include "viewer/engine/KrEngineHandle.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/jobs/KrWorkerThreads.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/services/ViewerServices.h"

namespace {

using kr_test::Event;
using kr_test::Recorder;

std::string CorpusText(const std::string& name) { return KrCorpusDir() + "/text/" + name; }

std::string TempFile(const std::string& name, const std::string& bytes) {
  std::string path = testing::TempDir() + "krload_" + name;
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return path;
}

// A plain text long enough to need many load steps.
std::string LongText() {
  std::string s;
  for (int i = 0; i < 40000; ++i) s += "line " + std::to_string(i) + " of a long plain text\n";
  return s;
}

std::vector<int32_t> g_states;
void RecordState(int32_t state) { g_states.push_back(state); }

// The IOpen record: path at +2, open flags at +1026.
Event OpenRecord(const std::string& path, uint16_t flags = 0) {
  Event e(2, 1352);
  std::memcpy(&e.bytes.at(2), path.data(), path.size() < 1024 ? path.size() : 1024);
  e.u16(1026, flags);
  return e;
}

class DocumentLoadTest : public kr_test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Start();
    g_states.clear();
    KrSetOpenStateObserver(RecordState);
  }
  void TearDown() override {
    KrSetOpenStateObserver(nullptr);
    kr_test::Send(Event(4, 4));  // close before the engine goes
    EngineFixture::TearDown();
  }

  // Posts IOpen through the dispatcher and takes the open job it queued.
  std::vector<uint8_t> PostOpen(const std::string& path) {
    EXPECT_EQ(kr_test::Send(OpenRecord(path)), 1);
    for (auto& d : Recorder::get().takeDispatched()) {
      if (d.code == 0) return d.bytes;
    }
    return {};
  }

  // Lends the engine threads host time until slot `slot` is idle.
  void PumpUntilIdle(int32_t slot) {
    for (int i = 0; i < 5000 && KrIsWorkerBusy(slot); ++i) KrPumpEngine(20);
    ASSERT_FALSE(KrIsWorkerBusy(slot));
  }

  // Opens through the dispatcher. When the dispatcher started the open job
  // on the job thread, the host lends it time until it is done; otherwise
  // the job runs here on the host side.
  int32_t Open(const std::string& path) {
    std::vector<uint8_t> job = PostOpen(path);
    if (job.empty()) return -100;
    if (KrIsWorkerBusy(2)) {
      PumpUntilIdle(2);
      return ctx->m_pDocument && ctx->m_pDocument->m_bLoaded ? 1 : ctx->m_nOpenResult;
    }
    return KrRunOpenJob(reinterpret_cast<const KrEngineCommand*>(job.data()));
  }

  bool NothingOpen() {
    return ctx->m_pDocument == nullptr && ctx->m_pDocSession == nullptr &&
           ctx->m_pKwpDocument == nullptr && KwpSession::current() == nullptr;
  }

  // One load-data step as the timer's page step starts it (command 9):
  // a slot-1 thread given host time slices until it ends.
  void RunLoadStep(int32_t page) {
    KrThreadHolder* holder = KrNewLoadDataThread(ctx, 1, page, kr_test::CallbackA);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(KrStartEngineThread(KrContextThreadManager(ctx), holder), 1);
    PumpUntilIdle(1);
    PumpUntilIdle(2);  // the redraw job a finished load may start
  }

  int32_t BodyLines() {
    int32_t n = 0;
    KwpDoc* doc = ctx->m_pKwpDocument;
    for (KwpLine* l = doc ? doc->getFirstBodyLine() : nullptr; l; l = l->nextInFlow()) ++n;
    return n;
  }

  bool HasMessage(int32_t event, int32_t code) {
    for (const auto& m : Recorder::get().takeMessages()) {
      if (m.event == event && m.code == code) return true;
    }
    return false;
  }
};

TEST_F(DocumentLoadTest, ACorpusTextOpensLoadsToCompletionAndCloses) {
  EXPECT_EQ(ctx->m_status.nDocumentState, 4096);
  ASSERT_EQ(Open(CorpusText("sample-french-1.txt")), 1);
  ASSERT_GE(g_states.size(), 3u);
  EXPECT_EQ(g_states[0], 4097);
  EXPECT_EQ(g_states[1], 4098);
  EXPECT_EQ(g_states.back(), 4100);
  EXPECT_EQ(ctx->m_nOpenResult, 1);
  ASSERT_NE(ctx->m_pDocument, nullptr);
  EXPECT_EQ(ctx->m_pDocument->m_nDocumentClass, 1);
  EXPECT_TRUE(ctx->m_pDocument->m_bLoaded);
  EXPECT_EQ(KrGetFileFormat(), 4);
  ASSERT_NE(ctx->m_pKwpDocument, nullptr);
  EXPECT_NE(ctx->m_pKwpDocument->getFirstBodyLine(), nullptr);
  // The timer's page steps run until the session reports the load complete.
  for (int i = 0; i < 50 && ViewerGetLaidOutPages(ctx->m_pDocument, 0) == 0x7FFFFFFF; ++i) {
    RunLoadStep(ctx->m_pDocument->m_nCurPage + 1);
  }
  EXPECT_TRUE(KwpSession::isIdle());
  EXPECT_GT(KrGetPageCount(), 0);
  EXPECT_NE(ViewerGetLaidOutPages(ctx->m_pDocument, 0), 0x7FFFFFFF);

  Recorder::get().clear();
  ASSERT_EQ(kr_test::Send(Event(4, 4)), 1);
  auto messages = Recorder::get().takeMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().event, 4);
  EXPECT_EQ(messages.back().code, 6);
  EXPECT_TRUE(NothingOpen());
  // The engine takes the next open.
  ASSERT_EQ(Open(CorpusText("sample-greek.txt")), 1);
  EXPECT_NE(ctx->m_pKwpDocument, nullptr);
}

TEST_F(DocumentLoadTest, ALongTextLoadsStepByStepAndTellsTheHostWhenDone) {
  const std::string path = TempFile("long.txt", LongText());
  ASSERT_EQ(Open(path), 1);
  ctx->m_pDocument->m_bLoading = 1;
  EXPECT_FALSE(KwpSession::isIdle()) << "the first view needs only a few pages";
  const int32_t first = BodyLines();
  int steps = 0;
  Recorder::get().clear();
  while (!KwpSession::isIdle() && steps < 5000) {
    RunLoadStep(2);
    ++steps;
  }
  ASSERT_TRUE(KwpSession::isIdle());
  EXPECT_GT(steps, 1);
  EXPECT_GT(BodyLines(), first);
  EXPECT_GE(BodyLines(), 40000) << "every line of the file";
  EXPECT_TRUE(ctx->m_pKwpDocument->isLoaded());
  EXPECT_TRUE(HasMessage(339, 52)) << "the load-done message";
  EXPECT_FALSE(ctx->m_pDocument->m_bLoading);
  EXPECT_EQ(ctx->m_status.nDocumentState, 4100);
}

// A workbook's load steps read one more sheet each; the step that leaves
// none to read ends the load and tells the host, and none before it does.
TEST_F(DocumentLoadTest, AWorkbookLoadEndsWhenEverySheetIsRead) {
  ASSERT_EQ(Open(KrCorpusDir() + "/xlsx/SampleSS.xlsx"), 1);
  ASSERT_EQ(KrGetPageCount(), 3);
  ctx->m_pDocument->m_bLoading = 1;
  Recorder::get().clear();
  int steps = 0;
  bool done = false;
  for (; steps < 10 && !done; ++steps) {
    RunLoadStep(1);
    done = HasMessage(339, 52);
    EXPECT_EQ(ctx->m_pDocument->m_bLoading, done ? 0 : 1) << "step " << steps;
  }
  EXPECT_TRUE(done);
  // The first sheet was read by the open: two steps read the other two.
  EXPECT_EQ(steps, 2);
}

// A stop request holds the workbook's load: its steps read no further
// sheet until the request is taken back; a workbook opened again loads.
TEST_F(DocumentLoadTest, AStoppedWorkbookLoadReadsNoFurtherSheet) {
  const std::string path = KrCorpusDir() + "/xlsx/SampleSS.xlsx";
  ASSERT_EQ(Open(path), 1);
  ASSERT_EQ(GetSheetConfigFlagB(), 0) << "two sheets are left to read";
  SheetStop(1);
  for (int step = 0; step < 3; ++step) RunLoadStep(1);
  EXPECT_EQ(GetSheetConfigFlagB(), 0);
  SheetStop(0);
  RunLoadStep(1);
  RunLoadStep(1);
  EXPECT_EQ(GetSheetConfigFlagB(), 1);

  SheetStop(1);
  ASSERT_EQ(Open(path), 1);
  ASSERT_EQ(GetSheetConfigFlagB(), 0);
  RunLoadStep(1);
  RunLoadStep(1);
  EXPECT_EQ(GetSheetConfigFlagB(), 1);
}

TEST_F(DocumentLoadTest, AWorkbookWhoseSheetOnViewIsReadGoesOnLoadingWhenMemoryIsLow) {
  ASSERT_EQ(Open(KrCorpusDir() + "/xlsx/SampleSS.xlsx"), 1);
  ASSERT_NE(GetSheetConfigFlagA(), 0) << "the open read the sheet on view";
  // A screen far beyond the heap: the screen-image test reports low memory.
  const int32_t w = ctx->m_nCurScreenWidth, h = ctx->m_nCurScreenHeight, depth = ctx->m_nColorDepth;
  ctx->m_nCurScreenWidth = ctx->m_nCurScreenHeight = 60000;
  ctx->m_nColorDepth = 32;
  ASSERT_TRUE(KrHeapIsLowForScreen(0));
  ctx->m_bMemoryError = 0;
  const int32_t answer = KrLoadPages(2);
  ctx->m_nCurScreenWidth = w;
  ctx->m_nCurScreenHeight = h;
  ctx->m_nColorDepth = depth;
  EXPECT_NE(answer, 0);
  EXPECT_EQ(ctx->m_nLoadError, 1);
  EXPECT_EQ(ctx->m_bMemoryError, 0);
  EXPECT_EQ(ctx->m_status.nDocumentState, 4100);
}

TEST_F(DocumentLoadTest, ALoadStepCanBeCancelledAndTheLoadGoesOnLater) {
  const std::string path = TempFile("cancel.txt", LongText());
  ASSERT_EQ(Open(path), 1);
  const int32_t pages = KrGetPageCount();
  KrThreadHolder* holder = KrNewLoadDataThread(ctx, 1, 2, kr_test::CallbackA);
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(KrStartEngineThread(KrContextThreadManager(ctx), holder), 1);
  ASSERT_TRUE(KrIsWorkerBusy(1));
  // Stopped before its first slice: nothing was loaded, nothing broke.
  EXPECT_EQ(KrStopWorkerThread(1, 2), 1);
  EXPECT_FALSE(KrIsWorkerBusy(1));
  EXPECT_EQ(KrGetPageCount(), pages);
  EXPECT_EQ(ctx->m_status.nDocumentState, 4100);
  // The host's cancel event marks the activity.
  ASSERT_EQ(kr_test::Send(Event(49, 4)), 1);
  EXPECT_EQ(ctx->m_status.nActivity, 16388);
  RunLoadStep(2);
  EXPECT_GE(KrGetPageCount(), pages);
  EXPECT_EQ(ctx->m_status.nDocumentState, 4100);
}

TEST_F(DocumentLoadTest, ClosingWhileALoadStepRunsEndsTheStepFirst) {
  const std::string path = TempFile("close.txt", LongText());
  ASSERT_EQ(Open(path), 1);
  KrThreadHolder* holder = KrNewLoadDataThread(ctx, 1, 2, kr_test::CallbackA);
  ASSERT_EQ(KrStartEngineThread(KrContextThreadManager(ctx), holder), 1);
  ASSERT_TRUE(KrIsWorkerBusy(1));
  ASSERT_EQ(kr_test::Send(Event(4, 4)), 1);
  EXPECT_EQ(ctx->m_threadSlots[1].pHolder, nullptr);
  EXPECT_TRUE(NothingOpen());
  ASSERT_EQ(Open(CorpusText("sample-english.bom.txt")), 1);
}

// The path request (816) stops the worker threads before its job is
// queued: none goes on with the document the job works on.
TEST_F(DocumentLoadTest, ThePathRequestStopsTheWorkerThreads) {
  const std::string path = TempFile("path-job.txt", LongText());
  ASSERT_EQ(Open(path), 1);
  KrThreadHolder* holder = KrNewLoadDataThread(ctx, 1, 2, kr_test::CallbackA);
  ASSERT_EQ(KrStartEngineThread(KrContextThreadManager(ctx), holder), 1);
  ASSERT_TRUE(KrIsWorkerBusy(1));
  Event request(816, 1088);
  request.text(4, path.c_str());
  EXPECT_EQ(kr_test::Send(request), 1);
  EXPECT_FALSE(KrIsWorkerBusy(1));
  EXPECT_EQ(ctx->m_threadSlots[1].pHolder, nullptr);
}

// Files that cannot be opened: each ends in the failure state with nothing
// left half-open, and the engine opens the next file.
TEST_F(DocumentLoadTest, FilesThatCannotBeReadFailCleanly) {
  const std::string dir = testing::TempDir();
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"missing", dir + "krload_does_not_exist.txt"},
      {"unknown type", TempFile("unknown.xyz", "some bytes")},
      {"no extension", TempFile("noext", "some bytes")},
      {"docx that is no package", TempFile("fake.docx", std::string(300, '\x01'))},
      {"truncated docx", TempFile("cut.docx", std::string("PK\x03\x04\x14\x00", 6))},
      {"sheet without its importer", TempFile("book.xlsx", "PK")},
      {"a folder", dir},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_states.clear();
    EXPECT_NE(Open(c.path), 1);
    EXPECT_EQ(ctx->m_status.nDocumentState, 4100);
    EXPECT_NE(ctx->m_nOpenResult, 1) << "a failure never reads as success";
    EXPECT_TRUE(NothingOpen());
    EXPECT_EQ(ctx->m_pHeap->busy, 0u);
  }
  ASSERT_EQ(Open(CorpusText("sample-korean.txt")), 1);
  EXPECT_EQ(ctx->m_nOpenResult, 1);
}

TEST_F(DocumentLoadTest, PathsAreNormalisedAndAPathThatFilledItsFieldIsRefused) {
  // Backslashes become slashes before the file is looked for.
  std::string path = CorpusText("sample-hebrew-2.txt");
  std::string back = path;
  for (char& c : back) {
    if (c == '/') c = '\\';
  }
  ASSERT_EQ(Open(back), 1);
  EXPECT_STREQ(ctx->m_docOptions.szPath, path.c_str());
  kr_test::Send(Event(4, 4));

  // A real file whose name is the first 1,023 bytes of a longer path: the
  // cut path must not open it.
  std::string longDir = testing::TempDir();
  std::string name(1023 - longDir.size() - 4, 'a');
  std::string cut = longDir + name + ".txt";
  ASSERT_EQ(cut.size(), 1023u);
  ASSERT_EQ(Open(cut + "-and-more-of-the-real-name.txt"), -1);
  EXPECT_EQ(ctx->m_status.nDocumentState, 4100);
  EXPECT_TRUE(NothingOpen());
  ASSERT_EQ(KrOpenDocument(cut.c_str(), 0, 0, 0, nullptr, 0, 0, 0, 0, 0, nullptr), -1);
  char field[1024];
  std::memset(field, 'x', sizeof field);
  EXPECT_FALSE(KrPathFitsField(field, 1024));
  field[1022] = 0;
  EXPECT_TRUE(KrPathFitsField(field, 1024));
}

TEST_F(DocumentLoadTest, LoadCommandsAnswerFixedValuesWithoutADocument) {
  EXPECT_EQ(KrLoadPages(3), 0);
  EXPECT_EQ(ctx->m_nLoadError, 32);
  EXPECT_EQ(KrLoadTargetPage(2, 64, 0, 0), 0);
  EXPECT_EQ(KrLoadDocument(nullptr, nullptr, kr_test::CallbackA), -1);
  EXPECT_TRUE(NothingOpen());
}

TEST_F(DocumentLoadTest, TotalPagesCountsAFileWithoutKeepingItOpen) {
  const std::string path = TempFile("count.txt", LongText());
  const int32_t pages = KrGetTotalPages(path.c_str(), nullptr);
  EXPECT_GE(pages, 1);
  EXPECT_TRUE(NothingOpen());
  EXPECT_LT(KrGetTotalPages((testing::TempDir() + "krload_none.txt").c_str(), nullptr), 1);
}

TEST_F(DocumentLoadTest, APresentationOpensAsSlidesAndItsSlidesAreCounted) {
  const std::string deck = KrCorpusDir() + "/pptx/sample.pptx";
  ASSERT_EQ(Open(deck), 1);
  EXPECT_EQ(KrGetFileFormat(), 20);
  ASSERT_NE(ctx->m_pKwpDocument, nullptr);
  EXPECT_EQ(ctx->m_pKwpDocument->m_nDocType, 20);
  EXPECT_EQ(ctx->m_pKwpDocument->m_nViewKind, 3);
  ASSERT_EQ(kr_test::Send(Event(4, 4)), 1);
  EXPECT_TRUE(NothingOpen());
  EXPECT_EQ(KrGetTotalPages(deck.c_str(), nullptr), 2);
  EXPECT_TRUE(NothingOpen());
  // A .pptx name over plain text is no package: counting fails, nothing stays.
  const std::string text = TempFile("not-a-deck.pptx", LongText());
  EXPECT_LT(KrGetTotalPages(text.c_str(), nullptr), 1);
  EXPECT_TRUE(NothingOpen());
}

// The session on its own: paths, companion paths, and the whole-document
// switch.
TEST_F(DocumentLoadTest, SessionKeepsItsDocumentForTheSamePathAndResetsForAnother) {
  DocLoadSession session;
  ASSERT_EQ(session.reset(), 1);
  KwpDoc* doc = session.document();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(ctx->m_pKwpDocument, doc);
  EXPECT_EQ(session.setPath(nullptr), 0);
  ASSERT_EQ(session.setPath("/a/b.txt"), 1);
  EXPECT_STREQ(session.companionPath().latin1(), "/a/b.txt.kmv");
  ASSERT_EQ(session.setPath("/a/b.txt"), 1);
  EXPECT_EQ(session.document(), doc);
  ASSERT_EQ(session.setPath("/a/c.txt"), 1);
  EXPECT_EQ(session.document(), doc) << "reset reuses the document";
  EXPECT_STREQ(session.companionPath().latin1(), "/a/c.txt.kmv");
  EXPECT_EQ(session.open(nullptr, 0), 0) << "no such file";
  EXPECT_EQ(session.status(), 0);
  EXPECT_FALSE(session.isLoadComplete());
  session.release();
  EXPECT_EQ(ctx->m_pKwpDocument, nullptr);
  EXPECT_EQ(ctx->m_pRecordTable, nullptr);
  EXPECT_EQ(session.loadPages(nullptr, 1, nullptr), 0);
  EXPECT_EQ(session.step(nullptr, 1), 0);
}

// Whole-document mode is the session's switch and "all content read" is the
// document's bit. When they were one bit, the switch told the text loader
// that everything was read (the rest of the text was never loaded), and a
// finished read turned the switch on.
TEST_F(DocumentLoadTest, WholeDocumentModeAndTheDocumentsLoadedBitAreKeptApart) {
  const std::string path = TempFile("whole.txt", LongText());
  auto openSession = [&](DocLoadSession& session) {
    ASSERT_EQ(session.reset(), 1);
    ASSERT_EQ(session.setPath(path.c_str()), 1);
    ASSERT_EQ(session.open(nullptr, 0), 1);
    ASSERT_EQ(session.loadPages(nullptr, 1, nullptr), 1);
    ASSERT_FALSE(session.document()->isLoaded()) << "the text must take more than one read";
  };
  int32_t pages = 0;
  {
    DocLoadSession session;
    openSession(session);
    for (int guard = 0; !session.isLoadComplete() && guard < 100000; ++guard) {
      ASSERT_EQ(session.step(nullptr, kDocLastPage), 1);
    }
    ASSERT_TRUE(session.isLoadComplete());
    EXPECT_TRUE(session.document()->isLoaded());
    EXPECT_FALSE(session.isWholeDocument()) << "a finished read is not the whole-document switch";
    pages = session.getPageCount();
    session.release();
  }
  DocLoadSession session;
  openSession(session);
  EXPECT_FALSE(session.isWholeDocument());
  session.setWholeDocument(true);
  EXPECT_TRUE(session.isWholeDocument());
  EXPECT_TRUE(session.document()->isLoaded());
  EXPECT_EQ(session.getPageCount(), pages) << "the whole text is read and laid out";
  for (int guard = 0; !session.isLoadComplete() && guard < 100; ++guard) {
    ASSERT_EQ(session.step(nullptr, kDocLastPage), 1);
  }
  EXPECT_TRUE(session.isLoadComplete());
  EXPECT_EQ(session.getPageCount(), pages);
  ASSERT_EQ(session.reset(), 1);
  EXPECT_FALSE(session.isWholeDocument()) << "a reset session starts with the switch off";
  session.release();
}

// The open job and the new-document load choose the heap's arena policy
// from the host's format code before the document is allocated; the plain
// load leaves it as it was.
TEST_F(DocumentLoadTest, TheViewLoadChoosesTheArenaPolicyAsTheOpenJobDoes) {
  const std::string path = CorpusText("sample-english.bom.txt");
  struct Case {
    const char* what;
    bool chooses;
    int32_t (*load)(const std::string&);
  };
  const Case cases[] = {
      {"load for view", true,
       [](const std::string& p) {
         return KrLoadDocumentForView(p.c_str(), 0, 0, 0, 0, 0, 0, 0, 0, 0);
       }},
      {"open job", true,
       [](const std::string& p) {
         return KrOpenDocument(p.c_str(), 0, 0, 0, nullptr, 0, 0, 0, 0, 0, kr_test::CallbackA);
       }},
      {"plain load", false,
       [](const std::string& p) { return KrLoadDocument(p.c_str(), nullptr, kr_test::CallbackA); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ctx->m_heapSettings.arenaPolicy = 7;  // no value the policy takes
    EXPECT_GT(c.load(path), 0);
    EXPECT_EQ(ctx->m_heapSettings.arenaPolicy != 7, c.chooses);
    ctx->m_heapSettings.arenaPolicy = 0;
    KrCloseDocument();
    EXPECT_TRUE(NothingOpen());
  }
}

// The look-ahead's edges: a page move reads more only when the page plus
// six passes what is read, and a timer step with the layout at its end
// reads more once the page plus six is no longer strictly below it.
TEST_F(DocumentLoadTest, TheLookAheadReadsOnlyPastItsEdge) {
  const std::string path = TempFile("ahead.txt", LongText());
  struct Case {
    const char* what;
    bool timerStep;
    int32_t offset;  // the page asked for, from loaded limit less six
    bool reads;
  };
  const Case cases[] = {
      {"page move, page + 6 at the limit", false, 0, false},
      {"page move, page + 6 one past the limit", false, 1, true},
      {"timer step, page + 6 one below the limit", true, -1, false},
      {"timer step, page + 6 at the limit", true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DocLoadSession session;
    ASSERT_EQ(session.reset(), 1);
    ASSERT_EQ(session.setPath(path.c_str()), 1);
    ASSERT_EQ(session.open(nullptr, 0), 1);
    ASSERT_EQ(session.loadPages(nullptr, 1, nullptr), 1);
    KwpDoc* doc = session.document();
    ASSERT_FALSE(doc->isLoaded()) << "the text must take more than one read";
    const int32_t limit = doc->m_nLoadedPages;
    ASSERT_GT(limit, kDocLookAhead + 1);
    ASSERT_GE(doc->getPageCount(), limit) << "the count must not be what stops the step";
    const int32_t page = limit - kDocLookAhead + c.offset;
    doc->m_nLoadStatus = 0;  // every read of a slice sets it to 1
    if (c.timerStep) {
      doc->m_state[1] |= 0x02;  // the layout has reached the end of what was read
      ASSERT_EQ(session.step(nullptr, page), 1);
    } else {
      ASSERT_EQ(session.loadPages(nullptr, page, nullptr), 1);
    }
    EXPECT_EQ(doc->m_nLoadStatus == 1, c.reads);
    session.release();
  }
}

// A document made without a file has all of its content.
TEST_F(DocumentLoadTest, ANewDocumentWithoutAFileIsLoaded) {
  DocLoadSession session;
  ASSERT_EQ(session.reset(), 1);
  ASSERT_EQ(session.prepare(nullptr, 3, 7), 1);
  EXPECT_TRUE(session.document()->isLoaded());
  session.setWholeDocument(true);
  EXPECT_TRUE(session.isLoadComplete());
  session.release();
}

// The host's cancel while the open job waits on the job thread: the job
// ends without opening anything, and the next open works.
TEST_F(DocumentLoadTest, CancellingTheOpenJobLeavesNothingOpen) {
  ASSERT_EQ(kr_test::Send(OpenRecord(TempFile("cancelled.txt", LongText()))), 1);
  if (!KrIsWorkerBusy(2)) GTEST_SKIP() << "the dispatcher runs no open jobs in this build";
  ASSERT_EQ(kr_test::Send(Event(49, 4)), 1);
  EXPECT_FALSE(KrIsWorkerBusy(2));
  EXPECT_EQ(ctx->m_status.nActivity, 16388);
  EXPECT_TRUE(NothingOpen());
  ASSERT_EQ(Open(CorpusText("sample-chinese.txt")), 1);
  EXPECT_EQ(ctx->m_nOpenResult, 1);
}

// The whole road through KrSetGUIEvent: open, the host's timer ticks until
// the load is complete, close, finalise. Needs the command dispatcher and
// the job processor; without them the open job is never run.
TEST_F(DocumentLoadTest, OpenTimerCloseFinaliseThroughTheEventEntry) {
  const std::string path = TempFile("e2e.txt", LongText());
  ASSERT_EQ(kr_test::Send(OpenRecord(path)), 1);
  if (!KrIsWorkerBusy(2) && ctx->m_pDocument == nullptr) {
    GTEST_SKIP() << "the command dispatcher does not run open jobs in this build";
  }
  Event tick(46, 8);
  int ticks = 0;
  for (; ticks < 20000; ++ticks) {
    kr_test::Send(tick);
    KrDocView* doc = ctx->m_pDocument;
    if (doc && doc->m_bLoaded && KwpSession::isIdle() && !KrIsWorkerBusy(1) && !KrIsWorkerBusy(2)) {
      break;
    }
  }
  ASSERT_LT(ticks, 20000);
  EXPECT_EQ(ctx->m_status.nDocumentState, 4100);
  EXPECT_EQ(ctx->m_nOpenResult, 1);
  EXPECT_EQ(g_states.front(), 4097);
  auto messages = Recorder::get().takeMessages();
  // Busy first; the page-count message of the open before any idle.
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front().code, 9);
  size_t pageCount = messages.size();
  for (size_t i = 0; i < messages.size(); ++i) {
    if (messages[i].code == 7) {
      pageCount = i;
      break;
    }
  }
  EXPECT_LT(pageCount, messages.size()) << "the host was told the page count";

  ASSERT_EQ(kr_test::Send(Event(4, 4)), 1);
  EXPECT_TRUE(NothingOpen());
  ASSERT_EQ(kr_test::Send(Event(1, 4)), 1);
  messages = Recorder::get().takeMessages();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages.back().event, 1);
  EXPECT_EQ(messages.back().code, 1);
}

}  // namespace

TEST_F(DocumentLoadTest, APivotLaysTheDocumentOutForTheTurnedScreenAndDrawsIt) {
  ASSERT_EQ(Open(CorpusText("sample-french-1.txt")), 1);
  KrDocView* doc = ctx->m_pDocument;
  ASSERT_NE(doc, nullptr);
  PumpUntilIdle(2);
  const int32_t w0 = ctx->m_nCurScreenWidth, h0 = ctx->m_nCurScreenHeight;
  ASSERT_GT(w0, 0);
  ASSERT_GT(h0, 0);
  struct Case {
    const char* what;
    uint8_t timerCall;
    uint16_t timerArgument;
    bool drawn;   // an image is answered
    bool posted;  // the redraw runs on the engine thread
  };
  const Case cases[] = {
      {"no deferred engine call: drawn and redrawn", 0, 0, true, true},
      {"a deferred call that takes the image", 1, 3, true, false},
      {"a deferred call that does not", 1, 0, false, false},
  };
  int32_t turn = 0;
  for (const Case& c : cases) {
    ctx->m_bTimerEngineCall = c.timerCall;
    ctx->m_nTimerEngineCallArg = c.timerArgument;
    Recorder::get().clear();
    // Each turn swaps the screen's sides.
    int32_t w = turn % 2 == 0 ? h0 : w0, h = turn % 2 == 0 ? w0 : h0;
    const int32_t wantW = w, wantH = h;
    const void* pixels = KrPivotScreen(++turn % 2, &w, &h, kr_test::CallbackA);
    EXPECT_EQ(pixels != nullptr, c.drawn) << c.what;
    // The view took the new size either way.
    EXPECT_EQ(ctx->m_nCurScreenWidth, wantW) << c.what;
    EXPECT_EQ(ctx->m_nCurScreenHeight, wantH) << c.what;
    if (c.drawn) {
      EXPECT_EQ(w, wantW) << c.what;
      EXPECT_EQ(h, wantH) << c.what;
    }
    PumpUntilIdle(0);
    bool redrawn = false;
    for (const auto& d : Recorder::get().takeDispatched())
      if (d.code == 2 && d.eventType == 33) redrawn = true;
    EXPECT_EQ(redrawn, c.posted) << c.what;
  }
  // A restricted document is not turned; nor is anything without its size.
  ctx->m_bTimerEngineCall = 0;
  doc->m_wFlags |= kViewerDocRestricted;
  int32_t w = w0, h = h0;
  EXPECT_EQ(KrPivotScreen(0, &w, &h, kr_test::CallbackA), nullptr);
  doc->m_wFlags &= static_cast<uint16_t>(~kViewerDocRestricted);
  EXPECT_EQ(KrPivotScreen(1, nullptr, &h, kr_test::CallbackA), nullptr);
  EXPECT_EQ(ctx->m_nOrientation, 1);  // the orientation is kept still
}

namespace {

// The load tells the host's timer to drive it: message 3 of the timer event
// {46, 3, 0, {2, 0, page, page count}} when the load starts and {3, ...}
// with the progress words at 100 when it ends.
TEST_F(DocumentLoadTest, TheLoadAsksTheHostTimerToDriveItAndSaysWhenItEnds) {
  Recorder::get().clear();
  ASSERT_EQ(Open(CorpusText("sample-french-1.txt")), 1);
  for (int i = 0; i < 50 && ViewerGetLaidOutPages(ctx->m_pDocument, 0) == 0x7FFFFFFF; ++i) {
    RunLoadStep(ctx->m_pDocument->m_nCurPage + 1);
  }
  std::vector<kr_test::HostMessage> timer;
  for (const auto& m : Recorder::get().takeMessages()) {
    if (m.code == 3) timer.push_back(m);
  }
  ASSERT_FALSE(timer.empty()) << "no deferred timer call reached the host";
  EXPECT_EQ(timer.front().event, 46);
  EXPECT_EQ(timer.front().value, 0);
  EXPECT_EQ(timer.front().first, 2) << "the load's start";
  EXPECT_EQ(timer.back().first, 3) << "the load's end";
  EXPECT_GE(timer.back().third, 1) << "the current page";
  EXPECT_EQ(ctx->m_status.nProgress, 100);
}

}  // namespace

namespace {

// The timer's page and settled questions read the document's own records:
// the layout state the open job leaves, the sheet page on view and the
// slide on view.
class TimerQuestionsTest : public DocumentLoadTest {
 protected:
  // The next-page event, run to its end on the job thread.
  void NextPage() {
    ASSERT_EQ(kr_test::Send(Event(8, 12)), 1);
    PumpUntilIdle(2);
  }
};

TEST_F(TimerQuestionsTest, ATextThatFinishedLoadingIsSettled) {
  ASSERT_EQ(Open(CorpusText("sample-french-1.txt")), 1);
  for (int i = 0; i < 50 && ViewerGetLaidOutPages(ctx->m_pDocument, 0) == 0x7FFFFFFF; ++i) {
    RunLoadStep(ctx->m_pDocument->m_nCurPage + 1);
  }
  ASSERT_TRUE(KwpSession::isIdle());
  ASSERT_FALSE(ctx->m_pDocument->m_bLoading);
  EXPECT_EQ(ViewerGetLayoutState(ctx->m_pDocument), 2) << "the open job laid it out";
  EXPECT_EQ(KrIsDocumentSettled(), 1);
  EXPECT_EQ(KrGetTimerPage(), KrGetPageCount()) << "a text answers its page count";
  // Still loading, or with an operation pending, it is not settled.
  ctx->m_pDocument->m_bLoading = 1;
  EXPECT_EQ(KrIsDocumentSettled(), 0);
  ctx->m_pDocument->m_bLoading = 0;
  ctx->m_pDocument->m_nLayoutState = 0;
  EXPECT_EQ(KrIsDocumentSettled(), 0) << "a layout not yet complete";
}

TEST_F(TimerQuestionsTest, AWorkbookAnswersTheSheetPageOnViewAndIsNeverSettled) {
  ASSERT_EQ(Open(KrCorpusDir() + "/xlsx/SampleSS.xlsx"), 1);
  ASSERT_EQ(KrGetPageCount(), 3);
  EXPECT_EQ(KrGetTimerPage(), 1);
  NextPage();
  ASSERT_EQ(ctx->m_pDocument->m_nCurPage, 2);
  EXPECT_EQ(KrGetTimerPage(), 2) << "the sheet page, not the page count";
  EXPECT_EQ(ViewerGetSheetPage(ctx->m_pDocument), 2);
  EXPECT_EQ(KrIsDocumentSettled(), 0);
  EXPECT_EQ(ViewerGetSlideNumber(ctx->m_pDocument), 0) << "no presentation";
}

TEST_F(TimerQuestionsTest, APresentationAnswersTheSlideOnView) {
  for (const char* name : {"/pptx/sample.pptx", "/ppt/SampleShow.ppt"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Open(KrCorpusDir() + name), 1);
    // A presentation is a slide document to the host, though its slides
    // live in the word processor's model.
    EXPECT_EQ(KrGetDocumentClass(ctx->m_pDocument), 3);
    EXPECT_EQ(ViewerGetSlideNumber(ctx->m_pDocument), 1);
    EXPECT_EQ(KrGetTimerPage(), 1);
    // The view on its second slide, as the painter leaves it after showing it.
    ctx->m_pDocument->m_nCurPage = 2;
    EXPECT_EQ(ViewerGetSlideNumber(ctx->m_pDocument), 2);
    EXPECT_EQ(KrGetTimerPage(), 2) << "the slide on view, not the page count";
    EXPECT_EQ(ViewerGetSheetPage(ctx->m_pDocument), 0) << "no workbook";
    ASSERT_EQ(kr_test::Send(Event(4, 4)), 1) << "closed";
    ASSERT_TRUE(NothingOpen());
  }
}

}  // namespace

namespace {

// Where the pages start: the place in the body flow of each page's first
// line.
std::vector<int32_t> PageStarts(KwpDoc* doc) {
  std::vector<int32_t> starts;
  const KwpPage* current = nullptr;
  int32_t index = 0;
  for (KwpLine* l = doc->getFirstBodyLine(); l != nullptr; l = l->nextInFlow(), ++index) {
    const KwpPage* page = l->getPage();
    if (page != current) {
      current = page;
      starts.push_back(index);
    }
  }
  return starts;
}

// Opens the file and reads it whole at once (step 0), or `step` pages
// further each time (the model reads its own six pages past each), then
// lays out the rest; the page starts and the page count.
std::pair<std::vector<int32_t>, int32_t> LoadInSteps(const std::string& path, int32_t step) {
  DocLoadSession session;
  EXPECT_EQ(session.reset(), 1);
  EXPECT_EQ(session.setPath(path.c_str()), 1);
  EXPECT_EQ(session.open(nullptr, 0), 1);
  KwpDoc* doc = session.document();
  for (int32_t page = step, guard = 0; step > 0 && !doc->isLoaded() && guard < 10000; page += step, ++guard) {
    doc->loadUpToPage(page);
  }
  session.setWholeDocument(true);
  auto result = std::make_pair(PageStarts(doc), doc->getPageCount());
  session.release();
  return result;
}

}  // namespace

// A document breaks into the same pages however its load is cut. The last
// step of a Word 97 or an HWP file left the lines past its page limit
// unlaid for good (the HWP sample kept 16 of its 74 pages, the thesis one
// page more); a table split by one step's layout was paginated again by
// the next from the parts that step had cut, whose pieces kept slack of
// the earlier cut (a page of the long row's text pushed to the next page);
// and a step that stopped at its page limit left the lines it had put on
// the next page out of the next step's keep rules (a widow stayed alone at
// the top of a page when the document was read a page at a time).
TEST_F(DocumentLoadTest, TheSameBreaksHoweverTheLoadIsCut) {
  const std::string docx = std::string(KR_SOURCE_ROOT) + "/tests/data/docx/";
  for (const std::string& file :
       {KrCorpusDir() + "/hwp/rhwp-hwp3-sample.hwp", KrCorpusDir() + "/doc/xjtuthesis-word-zh-manual.doc",
        docx + "split-row-table.docx", KrCorpusDir() + "/docx/testWORD_endnote_table.docx",
        KrCorpusDir() + "/docx/drawing.docx"}) {
    SCOPED_TRACE(file);
    const auto whole = LoadInSteps(file, 0);
    ASSERT_GT(whole.second, 10) << "a document of many pages";
    for (int32_t step : {1, 6}) {
      SCOPED_TRACE(step);
      const auto cut = LoadInSteps(file, step);
      EXPECT_EQ(cut.second, whole.second);
      EXPECT_EQ(cut.first, whole.first);
    }
  }
}

// The readers that stop at a page read the look-ahead once: the first view
// of page 1 reads to page 7 (page + 6), and a move to page 3 reads to page
// 9; the model's own look-ahead came on top of the session's (page 13).
TEST_F(DocumentLoadTest, APageReaderReadsSixPagesAheadOnce) {
  for (const char* file : {"docx/testWORD_endnote_table.docx", "doc/xjtuthesis-word-zh-manual.doc",
                           "rtf/rtfpipe-Issue39.rtf", "hwp/rhwp-hwp3-sample-hwp5.hwp"}) {
    SCOPED_TRACE(file);
    DocLoadSession session;
    ASSERT_EQ(session.reset(), 1);
    ASSERT_EQ(session.setPath((KrCorpusDir() + "/" + file).c_str()), 1);
    ASSERT_EQ(session.open(nullptr, 0), 1);
    ASSERT_EQ(session.loadPages(nullptr, 1, nullptr), 1);
    KwpDoc* doc = session.document();
    ASSERT_FALSE(doc->isLoaded()) << "the file must take more than one read";
    EXPECT_EQ(doc->m_nLoadedPages, 1 + kDocLookAhead);
    ASSERT_EQ(session.loadPages(nullptr, 3, nullptr), 1);
    if (!doc->isLoaded()) EXPECT_EQ(doc->m_nLoadedPages, 3 + kDocLookAhead);
    session.release();
  }
}

// The host's timer reads the rest of a document a step at a time while the
// viewer stays on its first page; the doubled look-ahead left the session
// "far enough ahead" for good, and the document was never read to its end.
TEST_F(DocumentLoadTest, TimerStepsReadTheDocumentToItsEnd) {
  for (const char* file : {"docx/testWORD_endnote_table.docx", "doc/xjtuthesis-word-zh-manual.doc",
                           "hwp/rhwp-hwp3-sample-hwp5.hwp"}) {
    SCOPED_TRACE(file);
    DocLoadSession session;
    ASSERT_EQ(session.reset(), 1);
    ASSERT_EQ(session.setPath((KrCorpusDir() + "/" + file).c_str()), 1);
    ASSERT_EQ(session.open(nullptr, 0), 1);
    ASSERT_EQ(session.loadPages(nullptr, 1, nullptr), 1);
    KwpDoc* doc = session.document();
    ASSERT_FALSE(doc->isLoaded());
    const int32_t pagesBefore = doc->getPageCount();
    for (int32_t steps = 0; steps < 300 && !doc->isLoaded(); ++steps) ASSERT_EQ(session.step(nullptr, 1), 1);
    EXPECT_TRUE(doc->isLoaded());
    EXPECT_GT(doc->getPageCount(), pagesBefore);
    session.release();
  }
}
// A page image of a slide the loader has not reached yet reads the slides
// up to it first; before, the slide was missing and no image was made.
TEST_F(DocumentLoadTest, APageImageOfASlideNotYetReadReadsItFirst) {
  const std::string deck = KrCorpusDir() + "/pptx/themes.pptx";
  DocLoadSession session;
  ASSERT_EQ(session.reset(), 1);
  ASSERT_EQ(session.setPath(deck.c_str()), 1);
  ASSERT_EQ(session.open(nullptr, 0), 1);
  ASSERT_EQ(session.loadPages(nullptr, 1, nullptr), 1);
  KwpDoc* doc = session.document();
  const int32_t read = doc->getPageCount();
  ASSERT_GE(read, 1);
  ASSERT_EQ(doc->getPageAt(read + 1), nullptr) << "the first read stops before the last slide";
  KrDocView view;
  view.m_nViewKind = 3;
  const uint8_t enabled = ctx->m_bThumbnailsEnabled;
  ctx->m_bThumbnailsEnabled = 1;
  KwpThumbnailRequest request;
  request.nPage = read + 1;
  request.nWidth = 64;
  request.nHeight = 48;
  EXPECT_EQ(RenderPageImage_KWP(&view, &request), 1);
  EXPECT_NE(doc->getPageAt(read + 1), nullptr);
  // A page beyond the deck stays missing.
  request.nPage = 1000;
  EXPECT_EQ(RenderPageImage_KWP(&view, &request), 0);
  ctx->m_bThumbnailsEnabled = enabled;
  session.release();
}

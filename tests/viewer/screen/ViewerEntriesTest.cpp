// The engine API's view entries over recording viewer operations: their
// guards, the zoom range, the scroll kinds, view freeze and thaw, the
// view-mode answers, the thumbnail notices and the page preparation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/BSettings.h"
#include "thread/KrThreadManager.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/KrDispatcherTestSupport.h"
#include "viewer/state/KrDocumentViewState.h"
#include "viewer/state/KrEngineTempFolder.h"
#include "viewer/engine/KrScreenCapture.h"
#include "viewer/engine/KrViewEntries.h"
#include "viewer/jobs/KrWorkerThreads.h"
#include "viewer/ViewerEntriesTestSeams.h"

using kr_entrytest::EntrySeams;

namespace {

// One thumbnail notice as the host received it.
struct Notice {
  int32_t event, code, value;
  bool hasImage;
  std::string path;  // for file kinds
  int32_t width, height, page, kind;
};

// The host callback is a plain function with no pointer to the running test, so the received
// notices live in one static list. SetUp empties it, and a test that makes several requests clears
// it between them.
std::vector<Notice>& Notices() {
  static std::vector<Notice> notices;
  return notices;
}

// Only code 23 carries a KrThumbnailNotice, so for other codes, such as the overview's 8, the
// payload is not read and the page fields stay zero. The block is copied out because the message
// arrives as untyped memory.
int32_t NoticeCallback(void* message, intptr_t, void*) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  Notice n{m->nEvent, m->nCode, m->nValue, false, "", 0, 0, 0, 0};
  if (m->nCode == 23 && m->pPayload != nullptr) {
    KrThumbnailNotice block;
    std::memcpy(&block, m->pPayload, sizeof block);
    n.hasImage = block.pImage != nullptr;
    // With kind 0 the image pointer refers to raw pixels, which must not be read as text. Only the
    // file kinds carry a terminated path there.
    if (block.pImage != nullptr && block.nKind != 0)
      n.path = static_cast<const char*>(block.pImage);
    n.width = block.nWidth;
    n.height = block.nHeight;
    n.page = block.nPage;
    n.kind = block.nKind;
  }
  Notices().push_back(n);
  return 1;
}

// The viewer side is replaced by EntrySeams, which writes each operation it receives as a line of
// text and gives back answers set by the test. A test sets the state, calls an entry, then
// compares its answer, the recorded lines and the fields left in the document and context.
class ViewEntries : public kr_test::EngineFixture {
 protected:
  void SetUp() override {
    kr_test::EngineFixture::SetUp();
    Start();
    OpenDocument(1);
    // The reset comes after the engine is started and the document opened, so anything those steps
    // recorded does not show up in a test's first comparison.
    EntrySeams::get().reset();
    Notices().clear();
    ctx->m_nZoomMin = 2500;
    ctx->m_nZoomMax = 40000;
    doc.m_nZoom = 10000;
    me = KrGetCurrentThreadRecord(KrContextThreadManager(ctx));
  }
  void TearDown() override {
    KrForgetViewState(&doc);  // the event core's names of this view
    kr_test::EngineFixture::TearDown();
  }
  // Hands over the recorded operations and leaves the list empty, so each comparison covers only
  // what happened since the previous call. Calling it without using the result discards the
  // record.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    out.swap(EntrySeams::get().calls);
    return out;
  }
  KrThreadState* me = nullptr;
};

// Every entry with its failure answer, run against an engine that is not
// ready and against a restricted document: nothing reaches the viewer.
TEST_F(ViewEntries, GuardsAnswerTheirFailureAndChangeNothing) {
  // The lambdas capture nothing, which lets them convert to the plain function pointers of the
  // table. Rows with restrictedToo false are tried only on the unloaded document; their behaviour
  // on a restricted one is not checked here.
  struct Row {
    const char* name;
    int32_t (*run)();
    bool restrictedToo;  // refuses a restricted document as well
  } rows[] = {
      {"zoom", [] { return KrSetZoom(2, 0, 20000, 1, 1); }, true},
      {"scroll", [] { return KrScrollView(2, 0, 0, 5, 5, nullptr); }, true},
      {"zoom to rect", [] { return KrZoomToRect(0, 0, 10, 10); }, true},
      {"fit", [] { return KrFitViewMode(); }, true},
      {"find word", [] { return KrFindWordStep(1, 0, 0, 0); }, true},
      {"hyperlink", [] { return KrHyperlinkHitTest(3, 4); }, true},
      {"view request",
       [] {
         const int32_t v[6] = {1, 2, 3, 4, 5, 6};
         return KrRunViewRequest(1, v, nullptr);
       },
       false},
      {"draw-screen size",
       [] {
         int32_t w = -1, h = -1;
         return KrGetDrawScreenPageSize(&w, &h);
       },
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    doc.m_bLoaded = 0;  // still loading: not open
    EXPECT_EQ(r.run(), 0);
    doc.m_bLoaded = 1;
    if (r.restrictedToo) {
      doc.m_wFlags = kDocViewRestricted;
      EXPECT_EQ(r.run(), 0);
      // The flag word is cleared again so that the next row's first refusal comes from the
      // unfinished load alone.
      doc.m_wFlags = 0;
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(doc.m_nZoom, 10000);
  }
  // The screen size needs no finished load, only an unrestricted document.
  doc.m_bLoaded = 0;
  EXPECT_EQ(KrChangeScreenSize(800, 480, 0, 28), 1);
  doc.m_wFlags = kDocViewRestricted;
  EXPECT_EQ(KrChangeScreenSize(800, 480, 0, 28), 0);
  // Two size changes were asked for but one is recorded, which shows that the restricted document
  // was refused before the viewer was reached.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"resize 800 480 0"}));
}

TEST_F(ViewEntries, ARaiseEndsTheEntryWithItsFailureAnswerAndRestoresTheTimeSlice) {
  // The flag starts at 1 so that both halves can be seen: the zoom sets it to 0 for the duration
  // of the viewer call, and the raise must not skip putting the 1 back.
  me->m_bTimeSliced = 1;
  // This stays set for the whole first half, so each viewer operation reached below is cut short
  // by a raise.
  EntrySeams::get().raise = true;
  EXPECT_EQ(KrSetZoom(2, 0, 20000, 1, 1), 0);
  EXPECT_EQ(EntrySeams::get().slicedDuringCall, 0) << "the zoom runs without yielding";
  EXPECT_EQ(me->m_bTimeSliced, 1) << "restored after the raise";
  EXPECT_EQ(ctx->m_status.nDocumentState, 4100);
  EXPECT_EQ(KrCurrentCommandState()->nLastZoom, 0) << "a failed zoom reports 0";
  int32_t point[2] = {9, 9};
  EXPECT_EQ(KrScrollView(1, 309, 1, 0, 0, point), 0);
  EXPECT_EQ(doc.m_bScrollFlag, 0) << "the scroll flag does not stay set";
  // Viewer mode 1 is set just for the rectangle zoom and taken back before the fit.
  KrViewStateOf(&doc)->nViewerMode = 1;
  EXPECT_EQ(KrZoomToRect(0, 0, 10, 10), 1) << "the zoom to a rectangle answers 1 even then";
  KrViewStateOf(&doc)->nViewerMode = 0;
  EXPECT_EQ(KrFitViewMode(), 0);
  EXPECT_EQ(KrViewStateBusy(), 0) << "the busy word is cleared on the raise";
  EXPECT_EQ(KrChangeScreenSize(800, 480, 0, 28), 0);

  // The engine stays usable.
  EntrySeams::get().raise = false;
  // Drops what was recorded during the raises.
  Calls();
  EXPECT_EQ(KrSetZoom(2, 0, 20000, 1, 1), 1);
  EXPECT_EQ(doc.m_nZoom, 20000);
}

TEST_F(ViewEntries, ZoomIsHeldToTheMaximumAndReportsTheZoomReached) {
  // The limit is 40000. A request for 90000 from 10000 is cut to 40000 and passed on, but from
  // 40000 it would change nothing, so the entry answers 0 without a call. A request for exactly
  // 40000 is not above the limit and goes through even when the view is already there. Mode 1 uses
  // value and ignores zoom: 15000 is passed on although zoom says 90000.
  struct Row {
    const char* name;
    int32_t mode, value, zoom, start;
    int32_t answer;
    std::vector<std::string> calls;
  } rows[] = {
      {"about a point", 2, 0, 20000, 10000, 1, {"about 20000 7 9"}},
      {"above the maximum: to the maximum", 2, 0, 90000, 10000, 1, {"about 40000 7 9"}},
      {"above the maximum while there already", 2, 0, 90000, 40000, 0, {}},
      {"at the maximum exactly still zooms", 2, 0, 40000, 40000, 1, {"about 40000 7 9"}},
      {"quick zoom takes the value", 1, 15000, 90000, 10000, 1, {"quick 15000"}},
      {"other modes do nothing", 3, 15000, 20000, 10000, 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    doc.m_nZoom = r.start;
    // No zoom can be -5, so a match further down proves that the entry wrote the field.
    KrCurrentCommandState()->nLastZoom = -5;
    EXPECT_EQ(KrSetZoom(r.mode, r.value, r.zoom, 7, 9), r.answer);
    EXPECT_EQ(Calls(), r.calls);
    // The document state is 4098 while the viewer works and 4100 afterwards. Rows that never reach
    // the viewer are left out, since they have no state during a call to look at.
    if (!r.calls.empty()) {
      EXPECT_EQ(EntrySeams::get().openStateDuringCall, 4098);
      EXPECT_EQ(ctx->m_status.nDocumentState, 4100);
      EXPECT_EQ(KrCurrentCommandState()->nLastZoom, r.answer ? doc.m_nZoom : 0);
    }
  }
  // The viewer refusing the zoom reports 0 as the reached zoom.
  EntrySeams::get().answer = 0;
  EXPECT_EQ(KrSetZoom(2, 0, 20000, 0, 0), 0);
  EXPECT_EQ(KrCurrentCommandState()->nLastZoom, 0);
}

TEST_F(ViewEntries, ScrollKindsReachTheirViewerOperation) {
  // The request is 30, -50, while kinds 2 and 3 report 15, -25, so the out point holds the
  // distance the viewer says it moved and not the distance asked for. Kind 1 goes by direction and
  // ignores the two distances. The unknown kind 7 still answers 1, but reaches no operation and
  // reports a move of 0, 0.
  struct Row {
    int32_t kind, direction, flag;
    std::vector<std::string> calls;
    int32_t dx, dy;
  } rows[] = {
      {2, 0, 0, {"scrollby 30 -50 0 1"}, 15, -25},
      {3, 0, 0, {"scrollby 30 -50 1 1"}, 15, -25},
      // The scroll flag is set for the step only.
      {1, 309, 1, {"scrolldir 309 1"}, 0, 40},
      {7, 309, 1, {}, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    // The 99s make sure that a zero in the out point was written by the entry, as kind 7 requires.
    int32_t point[2] = {99, 99};
    // Set to 0 so that the 1 reported by a scroll is seen to come from this call.
    KrCurrentCommandState()->nLastZoom = 0;
    EXPECT_EQ(KrScrollView(r.kind, r.direction, r.flag, 30, -50, point), 1);
    EXPECT_EQ(Calls(), r.calls);
    EXPECT_EQ(point[0], r.dx);
    EXPECT_EQ(point[1], r.dy);
    EXPECT_EQ(doc.m_bScrollFlag, 0);
    EXPECT_EQ(KrCurrentCommandState()->nLastZoom, 1) << "a scroll reports 1";
    EXPECT_EQ(ctx->m_status.nDocumentState, 4100);
  }
  EXPECT_EQ(KrScrollView(2, 0, 0, 1, 1, nullptr), 1) << "no out point needed";
}

TEST_F(ViewEntries, FreezeKeepsTheViewAndTheThawRestoresIt) {
  doc.m_nRotation = 90;
  doc.m_nScrollX = 12;
  doc.m_nScrollY = 34;
  EXPECT_EQ(KrSetViewFreeze(39), 1);
  EXPECT_EQ(doc.m_bViewFreeze, 39);
  EXPECT_EQ(doc.m_bHold, 1);
  // The anchor is given a value other than -1 so the thaw's reset is visible. That reset happens
  // even though zoom, rotation and scroll position are unchanged.
  doc.m_nScrollAnchor[0] = doc.m_nScrollAnchor[1] = 5;
  EXPECT_EQ(KrFitViewMode(), 0) << "no view-mode change while frozen";

  EXPECT_EQ(KrSetViewFreeze(0), 1);
  EXPECT_TRUE(Calls().empty()) << "nothing moved: no hook";
  EXPECT_EQ(doc.m_nScrollAnchor[0], -1);
  EXPECT_EQ(doc.m_nScrollAnchor[1], -1);
  EXPECT_EQ(doc.m_bHold, 0);

  EXPECT_EQ(KrSetViewFreeze(39), 1);
  // This time the zoom, the rotation and the vertical scroll all differ at the thaw. The saved
  // values come back together and the hook runs once, not once for each field.
  doc.m_nZoom = 25000;
  doc.m_nRotation = 0;
  doc.m_nScrollY = 0;
  EXPECT_EQ(KrSetViewFreeze(0), 1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"hook 1"}));
  EXPECT_EQ(doc.m_nZoom, 10000);
  EXPECT_EQ(doc.m_nRotation, 90);
  EXPECT_EQ(doc.m_nScrollX, 12);
  EXPECT_EQ(doc.m_nScrollY, 34);
  EXPECT_EQ(doc.m_bViewFreeze, 0);
}

TEST_F(ViewEntries, ViewModeAnswersTwoWhenTheFlagWordShowsTheNewMode) {
  // The answers follow the bit of value 4. It is set in 22 (16+4+2) and 6 (4+2) but not in 18
  // (16+2) or 2. KrFitViewMode answers 2 when the bit is set after the fit, KrFitViewModeAlt when
  // it is clear; otherwise both answer 1.
  struct Row {
    bool alt;
    uint16_t flags;
    int32_t answer;
  } rows[] = {{false, 22, 2}, {false, 6, 2}, {false, 18, 1},
              {true, 18, 2},  {true, 2, 2},  {true, 22, 1}};
  for (const Row& r : rows) {
    EntrySeams::get().flagsAfterFit = r.flags;
    EXPECT_EQ(r.alt ? KrFitViewModeAlt() : KrFitViewMode(), r.answer) << r.flags;
    EXPECT_EQ(KrViewStateBusy(), 0);
    // Clears the flags the fit left behind, so each row starts from the same word.
    doc.m_wFlags = 0;
  }
}

TEST_F(ViewEntries, RequestsPassTheirValuesAsTheViewerExpects) {
  // With a first value of 0 the request number 12 reaches the viewer as 65535; with 8 it stays 12.
  // Of the six values, the first, second and last appear in the record.
  const int32_t values[6] = {0, 2, 3, 4, 5, 6};
  EXPECT_EQ(KrRunViewRequest(12, values, nullptr), 1);
  const int32_t given[6] = {8, 2, 3, 4, 5, 6};
  EXPECT_EQ(KrRunViewRequest(12, given, nullptr), 1);
  EXPECT_EQ(KrFindWordStep(2, 1, 2, 3), 1) << "type 2 answers at once";
  // Only the low byte of the type is passed on: 0x105 arrives as 5. The type 2 step just before
  // leaves no line in the record at all.
  EXPECT_EQ(KrFindWordStep(0x105, 7, 2, 3), 1);
  // The hit test hands back the viewer's own answer, so the operation is recorded both times, for
  // the 0 as well as for the 1.
  EntrySeams::get().answer = 0;
  EXPECT_EQ(KrHyperlinkHitTest(3, 4), 0);
  EntrySeams::get().answer = 1;
  EXPECT_EQ(KrHyperlinkHitTest(3, 4), 1);
  KrViewStateOf(&doc)->nViewerMode = 1;
  // The corners arrive in the wrong order. Sorted, x runs from -20 to 300 and y from 40 to 900;
  // clipping to the screen gives 0 to 300 and 40 to 800. The hook runs before the zoom.
  EXPECT_EQ(KrZoomToRect(300, 900, -20, 40), 1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"viewrequest 65535 0 2 6", "viewrequest 12 8 2 6",
                                               "findword 5 7 2 3", "link 3 4", "link 3 4", "hook 1",
                                               // corners sorted, clipped to the 480 x 800 screen
                                               "rect-own 0 40 300 800"}));
}

TEST_F(ViewEntries, ThumbnailNoticesCoverEachPageOfTheRequest) {
  KrThumbRequest& t = ctx->m_ThumbRequest;
  t.nState = 1;
  t.nPageLimit = 3;
  // Starts at 1 so that the clearing checked after the request is a real change.
  t.nPending = 1;
  t.nRequestA = 0;  // raw pixels
  EntrySeams::get().pagesWithoutThumbnail = {3};
  EXPECT_EQ(KrMakeThumbnails(0, NoticeCallback), 1);
  ASSERT_EQ(Notices().size(), 3u);
  const int32_t pages[] = {2, 3, 4};  // around page 3
  for (size_t i = 0; i < 3; ++i) {
    const Notice& n = Notices()[i];
    EXPECT_EQ(n.code, 23);
    EXPECT_EQ(n.value, 1) << "the mode";
    EXPECT_EQ(n.page, pages[i]);
    EXPECT_EQ(n.hasImage, pages[i] != 3) << "a page without thumbnail still gets its notice";
    EXPECT_EQ(n.width, pages[i] != 3 ? 8 : 0);
    EXPECT_EQ(n.kind, 0);
  }
  EXPECT_EQ(t.nPending, 0) << "the busy word is cleared";
  EXPECT_EQ(t.nState, 1);

  // Notice only.
  Notices().clear();
  // The page limit is still 3, yet this kind of request gives a single notice, for the page named
  // in the call, and never an image.
  t.nRequestA = 3;
  EXPECT_EQ(KrMakeThumbnails(7, NoticeCallback), 1);
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_FALSE(Notices()[0].hasImage);
  EXPECT_EQ(Notices()[0].page, 7);
  EXPECT_EQ(t.nStartPage, 7);
}

TEST_F(ViewEntries, ThumbnailFilesAreNamedWithThreeDigitPages) {
  KrThumbRequest& t = ctx->m_ThumbRequest;
  t.nState = 5;
  t.nPageLimit = 1;
  t.nRequestA = 2;
  std::strcpy(t.szFileName, "/tmp/thumbs/");
  // Filled with 7 so that the zeros expected afterwards can only come from the clearing at the end
  // of mode 5.
  t.nCurrentPage = t.nStartPage = t.nCount = 7;
  EXPECT_EQ(KrMakeThumbnails(7, NoticeCallback), 1);
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_EQ(Notices()[0].path, "/tmp/thumbs/thumb_img007.jpg");
  EXPECT_EQ(Notices()[0].kind, 2);
  EXPECT_EQ(t.nCurrentPage, 0) << "mode 5 clears its request at the end";
  EXPECT_EQ(t.nStartPage, 0);
  EXPECT_EQ(t.nCount, 0);
  EXPECT_EQ(t.nRequestA, 0);

  // PNG into the engine's temporary folder; a file that was not written is
  // not announced.
  char base[] = "/tmp/kr-thumbs-XXXXXX";
  // mkdtemp writes the generated name over the X characters, which is why base is a writable array
  // and not a pointer to a literal.
  ASSERT_NE(mkdtemp(base), nullptr);
  impNativeSetTempPathUtf8(base);
  Notices().clear();
  t.nState = 1;
  t.nRequestA = 1;
  t.szFileName[0] = 0;
  EXPECT_EQ(KrMakeThumbnails(9, NoticeCallback), 1);
  // The list still holds the JPEG path of the first request at index 0, so the PNG is at index 1.
  ASSERT_EQ(EntrySeams::get().savedPaths.size(), 2u);
  const std::string png = EntrySeams::get().savedPaths[1];
  EXPECT_NE(png.find("/thumb_img009.png"), std::string::npos) << png;
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // path begins with the temporary folder. That folder was given without a closing slash; the
  // entry has to add exactly one.
  EXPECT_EQ(png.rfind(base, 0), 0u) << png;
  EXPECT_EQ(png.find("//"), std::string::npos) << png;
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_EQ(Notices()[0].path, png);
  // When saving fails the page still gets its notice, but with no path and with kind 0 instead of
  // a file kind. A host therefore has to look for an image before it reads a path.
  EntrySeams::get().saveAnswer = 0;
  Notices().clear();
  EXPECT_EQ(KrMakeThumbnails(9, NoticeCallback), 1);
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_FALSE(Notices()[0].hasImage);
  EXPECT_EQ(Notices()[0].kind, 0);
  // The folder is emptied first because rmdir removes only an empty directory.
  KrCleanEngineTempFolder();
  rmdir(base);
}

TEST_F(ViewEntries, OverviewOnlyForSeveralPages) {
  ctx->m_ThumbRequest.nState = 2;
  EXPECT_EQ(KrMakeThumbnails(0, NoticeCallback), 1);
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_EQ(Notices()[0].event, 54);
  EXPECT_EQ(Notices()[0].code, 8);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"overview"}));
  // With one page there is nothing to give an overview of: the entry still answers 1, but neither
  // calls the viewer nor sends a notice.
  ctx->m_docOptions.nPageCount = 1;
  Notices().clear();
  EXPECT_EQ(KrMakeThumbnails(0, NoticeCallback), 1);
  EXPECT_TRUE(Notices().empty());
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ViewEntries, PagePreparationByClassAndPage) {
  ctx->m_ThumbRequest.nState = 3;
  ctx->m_ThumbRequest.nPageLimit = 1;
  ctx->m_ThumbRequest.nRequestA = 3;
  // The view's command: code 522, a bare header, originating type 46.
  const std::string run = "run 522 " + std::to_string(kKrCommandHeaderSize) + " 46";
  // Class 0 goes straight to the current page. Class 1 runs the command and answers 0 even though
  // the command returned 2. Class 3 passes on a result of 2, and only when the command returns 0
  // does it fall back to preparing the current page, which answers 5.
  struct Row {
    const char* name;
    int32_t cls, page, runAnswer, answer;
    std::vector<std::string> calls;
  } rows[] = {
      {"viewer document: the current page", 0, 0, 0, 5, {"prepare"}},
      {"word document: the view's command", 1, 0, 2, 0, {run}},
      {"slides: the command did it", 3, 0, 2, 2, {run}},
      {"slides: then the current page", 3, 0, 0, 5, {run, "prepare"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    doc.m_nDocumentClass = r.cls;
    EntrySeams::get().runAnswer = r.runAnswer;
    EXPECT_EQ(KrPreparePage(r.page, NoticeCallback), r.answer);
    EXPECT_EQ(Calls(), r.calls);
  }
  // A page whose record is not loaded yet: loaded, parsed, read, and its
  // thumbnail sent.
  doc.m_nDocumentClass = 0;
  EntrySeams::get().storedPage = 4;
  EXPECT_EQ(KrPreparePage(4, NoticeCallback), 2);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"load 4", "parse 4", "read 64 128", "thumb 4"}));
  // The record that was read becomes the view's current page object, and the next call relies on
  // it.
  EXPECT_EQ(doc.m_pPageRecord, &EntrySeams::get().pageObject);
  // One notice in total also shows that none of the table rows above sent any.
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_EQ(Notices()[0].page, 4);
  // With a current page object nothing is read again.
  EXPECT_EQ(KrPreparePage(4, NoticeCallback), 2);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"parse 4", "thumb 4"}));
  doc.m_pPageRecord = nullptr;
  doc.m_bLoaded = 0;
  EXPECT_EQ(KrPreparePage(4, NoticeCallback), 0) << "not open";
}

TEST_F(ViewEntries, PageThumbnailByClass) {
  // Classes 1 and 3 share the slide operation and class 2 has its own. Class 0 has none, so the
  // entry answers 0.
  struct Row {
    int32_t cls;
    int32_t flags;
    std::vector<std::string> calls;
  } rows[] = {{3, 0, {"slide-thumb 545"}},
              {2, 0, {"sheet-thumb 545"}},
              {1, 0, {"slide-thumb 545"}},
              {0, 0, {}}};
  for (const Row& r : rows) {
    doc.m_nDocumentClass = r.cls;
    // A command is a header followed directly by its payload, here 44 bytes, so it is built in a
    // zeroed byte buffer. The alignment is needed because the buffer is then used as a
    // KrEngineCommand.
    alignas(KrEngineCommand) uint8_t record[KrCommandSize(44)] = {};
    KrInitCommand(record, 545, KrCommandSize(44), 545, nullptr);
    KrPutI32(KrPayload(record), 8, r.flags);
    // Set anew for each row, since the entry has to clear it even for class 0, where no thumbnail
    // is made.
    ctx->m_ThumbRequest.nPending = 1;
    EXPECT_EQ(KrMakePageThumbnail(reinterpret_cast<KrEngineCommand*>(record)),
              r.calls.empty() ? 0 : 1);
    EXPECT_EQ(Calls(), r.calls) << r.cls;
    EXPECT_EQ(ctx->m_ThumbRequest.nPending, 0);
  }
}

TEST_F(ViewEntries, ScreenCaptureRecordGetsTheSizeEvenWhenNothingWasSaved) {
  // The path starts at byte 2 and fills 1026 bytes, up to byte 1028, where the width and then the
  // height follow, 4 bytes each, to the end at 1036. Without a terminator, reading the path has to
  // stop at the end of its field. The 0xAB filling would show as a nonzero size if the two numbers
  // were left unwritten.
  std::vector<uint8_t> record(1036, 0xAB);
  std::memset(record.data() + 2, 'a', 1026);  // a path without terminator
  EXPECT_EQ(KrSaveScreenCapture(static_cast<void*>(record.data())), 0);
  int32_t w = -1, h = -1;
  // The sizes are copied out because the record is a plain byte array without typed fields.
  std::memcpy(&w, record.data() + 1028, 4);
  std::memcpy(&h, record.data() + 1032, 4);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(record[0], 0xAB) << "nothing before the path is written";
}

}  // namespace

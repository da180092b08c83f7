// A plain text opened through the event entry and loaded under the host's
// timer: the engine's page count grows with the load steps, every page is
// laid out at the end, and the host hears the load-done message and then
// idle.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpLineState.h"
#include "tests/viewer/KrDispatcherTestSupport.h"
#include "thread/KrThreadManager.h"
#include "viewer/jobs/KrWorkerThreads.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/services/ViewerServices.h"

namespace {

using kr_test::Event;
using kr_test::Recorder;

// Writes the given number of lines to a file in the test temp directory and returns its path.
// Binary mode keeps each newline one byte on every platform, so the file size depends on the line
// count alone.
std::string WriteLines(const std::string& name, int lines) {
  std::string path = testing::TempDir() + "krpaging_" + name;
  std::ofstream out(path, std::ios::binary);
  for (int i = 1; i <= lines; ++i) {
    out << "line " << i << ": ordinary words fill this line of the document\n";
  }
  return path;
}

using kr_test::OpenRecord;

class TextPagingLoadTest : public kr_test::OpeningFixture {
 protected:
  // Every body line of the engine's document is laid out and not pending.
  void ExpectAllLaidOut(int32_t lines) {
    // The ASSERTs here leave only this helper, not the calling test, which goes on to its next
    // statement. The walk raises n together with l, so a failure names the line counted from 1.
    KwpDoc* doc = ctx->m_pKwpDocument;
    ASSERT_NE(doc, nullptr);
    int32_t n = 0;
    for (KwpLine* l = doc->getFirstBodyLine(); l != nullptr; l = l->nextInFlow(), ++n) {
      ASSERT_TRUE(KwpLineState::laidOut(l) && !KwpLineState::pending(l)) << "line " << n + 1;
    }
    EXPECT_EQ(n, lines);
    KwpLine* last = doc->getLastBodyLine();
    ASSERT_NE(last, nullptr);
    // The last line must sit on the last counted page, so a page count that runs past the text
    // fails here.
    ASSERT_NE(last->getPage(), nullptr);
    EXPECT_EQ(last->getPage()->m_nPageNumber, doc->getPageCount());
  }
};

TEST_F(TextPagingLoadTest, TimerStepsGrowThePageCountAndEndWithEveryPageLaidOut) {
  const int kLines = 5282;  // about 300 KB
  ASSERT_EQ(kr_test::Send(OpenRecord(WriteLines("long.txt", kLines))), 1);
  // Neither a busy worker nor a document means the open never started, so the test skips instead
  // of ticking in vain.
  if (!KrIsWorkerBusy(2) && ctx->m_pDocument == nullptr) {
    GTEST_SKIP() << "the command dispatcher does not run open jobs in this build";
  }
  Event tick(46, 8);
  // Holds a count only when it differs from the one before. The later growth check therefore fails
  // exactly when the count shrank between two ticks.
  std::vector<int32_t> counts;
  int ticks = 0;
  // The bound turns a load that never settles into a failure rather than a hang.
  for (; ticks < 20000 && !Settled(); ++ticks) {
    kr_test::Send(tick);
    int32_t count = KrGetPageCount();
    if (counts.empty() || counts.back() != count) counts.push_back(count);
  }
  ASSERT_LT(ticks, 20000);
  ASSERT_GE(counts.size(), 3u) << "the count grew step by step";
  for (size_t i = 1; i < counts.size(); ++i) EXPECT_GT(counts[i], counts[i - 1]);
  // Rounds up: 5282 lines fill 117 pages (5265 lines) and leave 17 for page 118.
  EXPECT_EQ(KrGetPageCount(), (kLines + 44) / 45) << "45 lines on each A4 page";
  EXPECT_NE(ViewerGetLaidOutPages(ctx->m_pDocument, 0), 0x7FFFFFFF);
  ExpectAllLaidOut(kLines);

  // Load done, then idle at the next ticks.
  for (int i = 0; i < 5; ++i) kr_test::Send(tick);
  auto messages = Recorder::get().takeMessages();
  // The list's size stands for "not found". Without a break the last match wins, so the idle
  // message must follow the final load-done one.
  size_t done = messages.size();
  for (size_t i = 0; i < messages.size(); ++i) {
    if (messages[i].event == 339 && messages[i].code == 52) done = i;
  }
  ASSERT_LT(done, messages.size()) << "the load-done message";
  bool idleAfter = false;
  for (size_t i = done + 1; i < messages.size(); ++i)
    idleAfter = idleAfter || messages[i].code == 10;
  EXPECT_TRUE(idleAfter);
}

TEST_F(TextPagingLoadTest, ATextLoadedByTheOpenIsReportedDoneAtOnce) {
  ASSERT_EQ(kr_test::Send(OpenRecord(WriteLines("short.txt", 100))), 1);
  if (!KrIsWorkerBusy(2) && ctx->m_pDocument == nullptr) {
    GTEST_SKIP() << "the command dispatcher does not run open jobs in this build";
  }
  Event tick(46, 8);
  for (int ticks = 0; ticks < 2000 && !Settled(); ++ticks) kr_test::Send(tick);
  ASSERT_TRUE(Settled());
  // 100 lines at 45 a page make 45, 45 and 10.
  EXPECT_EQ(KrGetPageCount(), 3);
  ExpectAllLaidOut(100);
  bool done = false;
  for (const auto& m : Recorder::get().takeMessages()) {
    done = done || (m.event == 339 && m.code == 52);
  }
  EXPECT_TRUE(done) << "the load-done message";
  EXPECT_FALSE(ctx->m_pDocument->m_bLoading);
}

}  // namespace

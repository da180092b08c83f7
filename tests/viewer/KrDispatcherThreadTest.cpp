// The dispatcher hands searches to the engine loop, which runs them under
// the host's time slices on its own thread.
#include <gtest/gtest.h>

#include "thread/KrThreadManager.h"
#include "viewer/KrDispatcherTestSupport.h"

using namespace kr_test;

namespace {

class DispatcherThreads : public EngineFixture {};

TEST_F(DispatcherThreads, SearchRunsOnTheEngineLoop) {
  Start();
  OpenDocument();
  Event search(45, 292);
  search.text(2, "needle");
  ASSERT_EQ(KrSetGUIEvent(search.data(), CallbackA), 1);
  // Started, but it waits for time from the host: nothing ran on the host.
  EXPECT_TRUE(Recorder::get().takeDispatched().empty());

  std::vector<Dispatched> run;
  for (int tick = 0; tick < 200 && run.empty(); ++tick) {
    ASSERT_EQ(Send(Event(46, 8)), 1);
    run = Recorder::get().takeDispatched();
  }
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run[0].code, 13);
  EXPECT_EQ(run[0].length, KrCommandSize(548));
  EXPECT_NE(run[0].thread, std::this_thread::get_id());
  EXPECT_STREQ(reinterpret_cast<const char*>(KrPayload(run[0].bytes.data())), "needle");

  // A later event while the loop may still be alive is either drained or
  // left to the loop; it is never lost and never run twice.
  for (int tick = 0; tick < 200 && KrIsWorkerBusy(0); ++tick) Send(Event(46, 8));
  EXPECT_FALSE(KrIsWorkerBusy(0)) << "the loop ends with the queue";
  EXPECT_EQ(Send(Event(50, 8)), 1);
  run = Recorder::get().takeDispatched();
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run[0].code, 17);
}

TEST_F(DispatcherThreads, WorkQueuedWhileTheLoopIsBusyWaitsForIt) {
  Start();
  OpenDocument();
  Event search(45, 292);
  search.text(2, "x");
  ASSERT_EQ(KrSetGUIEvent(search.data(), CallbackA), 1);
  if (!KrIsWorkerBusy(0)) GTEST_SKIP() << "the loop already ended";
  EXPECT_EQ(Send(Event(50, 8)), -257) << "queued for the busy engine loop";
  std::vector<uint16_t> codes;
  for (int tick = 0; tick < 400 && codes.size() < 2; ++tick) {
    Send(Event(46, 8));
    for (const Dispatched& d : Recorder::get().takeDispatched()) codes.push_back(d.code);
  }
  EXPECT_EQ(codes, (std::vector<uint16_t>{13, 17}));
}

}  // namespace

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "common/context/KrEventQueue.h"
#include "thread/KrEngineLoopThread.h"
#include "thread/KrSchedulerFixture.h"
#include "thread/KrThreadEvent.h"

namespace {

// What the test runner saw, in order; written on the engine loop's thread
// under the turn, read by the host after its slices.
struct RunLog {
  std::vector<uint16_t> codes;
  bool onHostThread = false;
  pthread_t host{};
};
RunLog g_log;

void RecordCommand(KrEngineContext*, KrEngineCommand* command, KrThreadState* record) {
  uint16_t code;
  std::memcpy(&code, command, sizeof code);
  g_log.codes.push_back(code);
  if (pthread_equal(pthread_self(), g_log.host)) g_log.onHostThread = true;
  EXPECT_EQ(record->m_bTimeSliced, 1);
}

class KrEngineLoopTest : public KrSchedulerTest {
 protected:
  void SetUp() override {
    KrSchedulerTest::SetUp();
    g_log = RunLog{};
    g_log.host = pthread_self();
    KrSetCommandRunner(&RecordCommand);
  }

  // A 16-byte command record {code, length, originating type 50, 0, no callback}.
  static bool Post(uint16_t code) {
    uint8_t record[16] = {};
    const uint16_t header[3] = {code, sizeof record, 50};
    std::memcpy(record, header, sizeof header);
    return KrQueuePost(reinterpret_cast<const KrEngineCommand*>(record)) == 1;
  }

  KrThreadHolder* StartLoop() {
    KrThreadHolder* holder = KrNewEngineThread(ctx(), 0);
    if (holder && KrStartEngineThread(manager(), holder) != 1) return nullptr;
    return holder;
  }
};

TEST_F(KrEngineLoopTest, RunsTheQueueOneCommandPerSliceOnItsOwnThread) {
  for (uint16_t code = 101; code <= 105; ++code) ASSERT_TRUE(Post(code));
  KrThreadHolder* loop = StartLoop();
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(KrIsWorkerBusy(0));
  // Its first slice only takes the first command: it gives the host the turn
  // back before each command.
  KrPumpEngine(250);
  EXPECT_TRUE(g_log.codes.empty());
  for (size_t slice = 1; slice <= 5; ++slice) {
    KrPumpEngine(250);
    EXPECT_EQ(g_log.codes.size(), slice);
  }
  EXPECT_EQ(g_log.codes, (std::vector<uint16_t>{101, 102, 103, 104, 105}));
  EXPECT_FALSE(g_log.onHostThread);
  // The queue is empty: the loop ends on its own.
  EXPECT_TRUE(PumpUntil([&] { return !KrIsWorkerBusy(0); }));
  EXPECT_EQ(KrQueuePop(), nullptr);
  EXPECT_EQ(loop->pRecord->m_nEndCode, 0);
}

TEST_F(KrEngineLoopTest, AnEmptyQueueEndsTheLoopAtOnce) {
  ASSERT_NE(StartLoop(), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return !KrIsWorkerBusy(0); }));
  EXPECT_TRUE(g_log.codes.empty());
}

TEST_F(KrEngineLoopTest, ASecondLoopStopsTheFirstBeforeItIsMade) {
  for (uint16_t code = 1; code <= 3; ++code) ASSERT_TRUE(Post(code));
  ASSERT_NE(StartLoop(), nullptr);
  KrPumpEngine(250);
  KrPumpEngine(250);
  ASSERT_EQ(g_log.codes, (std::vector<uint16_t>{1}));
  // The first loop already holds command 2; its stop releases it unrun.
  KrThreadHolder* second = StartLoop();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ctx()->m_threadSlots[0].pHolder, second);
  EXPECT_TRUE(PumpUntil([&] { return !KrIsWorkerBusy(0); }));
  EXPECT_EQ(g_log.codes, (std::vector<uint16_t>{1, 3}));
}

TEST_F(KrEngineLoopTest, ARaiseInACommandReleasesItAndEndsTheLoop) {
  KrSetCommandRunner([](KrEngineContext* context, KrEngineCommand* command, KrThreadState* record) {
    RecordCommand(context, command, record);
    KibRaise(context, 2);
  });
  ASSERT_TRUE(Post(7));
  ASSERT_TRUE(Post(8));
  KrThreadHolder* loop = StartLoop();
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(PumpUntil([&] { return !KrIsWorkerBusy(0); }));
  EXPECT_EQ(g_log.codes, (std::vector<uint16_t>{7}));
  EXPECT_EQ(loop->pRecord->m_nEndCode, 2);
  // The command it was running is gone; the next one stays queued for the host.
  KrEngineCommand* left = KrQueuePop();
  ASSERT_NE(left, nullptr);
  uint16_t code;
  std::memcpy(&code, left, sizeof code);
  EXPECT_EQ(code, 8);
  KrFreeRecord(left);
}

TEST_F(KrSchedulerTest, ThreadEventPassesAtOnceWhenSignalled) {
  for (bool wakeAll : {false, true}) {
    SCOPED_TRACE(wakeAll);
    KrThreadEvent event;
    event.clear(ctx(), wakeAll);
    event.signal();  // no waiter: kept
    EXPECT_EQ(event.m_bSignalled, 1);
    event.wait();
    EXPECT_EQ(event.m_bSignalled, wakeAll ? 1 : 0);
    event.wait();  // passes too: alone, the host cannot be kept waiting
  }
}

TEST_F(KrSchedulerTest, ThreadEventParksWaitersUntilSignalled) {
  for (bool wakeAll : {false, true}) {
    SCOPED_TRACE(wakeAll);
    KrThreadEvent event;
    event.clear(ctx(), wakeAll);
    std::atomic<int> waiting{0}, passed{0};
    auto waiter = [&](KrTestTask&) {
      ++waiting;
      event.wait();
      ++passed;
    };
    KrThreadHolder* first = NewTask(waiter);
    KrThreadHolder* second = NewTask(waiter);
    ASSERT_EQ(KrStartEngineThread(manager(), first), 1);
    ASSERT_EQ(KrStartEngineThread(manager(), second), 1);
    ASSERT_TRUE(PumpUntil([&] { return waiting.load() == 2; }));
    EXPECT_FALSE(KrIsEngineWorkPending());  // both parked, off the run ring
    EXPECT_EQ(first->pRecord->m_bParked, 1);
    KrPumpEngine(20);
    EXPECT_EQ(passed.load(), 0);

    event.signal();
    ASSERT_TRUE(PumpUntil([&] { return passed.load() >= 1 && !KrIsEngineWorkPending(); }));
    EXPECT_EQ(passed.load(), wakeAll ? 2 : 1);
    // The longest waiter went first.
    EXPECT_TRUE(Ended(first));
    if (!wakeAll) {
      EXPECT_EQ(event.m_bSignalled, 0);
      event.signal();
      ASSERT_TRUE(PumpUntil([&] { return passed.load() == 2; }));
    }
    EXPECT_TRUE(PumpUntil([&] { return Ended(first) && Ended(second); }));
  }
}

TEST_F(KrSchedulerTest, AStopReachesAParkedWaiter) {
  KrThreadEvent event;
  event.clear(ctx());
  std::atomic<bool> parked{false};
  bool passed = false;
  KrThreadHolder* task = NewTask([&](KrTestTask&) {
    parked = true;
    event.wait();
    passed = true;
  });
  ASSERT_EQ(KrStartEngineThread(manager(), task), 1);
  ASSERT_TRUE(PumpUntil([&] { return parked.load(); }));
  EXPECT_EQ(KrStopThreadRecord(manager(), task, 2), 1);
  EXPECT_FALSE(passed);
  EXPECT_EQ(task->pRecord->m_nEndCode, 2);
  EXPECT_EQ(event.m_pWaiters, nullptr);
}

}  // namespace

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "thread/KrSchedulerFixture.h"

namespace {

// The scheduling state of thread `tid` of this process ('S' sleeping, 'R' running).
char ThreadState(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() ? line[paren + 2] : '?';
}

// The callback's count reaches `value` just after the thread leaves the turn.
bool WaitForCount(const std::atomic<int>& count, int value) {
  for (int i = 0; i < 2000 && count.load() < value; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return count.load() >= value;
}

TEST_F(KrSchedulerTest, AloneTheHostNeitherYieldsNorWaits) {
  KrFakeClock::Install();  // a slice that waited would never see time pass
  pthread_mutex_lock(&manager()->m_lock);
  EXPECT_EQ(KrYield(manager(), nullptr), 0);
  pthread_mutex_unlock(&manager()->m_lock);
  KrPumpEngine(250);
  EXPECT_FALSE(KrIsEngineWorkPending());
  EXPECT_EQ(manager()->m_pCurrent, manager()->m_pHostRecord);
  EXPECT_EQ(manager()->m_pTimeSlice, nullptr);
}

TEST_F(KrSchedulerTest, TasksTakeTurnsNeverTwoAtOnce) {
  std::atomic<int> inside{0};
  std::atomic<int> mostInside{0};
  std::atomic<int> steps{0};
  auto enter = [&] {
    const int now = ++inside;
    int seen = mostInside.load();
    while (now > seen && !mostInside.compare_exchange_weak(seen, now)) {
    }
  };
  auto work = [&](KrTestTask&) {
    for (int i = 0; i < 40; ++i) {
      enter();
      ++steps;
      std::this_thread::yield();  // give a second runner the chance to show itself
      --inside;
      KrYield(manager(), nullptr);
    }
  };
  KrThreadHolder* tasks[3] = {NewTask(work), NewTask(work), NewTask(work)};
  for (KrThreadHolder* task : tasks) {
    ASSERT_NE(task, nullptr);
    ASSERT_EQ(KrStartEngineThread(manager(), task), 1);
    EXPECT_TRUE(KrIsEngineWorkPending());
  }
  // The host runs engine code between its slices too.
  EXPECT_TRUE(PumpUntil([&] {
    enter();
    --inside;
    return Ended(tasks[0]) && Ended(tasks[1]) && Ended(tasks[2]);
  }));
  EXPECT_EQ(steps.load(), 120);
  EXPECT_EQ(mostInside.load(), 1);
  EXPECT_FALSE(KrIsEngineWorkPending());
  for (KrThreadHolder* task : tasks) EXPECT_EQ(task->pRecord->m_nEndCode, 0);
}

TEST_F(KrSchedulerTest, AStopRaisesItsCodeInTheTargetTask) {
  struct Case {
    int32_t code;
    int32_t inner;    // what the task's inner frame caught (-1: its catch code did not run)
    int32_t outer;    // likewise for the task's outer frame
    int32_t endCode;  // what the thread's own outermost frame caught
    bool afterFrames;
  };
  const Case cases[] = {
      {2, 2, -1, 0, true},    // delivered to the innermost frame, handled there
      {0, 0, -1, 0, true},    // likewise for code 0
      {3, -1, -1, 3, false},  // abandons the unit of work: straight to the outermost frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::atomic<bool> looping{false};
    int32_t inner = -1, outer = -1;
    bool afterFrames = false;
    pthread_t raisedOn{};
    KrThreadHolder* task = NewTask([&](KrTestTask& self) {
      KIB_TRY(ctx()) {
        KIB_TRY(ctx()) {
          for (;;) {
            looping = true;
            KrYield(manager(), nullptr);
          }
        }
        KIB_CATCH(failure) {
          inner = failure.code();
          raisedOn = pthread_self();
        }
      }
      KIB_CATCH(failure) { outer = failure.code(); }
      afterFrames = true;
    });
    ASSERT_EQ(KrStartEngineThread(manager(), task), 1);
    ASSERT_TRUE(PumpUntil([&] { return looping.load(); }));
    EXPECT_EQ(KrStopThreadRecord(manager(), task, c.code), 1);
    EXPECT_TRUE(Ended(task));
    EXPECT_EQ(task->pRecord->m_bRunning, 0);
    EXPECT_EQ(inner, c.inner);
    EXPECT_EQ(outer, c.outer);
    EXPECT_EQ(task->pRecord->m_nEndCode, c.endCode);
    EXPECT_EQ(afterFrames, c.afterFrames);
    if (c.afterFrames) {
      EXPECT_FALSE(pthread_equal(raisedOn, pthread_self()));
    }
    // The host's own chain never saw the raise.
    EXPECT_EQ(ctx()->m_hostThreadState.m_pInnermostFrame, nullptr);
    // A second stop of an ended thread is not attempted.
    EXPECT_EQ(KrStopThreadRecord(manager(), task, c.code), 1);
  }
}

TEST_F(KrSchedulerTest, TerminateOnATaskUnwindsItsUnitOfWorkWithCodeOne) {
  struct Destroyed {
    bool* flag;
    ~Destroyed() { *flag = true; }
  };
  bool innerCaught = false, destroyed = false, reachedEnd = false;
  const int endedBefore = KrThreadCallbackLog::ended.load();
  KrThreadHolder* task = NewTask([&](KrTestTask&) {
    Destroyed guard{&destroyed};
    KIB_TRY(ctx()) {
      KIB_TRY(ctx()) { KrTerminate(); }
      KIB_CATCH(failure) { innerCaught = true; }
    }
    KIB_CATCH(failure) { innerCaught = true; }
    reachedEnd = true;
  });
  ASSERT_EQ(KrStartEngineThread(manager(), task), 1);
  EXPECT_TRUE(PumpUntil([&] { return Ended(task); }));
  EXPECT_EQ(task->pRecord->m_nEndCode, 1);
  EXPECT_FALSE(innerCaught);
  EXPECT_FALSE(reachedEnd);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(ctx()->m_status.nStatus, -1);
  EXPECT_EQ(ctx()->m_status.nDocumentState, 4100);
  // The thread itself ended normally.
  EXPECT_TRUE(WaitForCount(KrThreadCallbackLog::ended, endedBefore + 1));
  ctx()->m_bTerminating = 0;
}

TEST_F(KrSchedulerTest, APumpLendsAtMostItsBudget) {
  KrFakeClock::Install();
  std::atomic<int> steps{0};
  KrThreadHolder* task = NewTask([&](KrTestTask&) {
    for (;;) {
      ++steps;
      KrFakeClock::AdvanceMs(10);
      KrCheckTimeSlice();
    }
  });
  ASSERT_EQ(KrStartEngineThread(manager(), task), 1);
  struct Case {
    int32_t budgetMs;
    int steps;  // 10 ms each; the slice ends only once its time is strictly exceeded
  };
  for (const Case c : {Case{50, 6}, Case{0, 1}, Case{55, 6}, Case{250, 26}, Case{20, 3}}) {
    SCOPED_TRACE(c.budgetMs);
    const int before = steps.load();
    KrPumpEngine(c.budgetMs);
    EXPECT_EQ(steps.load() - before, c.steps);
    EXPECT_EQ(manager()->m_pCurrent, manager()->m_pHostRecord);
  }
  EXPECT_EQ(KrStopThreadRecord(manager(), task, 2), 1);
  EXPECT_EQ(task->pRecord->m_nEndCode, 2);
}

TEST(KrTimerSliceBudgetTest, GrowsWithTheTimeSinceTheLastTick) {
  struct Case {
    uint32_t elapsedMs;
    int32_t budgetMs;
  };
  const Case cases[] = {{0, 20},     {99, 20},    {100, 40},   {250, 60},   {499, 100},
                        {500, 120},  {501, 100},  {999, 100},  {1000, 150}, {2999, 200},
                        {3000, 250}, {9000, 250}, {60000, 250}};
  for (const Case& c : cases) EXPECT_EQ(KrTimerSliceBudget(c.elapsedMs), c.budgetMs) << c.elapsedMs;
}

TEST_F(KrSchedulerTest, AWaitingEngineThreadIsBlockedNotSpinning) {
  KrThreadCallbackLog::lastTid = 0;
  KrThreadHolder* task = NewTask([&](KrTestTask&) {
    for (;;) KrYield(manager(), nullptr);
  });
  ASSERT_EQ(KrStartEngineThread(manager(), task), 1);
  const pid_t tid = KrThreadCallbackLog::lastTid.load();
  ASSERT_NE(tid, 0);
  pthread_mutex_lock(&manager()->m_lock);
  const uint32_t roundsBefore = manager()->m_nWaitRounds;
  pthread_mutex_unlock(&manager()->m_lock);
  int sleeping = 0;
  for (int i = 0; i < 20; ++i) {
    if (ThreadState(tid) == 'S') ++sleeping;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  pthread_mutex_lock(&manager()->m_lock);
  const uint32_t rounds = manager()->m_nWaitRounds - roundsBefore;
  pthread_mutex_unlock(&manager()->m_lock);
  // A spinning waiter would be running and would count thousands of rounds.
  EXPECT_GE(sleeping, 18);
  EXPECT_LE(rounds, 3u);
}

TEST_F(KrSchedulerTest, TeardownWithThreadsAliveStopsThemWithoutDeadlock) {
  std::atomic<int> frames{0};
  auto forever = [&](KrTestTask&) {
    KIB_TRY(ctx()) {
      ++frames;
      for (;;) KrYield(manager(), nullptr);
    }
    KIB_CATCH(failure) { failure.release(); }
  };
  KrThreadHolder* inSlot = NewTask(forever);
  KrThreadHolder* loose = NewTask(forever);
  ASSERT_EQ(KrStartEngineThread(manager(), inSlot), 1);
  ASSERT_EQ(KrStartEngineThread(manager(), loose), 1);
  Release(inSlot);
  ctx()->m_threadSlots[1].pHolder = inSlot;
  ASSERT_TRUE(PumpUntil([&] { return frames.load() == 2; }));
  KrThreadManagerTeardown(manager());
  EXPECT_TRUE(Ended(inSlot));
  EXPECT_TRUE(Ended(loose));
  EXPECT_EQ(inSlot->pRecord->m_nEndCode, 3);
  EXPECT_EQ(loose->pRecord->m_nEndCode, 3);
  EXPECT_EQ(manager()->m_bEnabled, 0);
  EXPECT_EQ(manager()->m_pOwner, nullptr);
  // Nothing is lent once the scheduler is down, and a second teardown is harmless.
  KrPumpEngine(50);
  KrThreadManagerTeardown(manager());
  // The ended slot's holder is deleted without a stop.
  EXPECT_EQ(KrStopWorkerThread(1, 2), 0);
  EXPECT_EQ(ctx()->m_threadSlots[1].pHolder, nullptr);
}

TEST_F(KrSchedulerTest, StopWorkerThreadReportsWhetherAThreadHadToBeStopped) {
  EXPECT_EQ(KrStopWorkerThread(1, 2), 0);  // empty slot
  EXPECT_EQ(KrStopWorkerThread(3, 2), 0);  // no such slot
  EXPECT_EQ(KrStopWorkerThread(-1, 2), 0);
  EXPECT_FALSE(KrIsWorkerBusy(1));

  KrThreadHolder* quick = NewTask([](KrTestTask&) {});
  Release(quick);
  ctx()->m_threadSlots[1].pHolder = quick;
  EXPECT_FALSE(KrIsWorkerBusy(1));  // not started yet
  ASSERT_EQ(KrStartEngineThread(manager(), quick), 1);
  EXPECT_TRUE(KrIsWorkerBusy(1));
  EXPECT_EQ(KrStartEngineThread(manager(), quick), 0);  // a record runs once
  ASSERT_TRUE(PumpUntil([&] { return Ended(quick); }));
  EXPECT_FALSE(KrIsWorkerBusy(1));
  EXPECT_EQ(KrStopWorkerThread(1, 2), 0);  // ended: deleted without a stop
  EXPECT_EQ(ctx()->m_threadSlots[1].pHolder, nullptr);

  KrThreadHolder* busy = NewTask([&](KrTestTask&) {
    for (;;) KrYield(manager(), nullptr);
  });
  Release(busy);
  ctx()->m_threadSlots[2].pHolder = busy;
  ASSERT_EQ(KrStartEngineThread(manager(), busy), 1);
  EXPECT_TRUE(KrIsWorkerBusy(2));
  EXPECT_EQ(KrStopWorkerThread(2, 2), 1);
  EXPECT_EQ(ctx()->m_threadSlots[2].pHolder, nullptr);
  EXPECT_FALSE(KrIsWorkerBusy(2));
}

// The job being stopped refills its slot while it unwinds (as a zoom that
// starts a new job does while a cancel stops the old one). The stop had
// kept the old holder in the slot until the end: the refill deleted that
// holder and its record under the stop, which then read the reused block,
// and the stop's final clear dropped the new holder.
TEST_F(KrSchedulerTest, StopOfAJobThatRefillsItsSlotKeepsToItsOwnRecord) {
  KrThreadHolder* installed = nullptr;
  std::atomic<bool> looping{false};
  std::atomic<bool> replacementRuns{false};
  KrThreadHolder* job = NewTask([&](KrTestTask&) {
    KIB_TRY(ctx()) {
      for (;;) {
        looping = true;
        KrYield(manager(), nullptr);
      }
    }
    KIB_CATCH(failure) {
      // Replace the slot's job, the way the job starters do.
      KrThreadSlot& slot = ctx()->m_threadSlots[2];
      if (KrThreadHolder* previous = slot.pHolder) {
        slot.pHolder = nullptr;
        KrDeleteThreadHolder(previous);
      }
      installed = KrNewThreadHolder(ctx(), KrNewThreadRecord<KrTestTask>([&](KrTestTask&) {
        for (;;) {
          replacementRuns = true;
          KrYield(manager(), nullptr);
        }
      }));
      slot.pHolder = installed;
      if (installed) KrStartEngineThread(manager(), installed);
    }
  });
  Release(job);
  ctx()->m_threadSlots[2].pHolder = job;
  ASSERT_EQ(KrStartEngineThread(manager(), job), 1);
  ASSERT_TRUE(PumpUntil([&] { return looping.load(); }));
  EXPECT_EQ(KrStopWorkerThread(2, 2), 1);
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(ctx()->m_threadSlots[2].pHolder, installed) << "the new job stays in its slot";
  EXPECT_TRUE(KrIsWorkerBusy(2));
  EXPECT_TRUE(PumpUntil([&] { return replacementRuns.load(); }));
  EXPECT_EQ(KrStopWorkerThread(2, 2), 1);
  EXPECT_EQ(ctx()->m_threadSlots[2].pHolder, nullptr);
}

}  // namespace

// A started scheduler on a current engine context with both fixed pools, and
// test tasks whose work is a lambda. TearDown stops whatever still runs.
#pragma once

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/records/KrThreadState.h"
#include "platform/BTime.h"
#include "thread/KrEngineLoopThread.h"
#include "thread/KrThreadHolder.h"
#include "thread/KrThreadManager.h"

// An engine thread whose work is `body`.
struct KrTestTask : KrThreadState {
  explicit KrTestTask(std::function<void(KrTestTask&)> work) : body(std::move(work)) {
    m_nKind = 1;
    m_bTimeSliced = 1;
    m_nSizeHint = 131072;
  }
  void* run(KrEngineContext*) override {
    body(*this);
    return nullptr;
  }
  std::function<void(KrTestTask&)> body;
};

// What the engine threads' start and end callbacks saw.
struct KrThreadCallbackLog {
  static inline std::atomic<int> started{0};
  static inline std::atomic<int> ended{0};
  static inline std::atomic<pid_t> lastTid{0};
  static void Callback(int32_t start) {
    if (start) {
      lastTid.store(static_cast<pid_t>(syscall(SYS_gettid)));
      ++started;
    } else {
      ++ended;
    }
  }
};

class KrSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = KrGetContext();
    m_context = std::make_unique<KrEngineContext>();
    KrSetContext(m_context.get());
    int64_t budget = 64 << 20;
    KrHeapInit(budget);
    KrHeapCreate();
    KrCreateLargePool();
    KrCreateSmallPool();
    ASSERT_NE(m_context->m_pHeap, nullptr);
    m_context->m_pHeap->limit = static_cast<int32_t>(budget);
    ASSERT_EQ(KrThreadManagerInit(manager(), ctx()), 1);
    manager()->m_pfnThreadCallback = &KrThreadCallbackLog::Callback;
  }

  void TearDown() override {
    for (int slot = 0; slot < 3; ++slot) KrStopWorkerThread(slot, 3);
    for (KrThreadHolder* holder : m_holders) KrDeleteThreadHolder(holder);
    m_holders.clear();
    KrThreadManagerTeardown(manager());
    KrSetCommandRunner(nullptr);
    BSetClock(nullptr);
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrHeapDestroy();
    KrFreeLargePool();
    KrFreeSmallPool();
    KrSetContext(m_previous);
    m_context.reset();
  }

  KrEngineContext* ctx() { return m_context.get(); }
  KrThreadManager* manager() { return KrContextThreadManager(m_context.get()); }

  // A holder for a task running `body`, deleted by TearDown.
  KrThreadHolder* NewTask(std::function<void(KrTestTask&)> body) {
    KrThreadHolder* holder =
        KrNewThreadHolder(ctx(), KrNewThreadRecord<KrTestTask>(std::move(body)));
    if (holder) m_holders.push_back(holder);
    return holder;
  }
  // Takes a holder out of TearDown's care (it went into a slot).
  void Release(KrThreadHolder* holder) {
    for (auto it = m_holders.begin(); it != m_holders.end(); ++it) {
      if (*it == holder) {
        m_holders.erase(it);
        return;
      }
    }
  }

  bool Ended(const KrThreadHolder* holder) {
    return holder->pRecord->m_ppList == &manager()->m_pFinished;
  }

  // Lends time until `done` holds; false when it never does.
  template <class Done>
  bool PumpUntil(Done done, int32_t budgetMs = 5, int maxPumps = 20000) {
    for (int i = 0; i < maxPumps; ++i) {
      if (done()) return true;
      KrPumpEngine(budgetMs);
    }
    return done();
  }

 private:
  std::unique_ptr<KrEngineContext> m_context;
  KrEngineContext* m_previous = nullptr;
  std::vector<KrThreadHolder*> m_holders;
};

// A clock the tests move by hand (BGetTickCount answers microseconds).
struct KrFakeClock {
  static inline std::atomic<uint32_t> micros{0};
  static uint32_t Tick() { return micros.load(); }
  static void AdvanceMs(uint32_t ms) { micros.fetch_add(ms * 1000u); }
  static void Install() {
    static const BClock clock{&Tick, nullptr};
    micros.store(1000000u);
    BSetClock(&clock);
  }
};

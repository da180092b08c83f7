/*
 * Two threads share one engine context, each with its own registered thread record and two nested
 * try frames, and each raises a different code. A shared barrier holds both raises back until both
 * chains are in place, so the unwinds can overlap. Each thread fills its own result, which the
 * main thread checks after joining.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/records/KrThreadState.h"

namespace {

struct TaskState : KrThreadState {
  void* run(KrEngineContext*) override { return nullptr; }
};

// Holds every arriving thread until `count` have arrived.
class Barrier {
 public:
  explicit Barrier(int count) : m_nLeft(count) {}
  // The count is never reset, so a barrier serves one meeting; the predicate also covers spurious
  // wakeups.
  void arriveAndWait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (--m_nLeft == 0) {
      m_cv.notify_all();
    } else {
      m_cv.wait(lock, [this] { return m_nLeft == 0; });
    }
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  int m_nLeft;
};

struct ThreadResult {
  // Zero means that catch body did not run, as the codes raised are 2 and 3.
  int32_t caughtInner = 0;
  int32_t caughtOuter = 0;
  bool chainWasOwn = false;
  bool chainEmptyAfter = false;
};

// Two frames deep on the calling thread; both threads are inside their
// frames before either raises.
void GuardedRaise(KrEngineContext* ctx, int32_t code, Barrier& inside, ThreadResult& result) {
  TaskState own;
  KrRegisterThreadState(ctx, &own);
  KIB_TRY(ctx) {
    KIB_TRY(ctx) {
      // Recorded before the raise, which abandons the rest of this body.
      result.chainWasOwn = own.m_pInnermostFrame == &KIB_FRAME && KIB_FRAME.m_pPrevious != nullptr;
      inside.arriveAndWait();
      KibRaise(ctx, code);
    }
    KIB_CATCH(failure) { result.caughtInner = failure.code(); }
  }
  KIB_CATCH(failure) { result.caughtOuter = failure.code(); }
  result.chainEmptyAfter = own.m_pInnermostFrame == nullptr;
  // The record lives on this stack, so it is unregistered before it is destroyed.
  KrRegisterThreadState(ctx, nullptr);
}

TEST(KibTryThreadTest, FramesOnTwoThreadsDoNotInterfere) {
  KrEngineContext ctx;
  KrSetContext(&ctx);
  Barrier inside(2);
  ThreadResult first, second;
  std::thread a([&] { GuardedRaise(&ctx, 2, inside, first); });
  std::thread b([&] { GuardedRaise(&ctx, 3, inside, second); });
  a.join();
  b.join();
  EXPECT_TRUE(first.chainWasOwn);
  EXPECT_TRUE(second.chainWasOwn);
  // Code 2 stays in its innermost frame, code 3 goes to its own outermost one.
  EXPECT_EQ(first.caughtInner, 2);
  EXPECT_EQ(first.caughtOuter, 0);
  EXPECT_EQ(second.caughtInner, 0);
  EXPECT_EQ(second.caughtOuter, 3);
  EXPECT_TRUE(first.chainEmptyAfter);
  EXPECT_TRUE(second.chainEmptyAfter);
  // Neither thread's frames were left on the host record.
  EXPECT_EQ(ctx.m_hostThreadState.m_pInnermostFrame, nullptr);
  KrSetContext(nullptr);
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/records/KrThreadState.h"
#include "thread/KrThreadManager.h"
#include "viewer/state/KrDocView.h"

namespace {

using Log = std::vector<std::string>;

// Notes its own destruction, to show which scopes an unwind destroyed.
struct Noted {
  const char* name;
  Log* log;
  ~Noted() { log->push_back(std::string("~") + name); }
};

// A record of an engine task (anything but the host record).
struct TaskState : KrThreadState {
  void* run(KrEngineContext*) override { return nullptr; }
};

class KibTryTest : public ::testing::Test {
 protected:
  void SetUp() override { KrSetContext(&ctx); }
  void TearDown() override {
    KrRegisterThreadState(&ctx, nullptr);
    KrSetContext(nullptr);
  }
  KibTryFrame* Innermost() { return KrFindThreadState(&ctx)->m_pInnermostFrame; }

  KrEngineContext ctx;
  Log log;
};

std::string Caught(const char* where, int32_t code) {
  return std::string("catch ") + where + " " + std::to_string(code);
}

// Three nested frames; the innermost body raises `code`.
void RaiseInThreeFrames(KrEngineContext* ctx, int32_t code, Log& log) {
  KIB_TRY(ctx) {
    Noted outer{"outer", &log};
    KIB_TRY(ctx) {
      Noted middle{"middle", &log};
      KIB_TRY(ctx) {
        Noted inner{"inner", &log};
        KibRaise(ctx, code);
        log.push_back("not reached");
      }
      KIB_CATCH(failure) { log.push_back(Caught("inner", failure.code())); }
      log.push_back("after inner");
    }
    KIB_CATCH(failure) { log.push_back(Caught("middle", failure.code())); }
    log.push_back("after middle");
  }
  KIB_CATCH(failure) { log.push_back(Caught("outer", failure.code())); }
}

TEST_F(KibTryTest, EnterAndLeaveRestoreTheChainExactly) {
  EXPECT_EQ(Innermost(), nullptr);
  KIB_TRY(&ctx) {
    KibTryFrame* outer = &KIB_FRAME;
    EXPECT_EQ(Innermost(), outer);
    EXPECT_EQ(outer->m_pPrevious, nullptr);
    KIB_TRY(&ctx) {
      EXPECT_EQ(Innermost(), &KIB_FRAME);
      EXPECT_EQ(KIB_FRAME.m_pPrevious, outer);
    }
    KIB_CATCH(failure) { ADD_FAILURE() << "no failure was raised"; }
    EXPECT_EQ(Innermost(), outer);
    EXPECT_FALSE(outer->caught());
  }
  KIB_CATCH(failure) { ADD_FAILURE() << "no failure was raised"; }
  EXPECT_EQ(Innermost(), nullptr);
}

TEST_F(KibTryTest, RaiseLandsWhereItsCodeBelongs) {
  struct Case {
    int32_t code;
    Log expected;
  };
  const Case cases[] = {
      // Codes 1 and 3 lose the unit of work: straight to the outermost frame,
      // every scope on the way destroyed first.
      {1, {"~inner", "~middle", "~outer", "catch outer 1"}},
      {3, {"~inner", "~middle", "~outer", "catch outer 3"}},
      // Other codes go to the innermost frame; leaving it hands the code out
      // to the enclosing frames without running their catch code.
      {2, {"~inner", "catch inner 2", "after inner", "~middle", "after middle", "~outer"}},
      {-7, {"~inner", "catch inner -7", "after inner", "~middle", "after middle", "~outer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    log.clear();
    RaiseInThreeFrames(&ctx, c.code, log);
    EXPECT_EQ(log, c.expected);
    EXPECT_EQ(Innermost(), nullptr);
  }
}

TEST_F(KibTryTest, LeavingHandsCaughtFlagAndCodeToTheEnclosingFrame) {
  KIB_TRY(&ctx) {
    KIB_TRY(&ctx) { KibRaise(&ctx, 4); }
    KIB_CATCH(failure) { EXPECT_EQ(failure.code(), 4); }
    EXPECT_TRUE(KIB_FRAME.caught());
    EXPECT_EQ(KIB_FRAME.code(), 4);
  }
  KIB_CATCH(failure) { ADD_FAILURE() << "the failure ended in the inner frame"; }
}

TEST_F(KibTryTest, ReleasePassesTheGivenCodeOrTheFramesOwn) {
  struct Case {
    int32_t released;
    int32_t delivered;
  };
  for (const Case& c : {Case{5, 5}, Case{0, 2}}) {
    SCOPED_TRACE(c.released);
    log.clear();
    KIB_TRY(&ctx) {
      KIB_TRY(&ctx) {
        Noted inner{"inner", &log};
        KibRaise(&ctx, 2);
      }
      KIB_CATCH(failure) {
        log.push_back(Caught("inner", failure.code()));
        failure.release(c.released);
      }
      log.push_back("not reached");
    }
    KIB_CATCH(failure) { log.push_back(Caught("outer", failure.code())); }
    EXPECT_EQ(log, (Log{"~inner", "catch inner 2", Caught("outer", c.delivered)}));
    EXPECT_EQ(Innermost(), nullptr);
  }
}

TEST_F(KibTryTest, AnAlreadyCaughtFrameKeepsItsFirstCode) {
  KIB_TRY(&ctx) {
    // The first inner failure ends inside, leaving the frame caught with 4.
    KIB_TRY(&ctx) { KibRaise(&ctx, 4); }
    KIB_CATCH(failure) {}
    KIB_TRY(&ctx) { KibRaise(&ctx, 2); }
    KIB_CATCH(failure) { failure.release(9); }
  }
  KIB_CATCH(failure) { log.push_back(Caught("outer", failure.code())); }
  EXPECT_EQ(log, (Log{"catch outer 4"}));
}

TEST_F(KibTryTest, LeavingAFrameWithCodeOnePassesItOutward) {
  KIB_TRY(&ctx) {
    Noted outer{"outer", &log};
    KIB_TRY(&ctx) {
      KIB_TRY(&ctx) { KibRaise(&ctx, 2); }
      KIB_CATCH(failure) { failure.release(1); }
    }
    KIB_CATCH(failure) {
      // Handled here, but code 1 cannot end inside the unit of work.
      log.push_back(Caught("middle", failure.code()));
    }
    log.push_back("after middle");
  }
  KIB_CATCH(failure) { log.push_back(Caught("outer", failure.code())); }
  EXPECT_EQ(log, (Log{"catch middle 1", "~outer", "catch outer 1"}));
  EXPECT_EQ(Innermost(), nullptr);
}

TEST_F(KibTryTest, BodyMayReturnThroughItsFrame) {
  auto guarded = [this](bool fail) -> int {
    KIB_TRY(&ctx) {
      if (fail) KibRaise(&ctx, 2);
      return 1;
    }
    KIB_CATCH(failure) { return -failure.code(); }
  };
  EXPECT_EQ(guarded(false), 1);
  EXPECT_EQ(Innermost(), nullptr);
  EXPECT_EQ(guarded(true), -2);
  EXPECT_EQ(Innermost(), nullptr);
}

TEST_F(KibTryTest, ARaiseInsideCatchCodeGoesOutward) {
  KIB_TRY(&ctx) {
    KIB_TRY(&ctx) { KibRaise(&ctx, 2); }
    KIB_CATCH(failure) {
      log.push_back(Caught("inner", failure.code()));
      KibRaise(&ctx, 6);  // must not run this catch code again
    }
  }
  KIB_CATCH(failure) { log.push_back(Caught("outer", failure.code())); }
  EXPECT_EQ(log, (Log{"catch inner 2", "catch outer 2"}));
  EXPECT_EQ(Innermost(), nullptr);
}

TEST_F(KibTryTest, ReleaseFromTheOutermostFrameEndsAtTheRecoveryPoint) {
  int32_t result = KrWithRecoveryPoint([&] {
    KIB_TRY(&ctx) { KibRaise(&ctx, 2); }
    KIB_CATCH(failure) { failure.release(8); }
    log.push_back("not reached");
  });
  EXPECT_EQ(result, 8);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Innermost(), nullptr);
  EXPECT_FALSE(KrHasRecoveryPoint());
}

TEST_F(KibTryTest, TerminateWithoutTasksLandsAtTheRecoveryPoint) {
  ctx.m_status.nStatus = 1;
  int32_t result = KrWithRecoveryPoint([&] {
    Noted unit{"unit", &log};
    KIB_TRY(&ctx) {
      Noted guarded{"guarded", &log};
      KrTerminate();
    }
    KIB_CATCH(failure) { log.push_back("frame caught it"); }
  });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(log, (Log{"~guarded", "~unit"}));
  EXPECT_EQ(ctx.m_status.nStatus, -1);
  EXPECT_EQ(ctx.m_status.nErrorDetail, -1);
  EXPECT_EQ(ctx.m_status.nDocumentState, 4100);
  EXPECT_EQ(ctx.m_bTerminating, 0);
  EXPECT_EQ(Innermost(), nullptr);
}

TEST_F(KibTryTest, TerminateReturnsWhileTheDocumentSuppressesIt) {
  for (int flag = 0; flag < 2; ++flag) {
    SCOPED_TRACE(flag);
    KrDocView document;
    (flag == 0 ? document.m_bNoTerminate : document.m_bNoTerminateLoad) = 1;
    ctx.m_pDocument = &document;
    ctx.m_status.nStatus = 1;
    int32_t result = KrWithRecoveryPoint([] { KrTerminate(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ctx.m_status.nStatus, 1);
    EXPECT_EQ(ctx.m_status.nDocumentState, 0);
    EXPECT_EQ(ctx.m_bTerminating, 0);
    ctx.m_pDocument = nullptr;
  }
}

TEST_F(KibTryTest, TerminateOnAnEngineTaskRaisesOneToTheOutermostFrame) {
  TaskState task;
  KrContextThreadManager(&ctx)->m_bEnabled = 1;
  ASSERT_EQ(KrRegisterThreadState(&ctx, &task), 1);
  KIB_TRY(&ctx) {
    KIB_TRY(&ctx) { KrTerminate(); }
    KIB_CATCH(failure) { log.push_back(Caught("inner", failure.code())); }
  }
  KIB_CATCH(failure) { log.push_back(Caught("outer", failure.code())); }
  EXPECT_EQ(log, (Log{"catch outer 1"}));
  EXPECT_EQ(task.m_pInnermostFrame, nullptr);
  EXPECT_EQ(ctx.m_status.nStatus, -1);
  EXPECT_EQ(ctx.m_bTerminating, 1);  // the event core clears it when it has cleaned up
  // The host side itself, with tasks running, goes to its recovery point.
  ASSERT_EQ(KrRegisterThreadState(&ctx, nullptr), 1);
  EXPECT_EQ(KrWithRecoveryPoint([] { KrTerminate(); }), -1);
  KrContextThreadManager(&ctx)->m_bEnabled = 0;
}

TEST_F(KibTryTest, FramesFollowTheRegisteredThreadRecord) {
  TaskState task;
  ASSERT_EQ(KrRegisterThreadState(&ctx, &task), 1);
  EXPECT_EQ(KrFindThreadState(&ctx), &task);
  KIB_TRY(&ctx) {
    EXPECT_EQ(task.m_pInnermostFrame, &KIB_FRAME);
    EXPECT_EQ(ctx.m_hostThreadState.m_pInnermostFrame, nullptr);
  }
  KIB_CATCH(failure) {}
  ASSERT_EQ(KrRegisterThreadState(&ctx, nullptr), 1);
  EXPECT_EQ(KrFindThreadState(&ctx), &ctx.m_hostThreadState);
}

TEST_F(KibTryTest, YieldSkipsParkedRecordsAndRunsThePendingHostCall) {
  // One record alone: nothing to hand the turn to.
  EXPECT_EQ(KrYield(KrContextThreadManager(&ctx), nullptr), 0);

  KrThreadState& host = ctx.m_hostThreadState;
  TaskState parked;
  parked.m_bParked = 1;
  host.m_pNext = host.m_pPrevious = &parked;
  parked.m_pNext = parked.m_pPrevious = &host;
  KrContextThreadManager(&ctx)->m_pfnPendingCall = [](void* argument) -> int32_t {
    return *static_cast<int32_t*>(argument);
  };
  int32_t answer = 42;
  KrContextThreadManager(&ctx)->m_pPendingArg = &answer;
  pthread_mutex_lock(&KrContextThreadManager(&ctx)->m_lock);
  EXPECT_EQ(KrYield(KrContextThreadManager(&ctx), nullptr), 42);
  EXPECT_EQ(KrContextThreadManager(&ctx)->m_pCurrent, &host);
  EXPECT_EQ(KrContextThreadManager(&ctx)->m_pfnPendingCall, nullptr);

  // A stop request waiting for the caller is raised when its turn comes back.
  host.m_bRaisePending = 1;
  host.m_nRaiseCode = 2;
  KIB_TRY(&ctx) { KrYield(KrContextThreadManager(&ctx), nullptr); }
  KIB_CATCH(failure) { log.push_back(Caught("yield", failure.code())); }
  pthread_mutex_unlock(&KrContextThreadManager(&ctx)->m_lock);
  EXPECT_EQ(log, (Log{"catch yield 2"}));
  EXPECT_EQ(host.m_bRaisePending, 0);
  host.m_pNext = host.m_pPrevious = nullptr;
}

TEST_F(KibTryTest, FramesWorkWithoutAnyContext) {
  KrSetContext(nullptr);
  KIB_TRY(nullptr) { KibRaise(nullptr, 2); }
  KIB_CATCH(failure) { log.push_back(Caught("orphan", failure.code())); }
  EXPECT_EQ(log, (Log{"catch orphan 2"}));
}

// A raise outside every frame, on a thread whose unit of work has its
// recovery point armed (a host event straight from the host), ends that unit
// there with its code instead of the process.
TEST_F(KibTryTest, RaiseOutsideEveryFrameEndsAtTheRecoveryPoint) {
  for (int32_t code : {2, 1, 3}) {
    EXPECT_EQ(KrWithRecoveryPoint([&] { KibRaise(&ctx, code); }), code) << code;
    EXPECT_FALSE(KrHasRecoveryPoint());
  }
  // The next frame on the thread is the outermost again.
  KIB_TRY(&ctx) { KibRaise(&ctx, 2); }
  KIB_CATCH(failure) { log.push_back(Caught("after", failure.code())); }
  EXPECT_EQ(log, (Log{"catch after 2"}));
}

using KibTryDeathTest = KibTryTest;

TEST_F(KibTryDeathTest, ThrowOutsideEveryFrameAborts) {
#ifdef KR_TEST_EMULATOR
  // Under an emulator the child cannot start this program again.
  GTEST_FLAG_SET(death_test_style, "fast");
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
#endif
  EXPECT_DEATH(KibRaise(&ctx, 2), "throw outside of kib_try scope -- calling abort");
  // KrTerminate with no recovery point armed has nowhere to land either.
  EXPECT_DEATH(KrTerminate(), "throw outside of kib_try scope -- calling abort");
}

}  // namespace

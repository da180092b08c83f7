#include "common/context/KibTry.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "common/records/KrDocumentHead.h"
#include "common/context/KrEngineContext.h"
#include "common/records/KrThreadState.h"
#include "common/context/WorkerThread.h"
#include "platform/BTrace.h"

namespace {

// Recovery points armed on this POSIX thread. An unwind can only land on the
// stack of the thread that raised it, so the count is per thread rather than
// per thread record (host calls may arrive on more than one host thread).
thread_local int t_nRecoveryDepth = 0;

// Chain for frames entered while no context exists (early start-up, tools).
thread_local KrHostThreadState t_orphanState;

[[noreturn]] void AbortOutsideFrames() {
  static const char kMessage[] = "throw outside of kib_try scope -- calling abort\n";
  BTrace("%s", kMessage);
  // The trace prints nothing in this build; the process is about to end, so
  // say why on stderr.
  std::fputs(kMessage, stderr);
  std::fflush(stderr);
  std::abort();
}

KrThreadState* StateOf(KrEngineContext* context) {
  KrThreadState* state = KrFindThreadState(context);
  return state ? state : &t_orphanState;
}

bool Unwinding(const KibTryFrame* frame) {
  return std::uncaught_exceptions() > frame->m_nUncaughtAtEntry;
}

}  // namespace

KrThreadState* KrFindThreadState(KrEngineContext* context) {
  if (!context) return nullptr;
  if (context->m_bThreadRecordKey) {
    if (void* own = pthread_getspecific(context->m_threadRecordKey))
      return static_cast<KrThreadState*>(own);
  }
  if (KrThreadState* current = KrGetSchedulerHooks().current(context)) return current;
  return &context->m_hostThreadState;
}

int KrRegisterThreadState(KrEngineContext* context, KrThreadState* state) {
  if (!context || !context->m_bThreadRecordKey) return 0;
  return pthread_setspecific(context->m_threadRecordKey, state) == 0 ? 1 : 0;
}

KibTryFrame::KibTryFrame(KrEngineContext* context)
    : m_pContext(context),
      m_pState(StateOf(context)),
      m_thread(pthread_self()),
      m_nUncaughtAtEntry(std::uncaught_exceptions()) {
  m_pPrevious = m_pState->m_pInnermostFrame;
  m_pState->m_pInnermostFrame = this;
}

KibTryFrame::~KibTryFrame() noexcept(false) {
  KrThreadState* state = m_pState;
  // A frame that a raise dropped, or that a release already passed on, is no
  // longer in the chain: its scope is merely being destroyed.
  if (state->m_pInnermostFrame != this) return;
  // Destroyed by an unwind passing through (a recovery unwind, or a foreign
  // exception): restore the chain and let the unwind go on.
  if (Unwinding(this)) {
    state->m_pInnermostFrame = m_pPrevious;
    return;
  }
  KibTryFrame* previous = m_pPrevious;
  if (!previous) {
    state->m_pInnermostFrame = nullptr;
    return;
  }
  if (m_nCode != 1) {
    // The enclosing region can see that a failure happened inside.
    state->m_pInnermostFrame = previous;
    previous->m_bCaught = m_bCaught;
    previous->m_nCode = m_nCode;
    return;
  }
  // Code 1 loses the whole unit of work: it goes on outward.
  m_bCaught = 0;
  state->m_pInnermostFrame = previous;
  if (!previous->m_bCaught) {
    previous->m_bCaught = 1;
    previous->m_nCode = 1;
  }
  KrThrow(state->m_pInnermostFrame);
}

void KibTryFrame::claim(const KibUnwind& unwind) {
  if (unwind.target != this) throw;
  m_bHandling = 1;
  throw KibCatch{this};
}

void KibTryFrame::release(KrEngineContext*, int32_t code) {
  KrThreadState* state = m_pState;
  KibTryFrame* inner = state->m_pInnermostFrame;
  if (!inner) AbortOutsideFrames();
  inner->m_bCaught = 0;
  const int32_t passed = code != 0 ? code : inner->m_nCode;
  KibTryFrame* target = inner->m_pPrevious;
  if (!target) {
    // Nothing encloses the frame: the unit of work ends at the recovery point.
    state->m_pInnermostFrame = nullptr;
    KrUnwindToRecoveryPoint(passed != 0 ? passed : 1);
  }
  state->m_pInnermostFrame = target;
  if (!target->m_bCaught) {
    target->m_bCaught = 1;
    target->m_nCode = passed;
  }
  KrThrow(state->m_pInnermostFrame);
}

int32_t KibCatch::code() const { return frame->m_nCode; }

void KibCatch::release(int32_t code) const { frame->release(frame->m_pContext, code); }

void KrThrow(KibTryFrame*& innermost) {
  KibTryFrame* target = innermost;
  if (!target) AbortOutsideFrames();
  // A frame whose catch code is running cannot take a failure again (its
  // catch code would re-enter itself): the failure leaves that code and goes
  // on outward, as a release would send it.
  int32_t code = target->m_nCode;
  while (target && target->m_bHandling) {
    code = target->m_nCode;
    KibTryFrame* previous = target->m_pPrevious;
    target->m_bCaught = 0;
    if (previous && !previous->m_bCaught) {
      previous->m_bCaught = 1;
      previous->m_nCode = code;
    }
    innermost = previous;
    target = previous;
  }
  if (!target) KrUnwindToRecoveryPoint(code != 0 ? code : 1);
  // A frame on another thread's stack cannot be reached from here.
  if (!pthread_equal(target->m_thread, pthread_self())) AbortOutsideFrames();
  throw KibUnwind{target};
}

void KibRaiseIn(KrThreadState* state, int32_t code) {
  if (!state) state = &t_orphanState;
  // The parallel worker may be working for the region being abandoned.
  KrWorkerWaitIdle(true);
  if (code == 1 || code == 3) {
    KibTryFrame* outermost = state->m_pInnermostFrame;
    while (outermost && outermost->m_pPrevious) outermost = outermost->m_pPrevious;
    state->m_pInnermostFrame = outermost;
  }
  KibTryFrame* target = state->m_pInnermostFrame;
  // Outside every frame the unit of work ends at the thread's recovery
  // point, as a release from the outermost frame does; only a thread with
  // neither has nowhere to go.
  if (target == nullptr && KrHasRecoveryPoint()) KrUnwindToRecoveryPoint(code != 0 ? code : 1);
  if (target && !target->m_bCaught) {
    target->m_bCaught = 1;
    target->m_nCode = code;
  }
  KrThrow(state->m_pInnermostFrame);
}

void KibRaise(KrEngineContext* context, int32_t code) { KibRaiseIn(StateOf(context), code); }

// KrYield is the scheduler's hand-over: thread/KrThreadManager.cpp.

void KrTerminate() {
  KrEngineContext* context = KrGetContext();
  if (!context) KrUnwindToRecoveryPoint(-1);
  if (const KrDocumentHead* document = KrDocumentHeadOf(context->m_pDocument)) {
    // The caller then sees its allocation fail with null.
    if (document->m_bNoTerminate || document->m_bNoTerminateLoad) return;
  }
  BTrace("%s(%d) [KrTerminate] #####################", "common/krcommon", 4573);
  context->m_status.nDocumentState = 4100;
  context->m_status.nErrorDetail = -1;
  context->m_status.nStatus = -1;
  context->m_bTerminating = 1;
  const KrSchedulerHooks& scheduler = KrGetSchedulerHooks();
  if (!scheduler.enabled(context)) {
    context->m_bTerminating = 0;
    KrUnwindToRecoveryPoint(-1);
  }
  KrThreadState* me = StateOf(context);
  if (me != scheduler.host(context)) KibRaiseIn(me, 1);
  KrUnwindToRecoveryPoint(-1);
}

KrRecoveryScope::KrRecoveryScope() { ++t_nRecoveryDepth; }

KrRecoveryScope::~KrRecoveryScope() { --t_nRecoveryDepth; }

bool KrHasRecoveryPoint() { return t_nRecoveryDepth > 0; }

void KrUnwindToRecoveryPoint(int32_t value) {
  if (t_nRecoveryDepth <= 0) AbortOutsideFrames();
  throw KrRecoveryUnwind{value};
}

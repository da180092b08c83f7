#include "thread/KrThreadManager.h"

#include <time.h>

#include <algorithm>
#include <new>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/services/KrHostHooks.h"
#include "common/records/KrThreadState.h"
#include "platform/BTime.h"
#include "thread/KrCommandObject.h"
#include "thread/KrEngineLock_p.h"

namespace {

// A waiting thread re-checks the turn at least this often; hand-overs wake it
// at once through the condition variable.
constexpr long kTurnWaitSliceMs = 200;
// Turns a stop lends its target before it gives up. A stopped thread normally
// ends within one or two; each turn is one hand-over and back.
constexpr int kMaxStopRounds = 10000;
// More records than the run ring can hold (host and three slots); bounds the
// walk past parked records.
constexpr int kMaxRingWalk = 64;

bool AloneInRing(const KrThreadState* record) {
  return !record->m_pNext || record->m_pNext == record;
}

bool InFinishedList(const KrThreadManager* manager, const KrThreadState* record) {
  return record->m_ppList == &manager->m_pFinished;
}

// A record whose POSIX thread was created and has not ended yet.
bool HasLiveThread(const KrThreadManager* manager, const KrThreadState* record) {
  return record->m_bCreated && !InFinishedList(manager, record);
}

// Makes `next` (or the first record after it that is not parked) current and
// wakes the waiting threads so that its own can see it.
void PassTurn(KrThreadManager* manager, KrThreadState* next, const KrThreadState* me) {
  for (int steps = 0; next->m_bParked && next != me && next->m_pNext && steps < kMaxRingWalk;
       ++steps) {
    next = next->m_pNext;
  }
  manager->m_pCurrent = next;
  pthread_cond_broadcast(&manager->m_turnChanged);
}

timespec DeadlineIn(long ms) {
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += ms / 1000;
  deadline.tv_nsec += (ms % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  return deadline;
}

// Stops `record` with `code` and gives it turns until it ended (engine lock held).
int StopRecord(KrThreadManager* manager, KrThreadState* record, int32_t code) {
  if (InFinishedList(manager, record)) return 1;
  if (!record->m_bCreated) return 0;  // no thread behind it to raise the code
  KrThreadState* me = KrGetCurrentThreadRecord(manager);
  if (record == me) return 0;  // a thread cannot wait for its own end
  record->m_bRaisePending = 1;
  record->m_bRunning = 0;
  record->m_nRaiseCode = code;
  if (record->m_ppList != &manager->m_pCurrent) {
    // Parked on an event (or out of every list): back into the run ring, but
    // the caller keeps the turn.
    KrThreadState* current = manager->m_pCurrent;
    record->m_bParked = 0;
    KrLinkThreadRecord(record, &manager->m_pCurrent);
    manager->m_pCurrent = current;
  }
  for (int round = 0; !InFinishedList(manager, record); ++round) {
    if (round >= kMaxStopRounds) return 0;
    if (record == manager->m_pHostRecord) manager->m_bReturnToHost = 1;
    KrYield(manager, record);
  }
  return 1;
}

KrThreadManager* ManagerOf(KrEngineContext* context) { return KrContextThreadManager(context); }

// The middle of a thread's life, on the new thread: registers the record,
// takes the engine lock for good, hands the turn back to the starter and runs
// the record's work inside the thread's outermost frame.
void KrRunThreadRecord(KrThreadManager* manager, KrThreadState* record) {
  KrEngineContext* context = record->m_pOwner;
  KrEngineLockTakeForThread(manager);
  // Without its own record the thread would find the host's frames: it ends
  // at once, handing the turn back to its starter.
  if (!KrRegisterThreadState(context, record)) {
    record->m_nEndCode = -1;
    return;
  }
  const int32_t recovered = KrWithRecoveryPoint([&] {
    KIB_TRY(context) {
      KrWaitForTurn(manager, record);
      if (KrThreadState* starter = record->m_pStarter) {
        if (starter == manager->m_pHostRecord) manager->m_bReturnToHost = 1;
        KrYield(manager, starter);
      }
      record->run(context);
    }
    KIB_CATCH(failure) { record->m_nEndCode = failure.code(); }
  });
  if (recovered != 0) record->m_nEndCode = recovered;
  if (void* command = record->m_pCommand) {
    record->m_pCommand = nullptr;
    KrFinishCommandObject(command);
  }
}

// The end of a thread's life (engine lock held): out of the run ring (the
// turn passes to its next) into the finished list, and the lock released.
// The record may be deleted as soon as the lock is free.
void KrEndThreadRecord(KrThreadManager* manager, KrThreadState* record) {
  KrLinkThreadRecord(record, &manager->m_pFinished);
  record->m_bRunning = 0;
  record->m_bRaisePending = 0;
  KrRegisterThreadState(record->m_pOwner, nullptr);
  PassTurn(manager, manager->m_pCurrent, nullptr);
  KrEngineLockReleaseForThread(manager);
}

}  // namespace

KrThreadManager::KrThreadManager(KrEngineContext* context)
    : m_pHostRecord(&context->m_hostThreadState),
      m_pCurrent(&context->m_hostThreadState),
      m_pFinished(nullptr),
      m_pfnPendingCall(nullptr),
      m_pPendingArg(nullptr),
      m_pOwner(nullptr),
      m_bEnabled(0),
      m_bReturnToHost(0),
      m_lock(),
      m_pContext(context),
      m_pTimeSlice(nullptr) {
  pthread_mutex_init(&m_lock, nullptr);
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  // Timed waits must not stretch when the wall clock is set back.
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&m_turnChanged, &attributes);
  pthread_condattr_destroy(&attributes);
}

KrThreadManager::~KrThreadManager() {
  pthread_cond_destroy(&m_turnChanged);
  pthread_mutex_destroy(&m_lock);
}

namespace {

KrThreadState* CurrentOf(KrEngineContext* context) {
  KrThreadManager* manager = KrPeekThreadManager(context);
  return manager ? manager->m_pCurrent : &context->m_hostThreadState;
}

KrThreadState* HostOf(KrEngineContext* context) {
  KrThreadManager* manager = KrPeekThreadManager(context);
  return manager ? manager->m_pHostRecord : &context->m_hostThreadState;
}

int EnabledOf(KrEngineContext* context) {
  KrThreadManager* manager = KrPeekThreadManager(context);
  return manager && manager->m_bEnabled ? 1 : 0;
}

// The context goes: the slots' holders first (a holder whose POSIX thread
// still runs is left to that thread), then the scheduler.
void ReleaseScheduler(KrEngineContext* context) {
  for (int slot = 2; slot >= 0; --slot) {
    KrThreadHolder* holder = context->m_threadSlots[slot].pHolder;
    context->m_threadSlots[slot].pHolder = nullptr;  // out of the slot before its stop lends turns
    if (!context->m_bEngineThreadAlive) KrDeleteThreadHolder(holder);
  }
  KrThreadManager* manager =
      __atomic_exchange_n(&context->m_pThreadManager, nullptr, __ATOMIC_ACQ_REL);
  delete manager;
}

}  // namespace

KrThreadManager* KrPeekThreadManager(KrEngineContext* context) {
  return context ? __atomic_load_n(&context->m_pThreadManager, __ATOMIC_ACQUIRE) : nullptr;
}

KrThreadManager* KrContextThreadManager(KrEngineContext* context) {
  if (!context) return nullptr;
  if (KrThreadManager* existing = KrPeekThreadManager(context)) return existing;
  static const bool kInstalled = [] {
    static const KrSchedulerHooks kScheduler = {CurrentOf, HostOf, EnabledOf, KrPumpEngine};
    KrSetSchedulerHooks(&kScheduler);
    KrSetContextPartHooks(kKrPartThreadManager, nullptr, ReleaseScheduler);
    return true;
  }();
  (void)kInstalled;
  // Outside the engine heap: the scheduler exists before start-up makes one.
  // Host threads may read the context while one of them makes the scheduler:
  // the first one made is published, a loser's copy is dropped.
  KrThreadManager* made = new (std::nothrow) KrThreadManager(context);
  if (!made) return nullptr;
  KrThreadManager* expected = nullptr;
  if (!__atomic_compare_exchange_n(&context->m_pThreadManager, &expected, made, false,
                                   __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
    delete made;
    return expected;
  }
  return made;
}

int KrThreadManagerInit(KrThreadManager* manager, KrEngineContext* context) {
  if (!manager || !context) return 0;
  KrEngineLockScope lock(manager);
  if (manager->m_pOwner) return 1;
  manager->m_pfnPendingCall = nullptr;
  manager->m_pPendingArg = nullptr;
  // The host record is the context's own: the start-up handler's frames are
  // already linked into it when the scheduler is set up.
  KrThreadState* host = &context->m_hostThreadState;
  host->m_pOwner = context;
  host->m_nKind = 0;
  host->m_bTimeSliced = 0;
  host->m_bRaisePending = 0;
  host->m_bParked = 0;
  host->m_pNext = host->m_pPrevious = nullptr;
  host->m_ppList = nullptr;
  manager->m_pCurrent = nullptr;
  KrLinkThreadRecord(host, &manager->m_pCurrent);
  manager->m_pHostRecord = host;
  if (!KrRegisterThreadState(context, host)) {
    KrUnlinkThreadRecord(host);
    manager->m_pCurrent = host;
    return 0;
  }
  manager->m_pTimeSlice = nullptr;
  manager->m_pOwner = context;
  manager->m_bReturnToHost = 0;
  manager->m_bEnabled = 1;
  return 1;
}

void KrThreadManagerTeardown(KrThreadManager* manager) {
  if (!manager || !manager->m_pOwner) return;
  KrEngineContext* context = manager->m_pOwner;
  KrEngineLockScope lock(manager);
  // Finalise stops the slots first; whatever still lives is stopped here, so
  // that no thread is left waiting on the lock and the condition variable.
  for (KrThreadSlot& slot : context->m_threadSlots) {
    if (slot.pHolder && slot.pHolder->pRecord) StopRecord(manager, slot.pHolder->pRecord, 3);
  }
  for (int pass = 0; pass < kMaxRingWalk; ++pass) {
    KrThreadState* other = nullptr;
    for (KrThreadState* r = manager->m_pHostRecord->m_pNext; r && r != manager->m_pHostRecord;
         r = r->m_pNext) {
      if (r != KrGetCurrentThreadRecord(manager)) {
        other = r;
        break;
      }
    }
    if (!other) break;
    if (!StopRecord(manager, other, 3)) {
      // It has no thread or would not end: take it out of the ring unresumed.
      other->m_bRaisePending = 1;
      other->m_bRunning = 0;
      KrLinkThreadRecord(other, &manager->m_pFinished);
      manager->m_pCurrent = manager->m_pHostRecord;
    }
  }
  manager->m_pfnPendingCall = nullptr;
  manager->m_pPendingArg = nullptr;
  manager->m_pTimeSlice = nullptr;
  manager->m_bReturnToHost = 0;
  manager->m_bEnabled = 0;
  if (context->m_bThreadRecordKey &&
      pthread_getspecific(context->m_threadRecordKey) == manager->m_pHostRecord) {
    KrRegisterThreadState(context, nullptr);
  }
  manager->m_pCurrent = manager->m_pHostRecord;
  manager->m_pOwner = nullptr;
}

KrThreadState* KrGetCurrentThreadRecord(KrThreadManager* manager) {
  if (!manager) return nullptr;
  if (manager->m_pContext->m_bThreadRecordKey) {
    if (void* own = pthread_getspecific(manager->m_pContext->m_threadRecordKey))
      return static_cast<KrThreadState*>(own);
  }
  return manager->m_pCurrent;
}

void KrLinkThreadRecord(KrThreadState* record, KrThreadState** headSlot) {
  if (!record || !headSlot) return;
  KrUnlinkThreadRecord(record);
  KrThreadState* head = *headSlot;
  if (!head) {
    record->m_pNext = record->m_pPrevious = record;
  } else {
    record->m_pNext = head;
    record->m_pPrevious = head->m_pPrevious;
    head->m_pPrevious->m_pNext = record;
    head->m_pPrevious = record;
  }
  record->m_ppList = headSlot;
  *headSlot = record;
}

void KrUnlinkThreadRecord(KrThreadState* record) {
  if (!record || !record->m_ppList) return;
  KrThreadState** headSlot = record->m_ppList;
  if (!record->m_pNext || record->m_pNext == record) {
    if (*headSlot == record) *headSlot = nullptr;
  } else {
    record->m_pPrevious->m_pNext = record->m_pNext;
    record->m_pNext->m_pPrevious = record->m_pPrevious;
    if (*headSlot == record) *headSlot = record->m_pNext;
  }
  record->m_pNext = record->m_pPrevious = nullptr;
  record->m_ppList = nullptr;
}

void KrWaitForTurn(KrThreadManager* manager, KrThreadState* me) {
  while (manager->m_pCurrent != me) {
    const timespec deadline = DeadlineIn(kTurnWaitSliceMs);
    pthread_cond_timedwait(&manager->m_turnChanged, &manager->m_lock, &deadline);
    ++manager->m_nWaitRounds;
  }
  if (me->m_bRaisePending) {
    me->m_bRaisePending = 0;
    KibRaiseIn(me, me->m_nRaiseCode);
  }
}

int32_t KrYield(KrThreadManager* baton, KrThreadState* next) {
  if (!baton) return 0;
  KrThreadState* current = baton->m_pCurrent;
  if (!current) return 0;
  // Callers outside the scheduler take the lock by hand before they yield.
  KrEngineLockMark mark(baton);
  KrThreadState* me = KrGetCurrentThreadRecord(baton);
  if (me == current && AloneInRing(current)) return 0;
  // A caller that already left the run ring (a waiter parking itself) hands
  // the turn to the record that took its place.
  PassTurn(baton, next ? next : (me == current ? current->m_pNext : current), me);
  KrWaitForTurn(baton, me);
  if (KrHostCallFn call = baton->m_pfnPendingCall) {
    void* argument = baton->m_pPendingArg;
    baton->m_pfnPendingCall = nullptr;
    baton->m_pPendingArg = nullptr;
    return call(argument);
  }
  return 0;
}

int KrStartEngineThread(KrThreadManager* manager, KrThreadHolder* holder) {
  if (!manager || !holder || !holder->pRecord) return 0;
  KrEngineLockScope lock(manager);
  KrThreadState* record = holder->pRecord;
  // A record runs once; a new holder is made for every start.
  if (!manager->m_bEnabled || record->m_bCreated || record->m_ppList) return 0;
  KrThreadState* me = KrGetCurrentThreadRecord(manager);
  KrThreadState* current = manager->m_pCurrent;
  record->m_pOwner = holder->pScheduler ? holder->pScheduler : manager->m_pOwner;
  record->m_pStarter = current;
  KrLinkThreadRecord(record, &manager->m_pCurrent);
  record->m_bRunning = 1;
  if (pthread_create(&record->m_thread, nullptr, KrEngineThreadMain, record) != 0) {
    // Nothing will hand the turn back: undo the start.
    KrUnlinkThreadRecord(record);
    manager->m_pCurrent = current;
    record->m_bRunning = 0;
    record->m_pStarter = nullptr;
    return 0;
  }
  record->m_bCreated = 1;
  KrWaitForTurn(manager, me);
  return 1;
}

int KrStopThreadRecord(KrThreadManager* manager, KrThreadHolder* holder, int32_t code) {
  if (!manager || !holder || !holder->pRecord) return 0;
  KrEngineLockScope lock(manager);
  return StopRecord(manager, holder->pRecord, code);
}

void KrDestroyThreadRecord(KrThreadState* record) {
  if (!record) return;
  record->~KrThreadState();
  KrPoolFree(record);
}

KrThreadHolder* KrNewThreadHolder(KrEngineContext* context, KrThreadState* record) {
  if (!record) return nullptr;
  // The holder is freed with the context by the scheduler's release hook.
  KrContextThreadManager(context);
  void* block = KrPoolAlloc(static_cast<int32_t>(sizeof(KrThreadHolder)));
  if (!block) {
    KrDestroyThreadRecord(record);
    return nullptr;
  }
  record->m_pOwner = context;
  return new (block) KrThreadHolder{context, record, context};
}

void KrDeleteThreadHolder(KrThreadHolder* holder) {
  if (!holder) return;
  if (KrThreadState* record = holder->pRecord) {
    bool destroy = true;
    if (KrThreadManager* manager = ManagerOf(holder->pScheduler)) {
      KrEngineLockScope lock(manager);
      if (HasLiveThread(manager, record)) StopRecord(manager, record, 0);
      if (HasLiveThread(manager, record)) {
        // Its thread still runs (it is the caller, or would not end): freeing
        // the record would pull it from under that thread. It stays allocated.
        destroy = false;
      } else {
        KrUnlinkThreadRecord(record);
        if (record->m_bCreated) pthread_detach(record->m_thread);
      }
    }
    if (destroy) KrDestroyThreadRecord(record);
  }
  KrPoolFree(holder);
}

int KrStopWorkerThread(int32_t slotIndex, int32_t code) {
  KrEngineContext* context = KrGetContext();
  if (!context || slotIndex < 0 || slotIndex > 2) return 0;
  KrThreadSlot& slot = context->m_threadSlots[slotIndex];
  KrThreadHolder* holder = slot.pHolder;
  if (!holder) return 0;
  KrThreadManager* manager = KrContextThreadManager(context);
  KrEngineLockScope lock(manager);
  KrThreadState* record = holder->pRecord;
  if (record && record == KrGetCurrentThreadRecord(manager)) return 0;  // the slot's own thread asks
  // The holder leaves the slot before the stop lends turns: the threads that
  // run meanwhile may stop or refill the slot, and must neither delete this
  // holder's record under the stop nor have their new holder dropped after it.
  slot.pHolder = nullptr;
  int stopped = 0;
  if (record && HasLiveThread(manager, record)) {
    StopRecord(manager, record, code);
    stopped = 1;
  }
  KrDeleteThreadHolder(holder);
  return stopped;
}

bool KrIsWorkerBusy(int32_t slotIndex) {
  KrEngineContext* context = KrGetContext();
  if (!context || slotIndex < 0 || slotIndex > 2) return false;
  KrThreadHolder* holder = context->m_threadSlots[slotIndex].pHolder;
  if (!holder || !holder->pRecord) return false;
  KrThreadManager* manager = KrContextThreadManager(context);
  KrEngineLockScope lock(manager);
  return HasLiveThread(manager, holder->pRecord);
}

bool KrIsEngineWorkPending() {
  KrEngineContext* context = KrGetContext();
  if (!context) return false;
  KrThreadManager* manager = KrContextThreadManager(context);
  KrEngineLockScope lock(manager);
  return manager->m_pCurrent && !AloneInRing(manager->m_pCurrent);
}

void KrRunEngineSlice(KrThreadManager* manager, KrEngineContext* context, int32_t budgetMs) {
  if (!manager) return;
  KrEngineLockScope lock(manager);
  KrThreadState* host = manager->m_pHostRecord;
  // Only the host lends time, and only while it holds the turn.
  if (!host || manager->m_pCurrent != host || KrGetCurrentThreadRecord(manager) != host) return;
  KrTimeSlice slice{context, BGetTickCount(), static_cast<uint32_t>(std::max(budgetMs, 0))};
  KrTimeSlice* outer = manager->m_pTimeSlice;
  manager->m_bReturnToHost = 0;
  manager->m_pTimeSlice = &slice;
  KIB_TRY(context) {
    for (;;) {
      KrYield(manager, nullptr);
      if (BGetElapsedTime(slice.nStartTick) > slice.nBudgetMs) break;
      if (AloneInRing(manager->m_pCurrent)) break;
      if (manager->m_bReturnToHost) break;
    }
  }
  KIB_CATCH(failure) {
    // A raise on the host side ends the slice; the host carries on.
  }
  manager->m_pTimeSlice = outer;
}

void KrPumpEngine(int32_t budgetMs) {
  KrEngineContext* context = KrGetContext();
  if (!context || !KrContextThreadManager(context)->m_bEnabled) return;
  KrRunEngineSlice(KrContextThreadManager(context), context, budgetMs);
}

int32_t KrTimerSliceBudget(uint32_t elapsedMs) {
  if (elapsedMs <= 500) return static_cast<int32_t>(20 * (elapsedMs / 100 + 1));
  return static_cast<int32_t>(std::min<uint32_t>(250, 50 * (elapsedMs / 1000) + 100));
}

namespace {

// Whether the caller runs time-sliced with its slice spent. Outside a host
// slice (a stop lending turns) there is no time to spend.
bool SliceSpent(KrThreadManager* manager) {
  KrThreadState* me = KrGetCurrentThreadRecord(manager);
  if (!me || !me->m_bTimeSliced || me != manager->m_pCurrent) return false;
  const KrTimeSlice* slice = manager->m_pTimeSlice;
  return !slice || BGetElapsedTime(slice->nStartTick) > slice->nBudgetMs;
}

}  // namespace

void KrCheckTimeSlice() {
  KrThreadManager* manager = ManagerOf(KrGetContext());
  if (!manager) return;
  KrEngineLockScope lock(manager);
  if (SliceSpent(manager)) KrYield(manager, nullptr);
}

bool KrTimeSliceSpent() {
  KrThreadManager* manager = ManagerOf(KrGetContext());
  if (!manager) return false;
  KrEngineLockScope lock(manager);
  return SliceSpent(manager);
}

void* KrEngineThreadMain(void* argument) {
  KrThreadState* record = static_cast<KrThreadState*>(argument);
  KrThreadManager* manager = ManagerOf(record->m_pOwner);
  // Set by start-up before any engine thread exists.
  const KrThreadCallbackFn callback = manager->m_pfnThreadCallback;
  if (callback) callback(1);
  KrHostAttachThread();
  KrRunThreadRecord(manager, record);
  KrHostDetachThread();
  KrEndThreadRecord(manager, record);
  if (callback) callback(0);
  return nullptr;
}

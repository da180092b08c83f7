// The turn scheduler.
//
// Engine code runs on several POSIX threads but never two at a time: the host
// side (every call that arrives from the Java host, whatever host thread it
// comes on) and up to three engine threads take turns. Exactly one thread
// record holds the turn: the scheduler's current record, which is also the
// head of the run ring. The turn is handed over explicitly (KrYield), so
// engine data structures take no locks of their own.
//
// The engine lock guards the hand-over. An engine thread holds it for the
// whole of its turn and gives it up only inside its wait for the next turn, a
// wait on the scheduler's condition variable (it uses no CPU while it waits).
// The host side holds the turn between its calls but not the lock: the host
// may call in on a different thread each time, and a mutex can only be
// released by the thread that took it. The scheduler's entry points take the
// lock for the host on the calling thread and release it before they return.
//
// Every wait is a timed wait on the condition variable that re-checks its
// condition. A thread that waits for its turn gets it only when the holder
// hands it over; the host lends the engine threads time from its timer ticks
// and while it waits for room in the event queue (KrPumpEngine).
//
// Each thread keeps its own chain of kib_try frames in its record, so a raise
// unwinds only the raising thread. Another thread is made to raise through
// the record (KrStopThreadRecord): the raise is delivered when that thread
// next gets the turn.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "thread/KrThreadHolder.h"
#include "thread/KrTimeSlice.h"

struct KrEngineContext;
struct KrThreadState;

// A call parked by an engine thread for the host side to run.
using KrHostCallFn = int32_t (*)(void* argument);
// Called with 1 on a new engine thread before it does anything, with 0 as the
// last thing it does; outside the turn.
using KrThreadCallbackFn = void (*)(int32_t started);

struct KrThreadManager {
  explicit KrThreadManager(KrEngineContext* context);
  ~KrThreadManager();
  KrThreadManager(const KrThreadManager&) = delete;
  KrThreadManager& operator=(const KrThreadManager&) = delete;

  KrThreadState* m_pHostRecord;   // the host side's record (the context's embedded one)
  KrThreadState* m_pCurrent;      // holds the turn; head of the run ring
  KrThreadState* m_pFinished;     // head of the ring of records whose threads ended
  KrHostCallFn m_pfnPendingCall;  // run once by KrYield on the side that gets the turn
  void* m_pPendingArg;
  KrEngineContext* m_pOwner;  // non-null while the scheduler is set up
  uint8_t m_bEnabled;         // task switching on: pumps run tasks, KrTerminate raises
  uint8_t m_bReturnToHost;    // ends a time slice early
  pthread_mutex_t m_lock;     // the engine lock
  KrEngineContext* m_pContext;  // the context this scheduler belongs to (its record key)
  KrTimeSlice* m_pTimeSlice;  // the host's running slice, null outside one

  // From the start-up request; null calls nothing.
  KrThreadCallbackFn m_pfnThreadCallback = nullptr;
  // Signalled whenever the current record changes; waits are timed.
  pthread_cond_t m_turnChanged;
  uint32_t m_nWaitRounds = 0;  // timed waits that ended, for diagnostics
};

// The context's scheduler if one was made, without making it.
KrThreadManager* KrPeekThreadManager(KrEngineContext* context);

// The scheduler of `context`, made on first use (the host record current,
// nothing scheduled) and freed with the context. Null for a null context or
// when it cannot be made.
KrThreadManager* KrContextThreadManager(KrEngineContext* context);

// Set-up on the thread that starts the engine: the context's embedded host
// record becomes host and current record, alone in the run ring, registered
// for the calling thread. 1, or 0 when it cannot be registered.
int KrThreadManagerInit(KrThreadManager* manager, KrEngineContext* context);
// Teardown at finalise: engine threads still alive are stopped (code 3) and
// waited for; nothing when the scheduler was never set up.
void KrThreadManagerTeardown(KrThreadManager* manager);

// The record registered for the calling POSIX thread, else the current record.
KrThreadState* KrGetCurrentThreadRecord(KrThreadManager* manager);
// Moves `record` out of its list and in front of the head of the list whose
// head pointer is *headSlot; the record becomes the new head.
void KrLinkThreadRecord(KrThreadState* record, KrThreadState** headSlot);
// Takes `record` out of its list; a head passes to its next.
void KrUnlinkThreadRecord(KrThreadState* record);
// Returns when `me` holds the turn (engine lock held); delivers a pending raise.
void KrWaitForTurn(KrThreadManager* manager, KrThreadState* me);

// Starts the POSIX thread of the holder's record and returns when the turn is
// back with the caller: 1, or 0 when the thread could not be created (the
// record is then in no list) or the scheduler is not set up.
int KrStartEngineThread(KrThreadManager* manager, KrThreadHolder* holder);
// Makes the holder's thread raise `code` and gives it turns until it ended:
// 1 once it ended (also when it already had), 0 when it has no thread or did
// not end within the bound of turns.
int KrStopThreadRecord(KrThreadManager* manager, KrThreadHolder* holder, int32_t code);
// For slot 0, 1 or 2 of the current context: stops the slot's thread with
// `code` unless it has ended, deletes its holder and empties the slot. 1 when
// a running thread had to be stopped, else 0.
int KrStopWorkerThread(int32_t slotIndex, int32_t code);
// Whether slot 0, 1 or 2 of the current context has a thread that has been
// started and has not ended.
bool KrIsWorkerBusy(int32_t slotIndex);
// Whether the run ring holds more than the current record (engine work waits
// for time from the host).
bool KrIsEngineWorkPending();

// The host lends the engine threads up to budgetMs milliseconds; returns at
// once unless the host holds the turn. A raise inside the slice ends it.
void KrRunEngineSlice(KrThreadManager* manager, KrEngineContext* context, int32_t budgetMs);
// KrRunEngineSlice on the current context's scheduler; nothing while it is
// not enabled.
void KrPumpEngine(int32_t budgetMs);
// The timer tick's budget for `elapsedMs` since the last tick: 20 ms for each
// started 100 ms up to 500 ms, then 100 ms plus 50 ms a whole second, at most
// 250 ms.
int32_t KrTimerSliceBudget(uint32_t elapsedMs);
// Long loops on engine threads call this: a time-sliced caller whose host
// slice is spent gives the turn on.
void KrCheckTimeSlice();
// Whether KrCheckTimeSlice would give the turn on now.
bool KrTimeSliceSpent();

// The POSIX entry of every engine thread; `record` is its KrThreadState.
void* KrEngineThreadMain(void* record);

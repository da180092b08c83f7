// A one-bit event on top of the turn scheduler: an engine thread that waits
// on it leaves the run ring and is parked in the event's waiters ring until a
// signal puts it back. Embedded in the engine loop's and the job thread's
// records; the engine loop waits on its own while a job runs.
#pragma once

#include <cstdint>

struct KrEngineContext;
struct KrThreadState;

struct KrThreadEvent {
  uint8_t m_bSignalled = 0;
  uint8_t m_bWakeAll = 0;               // 0: the event resets when one waiter passes
  KrThreadState* m_pWaiters = nullptr;  // head of the ring of parked records
  KrEngineContext* m_pOwner = nullptr;  // borrowed

  // Not signalled, no waiters, owned by `owner`.
  void clear(KrEngineContext* owner, bool wakeAll = false);
  // Passes at once when signalled (resetting it unless wake-all); otherwise
  // parks the caller until a signal. The host side cannot be parked: it lends
  // the engine threads turns until the event is signalled (bounded), then passes.
  // A stop request that arrives meanwhile is raised here.
  void wait();
  // Sets the event and puts one waiter (every waiter with wake-all) back into
  // the run ring behind the caller; without wake-all a released waiter resets it.
  void signal();
};

#include "thread/KrThreadEvent.h"

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/records/KrThreadState.h"
#include "thread/KrEngineLock_p.h"
#include "thread/KrThreadManager.h"

namespace {

// Turns the host lends while it waits on an event it cannot park on.
constexpr int kMaxHostWaitTurns = 10000;

// Back into the run ring behind the record that holds the turn.
void Release(KrThreadManager* manager, KrThreadState* waiter) {
  KrThreadState* current = manager->m_pCurrent;
  waiter->m_bParked = 0;
  KrLinkThreadRecord(waiter, &manager->m_pCurrent);
  manager->m_pCurrent = current;
}

}  // namespace

void KrThreadEvent::clear(KrEngineContext* owner, bool wakeAll) {
  m_bSignalled = 0;
  m_bWakeAll = wakeAll ? 1 : 0;
  m_pWaiters = nullptr;
  m_pOwner = owner;
}

void KrThreadEvent::wait() {
  if (!m_pOwner) return;
  KrThreadManager* manager = KrContextThreadManager(m_pOwner);
  KrEngineLockScope lock(manager);
  KrThreadState* me = KrGetCurrentThreadRecord(manager);
  if (!m_bSignalled && me == manager->m_pHostRecord) {
    // Nothing would ever give the host its turn back if it parked.
    for (int turn = 0; !m_bSignalled && turn < kMaxHostWaitTurns; ++turn) {
      if (KrYield(manager, nullptr) == 0 && manager->m_pCurrent->m_pNext == manager->m_pCurrent)
        break;
    }
  }
  if (m_bSignalled || me == manager->m_pHostRecord) {
    m_bSignalled = m_bWakeAll;
    return;
  }
  KrLinkThreadRecord(me, &m_pWaiters);
  me->m_bParked = 1;
  // Raises a stop request that arrives while parked.
  KrYield(manager, nullptr);
}

void KrThreadEvent::signal() {
  if (!m_pOwner) return;
  KrThreadManager* manager = KrContextThreadManager(m_pOwner);
  KrEngineLockScope lock(manager);
  m_bSignalled = 1;
  if (!m_pWaiters) return;
  if (!m_bWakeAll) {
    // The longest waiter goes first (records join a ring in front of its head).
    Release(manager, m_pWaiters->m_pPrevious);
    m_bSignalled = 0;
    return;
  }
  while (m_pWaiters) Release(manager, m_pWaiters->m_pPrevious);
}

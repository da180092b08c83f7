#include <pthread.h>

#include "thread/KrEngineLock_p.h"
#include "thread/KrThreadManager.h"

namespace {

thread_local KrThreadManager* t_pLockedManager = nullptr;

}  // namespace

KrEngineLockScope::KrEngineLockScope(KrThreadManager* manager) : m_pManager(manager) {
  if (!manager || t_pLockedManager == manager) return;
  pthread_mutex_lock(&manager->m_lock);
  m_pPrevious = t_pLockedManager;
  t_pLockedManager = manager;
  m_bTook = true;
}

KrEngineLockScope::~KrEngineLockScope() {
  if (!m_bTook) return;
  t_pLockedManager = m_pPrevious;
  pthread_mutex_unlock(&m_pManager->m_lock);
}

void KrEngineLockTakeForThread(KrThreadManager* manager) {
  pthread_mutex_lock(&manager->m_lock);
  t_pLockedManager = manager;
}

void KrEngineLockReleaseForThread(KrThreadManager* manager) {
  t_pLockedManager = nullptr;
  pthread_mutex_unlock(&manager->m_lock);
}

bool KrEngineLockHeld(const KrThreadManager* manager) { return t_pLockedManager == manager; }

KrEngineLockMark::KrEngineLockMark(KrThreadManager* manager) : m_pPrevious(t_pLockedManager) {
  t_pLockedManager = manager;
}

KrEngineLockMark::~KrEngineLockMark() { t_pLockedManager = m_pPrevious; }

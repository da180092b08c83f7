#include "thread/KrEngineLoopThread.h"

#include <atomic>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrEventQueue.h"
#include "thread/KrThreadHolder.h"
#include "thread/KrThreadManager.h"

namespace {

// Installed at start-up by the command dispatcher; read by the engine loop.
std::atomic<KrCommandRunnerFn> g_runner{nullptr};

constexpr int32_t kEngineLoopSizeHint = 65536;

}  // namespace

KrEngineLoopThread::KrEngineLoopThread(KrEngineContext* owner) {
  m_nSizeHint = kEngineLoopSizeHint;
  m_nKind = 0;
  m_bTimeSliced = 1;
  m_pOwner = owner;
  m_event.clear(owner);
}

KrEngineLoopThread::~KrEngineLoopThread() {
  KrFreeRecord(m_pCurrentCommand);
  m_pCurrentCommand = nullptr;
}

void* KrEngineLoopThread::run(KrEngineContext* context) {
  KrThreadManager* manager = KrContextThreadManager(context);
  // Started right after a command was queued; an empty queue ends the loop.
  m_pCurrentCommand = KrQueuePop();
  KIB_TRY(context) {
    while (m_pCurrentCommand) {
      // One command per host time slice: the host gets the turn back first.
      if (m_bTimeSliced) {
        manager->m_bReturnToHost = 1;
        KrYield(manager, manager->m_pHostRecord);
      }
      // A stop whose raise an inner frame handled still ends the loop.
      if (!m_bRunning) break;
      if (KrCommandRunnerFn runner = g_runner.load(std::memory_order_acquire))
        runner(context, m_pCurrentCommand, this);
      KrFreeRecord(m_pCurrentCommand);
      m_pCurrentCommand = nullptr;
      m_pCurrentCommand = KrQueuePop();
    }
  }
  KIB_CATCH(failure) {
    KrFreeRecord(m_pCurrentCommand);
    m_pCurrentCommand = nullptr;
    failure.release();
  }
  KrFreeRecord(m_pCurrentCommand);
  m_pCurrentCommand = nullptr;
  return nullptr;
}

void KrSetCommandRunner(KrCommandRunnerFn runner) {
  g_runner.store(runner, std::memory_order_release);
}

KrCommandRunnerFn KrGetCommandRunner() { return g_runner.load(std::memory_order_acquire); }

KrThreadHolder* KrNewEngineThread(KrEngineContext* context, int32_t slotIndex) {
  if (!context || slotIndex != 0) return nullptr;
  KrThreadSlot& slot = context->m_threadSlots[0];
  if (KrThreadHolder* previous = slot.pHolder) {
    slot.pHolder = nullptr;
    KrDeleteThreadHolder(previous);
  }
  KrThreadHolder* holder =
      KrNewThreadHolder(context, KrNewThreadRecord<KrEngineLoopThread>(context));
  slot.pHolder = holder;
  return holder;
}

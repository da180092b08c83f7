/*
 * Keeps one observer pointer in an atomic; notifying loads it once, so the pointer tested is the
 * one called.
 */
#include "viewer/jobs/KrDispatchObserver.h"

#include <atomic>

namespace {
std::atomic<KrDispatchObserver> g_observer{nullptr};
}  // namespace

void KrSetDispatchObserver(KrDispatchObserver observer) {
  g_observer.store(observer, std::memory_order_release);
}

void KrNotifyDispatchObserver(const KrEngineCommand* command) {
  if (KrDispatchObserver observer = g_observer.load(std::memory_order_acquire)) observer(command);
}

#include "thread/KrCommandObject.h"

#include <atomic>

namespace {

// Installed once at start-up, read by engine threads as they end.
std::atomic<KrCommandFinisherFn> g_finisher{nullptr};

}  // namespace

void KrSetCommandObjectFinisher(KrCommandFinisherFn finisher) {
  g_finisher.store(finisher, std::memory_order_release);
}

void KrFinishCommandObject(void* command) {
  if (!command) return;
  if (KrCommandFinisherFn finisher = g_finisher.load(std::memory_order_acquire)) finisher(command);
}

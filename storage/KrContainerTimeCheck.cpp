/*
 * Keeps two process-wide hooks in atomics, so one thread may install them while another calls; a
 * missing hook means nothing is done and no time is spent.
 */
#include "storage/KrContainerTimeCheck.h"

#include <atomic>

namespace {

std::atomic<KrContainerTimeCheckFn> g_check{nullptr};
std::atomic<KrContainerTimeSpentFn> g_spent{nullptr};

}  // namespace

void KrSetContainerTimeCheck(KrContainerTimeCheckFn check) { g_check.store(check); }

KrContainerTimeCheckFn KrGetContainerTimeCheck() { return g_check.load(); }

void KrContainerTimeCheck() {
  // Loaded once, so the pointer tested is the one called.
  const KrContainerTimeCheckFn check = g_check.load();
  if (check != nullptr) check();
}

void KrSetContainerTimeSpent(KrContainerTimeSpentFn spent) { g_spent.store(spent); }

bool KrContainerTimeSpent() {
  const KrContainerTimeSpentFn spent = g_spent.load();
  return spent != nullptr && spent();
}

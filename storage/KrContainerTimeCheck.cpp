#include "storage/KrContainerTimeCheck.h"

#include <atomic>

namespace {

std::atomic<KrContainerTimeCheckFn> g_check{nullptr};

}  // namespace

void KrSetContainerTimeCheck(KrContainerTimeCheckFn check) { g_check.store(check); }

KrContainerTimeCheckFn KrGetContainerTimeCheck() { return g_check.load(); }

void KrContainerTimeCheck() {
  const KrContainerTimeCheckFn check = g_check.load();
  if (check != nullptr) check();
}

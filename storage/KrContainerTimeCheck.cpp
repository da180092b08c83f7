#include "storage/KrContainerTimeCheck.h"

#include <atomic>

namespace {

std::atomic<KrContainerTimeCheckFn> g_check{nullptr};

}  // namespace

void KrSetContainerTimeCheck(KrContainerTimeCheckFn check) { g_check.store(check); }

void KrContainerTimeCheck() {
  const KrContainerTimeCheckFn check = g_check.load();
  if (check != nullptr) check();
}

/*
 * Passes thread attach, thread detach and font list requests to the table the host has bound, with
 * neutral answers while there is none. Only the table's address is kept, in one atomic pointer
 * that all callers share.
 */
#include "common/services/KrHostHooks.h"

#include <atomic>

namespace {

// Read by engine threads while the host may bind again.
std::atomic<const KrHostHooks*> g_pHooks{nullptr};

}  // namespace

void KrSetHostHooks(const KrHostHooks* hooks) { g_pHooks.store(hooks, std::memory_order_release); }

int32_t KrHostAttachThread() {
  // Loaded once into a local, so the null tests and the call use the same table even when the host
  // binds again in between.
  const KrHostHooks* hooks = g_pHooks.load(std::memory_order_acquire);
  return hooks && hooks->attachThread ? hooks->attachThread() : 0;
}

int32_t KrHostDetachThread() {
  const KrHostHooks* hooks = g_pHooks.load(std::memory_order_acquire);
  return hooks && hooks->detachThread ? hooks->detachThread() : 0;
}

void KrHostGetSystemFont(int32_t* count, int32_t* flags, void** pointers, int32_t* sizes) {
  const KrHostHooks* hooks = g_pHooks.load(std::memory_order_acquire);
  // Without a hook only the count is written; the three arrays keep their old contents.
  if (hooks && hooks->getSystemFont) {
    hooks->getSystemFont(count, flags, pointers, sizes);
  } else if (count != nullptr) {
    *count = 0;
  }
}

/*
 * Keeps a copy of the host's callback table and forwards thread and font requests to it; a
 * callback left unset yields zero.
 */
#include "common/KrHostHooks.h"

namespace {

KrHostHooks g_hooks = {};

}  // namespace

void KrSetHostHooks(const KrHostHooks* hooks) { g_hooks = hooks ? *hooks : KrHostHooks{}; }

int32_t KrHostAttachThread() { return g_hooks.attachThread ? g_hooks.attachThread() : 0; }

int32_t KrHostDetachThread() { return g_hooks.detachThread ? g_hooks.detachThread() : 0; }

void KrHostGetSystemFont(int32_t* count, int32_t* flags, void** pointers, int32_t* sizes) {
  // Without a callback only the count is written; the other outputs stay untouched.
  if (g_hooks.getSystemFont) {
    g_hooks.getSystemFont(count, flags, pointers, sizes);
  } else if (count != nullptr) {
    *count = 0;
  }
}

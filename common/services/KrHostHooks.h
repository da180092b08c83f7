// The host's services that the layers below the host glue need: attaching an
// engine thread to the host's VM and the host's system font list. The host
// glue installs them when the host binds (SetJNIEnv); until then an engine
// thread attaches to nothing and the host lists no fonts, as without a host
// binding.
#pragma once

#include <cstdint>

// The host's system font list: at most this many paths of at most this many
// bytes each.
constexpr int kKrSystemFontSlots = 100;
constexpr int kKrSystemFontSlotBytes = 1024;

struct KrHostHooks {
  int32_t (*attachThread)();  // 1 on success
  int32_t (*detachThread)();
  // Fills up to the host's slot count of flags, pointers and sizes; *count
  // gets how many (0 without a host list).
  void (*getSystemFont)(int32_t* count, int32_t* flags, void** pointers, int32_t* sizes);
};
// `hooks` must stay valid (a static table); null puts back the services that
// do nothing.
void KrSetHostHooks(const KrHostHooks* hooks);

int32_t KrHostAttachThread();
int32_t KrHostDetachThread();
void KrHostGetSystemFont(int32_t* count, int32_t* flags, void** pointers, int32_t* sizes);

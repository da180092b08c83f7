// Calls into the host run on the host side of the turn scheduler only.
//
// On the host side a call is made at once. On an engine thread the call is
// packed into a record on the engine thread's own stack, parked in the
// scheduler as its pending host call, and the engine thread yields to the
// host record; the host runs the call when it next resumes from a yield (its
// time slice, a stop, a start), and the engine thread continues when it gets
// the turn back. The call is synchronous for the engine thread but runs on the
// host's thread and stack, and the record stays valid because its thread does
// not run until the host has made the call.
//
// While the host runs such a call the engine is in the middle of its own work:
// a host callback that calls back into the engine then must be refused
// (KrIsDeliveringHostMessage; the event entry answers -257).
#pragma once

#include <cstdint>
#include <type_traits>

// Runs invoke(call) on the host side and answers its result. When the call
// had to be parked by an engine thread, the answer is invoke's result if
// wantResult is set, else the yield's own result (0 in normal use).
int32_t KrDeliverToHost(int32_t (*invoke)(void* call), void* call, bool wantResult);

// `target` is any callable answering int32_t (or void), typically a lambda
// that captures the poster's arguments by value.
template <class F>
int32_t KrCallOnHost(F&& target, bool wantResult) {
  using Target = std::remove_reference_t<F>;
  auto invoke = [](void* call) -> int32_t {
    Target& fn = *static_cast<Target*>(call);
    if constexpr (std::is_void_v<decltype(fn())>) {
      fn();
      return 0;
    } else {
      return static_cast<int32_t>(fn());
    }
  };
  return KrDeliverToHost(invoke, const_cast<void*>(static_cast<const void*>(&target)), wantResult);
}

// Whether the calling side is the host side (no engine thread holds the turn,
// or there is no scheduler at all).
bool KrIsOnHostSide();

// True while the host runs a call delivered through KrDeliverToHost.
bool KrIsDeliveringHostMessage();
// -257 while a host call is being delivered (the engine must not be
// re-entered from it), else 0.
int32_t KrRefuseWhileDelivering();

// Hands the turn to the host and back without doing anything, so that parked
// host calls and host work can run; nothing on the host side.
int32_t PostHostSync(intptr_t value, void* data);

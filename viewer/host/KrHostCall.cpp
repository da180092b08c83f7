#include "viewer/host/KrHostCall.h"

#include <atomic>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "thread/KrThreadManager.h"

namespace {

// Calls being delivered (nested when a delivered call posts again on the host
// side). Read by whichever thread the host uses to call in.
std::atomic<int32_t> g_nDelivering{0};

constexpr int32_t kRefusedNow = -257;

class DeliveryScope {
 public:
  DeliveryScope() { g_nDelivering.fetch_add(1, std::memory_order_acq_rel); }
  ~DeliveryScope() { g_nDelivering.fetch_sub(1, std::memory_order_acq_rel); }
  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;
};

// What the scheduler's pending host call points at: the scheduler's context
// and the poster's call, on the poster's stack.
struct ParkedCall {
  KrEngineContext* pContext;
  int32_t (*invoke)(void*);
  void* pCall;
  int32_t nResult;
};

int32_t RunParked(void* argument) {
  ParkedCall* parked = static_cast<ParkedCall*>(argument);
  DeliveryScope scope;
  parked->nResult = parked->invoke(parked->pCall);
  return parked->nResult;
}

}  // namespace

bool KrIsOnHostSide() {
  KrEngineContext* context = KrGetContext();
  // No scheduler yet means no engine thread: the caller is the host. Asking
  // must not make one, since other host threads may be reading the context.
  const KrThreadManager* scheduler = KrPeekThreadManager(context);
  if (!scheduler) return true;
  const KrThreadManager& manager = *scheduler;
  // Read under the turn: the caller holds it, whichever side it is on.
  return !manager.m_bEnabled || manager.m_pCurrent == manager.m_pHostRecord;
}

int32_t KrDeliverToHost(int32_t (*invoke)(void*), void* call, bool wantResult) {
  if (!invoke) return 0;
  if (KrIsOnHostSide()) {
    DeliveryScope scope;
    return invoke(call);
  }
  KrEngineContext* context = KrGetContext();
  KrThreadManager* manager = KrContextThreadManager(context);
  ParkedCall parked{context, invoke, call, 0};
  manager->m_pfnPendingCall = RunParked;
  manager->m_pPendingArg = &parked;
  const int32_t yielded = KrYield(manager, manager->m_pHostRecord);
  // The host takes the call when it resumes; should it have been cleared
  // unrun (teardown), nothing was delivered.
  if (manager->m_pPendingArg == &parked) {
    manager->m_pfnPendingCall = nullptr;
    manager->m_pPendingArg = nullptr;
  }
  return wantResult ? parked.nResult : yielded;
}

bool KrIsDeliveringHostMessage() { return g_nDelivering.load(std::memory_order_acquire) > 0; }

int32_t KrRefuseWhileDelivering() { return KrIsDeliveringHostMessage() ? kRefusedNow : 0; }

int32_t PostHostSync(intptr_t, void*) {
  if (KrIsOnHostSide()) return 0;
  return KrDeliverToHost([](void*) -> int32_t { return 0; }, nullptr, false);
}

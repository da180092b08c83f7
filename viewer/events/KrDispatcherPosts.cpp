#include "viewer/events/KrDispatcherPosts_p.h"

__attribute__((weak)) int32_t PostEngineNotify(const KrEngineCommand*, int32_t) { return 0; }
__attribute__((weak)) int32_t PostTimerNotify(const KrEngineCommand*) { return 0; }
__attribute__((weak)) int32_t PostDeferredEngineCall(const KrEngineCommand*, int32_t, int32_t,
                                                     int32_t) {
  return 0;
}
__attribute__((weak)) int32_t PostEngineCall5(const KrEngineCommand*, int32_t, int32_t) {
  return 0;
}

// KrBudgetOff: while it lives, the calling thread keeps its turn through a
// long read or decode instead of handing it over at its time-slice checks
// (unless mode flag 0x4000 asks for interruptible loading). The switch is on
// again afterwards only when it was on before.
#pragma once

#include <cstdint>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/records/KrThreadState.h"

class KrBudgetOff {
 public:
  KrBudgetOff() {
    KrEngineContext* ctx = KrGetContext();
    if (!ctx || KrHasModeFlags(0x4000)) return;
    m_pState = KrFindThreadState(ctx);
    if (m_pState && m_pState->m_bTimeSliced) {
      m_pState->m_bTimeSliced = 0;
    } else {
      m_pState = nullptr;
    }
  }
  ~KrBudgetOff() {
    if (m_pState) m_pState->m_bTimeSliced = 1;
  }
  KrBudgetOff(const KrBudgetOff&) = delete;
  KrBudgetOff& operator=(const KrBudgetOff&) = delete;

 private:
  KrThreadState* m_pState = nullptr;  // borrowed: the thread whose switch is off
};

#include "graphics/geometry/KrTimeSliceGuard.h"

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/records/KrThreadState.h"

KrTimeSliceGuard::KrTimeSliceGuard() {
  KrEngineContext* context = KrGetContext();
  m_pState = context ? KrFindThreadState(context) : nullptr;
  if (!m_pState) return;
  m_nSaved = m_pState->m_bTimeSliced;
  // The fill runs to its end without yielding unless the engine's mode flag
  // 0x4000 keeps operations time-sliced.
  if (KrHasModeFlags(0x4000)) {
    m_nSaved = 0;
    return;
  }
  m_pState->m_bTimeSliced = 0;
}

KrTimeSliceGuard::~KrTimeSliceGuard() {
  if (m_pState && m_nSaved) m_pState->m_bTimeSliced = 1;
}

#include "graphics/geometry/KrTimeSliceGuard.h"

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/records/KrThreadState.h"

KrTimeSliceGuard::KrTimeSliceGuard() {
  KrEngineContext* context = KrGetContext();
  m_pState = context ? KrFindThreadState(context) : nullptr;
  if (!m_pState) return;
  m_nSaved = m_pState->m_bTimeSliced;
  // The engine option that keeps time slices during fills (0x4000) has no
  // field in the context yet, so fills always run unsliced.
  m_pState->m_bTimeSliced = 0;
}

KrTimeSliceGuard::~KrTimeSliceGuard() {
  if (m_pState && m_nSaved) m_pState->m_bTimeSliced = 1;
}

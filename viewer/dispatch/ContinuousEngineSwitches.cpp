// The engine switches the continuous layout's handlers read: the calling
// thread's abort request, the fixed zoom step, the pivot's resize-only
// switch and the mode in which a pivot changes nothing.
#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/records/KrThreadState.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/zoom/ContinuousNeeds.h"
#include "viewer/state/KrDocView.h"

// The abort request is the calling thread's time-slice flag: while it is
// set, a spent slice breaks the engine's current event off at the next
// check (the timer carries the event on). A thread without a record (none
// is registered yet) has nothing to break off.
bool KrGetAbortRequest() {
  KrEngineContext* ctx = KrGetContext();
  const KrThreadState* me = ctx ? KrFindThreadState(ctx) : nullptr;
  return me != nullptr && me->m_bTimeSliced != 0;
}

void KrSetAbortRequest(bool on) {
  KrEngineContext* ctx = KrGetContext();
  if (KrThreadState* me = ctx ? KrFindThreadState(ctx) : nullptr) me->m_bTimeSliced = on ? 1 : 0;
}

// With a number of zoom levels set (the viewer property nZoomPhase), zoom
// steps are the fixed distance between two levels (the view's zoom step,
// which the zoom rules derive from the zoom range and the level count);
// without one a step is a share of the current zoom.
bool KrGetAbsoluteZoomStep() { return ViewerGetTextZoomSettings()->nZoomPhase != 0; }

// While the load's timer engine call runs, a pivot only gives the view the
// new size: the load redraws the screen itself, unless its argument (1 or
// 3) or the view lock asks for the turned screen at once.
bool KrGetResizeOnlySwitch() {
  const KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || !ctx->m_bTimerEngineCall) return false;
  const int32_t argument = ctx->m_nTimerEngineCallArg;
  return argument != 1 && argument != 3 && ctx->m_nViewLock != 1;
}

// In the focus reading mode the reading band fills the screen and the view
// takes no screen changes (the screen change refuses them as well): a pivot
// then leaves everything as it is.
bool KrIsFitToScreenMode() {
  const KrEngineContext* ctx = KrGetContext();
  const KrDocView* view = ctx ? ctx->m_pDocument : nullptr;
  return view != nullptr && (view->m_wFlags & kDocViewRestricted) != 0;
}
